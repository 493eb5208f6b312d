#!/usr/bin/env python3
"""References (-o refs) against the -m default listing, side by side in one run.

Over every class of the corpus (the newer ones included), split into a few command lines,
times `tessor -m` and `tessor -m -o refs` alternately, REPS rounds (wall clock, output to
/dev/null), and prints each round's ratio refs / listing with their median and range, the
output sizes and both runs' peak resident memory. Target: the median ratio at most 1.0.

    python3 bench/refs.py [--tessor PATH] [--reps N] [--lines N]
"""
import os
import statistics
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from bench import alternate, chunks, corpus_arguments, peak_rss_kib  # noqa: E402


def output_size(lines):
    return sum(len(subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout) for argv in lines)


def main():
    a, every = corpus_arguments(9)
    parts = chunks(every, a.lines)
    listing = [[a.tessor, "-m"] + p for p in parts]
    refs = [[a.tessor, "-m", "-o", "refs"] + p for p in parts]
    t_listing, t_refs, ratios = alternate(listing, refs, a.reps)
    print(f"corpus: {len(every)} classes, {sum(os.path.getsize(f) for f in every) / 1e6:.1f} MB, "
          f"{a.lines} command lines, {a.reps} alternating rounds")
    print(f"output: {output_size(listing) / 1e6:.1f} MB (-m listing), {output_size(refs) / 1e6:.1f} MB (-m -o refs)")
    print(f"tessor -m            median {statistics.median(t_listing):.3f} s")
    print(f"tessor -m -o refs    median {statistics.median(t_refs):.3f} s")
    print(f"refs / listing       median {statistics.median(ratios):.2f} (range {min(ratios):.2f} to {max(ratios):.2f}); "
          f"target at most 1.0")
    print(f"peak RSS: {max(peak_rss_kib(x) for x in listing)} KiB (-m listing), "
          f"{max(peak_rss_kib(x) for x in refs)} KiB (-m -o refs)")


if __name__ == "__main__":
    main()
