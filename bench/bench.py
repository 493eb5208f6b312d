#!/usr/bin/env python3
"""Speed and memory of tessor on the machine's readable class files, in one run.

Times, alternating the commands and repeating each REPS times (wall clock, output to
/dev/null):
  1. tessor (default listing)      2. tessor -o jasmin
  3. javap -c -l -p                4. the floor: cat of the class files and of a saved copy
                                      of tessor's output of the same size
  5. tessor -m over every class, the newer ones included, against its own floor and
     against javap -c -l -p -v on the same classes
and prints the medians, the ratios javap/tessor and tessor/floor for both listings, the
throughput in MB of class files per second, tessor's peak resident memory against the
largest class file, and the time for the corpus given twice (linearity).
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "interop"))
import corpus  # noqa: E402


def chunks(items, parts):
    size = (len(items) + parts - 1) // parts
    return [items[i:i + size] for i in range(0, len(items), size)]


def run_lines(lines, out=subprocess.DEVNULL):
    """Runs each command line in turn; returns the wall time of all of them."""
    start = time.perf_counter()
    for argv in lines:
        subprocess.run(argv, stdout=out, stderr=subprocess.DEVNULL, check=False)
    return time.perf_counter() - start


def corpus_arguments(reps):
    """The command line of a side-by-side run over the whole corpus (--tessor, --reps,
    --lines), and every class of the corpus, the newer ones included."""
    ap = argparse.ArgumentParser()
    ap.add_argument("--tessor", default=os.path.join(ROOT, "build", "tessor"))
    ap.add_argument("--reps", type=int, default=reps)
    ap.add_argument("--lines", type=int, default=3)
    a = ap.parse_args()
    cdir = corpus.default_dir()
    corpus.build(cdir, corpus.DEFAULT_JAR_DIRS, quiet=True)
    return a, corpus.readable_files(cdir) + corpus.newer_files(cdir)


def alternate(first, second, reps):
    """Runs the command lines first and second alternately, reps rounds: each one's times and
    each round's ratio second / first."""
    t_first, t_second, ratios = [], [], []
    for _ in range(reps):
        t1 = run_lines(first)
        t2 = run_lines(second)
        t_first.append(t1)
        t_second.append(t2)
        ratios.append(t2 / t1)
    return t_first, t_second, ratios


def peak_rss_kib(argv):
    r = subprocess.run(["/usr/bin/time", "-f", "%M"] + argv, stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE, text=True, check=False)
    return int(r.stderr.strip().splitlines()[-1])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tessor", default=os.path.join(ROOT, "build", "tessor"))
    ap.add_argument("--reps", type=int, default=5)
    ap.add_argument("--lines", type=int, default=3, help="command lines the corpus is split into")
    ap.add_argument("--no-javap", action="store_true")
    ap.add_argument("--versus", action="append", default=[], metavar="PATH",
                    help="another tessor build whose -m runs alternate with these, against its own floor")
    args = ap.parse_args()

    cdir = corpus.default_dir()
    corpus.build(cdir, corpus.DEFAULT_JAR_DIRS, quiet=True)
    files = corpus.readable_files(cdir)
    total = sum(os.path.getsize(f) for f in files)
    largest = max(os.path.getsize(f) for f in files)
    parts = chunks(files, args.lines)
    every = corpus.readable_files(cdir) + corpus.newer_files(cdir)
    total_m = sum(os.path.getsize(f) for f in every)
    largest_m = max(os.path.getsize(f) for f in every)
    parts_m = chunks(every, args.lines)
    tessor = args.tessor

    with tempfile.TemporaryDirectory() as tmp:
        saved = {}
        for name, opts, ps in (("default", [], parts), ("jasmin", ["-o", "jasmin"], parts),
                               ("modern", ["-m"], parts_m)):
            path = os.path.join(tmp, name + ".out")
            with open(path, "wb") as f:
                run_lines([[tessor] + opts + p for p in ps], out=f)
            saved[name] = path
        for k, other in enumerate(args.versus):
            path = os.path.join(tmp, "versus%d.out" % k)
            with open(path, "wb") as f:
                run_lines([[other, "-m"] + p for p in parts_m], out=f)
            saved["versus%d" % k] = path
        commands = {
            "tessor": [[tessor] + p for p in parts],
            "tessor -o jasmin": [[tessor, "-o", "jasmin"] + p for p in parts],
            "floor (default)": [["cat"] + p for p in parts] + [["cat", saved["default"]]],
            "floor (jasmin)": [["cat"] + p for p in parts] + [["cat", saved["jasmin"]]],
            "tessor -m, every class": [[tessor, "-m"] + p for p in parts_m],
            "floor (-m)": [["cat"] + p for p in parts_m] + [["cat", saved["modern"]]],
        }
        for k, other in enumerate(args.versus):
            commands["versus %d: tessor -m" % k] = [[other, "-m"] + p for p in parts_m]
            commands["versus %d: floor (-m)" % k] = [["cat"] + p for p in parts_m] + [["cat", saved["versus%d" % k]]]
        if not args.no_javap:
            commands["javap -c -l -p"] = [["javap", "-c", "-l", "-p"] + p for p in parts]
            commands["javap -c -l -p -v, every class"] = [["javap", "-c", "-l", "-p", "-v"] + p for p in parts_m]
        doubled = chunks(files + files, args.lines * 2)
        commands["tessor, corpus twice"] = [[tessor] + p for p in doubled]

        times = {name: [] for name in commands}
        for _ in range(args.reps):
            for name, lines in commands.items():  # alternating the commands
                times[name].append(run_lines(lines))
        med = {name: statistics.median(t) for name, t in times.items()}

        rss = max(peak_rss_kib([tessor] + p) for p in parts)
        rss_jasmin = max(peak_rss_kib([tessor, "-o", "jasmin"] + p) for p in parts)
        rss_modern = max(peak_rss_kib([tessor, "-m"] + p) for p in parts_m)
        out_modern = os.path.getsize(saved["modern"])
        out_default = os.path.getsize(saved["default"])
        out_jasmin = os.path.getsize(saved["jasmin"])
        out_versus = [os.path.getsize(saved["versus%d" % k]) for k in range(len(args.versus))]

    print(f"corpus: {len(files)} readable classes, {total / 1e6:.1f} MB, largest {largest} bytes, "
          f"{args.lines} command lines; output {out_default / 1e6:.1f} MB (default), "
          f"{out_jasmin / 1e6:.1f} MB (jasmin); {args.reps} alternating runs each")
    print(f"{'command':28} {'median s':>9}  {'all runs':}")
    for name, t in times.items():
        print(f"{name:28} {med[name]:9.3f}  " + " ".join(f"{x:.3f}" for x in t))
    print()
    for listing, key, floor in (("default", "tessor", "floor (default)"),
                                ("jasmin", "tessor -o jasmin", "floor (jasmin)")):
        line = f"{listing:8} tessor/floor {med[key] / med[floor]:5.2f}   " \
               f"throughput {total / 1e6 / med[key]:7.1f} MB/s"
        if "javap -c -l -p" in med:
            line += f"   javap/tessor {med['javap -c -l -p'] / med[key]:6.1f}"
        print(line)
    line = f"-m       tessor/floor {med['tessor -m, every class'] / med['floor (-m)']:5.2f}   " \
           f"throughput {total_m / 1e6 / med['tessor -m, every class']:7.1f} MB/s"
    if "javap -c -l -p -v, every class" in med:
        line += f"   javap -v/tessor -m {med['javap -c -l -p -v, every class'] / med['tessor -m, every class']:6.1f}"
    print(line + f"   ({len(every)} classes, {total_m / 1e6:.1f} MB, output {out_modern / 1e6:.1f} MB)")

    # The machine's speed drifts from round to round; a command and its floor run one after
    # the other, so the ratio of each round's pair is steadier than the ratio of the medians.
    def rounds(key, floor):
        r = sorted(a / b for a, b in zip(times[key], times[floor]))
        return f"rounds: median {statistics.median(r):.2f} ({r[0]:.2f} to {r[-1]:.2f})"

    print(f"-m       {rounds('tessor -m, every class', 'floor (-m)')}   {tessor}")
    for k, other in enumerate(args.versus):
        print(f"-m       tessor/floor {med['versus %d: tessor -m' % k] / med['versus %d: floor (-m)' % k]:5.2f}   "
              f"{rounds('versus %d: tessor -m' % k, 'versus %d: floor (-m)' % k)}   "
              f"side by side: {other} (output {out_versus[k] / 1e6:.1f} MB)")
    limit = 8 * 1024 + 2 * largest / 1024
    limit_m = 8 * 1024 + 2 * largest_m / 1024
    print(f"peak RSS: {rss} KiB (default), {rss_jasmin} KiB (jasmin); limit 8 MiB + 2 x largest = {limit:.0f} KiB")
    print(f"peak RSS with -m over every class: {rss_modern} KiB; limit {limit_m:.0f} KiB")
    print(f"linearity: corpus twice / once = {med['tessor, corpus twice'] / med['tessor']:.2f}")


if __name__ == "__main__":
    main()
