// The small pieces that the assembler listing's parts for later class files share: the lines
// of one part with their "\n" and indentation prefixes, the "; lost: " comment that opens a
// loss, its counts, and the quoted texts and names of the constant pool.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/lines.h"
#include "base/out.h"
#include "jasmin/refs.h"
#include "reader/classfile.h"
#include "render/constant_text.h"
#include "view/constant.h"
#include "view/context.h"

namespace tessor {

// The assembler listing's lines: every line begins with begin(), at the one indentation of
// the directives it stands among.
using JasminLines = Lines;

inline void lost_jasmin(const PrinterContext& cx, JasminLines& lines, std::string_view what) {
    lines.begin();
    text(cx.out, "; lost: ");
    text(cx.out, what);
}

inline void showCount_jasmin(const PrinterContext& cx, std::uint64_t n, std::string_view one, std::string_view many) {
    text(cx.out, ", ");
    decimal(cx.out, n);
    character(cx.out, ' ');
    text(cx.out, n == 1 ? one : many);
}

inline std::string_view kindName_jasmin(AttributeKind kind) { return attribute_names[static_cast<std::size_t>(kind)]; }

inline void showQuoted_jasmin(const PrinterContext& cx, u2 textIndex) {
    character(cx.out, '"');
    showConstantUtf8(cx, textIndex, 0);
    character(cx.out, '"');
}

inline void showQuotedClass_jasmin(const PrinterContext& cx, u2 classIndex) {
    character(cx.out, '"');
    if (const ConstantPoolEntry* e = poolEntryOfKind(cx.cf, classIndex, CONSTANT_Class))
        showConstantUtf8(cx, e->index1, 0);
    character(cx.out, '"');
}

inline bool isText_jasmin(const PrinterContext& cx, u2 index) { return poolString(cx.cf, index).data() != nullptr; }

} // namespace tessor
