// Lists printed with a separator between their items, "," unless the list says otherwise.
#pragma once
#include <cstddef>
#include <string_view>

#include "base/out.h"

namespace tessor {

// The separator of a list whose items are printed one at a time, as a walk hands them over:
// next(), called before each item, writes the separator before every item but the first.
struct Separator {
    std::string_view text = ",";
    bool any = false; // an item has been printed

    void next(Writer& out) {
        if (any)
            tessor::text(out, this->text);
        any = true;
    }
};

// count items, each printed by show() (which reads it from where the walk stands), a ","
// between them.
template <typename Show>
void showJoined(Writer& out, std::size_t count, Show show) {
    Separator comma;
    for (std::size_t i = 0; i < count; ++i) {
        comma.next(out);
        show();
    }
}

} // namespace tessor
