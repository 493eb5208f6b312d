#!/usr/bin/env python3
"""Hostile class files for tessor, and a resource check over them.

Every case is generated here at run time (nothing large is committed), run through the
tessor binary given, and measured: peak resident memory of the process (from wait4), wall
time, bytes in and bytes out. The table is printed; any breach of a threshold fails the run.

    hostile.py TESSOR_BINARY [WORK_DIR]     (WORK_DIR: emptied first, removed at the end)
    hostile.py --small-cases DIRECTORY     (small versions, as fuzz seeds)
"""

import os
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from pytools import writer  # noqa: E402
from pytools.writer import attribute, s4, u1, u2, u4  # noqa: E402

MIB = 1 << 20
HANG_SECONDS = 60          # a run taking longer than this is a hang
MEMORY_BASE = 16 * MIB     # allowed peak RSS: MEMORY_BASE + MEMORY_FACTOR x input size
MEMORY_FACTOR = 8
# Linearity: the full-size input must cost no more than this many times the half-size one
# (2 is linear, 4 would be quadratic), plus some slack for small absolute amounts.
RATIO_LIMIT = 3.0
TIME_SLACK = 0.25          # seconds
OUTPUT_SLACK = 64 * 1024   # bytes


# ---------------------------------------------------------------- class-file writing

def new_pool():
    """A constant pool with a few fixed names every case uses, then the class (Hostile) and its
    super class."""
    p = writer.Pool()
    for name in ("Code", "m", "()V", "Hostile", "java/lang/Object", "LineNumberTable",
                 "LocalVariableTable", "SourceFile", "Unknown", "ConstantValue", "I"):
        p.utf8(name)
    p.this_class, p.super_class = p.cls("Hostile"), p.cls("java/lang/Object")
    return p


def class_file(pool, fields=b"", fields_count=0, methods=b"", methods_count=0, attributes=b"",
               attributes_count=0, pool_count=None, pool_bytes=None):
    """A class file (version 45.3) of the pool's class: members and attributes as bytes, with the
    counts to claim for them."""
    return writer.class_file(pool, pool.this_class, pool.super_class, [fields], [methods], [attributes],
                             version=(45, 3), counts=(fields_count, methods_count, attributes_count),
                             pool_count=pool_count, pool_bytes=pool_bytes)


def code_attribute(pool, code, table=(), attrs=(), max_stack=2, max_locals=2):
    return writer.code_attribute(pool, code, max_stack, max_locals, table, attrs)


def method(pool, attrs, name="m", descriptor="()V", flags=0x0009):
    return writer.member(pool, flags, name, descriptor, attrs)


def pad_to_switch(offset):
    return b"\x00" * (3 - offset % 4)


# ---------------------------------------------------------------- the cases: memory

def many_methods_many_attributes():
    """65535 methods, each claiming 65535 attributes: the first four have them all, then the end."""
    p = new_pool()
    one = u2(p.utf8("Unknown")) + u4(0)
    m = u2(0x0001) + u2(p.utf8("m")) + u2(p.utf8("()V")) + u2(65535) + one * 65535
    return class_file(p, methods=m * 4, methods_count=65535)[:-2]


def huge_code_length():
    """code_length 0xFFFFFFFF in a 100-byte file."""
    pool = (u1(1) + u2(4) + b"Code") + (u1(1) + u2(1) + b"m") + (u1(1) + u2(3) + b"()V")
    head = u4(0xCAFEBABE) + u2(3) + u2(45) + u2(4) + pool + u2(0x0021) + u2(0) + u2(0) + u2(0) + u2(0)
    m = u2(1) + u2(0x0009) + u2(2) + u2(3) + u2(1) + u2(1) + u4(0xFFFFFFFF) + u2(1) + u2(1) + u4(0xFFFFFFFF)
    f = head + m
    return f + b"\x00" * (100 - len(f))


def huge_code_length_16mib():
    """code_length 0xFFFFFFFF followed by 16 MiB of code and then the end of the file."""
    return huge_code_length()[:61] + b"\x00" * (16 * MIB)


def short_line_number_table():
    """A LineNumberTable claiming 65535 entries that ends after two."""
    p = new_pool()
    lnt = u2(p.utf8("LineNumberTable")) + u4(4 * 65535 + 2) + u2(65535) + u2(0) + u2(1) + u2(1) + u2(2)
    body = u2(1) + u2(1) + u4(1) + b"\xB1" + u2(0) + u2(1) + lnt
    m = u2(0x0009) + u2(p.utf8("m")) + u2(p.utf8("()V")) + u2(1) + u2(p.utf8("Code")) + u4(len(body) + 4 * 65533) + body
    return class_file(p, methods=m, methods_count=1)


def claimed_long_texts():
    """65535 constants each claiming a 65535-byte text; the file stops inside the first."""
    return u4(0xCAFEBABE) + u2(3) + u2(45) + u2(65535) + u1(1) + u2(65535) + b"A" * 40


def many_full_texts():
    """65535 constants claiming 65535-byte texts: 64 of them complete (4 MiB), then the end."""
    text = u1(1) + u2(65535) + b"T" * 65535
    return u4(0xCAFEBABE) + u2(3) + u2(45) + u2(65535) + text * 64 + u1(1) + u2(65535) + b"t" * 100


def unknown_four_gib():
    """Unknown attributes claiming 4 GiB each (class attributes, then the file ends)."""
    p = new_pool()
    attrs = b"".join(attribute(p, "Unknown", b"", length=0xFFFFFFFF) for _ in range(3))
    return class_file(p, attributes=attrs + b"\x00" * 64, attributes_count=3)


def many_small_attributes():
    """Fields carrying 65535 ConstantValue attributes each: 8 input bytes per attribute."""
    p = new_pool()
    name, desc, cv, value = p.utf8("f"), p.utf8("I"), p.utf8("ConstantValue"), p.add(u1(3) + u4(7))
    one = u2(cv) + u4(2) + u2(value)
    field = u2(0x0019) + u2(name) + u2(desc) + u2(65535) + one * 65535
    return class_file(p, fields=field * 8, fields_count=8)


def many_members():
    """65535 fields and 65535 methods with no attributes."""
    p = new_pool()
    member = u2(0x0001) + u2(p.utf8("m")) + u2(p.utf8("()V")) + u2(0)
    return class_file(p, fields=member * 65535, fields_count=65535, methods=member * 65535, methods_count=65535)


def many_constants():
    """65535 Class constants (3 bytes each)."""
    name = u1(1) + u2(1) + b"A"
    entries = name + (u1(7) + u2(1)) * 65533
    return u4(0xCAFEBABE) + u2(3) + u2(45) + u2(65535) + entries + u2(0) * 4 + u2(0) * 3


def nested_code(depth):
    """Code attributes nested depth deep: each holds one Code attribute as its only attribute."""
    p = new_pool()
    code = p.utf8("Code")
    # Each Code's length covers its own 12 bytes and the Code inside it: the innermost body is
    # 12 bytes, and each level around it adds 18 (with -m every length is checked).
    levels = [u2(code) + u4(12 + 18 * k) + u2(1) + u2(1) + u4(0) + u2(0) + u2(1) for k in range(depth - 1, 0, -1)]
    inner = u2(code) + u4(12) + u2(1) + u2(1) + u4(0) + u2(0) + u2(0)
    body = b"".join(levels) + inner
    m = u2(0x0009) + u2(p.utf8("m")) + u2(p.utf8("()V")) + u2(1) + body
    return class_file(p, methods=m, methods_count=1)


# ---------------------------------------------------------------- the cases: later attributes (-m)

def code_with(pool, attrs):
    """A method whose Code (one return) carries attrs."""
    m = method(pool, [code_attribute(pool, b"\xB1", (), attrs)])
    return m


def stack_map_65535_short():
    """A StackMapTable claiming 65535 frames that ends after three."""
    p = new_pool()
    smt = attribute(p, "StackMapTable", u2(65535) + u1(0) + u1(64) + u1(1) + u1(251) + u2(9), length=3 * 65535)
    return class_file(p, methods=code_with(p, [smt]), methods_count=1)


def full_frame_65535_locals(present):
    """A full_frame claiming 65535 locals, present of them there, then the end of the file."""
    p = new_pool()
    frame = u1(255) + u2(0) + u2(65535) + (u1(7) + u2(p.this_class)) * present
    smt = attribute(p, "StackMapTable", u2(1) + frame, length=0xFFFF)
    return class_file(p, methods=code_with(p, [smt]), methods_count=1)


def nested_record(depth):
    """Record attributes nested depth deep: each one component whose only attribute is a Record."""
    p = new_pool()
    record, name, desc = p.utf8("Record"), p.utf8("x"), p.utf8("I")
    inner = u2(record) + u4(2) + u2(0)
    # Each Record's length covers its component and the Record inside it: the innermost
    # attribute is 8 bytes, and each level around it adds 14.
    levels = [u2(record) + u4(8 + 8 + 14 * (k - 1)) + u2(1) + u2(name) + u2(desc) + u2(1)
              for k in range(depth - 1, 0, -1)]
    return class_file(p, attributes=b"".join(levels) + inner, attributes_count=1)


def source_debug_4gib():
    """A SourceDebugExtension claiming 4 GiB in a file of a few hundred bytes."""
    p = new_pool()
    sde = attribute(p, "SourceDebugExtension", b"SMAP\n" * 40, length=0xFFFFFFFF)
    return class_file(p, attributes=sde, attributes_count=1)


def bootstrap_arguments_65535(present):
    """A bootstrap method with 65535 arguments, present of them there."""
    p = new_pool()
    arg = p.add(u1(3) + u4(42))
    body = u2(1) + u2(0) + u2(65535) + u2(arg) * present
    bsm = attribute(p, "BootstrapMethods", body)
    return class_file(p, attributes=bsm, attributes_count=1)


def nested_element_values(depth, arrays):
    """An annotation whose element value nests depth deep: arrays in arrays, or annotations in annotations."""
    p = new_pool()
    type_name, name = p.utf8("LA;"), p.utf8("v")
    if arrays:
        level, inner = b"[" + u2(1), b"I" + u2(p.add(u1(3) + u4(1)))
    else:
        level, inner = b"@" + u2(type_name) + u2(1) + u2(name), b"Z" + u2(p.add(u1(3) + u4(1)))
    annotation = u2(type_name) + u2(1) + u2(name) + level * (depth - 1) + inner
    rva = attribute(p, "RuntimeVisibleAnnotations", u2(1) + annotation)
    return class_file(p, attributes=rva, attributes_count=1)


def annotations_65535_short():
    """num_annotations 65535 in a short file: two annotations there."""
    p = new_pool()
    type_name = p.utf8("LA;")
    body = u2(65535) + (u2(type_name) + u2(0)) * 2
    rva = attribute(p, "RuntimeVisibleAnnotations", body, length=4 * 65535 + 2)
    return class_file(p, attributes=rva, attributes_count=1)


def annotation_defaults_of_annotations(count, values):
    """count methods, each with an AnnotationDefault that is an array of values nested annotations."""
    p = new_pool()
    type_name = p.utf8("LA;")
    default = b"[" + u2(values) + (b"@" + u2(type_name) + u2(0)) * values
    methods = b"".join(method(p, [attribute(p, "AnnotationDefault", default)], name="m%d" % i)
                       for i in range(count))
    return class_file(p, methods=methods, methods_count=count)


def type_annotations_many(count, entries):
    """count fields, each with entries minimal type annotations (FIELD, empty path, no elements)."""
    p = new_pool()
    type_name, desc = p.utf8("LA;"), p.utf8("I")
    body = u2(entries) + (u1(0x13) + u1(0) + u2(type_name) + u2(0)) * entries
    fields = b"".join(u2(0) + u2(p.utf8("f%d" % i)) + u2(desc) + u2(1) +
                      attribute(p, "RuntimeVisibleTypeAnnotations", body) for i in range(count))
    return class_file(p, fields=fields, fields_count=count)


def localvar_target_65535_short():
    """A LOCAL_VARIABLE type annotation whose table claims 65535 entries, with two there."""
    p = new_pool()
    type_name = p.utf8("LA;")
    body = u2(1) + u1(0x40) + u2(65535) + (u2(0) + u2(1) + u2(0)) * 2
    rvta = attribute(p, "RuntimeVisibleTypeAnnotations", body, length=6 * 65535 + 3)
    return class_file(p, methods=code_with(p, [rvta]), methods_count=1)


# ---------------------------------------------------------------- the cases: time and output

def methods_with(pool, codes):
    return b"".join(method(pool, [code_attribute(pool, c)]) for c in codes), len(codes)


def huge_tableswitch(n):
    """n methods, each a tableswitch from -2^31 to 2^31-1 whose table is not there."""
    p = new_pool()
    code = b"\x00" + b"\xAA" + pad_to_switch(1) + s4(8) + s4(-2 ** 31) + s4(2 ** 31 - 1) + s4(4) * 16
    ms, k = methods_with(p, [code] * n)
    return class_file(p, methods=ms, methods_count=k)


def full_tableswitch(rows):
    """One tableswitch with rows complete rows, targets spread over the code and beyond."""
    p = new_pool()
    code = b"\xAA" + pad_to_switch(0) + s4(0) + s4(0) + s4(rows - 1)
    code += b"".join(s4((k * 7919) % 70001 - 1000) for k in range(rows)) + b"\xB1"
    ms, k = methods_with(p, [code])
    return class_file(p, methods=ms, methods_count=k)


def huge_lookupswitch(n):
    """n methods, each a lookupswitch claiming 2^31-1 pairs of which a few are there."""
    p = new_pool()
    code = b"\x00\x00" + b"\xAB" + pad_to_switch(2) + s4(8) + s4(2 ** 31 - 1) + (s4(1) + s4(4)) * 8
    ms, k = methods_with(p, [code] * n)
    return class_file(p, methods=ms, methods_count=k)


def full_lookupswitch(pairs):
    """One lookupswitch with pairs complete pairs."""
    p = new_pool()
    code = b"\xAB" + pad_to_switch(0) + s4(0) + s4(pairs)
    code += b"".join(s4(k * 3 - pairs) + s4((k * 104729) % 1000003 - 500000) for k in range(pairs)) + b"\xB1"
    ms, k = methods_with(p, [code])
    return class_file(p, methods=ms, methods_count=k)


def far_branches(size):
    """Code of about size bytes: branches of every kind aimed far outside the code."""
    p = new_pool()
    unit = (b"\xA7" + u2(0x8000) + b"\xA7" + u2(0x7FFF) + b"\x99" + u2(0x8001)
            + b"\xC8" + s4(2 ** 31 - 1) + b"\xC9" + s4(-2 ** 31) + b"\xC6" + u2(0x7FF0))
    code = unit * (size // len(unit)) + b"\xB1"
    ms, k = methods_with(p, [code])
    return class_file(p, methods=ms, methods_count=k)


def big_code_big_table(size, entries):
    """size bytes of code under an exception table of entries entries."""
    p = new_pool()
    ex = p.cls("java/lang/Exception")
    unit = b"\x03\x3B\x84\x00\x01\x1A\x99\x00\x04\x00\x00\xA7\xFF\xF8\x00\x57"  # 16 bytes
    code = (unit * (size // len(unit) + 1))[:size - 1] + b"\xB1"
    table = []
    limit = min(size, 65535)
    for k in range(entries):
        start = (k * 16) % (limit - 32)
        table.append((start, start + 16 + (k % 5) * 16, (k * 48) % (limit - 16), ex if k % 3 else 0))
    m = method(p, [code_attribute(p, code, table)])
    return class_file(p, methods=m, methods_count=1)


def label_everywhere(size):
    """Code of about size bytes where every instruction is a branch to the next one."""
    p = new_pool()
    code = b"\xA7\x00\x03" * (size // 3) + b"\xB1"
    ms, k = methods_with(p, [code])
    return class_file(p, methods=ms, methods_count=k)


def big_code_big_tables(size, entries):
    """size bytes of code with line number and local variable tables of entries entries each."""
    p = new_pool()
    code = b"\x00" * (size - 1) + b"\xB1"
    span = min(size, 65535)
    lnt = attribute(p, "LineNumberTable", u2(entries) + b"".join(
        u2((k * 37) % span) + u2(k) for k in range(entries)))
    name, desc = p.utf8("v"), p.utf8("I")
    lvt = attribute(p, "LocalVariableTable", u2(entries) + b"".join(
        u2((k * 53) % span) + u2(k % 100) + u2(name) + u2(desc) + u2(k % 7) for k in range(entries)))
    m = method(p, [code_attribute(p, code, (), [lnt, lvt])])
    return class_file(p, methods=m, methods_count=1)


def many_debug_tables(tables):
    """Code of sipush instructions with tables LineNumberTables and as many LocalVariableTables
    of 16 entries each, half of the line entries inside an instruction: with -m the assembler
    listing writes every one."""
    p = new_pool()
    code = b"\x11\x00\x00" * 4096 + b"\xB1"
    name, desc = p.utf8("v"), p.utf8("I")
    attrs = []
    for t in range(tables):
        pcs = [(t * 16 + k) * 5 % (len(code) - 1) for k in range(16)]
        attrs.append(attribute(p, "LineNumberTable", u2(16) + b"".join(u2(pc) + u2(t) for pc in pcs)))
        attrs.append(attribute(p, "LocalVariableTable", u2(16) + b"".join(
            u2(pc - pc % 3) + u2(3) + u2(name) + u2(desc) + u2(k) for k, pc in enumerate(pcs))))
    m = method(p, [code_attribute(p, code, (), attrs)])
    return class_file(p, methods=m, methods_count=1)


def large_unknown_attribute(size):
    """A complete class whose method carries an unrecognised attribute of size bytes."""
    p = new_pool()
    m = method(p, [attribute(p, "Unknown", b"\xCA\xFE" * (size // 2)), code_attribute(p, b"\x00\xB1")])
    return class_file(p, methods=m, methods_count=1, attributes=attribute(p, "SourceFile", u2(p.utf8("U.java"))),
                      attributes_count=1)


def slow_pipe_class():
    """A small complete class with an unrecognised attribute, for the slow standard input."""
    p = new_pool()
    code = b"\x2A\xB7\x00\x01\xB1"
    lnt = attribute(p, "LineNumberTable", u2(2) + u2(0) + u2(3) + u2(4) + u2(4))
    m = method(p, [code_attribute(p, code, [(0, 4, 4, 0)], [lnt]), attribute(p, "Unknown", b"xyz" * 20)])
    return class_file(p, methods=m, methods_count=1, attributes=attribute(p, "SourceFile", u2(p.utf8("H.java"))),
                      attributes_count=1)


# ---------------------------------------------------------------- running and measuring

class Result:
    def __init__(self):
        self.status = None
        self.signal = None
        self.rss = 0
        self.seconds = 0.0
        self.out = b""
        self.err = b""
        self.hung = False
        self.out_bytes = 0


TIME = "/usr/bin/time"


def run(binary, args, cwd, stdin_file=None, feed=None, feed_delay=0.0, keep_output=False, pipe_from=None):
    """Runs binary with args; feed (bytes) is written to standard input feed_delay apart per byte.

    The program runs under /usr/bin/time, which forks it from its own small image: a child
    forked from this script would inherit the script's memory as its starting peak.
    """
    r = Result()
    fd, rss_file = tempfile.mkstemp(prefix="rss-", dir=cwd)
    os.close(fd)
    start = time.monotonic()
    if pipe_from is not None:  # a real pipe (no position), filled by cat
        feeder = subprocess.Popen(["cat", pipe_from], stdout=subprocess.PIPE)
        stdin = feeder.stdout
    else:
        feeder = None
        stdin = subprocess.PIPE if feed is not None else (open(stdin_file, "rb") if stdin_file else subprocess.DEVNULL)
    proc = subprocess.Popen([TIME, "-f", "%M", "-o", rss_file, binary] + args, cwd=cwd, stdin=stdin, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, start_new_session=True)
    if stdin not in (subprocess.PIPE, subprocess.DEVNULL):
        stdin.close()
    outs, errs = [], []
    out_bytes = 0
    streams = {proc.stdout.fileno(): outs, proc.stderr.fileno(): errs}
    pending = list(feed) if feed is not None else []
    next_feed = start
    while streams:
        now = time.monotonic()
        if now - start > HANG_SECONDS:
            r.hung = True
            os.killpg(proc.pid, signal.SIGKILL)
            break
        wait = 0.2
        if pending:
            wait = max(0.0, next_feed - now)
        ready, _, _ = select.select(list(streams), [], [], wait)
        for fd in ready:
            chunk = os.read(fd, 1 << 16)
            if chunk:
                if fd == proc.stdout.fileno():
                    out_bytes += len(chunk)
                    if keep_output:
                        outs.append(chunk)
                else:
                    errs.append(chunk)
            else:
                del streams[fd]
        if feed is not None and proc.stdin is not None and time.monotonic() >= next_feed:
            try:
                if pending:
                    proc.stdin.write(bytes([pending.pop(0)]))
                    proc.stdin.flush()
                    next_feed = time.monotonic() + feed_delay
                else:
                    proc.stdin.close()
                    proc.stdin = None
            except BrokenPipeError:
                pending = []
                proc.stdin = None
    proc.stdout.close()
    proc.stderr.close()
    _, wstatus, _ = os.wait4(proc.pid, 0)
    if feeder is not None:
        feeder.kill()
        feeder.wait()
    r.seconds = time.monotonic() - start
    with open(rss_file) as f:
        report = f.read().split()
    os.unlink(rss_file)
    # time reports "Command terminated by signal N" or "Command exited with non-zero status N"
    # before the figure; the figure is always the last word.
    r.rss = int(report[-1]) * 1024 if report and report[-1].isdigit() else 0
    status = os.WEXITSTATUS(wstatus) if os.WIFEXITED(wstatus) else 128 + os.WTERMSIG(wstatus)
    text = " ".join(report)
    if "terminated by signal" in text:
        r.signal = int(report[report.index("signal") + 1])
    elif r.hung:
        r.signal = signal.SIGKILL
    else:
        r.status = status
    r.out, r.err = b"".join(outs), b"".join(errs)
    r.out_bytes = out_bytes
    return r


class Check:
    def __init__(self, binary, work):
        self.binary = binary
        self.work = work
        self.rows = []
        self.failures = []

    def write(self, name, data):
        path = os.path.join(self.work, name + ".class")
        with open(path, "wb") as f:
            f.write(data)
        return path

    def record(self, case, size, r, note=""):
        self.rows.append((case, size, r.out_bytes, r.seconds, r.rss, note))

    def fail(self, case, why):
        self.failures.append(f"{case}: {why}")

    def basic(self, case, r, status=0):
        if r.hung:
            self.fail(case, f"still running after {HANG_SECONDS}s")
        elif r.signal is not None:
            self.fail(case, f"killed by signal {r.signal}; stderr tail: {r.err[-400:]!r}")
        elif r.status != status:
            self.fail(case, f"exit status {r.status}; stderr tail: {r.err[-400:]!r}")

    def memory(self, case, data, expect_err=None, args=(), stdin=False):
        path = self.write(case, data)
        as_json = "json" in args
        if stdin:
            r = run(self.binary, list(args) + ["-"], self.work, stdin_file=path, keep_output=as_json)
        else:
            r = run(self.binary, list(args) + [os.path.basename(path)], self.work, keep_output=as_json)
        if as_json:
            self.json_lines(case, r)
        limit = MEMORY_BASE + MEMORY_FACTOR * len(data)
        self.record(case + (" (stdin)" if stdin else ""), len(data), r, f"limit {limit / MIB:.1f} MiB")
        # With -m a file that could not be listed makes the exit status 2.
        self.basic(case, r, 2 if expect_err is not None and "-m" in args else 0)
        if r.rss > limit:
            self.fail(case, f"peak RSS {r.rss / MIB:.1f} MiB over {limit / MIB:.1f} MiB")
        if expect_err is not None and expect_err.encode() not in r.err:
            self.fail(case, f"stderr lacks {expect_err!r}: {r.err[-300:]!r}")
        os.unlink(path)
        return r

    def json_lines(self, case, r):
        """Every line of a -o json run is one JSON object (Code attributes 1024 deep nest some
        4,000 levels, deeper than Python's reader goes by default)."""
        import json
        sys.setrecursionlimit(max(sys.getrecursionlimit(), 20000))
        for line in r.out.split(b"\n")[:-1]:
            try:
                if not isinstance(json.loads(line), dict):
                    raise ValueError("not an object")
            except ValueError as e:
                self.fail(case, f"a line that is no JSON object: {e}")
                return
        if r.out and not r.out.endswith(b"\n"):
            self.fail(case, "output does not end with a line end")

    def archive(self, case, data, limit, expect_err=None, status=2):
        """Runs tessor -m on data as an archive; peak memory must stay within limit bytes."""
        path = os.path.join(self.work, "hostile.jar")
        with open(path, "wb") as f:
            f.write(data)
        r = run(self.binary, ["-m", "hostile.jar"], self.work)
        os.unlink(path)
        self.record(case + " -m", len(data), r, f"limit {limit / MIB:.1f} MiB")
        self.basic(case, r, status)
        if r.rss > limit:
            self.fail(case, f"peak RSS {r.rss / MIB:.1f} MiB over {limit / MIB:.1f} MiB")
        if expect_err is not None and expect_err.encode() not in r.err:
            self.fail(case, f"stderr lacks {expect_err!r}: {r.err[-300:]!r}")
        return r

    def linear(self, case, make, full, args=()):
        """Runs make(full) and make(full // 2) in the listing args choose; compares their costs."""
        label = case + (" " + " ".join(args) if args else "")
        results = []
        for scale in (full // 2, full):
            data = make(scale)
            path = self.write(case, data)
            r = run(self.binary, list(args) + [os.path.basename(path)], self.work)
            os.unlink(path)
            self.record(f"{label} [{scale}]", len(data), r)
            self.basic(label, r)
            limit = MEMORY_BASE + MEMORY_FACTOR * len(data)
            if r.rss > limit:
                self.fail(label, f"peak RSS {r.rss / MIB:.1f} MiB over {limit / MIB:.1f} MiB")
            if b"Error" in r.err:
                self.fail(label, f"unexpected error: {r.err[-300:]!r}")
            results.append((len(data), r))
        (in_half, half), (in_full, whole) = results
        in_ratio = in_full / max(in_half, 1)
        if whole.seconds > RATIO_LIMIT * in_ratio / 2 * half.seconds + TIME_SLACK:
            self.fail(label, f"time not linear: {half.seconds:.2f}s for {in_half} bytes, "
                             f"{whole.seconds:.2f}s for {in_full} bytes")
        if whole.out_bytes > RATIO_LIMIT * in_ratio / 2 * half.out_bytes + OUTPUT_SLACK:
            self.fail(label, f"output not linear: {half.out_bytes} bytes for {in_half} bytes in, "
                             f"{whole.out_bytes} bytes for {in_full} bytes in")

    def table(self):
        print(f"{'case':<46} {'bytes in':>11} {'bytes out':>11} {'seconds':>8} {'peak RSS':>10}  note")
        for case, size, out, secs, rss, note in self.rows:
            print(f"{case:<46} {size:>11} {out:>11} {secs:>8.2f} {rss / MIB:>7.1f} MiB  {note}")


# ---------------------------------------------------------------- the cases: runtime images (-m)

def image(table, locations, strings, content=b""):
    """A runtime image (little-endian) of the given offsets table (the redirect table empty),
    locations and strings bytes, then content."""
    n = len(table)
    return (struct.pack("<7I", 0xCAFEDADA, 0x00010000, 0, n, n, len(locations), len(strings)) +
            b"\0" * (4 * n) + struct.pack("<%dI" % n, *table) + locations + strings + content)


def endless_locations(count):
    """count slots, each at the next attribute of one run of attributes (module "m", again and
    again) that never ends: each read to the end of the table, they would take count squared
    steps."""
    return image([1 + 2 * i for i in range(count)], b"\0" + b"\x08\x01" * (count + 8), b"\0m\0")


def long_tree_names(count):
    """count locations of the directory tree ("/modules/..."), each named by one string of
    1 MiB: made one by one, their names would be count MiB."""
    strings = b"\0modules\0" + b"x" * MIB + b"\0"
    location = bytes([1 << 3, 1, 3 << 3, 9, 0])  # module "modules", base the long string
    return image([1] * count, b"\0" + location, strings)


# ---------------------------------------------------------------- the cases: archives (-m)

def zlocal(name, method, crc, packed, size):
    return (b"PK\x03\x04" + struct.pack("<HHHHHIIIHH", 20, 0, method, 0, 0, crc, packed, size, len(name), 0) + name)


def zcentral(name, method, crc, packed, size, offset):
    return (b"PK\x01\x02" + struct.pack("<HHHHHHIIIHHHHHII", 20, 20, 0, method, 0, 0, crc, packed, size,
                                        len(name), 0, 0, 0, 0, 0, offset) + name)


def zend(records, directory_size, directory_offset, on_disk=None):
    on_disk = records if on_disk is None else on_disk
    return b"PK\x05\x06" + struct.pack("<HHHHIIH", 0, 0, on_disk & 0xFFFF, records & 0xFFFF,
                                       directory_size & 0xFFFFFFFF, directory_offset & 0xFFFFFFFF, 0)


def raw_deflate(data, level=9):
    import zlib
    c = zlib.compressobj(level, zlib.DEFLATED, -15)
    return c.compress(data) + c.flush()


def zip_of(members):
    """A zip of (name, data, deflate) members."""
    import zlib
    body, directory = b"", b""
    for name, data, deflate in members:
        stored = raw_deflate(data) if deflate else data
        crc = zlib.crc32(data)
        method = 8 if deflate else 0
        directory += zcentral(name, method, crc, len(stored), len(data), len(body))
        body += zlocal(name, method, crc, len(stored), len(data)) + stored
    return body + directory + zend(len(members), len(directory), len(body))


def nested_deflate_bomb(levels, kernel_mib):
    """Archives deflated inside archives, levels deep, around kernel_mib MiB of zeros: each level
    shrinks what it holds by deflate's own ratio, so that the whole would multiply it."""
    data = zip_of([(b"zeros.bin", bytes(kernel_mib * MIB), True)])
    for level in range(levels):
        data = zip_of([(b"l%d.jar" % level, data, True)])
    return data


def nested_chain(depth, width):
    """depth archives stored one inside the other, each beside width small entries."""
    data = zip_of([(b"A.class", slow_pipe_class(), False)])
    for level in range(depth):
        data = zip_of([(b"r%04d.txt" % k, b"x" * 64, False) for k in range(width)] + [(b"l.jar", data, False)])
    return data


def overlapping_bomb(entries, kernel_mib):
    """The overlapping-entries construction: every entry's deflate data runs over the local
    headers of the entries after it (each quoted by a stored block) into one shared kernel
    of kernel_mib MiB of zeros, so that each would inflate to all the rest."""
    import zlib
    kernel_out = bytes(kernel_mib * MIB)
    kernel = raw_deflate(kernel_out)
    names = [b"B%05d.class" % i for i in range(entries)]
    headers = [len(zlocal(n, 8, 0, 0, 0)) for n in names]
    # Sizes from the last entry back: its data is the kernel alone.
    packed = [0] * entries
    plain = [0] * entries
    for i in range(entries - 1, -1, -1):
        if i == entries - 1:
            packed[i], plain[i] = len(kernel), len(kernel_out)
        else:
            packed[i] = 5 + headers[i + 1] + packed[i + 1]
            plain[i] = headers[i + 1] + plain[i + 1]
    # The inflated text of entry i is header i+1, ..., header n-1, then the kernel's zeros.
    # An entry's CRC-32 covers the later headers (and the zeros): computed from the last back.
    crcs = [0] * entries
    crc_kernel = zlib.crc32(kernel_out)
    body_parts = []
    header_bytes = [None] * entries
    for i in range(entries - 1, -1, -1):
        if i == entries - 1:
            crcs[i] = crc_kernel
        else:
            text = b"".join(header_bytes[i + 1:])
            crcs[i] = zlib.crc32(kernel_out, zlib.crc32(text))
        header_bytes[i] = zlocal(names[i], 8, crcs[i], packed[i], plain[i])
    offsets = []
    at = 0
    for i in range(entries):
        offsets.append(at)
        body_parts.append(header_bytes[i])
        at += len(header_bytes[i])
        if i < entries - 1:
            n = len(header_bytes[i + 1])
            body_parts.append(struct.pack("<BHH", 0, n, n ^ 0xFFFF))  # a stored block quoting the next header
            at += 5
    body_parts.append(kernel)
    body = b"".join(body_parts)
    directory = b"".join(zcentral(names[i], 8, crcs[i], packed[i], plain[i], offsets[i]) for i in range(entries))
    return body + directory + zend(entries, len(directory), len(body))


def declared_beyond_deflate(mib):
    """One deflated entry of mib MiB of data that declares 1033 times that size."""
    data = os.urandom(mib * MIB)
    name = b"A.class"
    size = 1033 * len(data)
    body = zlocal(name, 8, 0, len(data), size & 0xFFFFFFFF) + data
    directory = zcentral(name, 8, 0, len(data), size & 0xFFFFFFFF, 0)
    return body + directory + zend(1, len(directory), len(body))


def claimed_records(records):
    """An end record claiming records entries over a directory that holds one."""
    name = b"A.class"
    body = zlocal(name, 0, 0, 0, 0)
    directory = zcentral(name, 0, 0, 0, 0, 0)
    return body + directory + zend(records, len(directory), len(body))


def zip64_claims():
    """A Zip64 end record claiming 2^60 entries in a directory of 2^62 bytes."""
    body = zlocal(b"A.class", 0, 0, 0, 0)
    z64_at = len(body)
    record = b"PK\x06\x06" + struct.pack("<QHHIIQQQQ", 44, 45, 45, 0, 0, 1 << 60, 1 << 60, 1 << 62, 0)
    locator = b"PK\x06\x07" + struct.pack("<IQI", 0, z64_at, 1)
    return body + record + locator + zend(0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF)


def many_entries(count):
    """count stored entries that are not classes, and one class (count + 1 at most 65535)."""
    members = [(b"res/%07d.txt" % i, b"x", False) for i in range(count)]
    members.append((b"A.class", slow_pipe_class(), False))
    return zip_of(members)


def write_small_cases(directory):
    """Small versions of the cases, for the fuzz corpus (replayed by the unit suite)."""
    cases = {
        "code_length_4gib_100_bytes": huge_code_length(),
        "lnt_65535_ends_after_two": short_line_number_table(),
        "constants65535_texts65535": claimed_long_texts(),
        "unknown_attributes_4gib": unknown_four_gib(),
        "nested_code_1025": nested_code(1025),
        "nested_code_40": nested_code(40),
        "tableswitch_extremes": huge_tableswitch(3),
        "tableswitch_rows": full_tableswitch(300),
        "lookupswitch_npairs_max": huge_lookupswitch(3),
        "lookupswitch_pairs": full_lookupswitch(200),
        "branches_far_outside": far_branches(600),
        "labels_at_every_instruction": label_everywhere(300),
        "code_exceptions": big_code_big_table(2048, 200),
        "code_lnt_lvt": big_code_big_tables(2048, 200),
        "slow_pipe_class": slow_pipe_class(),
        "modern_stackmap_65535_short": stack_map_65535_short(),
        "modern_full_frame_65535_locals": full_frame_65535_locals(50),
        "modern_nested_record_1025": nested_record(1025),
        "modern_nested_record_30": nested_record(30),
        "modern_source_debug_4gib": source_debug_4gib(),
        "modern_bootstrap_arguments_short": bootstrap_arguments_65535(100),
        "modern_nested_array_values_1025": nested_element_values(1025, True),
        "modern_nested_annotation_values_1025": nested_element_values(1025, False),
        "modern_annotations_65535_short": annotations_65535_short(),
    }
    os.makedirs(directory, exist_ok=True)
    for name, data in cases.items():
        with open(os.path.join(directory, name + ".class"), "wb") as f:
            f.write(data)


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--small-cases":
        write_small_cases(sys.argv[2])
        return 0
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    binary = os.path.abspath(sys.argv[1])
    work = sys.argv[2] if len(sys.argv) > 2 else tempfile.mkdtemp(prefix="tessor-hostile-")
    # The work folder is this run's alone (and removed at its end): what an earlier run left
    # there, stopped half-way, goes first.
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    c = Check(binary, work)

    # Memory: counts and lengths that the file does not back.
    c.memory("methods65535_attrs65535", many_methods_many_attributes(), "Unexpected EOF")
    c.memory("code_length_4gib_100_bytes", huge_code_length(), "Error: ")
    c.memory("code_length_4gib_100_bytes", huge_code_length(), "Error: ", stdin=True)
    c.memory("code_length_4gib_16MiB_there", huge_code_length_16mib(), "Error: ")
    c.memory("code_length_4gib_16MiB_there", huge_code_length_16mib(), "Error: ", stdin=True)
    c.memory("lnt_65535_ends_after_two", short_line_number_table(), "Unexpected EOF")
    c.memory("constants65535_texts65535", claimed_long_texts(), "Error: ")
    c.memory("constants_64_full_texts", many_full_texts(), "Error: ")
    c.memory("unknown_attributes_4gib", unknown_four_gib())
    c.memory("unknown_attributes_4gib", unknown_four_gib(), stdin=True)
    c.memory("unknown_attributes_4gib_verbose", unknown_four_gib(), args=["-v"])
    c.memory("fields8_constantvalue65535", many_small_attributes())
    c.memory("fields8_constantvalue65535 -o jasmin", many_small_attributes(), args=["-o", "jasmin"])
    c.memory("fields65535_methods65535", many_members())
    c.memory("fields65535_methods65535 -o jasmin", many_members(), args=["-o", "jasmin"])
    c.memory("constants65535", many_constants())

    # Code attributes nested 100,000 deep: refused at level 1025 with code 8.
    nested = nested_code(100000)
    for args in ((), ("-o", "jasmin")):
        name = "nested_code_100000" + (" -o jasmin" if args else "")
        r = c.memory(name, nested, "Error: Could not allocate enough memory", args=args)
        if r.signal is not None:
            c.fail(name, "crashed (stack overflow?)")
    # 1024 levels are allowed and must list without trouble.
    c.memory("nested_code_1024", nested_code(1024))
    c.memory("nested_code_1024 -o jasmin", nested_code(1024), args=["-o", "jasmin"])
    r = c.memory("nested_code_1025", nested_code(1025), "Error: Could not allocate enough memory")

    # Later attributes, read only with -m: counts and lengths that the file does not back,
    # and nesting refused at level 1025 with code 8.
    modern = ["-m"]
    c.memory("stackmap_65535_ends_after_three -m", stack_map_65535_short(), "Unexpected EOF", args=modern)
    c.memory("full_frame_65535_locals_short -m", full_frame_65535_locals(10), "Unexpected EOF", args=modern)
    c.memory("full_frame_65535_locals_there -m", full_frame_65535_locals(65535), "Unexpected EOF", args=modern)
    c.memory("source_debug_extension_4gib -m", source_debug_4gib(), "Error: ", args=modern)
    c.memory("source_debug_extension_4gib -m", source_debug_4gib(), "Error: ", args=modern, stdin=True)
    r = c.memory("bootstrap_arguments_65535 -m", bootstrap_arguments_65535(65535), args=modern)
    if b"Error" in r.err:
        c.fail("bootstrap_arguments_65535 -m", f"unexpected error: {r.err[-300:]!r}")
    c.memory("bootstrap_arguments_65535_short -m", bootstrap_arguments_65535(100), "Unexpected EOF", args=modern)
    c.memory("annotations_65535_ends_after_two -m", annotations_65535_short(), "Unexpected EOF", args=modern)
    c.memory("localvar_target_65535_ends_after_two -m", localvar_target_65535_short(), "Unexpected EOF",
             args=modern)
    for name, data in (("defaults16_of_65535_annotations -m", annotation_defaults_of_annotations(16, 65535)),
                       ("fields16_type_annotations65535 -m", type_annotations_many(16, 65535))):
        r = c.memory(name, data, args=modern)
        if b"Error" in r.err:
            c.fail(name, f"unexpected error: {r.err[-300:]!r}")
    for name, data in (("nested_record_100000 -m", nested_record(100000)),
                       ("nested_record_1025 -m", nested_record(1025)),
                       ("nested_array_values_100000 -m", nested_element_values(100000, True)),
                       ("nested_annotation_values_100000 -m", nested_element_values(100000, False))):
        r = c.memory(name, data, "Error: Could not allocate enough memory", args=modern)
        if r.signal is not None:
            c.fail(name, "crashed (stack overflow?)")
    r = c.memory("nested_record_1024 -m", nested_record(1024), args=modern)
    if b"Error" in r.err:
        c.fail("nested_record_1024 -m", f"unexpected error: {r.err[-300:]!r}")
    # The same with -o json: memory within the bound, every line one JSON object, nesting
    # refused at the same level.
    as_json = ["-m", "-o", "json"]
    for name, data, expect in (("nested_code_1024", nested_code(1024), None),
                               ("nested_code_100000", nested_code(100000), "Could not allocate enough memory"),
                               ("nested_record_1024", nested_record(1024), None),
                               ("nested_array_values_100000", nested_element_values(100000, True),
                                "Could not allocate enough memory"),
                               ("full_frame_65535_locals_there", full_frame_65535_locals(65535), "Unexpected EOF"),
                               ("source_debug_extension_4gib", source_debug_4gib(), "Error: "),
                               ("bootstrap_arguments_65535", bootstrap_arguments_65535(65535), None),
                               ("defaults16_of_65535_annotations", annotation_defaults_of_annotations(16, 65535), None),
                               ("fields16_type_annotations65535", type_annotations_many(16, 65535), None),
                               ("fields65535_methods65535", many_members(), None),
                               ("unknown_attributes_4gib", unknown_four_gib(), "Unexpected EOF")):
        r = c.memory(name + " -m -o json", data, expect, args=as_json)
        if expect is None and (b"Error" in r.err or not r.out):
            c.fail(name + " -m -o json", f"not written: {r.err[-300:]!r}")
    c.linear("tableswitch_rows", full_tableswitch, 400000, as_json)
    c.linear("labels_at_every_instruction", label_everywhere, 4 * MIB, as_json)

    # Every line number and local variable table of a method, merged in the -m assembler listing.
    c.linear("debug_tables_32000", many_debug_tables, 32000, ("-m", "-o", "jasmin"))
    # Without -m the same files are read as before: their later attributes are skipped.
    r = c.memory("nested_record_100000", nested_record(100000))
    if b"Error" in r.err:
        c.fail("nested_record_100000", f"unexpected error without -m: {r.err[-300:]!r}")

    # Time and output linear in the input, in both listings.
    for args in ((), ("-o", "jasmin")):
        c.linear("tableswitch_-2^31..2^31-1", huge_tableswitch, 20000, args)
        c.linear("tableswitch_rows", full_tableswitch, 400000, args)
        c.linear("lookupswitch_npairs_2^31-1", huge_lookupswitch, 20000, args)
        c.linear("lookupswitch_pairs", full_lookupswitch, 200000, args)
        c.linear("branches_far_outside", far_branches, 4 * MIB, args)
        c.linear("labels_at_every_instruction", label_everywhere, 4 * MIB, args)
        c.linear("code_16MiB_lnt_lvt_65535",
                 lambda s: big_code_big_tables(s * MIB, min(65535, s * 4096)), 16, args)
        c.linear("code_16MiB_exceptions_65535",
                 lambda s: big_code_big_table(s * MIB, min(65535, s * 4096)), 16, args)

    # tessor-javap (the link beside the binary) on the same kinds of file, in its fullest views:
    # memory within the bound, no crash or hang; javap's exit status 1 where it gives up.
    javap = os.path.join(os.path.dirname(binary), "tessor-javap")
    if not os.path.exists(javap):
        c.fail("tessor-javap", f"no {javap} beside the binary")
    else:
        for name, data in (("methods65535_attrs65535", many_methods_many_attributes()),
                           ("code_length_4gib_16MiB_there", huge_code_length_16mib()),
                           ("unknown_attributes_4gib", unknown_four_gib()),
                           ("fields65535_methods65535", many_members()),
                           ("constants65535", many_constants()),
                           ("nested_code_100000", nested_code(100000)),
                           ("nested_record_1024", nested_record(1024)),
                           ("nested_array_values_100000", nested_element_values(100000, True)),
                           ("bootstrap_arguments_65535", bootstrap_arguments_65535(65535)),
                           ("defaults16_of_65535_annotations", annotation_defaults_of_annotations(16, 65535)),
                           ("fields16_type_annotations65535", type_annotations_many(16, 65535)),
                           ("full_frame_65535_locals_there", full_frame_65535_locals(65535)),
                           ("tableswitch_rows", full_tableswitch(400000)),
                           ("branches_far_outside", far_branches(4 * MIB)),
                           ("labels_at_every_instruction", label_everywhere(4 * MIB)),
                           ("code_16MiB_exceptions_65535", big_code_big_table(16 * MIB, 65535))):
            for args in (["-v", "-c", "-l", "-s", "-constants", "-p"], ["-c", "-p"]):
                label = "tessor-javap " + name + " " + " ".join(args)
                path = c.write(name, data)
                r = run(javap, args + [os.path.basename(path)], work)
                os.unlink(path)
                limit = MEMORY_BASE + MEMORY_FACTOR * len(data)
                c.record(label, len(data), r, f"limit {limit / MIB:.1f} MiB")
                if r.hung or r.signal is not None or r.status not in (0, 1):
                    c.basic(label, r)
                if r.rss > limit:
                    c.fail(label, f"peak RSS {r.rss / MIB:.1f} MiB over {limit / MIB:.1f} MiB")

    # A large unrecognised attribute: skipped by repositioning in a file, by reading on a pipe.
    data = large_unknown_attribute(3 * MIB + 12345)
    path = c.write("BigUnknown", data)
    as_file = run(binary, ["BigUnknown"], work, keep_output=True)
    as_pipe = run(binary, ["-"], work, stdin_file=None, feed=None, keep_output=True, pipe_from=path)
    for name, r in (("unknown_attribute_3MiB file", as_file), ("unknown_attribute_3MiB stdin pipe", as_pipe)):
        c.record(name, len(data), r, f"limit {(MEMORY_BASE + MEMORY_FACTOR * len(data)) / MIB:.1f} MiB")
        c.basic(name, r)
        if r.rss > MEMORY_BASE + MEMORY_FACTOR * len(data):
            c.fail(name, f"peak RSS {r.rss / MIB:.1f} MiB")
        if b"Error" in r.err or b"U.java" not in r.out:
            c.fail(name, f"not listed: stderr {r.err[-300:]!r}")
    if as_pipe.out != as_file.out:
        c.fail("unknown_attribute_3MiB", "standard input lists differently from the file")
    os.unlink(path)

    # Standard input one byte at a time, compared with the same class read as a file.
    data = slow_pipe_class()
    path = c.write("SlowPipe", data)
    as_file = run(binary, ["SlowPipe"], work, keep_output=True)
    slow = run(binary, ["-"], work, feed=data, feed_delay=0.002, keep_output=True)
    c.record("stdin_one_byte_at_a_time", len(data), slow)
    c.basic("stdin_one_byte_at_a_time", slow)
    if b"Error" in slow.err or slow.out != as_file.out:
        c.fail("stdin_one_byte_at_a_time", f"listing differs from the file's; stderr {slow.err[-300:]!r}")
    cut = data[:len(data) - 5]
    slow_cut = run(binary, ["-"], work, feed=cut, feed_delay=0.002)
    c.record("stdin_one_byte_at_a_time_cut_short", len(cut), slow_cut)
    c.basic("stdin_one_byte_at_a_time_cut_short", slow_cut)
    if b"Error: Unexpected EOF" not in slow_cut.err:
        c.fail("stdin_one_byte_at_a_time_cut_short", f"stderr {slow_cut.err[-300:]!r}")
    os.unlink(path)

    # A name that is a directory opens but cannot be read.
    os.mkdir(os.path.join(work, "Dir.class"))
    r = run(binary, ["Dir"], work)
    c.record("directory_as_class_file", 0, r)
    c.basic("directory_as_class_file", r)
    if b"Error: Cannot read file" not in r.err:
        c.fail("directory_as_class_file", f"stderr {r.err!r}")
    # A file whose reads fail (EIO): /proc/self/mem read at offset 0, which works even as root.
    os.symlink("/proc/self/mem", os.path.join(work, "Mem.class"))
    r = run(binary, ["Mem"], work)
    c.record("unreadable_file_read_error", 0, r)
    c.basic("unreadable_file_read_error", r)
    if b"Error: Cannot read file" not in r.err:
        c.fail("unreadable_file_read_error", f"stderr {r.err!r}")
    # A file without read permission cannot be opened. As root, permissions do not stop
    # reads, so the program runs as nobody, from a copy in a directory anyone may enter.
    if os.geteuid() != 0:
        locked_dir, exe, prefix = work, binary, []
    elif shutil.which("setpriv"):
        locked_dir = tempfile.mkdtemp(prefix="tessor-locked-")
        os.chmod(locked_dir, 0o755)
        exe = os.path.join(locked_dir, "tessor")
        shutil.copy(binary, exe)
        os.chmod(exe, 0o755)
        prefix = [shutil.which("setpriv"), "--reuid=65534", "--regid=65534", "--clear-groups"]
    else:
        locked_dir = None
        print("note: running as root without setpriv; the permission case is skipped")
    if locked_dir is not None:
        locked = os.path.join(locked_dir, "Locked.class")
        with open(locked, "wb") as f:
            f.write(slow_pipe_class())
        os.chmod(locked, 0)
        r = run(prefix[0] if prefix else exe, prefix[1:] + [exe, "Locked"] if prefix else ["Locked"], locked_dir)
        c.record("file_without_read_permission", 0, r)
        c.basic("file_without_read_permission", r)
        if b'Error: Can\'t open file "Locked.class"' not in r.err:
            c.fail("file_without_read_permission", f"stderr {r.err!r}")
        if locked_dir != work:
            shutil.rmtree(locked_dir, ignore_errors=True)

    # Archives (-m): nothing is allocated for what the checks refuse, memory stays within
    # 16 MiB + 2 x (the largest entry's compressed + uncompressed size) + the central directory.
    bomb = overlapping_bomb(2000, 4)
    r = c.archive("overlapping_entries_2000_kernel_4MiB", bomb, MEMORY_BASE + 2 * (len(bomb) + 4 * MIB + 2000 * 60) + 2000 * 60,
                  'Damaged entry "hostile.jar!/B01999.class"')
    if r.err.count(b"Damaged entry") != 1999:
        c.fail("overlapping_entries_2000_kernel_4MiB", f"{r.err.count(b'Damaged entry')} entries refused, not 1999")
    c.archive("declared_1033x_of_1MiB", declared_beyond_deflate(1), MEMORY_BASE + 2 * MIB, 'Damaged entry "hostile.jar!/A.class"')
    c.archive("records_65535_claimed_1_there", claimed_records(65535), MEMORY_BASE, 'Damaged archive "hostile.jar"')
    c.archive("zip64_2^60_records_claimed", zip64_claims(), MEMORY_BASE, 'Damaged archive "hostile.jar"')
    halves = []
    for count in (32000, 64000):  # a count above 65535 needs Zip64
        data = many_entries(count)
        directory = count * (46 + len(b"res/0000000.txt")) + 46 + len(b"A.class")
        r = c.archive(f"entries_{count}_stored", data, MEMORY_BASE + 2 * 2 * len(slow_pipe_class()) + directory,
                      status=0)
        halves.append(r)
    if halves[1].seconds > RATIO_LIMIT * halves[0].seconds + TIME_SLACK:
        c.fail("entries_stored", f"time not linear: {halves[0].seconds:.2f}s and {halves[1].seconds:.2f}s")

    # Archives inside archives (-m): what is read below an argument's archive stays within one
    # level of deflate's bound of its size, and nesting ends at depth 8.
    c.archive("nested_deflate_bomb_3_levels_of_512MiB", nested_deflate_bomb(3, 512), MEMORY_BASE + 2 * MIB,
              'Damaged entry "hostile.jar!/l2.jar!/l1.jar')
    c.archive("nested_10_deep_1000_wide", nested_chain(10, 1000), MEMORY_BASE + 4 * MIB, 'Archive nested too deep')

    # Lists of names (-m): a name of any length, however many "!/" it holds, costs time linear
    # in its length.
    halves = []
    for pairs in (1 << 20, 1 << 21):
        path = os.path.join(work, "names")
        with open(path, "wb") as f:
            f.write(b"!/" * pairs + b"\0")
        r = run(c.binary, ["-m", "--files0-from=names"], work)
        os.unlink(path)
        c.record(f"files0_name_of_{pairs}_bangs", 2 * pairs, r)
        c.basic("files0_name_of_bangs", r, status=2)
        halves.append(r)
    if halves[1].seconds > RATIO_LIMIT * halves[0].seconds + TIME_SLACK:
        c.fail("files0_name_of_bangs", f"time not linear: {halves[0].seconds:.2f}s and {halves[1].seconds:.2f}s")

    # Runtime images (-m): the index is checked in time linear in its size, and the names made
    # from it stay within a bound linear in it.
    halves = []
    for count in (100000, 200000):
        data = endless_locations(count)
        halves.append(c.archive(f"image_endless_locations_{count}", data, MEMORY_BASE + 4 * len(data),
                                'Damaged archive "hostile.jar"'))
    if halves[1].seconds > RATIO_LIMIT * halves[0].seconds + TIME_SLACK:
        c.fail("image_endless_locations", f"time not linear: {halves[0].seconds:.2f}s and {halves[1].seconds:.2f}s")
    data = long_tree_names(100000)
    c.archive("image_100000_tree_names_of_1MiB", data, MEMORY_BASE + 20 * len(data), 'Damaged archive "hostile.jar"')

    c.table()
    shutil.rmtree(work, ignore_errors=True)
    if c.failures:
        print("\nFAILED:")
        for f in c.failures:
            print("  " + f)
        return 1
    print("\nall hostile cases within limits")
    return 0


if __name__ == "__main__":
    sys.exit(main())
