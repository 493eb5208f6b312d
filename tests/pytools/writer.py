"""Class files written from Python: a constant pool, attributes, members and whole files.

Every piece is bytes, put together by the caller; names are given as str and stored in Java's
modified UTF-8. Numbers are written modulo their width (u2(0x10005) is 00 05): a hostile file
may want a count or an offset that wrapped, and a well-formed one never has such a value. The
constant pool refuses to grow past what its u2 count can say, and class_file refuses more
members or attributes than a u2 counts unless the counts to claim are given.
"""
import struct

from pytools.classfile import mutf8

MAX_COUNT = 65535

# Constant-pool tags
UTF8, INTEGER, FLOAT, LONG, DOUBLE, CLASS, STRING = 1, 3, 4, 5, 6, 7, 8
FIELDREF, METHODREF, INTERFACE_METHODREF, NAME_AND_TYPE = 9, 10, 11, 12
METHOD_HANDLE, METHOD_TYPE, DYNAMIC, INVOKE_DYNAMIC, MODULE, PACKAGE = 15, 16, 17, 18, 19, 20


def u1(v):
    return struct.pack(">B", v & 0xFF)


def u2(v):
    return struct.pack(">H", v & 0xFFFF)


def u4(v):
    return struct.pack(">I", v & 0xFFFFFFFF)


def s4(v):
    return struct.pack(">i", v)


class Pool:
    """A constant pool. The typed entries are written once each (a second request gives the
    first one's index); add() writes whatever it is given, again each time."""

    def __init__(self):
        self.entries = []
        self.known = {}

    def add(self, raw, slots=1):
        """Appends one entry (raw: tag and body); slots 2 for a Long or Double. Returns its index."""
        index = len(self.entries) + 1
        if index + slots > MAX_COUNT:
            raise ValueError("constant pool overflow")
        self.entries.append(raw)
        self.entries += [b""] * (slots - 1)
        return index

    def once(self, key, make, slots=1):
        """The index of the entry that key names, made (make() gives its bytes) the first time."""
        if key not in self.known:
            self.known[key] = self.add(make(), slots)
        return self.known[key]

    def utf8(self, text):
        b = mutf8(text)
        return self.once((UTF8, b), lambda: u1(UTF8) + u2(len(b)) + b)

    def integer(self, v):
        return self.once((INTEGER, v), lambda: u1(INTEGER) + struct.pack(">i", v))

    def cls(self, name):
        return self.once((CLASS, name), lambda: u1(CLASS) + u2(self.utf8(name)))

    def string(self, text):
        return self.once((STRING, text), lambda: u1(STRING) + u2(self.utf8(text)))

    def name_and_type(self, name, descriptor):
        return self.once((NAME_AND_TYPE, name, descriptor),
                         lambda: u1(NAME_AND_TYPE) + u2(self.utf8(name)) + u2(self.utf8(descriptor)))

    def ref(self, tag, owner, name, descriptor):
        """A Fieldref, Methodref or InterfaceMethodref (tag 9, 10, 11): the class, then the
        name and type, then the reference itself."""
        return self.once((tag, owner, name, descriptor),
                         lambda: u1(tag) + u2(self.cls(owner)) + u2(self.name_and_type(name, descriptor)))

    def method_handle(self, kind, reference):
        """A MethodHandle of reference kind kind (1 to 9) to the pool entry reference."""
        return self.once((METHOD_HANDLE, kind, reference),
                         lambda: u1(METHOD_HANDLE) + u1(kind) + u2(reference))

    def method_type(self, descriptor):
        return self.once((METHOD_TYPE, descriptor), lambda: u1(METHOD_TYPE) + u2(self.utf8(descriptor)))

    def dynamic(self, tag, bootstrap, name, descriptor):
        """A Dynamic (17) or InvokeDynamic (18) constant of bootstrap method number bootstrap."""
        return self.once((tag, bootstrap, name, descriptor),
                         lambda: u1(tag) + u2(bootstrap) + u2(self.name_and_type(name, descriptor)))

    def count(self):
        return len(self.entries) + 1

    def bytes(self):
        """The entries, without the count in front."""
        return b"".join(self.entries)


def table(items, count=None):
    """A u2 count and the items after it (count: the number to claim, by default theirs)."""
    return u2(len(items) if count is None else count) + b"".join(items)


def attribute(pool, name, body, length=None):
    """An attribute: its name's index, its length (or the length given, to claim another) and body."""
    return u2(pool.utf8(name)) + u4(len(body) if length is None else length) + body


def member(pool, flags, name, descriptor, attrs=()):
    """A field or method: attrs is a list of whole attributes."""
    return u2(flags) + u2(pool.utf8(name)) + u2(pool.utf8(descriptor)) + table(list(attrs))


def code_attribute(pool, code, max_stack, max_locals, handlers=(), attrs=()):
    """A Code attribute; handlers are (start, end, handler, catch type index) rows."""
    rows = [u2(start) + u2(end) + u2(handler) + u2(kind) for start, end, handler, kind in handlers]
    body = u2(max_stack) + u2(max_locals) + u4(len(code)) + code + table(rows) + table(list(attrs))
    return attribute(pool, "Code", body)


def class_file(pool, this_class, super_class, fields=(), methods=(), attributes=(), interfaces=(),
               flags=0x0021, version=(61, 0), counts=None, pool_count=None, pool_bytes=None):
    """A whole class file. fields, methods and attributes are lists of whole members and
    attributes; interfaces a list of class indexes; version (major, minor). counts (fields,
    methods, attributes) are written in place of the lists' lengths, and pool_count and
    pool_bytes in place of the pool's, for a file that claims what it does not hold. The
    members and attributes are made before this is called, so every name they use is in the
    pool when it is written."""
    parts = (fields, methods, attributes)
    if counts is None:
        if any(len(p) > MAX_COUNT for p in parts):
            raise ValueError("too many members or attributes")
        counts = [len(p) for p in parts]
    major, minor = version
    return (u4(0xCAFEBABE) + u2(minor) + u2(major)
            + u2(pool.count() if pool_count is None else pool_count)
            + (pool.bytes() if pool_bytes is None else pool_bytes)
            + u2(flags) + u2(this_class) + u2(super_class) + table([u2(i) for i in interfaces])
            + b"".join(table(list(p), n) for p, n in zip(parts, counts)))
