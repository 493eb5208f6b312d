// One printer per kind of constant, reached through showConstant.
#include "render/shconst.h"
#include "render/javafloat.h"

#include <bit>
#include <cstring>

#include "base/options.h"
#include "base/out.h"
#include "render/descriptors.h"
#include "render/lltoa.h"
#include "render/names.h"

namespace tessor {

namespace {

// "Class.name(params):type" of a field, method or interface method reference of kind tag.
void showRefOfKind(const ClassFile& cf, u2 index, u1 tag) {
    // A null entry ends the printer before the dot, so a failed lookup leaves no output.
    const ConstantPoolEntry* e = poolEntryOfKind(cf, index, tag);
    if (e == nullptr)
        return;
    // Each half does its own lookup. If one of them fails, it prints nothing, but the dot and the
    // other half still appear.
    showConstantClass(cf, e->index1);
    outChar('.');
    showConstantNameAndType(cf, e->index2);
}

// The type part of a name-and-type: "(params)" for a method descriptor, then ":" and the
// field or result type.
void showTypeOfDescriptor(const ClassFile& cf, u2 descriptor) {
    std::string_view text = poolString(cf, descriptor);
    // Both descriptor printers get the same text: "(I[J)V" gives "(int,long[])" here and ":void"
    // below, where showDescriptorNoArgs skips the parentheses itself. A field descriptor "I" gives
    // just ":int".
    if (!text.empty() && text[0] == '(') {
        outChar('(');
        showDescriptorArgs(cf, descriptor);
        outChar(')');
    }
    outChar(':');
    showDescriptorNoArgs(cf, descriptor);
}

// Indexed directly by reference_kind. The empty first entry keeps kinds 1 to 9 at their own
// positions, and showConstantMethodHandle checks that range before it indexes.
constexpr std::string_view referenceKinds[] = {"",
                                               "REF_getField",
                                               "REF_getStatic",
                                               "REF_putField",
                                               "REF_putStatic",
                                               "REF_invokeVirtual",
                                               "REF_invokeStatic",
                                               "REF_invokeSpecial",
                                               "REF_newInvokeSpecial",
                                               "REF_invokeInterface"};

} // namespace

// Picks the printer by tag and passes on the index, not the entry: the printers look the entry up
// again because they are also called directly, as showRefOfKind does with showConstantClass.
void showConstant(const ClassFile& cf, u2 index) {
    const ConstantPoolEntry* e = poolEntry(cf, index);
    if (e == nullptr)
        return;
    switch (e->tag) {
    case CONSTANT_Utf8: showConstantUtf8(cf, index, 0); break;
    case CONSTANT_Unicode: showConstantUnicode(cf, index); break;
    case CONSTANT_Integer: showConstantInteger(cf, index); break;
    case CONSTANT_Float: showConstantFloat(cf, index); break;
    case CONSTANT_Long: showConstantLong(cf, index); break;
    case CONSTANT_Double: showConstantDouble(cf, index); break;
    case CONSTANT_Class: showConstantClass(cf, index); break;
    case CONSTANT_String: showConstantString(cf, index); break;
    case CONSTANT_Fieldref: showConstantFieldref(cf, index); break;
    case CONSTANT_Methodref: showConstantMethodref(cf, index); break;
    case CONSTANT_InterfaceMethodref: showConstantInterfaceMethodref(cf, index); break;
    case CONSTANT_NameAndType: showConstantNameAndType(cf, index); break;
    case CONSTANT_MethodHandle: showConstantMethodHandle(cf, index); break;
    case CONSTANT_MethodType: showConstantMethodType(cf, index); break;
    case CONSTANT_Dynamic:
    case CONSTANT_InvokeDynamic: showConstantDynamic(cf, index); break;
    // These entries hold the index of their name in index1. It is printed unabbreviated, unlike a
    // class name.
    case CONSTANT_Module:
    case CONSTANT_Package: showConstantUtf8(cf, e->index1, 0); break;
    case CONSTANT_Empty: break;
    }
}

void showAttributeSourceFile(const ClassFile& cf, const SourceFileAttribute& a) {
    showConstantUtf8(cf, a.sourcefile_index, 0);
}

void showConstantUtf8(const ClassFile& cf, u2 index, u2 abbreviate) {
    std::string_view text = poolString(cf, index);
    // Null data means there is no text to print, while an empty text passes this test and simply
    // prints nothing.
    if (text.data() != nullptr)
        _showUtf8(reinterpret_cast<const u1*>(text.data()), static_cast<u2>(text.size()), abbreviate);
}

void showConstantClass(const ClassFile& cf, u2 index) {
    const ConstantPoolEntry* e = poolEntryOfKind(cf, index, CONSTANT_Class);
    if (e == nullptr)
        return;
    std::string_view name = poolString(cf, e->index1);
    if (name.data() == nullptr)
        return;
    // An array class has a descriptor as its name, so "[Ljava/lang/String;" must go through the
    // descriptor printer to become String[]. The plain name "java/lang/String" has no "L" or ";"
    // and is printed as a text, abbreviated to String.
    if (!name.empty() && name[0] == '[')
        showDescriptorNoArgs(cf, e->index1);
    else
        showConstantUtf8(cf, e->index1, 1);
}

void showConstantUnicode(const ClassFile& cf, u2 index) {
    const ConstantPoolEntry* e = poolEntryOfKind(cf, index, CONSTANT_Unicode);
    if (e == nullptr)
        return;
    // Testing i + 1 leaves out an odd last byte: with length 5 the pairs at 0 and 2 are read and
    // the byte at 4 is not. A length of 0 reads nothing.
    for (std::size_t i = 0; i + 1 < e->length; i += 2) {
        // The high byte comes first: 0x20 0xAC is 0x20AC.
        const unsigned c = static_cast<unsigned>(e->bytes[i] << 8 | e->bytes[i + 1]);
        // A zero character ends the output, even if more pairs follow.
        if (c == 0)
            return;
        // Inside this switch, continue moves the for loop to its next pair, so an escaped
        // character never reaches the range tests below.
        switch (c) {
        case 0x08: outText("\\b"); continue;
        case 0x09: outText("\\t"); continue;
        case 0x0A: outText("\\n"); continue;
        case 0x0C: outText("\\f"); continue;
        case 0x0D: outText("\\r"); continue;
        case 0x22: outText("\\\""); continue;
        case 0x27: outText("\\'"); continue;
        case 0x5C: outText("\\\\"); continue;
        default: break;
        }
        if (c < 0x20 || c == 0x7F) {
            if (options & OPT_MODERN) { // a control character cannot reach a terminal
                outChar('\\');
                outOctal3(c);
            } else {
                outChar(static_cast<char>(c));
            }
        } else if (c < 0x80) {
            outChar(static_cast<char>(c));
        } else if (c <= 0xFF) {
            // This differs from _showUtf8, which writes the same range in octal: 0xE9 is "\xE9"
            // here and "\351" there.
            outText("\\x");
            outHex2(c);
        } else {
            outText("\\u");
            outHex4(c);
        }
    }
}

void showConstantInteger(const ClassFile& cf, u2 index) {
    // Only the low 32 bits count, and they are read as signed: 0xFFFFFFFF prints as -1.
    if (const ConstantPoolEntry* e = poolEntryOfKind(cf, index, CONSTANT_Integer))
        outD(static_cast<std::int32_t>(static_cast<std::uint32_t>(e->value)));
}

// Floating constants: "%g" in the early format; in today's mode (OPT_MODERN) exactly, as
// Java's Float.toString and Double.toString write them.
void showConstantFloat(const ClassFile& cf, u2 index) {
    const ConstantPoolEntry* e = poolEntryOfKind(cf, index, CONSTANT_Float);
    if (e == nullptr)
        return;
    // The stored value is a bit pattern, not a number to convert: 0x3F800000 is 1.0, printed as
    // "1.0" in today's mode and as "1" by "%g".
    const float v = std::bit_cast<float>(static_cast<std::uint32_t>(e->value));
    if (options & OPT_MODERN)
        outText(javaFloatText(v).view());
    else
        outFloatG(static_cast<double>(v));
}

void showConstantLong(const ClassFile& cf, u2 index) {
    const ConstantPoolEntry* e = poolEntryOfKind(cf, index, CONSTANT_Long);
    if (e == nullptr)
        return;
    // The size follows lltoa's stated minimum for a buffer. Radix 10 itself needs at most 21
    // bytes: a sign, 19 digits and the closing zero.
    char digits[66];
    // lltoa returns null only for a radix outside 2 to 36, so with 10 there is always a text to
    // print.
    outText(lltoa(static_cast<std::int64_t>(e->value), digits, 10));
}

void showConstantDouble(const ClassFile& cf, u2 index) {
    const ConstantPoolEntry* e = poolEntryOfKind(cf, index, CONSTANT_Double);
    if (e == nullptr)
        return;
    // The pattern fills all 64 bits of value, so no narrowing comes first as it does for a float.
    const double v = std::bit_cast<double>(e->value);
    if (options & OPT_MODERN)
        outText(javaDoubleText(v).view());
    else
        outFloatG(v);
}

void showConstantString(const ClassFile& cf, u2 index) {
    const ConstantPoolEntry* e = poolEntryOfKind(cf, index, CONSTANT_String);
    if (e == nullptr)
        return;
    // The quotes are written even if the text lookup gives nothing, which then shows as "". A
    // quote inside the text comes out as \", so it cannot be taken for the closing one.
    outChar('"');
    showConstantUtf8(cf, e->index1, 0);
    outChar('"');
}

void showConstantFieldref(const ClassFile& cf, u2 index) { showRefOfKind(cf, index, CONSTANT_Fieldref); }
void showConstantMethodref(const ClassFile& cf, u2 index) { showRefOfKind(cf, index, CONSTANT_Methodref); }
void showConstantInterfaceMethodref(const ClassFile& cf, u2 index) { showRefOfKind(cf, index, CONSTANT_InterfaceMethodref); }

void showConstantNameAndType(const ClassFile& cf, u2 index) {
    const ConstantPoolEntry* e = poolEntryOfKind(cf, index, CONSTANT_NameAndType);
    if (e == nullptr)
        return;
    // The member name is printed unabbreviated and the type follows with no blank: "main" with
    // "([Ljava/lang/String;)V" gives main(String[]):void.
    showConstantUtf8(cf, e->index1, 0);
    showTypeOfDescriptor(cf, e->index2);
}

void showConstantMethodHandle(const ClassFile& cf, u2 index) {
    const ConstantPoolEntry* e = poolEntryOfKind(cf, index, CONSTANT_MethodHandle);
    if (e == nullptr)
        return;
    // The kind comes from the file and may be any value, so one outside the table is printed as a
    // number instead of being used as an index.
    if (e->reference_kind >= 1 && e->reference_kind <= 9)
        outText(referenceKinds[e->reference_kind]);
    else
        outU(e->reference_kind);
    outChar(' ');
    // Only a member reference is followed: a handle that names another handle (or itself)
    // would otherwise lead the printer round in a loop.
    if (poolMemberRef(cf, e->index1) != nullptr)
        showConstant(cf, e->index1);
}

void showConstantMethodType(const ClassFile& cf, u2 index) {
    // index1 is the descriptor itself, with no name before it: "()I" prints as "():int".
    if (const ConstantPoolEntry* e = poolEntryOfKind(cf, index, CONSTANT_MethodType))
        showTypeOfDescriptor(cf, e->index1);
}

void showConstantDynamic(const ClassFile& cf, u2 index) {
    // Two tags are accepted here, so the entry is fetched without a kind and both tags are tested
    // by hand.
    const ConstantPoolEntry* e = poolEntry(cf, index);
    if (e == nullptr || (e->tag != CONSTANT_Dynamic && e->tag != CONSTANT_InvokeDynamic))
        return;
    outChar('#');
    // index1 is printed as a plain number and not followed, because it counts bootstrap methods,
    // not pool entries. With index1 3, name "run" and descriptor "()V" the result is
    // #3:run():void.
    outU(e->index1);
    outChar(':');
    showConstantNameAndType(cf, e->index2);
}

} // namespace tessor
