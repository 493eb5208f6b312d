#!/usr/bin/env python3
"""JSON lines against the -m default listing, side by side in one run.

Over every class of the corpus (the newer ones included), split into a few command lines,
times `tessor -m` and `tessor -m -o json` alternately, REPS rounds (wall clock, output to
/dev/null), and prints each round's ratio json / listing with their median and range, the
output sizes, and the peak resident memory of both against the -m bound (8 MiB + 2 x the
largest class file). Target: the median ratio at most 1.5; the JSON run's memory within the
bound.

    python3 bench/json.py [--tessor PATH] [--reps N] [--lines N]
"""
import os
import statistics
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from bench import alternate, chunks, corpus_arguments, peak_rss_kib  # noqa: E402


def output_size(lines):
    total = 0
    for argv in lines:
        total += len(subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout)
    return total


def main():
    a, every = corpus_arguments(9)
    largest = max(os.path.getsize(f) for f in every)
    parts = chunks(every, a.lines)
    listing = [[a.tessor, "-m"] + p for p in parts]
    json_lines = [[a.tessor, "-m", "-o", "json"] + p for p in parts]
    t_listing, t_json, ratios = alternate(listing, json_lines, a.reps)
    rss_listing = max(peak_rss_kib(argv) for argv in listing)
    rss_json = max(peak_rss_kib(argv) for argv in json_lines)
    bound = 8 * 1024 + 2 * largest / 1024
    print(f"corpus: {len(every)} classes, {sum(os.path.getsize(f) for f in every) / 1e6:.1f} MB, "
          f"largest {largest} bytes, {a.lines} command lines, {a.reps} alternating rounds")
    print(f"output: {output_size(listing) / 1e6:.1f} MB (-m listing), {output_size(json_lines) / 1e6:.1f} MB (-m -o json)")
    print(f"tessor -m            median {statistics.median(t_listing):.3f} s")
    print(f"tessor -m -o json    median {statistics.median(t_json):.3f} s")
    print(f"json / listing       median {statistics.median(ratios):.2f} (range {min(ratios):.2f} to {max(ratios):.2f}); "
          f"target at most 1.5")
    print(f"peak RSS: {rss_listing} KiB (-m listing), {rss_json} KiB (-m -o json); bound {bound:.0f} KiB")


if __name__ == "__main__":
    main()
