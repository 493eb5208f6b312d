// A constant operand of the default listing: "<Kind value>", the kind's word before the
// value as showConstant prints it.
#include <iterator>

#include "base/out.h"
#include "listing/listing.h"
#include "render/shconst.h"

namespace tessor {

void showOpConstant(const ConstantView& v) {
    // The kind word of each tag; null where no constant has that tag.
    static constexpr const char* kinds[] = {
        nullptr,         "\"",           "",          "Int ",           "Float ",
        "Long ",         "Double ",      "Class ",    "String ",        "Field ",
        "Method ",       "InterfaceMethod ", "NameAndType ", nullptr,   nullptr,
        "MethodHandle ", "MethodType ",  "Dynamic ",  "InvokeDynamic ", "Module ",
        "Package "};
    const u1 tag = v.tag;
    outChar('<');
    if (tag < std::size(kinds) && kinds[tag] != nullptr) {
        outText(kinds[tag]);
    } else {
        outText("Unknown: ");
        outU(tag);
    }
    showConstant(v);
    if (tag == CONSTANT_Utf8)
        outChar('"');
    outChar('>');
}

void showOpConstant(const ClassFile& cf, u2 index) { showOpConstant(resolveConstant(cf, index)); }

} // namespace tessor
