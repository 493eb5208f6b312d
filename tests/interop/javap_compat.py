#!/usr/bin/env python3
"""tessor-javap against javap 25: standard output, standard error and exit status, byte for
byte, for each option set, over classes of the JDK 25 image (by name) and of the jar corpus
(by path), with the same JAVA_HOME, LC_ALL=C and TZ=UTC.

Classes go to both programs in batches; a batch whose runs differ is run again class by class,
so that every class is counted as identical or not. Prints one line per option set:
"javap_compat: OPTS: N classes, M identical", then the first differences.

Usage: javap_compat.py [--corpus DIR] [--jobs N] [--limit N] [--all] [--sets "-c -p",...]
  --limit N   N classes of the image and N of the corpus, spread evenly (default 150)
  --all       every corpus class and 3,000 of the image (the full sweep)
  --show N    the first N differences of each option set (default 3)
Environment: TESSOR (the tessor binary; tessor-javap beside it is used).
Exit status: 0 when every run agrees, 1 otherwise, 77 when javap 25 is missing (1 under CI).
"""
import concurrent.futures
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import common  # noqa: E402
import corpus  # noqa: E402
from common import jdks  # noqa: E402

OPTION_SETS = ["", "-p", "-c -p", "-c -l -p", "-s -p", "-v -p", "-v", "-constants -p", "-public",
               "-protected", "-package", "-sysinfo", "-v -c -l -s -constants -p"]
BATCH = 40


def spread(items, n):
    if n <= 0 or n >= len(items):
        return list(items)
    step = len(items) / n
    return [items[int(i * step)] for i in range(n)]


def image_class_names(jdk):
    """Class names of the image's classes (as jimage extract wrote them), module-info left out."""
    folder = jdks.classes_folder(jdk)
    names = []
    for module in sorted(os.listdir(folder)):
        base = os.path.join(folder, module)
        for root, _, files in os.walk(base):
            for f in files:
                if f.endswith(".class") and f != "module-info.class":
                    rel = os.path.relpath(os.path.join(root, f), base)[:-6]
                    names.append(rel.replace("/", "."))
    return sorted(names)


def run(cmd, env, cwd):
    p = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env, cwd=cwd)
    return p.returncode, p.stdout, p.stderr


def compare(javap, tjavap, opts, classes, env, cwd):
    """The classes whose runs differ, as (class, what) pairs."""
    o = opts.split()
    j = run([javap] + common.JAVAP_FLAGS + o + classes, env, cwd)
    t = run([tjavap] + o + classes, env, cwd)
    if j == t:
        return []
    if len(classes) == 1:
        what = ("status %d vs %d" % (j[0], t[0]) if j[0] != t[0] else
                "stdout" if j[1] != t[1] else "stderr")
        return [(classes[0], what, first_difference(j, t))]
    bad = []
    for c in classes:
        bad += compare(javap, tjavap, opts, [c], env, cwd)
    return bad


def first_difference(j, t):
    for k, name in ((1, "out"), (2, "err")):
        a, b = j[k].decode("latin-1").split("\n"), t[k].decode("latin-1").split("\n")
        for i in range(max(len(a), len(b))):
            x = a[i] if i < len(a) else "<none>"
            y = b[i] if i < len(b) else "<none>"
            if x != y:
                return "%s line %d:\n    javap:  %r\n    tessor: %r" % (name, i + 1, x, y)
    return "status"


def missing(what):
    if os.environ.get("CI") == "true":
        print("javap_compat: FAILED, %s not found" % what)
        return 1
    print("javap_compat: SKIPPED, %s not found" % what)
    return 77


def main(argv):
    limit, full, sets, show = 150, False, OPTION_SETS, 3
    cdir, jobs = None, common.cores()
    i = 0
    while i < len(argv):
        if argv[i] == "--corpus":
            cdir = argv[i + 1]
            i += 2
        elif argv[i] == "--jobs":
            jobs = int(argv[i + 1])
            i += 2
        elif argv[i] == "--limit":
            limit = int(argv[i + 1])
            i += 2
        elif argv[i] == "--show":
            show = int(argv[i + 1])
            i += 2
        elif argv[i] == "--all":
            full = True
            i += 1
        elif argv[i] == "--sets":
            sets = [s.strip() for s in argv[i + 1].split(",")]
            i += 2
        else:
            print(__doc__, file=sys.stderr)
            return 2
    jdk = jdks.newest(major=25, tool="javap")
    tessor = common.find_tessor()
    if jdk is None or tessor is None:
        return missing("JDK 25's javap" if jdk is None else "a tessor build")
    tjavap = os.path.join(os.path.dirname(os.path.abspath(tessor)), "tessor-javap")
    if not os.access(tjavap, os.X_OK):
        return missing("tessor-javap beside " + tessor)
    javap = jdk.tool("javap")
    env = dict(os.environ, LC_ALL="C", TZ="UTC", JAVA_HOME=jdk.home)
    env.pop("CLASSPATH", None)
    env.pop("JAVA_TOOL_OPTIONS", None)
    jdks.extract_classes(jdk, jdks.classes_folder(jdk))
    names = image_class_names(jdk)
    paths = corpus.readable_files(cdir) + corpus.newer_files(cdir)
    if full:
        names, paths = spread(names, 3000), paths
    else:
        names, paths = spread(names, limit), spread(paths, limit)
    cwd = "/"
    failed = 0
    for opts in sets:
        batches = common.chunks(names, BATCH) + common.chunks(paths, BATCH)
        with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
            results = list(pool.map(lambda b: compare(javap, tjavap, opts, b, env, cwd), batches))
        bad = [x for r in results for x in r]
        total = len(names) + len(paths)
        print("javap_compat: %r: %d classes (%d by name, %d by path), %d identical"
              % (opts, total, len(names), len(paths), total - len(bad)))
        for c, what, diff in bad[:show]:
            print("  %s: %s\n  %s" % (c, what, diff))
        failed += len(bad)
    # The image's module descriptors, by path: the Module tables and the module attributes.
    folder = jdks.classes_folder(jdk)
    descriptors = [os.path.join(folder, m, "module-info.class") for m in sorted(os.listdir(folder))
                   if os.path.isfile(os.path.join(folder, m, "module-info.class"))]
    for opts in ("", "-v"):
        with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
            results = list(pool.map(lambda b: compare(javap, tjavap, opts, b, env, cwd),
                                    common.chunks(descriptors, BATCH)))
        bad = [x for r in results for x in r]
        print("javap_compat: module-info %r: %d classes, %d identical"
              % (opts, len(descriptors), len(descriptors) - len(bad)))
        for c, what, diff in bad[:show]:
            print("  %s: %s\n  %s" % (c, what, diff))
        failed += len(bad)
    # The command line itself: a name found nowhere, the class-path forms, and a usage error.
    forms = [["no.such.Clazz"], ["-cp", "/nonexistent", "java.lang.Object"], ["-x"], [],
             ["java.util.Map.Entry"], ["java/util/Map$Entry"], ["-help"],
             ["--class-path=/", "java.lang.Runnable"], ["-c"], ["--module", "java.base", "java.lang.Runnable"],
             ["--module", "no.such.module", "java.lang.Runnable"], ["-cp"], ["-m"], ["-J"],
             ["jrt:/java.base/java/lang/Runnable.class"]]
    for form in forms:
        bad = compare(javap, tjavap, " ".join(form), [], env, cwd) if form else \
            ([] if run([javap], env, cwd) == run([tjavap], env, cwd) else [("", "", "")])
        if bad:
            print("javap_compat: command line %r differs" % (form,))
            failed += 1
    print("javap_compat: %s" % ("every run identical" if failed == 0 else "%d runs differ" % failed))
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
