#!/usr/bin/env python3
"""Archives inside archives with tessor -m, in one run.

  1. a fat jar (every corpus jar under /usr/share/java, links left out, stored under
     BOOT-INF/lib/ as a boot loader needs them) and a WAR (the same jars deflated under
     WEB-INF/lib/), each against the inner jars given alone as arguments in the same order
     (their listings must be the same bytes); target: at most 1.2 times the jars alone;
  2. an 80 MiB inner archive (classes and 78 MiB of resources), stored and deflated in an
     outer jar: peak resident memory (/usr/bin/time) of listing it; target: within 40 MiB.
Commands alternate, REPS rounds (wall clock, output to /dev/null); each ratio is the median over
the rounds of that round's two runs. Nothing here is a test: the figures depend on the machine.

Usage: nested.py [--tessor PATH] [--reps N]
"""
import argparse
import glob
import hashlib
import os
import random
import statistics
import subprocess
import sys
import tempfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from bench import ROOT, alternate, peak_rss_kib  # noqa: E402


def digest(argv):
    return hashlib.sha256(subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout).hexdigest()


def outer(path, prefix, jars, method):
    with zipfile.ZipFile(path, "w", method) as z:
        z.writestr("META-INF/MANIFEST.MF", "Manifest-Version: 1.0\n")
        for j in jars:
            z.write(j, prefix + os.path.basename(j))


def big_inner(path):
    """About 80 MiB: the classes of a few corpus jars, random bytes and text, all stored."""
    rng = random.Random(5)
    words = ["".join(rng.choice("abcdefghij") for _ in range(rng.randint(2, 9))) for _ in range(5000)]
    with zipfile.ZipFile(path, "w", zipfile.ZIP_STORED) as z:
        jars = sorted(j for j in glob.glob("/usr/share/java/*.jar") if not os.path.islink(j))
        for k, j in enumerate(jars[:5]):
            with zipfile.ZipFile(j) as src:
                for info in src.infolist():
                    if info.filename.endswith(".class"):
                        z.writestr("classes/%d/%s" % (k, info.filename), src.read(info))
        z.writestr("data/random.bin", rng.randbytes(40 << 20))
        z.writestr("data/text.txt", " ".join(rng.choice(words) for _ in range(8 << 20)).encode()[:38 << 20])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tessor", default=os.path.join(ROOT, "build", "tessor"))
    ap.add_argument("--reps", type=int, default=5)
    a = ap.parse_args()
    jars = sorted((j for j in glob.glob("/usr/share/java/*.jar") if not os.path.islink(j)), key=os.path.basename)
    with tempfile.TemporaryDirectory() as tmp:
        fat, war = os.path.join(tmp, "fat.jar"), os.path.join(tmp, "app.war")
        outer(fat, "BOOT-INF/lib/", jars, zipfile.ZIP_STORED)
        outer(war, "WEB-INF/lib/", jars, zipfile.ZIP_DEFLATED)
        alone = [[a.tessor, "-m"] + jars]
        for label, path in (("fat jar (stored)", fat), ("WAR (deflated)", war)):
            nested = [[a.tessor, "-m", path]]
            same = digest(nested[0]) == digest(alone[0])
            t_alone, t_nested, ratios = alternate(alone, nested, a.reps)
            print(f"{label}: {len(jars)} inner jars, {os.path.getsize(path) / 1e6:.1f} MB; same listing as the jars "
                  f"alone: {'yes' if same else 'NO'}")
            print(f"  jars alone {statistics.median(t_alone):.3f} s, {label} {statistics.median(t_nested):.3f} s, "
                  f"ratio median {statistics.median(ratios):.2f} (range {min(ratios):.2f} to {max(ratios):.2f}); "
                  f"target at most 1.2; peak RSS {peak_rss_kib(nested[0])} KiB (alone {peak_rss_kib(alone[0])} KiB)")
        inner = os.path.join(tmp, "big.jar")
        big_inner(inner)
        for label, method in (("stored", zipfile.ZIP_STORED), ("deflated", zipfile.ZIP_DEFLATED)):
            path = os.path.join(tmp, "big-" + label + ".jar")
            outer(path, "BOOT-INF/lib/", [inner], method)
            same = digest([a.tessor, "-m", path]) == digest([a.tessor, "-m", inner])
            print(f"80 MiB inner archive {label} ({os.path.getsize(inner) / 2**20:.1f} MiB inside "
                  f"{os.path.getsize(path) / 2**20:.1f} MiB): peak RSS {peak_rss_kib([a.tessor, '-m', path])} KiB "
                  f"(alone {peak_rss_kib([a.tessor, '-m', inner])} KiB); target within 40960 KiB; "
                  f"same listing: {'yes' if same else 'NO'}")


if __name__ == "__main__":
    main()
