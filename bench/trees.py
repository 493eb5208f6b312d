#!/usr/bin/env python3
"""Memory of output trees and directory walks (tessor -m).

1. The amplifying class: one method that loads one 65,535-byte string 21,800 times, in a jar
   of some 400 bytes (deflated). Its default listing is 1.4 GB. Peak RSS of `tessor -m JAR`
   (output to /dev/null) against `tessor -m -d OUT JAR` (the listing into OUT/p/Amp.txt): with
   -d the listing goes to its file as it is made, so the two should be alike, and both within
   the archive bound, 16 MiB + 2 x (the entry's compressed + uncompressed size) + the central
   directory.
2. Directory walks: one class at the bottom of a chain of directories of 200-byte names, at
   depth 500 and at depth 2,000. Peak RSS and time of `tessor -m DIR` for each; memory above
   the run at depth 1 should grow as the depth (x4 from 500 to 2,000), not as its square (x16).

Peak RSS from wait4 of the orphaned run (see scaling.py), the largest of RUNS runs; times the
median. A report, not a test: it always exits 0, and its last line names what breached.

    bench/trees.py [--tessor PATH] [--runs N] [--stored]
"""

import argparse
import os
import statistics
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
from scaling import become_subreaper, kib, run_once  # noqa: E402
from pytools import writer  # noqa: E402
from pytools.writer import code_attribute, member, u1, u2  # noqa: E402

MIB = 1 << 20
STRING = 65535
LOADS = 21800
NAME = 200
DEPTHS = (1, 500, 2000)


def amplifying_class():
    p = writer.Pool()
    this, sup = p.cls("p/Amp"), p.cls("java/lang/Object")
    s = p.string("x" * STRING)
    assert s < 256
    code = (u1(0x12) + u1(s)) * LOADS + u1(0xB1)  # ldc s, ..., return
    run = member(p, 0x0009, "run", "()V", [code_attribute(p, code, LOADS, 0)])
    return writer.class_file(p, this, sup, methods=[run])


def deep_tree(root, depth, cls):
    """root/n/n/.../n/A.class with depth directories, made relative to descriptors (the path
    is far longer than PATH_MAX)."""
    name = "d" * NAME
    fd = os.open(root, os.O_RDONLY | os.O_DIRECTORY)
    for _ in range(depth):
        os.mkdir(name, dir_fd=fd)
        sub = os.open(name, os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
        os.close(fd)
        fd = sub
    out = os.open("A.class", os.O_WRONLY | os.O_CREAT, 0o644, dir_fd=fd)
    os.write(out, cls)
    os.close(out)
    os.close(fd)


def remove_tree(path):
    """Removes path and everything below it, one descriptor at a time, however deep."""
    fd = os.open(path, os.O_RDONLY | os.O_DIRECTORY)
    stack = [[e for e in os.listdir(fd)]]
    while stack:
        if not stack[-1]:
            stack.pop()
            up = os.open("..", os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
            os.close(fd)
            fd = up
            continue
        name = stack[-1].pop()
        st = os.stat(name, dir_fd=fd, follow_symlinks=False)
        if not os.path.stat.S_ISDIR(st.st_mode):
            os.unlink(name, dir_fd=fd)
            continue
        sub = os.open(name, os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
        if not os.listdir(sub):
            os.close(sub)
            os.rmdir(name, dir_fd=fd)
            continue
        # Enter it; its own name is removed when it is empty, on a later pass in its parent.
        stack[-1].append(name)
        os.close(fd)
        fd = sub
        stack.append(os.listdir(fd))
    os.close(fd)
    os.rmdir(path)


def runs(tessor, argv, n, err):
    times, peak, codes, lines = [], 0, set(), ""
    for _ in range(n):
        for attempt in range(5):
            try:
                seconds, _, rss, code = run_once([tessor] + argv, err)
                break
            except ChildProcessError:
                # A run so short that the shell reaped it before leaving it to us: again.
                if attempt == 4:
                    raise
        times.append(seconds)
        peak = max(peak, rss)
        codes.add(code)
        with open(err, "rb") as f:
            lines = f.read().decode(errors="replace").strip()
    return statistics.median(times), peak, codes, lines


def main():
    ap = argparse.ArgumentParser()
    here = os.path.dirname(os.path.abspath(__file__))
    ap.add_argument("--tessor", default=os.path.join(here, "..", "build", "tessor"))
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--stored", action="store_true", help="the entry stored, for a build without libdeflate")
    args = ap.parse_args()
    tessor = os.path.abspath(args.tessor)
    become_subreaper()
    breaches = []
    with tempfile.TemporaryDirectory(prefix="tessor-trees-") as work:
        err = os.path.join(work, "stderr")
        cls = amplifying_class()
        jar = os.path.join(work, "amp.jar")
        method = zipfile.ZIP_STORED if args.stored else zipfile.ZIP_DEFLATED
        with zipfile.ZipFile(jar, "w", method, compresslevel=None if args.stored else 9) as z:
            z.writestr("p/Amp.class", cls)
        with zipfile.ZipFile(jar) as z:
            info = z.getinfo("p/Amp.class")
        directory = os.path.getsize(jar) - info.header_offset  # at most this much
        bound = 16 * MIB + 2 * (info.compress_size + info.file_size) + directory
        print("amplifying class: %s bytes, jar %s bytes (entry %s compressed)" % (
            "{:,}".format(len(cls)), "{:,}".format(os.path.getsize(jar)), "{:,}".format(info.compress_size)))
        plain = runs(tessor, ["-m", jar], args.runs, err)
        out = os.path.join(work, "out")
        files = runs(tessor, ["-m", "-d", out, jar], args.runs, err)
        written = os.path.join(out, "p", "Amp.txt")
        listing = os.path.getsize(written) if os.path.exists(written) else 0
        print("| run | median s | peak RSS | bound | notes |")
        print("|---|---|---|---|---|")
        for label, (t, rss, codes, lines) in (("tessor -m JAR > /dev/null", plain), ("tessor -m -d OUT JAR", files)):
            notes = "exit %s" % ",".join(map(str, sorted(codes)))
            if lines:
                notes += ", stderr: " + lines[:60]
            ok = rss <= bound and codes == {0}
            if not ok:
                breaches.append(label)
            print("| %s | %.3f | %s | %s | %s%s |" % (label, t, kib(rss), kib(bound), notes, "" if ok else ", BREACH"))
        print("listing file: %s bytes; -d / without: %.2f of the peak RSS" % ("{:,}".format(listing), files[1] / plain[1]))
        if listing:
            os.remove(written)

        print()
        print("| walk | depth | path bytes | median s | peak RSS |")
        print("|---|---|---|---|---|")
        p = writer.Pool()
        small = writer.class_file(p, p.cls("A"), p.cls("java/lang/Object"))
        peaks = {}
        for depth in DEPTHS:
            root = os.path.join(work, "t%d" % depth)
            os.mkdir(root)
            deep_tree(root, depth, small)
            t, rss, codes, lines = runs(tessor, ["-m", root], args.runs, err)
            peaks[depth] = rss
            note = "" if codes == {0} and not lines else " (exit %s, %s)" % (sorted(codes), lines[:60])
            print("| tessor -m DIR | {:,} | {:,} | {:.3f} | {}{} |".format(depth, depth * (NAME + 1), t, kib(rss), note))
            remove_tree(root)
        grow = (peaks[2000] - peaks[1]) / max(1, peaks[500] - peaks[1])
        print("memory above depth 1, depth 2,000 / depth 500: %.2f (linear 4, quadratic 16)" % grow)
        if grow > 8:
            breaches.append("directory walk (x%.1f)" % grow)
    print("breaches: %s" % (", ".join(breaches) if breaches else "none"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
