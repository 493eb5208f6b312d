// The constant's parts as text, one printer per part.
#include "render/constant_text.h"

#include "base/out.h"
#include "render/descriptors.h"
#include "render/lltoa.h"
#include "render/names.h"

namespace tessor {

// Writes the parts of a resolved constant, the larger forms built from the smaller: a method
// handle goes through the member printer, which writes the class and a dot and then shares the
// name-and-type printer with dynamic constants. Text goes straight to the context's writer, so the
// order of the calls is the order of the output. Values arrive resolved in the view, while
// showConstantUtf8 looks its entry up in the pool by index. The mode's modern flag is handed down
// to the text and descriptor printers and here decides how a control character is written.
void showTextOf(const PrinterContext& cx, const ConstantView& v) {
    showText(cx.out, cx.mode.modern, shownText(v.text, v.textShown), 0);
}

// An array class as its type ("int[][]"), any other as its name (abbreviated in the early
// mode).
void showClassNameText(const PrinterContext& cx, std::string_view name) {
    Writer& out = cx.out;
    if (!name.empty() && name[0] == '[')
        showDescriptorNoArgs(out, cx.mode.modern, name);
    else
        showText(out, cx.mode.modern, name, 1);
}

void showTypeOfDescriptor(const PrinterContext& cx, std::string_view descriptor) {
    Writer& out = cx.out;
    // Only a method's descriptor opens with a parenthesis: "(I)V" becomes "(int):void", while a
    // field's "I" becomes ":int".
    if (!descriptor.empty() && descriptor[0] == '(') {
        character(out, '(');
        showDescriptorArgs(out, cx.mode.modern, descriptor);
        character(out, ')');
    }
    character(out, ':');
    showDescriptorNoArgs(out, cx.mode.modern, descriptor);
}

// Nothing when the constant leads to no name and type.
void showNameAndTypeText(const PrinterContext& cx, const ConstantView& v) {
    if (v.nameAndType == 0)
        return;
    showText(cx.out, cx.mode.modern, shownText(v.name, v.nameShown), 0);
    showTypeOfDescriptor(cx, shownText(v.descriptor, v.descriptorShown));
}

void showMemberText(const PrinterContext& cx, const ConstantView& v) {
    showClassNameText(cx, shownText(v.owner, v.ownerShown));
    character(cx.out, '.');
    // A member without a name and type ends after the dot, as this call then writes nothing.
    showNameAndTypeText(cx, v);
}

// Up to the first zero unit.
void showUnicodeText(const PrinterContext& cx, std::string_view bytes) {
    Writer& out = cx.out;
    // The bound leaves out an odd last byte and also holds for an empty text.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        // High byte first: 0x20 and 0xAC give 0x20AC. The casts to u1 are needed because char may
        // be signed, and 0xAC would then spread its sign over the upper bits.
        const unsigned c = static_cast<unsigned>(static_cast<u1>(bytes[i]) << 8 | static_cast<u1>(bytes[i + 1]));
        if (c == 0)
            return;
        switch (c) {
        case 0x08: text(out, "\\b"); continue;
        case 0x09: text(out, "\\t"); continue;
        case 0x0A: text(out, "\\n"); continue;
        case 0x0C: text(out, "\\f"); continue;
        case 0x0D: text(out, "\\r"); continue;
        case 0x22: text(out, "\\\""); continue;
        case 0x27: text(out, "\\'"); continue;
        case 0x5C: text(out, "\\\\"); continue;
        default: break;
        }
        if (c < 0x20 || c == 0x7F) {
            if (cx.mode.modern) { // a control character cannot reach a terminal
                character(out, '\\');
                octal3(out, c);
            } else {
                character(out, static_cast<char>(c));
            }
        } else if (c < 0x80) {
            character(out, static_cast<char>(c));
        } else if (c <= 0xFF) {
            text(out, "\\x");
            hex2(out, c);
        } else {
            // Units are written one by one, so a character beyond U+FFFF comes out as two escapes,
            // one for each surrogate.
            text(out, "\\u");
            hex4(out, c);
        }
    }
}

void showLongText(const PrinterContext& cx, std::uint64_t bits) {
    char digits[66];
    // The bits are read as signed, so all ones print as -1.
    text(cx.out, lltoa(static_cast<std::int64_t>(bits), digits, 10));
}

void showStringText(const PrinterContext& cx, const ConstantView& v) {
    Writer& out = cx.out;
    character(out, '"');
    showTextOf(cx, v);
    character(out, '"');
}

std::string_view referenceKindName(u1 kind) {
    static constexpr std::string_view names[] = {"",
                                                 "REF_getField",
                                                 "REF_getStatic",
                                                 "REF_putField",
                                                 "REF_putStatic",
                                                 "REF_invokeVirtual",
                                                 "REF_invokeStatic",
                                                 "REF_invokeSpecial",
                                                 "REF_newInvokeSpecial",
                                                 "REF_invokeInterface"};
    // The empty first name lets the kind index the table directly: 6 gives REF_invokeStatic, while
    // 10 is past the end and gives an empty view.
    return kind < std::size(names) ? names[kind] : std::string_view{};
}

// The member only when the handle names a member reference (the view follows no other kind,
// so a handle that names a handle cannot loop).
void showMethodHandleText(const PrinterContext& cx, const ConstantView& v) {
    Writer& out = cx.out;
    // Outside 1 to 9 the name would be empty, so the number is written and the kind stays visible.
    if (v.reference_kind >= 1 && v.reference_kind <= 9)
        text(out, referenceKindName(v.reference_kind));
    else
        decimal(out, v.reference_kind);
    character(out, ' ');
    if (v.member != CONSTANT_Empty)
        showMemberText(cx, v);
}

void showDynamicText(const PrinterContext& cx, const ConstantView& v) {
    Writer& out = cx.out;
    character(out, '#');
    decimal(out, v.bootstrap);
    character(out, ':');
    showNameAndTypeText(cx, v);
}

void showConstantUtf8(const PrinterContext& cx, u2 index, u2 abbreviate) {
    showText(cx.out, cx.mode.modern, poolString(cx.cf, index), abbreviate);
}

void showAttributeSourceFile(const PrinterContext& cx, const SourceFileAttribute& a) {
    showConstantUtf8(cx, a.sourcefile_index, 0);
}

} // namespace tessor
