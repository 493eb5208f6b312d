#!/usr/bin/env python3
"""Differential check of Tessor's `-m` default listing against javap.

Over every class of the corpus, the newer ones included, and the classes of the installed JDKs
(25 and 17) that hold the kinds the corpus lacks (Record, PermittedSubclasses, Module and its
companions, SourceDebugExtension, Synthetic; MethodParameters in the first 300 classes only):
- the code of every method, instruction by instruction, against `javap -c -p -l`
  (as diffcheck.py compares it; invokedynamic by its pool index and its decoded
  call site, the later constants by kind and decoded value);
- every section of a later attribute other than annotations against what
  `javap -v -p` shows for the same attribute of the same owner: its name, its
  counts and its decoded values, counted per attribute kind.

Usage: modern_diff.py [--corpus DIR] [--jdk DIR]... [--tessor PATH] [--jobs N] [--batch N]
                      [--limit N] [--show N] [FILE.class ...]
  --jdk DIR   a folder of JDK class files (default: the installed JDK 25's and 17's, each extracted
              into a cache folder where it is not yet; --jdk '' for none); the files named
              replace corpus and JDKs
Exit status: 0 when everything agrees, 1 on any mismatch, 77 when skipped.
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
import diffcheck  # noqa: E402
from pytools import classfile, javap  # noqa: E402

common.FULL_NAMES = True  # the -m listing names classes in full

# The kinds this check compares; annotation sections are compared by their own check.
KINDS = ("StackMapTable", "BootstrapMethods", "NestHost", "NestMembers", "PermittedSubclasses",
         "InnerClasses", "EnclosingMethod", "Synthetic", "Signature", "Record",
         "SourceDebugExtension", "LocalVariableTypeTable", "Deprecated", "MethodParameters",
         "Module", "ModulePackages", "ModuleMainClass")
ANNOTATION_KINDS = ("RuntimeVisibleAnnotations", "RuntimeInvisibleAnnotations",
                    "RuntimeVisibleParameterAnnotations", "RuntimeInvisibleParameterAnnotations",
                    "RuntimeVisibleTypeAnnotations", "RuntimeInvisibleTypeAnnotations",
                    "AnnotationDefault")
LATER = KINDS + ANNOTATION_KINDS
CODE_KINDS = ("StackMapTable", "LocalVariableTypeTable", "RuntimeVisibleTypeAnnotations",
              "RuntimeInvisibleTypeAnnotations")
HEADER = re.compile(r"^( *)(%s):(?: (.*))?$" % "|".join(LATER))


# ---------------------------------------------------------------- instructions

def _type_text(desc):
    return ("(%s)" % common.desc_args(desc) if desc.startswith("(") else "") + ":" + common.desc_noargs(desc)


def _later_constant(kind, rest, plain=diffcheck.javap_constant):
    """Expected showConstant text of a later constant from javap's comment, or None."""
    rest = rest.strip()
    if any(ord(c) > 126 for c in rest) or "\\" in rest:
        return None
    if kind in ("float", "double"):
        # -m writes floating constants exactly as Java does, which is javap's text
        return common.java_number(rest)
    if kind in ("InvokeDynamic", "Dynamic"):
        m = re.match(r'^#(\d+):("[^"]*"|[^:]+):(.*)$', rest)
        if not m:
            return None
        name = m.group(2).strip('"')
        return "#%s:%s%s" % (m.group(1), common.show_utf8(name), _type_text(m.group(3)))
    if kind == "MethodType":
        return _type_text(rest)
    if kind == "MethodHandle":
        return handle_text(rest)
    return plain(kind, rest)


def handle_text(rest):
    """"REF_kind cls.name:desc" as javap writes a handle -> Tessor's text, or None."""
    m = re.match(r"^(REF_\w+) (.*)$", rest)
    if not m:
        return None
    mt = diffcheck._member_text(m.group(2))
    if not mt or mt[0] is None:
        return None
    cls, name, desc = mt
    return "%s %s.%s%s" % (m.group(1), common.show_class(cls), common.show_utf8(name),
                           _type_text(desc).replace(":", "", 0))


diffcheck.javap_constant = _later_constant
# With -m the listing names instructions as javap does (invokespecial, i2b, i2c, i2s).
diffcheck.RENAME = {}
diffcheck.CP_OPS = diffcheck.CP_OPS | {"invokedynamic", "invokespecial"}
for k in ("MethodHandle", "MethodType", "Dynamic", "InvokeDynamic"):
    diffcheck.KIND[k] = k


def fix_javap_indy(codes):
    """javap writes invokedynamic's two zero bytes as a second operand."""
    for c in codes:
        c.insns = [(o, m, ops[:1], k) if m == "invokedynamic" else (o, m, ops, k)
                   for o, m, ops, k in c.insns]
    return codes


# ---------------------------------------------------------------- Tessor's sections

class Section:
    def __init__(self, name, value, indent):
        self.name, self.value, self.indent, self.lines = name, value, indent, []


def split_sections(text):
    """Tessor's class text -> (the text without the later sections, fields, methods, before).

    Field sections (8 blanks deep) go to the field line above them; sections at the margin
    go to the method above them, or to before when no method has been listed (the class's).
    The last method's list ends with the class's own sections. Fields include the
    prototypes' lines, which never carry sections."""
    kept, fields, methods, before = [], [], [], []
    section = None
    in_body = False
    for ln in text.split("\n"):
        if section is not None:
            if ln.strip() and len(ln) - len(ln.lstrip(" ")) > section.indent:
                section.lines.append(ln)
                continue
            section = None
        m = HEADER.match(ln)
        if m and in_body:
            indent = len(m.group(1))
            if indent == 8 and fields and not methods:
                target = fields[-1]
            else:
                target = methods[-1] if methods else before
            section = Section(m.group(2), m.group(3), indent)
            target.append(section)
            continue
        kept.append(ln)
        if ln == "{":
            in_body = True
        elif ln.startswith("Method "):
            methods.append([])
        elif in_body and not methods and re.match(r"^    \S.*;( // .*)?$", ln):  # a comment names hidden flags
            fields.append([])
    return "\n".join(kept), fields, methods, before


# ---------------------------------------------------------------- javap -v's attributes

class JClass:
    def __init__(self):
        self.pool = {}      # index -> (kind, comment or value)
        self.fields = []    # [{name: [block]}]
        self.methods = []
        self.attrs = {}


def parse_javap_v(text):
    """Concatenated javap -v -p output -> per class its pool and each member's and the class's
    attribute blocks."""
    classes = []
    for jv in javap.parse(text):
        if not jv.closed:
            continue
        c = JClass()
        c.pool = {i: (kind, (comment if comment is not None else value).strip())
                  for i, (kind, value, comment) in jv.pool.items()}
        c.members = [(m.decl, m.lines) for m in jv.members]
        c.tail = jv.tail
        finish(c)
        classes.append(c)
    return classes


def finish(c):
    c.attrs = javap.blocks(c.tail, 0)
    for decl, lines in c.members:
        own = javap.blocks(lines, 4)
        code = own.get("Code")
        if code:
            for k, v in javap.blocks(code[0][1], 6).items():
                own[k] = own.get(k, []) + v
        is_method = any(ln.startswith("    Code:") for ln in lines) or "(" in decl
        (c.methods if is_method else c.fields).append(own)


# ---------------------------------------------------------------- the facts of each kind

def unescape(s):
    """javap's \\uXXXX escapes -> the characters."""
    return re.sub(r"\\u([0-9a-fA-F]{4})", lambda m: chr(int(m.group(1), 16)), s)


def comment(value):
    return value.split("//", 1)[1].strip() if value and "//" in value else ""


def jclass_name(text):
    text = text.strip()
    if text.startswith("class "):
        text = text[6:]
    return common.show_class(text.strip('"'))


VTYPE = {"this": "uninitialized_this"}


def j_vtypes(text):
    text = text.strip()
    assert text.startswith("[") and text.endswith("]"), text
    items = [t.strip() for t in re.split(r",(?![^\"]*\"(?:[^\"]*\"[^\"]*\")*[^\"]*$)", text[1:-1]) if t.strip()]
    res = []
    for t in items:
        if t.startswith("class "):
            res.append(jclass_name(t))
        else:
            res.append(VTYPE.get(t, t))
    return res


def t_vtypes(text):
    return [t for t in text.split(",") if t] if text else []


def facts_javap(kind, value, lines, jc):
    """The comparable facts of one javap block."""
    body = [ln.strip() for ln in lines if ln.strip()]
    if kind in ("Deprecated", "Synthetic"):
        return value
    if kind == "Signature":
        return common.show_utf8(unescape(comment(value)))
    if kind == "NestHost":
        return jclass_name(value)
    if kind == "ModuleMainClass":
        return common.show_class(comment(value).replace(".", "/"))
    if kind in ("NestMembers", "PermittedSubclasses"):
        return [jclass_name(b) for b in body]
    if kind == "ModulePackages":
        return [comment(b).replace("/", ".") for b in body]
    if kind == "EnclosingMethod":
        idx = re.match(r"#(\d+)\.#(\d+)", value)
        text = comment(value)
        if idx.group(2) == "0":
            return (common.show_class(text.replace(".", "/")), None)
        cls, _, name = text.rpartition(".")
        return (common.show_class(cls.replace(".", "/")), name.strip('"'))
    if kind == "StackMapTable":
        frames = []
        for b in body:
            m = re.match(r"frame_type = (\d+)", b)
            if m:
                t = int(m.group(1))
                frames.append({"type": t, "delta": t if t < 64 else t - 64 if t < 128 else None,
                               "locals": [], "stack": []})
                continue
            m = re.match(r"(offset_delta|locals|stack) = (.*)$", b)
            if m and frames:
                if m.group(1) == "offset_delta":
                    frames[-1]["delta"] = int(m.group(2))
                else:
                    frames[-1][m.group(1)] = j_vtypes(m.group(2))
        return (int(re.search(r"\d+", value).group()), frames)
    if kind == "LocalVariableTypeTable":
        rows = []
        for b in body[1:]:
            p = b.split(None, 4)
            rows.append((int(p[0]), int(p[1]), int(p[2]), common.show_utf8(unescape(p[3])),
                         common.show_utf8(unescape(p[4]))))
        return rows
    if kind == "MethodParameters":
        rows = []
        for ln in [ln for ln in lines if ln.strip()][1:]:
            s = ln.strip()
            name, flags = (s[:31].strip(), s[31:].split()) if len(s) > 31 else (s, [])
            if name == "<no name>":
                name = ""
            if not flags and " " in name:
                name, *flags = name.split()
            rows.append((common.show_utf8(unescape(name)), sorted(flags)))
        return rows
    if kind == "InnerClasses":
        rows = []
        for b in body:
            words, _, note = b.partition("//")
            flags = [w for w in words.split() if not w.startswith("#") and w != "of"]
            m = re.match(r"^(?:(.*?)=)?class (\S+)(?: of class (\S+))?$", note.strip())
            if not m:
                rows.append(("?", b))
                continue
            rows.append((common.show_class(m.group(2)), m.group(3) and common.show_class(m.group(3)),
                         m.group(1) and common.show_utf8(m.group(1)), flags))
        return rows
    if kind == "BootstrapMethods":
        entries = []
        for b in body:
            m = re.match(r"^(\d+): #\d+ (.*)$", b)
            if m:
                entries.append([int(m.group(1)), handle_text(m.group(2)), []])
                continue
            m = re.match(r"^#(\d+)(?: (.*))?$", b)
            if m and entries:
                idx = int(m.group(1))
                entries[-1][2].append((idx, argument_text(jc, idx, m.group(2) or "")))
        return entries
    if kind == "Record":
        comps = []
        for ln in lines:
            if not ln.strip():
                continue
            ind = len(ln) - len(ln.lstrip(" "))
            s = ln.strip()
            if ind == 2:
                comps.append({"name": s.rstrip(";").split()[-1], "desc": None, "attrs": []})
            elif ind == 4 and comps:
                if s.startswith("descriptor: "):
                    comps[-1]["desc"] = s[12:]
                else:
                    m = re.match(r"^(\w+):(?: (.*))?$", s)
                    if m:
                        v = common.show_utf8(unescape(comment(m.group(2)))) if m.group(1) == "Signature" else None
                        comps[-1]["attrs"].append((m.group(1), v))
        return [(c["name"], c["desc"], c["attrs"]) for c in comps]
    if kind == "SourceDebugExtension":
        return [ln[2:] for ln in lines if ln.strip() or ln][:len([ln for ln in lines if ln.strip()])]
    if kind == "Module":
        return module_javap(lines)
    return None


JPOOL_KIND = {"Integer": "Int", "Float": "Float", "Long": "Long", "Double": "Double",
              "Class": "Class", "String": "String", "MethodHandle": "MethodHandle",
              "MethodType": "MethodType", "Dynamic": "Dynamic"}


def argument_text(jc, idx, shown):
    """(kind word, expected value or None) of a bootstrap argument."""
    kind, note = jc.pool.get(idx, ("?", ""))
    word = JPOOL_KIND.get(kind, "?" + kind)
    value = None
    if kind == "MethodHandle":
        value = handle_text(note)
    elif kind == "MethodType":
        value = _type_text(note)
    elif kind == "Class":
        value = jclass_name(note)
    elif kind in ("Integer", "Long"):
        value = str(int(shown.rstrip("lL")))
    elif kind == "String" and all(32 <= ord(c) < 127 for c in note) and "\\" not in note:
        value = '"%s"' % common.show_utf8(note)
    elif kind == "Dynamic":
        value = _later_constant("Dynamic", note)
    return word, value


MODULE_FLAGS = {"ACC_OPEN": 0x20, "ACC_TRANSITIVE": 0x20, "ACC_STATIC_PHASE": 0x40,
                "ACC_SYNTHETIC": 0x1000, "ACC_MANDATED": 0x8000}


def module_javap(lines):
    rows = [(ln.strip(), len(ln) - len(ln.lstrip(" "))) for ln in lines if ln.strip()]
    k = 0

    def take():
        nonlocal k
        r = rows[k]
        k += 1
        return r

    def flags_of(text):
        m = re.match(r"#\d+,([0-9a-fA-F]+)", text)
        return int(m.group(1), 16) & 0x9060 if m else 0

    def version(text):
        return "" if text.startswith("#0 ") or text == "#0" else comment(text)

    name_line, _ = take()
    mod = {"name": comment(name_line).strip('"'), "flags": flags_of(name_line) & 0x9020,
           "version": version(take()[0])}
    groups = {}
    for g in ("requires", "exports", "opens", "uses", "provides"):
        count = int(take()[0].split()[0])
        items = []
        for _ in range(count):
            line, ind = take()
            note = comment(line)
            if g == "requires":
                items.append((note.split('"')[1] if '"' in note else note.split()[0], flags_of(line),
                              version(take()[0])))
            elif g in ("exports", "opens"):
                m = re.match(r"^(\S+)(?: to \.\.\. (\d+))?$", note)
                targets = [comment(take()[0]).split('"')[1] for _ in range(int(m.group(2) or 0))]
                items.append((m.group(1), flags_of(line) & 0x9000, targets))
            elif g == "uses":
                items.append(common.show_class(note))
            else:
                m = re.match(r"^(\S+) with \.\.\. (\d+)$", note)
                withs = [common.show_class(comment(take()[0]).split()[-1]) for _ in range(int(m.group(2)))]
                items.append((common.show_class(m.group(1)), withs))
        groups[g] = items
    mod.update(groups)
    return mod


WORD_BITS = {"open": 0x20, "transitive": 0x20, "static": 0x40, "synthetic": 0x1000, "mandated": 0x8000}


def module_tessor(s):
    def split_flags(text, known):
        words = text.split(" ")
        bits = 0
        while words and words[0] in known and len(words) > 1:
            bits |= WORD_BITS[words.pop(0)]
        return bits, " ".join(words)

    def name_version(text):
        name, _, ver = text.partition("@")
        return name, ver

    bits, rest = split_flags(s.value or "", ("open", "synthetic", "mandated"))
    name, ver = name_version(rest)
    mod = {"name": name, "flags": bits, "version": ver,
           "requires": [], "exports": [], "opens": [], "uses": [], "provides": []}
    for ln in s.lines:
        word, _, rest = ln.strip().partition(" ")
        if word == "requires":
            bits, rest = split_flags(rest, ("transitive", "static", "synthetic", "mandated"))
            n, v = name_version(rest)
            mod["requires"].append((n, bits, v))
        elif word in ("exports", "opens"):
            bits, rest = split_flags(rest, ("synthetic", "mandated"))
            pkg, _, to = rest.partition(" to ")
            mod[word].append((pkg, bits, to.split(",") if to else []))
        elif word == "uses":
            mod["uses"].append(rest)
        elif word == "provides":
            cls, _, withs = rest.partition(" with ")
            mod["provides"].append((cls, withs.split(",") if withs else []))
    return mod


def facts_tessor(s):
    kind = s.name
    body = [ln.strip() for ln in s.lines]
    if kind in ("Deprecated", "Synthetic", "Signature", "NestHost", "ModuleMainClass"):
        return s.value
    if kind in ("NestMembers", "PermittedSubclasses", "ModulePackages"):
        return [b.replace("/", ".") if kind == "ModulePackages" else b for b in body]
    if kind == "EnclosingMethod":
        m = re.match(r"^(.*?)(?:\.([^.(]+)\(.*)?$", s.value or "")
        if m.group(2) is None:
            # a field-typed name-and-type prints "name:type"
            m2 = re.match(r"^(.*)\.([^.:]+):.*$", s.value or "")
            if m2:
                return (m2.group(1), m2.group(2))
        return (m.group(1), m.group(2))
    if kind == "StackMapTable":
        frames = []
        for b in s.lines[1:]:
            m = re.match(r"^ +(\d+) +(\d+) +(\d+)  (\S+)(?: k=\d+)?(?: locals=\[(.*?)\])?(?: stack=\[(.*)\])?$", b)
            if not m:
                frames.append({"?": b})
                continue
            frames.append({"type": int(m.group(2)), "delta": int(m.group(3)),
                           "locals": t_vtypes(m.group(5)), "stack": t_vtypes(m.group(6))})
        return (int(s.value.split("=")[1]), frames)
    if kind == "LocalVariableTypeTable":
        rows = []
        for b in s.lines[1:]:
            m = re.match(r"^ +(\d+) +(\d+) +(\d+)  ([^:]*):(.*)$", b)
            rows.append((int(m.group(1)), int(m.group(2)), int(m.group(3)), m.group(4), m.group(5)) if m else b)
        return rows
    if kind == "MethodParameters":
        rows = []
        for b in body:
            words = b.split(" ")[1:]
            flags = [w for w in words if w in ("final", "synthetic", "mandated")]
            name = " ".join(w for w in words[len(flags):])
            rows.append((name, sorted(flags)))
        return rows
    if kind == "InnerClasses":
        rows = []
        for b in body:
            m = re.match(r"^(.*?)(?:class|interface) (\S+?)(?: of (\S+?))?(?: as (\S+))?$", b)
            rows.append((m.group(2), m.group(3), m.group(4), m.group(1).split()) if m else ("?", b))
        return rows
    if kind == "BootstrapMethods":
        entries = []
        for ln in s.lines:
            ind = len(ln) - len(ln.lstrip(" "))
            b = ln.strip()
            if ind == s.indent + 2:
                m = re.match(r"^(\d+): (.*)$", b)
                entries.append([int(m.group(1)), m.group(2), []])
            else:
                m = re.match(r"^#(\d+) <(\w+) ?(.*)>$", b)
                entries[-1][2].append((int(m.group(1)), (m.group(2), m.group(3))) if m else (b, None))
        return entries
    if kind == "Record":
        comps = []
        for ln in s.lines:
            ind = len(ln) - len(ln.lstrip(" ")) - s.indent
            b = ln.strip()
            if ind == 2:
                comps.append({"name": b.split(" ")[-1], "desc": None, "attrs": []})
            elif ind == 4:
                if b.startswith("descriptor: "):
                    comps[-1]["desc"] = b[12:]
                else:
                    m = HEADER.match(b)
                    if m:
                        comps[-1]["attrs"].append((m.group(2), m.group(3) if m.group(2) == "Signature" else None))
        return [(c["name"], c["desc"], c["attrs"]) for c in comps]
    if kind == "SourceDebugExtension":
        return [ln[s.indent + 2:] for ln in s.lines]
    if kind == "Module":
        return module_tessor(s)
    return None


def same(kind, jf, tf, jc):
    """Whether javap's facts jf and Tessor's tf agree; bootstrap arguments and inner-class
    flags compare what javap shows."""
    if kind == "InnerClasses":
        if len(jf) != len(tf):
            return False
        for j, t in zip(jf, tf):
            if j[:3] != t[:3] or not set(j[3]) <= set(t[3]):
                return False
        return True
    if kind == "BootstrapMethods":
        if len(jf) != len(tf):
            return False
        for (ji, jh, ja), (ti, th, ta) in zip(jf, tf):
            if ji != ti or (jh is not None and jh != th) or len(ja) != len(ta):
                return False
            for (jidx, (jword, jval)), (tidx, tv) in zip(ja, ta):
                if tv is None or jidx != tidx or jword != tv[0] or (jval is not None and jval != tv[1]):
                    return False
        return True
    if kind == "Record":
        if len(jf) != len(tf):
            return False
        for (jn, jd, ja), (tn, td, ta) in zip(jf, tf):
            if common.show_utf8(unescape(jn)) != tn or common.show_utf8(unescape(jd or "")) != td:
                return False
            ja = [a for a in ja if a[0] in KINDS or a[0] in ANNOTATION_KINDS]
            if [a[0] for a in ja if a[0] in KINDS] != [a[0] for a in ta if a[0] in KINDS]:
                return False
            if [a for a in ja if a[0] == "Signature"] != [a for a in ta if a[0] == "Signature"]:
                return False
        return True
    if kind == "SourceDebugExtension":
        return [common.show_utf8(unescape(x)) for x in jf] == tf or \
            [x for x in jf if x] == [x for x in tf if x]
    return jf == tf


# ---------------------------------------------------------------- one batch

def later_names(names, printed_annotations):
    return [n for n in names if n in KINDS or (printed_annotations and n in ANNOTATION_KINDS)]


def code_attribute_names(path):
    """Per method, the names of its Code attribute's attributes (read from the file)."""
    try:
        cf = classfile.read(path)
    except (OSError, ValueError):
        return None
    return [[c.name for a in m.attributes if a.name == "Code" and a.code for c in a.code.attributes]
            for m in cf.methods]


def check_batch(args):
    tessor, files = args
    stats = collections.Counter()
    problems = []
    note_for = diffcheck.mismatch_notes(stats, problems)
    j = common.run(["javap"] + common.JAVAP_FLAGS + ["-c", "-p", "-l"] + files)
    jcode = diffcheck.parse_javap(j.stdout.decode("utf-8", "replace"))
    v = common.run(["javap"] + common.JAVAP_FLAGS + ["-v", "-p"] + files)
    jv = parse_javap_v(v.stdout.decode("utf-8", "replace"))
    if len(jcode) != len(files) or len(jv) != len(files) or j.returncode or v.returncode:
        if len(files) == 1:
            stats["javap-failed"] += 1
            problems.append(("javap-failed", files[0], (j.stderr + v.stderr).decode("utf-8", "replace")[:200]))
            return stats, problems
        return diffcheck.in_halves(check_batch, tessor, files)
    _, tparts = diffcheck.tessor_listings([tessor, "-m"], files, stats, problems, modern=True)
    if tparts is None:
        return stats, problems
    printed_annotations = any(re.search(r"^ *Runtime\w+Annotations:", p, re.M) for p in tparts)
    for path, jcodes, jc, ttext in zip(files, jcode, jv, tparts):
        stats["classes"] += 1
        note = note_for(path)
        plain, tfields, tmethods, before = split_sections(ttext)
        tcodes = list(diffcheck.code_iter(diffcheck.parse_tessor_class(plain)))
        jcodes = fix_javap_indy(jcodes)
        if len(jcodes) != len(tcodes):
            note("method-count", "javap %d methods with code, tessor %d" % (len(jcodes), len(tcodes)))
        else:
            for a, b in zip(jcodes, tcodes):
                diffcheck.compare_code(a, b, note, stats)
        info = common.class_info(path)
        code_names = code_attribute_names(path)
        if info is None or code_names is None:
            note("class-parse", "the class file could not be parsed here")
            continue
        tfields = tfields[:len(info["fields"])]
        # The sections after the last method: its own first, then the class's.
        class_names = later_names(info["attrs"], printed_annotations)
        if tmethods:
            tail = tmethods[-1]
            cut = len(tail) - len(class_names)
            tclass = tail[cut:] if cut >= 0 else None
            tmethods[-1] = tail[:max(cut, 0)]
        else:
            tclass = before
        owners = [("class", class_names, tclass, jc.attrs)]
        if len(info["fields"]) != len(tfields) or len(info["methods"]) != len(tmethods) or \
                len(jc.fields) != len(tfields) or len(jc.methods) != len(tmethods):
            note("member-count", "fields %d/%d/%d, methods %d/%d/%d" % (
                len(info["fields"]), len(jc.fields), len(tfields), len(info["methods"]), len(jc.methods),
                len(tmethods)))
            continue
        for k, f in enumerate(info["fields"]):
            owners.append(("field %s" % f[1], later_names(f[3], printed_annotations), tfields[k], jc.fields[k]))
        for k, m in enumerate(info["methods"]):
            names = later_names(code_names[k], printed_annotations) + later_names(m[3], printed_annotations)
            owners.append(("method %s%s" % (m[1], m[2]), names, tmethods[k], jc.methods[k]))
        for owner, names, tsections, jattrs in owners:
            if tsections is None or [s.name for s in tsections] != names:
                note("sections", "%s: attributes %s, tessor sections %s" % (
                    owner, names, tsections and [s.name for s in tsections]))
                continue
            seen = collections.Counter()
            for s in tsections:
                if s.name not in KINDS:
                    continue
                blocks = jattrs.get(s.name, [])
                i = seen[s.name]
                seen[s.name] += 1
                stats["sections"] += 1
                stats["kind:" + s.name] += 1
                if i >= len(blocks):
                    note(s.name, "%s: javap shows no %s #%d" % (owner, s.name, i))
                    continue
                jvalue, jlines = blocks[i]
                try:
                    jf = facts_javap(s.name, jvalue, jlines, jc)
                    tf = facts_tessor(s)
                except (AttributeError, IndexError, ValueError, AssertionError, KeyError) as e:
                    note(s.name, "%s: unparsed (%s): %r" % (owner, e, s.lines[:3]))
                    continue
                if not same(s.name, jf, tf, jc):
                    note(s.name, "%s: javap %s, tessor %s" % (owner, str(jf)[:300], str(tf)[:300]))
    return stats, problems


# Kinds that the jars of the corpus hold seldom or never; the JDKs' own classes hold them.
JDK_KINDS = ("Record", "PermittedSubclasses", "Module", "ModulePackages", "ModuleMainClass",
             "SourceDebugExtension", "Synthetic", "MethodParameters")
# Of the classes whose only such kind is MethodParameters (thousands in a JDK), the first ones.
JDK_METHOD_PARAMETER_CLASSES = 300


def jdk_kinds(path):
    """The kinds of JDK_KINDS that a class file holds on the class or a member."""
    info = common.class_info(path)
    if info is None:
        return set()
    names = set(info["attrs"])
    for member in info["fields"] + info["methods"]:
        names.update(member[3])
    return names & set(JDK_KINDS)


def jdk_selection(jdk_dirs, pool):
    """The class files of the JDKs that hold a kind of JDK_KINDS."""
    chosen, covered = [], []
    for jdk in jdk_dirs:
        if not jdk:
            continue
        files = common.jdk_files(jdk)
        parameters_only, before = 0, len(chosen)
        for f, kinds in zip(files, pool.map(jdk_kinds, files, chunksize=64)):
            if kinds - {"MethodParameters"}:
                chosen.append(f)
            elif kinds and parameters_only < JDK_METHOD_PARAMETER_CLASSES:
                parameters_only += 1
                chosen.append(f)
        common.log("modern_diff: %s: %d of %d classes hold %s" % (
            common.jdk_label(jdk), len(chosen) - before, len(files), ", ".join(JDK_KINDS)))
        covered.append("%s (%d of %d classes)" % (common.jdk_label(jdk), len(chosen) - before, len(files)))
    return chosen, covered


def main():
    a = common.javap_check_arguments("modern_diff", 100, jdk=True)
    if isinstance(a, int):
        return a
    files = a.files or corpus.readable_files(a.corpus) + corpus.newer_files(a.corpus)
    if a.limit:
        files = files[:a.limit]
    stats = collections.Counter()
    problems = []
    covered = None
    with Pool(a.jobs) as pool:
        if not a.files:
            chosen, covered = jdk_selection(a.jdk if a.jdk is not None else sorted(common.JDKS), pool)
            files += chosen
        for s, p in pool.imap_unordered(check_batch, [(a.tessor, b) for b in common.chunks(files, a.batch)]):
            stats.update(s)
            problems.extend(p)
    print("== The -m default listing against javap -c -p -l and javap -v -p")
    for key in ("classes", "methods", "instructions", "constants", "exception-rows", "line-entries",
                "local-entries", "sections", "javap-failed"):
        print("  %-28s %8d" % (key, stats.get(key, 0)))
    if covered is not None:
        print("  JDK classes: %s" % (", ".join(covered) or "none"))
    print("  sections by kind:")
    for k in KINDS:
        print("    %-26s %8d" % (k, stats.get("kind:" + k, 0)))
    mism = common.print_mismatches(stats, problems, a.show, a.corpus, 500)
    return 1 if mism or stats.get("javap-failed") else 0


if __name__ == "__main__":
    sys.exit(main())
