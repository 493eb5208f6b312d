// The records of the later attributes other than annotations, field for field in file
// order, with every count kept as it was read. A record stands in its attribute when it is a
// few numbers, or lives in the class file's storage, its one list of fixed-size entries
// following it there (listAfter). The StackMapTable and the Module, whose entries differ in
// size, are kept as the bytes of the file and decoded by readFrame and readModuleBody, the
// same decoders that check them while the class is read.
#pragma once
#include <cstddef>
#include <new>
#include <span>
#include <string_view>

#include "reader/body_bytes.h"
#include "reader/classfile.h"

namespace tessor {

// ---------------------------------------------------------------- StackMapTable

// The tags of verification_type_info.
enum VerificationTag : u1 {
    ITEM_Top = 0,
    ITEM_Integer = 1,
    ITEM_Float = 2,
    ITEM_Double = 3,
    ITEM_Long = 4,
    ITEM_Null = 5,
    ITEM_UninitializedThis = 6,
    ITEM_Object = 7,        // value: cpool_index of a class
    ITEM_Uninitialized = 8, // value: offset of the new instruction
};

struct VerificationTypeInfo {
    u1 tag = 0;   // a VerificationTag
    u2 value = 0; // Object: cpool_index; Uninitialized: offset; otherwise 0
};

// The frame types by their first value.
enum : u1 {
    SAME_FRAME_LAST = 63,
    SAME_LOCALS_1_STACK_ITEM_FIRST = 64,
    SAME_LOCALS_1_STACK_ITEM_LAST = 127,
    SAME_LOCALS_1_STACK_ITEM_EXTENDED = 247,
    CHOP_FRAME_FIRST = 248,
    CHOP_FRAME_LAST = 250,
    SAME_FRAME_EXTENDED = 251,
    APPEND_FRAME_FIRST = 252,
    APPEND_FRAME_LAST = 254,
    FULL_FRAME = 255,
};

// One stack_map_frame as readFrame decodes it. offset_delta is set for every type: for same
// and same_locals_1_stack_item frames it is the one the frame type implies. number_of_locals
// counts the added locals of an append frame and the locals of a full frame;
// number_of_stack_items the one item of a same_locals_1_stack_item frame and the stack of a
// full frame (each known once its list is visited).
struct StackMapFrame {
    u1 frame_type = 0;
    u2 offset_delta = 0;
    u2 number_of_locals = 0;
    u2 number_of_stack_items = 0;
};

// The body as the file holds it: number_of_entries, then the frames.
struct StackMapTableAttribute {
    const u1* bytes = nullptr;
    u2 number_of_entries() const { return storedWord(bytes); }
    StoredBytes frames() const { return {bytes + 2}; }
};

// One verification_type_info from in (the reader's input or stored bytes). An unknown tag
// leaves the rest of the table without a structure to read by: like a run of bytes that
// cannot be delivered, it ends the read with code 7.
template <typename Source>
StatusCode readVerificationType(Source& in, VerificationTypeInfo& v) {
    if (StatusCode s = get_unsigned_byte(in, &v.tag); s != STATUS_OK)
        return s;
    v.value = 0;
    if (v.tag == ITEM_Object || v.tag == ITEM_Uninitialized)
        return get_unsigned_word(in, &v.value);
    return v.tag <= ITEM_Uninitialized ? STATUS_OK : STATUS_READ_ERROR;
}

// A list of count verification types, named "locals" or "stack", handed to visit.
template <typename Source, typename Visit>
StatusCode readVerificationTypes(Source& in, std::string_view name, std::size_t count, Visit& visit) {
    visit.list(name);
    for (std::size_t i = 0; i < count; ++i) {
        VerificationTypeInfo v;
        if (StatusCode s = readVerificationType(in, v); s != STATUS_OK)
            return s;
        visit.type(v);
    }
    visit.end();
    return STATUS_OK;
}

// Reads one stack_map_frame from in into f. visit.frame(f) is called once the frame's type
// and delta are known; then each of its lists, in file order, is visit.list(name), a
// visit.type(v) for each verification type, and visit.end(). A reserved frame type (128 to
// 246) ends the read with code 7, as an unknown verification tag does.
template <typename Source, typename Visit>
StatusCode readFrame(Source& in, StackMapFrame& f, Visit& visit) {
    if (StatusCode s = get_unsigned_byte(in, &f.frame_type); s != STATUS_OK)
        return s;
    const u1 type = f.frame_type;
    f.number_of_locals = f.number_of_stack_items = 0;
    if (type <= SAME_FRAME_LAST) {
        f.offset_delta = type;
        visit.frame(f);
        return STATUS_OK;
    }
    if (type <= SAME_LOCALS_1_STACK_ITEM_LAST) {
        f.offset_delta = static_cast<u2>(type - SAME_LOCALS_1_STACK_ITEM_FIRST);
        f.number_of_stack_items = 1;
        visit.frame(f);
        return readVerificationTypes(in, "stack", 1, visit);
    }
    if (type < SAME_LOCALS_1_STACK_ITEM_EXTENDED)
        return STATUS_READ_ERROR;
    if (StatusCode s = get_unsigned_word(in, &f.offset_delta); s != STATUS_OK)
        return s;
    if (type == SAME_LOCALS_1_STACK_ITEM_EXTENDED) {
        f.number_of_stack_items = 1;
        visit.frame(f);
        return readVerificationTypes(in, "stack", 1, visit);
    }
    if (type <= SAME_FRAME_EXTENDED) { // chop and same_frame_extended frames hold nothing more
        visit.frame(f);
        return STATUS_OK;
    }
    if (type <= APPEND_FRAME_LAST) {
        f.number_of_locals = static_cast<u2>(type - SAME_FRAME_EXTENDED);
        visit.frame(f);
        return readVerificationTypes(in, "locals", f.number_of_locals, visit);
    }
    visit.frame(f);
    if (StatusCode s = get_unsigned_word(in, &f.number_of_locals); s != STATUS_OK)
        return s;
    if (StatusCode s = readVerificationTypes(in, "locals", f.number_of_locals, visit); s != STATUS_OK)
        return s;
    if (StatusCode s = get_unsigned_word(in, &f.number_of_stack_items); s != STATUS_OK)
        return s;
    return readVerificationTypes(in, "stack", f.number_of_stack_items, visit);
}

// A visitor of frames that looks at nothing: the reader's check.
struct IgnoreFrameParts {
    void frame(const StackMapFrame&) {}
    void list(std::string_view) {}
    void type(const VerificationTypeInfo&) {}
    void end() {}
};

// ---------------------------------------------------------------- records of one list

// The arguments of a bootstrap method follow the table's methods in the same record;
// arguments_at counts the words from the method's entry to its first argument.
struct BootstrapMethod {
    u2 bootstrap_method_ref = 0;
    u2 num_bootstrap_arguments = 0;
    u4 arguments_at = 0;
    std::span<const u2> bootstrap_arguments() const {
        if (num_bootstrap_arguments == 0)
            return {};
        const std::byte* first = reinterpret_cast<const std::byte*>(this) + std::size_t{arguments_at} * sizeof(u2);
        return {std::launder(reinterpret_cast<const u2*>(first)), num_bootstrap_arguments};
    }
};

struct alignas(BootstrapMethod) BootstrapMethodsAttribute {
    u2 num_bootstrap_methods = 0;
    std::span<const BootstrapMethod> bootstrap_methods() const {
        return listAfter<BootstrapMethod>(this, num_bootstrap_methods);
    }
};

struct NestHostAttribute {
    u2 host_class_index = 0;
};

// NestMembers and PermittedSubclasses: a list of classes.
struct ClassListAttribute {
    u2 number_of_classes = 0;
    std::span<const u2> classes() const { return listAfter<u2>(this, number_of_classes); }
};

struct NestMembersAttribute : ClassListAttribute {};
struct PermittedSubclassesAttribute : ClassListAttribute {};

struct InnerClassEntry {
    u2 inner_class_info_index = 0;
    u2 outer_class_info_index = 0;
    u2 inner_name_index = 0;
    u2 inner_class_access_flags = 0;
};

struct InnerClassesAttribute {
    u2 number_of_classes = 0;
    std::span<const InnerClassEntry> classes() const { return listAfter<InnerClassEntry>(this, number_of_classes); }
};

struct EnclosingMethodAttribute {
    u2 class_index = 0;
    u2 method_index = 0;
};

struct SignatureAttribute {
    u2 signature_index = 0;
};

// A record component's attributes are attributes_count slots in the model's storage.
struct RecordComponentInfo {
    u2 name_index = 0;
    u2 descriptor_index = 0;
    u2 attributes_count = 0;
    AttributeSlot* first_attribute = nullptr;
    std::span<AttributeSlot> attributes() const {
        return {first_attribute, first_attribute != nullptr ? attributes_count : std::size_t{0}};
    }
};

struct alignas(RecordComponentInfo) RecordAttribute {
    u2 components_count = 0;
    std::span<const RecordComponentInfo> components() const {
        return listAfter<RecordComponentInfo>(this, components_count);
    }
};

// Its body has no structure: attribute_length bytes (debugExtension).
struct SourceDebugExtensionAttribute {
    const u1* debug_extension = nullptr;
};

inline std::span<const u1> debugExtension(const Attribute& a, const SourceDebugExtensionAttribute& t) {
    return {t.debug_extension, t.debug_extension != nullptr ? a.attribute_length : std::size_t{0}};
}

struct LocalVariableTypeTableEntry {
    u2 start_pc = 0, length = 0, name_index = 0, signature_index = 0, index = 0;
};

struct LocalVariableTypeTableAttribute {
    u2 local_variable_type_table_length = 0;
    std::span<const LocalVariableTypeTableEntry> local_variable_type_table() const {
        return listAfter<LocalVariableTypeTableEntry>(this, local_variable_type_table_length);
    }
};

struct MethodParameter {
    u2 name_index = 0;
    u2 access_flags = 0;
};

struct alignas(MethodParameter) MethodParametersAttribute {
    u1 parameters_count = 0;
    std::span<const MethodParameter> parameters() const { return listAfter<MethodParameter>(this, parameters_count); }
};

struct ModulePackagesAttribute {
    u2 package_count = 0;
    std::span<const u2> package_index() const { return listAfter<u2>(this, package_count); }
};

struct ModuleMainClassAttribute {
    u2 main_class_index = 0;
};

// ---------------------------------------------------------------- Module

struct ModuleRequires {
    u2 requires_index = 0;
    u2 requires_flags = 0;
    u2 requires_version_index = 0;
};

// The two tables of packages, in file order.
enum class ModulePackageTable : u1 { Exports, Opens };

// An exports or opens entry: a package and the number of modules it is limited to (their
// indexes follow it in the body).
struct ModulePackageTargets {
    u2 index = 0;
    u2 flags = 0;
    u2 to_count = 0;
};

// A provides entry: a service and the number of its implementations (which follow it).
struct ModuleProvides {
    u2 provides_index = 0;
    u2 provides_with_count = 0;
};

// The body as the file holds it: the module's name, flags and version, then the requires,
// exports, opens, uses and provides tables, each a count and its entries.
struct ModuleAttribute {
    const u1* bytes = nullptr;
    u2 module_name_index() const { return storedWord(bytes); }
    StoredBytes body() const { return {bytes}; }
};

// Reads a Module body from in, handing each part to visit in file order:
// visit.module(name, flags, version); visit.requirement(r) for each requires entry;
// visit.packages(ModulePackageTable::Exports, e) or (Opens, e) for each exports and opens
// entry and visit.index(i) for each of its modules; visit.uses(i) for each uses entry;
// visit.provides(p) for each provides entry and visit.index(i) for each implementation.
template <typename Source, typename Visit>
StatusCode readModuleBody(Source& in, Visit& visit) {
    StatusCode s = STATUS_OK;
    auto word = [&](u2& w) { return s == STATUS_OK && (s = get_unsigned_word(in, &w)) == STATUS_OK; };
    u2 name = 0, flags = 0, version = 0, count = 0;
    if (!word(name) || !word(flags) || !word(version))
        return s;
    visit.module(name, flags, version);
    if (!word(count))
        return s;
    for (u2 i = 0; i < count; ++i) {
        ModuleRequires r;
        if (!word(r.requires_index) || !word(r.requires_flags) || !word(r.requires_version_index))
            return s;
        visit.requirement(r);
    }
    for (ModulePackageTable table : {ModulePackageTable::Exports, ModulePackageTable::Opens}) {
        if (!word(count))
            return s;
        for (u2 i = 0; i < count; ++i) {
            ModulePackageTargets e;
            if (!word(e.index) || !word(e.flags) || !word(e.to_count))
                return s;
            visit.packages(table, e);
            for (u2 k = 0; k < e.to_count; ++k) {
                u2 to = 0;
                if (!word(to))
                    return s;
                visit.index(to);
            }
        }
    }
    if (!word(count))
        return s;
    for (u2 i = 0; i < count; ++i) {
        u2 uses = 0;
        if (!word(uses))
            return s;
        visit.uses(uses);
    }
    if (!word(count))
        return s;
    for (u2 i = 0; i < count; ++i) {
        ModuleProvides p;
        if (!word(p.provides_index) || !word(p.provides_with_count))
            return s;
        visit.provides(p);
        for (u2 k = 0; k < p.provides_with_count; ++k) {
            u2 with = 0;
            if (!word(with))
                return s;
            visit.index(with);
        }
    }
    return STATUS_OK;
}

} // namespace tessor
