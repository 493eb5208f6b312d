// The model builder's handling of each part, and the releases that the rows of the attribute
// table name.
#include "reader/model_builder.h"

#include <cstring>
#include <memory>
#include <new>
#include <utility>

namespace tessor {

namespace {

// The records that attributes without a body share, one per kind (every Synthetic, every
// Deprecated, every empty SourceDebugExtension): many small attributes then cost their slots
// alone. Nothing writes to them, and their release frees nothing.
Attribute sharedRecords[] = {
#define KIND(name, ...) {0, AttributeKind::name, 0, {}},
    TESSOR_ATTRIBUTE_KINDS(KIND)
#undef KIND
};
constexpr bool bodyless[] = {
#define KIND(name, record, ...) bodyPlace<record>() == BodyPlace::None,
    TESSOR_ATTRIBUTE_KINDS(KIND)
#undef KIND
};

} // namespace

Attribute* ModelBuilder::sharedRecord(const AttributeHead& h) {
    const auto k = static_cast<std::size_t>(h.kind);
    const bool empty = h.kind == AttributeKind::SourceDebugExtension && h.length == 0;
    return k < std::size(bodyless) && (bodyless[k] || empty) ? &sharedRecords[k] : nullptr;
}

std::vector<ModelBuilder::Frame>& ModelBuilder::threadFrames() {
    thread_local std::vector<Frame> kept; // one read at a time on a thread
    return kept;
}

ModelBuilder::ModelBuilder(ClassFile& cf) : cf(cf), frames(threadFrames()) {}

ModelBuilder::~ModelBuilder() {
    while (depth > 0)
        unwind();
}

// A frame in use: own and components are empty (unwind leaves them so); the caller sets the
// rest of what its kind of frame holds.
ModelBuilder::Frame& ModelBuilder::push() {
    if (depth == frames.size())
        frames.emplace_back();
    return frames[depth++];
}

void ModelBuilder::unwind() {
    Frame& f = top();
    if (f.isList) {
        for (AttributeSlot& slot : f.own)
            freeAttribute(cf, slot);
    } else {
        for (RecordComponentInfo& c : f.components)
            for (AttributeSlot& slot : c.attributes())
                freeAttribute(cf, slot);
        if (f.released) {
            AttributeSlot held = &f.held;
            freeAttribute(cf, held);
            if (f.ownStorage)
                cf.storage = std::move(f.kept); // and the blocks of the read go
        }
    }
    f.own.clear();
    f.components.clear();
    --depth;
}

void ModelBuilder::classHead(u2 access, u2 thisClass, u2 superClass, std::span<const u2> interfaces) {
    cf.access_flags = access;
    cf.this_class = thisClass;
    cf.super_class = superClass;
    cf.interfaces_count = static_cast<u2>(interfaces.size());
    cf.interfaces.assign(interfaces.begin(), interfaces.end());
}

void ModelBuilder::beginMembers(bool areMethods, u2 count) {
    methods = areMethods;
    members = areMethods ? &cf.methods : &cf.fields;
    (areMethods ? cf.methods_count : cf.fields_count) = count;
    reserveFor(*members, count);
}

void ModelBuilder::member(const MemberHead& m) {
    MemberInfo& stored = members->emplace_back();
    stored.access_flags = m.access_flags;
    stored.name_index = m.name_index;
    stored.descriptor_index = m.descriptor_index;
    stored.attributes_count = m.attributes_count;
    nextList = &stored.attributes;
    nextFate = methods ? CodeFate::KeepFirst : CodeFate::Release;
}

void ModelBuilder::classAttributes(u2 count) {
    cf.attributes_count = count;
    nextList = &cf.attributes;
    nextFate = CodeFate::Release;
}

// A member's or the class's list goes straight to its place, with no frame (the frames then
// are those of the attributes that hold lists, and of their lists); a list inside an
// attribute (a Code's, a record component's) is gathered in a frame of its own.
void ModelBuilder::beginAttributes(u2 count) {
    if (depth == 0) {
        reserveFor(*nextList, count);
        return;
    }
    const CodeFate fate = top().inner;
    Frame& f = push();
    f.isList = true;
    f.fate = fate;
    f.count = count;
    reserveFor(f.own, count);
}

void ModelBuilder::endAttributes() {
    if (depth == 0) {
        if (nextList->capacity() != nextList->size())
            nextList->shrink_to_fit(); // the reservation grew by doubling
        return;
    }
    Frame& f = top();
    const std::span<AttributeSlot> stored{storeEntries(cf.storage, std::span<const AttributeSlot>(f.own)), f.own.size()};
    const u2 count = f.count;
    f.own.clear();
    --depth;
    Frame& owner = top();
    if (!owner.components.empty())
        owner.components.back().first_attribute = stored.data();
    else
        owner.code.attributes_count = count, owner.code.attributes = stored;
}

void ModelBuilder::unknownAttribute(const AttributeHead& h) {
    (depth == 0 ? *nextList : top().own).emplace_back(); // an empty slot
    noteUnknownAttribute(cf, h);
}

// A Code or a Record: its slot as beginAttribute leaves it, and a frame for the lists inside it.
void ModelBuilder::beginHolder(const AttributeHead& h) {
    const bool outer = depth == 0;
    CodeFate& listFate = outer ? nextFate : top().fate;
    AttributeSlot& slot = (outer ? *nextList : top().own).back();
    Attribute header;
    header.kind = h.kind;
    header.attribute_name_index = h.name_index;
    header.attribute_length = h.length;
    const CodeFate fate = listFate;
    const bool code = h.kind == AttributeKind::Code;
    if (code && fate == CodeFate::KeepFirst)
        listFate = CodeFate::Release; // the method's Code is kept; any after it is released
    if (!code || fate == CodeFate::KeepFirst)
        slot = newRecord<Attribute>(cf.storage), *slot = header;
    // The place of the lists inside it: a Code kept or a Record holds lists whose Code
    // attributes are released; inside a Code being released, all goes with it.
    Frame& f = push();
    f.isList = false;
    f.record = slot;
    f.released = f.ownStorage = false;
    f.inner = fate == CodeFate::InRelease ? CodeFate::InRelease : CodeFate::Release;
    if (code && fate != CodeFate::KeepFirst) {
        // Read exactly as a kept one, then released with all it holds. The outermost such
        // read carves from storage of its own, given back with it, so that what it held
        // leaves nothing behind in the model. The slot stays empty.
        f.released = true;
        f.held = header;
        f.inner = CodeFate::InRelease;
        f.ownStorage = fate == CodeFate::Release;
        if (f.ownStorage)
            f.kept = std::exchange(cf.storage, Storage{});
    }
}

void ModelBuilder::beginCode(const AttributeHead&, const CodeAttribute& c, std::span<const u1> code) {
    CodeAttribute& gathered = top().code;
    gathered = c;
    if (!code.empty()) {
        u1* bytes = static_cast<u1*>(allocate(cf.storage, code.size(), 1));
        std::memcpy(bytes, code.data(), code.size());
        gathered.code = {bytes, code.size()};
    }
}

void ModelBuilder::exceptionTable(std::span<const ExceptionTableEntry> rows) {
    CodeAttribute& gathered = top().code;
    gathered.exception_table_length = static_cast<u2>(rows.size());
    gathered.exception_entries = storeEntries(cf.storage, rows);
}

// The record is stored once the whole structure is read; until then the attributes of its own
// list are held by the list's frame, which releases them when the read fails.
void ModelBuilder::endCode(const AttributeHead&) {
    Frame& f = top();
    current().body.record = newRecord<CodeAttribute>(cf.storage);
    *static_cast<CodeAttribute*>(current().body.record) = f.code;
}

void ModelBuilder::beginBootstrapMethods(const AttributeHead&, u2 count) {
    bootstrapMethods.clear();
    bootstrapArguments.clear();
    reserveFor(bootstrapMethods, count);
}

void ModelBuilder::bootstrapMethod(u2 ref, std::span<const u2> arguments) {
    BootstrapMethod& m = bootstrapMethods.emplace_back();
    m.bootstrap_method_ref = ref;
    m.num_bootstrap_arguments = static_cast<u2>(arguments.size());
    m.arguments_at = static_cast<u4>(bootstrapArguments.size());
    bootstrapArguments.insert(bootstrapArguments.end(), arguments.begin(), arguments.end());
}

// The bootstrap methods, gathered with their arguments apart, then stored as one record: the
// table's head, the methods, and all their arguments.
void ModelBuilder::endBootstrapMethods(const AttributeHead&) {
    Attribute& a = current();
    const std::size_t n = bootstrapMethods.size();
    if (n == 0) {
        a.body.record = emptyRecord<BootstrapMethodsAttribute>();
        return;
    }
    BootstrapMethodsAttribute head;
    head.num_bootstrap_methods = static_cast<u2>(n);
    const std::size_t size = sizeof head + sizeof(BootstrapMethod) * n + sizeof(u2) * bootstrapArguments.size();
    std::byte* p = static_cast<std::byte*>(allocate(cf.storage, size, alignof(BootstrapMethodsAttribute)));
    a.body.record = new (p) BootstrapMethodsAttribute(head);
    auto* stored = reinterpret_cast<BootstrapMethod*>(p + sizeof head);
    for (std::size_t i = 0; i < n; ++i) {
        // From entry i to the arguments: the entries after it, in words, then its first one.
        BootstrapMethod m = bootstrapMethods[i];
        m.arguments_at += static_cast<u4>((n - i) * sizeof(BootstrapMethod) / sizeof(u2));
        new (stored + i) BootstrapMethod(m);
    }
    if (!bootstrapArguments.empty())
        std::memcpy(p + sizeof head + sizeof(BootstrapMethod) * n, bootstrapArguments.data(),
                    sizeof(u2) * bootstrapArguments.size());
}

void ModelBuilder::beginRecord(const AttributeHead&, u2 count) { reserveFor(top().components, count); }

void ModelBuilder::component(const RecordComponentInfo& c) {
    RecordComponentInfo& gathered = top().components.emplace_back(c);
    gathered.first_attribute = nullptr;
}

void ModelBuilder::endRecord(const AttributeHead&) {
    Frame& f = top();
    RecordAttribute head;
    head.components_count = static_cast<u2>(f.components.size());
    storeWithList(cf.storage, current(), head, std::span<const RecordComponentInfo>(f.components));
    f.components.clear(); // now the record's
}

void ModelBuilder::debugExtension(const AttributeHead& h, std::span<const u1> bytes) {
    if (h.length == 0)
        return; // the shared empty record stands for it
    setInlineBody(current(), SourceDebugExtensionAttribute{storeBytes(cf.storage, bytes)});
}

void releaseNothing(const ClassFile&, const Attribute&) {}

// A Code's own attributes.
void releaseCode(const ClassFile& cf, const Attribute& a) {
    if (const auto* code = attributeBody<CodeAttribute>(a))
        for (AttributeSlot& slot : code->attributes)
            freeAttribute(cf, slot);
}

void releaseRecord(const ClassFile& cf, const Attribute& a) {
    if (const RecordAttribute* r = attributeBody<RecordAttribute>(a))
        for (const RecordComponentInfo& c : r->components())
            for (AttributeSlot& slot : c.attributes())
                freeAttribute(cf, slot);
}

} // namespace tessor
