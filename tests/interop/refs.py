#!/usr/bin/env python3
"""References (`tessor -m -o refs`) against the javap of JDK 25, over the corpus and the JDKs'
classes:
- the output is strict TSV: one header line first, then rows of exactly nine fields, each
  field free of a raw tab, line end or lone backslash (Python's csv reader in its strictest
  tab-separated form reads the same nine fields);
- the rows that have a pc are, one for one and in order, the instructions of `javap -c -p`
  that name a constant: the same pc and mnemonic, and the comment javap writes for the
  constant (`// Method p/A.m:()V`, `// class p/A`, `// String ...`, `// int 5`,
  `// InvokeDynamic #0:run:()Ljava/lang/Runnable;`, ...) made from the row's kind, owner,
  name and descriptor (javap leaves the owner out where it is the class itself).

Usage: refs.py [--corpus DIR] [--jdk DIR]... [--tessor PATH] [--jobs N] [--batch N]
               [--limit N] [--show N] [FILE.class ...]
  --limit N   at most N classes of the corpus and N of each JDK (CI takes a selection; 0: all)
Exit status: 0 when everything agrees, 1 on any mismatch, 77 when javap 25 is missing.
"""
import collections
import csv
import io
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [HERE, os.path.dirname(HERE)]
import common  # noqa: E402
from pytools import javap  # noqa: E402

HEADER = ["source", "class", "member", "pc", "opcode", "kind", "owner", "name", "descriptor"]
ESCAPES = {"t": "\t", "n": "\n", "r": "\r", "\\": "\\"}
FIELD = re.compile(r"^(?:[^\\\t\n\r]|\\[tnr\\])*$")
MEMBER_WORDS = {"Fieldref": "Field", "Methodref": "Method", "InterfaceMethodref": "InterfaceMethod"}
NUMBER_SUFFIX = {"Integer": ("int", ""), "Long": ("long", "l"), "Float": ("float", "f"),
                 "Double": ("double", "d")}


def unescape(field):
    return re.sub(r"\\(.)", lambda m: ESCAPES[m.group(1)], field)


def javap_string(s):
    """A String constant as javap writes it in a comment."""
    out = []
    for c in s:
        if c == "\\":
            out.append("\\\\")
        elif c in "\"'":
            out.append("\\" + c)
        elif c == "\t":
            out.append("\\t")
        elif c == "\n":
            out.append("\\n")
        elif c == "\r":
            out.append("\\r")
        elif c == "\b":
            out.append("\\b")
        elif c == "\f":
            out.append("\\f")
        elif ord(c) < 0x20 or 0x7f <= ord(c) < 0xa0:
            out.append("\\u%04x" % ord(c))
        else:
            out.append(c)
    return "".join(out)


def expected_comments(row, own):
    """The comments javap may write for the constant of one row (unquoted, stripped)."""
    kind, owner, name, desc = row[5], unescape(row[6]), unescape(row[7]), unescape(row[8])
    if kind in MEMBER_WORDS or kind == "MethodHandle":
        word = MEMBER_WORDS.get(kind, "MethodHandle")
        forms = ["%s.%s:%s" % (owner, name, desc)]
        if owner == own:
            forms.append("%s:%s" % (name, desc))
        return {"%s %s" % (word, f) for f in forms}
    if kind == "Class":
        return {"class " + owner}
    if kind == "String":
        # A lone surrogate is U+FFFD in the row (the field is UTF-8); javap's output encoder
        # writes "?" for it.
        return {("String " + javap_string(d)).strip() for d in (desc, desc.replace("\ufffd", "?"))}
    if kind == "MethodType":
        return {"MethodType " + desc}
    if kind in ("InvokeDynamic", "Dynamic"):
        return {"%s #*:%s:%s" % (kind, name, desc)}
    if kind in NUMBER_SUFFIX:
        word, suffix = NUMBER_SUFFIX[kind]
        return {"%s %s%s" % (word, desc, suffix)}
    return {"%s %s %s %s" % (kind, owner, name, desc)}


def javap_comment(comment):
    """javap's comment with its quotes and a bootstrap index or method handle kind left out."""
    c = (comment or "").strip()
    m = re.match(r"^(InvokeDynamic|Dynamic) #\d+:(.*)$", c)
    if m:
        c = "%s #*:%s" % m.groups()
    m = re.match(r"^MethodHandle REF_\w+ (.*)$", c)
    if m:
        c = "MethodHandle " + m.group(1)
    if not c.startswith("String "):
        c = c.replace('"', "")
    return c


def unquoted(forms):
    return {f if f.startswith("String ") else f.replace('"', "") for f in forms}


def read_rows(text, stats, miss, first):
    """The rows of one run, by source; checks that the output is strict TSV."""
    lines = text.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    if not lines:
        return {}
    if lines[0] != "\t".join(HEADER):
        miss("header", first, "first line %r" % lines[0][:100])
    rows = collections.defaultdict(list)
    body = "".join(line + "\n" for line in lines[1:])
    parsed = list(csv.reader(io.StringIO(body), delimiter="\t", quoting=csv.QUOTE_NONE, strict=True,
                             lineterminator="\n"))
    if len(parsed) != len(lines) - 1:
        miss("tsv", first, "%d lines, the csv reader read %d rows" % (len(lines) - 1, len(parsed)))
    for line, fields in zip(lines[1:], parsed):
        stats["rows"] += 1
        if line == "\t".join(HEADER):
            miss("header", first, "a second header line")
            continue
        if len(fields) != 9 or fields != line.split("\t") or not all(FIELD.match(f) for f in fields):
            miss("tsv", first, "not nine clean fields: %r" % line[:200])
            continue
        rows[fields[0]].append(fields)
    return rows


def check_batch(args):
    tessor, tool, files = args
    found = common.Findings()
    stats, problems, miss = found.stats, found.problems, found.miss

    run = subprocess.run([tessor, "-m", "-o", "refs"] + files, capture_output=True)
    rows = read_rows(run.stdout.decode("utf-8"), stats, miss, files[0])
    p = subprocess.run([tool] + common.JAVAP_FLAGS + ["-c", "-p"] + files, stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE, env=common.JAVA_ENV)
    coded = javap.parse(p.stdout.decode("utf-8", "replace"))
    if p.returncode or len(coded) != len(files):
        stats["javap-failed"] += 1
        problems.append(("javap-failed", files[0], "%d files, %d javap classes" % (len(files), len(coded))))
        return stats, problems
    for f, jc in zip(files, coded):
        stats["classes"] += 1
        mine = [r for r in rows.get(f, []) if r[3] != ""]
        stats["rows-outside-code"] += len(rows.get(f, [])) - len(mine)
        theirs = [i for m in jc.members for i in (m.code.insns if m.code else [])
                  if i.mnemonic and i.operands.startswith("#")]
        stats["references"] += len(theirs)
        if len(mine) != len(theirs):
            miss("count", f, "tessor %d rows with a pc, javap %d constants" % (len(mine), len(theirs)))
        own = rows[f][0][1] if rows.get(f) else None
        for r, i in zip(mine, theirs):
            if (int(r[3]), r[4]) != (i.offset, i.mnemonic):
                miss("pc-opcode", f, "tessor %s %s, javap %d %s" % (r[3], r[4], i.offset, i.mnemonic))
                break
            theirs_c = javap_comment(i.comment)
            if theirs_c not in unquoted(expected_comments(r, own)):
                miss("constant-" + r[5], f, "%s: tessor %r, javap %r" % (r[3], r[5:], theirs_c[:200]))
                continue
            stats["references-agree"] += 1
    return stats, problems


def main():
    return common.javap25_sweep("refs", 100, check_batch, "== References (-o refs) against javap 25 (-c -p), and as strict TSV",
                                ("classes", "rows", "rows-outside-code", "references", "references-agree", "javap-failed"))


if __name__ == "__main__":
    sys.exit(main())
