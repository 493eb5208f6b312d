// The assembler listing's constant operands. The default listing's forms ("%g" numbers,
// abbreviated class names) would assemble into other constants, so floating numbers and
// classes are written here in forms that read back exactly; the rest as every constant's text.
#include "jasmin/constants.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "base/out.h"
#include "jasmin/refs.h"
#include "render/constant_text.h"
#include "render/javafloat.h"

namespace tessor {

namespace {

// Finite values as Java writes them; the others as the assembler's words of the type.
template <typename T>
JavaNumberText jasminText(T v, std::string_view plusInfinity, std::string_view minusInfinity, std::string_view nan) {
    if (std::isnan(v))
        return numberText(nan);
    if (std::isinf(v))
        return numberText(v > 0 ? plusInfinity : minusInfinity);
    return std::is_same_v<T, float> ? javaFloatText(v) : javaDoubleText(v);
}

struct AssemblerForms {
    static void floating(const PrinterContext& cx, const ConstantView& v) {
        Writer& out = cx.out;
        if (v.tag == CONSTANT_Float)
            text(out, jasminFloatText(std::bit_cast<float>(static_cast<std::uint32_t>(v.value))).view());
        else
            text(out, jasminDoubleText(std::bit_cast<double>(v.value)).view());
    }
    static void classConstant(const PrinterContext& cx, const ConstantView& v) { showClassName_jasmin(cx, v); }
};

} // namespace

JavaNumberText jasminFloatText(float v) { return jasminText(v, "+FloatInfinity", "-FloatInfinity", "+FloatNaN"); }

JavaNumberText jasminDoubleText(double v) { return jasminText(v, "+DoubleInfinity", "-DoubleInfinity", "+DoubleNaN"); }

void showConstant_jasmin(const PrinterContext& cx, const ConstantView& v) { showConstantText<AssemblerForms>(cx, v); }

void showConstant_jasmin(const PrinterContext& cx, u2 index) { showConstant_jasmin(cx, resolveConstant(cx.cf, index)); }

bool lostNaNPayload_jasmin(const ConstantView& v) {
    if (v.tag == CONSTANT_Float) {
        const auto bits = static_cast<std::uint32_t>(v.value);
        return std::isnan(std::bit_cast<float>(bits)) && bits != 0x7FC00000u;
    }
    return v.tag == CONSTANT_Double && std::isnan(std::bit_cast<double>(v.value)) &&
           v.value != 0x7FF8000000000000u;
}

bool lostNaNPayload_jasmin(const PrinterContext& cx, u2 index) {
    return lostNaNPayload_jasmin(resolveConstant(cx.cf, index));
}

void showNaNPayload_jasmin(const PrinterContext& cx, const ConstantView& v) {
    Writer& out = cx.out;
    text(out, "NaN payload 0x");
    for (int shift = v.tag == CONSTANT_Double ? 48 : 16; shift >= 0; shift -= 16)
        hex4(out, static_cast<unsigned>(v.value >> shift) & 0xFFFFu);
}

void showNaNPayload_jasmin(const PrinterContext& cx, u2 index) {
    showNaNPayload_jasmin(cx, resolveConstant(cx.cf, index));
}

} // namespace tessor
