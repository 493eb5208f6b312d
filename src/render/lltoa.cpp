// Integer-to-text conversion for Long constants.
#include "render/lltoa.h"

namespace tessor {

// Divides repeatedly to get the digits, lowest first, then copies them out in reverse and ends
// them with a zero byte.
char* lltoa(std::int64_t value, char* buffer, int radix) {
    if (radix < 2 || radix > 36)
        return nullptr;
    std::uint64_t magnitude = static_cast<std::uint64_t>(value);
    char* p = buffer;
    if (radix == 10 && value < 0) {
        *p++ = '-';
        // Unsigned negation also holds for the smallest value, whose magnitude 2^63 has no signed
        // form.
        magnitude = 0 - magnitude;
    }
    char scratch[64];
    int n = 0;
    do {
        unsigned digit = static_cast<unsigned>(magnitude % static_cast<unsigned>(radix));
        scratch[n++] = static_cast<char>(digit < 10 ? '0' + digit : 'a' + digit - 10);
        magnitude /= static_cast<unsigned>(radix);
    } while (magnitude != 0);
    while (n > 0)
        *p++ = scratch[--n];
    *p = '\0';
    return buffer;
}

} // namespace tessor
