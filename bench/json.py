#!/usr/bin/env python3
"""JSON lines against the -m default listing, side by side in one run, over several samples:

  corpus     every class of the corpus (the newer ones included), in a few command lines
  guava      the jar guava.jar of /usr/share/java, as one archive argument
  jdk25      the first thousand classes of JDK 25 (extracted from its image)
  jdk17-later  a spread of 800 JDK 17 classes rich in later attributes (those naming the most
             kinds of attribute of later class files)

For each sample, times `tessor -m` and `tessor -m -o json` alternately, REPS rounds (the
processor time of the runs, user and system, which other work on the machine disturbs less than
the wall clock; --wall for that), output to /dev/null, and prints each sample's median ratio json / listing and its range;
with --against OLD, the same two runs of the OLD binary in the same rounds, and the ratio of
each binary's -m listing and JSON to OLD's. Then the output sizes and the peak resident memory
of both on the corpus against the -m bound (8 MiB + 2 x the largest class file). Target: every
sample's median ratio at most 1.4; the JSON run's memory within the bound.

    python3 bench/json.py [--tessor PATH] [--against OLD] [--reps N] [--lines N] [--sample NAME]...
"""
import argparse
import os
import resource
import statistics
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from bench import ROOT, chunks, corpus, peak_rss_kib, run_lines  # noqa: E402

GUAVA = "/usr/share/java/guava.jar"
# Names of attributes of later class files that mark a class as rich in them.
LATER_NAMES = [b"StackMapTable", b"BootstrapMethods", b"NestMembers", b"NestHost", b"InnerClasses",
               b"EnclosingMethod", b"Signature", b"RuntimeVisibleAnnotations", b"RuntimeInvisibleAnnotations",
               b"RuntimeVisibleParameterAnnotations", b"RuntimeVisibleTypeAnnotations", b"AnnotationDefault",
               b"MethodParameters", b"Record", b"PermittedSubclasses", b"LocalVariableTypeTable", b"Module"]


def cpu_time(lines):
    """The processor time (user and system) that running each command line in turn takes: on a
    machine that others share, steadier than the wall clock."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    for argv in lines:
        subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def output_size(lines):
    total = 0
    for argv in lines:
        total += len(subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout)
    return total


def jdk_classes(major):
    """The extracted class files of the installed JDK major, or [] where there is none."""
    import common  # tests/interop, on the path through bench
    for folder, jdk in common.JDKS.items():
        if jdk.major == major:
            return common.jdk_files(folder)
    return []


def rich_in_later(files, count):
    """A spread of count of files, taken from those naming the most later attribute kinds."""
    scored = []
    for f in files:
        with open(f, "rb") as c:
            data = c.read()
        scored.append((sum(name in data for name in LATER_NAMES), f))
    scored.sort(key=lambda s: -s[0])
    rich = sorted(f for _, f in scored[:count * 4])
    step = max(1, len(rich) // count)
    return rich[::step][:count]


def samples(a):
    """(name, argument lists) of the samples asked for; one that cannot be had is left out."""
    cdir = corpus.default_dir()
    corpus.build(cdir, corpus.DEFAULT_JAR_DIRS, quiet=True)
    every = corpus.readable_files(cdir) + corpus.newer_files(cdir)
    found = {"corpus": chunks(every, a.lines)}
    if os.path.exists(GUAVA):
        found["guava"] = [[GUAVA]]
    jdk25 = jdk_classes(25)
    if jdk25:
        found["jdk25"] = [jdk25[:1000]]
    jdk17 = jdk_classes(17)
    if jdk17:
        found["jdk17-later"] = [rich_in_later(jdk17, 800)]
    wanted = a.sample or list(found)
    return [(name, found[name]) for name in wanted if name in found], every


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tessor", default=os.path.join(ROOT, "build", "tessor"))
    ap.add_argument("--against", default=None, help="an older binary, timed in the same rounds")
    ap.add_argument("--reps", type=int, default=9)
    ap.add_argument("--lines", type=int, default=3)
    ap.add_argument("--sample", action="append", help="corpus, guava, jdk25 or jdk17-later (all by default)")
    ap.add_argument("--wall", action="store_true", help="wall-clock time in place of processor time")
    a = ap.parse_args()
    timed = run_lines if a.wall else cpu_time
    chosen, every = samples(a)
    binaries = [("new", a.tessor)] + ([("old", a.against)] if a.against else [])
    failed = False
    for name, parts in chosen:
        times = {(b, mode): [] for b, _ in binaries for mode in ("listing", "json")}
        for _ in range(a.reps):
            for b, path in binaries:
                times[(b, "listing")].append(timed([[path, "-m"] + p for p in parts]))
                times[(b, "json")].append(timed([[path, "-m", "-o", "json"] + p for p in parts]))
        files = sum(len(p) for p in parts)
        line = f"{name:12} ({files} argument{'s' if files != 1 else ''}):"
        for b, _ in binaries:
            ratios = [j / l for j, l in zip(times[(b, "json")], times[(b, "listing")])]
            median = statistics.median(ratios)
            failed = failed or (b == "new" and median > 1.4)
            line += (f"  {b}: -m {statistics.median(times[(b, 'listing')]):.3f} s, json "
                     f"{statistics.median(times[(b, 'json')]):.3f} s, json/listing {median:.2f} "
                     f"({min(ratios):.2f} to {max(ratios):.2f})")
        if a.against:
            for mode in ("listing", "json"):
                change = statistics.median(n / o for n, o in zip(times[("new", mode)], times[("old", mode)]))
                line += f"  new/old {mode} {change:.3f}"
        print(line)
    largest = max(os.path.getsize(f) for f in every)
    parts = chunks(every, a.lines)
    listing = [[a.tessor, "-m"] + p for p in parts]
    json_lines = [[a.tessor, "-m", "-o", "json"] + p for p in parts]
    rss_listing = max(peak_rss_kib(argv) for argv in listing)
    rss_json = max(peak_rss_kib(argv) for argv in json_lines)
    bound = 8 * 1024 + 2 * largest / 1024
    print(f"corpus: {len(every)} classes, {sum(os.path.getsize(f) for f in every) / 1e6:.1f} MB, "
          f"largest {largest} bytes; {a.reps} alternating rounds; target json/listing at most 1.4 on every sample")
    print(f"output: {output_size(listing) / 1e6:.1f} MB (-m listing), {output_size(json_lines) / 1e6:.1f} MB (-m -o json)")
    print(f"peak RSS: {rss_listing} KiB (-m listing), {rss_json} KiB (-m -o json); bound {bound:.0f} KiB")
    return 1 if failed or rss_json > bound else 0


if __name__ == "__main__":
    sys.exit(main())
