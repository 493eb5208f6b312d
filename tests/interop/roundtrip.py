#!/usr/bin/env python3
"""Round trip through the assembler listing.

For every class: `tessor -o jasmin` gives a .j file, `jasmin` assembles it,
and `javap -c -l -p -constants` of the result is compared with that of the
original, after constant-pool index numbers and code offsets are normalised
(offsets become instruction ordinals, since the assembler may choose other
instruction sizes). Every difference is put down to a known cause of the
assembler listing's design or of the assembler, or counted as unexplained.

Usage: roundtrip.py [--corpus DIR] [--fixtures DIR] [--tessor PATH] [--jobs N]
                    [--limit N] [--show N] [--work DIR] [--keep] [FILE.class ...]
Exit status: 0 when every difference is explained, 1 otherwise, 77 when skipped.
"""
import argparse
import collections
import os
import re
import shutil
import struct
import sys
import tempfile
from multiprocessing import Pool

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common  # noqa: E402
import corpus  # noqa: E402

HEADER = ";\n; Output created by Tessor (mailto:tessor@example.org)\n;\n"

# Words the assembler's scanner takes as keywords (directives without the dot,
# instruction operand words and access words).
KEYWORDS = {"method", "field", "from", "to", "is", "using", "default", "ret", "class",
            "interface", "implements", "super", "source", "throws", "limit", "line",
            "var", "catch", "stack", "locals", "all", "public", "private", "protected",
            "static", "final", "synchronized", "volatile", "transient", "native",
            "abstract", "interface", "tableswitch", "lookupswitch", "signature",
            "enclosing", "deprecated", "synthetic", "annotation", "enum", "strict",
            "inner", "outer", "visible", "invisible", "bridge", "varargs", "no_attr"}
# every instruction mnemonic is a keyword as well
KEYWORDS |= set("""nop aconst_null iconst_m1 iconst_0 iconst_1 iconst_2 iconst_3 iconst_4
iconst_5 lconst_0 lconst_1 fconst_0 fconst_1 fconst_2 dconst_0 dconst_1 bipush sipush ldc
ldc_w ldc2_w iload lload fload dload aload iload_0 iload_1 iload_2 iload_3 lload_0 lload_1
lload_2 lload_3 fload_0 fload_1 fload_2 fload_3 dload_0 dload_1 dload_2 dload_3 aload_0
aload_1 aload_2 aload_3 iaload laload faload daload aaload baload caload saload istore
lstore fstore dstore astore istore_0 istore_1 istore_2 istore_3 lstore_0 lstore_1 lstore_2
lstore_3 fstore_0 fstore_1 fstore_2 fstore_3 dstore_0 dstore_1 dstore_2 dstore_3 astore_0
astore_1 astore_2 astore_3 iastore lastore fastore dastore aastore bastore castore sastore
pop pop2 dup dup_x1 dup_x2 dup2 dup2_x1 dup2_x2 swap iadd ladd fadd dadd isub lsub fsub dsub
imul lmul fmul dmul idiv ldiv fdiv ddiv irem lrem frem drem ineg lneg fneg dneg ishl lshl
ishr lshr iushr lushr iand land ior lor ixor lxor iinc i2l i2f i2d l2i l2f l2d f2i f2l f2d
d2i d2l d2f i2b i2c i2s int2byte int2char int2short lcmp fcmpl fcmpg dcmpl dcmpg ifeq ifne
iflt ifge ifgt ifle if_icmpeq if_icmpne if_icmplt if_icmpge if_icmpgt if_icmple if_acmpeq
if_acmpne goto jsr ret tableswitch lookupswitch ireturn lreturn freturn dreturn areturn
return getstatic putstatic getfield putfield invokevirtual invokespecial invokenonvirtual
invokestatic invokeinterface new newarray anewarray arraylength athrow checkcast
instanceof monitorenter monitorexit wide multianewarray ifnull ifnonnull goto_w jsr_w
breakpoint""".split())

CAUSES = [
    ("float-constant", "floating constant at six digits / without a decimal point"),
    ("float-unreadable", "Inf, NaN or exponent form the assembler cannot read"),
    ("ldc-class-name", "class constant in ldc written as its short name"),
    ("keyword-name", "name that is one of the assembler's keywords"),
    ("catch-order", ".catch at its start offset: handlers come back reordered"),
    ("directive-order", ".line/.var at their offsets: table rows come back reordered"),
    ("flags-unshown", "flag bits that no modifier word shows"),
    ("skipped-attribute", "attribute the reader skips (Signature, LocalVariableTypeTable, ...)"),
    ("ldc-widened", "assembler's constant pool: ldc widened to ldc_w"),
    ("interface-methodref", "interface method called through a method reference"),
    ("field-constant-type", "field constant retyped by the assembler"),
    ("version-comment", "class-file version only in a comment (default methods)"),
    ("source-name", "no .source: the assembler names the .j file"),
    ("escaped-name", "non-ASCII name written as backslash escapes, kept as written by the assembler"),
]
CAUSE_NAMES = [c for c, _ in CAUSES]

LEN2 = {"bipush", "ldc", "iload", "lload", "fload", "dload", "aload", "istore", "lstore",
        "fstore", "dstore", "astore", "ret", "newarray"}
LEN3 = {"sipush", "ldc_w", "ldc2_w", "iinc", "ifeq", "ifne", "iflt", "ifge", "ifgt", "ifle",
        "if_icmpeq", "if_icmpne", "if_icmplt", "if_icmpge", "if_icmpgt", "if_icmple",
        "if_acmpeq", "if_acmpne", "goto", "jsr", "getstatic", "putstatic", "getfield",
        "putfield", "invokevirtual", "invokespecial", "invokestatic", "new", "anewarray",
        "checkcast", "instanceof", "ifnull", "ifnonnull"}
BRANCHES = {"ifeq", "ifne", "iflt", "ifge", "ifgt", "ifle", "if_icmpeq", "if_icmpne",
            "if_icmplt", "if_icmpge", "if_icmpgt", "if_icmple", "if_acmpeq", "if_acmpne",
            "goto", "jsr", "ifnull", "ifnonnull", "goto_w", "jsr_w"}


def insn_len(mn):
    if mn in LEN2:
        return 2
    if mn in LEN3:
        return 3
    if mn == "multianewarray":
        return 4
    if mn in ("invokeinterface", "goto_w", "jsr_w", "invokedynamic"):
        return 5
    if mn == "iinc_w":
        return 6
    if mn.endswith("_w") and mn not in ("ldc_w", "ldc2_w"):
        return 4
    return 1


# ------------------------------------------------------------------ javap model

class Member:
    def __init__(self, decl):
        self.decl = decl
        self.code = None


class Code:
    def __init__(self):
        self.insns = []  # [offset, mnemonic, operand text, comment]
        self.exc = []
        self.lnt = []
        self.lvt = []
        self.lvtt = []
        self.other = []


J_INSN = re.compile(r"^\s+(\d+): (\S+)\s*(.*)$")


def parse_javap(text):
    classes = []
    cur = None
    member = None
    code = None
    section = None
    pending = []
    for ln in text.split("\n"):
        if cur is None:
            if ln.startswith("Compiled from"):
                pending = [ln]
                continue
            if ln.endswith("{") and not ln.startswith(" "):
                cur = {"head": pending + [ln], "members": []}
                pending = []
            continue
        if ln == "}":
            classes.append(cur)
            cur = None
            member = code = section = None
            pending = []
            continue
        if not ln.strip():
            continue
        if ln.startswith("  ") and not ln.startswith("   "):
            member = Member(ln.strip())
            cur["members"].append(member)
            code = section = None
            continue
        if member is None:
            continue
        if re.match(r"^    [A-Za-z][\w ]*:$", ln):
            s = ln.strip()[:-1]
            if s == "Code":
                code = member.code = Code()
                section = "code"
            else:
                section = s
            continue
        if code is None:
            continue
        s = ln.strip()
        if section == "code":
            if s.startswith("}"):
                continue
            m = J_INSN.match(ln)
            if m and not (code.insns and code.insns[-1][1] in ("tableswitch", "lookupswitch")
                          and code.insns[-1][4]):
                rest = m.group(3)
                comment = ""
                if "//" in rest:
                    rest, comment = rest.split("//", 1)
                rest = re.sub(r"#\d+", "#", rest.strip())
                code.insns.append([int(m.group(1)), m.group(2), rest, comment.strip(),
                                   m.group(2) in ("tableswitch", "lookupswitch")])
            else:
                mc = re.match(r"^\s+(-?\d+|default): (-?\d+)$", ln)
                if mc and code.insns:
                    code.insns[-1][2] += " %s:%s" % (mc.group(1), mc.group(2))
                    if mc.group(1) == "default":
                        code.insns[-1][4] = False
                else:
                    code.other.append(s)
        elif section == "Exception table":
            if s.startswith("from"):
                continue
            code.exc.append(s.split(None, 3))
        elif section == "LineNumberTable":
            m = re.match(r"line (\d+): (\d+)", s)
            if m:
                code.lnt.append((int(m.group(1)), int(m.group(2))))
        elif section == "LocalVariableTable":
            if not s.startswith("Start"):
                code.lvt.append(s.split(None, 4))
        elif section == "LocalVariableTypeTable":
            if not s.startswith("Start"):
                code.lvtt.append(s)
        else:
            code.other.append(section + ":" + s)
    return classes


def normalise(code):
    """Offsets to ordinals: returns a dict with comparable tables."""
    pos = {}
    end = 0
    for k, ins in enumerate(code.insns):
        pos[ins[0]] = k
        end = ins[0] + insn_len(ins[1])
    pos.setdefault(end, len(code.insns))

    def o(x):
        x = int(x)
        return pos.get(x, "@%d" % x)

    insns = []
    for off, mn, rest, comment, _open in code.insns:
        if mn in BRANCHES:
            rest = str(o(rest))
        elif mn in ("tableswitch", "lookupswitch"):
            rest = re.sub(r":(-?\d+)", lambda m: ":%s" % o(m.group(1)), rest)
        insns.append((mn, rest, comment))
    exc = [(o(r[0]), o(r[1]), o(r[2]), r[3] if len(r) > 3 else "") for r in code.exc]
    lnt = [(line, o(pc)) for line, pc in code.lnt]
    lvt = []
    for r in code.lvt:
        if len(r) == 5:
            lvt.append((o(r[0]), o(int(r[0]) + int(r[1])), r[2], r[3], r[4]))
        else:
            lvt.append(tuple(r))
    return {"insns": insns, "exc": exc, "lnt": lnt, "lvt": lvt, "lvtt": code.lvtt,
            "other": code.other}


STRIP_GENERICS = re.compile(r"<[^<>]*>")


def strip_generics(s):
    prev = None
    while prev != s:
        prev = s
        s = STRIP_GENERICS.sub("", s)
    return s


FLAG_WORDS = {"strictfp", "synthetic", "enum", "bridge"}


def decl_cause(a, b):
    """Classify a difference between two declaration lines."""
    if strip_generics(a) == strip_generics(b):
        return "skipped-attribute"
    wa = strip_generics(a).replace("...", "[]").split()
    wb = strip_generics(b).replace("...", "[]").split()
    if wa == wb:
        return "flags-unshown"   # varargs shows as "...": the flag was lost
    if [w for w in wa if w not in FLAG_WORDS] == [w for w in wb if w not in FLAG_WORDS]:
        return "flags-unshown"
    if [w for w in wa if w != "default"] == wb:
        return "version-comment"
    return None


def insn_cause(a, b):
    mna, ra, ca = a
    mnb, rb, cb = b
    if mna != mnb:
        if {mna, mnb} == {"ldc", "ldc_w"} and ra == rb and ca == cb:
            return "ldc-widened"
        if mna in ("ldc", "ldc_w", "ldc2_w") and mnb in ("ldc", "ldc_w", "ldc2_w"):
            r = const_cause(ca, cb)
            if r:
                return r
        return None
    if ra != rb:
        return None
    return const_cause(ca, cb, mna)


def const_cause(ca, cb, mn="ldc"):
    if ca == cb:
        return "same"
    ka, _, ta = ca.partition(" ")
    kb, _, tb = cb.partition(" ")
    if ka in ("float", "double"):
        return "float-constant" if float_reread_ok(ka, ta, kb, tb) else None
    if ka == "class" and kb == "class":
        short = ta.strip('"')
        return "ldc-class-name" if common.show_class(short) == tb.strip('"') or \
            "/" in short and "/" not in tb else None
    if ka == "InterfaceMethod" and kb == "Method" and ta == tb and mn != "invokeinterface":
        return "interface-methodref"
    return None


SHOWN = 0x05FF            # bits with a modifier word
SKIPPED_DECL = {"Signature", "MethodParameters"}


def _num(t):
    t = t.strip().rstrip(";").rstrip("fdlL")
    return float(t.replace("Infinity", "inf"))


def float_reread_ok(ka, ta, kb, tb):
    """The assembler got back what the six-digit text of the original value reads as."""
    try:
        text = common.float_bits_g(ta.strip().rstrip(";"), ka == "float")
        want = float(text)
        got = _num(tb)
    except ValueError:
        return False
    if kb in ("int", "long"):
        return "." not in text and "e" not in text and got == want
    if kb in ("float", "double"):
        return got == want or abs(got - want) <= 1e-6 * abs(want)
    return False


def compare_class(ja, jb, ia=None, ib=None):
    """Return (list of causes, list of unexplained texts)."""
    causes = set()
    bad = []
    mattrs = []
    renamed = {}  # original name -> the escaped form the assembler kept
    if ia and ib:
        if (ia["flags"] & (SHOWN | 0x0200)) != (ib["flags"] & (SHOWN | 0x0200)):
            bad.append("class flags %04X vs %04X" % (ia["flags"], ib["flags"]))
        elif ia["flags"] != ib["flags"] and (ia["flags"] & ~(SHOWN | 0x0200)) != 0:
            causes.add("flags-unshown")
        for x, y in zip(ia["fields"] + ia["methods"], ib["fields"] + ib["methods"]):
            if (x[0] & SHOWN) != (y[0] & SHOWN):
                bad.append("%s%s: flags %04X vs %04X" % (x[1], x[2], x[0], y[0]))
            elif x[0] != y[0]:
                causes.add("flags-unshown")
            if x[1:3] != y[1:3]:
                if (common.show_utf8(x[1]), common.show_utf8(x[2])) == (y[1], y[2]):
                    causes.add("escaped-name")
                    renamed[x[1]] = y[1]
                else:
                    bad.append("member %s %s vs %s %s" % (x[1], x[2], y[1], y[2]))
        mattrs = [set(m[3]) for m in ia["fields"] + ia["methods"]]
        class_sig = bool(set(ia["attrs"]) & SKIPPED_DECL)
    else:
        class_sig = False
    if ja["head"] != jb["head"]:
        if len(ja["head"]) == len(jb["head"]):
            for x, y in zip(ja["head"], jb["head"]):
                if x != y:
                    c = "skipped-attribute" if class_sig and not x.startswith("Compiled") \
                        else decl_cause(x, y)
                    if c:
                        causes.add(c)
                    else:
                        bad.append("class line: %r vs %r" % (x, y))
        elif len(ja["head"]) + 1 == len(jb["head"]) and ja["head"][-1] == jb["head"][-1] and \
                re.match(r'^Compiled from "[^"]*\.j"$', jb["head"][0]) and \
                not (ia and "SourceFile" in ia["attrs"]):
            causes.add("source-name")
        else:
            bad.append("class head: %r vs %r" % (ja["head"], jb["head"]))
    ma, mb = ja["members"], jb["members"]
    if len(ma) != len(mb):
        bad.append("member count %d vs %d" % (len(ma), len(mb)))
        return causes, bad
    for k, (x, y) in enumerate(zip(ma, mb)):
        # A name that the listing escaped comes back in its escaped form.
        xdecl = x.decl
        for original, escaped in renamed.items():
            xdecl = xdecl.replace(" " + original, " " + escaped)
        if x.decl != y.decl and xdecl != y.decl:
            c = decl_cause(x.decl, y.decl)
            if c is None and k < len(mattrs) and mattrs[k] & SKIPPED_DECL:
                c = "skipped-attribute"
            if c is None and " = " in x.decl and x.decl.split(" = ")[0] == y.decl.split(" = ")[0]:
                va, vb = x.decl.split(" = ", 1)[1], y.decl.split(" = ", 1)[1]
                if re.search(r"[0-9.]+[fd];$|Infinity|NaN", va):
                    kind = "float" if va.rstrip(";").endswith("f") else "double"
                    kb = ("float" if vb.rstrip(";").endswith("f") else "double") \
                        if re.search(r"[.fd]|Inf|NaN", vb) else "long"
                    if float_reread_ok(kind, va, kb, vb):
                        c = "float-constant"
                elif va.rstrip(";").rstrip("l") == vb.rstrip(";").rstrip("l"):
                    c = "field-constant-type"
            if c:
                causes.add(c)
            else:
                bad.append("declaration: %r vs %r" % (x.decl, y.decl))
                continue
        if (x.code is None) != (y.code is None):
            bad.append("%s: code present %s vs %s" % (x.decl, x.code is not None,
                                                     y.code is not None))
            continue
        if x.code is None:
            continue
        na, nb = normalise(x.code), normalise(y.code)
        if len(na["insns"]) != len(nb["insns"]):
            bad.append("%s: %d vs %d instructions" % (x.decl, len(na["insns"]), len(nb["insns"])))
            continue
        for k, (ia, ib) in enumerate(zip(na["insns"], nb["insns"])):
            if ia == ib:
                continue
            c = insn_cause(ia, ib)
            if c and c != "same":
                causes.add(c)
            elif not c:
                bad.append("%s: instruction %d: %r vs %r" % (x.decl, k, ia, ib))
                break
        if na["exc"] != nb["exc"]:
            if sorted(na["exc"], key=str) == sorted(nb["exc"], key=str):
                causes.add("catch-order")
            else:
                bad.append("%s: exception table %r vs %r" % (x.decl, na["exc"][:4], nb["exc"][:4]))
        for key in ("lnt", "lvt"):
            if na[key] != nb[key]:
                if sorted(na[key], key=str) == sorted(nb[key], key=str):
                    causes.add("directive-order")
                else:
                    bad.append("%s: %s %r vs %r" % (x.decl, key, na[key][:4], nb[key][:4]))
        if na["lvtt"] and not nb["lvtt"]:
            causes.add("skipped-attribute")
        elif na["lvtt"] != nb["lvtt"]:
            bad.append("%s: LocalVariableTypeTable differs" % x.decl)
        if na["other"] != nb["other"]:
            bad.append("%s: other %r vs %r" % (x.decl, na["other"][:3], nb["other"][:3]))
    return causes, bad


# ------------------------------------------------------------------ pipeline

def javap_classes(files):
    """javap -c -l -p -constants of each file; None for a file javap rejects."""
    if not files:
        return []
    r = common.run(["javap"] + common.JAVAP_FLAGS + ["-c", "-l", "-p", "-constants"] + files)
    cl = parse_javap(r.stdout.decode("utf-8", "replace"))
    if len(cl) == len(files) and r.returncode == 0:
        return cl
    if len(files) == 1:
        return [None]
    h = len(files) // 2
    return javap_classes(files[:h]) + javap_classes(files[h:])


def class_name_of(jtext):
    for ln in jtext.split("\n"):
        if ln.startswith(".class") or ln.startswith(".interface"):
            return ln.split()[-1]
    return None


def disassemble(args):
    tessor, files, jdir = args
    r = common.run([tessor, "-o", "jasmin"] + files)
    out = r.stdout.decode("ascii", "replace")
    parts = out.split(HEADER)
    res = []
    if len(parts) != len(files) + 1 or parts[0] != "":
        if len(files) == 1:
            return [(files[0], None, "tessor -o jasmin: status %d, %r"
                     % (r.returncode, r.stderr[:200]))]
        h = len(files) // 2
        return disassemble((tessor, files[:h], jdir)) + disassemble((tessor, files[h:], jdir))
    for f, text in zip(files, parts[1:]):
        jpath = os.path.join(jdir, os.path.basename(f)[:-6] + ".j")
        with open(jpath, "w") as fh:
            fh.write(HEADER + text)
        res.append((f, jpath, None))
    return res


def assemble(args):
    jfiles, outdir = args
    os.makedirs(outdir, exist_ok=True)
    r = common.run(["jasmin", "-d", outdir] + jfiles, env=common.JAVA_ENV)
    errs = {}
    for ln in (r.stdout + r.stderr).decode("utf-8", "replace").split("\n"):
        m = re.match(r"^(\S+\.j):(\d+): (.*)$", ln)
        if m and os.path.basename(m.group(1)) not in errs:
            errs[os.path.basename(m.group(1))] = (int(m.group(2)), m.group(3).strip())
        m = re.match(r"^(\S+\.j): Found (\d+) errors", ln)
        if m and os.path.basename(m.group(1)) not in errs:
            errs[os.path.basename(m.group(1))] = (0, "errors")
    return errs


def member_names(s):
    """Names a directive or instruction line of the listing declares or uses."""
    w = s.split()
    if not w:
        return []
    if w[0] == ".method":
        return [w[-1].split("(")[0]]
    if w[0] == ".field":
        if " = " in s:
            w = s.split(" = ")[0].split()
        return [w[-2]] if len(w) >= 3 else []
    if w[0] == ".var" and len(w) > 3:
        return [w[3]]
    if re.match(r"^(invoke\w+|[gp]et(static|field))$", w[0]) and len(w) > 1:
        return [w[1].split("(")[0].split("/")[-1]]
    return []


def failure_cause(jpath, lineno, msg):
    """Known cause of an assembly failure, judged from the lines near the error."""
    try:
        with open(jpath) as fh:
            lines = fh.read().split("\n")
    except OSError:
        return None
    near = lines[max(0, lineno - 4):lineno]
    for ln in near:
        s = ln.strip()
        val = None
        if re.match(r"^(ldc|ldc_w|ldc2_w)\s", s):
            val = s.split(None, 1)[1]
        elif s.startswith(".field") and " = " in s:
            val = s.split(" = ", 1)[1]
        if val is not None and re.search(r"^-?(Inf|NaN)$|^-?[0-9.]+[eE][+-]?\d+$", val):
            return "float-unreadable"
    for ln in near:
        if set(member_names(ln.strip())) & KEYWORDS:
            return "keyword-name"
    return None


def version_of(path):
    with open(path, "rb") as fh:
        b = fh.read(8)
    return struct.unpack(">HH", b[4:8])[::-1] if len(b) == 8 else None


def compare_batch(pairs):
    origs = javap_classes([p[0] for p in pairs])
    news = javap_classes([p[1] for p in pairs])
    out = []
    for (o, n), ja, jb in zip(pairs, origs, news):
        if ja is None:
            out.append((o, "javap-original", [], ["javap rejects the original"]))
        elif jb is None:
            out.append((o, "javap-reassembled", [], ["javap rejects the assembled class"]))
        else:
            causes, bad = compare_class(ja, jb, common.class_info(o), common.class_info(n))
            out.append((o, "compared", sorted(causes), bad))
    return out


def roundtrip(files, tessor, work, jobs, label, show, origins):
    jdir = os.path.join(work, label, "j")
    odir = os.path.join(work, label, "out")
    os.makedirs(jdir, exist_ok=True)
    stats = collections.Counter()
    stats["classes"] = len(files)
    with Pool(jobs) as pool:
        dis = []
        for r in pool.imap_unordered(disassemble, [(tessor, b, jdir)
                                                    for b in common.chunks(files, 200)]):
            dis.extend(r)
        failures = []
        jobs_j = {}
        for f, jpath, err in dis:
            if jpath is None:
                failures.append((f, "tessor", err))
                continue
            jobs_j[jpath] = f
        # batches with distinct class names, each its own output directory
        names = {}
        for jpath in jobs_j:
            with open(jpath) as fh:
                names[jpath] = class_name_of(fh.read())
        batches = []
        for jpath in sorted(jobs_j):
            for b in batches:
                if len(b[0]) < 400 and names[jpath] not in b[1]:
                    b[0].append(jpath)
                    b[1].add(names[jpath])
                    break
            else:
                batches.append(([jpath], {names[jpath]}))
        # spread the work over the cores
        nb = max(jobs, len(batches))
        flat = [j for b in batches for j in b[0]]
        batches2 = [[] for _ in range(nb)]
        seen = [set() for _ in range(nb)]
        for jpath in flat:
            for k in sorted(range(nb), key=lambda k: len(batches2[k])):
                if names[jpath] not in seen[k]:
                    batches2[k].append(jpath)
                    seen[k].add(names[jpath])
                    break
        asm_args = [(b, os.path.join(odir, "b%03d" % k)) for k, b in enumerate(batches2) if b]
        errs = {}
        for e in pool.imap_unordered(assemble, asm_args):
            errs.update(e)
        pairs = []
        fail_groups = collections.defaultdict(list)
        for b, outdir in asm_args:
            for jpath in b:
                f = jobs_j[jpath]
                cpath = os.path.join(outdir, (names[jpath] or "?") + ".class")
                jb = os.path.basename(jpath)
                if jb in errs or not os.path.exists(cpath):
                    line, msg = errs.get(jb, (0, "no class file written"))
                    cause = failure_cause(jpath, line, msg)
                    group = re.sub(r"\s+", " ", msg)[:80]
                    stats["failed"] += 1
                    stats["failed:" + (cause or "unexplained")] += 1
                    fail_groups[(cause or "unexplained", group)].append((f, jpath, line))
                    continue
                stats["assembled"] += 1
                pairs.append((f, cpath))
                if version_of(f) != version_of(cpath):
                    stats["version-in-comment-only"] += 1
        results = []
        for r in pool.imap_unordered(compare_batch, common.chunks(pairs, 150)):
            results.extend(r)
    unexplained = []
    for f, kind, causes, bad in results:
        if kind != "compared":
            stats["unexplained"] += 1
            unexplained.append((f, bad))
            continue
        if not causes and not bad:
            stats["identical"] += 1
        for c in causes:
            stats["cause:" + c] += 1
        if causes and not bad:
            stats["differing-known"] += 1
        if bad:
            stats["unexplained"] += 1
            unexplained.append((f, bad))
    for f, _stage, err in failures:
        stats["tessor-failed"] += 1
        unexplained.append((f, [err]))
    report(label, stats, fail_groups, unexplained, show, origins)
    if len(files) <= 50:
        print("  per class:")
        for f, kind, causes, bad in sorted(results):
            state = "unexplained" if bad else ("identical" if not causes else "differs")
            print("    %-28s %-11s %s" % (os.path.basename(f), state, " ".join(causes)))
        for (cause, group), items in sorted(fail_groups.items()):
            for f, _j, _l in items:
                print("    %-28s %-11s %s (%s)" % (os.path.basename(f), "not assembled", cause, group))
    return stats


def report(label, stats, fail_groups, unexplained, show, origins):
    def where(f):
        h = os.path.basename(f)[:-6]
        o = origins.get(h)
        return "%s [%s!%s]" % (f, os.path.basename(o[0]), o[1]) if o else f

    print("== Round trip through jasmin: %s" % label)
    for key in ("classes", "assembled", "identical", "differing-known", "unexplained",
                "failed", "tessor-failed", "version-in-comment-only"):
        print("  %-44s %7d" % (key, stats.get(key, 0)))
    print("  classes differing by known cause (a class may have several):")
    for c, text in CAUSES:
        print("    %-20s %-52s %6d" % (c, text[:52], stats.get("cause:" + c, 0)))
    print("  assembly failures by cause and first error:")
    for (cause, group), items in sorted(fail_groups.items(), key=lambda kv: -len(kv[1])):
        print("    %6d  %-18s %s" % (len(items), cause, group))
        for f, jpath, line in items[:min(show, 3)]:
            print("              %s  (%s:%d)" % (where(f), jpath, line))
    if unexplained:
        print("  unexplained differences (first %d of %d):" % (show, len(unexplained)))
        for f, bad in unexplained[:show]:
            print("    %s" % where(f))
            for b in bad[:3]:
                print("        %s" % b[:300])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--corpus", default=corpus.default_dir())
    ap.add_argument("--fixtures", action="append",
                    help="directory of fixture classes, searched recursively (newer/ left out); "
                         "default: tests/fixtures/classes and tests/fixtures/corpus")
    ap.add_argument("--tessor", default=common.find_tessor())
    ap.add_argument("--jobs", type=int, default=common.cores())
    ap.add_argument("--limit", type=int, default=0)
    ap.add_argument("--show", type=int, default=8)
    ap.add_argument("--work", default=None)
    ap.add_argument("--keep", action="store_true")
    ap.add_argument("files", nargs="*")
    a = ap.parse_args()
    for tool in ("javap", "jasmin"):
        if not common.need(tool):
            common.log("roundtrip: SKIPPED, %s not found%s" % (
                tool, " (install the jasmin-sable package)" if tool == "jasmin" else ""))
            return 77
    if not a.tessor or not os.access(a.tessor, os.X_OK):
        common.log("roundtrip: no tessor binary (set TESSOR or build it)")
        return 2
    work = a.work or tempfile.mkdtemp(prefix="tessor-roundtrip-")
    origins = corpus.origins(a.corpus)
    failed = False
    try:
        groups = []
        if a.files:
            groups.append(("given files", a.files))
        else:
            files = corpus.readable_files(a.corpus)
            if a.limit:
                files = files[:a.limit]
            groups.append(("corpus", files))
            fixture_dirs = a.fixtures or [os.path.join(common.REPO, "tests", "fixtures", d)
                                          for d in ("classes", "corpus")]
            fx = []
            for top in fixture_dirs:
                for here, dirs, names in os.walk(top):
                    dirs[:] = sorted(d for d in dirs if d != "newer")  # refused by design
                    fx.extend(os.path.join(here, f) for f in sorted(names) if f.endswith(".class"))
            if fx:
                groups.append(("fixtures", fx))
            else:
                print("== Round trip through jasmin: fixtures: none in %s" % ", ".join(fixture_dirs))
        for label, files in groups:
            s = roundtrip(files, a.tessor, work, a.jobs, label.replace(" ", "-"), a.show, origins)
            if s.get("unexplained") or s.get("failed:unexplained") or s.get("tessor-failed"):
                failed = True
    finally:
        if not a.keep and not a.work:
            shutil.rmtree(work, ignore_errors=True)
        elif a.keep:
            common.log("roundtrip: work files kept in %s" % work)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
