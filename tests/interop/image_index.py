#!/usr/bin/env python3
"""Runtime images whose index was changed, against the JDK's own `jimage list`.

The images: jlink'ed java.base images (see images.py) of JDK 25 without compression and with
zip, and of JDK 17 with --compress=2. Each mutation changes a few bytes of one part of the
index (the header, the redirect table, the offsets table, the locations, the strings table),
chosen by a seeded random walk, so that a run can be repeated. For each mutation:
    - where the JDK's `jimage list` (of the image's JDK) refuses the image, tessor -m says
      `Error: Damaged archive "IMAGE"`;
    - where both read it, they name the same resources (jimage's tree of /modules and
      /packages left out, as jimage leaves it out);
    - tessor never crashes, never runs past the time limit, and its peak resident memory stays
      within that of the image unchanged plus twice the image's size.
Tessor refuses more than jimage list does (a name the hash does not lead back to, which jimage
lists and then cannot find): those are counted apart. Then a class whose name is beyond ASCII
(p.Grüße), compiled and jlink'ed by JDK 25 into an image of its own, is found as
IMAGE!/m/p/Grüße, listed with the image, and found by name with JAVA_HOME set to the image.

Usage: image_index.py [--tessor PATH] [--jobs N] [--count N] [--seed N]
  --count: mutations per image (default 100; the whole sweep by hand: 1000 or more)
Exit status: 0 when all hold, 1 otherwise, 77 when skipped (no JDK with jlink and jimage).
"""
import argparse
import os
import random
import re
import shutil
import struct
import subprocess
import sys
import tempfile
from multiprocessing import Pool

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import common  # noqa: E402
import images  # noqa: E402
from pytools import jdks  # noqa: E402

# The images mutated: (JDK major version, jlink's --compress option, "" for none).
IMAGES = [(25, ""), (25, "zip-6"), (17, "2")]
REGIONS = ["header", "redirect", "offsets", "locations", "strings"]
TIMEOUT = 60  # seconds, for each run of either tool


class Index:
    """Where the parts of an image's index lie."""

    def __init__(self, data):
        self.order = "<" if struct.unpack_from("<I", data)[0] == 0xCAFEDADA else ">"
        header = struct.unpack_from(self.order + "7I", data)
        self.table, self.locations_size, self.strings_size = header[4], header[5], header[6]
        self.redirect = 28
        self.offsets = self.redirect + 4 * self.table
        self.locations = self.offsets + 4 * self.table
        self.strings = self.locations + self.locations_size
        self.end = self.strings + self.strings_size
        self.location_offsets = sorted(set(struct.unpack_from(self.order + "%dI" % self.table, data, self.offsets)) - {0})

    def word(self, value):
        return struct.pack(self.order + "I", value & 0xFFFFFFFF)


def mutate(data, index, region, rnd):
    """One change to the region: (what it is, [(offset, new bytes)])."""
    def word_at(base, count):
        return base + 4 * rnd.randrange(count)

    def value(old):
        return rnd.choice([0, 1, old + 1, old - 1, old * 2, old // 2, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF,
                           rnd.getrandbits(32), rnd.getrandbits(8)])

    def old_word(at):
        return struct.unpack_from(index.order + "I", data, at)[0]

    def bit(lo, hi):
        at, b = rnd.randrange(lo, hi), rnd.randrange(8)
        return "bit %d of byte %d flipped" % (b, at), [(at, bytes([data[at] ^ (1 << b)]))]

    def byte(lo, hi, choices=None):
        at = rnd.randrange(lo, hi)
        b = rnd.choice(choices) if choices else rnd.getrandbits(8)
        return "byte %d set to %#x" % (at, b), [(at, bytes([b]))]

    kind = rnd.randrange(4)
    if region == "header":
        if kind == 0:
            return bit(0, 28)
        at = 4 * rnd.randrange(7)
        v = value(old_word(at))
        return "header word %d set to %#x" % (at // 4, v & 0xFFFFFFFF), [(at, index.word(v))]
    if region in ("redirect", "offsets"):
        base = index.redirect if region == "redirect" else index.offsets
        if kind == 0:
            return bit(base, base + 4 * index.table)
        a = word_at(base, index.table)
        if kind == 1:
            b = word_at(base, index.table)
            return "%s entries %d and %d swapped" % (region, a, b), [(a, data[b:b + 4]), (b, data[a:a + 4])]
        if region == "redirect":
            v = rnd.choice([0, -1 - rnd.randrange(index.table), -1 - index.table, rnd.randrange(1, 1 << 16),
                            0x80000000, value(old_word(a))])
        else:
            v = rnd.choice([0, rnd.choice(index.location_offsets), old_word(a) + 1, index.locations_size,
                            value(old_word(a))])
        return "%s entry at %d set to %#x" % (region, a, v & 0xFFFFFFFF), [(a, index.word(v))]
    if region == "locations":
        if kind == 0:
            return bit(index.locations, index.strings)
        if kind == 1:
            return byte(index.locations, index.strings)
        # An attribute's header byte, or the last byte of its value, at a location's start.
        at = index.locations + rnd.choice(index.location_offsets) + rnd.randrange(8)
        at = min(at, index.strings - 1)
        return "byte %d of a location set" % at, [(at, bytes([rnd.getrandbits(8)]))]
    # The strings table: any byte, or a byte that matters to names.
    if kind == 0:
        return bit(index.strings, index.end)
    if kind == 1:
        return byte(index.strings, index.end)
    if kind == 2:
        return byte(index.strings, index.end, [0, ord("/"), ord("."), 0x80, 0xC0, 0xE0, 0xF0, 0xFF])
    # A string made "..", "." or given a leading or doubled slash.
    starts = [m.start() + 1 for m in re.finditer(rb"\x00(?=[^\x00]{3})", data[index.strings:index.end - 3])]
    at = index.strings + rnd.choice(starts)
    new = rnd.choice([b"..\x00", b".\x00", b"/", b"//", b"../"])
    return "string at %d begins %r" % (at, new), [(at, new)]


def jimage_names(out):
    """The full names (/MODULE/PATH) that jimage list printed."""
    names, module = [], None
    for line in out.split("\n"):
        if line.startswith("Module: "):
            module = line[8:]
        elif line.startswith("    "):
            name = line[4:]
            names.append(name if name.startswith("/") or module is None else "/%s/%s" % (module, name))
    return names


def decode_modified_utf8(b):
    """Modified UTF-8 bytes as Java's characters (a lone surrogate as jimage prints it, '?')."""
    b = b.replace(b"\xc0\x80", b"\x00")
    s = b.decode("utf-8", "surrogatepass")
    s = s.encode("utf-16", "surrogatepass").decode("utf-16", "replace")
    return s.replace("\ufffd", "?")


def tessor_names(err, path):
    """The full names tessor -m -v named from the image, in its lines."""
    prefix = ('"%s!/' % path).encode()
    names = []
    for line in err.split(b"\n"):
        at = line.find(prefix)
        if at < 0:
            continue
        rest = line[at + len(prefix):]
        end = rest.rfind(b'"')
        names.append("/" + decode_modified_utf8(rest[:end]))
    return names


def tree(name):
    return name.startswith("/packages") or name.startswith("/modules")


def peak_kib(cmd):
    r = subprocess.run(["/usr/bin/time", "-f", "%M", "--"] + cmd, stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE)
    return int(r.stderr.decode().strip().split("\n")[-1])


WORK = {}


def prepare(tessor, sources, parent):
    """In each worker: its own copy of every image (in a folder below parent, which the run
    removes at its end), changed and restored by each job."""
    folder = tempfile.mkdtemp(dir=parent)
    WORK["folder"] = folder
    WORK["tessor"] = tessor
    for label, (path, jimage) in sources.items():
        copy = os.path.join(folder, "modules-" + re.sub(r"\W", "_", label))
        shutil.copyfile(path, copy)
        with open(path, "rb") as fh:
            WORK[label] = (copy, fh.read(), jimage)


def check(job):
    """One mutation: its label, what each tool did, and the problems found."""
    label, what, patch, rss_limit = job
    copy, original, jimage = WORK[label]
    with open(copy, "r+b") as fh:
        for at, new in patch:
            fh.seek(at)
            fh.write(new)
    try:
        try:
            j = subprocess.run([jimage, "-J-Dstdout.encoding=UTF-8", "list", copy], stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, timeout=TIMEOUT, env=common.JAVA_ENV)
            jimage_reads = j.returncode == 0
        except subprocess.TimeoutExpired:
            jimage_reads = None
        status, err, rss, timed_out = run_tessor([WORK["tessor"], "-m", "-v", copy])
    finally:
        with open(copy, "r+b") as fh:
            for at, new in patch:
                fh.seek(at)
                fh.write(original[at:at + len(new)])
    problems = []
    refused = ('Error: Damaged archive "%s"' % copy).encode() in err
    # An image whose magic number is changed is no image to either: jimage says so, tessor
    # takes the file for a class file and says it is none.
    no_image = jimage_reads is False and b"is not an image file" in j.stdout + j.stderr and \
        err == ('Error: File is not a java class file "%s"\n' % copy).encode()
    if timed_out:
        problems.append("tessor ran past %d s" % TIMEOUT)
    elif status not in (0, 1, 2):
        problems.append("tessor ended with status %d" % status)
    if rss > rss_limit:
        problems.append("tessor's peak memory %d KiB, beyond %d KiB" % (rss, rss_limit))
    if ('"%s!//' % copy).encode() in err:
        problems.append("a name with a double slash")
    if (refused or no_image) and err.count(b"\n") != 1:
        problems.append("tessor listed something of an index it calls damaged")
    if jimage_reads is False and not refused and not no_image:
        said = [l for l in (j.stderr + j.stdout).decode(errors="replace").split("\n")
                if l and "JAVA_TOOL_OPTIONS" not in l and not l.startswith("jimage: ")]
        problems.append("jimage list refuses it (%s), tessor reads it" % (said[:1] or [""])[0][:120])
    if jimage_reads and not refused:
        a = sorted(n for n in jimage_names(j.stdout.decode("utf-8", "replace")) if not tree(n))
        b = sorted(n for n in tessor_names(err, copy) if not tree(n))
        if a != b:
            only_j = sorted(set(a) - set(b))[:2]
            only_t = sorted(set(b) - set(a))[:2]
            problems.append("names differ: %d and %d, jimage only %r, tessor only %r" % (len(a), len(b), only_j, only_t))
        elif not patch and not a:
            problems.append("no names from the image unchanged")
    elif not patch:
        problems.append("the image unchanged is refused")
    return label, what, jimage_reads, refused or no_image, problems


def run_tessor(cmd):
    """(status, standard error, peak resident KiB, timed out) of tessor's run of cmd, killed
    after TIMEOUT seconds."""
    rss_file = os.path.join(WORK["folder"], "rss")
    r = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", rss_file, "timeout", "-s", "KILL", str(TIMEOUT)] + cmd,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    with open(rss_file) as fh:
        rss = int(fh.read().strip().split("\n")[-1])
    # timeout ends with 137 when it kills the command; a command ended by a signal gives
    # 128 + the signal, which tessor's own statuses (0, 1, 2) never reach.
    return r.returncode, r.stderr, rss, r.returncode == 137


def non_ascii_names(tessor, jdk, problems):
    """p.Grüße compiled and jlink'ed by the JDK into an image of its own: listed, found by its
    resource name and by its class name."""
    work = tempfile.mkdtemp(prefix="tessor-image-names-")
    try:
        src = os.path.join(work, "src", "m")
        os.makedirs(os.path.join(src, "p"))
        with open(os.path.join(src, "module-info.java"), "w", encoding="utf-8") as fh:
            fh.write("module m { exports p; }\n")
        with open(os.path.join(src, "p", "Grüße.java"), "w", encoding="utf-8") as fh:
            fh.write("package p;\npublic class Grüße { public static String hallo() { return \"Grüße\"; } }\n")
        classes = os.path.join(work, "classes")
        r = subprocess.run([jdk.tool("javac"), "-encoding", "UTF-8", "-d", classes,
                            os.path.join(src, "module-info.java"), os.path.join(src, "p", "Grüße.java")],
                           capture_output=True)
        if r.returncode != 0:
            problems.append("javac failed: %s" % r.stderr.decode(errors="replace")[:200])
            return
        out = os.path.join(work, "image")
        r = subprocess.run([jdk.tool("jlink"), "--module-path", classes, "--add-modules", "m", "--output", out],
                           capture_output=True)
        if r.returncode != 0:
            problems.append("jlink failed: %s" % r.stderr.decode(errors="replace")[:200])
            return
        image = os.path.join(out, "lib", "modules")
        want = common.run([tessor, "-m", os.path.join(classes, "p", "Grüße.class")])
        listed = common.run([tessor, "-m", "-v", image])
        if want.returncode != 0 or not want.stdout:
            problems.append("Grüße.class itself: status %d" % want.returncode)
        where = ('"%s!/m/p/Grüße.class"' % image).encode()
        if want.stdout not in listed.stdout or where not in listed.stderr or listed.returncode != 0:
            problems.append("the image's listing lacks m/p/Grüße.class (status %d)" % listed.returncode)
        for arg, env in ((image + "!/m/p/Grüße", None), ("p.Grüße", dict(os.environ, JAVA_HOME=out, CLASSPATH=work)),
                         ("p/Grüße", dict(os.environ, JAVA_HOME=out, CLASSPATH=work))):
            got = subprocess.run([tessor, "-m", "-v", arg], capture_output=True, env=env)
            if got.stdout != want.stdout or got.returncode != 0 or where not in got.stderr:
                problems.append("%s: not m/p/Grüße.class (status %d, %r)" % (arg, got.returncode, got.stderr[:120]))
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tessor", default=common.find_tessor())
    ap.add_argument("--jobs", type=int, default=common.cores())
    ap.add_argument("--count", type=int, default=100, help="mutations per image")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--corpus", help="ignored (the interop runner passes it to every check)")
    args = ap.parse_args()
    ci = os.environ.get("CI") == "true"
    if not args.tessor:
        print("image_index: SKIPPED, no tessor binary (build it first)")
        return 77
    tessor = os.path.abspath(args.tessor)
    if not os.access("/usr/bin/time", os.X_OK):
        print("image_index: %s, /usr/bin/time is needed to measure peak memory (apt-get install time)"
              % ("FAILED" if ci else "SKIPPED"))
        return 1 if ci else 77
    sources, problems = {}, []
    for major, option in IMAGES:
        jdk = jdks.newest(major=major, tool="jlink")
        if jdk is None or not os.access(jdk.tool("jimage"), os.X_OK):
            print("image_index: %s, no JDK %d with jlink and jimage" % ("FAILED" if ci else "SKIPPED", major))
            return 1 if ci else 77
        path, _ = images.linked_image(jdk, option)
        sources["%s %s" % (jdk.label(), "--compress=" + option if option else "plain")] = (path, jdk.tool("jimage"))
    jobs = []
    for label, (path, _) in sources.items():
        with open(path, "rb") as fh:
            data = fh.read()
        index = Index(data)
        limit = peak_kib([tessor, "-m", path]) + 2 * len(data) // 1024
        rnd = random.Random("%d %s" % (args.seed, label))
        jobs.append((label, "the image unchanged", [], limit))  # the control: both read it, alike
        for k in range(args.count):
            region = REGIONS[k % len(REGIONS)]
            what, patch = mutate(data, index, region, rnd)
            jobs.append((label, "%s: %s" % (region, what), patch, limit))
    parent = tempfile.mkdtemp(prefix="tessor-image-index-")
    try:
        with Pool(max(1, args.jobs), initializer=prepare, initargs=(tessor, sources, parent)) as pool:
            results = pool.map(check, jobs, chunksize=4)
    finally:
        shutil.rmtree(parent, ignore_errors=True)
    tally, regions = {}, {}
    for label, what, jimage_reads, refused, probs in results:
        problems += ["%s, %s: %s" % (label, what, p) for p in probs]
        if what == "the image unchanged":
            continue
        t = tally.setdefault(label, {"mutations": 0, "jimage refuses": 0, "tessor refuses": 0, "both read": 0,
                                     "only tessor refuses": 0, "jimage timed out": 0})
        t["mutations"] += 1
        t["jimage refuses"] += jimage_reads is False
        t["jimage timed out"] += jimage_reads is None
        t["tessor refuses"] += refused
        t["both read"] += bool(jimage_reads) and not refused
        t["only tessor refuses"] += bool(jimage_reads) and refused
        r = regions.setdefault(label, {}).setdefault(what.split(":")[0], [0, 0, 0])
        r[0] += 1
        r[1] += jimage_reads is False
        r[2] += refused
    for label, t in tally.items():
        print("image_index: %s: %s" % (label, ", ".join("%s %d" % kv for kv in t.items())))
        print("  by part (mutations/jimage refuses/tessor refuses): %s" % ", ".join(
            "%s %d/%d/%d" % (region, *counts) for region, counts in regions[label].items()))
    jdk25 = jdks.newest(major=25, tool="jlink")
    non_ascii_names(tessor, jdk25, problems)
    for p in problems[:40]:
        print("  " + p)
    print("image_index: %d mutations of %d images, %d problems" % (len(results) - len(sources), len(sources), len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
