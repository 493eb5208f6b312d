// JSON lines as a visitor of the reader's structural parser (reader/class_visitor.h): each part
// of the class that the parser hands over is written as it comes, every pool index raw and
// resolved.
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
#include "reader/class_visitor.h"

namespace tessor {

// Each frame as an object: frame_type, offset_delta, then its locals and stack, each given
// (empty) also where the frame type holds none.
struct FrameJson final : FrameParts {
    explicit FrameJson(JsonWalk& k) : k(k) {}
    JsonWalk& k;
    bool locals = false, stack = false;
    void frame(const StackMapFrame& f) override;
    void list(std::string_view name) override;
    void type(const VerificationTypeInfo& v) override;
    void end() override;
    void endFrame() override;

private:
    void emptyList(std::string_view name);
};

// Annotations as {"type", "element_value_pairs": [{"name", "value"}]}; element values as
// {"tag"} and the keys of their tag: const_value, type_name and const_name, class_info,
// annotation, values. Type annotations as {"target_type", "target_info": {...}, "type_path":
// [...], "annotation"}.
struct AnnotationJson final : AnnotationParts {
    explicit AnnotationJson(JsonWalk& k) : k(k) {}
    JsonWalk& k;
    bool typePathOpen = false; // a type annotation's path, until its annotation begins
    bool tableOpen = false;    // a local variable target's table, until its path begins

    void value(const ElementValue& v) override;
    void element(u2) override {}
    void endValue(const ElementValue& v) override;
    void annotation(const Annotation& a) override;
    void pair(u2 index, u2 name) override;
    void endAnnotation(const Annotation& a) override;
    void typeAnnotation(const TypeAnnotation& ta) override;
    void localvar(u2, const LocalvarTargetEntry& e) override;
    void typePath(u1) override;
    void pathStep(u1, const TypePathEntry& e) override;
};

// The Module's tables as arrays, in file order; an exports, opens or provides entry holds the
// array of the indexes that follow it.
struct ModuleJson final : ModuleParts {
    explicit ModuleJson(JsonWalk& k) : k(k) {}
    JsonWalk& k;
    int table = -1;         // the table whose array is open: requires, exports, opens, uses, provides
    bool entryOpen = false; // an entry whose index array is open

    void module(u2 name, u2 flags, u2 version) override;
    void requirement(const ModuleRequires& r) override;
    void packages(ModulePackageTable t, const ModulePackageTargets& e) override;
    void index(u2 i) override;
    void uses(u2 i) override;
    void provides(const ModuleProvides& p) override;
    void finish();

private:
    void closeEntry();
    void moveTo(int t);
};

class JsonVisitor final : public ClassVisitor {
public:
    explicit JsonVisitor(JsonWalk& k) : k(k), frames{k}, annotations{k}, module{k} {}

    // The class's structure (json_class.cpp).
    void classHead(u2 access, u2 thisClass, u2 superClass, std::span<const u2> interfaces) override;
    void beginMembers(bool methods, u2 count) override;
    void member(const MemberHead& m) override;
    void endMember() override { endObject(k.j); }
    void endMembers() override { endArray(k.j); }
    void classAttributes(u2) override {}
    void endClass(std::span<const u1> rest) override;
    void beginAttributes(u2 count) override;
    void endAttributes() override { endArray(k.j); }
    void unknownAttribute(const AttributeHead&) override {}
    void unknownBytes(const AttributeHead& h, std::span<const u1> bytes) override;
    void beginAttribute(const AttributeHead& h) override;
    void leftOver(const AttributeHead&, std::uint64_t) override {}
    void endAttribute(const AttributeHead& h, std::span<const u1> left) override;

    // The early kinds (json_early.cpp).
    void body(const AttributeHead& h, const SourceFileAttribute& r) override;
    void body(const AttributeHead& h, const ConstantValueAttribute& r) override;
    void beginCode(const AttributeHead& h, const CodeAttribute& c, std::span<const u1> code) override;
    void exceptionTable(std::span<const ExceptionTableEntry> rows) override;
    void endCode(const AttributeHead&) override { endObject(k.j); }
    void table(const AttributeHead& h, const ExceptionsAttribute& t, std::span<const u2> rows) override;
    void table(const AttributeHead& h, const LineNumberTableAttribute& t, std::span<const LineNumberTableEntry> rows) override;
    void table(const AttributeHead& h, const LocalVariableTableAttribute& t,
               std::span<const LocalVariableTableEntry> rows) override;

    // The later kinds (json_later.cpp).
    void body(const AttributeHead& h, const NestHostAttribute& r) override;
    void body(const AttributeHead& h, const EnclosingMethodAttribute& r) override;
    void body(const AttributeHead& h, const NoBody& r) override;
    void body(const AttributeHead& h, const SignatureAttribute& r) override;
    void body(const AttributeHead& h, const ModuleMainClassAttribute& r) override;
    void table(const AttributeHead& h, const NestMembersAttribute& t, std::span<const u2> rows) override;
    void table(const AttributeHead& h, const PermittedSubclassesAttribute& t, std::span<const u2> rows) override;
    void table(const AttributeHead& h, const InnerClassesAttribute& t, std::span<const InnerClassEntry> rows) override;
    void table(const AttributeHead& h, const LocalVariableTypeTableAttribute& t,
               std::span<const LocalVariableTypeTableEntry> rows) override;
    void table(const AttributeHead& h, const MethodParametersAttribute& t, std::span<const MethodParameter> rows) override;
    void table(const AttributeHead& h, const ModulePackagesAttribute& t, std::span<const u2> rows) override;
    void beginBootstrapMethods(const AttributeHead& h, u2 count) override;
    void bootstrapMethod(u2 ref, std::span<const u2> arguments) override;
    void endBootstrapMethods(const AttributeHead& h) override;
    void beginRecord(const AttributeHead& h, u2 count) override;
    void component(const RecordComponentInfo& c) override;
    void endComponent() override { endObject(k.j); }
    void endRecord(const AttributeHead& h) override;
    void debugExtension(const AttributeHead& h, std::span<const u1> bytes) override;
    FrameParts& frameParts() override { return frames; }
    void beginFrames(const AttributeHead& h, u2 count) override;
    void endFrames(const AttributeHead& h, std::span<const u1>) override;
    ModuleParts& moduleParts() override { return module; }
    void beginModule(const AttributeHead& h) override;
    void endModule(const AttributeHead& h, std::span<const u1>) override;

    // The annotations (json_annotations.cpp).
    AnnotationParts& elementParts() override { return annotations; }
    AnnotationParts& typeAnnotationParts() override { return annotations; }
    void beginAnnotations(const AttributeHead& h, u2 count) override;
    void endAnnotations(const AttributeHead& h, std::span<const u1>) override;
    void beginParameterAnnotations(const AttributeHead& h, u1 count) override;
    void beginParameter(u2) override { beginArray(k.j); }
    void endParameter() override { endArray(k.j); }
    void endParameterAnnotations(const AttributeHead& h, std::span<const u1>) override;
    void beginTypeAnnotations(const AttributeHead& h, u2 count) override;
    void endTypeAnnotation() override { endObject(k.j); } // the object the part visitor opened
    void endTypeAnnotations(const AttributeHead& h, std::span<const u1>) override;
    void beginAnnotationDefault(const AttributeHead& h) override;
    void endAnnotationDefault(const AttributeHead& h, std::span<const u1>) override;

private:
    JsonWalk& k;
    FrameJson frames;
    AnnotationJson annotations;
    ModuleJson module;
    bool methods = false;
};

} // namespace tessor
