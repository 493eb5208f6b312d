// The assembler listing of later class files (-m -o jasmin): the later attributes that the
// Jasmin assembler can write, in its syntax and in the order it demands; one "; lost:" comment
// for everything else; instructions it cannot write as lines that fail to assemble; the
// version comment. The syntax itself was checked against Debian's jasmin (the fixtures in
// tests/fixtures/jasmin/later/ assemble with every form used here).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/builder.h"
#include "support/element_values.h"
#include "support/run.h"

using namespace testing_support;

namespace {

// Both helpers run the lister inside the test process on the same bytes and differ only in -m, so
// a test that calls both on one class sees exactly what the option adds.
std::string modern(const Bytes& bytes) { return listInProcess(bytes, {"-m", "-o", "jasmin"}); }
// Without -m the listing must stay free of "; lost:" comments; several tests below search this
// output to hold that rule.
std::string early(const Bytes& bytes) { return listInProcess(bytes, {"-o", "jasmin"}); }

// The text between the .super line's end and the first field or method comment: the class
// directives and the class's loss comments.
std::string classPart(const std::string& listing) {
    // A listing must hold a .super line, since the slice is measured from there. The header with
    // the version comment stands before it and so stays out of the result.
    std::size_t from = listing.find(".super");
    from = listing.find('\n', from) + 1;
    // The slice stops in front of the blank line, so the newline that ends the last directive is
    // cut off. That is why expected class parts end without "\n", unlike those compared with
    // methodPart.
    std::size_t to = listing.find("\n\n", from);
    return listing.substr(from, to - from);
}

// The lines of method 1's part between its .method line and its .limit lines (or its end).
std::string methodPart(const std::string& listing) {
    // The space after ".method" makes the search stop at the directive itself. The first match
    // wins, so a test that wants a particular method must add it first.
    std::size_t from = listing.find(".method ");
    from = listing.find('\n', from) + 1;
    // This search runs on to the end of the listing and does not stop at .end method. A method
    // without code must therefore be the only one in its class, or the slice would reach into the
    // next method that has limits.
    std::size_t to = listing.find("    .limit", from);
    if (to == std::string::npos)
        to = listing.find(".end method", from);
    // Both end markers begin at their own line, so the result keeps the final newline and the
    // four-space indent of its lines. Expected strings have to spell out both.
    return listing.substr(from, to - from);
}

// Body of an attribute that holds a single constant pool index, such as Signature, NestHost or
// ModuleMainClass. The index 5 gives the bytes 00 05.
Bytes u2Body(unsigned v) { return Out().u2(v).b; }

// A class Sample (version 61.0) with a default constructor's worth of nothing: tests add
// attributes, fields and methods.
struct Sample {
    // Every index that the helpers return points into this builder's constant pool. Bytes made
    // with one Sample therefore make no sense in another, which is why the test tables store
    // functions that take the Sample instead of finished bytes. Tests set major, minor, access and
    // the rest directly on it before building.
    ClassBuilder b = publicClass("Sample", 61);
    // A static method m()V with the given code and attributes.
    void method(const Bytes& code, const std::vector<Bytes>& attributes = {}, const std::vector<Bytes>& codeAttributes = {},
                unsigned flags = 0x0009, const std::string& name = "m", const std::string& descriptor = "()V") {
        // Adds one method to the class, by default public static (0x0009). The order of calls is
        // the order of the methods in the file, and both methodPart and codePart look at the first
        // one.
        Member m;
        m.flags = flags;
        m.name = b.utf8(name);
        m.descriptor = b.utf8(descriptor);
        m.attributes = attributes;
        // Empty code means a method with no Code attribute, which is how the abstract methods
        // (flags 0x0401) are made. Otherwise Code goes in front of the given attributes, with 2
        // for both the stack and the locals limit, and with an empty exception table. A test that
        // needs a handler has to build its Member itself.
        if (!code.empty())
            m.attributes.insert(m.attributes.begin(), b.code(2, 2, code, {}, codeAttributes));
        b.methods.push_back(m);
    }
    // Tag 15 is CONSTANT_MethodHandle: one byte for the reference kind, then the index of the
    // member reference. The kinds used here are 2 (getStatic), 5 (invokeVirtual) and 6
    // (invokeStatic). Nothing checks that kind and reference fit together.
    unsigned methodHandle(unsigned kind, unsigned ref) { return b.raw(Out().u1(15).u1(kind).u2(ref).b); }
    // Tag 16 is CONSTANT_MethodType. The descriptor's Utf8 entry is made while the argument is
    // evaluated, so it is in the pool before the entry that refers to it.
    unsigned methodType(const std::string& descriptor) { return b.raw(Out().u1(16).u2(b.utf8(descriptor)).b); }
    // Dynamic (tag 17) and InvokeDynamic (tag 18) share one layout, so the tag is a parameter. The
    // bootstrap argument is a row number in the BootstrapMethods attribute, counted from 0, and
    // not a constant pool index; the row need not exist yet when the constant is made.
    unsigned dynamic(unsigned tag, unsigned bootstrap, const std::string& name, const std::string& descriptor) {
        return b.raw(Out().u1(tag).u2(bootstrap).u2(b.nameAndType(name, descriptor)).b);
    }
    // A BootstrapMethods attribute of (method handle, arguments) rows.
    Bytes bootstrapMethods(const std::vector<std::pair<unsigned, std::vector<unsigned>>>& rows) {
        // The position of a row in this list is the number by which dynamic() refers to it, so
        // reordering rows changes which bootstrap method a call site gets. A row is written as
        // handle, argument count, arguments, and one with no arguments still carries its count of
        // 0.
        Out o;
        o.u2(static_cast<unsigned>(rows.size()));
        for (const auto& [handle, args] : rows) {
            o.u2(handle).u2(static_cast<unsigned>(args.size()));
            for (unsigned a : args)
                o.u2(a);
        }
        return b.attribute("BootstrapMethods", o.b);
    }
    // invokedynamic of the InvokeDynamic constant at index, then return.
    static Bytes indyCode(unsigned index, unsigned reserved = 0) {
        // Opcode 186, the index, two bytes that the format reserves as zero, then 177 (return).
        // For index 7 the bytes are BA 00 07 00 00 B1. A reserved value other than 0 makes a
        // malformed instruction on purpose.
        return Out().u1(186).u2(index).u2(reserved).u1(177).b;
    }
    // The usual bootstrap method: static, returning a CallSite.
    unsigned callSiteBootstrap(const std::string& cls = "Boot", unsigned tag = 10, unsigned kind = 6,
                               const std::string& result = "Ljava/lang/invoke/CallSite;") {
        // The first three parameters are those that the JVM passes to a bootstrap method itself;
        // the trailing Object array takes whatever static arguments a row lists, so one descriptor
        // serves each test. The return type is appended last so that a test can replace it alone.
        const std::string d =
            "(Ljava/lang/invoke/MethodHandles$Lookup;Ljava/lang/String;Ljava/lang/invoke/MethodType;[Ljava/lang/Object;)" +
            result;
        // Tag 11 makes an InterfaceMethodref and any other value a Methodref, while kind goes into
        // the handle unchanged. With the defaults the handle is REF_invokeStatic of a class
        // method, the one form that the tests below expect to see written.
        const unsigned ref = tag == 11 ? b.interfaceMethodref(cls, "bsm", d) : b.methodref(cls, "bsm", d);
        return methodHandle(kind, ref);
    }
    // Some tests build twice, in between changing the class or just listing it in the other mode,
    // so building has to leave the builder's contents usable.
    Bytes build() { return b.build(); }
};

// This is how the listing spells the method that callSiteBootstrap() makes with its default
// arguments. The class name, "bsm" and the descriptor must be changed in both places together.
constexpr const char* BSM = "Boot/bsm(Ljava/lang/invoke/MethodHandles$Lookup;Ljava/lang/String;"
                            "Ljava/lang/invoke/MethodType;[Ljava/lang/Object;)Ljava/lang/invoke/CallSite;";

// ------------------------------------------------------------------ without later parts

TEST(JasminLater, AnEarlyClassOfTheAssemblersVersionListsAsWithoutTheOption) {
    Sample s;
    // Version 46.0 is what the assembler writes when nothing in the class asks for more, so -m has
    // no version difference to report here.
    s.b.major = 46;
    Member f;
    f.flags = 0x0019;
    f.name = s.b.utf8("MAX");
    f.descriptor = s.b.utf8("I");
    f.attributes = {s.b.constantValue(s.b.integer(10))};
    s.b.fields.push_back(f);
    // The code is bipush 7, pop, return. With a constant field and a SourceFile, the class holds
    // ordinary parts that both modes list but nothing that an older class file could not contain.
    s.method(Out().u1(0x10).u1(7).u1(0x57).u1(177).b);
    s.b.attributes = {s.b.sourceFile("Sample.java")};
    const Bytes bytes = s.build();
    // The whole listings are compared, not a slice, so even one extra blank line under -m would
    // fail.
    EXPECT_EQ(modern(bytes), early(bytes));
}

// ------------------------------------------------------------------ the version comment

TEST(JasminLater, VersionCommentSaysWhatTheAssemblerWrites) {
    // A row changes a fresh class and gives the exact line expected under the Minor line. The
    // assembler's version follows from what the listing makes it write: 46.0 by default, 49.0 for
    // annotations or a class literal, 51.0 for invokedynamic.
    struct Case {
        const char* name;
        unsigned major, minor;
        // May be null, for rows where the version number alone matters.
        std::function<void(Sample&)> add;
        const char* line; // the comment line, or "" for none
    };
    // Rows in which the class already has the version that the assembler will write expect no
    // comment. The others name both versions, and add a reason where the lower version changes
    // what the JVM does with the class.
    const std::vector<Case> cases = {
        {"assembler's own default", 46, 0, nullptr, ""},
        {"an older version", 45, 3, nullptr, "; lost: class-file version 45.3, the assembler writes 46.0"},
        {"Signature below 49.0", 52, 0,
         [](Sample& s) { s.b.attributes = {s.b.attribute("Signature", u2Body(s.b.utf8("Ljava/lang/Object;")))}; },
         "; lost: class-file version 52.0, the assembler writes 46.0, and below 49.0 the JVM ignores Signature"},
        {"three ignored attributes", 52, 0,
         [](Sample& s) {
             // Three attributes, two on the class and one on a method, show how the names are
             // joined: commas, with "and" before the last. The names come out in a fixed order in
             // one comment for the whole class.
             s.b.attributes = {s.b.attribute("Signature", u2Body(s.b.utf8("Ljava/lang/Object;"))),
                               s.b.attribute("EnclosingMethod", Out().u2(s.b.cls("O")).u2(s.b.nameAndType("f", "()V")).b)};
             // The AnnotationDefault sits on an abstract method: the empty code leaves out Code,
             // and 0x0401 is public abstract.
             s.method({}, {s.b.attribute("AnnotationDefault", constValue('I', s.b.integer(1)))}, {}, 0x0401);
         },
         "; lost: class-file version 52.0, the assembler writes 46.0, and below 49.0 the JVM ignores Signature, "
         "EnclosingMethod and AnnotationDefault"},
        {"annotations make 49.0", 49, 0,
         [](Sample& s) {
             // The class is 49.0 and its annotation makes the assembler write 49.0 as well, so the
             // two agree and no comment is due.
             s.b.attributes = {s.b.attribute("RuntimeVisibleAnnotations", annotationList({annotation(s.b.utf8("LA;"), {})}))};
         },
         ""},
        {"annotations of a later version", 55, 0,
         [](Sample& s) {
             // The same annotation in a 55.0 class still gives 49.0 and nothing higher, so the
             // difference has to be reported.
             s.b.attributes = {s.b.attribute("RuntimeInvisibleAnnotations", annotationList({annotation(s.b.utf8("LA;"), {})}))};
         },
         "; lost: class-file version 55.0, the assembler writes 49.0"},
        {"a class literal makes 49.0", 52, 0,
         [](Sample& s) { s.method(Out().u1(0x12).u1(s.b.cls("java/lang/String")).u1(0x57).u1(177).b); },
         "; lost: class-file version 52.0, the assembler writes 49.0"},
        {"invokedynamic makes 51.0", 52, 0,
         [](Sample& s) {
             const unsigned bsm = s.callSiteBootstrap();
             // Row 0 is named here before any BootstrapMethods attribute exists; the attribute set
             // two lines further down supplies it.
             const unsigned indy = s.dynamic(18, 0, "run", "()V");
             s.method(Sample::indyCode(indy));
             s.b.attributes = {s.bootstrapMethods({{bsm, {}}})};
         },
         "; lost: class-file version 52.0, the assembler writes 51.0"},
        {"51.0 without stack maps", 52, 0,
         [](Sample& s) {
             const unsigned bsm = s.callSiteBootstrap();
             const unsigned indy = s.dynamic(18, 0, "run", "()V");
             // The table has no frames, yet its presence is enough to bring the longer comment.
             // Compare the row above, which has the same call site without the table and gets the
             // short one.
             s.method(Sample::indyCode(indy), {}, {s.b.attribute("StackMapTable", Out().u2(0).b)});
             s.b.attributes = {s.bootstrapMethods({{bsm, {}}})};
         },
         "; lost: class-file version 52.0, the assembler writes 51.0, and without StackMapTable the JVM's verifier "
         "rejects its methods with branches"},
        {"an invokedynamic it cannot write does not count", 52, 0,
         [](Sample& s) {
             // Kind 5 is REF_invokeVirtual, which the assembler has no form for, so the call site
             // becomes a line that fails to assemble. It must then not raise the assembler's
             // version to 51.0, and the comment says 46.0.
             const unsigned bsm = s.callSiteBootstrap("Boot", 10, 5);
             const unsigned indy = s.dynamic(18, 0, "run", "()V");
             s.method(Sample::indyCode(indy));
             s.b.attributes = {s.bootstrapMethods({{bsm, {}}})};
         },
         "; lost: class-file version 52.0, the assembler writes 46.0"},
        {"annotations the assembler would drop do not count", 52, 0,
         [](Sample& s) {
             Member f;
             f.flags = 0x0019;
             f.name = s.b.utf8("X");
             f.descriptor = s.b.utf8("I");
             // An annotation on a field with a constant value is itself a loss, as the test
             // FieldAttributes shows. Since no annotation directive reaches the assembler, the
             // version stays at 46.0 and not 49.0.
             f.attributes = {s.b.constantValue(s.b.integer(1)),
                             s.b.attribute("RuntimeVisibleAnnotations", annotationList({annotation(s.b.utf8("LA;"), {})}))};
             s.b.fields.push_back(f);
         },
         "; lost: class-file version 52.0, the assembler writes 46.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sample s;
        s.b.major = c.major;
        s.b.minor = c.minor;
        // Calling an empty std::function throws std::bad_function_call, so the rows with nullptr
        // depend on this check.
        if (c.add)
            c.add(s);
        const std::string out = modern(s.build());
        // The header ends at the first blank line after the Minor line. Searching for the blank
        // line from that point on keeps an earlier one from cutting the block short.
        const std::string block = out.substr(0, out.find("\n\n", out.find(";    Minor:")));
        const std::string after = block.substr(block.find(";    Minor:"));
        // With no comment expected, the Minor line must be the last line of the block, so no
        // newline may follow it. Otherwise everything after that newline has to equal the expected
        // line, which also rules out a second comment.
        if (*c.line == '\0')
            EXPECT_EQ(after.find('\n'), std::string::npos) << after;
        else
            EXPECT_EQ(after.substr(after.find('\n') + 1), c.line);
    }
}

// ------------------------------------------------------------------ class directives

TEST(JasminLater, ClassDirectivesStandInTheAssemblersOrderWhateverTheirOrderInTheFile) {
    // The attributes are stored in a deliberately mixed order, invisible annotations first and
    // Synthetic last. Listing them in file order would fail the comparison, because the expected
    // text begins with .synthetic and ends with the invisible annotations.
    Sample s;
    s.b.interfaces = {s.b.cls("java/io/Serializable")};
    const unsigned outer = s.b.cls("Sample");
    const unsigned member = s.b.cls("Sample$Member");
    const unsigned anon = s.b.cls("Sample$1");
    Out inner;
    // InnerClasses starts with its row count, and each row is inner class, outer class, simple
    // name and flags. The count of 2 must match the two rows that follow.
    inner.u2(2);
    inner.u2(member).u2(outer).u2(s.b.utf8("Member")).u2(0x0009);
    // An anonymous class has index 0 for both outer class and name. The directive has no way to
    // leave a field out, so the listing writes "null" for each; flags of 0 add no words.
    inner.u2(anon).u2(0).u2(0).u2(0x0000);
    s.b.attributes = {
        s.b.attribute("RuntimeInvisibleAnnotations", annotationList({annotation(s.b.utf8("LHidden;"), {})})),
        s.b.attribute("Signature", u2Body(s.b.utf8("<T:Ljava/lang/Object;>Ljava/lang/Object;"))),
        s.b.attribute("Deprecated", {}),
        s.b.attribute("RuntimeVisibleAnnotations", annotationList({annotation(s.b.utf8("LShown;"), {})})),
        s.b.attribute("EnclosingMethod", Out().u2(s.b.cls("Outer")).u2(s.b.nameAndType("make", "(I)V")).b),
        s.b.attribute("InnerClasses", inner.b),
        s.b.attribute("Synthetic", {}),
    };
    s.b.major = 49;
    // Exact comparison of the whole class part: it fixes the order, and also that no "; lost:"
    // comment appears for attributes that were written in full.
    EXPECT_EQ(classPart(modern(s.build())),
              ".implements java/io/Serializable\n"
              ".synthetic\n"
              ".inner_class_attr\n"
              ".inner_class_spec_attr \"Sample$Member\" \"Sample\" \"Member\" public static .end .inner_class_spec_attr\n"
              ".inner_class_spec_attr \"Sample$1\" \"null\" \"null\" .end .inner_class_spec_attr\n"
              ".end .inner_class_attr\n"
              ".enclosing_method_attr \"Outer\" \"make\" \"(I)V\"\n"
              ".deprecated\n"
              ".signature_attr \"<T:Ljava/lang/Object;>Ljava/lang/Object;\"\n"
              ".runtime_visible_annotation\n"
              ".annotation \"LShown;\"\n"
              ".end .annotation\n"
              ".end .annotation_attr\n"
              ".runtime_invisible_annotation\n"
              ".annotation \"LHidden;\"\n"
              ".end .annotation\n"
              ".end .annotation_attr");
}

// A single entry is tried at a time. A flag that has no word costs only that flag and the entry is
// still written, while an entry whose name or class cannot be expressed is dropped as a whole.
TEST(JasminLater, InnerClassEntriesThatCannotBeWrittenAreNamed) {
    struct Case {
        const char* name;
        std::function<Bytes(ClassBuilder&)> row; // inner, outer, name, flags
        const char* entry;                       // the entry's line, or "" when it is left out
        const char* loss;                        // the loss comment, or ""
    };
    // The flags 0x6E1F set ten bits, from 0x0001 public up to 0x4000 enum, and the expected line
    // has ten words. 0x1010 is synthetic and final, of which just final has a word. The name
    // "null" is refused because that spelling already stands for an absent name. In the last row
    // the index points at a Utf8 entry and not a Class, so there is no name to print and two
    // spaces remain in the comment.
    const std::vector<Case> cases = {
        {"every flag word",
         [](ClassBuilder& b) { return Out().u2(b.cls("A$B")).u2(b.cls("A")).u2(b.utf8("B")).u2(0x6E1F).b; },
         ".inner_class_spec_attr \"A$B\" \"A\" \"B\" public private protected static final interface abstract strictfp "
         "annotation enum .end .inner_class_spec_attr",
         ""},
        {"the synthetic flag",
         [](ClassBuilder& b) { return Out().u2(b.cls("A$1")).u2(0).u2(0).u2(0x1010).b; },
         ".inner_class_spec_attr \"A$1\" \"null\" \"null\" final .end .inner_class_spec_attr",
         "; lost: synthetic flag of inner class A$1"},
        {"the flag 0x8000",
         [](ClassBuilder& b) { return Out().u2(b.cls("A$2")).u2(0).u2(0).u2(0x8008).b; },
         ".inner_class_spec_attr \"A$2\" \"null\" \"null\" static .end .inner_class_spec_attr",
         "; lost: flag 0x8000 of inner class A$2"},
        {"a name spelled null",
         [](ClassBuilder& b) { return Out().u2(b.cls("A$null")).u2(b.cls("A")).u2(b.utf8("null")).u2(0).b; }, "",
         "; lost: InnerClasses entry A$null with a name spelled null"},
        {"no class",
         [](ClassBuilder& b) { return Out().u2(b.utf8("A$B")).u2(0).u2(0).u2(0).b; }, "",
         "; lost: InnerClasses entry  without its class"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sample s;
        s.b.major = 46;
        // The attribute has a count of 1 and then the row's bytes. The row is made from the same
        // builder, so its indices fit this class.
        s.b.attributes = {s.b.attribute("InnerClasses", Out().u2(1).raw(c.row(s.b)).b)};
        const std::string part = classPart(modern(s.build()));
        // If the single entry is left out, the surrounding .inner_class_attr block must be missing
        // too. The search for ".inner_class" covers the block and its entries.
        if (*c.entry != '\0')
            EXPECT_NE(part.find(std::string(c.entry) + "\n"), std::string::npos) << part;
        else
            EXPECT_EQ(part.find(".inner_class"), std::string::npos) << part;
        if (*c.loss != '\0')
            EXPECT_NE(part.find(c.loss), std::string::npos) << part;
        else
            EXPECT_EQ(part.find("; lost:"), std::string::npos) << part;
    }
}

// For a class the super flag is something the assembler sets by itself, so a file without it
// cannot come back unchanged. Interfaces do not carry the flag, and its absence there must stay
// silent.
TEST(JasminLater, AClassWithoutTheSuperFlagIsALoss) {
    Sample s;
    s.b.major = 46;
    // 0x1001 is public and synthetic, without 0x0020. Two separate comments are expected, because
    // the synthetic bit has no word on the .class line either.
    s.b.access = 0x1001;
    EXPECT_EQ(classPart(modern(s.build())), "; lost: access flag synthetic (0x1000)\n"
                                            "; lost: access flag super (0x0020) unset, which the assembler sets");
    // 0x0601 is public, interface and abstract. The synthetic bit is gone as well, so the class
    // part has to be completely empty.
    s.b.access = 0x0601; // an interface has none
    EXPECT_EQ(classPart(modern(s.build())), "");
}

// A count of 0 leaves no entries to write, and the attribute is reported instead of being dropped
// silently. The comment still gives the count, in the plural.
TEST(JasminLater, AnEmptyInnerClassesIsALoss) {
    Sample s;
    s.b.major = 46;
    s.b.attributes = {s.b.attribute("InnerClasses", Out().u2(0).b)};
    EXPECT_EQ(classPart(modern(s.build())), "; lost: InnerClasses, 0 classes");
}

// A method index of 0 means that the class is not directly inside a method, for example when it
// stands in an initializer. The directive needs a method name and a descriptor, so the attribute
// is named as lost together with its outer class.
TEST(JasminLater, AnEnclosingMethodOfNoMethodIsALoss) {
    Sample s;
    s.b.major = 46;
    s.b.attributes = {s.b.attribute("EnclosingMethod", Out().u2(s.b.cls("Outer")).u2(0).b)};
    EXPECT_EQ(classPart(modern(s.build())), "; lost: EnclosingMethod Outer, outside any method");
}

// ------------------------------------------------------------------ annotations

TEST(JasminLater, EveryElementKindHasItsElemLine) {
    // A row supplies the bytes of one element value, and the loop wraps them as element "v" of an
    // annotation LA; on the class. The expected lines leave out the wrapper that is common to the
    // rows.
    struct Case {
        const char* name;
        std::function<Bytes(ClassBuilder&)> value;
        const char* lines; // the lines after the .annotation line, up to .end .annotation
    };
    // The numbers sit at the ends of their ranges, to catch a wrong sign or width: char 65535 must
    // not become -1. The smallest int and long are written as a subtraction because their positive
    // counterparts do not fit the type. The string shows the escapes: the bytes C3 A9 are one
    // character, U+00E9, written in octal as \351. The NaN with payload 0x7FC00001 gets the
    // ordinary NaN word.
    const std::vector<Case> cases = {
        {"byte", [](ClassBuilder& b) { return constValue('B', b.integer(-128)); }, ".elem .byte_kind \"v\" -128"},
        {"char", [](ClassBuilder& b) { return constValue('C', b.integer(65535)); }, ".elem .char_kind \"v\" 65535"},
        {"short", [](ClassBuilder& b) { return constValue('S', b.integer(-32768)); }, ".elem .short_kind \"v\" -32768"},
        {"boolean", [](ClassBuilder& b) { return constValue('Z', b.integer(1)); }, ".elem .bool_kind \"v\" 1"},
        {"int", [](ClassBuilder& b) { return constValue('I', b.integer(-2147483647 - 1)); },
         ".elem .int_kind \"v\" -2147483648"},
        {"long", [](ClassBuilder& b) { return constValue('J', b.longValue(-9223372036854775807LL - 1)); },
         ".elem .long_kind \"v\" -9223372036854775808"},
        {"float", [](ClassBuilder& b) { return constValue('F', b.floating(1.0e10f)); }, ".elem .float_kind \"v\" 1.0E10"},
        {"float NaN", [](ClassBuilder& b) { return constValue('F', b.floatBits(0x7FC00001)); },
         ".elem .float_kind \"v\" +FloatNaN"},
        {"double", [](ClassBuilder& b) { return constValue('D', b.doubleValue(-0.0)); }, ".elem .doub_kind \"v\" -0.0"},
        {"double infinity", [](ClassBuilder& b) { return constValue('D', b.doubleValue(-1.0 / 0.0)); },
         ".elem .doub_kind \"v\" -DoubleInfinity"},
        {"string with escapes", [](ClassBuilder& b) { return constValue('s', b.utf8("a\"b\\\n\xC3\xA9")); },
         ".elem .str_kind \"v\" \"a\\\"b\\\\\\n\\351\""},
        {"enum",
         [](ClassBuilder& b) {
             // An enum value is two Utf8 indices, the type's descriptor and the constant's name,
             // and both are listed as quoted strings.
             return Out().u1('e').u2(b.utf8("Ljava/lang/annotation/RetentionPolicy;")).u2(b.utf8("RUNTIME")).b;
         },
         ".elem .enum_kind \"v\" \"Ljava/lang/annotation/RetentionPolicy;\" \"RUNTIME\""},
        {"class", [](ClassBuilder& b) { return Out().u1('c').u2(b.utf8("V")).b; }, ".elem .cls_kind \"v\" \"V\""},
        {"array",
         [](ClassBuilder& b) { return arrayValue({constValue('I', b.integer(1)), constValue('s', b.utf8("x"))}); },
         ".elem .arr_kind \"v\"\n.elem .int_kind \"\" 1\n.elem .str_kind \"\" \"x\"\n.end .arr_elem"},
        {"empty array", [](ClassBuilder&) { return arrayValue({}); }, ".elem .arr_kind \"v\"\n.end .arr_elem"},
        {"nested annotation",
         [](ClassBuilder& b) {
             // A nested annotation is the tag '@' followed by a full annotation. Its closing lines
             // differ: .end .annotation ends the annotation and .end .annot_elem ends the element
             // around it. Elements inside an array have no name of their own and are listed with
             // "".
             return Out().u1('@').raw(annotation(b.utf8("LIn;"), {{b.utf8("w"), constValue('I', b.integer(3))}})).b;
         },
         ".elem .ann_kind \"v\"\n.annotation \"LIn;\"\n.elem .int_kind \"w\" 3\n.end .annotation\n.end .annot_elem"},
        {"array of annotations",
         [](ClassBuilder& b) { return arrayValue({Out().u1('@').raw(annotation(b.utf8("LIn;"), {})).b}); },
         ".elem .arr_kind \"v\"\n.elem .ann_kind \"\"\n.annotation \"LIn;\"\n.end .annotation\n.end .annot_elem\n"
         ".end .arr_elem"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sample s;
        s.b.major = 49;
        // The value is made first and then used inside the annotation list; both draw on the same
        // constant pool.
        const Bytes value = c.value(s.b);
        s.b.attributes = {s.b.attribute("RuntimeVisibleAnnotations",
                                        annotationList({annotation(s.b.utf8("LA;"), {{s.b.utf8("v"), value}})}))};
        EXPECT_EQ(classPart(modern(s.build())),
                  std::string(".runtime_visible_annotation\n.annotation \"LA;\"\n") + c.lines +
                      "\n.end .annotation\n.end .annotation_attr");
    }
}

// One element that cannot be written costs the whole attribute, not just that element. The comment
// gives the number of annotations and the reason, and no part of an annotation block may be left
// behind.
TEST(JasminLater, AnnotationsTheAssemblerCannotWriteAreLosses) {
    struct Case {
        const char* name;
        std::function<Bytes(ClassBuilder&)> value;
        const char* loss;
    };
    // The first row nests an array directly in an array. The second has an int element whose index
    // points at a Utf8 entry, so there is no integer to print.
    const std::vector<Case> cases = {
        {"an array inside an array", [](ClassBuilder&) { return arrayValue({arrayValue({})}); },
         "; lost: RuntimeVisibleAnnotations, 1 annotation, an array inside an array"},
        {"a constant of another kind", [](ClassBuilder& b) { return constValue('I', b.utf8("x")); },
         "; lost: RuntimeVisibleAnnotations, 1 annotation, a value of another constant kind"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sample s;
        s.b.major = 46;
        const Bytes value = c.value(s.b);
        s.b.attributes = {s.b.attribute("RuntimeVisibleAnnotations",
                                        annotationList({annotation(s.b.utf8("LA;"), {{s.b.utf8("v"), value}})}))};
        EXPECT_EQ(classPart(modern(s.build())), c.loss);
    }
}

// ------------------------------------------------------------------ fields

TEST(JasminLater, FieldAttributes) {
    // Two fields carry the same annotation, once with a constant value and once without. With the
    // value it is lost, without it the annotation is written, so the pair shows that the constant
    // makes the difference.
    Sample s;
    s.b.major = 49;
    const Bytes shown = s.b.attribute("RuntimeVisibleAnnotations", annotationList({annotation(s.b.utf8("LA;"), {})}));
    Member constant;
    // 0x5019 is 0x4000 enum, 0x1000 synthetic and 0x0019 public static final. Enum has a word on
    // the .field line, but the synthetic bit is a loss even though the Synthetic attribute beside
    // it is written.
    constant.flags = 0x5019; // with synthetic and enum
    constant.name = s.b.utf8("K");
    constant.descriptor = s.b.utf8("I");
    // Stored with the annotation first and ConstantValue in the middle, while the listing puts the
    // value and .synthetic on the .field line and the rest below it in its own order.
    constant.attributes = {shown, s.b.attribute("Synthetic", {}), s.b.constantValue(s.b.integer(3)),
                           s.b.attribute("Signature", u2Body(s.b.utf8("I"))), s.b.attribute("Deprecated", {})};
    Member plain;
    plain.flags = 0x0002;
    plain.name = s.b.utf8("list");
    plain.descriptor = s.b.utf8("Ljava/util/List;");
    // The type annotations come first in the file but last in the listing, after the directives
    // that can be written. A count of 0 is still reported.
    plain.attributes = {s.b.attribute("RuntimeVisibleTypeAnnotations", Out().u2(0).b), shown};
    s.b.fields = {constant, plain};
    const std::string out = modern(s.build());
    // The two fields follow each other with no blank line between them, so one slice up to the
    // first blank line holds both and also checks that a loss stands with its own field.
    const std::size_t from = out.find(".field");
    EXPECT_EQ(out.substr(from, out.find("\n\n", from) - from),
              ".field public static final enum K I = 3 .synthetic\n"
              "; lost: access flag synthetic (0x1000)\n"
              ".deprecated\n"
              ".signature_attr \"I\"\n"
              "; lost: RuntimeVisibleAnnotations, 1 annotation, on a field with a constant value\n"
              ".field private list Ljava/util/List;\n"
              ".runtime_visible_annotation\n"
              ".annotation \"LA;\"\n"
              ".end .annotation\n"
              ".end .annotation_attr\n"
              "; lost: RuntimeVisibleTypeAnnotations, 0 annotations");
}

// ------------------------------------------------------------------ methods

TEST(JasminLater, MethodAttributesStandBeforeTheCode) {
    // Most kinds of method attribute occur together here, so the expected text fixes their order.
    // Losses of the method itself come before its .limit lines, and those of its Code attribute
    // come after them.
    Sample s;
    s.b.major = 49;
    Out params;
    // Parameter annotations begin with a one-byte parameter count, and then hold one annotation
    // list for each parameter. The second list is empty on purpose: it has to appear as an empty
    // block, or the lists would no longer line up with the two parameters of (II)V.
    params.u1(2);
    params.raw(annotationList({annotation(s.b.utf8("LFirst;"), {})}));
    params.raw(annotationList({}));
    s.method(Out().u1(177).b,
             {s.b.exceptions({s.b.cls("java/io/IOException")}), s.b.attribute("Synthetic", {}),
              s.b.attribute("Deprecated", {}), s.b.attribute("Signature", u2Body(s.b.utf8("()V^TE;"))),
              s.b.attribute("RuntimeVisibleAnnotations", annotationList({annotation(s.b.utf8("LA;"), {})})),
              s.b.attribute("RuntimeInvisibleAnnotations", annotationList({})),
              s.b.attribute("RuntimeInvisibleParameterAnnotations", params.b),
              s.b.attribute("MethodParameters", Out().u1(1).u2(s.b.utf8("x")).u2(0).b)},
             {s.b.attribute("StackMapTable", Out().u2(1).u1(0).b),
              s.b.attribute("LocalVariableTypeTable", Out().u2(0).b)},
             0x1809, "m", "(II)V");
    const std::string out = modern(s.build());
    // An empty annotation list is treated in two ways. For the method itself it is a loss ("no
    // annotations"), while inside .param it is written as an empty block because its position
    // counts.
    EXPECT_EQ(methodPart(out), "    .throws java/io/IOException\n"
                               "\n"
                               "    ; lost: access flag synthetic (0x1000)\n"
                               "    .synthetic\n"
                               "    .deprecated\n"
                               "    .signature_attr \"()V^TE;\"\n"
                               "    .runtime_visible_annotation\n"
                               "    .annotation \"LA;\"\n"
                               "    .end .annotation\n"
                               "    .end .annotation_attr\n"
                               "    ; lost: RuntimeInvisibleAnnotations, 0 annotations, no annotations\n"
                               "    .param .runtime_invisible_annotation\n"
                               "    .runtime_invisible_annotation\n"
                               "    .annotation \"LFirst;\"\n"
                               "    .end .annotation\n"
                               "    .end .annotation_attr\n"
                               "    .runtime_invisible_annotation\n"
                               "    .end .annotation_attr\n"
                               "    .end .param\n"
                               "    ; lost: MethodParameters, 1 parameter\n");
    // The flags 0x1809 are synthetic, strictfp, static and public. The .method line shows the last
    // three, and the synthetic bit appears as a comment in the part checked above.
    EXPECT_NE(out.find(".method public static strictfp m(II)V\n"), std::string::npos);
    // The Code attribute's own losses follow the .limit lines.
    EXPECT_NE(out.find("    .limit locals 2\n"
                       "    ; lost: StackMapTable, 1 frame\n"
                       "    ; lost: LocalVariableTypeTable, 0 entries\n"
                       "    return"),
              std::string::npos)
        << out;
}

// An AnnotationDefault holds a bare element value, so its .elem line has an empty name. The
// opening directive shares a line with the first .elem, and the closing one stands alone.
TEST(JasminLater, AnnotationDefaults) {
    struct Case {
        const char* name;
        std::function<Bytes(ClassBuilder&)> value;
        const char* lines;
    };
    const std::vector<Case> cases = {
        {"int", [](ClassBuilder& b) { return constValue('I', b.integer(7)); },
         "    .annotation_default .elem .int_kind \"\" 7\n    .end .annotation_default\n"},
        {"annotation",
         [](ClassBuilder& b) { return Out().u1('@').raw(annotation(b.utf8("LB;"), {})).b; },
         "    .annotation_default .elem .ann_kind \"\"\n    .annotation \"LB;\"\n    .end .annotation\n"
         "    .end .annot_elem\n    .end .annotation_default\n"},
        // The assembler writes a name in front of an array default.
        {"array", [](ClassBuilder&) { return arrayValue({}); }, "    ; lost: AnnotationDefault, an array value\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sample s;
        s.b.major = 46;
        // 0x2601 is public, interface, abstract and annotation, which changes the opening
        // directive to .interface as the last check of the loop expects.
        s.b.access = 0x2601;
        const Bytes value = c.value(s.b);
        // The method has no code and therefore no .limit line, so methodPart takes its other end
        // marker, .end method.
        s.method({}, {s.b.attribute("AnnotationDefault", value)}, {}, 0x0401);
        const std::string out = modern(s.build());
        EXPECT_EQ(methodPart(out), c.lines);
        EXPECT_NE(out.find(".interface public abstract annotation Sample\n"), std::string::npos) << out;
    }
}

// A parameter count of 0 would give a .param block with nothing in it. It is reported as a loss,
// which repeats the count and then states the reason.
TEST(JasminLater, ParameterAnnotationsWithoutParametersAreALoss) {
    Sample s;
    s.b.major = 49;
    s.method(Out().u1(177).b, {s.b.attribute("RuntimeVisibleParameterAnnotations", Out().u1(0).b)});
    EXPECT_EQ(methodPart(modern(s.build())), "    ; lost: RuntimeVisibleParameterAnnotations, 0 parameters, no parameters\n");
}

// ------------------------------------------------------------------ every other attribute

TEST(JasminLater, EveryAttributeTheAssemblerCannotWriteIsNamedWithItsFacts) {
    // Each row makes one attribute that has no directive, and expects a comment with the fact that
    // identifies it: a name if it holds one, otherwise a count or a size. The count of 1 must give
    // the singular word.
    struct Case {
        const char* name;
        std::function<Bytes(Sample&)> attribute;
        const char* loss;
    };
    const std::vector<Case> cases = {
        {"NestHost", [](Sample& s) { return s.b.attribute("NestHost", u2Body(s.b.cls("Outer"))); }, "; lost: NestHost Outer"},
        {"NestMembers",
         [](Sample& s) { return s.b.attribute("NestMembers", Out().u2(2).u2(s.b.cls("A")).u2(s.b.cls("B")).b); },
         "; lost: NestMembers, 2 classes"},
        {"PermittedSubclasses",
         [](Sample& s) { return s.b.attribute("PermittedSubclasses", Out().u2(1).u2(s.b.cls("A")).b); },
         "; lost: PermittedSubclasses, 1 class"},
        {"Record",
         [](Sample& s) {
             return s.b.attribute("Record", Out().u2(1).u2(s.b.utf8("x")).u2(s.b.utf8("I")).u2(0).b);
         },
         "; lost: Record, 1 component"},
        {"SourceDebugExtension", [](Sample& s) { return s.b.attribute("SourceDebugExtension", Out().raw("SMAP\n").b); },
         "; lost: SourceDebugExtension, 5 bytes"},
        {"Module",
         [](Sample& s) {
             // Tag 19 is a Module constant. The seven zeros after the name are the flags, the
             // absent version and the empty counts of requires, exports, opens, uses and provides.
             const unsigned name = s.b.raw(Out().u1(19).u2(s.b.utf8("m.app")).b);
             return s.b.attribute("Module", Out().u2(name).u2(0).u2(0).u2(0).u2(0).u2(0).u2(0).u2(0).b);
         },
         "; lost: Module m.app"},
        {"ModulePackages",
         [](Sample& s) {
             // Tag 20 is a Package constant, whose name keeps the internal form with slashes.
             const unsigned p = s.b.raw(Out().u1(20).u2(s.b.utf8("m/p")).b);
             return s.b.attribute("ModulePackages", Out().u2(1).u2(p).b);
         },
         "; lost: ModulePackages, 1 package"},
        {"ModuleMainClass", [](Sample& s) { return s.b.attribute("ModuleMainClass", u2Body(s.b.cls("m/Main"))); },
         "; lost: ModuleMainClass m/Main"},
        {"a type annotation",
         [](Sample& s) {
             // One annotation: target type 0x10 (a supertype) with its two-byte index, then a type
             // path of length 0, then the annotation itself.
             return s.b.attribute("RuntimeInvisibleTypeAnnotations",
                                  Out().u2(1).u1(0x10).u2(0).u1(0).raw(annotation(s.b.utf8("LT;"), {})).b);
         },
         "; lost: RuntimeInvisibleTypeAnnotations, 1 annotation"},
        {"a second Signature", [](Sample& s) { return s.b.attribute("Signature", u2Body(s.b.utf8("LSecond;"))); },
         "; lost: Signature LSecond; (a second one)"},
        {"a misplaced kind", [](Sample& s) { return s.b.attribute("MethodParameters", Out().u1(0).b); },
         "; lost: MethodParameters, 0 parameters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sample s;
        s.b.major = 46;
        // A Signature that can be written goes in front in each row. It shows that a lost
        // attribute leaves its neighbour alone, and it turns the Signature row into a second one
        // of its kind. MethodParameters belongs to methods, so on a class it is named like any
        // other kind without a directive.
        const Bytes first = s.b.attribute("Signature", u2Body(s.b.utf8("LFirst;")));
        s.b.attributes = {first, c.attribute(s)};
        EXPECT_EQ(classPart(modern(s.build())), std::string(".signature_attr \"LFirst;\"\n") + c.loss);
    }
}

// ------------------------------------------------------------------ invokedynamic

TEST(JasminLater, InvokedynamicWithConstantArguments) {
    // At version 51.0 the file matches what invokedynamic makes the assembler write, so the final
    // check can demand that the listing holds no loss comment at all.
    Sample s;
    s.b.major = 51;
    const unsigned bsm = s.callSiteBootstrap();
    const std::vector<unsigned> args = {s.b.integer(-5),
                                        s.b.longValue(9000000000LL),
                                        s.b.floating(1.5f),
                                        s.b.doubleValue(1.0e-5),
                                        s.b.floatBits(0x7F800000),
                                        s.b.string(""),
                                        s.b.string("a b=c:d)e\x01\xC3\xA9;\\"),
                                        s.b.cls("java/lang/String"),
                                        s.b.cls("[I"),
                                        s.b.cls("[La(b);")};
    // The name holds a space, which is harmless because call site names are written in quotes; the
    // arguments are not quoted and need the escapes.
    const unsigned indy = s.dynamic(18, 0, "make it", "(I)Ljava/lang/Object;");
    s.method(Sample::indyCode(indy));
    s.b.attributes = {s.bootstrapMethods({{bsm, args}})};
    const std::string out = modern(s.build());
    EXPECT_NE(out.find(std::string("    invokedynamic \"make it\" (I)Ljava/lang/Object; ") + BSM +
                       "((I)-5,(J)9000000000,(F)1.5,(D)1.0E-5,(F)Infinity,(Ljava/lang/String;),"
                       "(Ljava/lang/String;)a\\u0020b\\u003Dc\\u003Ad\\u0029e\\u0001\\u00E9\\u003B\\u005C,"
                       "(Ljava/lang/Class;)java/lang/String,(Ljava/lang/Class;)[I,(Ljava/lang/Class;)[La\\u0028b\\u0029\\u003B)\n    return"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("; lost"), std::string::npos) << out;
}

// The failing call site keeps its place in the code as "invokedynamic = ...", a line the assembler
// rejects, with the reason in the comment above it. The file then cannot be assembled into
// something different without anyone noticing.
TEST(JasminLater, InvokedynamicThatCannotBeWrittenFailsAtItsLine) {
    struct Case {
        const char* name;
        // Fills in the parts of one call site through the references. What a row leaves untouched
        // keeps its starting value: no arguments and reserved bytes of 0.
        std::function<void(Sample&, unsigned& bsm, std::vector<unsigned>& args, unsigned& reserved)> make;
        const char* why;
    };
    // The rows fall into three groups: argument kinds without a written form or with a comma,
    // which separates arguments; bootstrap methods with another handle kind, owner or result type;
    // and an instruction whose reserved bytes are not zero. Each one spoils a single property, so
    // the reason given is unambiguous.
    const std::vector<Case> cases = {
        {"a MethodType argument",
         [](Sample& s, unsigned& bsm, std::vector<unsigned>& args, unsigned&) {
             bsm = s.callSiteBootstrap();
             args = {s.methodType("()V")};
         },
         "a MethodType argument"},
        {"a MethodHandle argument",
         [](Sample& s, unsigned& bsm, std::vector<unsigned>& args, unsigned&) {
             bsm = s.callSiteBootstrap();
             args = {s.methodHandle(6, s.b.methodref("A", "f", "()V"))};
         },
         "a MethodHandle argument"},
        {"a Dynamic argument",
         [](Sample& s, unsigned& bsm, std::vector<unsigned>& args, unsigned&) {
             bsm = s.callSiteBootstrap();
             args = {s.dynamic(17, 0, "c", "I")};
         },
         "a Dynamic argument"},
        {"a String with a comma",
         [](Sample& s, unsigned& bsm, std::vector<unsigned>& args, unsigned&) {
             bsm = s.callSiteBootstrap();
             args = {s.b.string("a,b")};
         },
         "a String argument with a comma"},
        {"a Class with a comma",
         [](Sample& s, unsigned& bsm, std::vector<unsigned>& args, unsigned&) {
             bsm = s.callSiteBootstrap();
             args = {s.b.cls("a,b")};
         },
         "a Class argument with a comma"},
        {"a virtual bootstrap method",
         [](Sample& s, unsigned& bsm, std::vector<unsigned>&, unsigned&) { bsm = s.callSiteBootstrap("Boot", 10, 5); },
         "a bootstrap method handle of another kind than REF_invokeStatic"},
        {"an interface's bootstrap method",
         [](Sample& s, unsigned& bsm, std::vector<unsigned>&, unsigned&) { bsm = s.callSiteBootstrap("Boot", 11, 6); },
         "a bootstrap method of an interface"},
        {"another result type",
         [](Sample& s, unsigned& bsm, std::vector<unsigned>&, unsigned&) {
             bsm = s.callSiteBootstrap("Boot", 10, 6, "Ljava/lang/Object;");
         },
         "a bootstrap method that does not return java/lang/invoke/CallSite"},
        {"reserved bytes",
         [](Sample& s, unsigned& bsm, std::vector<unsigned>&, unsigned& reserved) {
             bsm = s.callSiteBootstrap();
             reserved = 1;
         },
         "reserved bytes that are not zero"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sample s;
        s.b.major = 52;
        unsigned bsm = 0, reserved = 0;
        std::vector<unsigned> args;
        c.make(s, bsm, args, reserved);
        // The call site's constant refers to row 0, which is the only row of the attribute set
        // below.
        const unsigned indy = s.dynamic(18, 0, "run", "()V");
        s.method(Sample::indyCode(indy, reserved));
        s.b.attributes = {s.bootstrapMethods({{bsm, args}})};
        const std::string out = modern(s.build());
        // The expected text runs on to the return instruction, so nothing may stand between the
        // failing line and the next instruction.
        EXPECT_NE(out.find(std::string("    ; lost: invokedynamic with ") + c.why +
                           ", which the assembler cannot write\n    invokedynamic = #0:run():void\n    return"),
                  std::string::npos)
            << out;
        // The bootstrap method that no line writes is named with the class.
        EXPECT_NE(classPart(out).find("; lost: BootstrapMethods, 1 method that no invokedynamic line writes"),
                  std::string::npos)
            << out;
    }
}

// A bootstrap index just past the table names no bootstrap method (and is never read).
TEST(JasminLater, BootstrapIndexAtTheTableSizeNamesNone) {
    // The table has one row. Index 0 is the last valid index and 1 equals the table size, so a
    // bounds check that is off by one would fail here.
    Sample s;
    s.b.major = 52;
    const unsigned bsm = s.callSiteBootstrap();
    const unsigned inside = s.dynamic(18, 0, "run", "()V");
    const unsigned past = s.dynamic(18, 1, "run", "()V");
    // Both call sites stand in one method, so the valid one has to be written in full although the
    // one after it fails.
    s.method(Out().u1(186).u2(inside).u2(0).u1(186).u2(past).u2(0).u1(177).b);
    s.b.attributes = {s.bootstrapMethods({{bsm, {s.b.string("a")}}})};
    const std::string out = modern(s.build());
    EXPECT_NE(out.find(std::string("    invokedynamic \"run\" ()V ") + BSM +
                       "((Ljava/lang/String;)a)\n    ; lost: invokedynamic with no bootstrap method, which the "
                       "assembler cannot write\n    invokedynamic = #1:run():void\n    return"),
              std::string::npos)
        << out;
}

// The assembler keeps one InvokeDynamic constant per name, type and bootstrap method: two call
// sites that differ only in their arguments would both get the first one's.
TEST(JasminLater, CallSitesTheAssemblerWouldMergeFailAtTheirLines) {
    // Rows 0 and 2 pass "a" and row 1 passes "b", all to the same bootstrap method. The three
    // sites named "run" fail together, even the two that agree with each other, because the
    // assembler would keep a single constant for the name. The site "go" uses row 1 too, but
    // shares its name with nobody and is written normally.
    Sample s;
    s.b.major = 55;
    const unsigned bsm = s.callSiteBootstrap();
    const unsigned first = s.dynamic(18, 0, "run", "()V");
    const unsigned second = s.dynamic(18, 1, "run", "()V");
    const unsigned same = s.dynamic(18, 2, "run", "()V");
    const unsigned other = s.dynamic(18, 1, "go", "()V");
    s.method(Out().u1(186).u2(first).u2(0).u1(186).u2(second).u2(0).u1(186).u2(same).u2(0).u1(186).u2(other).u2(0).u1(177).b);
    s.b.attributes = {s.bootstrapMethods({{bsm, {s.b.string("a")}}, {bsm, {s.b.string("b")}}, {bsm, {s.b.string("a")}}})};
    const std::string out = modern(s.build());
    const std::string merged = "    ; lost: invokedynamic with the name, type and bootstrap method of a call site with other "
                               "arguments (the assembler merges them), which the assembler cannot write\n";
    // The text starts at the .limit line and ends at the return, so it covers the four call sites
    // in order and leaves no room for anything between them.
    EXPECT_NE(out.find("    .limit locals 2\n" + merged + "    invokedynamic = #0:run():void\n" + merged +
                       "    invokedynamic = #1:run():void\n" + merged + "    invokedynamic = #2:run():void\n" +
                       "    invokedynamic \"go\" ()V " + BSM + "((Ljava/lang/String;)b)\n    return"),
              std::string::npos)
        << out;
}

// ------------------------------------------------------------------ other instructions

TEST(JasminLater, InstructionsTheAssemblerWouldTurnIntoOthersFailAtTheirLine) {
    // A row's code ends in pop or pop2 and a return after the instruction under test. The expected
    // lines are the comment and then the failing instruction, where "=" after the mnemonic is what
    // stops the assembler.
    struct Case {
        const char* name;
        std::function<Bytes(Sample&)> code;
        const char* lines;
        bool early; // an early class file can hold it: it fails at its line without -m too
    };
    // Opcodes that recur below: 0x12, 0x13 and 0x14 are ldc, ldc_w and ldc2_w, 0xB8 is
    // invokestatic, 0xB9 invokeinterface, 0x57 pop and 0x58 pop2. The bytecode need not pass the
    // JVM's verifier; it just has to be readable as instructions.
    const std::vector<Case> cases = {
        {"ldc of a MethodType",
         [](Sample& s) { return Out().u1(0x12).u1(s.methodType("(I)V")).u1(0x57).u1(177).b; },
         "    ; lost: ldc of a MethodType constant, which the assembler cannot write\n    ldc = (int):void", false},
        {"ldc_w of a MethodHandle",
         [](Sample& s) {
             // Kind 2 is REF_getStatic, so the handle refers to a field and is listed with the
             // field's type.
             return Out().u1(0x13).u2(s.methodHandle(2, s.b.fieldref("A", "f", "I"))).u1(0x57).u1(177).b;
         },
         "    ; lost: ldc_w of a MethodHandle constant, which the assembler cannot write\n    ldc_w = REF_getStatic A.f:int",
         false},
        {"ldc2_w of a Dynamic constant",
         [](Sample& s) { return Out().u1(0x14).u2(s.dynamic(17, 0, "c", "J")).u1(0x58).u1(177).b; },
         "    ; lost: ldc2_w of a Dynamic constant, which the assembler cannot write\n    ldc2_w = #0:c:long", false},
        {"invokestatic of an interface method",
         [](Sample& s) {
             return Out().u1(0xB8).u2(s.b.interfaceMethodref("java/util/List", "of", "()Ljava/util/List;")).u1(0x57).u1(177).b;
         },
         "    ; lost: invokestatic of an interface method, which the assembler writes as a method of a class\n"
         "    invokestatic = java/util/List/of()Ljava/util/List;",
         true},
        {"invokeinterface of a class's method",
         [](Sample& s) {
             // aload_0, then invokeinterface with an argument count of 1 and the fourth byte 0, so
             // the one thing out of place is the Methodref where an InterfaceMethodref belongs.
             return Out().u1(0x2A).u1(0xB9).u2(s.b.methodref("java/lang/Object", "hashCode", "()I")).u1(1).u1(0).u1(0x57).u1(177).b;
         },
         "    ; lost: invokeinterface of a method of a class, which the assembler writes as an interface method\n"
         "    invokeinterface = java/lang/Object/hashCode()I 1",
         true},
        // What the JVM refuses and the assembler would write as something it accepts.
        {"ldc2_w of an Integer",
         [](Sample& s) { return Out().u1(0x14).u2(s.b.integer(5)).u1(0x58).u1(177).b; },
         "    ; lost: ldc2_w of an Integer constant, which the JVM refuses\n    ldc2_w = 5", true},
        {"ldc of a Long",
         [](Sample& s) { return Out().u1(0x13).u2(s.b.longValue(5)).u1(0x57).u1(177).b; },
         "    ; lost: ldc_w of a Long constant, which the JVM refuses\n    ldc_w = 5", true},
        {"getstatic of a Methodref",
         [](Sample& s) { return Out().u1(0xB2).u2(s.b.methodref("A", "f", "()V")).u1(0x57).u1(177).b; },
         "    ; lost: getstatic of a Methodref, which the JVM refuses\n    getstatic = A/f ()V", true},
        {"invokestatic of a Fieldref",
         [](Sample& s) { return Out().u1(0xB8).u2(s.b.fieldref("A", "f", "I")).u1(0x57).u1(177).b; },
         "    ; lost: invokestatic of a Fieldref, which the JVM refuses\n    invokestatic = A/f=I", true},
        {"new of a String constant",
         [](Sample& s) { return Out().u1(0xBB).u2(s.b.string("A")).u1(0x57).u1(177).b; },
         "    ; lost: new of a String constant, which the JVM refuses\n    new = ", true},
        {"invokeinterface whose fourth byte is 1",
         [](Sample& s) {
             // Here the constant is of the right kind and the argument count is correct; the
             // second 1 is the fourth byte, which the format requires to be 0.
             return Out().u1(0x2A).u1(0xB9).u2(s.b.interfaceMethodref("java/util/List", "size", "()I")).u1(1).u1(1).u1(0x57).u1(177).b;
         },
         "    ; lost: invokeinterface whose fourth byte is 1, not 0, which the JVM refuses\n"
         "    invokeinterface = java/util/List/size()I 1",
         true},
        {"wide before nop",
         [](Sample&) { return Out().u1(0xC4).u1(0x00).u1(0x57).u1(177).b; },
         "    ; lost: wide before nop, which it cannot widen and the JVM refuses\n    wide = nop", true},
        {"newarray of type 12",
         [](Sample&) { return Out().u1(0x04).u1(0xBC).u1(12).u1(0x57).u1(177).b; },
         "    ; lost: newarray of type 12, which names no array type and the JVM refuses\n    newarray = *unknown type*",
         true},
        {"tableswitch with nonzero padding",
         [](Sample&) {
             // iconst_0 at 0, the switch at 1 with two alignment bytes, every target 0.
             return Out().u1(0x03).u1(0xAA).u1(0).u1(1).u4(0xFFFFFFFF).u4(0).u4(0).u4(0xFFFFFFFF).u1(0x57).u1(177).b;
         },
         "    ; lost: tableswitch with alignment bytes that are not zero, which the JVM refuses\n"
         "    tableswitch = 0  ;high = 0\n          Label1\n        default : Label1",
         true},
        {"lookupswitch with nonzero padding",
         [](Sample&) {
             // iconst_0 at 0 and the switch at 1, so two alignment bytes follow at 2 and 3, of
             // which the first is 0x80. The default offset of -1 leads from 1 back to 0, where
             // Label1 stands, and there are no pairs.
             return Out().u1(0x03).u1(0xAB).u1(0x80).u1(0).u4(0xFFFFFFFF).u4(0).u1(0x57).u1(177).b;
         },
         "    ; lost: lookupswitch with alignment bytes that are not zero, which the JVM refuses\n"
         "    lookupswitch = 0\n        default : Label1",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sample s;
        s.b.major = 52;
        s.method(c.code(s));
        const std::string out = modern(s.build());
        // The next instruction has to follow directly. Searching for "pop" without its line end
        // also matches pop2, which follows the two-slot constants.
        EXPECT_NE(out.find(std::string(c.lines) + "\n    pop"), std::string::npos) << out;
        if (c.early) {
            // The first of the expected lines is the comment, which exists only with -m. Cutting
            // it off leaves what the listing without -m must show, and that may be more than one
            // line for a switch.
            const std::string_view lines = c.lines;
            const std::string line(lines.substr(lines.find("\n") + 1));
            const std::string plain = early(s.build());
            EXPECT_NE(plain.find("\n" + line + "\n    pop"), std::string::npos) << plain;
            // Without -m the instruction still fails at its line, but no reason is given anywhere
            // in the listing.
            EXPECT_EQ(plain.find("; lost:"), std::string::npos) << plain;
        }
    }
}

// What happens to a bad name depends on where it stands. A field line is kept with a comment, a
// method name with "(" gets "=" so that its line fails, and a local variable loses its .var line
// while the others stay.
TEST(JasminLater, NamesTheAssemblerCannotRead) {
    Sample s;
    s.b.major = 46;
    Member f;
    f.flags = 0x0001;
    f.name = s.b.utf8("from");
    f.descriptor = s.b.utf8("I");
    s.b.fields = {f};
    // Two variables cover the single return instruction: "pop", which is a mnemonic, and "n",
    // which is an ordinary name. Only the second may produce a .var line.
    const Bytes lvt = s.b.localVariables({{0, 1, s.b.utf8("pop"), s.b.utf8("I"), 0}, {0, 1, s.b.utf8("n"), s.b.utf8("I"), 1}});
    s.method(Out().u1(177).b, {}, {lvt}, 0x0009, "dup", "(II)V");
    s.method(Out().u1(177).b, {}, {}, 0x0009, "a(b", "()V");
    const std::string out = modern(s.build());
    EXPECT_NE(out.find(".field public from I\n; lost: name from, which the assembler cannot read as a name\n"),
              std::string::npos)
        << out;
    // A method's name is taken as it stands, keyword or not; one holding "(" splits.
    EXPECT_NE(out.find(".method public static dup(II)V\n    .limit"), std::string::npos) << out;
    EXPECT_NE(out.find(".method public static =a(b()V\n    ; lost: name a(b, which the assembler cannot read as a name\n"),
              std::string::npos)
        << out;
    // A local variable's entry is left out rather than the class.
    EXPECT_NE(out.find("; lost: name pop, which the assembler cannot read as a name\n.var 1 is n I from Label1 to Label2\n"),
              std::string::npos)
        << out;
}

// The assembler writes one NaN for each of its NaN words: with -m every other NaN says that its
// payload is lost, on the .field line's part and before the ldc; without -m nothing is added.
TEST(JasminLater, NaNPayloadsTheAssemblerCannotWrite) {
    Sample s;
    s.b.major = 52;
    // Exponent bits all set and a nonzero fraction make a NaN. 0x7F800001 differs from the
    // canonical 0x7FC00000 in its fraction, and the next value, 0xFFC00000, only in its sign bit;
    // both count as payloads that get lost.
    const unsigned odd = s.b.floatBits(0x7F800001u);
    const unsigned negative = s.b.floatBits(0xFFC00000u);
    const unsigned canonical = s.b.floatBits(0x7FC00000u);
    // Tag 6 is a Double, which occupies two constant pool slots; the second argument tells the
    // builder so. With 1 there, later indices would be off by one.
    const unsigned oddDouble = s.b.raw(Out().u1(6).u4(0x7FF00000u).u4(1).b, 2);
    const unsigned canonicalDouble = s.b.raw(Out().u1(6).u4(0x7FF80000u).u4(0).b, 2);
    Member f;
    f.flags = 0x0019;
    f.name = s.b.utf8("F");
    f.descriptor = s.b.utf8("F");
    f.attributes = {s.b.constantValue(odd)};
    // A copy of the first field, so just the name and the constant differ. The canonical NaN must
    // come out with the same word and no comment.
    Member g = f;
    g.name = s.b.utf8("G");
    g.attributes = {s.b.constantValue(canonical)};
    s.b.fields = {f, g};
    // ldc has a one-byte index, so the float constants must lie below 256 in the pool; ldc2_w
    // takes two bytes. Odd and canonical values alternate to show that a comment belongs to the
    // instruction right after it.
    s.method(Out().u1(0x12).u1(negative).u1(0x57).u1(0x12).u1(canonical).u1(0x57).u1(0x14).u2(oddDouble).u1(0x58)
                 .u1(0x14).u2(canonicalDouble).u1(0x58).u1(177).b);
    const std::string out = modern(s.build());
    EXPECT_NE(out.find(".field public static final F F = +FloatNaN\n; lost: NaN payload 0x7F800001\n"
                       ".field public static final G F = +FloatNaN\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("    ; lost: NaN payload 0xFFC00000\n    ldc +FloatNaN\n    pop\n    ldc +FloatNaN\n    pop\n"
                       "    ; lost: NaN payload 0x7FF0000000000001\n    ldc2_w +DoubleNaN\n    pop2\n    ldc2_w +DoubleNaN\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(early(s.build()).find("lost"), std::string::npos);
}

// Names outside quotes, in both modes: every character the assembler would not read back as
// itself as \uXXXX; a name that no form brings back after "=", which fails assembly at its
// line (with -m after a comment that says why).
TEST(JasminNames, EscapedOrMadeToFail) {
    // Escapes are the same in both modes. The -m listing differs only by the reason, which is
    // expected for names that cannot be brought back even with escapes.
    struct Case {
        const char* name;
        std::function<void(Sample&)> make;
        const char* line;   // in both listings
        const char* reason; // the -m comment, or "" for none
    };
    const std::vector<Case> cases = {
        {"a field of non-ASCII, quote, tab and backslash",
         [](Sample& s) { s.b.fields = {{0x0001, s.b.utf8("gr\xC3\xB6\xC3\x9F" "e\"\t\\"), s.b.utf8("I"), {}}}; },
         ".field public gr\\u00F6\\u00DFe\\u0022\\u0009\\u005C I", ""},
        {"a field of a character beyond U+FFFF",
         [](Sample& s) { s.b.fields = {{0x0001, s.b.utf8("x\xED\xA0\xBD\xED\xB8\x80"), s.b.utf8("I"), {}}}; },
         ".field public x\\uD83D\\uDE00 I", ""},
        {"a class constant that looks like a number",
         [](Sample& s) { s.method(Out().u1(0x12).u1(s.b.cls("5")).u1(0x57).u1(0x12).u1(s.b.cls("-0x1")).u1(0x57).u1(177).b); },
         "    ldc \\u0035\n    pop\n    ldc \\u002D0x1\n", ""},
        {"a field with a dot, a leading digit and a colon",
         [](Sample& s) { s.b.fields = {{0x0001, s.b.utf8("1a.b:c"), s.b.utf8("I"), {}}}; },
         ".field public \\u0031a\\u002Eb\\u003Ac I", ""},
        {"a class name with a dot",
         [](Sample& s) { s.b.thisClass = s.b.cls("a.b"); }, ".class  public synchronized =a\\u002Eb",
         "; lost: name a\\u002Eb, which the assembler cannot read as a name"},
        {"a method reference whose name holds a slash",
         [](Sample& s) { s.method(Out().u1(0xB8).u2(s.b.methodref("A", "b/c", "()V")).u1(177).b); },
         "    invokestatic A/=b/c()V", "    ; lost: invokestatic of a name that the assembler cannot read back\n"},
        {"a method named with a parenthesis",
         [](Sample& s) { s.method(Out().u1(177).b, {}, {}, 0x0009, "a(b"); }, ".method public static =a(b()V\n",
         "; lost: name a(b, which the assembler cannot read as a name"},
        {"a field reference whose name holds a slash",
         [](Sample& s) { s.method(Out().u1(0xB2).u2(s.b.fieldref("A", "b/c", "I")).u1(0x57).u1(177).b); },
         "    getstatic A/=b/c I\n", "    ; lost: getstatic of a name that the assembler cannot read back\n"},
        {"a .catch of a class named all",
         [](Sample& s) {
             // The method is built by hand because Sample::method passes no exception table. The
             // handler covers pc 0 up to 1 and starts at 2, which gives the three labels. A catch
             // type named "all" would read as the keyword for any exception.
             Member m{0x0009, s.b.utf8("m"), s.b.utf8("()V"), {}};
             m.attributes = {s.b.code(1, 1, Out().u1(0).u1(177).u1(0x57).u1(177).b, {{0, 1, 2, s.b.cls("all")}})};
             s.b.methods.push_back(m);
         },
         ".catch =all from Label1 to Label2 using Label3",
         "; lost: .catch of a class named all, which the assembler reads as any exception\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sample s;
        s.b.major = 46;
        c.make(s);
        const std::string plain = early(s.build());
        EXPECT_NE(plain.find(c.line), std::string::npos) << plain;
        EXPECT_EQ(plain.find("; lost"), std::string::npos) << plain;
        const std::string out = modern(s.build());
        EXPECT_NE(out.find(c.line), std::string::npos) << out;
        // Without an expected reason the search is limited to "; lost: name", because other losses
        // are legitimate here: a class literal makes the assembler write 49.0, which differs from
        // this class's 46.0.
        if (*c.reason != '\0')
            EXPECT_NE(out.find(c.reason), std::string::npos) << out;
        else
            EXPECT_EQ(out.find("; lost: name"), std::string::npos) << out;
    }
}

} // namespace

// ------------------------------------------------------------------ line numbers and locals

// The code of m between its .limit lines and .end method.
std::string codePart(const std::string& listing) {
    // The .limit locals line is the last before the code, so the slice starts on the line after
    // it. It includes any loss comments, .line and .var lines, and the final label.
    std::size_t from = listing.find("    .limit locals");
    from = listing.find('\n', from) + 1;
    return listing.substr(from, listing.find(".end method", from) - from);
}

TEST(JasminLater, EveryLineNumberAndLocalVariableTable) {
    Sample s;
    s.b.major = 46;
    // sipush 1 at 0, pop at 3, sipush 2 at 4, pop at 7, return at 8; pcs 1 and 5 fall inside
    // the sipush instructions.
    const Bytes code = Out().u1(0x11).u2(1).u1(0x57).u1(0x11).u2(2).u1(0x57).u1(177).b;
    const unsigned a = s.b.utf8("a"), b = s.b.utf8("b"), type = s.b.utf8("I");
    s.method(code, {},
             {s.b.lineNumbers({{0, 10}, {5, 30}}), s.b.localVariables({{0, 9, a, type, 0}}),
              s.b.lineNumbers({{1, 20}, {8, 40}, {0, 11}}), s.b.localVariables({{4, 5, b, type, 1}})});
    // The JVM merges the tables: an instruction's line is that of the first entry at its
    // start, else that of the last entry of the greatest pc before it (20 for the pop at 3,
    // 30 for the one at 7), which the listing writes at the next instruction start.
    EXPECT_EQ(codePart(modern(s.build())), ".line 10\n.line 11\n"
                                           "; lost: line 20 at pc 1, inside an instruction\n"
                                           ".var 0 is a I from Label1 to Label3\n"
                                           "Label1:\n    sipush 1\n"
                                           ".line 20\n    pop\n"
                                           "; lost: line 30 at pc 5, inside an instruction\n"
                                           ".var 1 is b I from Label2 to Label3\n"
                                           "Label2:\n    sipush 2\n"
                                           ".line 30\n    pop\n"
                                           ".line 40\n    return\n"
                                           "Label3:\n");
    // Without -m the first table of each kind, at instruction starts only, as ever.
    EXPECT_EQ(codePart(early(s.build())), ".line 10\n"
                                          ".var 0 is a I from Label1 to Label2\n"
                                          "Label1:\n    sipush 1\n    pop\n    sipush 2\n    pop\n    return\n"
                                          "Label2:\n");
    // -n lnt leaves out every table of lines, -n lvt every table of locals.
    const std::string bare = listInProcess(s.build(), {"-m", "-n", "lnt", "-n", "lvt", "-o", "jasmin"});
    // With both kinds of table left out nothing refers to a position any more, so the labels
    // disappear as well and the bare instructions remain.
    EXPECT_EQ(codePart(bare), "    sipush 1\n    pop\n    sipush 2\n    pop\n    return\n");
}

// A second attribute of a kind the JVM reads once ("Multiple Record attributes") makes the
// class directive fail, from the version on which the JVM reads that kind; before it the JVM
// passes over both, and so does the listing (the JVM 25 agrees on every row).
TEST(JasminLater, SecondClassAttributeFailsFromTheVersionTheJVMReadsIt) {
    struct Case {
        const char* kind;
        unsigned major;
        bool refused;
    };
    // Record and PermittedSubclasses are tried at the first version that reads them and at the one
    // just before, so a limit that is off by one shows up on one side or the other.
    const Case cases[] = {
        {"Record", 60, true},
        {"Record", 59, false},
        {"PermittedSubclasses", 61, true},
        {"PermittedSubclasses", 60, false},
        {"NestHost", 55, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.major));
        Sample s;
        s.b.major = c.major;
        const std::string kind = c.kind;
        // A small body for each kind: a record with no components, the index of a host class, or a
        // list with one permitted class.
        const Bytes body = kind == "Record" ? Out().u2(0).b
                           : kind == "NestHost" ? u2Body(s.b.cls("Outer"))
                                                : Out().u2(1).u2(s.b.cls("Sub")).b;
        const Bytes attribute = s.b.attribute(kind, body);
        // The same bytes twice: a second attribute is refused for being there, even when it says
        // the same as the first.
        s.b.attributes = {attribute, attribute};
        const std::string out = modern(s.build());
        const std::string refusal = "\n; lost: a second " + kind + ", which the JVM refuses\n.class  = public ";
        // The two checks are opposites: the .class line is either the failing form with "=" or the
        // normal one. A class that is not refused must therefore still have a directive that can
        // be assembled.
        EXPECT_EQ(out.find(refusal) != std::string::npos, c.refused) << out;
        EXPECT_EQ(out.find("\n.class  public ") != std::string::npos, !c.refused) << out;
    }
}

// In both modes the assembler must stop at the offending line, and the reason is given only with
// -m. Depending on the part, the comment stands above the line, as for a directive the JVM
// refuses, or below it, as for a name.
TEST(JasminLater, MembersAndAttributesTheJVMRefusesFailAtTheirLine) {
    struct Case {
        const char* name;
        std::function<void(Sample&)> setUp;
        const char* modernLines; // with -m: the failing line and its comment
        const char* line;        // without -m: the failing line, with no comment
    };
    // Adds a public static final field. The name is passed as a constant pool index and not as
    // text, so that a row can use a name made of malformed bytes.
    const auto field = [](Sample& s, unsigned name, const char* descriptor, std::vector<Bytes> attributes) {
        Member f;
        f.flags = 0x0019;
        f.name = name;
        f.descriptor = s.b.utf8(descriptor);
        f.attributes = std::move(attributes);
        s.b.fields.push_back(f);
    };
    // Makes a Utf8 entry (tag 1) from a length and exactly the given bytes. That is the way to get
    // sequences into the pool that are not valid modified UTF-8.
    const auto stored = [](Sample& s, const Bytes& bytes) {
        return s.b.raw(Out().u1(1).u2(static_cast<unsigned>(bytes.size())).raw(bytes).b);
    };
    // The lambdas that use field or stored capture them by reference, so both must stay alive
    // until the loop below has run. The malformed names are shown byte by byte as \xNN: C1 81 and
    // E0 81 81 are longer spellings of "A" (U+0041), and printing "A" would hide that the stored
    // bytes differ.
    const std::vector<Case> cases = {
        {"a float field holding an Integer",
         [&](Sample& s) { field(s, s.b.utf8("f"), "F", {s.b.constantValue(s.b.integer(5))}); },
         "; lost: ConstantValue of an Integer constant for a field of type F, which the JVM refuses\n"
         ".field public static final f F = = 5",
         ".field public static final f F = = 5"},
        {"a double field holding a Float",
         [&](Sample& s) { field(s, s.b.utf8("d"), "D", {s.b.constantValue(s.b.floating(5.0f))}); },
         "; lost: ConstantValue of a Float constant for a field of type D, which the JVM refuses\n"
         ".field public static final d D = = 5.0",
         ".field public static final d D = = 5.0"},
        {"two ConstantValue attributes",
         [&](Sample& s) {
             // The listing shows the value of the first attribute, 5, and makes that line fail;
             // the second value does not appear.
             field(s, s.b.utf8("i"), "I", {s.b.constantValue(s.b.integer(5)), s.b.constantValue(s.b.integer(6))});
         },
         "; lost: a second ConstantValue, which the JVM refuses\n.field public static final i I = = 5",
         ".field public static final i I = = 5"},
        {"two SourceFile attributes",
         [](Sample& s) { s.b.attributes = {s.b.sourceFile("A.java"), s.b.sourceFile("B.java")}; },
         "; lost: a second SourceFile, which the JVM refuses\n.source = A.java", ".source = A.java"},
        {"two Exceptions attributes",
         [](Sample& s) {
             // The line that fails is the first exception's .throws; here the comment and the
             // directive are both indented, as they belong to a method.
             s.method(Out().u1(177).b, {s.b.exceptions({s.b.cls("java/io/IOException")}),
                                        s.b.exceptions({s.b.cls("java/lang/Exception")})});
         },
         "    ; lost: a second Exceptions, which the JVM refuses\n    .throws = java/io/IOException",
         "    .throws = java/io/IOException"},
        {"a name holding a raw zero byte",
         [&](Sample& s) { field(s, stored(s, {'f', 0, 'x'}), "I", {}); },
         ".field public static final =f\\x00x I\n; lost: name =f\\x00x, which the assembler cannot read as a name",
         ".field public static final =f\\x00x I"},
        {"a name holding an overlong form",
         [&](Sample& s) { field(s, stored(s, {'a', 0xC1, 0x81, 'b'}), "I", {}); },
         ".field public static final =a\\xC1\\x81b I\n; lost: name =a\\xC1\\x81b, which the assembler cannot read as a name",
         ".field public static final =a\\xC1\\x81b I"},
        {"a name holding a three-byte overlong form",
         [&](Sample& s) { field(s, stored(s, {'a', 0xE0, 0x81, 0x81}), "I", {}); },
         ".field public static final =a\\xE0\\x81\\x81 I", ".field public static final =a\\xE0\\x81\\x81 I"},
        {"a method descriptor that does not begin with (",
         [](Sample& s) { s.method(Out().u1(177).b, {}, {}, 0x0009, "run", "a()V"); },
         ".method public static run=a()V\n    ; lost: name a()V, which the assembler cannot read as a name",
         ".method public static run=a()V"},
        {"a class name holding U+0000",
         [&](Sample& s) {
             s.b.thisClass = s.b.raw(Out().u1(7).u2(stored(s, {'N', 0xC0, 0x80, 'u', 'l'})).b);
         },
         ".class  public synchronized =N\\u0000ul", ".class  public synchronized =N\\u0000ul"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sample s;
        s.b.major = 46;
        c.setUp(s);
        const std::string out = modern(s.build());
        // The newlines around the expected text make it match whole lines, so a comment or a word
        // added at either end would be noticed.
        EXPECT_NE(out.find(std::string("\n") + c.modernLines + "\n"), std::string::npos) << out;
        const std::string plain = early(s.build());
        EXPECT_NE(plain.find(std::string("\n") + c.line + "\n"), std::string::npos) << plain;
        EXPECT_EQ(plain.find("; lost:"), std::string::npos) << plain;
    }
    // U+0000 stands in every other class name, stored as C0 80, and a well-formed two- or
    // three-byte form is a character.
    Sample s;
    s.b.major = 46;
    // The same character in the superclass name is written as a plain escape with no "=", so the
    // .super line stays one that the assembler accepts.
    s.b.superClass = s.b.raw(Out().u1(7).u2(stored(s, {'N', 0xC0, 0x80})).b);
    field(s, stored(s, {'a', 0xC3, 0xA9, 0xE2, 0x82, 0xAC}), "I", {});
    const std::string plain = early(s.build());
    EXPECT_NE(plain.find("\n.super  N\\u0000\n"), std::string::npos) << plain;
    EXPECT_NE(plain.find("\n.field public static final a\\u00E9\\u20AC I\n"), std::string::npos) << plain;
}
