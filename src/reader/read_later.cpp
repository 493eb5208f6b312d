// Readers of the later attributes other than annotations, and their release. Every body is
// read by its own structure inside its attribute_length (the caller makes the input end
// there and passes over what the structure leaves). Tables are gathered as their entries
// arrive, so a hostile count costs no more than the bytes behind it, and stored once
// complete, at their exact size; the StackMapTable and the Module are stored as the bytes
// their structure took.
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "reader/annotation_records.h"
#include "reader/later_records.h"
#include "reader/read_bodies.h"
#include "reader/read_support.h"

namespace tessor {

namespace {

// A record of classes or packages: a word count and that many pool indexes.
template <typename R>
StatusCode readIndexRecord(Input& in, Storage& store, Attribute& a, R& head, u2& count) {
    return readRecordOfList<u2>(in, store, a, head, count, [&](u2& index) { return get_unsigned_word(in, &index); });
}

// The bootstrap methods, gathered with their arguments apart, then stored as one record:
// the table's head, the methods, and all their arguments.
} // namespace

StatusCode readBootstrapMethods(Input& in, ClassFile& cf, Attribute& a, ListPlace) {
    Storage& store = cf.storage;
    BootstrapMethodsAttribute head;
    std::vector<BootstrapMethod> methods; // arguments_at: the method's first argument in arguments
    std::vector<u2> arguments;
    TRY(readTable(in, head.num_bootstrap_methods, methods, [&](BootstrapMethod& m) -> StatusCode {
        TRY(get_unsigned_word(in, &m.bootstrap_method_ref));
        TRY(get_unsigned_word(in, &m.num_bootstrap_arguments));
        m.arguments_at = static_cast<u4>(arguments.size());
        for (u2 i = 0; i < m.num_bootstrap_arguments; ++i)
            TRY(get_unsigned_word(in, &arguments.emplace_back()));
        return STATUS_OK;
    }));
    const std::size_t n = methods.size();
    if (n == 0) {
        a.body.record = emptyRecord<BootstrapMethodsAttribute>();
        return STATUS_OK;
    }
    const std::size_t size = sizeof head + sizeof(BootstrapMethod) * n + sizeof(u2) * arguments.size();
    std::byte* p = static_cast<std::byte*>(allocate(store, size, alignof(BootstrapMethodsAttribute)));
    a.body.record = new (p) BootstrapMethodsAttribute(head);
    auto* stored = reinterpret_cast<BootstrapMethod*>(p + sizeof head);
    for (std::size_t i = 0; i < n; ++i) {
        // From entry i to the arguments: the entries after it, in words, then its first one.
        methods[i].arguments_at += static_cast<u4>((n - i) * sizeof(BootstrapMethod) / sizeof(u2));
        new (stored + i) BootstrapMethod(methods[i]);
    }
    if (!arguments.empty())
        std::memcpy(p + sizeof head + sizeof(BootstrapMethod) * n, arguments.data(), sizeof(u2) * arguments.size());
    return STATUS_OK;
}

namespace {

// The record components read so far: when the read fails before they are in the model,
// their attributes are released here.
struct GatheredComponents {
    const ClassFile& cf;
    std::vector<RecordComponentInfo> components;
    bool stored = false;
    ~GatheredComponents() {
        if (stored)
            return;
        for (RecordComponentInfo& c : components)
            for (AttributeSlot& slot : c.attributes())
                freeAttribute(cf, slot);
    }
};

} // namespace

StatusCode readRecord(Input& in, ClassFile& cf, Attribute& a, ListPlace inner) {
    RecordAttribute head;
    GatheredComponents g{cf, {}};
    TRY(readTable(in, head.components_count, g.components, [&](RecordComponentInfo& c) -> StatusCode {
        TRY(readWords(in, c.name_index, c.descriptor_index, c.attributes_count));
        GatheredSlots slots{cf, {}};
        TRY(readAttributeList(in, cf, slots.slots, c.attributes_count, inner));
        c.first_attribute = slots.store().data();
        return STATUS_OK;
    }));
    g.stored = true;
    storeWithList(cf.storage, a, head, g.components);
    return STATUS_OK;
}

namespace {

// The reader's check of a Module body looks at no part of it.
struct IgnoreModuleParts {
    void module(u2, u2, u2) {}
    void requirement(const ModuleRequires&) {}
    void packages(ModulePackageTable, const ModulePackageTargets&) {}
    void index(u2) {}
    void uses(u2) {}
    void provides(const ModuleProvides&) {}
};

} // namespace

StatusCode readNoBody(Input&, ClassFile&, Attribute&, ListPlace) { return STATUS_OK; }

StatusCode readStackMapTable(Input& in, ClassFile& cf, Attribute& a, ListPlace) {
    // Kept from table to table, so that its storage is reused (a frame holds no table).
    thread_local std::vector<u1> bytes;
    bytes.clear();
    CapturingInput c{in, bytes};
    u2 count;
    TRY(get_unsigned_word(c, &count));
    IgnoreFrameParts ignore;
    for (u2 i = 0; i < count; ++i) {
        StackMapFrame f;
        TRY(readFrame(c, f, ignore));
    }
    setInlineBody(a, StackMapTableAttribute{storeBytes(cf.storage, bytes)});
    return STATUS_OK;
}

StatusCode readNestHost(Input& in, ClassFile&, Attribute& a, ListPlace) {
    return readInlineWords(in, a, &NestHostAttribute::host_class_index);
}

StatusCode readNestMembers(Input& in, ClassFile& cf, Attribute& a, ListPlace) {
    NestMembersAttribute t;
    return readIndexRecord(in, cf.storage, a, t, t.number_of_classes);
}

StatusCode readPermittedSubclasses(Input& in, ClassFile& cf, Attribute& a, ListPlace) {
    PermittedSubclassesAttribute t;
    return readIndexRecord(in, cf.storage, a, t, t.number_of_classes);
}

StatusCode readInnerClasses(Input& in, ClassFile& cf, Attribute& a, ListPlace) {
    InnerClassesAttribute t;
    return readRecordOfList<InnerClassEntry>(in, cf.storage, a, t, t.number_of_classes, [&](InnerClassEntry& e) {
        return readWords(in, e.inner_class_info_index, e.outer_class_info_index, e.inner_name_index,
                         e.inner_class_access_flags);
    });
}

StatusCode readEnclosingMethod(Input& in, ClassFile&, Attribute& a, ListPlace) {
    return readInlineWords(in, a, &EnclosingMethodAttribute::class_index, &EnclosingMethodAttribute::method_index);
}

StatusCode readSignature(Input& in, ClassFile&, Attribute& a, ListPlace) {
    return readInlineWords(in, a, &SignatureAttribute::signature_index);
}

StatusCode readSourceDebugExtension(Input& in, ClassFile& cf, Attribute& a, ListPlace) {
    if (a.attribute_length == 0)
        return STATUS_OK; // the shared empty record stands for it
    std::vector<u1> bytes;
    TRY(readByteRun(in, bytes, a.attribute_length));
    setInlineBody(a, SourceDebugExtensionAttribute{storeBytes(cf.storage, bytes)});
    return STATUS_OK;
}

StatusCode readLocalVariableTypeTable(Input& in, ClassFile& cf, Attribute& a, ListPlace) {
    LocalVariableTypeTableAttribute t;
    return readRecordOfList<LocalVariableTypeTableEntry>(
        in, cf.storage, a, t, t.local_variable_type_table_length, [&](LocalVariableTypeTableEntry& e) {
            return readWords(in, e.start_pc, e.length, e.name_index, e.signature_index, e.index);
        });
}

StatusCode readMethodParameters(Input& in, ClassFile& cf, Attribute& a, ListPlace) {
    MethodParametersAttribute t;
    return readRecordOfList<MethodParameter>(in, cf.storage, a, t, t.parameters_count, [&](MethodParameter& p) {
        return readWords(in, p.name_index, p.access_flags);
    });
}

StatusCode readModule(Input& in, ClassFile& cf, Attribute& a, ListPlace) {
    std::vector<u1> bytes;
    CapturingInput c{in, bytes};
    IgnoreModuleParts ignore;
    TRY(readModuleBody(c, ignore));
    setInlineBody(a, ModuleAttribute{storeBytes(cf.storage, bytes)});
    return STATUS_OK;
}

StatusCode readModulePackages(Input& in, ClassFile& cf, Attribute& a, ListPlace) {
    ModulePackagesAttribute t;
    return readIndexRecord(in, cf.storage, a, t, t.package_count);
}

StatusCode readModuleMainClass(Input& in, ClassFile&, Attribute& a, ListPlace) {
    return readInlineWords(in, a, &ModuleMainClassAttribute::main_class_index);
}

void releaseRecord(const ClassFile& cf, const Attribute& a) {
    if (const RecordAttribute* r = attributeBody<RecordAttribute>(a))
        for (const RecordComponentInfo& c : r->components())
            for (AttributeSlot& slot : c.attributes())
                freeAttribute(cf, slot);
}

} // namespace tessor
