// Declarations in today's notation, from class files made here: modifiers by owner, the
// keywords, constructors and "static {}", varargs, throws, generic types from a Signature
// and the erased form where it does not parse, and the comment of the flags not shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/options.h"
#include "render/declarations.h"
#include "support/builder.h"
#include "support/model.h"

using namespace tessor;
using testing_support::Bytes;
using testing_support::ClassBuilder;
using testing_support::Member;
using testing_support::Out;

namespace {

// Today's mode, in which the later kinds are read.
struct Modern : testing_support::OptionScope {
    // The bit is added to the options already in force, so the other settings keep their values;
    // the cast is needed because the OR yields an int.
    Modern() : OptionScope(static_cast<std::uint8_t>(options | OPT_MODERN)) {}
};

Bytes signatureAttribute(ClassBuilder& b, const std::string& text) {
    // The attribute body is only a two-byte pool index, so the text must go into the same builder
    // that later writes the class.
    Out o;
    o.u2(b.utf8(text));
    return b.attribute("Signature", o.b);
}

// A class a/b/C extending a/b/Base, with what the test adds.
ClassBuilder classC(unsigned access = 0x0021) {
    // The builder is returned unfinished so that a test can still replace the superclass or add
    // interfaces, members and attributes before build() is called.
    ClassBuilder b;
    b.major = 69;
    b.access = access;
    b.thisClass = b.cls("a/b/C");
    b.superClass = b.cls("a/b/Base");
    return b;
}

// Name and descriptor are stored as pool indices, so a member is meaningful only in the builder
// passed here, and its attributes must have been made with that builder too.
Member member(ClassBuilder& b, unsigned flags, const std::string& name, const std::string& descriptor,
              std::vector<Bytes> attributes = {}) {
    Member m;
    m.flags = flags;
    m.name = b.utf8(name);
    m.descriptor = b.utf8(descriptor);
    m.attributes = std::move(attributes);
    return m;
}

TEST(Declarations, ClassLines) {
    Modern modern;
    struct Case {
        unsigned access;
        bool objectSuper;
        std::vector<std::string> interfaces;
        std::string signature; // empty: none
        std::string line, hidden;
    };
    // Flags that the line already expresses leave no comment: 0x0020 is dropped silently, and so
    // is the abstract bit of an interface. Bits with a name but no keyword are named, as in
    // 0x5031, where 0x1000 and 0x4000 give "synthetic enum"; a bit with no meaning for a class,
    // such as 0x0002, is shown in hex. The signature "<T>La/b/Base;" fails because a type
    // parameter needs a colon and bound after its name.
    const Case cases[] = {
        {0x0021, false, {}, "", "public class a.b.C extends a.b.Base", ""},
        {0x0031, true, {}, "", "public final class a.b.C", ""},
        {0x0421, false, {"java/io/Serializable", "java/lang/Runnable"}, "",
         "public abstract class a.b.C extends a.b.Base implements java.io.Serializable,java.lang.Runnable", ""},
        {0x0601, true, {"java/util/List"}, "", "public interface a.b.C extends java.util.List", ""},
        {0x2601, true, {"java/lang/annotation/Annotation"}, "",
         "public interface a.b.C extends java.lang.annotation.Annotation", " // annotation"},
        {0x5031, true, {}, "", "public final class a.b.C", " // synthetic enum"},
        {0x0023, false, {}, "", "public class a.b.C extends a.b.Base", " // 0x0002"},
        {0x0021, true, {"java/util/List"}, "<T:Ljava/lang/Object;>Ljava/lang/Object;Ljava/util/List<TT;>;",
         "public class a.b.C<T> implements java.util.List<T>", ""},
        {0x0021, false, {}, "<T:Ljava/lang/Number;>La/b/Base<TT;>;", "public class a.b.C<T extends java.lang.Number> extends a.b.Base<T>", ""},
        // A signature that does not parse leaves the erased line.
        {0x0021, false, {"java/util/List"}, "<T>La/b/Base;", "public class a.b.C extends a.b.Base implements java.util.List", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ClassBuilder b = classC(c.access);
        // A superclass of java.lang.Object is expected to vanish from the line, so these cases
        // cover the missing extends clause.
        if (c.objectSuper)
            b.superClass = b.cls("java/lang/Object");
        for (const std::string& i : c.interfaces)
            b.interfaces.push_back(b.cls(i));
        if (!c.signature.empty())
            b.attributes.push_back(signatureAttribute(b, c.signature));
        auto cf = testing_support::readModel(b.build());
        ASSERT_NE(cf, nullptr);
        EXPECT_EQ(classDeclaration(*cf), c.line);
        // The second argument is the class's full flag set and the third is what the declaration
        // already says; the comment holds the difference. Both functions must therefore agree on
        // what counts as shown, or a flag would be repeated or lost.
        EXPECT_EQ(hiddenFlags(FlagOwner::Class, cf->access_flags, classFlagsShown(*cf)), c.hidden);
    }
}

TEST(Declarations, MemberLines) {
    Modern modern;
    ClassBuilder b = classC();
    const unsigned thrown = b.cls("java/io/IOException");
    Out exceptions;
    // The body is a count followed by that many class indices. It is built once and used by two
    // methods, which works because both live in the same pool.
    exceptions.u2(2).u2(thrown).u2(b.cls("java/lang/InterruptedException"));
    // The bits 0x0040 and 0x0080 mean volatile and transient on a field but bridge and varargs on
    // a method, so 0x00C2 reads as private volatile transient here. The last signature lacks its
    // closing semicolon, so the type comes from the descriptor.
    b.fields = {
        member(b, 0x0019, "MAX", "I"),
        member(b, 0x00C2, "cache", "Ljava/util/Map;", {signatureAttribute(b, "Ljava/util/Map<TK;[TV;>;")}),
        member(b, 0x5019, "ONE", "La/b/C;"),
        member(b, 0x0002, "names", "[[Ljava/lang/String;", {signatureAttribute(b, "[[Ljava/lang/String")}),
    };
    // These cover both sides of the fallback. "(J)" has no return type, and "List<I>" uses a
    // primitive as a type argument, so neither parses and the descriptor supplies the types. In
    // contrast, "thrower" takes its throws clause from the signature and prints the type variable
    // E instead of the listed classes.
    b.methods = {
        member(b, 0x0001, "<init>", "(I)V"),
        member(b, 0x0008, "<clinit>", "()V"),
        member(b, 0x0089, "run", "([Ljava/lang/String;)V"),
        member(b, 0x0081, "odd", "(I)V"), // varargs whose last parameter is no array
        member(b, 0x1041, "compareTo", "(Ljava/lang/Object;)I"),
        member(b, 0x0401, "read", "()I", {b.attribute("Exceptions", exceptions.b)}),
        member(b, 0x0008, "first", "(Ljava/util/List;)Ljava/lang/Object;",
               {signatureAttribute(b, "<U:Ljava/lang/Object;>(Ljava/util/List<TU;>;)TU;")}),
        member(b, 0x0001, "thrower", "()V",
               {signatureAttribute(b, "<E:Ljava/lang/Exception;>()V^TE;"), b.attribute("Exceptions", exceptions.b)}),
        member(b, 0x0001, "broken", "(J)V", {signatureAttribute(b, "(J)")}),
        member(b, 0x0001, "sizes", "(Ljava/util/List;)V", {signatureAttribute(b, "(Ljava/util/List<I>;)V")}),
        member(b, 0x8101, "bits", "()V"),
    };
    auto cf = testing_support::readModel(b.build());
    ASSERT_NE(cf, nullptr);
    const std::vector<std::string> fields = {
        "public static final int MAX",
        "private volatile transient java.util.Map<K, V[]> cache",
        "public static final a.b.C ONE // synthetic enum",
        "private java.lang.String[][] names",
    };
    const std::vector<std::string> methods = {
        "public a.b.C(int)",
        "static {}",
        "public static void run(java.lang.String...)",
        "public void odd(int) // varargs",
        "public int compareTo(java.lang.Object) // bridge synthetic",
        "public abstract int read() throws java.io.IOException, java.lang.InterruptedException",
        "static <U> U first(java.util.List<U>)",
        "public <E extends java.lang.Exception> void thrower() throws E",
        "public void broken(long)",
        "public void sizes(java.util.List)",
        "public native void bits() // 0x8000",
    };
    // The counts are asserted first because the loop indexes both lists with the same position.
    ASSERT_EQ(cf->fields.size(), fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const MemberInfo& f = cf->fields[i];
        const std::string hidden = hiddenFlags(FlagOwner::Field, f.access_flags, fieldFlagsShown(f.access_flags));
        EXPECT_EQ(fieldDeclaration(*cf, f) + hidden, fields[i]);
    }
    ASSERT_EQ(cf->methods.size(), methods.size());
    for (std::size_t i = 0; i < methods.size(); ++i) {
        const MemberInfo& m = cf->methods[i];
        // The class and the whole method are passed, not just the flags, because what is shown can
        // depend on more: 0x0080 becomes "..." for the array parameter of run, but stays in the
        // comment for odd(int).
        const std::string hidden = hiddenFlags(FlagOwner::Method, m.access_flags, methodFlagsShown(*cf, m));
        EXPECT_EQ(methodDeclaration(*cf, m) + hidden, methods[i]);
    }
}

// A module-info's line from its Module attribute: "open" for ACC_OPEN alone among the
// module's flags, the version after "@" where there is one (javap 25 writes the same lines).
TEST(Declarations, ModuleLines) {
    Modern modern;
    struct Case {
        unsigned flags;
        std::string version; // empty: none
        std::string line;
    };
    const Case cases[] = {
        {0x0020, "1.0", "open module m.x@1.0"},
        {0x0020, "", "open module m.x"},
        {0x0000, "1.0", "module m.x@1.0"},
        {0x9000, "", "module m.x"}, // synthetic and mandated say nothing
        {0x9020, "", "open module m.x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A module-info has no superclass, so this starts from a bare builder instead of classC.
        ClassBuilder b;
        b.major = 53;
        b.minor = 0;
        b.access = 0x8000;
        b.thisClass = b.cls("module-info");
        Out name;
        // The module name is its own kind of constant, tag 19 followed by the index of its text,
        // and is added as raw bytes. The attribute refers to this constant and not to the text
        // directly.
        name.u1(19).u2(b.utf8("m.x"));
        const unsigned module = b.raw(name.b);
        Out body;
        // A version index of 0 means that there is no version, which must leave out the "@" as
        // well.
        body.u2(module).u2(c.flags).u2(c.version.empty() ? 0 : b.utf8(c.version));
        // The five table counts have to be present even when they are zero, since the attribute's
        // layout has no optional parts.
        for (int count = 0; count < 5; ++count)
            body.u2(0); // requires, exports, opens, uses, provides
        b.attributes.push_back(b.attribute("Module", body.b));
        auto cf = testing_support::readModel(b.build());
        ASSERT_NE(cf, nullptr);
        EXPECT_EQ(classDeclaration(*cf), c.line);
        // The class flag 0x8000 is already expressed by the word "module", so it leaves no
        // comment.
        EXPECT_EQ(hiddenFlags(FlagOwner::Class, cf->access_flags, classFlagsShown(*cf)), "");
    }
}

// A method throws what its Exceptions attribute lists, in the Signature's generic types where
// the Signature has a throws part, whatever the two lists' lengths; without the attribute a
// Signature's throws part declares nothing (javap 25 agrees on every row).
TEST(Declarations, ThrowsFromTheExceptionsAttribute) {
    Modern modern;
    struct Case {
        std::string signature;           // empty: none
        std::vector<std::string> thrown; // the Exceptions attribute's classes
        // This is separate from the list because an attribute with no classes differs from a
        // missing one: for "()V^Ljava/io/IOException;" the empty attribute prints the throws
        // clause and the missing one prints none.
        bool exceptions;                 // whether the method has that attribute
        std::string line;
    };
    // When both sources exist the signature replaces the attribute's list as a whole, and the two
    // are never merged: one generic type against two listed classes prints just the one. Only a
    // signature without a throws part, or one that does not parse such as "()V^", lets the listed
    // classes through.
    const Case cases[] = {
        {"<E:Ljava/lang/Exception;>()V^TE;", {}, false, "public abstract <E extends java.lang.Exception> void f()"},
        {"()V^Ljava/io/IOException;", {}, false, "public abstract void f()"},
        {"()V^Ljava/io/IOException;", {"java/lang/Exception"}, true, "public abstract void f() throws java.io.IOException"},
        {"()V^Ljava/io/IOException;^Ljava/lang/InterruptedException;", {"java/lang/Exception"}, true,
         "public abstract void f() throws java.io.IOException, java.lang.InterruptedException"},
        {"()V^Ljava/io/IOException;", {"java/lang/Exception", "java/lang/Error"}, true,
         "public abstract void f() throws java.io.IOException"},
        {"()V^Ljava/io/IOException;", {}, true, "public abstract void f() throws java.io.IOException"},
        {"()V", {"java/lang/Exception"}, true, "public abstract void f() throws java.lang.Exception"},
        {"", {"java/lang/Exception", "java/lang/Error"}, true,
         "public abstract void f() throws java.lang.Exception, java.lang.Error"},
        {"", {}, true, "public abstract void f()"},
        // A Signature that does not parse: the descriptor's types and the attribute's classes.
        {"()V^", {"java/lang/Exception"}, true, "public abstract void f() throws java.lang.Exception"},
    };
    for (const Case& c : cases) {
        // The signature is part of the trace because several rows expect the same line.
        SCOPED_TRACE(c.signature + " / " + c.line);
        // The class is abstract (0x0400), matching the abstract method f, which has no Code
        // attribute.
        ClassBuilder b = classC(0x0421);
        std::vector<Bytes> attributes;
        if (!c.signature.empty())
            attributes.push_back(signatureAttribute(b, c.signature));
        // The attribute is written even when the list of classes is empty, as that is the case
        // under test.
        if (c.exceptions) {
            std::vector<unsigned> classes;
            for (const std::string& name : c.thrown)
                classes.push_back(b.cls(name));
            attributes.push_back(b.exceptions(classes));
        }
        b.methods = {member(b, 0x0401, "f", "()V", attributes)};
        auto cf = testing_support::readModel(b.build());
        ASSERT_NE(cf, nullptr);
        EXPECT_EQ(methodDeclaration(*cf, cf->methods[0]), c.line);
    }
}

// Interface methods: abstract ones say so, those with a body are default methods, static and
// private ones are neither.
TEST(Declarations, InterfaceMethods) {
    Modern modern;
    ClassBuilder b = classC(0x0601);
    b.superClass = b.cls("java/lang/Object");
    // None of these members carries a Code attribute, so "default" is decided by flags alone:
    // isEmpty is public and neither abstract, static nor private.
    b.methods = {
        member(b, 0x0401, "size", "()I"),
        member(b, 0x0001, "isEmpty", "()Z"),
        member(b, 0x0009, "of", "()La/b/C;"),
        member(b, 0x0002, "helper", "()V"),
    };
    auto cf = testing_support::readModel(b.build());
    ASSERT_NE(cf, nullptr);
    const char* const expected[] = {"public abstract int size()", "public default boolean isEmpty()",
                                    "public static a.b.C of()", "private void helper()"};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(methodDeclaration(*cf, cf->methods[i]), expected[i]);
}

TEST(Declarations, DottedNames) {
    // Only slashes become dots; the "$" of a nested class stays. A leading "[" makes the name an
    // array descriptor, so "[[I" is read as int with two dimensions, while a name without it is
    // taken as a plain class name.
    EXPECT_EQ(dottedClassName("java/util/Map$Entry"), "java.util.Map$Entry");
    EXPECT_EQ(dottedClassName("[Ljava/lang/String;"), "java.lang.String[]");
    EXPECT_EQ(dottedClassName("[[I"), "int[][]");
    EXPECT_EQ(dottedClassName("Plain"), "Plain");
}

} // namespace
