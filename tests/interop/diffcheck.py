#!/usr/bin/env python3
"""Differential check of Tessor's default listing against `javap -c -p -l`.

For every method with code in every readable class of the corpus, compares
instruction offsets, mnemonics, operands (pool indexes and the kind and value
of the constant named, local indexes, immediates, branch and switch targets),
the exception table, the line number table and the local variable table.
Every class of the newer kind must give exactly one line
"Error: Undefined constant in constant pool" on standard error and nothing
on standard output.

Usage: diffcheck.py [--corpus DIR] [--tessor PATH] [--jobs N] [--batch N]
                    [--limit N] [--show N] [FILE.class ...]
Exit status: 0 when everything agrees, 1 on any mismatch (or, under CI=true, a missing javap), 77 when skipped.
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
from pytools import javap  # noqa: E402

NEWER_ERROR = "Error: Undefined constant in constant pool\n"

RENAME = {"invokespecial": "invokenonvirtual", "i2b": "int2byte",
          "i2c": "int2char", "i2s": "int2short"}
WIDE_FORMS = {"iload_w", "lload_w", "fload_w", "dload_w", "aload_w", "istore_w",
              "lstore_w", "fstore_w", "dstore_w", "astore_w", "iinc_w", "ret_w"}
CP_OPS = {"ldc", "ldc_w", "ldc2_w", "getstatic", "putstatic", "getfield", "putfield",
          "invokevirtual", "invokenonvirtual", "invokestatic", "new", "anewarray",
          "checkcast", "instanceof"}
LOCAL_OPS = {"iload", "lload", "fload", "dload", "aload", "istore", "lstore",
             "fstore", "dstore", "astore"}
BRANCH_OPS = {"ifeq", "ifne", "iflt", "ifge", "ifgt", "ifle", "if_icmpeq", "if_icmpne",
              "if_icmplt", "if_icmpge", "if_icmpgt", "if_icmple", "if_acmpeq",
              "if_acmpne", "goto", "jsr", "ifnull", "ifnonnull", "goto_w", "jsr_w"}
KIND = {"Method": "Method", "Field": "Field", "InterfaceMethod": "InterfaceMethod",
        "class": "Class", "String": "String", "int": "Int", "long": "Long",
        "float": "Float", "double": "Double"}


class Code:
    def __init__(self, header):
        self.header = header
        self.insns = []   # (offset, mnemonic, operands tuple, constant text or None)
        self.exc = []
        self.lines = []
        self.lvt = []


# ---------------------------------------------------------------- javap side

def _member_text(cls_text):
    """javap comment of a member reference -> (class or None, name, descriptor)."""
    m = re.match(r'^(?:(".*?"|[^.":]+(?:/[^.":]+)*)\.)?("[^"]*"|[^:]+):(.*)$', cls_text)
    if not m:
        return None
    cls, name, desc = m.group(1), m.group(2), m.group(3)
    if cls and cls.startswith('"'):
        cls = cls[1:-1]
    if name.startswith('"'):
        name = name[1:-1]
    return cls, name, desc


def javap_constant(kind, rest):
    """The expected text of showConstant for a javap comment, or None when
    it cannot be derived safely."""
    rest = rest.strip()
    if any(ord(c) > 126 for c in rest) or "\\" in rest:
        return None
    if kind in ("Method", "Field", "InterfaceMethod"):
        mt = _member_text(rest)
        if not mt:
            return None
        cls, name, desc = mt
        if desc.startswith("("):
            nt = "%s(%s):%s" % (common.show_utf8(name), common.desc_args(desc),
                                common.desc_noargs(desc))
        else:
            nt = "%s:%s" % (common.show_utf8(name), common.desc_noargs(desc))
        return (None if cls is None else common.show_class(cls), nt)
    if kind == "class":
        if rest.startswith('"'):
            rest = rest[1:-1]
        return common.show_class(rest)
    if kind in ("int", "long"):
        return str(int(rest.rstrip("lL")))
    if kind == "float":
        return common.float_bits_g(rest, True)
    if kind == "double":
        return common.float_bits_g(rest, False)
    return None  # String texts: javap's escapes differ from Tessor's


def javap_insn(ins):
    """One instruction of javap's: (offset, mnemonic, operands, constant) as the comparison takes
    it, two of them for a wide form (wide, then the instruction one byte on)."""
    if ins.offset is None:
        return [(-1, "?javap:" + ins.line, (), None)]
    off, mn, rest, comment = ins.offset, ins.mnemonic, ins.operands, ins.comment
    if ins.cases is not None:
        dflt = next((t for k, t in ins.cases if k == "default"), None)
        cases = [(int(k), t) for k, t in ins.cases if k != "default"]
        head = re.findall(r"-?\d+", comment or "")
        if mn == "tableswitch":
            ops = (int(head[0]), int(head[1]), dflt, tuple(t for _k, t in cases))
        else:
            ops = (int(head[0]), dflt, tuple(cases))
        return [(off, mn, ops, None)]
    out = []
    const = None
    if mn in WIDE_FORMS:
        out.append((off, "wide", (), None))
        off += 1
        mn = mn[:-2]
    mn = RENAME.get(mn, mn)
    if mn in CP_OPS or mn in ("invokeinterface", "multianewarray"):
        if comment:
            parts = comment.split(None, 1)
            kind = parts[0]
            const = (KIND.get(kind, "?" + kind), javap_constant(kind, parts[1] if len(parts) > 1 else ""))
        ops = tuple(int(x) for x in re.findall(r"\d+", rest))
    elif mn == "newarray":
        ops = (rest.strip(),)
    else:
        ops = tuple(int(x) for x in re.findall(r"-?\d+", rest))
    return out + [(off, mn, ops, const)]


def parse_javap(text):
    """Concatenated javap -c -p -l output -> per class, a Code for each member that has code."""
    classes = []
    for jc in javap.parse(text):
        if not jc.closed:
            continue
        codes = []
        for m in jc.members:
            if m.code is None:
                continue
            code = Code(m.decl)
            for ins in m.code.insns:
                code.insns += javap_insn(ins)
            for p in m.code.exceptions:
                typ = p[3] if len(p) > 3 else ""
                if typ.startswith("Class "):
                    typ = "Class " + common.show_class(typ[6:].strip())
                code.exc.append((int(p[0]), int(p[1]), int(p[2]), typ))
            code.lines = [(pc, line) for line, pc in m.code.line_numbers]
            for p in m.code.local_variables:
                if len(p) == 5:
                    if all(32 <= ord(c) < 127 for c in p[3] + p[4]):
                        nm = common.show_utf8(p[3])
                    else:
                        nm = None
                    code.lvt.append((int(p[0]), int(p[1]), int(p[2]), nm, common.desc_noargs(p[4])))
            codes.append(code)
        classes.append(codes)
    return classes


# ---------------------------------------------------------------- Tessor side

T_INSN = re.compile(r"^ *(\d+) (\S+)(.*)$")
T_ROW = re.compile(r"^ +(-?\d+): (\d+)$")


def parse_tessor_class(text):
    codes = []
    code = None
    section = None
    pending_switch = None
    header = None
    in_methods = False
    for ln in text.split("\n"):
        if ln.startswith("Method "):
            header = ln
            in_methods = True
            code = None
            section = None
            continue
        if not in_methods:
            continue
        if ln.startswith(">> max_stack="):
            code = Code(header)
            codes.append(code)
            section = "code"
            continue
        if code is None:
            continue
        if ln == "Exception table:":
            section = "exc"
            continue
        if ln == "Line number table:":
            section = "lnt"
            continue
        if ln == "Local variable table:":
            section = "lvt"
            continue
        if ln.startswith("   from   to") or ln.startswith("    pc   line") or \
                ln.startswith("  start length"):
            continue
        if not ln or ln == "}":
            continue
        if section == "code":
            mr = T_ROW.match(ln)
            if mr and pending_switch is not None:
                pending_switch.append((int(mr.group(1)), int(mr.group(2))))
                continue
            m = T_INSN.match(ln)
            if not m:
                code.insns.append((-1, "?tessor:" + ln, (), None))
                continue
            off, mn, rest = int(m.group(1)), m.group(2), m.group(3)
            pending_switch = None
            const = None
            if mn == "tableswitch":
                mm = re.match(r" (-?\d+) to (-?\d+): default=(\d+)$", rest)
                rows = []
                pending_switch = rows
                code.insns.append([off, mn, mm and (int(mm.group(1)), int(mm.group(2)),
                                                    int(mm.group(3))), rows])
                continue
            if mn == "lookupswitch":
                mm = re.match(r" (-?\d+) items: default=(\d+)$", rest)
                rows = []
                pending_switch = rows
                code.insns.append([off, mn, mm and (int(mm.group(1)), int(mm.group(2))), rows])
                continue
            if mn == "invokeinterface":
                mm = re.match(r"^ \((\d+) args?\) #(\d+) <(\w+)(?: (.*))?> reserved val: \\x([0-9A-F]{2})$",
                              rest)
                # With -m: the count after the constant, the fourth byte only when it is not zero.
                today = re.match(r"^ #(\d+) <(\w+)(?: (.*))?> count (\d+)(?: reserved val: \\x([0-9A-F]{2}))?$",
                                 rest)
                if mm and (mm.group(1) == "1") == rest.startswith(" (1 arg)"):
                    ops = (int(mm.group(2)), int(mm.group(1)))
                    const = (mm.group(3), mm.group(4) or "")
                    if mm.group(5) != "00":
                        ops += ("reserved " + mm.group(5),)
                elif today and today.group(5) != "00":
                    ops = (int(today.group(1)), int(today.group(4)))
                    const = (today.group(2), today.group(3) or "")
                    if today.group(5) is not None:
                        ops += ("reserved " + today.group(5),)
                else:
                    ops = ("?" + rest,)
            elif mn in CP_OPS or mn == "multianewarray":
                mm = re.match(r"^(.*?)<(\w+)(?: (.*))?>$", rest)
                if mm:
                    nums = re.findall(r"\d+", mm.group(1))
                    ops = tuple(int(x) for x in nums)
                    const = (mm.group(2), mm.group(3) or "")
                else:
                    ops = ("?" + rest,)
            elif mn == "newarray":
                ops = (rest.strip(),)
            else:
                ops = tuple(int(x) for x in re.findall(r"-?\d+", rest))
            code.insns.append((off, mn, ops, const))
        elif section == "exc":
            m = re.match(r"^ +(\d+) +(\d+) +(\d+)   (.*)$", ln)
            if m:
                t = m.group(4)
                if t.startswith("<Class ") and t.endswith(">"):
                    t = "Class " + t[7:-1]
                code.exc.append((int(m.group(1)), int(m.group(2)), int(m.group(3)), t))
            elif ln.strip():
                code.exc.append(("?", ln))
        elif section == "lnt":
            m = re.match(r"^ +(\d+)  +(\d+)$", ln)
            if m:
                code.lines.append((int(m.group(1)), int(m.group(2))))
        elif section == "lvt":
            m = re.match(r"^ +(\d+)  +(\d+)  +(\d+)  (.*)$", ln)
            if m:
                nm, _, ty = m.group(4).partition(":")
                code.lvt.append((int(m.group(1)), int(m.group(2)), int(m.group(3)), nm, ty))
    return codes


def code_iter(codes):
    for c in codes:
        fixed = []
        for ins in c.insns:
            if isinstance(ins, list):
                off, mn, head, rows = ins
                if head is None:
                    fixed.append((off, mn, ("?header",), None))
                elif mn == "tableswitch":
                    fixed.append((off, mn, (head[0], head[1], head[2],
                                            tuple(t for _k, t in rows)), rows))
                else:
                    fixed.append((off, mn, (head[0], head[1], tuple(rows)), None))
            else:
                fixed.append(ins)
        c.insns = fixed
        yield c


# ---------------------------------------------------------------- comparison

def compare_code(jc, tc, note, stats):
    stats["methods"] += 1
    jins = jc.insns
    tins = tc.insns
    n = max(len(jins), len(tins))
    for k in range(n):
        if k >= len(jins) or k >= len(tins):
            note("instruction-count", "%s: javap %d, tessor %d instructions"
                 % (tc.header, len(jins), len(tins)))
            return
        jo, jm, jops, jconst = jins[k]
        to, tm, tops, tconst = tins[k]
        stats["instructions"] += 1
        if jo != to:
            note("offset", "%s: #%d javap %d %s, tessor %d %s" % (tc.header, k, jo, jm, to, tm))
            return
        if jm != tm:
            note("mnemonic", "%s @%d: javap %s, tessor %s" % (tc.header, jo, jm, tm))
            continue
        if jm == "tableswitch":
            if jops != tops:
                note("switch", "%s @%d: javap %s, tessor %s" % (tc.header, jo, jops, tops))
            elif tconst is not None and [r[0] for r in tconst] != \
                    list(range(jops[0], jops[1] + 1)):
                note("switch", "%s @%d: row keys %s" % (tc.header, jo, [r[0] for r in tconst]))
            continue
        if jm == "lookupswitch":
            if jops != tops:
                note("switch", "%s @%d: javap %s, tessor %s" % (tc.header, jo, jops, tops))
            continue
        if jops != tops:
            kind = "target" if jm in BRANCH_OPS else "operand"
            note(kind, "%s @%d %s: javap %s, tessor %s" % (tc.header, jo, jm, jops, tops))
            continue
        if jconst is not None or tconst is not None:
            if jconst is None or tconst is None:
                note("constant", "%s @%d %s: javap %s, tessor %s"
                     % (tc.header, jo, jm, jconst, tconst))
                continue
            jk, jt = jconst
            tk, tt = tconst
            if jk != tk:
                note("constant-kind", "%s @%d %s: javap %s, tessor %s" % (tc.header, jo, jm, jk, tk))
                continue
            if jt is None:
                continue
            stats["constants"] += 1
            if isinstance(jt, tuple):
                cls, nt = jt
                ok = tt.endswith("." + nt) and (cls is None or tt == cls + "." + nt)
            elif jk in ("Float", "Double"):
                ok = common.same_number(jt, tt, jk == "Float")
            else:
                ok = tt == jt
            if not ok:
                note("constant", "%s @%d %s: expected %s, tessor %s" % (tc.header, jo, jm, jt, tt))
    if jc.exc != tc.exc:
        note("exception-table", "%s: javap %s, tessor %s" % (tc.header, jc.exc, tc.exc))
    stats["exception-rows"] += len(jc.exc)
    if jc.lines != tc.lines:
        note("line-table", "%s: javap %s, tessor %s" % (tc.header, jc.lines[:6], tc.lines[:6]))
    stats["line-entries"] += len(jc.lines)
    jl = [(a, b, c, d if d is not None else "", e) for a, b, c, d, e in jc.lvt]
    tl = [(a, b, c, d if jc.lvt[i][3] is not None else "", e) if i < len(jc.lvt) else (a, b, c, d, e)
          for i, (a, b, c, d, e) in enumerate(tc.lvt)]
    if jl != tl:
        note("local-table", "%s: javap %s, tessor %s" % (tc.header, jl[:4], tl[:4]))
    stats["local-entries"] += len(jc.lvt)


def mismatch_notes(stats, problems):
    """note_for(path): the note(kind, text) that counts a mismatch of kind for path."""
    def note_for(path):
        def note(kind, text):
            stats["mismatch:" + kind] += 1
            problems.append((kind, path, text))
        return note
    return note_for


def in_halves(check, tessor, files):
    """check run on each half of a batch, its counts and problems joined: a batch that javap
    or tessor fails as a whole is narrowed down to the files that fail."""
    half = len(files) // 2
    s1, p1 = check((tessor, files[:half]))
    s2, p2 = check((tessor, files[half:]))
    return s1 + s2, p1 + p2


def tessor_listings(command, files, stats, problems, modern=False):
    """Runs command (tessor and its options) on files: the output text, and the listings one
    per file, or None when there are not as many (a mismatch noted). Every file must end its
    listing with the one line end on standard error (with -m, modern: nothing), and the run
    with status 0."""
    t = common.run(command + files)
    tout = t.stdout.decode("ascii", "replace")
    terr = t.stderr.decode("ascii", "replace")
    if t.returncode != 0 or terr != ("" if modern else "\n" * len(files)):
        stats["mismatch:stderr"] += 1
        problems.append(("stderr", files[0] + " (batch)", "status %d, stderr %r"
                         % (t.returncode, terr[:300])))
    tparts = common.split_listings(tout)
    if len(tparts) != len(files):
        stats["mismatch:class-count"] += 1
        problems.append(("class-count", files[0] + " (batch)",
                         "%d listings for %d files" % (len(tparts), len(files))))
        return tout, None
    return tout, tparts


def check_batch(args):
    tessor, files = args
    stats = collections.Counter()
    problems = []
    note_for = mismatch_notes(stats, problems)
    j = common.run(["javap"] + common.JAVAP_FLAGS + ["-c", "-p", "-l"] + files)
    jclasses = parse_javap(j.stdout.decode("utf-8", "replace"))
    if len(jclasses) != len(files) or j.returncode != 0:
        if len(files) == 1:
            stats["javap-failed"] += 1
            problems.append(("javap-failed", files[0], j.stderr.decode("utf-8", "replace")[:200]))
            return stats, problems
        return in_halves(check_batch, tessor, files)
    tout, tparts = tessor_listings([tessor], files, stats, problems)
    if any(ord(c) > 127 for c in tout):
        stats["mismatch:non-ascii-output"] += 1
    if tparts is None:
        return stats, problems
    for path, jcodes, ttext in zip(files, jclasses, tparts):
        stats["classes"] += 1
        note = note_for(path)
        tcodes = list(code_iter(parse_tessor_class(ttext)))
        if len(jcodes) != len(tcodes):
            note("method-count", "javap %d methods with code, tessor %d" % (len(jcodes), len(tcodes)))
            continue
        for jc, tc in zip(jcodes, tcodes):
            compare_code(jc, tc, note, stats)
    return stats, problems


def check_newer(args):
    tessor, files = args
    stats = collections.Counter()
    problems = []
    t = common.run([tessor] + files)
    err = t.stderr.decode("ascii", "replace")
    if t.stdout or t.returncode != 0 or err != NEWER_ERROR * len(files):
        if len(files) > 1:
            return in_halves(check_newer, tessor, files)
        stats["mismatch:newer-error"] += 1
        problems.append(("newer-error", files[0], "status %d, stdout %d bytes, stderr %r"
                         % (t.returncode, len(t.stdout), err[:200])))
    return stats, problems


def main():
    a = common.javap_check_arguments("diffcheck", 150)
    if isinstance(a, int):
        return a
    if a.files:
        readable, newer = a.files, []
    else:
        readable, newer = corpus.readable_files(a.corpus), corpus.newer_files(a.corpus)
    if a.limit:
        readable, newer = readable[:a.limit], newer[:a.limit]
    jobs = [(a.tessor, b) for b in common.chunks(readable, a.batch)]
    njobs = [(a.tessor, b) for b in common.chunks(newer, 400)]
    stats = collections.Counter()
    problems = []
    with Pool(a.jobs) as pool:
        for s, p in pool.imap_unordered(check_batch, jobs):
            stats.update(s)
            problems.extend(p)
        for s, p in pool.imap_unordered(check_newer, njobs):
            stats.update(s)
            problems.extend(p)
    stats["newer"] = len(newer)
    print("== Default listing against javap -c -p -l")
    for key in ("classes", "methods", "instructions", "constants", "exception-rows",
                "line-entries", "local-entries", "newer", "javap-failed"):
        print("  %-28s %8d" % (key, stats.get(key, 0)))
    mism = common.print_mismatches(stats, problems, a.show, a.corpus, 400)
    return 1 if mism or stats.get("javap-failed") else 0


if __name__ == "__main__":
    sys.exit(main())
