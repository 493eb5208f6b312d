// One printer per kind of constant, reached through showConstant.
#include "render/shconst.h"

#include <bit>
#include <cstring>

#include "render/descriptors.h"
#include "render/lltoa.h"
#include "render/names.h"
#include "render/out.h"

namespace tessor {

namespace {

// The entry at index when it has the given tag, otherwise null.
const ConstantPoolEntry* entryOfKind(const ClassFile& cf, u2 index, u1 tag) {
    const ConstantPoolEntry* e = poolEntry(cf, index);
    return e != nullptr && e->tag == tag ? e : nullptr;
}

void showMemberRef(const ClassFile& cf, u2 index, u1 tag) {
    const ConstantPoolEntry* e = entryOfKind(cf, index, tag);
    if (e == nullptr)
        return;
    showConstantClass(cf, e->index1);
    outChar('.');
    showConstantNameAndType(cf, e->index2);
}

} // namespace

void showConstant(const ClassFile& cf, u2 index) {
    const ConstantPoolEntry* e = poolEntry(cf, index);
    if (e == nullptr)
        return;
    switch (e->tag) {
    case 1: showConstantUtf8(cf, index, 0); break;
    case 2: showConstantUnicode(cf, index); break;
    case 3: showConstantInteger(cf, index); break;
    case 4: showConstantFloat(cf, index); break;
    case 5: showConstantLong(cf, index); break;
    case 6: showConstantDouble(cf, index); break;
    case 7: showConstantClass(cf, index); break;
    case 8: showConstantString(cf, index); break;
    case 9: showConstantFieldref(cf, index); break;
    case 10: showConstantMethodref(cf, index); break;
    case 11: showConstantInterfaceMethodref(cf, index); break;
    case 12: showConstantNameAndType(cf, index); break;
    default: break;
    }
}

void showConstantUtf8(const ClassFile& cf, u2 index, u2 abbreviate) {
    std::string_view text = poolString(cf, index);
    if (text.data() != nullptr)
        _showUtf8(reinterpret_cast<const u1*>(text.data()), static_cast<u2>(text.size()), abbreviate);
}

void showConstantClass(const ClassFile& cf, u2 index) {
    const ConstantPoolEntry* e = entryOfKind(cf, index, 7);
    if (e == nullptr)
        return;
    std::string_view name = poolString(cf, e->index1);
    if (name.data() == nullptr)
        return;
    if (!name.empty() && name[0] == '[')
        showDescriptorNoArgs(cf, e->index1);
    else
        showConstantUtf8(cf, e->index1, 1);
}

void showConstantUnicode(const ClassFile& cf, u2 index) {
    const ConstantPoolEntry* e = entryOfKind(cf, index, 2);
    if (e == nullptr)
        return;
    for (std::size_t i = 0; i + 1 < e->length; i += 2) {
        const unsigned c = static_cast<unsigned>(e->bytes[i] << 8 | e->bytes[i + 1]);
        if (c == 0)
            return;
        switch (c) {
        case 0x08: outText("\\b"); continue;
        case 0x09: outText("\\t"); continue;
        case 0x0A: outText("\\n"); continue;
        case 0x0C: outText("\\f"); continue;
        case 0x0D: outText("\\r"); continue;
        case 0x22: outText("\\\""); continue;
        case 0x27: outText("\\'"); continue;
        case 0x5C: outText("\\\\"); continue;
        default: break;
        }
        if (c < 0x80) {
            outChar(static_cast<char>(c));
        } else if (c <= 0xFF) {
            outText("\\x");
            hex2(out, c);
        } else {
            outText("\\u");
            hex4(out, c);
        }
    }
}

void showConstantInteger(const ClassFile& cf, u2 index) {
    if (const ConstantPoolEntry* e = entryOfKind(cf, index, 3))
        outD(static_cast<std::int32_t>(static_cast<std::uint32_t>(e->value)));
}

void showConstantFloat(const ClassFile& cf, u2 index) {
    if (const ConstantPoolEntry* e = entryOfKind(cf, index, 4))
        floatG(out, static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(e->value))));
}

void showConstantLong(const ClassFile& cf, u2 index) {
    const ConstantPoolEntry* e = entryOfKind(cf, index, 5);
    if (e == nullptr)
        return;
    char digits[66];
    outText(lltoa(static_cast<std::int64_t>(e->value), digits, 10));
}

void showConstantDouble(const ClassFile& cf, u2 index) {
    if (const ConstantPoolEntry* e = entryOfKind(cf, index, 6))
        floatG(out, std::bit_cast<double>(e->value));
}

void showConstantString(const ClassFile& cf, u2 index) {
    const ConstantPoolEntry* e = entryOfKind(cf, index, 8);
    if (e == nullptr)
        return;
    outChar('"');
    showConstantUtf8(cf, e->index1, 0);
    outChar('"');
}

void showConstantFieldref(const ClassFile& cf, u2 index) { showMemberRef(cf, index, 9); }
void showConstantMethodref(const ClassFile& cf, u2 index) { showMemberRef(cf, index, 10); }
void showConstantInterfaceMethodref(const ClassFile& cf, u2 index) { showMemberRef(cf, index, 11); }

void showConstantNameAndType(const ClassFile& cf, u2 index) {
    const ConstantPoolEntry* e = entryOfKind(cf, index, 12);
    if (e == nullptr)
        return;
    showConstantUtf8(cf, e->index1, 0);
    std::string_view descriptor = poolString(cf, e->index2);
    if (!descriptor.empty() && descriptor[0] == '(') {
        outChar('(');
        showDescriptorArgs(cf, e->index2);
        outChar(')');
    }
    outChar(':');
    showDescriptorNoArgs(cf, e->index2);
}

} // namespace tessor
