#!/usr/bin/env python3
"""Two tessor binaries against each other on the same class files, in one run.

Times OLD and NEW, alternating and repeating each REPS times (wall clock, output to
/dev/null), over the readable classes of the corpus (tests/interop/corpus.py) without -m,
and over every class of it with -m, in the default and the assembler listing, and over
java.base.jmod with -m where JDK 17 is installed; prints the medians and NEW / OLD for each.
A ratio near 1 says a change kept the speed. Nothing here is a test: the figures depend on
the machine and on what else runs on it.

Usage: versus.py OLD NEW [--reps N]
"""
import argparse
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "interop"))
import corpus  # noqa: E402

JAVA_BASE = "/usr/lib/jvm/java-17-openjdk-amd64/jmods/java.base.jmod"
BATCH = 2500


def timed(lines):
    start = time.perf_counter()
    for argv in lines:
        subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    return time.perf_counter() - start


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("old")
    ap.add_argument("new")
    ap.add_argument("--reps", type=int, default=5)
    args = ap.parse_args()
    cdir = corpus.default_dir()
    corpus.build(cdir, corpus.DEFAULT_JAR_DIRS, quiet=True)
    readable = corpus.readable_files(cdir)
    every = readable + corpus.newer_files(cdir)

    def lines(binary, options, files):
        return [[binary] + options + ["--"] + files[i:i + BATCH] for i in range(0, len(files), BATCH)]

    runs = [("default listing", [], readable), ("-o jasmin", ["-o", "jasmin"], readable),
            ("-m", ["-m"], every), ("-m -o jasmin", ["-m", "-o", "jasmin"], every)]
    print("%d readable classes, %d in all; %d alternating runs" % (len(readable), len(every), args.reps))
    print("%-28s %9s %9s %8s" % ("run", "old s", "new s", "new/old"))
    for label, options, files in runs:
        times = {"old": [], "new": []}
        for _ in range(args.reps):
            for which in ("old", "new"):
                times[which].append(timed(lines(getattr(args, which), options, files)))
        old, new = statistics.median(times["old"]), statistics.median(times["new"])
        print("%-28s %9.3f %9.3f %8.3f" % (label, old, new, new / old))
    if os.path.exists(JAVA_BASE):
        for label, options in (("-m java.base.jmod", ["-m"]), ("-m -o jasmin java.base.jmod", ["-m", "-o", "jasmin"])):
            times = {"old": [], "new": []}
            for _ in range(args.reps):
                for which in ("old", "new"):
                    times[which].append(timed([[getattr(args, which)] + options + [JAVA_BASE]]))
            old, new = statistics.median(times["old"]), statistics.median(times["new"])
            print("%-28s %9.3f %9.3f %8.3f" % (label, old, new, new / old))
    return 0


if __name__ == "__main__":
    sys.exit(main())
