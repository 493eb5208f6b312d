// Every attribute kind of the reader's table on every owner it may stand on, in the assembler
// listing (-m -o jasmin): where the owner's directive list has the kind, its directive stands
// in the owner's part; everywhere else "; lost: NAME" does; never neither. And the directives
// of one owner come in the order of its list, whatever their order in the file. (That this
// order is one the assembler takes is shown by the fixtures, which it assembles.)
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "jasmin/kinds_jasmin.h"
#include "support/builder.h"
#include "support/element_values.h"
#include "support/run.h"

using namespace testing_support;
using tessor::AttributeKind;

namespace {

Bytes u2Body(unsigned v) { return Out().u2(v).b; }

// An attribute of one kind, complete, and the text that begins its directive where the
// listing writes it (empty for a kind the assembler has no directive for).
struct KindCase {
    Bytes attribute;
    std::string directive;
};

// A class Sample (version 61.0) with a field "static f I" and a method "static m(I)V"
// (its code a lone return, unless the case is its Code), which hold the attributes of the
// kinds under test on one owner.
struct Sample {
    ClassBuilder b = publicClass("Sample", 61);
    Member field{0x0008, b.utf8("f"), b.utf8("I"), {}};
    Member method{0x0009, b.utf8("m"), b.utf8("(I)V"), {}};
    std::vector<Bytes> code; // the method's Code attribute's own attributes

    Bytes codeOf(const Bytes& insns) { return b.code(2, 2, insns, {}, code); }

    // The body of each kind: well formed, so that a kind the listing writes is written.
    KindCase kindCase(AttributeKind kind) {
        auto attr = [&](const Bytes& body, std::string directive) {
            return KindCase{b.attribute(std::string(tessor::attribute_names[static_cast<std::size_t>(kind)]), body),
                            std::move(directive)};
        };
        const Bytes oneAnnotation = annotationList({annotation(b.utf8("LA;"), {})});
        switch (kind) {
        case AttributeKind::SourceFile: return attr(u2Body(b.utf8("S.java")), ".source S.java\n");
        case AttributeKind::ConstantValue: return attr(u2Body(b.integer(3)), " I = 3");
        case AttributeKind::Code: return {codeOf(Out().u1(177).b), ".limit stack 2\n"};
        case AttributeKind::Exceptions:
            return attr(Out().u2(1).u2(b.cls("java/io/IOException")).b, ".throws java/io/IOException\n");
        case AttributeKind::LineNumberTable: return attr(Out().u2(1).u2(0).u2(7).b, ".line 7\n");
        case AttributeKind::LocalVariableTable:
            return attr(Out().u2(1).u2(0).u2(1).u2(b.utf8("x")).u2(b.utf8("I")).u2(0).b, ".var 0 is x I from ");
        case AttributeKind::StackMapTable: return attr(u2Body(0), "");
        case AttributeKind::BootstrapMethods: {
            // Its one method serves the invokedynamic of a method "run" of its own.
            const std::string d = "(Ljava/lang/invoke/MethodHandles$Lookup;Ljava/lang/String;"
                                  "Ljava/lang/invoke/MethodType;[Ljava/lang/Object;)Ljava/lang/invoke/CallSite;";
            const unsigned handle = b.raw(Out().u1(15).u1(6).u2(b.methodref("Boot", "bsm", d)).b);
            const unsigned site = b.raw(Out().u1(18).u2(0).u2(b.nameAndType("run", "()V")).b);
            b.methods.push_back(
                {0x0009, b.utf8("run"), b.utf8("()V"), {b.code(1, 0, Out().u1(186).u2(site).u2(0).u1(177).b)}});
            return attr(Out().u2(1).u2(handle).u2(0).b, "invokedynamic \"run\" ()V Boot/bsm");
        }
        case AttributeKind::NestHost: return attr(u2Body(b.cls("Outer")), "");
        case AttributeKind::NestMembers:
        case AttributeKind::PermittedSubclasses: return attr(Out().u2(1).u2(b.cls("Sample$A")).b, "");
        case AttributeKind::InnerClasses:
            return attr(Out().u2(1).u2(b.cls("Sample$In")).u2(b.cls("Sample")).u2(b.utf8("In")).u2(0x0008).b,
                        ".inner_class_attr\n");
        case AttributeKind::EnclosingMethod:
            return attr(Out().u2(b.cls("Outer")).u2(b.nameAndType("make", "(I)V")).b,
                        ".enclosing_method_attr \"Outer\" \"make\" \"(I)V\"");
        case AttributeKind::Synthetic: return attr({}, ".synthetic");
        case AttributeKind::Signature: return attr(u2Body(b.utf8("TT;")), ".signature_attr \"TT;\"");
        case AttributeKind::Record: return attr(Out().u2(1).u2(b.utf8("x")).u2(b.utf8("I")).u2(0).b, "");
        case AttributeKind::SourceDebugExtension: return attr(Out().raw("SMAP\n").b, "");
        case AttributeKind::LocalVariableTypeTable:
            return attr(Out().u2(1).u2(0).u2(1).u2(b.utf8("x")).u2(b.utf8("TT;")).u2(0).b, "");
        case AttributeKind::Deprecated: return attr({}, ".deprecated");
        case AttributeKind::RuntimeVisibleAnnotations:
            return attr(oneAnnotation, ".runtime_visible_annotation\n");
        case AttributeKind::RuntimeInvisibleAnnotations:
            return attr(oneAnnotation, ".runtime_invisible_annotation\n");
        case AttributeKind::RuntimeVisibleParameterAnnotations:
            return attr(Out().u1(1).raw(oneAnnotation).b, ".param .runtime_visible_annotation\n");
        case AttributeKind::RuntimeInvisibleParameterAnnotations:
            return attr(Out().u1(1).raw(oneAnnotation).b, ".param .runtime_invisible_annotation\n");
        case AttributeKind::RuntimeVisibleTypeAnnotations:
        case AttributeKind::RuntimeInvisibleTypeAnnotations:
            return attr(Out().u2(1).u1(0x13).u1(0).raw(annotation(b.utf8("LT;"), {})).b, "");
        case AttributeKind::AnnotationDefault:
            return attr(constValue('I', b.integer(7)), ".annotation_default .elem .int_kind \"\" 7\n");
        case AttributeKind::MethodParameters: return attr(Out().u1(1).u2(b.utf8("x")).u2(0).b, "");
        case AttributeKind::Module: {
            const unsigned name = b.raw(Out().u1(19).u2(b.utf8("m.app")).b);
            return attr(Out().u2(name).u2(0).u2(0).u2(0).u2(0).u2(0).u2(0).u2(0).b, "");
        }
        case AttributeKind::ModulePackages:
            return attr(Out().u2(1).u2(b.raw(Out().u1(20).u2(b.utf8("m/p")).b)).b, "");
        case AttributeKind::ModuleMainClass: return attr(u2Body(b.cls("m/Main")), "");
        case AttributeKind::Unknown: break;
        }
        return {};
    }

    // The class with the attributes on owner (the cases' constants are in its pool either way).
    Bytes build(unsigned owner, const std::vector<Bytes>& attributes, bool codeGiven) {
        switch (owner) {
        case tessor::ON_CLASS: b.attributes = attributes; break;
        case tessor::ON_FIELD: field.attributes = attributes; break;
        case tessor::ON_METHOD: method.attributes = attributes; break;
        case tessor::ON_CODE: code = attributes; break;
        case tessor::ON_COMPONENT: {
            Out record;
            record.u2(1).u2(b.utf8("c")).u2(b.utf8("I")).u2(static_cast<unsigned>(attributes.size()));
            for (const Bytes& a : attributes)
                record.raw(a);
            b.attributes = {b.attribute("Record", record.b)};
            break;
        }
        }
        if (!codeGiven)
            method.attributes.insert(method.attributes.begin(), codeOf(Out().u1(177).b));
        b.fields = {field};
        b.methods.insert(b.methods.begin(), method);
        return b.build();
    }
};

std::string jasmin(const Bytes& bytes) { return listInProcess(bytes, {"-m", "-o", "jasmin"}); }

// The listing of the class with the attributes of kinds on owner (none when bare), and each
// kind's directive.
std::string listing(unsigned owner, const std::vector<AttributeKind>& kinds, bool bare,
                    std::vector<std::string>* directives = nullptr) {
    Sample s;
    std::vector<Bytes> attributes;
    for (AttributeKind kind : kinds) {
        KindCase c = s.kindCase(kind);
        attributes.push_back(c.attribute);
        if (directives != nullptr)
            directives->push_back(c.directive);
    }
    const bool code = owner == tessor::ON_METHOD && std::count(kinds.begin(), kinds.end(), AttributeKind::Code) != 0;
    return jasmin(s.build(owner, bare ? std::vector<Bytes>{} : attributes, code));
}

std::string between(const std::string& text, const std::string& from, const std::string& to) {
    const std::size_t start = text.find(from);
    if (start == std::string::npos)
        return "";
    return text.substr(start, text.find(to, start) - start);
}

// The part of the listing that belongs to owner: a record component's is the class's.
std::string ownerPart(const std::string& l, unsigned owner) {
    switch (owner) {
    case tessor::ON_FIELD: return between(l, ".field ", "; >> METHOD");
    case tessor::ON_METHOD: return between(l, "; >> METHOD 1", ".end method");
    case tessor::ON_CODE: return between(l, "    .limit stack", ".end method");
    default: return l.substr(0, l.find(".field "));
    }
}

// A "; lost: NAME" comment of kind (NAME followed by its facts, " (a second one)" or the
// line's end).
bool namesLoss(const std::string& text, AttributeKind kind) {
    const std::string lost = "; lost: " + std::string(tessor::attribute_names[static_cast<std::size_t>(kind)]);
    for (std::size_t at = text.find(lost); at != std::string::npos; at = text.find(lost, at + 1)) {
        const std::size_t end = at + lost.size();
        if (end == text.size() || text[end] == ',' || text[end] == ' ' || text[end] == '\n')
            return true;
    }
    return false;
}

constexpr unsigned every_owner[] = {tessor::ON_CLASS, tessor::ON_FIELD, tessor::ON_METHOD, tessor::ON_CODE,
                                    tessor::ON_COMPONENT};

TEST(JasminKinds, EveryKindOnEveryOwnerIsWrittenOrNamedLost) {
    for (std::size_t k = 0; k < static_cast<std::size_t>(AttributeKind::Unknown); ++k) {
        const auto kind = static_cast<AttributeKind>(k);
        for (unsigned owner : every_owner) {
            if ((tessor::attributeOwners(kind) & owner) == 0)
                continue;
            SCOPED_TRACE(std::string(tessor::attribute_names[k]) + " on owner " + std::to_string(owner));
            std::vector<std::string> directive;
            const std::string with = listing(owner, {kind}, false, &directive);
            const std::string without = listing(owner, {kind}, true);
            const std::string part = ownerPart(with, owner);
            if ((tessor::writtenOn_jasmin(kind) & owner) != 0) {
                if (directive[0].empty()) {
                    ADD_FAILURE() << "a directive list has the kind, this test no directive";
                    continue;
                }
                // The assembler makes BootstrapMethods of the invokedynamic lines in the code.
                const std::string& where = kind == AttributeKind::BootstrapMethods ? with : part;
                EXPECT_NE(where.find(directive[0]), std::string::npos) << with;
                EXPECT_EQ(without.find(directive[0]), std::string::npos) << without;
                EXPECT_FALSE(namesLoss(with, kind)) << with;
            } else if (owner == tessor::ON_COMPONENT) {
                // The listing writes no Record: its loss is that of its components' attributes.
                EXPECT_TRUE(namesLoss(part, AttributeKind::Record)) << with;
            } else {
                EXPECT_TRUE(namesLoss(part, kind)) << with;
                EXPECT_FALSE(namesLoss(without, kind)) << without;
            }
        }
    }
}

// The order of a list is the order of the listing, also for the rows that other parts of the
// listing write (.source before the class's directives, .throws before the method's, the
// code after them), so the list says truly which order the assembler is given.
TEST(JasminKinds, EachOwnersDirectivesComeInTheOrderOfItsList) {
    for (const tessor::JasminOwner& o : tessor::owners_jasmin)
        for (std::size_t i = 1; i < o.rows.size(); ++i) {
            // Each row and the one before it, in the file the other way round.
            const AttributeKind first = o.rows[i - 1].kind, second = o.rows[i].kind;
            SCOPED_TRACE(std::string(tessor::attribute_names[static_cast<std::size_t>(first)]) + " then " +
                         std::string(tessor::attribute_names[static_cast<std::size_t>(second)]));
            std::vector<std::string> directives;
            const std::string l = listing(o.owner, {second, first}, false, &directives);
            const std::size_t at2 = l.find(directives[0]), at1 = l.find(directives[1]);
            EXPECT_NE(at2, std::string::npos) << l;
            EXPECT_LT(at1, at2) << l;
        }
}

} // namespace
