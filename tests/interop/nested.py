#!/usr/bin/env python3
"""Archives inside archives, standard input and lists of names, over real jars.

From every corpus jar under /usr/share/java (links left out), three outer archives are made: a
fat jar (the jars stored under BOOT-INF/lib/), a WAR (deflated under WEB-INF/lib/) and one
two levels down (a WAR holding WEB-INF/lib/libs.jar, deflated, holding the jars). Then, byte
for byte:
    tessor -m OUTER               standard output as tessor -m JAR... (the jars in the order
                                  of their names), and standard error as its -v lines say with
                                  each name moved below OUTER!/...!/
    tessor -m - < OUTER           as tessor -m OUTER, its names under "-"
    tessor -m --files0-from=-     the jars' names on standard input, as the jars given
    tessor -m -d T OUTER          each jar's files below T/BOOT-INF/lib/JAR/, as tessor -m -d U JAR
    tessor -m OUTER!/...!/JAR!/E  one entry of each inner jar, as JAR!/E

Usage: nested.py [--tessor PATH] [--jars N]   (--corpus and --jobs, which the interop run
                                              passes to every check, are taken and not used)
Exit status: 0 when everything agrees, 1 otherwise, 77 when skipped.
"""
import argparse
import filecmp
import glob
import io
import os
import subprocess
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common  # noqa: E402


def run(args, stdin=None, cwd=None):
    return subprocess.run(args, input=stdin, capture_output=True, cwd=cwd)


def outer(path, prefix, jars, method):
    with zipfile.ZipFile(path, "w", method) as z:
        z.writestr("META-INF/MANIFEST.MF", "Manifest-Version: 1.0\n")
        for j in jars:
            z.write(j, prefix + os.path.basename(j))


def trees_agree(a, b):
    c = filecmp.dircmp(a, b)
    if c.left_only or c.right_only or c.diff_files or c.funny_files:
        return False
    return all(trees_agree(os.path.join(a, d), os.path.join(b, d)) for d in c.common_dirs)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tessor", default=common.find_tessor())
    ap.add_argument("--jars", type=int, default=0, help="at most N jars (0: all)")
    ap.add_argument("--corpus", help="(the run's common arguments; the jars are read as they are)")
    ap.add_argument("--jobs", type=int, default=1)
    a = ap.parse_args()
    if not a.tessor:
        common.log("nested: no tessor binary (set TESSOR or build it)")
        return 2
    jars = sorted((j for j in glob.glob("/usr/share/java/*.jar") if not os.path.islink(j)), key=os.path.basename)
    jars = jars[:a.jars] if a.jars else jars
    if not jars:
        common.log("nested: SKIPPED, no jars under /usr/share/java")
        return 1 if os.environ.get("CI") == "true" else 77
    problems = []
    t = a.tessor
    with tempfile.TemporaryDirectory(prefix="tessor-nested-") as tmp:
        fat, war, deep = (os.path.join(tmp, n) for n in ("fat.jar", "app.war", "deep.war"))
        outer(fat, "BOOT-INF/lib/", jars, zipfile.ZIP_STORED)
        outer(war, "WEB-INF/lib/", jars, zipfile.ZIP_DEFLATED)
        middle = io.BytesIO()
        with zipfile.ZipFile(middle, "w", zipfile.ZIP_DEFLATED) as z:
            for j in jars:
                z.write(j, "lib/" + os.path.basename(j))
        with zipfile.ZipFile(deep, "w", zipfile.ZIP_DEFLATED) as z:
            z.writestr("WEB-INF/lib/libs.jar", middle.getvalue())
        alone = run([t, "-m"] + jars)
        alone_v = run([t, "-m", "-v", "-f"] + jars)
        for path, prefix in ((fat, "BOOT-INF/lib/"), (war, "WEB-INF/lib/"), (deep, "WEB-INF/lib/libs.jar!/lib/")):
            label = os.path.basename(path)
            r = run([t, "-m", path])
            if (r.stdout, r.returncode) != (alone.stdout, alone.returncode):
                problems.append("%s: the listing differs from the jars alone" % label)
            want = alone_v.stderr
            for j in jars:
                want = want.replace(('"%s!/' % j).encode(), ('"%s!/%s%s!/' % (path, prefix, os.path.basename(j))).encode())
            got = run([t, "-m", "-v", "-f", path]).stderr
            own = ('Passing over "%s!/META-INF/MANIFEST.MF"' % path).encode()  # the outer archive's own
            if b"\n".join(ln for ln in got.split(b"\n") if ln != own) != want:
                problems.append("%s: the -v lines differ from the jars' alone under the outer names" % label)
            with open(path, "rb") as f:
                piped = run([t, "-m", "-"], stdin=f.read())
            if piped.stdout != r.stdout:
                problems.append("%s: standard input lists otherwise than the file" % label)
        listed = run([t, "-m", "--files0-from=-"], stdin=b"".join(j.encode() + b"\0" for j in jars))
        if (listed.stdout, listed.returncode) != (alone.stdout, alone.returncode):
            problems.append("--files0-from=-: differs from the jars as arguments")
        for j in jars:
            single = os.path.join(tmp, "one")
            nested = os.path.join(tmp, "nested")
            for d in (single, nested):
                subprocess.run(["rm", "-rf", d])
            r1 = run([t, "-m", "-d", single, j])
            r2 = run([t, "-m", "-d", nested, fat + "!/BOOT-INF/lib/" + os.path.basename(j)])
            below = os.path.join(nested, "BOOT-INF", "lib", os.path.basename(j))
            if r1.returncode != r2.returncode or (os.path.isdir(single) != os.path.isdir(below)) or \
                    (os.path.isdir(single) and not trees_agree(single, below)):
                problems.append("%s: -d below the inner archive's path differs from -d of the jar" % j)
            with zipfile.ZipFile(j) as z:
                first = next((n for n in sorted(z.namelist()) if n.endswith(".class")), None)
            if first is not None:
                one = run([t, "-m", "%s!/WEB-INF/lib/libs.jar!/lib/%s!/%s" % (deep, os.path.basename(j), first)])
                if one.stdout != run([t, "-m", "%s!/%s" % (j, first)]).stdout:
                    problems.append("%s: one entry two levels down differs from it in the jar" % j)
    print("nested: %d jars as a fat jar, a WAR and a WAR two levels down; standard input; --files0-from; "
          "-d; one entry each; %d differing" % (len(jars), len(problems)))
    for p in problems[:10]:
        print("  " + p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
