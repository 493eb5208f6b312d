"""Helpers shared by the interop checks: locating tools, running batches in
parallel, and rendering names the way Tessor's default listing does."""
import os
import re
import shutil
import struct
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.dirname(HERE))
from pytools import classfile  # noqa: E402

PACKAGES = ["java/applet/", "java/awt/", "java/image/", "java/peer/",
            "java/io/", "java/lang/", "java/net/", "java/util/"]

# JVM options that keep the many short javap and jasmin runs cheap on few cores
JAVAP_FLAGS = ["-J-XX:+UseSerialGC", "-J-XX:TieredStopAtLevel=1"]
JAVA_ENV = dict(os.environ, JAVA_TOOL_OPTIONS="-XX:+UseSerialGC -XX:TieredStopAtLevel=1")

BANNER = "------- TESSOR (Tue 12-11-1996) --------"


def find_tessor():
    env = os.environ.get("TESSOR")
    if env:
        return env
    for cand in (os.path.join(REPO, "build", "tessor"),
                 os.path.join(REPO, "build-interop", "tessor")):
        if os.access(cand, os.X_OK):
            return cand
    return None


def cores():
    try:
        return max(1, len(os.sched_getaffinity(0)))
    except AttributeError:
        return os.cpu_count() or 1


def chunks(seq, n):
    return [seq[i:i + n] for i in range(0, len(seq), n)]


def run(cmd, **kw):
    return subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kw)


ESC = {0x08: "\\b", 0x09: "\\t", 0x0A: "\\n", 0x0C: "\\f", 0x0D: "\\r",
       0x22: '\\"', 0x27: "\\'", 0x5C: "\\\\"}


def show_utf8(data, abbrev=False):
    """Render stored text bytes as Tessor prints them (escapes, abbreviation)."""
    if isinstance(data, str):
        data = classfile.mutf8(data)
    if abbrev:
        for p in PACKAGES:
            pb = p.encode()
            if data.startswith(pb):
                data = data[len(pb):]
    out = []
    i = 0
    n = len(data)
    while i < n:
        b = data[i]
        if b < 0x80:
            if b == 0x2F and abbrev:
                out.append(".")
            else:
                out.append(ESC.get(b, chr(b)))
            i += 1
        elif b & 0xE0 == 0xC0 and i + 1 < n:
            v = ((b & 0x1F) << 6) | (data[i + 1] & 0x3F)
            out.append("\\%03o" % v if v <= 0xFF else "\\u%04X" % v)
            i += 2
        elif b & 0xF0 == 0xE0 and i + 2 < n:
            v = ((b & 0x0F) << 12) | ((data[i + 1] & 0x3F) << 6) | (data[i + 2] & 0x3F)
            out.append("\\u%04X" % v)
            i += 3
        else:
            i += 1
    return "".join(out)


BASE = {"B": "byte", "C": "char", "D": "double", "F": "float", "I": "int",
        "J": "long", "S": "short", "Z": "boolean"}


def _field_type(d, i):
    """Render the type starting at d[i] (after its '[' were counted); return (text, next)."""
    c = d[i] if i < len(d) else ""
    if c == "L":
        j = d.find(";", i)
        if j < 0:
            j = len(d)
        return show_utf8(d[i + 1:j], True), j + 1
    return BASE.get(c, ""), i + 1


def desc_noargs(d):
    i = 0
    if d.startswith("("):
        i = d.find(")") + 1
    dims = 0
    while i < len(d) and d[i] == "[":
        dims += 1
        i += 1
    c = d[i] if i < len(d) else ""
    if c == "V":
        return "void"
    if c in BASE or c == "L":
        return _field_type(d, i)[0] + "[]" * dims
    return show_utf8(d)


def desc_args(d):
    parts = []
    i = 1
    while i < len(d) and d[i] != ")":
        dims = 0
        while i < len(d) and d[i] == "[":
            dims += 1
            i += 1
        t, i = _field_type(d, i)
        parts.append(t + "[]" * dims)
    return ",".join(parts)


def show_class(name):
    if name.startswith("["):
        return desc_noargs(name)
    return show_utf8(name, True)


def g_format(x):
    """C's %g with the special values as Tessor prints them."""
    if x != x:
        return "NaN"
    if x in (float("inf"), float("-inf")):
        return "Inf" if x > 0 else "-Inf"
    s = "%g" % x
    if s == "-0":
        s = "0"
    return s


def java_number(text):
    """javap's text of a float/double constant ("1.5f", "Infinityd") as Java writes the
    number, which is what tessor -m prints: "1.5", "Infinity"."""
    return text.rstrip("fd")


def same_number(a, b, single):
    """True when two texts of Java's notation ("1.0E23", "NaN", "-Infinity") name the same
    float (single) or double. The number is compared, not the text: a javap before JDK 19
    writes some values with more digits than the shortest form ("9.999999999999999E22" for
    the double that "1.0E23" also names)."""
    def bits(t):
        v = float(t.replace("Infinity", "inf"))
        if v != v:
            return "nan"
        return struct.pack(">f", v) if single else struct.pack(">d", v)
    try:
        return bits(a) == bits(b)
    except (ValueError, OverflowError):
        return False


def split_listings(stdout):
    """The default listings of a run over several files, one per listed file: after the
    banner without -m; with -m, where each ends, at its closing brace and empty line."""
    if stdout.startswith(BANNER):
        return stdout.split(BANNER + "\n")[1:]
    parts = re.split(r"(?m)(?<=^}\n)\n", stdout)
    return [p for p in parts if p]


def float_bits_g(text, single):
    """javap's text of a float/double constant ("1.5f", "Infinityd") to Tessor's %g text."""
    t = text.rstrip("fd")
    v = float(t.replace("Infinity", "inf"))
    if single:
        v = struct.unpack(">f", struct.pack(">f", v))[0]
    return g_format(v)


def need(tool):
    return shutil.which(tool) is not None


def log(*a):
    print(*a, file=sys.stderr, flush=True)


def class_info(path):
    """A class file's members: a dict with the version, the class flags and attribute names, and
    per field and method (flags, name, descriptor, attribute names). None when the file cannot
    be read."""
    try:
        cf = classfile.read(path)
    except (OSError, ValueError):
        return None

    def members(ms):
        return [(m.flags, m.name, m.descriptor, [a.name for a in m.attributes]) for m in ms]

    return {"version": (cf.major, cf.minor), "flags": cf.flags, "fields": members(cf.fields),
            "methods": members(cf.methods), "attrs": [a.name for a in cf.attributes]}


TMP = os.environ.get("TMPDIR") or "/tmp"
# The JDKs whose own class files the checks of the later format read, each extracted from its
# module image into a folder of its own; a JDK that is not installed is left out.
JDKS = {os.path.join(TMP, "jdk25-classes"): "/usr/lib/jvm/temurin-25-jdk-amd64",
        os.path.join(TMP, "jdk17-classes"): "/usr/lib/jvm/java-17-openjdk-amd64"}


def jdk_files(jdk_dir, limit=0):
    """The class files of one JDK, extracted with its own `jimage extract` into jdk_dir when
    that is empty (at most limit of them, 0: all)."""
    import glob
    home = JDKS.get(jdk_dir)
    jimage = os.path.join(home or "", "bin", "jimage")
    if home and os.access(jimage, os.X_OK) and not glob.glob(os.path.join(jdk_dir, "*")):
        os.makedirs(jdk_dir, exist_ok=True)
        run([jimage, "extract", "--dir", jdk_dir, os.path.join(home, "lib", "modules")])
    found = sorted(glob.glob(os.path.join(jdk_dir, "**", "*.class"), recursive=True))
    return found[:limit] if limit else found


def javap_check_arguments(name, batch, jdk=False):
    """The command line of a comparison with javap: the parsed arguments, or the exit status
    when it cannot run (javap missing: 1 under CI, else 77; no tessor binary: 2). With jdk,
    also --jdk DIR (repeatable; default: every folder of JDKS; --jdk '' for none)."""
    import argparse
    import corpus
    ap = argparse.ArgumentParser()
    ap.add_argument("--corpus", default=corpus.default_dir())
    if jdk:
        ap.add_argument("--jdk", action="append",
                        help="a directory of JDK class files (default: JDK 25's and JDK 17's, "
                             "extracted when empty); --jdk '' for none")
    ap.add_argument("--tessor", default=find_tessor())
    ap.add_argument("--jobs", type=int, default=cores())
    ap.add_argument("--batch", type=int, default=batch)
    ap.add_argument("--limit", type=int, default=0)
    ap.add_argument("--show", type=int, default=5)
    ap.add_argument("files", nargs="*")
    a = ap.parse_args()
    if not need("javap"):
        # Under CI a check that cannot run is a failure; elsewhere it is a skip that says so.
        if os.environ.get("CI") == "true":
            log("%s: FAILED, javap not found (install a JDK)" % name)
            return 1
        log("%s: SKIPPED, javap not found (install a JDK)" % name)
        return 77
    if not a.tessor or not os.access(a.tessor, os.X_OK):
        log("%s: no tessor binary (set TESSOR or build it)" % name)
        return 2
    return a


def print_mismatches(stats, problems, show, corpus_dir, width):
    """The mismatch counts by kind, then the first few problems of each kind with the jar
    and member each class came from; returns whether there was any mismatch."""
    import collections
    import corpus
    mism = {k[9:]: v for k, v in stats.items() if k.startswith("mismatch:")}
    print("  mismatches by kind:%s" % ("" if mism else " none"))
    for k in sorted(mism):
        print("    %-26s %8d" % (k, mism[k]))
    by_kind = collections.defaultdict(list)
    for kind, path, text in problems:
        by_kind[kind].append((path, text))
    origins = corpus.origins(corpus_dir)
    for kind in sorted(by_kind):
        print("  -- %s (first %d)" % (kind, show))
        for path, text in sorted(by_kind[kind])[:show]:
            o = origins.get(os.path.basename(path)[:-6])
            where = "%s [%s!%s]" % (path, os.path.basename(o[0]), o[1]) if o else path
            print("     %s\n        %s" % (where, text[:width]))
    return bool(mism)

