#!/usr/bin/env python3
"""Floating constants of the -m default listing against javap.

Over the corpus (readable and newer classes) and the class files of the installed JDKs, every
float and double constant that `tessor -m` prints as an ldc operand (`<Float ...>`,
`<Double ...>`) or as a field's `= value` is compared with javap -v's text of the same pool
entry or ConstantValue. The javap of the newest JDK installed is used: from JDK 19 on it
writes Java's shortest form, which tessor -m writes too, so the texts must be equal; an older
javap writes some values with more digits, and then the numbers are compared instead.

Usage: modern_numbers.py [--corpus DIR] [--jdk DIR ...] [--tessor PATH] [--jobs N]
Exit status: 0 when every constant agrees, 1 otherwise, 77 when skipped.
"""
import collections
import os
import re
import sys
from multiprocessing import Pool

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [HERE, os.path.dirname(HERE)]  # the other checks, and tests/ for pytools
import common  # noqa: E402
import corpus  # noqa: E402
from pytools import classfile, javap, jdks  # noqa: E402

LDC = re.compile(r"^\s*\d+ ldc(?:_w|2_w)? #(\d+) <(Float|Double) ([^>]*)>$")
FIELD = re.compile(r"^    \S.* (\w+) = (.*);$")
JFIELD = re.compile(r"^\s*ConstantValue: (float|double) (\S+)$")


def javap_binary():
    """The javap of the newest JDK installed, and whether it writes the shortest form."""
    jdk = jdks.newest(at_least=19, tool="javap")
    return (jdk.tool("javap"), True) if jdk else ("javap", False)


def ldc_numbers(listing):
    """{pool index: (kind, text)} of the listing's floating ldc operands."""
    pool = {}
    for ln in listing.split("\n"):
        m = LDC.match(ln)
        if m:
            pool[int(m.group(1))] = (m.group(2), m.group(3))
    return pool


def holds_floating_constants(path):
    """True when the class's pool holds a Float or Double constant (only those are checked)."""
    try:
        with open(path, "rb") as fh:
            tags, _ = classfile.pool_tags(fh.read())
    except OSError:
        return False
    return bool(tags & {4, 6})


def check(args):
    tessor, javap_exe, shortest, files = args
    stats = collections.Counter()
    problems = []
    t = common.run([tessor, "-m"] + files)
    parts = common.split_listings(t.stdout.decode("latin-1"))
    if t.returncode != 0 or len(parts) != len(files):
        return stats, [("listing", files[0], "status %d, %d listings for %d files"
                        % (t.returncode, len(parts), len(files)))]
    j = common.run([javap_exe] + common.JAVAP_FLAGS + ["-v", "-p"] + files, env=common.JAVA_ENV)
    jclasses = [c for c in javap.parse(j.stdout.decode("utf-8", "replace")) if c.path is not None]
    if len(jclasses) != len(files):
        return stats, [("javap", files[0], "%d classes for %d files" % (len(jclasses), len(files)))]
    for path, listing, jclass in zip(files, parts, jclasses):
        jpool = {i: (kind, value) for i, (kind, value, comment) in jclass.pool.items()
                 if kind in ("Float", "Double") and comment is None and re.match(r"^\S+$", value)}
        jfields = []
        for ln in (ln for m in jclass.members for ln in m.lines):
            m = JFIELD.match(ln)
            if m:
                jfields.append(("Float" if m.group(1) == "float" else "Double", m.group(2)))
        tfields = []
        in_fields = False
        for ln in listing.split("\n"):
            if ln == "{":
                in_fields = True
            elif in_fields and (ln == "" or not ln.startswith("    ")):
                in_fields = False
            elif in_fields:
                m = FIELD.match(ln)
                if m and (" float " in ln or " double " in ln):
                    tfields.append(m.group(2))
        pairs = []
        for index, (kind, text) in ldc_numbers(listing).items():
            if index not in jpool or jpool[index][0] != kind:
                problems.append(("pool", path, "#%d %s %s: javap has %s" % (index, kind, text, jpool.get(index))))
                continue
            pairs.append((kind, text, jpool[index][1], "#%d" % index))
        if len(tfields) != len(jfields):
            problems.append(("fields", path, "%d float or double field constants, javap %d" % (len(tfields), len(jfields))))
        else:
            for k, (text, (kind, jt)) in enumerate(zip(tfields, jfields)):
                pairs.append((kind, text, jt, "field %d" % k))
        for kind, text, jt, where in pairs:
            stats[kind] += 1
            number = common.java_number(jt)
            ok = text == number if shortest else common.same_number(text, number, kind == "Float")
            if not ok:
                problems.append(("differs", path, "%s %s: tessor %s, javap %s" % (where, kind, text, jt)))
    return stats, problems


def main():
    a = common.javap_check_arguments("modern_numbers", 100, jdk=True)
    if isinstance(a, int):
        return a
    files = corpus.files(a.corpus, "readable") + corpus.files(a.corpus, "newer")
    covered = []
    for d in [d for d in (a.jdk or list(common.JDKS)) if d]:
        found = common.jdk_files(d)
        if found:
            covered.append("%s (%d classes)" % (common.jdk_label(d), len(found)))
            files += found
    total = len(files)
    with Pool(a.jobs) as pool:
        files = [f for f, keep in zip(files, pool.map(holds_floating_constants, files, 256)) if keep]
    javap_exe, shortest = javap_binary()
    batches = [(a.tessor, javap_exe, shortest, b) for b in common.chunks(files, a.batch)]
    stats = collections.Counter()
    problems = []
    with Pool(a.jobs) as pool:
        for s, p in pool.imap_unordered(check, batches):
            stats.update(s)
            problems += p
    print("modern_numbers: %d classes with floating constants of %d (corpus and %s), javap %s (%s)"
          % (len(files), total, ", ".join(covered) or "no JDK", javap_exe,
             "texts compared" if shortest else "numbers compared"))
    print("  float constants   %8d" % stats["Float"])
    print("  double constants  %8d" % stats["Double"])
    print("  differences       %8d" % len(problems))
    for kind, path, what in problems[:a.show]:
        print("  -- %s %s\n     %s" % (kind, path, what))
    return 0 if not problems else 1


if __name__ == "__main__":
    sys.exit(main())
