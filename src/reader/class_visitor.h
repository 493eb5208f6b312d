// The structural parser's visitor as an interface, for an output that walks a class's bytes
// once more after the reader has read them (JSON lines): visitClass runs the reader's one
// parser over the bytes, in the reader, and hands every part to the visitor's handlers, so that
// the output reads no byte itself. The handlers are those that reader/parse.h and
// reader/parse_bodies.h describe; a kind whose body has no handler here fails the build.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "reader/annotation_records.h"
#include "reader/classfile.h"
#include "reader/later_records.h"

namespace tessor {

// The parts of a stack-map frame (readFrame), after each frame endFrame().
class FrameParts {
public:
    virtual void frame(const StackMapFrame& f) = 0;
    virtual void list(std::string_view name) = 0;
    virtual void type(const VerificationTypeInfo& v) = 0;
    virtual void end() = 0;
    virtual void endFrame() = 0;

protected:
    ~FrameParts() = default;
};

// The parts of element values, annotations and type annotations (walkAnnotation,
// walkElementValue, walkTypeAnnotation).
class AnnotationParts {
public:
    virtual void value(const ElementValue& v) = 0;
    virtual void element(u2 index) = 0;
    virtual void endValue(const ElementValue& v) = 0;
    virtual void annotation(const Annotation& a) = 0;
    virtual void pair(u2 index, u2 name) = 0;
    virtual void endAnnotation(const Annotation& a) = 0;
    virtual void typeAnnotation(const TypeAnnotation& ta) = 0;
    virtual void localvar(u2 index, const LocalvarTargetEntry& e) = 0;
    virtual void typePath(u1 length) = 0;
    virtual void pathStep(u1 index, const TypePathEntry& e) = 0;

protected:
    ~AnnotationParts() = default;
};

// The parts of a Module body (readModuleBody).
class ModuleParts {
public:
    virtual void module(u2 name, u2 flags, u2 version) = 0;
    virtual void requirement(const ModuleRequires& r) = 0;
    virtual void packages(ModulePackageTable t, const ModulePackageTargets& e) = 0;
    virtual void index(u2 i) = 0;
    virtual void uses(u2 i) = 0;
    virtual void provides(const ModuleProvides& p) = 0;

protected:
    ~ModuleParts() = default;
};

class ClassVisitor {
public:
    static constexpr bool readsRows = true;
    static constexpr bool keepsBytes = true;      // unknown attributes and leftover bytes as spans
    static constexpr bool capturesStored = false; // stored bodies are handed over part by part

    // The class's structure.
    virtual void classHead(u2 access, u2 thisClass, u2 superClass, std::span<const u2> interfaces) = 0;
    virtual void beginMembers(bool methods, u2 count) = 0;
    virtual void member(const MemberHead& m) = 0;
    virtual void endMember() = 0;
    virtual void endMembers() = 0;
    virtual void classAttributes(u2 count) = 0;
    virtual void endClass(std::span<const u1> rest) = 0;
    virtual void beginAttributes(u2 count) = 0;
    virtual void endAttributes() = 0;
    virtual void unknownAttribute(const AttributeHead& h) = 0;
    virtual void unknownBytes(const AttributeHead& h, std::span<const u1> bytes) = 0;
    virtual void beginAttribute(const AttributeHead& h) = 0;
    virtual void leftOver(const AttributeHead& h, std::uint64_t n) = 0;
    virtual void endAttribute(const AttributeHead& h, std::span<const u1> left) = 0;

    // The bodies, kind by kind.
    virtual void body(const AttributeHead& h, const SourceFileAttribute& r) = 0;
    virtual void body(const AttributeHead& h, const ConstantValueAttribute& r) = 0;
    virtual void body(const AttributeHead& h, const NestHostAttribute& r) = 0;
    virtual void body(const AttributeHead& h, const EnclosingMethodAttribute& r) = 0;
    virtual void body(const AttributeHead& h, const NoBody& r) = 0;
    virtual void body(const AttributeHead& h, const SignatureAttribute& r) = 0;
    virtual void body(const AttributeHead& h, const ModuleMainClassAttribute& r) = 0;
    virtual void table(const AttributeHead& h, const ExceptionsAttribute& t, std::span<const u2> rows) = 0;
    virtual void table(const AttributeHead& h, const LineNumberTableAttribute& t,
                       std::span<const LineNumberTableEntry> rows) = 0;
    virtual void table(const AttributeHead& h, const LocalVariableTableAttribute& t,
                       std::span<const LocalVariableTableEntry> rows) = 0;
    virtual void table(const AttributeHead& h, const NestMembersAttribute& t, std::span<const u2> rows) = 0;
    virtual void table(const AttributeHead& h, const PermittedSubclassesAttribute& t, std::span<const u2> rows) = 0;
    virtual void table(const AttributeHead& h, const InnerClassesAttribute& t,
                       std::span<const InnerClassEntry> rows) = 0;
    virtual void table(const AttributeHead& h, const LocalVariableTypeTableAttribute& t,
                       std::span<const LocalVariableTypeTableEntry> rows) = 0;
    virtual void table(const AttributeHead& h, const MethodParametersAttribute& t,
                       std::span<const MethodParameter> rows) = 0;
    virtual void table(const AttributeHead& h, const ModulePackagesAttribute& t, std::span<const u2> rows) = 0;
    virtual void beginCode(const AttributeHead& h, const CodeAttribute& c, std::span<const u1> code) = 0;
    virtual void exceptionTable(std::span<const ExceptionTableEntry> rows) = 0;
    virtual void endCode(const AttributeHead& h) = 0;
    virtual void beginBootstrapMethods(const AttributeHead& h, u2 count) = 0;
    virtual void bootstrapMethod(u2 ref, std::span<const u2> arguments) = 0;
    virtual void endBootstrapMethods(const AttributeHead& h) = 0;
    virtual void beginRecord(const AttributeHead& h, u2 count) = 0;
    virtual void component(const RecordComponentInfo& c) = 0;
    virtual void endComponent() = 0;
    virtual void endRecord(const AttributeHead& h) = 0;
    virtual void debugExtension(const AttributeHead& h, std::span<const u1> bytes) = 0;
    virtual FrameParts& frameParts() = 0;
    virtual void beginFrames(const AttributeHead& h, u2 count) = 0;
    virtual void endFrames(const AttributeHead& h, std::span<const u1> bytes) = 0;
    virtual ModuleParts& moduleParts() = 0;
    virtual void beginModule(const AttributeHead& h) = 0;
    virtual void endModule(const AttributeHead& h, std::span<const u1> bytes) = 0;
    virtual AnnotationParts& elementParts() = 0;
    virtual AnnotationParts& typeAnnotationParts() = 0;
    virtual void beginAnnotations(const AttributeHead& h, u2 count) = 0;
    virtual void endAnnotations(const AttributeHead& h, std::span<const u1> bytes) = 0;
    virtual void beginParameterAnnotations(const AttributeHead& h, u1 count) = 0;
    virtual void beginParameter(u2 count) = 0;
    virtual void endParameter() = 0;
    virtual void endParameterAnnotations(const AttributeHead& h, std::span<const u1> bytes) = 0;
    virtual void beginTypeAnnotations(const AttributeHead& h, u2 count) = 0;
    virtual void endTypeAnnotation() = 0;
    virtual void endTypeAnnotations(const AttributeHead& h, std::span<const u1> bytes) = 0;
    virtual void beginAnnotationDefault(const AttributeHead& h) = 0;
    virtual void endAnnotationDefault(const AttributeHead& h, std::span<const u1> bytes) = 0;

protected:
    ~ClassVisitor() = default;
};

// Walks the class file bytes, which the reader read into cf by cf.rules (with headOnly or not),
// once more, handing its parts after the pool to v (which ends where cf.pool_end says); the
// walk cannot fail where the read did not.
StatusCode visitClass(std::span<const u1> bytes, const ClassFile& cf, ClassVisitor& v);

} // namespace tessor
