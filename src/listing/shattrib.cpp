// The default listing's attribute printers: throws list, and a method's code
// section with its exception, line number and local variable tables.
#include <cstring>

#include "base/out.h"
#include "listing/constants.h"
#include "listing/listing.h"
#include "listing/notation.h"
#include "render/constant_text.h"
#include "render/descriptors.h"
#include "render/joined.h"

namespace tessor {

// Leaves the last line open, so the caller ends it. The heading is written before the table is
// looked at, so an empty table would still print a bare "throws"; showMethods therefore calls this
// only when number_of_exceptions is not zero.
void showAttributeExceptions(const ListingContext& cx, const ExceptionsAttribute& a) {
    Writer& out = cx.out;
    text(out, "    throws ");
    Separator comma{",\n           "}; // each class after the first on a line of its own
    for (u2 index : a.exception_index_table()) {
        comma.next(out);
        showConstantClass(cx, index);
    }
}

// The heading ends its own line, but every part after it starts with a line feed and leaves its
// last line open. showMethods counts on that: it hands later sections an open line whenever a
// method has code.
void showAttributeCode(const ListingContext& cx, const CodeAttribute& a) {
    Writer& out = cx.out;
    text(out, ">> max_stack=");
    decimal(out, a.max_stack);
    text(out, ", max_locals=");
    decimal(out, a.max_locals);
    text(out, " <<\n");
    showCode(cx, a);
    if (a.exception_table_length != 0) {
        text(out, "\nException table:\n   from   to  target type");
        for (const ExceptionTableEntry& e : a.exception_table()) {
            text(out, "\n ");
            decimal(out, e.start_pc, 5);
            character(out, ' ');
            decimal(out, e.end_pc, 5);
            character(out, ' ');
            decimal(out, e.handler_pc, 5);
            // Index 0 names no constant: such an entry catches everything, as the handler of a
            // finally block does, so a word stands in for the class.
            if (e.catch_type != 0) {
                text(out, "   <Class ");
                showConstant(cx, e.catch_type);
                character(out, '>');
            } else {
                text(out, "   any");
            }
        }
    }
    if (!(cx.mode.localVariables || cx.mode.lineNumbers))
        return;
    // The tables print in the order the attributes are stored, and a Code attribute with several
    // tables of one kind prints each of them.
    for (const AttributeSlot& slot : a.attributes) {
        if (!slot)
            continue;
        if (cx.mode.localVariables && slot->kind == AttributeKind::LocalVariableTable) {
            if (const auto* t = attributeBody<LocalVariableTableAttribute>(*slot)) {
                character(out, '\n');
                showAttributeLocalVariableTable(cx, *t);
            }
        } else if (cx.mode.lineNumbers && slot->kind == AttributeKind::LineNumberTable) {
            if (const auto* t = attributeBody<LineNumberTableAttribute>(*slot)) {
                character(out, '\n');
                showAttributeLineNumberTable(cx, *t);
            }
        }
    }
}

void showAttributeLineNumberTable(const ListingContext& cx, const LineNumberTableAttribute& a) {
    Writer& out = cx.out;
    text(out, "Line number table:\n    pc   line");
    for (const LineNumberTableEntry& e : a.line_number_table()) {
        // The pieces fill the row exactly: 2 + 5 + 2 + 5 = 14. A change to one column's width has
        // to change the template argument and the offsets of the columns after it.
        row<14>(out, [&](char* d) {
            std::memcpy(d, "\n ", 2);
            column5(d + 2, e.start_pc);
            std::memcpy(d + 7, "  ", 2);
            column5(d + 9, e.line_number);
        });
    }
}

// Shared with showLocalVariableTypeTable. It writes no line feed and stops after the colon,
// because the callers begin their lines differently and one adds a decoded type, the other a raw
// signature. The row is 1 + 5 + 2 + 5 + 2 + 5 + 2 = 22 characters.
void showLocalVariableColumns(const ListingContext& cx, u2 start_pc, u2 length, u2 index, u2 name_index) {
    Writer& out = cx.out;
    row<22>(out, [&](char* d) {
        d[0] = ' ';
        column5(d + 1, start_pc);
        std::memcpy(d + 6, "  ", 2);
        column5(d + 8, length);
        std::memcpy(d + 13, "  ", 2);
        column5(d + 15, index);
        std::memcpy(d + 20, "  ", 2);
    });
    showConstantUtf8(cx, name_index, 0);
    character(out, ':');
}

void showAttributeLocalVariableTable(const ListingContext& cx, const LocalVariableTableAttribute& a) {
    Writer& out = cx.out;
    text(out, "Local variable table:\n  start length   slot");
    for (const LocalVariableTableEntry& e : a.local_variable_table()) {
        character(out, '\n');
        showLocalVariableColumns(cx, e.start_pc, e.length, e.index, e.name_index);
        showDescriptorNoArgs(out, cx.mode.modern, cx.cf, e.descriptor_index);
    }
}

} // namespace tessor
