#!/usr/bin/env python3
"""Before/after comparison of two tessor binaries.

Runs both binaries over the same class files in every option set and compares standard
output, standard error and the exit status byte for byte. The files are the interop corpus
(readable and newer classes), the fixture classes and the fuzz corpus; each run lists a
batch of files, so a difference is reported with the batch and its first differing line.

Usage: compare_builds.py OLD NEW [--corpus DIR] [--jobs N] [--extra ARGS] [--listing KIND]
  --extra ARGS   options given to both binaries in front of every option set (e.g. "-m"
                 is not given: the point is that output without it stays the same)
Exit status: 0 when every run is identical, 1 otherwise.
"""
import argparse
import glob
import os
import subprocess
import sys
from multiprocessing import Pool

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import corpus  # noqa: E402

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
OPTION_SETS = [[], ["-o", "jasmin"], ["-n", "lvt", "-n", "lnt"], ["-o", "jasmin", "-n", "lvt"],
               ["-o", "jasmin", "-n", "lnt"], ["-f"], ["-v"], ["-v", "-o", "jasmin"]]
BATCH = 100


def files(corpus_dir):
    found = []
    for kind in ("readable", "newer"):
        found += sorted(glob.glob(os.path.join(corpus_dir, kind, "*.class")))
    for pattern in ("tests/fixtures/**/*.class", "fuzz/corpus/**/*.class"):
        found += sorted(glob.glob(os.path.join(REPO, pattern), recursive=True))
    return found


def run(binary, args):
    p = subprocess.run([binary] + args, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    return p.returncode, p.stdout, p.stderr


def compare(job):
    old, new, options, batch = job
    a = run(old, options + batch)
    b = run(new, options + batch)
    if a == b:
        return None
    for name, x, y in (("stdout", a[1], b[1]), ("stderr", a[2], b[2])):
        if x != y:
            xl, yl = x.split(b"\n"), y.split(b"\n")
            for i, (p, q) in enumerate(zip(xl, yl)):
                if p != q:
                    return "%s %s line %d:\n  old: %r\n  new: %r" % (" ".join(options), name, i + 1, p[:200], q[:200])
            return "%s %s: lengths %d and %d lines" % (" ".join(options), name, len(xl), len(yl))
    return "%s exit status %d and %d" % (" ".join(options), a[0], b[0])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("old")
    ap.add_argument("new")
    ap.add_argument("--corpus", default=corpus.default_dir())
    ap.add_argument("--jobs", type=int, default=os.cpu_count())
    ap.add_argument("--extra", default="")
    ap.add_argument("--listing", choices=["all", "default", "jasmin"], default="all",
                    help="only the option sets of one listing")
    args = ap.parse_args()
    paths = files(args.corpus)
    extra = args.extra.split()
    sets = [o for o in OPTION_SETS
            if args.listing == "all" or ("jasmin" in o) == (args.listing == "jasmin")]
    jobs = [(args.old, args.new, extra + opts, paths[i:i + BATCH])
            for opts in sets for i in range(0, len(paths), BATCH)]
    with Pool(args.jobs) as pool:
        diffs = [d for d in pool.imap_unordered(compare, jobs) if d]
    print("compare: %d files x %d option sets, %d runs, %d differing" % (
        len(paths), len(sets), len(jobs), len(diffs)))
    for d in diffs[:10]:
        print(d)
    return 1 if diffs else 0


if __name__ == "__main__":
    sys.exit(main())
