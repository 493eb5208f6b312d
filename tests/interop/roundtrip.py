#!/usr/bin/env python3
"""Round trip through the assembler listing.

For every class: `tessor -o jasmin` gives a .j file, `jasmin` assembles it,
and `javap -c -l -p -constants` of the result is compared with that of the
original, after constant-pool index numbers and code offsets are normalised
(offsets become instruction ordinals, since the assembler may choose other
instruction sizes). Every difference is put down to a known cause of the
assembler listing's design or of the assembler, or counted as unexplained.

With --modern the listings are made with `tessor -m`, over the later class files as well:
the later attributes the assembler can write (Signature, Synthetic, Deprecated, InnerClasses,
EnclosingMethod, annotations, parameter annotations, annotation defaults, invokedynamic call
sites) are compared value for value with a class parser of its own, and every attribute that
does not come back, every other difference of version or flags, and every listing that does
not assemble must be named by a "; lost:" comment of the listing.

Without --modern or --early both passes run, first without -m, then with it.

Usage: roundtrip.py [--modern | --early] [--corpus DIR] [--fixtures DIR] [--tessor PATH] [--jobs N]
                    [--limit N] [--show N] [--work DIR] [--keep] [FILE.class ...]
  --work DIR  keep each pass's listings and assembled classes in DIR/PASS, under a key of the
              tessor binary and the assembler (by content), this script and the classes (by size
              and time): a later run with the same key compares them again without making them
  --keep      keep the work files of a run without --work (in a new temporary folder)
Exit status: 0 when every difference is explained, 1 otherwise, 77 when skipped.
"""
import argparse
import collections
import json
import os
import re
import shutil
import struct
import sys
import tempfile
from multiprocessing import Pool

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [HERE, os.path.dirname(HERE)]  # the other checks, and tests/ for pytools
import common  # noqa: E402
import corpus  # noqa: E402
from pytools import cache, classfile, javap  # noqa: E402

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
    ("keyword-name", "name that is one of the assembler's keywords"),
    ("refused-reference", "reference of the other kind, written so that assembling fails"),
    ("refused-name", "name no form can write, written so that assembling fails"),
    ("directive-order", ".line/.var at their offsets: table rows come back reordered"),
    ("flags-unshown", "flag bits that no modifier word shows"),
    ("skipped-attribute", "attribute the reader skips (Signature, LocalVariableTypeTable, ...)"),
    ("ldc-widened", "assembler's constant pool: ldc widened to ldc_w"),
    ("field-constant-type", "field constant retyped by the assembler"),
    ("version-comment", "class-file version only in a comment (default methods)"),
    ("source-name", "no .source: the assembler names the .j file"),
]
CAUSE_NAMES = [c for c, _ in CAUSES]

# With --modern the listings are made with -m: later class files are read, the later
# attributes the assembler can write are compared value for value, and every loss must be
# named by a "; lost:" comment of the listing.
MODERN = False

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


def parse_javap(text):
    """Concatenated javap -c -l -p -constants output -> per class its head (source and declaration
    lines) and members, each with its Code: instructions without pool indexes (the assembler lays
    out its own pool and numbers its own bootstrap methods), the tables, and what else it shows."""
    classes = []
    for jc in javap.parse(text):
        if not jc.closed:
            continue
        cur = {"head": ([jc.source_line] if jc.source_line else []) + [jc.decl], "members": []}
        for m in jc.members:
            member = Member(m.decl)
            cur["members"].append(member)
            c = m.code
            if c is None:
                continue
            code = member.code = Code()
            for ins in c.insns:
                if ins.offset is None:
                    if not ins.line.startswith("}"):
                        code.other.append(ins.line)
                    continue
                rest = re.sub(r"#\d+", "#", ins.operands)
                rest += "".join(" %s:%s" % case for case in ins.cases or ())
                comment = re.sub(r"^(\s*InvokeDynamic) #\d+:", r"\1 #:", ins.comment or "")
                code.insns.append([ins.offset, ins.mnemonic, rest, comment, False])
            code.exc = c.exceptions
            code.lnt = c.line_numbers
            code.lvt = c.local_variables
            code.lvtt = c.local_variable_types
            for name, blocks in c.sections.items():
                code.other += [name + ":" + ln.strip() for _, lines in blocks for ln in lines if ln.strip()]
        classes.append(cur)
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
    """A constant that comes back different. Floating constants and class literals must come
    back exactly (same value, same bits as javap shows them), so they have no excuse here."""
    if ca == cb:
        return "same"
    return None


SHOWN = 0x05FF            # bits with a modifier word
SHOWN_MODERN = 0x6FFF     # with -m also strictfp, annotation and enum (and interface on members)


def shown():
    return SHOWN_MODERN if MODERN else SHOWN
SKIPPED_DECL = {"Signature", "MethodParameters"}


def compare_class(ja, jb, ia=None, ib=None, lost_names=frozenset()):
    """Return (list of causes, list of unexplained texts). lost_names: local variable names
    whose .var lines the listing left out, saying so."""
    causes = set()
    bad = []
    mattrs = []
    if ia and ib:
        if (ia["flags"] & (shown() | 0x0200)) != (ib["flags"] & (shown() | 0x0200)):
            bad.append("class flags %04X vs %04X" % (ia["flags"], ib["flags"]))
        elif ia["flags"] != ib["flags"] and (ia["flags"] & ~(shown() | 0x0200)) != 0:
            causes.add("flags-unshown")
        for x, y in zip(ia["fields"] + ia["methods"], ib["fields"] + ib["methods"]):
            if (x[0] & shown()) != (y[0] & shown()):
                bad.append("%s%s: flags %04X vs %04X" % (x[1], x[2], x[0], y[0]))
            elif x[0] != y[0]:
                causes.add("flags-unshown")
            if x[1:3] != y[1:3]:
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
        if x.decl != y.decl:
            c = decl_cause(x.decl, y.decl)
            if c is None and k < len(mattrs) and mattrs[k] & SKIPPED_DECL:
                c = "skipped-attribute"
            if c is None and " = " in x.decl and x.decl.split(" = ")[0] == y.decl.split(" = ")[0]:
                va, vb = x.decl.split(" = ", 1)[1], y.decl.split(" = ", 1)[1]
                # a floating value must come back exactly; only an integer may change its kind
                if not re.search(r"[0-9.]+[fd];$|Infinity|NaN", va) and \
                        va.rstrip(";").rstrip("l") == vb.rstrip(";").rstrip("l"):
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
            # the JVM takes the first matching handler: the order is part of the code
            what = "order" if sorted(na["exc"], key=str) == sorted(nb["exc"], key=str) else "rows"
            bad.append("%s: exception table %s %r vs %r" % (x.decl, what, na["exc"][:4], nb["exc"][:4]))
        if lost_names:
            kept = [r for r in na["lvt"] if len(r) < 5 or r[3] not in lost_names]
            if len(kept) != len(na["lvt"]):
                causes.add("lost:name")
                na["lvt"] = kept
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


# ------------------------------------------------------------------ later attributes (-m)

# The attributes the assembler writes, compared value for value; every other later attribute
# must be named by a "; lost:" comment of its owner's part of the listing.
WRITTEN = {"Signature", "Synthetic", "Deprecated", "InnerClasses", "EnclosingMethod",
           "RuntimeVisibleAnnotations", "RuntimeInvisibleAnnotations",
           "RuntimeVisibleParameterAnnotations", "RuntimeInvisibleParameterAnnotations",
           "AnnotationDefault"}
LATER = WRITTEN | {"StackMapTable", "BootstrapMethods", "NestHost", "NestMembers",
                   "PermittedSubclasses", "Record", "SourceDebugExtension",
                   "LocalVariableTypeTable", "RuntimeVisibleTypeAnnotations",
                   "RuntimeInvisibleTypeAnnotations", "MethodParameters", "Module",
                   "ModulePackages", "ModuleMainClass"}
# Regenerated by the assembler from the invokedynamic lines, compared through the call sites.
REGENERATED = {"BootstrapMethods"}

CONST_NAMES = {7: "Class", 8: "String", 16: "MethodType", 19: "Module", 20: "Package",
               9: "Field", 10: "Method", 11: "InterfaceMethod", 17: "Dynamic", 18: "InvokeDynamic"}


def signed(v, bits):
    return v - (1 << bits) if v >> (bits - 1) else v


class LaterParser:
    """A class file's later attributes with every pool reference resolved, so that two
    classes with different constant pools compare by value."""

    def __init__(self, data):
        cf = classfile.ClassFile(data)
        self.pool = cf.pool
        self.flags = cf.flags
        self.fields = [self.member(m) for m in cf.fields]
        self.methods = [self.member(m) for m in cf.methods]
        self.attrs = self.attributes(cf.attributes)

    def text(self, i):
        e = self.pool[i] if 0 < i < len(self.pool) else None
        if e is None or e[0] not in (1, 2):
            return None
        return e[1].decode("utf-8", "surrogateescape") if e[0] == 1 else e[1].hex()

    def const(self, i):
        """A constant as a comparable value."""
        e = self.pool[i] if 0 < i < len(self.pool) else None
        if e is None:
            return None
        tag = e[0]
        if tag in (1, 2):
            return ("text", self.text(i))
        if tag == 3:
            return ("I", signed(e[1], 32))
        if tag == 5:
            return ("J", signed(e[1], 64))
        if tag in (4, 6):
            raw = struct.pack(">I", e[1]) if tag == 4 else struct.pack(">Q", e[1])
            v = struct.unpack(">f" if tag == 4 else ">d", raw)[0]
            return ("F" if tag == 4 else "D", "NaN" if v != v else raw.hex())
        if tag in (7, 8, 16, 19, 20):
            return (CONST_NAMES[tag], self.text(e[1]))
        if tag == 15:
            return ("MethodHandle", e[1], self.const(e[2]))
        if tag in (9, 10, 11):
            return (CONST_NAMES[tag], self.const(e[1]), self.const(e[2]))
        if tag == 12:
            return ("NameAndType", self.text(e[1]), self.text(e[2]))
        return (CONST_NAMES[tag], e[1], self.const(e[2]))

    def element(self, value):
        tag, v = value
        if tag in "BCDFIJSZs":
            return (tag, self.const(v))
        if tag == "e":
            return (tag, self.text(v[0]), self.text(v[1]))
        if tag == "c":
            return (tag, self.text(v))
        if tag == "@":
            return (tag, self.annotation(v))
        return (tag, tuple(self.element(x) for x in v))

    def annotation(self, an):
        kind, pairs = an
        return (self.text(kind), tuple((self.text(n), self.element(v)) for n, v in pairs))

    def body(self, a):
        name = a.name
        if name == "Signature":
            return self.text(classfile.index_of(a))
        if name in ("Synthetic", "Deprecated"):
            return True
        if name == "InnerClasses":
            return tuple((self.const(inner), self.const(outer) if outer else None,
                          self.text(nm) if nm else None, fl)
                         for inner, outer, nm, fl in classfile.inner_classes(a))
        if name == "EnclosingMethod":
            c, m = classfile.enclosing_method(a)
            return (self.const(c), self.const(m) if m else None)
        if name in ("RuntimeVisibleAnnotations", "RuntimeInvisibleAnnotations"):
            return tuple(self.annotation(x) for x in classfile.annotations(a))
        if name in ("RuntimeVisibleParameterAnnotations", "RuntimeInvisibleParameterAnnotations"):
            return tuple(tuple(self.annotation(x) for x in p) for p in classfile.parameter_annotations(a))
        if name == "AnnotationDefault":
            return self.element(classfile.annotation_default(a))
        if name == "BootstrapMethods":
            return tuple((self.const(ref), tuple(self.const(x) for x in args))
                         for ref, args in classfile.bootstrap_methods(a))
        if name == "Code" and a.code is not None:
            return (a.code.code, self.attributes(a.code.attributes))
        return None

    def attributes(self, attrs):
        out = []
        for a in attrs:
            try:
                value = self.body(a)
            except (IndexError, struct.error, ValueError):
                value = ("unreadable",)
            out.append((self.text(a.name_index) or "", value))
        return out

    def member(self, m):
        return (self.text(m.name_index), self.text(m.descriptor_index), self.attributes(m.attributes))

    def call_sites(self, code):
        """The invokedynamic call sites of a method's code, in code order."""
        table = dict(self.attrs).get("BootstrapMethods") or ()
        sites = []
        for pc, op, _ in classfile.instructions(code):
            if op == 186:
                e = self.pool[struct.unpack_from(">H", code, pc + 1)[0]]
                bm = table[e[1]] if e and e[0] == 18 and e[1] < len(table) else None
                sites.append((self.const(e[2]) if e else None, bm))
        return sites


def later_model(path):
    """Owner -> {attribute name: [values]}, owners "class", "field K", "method K" and
    "code K" (K counts from 0 in file order; "invokedynamic" of a code: its call sites)."""
    with open(path, "rb") as fh:
        p = LaterParser(fh.read())
    model = {}

    def put(owner, attrs):
        slot = model.setdefault(owner, {})
        for name, value in attrs:
            if name in LATER:
                slot.setdefault(name, []).append(value)

    put("class", p.attrs)
    for k, (_name, _desc, attrs) in enumerate(p.fields):
        put("field %d" % k, attrs)
    for k, (_name, _desc, attrs) in enumerate(p.methods):
        put("method %d" % k, attrs)
        for aname, value in attrs:
            if aname == "Code" and value and value[0] != "unreadable":
                code, inner = value
                put("code %d" % k, inner)
                sites = p.call_sites(code)
                if sites:
                    model.setdefault("code %d" % k, {})["invokedynamic"] = sites
                break
    return model


LOST = re.compile(r"^\s*; lost: (.*)$")
LOST_KEYS = ("class-file version", "access flag", "InnerClasses entry", "synthetic flag of inner class",
             "flag 0x8000 of inner class", "name")


# Losses of a part of an attribute, and the attribute that then comes back different.
EXPLAINS = {"InnerClasses entry": "InnerClasses", "synthetic flag of inner class": "InnerClasses",
            "flag 0x8000 of inner class": "InnerClasses"}


def lost_key(text):
    """The cause a "; lost:" comment names: its first words up to a comma or a fact."""
    for k in LOST_KEYS:
        if text.startswith(k + " "):
            return k
    return re.split(r"[ ,]", text, 1)[0]


def listing_losses(jtext):
    """Owner -> set of loss keys, read from the listing's parts; the owners are named as in
    later_model (a method's code shares its method's part)."""
    out = {}
    owner = "class"
    fields = 0
    for ln in jtext.split("\n"):
        if ln.startswith(".field "):
            owner = "field %d" % fields
            fields += 1
        else:
            m = re.match(r"^; >> METHOD (\d+) <<$", ln)
            if m:
                owner = "method %d" % (int(m.group(1)) - 1)
        m = LOST.match(ln)
        if m:
            key = lost_key(m.group(1))
            out.setdefault(owner, set()).add(EXPLAINS.get(key, key))
    for k in list(out):
        if k.startswith("method "):
            out.setdefault("code " + k[7:], set()).update(out[k])
    return out


def compare_later(orig, asm, jtext):
    """Compare the later attributes of two classes. Returns (causes, bad): each attribute that
    came back different, or is missing, must be named by a loss comment of its owner."""
    ma, mb = later_model(orig), later_model(asm)
    losses = listing_losses(jtext)
    causes, bad = set(), []
    for owner in sorted(set(ma) | set(mb)):
        a, b = ma.get(owner, {}), mb.get(owner, {})
        said = losses.get(owner, set())
        for name in sorted(set(a) | set(b)):
            if name in REGENERATED:
                continue
            va, vb = a.get(name), b.get(name)
            if name == "invokedynamic":
                va = [(nt, bm) for nt, bm in (va or [])]
                vb = [(nt, bm) for nt, bm in (vb or [])]
            if va == vb and name in WRITTEN | {"invokedynamic"}:
                continue
            if name in said:
                causes.add("lost:" + name)
            elif va is not None and vb is None and va == [True] * len(va):
                bad.append("%s: %s missing" % (owner, name))
            else:
                bad.append("%s: %s %r vs %r" % (owner, name, str(va)[:120], str(vb)[:120]))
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
    r = common.run([tessor] + (["-m"] if MODERN else []) + ["-o", "jasmin"] + files)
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
    if MODERN:
        return listed_failure_cause(lines, lineno)
    near = lines[max(0, lineno - 4):lineno]
    for ln in near:
        if set(member_names(ln.strip())) & KEYWORDS:
            return "keyword-name"
    for ln in near:
        # What no form can write is written so that the assembler refuses it: a reference of
        # the other kind as "invoke... = ...", a name as "=name".
        if re.match(r"^\s*\w+ = ", ln):
            return "refused-reference"
        if re.search(r"(^|[ /])=", ln):
            return "refused-name"
    return None


def listed_failure_cause(lines, lineno):
    """The loss comment that says why the listing does not assemble at lineno. The assembler
    reports an error at its line or, having read ahead, at the next one; a lost name stands
    right below its declaration, every other loss above the line that fails, in its member."""
    i = min(max(lineno, 1), len(lines)) - 1
    for k in range(max(i - 1, 0), min(i + 3, len(lines))):
        m = LOST.match(lines[k])
        if m and lost_key(m.group(1)) == "name":
            return "lost:name"
    for k in range(i, -1, -1):
        m = LOST.match(lines[k])
        if m:
            return "lost:" + lost_key(m.group(1))
        if k < i and re.match(r"^(; >> METHOD|\.field |\.method )", lines[k]):
            break
    # a name that is an access word leaves the parser in the declaration until the next one
    for k in range(i - 1, max(i - 6, -1), -1):
        m = LOST.match(lines[k])
        if m and lost_key(m.group(1)) == "name":
            return "lost:name"
    return None


def compare_batch(pairs):
    origs = javap_classes([p[0] for p in pairs])
    news = javap_classes([p[1] for p in pairs])
    out = []
    for (o, n, j), ja, jb in zip(pairs, origs, news):
        if ja is None:
            out.append((o, "javap-original", [], ["javap rejects the original"]))
        elif jb is None:
            out.append((o, "javap-reassembled", [], ["javap rejects the assembled class"]))
        else:
            ia, ib = common.class_info(o), common.class_info(n)
            causes, bad = compare_class(ja, jb, ia, ib, lost_local_names(j) if MODERN else frozenset())
            if MODERN:
                causes, bad = modern_causes(o, n, j, ia, ib, causes, bad)
            out.append((o, "compared", sorted(causes), bad))
    return out


def lost_local_names(jpath):
    with open(jpath) as fh:
        return frozenset(re.findall(r"^; lost: name (\S+), which", fh.read(), re.M))


def modern_causes(orig, asm, jpath, ia, ib, causes, bad):
    """With -m: the later attributes compared by value, and every difference that the early
    comparison put down to the reader or the flag words must now be a loss the listing names."""
    with open(jpath) as fh:
        jtext = fh.read()
    said = set().union(*listing_losses(jtext).values()) if "; lost:" in jtext else set()
    later_causes, later_bad = compare_later(orig, asm, jtext)
    if ia and ib and (ia["flags"] ^ ib["flags"]) & 0x0020 and "access flag" in said:
        # the assembler sets ACC_SUPER on every class
        bad = [b for b in bad if not b.startswith("class flags")]
        causes.add("lost:access flag")
    if ia and ia["flags"] & 0x8000 and "Module" in said:
        # a module's declaration: javap shows it as a module, the assembler makes a class
        causes, bad = set(), []
    causes = set(causes) | later_causes
    bad = list(bad) + later_bad
    # Signature and LocalVariableTypeTable are read now: compare_later judges them.
    causes.discard("skipped-attribute")
    if "flags-unshown" in causes:
        causes.discard("flags-unshown")
        if "access flag" in said:
            causes.add("lost:access flag")
        else:
            bad.append("access flags differ without a loss comment")
    if ia and ib and ia["version"] != ib["version"]:
        if "class-file version" in said:
            causes.add("lost:class-file version")
        else:
            bad.append("version %d.%d vs %d.%d without a loss comment" % (ia["version"] + ib["version"]))
    return causes, bad


def listings_and_classes(files, tessor, jobs, folder, pool):
    """One pass's listings (tessor -o jasmin, one .j file a class, under folder/j) and the classes
    jasmin makes of them (under folder/out, a folder a batch of distinct class names). Returns
    the steps' results: [(class file, listing or None, tessor's error)], {listing: class name},
    [(listings, output folder)] and jasmin's first error of each listing that has one."""
    jdir = os.path.join(folder, "j")
    odir = os.path.join(folder, "out")
    os.makedirs(jdir, exist_ok=True)
    dis = []
    for r in pool.imap_unordered(disassemble, [(tessor, b, jdir) for b in common.chunks(files, 200)]):
        dis.extend(r)
    # batches with distinct class names, each its own output directory
    names = {}
    for _f, jpath, _err in dis:
        if jpath is not None:
            with open(jpath) as fh:
                names[jpath] = class_name_of(fh.read())
    batches = []
    for jpath in sorted(names):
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
    return dis, names, asm_args, errs


STEPS = "steps.json"


def pass_key(files, tessor):
    """What one pass's listings and classes are made from: the binary and the assembler (by
    their content), this script, the mode, and every class file with its size and time."""
    return "\n".join(["roundtrip pass%s" % (" with -m" if MODERN else ""), cache.content_key(tessor)]
                     + cache.command_keys("jasmin") + [cache.content_key(os.path.abspath(__file__))]
                     + [cache.file_key(f) for f in files])


def made_pass(files, tessor, jobs, folder, pool, keep):
    """listings_and_classes of one pass in folder. With keep, folder is kept under the key of
    what they are made from, and what it holds is taken again while that key is the same."""
    def fill(work):
        dis, names, asm_args, errs = listings_and_classes(files, tessor, jobs, work, pool)
        rel = lambda p: os.path.relpath(p, work) if p else p  # noqa: E731
        with open(os.path.join(work, STEPS), "w") as fh:
            json.dump({"dis": [(f, rel(j), e) for f, j, e in dis], "names": {rel(j): n for j, n in names.items()},
                       "asm": [([rel(j) for j in b], rel(o)) for b, o in asm_args], "errs": errs}, fh)
    if keep:
        if cache.make(folder, pass_key(files, tessor), fill, replaceable=("j", "out")) == "reused":
            common.log("roundtrip: listings and classes of the same binary and classes reused from %s" % folder)
    else:
        fill(folder)
    with open(os.path.join(folder, STEPS)) as fh:
        steps = json.load(fh)
    full = lambda p: os.path.join(folder, p) if p else p  # noqa: E731
    return ([(f, full(j), e) for f, j, e in steps["dis"]], {full(j): n for j, n in steps["names"].items()},
            [([full(j) for j in b], full(o)) for b, o in steps["asm"]], {k: tuple(v) for k, v in steps["errs"].items()})


def roundtrip(files, tessor, work, jobs, label, show, origins, keep=False):
    stats = collections.Counter()
    stats["classes"] = len(files)
    with Pool(jobs) as pool:
        dis, names, asm_args, errs = made_pass(files, tessor, jobs, os.path.join(work, label), pool, keep)
        failures = []
        jobs_j = {}
        for f, jpath, err in dis:
            if jpath is None:
                failures.append((f, "tessor", err))
                continue
            jobs_j[jpath] = f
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
                pairs.append((f, cpath, jpath))
                if classfile.version(f) != classfile.version(cpath):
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
        others = [c for c in causes if not c.startswith("lost:")]
        if MODERN and not bad and not others:
            stats["identical in every expressible attribute"] += 1
        if others and not bad:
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

    print("== Round trip through jasmin%s: %s" % (" (-m)" if MODERN else "", label))
    keys = ["classes", "assembled", "identical"]
    if MODERN:
        keys.append("identical in every expressible attribute")
    for key in keys + ["differing-known", "unexplained", "failed", "tessor-failed",
                       "version-in-comment-only"]:
        print("  %-44s %7d" % (key, stats.get(key, 0)))
    print("  classes differing by known cause (a class may have several):")
    for c, text in CAUSES:
        print("    %-20s %-52s %6d" % (c, text[:52], stats.get("cause:" + c, 0)))
    lost = sorted(k[6:] for k in stats if k.startswith("cause:lost:"))
    if lost:
        print("  classes with losses the listing names (a class may have several):")
        for c in lost:
            print("    %-44s %6d" % ("; lost: " + c[5:], stats["cause:" + c]))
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


def groups_of(a):
    """The sets of classes of one pass: the given files, or the corpus and the fixtures."""
    if a.files:
        return [("given files", a.files)]
    files = corpus.readable_files(a.corpus)
    if MODERN:
        files = sorted(files + corpus.newer_files(a.corpus))
    if a.limit:
        files = files[:a.limit]
    groups = [("corpus", files)]
    fixture_dirs = a.fixtures or [os.path.join(common.REPO, "tests", "fixtures", d)
                                  for d in ("classes", "corpus")]
    if MODERN and not a.fixtures:
        fixture_dirs += [os.path.join(common.REPO, "tests", "fixtures", d)
                         for d in ("modern/classes", "jasmin/later/classes")]
    fx = []
    for top in fixture_dirs:
        for here, dirs, names in os.walk(top):
            # refused by design without -m
            dirs[:] = sorted(d for d in dirs if MODERN or d != "newer")
            fx.extend(os.path.join(here, f) for f in sorted(names) if f.endswith(".class"))
    if fx:
        groups.append(("fixtures", fx))
    else:
        print("== Round trip through jasmin: fixtures: none in %s" % ", ".join(fixture_dirs))
    return groups


def main():
    global MODERN
    ap = argparse.ArgumentParser()
    ap.add_argument("--corpus", default=corpus.default_dir())
    ap.add_argument("--fixtures", action="append",
                    help="directory of fixture classes, searched recursively (newer/ left out "
                         "without -m); default: tests/fixtures/classes and tests/fixtures/corpus, "
                         "with -m also tests/fixtures/modern/classes and jasmin/later/classes")
    ap.add_argument("--tessor", default=common.find_tessor())
    ap.add_argument("--jobs", type=int, default=common.cores())
    ap.add_argument("--limit", type=int, default=0)
    ap.add_argument("--show", type=int, default=8)
    ap.add_argument("--work", default=None,
                    help="folder of each pass's listings and assembled classes, kept: a pass whose binary, "
                         "assembler, script and classes are the same takes them from there again")
    ap.add_argument("--keep", action="store_true")
    mode = ap.add_mutually_exclusive_group()
    mode.add_argument("--modern", action="store_true",
                      help="only the pass with -m (later class files read, their later attributes compared)")
    mode.add_argument("--early", action="store_true", help="only the pass without -m")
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
        for MODERN in ([True] if a.modern else [False] if a.early else [False, True]):
            for label, files in groups_of(a):
                label = ("m-" if MODERN else "") + label.replace(" ", "-")
                s = roundtrip(files, a.tessor, work, a.jobs, label, a.show, origins, keep=bool(a.work))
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
