#!/usr/bin/env python3
"""Archives as the JVM reads them: tessor -m against java.util.zip.ZipFile.

The oracle is tests/oracle/ZipOracle (its source beside it): for every class name it writes the
bytes that the JVM's own zip reader gives, as a class loader asks for them (getEntry finds
"NAME", else "NAME/"). Two parts:

  shapes  made-up archives (concatenated jars, end records in the comment, a launcher script
          with and without adjusted offsets, equal names in both orders, a class under a
          directory name, a wrong CRC, local headers that differ, two central directories,
          Zip64 records that disagree, the longest comment). For every class name,
          `tessor -m 'A!/NAME'` lists exactly the oracle's bytes (or says the entry or the
          archive cannot be read where the JVM cannot), `tessor -m -d` writes that listing,
          and `tessor -m A` gives the shape's warning lines, no more.
  corpus  every jar under /usr/share/java: `tessor -m JAR` lists what `tessor -m DIR` lists
          for the classes the oracle wrote out, with no warning line.

Usage: jvm_archives.py [--tessor PATH] [--jobs N] [--part shapes|corpus|all]
Exit status: 0 when all agree, 1 otherwise, 77 when skipped (no java).
"""
import argparse
import glob
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common  # noqa: E402

ORACLE = os.path.join(common.REPO, "tests", "oracle")
CLASSES = os.path.join(common.REPO, "tests", "fixtures", "classes")


def java_cmd():
    java = shutil.which("java")
    return [java, "-XX:+UseSerialGC", "-XX:TieredStopAtLevel=1", "-cp", ORACLE, "ZipOracle"] if java else None


# --- writing archives record by record -------------------------------------------------------

class Member:
    """One entry: its bytes and how its two headers describe them."""

    def __init__(self, name, data, deflate=False, descriptor=False):
        self.name = name.encode() if isinstance(name, str) else name
        self.data = data
        self.method = 8 if deflate else 0
        self.packed = zlib.compress(data)[2:-4] if deflate else data
        self.crc = zlib.crc32(data)
        self.flags = 8 if descriptor else 0
        # What the local header says, where a shape makes it differ.
        self.local_name = self.name
        self.local_method = self.method
        self.local_flags = self.flags
        self.local_crc = 0 if descriptor else self.crc
        self.local_sizes = (0, 0) if descriptor else (len(self.packed), len(data))
        self.local_extra = b""
        self.central_crc = self.crc

    def local(self):
        return struct.pack("<IHHHIIIIHH", 0x04034B50, 20, self.local_flags, self.local_method, 0, self.local_crc,
                           self.local_sizes[0], self.local_sizes[1], len(self.local_name),
                           len(self.local_extra)) + self.local_name + self.local_extra

    def descriptor(self):
        return struct.pack("<IIII", 0x08074B50, self.crc, len(self.packed), len(self.data)) if self.flags & 8 else b""

    def central(self, offset):
        return struct.pack("<IHHHHIIIIHHHHHII", 0x02014B50, 20, 20, self.flags, self.method, 0, self.central_crc,
                           len(self.packed), len(self.data), len(self.name), 0, 0, 0, 0, 0, offset) + self.name


def end_record(records, size, offset, comment=b"", comment_length=None):
    n = len(comment) if comment_length is None else comment_length
    return struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, records, records, size, offset, n) + comment


def parts(members, start=0):
    """The local records and data, and the central directory, of members whose first local
    header stands at start (offsets in the directory count from there)."""
    body, directory = b"", b""
    for m in members:
        directory += m.central(len(body) + start)
        body += m.local() + m.packed + m.descriptor()
    return body, directory


def jar(members, prefix=b"", adjusted=False, comment=b""):
    """An archive after prefix; with adjusted, its offsets count from the start of the file."""
    start = len(prefix) if adjusted else 0
    body, directory = parts(members, start)
    return prefix + body + directory + end_record(len(members), len(directory), len(body) + start, comment)


def zip64(members, records64=None, records=None):
    """An archive with Zip64 end record and locator; the two entry counts as given."""
    body, directory = parts(members)
    n = len(members)
    record64_at = len(body) + len(directory)
    z64 = struct.pack("<IQHHIIQQQQ", 0x06064B50, 44, 45, 45, 0, 0, n if records64 is None else records64,
                      n if records64 is None else records64, len(directory), len(body))
    locator = struct.pack("<IIQI", 0x07064B50, 0, record64_at, 1)
    plain = n if records is None else records
    return body + directory + z64 + locator + end_record(plain, len(directory), len(body))


# --- the shapes ----------------------------------------------------------------------------

def shapes():
    """(label, archive bytes, class names to ask for, expected stderr of `tessor -m a.jar`)."""
    def cls(name):
        with open(os.path.join(CLASSES, name + ".class"), "rb") as f:
            return f.read()
    v1, v2, other = cls("Flow"), cls("Arrays"), cls("Constants")
    main = "p/Main.class"
    out = []

    def add(label, data, names, warnings=(), errors=""):
        out.append((label, data, names, "".join('Warning: %s "a.jar!/%s"\n' % w for w in warnings) + errors))

    old, new = jar([Member(main, v1), Member("p/Old.class", other)]), jar([Member(main, v2, deflate=True)])
    add("concatenated jars", old + new, [main, "p/Old.class"])
    # The comment ends in an end record whose own comment fits: it is the one the JVM takes.
    first_body, first_directory = parts([Member(main, v1)])
    second_body, second_directory = parts([Member(main, v2)], start=len(first_body))
    at = len(first_body) + len(second_body) + len(second_directory) + 22
    fake = end_record(1, len(first_directory), at)  # its directory: the old one, in the comment
    add("fake end record in the comment", first_body + second_body + second_directory +
        end_record(1, len(second_directory), len(first_body), first_directory + fake), [main])
    # The comment ends in what looks like an end record, with a length that does not fit.
    add("end record in the comment, length too long", jar([Member(main, v2)], comment=b"x" + end_record(1, 99, 7, b"", 5)), [main])
    add("longest comment", jar([Member(main, v2)], comment=b"c" * 65535), [main])
    script = b"#!/bin/sh\nexec java -jar \"$0\" \"$@\"\n" + b"#" * 300 + b"\n"
    add("launcher script", jar([Member(main, v1), Member("q/B.class", v2, deflate=True)], prefix=script), [main, "q/B.class"])
    add("launcher script, adjusted offsets",
        jar([Member(main, v1), Member("q/B.class", v2, deflate=True)], prefix=script, adjusted=True), [main, "q/B.class"])
    add("equal names", jar([Member(main, v1), Member(main, v2)]), [main], [("Shadowed entry", main)])
    add("equal names, other order", jar([Member(main, v2, deflate=True), Member(main, v1)]), [main], [("Shadowed entry", main)])
    add("class under a directory name", jar([Member("p/A.class/", v1), Member(main, v2)]), ["p/A.class", main],
        [("Class stored under a directory name", "p/A.class/")])
    for label, members in (("exact name first", [Member("p/A.class", v2), Member("p/A.class/", v1)]),
                           ("directory name first", [Member("p/A.class/", v1), Member("p/A.class", v2)])):
        add("class and directory name, " + label, jar(members), ["p/A.class"],
            [("Class stored under a directory name", "p/A.class/"), ("Shadowed entry", "p/A.class/")])
    wrong = Member(main, v1)
    wrong.central_crc = wrong.local_crc = wrong.crc ^ 0x10
    add("wrong CRC", jar([wrong, Member("q/B.class", v2)]), [main, "q/B.class"], [("CRC mismatch", main)])

    def differing(change):
        m = Member(main, v1, deflate=True)
        change(m)
        return jar([Member("a/A.class", other), m])
    add("local name differs", differing(lambda m: setattr(m, "local_name", b"p/Mxin.class")), [main],
        [("Local header differs", main)])
    add("local name longer", differing(lambda m: setattr(m, "local_name", b"p/Main.class.old")), [main],
        [("Local header differs", main)])
    add("local method differs", differing(lambda m: setattr(m, "local_method", 0)), [main], [("Local header differs", main)])
    add("local sizes differ", differing(lambda m: setattr(m, "local_sizes", (5, 7))), [main], [("Local header differs", main)])
    add("local extra field", differing(lambda m: setattr(m, "local_extra", b"\xfe\xca\x04\x00abcd")), [main])
    add("data descriptor", jar([Member(main, v1, deflate=True, descriptor=True), Member("q/B.class", v2, descriptor=True)]),
        [main, "q/B.class"])

    # Two central directories: the end record's offset field names the old one, and the
    # directory that ends where the end record begins is the new one, its offsets counted from
    # where the archive begins by that reckoning.
    a, b = Member("a/A.class", other), Member(main, v2)
    body = a.local() + a.packed
    b_at = len(body)
    body += b.local() + b.packed
    old_directory = a.central(0)
    shift = len(old_directory)  # where the archive begins by that reckoning
    # The new directory's offsets count from there: b's header is reached, a/Gone's is not.
    new_directory = Member("a/Gone.class", other).central(0) + b.central(b_at - shift)
    add("two central directories", body + old_directory + new_directory +
        end_record(2, len(new_directory), len(body)), [main, "a/A.class", "a/Gone.class"],
        errors='Error: Damaged entry "a.jar!/a/Gone.class"\n')
    body2, directory2 = parts([Member(main, v1), Member("q/B.class", v2)])
    stale = Member(main, v2).central(0)
    add("stale directory before the real one", body2 + stale + directory2 +
        end_record(2, len(directory2), len(body2) + len(stale)), [main, "q/B.class"])

    members = [Member(main, v1), Member("q/B.class", v2)]
    add("zip64", zip64(members), [main, "q/B.class"])
    add("zip64 count differs, directory as the end record", zip64(members, records64=5), [main, "q/B.class"])
    add("zip64 count differs, directory as the zip64 record", zip64(members, records=1), [main, "q/B.class"])
    return out


def listing(tessor, path, cwd):
    return common.run([tessor, "-m", path], cwd=cwd)


def check_shape(tessor, java, shape):
    label, data, names, warnings = shape
    work = tempfile.mkdtemp(prefix="tessor-jvm-")
    problems = []
    try:
        with open(os.path.join(work, "a.jar"), "wb") as f:
            f.write(data)
        os.mkdir(os.path.join(work, "jvm"))
        r = subprocess.run(java + ["names", "jvm", "a.jar"] + names, cwd=work, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, env=common.JAVA_ENV)
        lines = r.stdout.decode().splitlines()
        whole = listing(tessor, "a.jar", work)
        if lines and lines[0].startswith("open-error"):
            if whole.stderr != b'Error: Damaged archive "a.jar"\n' or whole.returncode != 2:
                problems.append("the JVM cannot open it (%s); tessor: %r" % (lines[0], whole.stderr))
            return label, problems
        if whole.stderr.decode() != warnings:
            problems.append("tessor -m a.jar: standard error %r, expected %r" % (whole.stderr.decode(), warnings))
        if len(lines) != len(names):
            return label, problems + ["oracle: %r %r" % (lines, r.stderr[-300:])]
        d = common.run([tessor, "-m", "-d", "out", "a.jar"], cwd=work)
        for k, name in enumerate(names):
            one = listing(tessor, "a.jar!/" + name, work)
            state = lines[k].split(" ", 1)[1]
            if state == "found":
                want = listing(tessor, "jvm/%d.class" % k, work).stdout
                if one.stdout != want or one.returncode != 0:
                    problems.append("%s: tessor lists other bytes than the JVM's" % name)
                written = os.path.join(work, "out", name[:-len(".class")] + ".txt")
                if not os.path.exists(written) or open(written, "rb").read() != want:
                    problems.append("%s: -d did not write the JVM's entry" % name)
            elif state == "missing":
                if one.returncode != 2 or b"Can't open file" not in one.stderr:
                    problems.append("%s: the JVM finds no entry; tessor: %r" % (name, one.stderr))
            else:
                if one.returncode != 2 or b"Error:" not in one.stderr:
                    problems.append("%s: the JVM cannot read it (%s); tessor: %r" % (name, state, one.stderr))
        if d.returncode != whole.returncode:
            problems.append("-d: exit status %d, without it %d" % (d.returncode, whole.returncode))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return label, problems


def run_shapes(tessor, java):
    bad = 0
    all_shapes = shapes()
    for shape in all_shapes:
        label, problems = check_shape(tessor, java, shape)
        if problems:
            bad += 1
            print("  %s: %s" % (label, "; ".join(problems)))
    print("jvm_archives: %d made-up archives against the JVM's reader, %d differing" % (len(all_shapes), bad))
    return bad == 0


def compare_jar(job):
    tessor, path, root = job
    a = common.run([tessor, "-m", path])
    b = common.run([tessor, "-m", root])
    problems = []
    if a.stdout != b.stdout:
        problems.append("standard output differs from the JVM's classes")
    if b"Warning:" in a.stderr:
        problems.append("warnings: %r" % a.stderr[:300])
    mapped = b.stderr.replace(('"%s/' % root).encode(), ('"%s!/' % path).encode())
    if a.stderr != mapped:
        problems.append("standard error differs")
    return path, problems


def run_corpus(tessor, java, jobs):
    from multiprocessing import Pool
    jars = sorted(p for p in glob.glob("/usr/share/java/*.jar") if not os.path.islink(p))
    if not jars:
        print("jvm_archives: no jars under /usr/share/java")
        return os.environ.get("CI") != "true"
    work = tempfile.mkdtemp(prefix="tessor-jvm-corpus-")
    try:
        r = subprocess.run(java + ["all", work] + jars, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           env=common.JAVA_ENV)
        lines = r.stdout.decode().splitlines()
        if len(lines) != len(jars):
            print("jvm_archives: the oracle failed: %r" % r.stderr[-500:])
            return False
        tasks, classes, unread = [], 0, []
        for k, line in enumerate(lines):
            what = line.split(" ", 1)[1]
            if what.startswith("open-error"):
                unread.append(jars[k])
                continue
            classes += int(what)
            root = os.path.join(work, str(k))
            os.makedirs(root, exist_ok=True)
            tasks.append((tessor, jars[k], root))
        with Pool(jobs) as pool:
            results = pool.map(compare_jar, tasks)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    bad = [(p, probs) for p, probs in results if probs]
    print("jvm_archives: %d jars, %d classes against the JVM's reader, %d differing%s" % (
        len(tasks), classes, len(bad), (", %d the JVM cannot open" % len(unread)) if unread else ""))
    for p, probs in bad[:20]:
        print("  %s: %s" % (p, "; ".join(probs)))
    return not bad


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tessor", default=common.find_tessor())
    ap.add_argument("--jobs", type=int, default=common.cores())
    ap.add_argument("--part", choices=["shapes", "corpus", "all"], default="all")
    ap.add_argument("--corpus", help="ignored (the interop runner passes it to every check)")
    args = ap.parse_args()
    java = java_cmd()
    if not args.tessor or not java:
        what = "no tessor binary" if not args.tessor else "no java"
        print("jvm_archives: %s, %s" % ("FAILED" if os.environ.get("CI") == "true" else "SKIPPED", what))
        return 1 if os.environ.get("CI") == "true" else 77
    tessor = os.path.abspath(args.tessor)
    ok = True
    if args.part in ("shapes", "all"):
        ok = run_shapes(tessor, java) and ok
    if args.part in ("corpus", "all"):
        ok = run_corpus(tessor, java, args.jobs) and ok
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
