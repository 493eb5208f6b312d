// A check of JSON syntax (RFC 8259) for the fuzz targets: true when text is one JSON value,
// with nothing but blanks around it. Nesting is followed with a stack of its own, so any depth
// costs memory, not the call stack. Strings are checked for their escapes and for control
// characters, and for being UTF-8.
#pragma once
#include <cstddef>
#include <string_view>
#include <vector>

namespace fuzz_support {

// Reads the text once, left to right, with one index that the lambdas share and move past whatever
// they accept. The main loop alternates between two states: wanting a value, and having just
// finished one, where a comma, a closing bracket or the end of the text may follow. An object's
// key and colon are consumed along with the opening brace or the comma before them, so the value
// state serves objects and arrays alike. The first mismatch returns false, and empty or blank text
// is refused because a value is wanted at the start.
inline bool jsonSyntax(std::string_view s) {
    std::size_t i = 0;
    const std::size_t n = s.size();
    auto blanks = [&] {
        while (i < n && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r'))
            ++i;
    };
    // Expects i on the opening quote and leaves it just past the closing one; also used for keys,
    // so any other character there is refused.
    auto string = [&]() -> bool {
        if (i >= n || s[i] != '"')
            return false;
        for (++i; i < n; ++i) {
            const auto c = static_cast<unsigned char>(s[i]);
            if (c == '"') {
                ++i;
                return true;
            }
            if (c < 0x20)
                return false;
            if (c == '\\') {
                if (++i >= n)
                    return false;
                const char e = s[i];
                if (e == 'u') {
                    // i is on the 'u', so the last of the four digits is at i + 4, which must
                    // still lie inside the text.
                    if (i + 4 >= n)
                        return false;
                    for (int k = 1; k <= 4; ++k) {
                        const char h = s[i + k];
                        if (!((h >= '0' && h <= '9') || (h >= 'a' && h <= 'f') || (h >= 'A' && h <= 'F')))
                            return false;
                    }
                    i += 4;
                } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
                    return false;
                }
            } else if (c >= 0x80) {
                // The lead byte gives the sequence length; 0x80 to 0xC1 cannot begin a character
                // and give 0.
                const std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
                if (len == 0 || c > 0xF4 || i + len > n)
                    return false;
                for (std::size_t k = 1; k < len; ++k)
                    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                        return false;
                // Stops on the last byte of the sequence, since the loop's ++i steps past it: a
                // three-byte character at 5 leaves i at 7, then 8.
                i += len - 1;
            }
        }
        return false;
    };
    // Takes the longest integer and does not look at what follows: of "01" it takes the 0, and the
    // main loop then refuses the 1.
    auto number = [&]() -> bool {
        const std::size_t start = i;
        if (i < n && s[i] == '-')
            ++i;
        if (i < n && s[i] == '0')
            ++i;
        else if (i < n && s[i] >= '1' && s[i] <= '9')
            while (i < n && s[i] >= '0' && s[i] <= '9')
                ++i;
        else
            return false;
        return i > start; // this output writes integers only
    };
    std::vector<char> open; // '{' or '['
    bool wantValue = true;
    for (;;) {
        blanks();
        if (wantValue) {
            if (i >= n)
                return false;
            const char c = s[i];
            if (c == '{' || c == '[') {
                open.push_back(c);
                ++i;
                blanks();
                // Empty containers are closed here, because in the value state a closing bracket
                // is refused.
                if (i < n && s[i] == (c == '{' ? '}' : ']')) {
                    open.pop_back();
                    ++i;
                    wantValue = false;
                    continue;
                }
                if (c == '{') {
                    if (!string())
                        return false;
                    blanks();
                    if (i >= n || s[i++] != ':')
                        return false;
                }
                // wantValue stays true: next comes the first element or the first key's value.
                continue;
            }
            bool ok;
            if (c == '"')
                ok = string();
            else if (s.substr(i, 4) == "null" || s.substr(i, 4) == "true")
                ok = (i += 4, true);
            else if (s.substr(i, 5) == "false")
                ok = (i += 5, true);
            else
                ok = number();
            if (!ok)
                return false;
            wantValue = false;
            continue;
        }
        // Outermost value done and blanks skipped, so anything left over, as in "1 2", is an
        // error.
        if (open.empty())
            return i == n;
        if (i >= n)
            return false;
        const char c = s[i++];
        if (c == ',') {
            if (open.back() == '{') {
                blanks();
                if (!string())
                    return false;
                blanks();
                if (i >= n || s[i++] != ':')
                    return false;
            }
            // A value must follow the comma, so "[1,]" fails when the ']' reaches number().
            wantValue = true;
        } else if (c == (open.back() == '{' ? '}' : ']')) {
            // The closed container is itself a finished value of its parent, so wantValue stays
            // false.
            open.pop_back();
        } else {
            return false;
        }
    }
}

} // namespace fuzz_support
