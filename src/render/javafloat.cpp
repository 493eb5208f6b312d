// Java's Float.toString / Double.toString from the standard library's shortest round-trip
// digits. Java picks, among the shortest decimals that read back as the value, the one
// closest to it; when a single digit would do it looks at two-digit decimals too (so
// Double.MIN_VALUE is 4.9E-324, not 5.0E-324). Plain notation for 10^-3 <= |d| < 10^7,
// otherwise d.dddE<n>, and always at least one digit after the point.
#include "render/javafloat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <system_error>

namespace tessor {

namespace {

// A positive decimal digits × 10^(exponent - digits.size() + 1): the first digit is the
// units digit when exponent is 0. No trailing zeros in digits.
struct Decimal {
    std::string digits;
    int exponent = 0;
};

// Parses to_chars' scientific form "d[.ddd]e±nn".
Decimal parseScientific(const char* p, const char* end) {
    Decimal d;
    for (; p != end && *p != 'e'; ++p)
        if (*p != '.')
            d.digits.push_back(*p);
    if (p != end) {
        ++p;
        if (*p == '+')
            ++p;
        std::from_chars(p, end, d.exponent);
    }
    while (d.digits.size() > 1 && d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

// The decimal Java writes for a finite positive value.
template <typename T>
Decimal shortestDecimal(T v) {
    char buf[64];
    const auto shortest = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    Decimal d = parseScientific(buf, shortest.ptr);
    if (d.digits.size() != 1)
        return d;
    // One digit reads back: Java takes the closest decimal of one or two digits, which is
    // the value rounded to two digits. That one reads back as well: it lies no further from
    // the value than the one-digit decimal, and the values that round to a float lie
    // symmetrically around it except at powers of two, none of which has a nearer two-digit
    // decimal on its short side (checked over every power of two of both types).
    const auto two = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 1);
    return parseScientific(buf, two.ptr);
}

template <typename T>
JavaNumberText javaText(T v) {
    std::string s;
    if (std::isnan(v)) {
        s = "NaN";
    } else if (std::isinf(v)) {
        s = v > 0 ? "Infinity" : "-Infinity";
    } else {
        if (std::signbit(v))
            s.push_back('-');
        if (v == 0) {
            s += "0.0";
        } else {
            const Decimal d = shortestDecimal(std::fabs(v));
            const int n = static_cast<int>(d.digits.size());
            if (d.exponent >= -3 && d.exponent < 7) {
                if (d.exponent >= 0) {
                    const int whole = d.exponent + 1;
                    s.append(d.digits, 0, static_cast<std::size_t>(std::min(n, whole)));
                    if (n < whole)
                        s.append(static_cast<std::size_t>(whole - n), '0');
                    s.push_back('.');
                    if (n > whole)
                        s.append(d.digits, static_cast<std::size_t>(whole));
                    else
                        s.push_back('0');
                } else {
                    s += "0.";
                    s.append(static_cast<std::size_t>(-d.exponent - 1), '0');
                    s += d.digits;
                }
            } else {
                s.push_back(d.digits[0]);
                s.push_back('.');
                if (n > 1)
                    s.append(d.digits, 1);
                else
                    s.push_back('0');
                s.push_back('E');
                s += std::to_string(d.exponent);
            }
        }
    }
    return numberText(s);
}

} // namespace

JavaNumberText numberText(std::string_view w) {
    JavaNumberText r{};
    r.length = w.size();
    std::memcpy(r.text, w.data(), w.size());
    return r;
}

JavaNumberText javaFloatText(float v) { return javaText(v); }
JavaNumberText javaDoubleText(double v) { return javaText(v); }

} // namespace tessor
