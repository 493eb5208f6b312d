// Descriptor printers. Every scan stops at the end of the descriptor text.
#include "render/descriptors.h"

#include <array>
#include <cstring>

#include "base/out.h"
#include "render/joined.h"
#include "render/names.h"
#include "render/shconst.h"

namespace tessor {

namespace {

void brackets(int count) {
    for (int i = 0; i < count; ++i)
        outText("[]");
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

const u1* showFieldType(const u1* p, const u1* end) {
    if (p >= end)
        return end;
    switch (*p) {
    case 'B': outText("byte"); break;
    case 'C': outText("char"); break;
    case 'D': outText("double"); break;
    case 'F': outText("float"); break;
    case 'I': outText("int"); break;
    case 'J': outText("long"); break;
    case 'S': outText("short"); break;
    case 'Z': outText("boolean"); break;
    case 'L': {
        const u1* name = p + 1;
        const u1* semi = static_cast<const u1*>(std::memchr(name, ';', static_cast<std::size_t>(end - name)));
        const u1* stop = semi != nullptr ? semi : end;
        _showUtf8(name, static_cast<u2>(stop - name), 1);
        return semi != nullptr ? semi + 1 : end;
    }
    default: break;
    }
    return p + 1;
}

void showDescriptorNoArgs(std::string_view whole) {
    if (whole.data() == nullptr)
        return;
    const u1* text = reinterpret_cast<const u1*>(whole.data());
    const u1* end = text + whole.size();
    const u1* p = text;
    if (p < end && *p == '(') {
        p = static_cast<const u1*>(std::memchr(p, ')', static_cast<std::size_t>(end - p)));
        if (p == nullptr) {
            showText(whole, 0);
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
        showFieldType(p, end);
        brackets(dims);
    } else if (p < end && *p == 'V') {
        outText("void");
    } else {
        showText(whole, 0);
    }
}

void showDescriptorNoArgs(const ClassFile& cf, u2 index) { showDescriptorNoArgs(poolString(cf, index)); }

void showDescriptorArgs(std::string_view whole) {
    if (whole.empty())
        return;
    const u1* text = reinterpret_cast<const u1*>(whole.data());
    const u1* end = text + whole.size();
    const u1* p = text + 1; // past the "(", unexamined
    Separator comma;
    while (p < end && *p != ')') {
        comma.next();
        int dims = 0;
        while (p < end && *p == '[') {
            ++dims;
            ++p;
        }
        p = showFieldType(p, end);
        brackets(dims);
    }
}

void showDescriptorArgs(const ClassFile& cf, u2 index) { showDescriptorArgs(poolString(cf, index)); }

} // namespace tessor
