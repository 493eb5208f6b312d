// The default listing's sections of later attributes other than annotations, one printer
// per kind. A section begins with its name and a colon (or holds its one value on that
// line); its entries stand two blanks deeper, an entry's further lines two deeper still.
// Names, types and members are written in the listing's own notation; every pool index
// is looked up through the checked accessors, so a bad one prints nothing.
#include <span>
#include <string_view>
#include <type_traits>

#include "base/options.h"
#include "base/out.h"
#include "listing/later.h"
#include "listing/sections.h"
#include "listing/listing.h"
#include "listing/notation.h"
#include "reader/later_records.h"
#include "render/descriptors.h"
#include "render/flag_words.h"
#include "render/joined.h"
#include "render/names.h"
#include "render/shconst.h"

namespace tessor {

namespace {

// The first line of a section: its name and a colon, or its name and its one value.
void beginSection(SectionLines& lines, int indent, std::string_view header) {
    lines.newLine(indent);
    outText(header);
}

void showClassList(const ClassFile& cf, std::string_view header, const ClassListAttribute& t, SectionLines& lines,
                   int indent) {
    lines.newLine(indent);
    outText(header);
    for (u2 c : t.classes()) {
        lines.newLine(indent + 2);
        showConstantClass(cf, c);
    }
}

// ---------------------------------------------------------------- StackMapTable

void showVerificationType(const ClassFile& cf, const VerificationTypeInfo& v) {
    static constexpr std::string_view words[] = {"top",  "int",  "float", "double",
                                                 "long", "null", "uninitialized_this"};
    if (v.tag == ITEM_Object) {
        showConstantClass(cf, v.value);
    } else if (v.tag == ITEM_Uninitialized) {
        outText("uninitialized ");
        outU(v.value);
    } else if (v.tag < std::size(words)) {
        outText(words[v.tag]);
    }
}

// Prints each frame as the decoder hands over its parts: the row's columns and the frame's
// name, then its lists ("locals=[...]", "stack=[...]").
struct FramePrinter {
    const ClassFile& cf;
    SectionLines& lines;
    int indent;
    std::uint64_t pc = 0;
    bool first = true;
    Separator types{}; // between the types of one list

    void frame(const StackMapFrame& f) {
        // Each frame after the first stands offset_delta + 1 past the one before.
        pc = first ? f.offset_delta : pc + f.offset_delta + 1;
        first = false;
        lines.newLine(indent);
        outChar(' ');
        outU(pc, 5);
        outText("  ");
        outU(f.frame_type, 5);
        outText("  ");
        outU(f.offset_delta, 5);
        outText("  ");
        const u1 type = f.frame_type;
        if (type <= SAME_FRAME_LAST) {
            outText("same");
        } else if (type <= SAME_LOCALS_1_STACK_ITEM_LAST || type == SAME_LOCALS_1_STACK_ITEM_EXTENDED) {
            outText(type == SAME_LOCALS_1_STACK_ITEM_EXTENDED ? "same_locals_1_stack_item_extended"
                                                              : "same_locals_1_stack_item");
        } else if (type >= CHOP_FRAME_FIRST && type <= CHOP_FRAME_LAST) {
            outText("chop k=");
            outU(SAME_FRAME_EXTENDED - type);
        } else if (type == SAME_FRAME_EXTENDED) {
            outText("same_frame_extended");
        } else if (type >= APPEND_FRAME_FIRST && type <= APPEND_FRAME_LAST) {
            outText("append");
        } else if (type == FULL_FRAME) {
            outText("full_frame");
        }
    }
    void list(std::string_view name) {
        outChar(' ');
        outText(name);
        outText("=[");
        types = {};
    }
    void type(const VerificationTypeInfo& v) {
        types.next();
        showVerificationType(cf, v);
    }
    void end() { outChar(']'); }
};

void showStackMapTable(const ClassFile& cf, const StackMapTableAttribute& t, SectionLines& lines, int indent) {
    lines.newLine(indent);
    outText("StackMapTable: number_of_entries = ");
    outU(t.number_of_entries());
    lines.newLine(indent);
    outText("    pc   type  delta  frame");
    StoredBytes frames = t.frames();
    FramePrinter printer{cf, lines, indent};
    for (u2 i = 0; i < t.number_of_entries(); ++i) {
        StackMapFrame f;
        readFrame(frames, f, printer);
    }
}

// ---------------------------------------------------------------- Code and method sections

// Shown with the local variable tables (OPT_LVT).
void showLocalVariableTypeTable(const ClassFile& cf, const LocalVariableTypeTableAttribute& t, SectionLines& lines,
                                int indent) {
    if (!(options & OPT_LVT))
        return;
    lines.newLine(indent);
    outText("LocalVariableTypeTable:");
    lines.newLine(indent);
    outText("  start length   slot");
    for (const LocalVariableTypeTableEntry& e : t.local_variable_type_table()) {
        lines.newLine(indent);
        showLocalVariableColumns(cf, e.start_pc, e.length, e.index, e.name_index);
        showConstantUtf8(cf, e.signature_index, 0);
    }
}

void showMethodParameters(const ClassFile& cf, const MethodParametersAttribute& t, SectionLines& lines, int indent) {
    lines.newLine(indent);
    outText("MethodParameters:");
    const std::span<const MethodParameter> parameters = t.parameters();
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        const MethodParameter& p = parameters[i];
        lines.newLine(indent + 2);
        outU(i);
        outChar(':');
        showFlagWords(p.access_flags, parameter_flag_words, FlagBlank::Before);
        if (p.name_index != 0) {
            outChar(' ');
            showConstantUtf8(cf, p.name_index, 0);
        }
    }
}

// ---------------------------------------------------------------- class sections

void showBootstrapMethods(const ClassFile& cf, const BootstrapMethodsAttribute& t, SectionLines& lines, int indent) {
    lines.newLine(indent);
    outText("BootstrapMethods:");
    const std::span<const BootstrapMethod> methods = t.bootstrap_methods();
    for (std::size_t i = 0; i < methods.size(); ++i) {
        const BootstrapMethod& m = methods[i];
        lines.newLine(indent + 2);
        outU(i);
        outText(": ");
        showConstantOfKind(cf, m.bootstrap_method_ref, CONSTANT_MethodHandle);
        for (u2 arg : m.bootstrap_arguments()) {
            lines.newLine(indent + 4);
            if (showsPoolIndices()) {
                outChar('#');
                outU(arg);
                outChar(' ');
            }
            showOpConstant(cf, arg);
        }
    }
}

void showInnerClasses(const ClassFile& cf, const InnerClassesAttribute& t, SectionLines& lines, int indent) {
    lines.newLine(indent);
    outText("InnerClasses:");
    for (const InnerClassEntry& e : t.classes()) {
        lines.newLine(indent + 2);
        const u2 flags = e.inner_class_access_flags;
        showFlagWords(flags & INNER_CLASS_WORD_BITS, member_flag_words);
        outText(flags & ACC_INTERFACE ? "interface " : "class ");
        showConstantClass(cf, e.inner_class_info_index);
        if (e.outer_class_info_index != 0) {
            outText(" of ");
            showConstantClass(cf, e.outer_class_info_index);
        }
        if (e.inner_name_index != 0) {
            outText(" as ");
            showConstantUtf8(cf, e.inner_name_index, 0);
        }
    }
}

void showEnclosingMethod(const ClassFile& cf, const EnclosingMethodAttribute& t, SectionLines& lines, int indent) {
    beginSection(lines, indent, "EnclosingMethod: ");
    showConstantClass(cf, t.class_index);
    if (t.method_index != 0) {
        outChar('.');
        showConstantNameAndType(cf, t.method_index);
    }
}

// The bytes split at each line feed, one line each; a final line feed ends the last line.
void showSourceDebugExtension(const ClassFile&, const Attribute& a, SectionLines& lines, int indent) {
    const auto* t = attributeBody<SourceDebugExtensionAttribute>(a);
    if (t == nullptr)
        return;
    const std::span<const u1> bytes = debugExtension(a, *t);
    lines.newLine(indent);
    outText("SourceDebugExtension:");
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = start;
        while (end < bytes.size() && bytes[end] != '\n')
            ++end;
        lines.newLine(indent + 2);
        // A text is printed at most 65535 bytes at a time, each piece ending on a whole character.
        for (std::size_t p = start; p < end;) {
            std::size_t q = end - p > 0xFFFF ? p + 0xFFFF : end;
            while (q < end && q > p + 1 && (bytes[q] & 0xC0) == 0x80)
                --q;
            _showUtf8(bytes.data() + p, static_cast<u2>(q - p), 0);
            p = q;
        }
        start = end + 1;
    }
}

// Prints the parts of a Module body as the decoder hands them over.
struct ModulePrinter {
    const ClassFile& cf;
    SectionLines& lines;
    int indent;
    Separator indexes{}; // between the indexes of the entry's list

    void version(u2 index) {
        if (index != 0) {
            outChar('@');
            showConstantUtf8(cf, index, 0);
        }
    }
    void module(u2 name, u2 flags, u2 moduleVersion) {
        lines.newLine(indent);
        outText("Module: ");
        showFlagWords(flags, module_flag_words);
        showConstantOfKind(cf, name, CONSTANT_Module);
        version(moduleVersion);
    }
    void requirement(const ModuleRequires& r) {
        lines.newLine(indent + 2);
        outText("requires ");
        showFlagWords(r.requires_flags, requires_flag_words);
        showConstantOfKind(cf, r.requires_index, CONSTANT_Module);
        version(r.requires_version_index);
    }
    void packages(ModulePackageTable table, const ModulePackageTargets& e) {
        lines.newLine(indent + 2);
        outText(table == ModulePackageTable::Exports ? "exports " : "opens ");
        showFlagWords(e.flags & EXPORTS_WORD_BITS, module_flag_words);
        showConstantOfKind(cf, e.index, CONSTANT_Package);
        if (e.to_count != 0)
            outText(" to ");
        listTag = CONSTANT_Module;
        indexes = {};
    }
    void uses(u2 index) {
        lines.newLine(indent + 2);
        outText("uses ");
        showConstantClass(cf, index);
    }
    void provides(const ModuleProvides& p) {
        lines.newLine(indent + 2);
        outText("provides ");
        showConstantClass(cf, p.provides_index);
        if (p.provides_with_count != 0)
            outText(" with ");
        listTag = CONSTANT_Class;
        indexes = {};
    }
    // One module of an exports or opens entry, or one implementation of a provides entry,
    // joined by ",".
    void index(u2 i) {
        indexes.next();
        if (listTag == CONSTANT_Class)
            showConstantClass(cf, i);
        else
            showConstantOfKind(cf, i, CONSTANT_Module);
    }
    u1 listTag = CONSTANT_Module;
};

void showModule(const ClassFile& cf, const ModuleAttribute& m, SectionLines& lines, int indent) {
    StoredBytes body = m.body();
    ModulePrinter printer{cf, lines, indent};
    readModuleBody(body, printer);
}

void showModulePackages(const ClassFile& cf, const ModulePackagesAttribute& t, SectionLines& lines, int indent) {
    lines.newLine(indent);
    outText("ModulePackages:");
    for (u2 p : t.package_index()) {
        lines.newLine(indent + 2);
        showConstantOfKind(cf, p, CONSTANT_Package);
    }
}

void showSections(const ClassFile& cf, std::span<const AttributeSlot> slots, SectionLines& lines, int indent);

void showRecord(const ClassFile& cf, const RecordAttribute& t, SectionLines& lines, int indent) {
    lines.newLine(indent);
    outText("Record:");
    for (const RecordComponentInfo& c : t.components()) {
        lines.newLine(indent + 2);
        showDescriptorNoArgs(cf, c.descriptor_index);
        outChar(' ');
        showConstantUtf8(cf, c.name_index, 0);
        lines.newLine(indent + 4);
        outText("descriptor: ");
        showConstantUtf8(cf, c.descriptor_index, 0);
        showSections(cf, c.attributes(), lines, indent + 4);
    }
}

void showNestHost(const ClassFile& cf, const NestHostAttribute& t, SectionLines& lines, int indent) {
    beginSection(lines, indent, "NestHost: ");
    showConstantClass(cf, t.host_class_index);
}

void showNestMembers(const ClassFile& cf, const NestMembersAttribute& t, SectionLines& lines, int indent) {
    showClassList(cf, "NestMembers:", t, lines, indent);
}

void showPermittedSubclasses(const ClassFile& cf, const PermittedSubclassesAttribute& t, SectionLines& lines,
                             int indent) {
    showClassList(cf, "PermittedSubclasses:", t, lines, indent);
}

// Synthetic and Deprecated.
void showMark(const ClassFile&, const Attribute& a, SectionLines& lines, int indent) {
    lines.newLine(indent);
    outText(attribute_names[static_cast<std::size_t>(a.kind)]);
    outText(": true");
}

void showSignature(const ClassFile& cf, const SignatureAttribute& t, SectionLines& lines, int indent) {
    beginSection(lines, indent, "Signature: ");
    showConstantUtf8(cf, t.signature_index, 0);
}

void showModuleMainClass(const ClassFile& cf, const ModuleMainClassAttribute& t, SectionLines& lines, int indent) {
    beginSection(lines, indent, "ModuleMainClass: ");
    showConstantClass(cf, t.main_class_index);
}

// The early kinds have their places of their own in the listing.
void noSection(const ClassFile&, const Attribute&, SectionLines&, int) {}

// Calls the section printer of a's kind: with its body when the printer takes a record (and
// nothing when the attribute holds none), otherwise with the attribute.
template <typename Record, typename Show>
void showSectionOf(Show show, const ClassFile& cf, const Attribute& a, SectionLines& lines, int indent) {
    if constexpr (std::is_invocable_v<Show, const ClassFile&, const Record&, SectionLines&, int>) {
        if (const Record* t = attributeBody<Record>(a))
            show(cf, *t, lines, indent);
    } else {
        show(cf, a, lines, indent);
    }
}

void showSection(const ClassFile& cf, const Attribute& a, SectionLines& lines, int indent) {
    switch (a.kind) {
#define SECTION(name, section)                                                                  \
    case AttributeKind::name:                                                                   \
        showSectionOf<KindRecord<AttributeKind::name>::type>(section, cf, a, lines, indent);    \
        return;
        TESSOR_LISTING_SECTIONS(SECTION)
#undef SECTION
    case AttributeKind::Unknown: return;
    }
}

void showSections(const ClassFile& cf, std::span<const AttributeSlot> slots, SectionLines& lines, int indent) {
    for (const AttributeSlot& slot : slots)
        if (slot != nullptr && isLaterAttribute(slot->kind))
            showSection(cf, *slot, lines, indent);
}

} // namespace

bool showLaterAttributes(const ClassFile& cf, std::span<const AttributeSlot> slots, int indent, bool lineOpen) {
    SectionLines lines{lineOpen};
    showSections(cf, slots, lines, indent);
    return lines.printed ? lines.open : lineOpen;
}

} // namespace tessor
