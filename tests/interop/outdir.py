#!/usr/bin/env python3
"""Listings as files: tessor -m -o jasmin -d T JAR, against the listings on standard output.

For each jar of a deterministic selection under /usr/share/java (or with --all every one):
    tessor -m -o jasmin -d T JAR
must write one file per class entry, T/NAME.j for the entry NAME.class, each equal byte for
byte to that entry's listing on standard output (tessor -m -o jasmin JAR cut at each
listing's header, in byte order of the entry names), leave nothing else in T and exit as the
run on standard output does. Then the tree assembles with jasmin (jasmin -d C1 $(find T -name
'*.j')) into the same classes, byte for byte, and the same number of failing files, as the
same listings written as single files (jasmin -d C2 000000/NAME.j ...).
Entries of one name twice, or names that cannot be a path below T, are left to the command-
line tests: such a jar is passed over with a line.

Usage: outdir.py [--tessor PATH] [--jobs N] [--all] [--jars N]
Exit status: 0 when every jar agrees, 1 otherwise, 77 when skipped.
"""
import argparse
import glob
import os
import re
import shutil
import sys
import tempfile
import zipfile
from multiprocessing import Pool

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common  # noqa: E402

HEADER = b";\n; Output created by Tessor (mailto:tessor@example.org)\n;\n"
BATCH = 400


def selection(all_of_them, count):
    jars = sorted(glob.glob("/usr/share/java/*.jar"))
    if all_of_them:
        return jars
    jars = [j for j in jars if not os.path.islink(j)] or jars
    step = max(1, len(jars) // count)
    # Another offset than archives.py's, so the two checks see other jars.
    return jars[step // 2::step][:count]


def safe(name):
    return not name.startswith("/") and all(p not in ("", ".", "..") for p in name.split("/")) and "\0" not in name


def tree_files(root):
    found = {}
    for d, _, names in os.walk(root):
        for n in names:
            p = os.path.join(d, n)
            with open(p, "rb") as fh:
                found[os.path.relpath(p, root)] = fh.read()
    return found


def assemble(jfiles, outdir):
    """Assembles jfiles in batches into outdir: the classes made (path -> bytes) and the number
    of files the assembler refused."""
    os.makedirs(outdir, exist_ok=True)
    refused = set()
    for k in range(0, len(jfiles), BATCH):
        r = common.run(["jasmin", "-d", outdir] + jfiles[k:k + BATCH], env=common.JAVA_ENV)
        for ln in (r.stdout + r.stderr).decode("utf-8", "replace").split("\n"):
            m = re.match(r"^(\S+\.j):(\d+|\s*Found \d+ errors)", ln)
            if m:
                refused.add(m.group(1))
    return tree_files(outdir), len(refused)


def check(job):
    tessor, path = job
    work = tempfile.mkdtemp(prefix="tessor-outdir-")
    try:
        try:
            with zipfile.ZipFile(path) as z:
                names = [i.filename for i in z.infolist() if i.filename.endswith(".class")]
        except (zipfile.BadZipFile, OSError) as e:
            return path, 0, None, ["cannot read: %s" % e]
        if len(set(names)) != len(names) or not all(safe(n) for n in names):
            return path, 0, None, ["passed over: equal or unsafe entry names"]
        names.sort(key=lambda n: n.encode("utf-8", "surrogateescape"))
        problems = []
        listed = common.run([tessor, "-m", "-o", "jasmin", path])
        tree = os.path.join(work, "T")
        made = common.run([tessor, "-m", "-o", "jasmin", "-d", tree, path])
        if made.stdout:
            problems.append("-d wrote to standard output")
        if made.returncode != listed.returncode or made.stderr != listed.stderr:
            problems.append("-d: exit status %d or standard error differs from the run on standard output (%d)"
                            % (made.returncode, listed.returncode))
        files = tree_files(tree)
        parts = listed.stdout.split(HEADER)
        if parts[0] != b"" or len(parts) != len(names) + 1:
            problems.append("%d listings on standard output for %d class entries" % (len(parts) - 1, len(names)))
            return path, len(names), None, problems
        expected = {n[:-len(".class")] + ".j": HEADER + text for n, text in zip(names, parts[1:])}
        if set(files) != set(expected):
            extra, missing = sorted(set(files) - set(expected)), sorted(set(expected) - set(files))
            problems.append("files: %d extra %s, %d missing %s" % (len(extra), extra[:3], len(missing), missing[:3]))
        differing = [n for n in expected if n in files and files[n] != expected[n]]
        if differing:
            problems.append("%d files differ from their listing, e.g. %s" % (len(differing), differing[0]))
        if b"".join(files.get(n, b"") for n in sorted(expected, key=lambda n: n.encode("utf-8", "surrogateescape"))) \
                != b"".join(expected[n] for n in sorted(expected, key=lambda n: n.encode("utf-8", "surrogateescape"))):
            problems.append("the files together differ from standard output")
        # The assembler over the tree and over single files.
        single = os.path.join(work, "single")
        os.makedirs(single)
        single_files = []
        for k, n in enumerate(sorted(expected)):
            # One directory each, under the file's own name: the assembler names a class
            # without .source after its file.
            os.makedirs(os.path.join(single, "%06d" % k))
            p = os.path.join(single, "%06d" % k, os.path.basename(n))
            with open(p, "wb") as fh:
                fh.write(expected[n])
            single_files.append(p)
        tree_j = sorted(os.path.join(tree, n) for n in files if n.endswith(".j"))
        from_tree, refused_tree = assemble(tree_j, os.path.join(work, "C1"))
        from_single, refused_single = assemble(single_files, os.path.join(work, "C2"))
        counts = (len(from_tree), refused_tree, len(from_single), refused_single)
        if from_tree != from_single or refused_tree != refused_single:
            problems.append("assembled: %d classes and %d refused from the tree, %d and %d from single files"
                            % counts)
        return path, len(names), counts, problems
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tessor", default=common.find_tessor())
    ap.add_argument("--jobs", type=int, default=common.cores())
    ap.add_argument("--all", action="store_true", help="every jar, not a selection")
    ap.add_argument("--jars", type=int, default=20)
    ap.add_argument("--corpus", help="ignored (the interop runner passes it to every check)")
    args = ap.parse_args()
    ci = os.environ.get("CI") == "true"
    if not args.tessor:
        print("outdir: SKIPPED, no tessor binary (build it first)")
        return 77
    if shutil.which("jasmin") is None:
        print("outdir: %s, jasmin not found (apt-get install jasmin-sable)" % ("FAILED" if ci else "SKIPPED"))
        return 1 if ci else 77
    jars = selection(args.all, args.jars)
    if not jars:
        print("outdir: %s, no jars under /usr/share/java" % ("FAILED" if ci else "SKIPPED"))
        return 1 if ci else 77
    tessor = os.path.abspath(args.tessor)
    with Pool(args.jobs) as pool:
        results = pool.map(check, [(tessor, j) for j in jars])
    files = sum(n for _, n, _, _ in results)
    assembled = [c for _, _, c, _ in results if c]
    bad = [(p, probs) for p, _, c, probs in results if probs and not probs[0].startswith("passed over")]
    passed_over = [p for p, _, _, probs in results if probs and probs[0].startswith("passed over")]
    print("outdir: %d jars, %d files compared with their listings; assembled from the tree %d classes (%d files "
          "refused), from single files %d (%d refused); %d jars passed over, %d differing" % (
              len(jars), files, sum(c[0] for c in assembled), sum(c[1] for c in assembled),
              sum(c[2] for c in assembled), sum(c[3] for c in assembled), len(passed_over), len(bad)))
    for p in passed_over:
        print("  passed over: %s (equal or unsafe entry names)" % p)
    for p, probs in bad[:20]:
        print("  %s: %s" % (p, "; ".join(probs)))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
