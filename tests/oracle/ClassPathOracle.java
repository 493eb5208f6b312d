// Which bytes the JVM's system class loader loads for each class name, with the class path the
// launcher made of $CLASSPATH. The oracle runs as an agent, so that it sees the bytes each class
// is defined from (a class file transformer that changes nothing); the agent's jar, which holds
// this class, is appended to the class path by the JVM and so is searched last.
//
//   CLASSPATH=... java -javaagent:ORACLE.jar ClassPathOracle OUTDIR NAME...
//       one line per NAME, dotted or with slashes (K counts from 0):
//         "K class-path LOCATION"  defined by the system class loader from the class path, from
//                                  the element at LOCATION (a file: URL); the bytes in OUTDIR/K.class
//         "K module MODULE"        a class of the named module MODULE (the runtime image); the
//                                  bytes of its class file, as the module holds it, in OUTDIR/K.class
//         "K not-found"            ClassNotFoundException
//         "K refused MESSAGE"      the loader read the bytes in OUTDIR/K.class but refused them
//                                  (the exception's class and message)
//         "K error MESSAGE"        anything else the loader throws
//   Before the lines: "class-path PATH" (java.class.path as the launcher set it).
//
// The class is compiled for release 11, so that every JDK from 11 on runs it:
//   javac --release 11 -d tests/oracle tests/oracle/ClassPathOracle.java
import java.io.File;
import java.io.IOException;
import java.io.InputStream;
import java.lang.instrument.ClassFileTransformer;
import java.lang.instrument.Instrumentation;
import java.net.URL;
import java.nio.file.Files;
import java.security.CodeSource;
import java.security.ProtectionDomain;
import java.util.concurrent.ConcurrentHashMap;

public class ClassPathOracle {
    // The bytes each class was defined from by the system class loader, by internal name.
    static final ConcurrentHashMap<String, byte[]> defined = new ConcurrentHashMap<>();

    public static void premain(String args, Instrumentation inst) {
        inst.addTransformer(new ClassFileTransformer() {
            @Override
            public byte[] transform(ClassLoader loader, String name, Class<?> redefined, ProtectionDomain domain,
                                    byte[] bytes) {
                if (name != null && loader != null && loader == ClassLoader.getSystemClassLoader())
                    defined.put(name, bytes.clone());
                return null;
            }
        });
    }

    static String message(Throwable e) {
        return e.getClass().getName() + ": " + e.getMessage();
    }

    static byte[] moduleBytes(Class<?> c) throws IOException {
        String path = c.getName().replace('.', '/') + ".class";
        try (InputStream in = c.getModule().getResourceAsStream(path)) {
            return in == null ? null : in.readAllBytes();
        }
    }

    static String lookUp(File out, int index, String name) throws IOException {
        ClassLoader system = ClassLoader.getSystemClassLoader();
        Class<?> c;
        try {
            c = Class.forName(name.replace('/', '.'), false, system);
        } catch (ClassNotFoundException e) {
            return "not-found";
        } catch (Throwable e) {
            // The loader may have read the class's bytes and refused to define them (a class
            // file it cannot parse, a superclass it cannot find).
            byte[] bytes = defined.get(name.replace('.', '/'));
            if (bytes == null)
                return "error " + message(e);
            Files.write(new File(out, index + ".class").toPath(), bytes);
            return "refused " + message(e);
        }
        File target = new File(out, index + ".class");
        if (c.getModule().isNamed()) {
            byte[] bytes = moduleBytes(c);
            if (bytes == null)
                return "error no class file in module " + c.getModule().getName();
            Files.write(target.toPath(), bytes);
            return "module " + c.getModule().getName();
        }
        byte[] bytes = defined.get(name.replace('.', '/'));
        if (c.getClassLoader() != system || bytes == null)
            return "error loaded by " + c.getClassLoader() + " without its bytes";
        Files.write(target.toPath(), bytes);
        CodeSource source = c.getProtectionDomain().getCodeSource();
        URL location = source == null ? null : source.getLocation();
        return "class-path " + location;
    }

    public static void main(String[] args) throws IOException {
        if (args.length < 1) {
            System.err.println("usage: CLASSPATH=... java -javaagent:ORACLE.jar ClassPathOracle OUTDIR NAME...");
            System.exit(2);
        }
        File out = new File(args[0]);
        System.out.println("class-path " + System.getProperty("java.class.path"));
        for (int k = 1; k < args.length; k++)
            System.out.println((k - 1) + " " + lookUp(out, k - 1, args[k]));
    }
}
