// The default listing's forms of the constants it writes its own way.
#include "listing/constants.h"

#include <bit>

#include "base/out.h"
#include "render/constant_text.h"
#include "render/javafloat.h"

namespace tessor {

namespace {

// Writes constants for the default listing, giving showConstantText this struct as the template
// argument that supplies the floating and Class forms. Each entry point ends in the showConstant
// that takes a ConstantView: the overload by index resolves the pool entry first, and the
// functions for one kind go through showConstantOfKind, which compares the tag before anything is
// resolved.
struct ListingForms {
    static void floating(const PrinterContext& cx, const ConstantView& v) {
        Writer& out = cx.out;
        const bool isFloat = v.tag == CONSTANT_Float;
        // A float's bits are the low 32 of v.value, so they are narrowed before the cast. Widening
        // a finite float to double is exact, so the narrowing back for javaFloatText restores the
        // same number.
        const double value = isFloat ? static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(v.value)))
                                     : std::bit_cast<double>(v.value);
        if (!cx.mode.modern)
            floatG(out, value);
        else if (isFloat)
            text(out, javaFloatText(static_cast<float>(value)).view());
        else
            text(out, javaDoubleText(value).view());
    }
    static void classConstant(const PrinterContext& cx, const ConstantView& v) {
        showClassNameText(cx, shownText(v.text, v.textShown));
    }
};

} // namespace

void showConstant(const PrinterContext& cx, const ConstantView& v) { showConstantText<ListingForms>(cx, v); }

void showConstant(const PrinterContext& cx, u2 index) { showConstant(cx, resolveConstant(cx.cf, index)); }

void showConstantClass(const PrinterContext& cx, u2 index) { showConstantOfKind(cx, index, CONSTANT_Class); }
void showConstantLong(const PrinterContext& cx, u2 index) { showConstantOfKind(cx, index, CONSTANT_Long); }
void showConstantFloat(const PrinterContext& cx, u2 index) { showConstantOfKind(cx, index, CONSTANT_Float); }
void showConstantDouble(const PrinterContext& cx, u2 index) { showConstantOfKind(cx, index, CONSTANT_Double); }
void showConstantNameAndType(const PrinterContext& cx, u2 index) {
    showConstantOfKind(cx, index, CONSTANT_NameAndType);
}

} // namespace tessor
