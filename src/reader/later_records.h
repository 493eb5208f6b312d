// The records of the later attributes other than annotations, field for field in file
// order, with every count kept as it was read. Each lives in the class file's storage; the
// attribute's body points to it.
#pragma once
#include <vector>

#include "reader/classfile.h"

namespace tessor {

// The annotation kinds, whose records, readers and printers form a group of their own.
inline bool isAnnotationKind(AttributeKind kind) {
    switch (kind) {
    case AttributeKind::RuntimeVisibleAnnotations:
    case AttributeKind::RuntimeInvisibleAnnotations:
    case AttributeKind::RuntimeVisibleParameterAnnotations:
    case AttributeKind::RuntimeInvisibleParameterAnnotations:
    case AttributeKind::RuntimeVisibleTypeAnnotations:
    case AttributeKind::RuntimeInvisibleTypeAnnotations:
    case AttributeKind::AnnotationDefault: return true;
    default: return false;
    }
}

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

// One stack_map_frame. offset_delta is stored for every type: for same and
// same_locals_1_stack_item frames it is the one the frame type implies. locals holds the
// added locals of an append frame and the locals of a full frame; stack holds the one item
// of a same_locals_1_stack_item frame and the stack of a full frame.
struct StackMapFrame {
    u1 frame_type = 0;
    u2 offset_delta = 0;
    u2 number_of_locals = 0; // full_frame only
    std::vector<VerificationTypeInfo> locals;
    u2 number_of_stack_items = 0; // full_frame only
    std::vector<VerificationTypeInfo> stack;
};

struct StackMapTableAttribute {
    u2 number_of_entries = 0;
    std::vector<StackMapFrame> entries;
};

struct BootstrapMethod {
    u2 bootstrap_method_ref = 0;
    u2 num_bootstrap_arguments = 0;
    std::vector<u2> bootstrap_arguments;
};

struct BootstrapMethodsAttribute {
    u2 num_bootstrap_methods = 0;
    std::vector<BootstrapMethod> bootstrap_methods;
};

struct NestHostAttribute {
    u2 host_class_index = 0;
};

// NestMembers and PermittedSubclasses: a list of classes.
struct ClassListAttribute {
    u2 number_of_classes = 0;
    std::vector<u2> classes;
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
    std::vector<InnerClassEntry> classes;
};

struct EnclosingMethodAttribute {
    u2 class_index = 0;
    u2 method_index = 0;
};

struct SignatureAttribute {
    u2 signature_index = 0;
};

struct RecordComponentInfo {
    u2 name_index = 0;
    u2 descriptor_index = 0;
    u2 attributes_count = 0;
    std::vector<AttributeSlot> attributes;
};

struct RecordAttribute {
    u2 components_count = 0;
    std::vector<RecordComponentInfo> components;
};

// Its body has no structure: attribute_length bytes.
struct SourceDebugExtensionAttribute {
    std::vector<u1> debug_extension;
};

struct LocalVariableTypeTableEntry {
    u2 start_pc = 0, length = 0, name_index = 0, signature_index = 0, index = 0;
};

struct LocalVariableTypeTableAttribute {
    u2 local_variable_type_table_length = 0;
    std::vector<LocalVariableTypeTableEntry> local_variable_type_table;
};

struct MethodParameter {
    u2 name_index = 0;
    u2 access_flags = 0;
};

struct MethodParametersAttribute {
    u1 parameters_count = 0;
    std::vector<MethodParameter> parameters;
};

struct ModuleRequires {
    u2 requires_index = 0;
    u2 requires_flags = 0;
    u2 requires_version_index = 0;
};

// An exports or opens entry: a package and the modules it is limited to.
struct ModulePackageTargets {
    u2 index = 0;
    u2 flags = 0;
    u2 to_count = 0;
    std::vector<u2> to_index;
};

struct ModuleProvides {
    u2 provides_index = 0;
    u2 provides_with_count = 0;
    std::vector<u2> provides_with_index;
};

struct ModuleAttribute {
    u2 module_name_index = 0;
    u2 module_flags = 0;
    u2 module_version_index = 0;
    u2 requires_count = 0;
    std::vector<ModuleRequires> requires_table; // "requires" in the file format
    u2 exports_count = 0;
    std::vector<ModulePackageTargets> exports;
    u2 opens_count = 0;
    std::vector<ModulePackageTargets> opens;
    u2 uses_count = 0;
    std::vector<u2> uses_index;
    u2 provides_count = 0;
    std::vector<ModuleProvides> provides;
};

struct ModulePackagesAttribute {
    u2 package_count = 0;
    std::vector<u2> package_index;
};

struct ModuleMainClassAttribute {
    u2 main_class_index = 0;
};

} // namespace tessor
