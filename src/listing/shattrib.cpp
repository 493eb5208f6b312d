// The default listing's attribute printers: throws list, and a method's code
// section with its exception, line number and local variable tables.
#include <cstring>

#include "base/options.h"
#include "base/out.h"
#include "listing/listing.h"
#include "render/descriptors.h"
#include "render/joined.h"
#include "render/shconst.h"

namespace tessor {

void showAttributeExceptions(const ClassFile& cf, const ExceptionsAttribute& a) {
    outText("    throws ");
    Separator comma{",\n           "}; // each class after the first on a line of its own
    for (u2 index : a.exception_index_table()) {
        comma.next();
        showConstantClass(cf, index);
    }
}

void showAttributeCode(const ClassFile& cf, const CodeAttribute& a) {
    outText(">> max_stack=");
    outU(a.max_stack);
    outText(", max_locals=");
    outU(a.max_locals);
    outText(" <<\n");
    showCode(cf, a);
    if (a.exception_table_length != 0) {
        outText("\nException table:\n   from   to  target type");
        for (const ExceptionTableEntry& e : a.exception_table()) {
            outText("\n ");
            outU(e.start_pc, 5);
            outChar(' ');
            outU(e.end_pc, 5);
            outChar(' ');
            outU(e.handler_pc, 5);
            if (e.catch_type != 0) {
                outText("   <Class ");
                showConstant(cf, e.catch_type);
                outChar('>');
            } else {
                outText("   any");
            }
        }
    }
    if (!(options & (OPT_LVT | OPT_LNT)))
        return;
    for (const AttributeSlot& slot : a.attributes) {
        if (!slot)
            continue;
        if (options & OPT_LVT && slot->kind == AttributeKind::LocalVariableTable) {
            if (const auto* t = attributeBody<LocalVariableTableAttribute>(*slot)) {
                outChar('\n');
                showAttributeLocalVariableTable(cf, *t);
            }
        } else if (options & OPT_LNT && slot->kind == AttributeKind::LineNumberTable) {
            if (const auto* t = attributeBody<LineNumberTableAttribute>(*slot)) {
                outChar('\n');
                showAttributeLineNumberTable(cf, *t);
            }
        }
    }
}

void showAttributeLineNumberTable(const ClassFile&, const LineNumberTableAttribute& a) {
    outText("Line number table:\n    pc   line");
    for (const LineNumberTableEntry& e : a.line_number_table()) {
        outRow<14>([&](char* d) {
            std::memcpy(d, "\n ", 2);
            column5(d + 2, e.start_pc);
            std::memcpy(d + 7, "  ", 2);
            column5(d + 9, e.line_number);
        });
    }
}

void showLocalVariableColumns(const ClassFile& cf, u2 start_pc, u2 length, u2 index, u2 name_index) {
    outRow<22>([&](char* d) {
        d[0] = ' ';
        column5(d + 1, start_pc);
        std::memcpy(d + 6, "  ", 2);
        column5(d + 8, length);
        std::memcpy(d + 13, "  ", 2);
        column5(d + 15, index);
        std::memcpy(d + 20, "  ", 2);
    });
    showConstantUtf8(cf, name_index, 0);
    outChar(':');
}

void showAttributeLocalVariableTable(const ClassFile& cf, const LocalVariableTableAttribute& a) {
    outText("Local variable table:\n  start length   slot");
    for (const LocalVariableTableEntry& e : a.local_variable_table()) {
        outChar('\n');
        showLocalVariableColumns(cf, e.start_pc, e.length, e.index, e.name_index);
        showDescriptorNoArgs(cf, e.descriptor_index);
    }
}

} // namespace tessor
