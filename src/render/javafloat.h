// Floating constants as Java's Float.toString and Double.toString write them (the shortest
// decimal that reads back as the same value), and as the Jasmin assembler reads them back.
#pragma once
#include <cstddef>
#include <string_view>

namespace tessor {

// Room for the longest text: a sign, 17 digits, a point, "E-324" and change.
struct JavaNumberText {
    char text[32];
    std::size_t length;
    std::string_view view() const { return {text, length}; }
};

// Float.toString / Double.toString: "1.0", "3.1415927", "-0.0", "1.0E10", "4.9E-324",
// "NaN", "Infinity", "-Infinity".
JavaNumberText javaFloatText(float v);
JavaNumberText javaDoubleText(double v);

// The same for finite values; infinities and NaN as the assembler's words
// ("+FloatInfinity", "-FloatInfinity", "+FloatNaN", and the Double ones). A NaN's payload
// cannot be written, so every NaN is the one word.
JavaNumberText jasminFloatText(float v);
JavaNumberText jasminDoubleText(double v);

} // namespace tessor
