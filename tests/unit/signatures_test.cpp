// Generic signatures in Java's form: the lines javap writes for the same signatures, the
// malformed texts that must fall back to the erased declaration, and every prefix of a
// well-formed text read from a buffer of exactly its size (the sanitizer build catches a
// read past it).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "render/signatures.h"

using namespace tessor;

namespace {

std::string joinedList(const std::vector<std::string>& items) {
    std::string s;
    for (const std::string& item : items)
        s += (s.empty() ? "" : ", ") + item;
    return s;
}

std::vector<std::string> partTexts(const MethodSignature& m, const std::vector<SignaturePart>& parts) {
    std::vector<std::string> texts;
    for (SignaturePart p : parts)
        texts.emplace_back(m[p]);
    return texts;
}

// The method's signature as "<typeParams> result (params) throws exceptions".
std::string methodForm(const MethodSignature& m) {
    const std::string typeParameters(m[m.typeParameters]);
    std::string s = typeParameters + (typeParameters.empty() ? "" : " ") + std::string(m[m.result]) + " (" +
                    joinedList(partTexts(m, m.parameters)) + ")";
    if (!m.exceptions.empty())
        s += " throws " + joinedList(partTexts(m, m.exceptions));
    return s;
}

std::string method(std::string_view text) {
    MethodSignature m;
    if (!parseMethodSignature(text, &m))
        return "malformed";
    return methodForm(m);
}

std::string klass(std::string_view text) {
    ClassSignature c;
    if (!parseClassSignature(text, &c))
        return "malformed";
    return c.typeParameters + " extends " + c.superclass + " implements " + joinedList(c.interfaces);
}

std::string field(std::string_view text) {
    std::string t;
    return parseFieldSignature(text, &t) ? t : "malformed";
}

struct Case {
    const char* text;
    const char* java;
};

// Each case's text through one of the forms above.
template <std::size_t N>
void expectEach(const Case (&cases)[N], std::string (*form)(std::string_view)) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(form(c.text), c.java);
    }
}

TEST(Signatures, FieldTypes) {
    const Case cases[] = {
        {"Ljava/util/List<*>;", "java.util.List<?>"},
        {"[Ljava/util/Map<+TT;-[Ljava/util/List<[I>;>;", "java.util.Map<? extends T, ? super java.util.List<int[]>[]>[]"},
        {"LG<Ljava/lang/Integer;Ljava/lang/Object;Ljava/lang/Thread;>.In<[[I>;",
         "G<java.lang.Integer, java.lang.Object, java.lang.Thread>.In<int[][]>"},
        {"Ljava/util/Map$Entry<TK;TV;>;", "java.util.Map$Entry<K, V>"},
        {"TT;", "T"},
        {"[[TT;", "T[][]"},
        {"[I", "int[]"},
        {"Lp/Outer.Inner;", "p.Outer.Inner"},
        {"LA<LB<LC<TD;>;>;>;", "A<B<C<D>>>"},
        {"LA<**>;", "A<?, ?>"}, // arguments follow one another without a separator
        // Malformed: each falls back to the descriptor.
        {"I", "malformed"},          // a base type is no reference type
        {"", "malformed"},
        {"Ljava/util/List", "malformed"},
        {"Ljava/util/List<>;", "malformed"},
        {"Ljava/util/List<I>;", "malformed"},
        {"Ljava/util/List<TT;>", "malformed"},
        {"Ljava/util/List<TT;>;;", "malformed"},
        {"LA<TT;><TU;>;", "malformed"},
        {"Ljava//List;", "malformed"},
        {"L/java/List;", "malformed"},
        {"Ljava/List/;", "malformed"},
        {"Ljava/List/<TT;>;", "malformed"},
        {"L;", "malformed"},
        {"LA.;", "malformed"},
        {"T;", "malformed"},
        {"TT", "malformed"},
        {"LA<+*>;", "malformed"},
        {"[", "malformed"},
        {"LA<TT;", "malformed"},
    };
    expectEach(cases, field);
}

TEST(Signatures, MethodsAsJavapWritesThem) {
    const Case cases[] = {
        {"()Ljava/util/Iterator<TT;>;", "java.util.Iterator<T> ()"},
        {"<X:Ljava/lang/Object;>(Ljava/util/List<TX;>;)TX;", "<X> X (java.util.List<X>)"},
        {"<E:Ljava/lang/Exception;>()V^TE;^Ljava/io/IOException;",
         "<E extends java.lang.Exception> void () throws E, java.io.IOException"},
        {"<Y:Ljava/lang/Object;>(TY;)V", "<Y> void (Y)"},
        {"(IJ[DZ)V", "void (int, long, double[], boolean)"},
        {"<T::Ljava/lang/Comparable<-TT;>;>(Ljava/util/Collection<+TT;>;)TT;",
         "<T extends java.lang.Comparable<? super T>> T (java.util.Collection<? extends T>)"},
        {"<K:Ljava/lang/Object;V:Ljava/lang/Object;>()Ljava/util/Map<TK;TV;>;",
         "<K, V> java.util.Map<K, V> ()"},
        {"<T:Ljava/lang/Object;:Ljava/lang/Runnable;>()V", "<T extends java.lang.Runnable> void ()"},
        {"()I", "int ()"},
        // Malformed.
        {"()", "malformed"},
        {"(V)V", "malformed"},
        {"(I", "malformed"},
        {"()VV", "malformed"},
        {"()V^", "malformed"},
        {"()V^[Ljava/lang/Exception;", "malformed"},
        {"()V^I", "malformed"},
        {"(Ljava/util/List<I>;)V", "malformed"}, // a type argument is a reference type
        {"()Ljava/util/Map<TK;Z>;", "malformed"},
        {"<>()V", "malformed"},
        {"<T>()V", "malformed"},
        {"<:Ljava/lang/Object;>()V", "malformed"},
        {"<T:I>()V", "malformed"},
        {"<T:Ljava/lang/Object;", "malformed"},
        {"I()V", "malformed"},
    };
    expectEach(cases, method);
    // One record parsed again and again, as the declarations parse one method after another,
    // holds nothing of an earlier signature, malformed or not.
    MethodSignature reused;
    for (int round = 0; round < 2; ++round)
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text);
            EXPECT_EQ(parseMethodSignature(c.text, &reused) ? methodForm(reused) : "malformed", c.java);
        }
}

TEST(Signatures, Classes) {
    const Case cases[] = {
        {"<T::Ljava/lang/Comparable<TT;>;U:Ljava/lang/Object;V:Ljava/lang/Thread;:Ljava/lang/Runnable;>"
         "Ljava/lang/Object;Ljava/lang/Iterable<TT;>;",
         "<T extends java.lang.Comparable<T>, U, V extends java.lang.Thread & java.lang.Runnable> extends "
         "java.lang.Object implements java.lang.Iterable<T>"},
        {"Ljava/util/AbstractList<Ljava/lang/String;>;", " extends java.util.AbstractList<java.lang.String> implements "},
        {"<E:Ljava/lang/Enum<TE;>;>Ljava/lang/Object;Ljava/lang/Comparable<TE;>;Ljava/io/Serializable;",
         "<E extends java.lang.Enum<E>> extends java.lang.Object implements java.lang.Comparable<E>, "
         "java.io.Serializable"},
        {"", "malformed"},
        {"<T:Ljava/lang/Object;>", "malformed"},
        {"TT;", "malformed"}, // a superclass is a class type
        {"Ljava/lang/Object;[I", "malformed"},
        {"Ljava/lang/Object;TT;", "malformed"},
    };
    expectEach(cases, klass);
}

// Every prefix of well-formed signatures, each in a heap block of its exact size: the parser
// stops at the end of the text (a prefix may parse, as "()I" is a prefix of "()I^TE;").
TEST(Signatures, NeverReadPastTheText) {
    const std::string texts[] = {
        "<T::Ljava/lang/Comparable<-TT;>;>(Ljava/util/Collection<+TT;>;[[I)TT;^TE;^Ljava/io/IOException;",
        "<T::Ljava/lang/Comparable<TT;>;V:Ljava/lang/Thread;:Ljava/lang/Runnable;>Ljava/lang/Object;LA<*>.B<TT;>;",
    };
    for (const std::string& whole : texts) {
        for (std::size_t n = 0; n <= whole.size(); ++n) {
            SCOPED_TRACE(n);
            auto block = std::make_unique<char[]>(n == 0 ? 1 : n);
            whole.copy(block.get(), n);
            const std::string_view text(block.get(), n);
            MethodSignature m;
            ClassSignature c;
            std::string f;
            const bool asMethod = parseMethodSignature(text, &m);
            const bool asClass = parseClassSignature(text, &c);
            parseFieldSignature(text, &f);
            if (n == whole.size()) {
                EXPECT_TRUE(asMethod || asClass);
            }
        }
    }
}

// Nesting costs no stack: a list nested as deep as a pool text allows parses.
TEST(Signatures, DeepNestingWithoutRecursion) {
    const int depth = 16000;
    std::string text, java;
    for (int i = 0; i < depth; ++i) {
        text += "LA<";
        java += "A<";
    }
    text += "TT;";
    java += "T";
    for (int i = 0; i < depth; ++i) {
        text += ">;";
        java += ">";
    }
    EXPECT_EQ(field(text), java);
    text.pop_back();
    EXPECT_EQ(field(text), "malformed");
}

} // namespace
