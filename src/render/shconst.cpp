// One printer per kind of constant, reached through showConstant with the constant's values.
#include "render/shconst.h"
#include "render/javafloat.h"

#include <bit>

#include "view/context.h"
#include "base/out.h"
#include "render/descriptors.h"
#include "render/lltoa.h"
#include "render/names.h"

namespace tessor {

namespace {

// A class name: an array class as its type ("int[][]"), any other as its abbreviated name.
void showClassName(const PrinterContext& cx, std::string_view name) {
    if (!name.empty() && name[0] == '[')
        showDescriptorNoArgs(cx.out, cx.mode.modern, name);
    else
        showText(cx.out, cx.mode.modern, name, 1);
}

// The type part of a name-and-type: "(params)" for a method descriptor, then ":" and the
// field or result type.
void showTypeOfDescriptor(const PrinterContext& cx, std::string_view descriptor) {
    if (!descriptor.empty() && descriptor[0] == '(') {
        character(cx.out, '(');
        showDescriptorArgs(cx.out, cx.mode.modern, descriptor);
        character(cx.out, ')');
    }
    character(cx.out, ':');
    showDescriptorNoArgs(cx.out, cx.mode.modern, descriptor);
}

// "name:type" of the name and type the constant leads to; nothing when it leads to none.
void showNameAndType(const PrinterContext& cx, const ConstantView& v) {
    if (v.nameAndType == 0)
        return;
    showText(cx.out, cx.mode.modern, shownText(v.name, v.nameShown), 0);
    showTypeOfDescriptor(cx, shownText(v.descriptor, v.descriptorShown));
}

// "Class.name(params):type" of a field, method or interface method reference.
void showMemberRef(const PrinterContext& cx, const ConstantView& v) {
    showClassName(cx, shownText(v.owner, v.ownerShown));
    character(cx.out, '.');
    showNameAndType(cx, v);
}

// The UTF-16 units of a Unicode entry, up to the first zero unit.
void showUnicode(const PrinterContext& cx, std::string_view bytes) {
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const unsigned c = static_cast<unsigned>(static_cast<u1>(bytes[i]) << 8 | static_cast<u1>(bytes[i + 1]));
        if (c == 0)
            return;
        switch (c) {
        case 0x08: text(cx.out, "\\b"); continue;
        case 0x09: text(cx.out, "\\t"); continue;
        case 0x0A: text(cx.out, "\\n"); continue;
        case 0x0C: text(cx.out, "\\f"); continue;
        case 0x0D: text(cx.out, "\\r"); continue;
        case 0x22: text(cx.out, "\\\""); continue;
        case 0x27: text(cx.out, "\\'"); continue;
        case 0x5C: text(cx.out, "\\\\"); continue;
        default: break;
        }
        if (c < 0x20 || c == 0x7F) {
            if (cx.mode.modern) { // a control character cannot reach a terminal
                character(cx.out, '\\');
                octal3(cx.out, c);
            } else {
                character(cx.out, static_cast<char>(c));
            }
        } else if (c < 0x80) {
            character(cx.out, static_cast<char>(c));
        } else if (c <= 0xFF) {
            text(cx.out, "\\x");
            hex2(cx.out, c);
        } else {
            text(cx.out, "\\u");
            hex4(cx.out, c);
        }
    }
}

// Floating constants: "%g" in the early format; in today's mode (OPT_MODERN) exactly, as
// Java's Float.toString and Double.toString write them.
void showFloat(const PrinterContext& cx, std::uint32_t bits) {
    const float v = std::bit_cast<float>(bits);
    if (cx.mode.modern)
        text(cx.out, javaFloatText(v).view());
    else
        floatG(cx.out, static_cast<double>(v));
}

void showDouble(const PrinterContext& cx, std::uint64_t bits) {
    const double v = std::bit_cast<double>(bits);
    if (cx.mode.modern)
        text(cx.out, javaDoubleText(v).view());
    else
        floatG(cx.out, v);
}

void showLong(const PrinterContext& cx, std::uint64_t bits) {
    char digits[66];
    text(cx.out, lltoa(static_cast<std::int64_t>(bits), digits, 10));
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

// "REF_kind Class.name(params):type"; the member only when the handle names a member
// reference (the view follows no other kind, so a handle that names a handle cannot loop).
void showMethodHandle(const PrinterContext& cx, const ConstantView& v) {
    if (v.reference_kind >= 1 && v.reference_kind <= 9)
        text(cx.out, referenceKinds[v.reference_kind]);
    else
        decimal(cx.out, v.reference_kind);
    character(cx.out, ' ');
    if (v.member != CONSTANT_Empty)
        showMemberRef(cx, v);
}

} // namespace

void showConstant(const PrinterContext& cx, const ConstantView& v) {
    switch (v.tag) {
    case CONSTANT_Utf8:
    case CONSTANT_Module:
    case CONSTANT_Package: showText(cx.out, cx.mode.modern, shownText(v.text, v.textShown), 0); break;
    case CONSTANT_Unicode: showUnicode(cx, v.text); break;
    case CONSTANT_Integer: signedNumber(cx.out, static_cast<std::int32_t>(static_cast<std::uint32_t>(v.value))); break;
    case CONSTANT_Float: showFloat(cx, static_cast<std::uint32_t>(v.value)); break;
    case CONSTANT_Long: showLong(cx, v.value); break;
    case CONSTANT_Double: showDouble(cx, v.value); break;
    case CONSTANT_Class: showClassName(cx, shownText(v.text, v.textShown)); break;
    case CONSTANT_String:
        character(cx.out, '"');
        showText(cx.out, cx.mode.modern, shownText(v.text, v.textShown), 0);
        character(cx.out, '"');
        break;
    case CONSTANT_Fieldref:
    case CONSTANT_Methodref:
    case CONSTANT_InterfaceMethodref: showMemberRef(cx, v); break;
    case CONSTANT_NameAndType: showNameAndType(cx, v); break;
    case CONSTANT_MethodHandle: showMethodHandle(cx, v); break;
    case CONSTANT_MethodType: showTypeOfDescriptor(cx, shownText(v.text, v.textShown)); break;
    case CONSTANT_Dynamic:
    case CONSTANT_InvokeDynamic:
        character(cx.out, '#');
        decimal(cx.out, v.bootstrap);
        character(cx.out, ':');
        showNameAndType(cx, v);
        break;
    case CONSTANT_Empty: break;
    }
}

void showConstant(const PrinterContext& cx, u2 index) { showConstant(cx, resolveConstant(cx.cf, index)); }

void showConstantClass(const PrinterContext& cx, u2 index) { showConstantOfKind(cx, index, CONSTANT_Class); }
void showConstantLong(const PrinterContext& cx, u2 index) { showConstantOfKind(cx, index, CONSTANT_Long); }
void showConstantFloat(const PrinterContext& cx, u2 index) { showConstantOfKind(cx, index, CONSTANT_Float); }
void showConstantDouble(const PrinterContext& cx, u2 index) { showConstantOfKind(cx, index, CONSTANT_Double); }
void showConstantNameAndType(const PrinterContext& cx, u2 index) { showConstantOfKind(cx, index, CONSTANT_NameAndType); }

void showConstantUtf8(const PrinterContext& cx, u2 index, u2 abbreviate) { showText(cx.out, cx.mode.modern, poolString(cx.cf, index), abbreviate); }

void showAttributeSourceFile(const PrinterContext& cx, const SourceFileAttribute& a) {
    showConstantUtf8(cx, a.sourcefile_index, 0);
}

} // namespace tessor
