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

void showConstant_jasmin(const ClassFile& cf, u2 index) {
    const ConstantPoolEntry* e = poolEntry(cf, index);
    if (e == nullptr)
        return;
    // Floating constants and class names have the assembler's own forms; every other
    // constant is written as the default listing writes it.
    if (e->tag == CONSTANT_Float)
        outText(jasminFloatText(std::bit_cast<float>(static_cast<std::uint32_t>(e->value))).view());
    else if (e->tag == CONSTANT_Double)
        outText(jasminDoubleText(std::bit_cast<double>(e->value)).view());
    else if (e->tag == CONSTANT_Class)
        showClassName_jasmin(cf, index);
    else
        showConstant(cf, index);
}

bool lostNaNPayload_jasmin(const ClassFile& cf, u2 index) {
    const ConstantPoolEntry* e = poolEntry(cf, index);
    if (e == nullptr)
        return false;
    if (e->tag == CONSTANT_Float) {
        const auto bits = static_cast<std::uint32_t>(e->value);
        return std::isnan(std::bit_cast<float>(bits)) && bits != 0x7FC00000u;
    }
    return e->tag == CONSTANT_Double && std::isnan(std::bit_cast<double>(e->value)) &&
           e->value != 0x7FF8000000000000u;
}

void showNaNPayload_jasmin(const ClassFile& cf, u2 index) {
    const ConstantPoolEntry* e = poolEntry(cf, index);
    outText("NaN payload 0x");
    for (int shift = e->tag == CONSTANT_Double ? 48 : 16; shift >= 0; shift -= 16)
        outHex4(static_cast<unsigned>(e->value >> shift) & 0xFFFFu);
}

} // namespace tessor
