"""The reader of javap's output, for every check that compares with it.

parse(text) splits what one javap run printed for several class files into JavapClass
objects, in order. It reads the plain layout (javap -c, -l, -p, -constants: the declaration
line ends with "{", a Code's tables follow it at the member's indentation) and the verbose one
(javap -v: a "Classfile" line opens each class, the constant pool comes before the body, the
class's own attributes after it, and a Code's tables are indented below it).

    JavapClass  path (-v), source_line ("Compiled from ..."), decl (the declaration line), pool
                {index: (kind, value, comment)} (-v), members, tail (lines after the body, -v),
                closed (its body ended)
    Member      decl (stripped), lines (the member's lines after it), code (Code or None)
    Code        stack_line (-v), insns ([Insn]: an unparsed line is an Insn of offset None),
                exceptions, line_numbers, local_variables, local_variable_types, sections
    Insn        offset, mnemonic, rest (all after the mnemonic), operands (before "//"),
                comment (after "//", None without), cases (a switch's [(key, target)])
blocks(lines, indent) groups lines into the attribute blocks that start at one indentation.
"""
import re

# A member's tables of its code in the plain layout, and any other section header there
PLAIN_SECTION = re.compile(r"^    ([A-Za-z][\w ]*):$")
# A Code's own sections in the verbose layout ("StackMapTable: number_of_entries = 3")
VERBOSE_SECTION = re.compile(r"^      ([A-Za-z][\w ]*):(?: (.*))?$")
INSN = re.compile(r"^\s+(\d+): (\S+)\s*(.*)$")
CASE = re.compile(r"^\s+(-?\d+|default): (-?\d+)$")
POOL = re.compile(r"^\s+#(\d+) = (\w+)\s+(\S.*?)?(?:\s*//\s?(.*))?$")
SWITCHES = ("tableswitch", "lookupswitch")


class Insn:
    __slots__ = ("offset", "mnemonic", "rest", "operands", "comment", "cases", "line")

    def __init__(self, line, offset=None, mnemonic=None, rest=""):
        self.line, self.offset, self.mnemonic, self.rest = line, offset, mnemonic, rest
        self.operands, self.comment = rest, None
        if "//" in rest:
            operands, comment = rest.split("//", 1)
            self.operands, self.comment = operands.strip(), comment.strip()
        self.cases = None


class Code:
    def __init__(self):
        self.stack_line = None
        self.insns = []
        self.exceptions = []             # [from, to, target, type] as javap writes them
        self.line_numbers = []           # (line, pc)
        self.local_variables = []        # [start, length, slot, name, signature]
        self.local_variable_types = []   # the rows, stripped
        self.sections = {}               # any other section: name -> [(value, lines)]

    def add_row(self, section, line):
        s = line.strip()
        if section == "Exception table":
            if not s.startswith("from"):
                self.exceptions.append(s.split(None, 3))
        elif section == "LineNumberTable":
            m = re.match(r"line (\d+): (\d+)", s)
            if m:
                self.line_numbers.append((int(m.group(1)), int(m.group(2))))
        elif section == "LocalVariableTable":
            if not s.startswith("Start"):
                self.local_variables.append(s.split(None, 4))
        elif section == "LocalVariableTypeTable":
            if not s.startswith("Start"):
                self.local_variable_types.append(s)
        else:
            self.sections[section][-1][1].append(line)


def read_code(lines):
    """The Code of a member, from the lines after its "Code:" line up to the member's end."""
    code = Code()
    section = None          # None: the instructions
    switch = None           # the switch whose cases are being read
    for ln in lines:
        s = ln.strip()
        if not s:
            continue
        if switch is not None:
            if s == "}":
                switch = None
                continue
            m = CASE.match(ln)
            if m:
                switch.cases.append((m.group(1), int(m.group(2))))
            continue
        if code.stack_line is None and not code.insns and section is None and s.startswith("stack="):
            code.stack_line = s
            continue
        if code.stack_line is not None:
            # verbose: the Code ends where the member's own attributes start
            if len(ln) - len(ln.lstrip(" ")) <= 4:
                break
            m = VERBOSE_SECTION.match(ln)
        else:
            m = PLAIN_SECTION.match(ln)
        if m:
            section = m.group(1)
            if section not in ("Exception table", "LineNumberTable", "LocalVariableTable",
                               "LocalVariableTypeTable"):
                code.sections.setdefault(section, []).append((m.group(2) if m.lastindex > 1 else None, []))
            continue
        if section is not None:
            code.add_row(section, ln)
            continue
        m = INSN.match(ln)
        if not m:
            code.insns.append(Insn(s))
            continue
        insn = Insn(s, int(m.group(1)), m.group(2), m.group(3))
        code.insns.append(insn)
        if insn.mnemonic in SWITCHES:
            insn.cases = []
            switch = insn
    return code


class Member:
    def __init__(self, decl):
        self.decl = decl
        self.lines = []
        self._code = False

    @property
    def code(self):
        if self._code is False:
            self._code = None
            for k, ln in enumerate(self.lines):
                if ln == "    Code:":
                    self._code = read_code(self.lines[k + 1:])
                    break
        return self._code


class JavapClass:
    def __init__(self, path=None):
        self.path = path
        self.source_line = None
        self.decl = None
        self.head = []
        self.pool = {}
        self.members = []
        self.tail = []
        self.closed = False


def parse(text):
    """Every class of one javap run's standard output, in order (see the module's text). A
    class whose output stops before its body ends is there too, not closed."""
    classes = []
    cur = None
    state = "out"           # out (before a plain class), head (verbose), body, tail (verbose)
    pending = []            # the lines before a plain class's declaration
    member = None
    in_pool = False
    for ln in text.split("\n"):
        if ln.startswith("Classfile "):
            cur = JavapClass(ln[len("Classfile "):])
            classes.append(cur)
            state, in_pool = "head", False
            continue
        if state == "tail":
            cur.tail.append(ln)
        elif state == "out":
            if ln.endswith("{") and not ln.startswith(" "):
                cur = JavapClass()
                classes.append(cur)
                cur.head = pending + [ln]
                cur.decl = ln
                cur.source_line = next((p.strip() for p in reversed(pending)
                                        if p.strip().startswith("Compiled from")), None)
                pending = []
                state, member = "body", None
            else:
                pending.append(ln)
        elif state == "head":
            if ln == "{":
                state, member = "body", None
                continue
            cur.head.append(ln)
            if ln == "Constant pool:":
                in_pool = True
            elif in_pool:
                m = POOL.match(ln)
                if m:
                    cur.pool[int(m.group(1))] = (m.group(2), m.group(3) or "", m.group(4))
            elif ln.strip().startswith("Compiled from"):
                cur.source_line = ln.strip()
            elif ln and not ln.startswith(" ") and cur.decl is None:
                cur.decl = ln
        elif ln == "}":
            cur.closed = True
            state = "tail" if cur.path is not None else "out"
        elif ln.startswith("  ") and not ln.startswith("   ") and ln.strip():
            member = Member(ln.strip())
            cur.members.append(member)
        elif member is not None:
            member.lines.append(ln)
    return classes


def blocks(lines, indent):
    """The attribute blocks of lines that start at the given indentation: {name: [(value, lines)]},
    value the text after "name: " (None without), lines those below it (blank ones included)."""
    out = {}
    cur = None
    header = re.compile(r"^ {%d}([A-Za-z]\w*):(?: (.*))?$" % indent)
    for ln in lines:
        ind = len(ln) - len(ln.lstrip(" "))
        m = header.match(ln)
        if m and ind == indent:
            cur = (m.group(2), [])
            out.setdefault(m.group(1), []).append(cur)
        elif cur is not None and (ind > indent or not ln.strip()):
            cur[1].append(ln)
        else:
            cur = None
    return out
