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
from pytools import classfile, jdks  # noqa: E402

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


# Today's notation (-m) writes class names in full: a check of -m listings sets this, and
# abbreviation then only turns "/" into ".".
FULL_NAMES = False


def show_utf8(data, abbrev=False):
    """Render stored text bytes as Tessor prints them (escapes, abbreviation)."""
    if isinstance(data, str):
        data = classfile.mutf8(data)
    if abbrev and not FULL_NAMES:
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


# The JDKs whose own class files the checks of the later format read: the newest installed
# JDK 25 (it writes every later kind the corpus lacks) and JDK 17, each extracted from its module
# image into a cache folder of its own (pytools/jdks.py); a JDK that is not installed is left out.
WANTED_JDKS = (25, 17)
JDKS = {}
for _major in WANTED_JDKS:
    _jdk = jdks.newest(_major, tool="jimage")
    if _jdk is not None and os.path.exists(os.path.join(_jdk.home, "lib", "modules")):
        JDKS[jdks.classes_folder(_jdk)] = _jdk


def jdk_files(jdk_dir, limit=0):
    """The class files of one JDK's folder (at most limit of them, 0: all). The folder of an
    installed JDK of JDKS is extracted first, unless it holds that JDK's classes already; any
    other folder is read as it is."""
    import glob
    jdk = JDKS.get(jdk_dir)
    if jdk is not None:
        if jdks.extract_classes(jdk, jdk_dir) != "reused":
            log("jdk classes: %s extracted into %s" % (jdk.label(), jdk_dir))
    found = sorted(glob.glob(os.path.join(jdk_dir, "**", "*.class"), recursive=True))
    return found[:limit] if limit else found


def jdk_label(jdk_dir):
    """How a folder of JDK classes is named in a check's summary."""
    jdk = JDKS.get(jdk_dir)
    return "%s in %s" % (jdk.label(), jdk_dir) if jdk else jdk_dir


def jdk_coverage():
    """Which of the wanted JDKs' classes the checks read, as one line: "covered JDK 17 (17.0.15)
    and JDK 25 (25.0.3)", or what is missing and what is covered then ("JDK 25 not installed:
    covered JDK 17 (17.0.15) only")."""
    have = {j.major: j for folder, j in JDKS.items() if jdks.has_classes(j, folder)}
    covered = " and ".join(have[m].label() for m in sorted(have))
    absent = [m for m in sorted(WANTED_JDKS) if m not in have]
    if not absent:
        return "covered " + covered
    installed = [m for m in absent if any(j.major == m for j in JDKS.values())]
    missing = [m for m in absent if m not in installed]
    why = ["%s %s" % (" and ".join("JDK %d" % m for m in group), what)
           for group, what in ((missing, "not installed"), (installed, "installed but not extracted")) if group]
    return "%s: %s" % ("; ".join(why), "covered %s only" % covered if have else "covered no JDK's classes")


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
                        help="a directory of JDK class files (default: the installed JDK 25's and "
                             "JDK 17's, extracted where they are not yet); --jdk '' for none")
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


def tessor_check_arguments(name, add=None):
    """The command line of a check of tessor against an oracle of its own: --tessor, --jobs and
    the --corpus the interop runner passes to every check (ignored); add(ap) adds the check's
    own options. The parsed arguments (tessor made absolute), or 77 when there is no tessor
    binary (after a line that says so)."""
    import argparse
    ap = argparse.ArgumentParser()
    ap.add_argument("--tessor", default=find_tessor())
    ap.add_argument("--jobs", type=int, default=cores())
    ap.add_argument("--corpus", help="ignored (the interop runner passes it to every check)")
    if add:
        add(ap)
    a = ap.parse_args()
    if not a.tessor:
        print("%s: SKIPPED, no tessor binary (build it first)" % name)
        return 77
    a.tessor = os.path.abspath(a.tessor)
    return a


def javap25(name):
    """The javap of JDK 25, or the exit status of a check that needs it and finds none (1 under
    CI, else 77, after a line that says so)."""
    jdk = jdks.newest(25, tool="javap")
    if jdk is not None:
        return jdk.tool("javap")
    if os.environ.get("CI") == "true":
        log("%s: FAILED, the javap of JDK 25 not found" % name)
        return 1
    log("%s: SKIPPED, the javap of JDK 25 not found" % name)
    return 77


def corpus_and_jdk_files(a):
    """The files a check over the corpus and the JDKs' classes reads (the files named on its
    command line, else the corpus and each JDK's, each cut to --limit), and the line's parts
    that say which JDKs' classes it read."""
    import corpus
    files = a.files or corpus.readable_files(a.corpus) + corpus.newer_files(a.corpus)
    if a.limit:
        files = files[:a.limit]
    covered = []
    if not a.files:
        for jdk in (a.jdk if a.jdk is not None else sorted(JDKS)):
            if jdk:
                chosen = jdk_files(jdk, a.limit)
                files += chosen
                covered.append("%s (%d classes)" % (jdk_label(jdk), len(chosen)))
    return files, covered


class Findings:
    """What one batch of a check found: its counts, and each mismatch (kind, file, what), also
    counted as "mismatch:KIND"."""

    def __init__(self):
        import collections
        self.stats, self.problems = collections.Counter(), []

    def miss(self, kind, path, what):
        self.stats["mismatch:" + kind] += 1
        self.problems.append((kind, path, what))


def javap25_sweep(name, batch, check_batch, title, keys):
    """The main of a check that compares tessor with the javap of JDK 25 over the corpus and
    the JDKs' classes: check_batch((tessor, javap, files)) gives (stats, problems) for a batch;
    prints title, the stats of keys, the JDKs covered and the mismatches; returns the exit status."""
    from multiprocessing import Pool
    import collections
    a = javap_check_arguments(name, batch, jdk=True)
    if isinstance(a, int):
        return a
    tool = javap25(name)
    if isinstance(tool, int):
        return tool
    files, covered = corpus_and_jdk_files(a)
    stats, problems = collections.Counter(), []
    with Pool(a.jobs) as pool:
        for s, p in pool.imap_unordered(check_batch, [(a.tessor, tool, b) for b in chunks(files, a.batch)]):
            stats.update(s)
            problems.extend(p)
    print(title)
    for key in keys:
        print("  %-28s %8d" % (key, stats.get(key, 0)))
    if covered:
        print("  JDK classes: %s" % ", ".join(covered))
    mism = print_mismatches(stats, problems, a.show, a.corpus, 300)
    return 1 if mism or stats.get("javap-failed") else 0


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



if __name__ == "__main__":
    # common.py jdks: the line of the JDKs covered
    if sys.argv[1:] == ["jdks"]:
        print(jdk_coverage())
        sys.exit(0)
    print("usage: common.py jdks", file=sys.stderr)
    sys.exit(2)
