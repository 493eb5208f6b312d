// JSON lines as a visitor of the reader's structural parser (reader/parse.h): each part of the
// class that the parser hands over is written as it comes, every pool index raw and resolved.
// The handlers of the class's structure are in json_class.cpp, those of the early kinds' bodies
// in json_early.cpp, of the later ones in json_later.cpp and of the annotations in
// json_annotations.cpp; a kind whose body has no handler here fails the build.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "json/json_walk.h"
#include "reader/annotation_records.h"
#include "reader/later_records.h"
#include "reader/parse.h"

namespace tessor {

// Each frame as an object: frame_type, offset_delta, then its locals and stack, each given
// (empty) also where the frame type holds none.
struct FrameJson {
    JsonWalk& k;
    bool locals = false, stack = false;
    void frame(const StackMapFrame& f);
    void list(std::string_view name);
    void type(const VerificationTypeInfo& v);
    void end();
    void endFrame();

private:
    void emptyList(std::string_view name);
};

// Annotations as {"type", "element_value_pairs": [{"name", "value"}]}; element values as
// {"tag"} and the keys of their tag: const_value, type_name and const_name, class_info,
// annotation, values. Type annotations as {"target_type", "target_info": {...}, "type_path":
// [...], "annotation"}.
struct AnnotationJson {
    JsonWalk& k;
    bool typePathOpen = false; // a type annotation's path, until its annotation begins
    bool tableOpen = false;    // a local variable target's table, until its path begins

    void value(const ElementValue& v);
    void element(u2) {}
    void endValue(const ElementValue& v);
    void annotation(const Annotation& a);
    void pair(u2 index, u2 name);
    void endAnnotation(const Annotation& a);
    void typeAnnotation(const TypeAnnotation& ta);
    void localvar(u2, const LocalvarTargetEntry& e);
    void typePath(u1);
    void pathStep(u1, const TypePathEntry& e);
};

// The Module's tables as arrays, in file order; an exports, opens or provides entry holds the
// array of the indexes that follow it.
struct ModuleJson {
    JsonWalk& k;
    int table = -1;         // the table whose array is open: requires, exports, opens, uses, provides
    bool entryOpen = false; // an entry whose index array is open

    void module(u2 name, u2 flags, u2 version);
    void requirement(const ModuleRequires& r);
    void packages(ModulePackageTable t, const ModulePackageTargets& e);
    void index(u2 i);
    void uses(u2 i);
    void provides(const ModuleProvides& p);
    void finish();

private:
    void closeEntry();
    void moveTo(int t);
};

class JsonVisitor {
public:
    static constexpr bool keepsBytes = true;      // unknown attributes and leftover bytes as spans
    static constexpr bool capturesStored = false; // stored bodies are written part by part

    explicit JsonVisitor(JsonWalk& k) : k(k), frames{k}, annotations{k}, module{k} {}

    // The class's structure (json_class.cpp).
    void classHead(u2 access, u2 thisClass, u2 superClass, std::span<const u2> interfaces);
    void beginMembers(bool methods, u2 count);
    void member(const MemberInfo& m);
    void endMember() { endObject(k.j); }
    void endMembers() { endArray(k.j); }
    void classAttributes(u2) {}
    void endClass(std::span<const u1> rest);
    void beginAttributes(u2 count);
    void endAttributes() { endArray(k.j); }
    void unknownAttribute(const AttributeHead&) {}
    void unknownBytes(const AttributeHead& h, std::span<const u1> bytes);
    void beginAttribute(const AttributeHead& h);
    void leftOver(const AttributeHead&, std::uint64_t) {}
    void endAttribute(const AttributeHead& h, std::span<const u1> left);

    // The early kinds (json_early.cpp).
    void body(const AttributeHead& h, const SourceFileAttribute& r);
    void body(const AttributeHead& h, const ConstantValueAttribute& r);
    void beginCode(const AttributeHead& h, const CodeAttribute& c, std::span<const u1> code);
    void exceptionTable(std::span<const ExceptionTableEntry> rows);
    void endCode(const AttributeHead&) { endObject(k.j); }
    void table(const AttributeHead& h, const ExceptionsAttribute& t, std::span<const u2> rows);
    void table(const AttributeHead& h, const LineNumberTableAttribute& t, std::span<const LineNumberTableEntry> rows);
    void table(const AttributeHead& h, const LocalVariableTableAttribute& t,
               std::span<const LocalVariableTableEntry> rows);

    // The later kinds (json_later.cpp).
    void body(const AttributeHead& h, const NestHostAttribute& r);
    void body(const AttributeHead& h, const EnclosingMethodAttribute& r);
    void body(const AttributeHead& h, const NoBody& r);
    void body(const AttributeHead& h, const SignatureAttribute& r);
    void body(const AttributeHead& h, const ModuleMainClassAttribute& r);
    void table(const AttributeHead& h, const NestMembersAttribute& t, std::span<const u2> rows);
    void table(const AttributeHead& h, const PermittedSubclassesAttribute& t, std::span<const u2> rows);
    void table(const AttributeHead& h, const InnerClassesAttribute& t, std::span<const InnerClassEntry> rows);
    void table(const AttributeHead& h, const LocalVariableTypeTableAttribute& t,
               std::span<const LocalVariableTypeTableEntry> rows);
    void table(const AttributeHead& h, const MethodParametersAttribute& t, std::span<const MethodParameter> rows);
    void table(const AttributeHead& h, const ModulePackagesAttribute& t, std::span<const u2> rows);
    void beginBootstrapMethods(const AttributeHead& h, u2 count);
    void bootstrapMethod(u2 ref, std::span<const u2> arguments);
    void endBootstrapMethods(const AttributeHead& h);
    void beginRecord(const AttributeHead& h, u2 count);
    void component(const RecordComponentInfo& c);
    void endComponent() { endObject(k.j); }
    void endRecord(const AttributeHead& h);
    void debugExtension(const AttributeHead& h, std::span<const u1> bytes);
    FrameJson& frameParts() { return frames; }
    void beginFrames(const AttributeHead& h, u2 count);
    void endFrames(const AttributeHead& h, std::span<const u1>);
    ModuleJson& moduleParts() { return module; }
    void beginModule(const AttributeHead& h);
    void endModule(const AttributeHead& h, std::span<const u1>);

    // The annotations (json_annotations.cpp).
    AnnotationJson& elementParts() { return annotations; }
    AnnotationJson& typeAnnotationParts() { return annotations; }
    void beginAnnotations(const AttributeHead& h, u2 count);
    void endAnnotations(const AttributeHead& h, std::span<const u1>);
    void beginParameterAnnotations(const AttributeHead& h, u1 count);
    void beginParameter(u2) { beginArray(k.j); }
    void endParameter() { endArray(k.j); }
    void endParameterAnnotations(const AttributeHead& h, std::span<const u1>);
    void beginTypeAnnotations(const AttributeHead& h, u2 count);
    void endTypeAnnotation() { endObject(k.j); } // the object the part visitor opened
    void endTypeAnnotations(const AttributeHead& h, std::span<const u1>);
    void beginAnnotationDefault(const AttributeHead& h);
    void endAnnotationDefault(const AttributeHead& h, std::span<const u1>);

private:
    JsonWalk& k;
    FrameJson frames;
    AnnotationJson annotations;
    ModuleJson module;
    bool methods = false;
};

} // namespace tessor
