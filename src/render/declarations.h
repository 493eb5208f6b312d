// Declarations as a Java developer reads them (the form of javap -p): Java modifiers only,
// full dotted class names, constructors by their class's name, "static {}", varargs as
// "...", throws, and generic types from a Signature attribute that parses. Each flag that the
// words do not show is named in a comment after them, in bit order.
//
// The texts hold the names' bytes as the pool stores them; the printer escapes them as it
// escapes every name.
#pragma once
#include <string>
#include <string_view>

#include "reader/classfile.h"

namespace tessor {

// The class line, without "{": "public final class a.B<T> extends a.C<T> implements a.I".
std::string classDeclaration(const ClassFile& cf);
// A field or method line, without its ";": "public static <U> U first(java.util.List<U>)".
std::string fieldDeclaration(const ClassFile& cf, const MemberInfo& field);
std::string methodDeclaration(const ClassFile& cf, const MemberInfo& method);
// The same two appended to out, so that one buffer serves member after member.
void appendFieldDeclaration(std::string& out, const ClassFile& cf, const MemberInfo& field);
void appendMethodDeclaration(std::string& out, const ClassFile& cf, const MemberInfo& method);

enum class FlagOwner { Class, Field, Method };
// The comment after a declaration, " // bridge synthetic", or "" when its words show every
// flag: the flags the declaration's words do not show, in bit order, by name, and a bit
// with no name for its owner as 0x8000. shownFlags are those the words show.
std::string hiddenFlags(FlagOwner owner, unsigned flags, unsigned shownFlags);
void appendHiddenFlags(std::string& out, FlagOwner owner, unsigned flags, unsigned shownFlags);

// The flags each kind of declaration shows as words (for hiddenFlags).
unsigned classFlagsShown(const ClassFile& cf);
unsigned fieldFlagsShown(unsigned flags);
unsigned methodFlagsShown(const ClassFile& cf, const MemberInfo& method);

// A binary name with "/" as "." ("java/util/Map$Entry" as "java.util.Map$Entry"), and an
// array class's name as the Java type ("[Ljava/lang/String;" as "java.lang.String[]").
std::string dottedClassName(std::string_view internalName);

} // namespace tessor
