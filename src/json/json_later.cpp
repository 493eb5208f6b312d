// The JSON handlers of the later attribute kinds but the annotations: stack-map frames and the
// Module part by part as the reader's walkers hand them over, the rest as the records and
// tables the parser decoded.
#include "json/json_visitor.h"

namespace tessor {

namespace {

// An object with one resolved reference, the shape shared by the attributes whose body is a single
// pool index: NestHost, Signature and ModuleMainClass.
void oneRef(JsonWalk& k, std::string_view name, u2 index) {
    beginObject(k.j);
    refField(k, name, index);
    endObject(k.j);
}

} // namespace

// ---------------------------------------------------------------- frames

void FrameJson::frame(const StackMapFrame& f) {
    // The object stays open after this call: list, type and end fill it, and endFrame closes it.
    beginObject(k.j);
    field(k.j, "frame_type", f.frame_type);
    field(k.j, "offset_delta", f.offset_delta);
    // The visitor keeps one FrameJson for all its frames, so the flags of the frame before must
    // go; left set, they would make endFrame omit the lists this frame lacks.
    locals = stack = false;
}

void FrameJson::list(std::string_view name) {
    // Keeps locals ahead of stack in the output. A frame that brings only a stack list gets
    // "locals":[] first, then "stack":[ is opened. Any name but "stack" counts as the locals.
    if (name == "stack" && !locals)
        emptyList("locals");
    (name == "stack" ? stack : locals) = true;
    key(k.j, name);
    beginArray(k.j);
}

void FrameJson::type(const VerificationTypeInfo& v) {
    beginObject(k.j);
    field(k.j, "tag", v.tag);
    // Only these two tags carry a value: for an Object it is a pool index and is resolved, for an
    // Uninitialized it is a code offset and stays a plain number. The other tags stand alone.
    if (v.tag == ITEM_Object) {
        refField(k, "class", v.value);
    } else if (v.tag == ITEM_Uninitialized) {
        field(k.j, "offset", v.value);
    }
    endObject(k.j);
}

void FrameJson::end() { endArray(k.j); }

void FrameJson::emptyList(std::string_view name) {
    key(k.j, name);
    beginArray(k.j);
    endArray(k.j);
    (name == "stack" ? stack : locals) = true;
}

void FrameJson::endFrame() {
    // Adds what list did not open, so a frame without either list ends in "locals":[],"stack":[].
    // Locals can be missing here only if stack is too, because list fills them in before a stack.
    if (!locals)
        emptyList("locals");
    if (!stack)
        emptyList("stack");
    endObject(k.j);
}

// Leaves an object and its array open for the frames; endFrames closes both, innermost first.
void JsonVisitor::beginFrames(const AttributeHead&, u2) {
    beginObject(k.j);
    key(k.j, "entries");
    beginArray(k.j);
}

void JsonVisitor::endFrames(const AttributeHead&, std::span<const u1>) {
    endArray(k.j);
    endObject(k.j);
}

// ---------------------------------------------------------------- records and tables

void JsonVisitor::beginBootstrapMethods(const AttributeHead&, u2) {
    beginObject(k.j);
    key(k.j, "bootstrap_methods");
    beginArray(k.j);
}

void JsonVisitor::bootstrapMethod(u2 ref, std::span<const u2> arguments) {
    beginObject(k.j);
    refField(k, "bootstrap_method_ref", ref);
    refList(k, "bootstrap_arguments", arguments);
    endObject(k.j);
}

void JsonVisitor::endBootstrapMethods(const AttributeHead&) {
    endArray(k.j);
    endObject(k.j);
}

void JsonVisitor::body(const AttributeHead&, const NestHostAttribute& r) { oneRef(k, "host_class", r.host_class_index); }

void JsonVisitor::table(const AttributeHead&, const NestMembersAttribute&, std::span<const u2> rows) {
    refListObject(k, "classes", rows);
}

void JsonVisitor::table(const AttributeHead&, const PermittedSubclassesAttribute&, std::span<const u2> rows) {
    refListObject(k, "classes", rows);
}

void JsonVisitor::table(const AttributeHead&, const InnerClassesAttribute&, std::span<const InnerClassEntry> rows) {
    rowsObject(k, "classes", rows, [](JsonWalk& w, const InnerClassEntry& e) {
        beginObject(w.j);
        refField(w, "inner_class_info", e.inner_class_info_index);
        // The outer class and the inner name may be index 0 in a valid class, as for an anonymous
        // class; they go to refField unchecked like the rest.
        refField(w, "outer_class_info", e.outer_class_info_index);
        refField(w, "inner_name", e.inner_name_index);
        field(w.j, "inner_class_access_flags", e.inner_class_access_flags);
        endObject(w.j);
    });
}

void JsonVisitor::body(const AttributeHead&, const EnclosingMethodAttribute& r) {
    beginObject(k.j);
    refField(k, "class", r.class_index);
    // Index 0 is legal here, for a class not directly enclosed by a method.
    refField(k, "method", r.method_index);
    endObject(k.j);
}

void JsonVisitor::body(const AttributeHead&, const NoBody&) {
    beginObject(k.j);
    endObject(k.j);
}

void JsonVisitor::body(const AttributeHead&, const SignatureAttribute& r) { oneRef(k, "signature", r.signature_index); }

void JsonVisitor::beginRecord(const AttributeHead&, u2) {
    beginObject(k.j);
    key(k.j, "components");
    beginArray(k.j);
}

// The component's object is left open for what follows it, such as its attributes, until
// endComponent closes it.
void JsonVisitor::component(const RecordComponentInfo& c) {
    beginObject(k.j);
    refField(k, "name", c.name_index);
    refField(k, "descriptor", c.descriptor_index);
}

void JsonVisitor::endRecord(const AttributeHead&) {
    endArray(k.j);
    endObject(k.j);
}

// Its whole length is its text, kept as bytes, and given decoded beside them.
void JsonVisitor::debugExtension(const AttributeHead&, std::span<const u1> bytes) {
    beginObject(k.j);
    key(k.j, "debug_extension");
    // The base64 form is the exact one. The text below has U+FFFD wherever the bytes decode to no
    // character, and valueText's false for that is ignored: a lone zero byte gives "AA==" here and
    // only U+FFFD there.
    valueBase64(k.j, bytes);
    key(k.j, "text");
    valueText(k.j, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    endObject(k.j);
}

void JsonVisitor::table(const AttributeHead&, const LocalVariableTypeTableAttribute&,
                        std::span<const LocalVariableTypeTableEntry> rows) {
    // The same row as the local variable table's, with the type under "signature" instead of
    // "descriptor".
    rowsObject(k, "local_variable_type_table", rows, [](JsonWalk& w, const LocalVariableTypeTableEntry& e) {
        localVariableRow(w, e.start_pc, e.length, e.name_index, "signature", e.signature_index, e.index);
    });
}

void JsonVisitor::table(const AttributeHead&, const MethodParametersAttribute&, std::span<const MethodParameter> rows) {
    rowsObject(k, "parameters", rows, [](JsonWalk& w, const MethodParameter& p) {
        beginObject(w.j);
        refField(w, "name", p.name_index);
        field(w.j, "access_flags", p.access_flags);
        endObject(w.j);
    });
}

void JsonVisitor::table(const AttributeHead&, const ModulePackagesAttribute&, std::span<const u2> rows) {
    refListObject(k, "packages", rows);
}

void JsonVisitor::body(const AttributeHead&, const ModuleMainClassAttribute& r) {
    oneRef(k, "main_class", r.main_class_index);
}

// ---------------------------------------------------------------- the Module

void ModuleJson::closeEntry() {
    // An entry has two levels open, its index array and its object, closed in that order. The flag
    // makes a call with no open entry harmless.
    if (entryOpen) {
        endArray(k.j);
        endObject(k.j);
        entryOpen = false;
    }
}

// Closes the tables before t and opens those up to t.
void ModuleJson::moveTo(int t) {
    static constexpr std::string_view tables[] = {"requires", "exports", "opens", "uses", "provides"};
    closeEntry();
    // Steps through each table on the way, so skipped ones come out as empty arrays: from requires
    // (0) to uses (3) it closes requires, writes exports and opens as [], and leaves uses open. At
    // -1 there is no array to close yet. A t at or below the current table moves nothing, so the
    // tables must arrive in ascending order.
    while (table < t) {
        if (table >= 0)
            endArray(k.j);
        ++table;
        key(k.j, tables[table]);
        beginArray(k.j);
    }
}

void ModuleJson::module(u2 name, u2 flags, u2 version) {
    refField(k, "module_name", name);
    field(k.j, "module_flags", flags);
    refField(k, "module_version", version);
    // Opens requires at once, which is why requirement can write its rows without calling moveTo;
    // they must therefore come before any other table's.
    moveTo(0);
}

void ModuleJson::requirement(const ModuleRequires& r) {
    beginObject(k.j);
    refField(k, "requires", r.requires_index);
    field(k.j, "requires_flags", r.requires_flags);
    refField(k, "requires_version", r.requires_version_index);
    endObject(k.j);
}

void ModuleJson::packages(ModulePackageTable t, const ModulePackageTargets& e) {
    const bool exports = t == ModulePackageTable::Exports;
    // Also closes the previous entry, even when the table stays the same, so consecutive exports
    // need no end call between them.
    moveTo(exports ? 1 : 2);
    beginObject(k.j);
    refField(k, exports ? "exports" : "opens", e.index);
    field(k.j, exports ? "exports_flags" : "opens_flags", e.flags);
    key(k.j, exports ? "exports_to" : "opens_to");
    beginArray(k.j);
    // Set only once the array is open: the index calls that follow append to it until the next
    // moveTo closes the entry.
    entryOpen = true;
}

// Writes a bare array element, so it relies on packages or provides having just opened an entry.
void ModuleJson::index(u2 i) { ref(k, i); }

void ModuleJson::uses(u2 i) {
    moveTo(3);
    ref(k, i);
}

void ModuleJson::provides(const ModuleProvides& p) {
    moveTo(4);
    beginObject(k.j);
    refField(k, "provides", p.provides_index);
    key(k.j, "provides_with");
    beginArray(k.j);
    entryOpen = true;
}

void ModuleJson::finish() {
    // Closes the last entry and opens the tables not reached, so all five keys are present even in
    // a module that only has requires. The endArray below then closes provides.
    moveTo(4);
    closeEntry();
    endArray(k.j);
}

void JsonVisitor::beginModule(const AttributeHead&) {
    beginObject(k.j);
    // The ModuleJson is a member that outlives one Module, so its state is reset here; moveTo
    // needs -1 to know that no table's array is open.
    module.table = -1;
    module.entryOpen = false;
}

void JsonVisitor::endModule(const AttributeHead&, std::span<const u1>) {
    // Must precede endObject, since the provides array is still open inside the Module's object.
    module.finish();
    endObject(k.j);
}

} // namespace tessor
