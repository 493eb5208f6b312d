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
#include "render/shconst.h"
#include "view/constant.h"

namespace tessor {

// The assembler listing's lines: every line begins with begin(), at the one indentation of
// the directives it stands among.
using JasminLines = Lines;

inline void lost_jasmin(JasminLines& lines, std::string_view what) {
    lines.begin();
    outText("; lost: ");
    outText(what);
}

inline void showCount_jasmin(std::uint64_t n, std::string_view one, std::string_view many) {
    outText(", ");
    outU(n);
    outChar(' ');
    outText(n == 1 ? one : many);
}

inline std::string_view kindName_jasmin(AttributeKind kind) { return attribute_names[static_cast<std::size_t>(kind)]; }

inline void showQuoted_jasmin(const ClassFile& cf, u2 textIndex) {
    outChar('"');
    showConstantUtf8(cf, textIndex, 0);
    outChar('"');
}

inline void showQuotedClass_jasmin(const ClassFile& cf, u2 classIndex) {
    outChar('"');
    if (const ConstantPoolEntry* e = poolEntryOfKind(cf, classIndex, CONSTANT_Class))
        showConstantUtf8(cf, e->index1, 0);
    outChar('"');
}

inline bool isText_jasmin(const ClassFile& cf, u2 index) { return poolString(cf, index).data() != nullptr; }

} // namespace tessor
