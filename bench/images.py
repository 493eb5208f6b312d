#!/usr/bin/env python3
"""Speed and memory of tessor -m on the JDK's runtime image, in one run.

  1. one class by name, `tessor -m java.lang.String` (JAVA_HOME the JDK 25, an empty
     CLASSPATH), against `javap -c -p java.lang.String` of the same JDK (target: javap at least
     20 times slower);
  2. the whole lib/modules of JDK 25, `tessor -m IMAGE`, against its classes extracted by
     `jimage extract` and given as files in byte order of MODULE/PATH (target: at most 1.25
     times the files' time);
  3. tessor's peak resident memory (/usr/bin/time) on the whole image and on the lookup by
     name, against the bound: 16 MiB + the image's index + 2 x its largest resource.
Commands alternate, REPS rounds (wall clock, output to /dev/null); medians are printed, and each
ratio is the median over the rounds of the ratio of that round's two runs.
Nothing here is a test: the figures depend on the machine and on what else runs on it.

Usage: images.py [--tessor PATH] [--reps N]
"""
import argparse
import os
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(ROOT, "tests"))
from archives import median_runs, paired_ratio, peak_rss_kib  # noqa: E402
from pytools import jdks  # noqa: E402

BATCH = 4000


def image_figures(path):
    """The index's size and the largest resource's size (stored and expanded, the larger)."""
    with open(path, "rb") as fh:
        head = fh.read(28)
        order = "<" if struct.unpack_from("<I", head)[0] == 0xCAFEDADA else ">"
        _, _, _, _, table, locations, strings = struct.unpack_from(order + "7I", head)
        fh.seek(28 + 4 * table)
        offsets = struct.unpack(order + "%dI" % table, fh.read(4 * table))
        locs = fh.read(locations)
    largest = 0
    for off in offsets:
        if off == 0:
            continue
        attrs = [0] * 8
        while off < len(locs) and locs[off] > 7:
            kind, n = locs[off] >> 3, (locs[off] & 7) + 1
            attrs[kind] = int.from_bytes(locs[off + 1:off + 1 + n], "big")
            off += 1 + n
        largest = max(largest, attrs[6], attrs[7])
    return 28 + 8 * table + locations + strings, largest


def class_files(root):
    """The class files below root, relative, in byte order of their paths (MODULE/PATH)."""
    found = []
    for d, _, files in os.walk(root):
        for f in files:
            if f.endswith(".class"):
                found.append(os.path.relpath(os.path.join(d, f), root))
    return sorted(found, key=lambda p: p.encode("utf-8", "surrogateescape"))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tessor", default=os.path.join(ROOT, "build", "tessor"))
    ap.add_argument("--reps", type=int, default=5)
    args = ap.parse_args()
    tessor = os.path.abspath(args.tessor)
    jdk = jdks.newest(major=25, tool="jimage")
    if jdk is None:
        print("images: no JDK 25 with jimage under %s" % jdks.JVM)
        return 77
    image = os.path.join(jdk.home, "lib", "modules")
    folder = jdks.classes_folder(jdk)
    print("images: %s classes extracted (%s)" % (jdk.label(), jdks.extract_classes(jdk, folder)))
    files = class_files(folder)
    batches = [[tessor, "-m", "--"] + files[i:i + BATCH] for i in range(0, len(files), BATCH)]
    empty = tempfile.mkdtemp(prefix="tessor-bench-cp-")
    env = dict(os.environ, JAVA_HOME=jdk.home, CLASSPATH=empty)
    os.environ.update(env)  # the timed runs inherit it

    whole, whole_times = median_runs({"image": ([[tessor, "-m", image]], None), "files": (batches, folder)},
                                     args.reps)
    # The lookup takes a few milliseconds: ten of them a round.
    lookups = [[tessor, "-m", "java.lang.String"]] * 10
    javaps = [[jdk.tool("javap"), "-c", "-p", "java.lang.String"]] * 10
    one, one_times = median_runs({"tessor": (lookups, empty), "javap": (javaps, empty)}, args.reps)
    index, largest = image_figures(image)
    bound = (16 * 1024 * 1024 + index + 2 * largest) // 1024
    rss_image = peak_rss_kib([tessor, "-m", image])
    rss_lookup = peak_rss_kib([tessor, "-m", "java.lang.String"], cwd=empty)
    os.rmdir(empty)

    print("images: %d classes in %s, index %d bytes, largest resource %d bytes; %d rounds" % (
        len(files), image, index, largest, args.reps))
    print("| command | median s |\n|---|---|")
    print("| tessor -m lib/modules | %.3f |" % whole["image"])
    print("| tessor -m the extracted classes as files | %.3f |" % whole["files"])
    print("| tessor -m java.lang.String (x10) | %.3f |" % one["tessor"])
    print("| javap -c -p java.lang.String (x10) | %.3f |" % one["javap"])
    r, lo, hi = paired_ratio(whole_times, "image", "files")
    print("image / files: %.2f (rounds %.2f to %.2f; target at most 1.25)" % (r, lo, hi))
    r, lo, hi = paired_ratio(one_times, "javap", "tessor")
    print("javap / tessor by name: %.1f (rounds %.1f to %.1f; target at least 20)" % (r, lo, hi))
    print("peak resident memory: whole image %d KiB, by name %d KiB; bound 16 MiB + index + 2 x largest = %d KiB" % (
        rss_image, rss_lookup, bound))
    return 0


if __name__ == "__main__":
    sys.exit(main())
