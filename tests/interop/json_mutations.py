#!/usr/bin/env python3
"""JSON lines of damaged classes: every prefix and every one-byte change (the byte with all its
bits flipped, plus one, and zero) of a sample of real classes, through `tessor -m -o json`:
- a class that fails (an error line names it) has no object, not even a part of one; the
  classes that fail, and their error lines, are those of the -m listing;
- every line on standard output is a JSON object that a strict reader takes (UTF-8, I-JSON);
- every object rebuilds its variant byte for byte (tests/pytools/json_rebuild.py) and names
  its size.

Usage: json_mutations.py [--corpus DIR] [--tessor PATH] [--jobs N] [--classes N] [--max-size N]
                         [--show N] [FILE.class ...]
  --classes N   the sample: N classes of the corpus and of the newest JDK, spread over them
                (CI takes a few; a run by hand tens of thousands of variants)
Exit status: 0 when every variant holds to the rules, 1 otherwise, 77 when skipped.
"""
import argparse
import collections
import os
import re
import shutil
import subprocess
import sys
import tempfile
from multiprocessing import Pool

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [HERE, os.path.dirname(HERE)]
import common  # noqa: E402
import corpus  # noqa: E402
from json_lines import strict_objects  # noqa: E402
from pytools import json_rebuild  # noqa: E402

ERROR_NAME = re.compile(r'^Error: .* "([^"]*)"$')
BATCH = 400


def variants(data):
    """(label, bytes) of every prefix and every one-byte change of data."""
    for n in range(len(data)):
        yield "prefix %d" % n, data[:n]
    for i, b in enumerate(data):
        for v in sorted({b ^ 0xFF, (b + 1) & 0xFF, 0} - {b}):
            yield "byte %d = %02x" % (i, v), data[:i] + bytes([v]) + data[i + 1:]


def failing(stderr):
    """The names that the error lines of a run name, and the lines of each."""
    names = collections.defaultdict(list)
    for line in stderr.decode("utf-8", "replace").splitlines():
        m = ERROR_NAME.match(line)
        if m:
            names[m.group(1)].append(line)
    return names


def check_batch(args):
    tessor, work, batch = args
    stats, problems = collections.Counter(), []
    try:
        paths = []
        for k, (origin, label, data) in enumerate(batch):
            path = os.path.join(work, "v%d.class" % k)
            with open(path, "wb") as f:
                f.write(data)
            paths.append((path, origin, label, data))
        names = [p for p, _, _, _ in paths]
        js = subprocess.run([tessor, "-m", "-o", "json"] + names, capture_output=True, cwd=work)
        ls = subprocess.run([tessor, "-m"] + names, capture_output=True, cwd=work)
        objects = strict_objects(js.stdout, batch[0][0], problems)
        json_failed, listing_failed = failing(js.stderr), failing(ls.stderr)
        any_failed = False
        for path, origin, label, data in paths:
            stats["variants"] += 1
            where = "%s, %s" % (origin, label)
            failed = path in json_failed
            any_failed = any_failed or failed
            if failed != (path in listing_failed) or json_failed.get(path) != listing_failed.get(path):
                problems.append((where, "error lines %s, the listing's %s" % (json_failed.get(path), listing_failed.get(path))))
            obj = objects.get(path)
            if failed:
                stats["failed"] += 1
                if obj is not None:
                    problems.append((where, "an object for a class that fails"))
                continue
            if obj is None:
                problems.append((where, "no object and no error line"))
                continue
            stats["objects"] += 1
            if obj.get("size") != len(data) or json_rebuild.rebuild(obj) != data:
                problems.append((where, "the object does not rebuild the class"))
            else:
                stats["rebuilt-equal"] += 1
        if (js.returncode != 0) != any_failed or (js.returncode, ls.returncode) not in ((0, 0), (2, 2)):
            problems.append((batch[0][0], "exit status %d (the listing's %d)" % (js.returncode, ls.returncode)))
        for path, _, _, _ in paths:
            os.unlink(path)
    except Exception as e:  # noqa: BLE001 - reported, with the batch it came from
        problems.append((batch[0][0], "check failed: %s: %s" % (type(e).__name__, str(e)[:200])))
    return stats, problems


def sample(a):
    """A spread of small classes: of the corpus (its early and its newer classes) and of the
    newest JDK, whose classes hold the later attributes."""
    if a.files:
        return a.files
    pools = [corpus.readable_files(a.corpus), corpus.newer_files(a.corpus)]
    jdks = sorted(common.JDKS)
    if jdks:
        pools.append(common.jdk_files(jdks[-1], 3000))
    chosen = []
    for pool in pools:
        small = [f for f in pool if os.path.getsize(f) <= a.max_size]
        want = max(1, a.classes // len(pools))
        step = max(1, len(small) // want)
        chosen += small[::step][:want]
    return chosen


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--corpus", default=None)
    p.add_argument("--tessor", default=common.find_tessor())
    p.add_argument("--jobs", type=int, default=int(os.environ.get("INTEROP_JOBS", "0")) or common.cores())
    p.add_argument("--classes", type=int, default=12)
    p.add_argument("--max-size", type=int, default=1500)
    p.add_argument("--show", type=int, default=20)
    p.add_argument("files", nargs="*")
    a = p.parse_args()
    a.tessor = os.path.abspath(a.tessor) if a.tessor else None  # the runs stand in their own folders
    if not a.tessor or not os.access(a.tessor, os.X_OK):
        common.log("json_mutations: SKIPPED, no tessor binary (build first or set TESSOR)")
        return 1 if os.environ.get("CI") == "true" else 77
    classes = sample(a)
    if not classes:
        common.log("json_mutations: SKIPPED, no classes (the corpus is empty)")
        return 1 if os.environ.get("CI") == "true" else 77
    work = tempfile.mkdtemp(prefix="tessor-json-mutations-")
    try:
        items = []
        for f in classes:
            with open(f, "rb") as c:
                data = c.read()
            name = os.path.basename(f)
            items += [(name, label, v) for label, v in variants(data)]
        batches = []
        for k, chunk in enumerate(common.chunks(items, BATCH)):
            d = os.path.join(work, str(k))
            os.mkdir(d)
            batches.append((a.tessor, d, chunk))
        stats, problems = collections.Counter(), []
        with Pool(a.jobs) as pool:
            for s, q in pool.imap_unordered(check_batch, batches):
                stats.update(s)
                problems.extend(q)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("== JSON lines of damaged classes: every prefix and one-byte change of %d classes" % len(classes))
    for k in ("variants", "failed", "objects", "rebuilt-equal"):
        print("  %-28s %8d" % (k, stats.get(k, 0)))
    for where, what in problems[:a.show]:
        print("  %s: %s" % (where, what))
    if problems:
        print("  %d problems" % len(problems))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
