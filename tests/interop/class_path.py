#!/usr/bin/env python3
"""Classes by name as the JVM loads them: tessor -m NAME against the JVM's system class loader.

The oracle is tests/oracle/ClassPathOracle (its source beside it), run as an agent with the
same CLASSPATH and in the same directory as tessor: for each name it says whether the system
class loader took the class from the class path (and which bytes it defined it from), from a
module of the runtime image (and that module's bytes), or threw ClassNotFoundException. The
shapes are made up here: fake JDK classes in directories and jars (of packages of modules
outside the JVM's boot layer and inside it, and of the packages java and java.*, which the
loader refuses: `Error: Prohibited package name "SOURCE"` from tessor, exit status 2), wildcards alone and before
other elements, empty and missing elements, jmod files, files that are no archive, a directory
named A.class, and multi-release jars with every manifest shape java.util.jar.JarFile reads
its own way. For every row, under each installed JDK (17 and 25, JAVA_HOME set to it for
tessor):
    found by the JVM      tessor -m NAME lists what tessor -m lists for the oracle's bytes,
                          exit status 0
    ClassNotFoundException  `Error: Class not found "NAME"`, exit status 2
    another error (the JVM read the bytes but refused them)  tessor lists those bytes
and standard error holds the row's `Warning: Invalid manifest "JAR"` lines, no other warning.

By hand, --sweep N adds N class names of the system's jars (every one with a versioned entry,
and a sample of the rest) with CLASSPATH='/usr/share/java/*', under each JDK; --modules adds a
made-up class in every package of each JDK's image, on the class path, and names the modules
whose packages the JVM then takes from the class path (those outside its boot layer).

Usage: class_path.py [--tessor PATH] [--jobs N] [--show] [--sweep N] [--modules]
Exit status: 0 when all agree, 1 otherwise, 77 when skipped (no JDK 17 or 25).
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile
from multiprocessing import Pool

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common  # noqa: E402
from pytools import jdks, writer  # noqa: E402

ORACLE = os.path.join(common.REPO, "tests", "oracle")
JVM_FLAGS = ["-XX:+UseSerialGC", "-XX:TieredStopAtLevel=1", "-Xshare:auto"]
# The system class loader's refusal of a class of the class path in a package java or java.*.
PROHIBITED = "java.lang.SecurityException: Prohibited package name: "


def fake_class(name, tag):
    """A class file of that internal name, told apart from the others by its SourceFile."""
    pool = writer.Pool()
    this, sup = pool.cls(name), pool.cls("java/lang/Object")
    source = writer.attribute(pool, "SourceFile", writer.u2(pool.utf8(tag)))
    return writer.class_file(pool, this, sup, attributes=[source], version=(52, 0))


def put(root, path, data):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "wb") as fh:
        fh.write(data)


def jar(root, path, members, prefix=b""):
    """A zip of (name, bytes) members, in that order; prefix before it (a jmod's header)."""
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full) or ".", exist_ok=True)
    with zipfile.ZipFile(full + ".tmp", "w") as z:
        for name, data in members:
            z.writestr(zipfile.ZipInfo(name), data)
    with open(full + ".tmp", "rb") as fh:
        data = fh.read()
    os.remove(full + ".tmp")
    with open(full, "wb") as fh:
        fh.write(prefix + data)


# --- the shapes ---------------------------------------------------------------------------------

# The versions of one class in a multi-release jar: the JDK's feature release picks among them.
VERSIONED = [("q/Cls.class", "base"), ("META-INF/versions/9/q/Cls.class", "v9"),
             ("META-INF/versions/17/q/Cls.class", "v17"), ("META-INF/versions/25/q/Cls.class", "v25")]

LONG = "X-Long: " + "y" * 503  # a line of 511 bytes before its end, the longest the reader takes


def split_crlf_manifest():
    """A 511-byte line whose CR LF falls across the reader's 8,192-byte fill (CR last in the
    first fill): the reader joins them into one line end, so the main section goes on."""
    head = "Manifest-Version: 1.0\r\n"
    filler = ""
    while len(head) + len(filler) + 512 + 40 < 8192:
        filler += "X-Pad%04d: %s\r\n" % (len(filler), "z" * 40)
    gap = 8192 - 512 - len(head) - len(filler)  # the long line's CR at 8,191
    pad = "X-Gap: " + "g" * (gap - 9) + "\r\n"
    text = head + filler + pad + LONG + "\r\n" + "Multi-Release: true\r\n"
    assert text.index(LONG) + len(LONG) == 8191, "the long line's CR is not the last byte of the fill"
    return text


MANIFESTS = {
    "mr-plain": "Manifest-Version: 1.0\r\nMulti-Release: true\r\n",
    "mr-last-line-unended": "Manifest-Version: 1.0\nMulti-Release: true",
    "mr-only-line-unended": "Multi-Release: true",
    "mr-cr": "Multi-Release: true\r",
    "mr-upper": "MULTI-RELEASE: TRUE\n",
    "mr-two-blanks": "Multi-Release:  true\n",
    "mr-continued": "Multi-Release: tr\n ue\n",
    "mr-in-section": "Manifest-Version: 1.0\n\nName: q/\nMulti-Release: true\n",
    "mr-bad-name": "Bad Name: x\nMulti-Release: true\n",
    "mr-two-colons": "a:b: c\nMulti-Release: true\n",
    "mr-long-line": "Multi-Release: true\n" + LONG + "y\n",
    "mr-longest-line": "Multi-Release: true\n" + LONG + "\n",
    "mr-continuation-first": " x\nMulti-Release: true\n",
    "mr-long-unended": "Multi-Release: true\n" + "y" * 520,
    "mr-bad-section": "Multi-Release: true\n\nName: x\nBad Name: y\n",
    "mr-section-unnamed": "Multi-Release: true\n\nBad Name: y\n",
    "mr-after-blank": "\nMulti-Release: true\n",
    "mr-crlf-511": LONG + "\r\nMulti-Release: true\r\n",
    "mr-crlf-511-split": split_crlf_manifest(),
    "bad-name": "Bad Name: x\n",
    "class-path-bad": "Class-Path: x\nBad Name: y\n",
    "empty": "",
}


def make_shapes(root):
    def cls(path, tag):
        return fake_class(path[:-len(".class")], tag)

    # Fake JDK classes, in a directory and in a jar.
    for name in ("java/lang/Runnable", "java/lang/NoSuchRunnable", "sun/misc/Unsafe", "java/sql/Fake",
                 "javax/xml/parsers/Fake", "q/Cls", "q/OnlyInDir", "Top"):
        put(root, "fake/%s.class" % name, fake_class(name, "dir-" + name))
    jar(root, "fake.jar", [(n + ".class", fake_class(n, "jar-" + n))
                           for n in ("java/lang/Runnable", "sun/misc/Unsafe", "java/util/Fake", "q/Cls")])
    # Fake classes of packages of modules outside the JVM's boot layer (incubating, not resolved
    # by default, exporting nothing to all), and of modules inside it (default roots, modules
    # only required, modules only bound as service providers), in a directory and in a jar.
    for name in LAYER_FAKES:
        put(root, "layer/%s.class" % name, fake_class(name, "layer-" + name))
    jar(root, "layer.jar", [(n + ".class", fake_class(n, "layer-jar-" + n)) for n in LAYER_FAKES])
    # Classes of the packages java and java.*: the system class loader defines none of them.
    for name in ("java/foo/Bar", "java/Top", "javax/foo/Bar"):
        put(root, "prohibited/%s.class" % name, fake_class(name, "prohibited-" + name))
    put(root, "prohibited/java/foo/Junk.class", b"no class file")
    jar(root, "prohibited.jar", [("java/foo/Baz.class", fake_class("java/foo/Baz", "prohibited-jar")),
                                 ("java/foo/Empty.class/", b"")])
    jar(root, "prohibited-bad-manifest.jar", [("META-INF/MANIFEST.MF", b"Bad Name: x\n"),
                                              ("java/foo/Baz.class", fake_class("java/foo/Baz", "bad-manifest"))])
    # The current directory's own classes.
    put(root, "q/Cls.class", fake_class("q/Cls", "cwd"))
    put(root, "q/OnlyInCwd.class", fake_class("q/OnlyInCwd", "cwd-only"))
    # Wildcards: jars of each kind of name, and what is not a jar to the launcher.
    for k in ("b", "a", "c", "z", "m"):
        jar(root, "lib/%s.jar" % k, [("q/Cls.class", fake_class("q/Cls", "lib-" + k))])
    jar(root, "lib/U.JAR", [("q/Up.class", fake_class("q/Up", "upper"))])
    jar(root, "lib/M.Jar", [("q/Mixed.class", fake_class("q/Mixed", "mixed"))])
    jar(root, "lib/.hidden.jar", [("q/Hidden.class", fake_class("q/Hidden", "hidden"))])
    jar(root, "lib/x:y.jar", [("q/Colon.class", fake_class("q/Colon", "colon"))])
    jar(root, "lib/sub/s.jar", [("q/Sub.class", fake_class("q/Sub", "sub"))])
    put(root, "lib/dirjar.jar/q/DirJar.class", fake_class("q/DirJar", "dirjar"))
    put(root, "lib/q/Loose.class", fake_class("q/Loose", "loose"))
    os.makedirs(os.path.join(root, "nojars"), exist_ok=True)
    # Odd elements.
    jar(root, "classes.jmod", [("classes/q/Cls.class", fake_class("q/Cls", "jmod-classes"))], prefix=b"JM\x01\x00")
    jar(root, "top.jmod", [("q/Cls.class", fake_class("q/Cls", "jmod-top"))], prefix=b"JM\x01\x00")
    put(root, "text.jar", b"not a zip archive\n")
    with open(os.path.join(root, "fake.jar"), "rb") as fh:
        put(root, "cut.jar", fh.read()[:60])
    put(root, "dirA/q/Cls.class/keep", b"")
    jar(root, "dirempty.jar", [("q/Cls.class/", b"")])
    jar(root, "dirdata.jar", [("q/Cls.class/", fake_class("q/Cls", "dirdata"))])
    # Multi-release jars, one manifest shape each.
    versioned = [(n, cls("q/Cls.class", t)) for n, t in VERSIONED] + [("Top.class", fake_class("Top", "jar-top"))]
    for key, text in MANIFESTS.items():
        jar(root, "mr/%s.jar" % key, [("META-INF/MANIFEST.MF", text.encode())] + versioned)
    plain = "Manifest-Version: 1.0\nMulti-Release: true\n".encode()
    jar(root, "mr/name-lower.jar", [("meta-inf/manifest.mf", plain)] + versioned)
    jar(root, "mr/two-manifests-mr-last.jar",
        [("META-INF/MANIFEST.MF", b"Manifest-Version: 1.0\n"), ("meta-inf/Manifest.mf", plain)] + versioned)
    jar(root, "mr/two-manifests-mr-first.jar",
        [("meta-inf/Manifest.mf", plain), ("META-INF/MANIFEST.MF", b"Manifest-Version: 1.0\n")] + versioned)
    jar(root, "mr/version8.jar", [("META-INF/MANIFEST.MF", plain), ("q/Cls.class", cls("q/Cls.class", "base")),
                                  ("META-INF/versions/8/q/Cls.class", cls("q/Cls.class", "v8"))])
    jar(root, "mr/version9-only.jar", [("META-INF/MANIFEST.MF", plain), ("q/Cls.class", cls("q/Cls.class", "base")),
                                       ("META-INF/versions/9/q/Cls.class", cls("q/Cls.class", "v9"))])


# Fakes of JDK classes for the boot layer's rows: outside it under JDK 17 and 25 (jdk.incubator.*,
# jdk.internal.vm.ci, jdk.hotspot.agent, jdk.jcmd), then inside it (java.sql, jdk.jfr: roots;
# jdk.internal.jvmstat, jdk.internal.opt, jdk.management.agent: only required; jdk.localedata,
# jdk.naming.dns: bound by java.base and java.naming; jdk.jstatd, bound by the required
# jdk.internal.jvmstat; jdk.editpad, bound by jdk.jshell).
OUTSIDE_LAYER = ["jdk/incubator/vector/Vector", "jdk/incubator/foreign/MemorySegment", "jdk/vm/ci/meta/JavaKind",
                 "sun/jvm/hotspot/HotSpotAgent", "sun/tools/jcmd/JCmd"]
INSIDE_LAYER = ["java/sql/Connection", "jdk/jfr/Event", "sun/jvmstat/monitor/MonitorException",
                "jdk/internal/joptsimple/OptionParser", "jdk/internal/agent/Agent",
                "sun/util/resources/cldr/provider/CLDRLocaleDataMetaInfo", "com/sun/jndi/dns/DnsContextFactory",
                "sun/tools/jstatd/Jstatd", "jdk/editpad/EditPad"]
LAYER_FAKES = OUTSIDE_LAYER + INSIDE_LAYER + ["jdk/incubator/vector/NoSuchVector", "sun/tools/jcmd/NoSuchJCmd"]


def dotted(names):
    return [n.replace("/", ".") for n in names]


class Row:
    """One class path (None: CLASSPATH unset), the names asked for, the working directory, and
    the warning lines tessor must write for each name (none where the row gives none)."""

    def __init__(self, label, classpath, names, cwd=".", warnings=None):
        self.label, self.classpath, self.names, self.cwd = label, classpath, names, cwd
        self.expected = warnings or {}

    def warnings(self, name):
        return self.expected.get(name, [])


def mr(key, names=("q.Cls", "Top"), invalid_for=()):
    """A multi-release jar before the directory of fakes; invalid_for: the names for which
    tessor says that the jar's manifest does not read."""
    path = "mr/%s.jar" % key
    return Row("multi-release: " + key, path + ":fake", list(names),
               warnings={n: ['Warning: Invalid manifest "%s"' % path] for n in invalid_for})


ALL = ("q.Cls", "Top")
ROWS = [
    # Delegation: a package of the image is the image's, found or not.
    Row("fake JDK classes in a directory", "fake",
        ["java.lang.Runnable", "java.lang.NoSuchRunnable", "sun.misc.Unsafe", "java.sql.Fake", "javax.xml.parsers.Fake",
         "q.Cls", "Top"]),
    Row("fake JDK classes in a jar", "fake.jar:fake", ["java.lang.Runnable", "sun.misc.Unsafe", "java.util.Fake", "q.Cls"]),
    Row("slashes in the name", "fake", ["java/lang/Runnable", "q/OnlyInDir"]),
    # Only the packages of the boot layer's modules are the image's: those of the other modules
    # come from the class path, found there or not.
    Row("fake classes outside the boot layer", "layer",
        dotted(OUTSIDE_LAYER) + ["jdk.incubator.vector.NoSuchVector", "jdk.incubator.vector.IntVector",
                                 "sun.tools.jcmd.NoSuchJCmd", "sun.tools.jps.Jps"]),
    Row("fake classes outside the boot layer, in a jar", "layer.jar", dotted(OUTSIDE_LAYER)),
    Row("fake classes of the boot layer's modules", "layer",
        dotted(INSIDE_LAYER) + ["java.sql.NoSuchConnection", "jdk.editpad.NoSuchEditPad"]),
    Row("fake classes of the boot layer's modules, in a jar", "layer.jar", dotted(INSIDE_LAYER)),
    # The packages java and java.*: refused from the class path, whatever the bytes.
    Row("classes of java.* packages", "prohibited.jar:prohibited",
        ["java.foo.Bar", "java.Top", "javax.foo.Bar", "java.foo.Junk", "java.foo.Baz", "java.foo.Empty",
         "java/foo/Bar", "java.foo.None", "java.lang.NoSuchRunnable"]),
    Row("a class of a java.* package in a jar whose manifest does not read", "prohibited-bad-manifest.jar:prohibited",
        ["java.foo.Baz"], warnings={"java.foo.Baz": ['Warning: Invalid manifest "prohibited-bad-manifest.jar"']}),
    # Wildcards.
    Row("a wildcard alone", "lib/*", ["q.Cls", "q.Up", "q.Mixed", "q.Hidden", "q.Colon", "q.Sub", "q.DirJar", "q.Loose"]),
    Row("a wildcard before a directory", "lib/*:fake", ["q.Cls", "q.OnlyInDir", "q.Mixed"]),
    Row("a directory before a wildcard", "fake:lib/*", ["q.Cls", "q.Up"]),
    Row("* in the directory itself", "*", ["q.Cls", "q.Up", "q.Loose"], cwd="lib"),
    Row("a wildcard with no jars", "nojars/*:fake", ["q.Cls"]),
    Row("a wildcard of no directory", "nowhere/*:fake", ["q.Cls"]),
    Row("a wildcard with a doubled slash", "lib//*", ["q.Cls"]),
    Row("*.jar is no wildcard", "lib/*.jar:fake", ["q.Cls", "q.Up"]),
    Row("a wildcard given twice", "lib/*:lib/*", ["q.Cls"]),
    # Empty and missing elements.
    Row("CLASSPATH unset", None, ["q.Cls", "q.OnlyInCwd"]),
    Row("CLASSPATH empty", "", ["q.Cls", "q.OnlyInCwd"]),
    Row("an empty element first", ":fake", ["q.Cls", "q.OnlyInDir"]),
    Row("an empty element last", "fake:", ["q.Cls", "q.OnlyInCwd"]),
    Row("missing elements", "missing:missing.jar:nowhere/x:fake", ["q.Cls", "q.None"]),
    Row("a directory with a trailing slash", "fake//", ["q.Cls"]),
    # Elements the JVM passes over, and one that ends the search.
    Row("a jmod's classes/", "classes.jmod:fake", ["q.Cls"]),
    Row("a jmod read as a zip", "top.jmod:fake", ["q.Cls"]),
    Row("a file that is no archive", "text.jar:fake", ["q.Cls"]),
    Row("a damaged jar", "cut.jar:fake", ["q.Cls"]),
    Row("a directory named Cls.class", "dirA:fake", ["q.Cls", "q.OnlyInDir"]),
    Row("a jar's empty directory entry Cls.class/", "dirempty.jar:fake", ["q.Cls", "q.OnlyInDir"]),
    Row("a jar's class under a directory name", "dirdata.jar:fake", ["q.Cls"],
        warnings={"q.Cls": ['Warning: Class stored under a directory name "dirdata.jar!/q/Cls.class/"']}),
    # Multi-release jars: the manifest as JarFile reads it.
    mr("mr-plain"), mr("mr-last-line-unended"), mr("mr-only-line-unended"), mr("mr-cr"), mr("mr-upper"),
    mr("mr-two-blanks"), mr("mr-continued"), mr("mr-in-section"), mr("name-lower"),
    mr("two-manifests-mr-last"), mr("two-manifests-mr-first"), mr("version8"), mr("version9-only"), mr("empty"),
    mr("mr-longest-line"), mr("mr-crlf-511-split"),
    # Manifests the reader refuses: the jar passed over, or the search for a packaged class ended.
    mr("mr-bad-name", invalid_for=ALL), mr("mr-two-colons", invalid_for=ALL), mr("mr-long-line", invalid_for=ALL),
    mr("mr-continuation-first", invalid_for=ALL), mr("mr-long-unended", invalid_for=ALL),
    mr("class-path-bad", invalid_for=ALL),
    mr("bad-name", invalid_for=["q.Cls"]), mr("mr-bad-section", invalid_for=["q.Cls"]),
    mr("mr-section-unnamed", invalid_for=["q.Cls"]), mr("mr-after-blank", invalid_for=["q.Cls"]),
    mr("mr-crlf-511", invalid_for=["q.Cls"]),
]


# --- running both sides -------------------------------------------------------------------------

def environment(row, **extra):
    env = dict(os.environ, **extra)
    env.pop("CLASSPATH", None)
    env.pop("JAVA_TOOL_OPTIONS", None)
    if row.classpath is not None:
        env["CLASSPATH"] = row.classpath
    return env


def oracle_answers(jdk, agent, root, row, out):
    """The oracle's line for each of the row's names: (kind, detail), the bytes in out/K.class."""
    os.makedirs(out, exist_ok=True)
    cmd = [jdk.tool("java")] + JVM_FLAGS + ["-javaagent:" + agent, "ClassPathOracle", out] + row.names
    r = subprocess.run(cmd, cwd=os.path.join(root, row.cwd), env=environment(row), capture_output=True, timeout=120)
    lines = r.stdout.decode(errors="replace").splitlines()
    answers = {}
    for line in lines[1:]:
        k, kind, *rest = line.split(" ", 2)
        answers[int(k)] = (kind, rest[0] if rest else "")
    if r.returncode != 0 or len(answers) != len(row.names):
        raise RuntimeError("oracle failed (status %d): %s" % (r.returncode, r.stderr.decode(errors="replace")[:300]))
    return answers


def listing_of(tessor, data, folder):
    path = os.path.join(folder, "want.class")
    with open(path, "wb") as fh:
        fh.write(data)
    r = subprocess.run([tessor, "-m", path], capture_output=True, env=dict(os.environ, JAVA_HOME="/nonexistent"))
    return r.stdout, r.returncode


def check_row(job):
    tessor, jdk, agent, root, index, row = job
    out = tempfile.mkdtemp(prefix="tessor-cp-")
    problems, shown = [], []
    try:
        answers = oracle_answers(jdk, agent, root, row, out)
        for k, name in enumerate(row.names):
            kind, detail = answers[k]
            shown.append("%s: %s %s" % (name, kind, detail.replace("file:" + root + "/", "")))
            got = subprocess.run([tessor, "-m", name], cwd=os.path.join(root, row.cwd),
                                 env=environment(row, JAVA_HOME=jdk.home), capture_output=True)
            lines = got.stderr.decode(errors="replace").splitlines()
            warnings = [line for line in lines if line.startswith("Warning: ")]
            errors = [line for line in lines if not line.startswith("Warning: ")]
            where = "%s [%s] %s" % (jdk.label(), row.label, name)
            if warnings != row.warnings(name):
                problems.append("%s: warnings %r, expected %r" % (where, warnings, row.warnings(name)))
            if kind == "not-found":
                if got.stdout or got.returncode != 2 or errors != ['Error: Class not found "%s"' % name]:
                    problems.append("%s: the JVM finds no class; tessor: status %d, %r" % (where, got.returncode, errors))
                continue
            if kind == "error" and detail.startswith(PROHIBITED):
                # The loader refuses the class before it reads what the file holds.
                file = name.replace(".", "/") + ".class"
                if (got.stdout or got.returncode != 2 or len(errors) != 1 or
                        not re.fullmatch(r'Error: Prohibited package name ".*/%s/?"' % re.escape(file), errors[0])):
                    problems.append("%s: the JVM: %s; tessor: status %d, %r" % (where, detail, got.returncode, errors))
                continue
            if kind == "error":
                problems.append("%s: the JVM: %s" % (where, detail))
                continue
            with open(os.path.join(out, "%d.class" % k), "rb") as fh:
                data = fh.read()
            want, status = listing_of(tessor, data, out)
            if kind == "refused":
                # The JVM read these bytes and refused them (the no bytes of an empty entry:
                # "Truncated class file"); tessor lists them as a class file.
                if got.stdout != want or got.returncode != status or any("Class not found" in e for e in errors):
                    problems.append("%s: the JVM: %s; tessor: status %d, %r" % (where, detail, got.returncode, errors))
                continue
            if got.stdout != want or got.returncode != 0 or errors:
                problems.append("%s: the JVM loads from %s; tessor: status %d, %r%s" % (
                    where, detail, got.returncode, errors, "" if got.stdout == want else ", another listing"))
    except (RuntimeError, subprocess.TimeoutExpired, OSError) as e:
        problems.append("%s [%s]: %s" % (jdk.label(), row.label, e))
    finally:
        shutil.rmtree(out, ignore_errors=True)
    return index, jdk.label(), row, shown, problems


# --- by hand: the system's jars on the class path -------------------------------------------------

SYSTEM_JARS = "/usr/share/java"


def sweep_names(limit):
    """Class names of the system's jars: every one with a versioned entry somewhere, and an
    even sample of the others, limit in all."""
    names, versioned = set(), set()
    for path in sorted(os.listdir(SYSTEM_JARS)):
        try:
            with zipfile.ZipFile(os.path.join(SYSTEM_JARS, path)) as z:
                for n in z.namelist():
                    base = n.split("/", 3)[3] if n.startswith("META-INF/versions/") and n.count("/") >= 3 else n
                    if not base.endswith(".class") or "-" in base or base.startswith("META-INF/"):
                        continue
                    (versioned if base != n else names).add(base[:-len(".class")].replace("/", "."))
        except (OSError, zipfile.BadZipFile):
            continue
    rest = sorted(names - versioned)
    step = max(1, len(rest) // max(1, limit - len(versioned)))
    return sorted(versioned) + rest[::step][:max(0, limit - len(versioned))]


def sweep_one(job):
    tessor, home, classpath, name, out, kind, detail, k = job
    got = subprocess.run([tessor, "-m", name], env=dict(os.environ, JAVA_HOME=home, CLASSPATH=classpath),
                         capture_output=True, cwd=out)
    if kind == "not-found":
        ok = got.returncode == 2 and got.stderr == b'Error: Class not found "%s"\n' % name.encode()
    else:
        with open(os.path.join(out, "%d.class" % k), "rb") as fh:
            data = fh.read()
        folder = tempfile.mkdtemp(prefix="tessor-sweep-")
        want, status = listing_of(tessor, data, folder)
        shutil.rmtree(folder, ignore_errors=True)
        ok = got.returncode == status and got.stdout == want and (status != 0 or not got.stderr)
    return name, kind, detail, ok, got.stderr.decode(errors="replace")[:200]


def sweep(tessor, chosen, agent, limit, jobs):
    """The JVM and tessor on class names of the system's jars, CLASSPATH='/usr/share/java/*'."""
    names = sweep_names(limit)
    problems, counts = [], {}
    for jdk in chosen:
        out = tempfile.mkdtemp(prefix="tessor-sweep-out-")
        try:
            cmd = [jdk.tool("java")] + JVM_FLAGS + ["-javaagent:" + agent, "ClassPathOracle", out] + names
            r = subprocess.run(cmd, cwd=out, env=dict(os.environ, CLASSPATH=SYSTEM_JARS + "/*"), capture_output=True)
            answers = {}
            for line in r.stdout.decode(errors="replace").splitlines()[1:]:
                k, kind, *rest = line.split(" ", 2)
                answers[int(k)] = (kind, rest[0] if rest else "")
            work = [(tessor, jdk.home, SYSTEM_JARS + "/*", n, out) + answers[k] + (k,) for k, n in enumerate(names)
                    if answers.get(k, ("error",))[0] != "error"]
            errors = len(names) - len(work)
            with Pool(jobs) as pool:
                results = pool.map(sweep_one, work)
        finally:
            shutil.rmtree(out, ignore_errors=True)
        for name, kind, detail, ok, err in results:
            counts[(jdk.label(), kind)] = counts.get((jdk.label(), kind), 0) + 1
            if not ok:
                problems.append("%s %s: the JVM: %s %s; tessor: %s" % (jdk.label(), name, kind, detail, err))
        print("class_path sweep: %s: %d names, %s, %d failed without reading bytes (left out)" % (
            jdk.label(), len(names), ", ".join("%d %s" % (n, kind) for (label, kind), n in sorted(counts.items())
                                                if label == jdk.label()), errors))
    return problems


# --- by hand: a class of every package of each image on the class path ------------------------------

def image_packages(jdk):
    """Each module of the JDK's image and the packages of its classes, as its jimage lists them."""
    r = subprocess.run([jdk.tool("jimage"), "list", os.path.join(jdk.home, "lib", "modules")],
                       capture_output=True, text=True, check=True)
    packages, module = {}, None
    for line in r.stdout.splitlines():
        if line.startswith("Module: "):
            module = line[len("Module: "):]
            packages[module] = set()
        elif module and line.startswith("    ") and line.endswith(".class") and "/" in line:
            name = line.strip()
            if not name.startswith("META-INF/"):
                packages[module].add(name.rsplit("/", 1)[0])
    return packages


def module_sweep(tessor, chosen, agent, jobs):
    """For every package of each JDK's image, a made-up class of that package on the class path:
    which the JVM loads (the class path's, or none, the package being its module's), and tessor."""
    problems = []
    for jdk in chosen:
        packages = image_packages(jdk)
        work_dir = tempfile.mkdtemp(prefix="tessor-modules-")
        try:
            names = []
            for module in sorted(packages):
                for package in sorted(packages[module]):
                    put(work_dir, "probe/%s/TessorProbe.class" % package,
                        fake_class(package + "/TessorProbe", "probe-" + module))
                    names.append((module, package.replace("/", ".") + ".TessorProbe"))
            out = os.path.join(work_dir, "out")
            os.makedirs(out)
            classpath = os.path.join(work_dir, "probe")
            cmd = [jdk.tool("java")] + JVM_FLAGS + ["-javaagent:" + agent, "ClassPathOracle", out] + [n for _, n in names]
            r = subprocess.run(cmd, cwd=out, env=dict(os.environ, CLASSPATH=classpath), capture_output=True)
            answers = {}
            for line in r.stdout.decode(errors="replace").splitlines()[1:]:
                k, kind, *rest = line.split(" ", 2)
                answers[int(k)] = (kind, rest[0] if rest else "")
            work = [(tessor, jdk.home, classpath, n, out) + answers.get(k, ("error", "no answer")) + (k,)
                    for k, (_, n) in enumerate(names)]
            with Pool(jobs) as pool:
                results = pool.map(sweep_one, work)
        finally:
            shutil.rmtree(work_dir, ignore_errors=True)
        kinds = {m: set() for m in packages}
        for (module, _), (name, kind, detail, ok, err) in zip(names, results):
            kinds[module].add(kind)
            if not ok:
                problems.append("%s %s (%s): the JVM: %s %s; tessor: %s" % (jdk.label(), name, module, kind, detail, err))
        outside = sorted(m for m, k in kinds.items() if k == {"class-path"})
        inside = sorted(m for m, k in kinds.items() if k == {"not-found"})
        empty = sorted(m for m, k in kinds.items() if not k)
        mixed = sorted(m for m, k in kinds.items() if len(k) > 1 or (k and k - {"class-path", "not-found"}))
        print("class_path modules: %s: %d modules, %d packages; the class path's class loaded for the packages of %d "
              "(%s); the module's for %d; without packages: %s; mixed or failed: %s" % (
                  jdk.label(), len(packages), len(names), len(outside), " ".join(outside), len(inside),
                  " ".join(empty) or "none", " ".join(mixed) or "none"))
    return problems


def make_agent(folder):
    """The oracle as an agent jar: its classes and a manifest naming its premain class."""
    path = os.path.join(folder, "class-path-oracle.jar")
    with zipfile.ZipFile(path, "w") as z:
        z.writestr("META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\nPremain-Class: ClassPathOracle\r\n\r\n")
        for name in sorted(os.listdir(ORACLE)):
            if name.startswith("ClassPathOracle") and name.endswith(".class"):
                z.write(os.path.join(ORACLE, name), name)
    return path


def main():
    def options(ap):
        ap.add_argument("--show", action="store_true", help="print what the JVM answered for every row")
        ap.add_argument("--modules", action="store_true",
                        help="also a class of every package of each image on the class path (by hand)")
        ap.add_argument("--sweep", type=int, default=0, metavar="N",
                        help="also N class names of the system's jars, CLASSPATH='%s/*' (by hand)" % SYSTEM_JARS)

    args = common.tessor_check_arguments("class_path", options)
    if args == 77:
        return 77
    ci = os.environ.get("CI") == "true"
    tessor = args.tessor
    chosen = [j for j in (jdks.newest(major=17, tool="java"), jdks.newest(major=25, tool="java")) if j]
    if not chosen:
        print("class_path: %s, no JDK 17 or 25 with java" % ("FAILED" if ci else "SKIPPED"))
        return 1 if ci else 77
    work = tempfile.mkdtemp(prefix="tessor-class-path-")
    try:
        root = os.path.join(work, "shapes")
        make_shapes(root)
        agent = make_agent(work)
        jobs = [(tessor, jdk, agent, root, i, row) for jdk in chosen for i, row in enumerate(ROWS)]
        with Pool(max(1, min(args.jobs, len(jobs)))) as pool:
            results = pool.map(check_row, jobs)
        problems = [p for *_, probs in results for p in probs]
        if args.sweep:
            problems += sweep(tessor, chosen, agent, args.sweep, max(1, args.jobs))
        if args.modules:
            problems += module_sweep(tessor, chosen, agent, max(1, args.jobs))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if args.show:
        for index, label, row, shown, _ in results:
            print("%s | %2d %s | CLASSPATH=%s | %s" % (label, index, row.label,
                                                      "(unset)" if row.classpath is None else repr(row.classpath),
                                                      "; ".join(shown)))
    for p in problems:
        print("  " + p)
    names = sum(len(row.names) for row in ROWS)
    print("class_path: %d class paths, %d names, under %s: %d problems" % (
        len(ROWS), names, " and ".join(j.label() for j in chosen), len(problems)))
    if len(chosen) < 2:
        missing = "25" if chosen[0].major == 17 else "17"
        print("class_path: JDK %s not installed%s" % (missing, ", FAILED" if ci else ""))
        if ci:
            return 1
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
