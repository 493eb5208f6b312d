// Turns stored UTF-8 texts into printable ASCII: escapes for control and quote characters,
// octal or hexadecimal escapes for characters from multi-byte forms.
#include "render/names.h"

#include <cstring>

#include "render/out.h"

namespace tessor {

const char* const packages[9] = {"java/applet/", "java/awt/", "java/image/", "java/peer/", "java/io/",
                                 "java/lang/",   "java/net/", "java/util/",  ""};

void showUtf8(const u1* s, u2 abbreviate) {
    _showUtf8(s, static_cast<u2>(std::strlen(reinterpret_cast<const char*>(s))), abbreviate);
}

void _showUtf8(const u1* s, u2 length, u2 abbreviate) {
    const u1* p = s;
    std::size_t left = length;
    if (abbreviate) {
        for (int i = 0; packages[i][0] != '\0'; ++i) {
            std::size_t n = std::strlen(packages[i]);
            if (left >= n && std::memcmp(p, packages[i], n) == 0) {
                p += n;
                left -= n;
            }
        }
    }
    const u1* end = p + left;
    const u1* run = p; // bytes that print as themselves are written in one piece
    while (p < end) {
        const u1 c = *p;
        const char* escape = nullptr;
        if (c < 0x80) {
            switch (c) {
            case 0x08: escape = "\\b"; break;
            case 0x09: escape = "\\t"; break;
            case 0x0A: escape = "\\n"; break;
            case 0x0C: escape = "\\f"; break;
            case 0x0D: escape = "\\r"; break;
            case 0x22: escape = "\\\""; break;
            case 0x27: escape = "\\'"; break;
            case 0x5C: escape = "\\\\"; break;
            case 0x2F: escape = abbreviate ? "." : nullptr; break;
            default: break;
            }
            if (escape == nullptr) {
                ++p;
                continue;
            }
        }
        text(out, reinterpret_cast<const char*>(run), static_cast<std::size_t>(p - run));
        if (escape != nullptr) {
            text(out, escape);
            ++p;
        } else if ((c & 0xE0) == 0xC0) {
            if (end - p < 2)
                return; // cut short by the end of the text
            unsigned v = (c & 0x1Fu) << 6 | (p[1] & 0x3Fu);
            if (v <= 0xFF) {
                character(out, '\\');
                octal3(out, v);
            } else {
                text(out, "\\u");
                hex4(out, v);
            }
            p += 2;
        } else if ((c & 0xF0) == 0xE0) {
            if (end - p < 3)
                return;
            unsigned v = (c & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
            text(out, "\\u");
            hex4(out, v);
            p += 3;
        } else {
            ++p; // a byte that begins no character
        }
        run = p;
    }
    text(out, reinterpret_cast<const char*>(run), static_cast<std::size_t>(p - run));
}

} // namespace tessor
