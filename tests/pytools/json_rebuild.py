"""Class files rebuilt from Tessor's JSON lines (`tessor -m -o json`): the proof that an object
holds every byte of its class. Nothing is copied from the object's size or digest; every part
is written again from the decoded values (the pool from its values, code from its instructions,
each known attribute from its decoded object) and only what the object carries as bytes
(unknown attributes, trailing bytes, texts that are not exact) is taken as it stands.

    python3 -m pytools.json_rebuild OUT.jsonl CLASSDIR   checks every object against its file
"""
import base64
import struct
import sys

from pytools.classfile import mutf8
from pytools.writer import u1, u2, u4


MNEMONICS = ("nop", "aconst_null", "iconst_m1", "iconst_0", "iconst_1", "iconst_2", "iconst_3",
    "iconst_4", "iconst_5", "lconst_0", "lconst_1", "fconst_0", "fconst_1", "fconst_2", "dconst_0",
    "dconst_1", "bipush", "sipush", "ldc", "ldc_w", "ldc2_w", "iload", "lload", "fload", "dload",
    "aload", "iload_0", "iload_1", "iload_2", "iload_3", "lload_0", "lload_1", "lload_2", "lload_3",
    "fload_0", "fload_1", "fload_2", "fload_3", "dload_0", "dload_1", "dload_2", "dload_3",
    "aload_0", "aload_1", "aload_2", "aload_3", "iaload", "laload", "faload", "daload", "aaload",
    "baload", "caload", "saload", "istore", "lstore", "fstore", "dstore", "astore", "istore_0",
    "istore_1", "istore_2", "istore_3", "lstore_0", "lstore_1", "lstore_2", "lstore_3", "fstore_0",
    "fstore_1", "fstore_2", "fstore_3", "dstore_0", "dstore_1", "dstore_2", "dstore_3", "astore_0",
    "astore_1", "astore_2", "astore_3", "iastore", "lastore", "fastore", "dastore", "aastore",
    "bastore", "castore", "sastore", "pop", "pop2", "dup", "dup_x1", "dup_x2", "dup2", "dup2_x1",
    "dup2_x2", "swap", "iadd", "ladd", "fadd", "dadd", "isub", "lsub", "fsub", "dsub", "imul",
    "lmul", "fmul", "dmul", "idiv", "ldiv", "fdiv", "ddiv", "irem", "lrem", "frem", "drem", "ineg",
    "lneg", "fneg", "dneg", "ishl", "lshl", "ishr", "lshr", "iushr", "lushr", "iand", "land", "ior",
    "lor", "ixor", "lxor", "iinc", "i2l", "i2f", "i2d", "l2i", "l2f", "l2d", "f2i", "f2l", "f2d",
    "d2i", "d2l", "d2f", "i2b", "i2c", "i2s", "lcmp", "fcmpl", "fcmpg", "dcmpl", "dcmpg", "ifeq",
    "ifne", "iflt", "ifge", "ifgt", "ifle", "if_icmpeq", "if_icmpne", "if_icmplt", "if_icmpge",
    "if_icmpgt", "if_icmple", "if_acmpeq", "if_acmpne", "goto", "jsr", "ret", "tableswitch",
    "lookupswitch", "ireturn", "lreturn", "freturn", "dreturn", "areturn", "return", "getstatic",
    "putstatic", "getfield", "putfield", "invokevirtual", "invokespecial", "invokestatic",
    "invokeinterface", "invokedynamic", "new", "newarray", "anewarray", "arraylength", "athrow",
    "checkcast", "instanceof", "monitorenter", "monitorexit", "wide", "multianewarray", "ifnull",
    "ifnonnull", "goto_w", "jsr_w", "breakpoint")
OPCODES = {name: op for op, name in enumerate(MNEMONICS)}
OPCODES.update(impdep1=254, impdep2=255)


def opcode(i, prefix=""):
    """The opcode of an instruction (or of what wide modifies): by its mnemonic, or its number
    where the instruction set defines none."""
    name = i[prefix + "mnemonic"]
    return OPCODES[name] if name is not None else i[prefix + "opcode"]


def s1(v):
    return struct.pack(">b", v)


def s2(v):
    return struct.pack(">h", v)


def s4(v):
    return struct.pack(">i", v)


def b64(text):
    return base64.b64decode(text) if text else b""


def idx(ref):
    return u2(ref["index"])


def pool_entry(e):
    tag, out = e["tag"], bytearray(u1(e["tag"]))
    if tag in (1, 2):
        data = b64(e["raw"]) if e["raw"] is not None else mutf8(e["value"])
        out += u2(len(data)) + data
    elif tag == 3:
        out += u4(e["value"])
    elif tag == 4:
        out += u4(int(e["bits"], 16))
    elif tag in (5, 6):
        out += struct.pack(">Q", int(e["bits"], 16))
    elif tag in (7, 19, 20):
        out += idx(e["name"])
    elif tag == 8:
        out += idx(e["string"])
    elif tag == 16:
        out += idx(e["descriptor"])
    elif tag in (9, 10, 11):
        out += idx(e["class"]) + idx(e["name_and_type"])
    elif tag == 12:
        out += idx(e["name"]) + idx(e["descriptor"])
    elif tag == 15:
        out += u1(e["reference_kind"]) + idx(e["reference"])
    elif tag in (17, 18):
        out += u2(e["bootstrap_method_attr_index"]) + idx(e["name_and_type"])
    else:
        raise ValueError("pool tag %d" % tag)
    return bytes(out)


def rel(target, offset, pack):
    d = (target - offset) & 0xFFFFFFFF
    return pack(d - (1 << 32) if d >= 1 << 31 else d)


def instruction(i):
    if "truncated" in i:
        return b64(i["truncated"])
    op, off = opcode(i), i["offset"]
    out = bytearray(u1(op))
    if op == 196:
        out += u1(opcode(i, "modified_"))
        if "value" in i:
            out += u2(i["local"]) + s2(i["value"])
        elif "local" in i:
            out += u2(i["local"])
        return bytes(out)
    if op in (170, 171):
        out += bytes(i["padding"]) + rel(i["default"], off, s4)
        if op == 170:
            out += s4(i["low"]) + s4(i["high"])
            for t in i["targets"]:
                out += rel(t, off, s4)
        else:
            out += s4(i["npairs"])
            for p in i["pairs"]:
                out += s4(p["match"]) + rel(p["target"], off, s4)
        return bytes(out)
    if "index" in i:
        out += u1(i["index"]["index"]) if op == 18 else idx(i["index"])
    if "local" in i:
        out += u1(i["local"])
    if "value" in i:
        out += s2(i["value"]) if op == 17 else s1(i["value"])
    if "count" in i:
        out += u1(i["count"])
    if "reserved" in i:
        out += u1(i["reserved"]) if op == 185 else u2(i["reserved"])
    if "dimensions" in i:
        out += u1(i["dimensions"])
    if "atype" in i:
        out += u1(i["atype"])
    if "target" in i:
        out += rel(i["target"], off, s4 if op in (200, 201) else s2)
    return bytes(out)


def rows(table, columns):
    out = bytearray(u2(len(table)))
    for r in table:
        for c in columns:
            out += idx(r[c]) if isinstance(r[c], dict) else u2(r[c])
    return bytes(out)


def ref_list(refs):
    return u2(len(refs)) + b"".join(idx(r) for r in refs)


def element_value(v):
    tag = v["tag"]
    out = bytearray(tag.encode("ascii"))
    if tag == "e":
        out += idx(v["type_name"]) + idx(v["const_name"])
    elif tag == "c":
        out += idx(v["class_info"])
    elif tag == "@":
        out += annotation(v["annotation"])
    elif tag == "[":
        out += u2(len(v["values"])) + b"".join(element_value(x) for x in v["values"])
    else:
        out += idx(v["const_value"])
    return bytes(out)


def annotation(a):
    out = bytearray(idx(a["type"]) + u2(len(a["element_value_pairs"])))
    for p in a["element_value_pairs"]:
        out += idx(p["name"]) + element_value(p["value"])
    return bytes(out)


def annotation_list(anns):
    return u2(len(anns)) + b"".join(annotation(a) for a in anns)


TARGET_INFO = {  # target_type: the target_info keys in order, with their widths
    **{t: [("type_parameter_index", u1)] for t in (0x00, 0x01)},
    0x10: [("supertype_index", u2)],
    **{t: [("type_parameter_index", u1), ("bound_index", u1)] for t in (0x11, 0x12)},
    **{t: [] for t in (0x13, 0x14, 0x15)},
    0x16: [("formal_parameter_index", u1)],
    0x17: [("throws_type_index", u2)],
    0x42: [("exception_table_index", u2)],
    **{t: [("offset", u2)] for t in (0x43, 0x44, 0x45, 0x46)},
    **{t: [("offset", u2), ("type_argument_index", u1)] for t in range(0x47, 0x4C)},
}


def type_annotation(t):
    out = bytearray(u1(t["target_type"]))
    info = t["target_info"]
    if t["target_type"] in (0x40, 0x41):
        out += u2(len(info["table"]))
        for e in info["table"]:
            out += u2(e["start_pc"]) + u2(e["length"]) + u2(e["index"])
    else:
        for name, width in TARGET_INFO[t["target_type"]]:
            out += width(info[name])
    out += u1(len(t["type_path"]))
    for step in t["type_path"]:
        out += u1(step["type_path_kind"]) + u1(step["type_argument_index"])
    return bytes(out + annotation(t["annotation"]))


def verification_type(v):
    out = u1(v["tag"])
    if v["tag"] == 7:
        out += idx(v["class"])
    elif v["tag"] == 8:
        out += u2(v["offset"])
    return out


def frame(f):
    t = f["frame_type"]
    types = lambda vs: b"".join(verification_type(v) for v in vs)
    if t <= 63:
        return u1(t)
    if t <= 127:
        return u1(t) + types(f["stack"])
    out = u1(t) + u2(f["offset_delta"])
    if t == 247:
        return out + types(f["stack"])
    if t <= 251:
        return out
    if t <= 254:
        return out + types(f["locals"])
    return out + u2(len(f["locals"])) + types(f["locals"]) + u2(len(f["stack"])) + types(f["stack"])


def module(d):
    out = bytearray(idx(d["module_name"]) + u2(d["module_flags"]) + idx(d["module_version"]))
    out += u2(len(d["requires"]))
    for r in d["requires"]:
        out += idx(r["requires"]) + u2(r["requires_flags"]) + idx(r["requires_version"])
    for table in ("exports", "opens"):
        out += u2(len(d[table]))
        for e in d[table]:
            out += idx(e[table]) + u2(e[table + "_flags"]) + ref_list(e[table + "_to"])
    out += ref_list(d["uses"])
    out += u2(len(d["provides"]))
    for p in d["provides"]:
        out += idx(p["provides"]) + ref_list(p["provides_with"])
    return bytes(out)


def code(d):
    body = b"".join(instruction(i) for i in d["code"])
    out = bytearray(u2(d["max_stack"]) + u2(d["max_locals"]) + u4(d["code_length"]) + body)
    out += u2(len(d["exception_table"]))
    for e in d["exception_table"]:
        out += u2(e["start_pc"]) + u2(e["end_pc"]) + u2(e["handler_pc"]) + idx(e["catch_type"])
    return bytes(out + attributes(d["attributes"]))


BODIES = {
    "SourceFile": lambda d: idx(d["sourcefile"]),
    "ConstantValue": lambda d: idx(d["constantvalue"]),
    "Code": code,
    "Exceptions": lambda d: ref_list(d["exception_index_table"]),
    "LineNumberTable": lambda d: rows(d["line_number_table"], ("start_pc", "line_number")),
    "LocalVariableTable": lambda d: rows(d["local_variable_table"], ("start_pc", "length", "name", "descriptor", "index")),
    "StackMapTable": lambda d: u2(len(d["entries"])) + b"".join(frame(f) for f in d["entries"]),
    "BootstrapMethods": lambda d: u2(len(d["bootstrap_methods"])) + b"".join(
        idx(m["bootstrap_method_ref"]) + ref_list(m["bootstrap_arguments"]) for m in d["bootstrap_methods"]),
    "NestHost": lambda d: idx(d["host_class"]),
    "NestMembers": lambda d: ref_list(d["classes"]),
    "PermittedSubclasses": lambda d: ref_list(d["classes"]),
    "InnerClasses": lambda d: rows(d["classes"], ("inner_class_info", "outer_class_info", "inner_name", "inner_class_access_flags")),
    "EnclosingMethod": lambda d: idx(d["class"]) + idx(d["method"]),
    "Synthetic": lambda d: b"",
    "Deprecated": lambda d: b"",
    "Signature": lambda d: idx(d["signature"]),
    "Record": lambda d: u2(len(d["components"])) + b"".join(
        idx(c["name"]) + idx(c["descriptor"]) + attributes(c["attributes"]) for c in d["components"]),
    "SourceDebugExtension": lambda d: b64(d["debug_extension"]),
    "LocalVariableTypeTable": lambda d: rows(d["local_variable_type_table"], ("start_pc", "length", "name", "signature", "index")),
    "RuntimeVisibleAnnotations": lambda d: annotation_list(d["annotations"]),
    "RuntimeInvisibleAnnotations": lambda d: annotation_list(d["annotations"]),
    "RuntimeVisibleParameterAnnotations": lambda d: u1(len(d["parameter_annotations"])) + b"".join(
        annotation_list(p) for p in d["parameter_annotations"]),
    "RuntimeInvisibleParameterAnnotations": lambda d: u1(len(d["parameter_annotations"])) + b"".join(
        annotation_list(p) for p in d["parameter_annotations"]),
    "RuntimeVisibleTypeAnnotations": lambda d: u2(len(d["annotations"])) + b"".join(type_annotation(t) for t in d["annotations"]),
    "RuntimeInvisibleTypeAnnotations": lambda d: u2(len(d["annotations"])) + b"".join(type_annotation(t) for t in d["annotations"]),
    "AnnotationDefault": lambda d: element_value(d["default_value"]),
    "MethodParameters": lambda d: u1(len(d["parameters"])) + b"".join(
        idx(p["name"]) + u2(p["access_flags"]) for p in d["parameters"]),
    "Module": module,
    "ModulePackages": lambda d: ref_list(d["packages"]),
    "ModuleMainClass": lambda d: idx(d["main_class"]),
}


def attribute(a):
    if a["kind"] is None:
        body = b64(a["bytes"])
    else:
        body = BODIES[a["kind"]](a["decoded"])
        if a["trailing"] is not None:
            body += b64(a["trailing"])
    return idx(a["name"]) + u4(a["length"]) + body


def attributes(list_):
    return u2(len(list_)) + b"".join(attribute(a) for a in list_)


def member(m):
    return u2(m["access_flags"]) + idx(m["name"]) + idx(m["descriptor"]) + attributes(m["attributes"])


def rebuild(obj):
    """The class file's bytes, from its JSON object."""
    out = bytearray(u4(obj["magic"]) + u2(obj["minor_version"]) + u2(obj["major_version"]))
    out += u2(obj["constant_pool_count"])
    for e in obj["constant_pool"]:
        out += pool_entry(e)
    out += u2(obj["access_flags"]) + idx(obj["this_class"]) + idx(obj["super_class"])
    out += ref_list(obj["interfaces"])
    for members in ("fields", "methods"):
        out += u2(len(obj[members])) + b"".join(member(m) for m in obj[members])
    out += attributes(obj["attributes"])
    return bytes(out + b64(obj["trailing"]))


def main(argv):
    import json
    import os
    if len(argv) != 3:
        sys.exit(__doc__)
    bad = total = 0
    with open(argv[1], encoding="utf-8") as f:
        for line in f:
            obj = json.loads(line)
            total += 1
            name = obj["source"]
            path = name if os.path.isabs(name) else os.path.join(argv[2], name)
            with open(path, "rb") as c:
                original = c.read()
            if rebuild(obj) != original:
                bad += 1
                print("differs: %s" % name)
    print("rebuilt %d classes, %d differ" % (total, bad))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
