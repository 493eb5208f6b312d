#!/usr/bin/env python3
"""Names in the assembler listing must read back as themselves.

For each row of ROWS (a kind of character, a representative text, and the places it goes in)
a small class file is written here, once with the text at the start of every chosen name,
once in the middle and once at the end (or, for whole-name rows, as the whole name). Each
class is listed by `tessor -o jasmin` and by `tessor -m -o jasmin`, the listings are assembled
by `jasmin`, and every name of the reassembled class is compared byte for byte with the
original: this class, super class, interface, field names and descriptors, method name and
descriptor, the getstatic / putfield / invokestatic references, the checkcast class, the ldc
class constant, the catch type, the throws class and the local variable's name and descriptor.

A listing passes when every name comes back the same. In the rows whose names no writing
takes back (marked not writable), a listing also passes when the assembler refuses it: such a
name must make assembling fail, never give another class. Where a writing exists, a refused
listing fails, and so does one the assembler hangs on (an open quote does that).

The findings behind the rows are in jasmin_names.md beside this file.

Environment: TESSOR (binary, default build/tessor of this tree), CI (when "true", a missing
tool fails the check instead of skipping it), KEEP=1 (keep the work directory).
Exit status: 0 every row passed, 1 a row failed, 77 skipped (jasmin or java missing).
"""
import concurrent.futures
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(REPO, "tests"))
from pytools import classfile, writer  # noqa: E402
HANG_SECONDS = 15   # far beyond the second a run of a few listings takes
# The assembler reads its source in the locale's character set: under a UTF-8 locale a raw
# non-ASCII character reads back, under the C locale it turns into U+FFFD. A listing must not
# depend on the reader's locale, so the assembler runs here under the C locale.
ASCII_ENV = dict(os.environ, LC_ALL="C", LANG="C")

# Every role a row can put its text in.
ALL = ("class", "super", "iface", "field", "method", "type", "catch", "cast", "ldc", "local")
NO_CLASS = tuple(r for r in ALL if r != "class")

# (label, text, roles, placements, writable). Placements: s(tart) m(iddle) e(nd) of a longer
# name, or a(lone) for the text as the whole name. A writable row has a writing the assembler
# reads back, so every listing must read back; in a row that is not, no writing of these names
# comes back, and a listing passes when it reads back or when the assembler refuses it.
ROWS = [
    ("plain letter", "q", ALL, "sme", True),
    ("digit, a number when first", "7", ALL, "sme", True),
    ("whole name like a number, ldc 5 is an int", "5",
     ("class", "field", "method", "cast", "ldc", "local"), "a", True),
    ("semicolon, a comment when first", ";", ALL, "sme", True),
    ("double quote, a string when first", '"', ALL, "sme", True),
    ("single quote", "'", ALL, "sme", True),
    ("backslash, an escape before u", "\\u0041", ALL, "sme", True),
    ("colon, a syntax error anywhere", ":", ALL, "sme", True),
    ("space, ends a word", " ", ALL, "sme", True),
    ("control character", "\x01", ALL, "sme", True),
    ("NUL, stored as C0 80", "\x00", NO_CLASS, "sme", True),
    ("two bytes, below U+0100", "\u00e9", ALL, "sme", True),
    ("two bytes, above U+00FF", "\u03a9", ALL, "sme", True),
    ("three bytes, the byte order mark", "\ufeff", ALL, "sme", True),
    ("past U+FFFF, a surrogate pair", "\U0001f600", ALL, "sme", True),
    ("lone surrogate", "\ud800", ALL, "sme", True),
    ("dot where the assembler keeps it", ".", ("cast", "ldc", "local"), "sme", True),
    ("dot in class and member names, turned into /", ".",
     ("class", "super", "iface", "catch", "type", "field", "method"), "sme", False),
    ("slash in member names, splits references", "/", ("field", "method"), "sme", False),
    ("open parenthesis in method and class names", "(", ("method", "class"), "sme", False),
    ("catch type named all, catches anything", "all", ("catch",), "a", False),
]

# the word each name carries when the row's text is not in it, and around which it is put; the
# two fields follow the role "field"
TAGS = {"class": "K{row}{p}", "super": "Sup", "iface": "Ifc", "sfield": "fls", "ifield": "fli",
        "method": "mth", "type": "Typ", "catch": "Exc", "cast": "Cst", "ldc": "Ldc", "local": "loc"}


def place(text, tag, p):
    if p == "s":
        return text + tag
    if p == "m":
        return tag[0] + text + tag[1:]
    if p == "e":
        return tag + text
    return text


# ---------------------------------------------------------------- class files

def class_file(n, source):
    """A class whose names are those of n (role -> name): two fields, one static method whose
    code reads, writes and calls them, casts, loads a class constant and catches."""
    p = writer.Pool()
    this = p.cls(n["class"])
    ldc = p.cls(n["ldc"])            # early, so that its index fits ldc's one byte
    ftype = "L%s;" % n["type"]
    mdesc = "(%sI)V" % ftype

    def ref(tag, owner, name, desc):
        p.name_and_type(name, desc)  # a reference's name and type before its class
        return p.ref(tag, owner, name, desc)

    op2 = lambda op, k: struct.pack(">BH", op, k)  # noqa: E731
    code = (op2(0xB2, ref(9, n["class"], n["sfield"], ftype))       # getstatic
            + b"\x57\x01" + op2(0xC0, p.cls(n["cast"])) + b"\x57"      # pop null checkcast pop
            + struct.pack(">BB", 0x12, ldc) + b"\x57"                   # ldc pop
            + b"\x2a\x01" + op2(0xB5, ref(9, n["class"], n["ifield"], ftype))   # putfield
            + b"\x2a\x1b" + op2(0xB8, ref(10, n["class"], n["method"], mdesc))  # invokestatic
            + b"\xb1\xbf")                                               # return; handler: athrow
    end = len(code) - 1
    catch = p.cls(n["catch"])
    lvt = writer.attribute(p, "LocalVariableTable",
                           struct.pack(">HHHHHH", 1, 0, len(code), p.utf8(n["local"]), p.utf8(ftype), 0))
    code_attr = writer.code_attribute(p, code, 3, 2, [(0, end, end, catch)], [lvt])
    fields = [writer.member(p, flags, n[role], ftype)
              for flags, role in ((0x0009, "sfield"), (0x0001, "ifield"))]
    method = writer.member(p, 0x0009, n["method"], mdesc,
                           [code_attr, writer.attribute(p, "Exceptions", struct.pack(">HH", 1, catch))])
    src = writer.attribute(p, "SourceFile", struct.pack(">H", p.utf8(source)))
    superc, iface = p.cls(n["super"]), p.cls(n["iface"])
    return writer.class_file(p, this, superc, fields, [method], [src], interfaces=[iface], version=(49, 0))


def names(data):
    """Every name of a class file, by where it stands: {place: bytes or list}, and the texts of
    its pool."""
    cf = classfile.ClassFile(data)
    pool = cf.pool

    def cname(k):
        return cf.text(pool[k][1]) if k else b"<any>"

    def ref(k):
        _, owner, nt = pool[k]
        return cname(owner), cf.text(pool[nt][1]), cf.text(pool[nt][2])

    got = {"this class": cname(cf.this_class), "super class": cname(cf.super_class),
           "interfaces": [cname(k) for k in cf.interfaces],
           "fields": [(cf.text(f.name_index), cf.text(f.descriptor_index)) for f in cf.fields]}
    methods, refs, casts, ldcs, catches, throws, lvt = [], [], [], [], [], [], []
    for m in cf.methods:
        methods.append((cf.text(m.name_index), cf.text(m.descriptor_index)))
        for a in m.attributes:
            if a.name == "Exceptions":
                throws += [cname(k) for k in classfile.u2_list(a)]
            if a.name != "Code" or a.code is None:
                continue
            code = a.code.code
            for q, op, _ in classfile.instructions(code):
                if op in (0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8):
                    refs.append((op,) + ref(struct.unpack_from(">H", code, q + 1)[0]))
                elif op == 0xC0:
                    casts.append(cname(struct.unpack_from(">H", code, q + 1)[0]))
                elif op in (0x12, 0x13):
                    k = code[q + 1] if op == 0x12 else struct.unpack_from(">H", code, q + 1)[0]
                    e = pool[k]
                    ldcs.append(cname(k) if e[0] == 7 else "a constant of tag %d" % e[0])
            catches += [cname(kind) for _start, _end, _handler, kind in a.code.handlers]
            for inner in a.code.attributes:
                if inner.name == "LocalVariableTable":
                    lvt += [(cf.text(ni), cf.text(di)) for _s, _n, ni, di, _i in classfile.local_variables(inner)]
    got.update({"methods": methods, "references": refs, "checkcast": casts, "ldc": ldcs,
                "catch": catches, "throws": throws, "local variables": lvt})
    return got, [e[1] for e in pool if e is not None and e[0] == 1]


def source_of(data):
    """The SourceFile text of a class file, or None."""
    texts = names(data)[1]
    m = re.search(rb"\b(r\d\d[smea]\.java)\b", b" ".join(t for t in texts if t.endswith(b".java")))
    return m.group(1).decode() if m else None


# ---------------------------------------------------------------- running

def jasmin_run(out, listings):
    """One jasmin run over listings (paths), its classes written under out. Returns
    ({path: (class bytes or None, why)} for the listings it finished, whether it hung)."""
    os.makedirs(out)
    try:
        r = subprocess.run(["jasmin", "-d", out] + listings, stdout=subprocess.PIPE, env=ASCII_ENV,
                           stderr=subprocess.STDOUT, timeout=HANG_SECONDS)
        text, hung = r.stdout.decode("utf-8", "replace"), False
    except subprocess.TimeoutExpired as e:
        text, hung = (e.stdout or b"").decode("utf-8", "replace"), True
    errors = {}
    for line in text.splitlines():
        m = re.search(r"\b(r\d\d[smea])\.j\b.*(rror|xception)", line)
        if m:
            errors.setdefault(m.group(1), []).append(line.split("/")[-1].strip())
    made = {}
    for d, _, files in os.walk(out):
        for f in files:
            with open(os.path.join(d, f), "rb") as fh:
                data = fh.read()
            try:
                src = source_of(data)
            except (ValueError, struct.error, IndexError, TypeError):
                src = None
            if src:
                made[src[:-len(".java")]] = data
    results = {}
    for path in listings:
        stem = os.path.basename(path)[:-len(".j")]
        if stem in errors:
            first = errors[stem][0]
            results[path] = (None, "refused: " + (first if len(first) < 90 else first[:87] + "..."))
        elif stem in made:
            results[path] = (made[stem], "")
        elif not hung:
            results[path] = (None, "no class written and no error given")
    return results, hung


def assemble(work, listings):
    """Assemble listings in one jasmin run; if it hangs (an open quote does that), each
    listing it had not finished is run alone, side by side, and a run that hangs again names
    its listing. Returns {path: (class bytes or None, why)}."""
    if not listings:
        return {}
    results, hung = jasmin_run(os.path.join(work, "all"), listings)
    if hung:
        rest = [p for p in listings if p not in results]
        with concurrent.futures.ThreadPoolExecutor(len(rest)) as pool:
            alone = pool.map(lambda k: jasmin_run(os.path.join(work, "alone%d" % k), [rest[k]]),
                             range(len(rest)))
            for path, (got, hung_alone) in zip(rest, alone):
                results.update(got)
                if hung_alone:
                    results[path] = (None, "HUNG: the assembler did not finish it")
    return results


def compare(want, got):
    """What differs between two name dicts, as short texts."""
    out = []
    for key in want:
        w, g = want[key], got.get(key)
        if w != g:
            if isinstance(w, list) and isinstance(g, list) and len(w) == len(g):
                w, g = next((a, b) for a, b in zip(w, g) if a != b)
            out.append("%s %r came back as %r" % (key, w, g))
    return out


def run_row(tessor, work, row_no, row):
    label, text, roles, placements, writable = row
    rdir = os.path.join(work, "r%02d" % row_no)
    os.makedirs(rdir)
    originals, listings = {}, {"": [], "-m": []}
    problems = []
    for p in placements:
        n = {}
        for key, tag in TAGS.items():
            tag = tag.format(row=row_no, p=p)
            role = "field" if key.endswith("field") else key
            n[key] = place(text, tag, p) if role in roles else tag
        stem = "r%02d%s" % (row_no, p)
        data = class_file(n, stem + ".java")
        path = os.path.join(rdir, stem + ".class")
        with open(path, "wb") as f:
            f.write(data)
        originals[stem] = names(data)[0]
        for mode in listings:
            args = [tessor] + ([mode] if mode else []) + ["-o", "jasmin", path]
            r = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            if r.returncode != 0:
                problems.append("%s %s: tessor failed: %s"
                                % (mode or "plain", p, r.stderr.decode("utf-8", "replace")[:100]))
                continue
            mdir = os.path.join(rdir, "m" if mode else "p")
            os.makedirs(mdir, exist_ok=True)
            jpath = os.path.join(mdir, stem + ".j")
            with open(jpath, "wb") as f:
                f.write(r.stdout)
            listings[mode].append(jpath)
    same = refused = 0
    with concurrent.futures.ThreadPoolExecutor(2) as pool:
        runs = list(pool.map(
            lambda mode: (mode, assemble(os.path.join(rdir, "asm" + mode), listings[mode])),
            listings))
    for mode, assembled in runs:
        for path in listings[mode]:
            data, why = assembled[path]
            stem = os.path.basename(path)[:-2]
            where = "%s %s" % ("-m" if mode else "plain", {"s": "start", "m": "middle", "e": "end",
                                                           "a": "whole"}[stem[-1]])
            if data is None:
                if why.startswith("refused") and not writable:
                    refused += 1
                else:
                    problems.append("%s: %s" % (where, why))
                continue
            diffs = compare(originals[stem], names(data)[0])
            if diffs:
                more = " (and %d more places)" % (len(diffs) - 1) if len(diffs) > 1 else ""
                problems.append("%s: %s%s" % (where, diffs[0], more))
            else:
                same += 1
    return label, text, problems, same, refused, 2 * len(placements)


def tool_missing():
    for tool in ("jasmin", "java"):
        if shutil.which(tool) is None:
            return tool
    return None


def main():
    tessor = os.environ.get("TESSOR") or os.path.join(REPO, "build", "tessor")
    missing = tool_missing()
    if missing is None and not os.access(tessor, os.X_OK):
        missing = ("the tessor binary %s (cmake -S . -B build -DTESSOR_TESTS=OFF && "
                   "cmake --build build)" % tessor)
    if missing:
        if os.environ.get("CI") == "true":
            print("jasmin_names: FAILED, %s not found" % missing)
            return 1
        print("jasmin_names: SKIPPED, %s not found" % missing)
        return 77
    work = tempfile.mkdtemp(prefix="tessor-names-")
    try:
        jobs = max(2, len(os.sched_getaffinity(0)))
        with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
            results = list(pool.map(lambda a: run_row(tessor, work, *a), enumerate(ROWS)))
    finally:
        if os.environ.get("KEEP") != "1":
            shutil.rmtree(work, ignore_errors=True)
        else:
            print("kept", work)
    passed = failed = 0
    for label, text, problems, same, refused, total in results:
        shown = "".join(c if 0x20 < ord(c) < 0x7F else "U+%04X" % ord(c) for c in text)
        if problems:
            failed += 1
            print("FAIL [%s] %s: %d of %d listings wrong: %s" % (shown, label, len(problems), total,
                                                               " || ".join(problems)))
        else:
            passed += 1
            print("PASS [%s] %s (%d read back, %d refused)" % (shown, label, same, refused))
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
