// The default listing's sections of later attributes other than annotations, one printer
// per kind. A section begins with its name and a colon (or holds its one value on that
// line); its entries stand two blanks deeper, an entry's further lines two deeper still.
// Names, types and members are written in the listing's own notation; every pool index
// is looked up through the checked accessors, so a bad one prints nothing.
#include <span>
#include <string_view>
#include <type_traits>

#include "base/out.h"
#include "listing/constants.h"
#include "listing/later.h"
#include "listing/listing.h"
#include "listing/notation.h"
#include "listing/sections.h"
#include "reader/later_records.h"
#include "render/constant_text.h"
#include "render/descriptors.h"
#include "render/flag_words.h"
#include "render/joined.h"
#include "render/names.h"
#include "view/mutf8.h"

namespace tessor {

namespace {

// The first line of a section: its name and a colon, or its name and its one value.
void beginSection(const ListingContext& cx, SectionLines& lines, int indent, std::string_view header) {
    // The line stays open after the header, so a caller can write its single value right behind
    // it.
    lines.newLine(indent);
    text(cx.out, header);
}

// Takes the common base of the two class-list attributes, so NestMembers and PermittedSubclasses
// differ only in the header they pass. An empty list prints the header alone.
void showClassList(const ListingContext& cx, std::string_view header, const ClassListAttribute& t, SectionLines& lines,
                   int indent) {
    lines.newLine(indent);
    text(cx.out, header);
    for (u2 c : t.classes()) {
        lines.newLine(indent + 2);
        showConstantClass(cx, c);
    }
}

// ---------------------------------------------------------------- StackMapTable

void showVerificationType(const ListingContext& cx, const VerificationTypeInfo& v) {
    Writer& out = cx.out;
    // Indexed by the tag itself, so the order is fixed: tag 3 must find "double" and tag 4 "long".
    // The two tags that carry a value are tested before the lookup, and a tag beyond the table
    // prints nothing.
    static constexpr std::string_view words[] = {"top",  "int",  "float", "double",
                                                 "long", "null", "uninitialized_this"};
    if (v.tag == ITEM_Object) {
        showConstantClass(cx, v.value);
    } else if (v.tag == ITEM_Uninitialized) {
        // The value is the code offset of the new instruction that made the object, not a pool
        // index, so it prints as a number.
        text(out, "uninitialized ");
        decimal(out, v.value);
    } else if (v.tag < std::size(words)) {
        text(out, words[v.tag]);
    }
}

// Prints each frame as the decoder hands over its parts: the row's columns and the frame's
// name, then its lists ("locals=[...]", "stack=[...]").
struct FramePrinter {
    const ListingContext& cx;
    SectionLines& lines;
    int indent;
    // Running offset of the latest frame. It carries over from frame to frame, so one printer has
    // to serve a whole table, in order. Its width lets the deltas, each up to 65535, add up
    // without wrapping.
    std::uint64_t pc = 0;
    bool first = true;
    Separator types{}; // between the types of one list

    // Called once per frame, before that frame's lists. Deltas 4, 0 and 9 give the offsets 4, 5
    // and 15: the first is taken as it is, then 4 + 0 + 1 and 5 + 9 + 1.
    void frame(const StackMapFrame& f) {
        Writer& out = cx.out;
        // Each frame after the first stands offset_delta + 1 past the one before.
        pc = first ? f.offset_delta : pc + f.offset_delta + 1;
        first = false;
        lines.newLine(indent);
        character(out, ' ');
        decimal(out, pc, 5);
        text(out, "  ");
        decimal(out, f.frame_type, 5);
        text(out, "  ");
        decimal(out, f.offset_delta, 5);
        text(out, "  ");
        const u1 type = f.frame_type;
        // The tests go up through the type ranges and depend on their order: the next one checks
        // only an upper bound, because the lower types have been taken here. A type in none of the
        // ranges keeps its columns and gets no name.
        if (type <= SAME_FRAME_LAST) {
            text(out, "same");
        } else if (type <= SAME_LOCALS_1_STACK_ITEM_LAST || type == SAME_LOCALS_1_STACK_ITEM_EXTENDED) {
            text(out, type == SAME_LOCALS_1_STACK_ITEM_EXTENDED ? "same_locals_1_stack_item_extended"
                                                                   : "same_locals_1_stack_item");
        } else if (type >= CHOP_FRAME_FIRST && type <= CHOP_FRAME_LAST) {
            text(out, "chop k=");
            // The number of locals removed is the distance to 251, the type just above the chop
            // range: type 250 removes one, type 248 three.
            decimal(out, SAME_FRAME_EXTENDED - type);
        } else if (type == SAME_FRAME_EXTENDED) {
            text(out, "same_frame_extended");
        } else if (type >= APPEND_FRAME_FIRST && type <= APPEND_FRAME_LAST) {
            text(out, "append");
        } else if (type == FULL_FRAME) {
            text(out, "full_frame");
        }
    }
    void list(std::string_view name) {
        Writer& out = cx.out;
        character(out, ' ');
        text(out, name);
        text(out, "=[");
        // Starts a fresh separator for each list. Otherwise the first type of "stack" would get
        // the comma that belongs between the types of "locals".
        types = {};
    }
    void type(const VerificationTypeInfo& v) {
        types.next(cx.out);
        showVerificationType(cx, v);
    }
    void end() { character(cx.out, ']'); }
};

void showStackMapTable(const ListingContext& cx, const StackMapTableAttribute& t, SectionLines& lines, int indent) {
    Writer& out = cx.out;
    lines.newLine(indent);
    text(out, "StackMapTable: number_of_entries = ");
    decimal(out, t.number_of_entries());
    lines.newLine(indent);
    text(out, "    pc   type  delta  frame");
    // A read position that readFrame moves past each frame. Frames differ in length and do not
    // state it, so they can only be reached one after the other, and the position has to live
    // outside the loop.
    StoredBytes frames = t.frames();
    FramePrinter printer{cx, lines, indent};
    for (u2 i = 0; i < t.number_of_entries(); ++i) {
        StackMapFrame f;
        readFrame(frames, f, printer);
    }
}

// ---------------------------------------------------------------- Code and method sections

// Shown with the local variable tables (unless -n lvt).
void showLocalVariableTypeTable(const ListingContext& cx, const LocalVariableTypeTableAttribute& t, SectionLines& lines,
                                int indent) {
                                    Writer& out = cx.out;
    // Tested before anything is written, so a listing without local variables gets no heading
    // either, and the section does not count as printed.
    if (!cx.mode.localVariables)
        return;
    lines.newLine(indent);
    text(out, "LocalVariableTypeTable:");
    lines.newLine(indent);
    text(out, "  start length   slot");
    for (const LocalVariableTypeTableEntry& e : t.local_variable_type_table()) {
        lines.newLine(indent);
        // The same columns as in the plain local variable table, but the generic signature follows
        // as stored, where the other table writes a decoded type.
        showLocalVariableColumns(cx, e.start_pc, e.length, e.index, e.name_index);
        showConstantUtf8(cx, e.signature_index, 0);
    }
}

void showMethodParameters(const ListingContext& cx, const MethodParametersAttribute& t, SectionLines& lines,
                          int indent) {
                              Writer& out = cx.out;
    lines.newLine(indent);
    text(out, "MethodParameters:");
    const std::span<const MethodParameter> parameters = t.parameters();
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        const MethodParameter& p = parameters[i];
        lines.newLine(indent + 2);
        decimal(out, i);
        character(out, ':');
        // The blank goes before each word because the colon has just been written without one. A
        // final parameter x thus reads "0: final x", and a parameter with neither flags nor name
        // is just "0:".
        showFlagWords(out, p.access_flags, parameter_flag_words, FlagBlank::Before);
        // Index 0 means that the parameter has no recorded name; the line is kept so that the
        // numbers still match the parameter positions.
        if (p.name_index != 0) {
            character(out, ' ');
            showConstantUtf8(cx, p.name_index, 0);
        }
    }
}

// ---------------------------------------------------------------- class sections

void showBootstrapMethods(const ListingContext& cx, const BootstrapMethodsAttribute& t, SectionLines& lines,
                          int indent) {
                              Writer& out = cx.out;
    lines.newLine(indent);
    text(out, "BootstrapMethods:");
    const std::span<const BootstrapMethod> methods = t.bootstrap_methods();
    for (std::size_t i = 0; i < methods.size(); ++i) {
        const BootstrapMethod& m = methods[i];
        lines.newLine(indent + 2);
        decimal(out, i);
        text(out, ": ");
        // Passing the expected tag ties the output to a method handle; an index to another kind of
        // constant is not printed as if it were one.
        showConstantOfKind(cx, m.bootstrap_method_ref, CONSTANT_MethodHandle);
        for (u2 arg : m.bootstrap_arguments()) {
            lines.newLine(indent + 4);
            // The number comes first only when pool indices are asked for: an argument at index 12
            // with the int 5 prints "#12 <Int 5>", otherwise "<Int 5>".
            if (cx.mode.poolIndices) {
                character(out, '#');
                decimal(out, arg);
                character(out, ' ');
            }
            showOpConstant(cx, arg);
        }
    }
}

// One line per entry, built from the parts that are there, such as "static class Outer$Inner of
// Outer as Inner".
void showInnerClasses(const ListingContext& cx, const InnerClassesAttribute& t, SectionLines& lines, int indent) {
    Writer& out = cx.out;
    lines.newLine(indent);
    text(out, "InnerClasses:");
    for (const InnerClassEntry& e : t.classes()) {
        lines.newLine(indent + 2);
        const u2 flags = e.inner_class_access_flags;
        // The mask keeps only the bits that are printed as words here. The interface bit is read
        // from the unmasked flags on the next line, where it chooses between "interface" and
        // "class".
        showFlagWords(out, flags & INNER_CLASS_WORD_BITS, member_flag_words);
        text(out, flags & ACC_INTERFACE ? "interface " : "class ");
        showConstantClass(cx, e.inner_class_info_index);
        // Zero stands for a class that is not a member of another, such as a local or anonymous
        // one, so the "of" part is dropped.
        if (e.outer_class_info_index != 0) {
            text(out, " of ");
            showConstantClass(cx, e.outer_class_info_index);
        }
        // Zero stands for a class without a name in the source, that is an anonymous one.
        if (e.inner_name_index != 0) {
            text(out, " as ");
            showConstantUtf8(cx, e.inner_name_index, 0);
        }
    }
}

void showEnclosingMethod(const ListingContext& cx, const EnclosingMethodAttribute& t, SectionLines& lines, int indent) {
    beginSection(cx, lines, indent, "EnclosingMethod: ");
    showConstantClass(cx, t.class_index);
    // Zero means that no method directly encloses the class, as when it is declared in an
    // initializer; then only the outer class is shown.
    if (t.method_index != 0) {
        character(cx.out, '.');
        showConstantNameAndType(cx, t.method_index);
    }
}

// The bytes split at each line feed, one line each; a final line feed ends the last line.
void showSourceDebugExtension(const ListingContext& cx, const Attribute& a, SectionLines& lines, int indent) {
    Writer& out = cx.out;
    // This printer takes the attribute and not its record, because debugExtension needs both. It
    // therefore makes the check for a missing body that showSectionOf makes for printers of
    // records.
    const auto* t = attributeBody<SourceDebugExtensionAttribute>(a);
    if (t == nullptr)
        return;
    const std::span<const u1> bytes = debugExtension(a, *t);
    lines.newLine(indent);
    text(out, "SourceDebugExtension:");
    std::size_t start = 0;
    // Each round prints one line. "a\n\nb" gives "a", an empty line and "b"; "a\n" gives "a"
    // alone, since the start then equals the size and the loop ends.
    while (start < bytes.size()) {
        std::size_t end = start;
        while (end < bytes.size() && bytes[end] != '\n')
            ++end;
        lines.newLine(indent + 2);
        // A text is printed at most 65535 bytes at a time, each piece ending on a whole character.
        for (std::size_t p = start; p < end;) {
            // 0xFFFF is the largest length that fits the u2 passed to _showUtf8; a longer piece
            // would be cut short by the cast.
            std::size_t q = end - p > 0xFFFF ? p + 0xFFFF : end;
            // Moves the cut back to the first byte of a character. In a line of 70000 bytes with a
            // character starting at 65534, the cut goes from 65535 to 65534 and the pieces hold
            // 65534 and 4466 bytes. The bound p + 1 keeps at least one byte in each piece, so the
            // loop advances even if every byte is a continuation.
            while (q < end && q > p + 1 && continuesForm(bytes[q]))
                --q;
            _showUtf8(out, cx.mode.modern, bytes.data() + p, static_cast<u2>(q - p), 0);
            p = q;
        }
        // Steps over the line feed. After a last line without one, start ends up one past the
        // size, which the loop's test also stops at.
        start = end + 1;
    }
}

// Prints the parts of a Module body as the decoder hands them over.
struct ModulePrinter {
    // The first three members are set by position in showModule, so a new member with a default
    // has to come after them.
    const ListingContext& cx;
    SectionLines& lines;
    int indent;
    Separator indexes{}; // between the indexes of the entry's list

    // Zero means that no version was recorded, and then the "@" is left out too. Used for the
    // module itself and for each module it requires.
    void version(u2 index) {
        if (index != 0) {
            character(cx.out, '@');
            showConstantUtf8(cx, index, 0);
        }
    }
    void module(u2 name, u2 flags, u2 moduleVersion) {
        Writer& out = cx.out;
        lines.newLine(indent);
        text(out, "Module: ");
        showFlagWords(out, flags, module_flag_words);
        showConstantOfKind(cx, name, CONSTANT_Module);
        version(moduleVersion);
    }
    void requirement(const ModuleRequires& r) {
        Writer& out = cx.out;
        lines.newLine(indent + 2);
        text(out, "requires ");
        showFlagWords(out, r.requires_flags, requires_flag_words);
        showConstantOfKind(cx, r.requires_index, CONSTANT_Module);
        version(r.requires_version_index);
    }
    // Exports and opens entries have the same shape, so one handler serves both and only the first
    // word differs. The targets are not printed here: they arrive afterwards, one by one, through
    // index().
    void packages(ModulePackageTable table, const ModulePackageTargets& e) {
        Writer& out = cx.out;
        lines.newLine(indent + 2);
        text(out, table == ModulePackageTable::Exports ? "exports " : "opens ");
        showFlagWords(out, e.flags & EXPORTS_WORD_BITS, module_flag_words);
        showConstantOfKind(cx, e.index, CONSTANT_Package);
        // Without targets the package is open to all modules, so the line ends after its name.
        if (e.to_count != 0)
            text(out, " to ");
        // index() is not told which entry its values belong to, so the kind of the list is left
        // here for it. The separator starts anew as well, or the first target would follow a
        // comma.
        listTag = CONSTANT_Module;
        indexes = {};
    }
    void uses(u2 index) {
        lines.newLine(indent + 2);
        text(cx.out, "uses ");
        showConstantClass(cx, index);
    }
    void provides(const ModuleProvides& p) {
        Writer& out = cx.out;
        lines.newLine(indent + 2);
        text(out, "provides ");
        showConstantClass(cx, p.provides_index);
        if (p.provides_with_count != 0)
            text(out, " with ");
        // The implementations are classes, not modules. Without this, index() would go on with the
        // kind left by an earlier exports or opens entry and look them up as modules.
        listTag = CONSTANT_Class;
        indexes = {};
    }
    // One module of an exports or opens entry, or one implementation of a provides entry,
    // joined by ",".
    void index(u2 i) {
        // Relies on packages() or provides() having been called for the current entry, since they
        // set both the separator and the list's kind.
        indexes.next(cx.out);
        if (listTag == CONSTANT_Class)
            showConstantClass(cx, i);
        else
            showConstantOfKind(cx, i, CONSTANT_Module);
    }
    u1 listTag = CONSTANT_Module;
};

// Prints nothing itself: the reader walks the body and calls the printer's handlers, and module()
// writes the heading line.
void showModule(const ListingContext& cx, const ModuleAttribute& m, SectionLines& lines, int indent) {
    StoredBytes body = m.body();
    ModulePrinter printer{cx, lines, indent};
    readModuleBody(body, printer);
}

void showModulePackages(const ListingContext& cx, const ModulePackagesAttribute& t, SectionLines& lines, int indent) {
    lines.newLine(indent);
    text(cx.out, "ModulePackages:");
    for (u2 p : t.package_index()) {
        lines.newLine(indent + 2);
        showConstantOfKind(cx, p, CONSTANT_Package);
    }
}

// Declared ahead because the calls form a circle: a record's components have attributes of their
// own, so showRecord calls showSections, which leads back to the section printers through
// showSection.
void showSections(const ListingContext& cx, std::span<const AttributeSlot> slots, SectionLines& lines, int indent);

void showRecord(const ListingContext& cx, const RecordAttribute& t, SectionLines& lines, int indent) {
    Writer& out = cx.out;
    lines.newLine(indent);
    text(out, "Record:");
    for (const RecordComponentInfo& c : t.components()) {
        lines.newLine(indent + 2);
        // The component appears twice, first as in source and then with its stored descriptor: an
        // int component x gives "int x" and below it "descriptor: I".
        showDescriptorNoArgs(out, cx.mode.modern, cx.cf, c.descriptor_index);
        character(out, ' ');
        showConstantUtf8(cx, c.name_index, 0);
        lines.newLine(indent + 4);
        text(out, "descriptor: ");
        showConstantUtf8(cx, c.descriptor_index, 0);
        // The component's own attributes, such as its signature or annotations, line up with the
        // descriptor line. They share the same SectionLines, so the state of the current line
        // stays correct through the nesting.
        showSections(cx, c.attributes(), lines, indent + 4);
    }
}

void showNestHost(const ListingContext& cx, const NestHostAttribute& t, SectionLines& lines, int indent) {
    beginSection(cx, lines, indent, "NestHost: ");
    showConstantClass(cx, t.host_class_index);
}

void showNestMembers(const ListingContext& cx, const NestMembersAttribute& t, SectionLines& lines, int indent) {
    showClassList(cx, "NestMembers:", t, lines, indent);
}

void showPermittedSubclasses(const ListingContext& cx, const PermittedSubclassesAttribute& t, SectionLines& lines,
                             int indent) {
    showClassList(cx, "PermittedSubclasses:", t, lines, indent);
}

// Synthetic and Deprecated.
void showMark(const ListingContext& cx, const Attribute& a, SectionLines& lines, int indent) {
    Writer& out = cx.out;
    lines.newLine(indent);
    // The name is looked up by kind, so one printer serves both marks. The index needs no test
    // because only those two rows of the section table lead here.
    text(out, attribute_names[static_cast<std::size_t>(a.kind)]);
    text(out, ": true");
}

void showSignature(const ListingContext& cx, const SignatureAttribute& t, SectionLines& lines, int indent) {
    beginSection(cx, lines, indent, "Signature: ");
    // The signature is printed in its stored form, not translated into source notation.
    showConstantUtf8(cx, t.signature_index, 0);
}

void showModuleMainClass(const ListingContext& cx, const ModuleMainClassAttribute& t, SectionLines& lines, int indent) {
    beginSection(cx, lines, indent, "ModuleMainClass: ");
    showConstantClass(cx, t.main_class_index);
}

// The early kinds have their places of their own in the listing.
void noSection(const ListingContext&, const Attribute&, SectionLines&, int) {}

// Calls the section printer of a's kind: with its body when the printer takes a record (and
// nothing when the attribute holds none), otherwise with the attribute.
template <typename Record, typename Show>
void showSectionOf(Show show, const ListingContext& cx, const Attribute& a, SectionLines& lines, int indent) {
    // The choice is made while compiling, and it has to be: the branch not taken would pass a
    // printer an argument of the wrong type, and if constexpr leaves that branch out for the given
    // types.
    if constexpr (std::is_invocable_v<Show, const ListingContext&, const Record&, SectionLines&, int>) {
        // An attribute whose body is not held as this record prints nothing at all, not even a
        // heading.
        if (const Record* t = attributeBody<Record>(a))
            show(cx, *t, lines, indent);
    } else {
        show(cx, a, lines, indent);
    }
}

void showSection(const ListingContext& cx, const Attribute& a, SectionLines& lines, int indent) {
    switch (a.kind) {
// Turns each table row into a case. The row for Module, for example, calls showSectionOf with the
// record type of that kind and showModule as the printer. There is no default label, and adding
// one would hide a kind that has no row.
#define SECTION(name, section)                                                                  \
    case AttributeKind::name:                                                                   \
        showSectionOf<KindRecord<AttributeKind::name>::type>(section, cx, a, lines, indent);    \
        return;
        TESSOR_LISTING_SECTIONS(SECTION)
#undef SECTION
    case AttributeKind::Unknown: return;
    }
}

// Sections come out in the order in which the attributes are stored. Empty slots are passed over,
// and so are the early kinds, which are printed elsewhere.
void showSections(const ListingContext& cx, std::span<const AttributeSlot> slots, SectionLines& lines, int indent) {
    for (const AttributeSlot& slot : slots)
        if (slot != nullptr && isLaterAttribute(slot->kind))
            showSection(cx, *slot, lines, indent);
}

} // namespace

// Entry point for the class, its fields, its methods and their code. lineOpen says whether the
// caller has left a line unfinished, and the result says the same for afterwards. If no section
// printed anything, the caller's own value comes back unchanged, so calls can be chained as
// showMethods does.
bool showLaterAttributes(const ListingContext& cx, std::span<const AttributeSlot> slots, int indent, bool lineOpen) {
    SectionLines lines{cx.out, lineOpen};
    showSections(cx, slots, lines, indent);
    return lines.printed ? lines.open : lineOpen;
}

} // namespace tessor
