#!/usr/bin/env python3
"""Scaling of tessor -m on synthetic hostile class files.

For each shape a class file is generated at size N and at 4N (in a temporary directory) and
listed with `tessor -m` and `tessor -m -o jasmin`, output to /dev/null. Reported per shape and
listing: the class sizes, the wall time at N and 4N (median of 3 runs, N and 4N alternating),
the ratio time(4N)/time(N) against a target of at most 5 (the same ratio of CPU time beside it,
not judged), and the peak resident memory at 4N (ru_maxrss from wait4, the largest of the
runs) against 16 MiB + 4 x the class size at 4N.

Where a u2 count bounds a shape, N counts repeated units (fields, methods, call sites) rather
than the length of one table. Standard error must hold nothing (with -m tessor writes nothing
there for a file it lists); anything on it, and a non-zero exit status, is noted in the table.

This is a report, not a test: it always exits 0. The last line names the shapes and listings
that breach either target.

    bench/scaling.py [--tessor PATH] [--quick] [--shape NAME]
"""

import argparse
import ctypes
import datetime
import os
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
from pytools import writer  # noqa: E402
from pytools.writer import MAX_COUNT, attribute, code_attribute, member, u1, u2  # noqa: E402

MIB = 1 << 20
RATIO_TARGET = 5.0
MEMORY_BASE = 16 * MIB
MEMORY_FACTOR = 4
RUNS = 3
PR_SET_CHILD_SUBREAPER = 36


# ---------------------------------------------------------------- class-file writing

def new_pool():
    """A constant pool whose first entries are the class (Hostile) and its super class."""
    p = writer.Pool()
    p.this_class, p.super_class = p.cls("Hostile"), p.cls("java/lang/Object")
    return p


def class_file(pool, fields=(), methods=(), attributes=()):
    """A later class file (major version 61) of the pool's class."""
    return writer.class_file(pool, pool.this_class, pool.super_class, fields, methods, attributes)


# ---------------------------------------------------------------- the shapes

BOOTSTRAP_DESCRIPTOR = ("(Ljava/lang/invoke/MethodHandles$Lookup;Ljava/lang/String;"
                        "Ljava/lang/invoke/MethodType;II)Ljava/lang/invoke/CallSite;")


CALLS_PER_SITE = 8


def call_sites(n, distinct_names=False):
    """n InvokeDynamic constants sharing one NameAndType and one bootstrap method handle, each
    with its own BootstrapMethods entry (two Integer arguments, a different pair for each),
    each called CALLS_PER_SITE times by `invokedynamic #k 0 0; pop`, in methods of at most
    65,535 code bytes. The pool holds at most some 65,000 call sites: the calls make the run
    long enough to time. With distinct_names each call site has a name of its own, so that no
    two of them share a constant: a check that compares each site with every other one finds
    nothing to stop at."""
    p = new_pool()
    bootstrap = p.ref(writer.METHODREF, "Boot", "bootstrap", BOOTSTRAP_DESCRIPTOR)
    handle = p.method_handle(6, bootstrap)
    p.name_and_type("site", "()I")  # the call sites' name and type, written before the integers
    ints = [p.integer(k) for k in range(256)]
    entries, calls = [], []
    for k in range(n):
        entries.append(u2(handle) + u2(2) + u2(ints[k % 256]) + u2(ints[(k // 256) % 256]))
        name = "site%d" % k if distinct_names else "site"
        calls.append(b"\xBA" + u2(p.dynamic(writer.INVOKE_DYNAMIC, k, name, "()I")) + b"\x00\x00\x57")
    calls *= CALLS_PER_SITE
    per_method = (65535 - 1) // 6
    methods = []
    for first in range(0, len(calls), per_method):
        code = b"".join(calls[first:first + per_method]) + b"\xB1"
        methods.append(member(p, 0x0009, "m%d" % len(methods), "()V", [code_attribute(p, code, 1, 0)]))
    bsm = attribute(p, "BootstrapMethods", u2(n) + b"".join(entries))
    return class_file(p, methods=methods, attributes=[bsm])


def deprecated_attributes(fields):
    """fields fields, each with 65,535 Deprecated attributes (6 bytes each)."""
    p = new_pool()
    one = attribute(p, "Deprecated", b"")
    return class_file(p, fields=[member(p, 0x0001, "f%d" % i, "I", [one] * MAX_COUNT) for i in range(fields)])


def signature_attributes(fields):
    """fields fields, each with 65,535 Signature attributes (8 bytes each)."""
    p = new_pool()
    one = attribute(p, "Signature", u2(p.utf8("Ljava/lang/Object;")))
    return class_file(p, fields=[member(p, 0x0001, "f%d" % i, "Ljava/lang/Object;", [one] * MAX_COUNT)
                                 for i in range(fields)])


def frames_methods(p, frames, frame):
    """Static methods holding frames frames in all, at most 65,535 each: a method of k frames
    has k one-byte instructions (nops, then return) and a StackMapTable of k copies of frame,
    one at each instruction."""
    methods = []
    for first in range(0, frames, MAX_COUNT):
        k = min(MAX_COUNT, frames - first)
        code = b"\x00" * (k - 1) + b"\xB1"
        smt = attribute(p, "StackMapTable", u2(k) + frame * k)
        methods.append(member(p, 0x0009, "m%d" % len(methods), "()V",
                              [code_attribute(p, code, 0, 100, attrs=[smt])]))
    return methods


def full_frames(frames):
    """full_frames of 100 int locals and no stack items (107 bytes each)."""
    p = new_pool()
    frame = u1(255) + u2(0) + u2(100) + u1(1) * 100 + u2(0)
    return class_file(p, methods=frames_methods(p, frames, frame))


def same_frames(frames):
    """same frames (frame_type 0, one byte each)."""
    p = new_pool()
    return class_file(p, methods=frames_methods(p, frames, u1(0)))


def int_array_annotation(p):
    """A RuntimeVisibleAnnotations attribute: one annotation, one element, an array of 65,535 ints."""
    ints = [p.integer(k) for k in range(64)]
    values = b"".join(b"I" + u2(ints[k % 64]) for k in range(MAX_COUNT))
    annotation = u2(p.utf8("LA;")) + u2(1) + u2(p.utf8("v")) + b"[" + u2(MAX_COUNT) + values
    return attribute(p, "RuntimeVisibleAnnotations", u2(1) + annotation)


def long_arrays(count):
    """The class and count - 1 fields, each with an annotation holding an array of 65,535 ints."""
    p = new_pool()
    rva = int_array_annotation(p)
    return class_file(p, fields=[member(p, 0x0001, "f%d" % i, "I", [rva]) for i in range(count - 1)], attributes=[rva])


def many_annotations(fields):
    """fields fields, each with 65,535 annotations in one attribute: alternately no element and
    one int element."""
    p = new_pool()
    kind, name, value = p.utf8("LA;"), p.utf8("v"), p.integer(7)
    pair = (u2(kind) + u2(0)) + (u2(kind) + u2(1) + u2(name) + b"I" + u2(value))
    body = u2(MAX_COUNT) + pair * (MAX_COUNT // 2) + u2(kind) + u2(0)
    rva = attribute(p, "RuntimeVisibleAnnotations", body)
    return class_file(p, fields=[member(p, 0x0001, "f%d" % i, "I", [rva]) for i in range(fields)])


DEPTH = 1000


def deep_values(fields, arrays):
    """fields fields, each with an annotation whose element value nests DEPTH levels: arrays of
    one value in arrays, or annotations of one element in annotations; an int at the bottom."""
    p = new_pool()
    kind, name, value = p.utf8("LA;"), p.utf8("v"), p.integer(1)
    level = b"[" + u2(1) if arrays else b"@" + u2(kind) + u2(1) + u2(name)
    annotation = u2(kind) + u2(1) + u2(name) + level * (DEPTH - 1) + b"I" + u2(value)
    rva = attribute(p, "RuntimeVisibleAnnotations", u2(1) + annotation)
    return class_file(p, fields=[member(p, 0x0001, "f%d" % i, "I", [rva]) for i in range(fields)])


# name: (generator, N, N for --quick, what N counts)
SHAPES = {
    "call-sites": (call_sites, 16000, 2000, "call sites x 8 calls"),
    "call-sites-named": (lambda n: call_sites(n, True), 3250, 500, "call sites of their own names x 8 calls"),
    "deprecated": (deprecated_attributes, 8, 1, "fields x 65,535 attributes"),
    "signature": (signature_attributes, 8, 1, "fields x 65,535 attributes"),
    "full-frames": (full_frames, 65535, 8192, "full frames"),
    "same-frames": (same_frames, 16 * 65535, 65535, "same frames"),
    "long-arrays": (long_arrays, 16, 2, "arrays of 65,535 ints"),
    "many-annotations": (many_annotations, 16, 2, "fields x 65,535 annotations"),
    "deep-arrays": (lambda n: deep_values(n, True), 2000, 200, "fields x 1,000 levels"),
    "deep-annotations": (lambda n: deep_values(n, False), 1000, 100, "fields x 1,000 levels"),
}

LISTINGS = (("default", ["-m"]), ("jasmin", ["-m", "-o", "jasmin"]))


# ---------------------------------------------------------------- running and measuring

def become_subreaper():
    """Makes this process the parent of orphans it leaves, so that it can wait for a program
    started by a shell that has exited."""
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        raise OSError(ctypes.get_errno(), "prctl(PR_SET_CHILD_SUBREAPER)")


def run_once(argv, err_path):
    """One run, output to /dev/null, standard error to err_path: wall seconds, CPU seconds
    (user and system), peak RSS in bytes, exit status.

    The program is forked by a shell started for it, which prints its process id and exits;
    the program, orphaned, becomes this process's child and is waited for with wait4. Forked
    from this script instead, its peak RSS would start at this script's (some 10 MiB, more
    after writing a large class): the kernel counts the image a process had before exec."""
    r, w = os.pipe()
    script = 'e=$1; shift; "$@" </dev/null >/dev/null 2>"$e" & echo $!'
    start = time.perf_counter()
    shell = os.posix_spawn("/bin/sh", ["sh", "-c", script, "sh", err_path] + argv, os.environ,
                           file_actions=[(os.POSIX_SPAWN_DUP2, w, 1)])
    os.close(w)
    with os.fdopen(r, "rb") as f:
        pid = int(f.read())
    os.waitpid(shell, 0)
    _, status, usage = os.wait4(pid, 0)
    seconds = time.perf_counter() - start
    return seconds, usage.ru_utime + usage.ru_stime, usage.ru_maxrss * 1024, os.waitstatus_to_exitcode(status)


class Measured:
    def __init__(self):
        self.times, self.cpu, self.rss, self.problems = [], [], 0, []


def measure(tessor, options, paths, work):
    """RUNS runs of each path, alternating between them so that a change in the machine's load
    falls on all of them alike: per path the wall and CPU times, the largest peak RSS, and what
    went wrong if anything did."""
    err_path = os.path.join(work, "stderr")
    results = [Measured() for _ in paths]
    for _ in range(RUNS):
        for path, m in zip(paths, results):
            seconds, cpu, peak, code = run_once([tessor] + options + [path], err_path)
            m.times.append(seconds)
            m.cpu.append(cpu)
            m.rss = max(m.rss, peak)
            found = ["exit %d" % code] if code != 0 else []
            with open(err_path, "rb") as f:
                # blank lines (the early format's line end after each file) do not count
                lines = [line.strip() for line in f.read().decode(errors="replace").splitlines() if line.strip()]
            if lines:
                found.append("stderr: %s (%d lines)" % (lines[0][:60], len(lines)))
            m.problems += [p for p in found if p not in m.problems]
    return results


def ratio_of(large, small):
    return large / small if small > 0 else float("inf")


def kib(n):
    return "{:,} KiB".format((n + 1023) // 1024)


def size_text(n):
    return "{:,} B".format(n)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--tessor", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..",
                                                     "build", "tessor"))
    ap.add_argument("--quick", action="store_true", help="smaller N, for a smoke run")
    ap.add_argument("--shape", choices=sorted(SHAPES), help="run this shape only")
    args = ap.parse_args()
    tessor = os.path.abspath(args.tessor)
    if not os.access(tessor, os.X_OK):
        print("scaling.py: no tessor binary at %s" % tessor)
        return 0
    become_subreaper()
    names = [args.shape] if args.shape else list(SHAPES)
    began = time.perf_counter()
    print("# tessor -m scaling, %s, nproc %d, %s%s" % (datetime.date.today().isoformat(), os.cpu_count(),
                                                      tessor, ", quick" if args.quick else ""))
    print("# time: wall, median of %d runs alternating N and 4N; CPU ratio: the same for user + system"
          " time (not judged); RSS: largest of the runs at 4N" % RUNS)
    print("# targets: ratio time(4N)/time(N) <= %g; RSS at 4N <= 16 MiB + %d x size at 4N"
          % (RATIO_TARGET, MEMORY_FACTOR))
    print()
    print("| shape | N | listing | size N | size 4N | time N s | time 4N s | ratio | CPU ratio | RSS 4N | bound | notes |")
    print("|---|---|---|---|---|---|---|---|---|---|---|---|")
    breaches = []
    with tempfile.TemporaryDirectory(prefix="tessor-scaling-") as work:
        for name in names:
            make, n, quick_n, unit = SHAPES[name]
            n = quick_n if args.quick else n
            paths, sizes = [], []
            for k in (n, 4 * n):
                data = make(k)
                path = os.path.join(work, "%s-%d.class" % (name, k))
                with open(path, "wb") as f:
                    f.write(data)
                paths.append(path)
                sizes.append(len(data))
            for listing, options in LISTINGS:
                small, large = measure(tessor, options, paths, work)
                t_small, t_large = statistics.median(small.times), statistics.median(large.times)
                ratio = ratio_of(t_large, t_small)
                cpu_ratio = ratio_of(statistics.median(large.cpu), statistics.median(small.cpu))
                bound = MEMORY_BASE + MEMORY_FACTOR * sizes[1]
                notes = []
                if ratio > RATIO_TARGET:
                    notes.append("time")
                    breaches.append("%s/%s time x%.1f" % (name, listing, ratio))
                if large.rss > bound:
                    notes.append("memory")
                    breaches.append("%s/%s RSS %s > %s" % (name, listing, kib(large.rss), kib(bound)))
                for label, m in (("N", small), ("4N", large)):
                    if m.problems:
                        notes.append("%s: %s" % (label, "; ".join(m.problems)))
                        breaches.append("%s/%s %s: %s" % (name, listing, label, m.problems[0]))
                print("| %s | %s %s | %s | %s | %s | %.3f | %.3f | %.2f | %.2f | %s | %s | %s |"
                      % (name, "{:,}".format(n), unit, listing, size_text(sizes[0]), size_text(sizes[1]),
                         t_small, t_large, ratio, cpu_ratio, kib(large.rss), kib(bound),
                         "breach: " + ", ".join(notes) if notes else "ok, stderr empty"), flush=True)
            for path in paths:
                os.unlink(path)
    print()
    print("# total %.1f s" % (time.perf_counter() - began))
    if breaches:
        print("BREACHES (%d): %s" % (len(breaches), "; ".join(breaches)))
    else:
        print("BREACHES: none (every ratio <= %g, every RSS within its bound, stderr empty)" % RATIO_TARGET)
    return 0


if __name__ == "__main__":
    sys.exit(main())
