// One printer per kind of constant, reached through showConstant with the constant's values.
#include "render/shconst.h"
#include "render/javafloat.h"

#include <bit>

#include "base/options.h"
#include "base/out.h"
#include "render/descriptors.h"
#include "render/lltoa.h"
#include "render/names.h"

namespace tessor {

namespace {

// A class name: an array class as its type ("int[][]"), any other as its abbreviated name.
void showClassName(std::string_view name) {
    if (!name.empty() && name[0] == '[')
        showDescriptorNoArgs(name);
    else
        showText(name, 1);
}

// The type part of a name-and-type: "(params)" for a method descriptor, then ":" and the
// field or result type.
void showTypeOfDescriptor(std::string_view descriptor) {
    if (!descriptor.empty() && descriptor[0] == '(') {
        outChar('(');
        showDescriptorArgs(descriptor);
        outChar(')');
    }
    outChar(':');
    showDescriptorNoArgs(descriptor);
}

// "name:type" of the name and type the constant leads to; nothing when it leads to none.
void showNameAndType(const ConstantView& v) {
    if (v.nameAndType == 0)
        return;
    showText(shownText(v.name, v.nameShown), 0);
    showTypeOfDescriptor(shownText(v.descriptor, v.descriptorShown));
}

// "Class.name(params):type" of a field, method or interface method reference.
void showMemberRef(const ConstantView& v) {
    showClassName(shownText(v.owner, v.ownerShown));
    outChar('.');
    showNameAndType(v);
}

// The UTF-16 units of a Unicode entry, up to the first zero unit.
void showUnicode(std::string_view bytes) {
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const unsigned c = static_cast<unsigned>(static_cast<u1>(bytes[i]) << 8 | static_cast<u1>(bytes[i + 1]));
        if (c == 0)
            return;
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
            outText("\\x");
            outHex2(c);
        } else {
            outText("\\u");
            outHex4(c);
        }
    }
}

// Floating constants: "%g" in the early format; in today's mode (OPT_MODERN) exactly, as
// Java's Float.toString and Double.toString write them.
void showFloat(std::uint32_t bits) {
    const float v = std::bit_cast<float>(bits);
    if (options & OPT_MODERN)
        outText(javaFloatText(v).view());
    else
        outFloatG(static_cast<double>(v));
}

void showDouble(std::uint64_t bits) {
    const double v = std::bit_cast<double>(bits);
    if (options & OPT_MODERN)
        outText(javaDoubleText(v).view());
    else
        outFloatG(v);
}

void showLong(std::uint64_t bits) {
    char digits[66];
    outText(lltoa(static_cast<std::int64_t>(bits), digits, 10));
}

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

// "REF_kind Class.name(params):type"; the member only when the handle names a member
// reference (the view follows no other kind, so a handle that names a handle cannot loop).
void showMethodHandle(const ConstantView& v) {
    if (v.reference_kind >= 1 && v.reference_kind <= 9)
        outText(referenceKinds[v.reference_kind]);
    else
        outU(v.reference_kind);
    outChar(' ');
    if (v.member != CONSTANT_Empty)
        showMemberRef(v);
}

} // namespace

void showConstant(const ConstantView& v) {
    switch (v.tag) {
    case CONSTANT_Utf8:
    case CONSTANT_Module:
    case CONSTANT_Package: showText(shownText(v.text, v.textShown), 0); break;
    case CONSTANT_Unicode: showUnicode(v.text); break;
    case CONSTANT_Integer: outD(static_cast<std::int32_t>(static_cast<std::uint32_t>(v.value))); break;
    case CONSTANT_Float: showFloat(static_cast<std::uint32_t>(v.value)); break;
    case CONSTANT_Long: showLong(v.value); break;
    case CONSTANT_Double: showDouble(v.value); break;
    case CONSTANT_Class: showClassName(shownText(v.text, v.textShown)); break;
    case CONSTANT_String:
        outChar('"');
        showText(shownText(v.text, v.textShown), 0);
        outChar('"');
        break;
    case CONSTANT_Fieldref:
    case CONSTANT_Methodref:
    case CONSTANT_InterfaceMethodref: showMemberRef(v); break;
    case CONSTANT_NameAndType: showNameAndType(v); break;
    case CONSTANT_MethodHandle: showMethodHandle(v); break;
    case CONSTANT_MethodType: showTypeOfDescriptor(shownText(v.text, v.textShown)); break;
    case CONSTANT_Dynamic:
    case CONSTANT_InvokeDynamic:
        outChar('#');
        outU(v.bootstrap);
        outChar(':');
        showNameAndType(v);
        break;
    case CONSTANT_Empty: break;
    }
}

void showConstant(const ClassFile& cf, u2 index) { showConstant(resolveConstant(cf, index)); }

void showConstantClass(const ClassFile& cf, u2 index) { showConstantOfKind(cf, index, CONSTANT_Class); }
void showConstantLong(const ClassFile& cf, u2 index) { showConstantOfKind(cf, index, CONSTANT_Long); }
void showConstantFloat(const ClassFile& cf, u2 index) { showConstantOfKind(cf, index, CONSTANT_Float); }
void showConstantDouble(const ClassFile& cf, u2 index) { showConstantOfKind(cf, index, CONSTANT_Double); }
void showConstantNameAndType(const ClassFile& cf, u2 index) { showConstantOfKind(cf, index, CONSTANT_NameAndType); }

void showConstantUtf8(const ClassFile& cf, u2 index, u2 abbreviate) { showText(poolString(cf, index), abbreviate); }

void showAttributeSourceFile(const ClassFile& cf, const SourceFileAttribute& a) {
    showConstantUtf8(cf, a.sourcefile_index, 0);
}

} // namespace tessor
