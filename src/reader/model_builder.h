// The model builder: the structural parser's visitor that makes the model of a class file
// (reader/classfile.h) from the parts the parser hands it. Only a method's first Code is ever
// listed, so it alone is kept; every other is read all the same (the same checks, the same
// failures) and then released at once, leaving its slot empty. A read that fails leaves
// nothing of what was gathered: the builder releases it as it goes.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "reader/annotation_records.h"
#include "reader/classfile.h"
#include "reader/later_records.h"
#include "reader/parse.h"

namespace tessor {

// The releases that the rows of the attribute table name: each frees what its kind's record
// owns (a Code's list, a Record's components' lists), before the model's storage goes.
#define KIND(name, record, place, owners, decode, release, ...) void release(const ClassFile& cf, const Attribute& a);
TESSOR_ATTRIBUTE_KINDS(KIND)
#undef KIND

class ModelBuilder {
public:
    static constexpr bool keepsBytes = false;    // passed-over bytes are not read
    static constexpr bool readsRows = true;
    static constexpr bool capturesStored = true; // frames, annotations and the Module kept as bytes

    explicit ModelBuilder(ClassFile& cf);
    ModelBuilder(const ModelBuilder&) = delete;
    ModelBuilder& operator=(const ModelBuilder&) = delete;
    ~ModelBuilder();

    void classHead(u2 access, u2 thisClass, u2 superClass, std::span<const u2> interfaces);
    void beginMembers(bool methods, u2 count);
    void member(const MemberHead& m);
    void endMember() {}
    void endMembers() {}
    void classAttributes(u2 count);
    void endClass(std::span<const u1>) {}

    void beginAttributes(u2 count);
    void endAttributes();
    void unknownAttribute(const AttributeHead& h);
    void unknownBytes(const AttributeHead&, std::span<const u1>) {}
    // Most attributes hold no list of their own: their slot is made here at once, their body
    // goes into it, and they need no frame.
    void beginAttribute(const AttributeHead& h) {
        const bool outer = depth == 0; // in a member's or the class's list
        AttributeSlot& slot = (outer ? *nextList : top().own).emplace_back();
        if (h.kind == AttributeKind::Code || h.kind == AttributeKind::Record) {
            beginHolder(h);
            return;
        }
        if (Attribute* shared = sharedRecord(h)) {
            slot = shared;
        } else {
            slot = newRecord<Attribute>(cf.storage);
            slot->kind = h.kind;
            slot->attribute_name_index = h.name_index;
            slot->attribute_length = h.length;
            slot->body = {};
        }
        leaf = slot;
    }
    void leftOver(const AttributeHead& h, std::uint64_t n) { noteLeftOver(cf, h, n); }
    void endAttribute(const AttributeHead&, std::span<const u1>) {
        if (leaf != nullptr)
            leaf = nullptr;
        else
            unwind();
    }

    template <typename R>
    void body(const AttributeHead&, const R& r) {
        setInlineBody(current(), r);
    }
    void body(const AttributeHead&, const NoBody&) {} // the shared record stands for it
    template <typename R, typename Row>
    void table(const AttributeHead&, const R& head, std::span<const Row> rows) {
        storeWithList(cf.storage, current(), head, rows);
    }

    void beginCode(const AttributeHead& h, const CodeAttribute& c, std::span<const u1> code);
    void exceptionTable(std::span<const ExceptionTableEntry> rows);
    void endCode(const AttributeHead& h);

    void beginBootstrapMethods(const AttributeHead& h, u2 count);
    void bootstrapMethod(u2 ref, std::span<const u2> arguments);
    void endBootstrapMethods(const AttributeHead& h);

    void beginRecord(const AttributeHead& h, u2 count);
    void component(const RecordComponentInfo& c);
    void endComponent() {}
    void endRecord(const AttributeHead& h);

    void debugExtension(const AttributeHead& h, std::span<const u1> bytes);

    // The bodies kept as the bytes of the file: their parts are looked at by no one here.
    struct IgnoreFrames : IgnoreFrameParts {
        void endFrame() {}
    };
    struct IgnoreModuleParts {
        void module(u2, u2, u2) {}
        void requirement(const ModuleRequires&) {}
        void packages(ModulePackageTable, const ModulePackageTargets&) {}
        void index(u2) {}
        void uses(u2) {}
        void provides(const ModuleProvides&) {}
    };
    IgnoreFrames& frameParts() { return ignoreFrames; }
    IgnoreElementValues& elementParts() { return ignoreValues; }
    IgnoreTypeAnnotations& typeAnnotationParts() { return ignoreTypeAnnotations; }
    IgnoreModuleParts& moduleParts() { return ignoreModule; }
    void beginFrames(const AttributeHead&, u2) {}
    void endFrames(const AttributeHead&, std::span<const u1> bytes) { storeBody<StackMapTableAttribute>(bytes); }
    void beginAnnotations(const AttributeHead&, u2) {}
    void endAnnotations(const AttributeHead&, std::span<const u1> bytes) { storeBody<AnnotationsAttribute>(bytes); }
    void beginParameterAnnotations(const AttributeHead&, u1) {}
    void beginParameter(u2) {}
    void endParameter() {}
    void endParameterAnnotations(const AttributeHead&, std::span<const u1> bytes) {
        storeBody<ParameterAnnotationsAttribute>(bytes);
    }
    void beginTypeAnnotations(const AttributeHead&, u2) {}
    void endTypeAnnotation() {}
    void endTypeAnnotations(const AttributeHead&, std::span<const u1> bytes) {
        storeBody<TypeAnnotationsAttribute>(bytes);
    }
    void beginAnnotationDefault(const AttributeHead&) {}
    void endAnnotationDefault(const AttributeHead&, std::span<const u1> bytes) {
        storeBody<AnnotationDefaultAttribute>(bytes);
    }
    void beginModule(const AttributeHead&) {}
    void endModule(const AttributeHead&, std::span<const u1> bytes) { storeBody<ModuleAttribute>(bytes); }

private:
    // What becomes of a Code attribute read in a list.
    enum class CodeFate : u1 {
        KeepFirst, // a method's own list, until its first Code
        Release,   // any other list: a Code in it is released once read
        InRelease, // inside a Code being released: all that is read goes with it
    };

    // An attribute list being read, or an attribute whose body is being read, innermost last.
    struct Frame {
        bool isList = false;
        // A list inside an attribute (a Code's, a record component's): its slots, gathered
        // here and stored in the model's storage once complete.
        std::vector<AttributeSlot> own;
        CodeFate fate = CodeFate::Release;
        u2 count = 0;
        // An attribute: its record (a slot's, or one shared by every attribute of its kind),
        // or, for a Code that is released, the record held here until it is.
        Attribute* record = nullptr;
        bool released = false;
        bool ownStorage = false; // the outermost released Code: its storage goes with it
        Attribute held;
        Storage kept;            // the model's storage while a released Code has its own
        CodeFate inner = CodeFate::Release; // the fate of a Code in the lists inside it
        CodeAttribute code;                 // a Code's record as it is gathered
        std::vector<RecordComponentInfo> components; // a Record's, until it is stored
    };

    // The frames are kept from attribute to attribute, so that an attribute costs no frame of
    // its own: depth of them are in use.
    Frame& push();
    Frame& top() { return frames[depth - 1]; }
    Attribute& current() {
        if (leaf != nullptr)
            return *leaf;
        Frame& f = top();
        return f.released ? f.held : *f.record;
    }
    template <typename T>
    void storeBody(std::span<const u1> bytes) {
        setInlineBody(current(), T{storeBytes(cf.storage, bytes)});
    }
    // Releases what the innermost frame holds and drops it (a read that failed).
    void unwind();
    void beginHolder(const AttributeHead& h);
    // The one record that stands for every attribute of a kind without a body (and every empty
    // SourceDebugExtension), or null.
    static Attribute* sharedRecord(const AttributeHead& h);
    static std::vector<Frame>& threadFrames();

    ClassFile& cf;
    // The frames of every read, kept from class to class: depth of them are this read's.
    std::vector<Frame>& frames;
    std::size_t depth = 0;
    // The attribute being read when it holds no list of its own (most of them): it needs no
    // frame, and its body goes here.
    Attribute* leaf = nullptr;
    std::vector<MemberInfo>* members = nullptr;
    bool methods = false;
    std::vector<AttributeSlot>* nextList = nullptr; // the member's or the class's list
    CodeFate nextFate = CodeFate::Release;          // and the fate of a Code in it
    std::vector<BootstrapMethod> bootstrapMethods; // arguments_at: the first in arguments
    std::vector<u2> bootstrapArguments;
    IgnoreFrames ignoreFrames;
    IgnoreElementValues ignoreValues;
    IgnoreTypeAnnotations ignoreTypeAnnotations;
    IgnoreModuleParts ignoreModule;
};

} // namespace tessor
