"""The class-file reader of the test tools.

ClassFile(data) reads the constant pool, the class's names and flags, the fields and methods
and every attribute list, and opens the two attributes that hold attribute lists of their own:
Code (its code, handlers and attributes) and Record (its components). Every other attribute
is kept as where its body lies; the functions below read the bodies that the tools look into,
each given the attribute (or a Cursor over a body). Anything that does not fit (a count or a
length past the end of the file or of its attribute, a pool tag of no known size) raises
FormatError, a ValueError.

Pool entries are tuples, the tag first: Utf8 (1, bytes) and tag 2 (2, bytes, whose length
counts bytes too), Integer and Float (3/4, u4), Long and Double (5/6, u8, the slot after them
None), Class, String, MethodType, Module, Package (7/8/16/19/20, index), MethodHandle (15, kind,
index), the references, NameAndType, Dynamic and InvokeDynamic (9-12/17/18, index, index).
"""
import struct

TAG_NAMES = {1: "Utf8", 2: "tag 2", 3: "Integer", 4: "Float", 5: "Long", 6: "Double", 7: "Class",
             8: "String", 9: "Fieldref", 10: "Methodref", 11: "InterfaceMethodref",
             12: "NameAndType", 15: "MethodHandle", 16: "MethodType", 17: "Dynamic",
             18: "InvokeDynamic", 19: "Module", 20: "Package"}
# The bytes after the tag of every entry but the texts (whose length comes first).
ENTRY_SIZES = {3: 4, 4: 4, 5: 8, 6: 8, 7: 2, 8: 2, 9: 4, 10: 4, 11: 4, 12: 4,
               15: 3, 16: 2, 17: 4, 18: 4, 19: 2, 20: 2}
# Code and Record attributes are opened this many levels deep (a member's list is level 0).
DEPTH = 4


class FormatError(ValueError):
    pass


def mutf8(text):
    """Java's modified UTF-8 of a str: U+0000 as C0 80, characters past U+FFFF as the three-byte
    forms of their two surrogates, a lone surrogate as its own three bytes."""
    out = bytearray()
    for ch in text:
        c = ord(ch)
        units = [c] if c < 0x10000 else [0xD800 + ((c - 0x10000) >> 10), 0xDC00 + (c & 0x3FF)]
        for u in units:
            if 0 < u < 0x80:
                out.append(u)
            elif u < 0x800:
                out += bytes([0xC0 | (u >> 6), 0x80 | (u & 0x3F)])
            else:
                out += bytes([0xE0 | (u >> 12), 0x80 | ((u >> 6) & 0x3F), 0x80 | (u & 0x3F)])
    return bytes(out)


class Cursor:
    """Reads big-endian numbers from data[pos:end], never past end."""

    def __init__(self, data, pos=0, end=None):
        self.data, self.pos = data, pos
        self.end = len(data) if end is None else end

    def take(self, n):
        if n < 0 or self.pos + n > self.end:
            raise FormatError("truncated at %d" % self.pos)
        b = self.data[self.pos:self.pos + n]
        self.pos += n
        return b

    def u1(self):
        if self.pos >= self.end:
            raise FormatError("truncated at %d" % self.pos)
        self.pos += 1
        return self.data[self.pos - 1]

    def unpack(self, fmt, size):
        if self.pos + size > self.end:
            raise FormatError("truncated at %d" % self.pos)
        v = struct.unpack_from(fmt, self.data, self.pos)
        self.pos += size
        return v

    def u2(self):
        return self.unpack(">H", 2)[0]

    def u4(self):
        return self.unpack(">I", 4)[0]

    def s4(self):
        return self.unpack(">i", 4)[0]


def pool_entries(data):
    """The constant pool of a class file: the list of entries (index 0 and the slot after a
    Long or Double None) and the position just after the pool."""
    if len(data) < 10:
        raise FormatError("too short for a class file")
    count = struct.unpack_from(">H", data, 8)[0]
    pool = [None] * max(count, 1)
    pos, end, i = 10, len(data), 1
    unpack = struct.unpack_from
    try:
        while i < count:
            tag = data[pos]
            if tag in (1, 2):
                n = unpack(">H", data, pos + 1)[0]
                pool[i] = (tag, data[pos + 3:pos + 3 + n])
                pos += 3 + n
            elif tag in (7, 8, 16, 19, 20):
                pool[i] = (tag, unpack(">H", data, pos + 1)[0])
                pos += 3
            elif tag in (9, 10, 11, 12, 17, 18):
                pool[i] = (tag,) + unpack(">HH", data, pos + 1)
                pos += 5
            elif tag in (3, 4):
                pool[i] = (tag, unpack(">I", data, pos + 1)[0])
                pos += 5
            elif tag in (5, 6):
                pool[i] = (tag, unpack(">Q", data, pos + 1)[0])
                pos += 9
                i += 1
            elif tag == 15:
                pool[i] = (tag,) + unpack(">BH", data, pos + 1)
                pos += 4
            else:
                raise FormatError("pool tag %d at index %d" % (tag, i))
            i += 1
    except (IndexError, struct.error):
        raise FormatError("constant pool truncated at index %d" % i) from None
    if pos > end:
        raise FormatError("constant pool truncated at index %d" % (i - 1))
    return pool, pos


def pool_tags(data):
    """The set of pool tags of a class file and whether its pool reads to the end (False for a
    file that is no class file, is cut short, or holds a tag of no known size); the tags seen up
    to the fault count too."""
    if len(data) < 10 or data[:4] != b"\xca\xfe\xba\xbe":
        return set(), False
    count = struct.unpack_from(">H", data, 8)[0]
    pos, i, tags = 10, 1, set()
    try:
        while i < count:
            tag = data[pos]
            tags.add(tag)
            if tag in (1, 2):
                pos += 3 + struct.unpack_from(">H", data, pos + 1)[0]
            elif tag in ENTRY_SIZES:
                pos += 1 + ENTRY_SIZES[tag]
            else:
                return tags, False
            i += 2 if tag in (5, 6) else 1
            if pos > len(data):
                return tags, False
    except (IndexError, struct.error):
        return tags, False
    return tags, True


class Attribute:
    """One attribute: its name (text of the pool entry, '' when that is no text), where its
    body lies in the file, and for Code and Record what they hold (else None)."""
    __slots__ = ("name_index", "name", "data", "offset", "length", "code", "components")

    def __init__(self, name_index, name, data, offset, length):
        self.name_index, self.name, self.data = name_index, name, data
        self.offset, self.length = offset, length
        self.code = self.components = None

    def body(self):
        return self.data[self.offset:self.offset + self.length]

    def cursor(self):
        return Cursor(self.data, self.offset, self.offset + self.length)


class Code:
    """What a Code attribute holds: handlers are (start, end, handler, catch type) rows."""
    __slots__ = ("max_stack", "max_locals", "code", "offset", "handlers", "attributes")


class Member:
    """A field or method, or a record component (its flags 0)."""
    __slots__ = ("flags", "name_index", "descriptor_index", "name", "descriptor", "attributes")

    def attribute(self, name):
        return next((a for a in self.attributes if a.name == name), None)


class ClassFile:
    def __init__(self, data, depth=DEPTH):
        if len(data) < 10 or data[:4] != b"\xca\xfe\xba\xbe":
            raise FormatError("not a class file")
        self.data = data
        self.minor, self.major = struct.unpack_from(">HH", data, 4)
        self.pool, self.pool_end = pool_entries(data)
        self.depth = depth
        r = Cursor(data, self.pool_end)
        self.flags, self.this_class, self.super_class = r.unpack(">HHH", 6)
        self.interfaces = [r.u2() for _ in range(r.u2())]
        self.fields = self._members(r)
        self.methods = self._members(r)
        self.attributes = self._attributes(r, 0)
        self.end = r.pos

    # ---- texts of the pool

    def text(self, i):
        """The stored bytes of a Utf8 (or tag 2) entry, None when i names no such entry."""
        e = self.pool[i] if 0 < i < len(self.pool) else None
        return e[1] if e is not None and e[0] in (1, 2) else None

    def utf8(self, i, default=""):
        """A Utf8 entry's text as str (undecodable bytes replaced), default when i names none."""
        e = self.pool[i] if 0 < i < len(self.pool) else None
        return e[1].decode("utf-8", "replace") if e is not None and e[0] == 1 else default

    def class_name(self, i):
        """The stored name of the Class entry i, None when i names no Class."""
        e = self.pool[i] if 0 < i < len(self.pool) else None
        return self.text(e[1]) if e is not None and e[0] == 7 else None

    def attribute(self, name):
        return next((a for a in self.attributes if a.name == name), None)

    # ---- the structure

    def _members(self, r):
        members = []
        for _ in range(r.u2()):
            m = Member()
            m.flags, m.name_index, m.descriptor_index = r.unpack(">HHH", 6)
            m.name, m.descriptor = self.utf8(m.name_index), self.utf8(m.descriptor_index)
            m.attributes = self._attributes(r, 0)
            members.append(m)
        return members

    def _attributes(self, r, depth):
        out = []
        for _ in range(r.u2()):
            ni, length = r.unpack(">HI", 6)
            a = Attribute(ni, self.utf8(ni), self.data, r.pos, length)
            r.take(length)
            if depth < self.depth and a.name == "Code":
                a.code = self._code(a, depth + 1)
            elif depth < self.depth and a.name == "Record":
                a.components = self._components(a, depth + 1)
            out.append(a)
        return out

    def _code(self, a, depth):
        r = a.cursor()
        c = Code()
        c.max_stack, c.max_locals = r.unpack(">HH", 4)
        n = r.u4()
        c.offset = r.pos
        c.code = r.take(n)
        count = r.u2()
        c.handlers = list(struct.iter_unpack(">HHHH", r.take(8 * count)))
        c.attributes = self._attributes(r, depth)
        return c

    def _components(self, a, depth):
        r = a.cursor()
        out = []
        for _ in range(r.u2()):
            m = Member()
            m.flags = 0
            m.name_index, m.descriptor_index = r.unpack(">HH", 4)
            m.name, m.descriptor = self.utf8(m.name_index), self.utf8(m.descriptor_index)
            m.attributes = self._attributes(r, depth)
            out.append(m)
        return out


def read(path, depth=DEPTH):
    with open(path, "rb") as fh:
        return ClassFile(fh.read(), depth)


def version(path):
    """(major, minor) of a class file, None when it is too short to say."""
    with open(path, "rb") as fh:
        b = fh.read(8)
    return struct.unpack(">HH", b[4:8])[::-1] if len(b) == 8 else None


# ------------------------------------------------------------------ instructions

# The length of every instruction but the switches and wide (1 for the opcodes no instruction has).
LENGTHS = [1] * 256
for _op in (16, 18, 21, 22, 23, 24, 25, 54, 55, 56, 57, 58, 169, 188):
    LENGTHS[_op] = 2
for _op in [17, 19, 20, 132, 178, 179, 180, 181, 182, 183, 184, 187, 189, 192, 193, 198, 199] + \
        list(range(153, 169)):
    LENGTHS[_op] = 3
LENGTHS[197] = 4
for _op in (185, 186, 200, 201):
    LENGTHS[_op] = 5
TABLESWITCH, LOOKUPSWITCH, WIDE, IINC = 170, 171, 196, 132


def instructions(code):
    """(offset, opcode, length) of each instruction of a method's code, in order. A switch's
    padding counts from the start of the code; a table that would end past the code ends the
    walk there."""
    pc = 0
    while pc < len(code):
        op = code[pc]
        if op in (TABLESWITCH, LOOKUPSWITCH):
            p = pc + 1 + (3 - pc % 4)
            if op == TABLESWITCH:
                lo, hi = struct.unpack_from(">ii", code, p + 4)
                size = p + 12 + 4 * max(0, hi - lo + 1) - pc
            else:
                size = p + 8 + 8 * max(0, struct.unpack_from(">i", code, p + 4)[0]) - pc
        elif op == WIDE:
            size = 6 if pc + 1 < len(code) and code[pc + 1] == IINC else 4
        else:
            size = LENGTHS[op]
        yield pc, op, size
        pc += size


# ------------------------------------------------------------------ attribute bodies

def index_of(a):
    """The u2 body of SourceFile, ConstantValue, Signature, NestHost, ModuleMainClass."""
    return a.cursor().u2()


def u2_list(a):
    """The u2 table of Exceptions, NestMembers, PermittedSubclasses, ModulePackages."""
    r = a.cursor()
    return [r.u2() for _ in range(r.u2())]


def line_numbers(a):
    """LineNumberTable rows: (start pc, line)."""
    r = a.cursor()
    n = r.u2()
    return list(struct.iter_unpack(">HH", r.take(4 * n)))


def local_variables(a):
    """LocalVariableTable (and LocalVariableTypeTable) rows: (start, length, name, descriptor
    or signature, slot)."""
    r = a.cursor()
    n = r.u2()
    return list(struct.iter_unpack(">HHHHH", r.take(10 * n)))


def inner_classes(a):
    """InnerClasses rows: (inner class, outer class, inner name, flags), 0 where none."""
    r = a.cursor()
    n = r.u2()
    return list(struct.iter_unpack(">HHHH", r.take(8 * n)))


def enclosing_method(a):
    """(class, name and type or 0)."""
    return a.cursor().unpack(">HH", 4)


def bootstrap_methods(a):
    """BootstrapMethods entries: (method handle, [argument indexes])."""
    r = a.cursor()
    out = []
    for _ in range(r.u2()):
        ref = r.u2()
        out.append((ref, [r.u2() for _ in range(r.u2())]))
    return out


def element_value(r):
    """One element value: (tag, value). The constants' value is their pool index, an enum's
    (type name index, constant name index), a class's its index, a nested annotation's the
    annotation, an array's the list of its values."""
    tag = chr(r.u1())
    if tag == "e":
        return tag, r.unpack(">HH", 4)
    if tag == "@":
        return tag, annotation(r)
    if tag == "[":
        return tag, [element_value(r) for _ in range(r.u2())]
    return tag, r.u2()


def annotation(r):
    """(type index, [(element name index, element value)])."""
    kind = r.u2()
    return kind, [(r.u2(), element_value(r)) for _ in range(r.u2())]


def annotations(a):
    """Runtime(In)VisibleAnnotations: the annotations."""
    r = a.cursor()
    return [annotation(r) for _ in range(r.u2())]


def parameter_annotations(a):
    """Runtime(In)VisibleParameterAnnotations: per parameter, its annotations."""
    r = a.cursor()
    return [[annotation(r) for _ in range(r.u2())] for _ in range(r.u1())]


def annotation_default(a):
    return element_value(a.cursor())


# The bytes of each type annotation target's information, by target type; local and resource
# variables have a table of 6-byte rows.
TARGET_INFO = {0x00: 1, 0x01: 1, 0x16: 1, 0x10: 2, 0x17: 2, 0x42: 2, 0x43: 2, 0x44: 2, 0x45: 2,
               0x46: 2, 0x11: 2, 0x12: 2, 0x13: 0, 0x14: 0, 0x15: 0, 0x47: 3, 0x48: 3, 0x49: 3,
               0x4A: 3, 0x4B: 3}


def type_annotations(a):
    """Runtime(In)VisibleTypeAnnotations: (target type, target information bytes, type path as
    [(kind, argument index)], annotation)."""
    r = a.cursor()
    out = []
    for _ in range(r.u2()):
        t = r.u1()
        if t in (0x40, 0x41):
            n = r.u2()
            info = struct.pack(">H", n) + r.take(6 * n)
        elif t in TARGET_INFO:
            info = r.take(TARGET_INFO[t])
        else:
            raise FormatError("target type 0x%02X" % t)
        path = [(r.u1(), r.u1()) for _ in range(r.u1())]
        out.append((t, info, path, annotation(r)))
    return out


FRAME_NAMES = ("same", "same_locals_1_stack_item", "same_locals_1_stack_item_extended", "chop",
               "same_frame_extended", "append", "full_frame")
VTYPE_NAMES = ("Top", "Integer", "Float", "Double", "Long", "Null", "UninitializedThis", "Object",
               "Uninitialized")


def verification_type(r):
    """(tag, class index or offset for Object and Uninitialized, else None)."""
    t = r.u1()
    if t >= len(VTYPE_NAMES):
        raise FormatError("verification type %d" % t)
    return t, (r.u2() if t in (7, 8) else None)


def stack_map_frames(a):
    """StackMapTable frames: (frame type, kind from FRAME_NAMES, offset delta, locals, stack),
    locals and stack lists of verification types (what the frame names, not the whole frame)."""
    r = a.cursor()
    out = []
    for _ in range(r.u2()):
        t = r.u1()
        if t < 64:
            out.append((t, "same", t, [], []))
        elif t < 128:
            out.append((t, "same_locals_1_stack_item", t - 64, [], [verification_type(r)]))
        elif t < 247:
            raise FormatError("reserved frame type %d" % t)
        elif t == 247:
            delta = r.u2()
            out.append((t, "same_locals_1_stack_item_extended", delta, [], [verification_type(r)]))
        elif t < 251:
            out.append((t, "chop", r.u2(), [], []))
        elif t == 251:
            out.append((t, "same_frame_extended", r.u2(), [], []))
        elif t < 255:
            delta = r.u2()
            out.append((t, "append", delta, [verification_type(r) for _ in range(t - 251)], []))
        else:
            delta = r.u2()
            local = [verification_type(r) for _ in range(r.u2())]
            out.append((t, "full_frame", delta, local, [verification_type(r) for _ in range(r.u2())]))
    return out


def module(a):
    """The Module attribute: a dict of name, flags, version and the directives: requires
    (module, flags, version), exports and opens (package, flags, [target modules]), uses
    [class], provides (class, [implementations])."""
    r = a.cursor()
    m = {}
    m["name"], m["flags"], m["version"] = r.unpack(">HHH", 6)
    m["requires"] = [r.unpack(">HHH", 6) for _ in range(r.u2())]
    for directive in ("exports", "opens"):
        rows = []
        for _ in range(r.u2()):
            target, flags = r.unpack(">HH", 4)
            rows.append((target, flags, [r.u2() for _ in range(r.u2())]))
        m[directive] = rows
    m["uses"] = [r.u2() for _ in range(r.u2())]
    m["provides"] = [(r.u2(), [r.u2() for _ in range(r.u2())]) for _ in range(r.u2())]
    return m
