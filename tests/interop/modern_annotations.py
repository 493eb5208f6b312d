#!/usr/bin/env python3
"""Check of Tessor's annotation sections (-m) against `javap -v -p`.

For every class that holds an annotation attribute anywhere (class, field, method, Code,
record component): RuntimeVisible/InvisibleAnnotations, the two ParameterAnnotations,
the two TypeAnnotations and AnnotationDefault. javap gives the structure (each
annotation's type and element-value pairs by pool index, target types with their target
info and type paths, parameter counts) and the numbers of the constant pool; the texts
come from the class file's own pool. From these the script writes the section Tessor
must print, and compares it line by line with the section Tessor printed for the same
owner: names, counts, and every decoded value.

Files: the interop corpus (readable and newer classes), the fixtures' class files, and the
class files of the installed JDKs (25 and 17), each extracted with its own `jimage extract`
into a cache folder (see common.jdk_files), or the folders given with --jdk; or the files named.

Usage: modern_annotations.py [--corpus DIR] [--jdk DIR]... [--jdk-limit N] [--tessor PATH]
                             [--jobs N] [--batch N] [--show N] [FILE.class ...]
Exit status: 0 when everything agrees, 1 on any mismatch, 77 when skipped.
"""
import argparse
import collections
import glob
import os
import re
import sys
from multiprocessing import Pool

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [HERE, os.path.dirname(HERE)]  # the other checks, and tests/ for pytools
import common  # noqa: E402
import corpus  # noqa: E402
from pytools import classfile, javap  # noqa: E402

common.FULL_NAMES = True  # the -m listing names classes in full

KINDS = ("RuntimeVisibleAnnotations", "RuntimeInvisibleAnnotations",
         "RuntimeVisibleParameterAnnotations", "RuntimeInvisibleParameterAnnotations",
         "RuntimeVisibleTypeAnnotations", "RuntimeInvisibleTypeAnnotations",
         "AnnotationDefault")
HEADER = re.compile(r"^( *)(%s):(?: (.*))?$" % "|".join(KINDS))

# ------------------------------------------------------------- the class file's own pool


def read_pool(data):
    """The Utf8 texts of a class file's pool, as stored bytes up to a first zero byte, by index."""
    pool, _ = classfile.pool_entries(data)
    return {i: e[1].split(b"\0")[0] for i, e in enumerate(pool) if e is not None and e[0] == 1}


def annotation_kinds(path):
    """The annotation attribute kinds anywhere in the class file (empty when none, or when
    the file cannot be walked)."""
    try:
        cf = classfile.read(path)
    except (OSError, ValueError):
        return set()
    found = set()

    def walk(attrs):
        for a in attrs:
            e = cf.pool[a.name_index] if 0 < a.name_index < len(cf.pool) else None
            name = e[1].split(b"\0")[0].decode("latin-1") if e is not None and e[0] == 1 else ""
            if name in KINDS:
                found.add(name)
            elif a.code is not None:
                walk(a.code.attributes)
            elif a.components is not None:
                for c in a.components:
                    walk(c.attributes)

    for m in cf.fields + cf.methods:
        walk(m.attributes)
    walk(cf.attributes)
    return found


# ------------------------------------------------------------- names as Tessor prints them


def field_type(d, i):
    """The type at d[i] of a descriptor (bytes); returns (text, next)."""
    c = d[i:i + 1]
    if c == b"L":
        j = d.find(b";", i)
        if j < 0:
            j = len(d)
        return common.show_utf8(d[i + 1:j], True), j + 1
    return common.BASE.get(c.decode("latin-1"), ""), i + 1


def desc_noargs(d):
    """showDescriptorNoArgs of a stored descriptor (bytes)."""
    i = 0
    if d.startswith(b"("):
        j = d.find(b")")
        if j < 0:
            return common.show_utf8(d)
        i = j + 1
    dims = 0
    while i < len(d) and d[i:i + 1] == b"[":
        dims += 1
        i += 1
    c = d[i:i + 1]
    if c == b"V":
        return "void"
    if c != b"" and c in b"BCDFIJLSZ":
        return field_type(d, i)[0] + "[]" * dims
    return common.show_utf8(d)


def char_literal(code):
    return "'" + common.show_utf8(classfile.mutf8(chr(code & 0xFFFF))) + "'"


# ------------------------------------------------------------- javap's side


class Facts:
    """What one class's javap text and pool give: numbers by pool index, texts by index."""

    def __init__(self, texts):
        self.texts = texts
        self.numbers = {}

    def text(self, index):
        return self.texts.get(index)


def parse_value(s, i, facts):
    """One element value of javap's index notation at s[i]; returns (text, next)."""
    tag = s[i]
    if tag == "@":
        return parse_annotation(s, i + 1, facts)
    if tag == "[":
        i += 1
        values = []
        while s[i] != "]":
            v, i = parse_value(s, i, facts)
            values.append(v)
            if s[i] == ",":
                i += 1
        return "{" + ",".join(values) + "}", i + 1
    m = re.compile(r"e#(\d+)\.#(\d+)|([BCDFIJSZsc])#(\d+)").match(s, i)
    if not m:
        raise ValueError("element value at %r" % s[i:i + 20])
    if m.group(1):
        type_text, name = facts.text(int(m.group(1))), facts.text(int(m.group(2)))
        return desc_noargs(type_text) + "." + common.show_utf8(name), m.end()
    tag, index = m.group(3), int(m.group(4))
    if tag == "s":
        return '"' + common.show_utf8(facts.text(index)) + '"', m.end()
    if tag == "c":
        return desc_noargs(facts.text(index)) + ".class", m.end()
    kind, number = facts.numbers[index]
    if tag in "BCISZ":
        v = int(number)
        text = {"B": "(byte)%d" % v, "S": "(short)%d" % v, "I": "%d" % v,
                "Z": "true" if v != 0 else "false", "C": None}[tag]
        return (text if tag != "C" else char_literal(v)), m.end()
    if tag == "J":
        return "%dL" % int(number.rstrip("l")), m.end()
    # -m writes floating values exactly as Java does, which is javap's text
    if tag == "F":
        return common.java_number(number) + "f", m.end()
    return common.java_number(number) + "d", m.end()


def parse_annotation(s, i, facts):
    """An annotation of javap's index notation, "#T(#N=v,...)" at s[i]; returns (text, next)."""
    m = re.compile(r"#(\d+)\(").match(s, i)
    if not m:
        raise ValueError("annotation at %r" % s[i:i + 20])
    text = "@" + desc_noargs(facts.text(int(m.group(1))))
    i = m.end()
    pairs = []
    while s[i] != ")":
        n = re.compile(r"#(\d+)=").match(s, i)
        value, i = parse_value(s, n.end(), facts)
        pairs.append(common.show_utf8(facts.text(int(n.group(1)))) + "=" + value)
        if s[i] == ",":
            i += 1
    if pairs:
        text += "(" + ",".join(pairs) + ")"
    return text, i + 1


LVAR = re.compile(r"start_pc=(\d+), length=(\d+), index=(\d+)")


def target_text(target):
    """javap's target description ("CAST, offset=5, type_index=0, location=[...]") as
    Tessor writes it ("CAST offset=5 type_index=0 location=[...]")."""
    location = ""
    m = re.search(r", location=\[(.*)\]$", target)
    if m:
        location = " location=[" + m.group(1).replace(", ", ",") + "]"
        target = target[:m.start()]
    name, _, rest = target.partition(", ")
    if name in ("LOCAL_VARIABLE", "RESOURCE_VARIABLE"):
        entries = ["{start_pc=%s,length=%s,index=%s}" % e for e in LVAR.findall(rest)]
        info = (" " + ",".join(entries)) if entries else ""
    else:
        info = "".join(" " + part for part in rest.split(", ") if part)
    return name + info + location


def javap_section(kind, header_rest, body, facts):
    """The section Tessor must print for one javap section (lines, relative indentation)."""
    if kind == "AnnotationDefault":
        line = next(ln.strip() for ln in body if ln.strip().startswith("default_value: "))
        value, _ = parse_value(line[len("default_value: "):], 0, facts)
        return ["AnnotationDefault: " + value], 1
    entry = re.compile(r"^\s*(\d+): (#.*)$")
    if kind.endswith("ParameterAnnotations"):
        lines, count = [], 0
        for ln in body:
            if re.match(r"^\s*parameter \d+:$", ln):
                lines.append("  " + ln.strip())
            else:
                m = entry.match(ln)
                if m:
                    lines[-1] += " " + parse_annotation(m.group(2), 0, facts)[0]
                    count += 1
        return ["%s: number_of_parameters = %d" % (kind, len(lines))] + lines, count
    lines = [kind + ":"]
    for ln in body:
        m = entry.match(ln)
        if not m:
            continue
        text, end = parse_annotation(m.group(2), 0, facts)
        if kind.endswith("TypeAnnotations"):
            target = m.group(2)[end:]
            assert target.startswith(": "), target
            text = target_text(target[2:]) + " " + text
        lines.append("  %s: %s" % (m.group(1), text))
    return lines, len(lines) - 1


def split_javap(text):
    """Concatenated `javap -v -p` output -> {path: its class}."""
    out = {}
    for jc in javap.parse(text):
        if jc.path is not None:
            out.setdefault(os.path.realpath(jc.path), jc)
    return out


def indent_of(ln):
    return len(ln) - len(ln.lstrip(" "))


def walk(lines):
    """Each line that is not inside an annotation section, with the section it starts:
    (header indentation, kind, the header's text after the colon, body lines), else None."""
    i = 0
    while i < len(lines):
        ln = lines[i]
        i += 1
        m = HEADER.match(ln)
        if not m:
            yield ln, None
            continue
        depth = len(m.group(1))
        body = []
        while i < len(lines) and lines[i].strip() and indent_of(lines[i]) > depth:
            body.append(lines[i])
            i += 1
        yield ln, (depth, m.group(2), m.group(3), body)


def expected_sections(jc, facts):
    """javap's annotation sections in the order and at the indentation Tessor prints them:
    fields, then per method the Code's sections and then the method's, then the class's
    (a record component's inside the Record section, where it stands). Each item:
    (owner, kind, header indentation, lines, entries)."""
    for index, (kind, value, _comment) in jc.pool.items():
        if kind in ("Integer", "Long", "Float", "Double") and value:
            facts.numbers[index] = (kind, value.split()[0])
    fields, methods, klass = [], [], []
    for m in jc.members:
        desc = m.lines[0].strip() if m.lines else ""
        is_method = desc.startswith("descriptor: (")
        group = methods if is_method else fields
        owner = "%s %d" % ("method" if is_method else "field", len(group))
        code, own = [], []
        group.append((code, own))
        for _, section in walk(m.lines):
            if section is None:
                continue
            depth, kind, rest, body = section
            expect, entries = javap_section(kind, rest, body, facts)
            if depth == 6:
                code.append((owner + " Code", kind, 0, expect, entries))
            else:
                own.append((owner, kind, 0 if is_method else 8, expect, entries))
    # After the body: the class's sections, and the Record section (at the margin) whose
    # components (indented 2) hold sections of their own.
    in_record, component = False, -1
    for ln, section in walk(jc.tail):
        if indent_of(ln) == 0 and ln.strip():
            in_record = ln == "Record:"
        if in_record and indent_of(ln) == 2 and ln.strip():
            component += 1
        if section is None:
            continue
        depth, kind, rest, body = section
        expect, entries = javap_section(kind, rest, body, facts)
        if in_record:
            klass.append(("record component %d" % component, kind, 4, expect, entries))
        else:
            klass.append(("class", kind, 0, expect, entries))
    result = []
    for _code, own in fields:
        result += own
    for code, own in methods:
        result += code + own
    return result + klass


# ------------------------------------------------------------- Tessor's side


def tessor_sections(text):
    """Every annotation section of one listing: (header indentation, lines dedented)."""
    found = []
    for ln, section in walk(text.split("\n")):
        if section is not None:
            depth = section[0]
            found.append((depth, [ln[depth:]] + [b[depth:] for b in section[3]]))
    return found


def run_tessor(tessor, paths):
    """{path: listing} of tessor -m over paths; a class it could not list maps to None."""
    p = common.run([tessor, "-m"] + paths)
    parts = common.split_listings(p.stdout.decode("latin-1"))
    if len(parts) == len(paths) and p.returncode == 0:
        return dict(zip(paths, parts))
    result = {}
    for path in paths:
        q = common.run([tessor, "-m", path])
        result[path] = q.stdout.decode("latin-1") if q.returncode == 0 else None
    return result


def check_batch(args):
    tessor, paths = args
    report = {"classes": 0, "sections": collections.Counter(), "entries": collections.Counter(),
              "bad": collections.Counter(), "examples": [], "errors": []}
    j = common.run(["javap"] + common.JAVAP_FLAGS + ["-v", "-p"] + paths, env=common.JAVA_ENV)
    jclasses = split_javap(j.stdout.decode("utf-8", "replace"))
    listings = run_tessor(tessor, paths)
    for path in paths:
        jc = jclasses.get(os.path.realpath(path))
        if jc is None:
            report["errors"].append((path, "javap gave no listing"))
            continue
        listing = listings.get(path)
        if listing is None:
            report["errors"].append((path, "tessor -m gave no listing"))
            continue
        with open(path, "rb") as fh:
            texts = read_pool(fh.read())
        try:
            expected = expected_sections(jc, Facts(texts))
        except (ValueError, KeyError, AssertionError, StopIteration, IndexError) as e:
            report["errors"].append((path, "cannot follow javap: %s" % e))
            continue
        got = tessor_sections(listing)
        report["classes"] += 1
        for n, (owner, kind, depth, expect, entries) in enumerate(expected):
            report["sections"][kind] += 1
            report["entries"][kind] += entries
            have = got[n] if n < len(got) else None
            if have != (depth, expect):
                report["bad"][kind] += 1
                report["examples"].append((path, owner, depth, expect, have))
        if len(got) > len(expected):
            for depth, section in got[len(expected):]:
                report["bad"][section[0].split(":")[0]] += 1
                report["examples"].append((path, "(no such section in javap)", None, None, (depth, section)))
    return report


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--corpus", default=corpus.default_dir())
    ap.add_argument("--jdk", action="append",
                    help="a directory of JDK class files (default: the installed JDK 25's and JDK 17's, "
                         "extracted where they are not yet); --jdk '' for none")
    ap.add_argument("--jdk-limit", type=int, default=0, help="at most N class files of each JDK (0: all)")
    ap.add_argument("--tessor", default=common.find_tessor())
    ap.add_argument("--jobs", type=int, default=common.cores())
    ap.add_argument("--batch", type=int, default=100)
    ap.add_argument("--show", type=int, default=10, help="mismatches to print")
    ap.add_argument("files", nargs="*")
    a = ap.parse_args()
    if not a.tessor or not common.need("javap"):
        common.log("modern_annotations: needs a built tessor and javap; skipped")
        return 77
    files = list(a.files)
    covered = []
    if not files:
        for kind in ("readable", "newer"):
            files += sorted(glob.glob(os.path.join(a.corpus, kind, "*.class")))
        files += sorted(glob.glob(os.path.join(common.REPO, "tests", "fixtures", "**", "*.class"), recursive=True))
        for jdk in a.jdk if a.jdk is not None else sorted(common.JDKS):
            if jdk:
                found = common.jdk_files(jdk, a.jdk_limit)
                covered.append("%s (%d classes)" % (common.jdk_label(jdk), len(found)))
                files += found
    with Pool(a.jobs) as pool:
        kinds = pool.map(annotation_kinds, files, chunksize=64)
        chosen = [f for f, k in zip(files, kinds) if k]
        common.log("modern_annotations: %d of %d classes hold annotation attributes" % (len(chosen), len(files)))
        batches = [(a.tessor, b) for b in common.chunks(chosen, a.batch)]
        reports = pool.map(check_batch, batches, chunksize=1)
    classes = sum(r["classes"] for r in reports)
    sections, entries, bad = collections.Counter(), collections.Counter(), collections.Counter()
    examples, errors = [], []
    for r in reports:
        sections.update(r["sections"])
        entries.update(r["entries"])
        bad.update(r["bad"])
        examples += r["examples"]
        errors += r["errors"]
    if not a.files:
        print("JDK classes: %s" % (", ".join(covered) or "none"))
    print("classes compared: %d (of %d with annotation attributes)" % (classes, len(chosen)))
    print("%-38s %9s %9s %10s" % ("attribute kind", "sections", "entries", "mismatches"))
    for kind in KINDS:
        print("%-38s %9d %9d %10d" % (kind, sections[kind], entries[kind], bad[kind]))
    for kind in sorted(set(bad) - set(KINDS)):
        print("%-38s %9s %9s %10d" % (kind, "-", "-", bad[kind]))
    print("classes not compared: %d" % len(errors))
    for path, why in errors[:a.show]:
        print("  %s: %s" % (path, why))
    for path, owner, depth, expect, have in examples[:a.show]:
        print("MISMATCH %s, %s" % (path, owner))
        print("  javap:  %r" % ((depth, expect),))
        print("  tessor: %r" % (have,))
    return 0 if not examples and not errors else 1


if __name__ == "__main__":
    sys.exit(main())
