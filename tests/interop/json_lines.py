#!/usr/bin/env python3
"""JSON lines (`tessor -m -o json`) over the corpus and the installed JDKs' classes:
- every object rebuilds its class file byte for byte (tests/pytools/json_rebuild.py, which
  writes each part again from its decoded values);
- every line is a JSON object that a strict reader takes: UTF-8, I-JSON (no lone surrogate,
  escaped or not); a line that is not is reported, never a traceback;
- every object validates against schema/tessor-class.schema.json (python3-jsonschema);
- the decoded parts agree with `javap -v -p`: the kind of every pool entry and the value of its
  numbers (a float or double by the value javap's text reads back as) and plain texts, and per method every instruction's offset and mnemonic, its pool
  index, local, branch target and switch cases.

Usage: json_lines.py [--corpus DIR] [--jdk DIR]... [--tessor PATH] [--jobs N] [--batch N]
                     [--limit N] [--show N] [FILE.class ...]
  --limit N  the first N classes of the corpus and of each JDK (CI takes a selection so)
Exit status: 0 when everything agrees, 1 on any difference, 77 when skipped.
"""
import collections
import hashlib
import json
import os
import subprocess
import sys
from multiprocessing import Pool

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
sys.path[:0] = [HERE, os.path.dirname(HERE)]
import common  # noqa: E402
import corpus  # noqa: E402
from pytools import javap, json_rebuild  # noqa: E402

SCHEMA = os.path.join(REPO, "schema", "tessor-class.schema.json")
_validator = None


def validator():
    global _validator
    if _validator is None:
        import jsonschema
        with open(SCHEMA, encoding="utf-8") as f:
            _validator = jsonschema.Draft202012Validator(json.load(f))
    return _validator


def plain(text):
    """A text javap writes as it stands (the pool reader strips blanks at its ends)."""
    return (all(32 <= ord(c) < 127 for c in text) and not any(c in text for c in "\\\"'")
            and text == text.strip() and "//" not in text)


def compare_pool(obj, jc, stats, problems, name):
    mine = {e["index"]: e for e in obj["constant_pool"]}
    # javap's pool reader passes over the line of a text of blanks alone ("#5 = Utf8")
    unread = {i for i, e in mine.items() if e["kind"] == "Utf8" and e["value"].strip(" ") == ""}
    if set(mine) - unread != set(jc.pool) - unread:
        problems.append((name, "pool indexes differ: %d against javap's %d" % (len(mine), len(jc.pool))))
        return
    for i, e in mine.items():
        if i not in jc.pool:
            continue
        kind, value, _ = jc.pool[i]
        stats["constants"] += 1
        if kind != e["kind"]:
            problems.append((name, "#%d: %s, javap %s" % (i, e["kind"], kind)))
        elif kind == "Integer" and value != str(e["value"]):
            problems.append((name, "#%d: %s, javap %s" % (i, e["value"], value)))
        elif kind == "Long" and value != e["value"] + "l":
            problems.append((name, "#%d: %s, javap %s" % (i, e["value"], value)))
        elif kind in ("Float", "Double") and not same_floating(kind, e["bits"], value):
            problems.append((name, "#%d: %s, javap %s" % (i, e["value"], value)))
        elif kind == "Utf8" and e["raw"] is None and plain(e["value"]) and value != e["value"]:
            problems.append((name, "#%d: %r, javap %r" % (i, e["value"], value)))
        else:
            stats["constants-agree"] += 1


def same_floating(kind, bits, text):
    """javap's text of a float or double ("1.5f", "NaNd") reads back as the bits (javap before
    JDK 19 may write a longer decimal than Java's shortest one: the value decides)."""
    import math
    import struct
    width = ">f" if kind == "Float" else ">d"
    mine = struct.unpack(width, bytes.fromhex(bits))[0]
    try:
        theirs = float(text[:-1])
    except ValueError:
        return False
    if math.isnan(mine) or math.isnan(theirs):
        return math.isnan(mine) and math.isnan(theirs)
    return struct.pack(width, theirs) == bytes.fromhex(bits)


def first_token(operands):
    return operands.replace(",", " ").split()[0] if operands.strip() else ""


def compare_insn(i, j, where, problems):
    """One instruction of ours against javap's Insn; returns True when they agree."""
    if j.offset != i["offset"]:
        problems.append((where, "offset %d, javap %s" % (i["offset"], j.offset)))
        return False
    names = {i["mnemonic"], i.get("modified_mnemonic")}
    if j.mnemonic not in names and j.mnemonic.rstrip("_w") not in names:
        problems.append((where, "%d: %s, javap %s" % (i["offset"], i["mnemonic"], j.mnemonic)))
        return False
    tok = first_token(j.operands)
    want = None
    if "index" in i:
        want = "#%d" % i["index"]["index"]
    elif "target" in i:
        want = str(i["target"])
    elif "local" in i and not j.mnemonic[-2:-1] == "_":
        want = str(i["local"])
    if want is not None and tok != want:
        problems.append((where, "%d %s: %s, javap %s" % (i["offset"], i["mnemonic"], want, j.operands)))
        return False
    if j.cases is not None:
        mine = [(str(p["match"]), p["target"]) for p in i.get("pairs", [])]
        if "targets" in i:
            mine = [(str(i["low"] + k), t) for k, t in enumerate(i["targets"])]
        if mine + [("default", i["default"])] != j.cases:
            problems.append((where, "%d %s: cases differ" % (i["offset"], i["mnemonic"])))
            return False
    return True


def compare_code(obj, jc, stats, problems, name):
    codes = []
    for m in obj["methods"]:
        code = next((a["decoded"] for a in m["attributes"] if a["kind"] == "Code"), None)
        if code is not None:
            codes.append((m["name"]["utf8"], code))
    theirs = [m for m in jc.members if m.code is not None]
    if len(codes) != len(theirs):
        problems.append((name, "%d methods with code, javap %d" % (len(codes), len(theirs))))
        return
    for (method, code), member in zip(codes, theirs):
        stats["methods"] += 1
        insns = [j for j in member.code.insns if j.offset is not None]
        if len(insns) != len(code["code"]):
            problems.append(("%s %s" % (name, method), "%d instructions, javap %d" % (len(code["code"]), len(insns))))
            continue
        for i, j in zip(code["code"], insns):
            stats["instructions"] += 1
            if compare_insn(i, j, "%s %s" % (name, method), problems):
                stats["instructions-agree"] += 1


def refuse_constant(name):
    raise ValueError("%s is no JSON value" % name)


def lone_surrogate(value):
    """The first string (key or value) in value holding a lone surrogate, or None: I-JSON
    (RFC 7493) has none, escaped or not, and strict readers (jq, DuckDB) stop at one."""
    if isinstance(value, str):
        return value if any(0xD800 <= ord(c) <= 0xDFFF for c in value) else None
    items = value.items() if isinstance(value, dict) else enumerate(value) if isinstance(value, list) else ()
    for k, v in items:
        found = lone_surrogate(k) if isinstance(k, str) else None
        found = found or lone_surrogate(v)
        if found:
            return found
    return None


def strict_objects(stdout, where, problems):
    """The objects of JSON lines read as a strict reader reads them: each line UTF-8, one JSON
    object (no NaN or Infinity), I-JSON strings. Every line that is not so is a problem."""
    objects = {}
    for n, raw in enumerate(stdout.split(b"\n"), 1):
        if not raw:
            continue
        try:
            line = raw.decode("utf-8")
            obj = json.loads(line, parse_constant=refuse_constant)
        except ValueError as e:
            problems.append((where, "line %d is not JSON: %s" % (n, str(e)[:160])))
            continue
        if not isinstance(obj, dict) or not isinstance(obj.get("source"), str):
            problems.append((where, "line %d is not an object with a source" % n))
            continue
        bad = lone_surrogate(obj)
        if bad is not None:
            problems.append((obj["source"], "a lone surrogate in %r" % bad[:40]))
        objects[obj["source"]] = obj
    return objects


def check_batch(args):
    """One batch's figures and problems; a failure of the check itself is a problem too, so that
    the pool never stops on a worker's exception."""
    stats, problems = collections.Counter(), []
    try:
        check_files(args, stats, problems)
    except Exception as e:  # noqa: BLE001 - reported, with the batch it came from
        problems.append((args[1][0] if args[1] else "?", "check failed: %s: %s" % (type(e).__name__, str(e)[:200])))
    return stats, problems


def check_files(args, stats, problems):
    tessor, files, with_schema = args
    run = subprocess.run([tessor, "-m", "-o", "json"] + files, capture_output=True)
    objects = strict_objects(run.stdout, files[0] if files else "?", problems)
    vp = subprocess.run(["javap", "-v", "-p"] + files, capture_output=True, text=True, errors="replace")
    parsed = javap.parse(vp.stdout)
    by_path = {}
    for jc in parsed:
        by_path[os.path.realpath(jc.path)] = jc if jc.path else None
    for f in files:
        obj = objects.get(f)
        stats["classes"] += 1
        if obj is None:
            problems.append((f, "no object"))
            continue
        with open(f, "rb") as c:
            original = c.read()
        if json_rebuild.rebuild(obj) == original:
            stats["rebuilt-equal"] += 1
        else:
            problems.append((f, "rebuilt bytes differ"))
        if obj["size"] != len(original) or obj["sha256"] != hashlib.sha256(original).hexdigest():
            problems.append((f, "size or SHA-256 differ from the file's"))
        if with_schema:
            errors = list(validator().iter_errors(obj))
            if errors:
                problems.append((f, "schema: %s at %s" % (errors[0].message[:120], list(errors[0].path)[:6])))
            else:
                stats["schema-valid"] += 1
        jc = by_path.get(os.path.realpath(f))
        if jc is None:
            stats["javap-failed"] += 1
            continue
        compare_pool(obj, jc, stats, problems, f)
        compare_code(obj, jc, stats, problems, f)


def main():
    a = common.javap_check_arguments("json_lines", 100, jdk=True)
    if isinstance(a, int):
        return a
    try:
        validator()
        with_schema = True
    except ImportError:
        if os.environ.get("CI") == "true":
            common.log("json_lines: FAILED, python3-jsonschema not installed")
            return 1
        common.log("json_lines: no jsonschema module, objects not validated (apt-get install python3-jsonschema)")
        with_schema = False
    files = a.files or corpus.readable_files(a.corpus) + corpus.newer_files(a.corpus)
    if a.limit:
        files = files[:a.limit]
    if not a.files:
        for jdk in (a.jdk if a.jdk is not None else sorted(common.JDKS)):
            if jdk:
                files += common.jdk_files(jdk, a.limit)
    stats = collections.Counter()
    problems = []
    with Pool(a.jobs) as pool:
        for s, p in pool.imap_unordered(check_batch, [(a.tessor, b, with_schema) for b in common.chunks(files, a.batch)]):
            stats.update(s)
            problems.extend(p)
    print("== JSON lines: rebuilt from each object, the schema, and javap -v -p")
    for k in ("classes", "rebuilt-equal", "schema-valid", "constants", "constants-agree", "methods",
              "instructions", "instructions-agree", "javap-failed"):
        print("  %-28s %8d" % (k, stats.get(k, 0)))
    print("  JDK classes: %s" % common.jdk_coverage())
    for where, what in problems[:a.show]:
        print("  %s: %s" % (where, what))
    if problems:
        print("  %d problems" % len(problems))
    return 1 if problems or stats.get("javap-failed") else 0


if __name__ == "__main__":
    sys.exit(main())
