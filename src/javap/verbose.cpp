// javap -v: the class's numbers and constant pool, each member's descriptor, flags and
// attributes, the code's tables and stack map frames, and the class's attributes, in the
// order of the file, from the reader's model and its decoders.
#include <string>

#include "javap/annotations.h"
#include "javap/flags.h"
#include "javap/module.h"
#include "javap/raw_attributes.h"
#include "javap/printer.h"
#include "reader/later_records.h"
#include "render/declarations.h"
#include "render/signatures.h"

namespace tessor::javap {

namespace {

// Writes the parts of the -v listing that come from the model: the class head with its constant
// pool, then members, code tables and class attributes. Output goes through the Text in the shared
// Printer, line by line, and each line must be closed with endLine before the next starts.
// Attributes of members, record components and the class meet in one switch, which hands
// annotations, modules and code on to other printers; the tables inside a Code attribute have a
// switch of their own. A null slot in a member's, a code's or the class's attribute list stands
// for an attribute the reader passed over, and is printed from the raw bytes found at the same
// index.
struct FlagName {
    u2 bit;
    std::string_view name;
};

// The order of a table is the order in which the names are printed. Classes, fields and methods
// need separate tables because one bit can mean different things: 0x0020 is ACC_SUPER here but
// ACC_SYNCHRONIZED on a method, and 0x0040 is ACC_VOLATILE on a field but ACC_BRIDGE on a method.
constexpr FlagName CLASS_FLAGS[] = {
    {0x0001, "ACC_PUBLIC"},     {0x0010, "ACC_FINAL"},     {0x0020, "ACC_SUPER"},
    {0x0200, "ACC_INTERFACE"},  {0x0400, "ACC_ABSTRACT"},  {0x1000, "ACC_SYNTHETIC"},
    {0x2000, "ACC_ANNOTATION"}, {0x4000, "ACC_ENUM"},      {0x8000, "ACC_MODULE"},
};
constexpr FlagName FIELD_FLAGS[] = {
    {0x0001, "ACC_PUBLIC"},   {0x0002, "ACC_PRIVATE"},   {0x0004, "ACC_PROTECTED"},
    {0x0008, "ACC_STATIC"},   {0x0010, "ACC_FINAL"},     {0x0040, "ACC_VOLATILE"},
    {0x0080, "ACC_TRANSIENT"}, {0x1000, "ACC_SYNTHETIC"}, {0x4000, "ACC_ENUM"},
};
constexpr FlagName METHOD_FLAGS[] = {
    {0x0001, "ACC_PUBLIC"},   {0x0002, "ACC_PRIVATE"},      {0x0004, "ACC_PROTECTED"},
    {0x0008, "ACC_STATIC"},   {0x0010, "ACC_FINAL"},        {0x0020, "ACC_SYNCHRONIZED"},
    {0x0040, "ACC_BRIDGE"},   {0x0080, "ACC_VARARGS"},      {0x0100, "ACC_NATIVE"},
    {0x0400, "ACC_ABSTRACT"}, {0x0800, "ACC_STRICT"},       {0x1000, "ACC_SYNTHETIC"},
};

// The union of a table's bits; what lies outside it has no name to print.
template <std::size_t N>
unsigned bitsOf(const FlagName (&names)[N]) {
    unsigned bits = 0;
    for (const FlagName& f : names)
        bits |= f.bit;
    return bits;
}

// The flags line; a bit javap knows no flag for at place gets its error line before it and
// stands in the line as a number.
template <std::size_t N>
void printFlags(const Printer& p, std::string_view indent, u2 flags, const FlagName (&names)[N], FlagPlace place) {
    Text& t = p.t;
    // This may write lines of its own to t, so it has to run before the flags line is begun. The
    // |= keeps a failure recorded by an earlier part.
    p.failed |= printUnmatchedFlags(t, place, flags, p.cf.major_version);
    const unsigned unmatched = unmatchedFlags(place, flags, p.cf.major_version);
    t << indent << "flags: (0x" << hex4(flags) << ')';
    const char* sep = " ";
    // With nothing unmatched, field flags 0x0019 give "flags: (0x0019) ACC_PUBLIC, ACC_STATIC,
    // ACC_FINAL". A named bit that is unmatched is passed over here and picked up as a number by
    // the next loop.
    for (const FlagName& f : names)
        if ((flags & f.bit) && !(unmatched & f.bit)) {
            t << sep << f.name;
            sep = ", ";
        }
    // The counter is wider than u2 on purpose: after 0x8000 it becomes 0x10000 and ends the loop,
    // where a u2 would wrap to 0 and never end it.
    for (unsigned bit = 1; bit <= 0x8000; bit <<= 1)
        if (flags & bit & (unmatched | ~bitsOf(names))) {
            const std::string hex = hex4(bit);
            // Leading zeros go: bit 0x0040 is "0040" from hex4 and is printed as 0x40. One bit is
            // set, so a nonzero digit is sure to be found.
            t << sep << "0x" << std::string_view(hex).substr(hex.find_first_not_of('0'));
            sep = ", ";
        }
    t.endLine();
}

void appendStored(Text& t, std::string_view s) {
    if (s.data() != nullptr)
        appendShown(t, s);
}

// "#12" and, at the comment column, "// " and the constant's comment.
void refWithComment(const Printer& p, std::size_t indent, u2 index, bool plainClass = false) {
    p.t << '#' << static_cast<unsigned>(index);
    p.t.tabTo(indent + COMMENT_TAB);
    p.t << "// ";
    // A Utf8 entry, such as the one a Signature attribute points at, is shown as escaped text
    // whatever plainClass says. plainClass then gives a class name without the quotes that a
    // checked name may get.
    if (poolTag(p.cf, index) == CONSTANT_Utf8)
        appendPoolString(p.t, poolBytes(p.cf, index));
    else if (plainClass)
        appendStored(p.t, classNameAt(p.cf, index));
    else
        appendConstantComment(p, index, true);
}

// Decimal digits of n, at least one: 0 gives 1, 99 gives 2, 100 gives 3.
std::size_t digits(std::size_t n) {
    std::size_t d = 1;
    while (n >= 10) {
        n /= 10;
        ++d;
    }
    return d;
}

void printPoolEntry(const Printer& p, u2 i, std::size_t width) {
    Text& t = p.t;
    const ConstantPoolEntry& e = p.cf.constant_pool[i];
    // An empty slot gets no line, so the printed numbers jump over it. A long or double constant
    // takes two indexes in the class file format, the second of them unusable.
    if (e.tag == CONSTANT_Empty)
        return;
    std::string number(1, '#');
    number += std::to_string(i);
    // The number is padded together with its '#', so that the equals signs line up.
    t.right(number, width);
    t << " = ";
    // javap 25 names the Module and Package entries "Unknown".
    const bool modular = e.tag == CONSTANT_Module || e.tag == CONSTANT_Package;
    t.left(modular ? std::string_view("Unknown") : poolTagName(e.tag), 18);
    t << ' ';
    // The comment explains the entry's references, and starts at column 42 whatever the width of
    // the number column, or one blank on when the value already reaches that far.
    const auto comment = [&] {
        t.tabTo(2 + COMMENT_TAB);
        t << "// ";
        appendConstantComment(p, i, true);
    };
    switch (e.tag) {
    case CONSTANT_Empty: return;
    case CONSTANT_Utf8:
    case CONSTANT_Unicode: appendPoolString(t, {reinterpret_cast<const char*>(e.bytes), e.length}); break;
    case CONSTANT_Integer:
    case CONSTANT_Float:
    case CONSTANT_Long:
    // The value itself stands in the value column; these entries refer to no other, so they need
    // no comment.
    case CONSTANT_Double: appendConstantComment(p, i, true); break;
    case CONSTANT_Class:
    case CONSTANT_String:
    case CONSTANT_MethodType:
    case CONSTANT_Module:
    case CONSTANT_Package:
        t << '#' << static_cast<unsigned>(e.index1);
        comment();
        break;
    case CONSTANT_Fieldref:
    case CONSTANT_Methodref:
    case CONSTANT_InterfaceMethodref:
        // A member reference joins its class and its name-and-type with a dot, as in "#3.#14",
        // while the pairs below are joined by a colon.
        t << '#' << static_cast<unsigned>(e.index1) << ".#" << static_cast<unsigned>(e.index2);
        comment();
        break;
    case CONSTANT_NameAndType:
    case CONSTANT_Dynamic:
    case CONSTANT_InvokeDynamic:
        t << '#' << static_cast<unsigned>(e.index1) << ":#" << static_cast<unsigned>(e.index2);
        comment();
        break;
    case CONSTANT_MethodHandle:
        // The first number is the kind of the handle and not a pool index, so it has no '#'.
        t << static_cast<unsigned>(e.reference_kind) << ":#" << static_cast<unsigned>(e.index1);
        comment();
        break;
    }
    t.endLine();
}

// args_size as javap gives it: one for each parameter of the descriptor, and one for this.
unsigned argsSize(const ClassFile& cf, const MemberInfo& m) {
    const std::string_view d = poolString(cf, m.descriptor_index);
    unsigned n = (m.access_flags & 0x0008) ? 0 : 1;
    // Starts behind the '('. The inner loops test the length again because they move i themselves,
    // so a descriptor that breaks off ends the count instead of reading past its end.
    for (std::size_t i = 1; i < d.size() && d[i] != ')'; ++i) {
        // The dimensions belong to the element type after them, so an array is one argument
        // however deep it is.
        while (i < d.size() && d[i] == '[')
            ++i;
        if (i < d.size() && d[i] == 'L')
            while (i < d.size() && d[i] != ';')
                ++i;
        ++n;
    }
    return n;
}

// The receiver that readFrame reports a frame to. A list is opened by list, filled by type and
// closed by end, and firstType carries between them whether a separator or a closing blank is due.
struct FramePrinter {
    const Printer& p;
    Text& t = p.t;
    bool firstType = true;

    void frame(const StackMapFrame& f) {
        const u1 type = f.frame_type;
        t << "        frame_type = " << static_cast<unsigned>(type) << " /* ";
        // The tests run in ascending order of frame type, and each relies on the ones before it
        // having failed. Type 70, for instance, is above the last same frame, 63, and not above
        // 127, so it is same_locals_1_stack_item.
        if (type <= SAME_FRAME_LAST)
            t << "same */";
        else if (type <= SAME_LOCALS_1_STACK_ITEM_LAST)
            t << "same_locals_1_stack_item */";
        else if (type == SAME_LOCALS_1_STACK_ITEM_EXTENDED)
            t << "same_locals_1_stack_item_frame_extended */";
        else if (type <= CHOP_FRAME_LAST)
            t << "chop */";
        else if (type == SAME_FRAME_EXTENDED)
            t << "same_frame_extended */";
        else if (type <= APPEND_FRAME_LAST)
            t << "append */";
        else
            t << "full_frame */";
        t.endLine();
        // From this type on the frame stores its offset_delta in a field of its own. The smaller
        // types carry it in the type number, so no line is printed for them.
        if (type >= SAME_LOCALS_1_STACK_ITEM_EXTENDED) {
            t << "          offset_delta = " << static_cast<unsigned>(f.offset_delta);
            t.endLine();
        }
    }
    void list(std::string_view name) {
        t << "          " << name << " = [";
        // Must be reset for each list, or the second list of a full frame would begin with a
        // comma.
        firstType = true;
    }
    void type(const VerificationTypeInfo& v) {
        t << (firstType ? " " : ", ");
        firstType = false;
        switch (v.tag) {
        case ITEM_Top: t << "top"; break;
        case ITEM_Integer: t << "int"; break;
        case ITEM_Float: t << "float"; break;
        case ITEM_Double: t << "double"; break;
        case ITEM_Long: t << "long"; break;
        case ITEM_Null: t << "null"; break;
        case ITEM_UninitializedThis: t << "this"; break;
        case ITEM_Object:
            t << "class ";
            // An array type is no plain class name and comes out quoted, as in class "[I".
            appendCheckedName(t, classNameAt(p.cf, v.value), true);
            break;
        // The value is not a pool index here but the code offset of the new instruction that made
        // the object.
        case ITEM_Uninitialized: t << "uninitialized " << static_cast<unsigned>(v.value); break;
        default: break;
        }
    }
    void end() {
        // An empty list closes as "[]", a filled one as "[ int, top ]".
        t << (firstType ? "]" : " ]");
        t.endLine();
    }
};

void printStackMap(const Printer& p, const StackMapTableAttribute& smt) {
    Text& t = p.t;
    const u2 n = smt.number_of_entries();
    t << "      StackMapTable: number_of_entries = " << static_cast<unsigned>(n);
    t.endLine();
    // One cursor serves all frames: frames differ in length, so each can only be found by reading
    // the one before it.
    StoredBytes in = smt.frames();
    FramePrinter fp{p};
    for (u2 i = 0; i < n; ++i) {
        StackMapFrame f;
        readFrame(in, f, fp);
    }
}

// One row of a local variable table or local variable type table.
void printLocalRow(const Printer& p, u2 start, u2 length, u2 slot, u2 name, u2 sig) {
    Text& t = p.t;
    t << "        ";
    t.rightNumber(start, 5);
    t << ' ';
    t.rightNumber(length, 7);
    t << ' ';
    t.rightNumber(slot, 5);
    t << ' ';
    // The name is encoded into a Text of its own first, because padding needs the shown length: a
    // two-byte character becomes a single '?'.
    Text n;
    appendShown(n, poolString(p.cf, name));
    t.right(n.s, 5);
    t << "   ";
    appendShown(t, poolString(p.cf, sig));
    t.endLine();
}

void printInnerClasses(const Printer& p, std::string_view indent, const InnerClassesAttribute& ic) {
    Text& t = p.t;
    // Without an entry that the access level shows, the attribute shows nothing at all.
    bool any = false;
    for (const InnerClassEntry& e : ic.classes())
        any = any || accessShows(p.options.access, e.inner_class_access_flags);
    if (!any)
        return;
    t << indent << "InnerClasses:";
    t.endLine();
    for (const InnerClassEntry& e : ic.classes()) {
        if (!accessShows(p.options.access, e.inner_class_access_flags))
            continue;
        t << indent << "  ";
        // A copy is changed, for the words only; accessShows is asked about the flags as stored.
        u2 flags = e.inner_class_access_flags;
        // An interface is abstract anyway, so the word is left out: 0x0608 becomes 0x0208 and
        // prints just "static".
        if (flags & 0x0200)
            flags &= static_cast<u2>(~0x0400);
        static constexpr FlagName words[] = {{0x0001, "public"}, {0x0002, "private"}, {0x0004, "protected"},
                                             {0x0008, "static"}, {0x0010, "final"},   {0x0400, "abstract"}};
        for (const FlagName& w : words)
            if (flags & w.bit)
                t << w.name << ' ';
        // An anonymous class has no inner name, and a class that is not a member has no outer
        // class; index 0 marks both, and the matching part is left out here and in the comment. A
        // full entry reads "static #7= #2 of #9;" with the comment "Inner=class p/Outer$Inner of
        // class p/Outer".
        if (e.inner_name_index != 0)
            t << '#' << static_cast<unsigned>(e.inner_name_index) << "= ";
        t << '#' << static_cast<unsigned>(e.inner_class_info_index);
        if (e.outer_class_info_index != 0)
            t << " of #" << static_cast<unsigned>(e.outer_class_info_index);
        t << ';';
        t.tabTo(indent.size() + 2 + COMMENT_TAB);
        t << "// ";
        if (e.inner_name_index != 0) {
            appendStored(t, poolString(p.cf, e.inner_name_index));
            t << '=';
        }
        t << "class ";
        appendCheckedName(t, classNameAt(p.cf, e.inner_class_info_index), true);
        if (e.outer_class_info_index != 0) {
            t << " of class ";
            appendCheckedName(t, classNameAt(p.cf, e.outer_class_info_index), true);
        }
        t.endLine();
    }
}

void printBootstrapMethods(const Printer& p, const BootstrapMethodsAttribute& bm) {
    Text& t = p.t;
    t << "BootstrapMethods:";
    t.endLine();
    unsigned k = 0;
    // The number counts from 0 in file order, since that is how the Dynamic and InvokeDynamic
    // constants refer to a bootstrap method.
    for (const BootstrapMethod& m : bm.bootstrap_methods()) {
        t << "  " << k++ << ": #" << static_cast<unsigned>(m.bootstrap_method_ref) << ' ';
        appendConstantComment(p, m.bootstrap_method_ref, true);
        t.endLine();
        t << "    Method arguments:";
        t.endLine();
        for (u2 a : m.bootstrap_arguments()) {
            t << "      #" << static_cast<unsigned>(a) << ' ';
            // A method type is shown as its bare descriptor text; the other kinds get the comment
            // they have in the constant pool.
            if (poolTag(p.cf, a) == CONSTANT_MethodType)
                appendStored(t, resolveConstant(p.cf, a).text);
            else
                appendConstantComment(p, a, true);
            t.endLine();
        }
    }
}

void printClassList(const Printer& p, std::string_view title, const ClassListAttribute& list) {
    Text& t = p.t;
    t << title << ':';
    t.endLine();
    for (u2 c : list.classes()) {
        t << "  ";
        appendCheckedName(t, classNameAt(p.cf, c), true);
        t.endLine();
    }
}

// One attribute of a member (indent "    ") or of the class (indent ""), as javap shows it.
void printAttribute(const Printer& p, const Attribute& a, const MemberInfo* member, std::string_view indent) {
    Text& t = p.t;
    switch (a.kind) {
    case AttributeKind::Code:
        if (member != nullptr)
            printCode(p, *member, *attributeBody<CodeAttribute>(a));
        return;
    case AttributeKind::ConstantValue: {
        t << indent << "ConstantValue: ";
        const u2 index = attributeBody<ConstantValueAttribute>(a)->constantvalue_index;
        // The word follows the constant's tag and not the field's declared type: a boolean field
        // set to true is stored as an Integer and shows "int 1".
        switch (poolTag(p.cf, index)) {
        case CONSTANT_Integer: t << "int "; break;
        case CONSTANT_Long: t << "long "; break;
        case CONSTANT_Float: t << "float "; break;
        case CONSTANT_Double: t << "double "; break;
        case CONSTANT_String: t << "String "; break;
        default: break;
        }
        appendConstantComment(p, index, true);
        t.endLine();
        return;
    }
    case AttributeKind::Exceptions: {
        t << indent << "Exceptions:";
        t.endLine();
        t << indent << "  throws";
        const char* sep = " ";
        for (u2 c : attributeBody<ExceptionsAttribute>(a)->exception_index_table()) {
            t << sep;
            sep = ", ";
            appendShown(t, dottedClassName(classNameAt(p.cf, c)));
        }
        t.endLine();
        return;
    }
    case AttributeKind::Signature:
        t << indent << "Signature: ";
        // The comment column moves with the indent: 44 for a member, 40 for the class.
        refWithComment(p, indent.size(), attributeBody<SignatureAttribute>(a)->signature_index);
        t.endLine();
        return;
    case AttributeKind::SourceFile:
        t << indent << "SourceFile: \"";
        appendStored(t, poolString(p.cf, attributeBody<SourceFileAttribute>(a)->sourcefile_index));
        t << '"';
        t.endLine();
        return;
    case AttributeKind::Deprecated: t << indent << "Deprecated: true"; t.endLine(); return;
    case AttributeKind::Synthetic: t << indent << "Synthetic: true"; t.endLine(); return;
    case AttributeKind::NestHost:
        t << indent << "NestHost: class ";
        appendCheckedName(t, classNameAt(p.cf, attributeBody<NestHostAttribute>(a)->host_class_index), true);
        t.endLine();
        return;
    case AttributeKind::NestMembers: printClassList(p, "NestMembers", *attributeBody<NestMembersAttribute>(a)); return;
    case AttributeKind::PermittedSubclasses:
        printClassList(p, "PermittedSubclasses", *attributeBody<PermittedSubclassesAttribute>(a));
        return;
    case AttributeKind::InnerClasses: printInnerClasses(p, indent, *attributeBody<InnerClassesAttribute>(a)); return;
    case AttributeKind::BootstrapMethods: printBootstrapMethods(p, *attributeBody<BootstrapMethodsAttribute>(a)); return;
    case AttributeKind::EnclosingMethod: {
        const auto* em = attributeBody<EnclosingMethodAttribute>(a);
        t << indent << "EnclosingMethod: #" << static_cast<unsigned>(em->class_index) << ".#"
          << static_cast<unsigned>(em->method_index);
        t.tabTo(indent.size() + COMMENT_TAB);
        t << "// ";
        appendShown(t, dottedClassName(classNameAt(p.cf, em->class_index)));
        // Index 0 means that no method encloses the class directly. The reference still shows as
        // "#5.#0", but the comment ends after the class name.
        if (em->method_index != 0) {
            t << '.';
            appendShown(t, resolveConstant(p.cf, em->method_index).name);
        }
        t.endLine();
        return;
    }
    case AttributeKind::Record:
        t << indent << "Record:";
        t.endLine();
        for (const RecordComponentInfo& c : attributeBody<RecordAttribute>(a)->components()) {
            const std::string_view descriptor = poolString(p.cf, c.descriptor_index);
            const auto* sig = findAttributeBody<SignatureAttribute>(c.attributes(), AttributeKind::Signature);
            std::string type;
            // The generic type is preferred, so a component can show its type arguments. Without a
            // Signature that parses the descriptor is turned into a type, and if that fails too
            // its raw text is shown.
            if (sig == nullptr || !parseFieldSignature(poolString(p.cf, sig->signature_index), &type))
                if (!parseFieldDescriptor(descriptor, &type))
                    type = descriptor;
            t << indent << "  ";
            appendShown(t, type);
            t << ' ';
            appendShown(t, poolString(p.cf, c.name_index));
            t << ';';
            t.endLine();
            t << indent << "    descriptor: ";
            appendShown(t, descriptor);
            t.endLine();
            // The component's own attributes come back through this function, two columns deeper
            // than the component's line in a class listing.
            for (const AttributeSlot& ca : c.attributes())
                if (ca != nullptr)
                    printAttribute(p, *ca, nullptr, "    ");
            // Ends an empty line, which sets the components apart.
            t.endLine();
        }
        return;
    case AttributeKind::MethodParameters: {
        t << indent << "MethodParameters:";
        t.endLine();
        t << indent << "  Name                           Flags";
        t.endLine();
        for (const MethodParameter& mp : attributeBody<MethodParametersAttribute>(a)->parameters()) {
            t << indent << "  ";
            Text n;
            // Index 0 marks a parameter whose name was not recorded.
            if (mp.name_index == 0)
                n << "<no name>";
            else
                appendShown(n, poolString(p.cf, mp.name_index));
            // Thirty columns and a blank bring the flags under their heading; a longer name moves
            // them to the right.
            t.left(n.s, 30);
            t << ' ';
            static constexpr FlagName words[] = {{0x0010, "final"}, {0x1000, "synthetic"}, {0x8000, "mandated"}};
            // Each word leaves a blank behind it, and endLine strips the last one. Flags 0x1010
            // give "final synthetic".
            for (const FlagName& w : words)
                if (mp.access_flags & w.bit)
                    t << w.name << ' ';
            t.endLine();
        }
        return;
    }
    case AttributeKind::Module: printModuleVerbose(p, *attributeBody<ModuleAttribute>(a)); return;
    case AttributeKind::ModulePackages: printModulePackages(p, *attributeBody<ModulePackagesAttribute>(a)); return;
    case AttributeKind::ModuleMainClass: printModuleMainClass(p, *attributeBody<ModuleMainClassAttribute>(a)); return;
    // Kinds without a case of their own go to the annotation printer, which takes the indent as a
    // number of columns.
    default: printAnnotationAttribute(p, a, indent.size()); return;
    }
}

} // namespace

void printClassHead(const Printer& p) {
    Text& t = p.t;
    const ClassFile& cf = p.cf;
    t << "  minor version: " << static_cast<unsigned>(cf.minor_version);
    t.endLine();
    t << "  major version: " << static_cast<unsigned>(cf.major_version);
    t.endLine();
    printFlags(p, "  ", cf.access_flags, CLASS_FLAGS, FlagPlace::Class);
    t << "  this_class: ";
    refWithComment(p, 2, cf.this_class, true);
    t.endLine();
    t << "  super_class: ";
    // Index 0 means no superclass, as in java/lang/Object, so there is no constant to comment on.
    if (cf.super_class != 0)
        refWithComment(p, 2, cf.super_class, true);
    else
        t << "#0";
    t.endLine();
    t << "  interfaces: " << static_cast<unsigned>(cf.interfaces_count) << ", fields: " << static_cast<unsigned>(cf.fields_count)
      << ", methods: " << static_cast<unsigned>(cf.methods_count) << ", attributes: " << static_cast<unsigned>(cf.attributes_count);
    t.endLine();
    t << "Constant pool:";
    t.endLine();
    // Two blanks, the '#' and the digits of the pool's size. A pool of size 100 gives width 6, so
    // entry 5 gets four blanks before "#5" and entry 99 gets three before "#99".
    const std::size_t width = 2 + 1 + digits(cf.constant_pool.size());
    // Index 0 is no constant in the class file format, so the listing starts at 1.
    for (std::size_t i = 1; i < cf.constant_pool.size(); ++i)
        printPoolEntry(p, static_cast<u2>(i), width);
}

void printMemberVerbose(const Printer& p, const MemberInfo& m, bool isMethod) {
    Text& t = p.t;
    t << "    descriptor: ";
    appendShown(t, poolString(p.cf, m.descriptor_index));
    t.endLine();
    if (isMethod)
        printFlags(p, "    ", m.access_flags, METHOD_FLAGS, FlagPlace::Method);
    else
        printFlags(p, "    ", m.access_flags, FIELD_FLAGS, FlagPlace::Field);
    std::span<const RawAttribute> raw;
    // Kept apart from raw because an empty span is also the answer of a failed walk; testing raw
    // alone would repeat the lookup for each null slot.
    bool walked = false;
    // stopped is tested before each attribute, since printing one, the code above all, can make
    // javap give up on the class.
    for (std::size_t i = 0; i < m.attributes.size() && !p.stopped; ++i) {
        if (m.attributes[i] != nullptr) {
            printAttribute(p, *m.attributes[i], &m, "    ");
            continue;
        }
        if (!walked)
            raw = memberAttributeBytes(p, m), walked = true;
        // raw is either empty or as long as the model's list, so i names the same attribute in
        // both. When it is empty, the null slot prints nothing.
        if (i < raw.size())
            printUnknownAttribute(p, "      ", raw[i]);
    }
}

void printCodeHeadVerbose(const Printer& p, const MemberInfo& m, const CodeAttribute& code) {
    p.t << "      stack=" << static_cast<unsigned>(code.max_stack) << ", locals=" << static_cast<unsigned>(code.max_locals)
        << ", args_size=" << argsSize(p.cf, m);
    p.t.endLine();
}

void printCodeAttributes(const Printer& p, const MemberInfo& method, const CodeAttribute& code) {
    Text& t = p.t;
    const bool verbose = p.options.verbose;
    if (!verbose && !p.options.lines)
        return;
    // Holds the list for the whole loop, because codeAttributeBytes walks the code's body anew on
    // each call. It is filled at the first null slot, so a method without one costs no walk.
    std::vector<RawAttribute> raw;
    bool walked = false;
    for (std::size_t i = 0; i < code.attributes.size(); ++i) {
        const AttributeSlot a = code.attributes[i];
        if (a == nullptr && verbose) {
            if (!walked)
                raw = codeAttributeBytes(p, method, code), walked = true;
            if (i < raw.size())
                printUnknownAttribute(p, "        ", raw[i]);
            continue;
        }
        // The null test has to come before a->kind is read. With -l alone, null slots and the
        // tables that only -v shows end here.
        if (a == nullptr || (!verbose && a->kind != AttributeKind::LineNumberTable &&
                             a->kind != AttributeKind::LocalVariableTable))
            continue;
        switch (a->kind) {
        case AttributeKind::LineNumberTable:
            t << "      LineNumberTable:";
            t.endLine();
            for (const LineNumberTableEntry& e : attributeBody<LineNumberTableAttribute>(*a)->line_number_table()) {
                t << "        line " << static_cast<unsigned>(e.line_number) << ": " << static_cast<unsigned>(e.start_pc);
                t.endLine();
            }
            break;
        case AttributeKind::LocalVariableTable:
            t << "      LocalVariableTable:";
            t.endLine();
            t << "        Start  Length  Slot  Name   Signature";
            t.endLine();
            for (const LocalVariableTableEntry& e : attributeBody<LocalVariableTableAttribute>(*a)->local_variable_table())
                printLocalRow(p, e.start_pc, e.length, e.index, e.name_index, e.descriptor_index);
            break;
        case AttributeKind::LocalVariableTypeTable:
            t << "      LocalVariableTypeTable:";
            t.endLine();
            t << "        Start  Length  Slot  Name   Signature";
            t.endLine();
            for (const LocalVariableTypeTableEntry& e :
                 attributeBody<LocalVariableTypeTableAttribute>(*a)->local_variable_type_table())
                printLocalRow(p, e.start_pc, e.length, e.index, e.name_index, e.signature_index);
            break;
        case AttributeKind::StackMapTable: printStackMap(p, *attributeBody<StackMapTableAttribute>(*a)); break;
        // What is left goes to the annotation printer at indent 6, level with the table titles
        // above.
        default: printAnnotationAttribute(p, *a, 6); break;
        }
    }
}

void printClassAttributes(const Printer& p) {
    for (std::size_t i = 0; i < p.cf.attributes.size(); ++i) {
        // Unlike those of members and code, a null slot here goes to printRawAttribute, which
        // knows the module attributes by name before it falls back to hex.
        if (p.cf.attributes[i] != nullptr) {
            printAttribute(p, *p.cf.attributes[i], nullptr, "");
            continue;
        }
        // One the reader passed over: its bytes, found by a walk of the file done once.
        if (const std::vector<RawAttribute>& raw = attributeBytes(p).cls; i < raw.size())
            printRawAttribute(p, raw[i]);
    }
}

} // namespace tessor::javap
