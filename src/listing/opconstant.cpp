// A constant operand of the default listing: "<Kind value>", the kind's word before the
// value as showConstant prints it.
#include <iterator>

#include "base/out.h"
#include "listing/constants.h"
#include "listing/listing.h"
#include "render/constant_text.h"

namespace tessor {

void showOpConstant(const ListingContext& cx, const ConstantView& v) {
    Writer& out = cx.out;
    // The kind word of each tag; null where no constant has that tag.
    static constexpr const char* kinds[] = {
        nullptr,         "\"",           "",          "Int ",           "Float ",
        "Long ",         "Double ",      "Class ",    "String ",        "Field ",
        "Method ",       "InterfaceMethod ", "NameAndType ", nullptr,   nullptr,
        "MethodHandle ", "MethodType ",  "Dynamic ",  "InvokeDynamic ", "Module ",
        "Package "};
    const u1 tag = v.tag;
    character(out, '<');
    if (tag < std::size(kinds) && kinds[tag] != nullptr) {
        text(out, kinds[tag]);
    } else {
        text(out, "Unknown: ");
        decimal(out, tag);
    }
    showConstant(cx, v);
    if (tag == CONSTANT_Utf8)
        character(out, '"');
    character(out, '>');
}

void showOpConstant(const ListingContext& cx, u2 index) { showOpConstant(cx, resolveConstant(cx.cf, index)); }

} // namespace tessor
