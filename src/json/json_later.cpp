// The JSON handlers of the later attribute kinds but the annotations: stack-map frames and the
// Module through the reader's own decoders, the rest as tables of their rows.
#include "json/json_bodies.h"

namespace tessor {

namespace {

bool emptyObject(JsonWalk& k) {
    beginObject(k.j);
    endObject(k.j);
    return true;
}

bool oneRef(JsonWalk& k, std::string_view name) {
    beginObject(k.j);
    const bool ok = refField(k, name);
    endObject(k.j);
    return ok;
}

void verificationType(JsonWalk& k, const VerificationTypeInfo& v) {
    beginObject(k.j);
    field(k.j, "tag", v.tag);
    if (v.tag == ITEM_Object) {
        key(k.j, "class");
        ref(k, v.value);
    } else if (v.tag == ITEM_Uninitialized) {
        field(k.j, "offset", v.value);
    }
    endObject(k.j);
}

// Each frame as an object: frame_type, offset_delta, then its locals and stack, each given
// (empty) also where the frame type holds none.
struct FrameJson {
    JsonWalk& k;
    bool locals = false, stack = false;
    void frame(const StackMapFrame& f) {
        beginObject(k.j);
        field(k.j, "frame_type", f.frame_type);
        field(k.j, "offset_delta", f.offset_delta);
        locals = stack = false;
    }
    void list(std::string_view name) {
        if (name == "stack" && !locals)
            emptyList("locals");
        (name == "stack" ? stack : locals) = true;
        key(k.j, name);
        beginArray(k.j);
    }
    void type(const VerificationTypeInfo& v) { verificationType(k, v); }
    void end() { endArray(k.j); }
    void emptyList(std::string_view name) {
        key(k.j, name);
        beginArray(k.j);
        endArray(k.j);
        (name == "stack" ? stack : locals) = true;
    }
    void finish() {
        if (!locals)
            emptyList("locals");
        if (!stack)
            emptyList("stack");
        endObject(k.j);
    }
};

} // namespace

bool decodeBody_json(JsonWalk& k, u4, const StackMapTableAttribute*) {
    FrameJson visit{k};
    return listObject(
        k, "entries",
        [&] {
            StackMapFrame f;
            if (!check(k, readFrame(k.in, f, visit)))
                return false;
            visit.finish();
            return true;
        },
        false);
}

bool decodeBody_json(JsonWalk& k, u4, const BootstrapMethodsAttribute*) {
    return listObject(k, "bootstrap_methods", [&] {
        u2 arguments = 0;
        return refField(k, "bootstrap_method_ref") && word(k, arguments) &&
               refList(k, "bootstrap_arguments", arguments);
    });
}

bool decodeBody_json(JsonWalk& k, u4, const NestHostAttribute*) { return oneRef(k, "host_class"); }
bool decodeBody_json(JsonWalk& k, u4, const NestMembersAttribute*) { return countedRefList(k, "classes"); }
bool decodeBody_json(JsonWalk& k, u4, const PermittedSubclassesAttribute*) { return countedRefList(k, "classes"); }

bool decodeBody_json(JsonWalk& k, u4, const InnerClassesAttribute*) {
    return rowTable(k, "classes", {"inner_class_info!", "outer_class_info!", "inner_name!", "inner_class_access_flags"});
}

bool decodeBody_json(JsonWalk& k, u4, const EnclosingMethodAttribute*) {
    beginObject(k.j);
    const bool ok = refField(k, "class") && refField(k, "method");
    endObject(k.j);
    return ok;
}

bool decodeBody_json(JsonWalk& k, u4, const NoBody*) { return emptyObject(k); }
bool decodeBody_json(JsonWalk& k, u4, const SignatureAttribute*) { return oneRef(k, "signature"); }

bool decodeBody_json(JsonWalk& k, u4, const RecordAttribute*) {
    return listObject(k, "components", [&] {
        u2 attributes = 0;
        return refField(k, "name") && refField(k, "descriptor") && word(k, attributes) && attributeList(k, attributes);
    });
}

// Its whole length is its text, kept as bytes, and given decoded beside them.
bool decodeBody_json(JsonWalk& k, u4 length, const SourceDebugExtensionAttribute*) {
    const std::span<const u1> bytes = takeBytes(k, length);
    if (k.status != STATUS_OK)
        return false;
    beginObject(k.j);
    key(k.j, "debug_extension");
    valueBase64(k.j, bytes);
    key(k.j, "text");
    valueText(k.j, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    endObject(k.j);
    return true;
}

bool decodeBody_json(JsonWalk& k, u4, const LocalVariableTypeTableAttribute*) {
    return rowTable(k, "local_variable_type_table", {"start_pc", "length", "name!", "signature!", "index"});
}

bool decodeBody_json(JsonWalk& k, u4, const MethodParametersAttribute*) {
    return listObject(
        k, "parameters", [&] { return refField(k, "name") && wordField(k, "access_flags"); }, true, true);
}

namespace {

// The Module's tables as arrays, in file order; an exports, opens or provides entry holds the
// array of the indexes that follow it.
struct ModuleJson {
    JsonWalk& k;
    int table = -1;        // the table whose array is open: requires, exports, opens, uses, provides
    bool entryOpen = false; // an entry whose index array is open
    static constexpr std::string_view tables[] = {"requires", "exports", "opens", "uses", "provides"};

    void closeEntry() {
        if (entryOpen) {
            endArray(k.j);
            endObject(k.j);
            entryOpen = false;
        }
    }
    // Closes the tables before t and opens those up to t.
    void moveTo(int t) {
        closeEntry();
        while (table < t) {
            if (table >= 0)
                endArray(k.j);
            ++table;
            key(k.j, tables[table]);
            beginArray(k.j);
        }
    }
    void module(u2 name, u2 flags, u2 version) {
        key(k.j, "module_name");
        ref(k, name);
        field(k.j, "module_flags", flags);
        key(k.j, "module_version");
        ref(k, version);
        moveTo(0);
    }
    void requirement(const ModuleRequires& r) {
        beginObject(k.j);
        key(k.j, "requires");
        ref(k, r.requires_index);
        field(k.j, "requires_flags", r.requires_flags);
        key(k.j, "requires_version");
        ref(k, r.requires_version_index);
        endObject(k.j);
    }
    void packages(ModulePackageTable table, const ModulePackageTargets& e) {
        const bool exports = table == ModulePackageTable::Exports;
        moveTo(exports ? 1 : 2);
        beginObject(k.j);
        key(k.j, exports ? "exports" : "opens");
        ref(k, e.index);
        field(k.j, exports ? "exports_flags" : "opens_flags", e.flags);
        key(k.j, exports ? "exports_to" : "opens_to");
        beginArray(k.j);
        entryOpen = true;
    }
    void index(u2 i) { ref(k, i); }
    void uses(u2 i) {
        moveTo(3);
        ref(k, i);
    }
    void provides(const ModuleProvides& p) {
        moveTo(4);
        beginObject(k.j);
        key(k.j, "provides");
        ref(k, p.provides_index);
        key(k.j, "provides_with");
        beginArray(k.j);
        entryOpen = true;
    }
    void finish() {
        moveTo(4);
        closeEntry();
        endArray(k.j);
    }
};

} // namespace

bool decodeBody_json(JsonWalk& k, u4, const ModuleAttribute*) {
    beginObject(k.j);
    ModuleJson visit{k};
    if (!check(k, readModuleBody(k.in, visit)))
        return false;
    visit.finish();
    endObject(k.j);
    return true;
}

bool decodeBody_json(JsonWalk& k, u4, const ModulePackagesAttribute*) { return countedRefList(k, "packages"); }
bool decodeBody_json(JsonWalk& k, u4, const ModuleMainClassAttribute*) { return oneRef(k, "main_class"); }

} // namespace tessor
