// Readers of the later attributes other than annotations, and their release. Every body is
// read by its own structure inside its attribute_length (the caller makes the input end
// there and passes over what the structure leaves). Tables grow only with the entries that
// have arrived, so a hostile count costs no more than the bytes behind it.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <variant>

#include "reader/annotation_records.h"
#include "reader/later.h"
#include "reader/later_records.h"
#include "reader/read_support.h"
#include "reader/reclass.h"

namespace tessor {

namespace {

// Reads a count as a word, then that many entries, each by readEntry.
template <typename Count, typename T, typename ReadEntry>
StatusCode readTable(Input& in, Count& count, std::vector<T>& table, ReadEntry readEntry) {
    if constexpr (sizeof(Count) == 1)
        TRY(get_unsigned_byte(in, &count));
    else
        TRY(get_unsigned_word(in, &count));
    reserveFor(table, count);
    for (std::size_t i = 0; i < count; ++i)
        TRY(readEntry(table.emplace_back()));
    return STATUS_OK;
}

// A word count followed by that many pool indexes.
StatusCode readIndexes(Input& in, u2& count, std::vector<u2>& table) {
    return readTable(in, count, table, [&](u2& index) { return get_unsigned_word(in, &index); });
}

// Words read one after another into the given places.
template <typename... Words>
StatusCode readWords(Input& in, Words&... words) {
    StatusCode s = STATUS_OK;
    ((s = s == STATUS_OK ? get_unsigned_word(in, &words) : s), ...);
    return s;
}

// An unknown verification tag or a reserved frame type leaves the rest of the table
// without a structure to read by: like a run of bytes that cannot be delivered, it ends the
// read with code 7.
StatusCode readVerificationType(Input& in, VerificationTypeInfo& v) {
    TRY(get_unsigned_byte(in, &v.tag));
    if (v.tag == ITEM_Object || v.tag == ITEM_Uninitialized)
        return get_unsigned_word(in, &v.value);
    return v.tag <= ITEM_Uninitialized ? STATUS_OK : STATUS_READ_ERROR;
}

StatusCode readVerificationTypes(Input& in, std::vector<VerificationTypeInfo>& types, std::size_t count) {
    reserveFor(types, count);
    for (std::size_t i = 0; i < count; ++i)
        TRY(readVerificationType(in, types.emplace_back()));
    return STATUS_OK;
}

StatusCode readFrame(Input& in, StackMapFrame& f) {
    TRY(get_unsigned_byte(in, &f.frame_type));
    const u1 type = f.frame_type;
    if (type <= SAME_FRAME_LAST) {
        f.offset_delta = type;
        return STATUS_OK;
    }
    if (type <= SAME_LOCALS_1_STACK_ITEM_LAST) {
        f.offset_delta = static_cast<u2>(type - SAME_LOCALS_1_STACK_ITEM_FIRST);
        return readVerificationTypes(in, f.stack, 1);
    }
    if (type < SAME_LOCALS_1_STACK_ITEM_EXTENDED)
        return STATUS_READ_ERROR; // 128 to 246 are reserved
    TRY(get_unsigned_word(in, &f.offset_delta));
    if (type == SAME_LOCALS_1_STACK_ITEM_EXTENDED)
        return readVerificationTypes(in, f.stack, 1);
    if (type <= SAME_FRAME_EXTENDED)
        return STATUS_OK; // chop and same_frame_extended frames hold nothing more
    if (type <= APPEND_FRAME_LAST)
        return readVerificationTypes(in, f.locals, type - SAME_FRAME_EXTENDED);
    TRY(get_unsigned_word(in, &f.number_of_locals));
    TRY(readVerificationTypes(in, f.locals, f.number_of_locals));
    TRY(get_unsigned_word(in, &f.number_of_stack_items));
    return readVerificationTypes(in, f.stack, f.number_of_stack_items);
}

StatusCode readPackageTargets(Input& in, ModulePackageTargets& e) {
    TRY(readWords(in, e.index, e.flags));
    return readIndexes(in, e.to_count, e.to_index);
}

StatusCode readModule(Input& in, ModuleAttribute& m) {
    TRY(readWords(in, m.module_name_index, m.module_flags, m.module_version_index));
    TRY(readTable(in, m.requires_count, m.requires_table, [&](ModuleRequires& r) {
        return readWords(in, r.requires_index, r.requires_flags, r.requires_version_index);
    }));
    TRY(readTable(in, m.exports_count, m.exports, [&](ModulePackageTargets& e) { return readPackageTargets(in, e); }));
    TRY(readTable(in, m.opens_count, m.opens, [&](ModulePackageTargets& e) { return readPackageTargets(in, e); }));
    TRY(readIndexes(in, m.uses_count, m.uses_index));
    return readTable(in, m.provides_count, m.provides, [&](ModuleProvides& p) {
        TRY(get_unsigned_word(in, &p.provides_index));
        return readIndexes(in, p.provides_with_count, p.provides_with_index);
    });
}

} // namespace

StatusCode readLaterAttribute(Input& in, ClassFile& cf, Attribute& a, int nesting) {
    if (isAnnotationKind(a.kind))
        return readAnnotationAttribute(in, cf, a);
    switch (a.kind) {
    case AttributeKind::Synthetic:
    case AttributeKind::Deprecated: a.body.emplace<std::monostate>(); return STATUS_OK;
    case AttributeKind::StackMapTable: {
        auto& t = newBody<StackMapTableAttribute>(cf.storage, a);
        return readTable(in, t.number_of_entries, t.entries, [&](StackMapFrame& f) { return readFrame(in, f); });
    }
    case AttributeKind::BootstrapMethods: {
        auto& t = newBody<BootstrapMethodsAttribute>(cf.storage, a);
        return readTable(in, t.num_bootstrap_methods, t.bootstrap_methods, [&](BootstrapMethod& m) {
            TRY(get_unsigned_word(in, &m.bootstrap_method_ref));
            return readIndexes(in, m.num_bootstrap_arguments, m.bootstrap_arguments);
        });
    }
    case AttributeKind::NestHost: return get_unsigned_word(in, &newBody<NestHostAttribute>(cf.storage, a).host_class_index);
    case AttributeKind::NestMembers: {
        auto& t = newBody<NestMembersAttribute>(cf.storage, a);
        return readIndexes(in, t.number_of_classes, t.classes);
    }
    case AttributeKind::PermittedSubclasses: {
        auto& t = newBody<PermittedSubclassesAttribute>(cf.storage, a);
        return readIndexes(in, t.number_of_classes, t.classes);
    }
    case AttributeKind::InnerClasses: {
        auto& t = newBody<InnerClassesAttribute>(cf.storage, a);
        return readTable(in, t.number_of_classes, t.classes, [&](InnerClassEntry& e) {
            return readWords(in, e.inner_class_info_index, e.outer_class_info_index, e.inner_name_index,
                             e.inner_class_access_flags);
        });
    }
    case AttributeKind::EnclosingMethod: {
        auto& t = newBody<EnclosingMethodAttribute>(cf.storage, a);
        return readWords(in, t.class_index, t.method_index);
    }
    case AttributeKind::Signature: return get_unsigned_word(in, &newBody<SignatureAttribute>(cf.storage, a).signature_index);
    case AttributeKind::Record: {
        auto& t = newBody<RecordAttribute>(cf.storage, a);
        return readTable(in, t.components_count, t.components, [&](RecordComponentInfo& c) {
            TRY(readWords(in, c.name_index, c.descriptor_index, c.attributes_count));
            return readAttributeList(in, cf, c.attributes, c.attributes_count, nesting);
        });
    }
    case AttributeKind::SourceDebugExtension:
        return readByteRun(in, newBody<SourceDebugExtensionAttribute>(cf.storage, a).debug_extension, a.attribute_length);
    case AttributeKind::LocalVariableTypeTable: {
        auto& t = newBody<LocalVariableTypeTableAttribute>(cf.storage, a);
        return readTable(in, t.local_variable_type_table_length, t.local_variable_type_table,
                         [&](LocalVariableTypeTableEntry& e) {
                             return readWords(in, e.start_pc, e.length, e.name_index, e.signature_index, e.index);
                         });
    }
    case AttributeKind::MethodParameters: {
        auto& t = newBody<MethodParametersAttribute>(cf.storage, a);
        return readTable(in, t.parameters_count, t.parameters,
                         [&](MethodParameter& p) { return readWords(in, p.name_index, p.access_flags); });
    }
    case AttributeKind::Module: return readModule(in, newBody<ModuleAttribute>(cf.storage, a));
    case AttributeKind::ModulePackages: {
        auto& t = newBody<ModulePackagesAttribute>(cf.storage, a);
        return readIndexes(in, t.package_count, t.package_index);
    }
    case AttributeKind::ModuleMainClass:
        return get_unsigned_word(in, &newBody<ModuleMainClassAttribute>(cf.storage, a).main_class_index);
    default: skip_bytes(in, a.attribute_length); return STATUS_OK;
    }
}

void freeLaterAttribute(const ClassFile& cf, Attribute& a) {
    if (RecordAttribute** r = std::get_if<RecordAttribute*>(&a.body))
        for (RecordComponentInfo& c : (*r)->components)
            for (AttributeSlot& slot : c.attributes)
                freeAttribute(cf, slot);
    // Every later body is a record in the model's storage: ending its life releases what it
    // owns (the annotation records own nothing), and the storage goes with the model.
    std::visit(
        [](auto& body) {
            using Body = std::remove_reference_t<decltype(body)>;
            if constexpr (std::is_pointer_v<Body> && !std::is_same_v<Body, CodeAttribute*>)
                std::destroy_at(body);
        },
        a.body);
    a.body.emplace<std::monostate>();
}

} // namespace tessor
