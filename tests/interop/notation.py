#!/usr/bin/env python3
"""Today's notation (-m) against the javap of JDK 25, over the corpus and the JDKs' classes.

For every class:
- declarations: the class line (its extends and implements joined) and each member line of
  the `-m` summary (every member, also of a class without fields), up to its ";" or comment
  (a field's " = value" left out), against the same line of `javap -p` in the same order;
- mnemonics: every instruction of `-m` against `javap -c -p`, by offset and mnemonic;
- class names in references: the class javap names in an instruction's comment (its own class
  where javap leaves it out), dotted, in tessor's line for the same instruction.

Usage: notation.py [--corpus DIR] [--jdk DIR]... [--tessor PATH] [--jobs N] [--batch N]
                   [--limit N] [--show N] [FILE.class ...]
  --limit N   at most N classes of the corpus and N of each JDK (CI takes a selection)
Exit status: 0 when everything agrees, 1 on any mismatch, 77 when javap 25 is missing.
"""
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [HERE, os.path.dirname(HERE)]
import common  # noqa: E402
from pytools import javap  # noqa: E402

INSN = re.compile(r"^ *(\d+) ([a-z][a-z0-9_]*)\b(.*)$")
WIDE_FORMS = {"iload_w", "lload_w", "fload_w", "dload_w", "aload_w", "istore_w", "lstore_w",
              "fstore_w", "dstore_w", "astore_w", "iinc_w", "ret_w"}
REF = re.compile(r"^(Method|InterfaceMethod|Field|class) (.+)$")


def decl_text(line):
    """A declaration up to its ";" or comment, without a constant's value."""
    line = line.split("//", 1)[0].strip()
    if line.endswith("{"):
        line = line[:-1]
    line = line.split(";", 1)[0]
    if " = " in line:
        line = line.split(" = ", 1)[0]
    return " ".join(line.split())


def tessor_decls(listing):
    """The class line, the member summary and the "Method" headers of one `-m` listing."""
    lines = listing.split("\n")
    if "{" not in lines:
        return None, [], []
    brace = lines.index("{")
    first = brace - 1
    while first > 0 and lines[first].startswith("    "):
        first -= 1
    cls = decl_text(" ".join(l.strip() for l in lines[first:brace]))
    members, headers = [], []
    in_summary = True
    for line in lines[brace + 1:]:
        if line.startswith("Method "):
            in_summary = False
            headers.append(decl_text(line[len("Method "):]))
        elif line == "}" or (line and not line.startswith(" ")):
            in_summary = False
        elif in_summary and line.startswith("    ") and not line.startswith("     ") and ";" in line:
            members.append(decl_text(line))
    return cls, members, headers


def tessor_code(listing):
    """(offset, mnemonic, line) of every instruction of one `-m` listing, in order."""
    insns = []
    in_code = False
    for line in listing.split("\n"):
        if line.startswith(">> max_stack="):
            in_code = True
            continue
        if in_code:
            m = INSN.match(line)
            if m:
                insns.append((int(m.group(1)), m.group(2), line))
            elif not re.match(r"^\s+(-?\d+|default)\s*:", line):
                in_code = False
    return insns


def dotted_class(text):
    text = text.strip('"')
    dims = 0
    while text.startswith("["):
        dims += 1
        text = text[1:]
    if dims:
        text = common.BASE.get(text, text[1:-1] if text.startswith("L") else text)
    return text.replace("/", ".") + "[]" * dims


def referenced_class(comment, own):
    """The class of a javap instruction comment that names a member or a class, or None."""
    m = REF.match(comment or "")
    if not m:
        return None
    kind, rest = m.groups()
    if kind == "class":
        return dotted_class(rest)
    name = rest.split(":", 1)[0]
    if name.endswith('"') and '."' in name:
        owner = name[:name.rindex('."')]
    elif "." in name:
        owner = name[:name.rindex(".")]
    else:
        return own
    return dotted_class(owner)


def own_class(decl):
    """The class a javap declaration line declares (javap leaves it out of its comments)."""
    words = re.sub(r"<[^ ]*", "", decl or "").split()
    for keyword, name in zip(words, words[1:]):
        if keyword in ("class", "interface", "enum", "record"):
            return name
    return None


def javap_run(tool, flags, files):
    p = subprocess.run([tool] + common.JAVAP_FLAGS + flags + files, stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE, env=common.JAVA_ENV)
    return p.returncode, p.stdout.decode("utf-8", "replace")


def check_batch(args):
    tessor, tool, files = args
    found = common.Findings()
    stats, problems, miss = found.stats, found.problems, found.miss

    rc1, plain = javap_run(tool, ["-p"], files)
    rc2, code = javap_run(tool, ["-c", "-p"], files)
    declared = javap.parse(plain)
    coded = javap.parse(code)
    t_c = common.split_listings(common.run([tessor, "-m"] + files).stdout.decode("latin-1"))
    if rc1 or rc2 or not (len(declared) == len(coded) == len(t_c) == len(files)):
        stats["javap-failed"] += 1
        problems.append(("javap-failed", files[0], "%d files, %d/%d javap classes, %d listings" %
                         (len(files), len(declared), len(coded), len(t_c))))
        return stats, problems
    for f, jd, jc, tc in zip(files, declared, coded, t_c):
        stats["classes"] += 1
        cls, members, headers = tessor_decls(tc)
        stats["declarations"] += 1 + len(jd.members)
        if cls != decl_text(jd.decl):
            miss("class-line", f, "tessor %r, javap %r" % (cls, decl_text(jd.decl)))
        # A module's body holds its directives, not members: modern_diff compares them with
        # the listing's Module section.
        is_module = re.match(r"^(open )?module ", jd.decl or "")
        expected = [] if is_module else [decl_text(m.decl) for m in jd.members]
        # The summary lists every member, fields or none; each method has its header too.
        methods = [d for d in expected if "(" in d or d == "static {}"]
        summary = expected
        for kind, got_all, want_all in (("member-line", members, summary),
                                        ("method-header", headers, methods)):
            for k, want in enumerate(want_all):
                got = got_all[k] if k < len(got_all) else None
                if got != want:
                    miss(kind, f, "tessor %r, javap %r" % (got, want))
            if len(got_all) > len(want_all):
                miss(kind, f, "tessor lists %d, javap %d" % (len(got_all), len(want_all)))
        own = own_class(jd.decl)
        mine = tessor_code(tc)
        theirs = []
        for m in jc.members:
            for i in (m.code.insns if m.code else []):
                if not i.mnemonic:
                    continue
                if i.mnemonic in WIDE_FORMS:
                    # javap names a widened instruction iinc_w; the instruction set, and the
                    # listing, have the wide prefix and the instruction it widens.
                    theirs.append(javap.Insn(i.line, i.offset, "wide"))
                    theirs.append(javap.Insn(i.line, i.offset + 1, i.mnemonic[:-2], i.rest))
                else:
                    theirs.append(i)
        stats["instructions"] += len(theirs)
        if len(mine) != len(theirs):
            miss("instruction-count", f, "tessor %d, javap %d" % (len(mine), len(theirs)))
        for (off, mn, line), ins in zip(mine, theirs):
            if (off, mn) != (ins.offset, ins.mnemonic):
                miss("mnemonic", f, "tessor %d %s, javap %d %s" % (off, mn, ins.offset, ins.mnemonic))
                continue
            cls_name = referenced_class(ins.comment, own)
            if cls_name is None:
                continue
            stats["references"] += 1
            if (" " + cls_name + ".") not in line and (cls_name + ">") not in line and \
                    (" " + cls_name + " ") not in line:
                miss("reference-class", f, "%r lacks %s" % (line.strip(), cls_name))
    return stats, problems


def main():
    return common.javap25_sweep("notation", 50, check_batch, "== Today's notation (-m) against javap 25 (-p, -c -p)",
                                ("classes", "declarations", "instructions", "references", "javap-failed"))


if __name__ == "__main__":
    sys.exit(main())
