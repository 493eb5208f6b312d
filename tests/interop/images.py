#!/usr/bin/env python3
"""Runtime images against the classes that the JDK's own `jimage extract` writes from them.

The images: the lib/modules of each installed JDK (17 and 25, see pytools/jdks.py), and images
that each JDK's jlink makes of java.base with each of its compressors (JDK 17: --compress=0, 1
and 2; JDK 25, which links from its own image: none, 1 and zip-6). Each is extracted with the
JDK's jimage into the cache folder (under a key of the JDK and the image), and for each:
    tessor -m IMAGE         must equal, byte for byte,    tessor -m EXTRACTED
(the extracted tree lists in byte order of MODULE/PATH, as the image does), both with exit
status 0 and nothing on standard error. With JAVA_HOME set to each installed JDK, classes by
name list as their extracted files: java.lang.String, java/lang/String, java.util.Map$Entry and
jrt:/java.base/java/lang/Object.class; a class of the image's packages comes from the image even
where CLASSPATH holds one of that name; a name found nowhere is "Class not found" with exit status 2.

Usage: images.py [--tessor PATH] [--jobs N]
Exit status: 0 when all agree, 1 otherwise, 77 when skipped (no JDK with jimage).
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
from multiprocessing import Pool

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import common  # noqa: E402
from pytools import cache, jdks  # noqa: E402

# jlink's compressor options by JDK major version; "" links without one.
COMPRESSORS = {17: ["0", "1", "2"], 25: ["", "1", "zip-6"]}
# What made an image folder: bump when the way of making one changes.
LINKING = "jlink --add-modules java.base, extracted with jimage"


def linked_image(jdk, option):
    """The folder of a jlink'ed java.base image (its lib/modules, and its classes below x/),
    made once for the JDK and the option."""
    name = "jdk%d-image-%s" % (jdk.major, option or "plain")
    folder = os.path.join(cache.root(), name)
    key = "%s\n%s\noption %s" % (LINKING, jdks.classes_key(jdk), option or "none")

    def fill(work):
        out = os.path.join(work, "image")
        cmd = [jdk.tool("jlink"), "--add-modules", "java.base", "--output", out]
        if option:
            cmd.append("--compress=" + option)
        r = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if r.returncode != 0:
            raise RuntimeError("%s failed: %s" % (" ".join(cmd), r.stdout.decode(errors="replace")[:300]))
        r = subprocess.run([jdk.tool("jimage"), "extract", "--dir", os.path.join(work, "x"),
                            os.path.join(out, "lib", "modules")], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if r.returncode != 0:
            raise RuntimeError("jimage extract failed: %s" % r.stdout.decode(errors="replace")[:300])
    cache.make(folder, key, fill)
    return os.path.join(folder, "image", "lib", "modules"), os.path.join(folder, "x")


def compare_image(job):
    tessor, label, image, extracted = job
    a = common.run([tessor, "-m", image])
    b = common.run([tessor, "-m", extracted])
    problems = []
    if a.stdout != b.stdout:
        problems.append("standard output differs from the extracted classes'")
    if a.returncode != 0 or b.returncode != 0:
        problems.append("exit status %d and %d" % (a.returncode, b.returncode))
    if a.stderr or b.stderr:
        problems.append("standard error: %r" % (a.stderr or b.stderr)[:200])
    return label, a.stdout.count(b"\nMajor version: ") + a.stdout.startswith(b"Major version: "), problems


def by_name(tessor, jdk, extracted):
    """The lookups by name with JAVA_HOME set to jdk; a list of problems."""
    problems = []
    base = os.path.join(extracted, "java.base")
    env = dict(os.environ, JAVA_HOME=jdk.home)
    work = tempfile.mkdtemp(prefix="tessor-images-")
    try:
        env["CLASSPATH"] = work  # empty: the image answers
        cases = [("java.lang.String", "java/lang/String.class"), ("java/lang/String", "java/lang/String.class"),
                 ("java.util.Map$Entry", "java/util/Map$Entry.class"),
                 ("jrt:/java.base/java/lang/Object.class", "java/lang/Object.class")]
        for arg, path in cases:
            got = subprocess.run([tessor, "-m", "-v", arg], env=env, capture_output=True)
            want = subprocess.run([tessor, "-m", os.path.join(base, path)], capture_output=True)
            where = '"%s!/java.base/%s"' % (os.path.join(jdk.home, "lib", "modules"), path)
            if got.stdout != want.stdout or got.returncode != 0 or where.encode() not in got.stderr:
                problems.append("%s: not the image's %s (status %d)" % (arg, path, got.returncode))
        # A package of the image comes from its module, never from the class path: a
        # java/lang/String.class of its own (Object's bytes) there changes nothing.
        os.makedirs(os.path.join(work, "java", "lang"))
        shutil.copy(os.path.join(base, "java", "lang", "Object.class"), os.path.join(work, "java", "lang", "String.class"))
        got = subprocess.run([tessor, "-m", "java.lang.String"], env=env, capture_output=True)
        want = subprocess.run([tessor, "-m", os.path.join(base, "java", "lang", "String.class")], capture_output=True)
        if got.stdout != want.stdout or got.returncode != 0:
            problems.append("java.lang.String came from CLASSPATH, not from the image")
        got = subprocess.run([tessor, "-m", "no.such.Klass"], env=env, capture_output=True)
        if got.stderr != b'Error: Class not found "no.such.Klass"\n' or got.returncode != 2:
            problems.append("no.such.Klass: %r, status %d" % (got.stderr[:100], got.returncode))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return problems


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tessor", default=common.find_tessor())
    ap.add_argument("--jobs", type=int, default=common.cores())
    ap.add_argument("--corpus", help="ignored (the interop runner passes it to every check)")
    args = ap.parse_args()
    if not args.tessor:
        print("images: SKIPPED, no tessor binary (build it first)")
        return 77
    tessor = os.path.abspath(args.tessor)
    chosen = [j for j in (jdks.newest(major=17, tool="jimage"), jdks.newest(major=25, tool="jimage")) if j]
    if not chosen:
        print("images: %s, no JDK 17 or 25 with jimage" % ("FAILED" if os.environ.get("CI") == "true" else "SKIPPED"))
        return 1 if os.environ.get("CI") == "true" else 77
    jobs, problems = [], []
    for jdk in chosen:
        folder = jdks.classes_folder(jdk)
        jdks.extract_classes(jdk, folder)
        jobs.append((tessor, "%s lib/modules" % jdk.label(), os.path.join(jdk.home, "lib", "modules"), folder))
        problems += ["%s by name: %s" % (jdk.label(), p) for p in by_name(tessor, jdk, folder)]
        if os.access(jdk.tool("jlink"), os.X_OK):
            for option in COMPRESSORS.get(jdk.major, []):
                image, extracted = linked_image(jdk, option)
                jobs.append((tessor, "%s jlink %s" % (jdk.label(), option or "(no --compress)"), image, extracted))
    with Pool(max(1, min(args.jobs, len(jobs)))) as pool:
        results = pool.map(compare_image, jobs)
    for label, classes, probs in results:
        print("images: %s: %d classes%s" % (label, classes, "" if not probs else ", " + "; ".join(probs)))
        problems += ["%s: %s" % (label, p) for p in probs]
    for p in problems:
        print("  " + p)
    print("images: %d images compared, %d problems" % (len(results), len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
