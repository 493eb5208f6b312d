// What the JVM's own zip reader gives for each class name: java.util.zip.ZipFile opens the
// archive as a class loader's does, and getEntry(name) finds "name", else "name/" (the lookup
// a class loader makes). The bytes are written out for Tessor's listing to be compared with.
//
//   java -cp tests/oracle ZipOracle names OUTDIR ARCHIVE NAME...
//       one line per NAME: "K found", "K missing" or "K error MESSAGE", with the bytes of a
//       found one in OUTDIR/K.class (K counts from 0); "open-error MESSAGE" when the archive
//       does not open
//   java -cp tests/oracle ZipOracle all OUTROOT ARCHIVE...
//       for archive number K, every class name its entries give (".class" at the end, or
//       ".class/" with data) that is a path, in OUTROOT/K/NAME; one line per archive:
//       "K CLASSES" or "K open-error MESSAGE"
import java.io.File;
import java.io.IOException;
import java.io.InputStream;
import java.nio.file.Files;
import java.util.Enumeration;
import java.util.TreeSet;
import java.util.zip.ZipEntry;
import java.util.zip.ZipFile;

public class ZipOracle {
    static byte[] bytesOf(ZipFile z, ZipEntry e) throws IOException {
        try (InputStream in = z.getInputStream(e)) {
            return in.readAllBytes();
        }
    }

    static String message(Exception e) {
        return e.getClass().getSimpleName() + ": " + e.getMessage();
    }

    static boolean safe(String name) {
        if (name.startsWith("/"))
            return false;
        for (String part : name.split("/", -1))
            if (part.isEmpty() || part.equals(".") || part.equals(".."))
                return false;
        return true;
    }

    static void names(String[] args) throws IOException {
        File out = new File(args[1]);
        ZipFile z;
        try {
            z = new ZipFile(args[2]);
        } catch (IOException e) {
            System.out.println("open-error " + message(e));
            return;
        }
        try {
            for (int k = 3; k < args.length; k++) {
                int index = k - 3;
                ZipEntry e = z.getEntry(args[k]);
                if (e == null) {
                    System.out.println(index + " missing");
                    continue;
                }
                try {
                    Files.write(new File(out, index + ".class").toPath(), bytesOf(z, e));
                    System.out.println(index + " found");
                } catch (IOException | RuntimeException x) {
                    System.out.println(index + " error " + message(x));
                }
            }
        } finally {
            z.close();
        }
    }

    static void all(String[] args) throws IOException {
        File root = new File(args[1]);
        for (int k = 2; k < args.length; k++) {
            int index = k - 2;
            try (ZipFile z = new ZipFile(args[k])) {
                TreeSet<String> classes = new TreeSet<>();
                for (Enumeration<? extends ZipEntry> en = z.entries(); en.hasMoreElements();) {
                    ZipEntry e = en.nextElement();
                    String n = e.getName();
                    if (n.endsWith(".class"))
                        classes.add(n);
                    else if (n.endsWith(".class/") && e.getSize() > 0)
                        classes.add(n.substring(0, n.length() - 1));
                }
                int written = 0;
                for (String n : classes) {
                    if (!safe(n))
                        continue; // a name that is no path below the directory
                    File target = new File(new File(root, Integer.toString(index)), n);
                    target.getParentFile().mkdirs();
                    Files.write(target.toPath(), bytesOf(z, z.getEntry(n)));
                    written++;
                }
                System.out.println(index + " " + written);
            } catch (IOException | RuntimeException e) {
                System.out.println(index + " open-error " + message(e));
            }
        }
    }

    public static void main(String[] args) throws IOException {
        if (args.length >= 2 && args[0].equals("names"))
            names(args);
        else if (args.length >= 2 && args[0].equals("all"))
            all(args);
        else
            System.err.println("usage: ZipOracle names OUTDIR ARCHIVE NAME... | all OUTROOT ARCHIVE...");
    }
}
