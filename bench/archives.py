#!/usr/bin/env python3
"""Speed and memory of tessor -m on archives, in one run.

  1. the corpus jars (every jar file under /usr/share/java, links left out) as jars, against
     the same class entries extracted and given as files in entry-name order (target: at most
     1.25 times the files' time);
  2. java.base.jmod of JDK 17 as a jmod, against its classes as files, and against
     `javap -c -l -p -v -cp DIR NAMES...` over the same classes in one JVM (target: javap at
     least 30 times slower);
  3. tessor's peak resident memory (/usr/bin/time) on each archive run, against the bound:
     16 MiB + 2 x (the largest class entry's compressed + uncompressed size) + the central
     directory.
Commands alternate, REPS rounds (wall clock, output to /dev/null); medians are printed, and each
ratio is the median over the rounds of the ratio of that round's two runs.
Nothing here is a test: the figures depend on the machine and on what else runs on it.

Usage: archives.py [--tessor PATH] [--reps N] [--no-javap]
"""
import argparse
import glob
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
JAVA_BASE = "/usr/lib/jvm/java-17-openjdk-amd64/jmods/java.base.jmod"
BATCH = 4000


def timed(lines, cwd=None):
    start = time.perf_counter()
    for argv in lines:
        subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd=cwd, check=False)
    return time.perf_counter() - start


def peak_rss_kib(argv, cwd=None):
    r = subprocess.run(["/usr/bin/time", "-f", "%M"] + argv, stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE, cwd=cwd, check=False)
    return int(r.stderr.decode().strip().split("\n")[-1])


def directory_size(path):
    """The central directory's size, from the end record (Zip64 not needed for these)."""
    with open(path, "rb") as fh:
        fh.seek(0, 2)
        size = fh.tell()
        fh.seek(max(0, size - 65557))
        tail = fh.read()
    at = tail.rfind(b"PK\x05\x06")
    return struct.unpack_from("<I", tail, at + 12)[0]


def bound_bytes(path):
    with zipfile.ZipFile(path) as z:
        largest = max((i.compress_size + i.file_size for i in z.infolist() if i.filename.endswith(".class")), default=0)
    return 16 * 1024 * 1024 + 2 * largest + directory_size(path)


def extract(path, root):
    """The class entries of path under root, in byte order of their names: relative paths."""
    rels = []
    with zipfile.ZipFile(path) as z:
        infos = sorted((i for i in z.infolist() if i.filename.endswith(".class")),
                       key=lambda i: i.filename.encode("utf-8", "surrogateescape"))
        seen = set()
        for n, info in enumerate(infos):
            rel = info.filename
            if rel in seen or rel.startswith("/") or ".." in rel.split("/"):
                rel = "dup/%06d.class" % n
            seen.add(rel)
            target = os.path.join(root, rel)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            with open(target, "wb") as fh:
                fh.write(z.read(info))
            rels.append(rel)
    return rels


def median_runs(commands, reps):
    """commands: {label: (lines, cwd)}; alternating runs: the medians, and every round's times."""
    times = {k: [] for k in commands}
    for _ in range(reps):
        for k, (lines, cwd) in commands.items():
            times[k].append(timed(lines, cwd))
    return {k: statistics.median(v) for k, v in times.items()}, times


def paired_ratio(times, a, b):
    """The median over the rounds of a / b, each round's two runs taken one after the other:
    the machine's speed drifts over minutes (other work, clock changes), and a ratio of two
    runs side by side is steadier than a ratio of medians taken minutes apart."""
    ratios = [x / y for x, y in zip(times[a], times[b])]
    return statistics.median(ratios), min(ratios), max(ratios)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tessor", default=os.path.join(ROOT, "build", "tessor"))
    ap.add_argument("--reps", type=int, default=3)
    ap.add_argument("--no-javap", action="store_true")
    args = ap.parse_args()
    tessor = os.path.abspath(args.tessor)
    jars = [j for j in sorted(glob.glob("/usr/share/java/*.jar")) if not os.path.islink(j)]
    work = tempfile.mkdtemp(prefix="tessor-bench-archives-")
    try:
        # 1. The corpus jars against their classes as files.
        file_lines = []
        classes = 0
        class_bytes = 0
        for n, jar in enumerate(jars):
            root = os.path.join(work, "jar%03d" % n)
            rels = extract(jar, root)
            classes += len(rels)
            class_bytes += sum(os.path.getsize(os.path.join(root, r)) for r in rels)
            for i in range(0, len(rels), BATCH):
                file_lines.append([tessor, "-m", "--"] + [os.path.join(root, r) for r in rels[i:i + BATCH]])
        jar_lines = [[tessor, "-m"] + jars]
        t, rounds = median_runs({"jars": (jar_lines, None), "files": (file_lines, None)}, args.reps)
        print("corpus: %d jars, %d classes, %.1f MB of classes, %.1f MB of jars" % (
            len(jars), classes, class_bytes / 1e6, sum(os.path.getsize(j) for j in jars) / 1e6))
        print("  tessor -m JARS      %7.3f s" % t["jars"])
        print("  tessor -m FILES     %7.3f s" % t["files"])
        print("  jars / files        %7.2f x  (target at most 1.25; rounds %.2f to %.2f)" % paired_ratio(rounds, "jars", "files"))

        # 2. java.base.jmod.
        if os.path.exists(JAVA_BASE):
            root = os.path.join(work, "base")
            rels = extract(JAVA_BASE, root)
            base_files = [[tessor, "-m", "--"] + rels[i:i + BATCH] for i in range(0, len(rels), BATCH)]
            commands = {"jmod": ([[tessor, "-m", JAVA_BASE]], None), "files": (base_files, root)}
            names = [r[len("classes/"):-len(".class")].replace("/", ".") for r in rels
                     if r.startswith("classes/") and not r.endswith("module-info.class")]
            if not args.no_javap and shutil.which("javap"):
                commands["javap"] = ([["javap", "-c", "-l", "-p", "-v", "-cp", os.path.join(root, "classes")] + names], None)
            t, rounds = median_runs(commands, args.reps)
            print("java.base.jmod: %d classes, %.1f MB" % (len(rels), os.path.getsize(JAVA_BASE) / 1e6))
            print("  tessor -m JMOD      %7.3f s" % t["jmod"])
            print("  tessor -m FILES     %7.3f s  (jmod / files %.2f x, rounds %.2f to %.2f)" % (
                (t["files"],) + paired_ratio(rounds, "jmod", "files")))
            if "javap" in t:
                print("  javap -c -l -p -v   %7.3f s  (javap / tessor %.1f x, target at least 30; rounds %.1f to %.1f)" % (
                    (t["javap"],) + paired_ratio(rounds, "javap", "jmod")))

        # 3. Peak memory against the bound.
        print("peak RSS (KiB) against 16 MiB + 2 x largest class entry + central directory:")
        worst = None
        for path in jars + ([JAVA_BASE] if os.path.exists(JAVA_BASE) else []):
            rss = peak_rss_kib([tessor, "-m", path])
            bound = bound_bytes(path) // 1024
            if worst is None or rss / bound > worst[0] / worst[1]:
                worst = (rss, bound, path)
            if path == JAVA_BASE:
                print("  %-40s %8d of %8d" % (os.path.basename(path), rss, bound))
        largest = max(jars, key=os.path.getsize)
        print("  %-40s %8d of %8d" % (os.path.basename(largest), peak_rss_kib([tessor, "-m", largest]), bound_bytes(largest) // 1024))
        print("  closest to its bound: %s, %d of %d" % (os.path.basename(worst[2]), worst[0], worst[1]))
        print("  all the jars in one run: %d" % peak_rss_kib(jar_lines[0]))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
