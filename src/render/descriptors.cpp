// Descriptor printers. Every scan stops at the end of the descriptor text.
#include "render/descriptors.h"

#include <array>
#include <cstring>

#include "base/out.h"
#include "render/joined.h"
#include "render/names.h"

namespace tessor {

namespace {

void brackets(Writer& out, int count) {
    for (int i = 0; i < count; ++i)
        text(out, "[]");
}

// The letters that begin a field type ("[" aside), as a table: every descriptor printed
// takes this test, which wants no library call.
constexpr std::array<bool, 256> typeLetters = [] {
    std::array<bool, 256> t{};
    for (const char c : std::string_view("BCDFIJLSZ"))
        t[static_cast<u1>(c)] = true;
    return t;
}();

bool isTypeLetter(u1 c) { return typeLetters[c]; }

} // namespace

const u1* showFieldType(Writer& out, bool modern, const u1* p, const u1* end) {
    if (p >= end)
        return end;
    switch (*p) {
    case 'B': text(out, "byte"); break;
    case 'C': text(out, "char"); break;
    case 'D': text(out, "double"); break;
    case 'F': text(out, "float"); break;
    case 'I': text(out, "int"); break;
    case 'J': text(out, "long"); break;
    case 'S': text(out, "short"); break;
    case 'Z': text(out, "boolean"); break;
    case 'L': {
        const u1* name = p + 1;
        const u1* semi = static_cast<const u1*>(std::memchr(name, ';', static_cast<std::size_t>(end - name)));
        const u1* stop = semi != nullptr ? semi : end;
        _showUtf8(out, modern, name, static_cast<u2>(stop - name), 1);
        return semi != nullptr ? semi + 1 : end;
    }
    default: break;
    }
    return p + 1;
}

void showDescriptorNoArgs(Writer& out, bool modern, std::string_view whole) {
    if (whole.data() == nullptr)
        return;
    const u1* text = reinterpret_cast<const u1*>(whole.data());
    const u1* end = text + whole.size();
    const u1* p = text;
    if (p < end && *p == '(') {
        p = static_cast<const u1*>(std::memchr(p, ')', static_cast<std::size_t>(end - p)));
        if (p == nullptr) {
            showText(out, modern, whole, 0);
            return;
        }
        ++p;
    }
    int dims = 0;
    while (p < end && *p == '[') {
        ++dims;
        ++p;
    }
    if (p < end && isTypeLetter(*p)) {
        showFieldType(out, modern, p, end);
        brackets(out, dims);
    } else if (p < end && *p == 'V') {
        tessor::text(out, "void");
    } else {
        showText(out, modern, whole, 0);
    }
}

void showDescriptorNoArgs(Writer& out, bool modern, const ClassFile& cf, u2 index) {
    showDescriptorNoArgs(out, modern, poolString(cf, index));
}

void showDescriptorArgs(Writer& out, bool modern, std::string_view whole) {
    if (whole.empty())
        return;
    const u1* text = reinterpret_cast<const u1*>(whole.data());
    const u1* end = text + whole.size();
    const u1* p = text + 1; // past the "(", unexamined
    Separator comma;
    while (p < end && *p != ')') {
        comma.next(out);
        int dims = 0;
        while (p < end && *p == '[') {
            ++dims;
            ++p;
        }
        p = showFieldType(out, modern, p, end);
        brackets(out, dims);
    }
}

void showDescriptorArgs(Writer& out, bool modern, const ClassFile& cf, u2 index) {
    showDescriptorArgs(out, modern, poolString(cf, index));
}

} // namespace tessor
