// The assembler listing's constant operands. The default listing's forms ("%g" numbers,
// abbreviated class names) would assemble into other constants, so numbers and classes
// are written here in forms that read back exactly; the rest goes to showConstant.
#include "jasmin/constants.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "base/out.h"
#include "jasmin/refs.h"
#include "render/javafloat.h"
#include "render/shconst.h"

namespace tessor {

void showConstant_jasmin(const PrinterContext& cx, const ConstantView& v) {
    // Floating constants and class names have the assembler's own forms; every other
    // constant is written as the default listing writes it.
    if (v.tag == CONSTANT_Float)
        text(cx.out, jasminFloatText(std::bit_cast<float>(static_cast<std::uint32_t>(v.value))).view());
    else if (v.tag == CONSTANT_Double)
        text(cx.out, jasminDoubleText(std::bit_cast<double>(v.value)).view());
    else if (v.tag == CONSTANT_Class)
        showClassName_jasmin(cx, v);
    else
        showConstant(cx, v);
}

void showConstant_jasmin(const PrinterContext& cx, u2 index) { showConstant_jasmin(cx, resolveConstant(cx.cf, index)); }

bool lostNaNPayload_jasmin(const ConstantView& v) {
    if (v.tag == CONSTANT_Float) {
        const auto bits = static_cast<std::uint32_t>(v.value);
        return std::isnan(std::bit_cast<float>(bits)) && bits != 0x7FC00000u;
    }
    return v.tag == CONSTANT_Double && std::isnan(std::bit_cast<double>(v.value)) &&
           v.value != 0x7FF8000000000000u;
}

bool lostNaNPayload_jasmin(const PrinterContext& cx, u2 index) { return lostNaNPayload_jasmin(resolveConstant(cx.cf, index)); }

void showNaNPayload_jasmin(const PrinterContext& cx, const ConstantView& v) {
    text(cx.out, "NaN payload 0x");
    for (int shift = v.tag == CONSTANT_Double ? 48 : 16; shift >= 0; shift -= 16)
        hex4(cx.out, static_cast<unsigned>(v.value >> shift) & 0xFFFFu);
}

void showNaNPayload_jasmin(const PrinterContext& cx, u2 index) { showNaNPayload_jasmin(cx, resolveConstant(cx.cf, index)); }

} // namespace tessor
