// Floating constants as Java's Float.toString and Double.toString write them: the shortest
// decimal that reads back as the same value.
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

// A word of at most the room of the record (a number's other forms).
JavaNumberText numberText(std::string_view word);

} // namespace tessor
