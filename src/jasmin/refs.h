// Names and member references as the assembler listing writes them: the stored internal
// form, nothing abbreviated, every character that the assembler would not read back as itself
// written as \uXXXX, and a name that no form can bring back written so that assembling fails.
#pragma once
#include <string_view>

#include "reader/classfile.h"
#include "view/constant.h"
#include "view/context.h"
#include "view/mutf8.h"

namespace tessor {

// Where a name stands decides what the assembler does with it after reading its escapes: it
// turns "." into "/" in class names and method descriptors, splits a reference's owner from
// its member at the last "/", and a method's name from its descriptor at "(". A name holding
// such a character in such a place cannot be written at all.
enum class NameUse : u1 {
    Free,             // .field and .var names and types, class operands of instructions and ldc
    ClassDirective,   // .super, .implements, .throws, .catch; a field reference's owner
    ThisClass,        // .class: also no U+0000, since the assembler names its output file so
    MethodName,       // the name of .method
    MethodOwner,      // a method reference's class
    FieldMember,      // a field reference's field
    MethodMember,     // a method reference's method
    MethodDescriptor, // .method's descriptor and a method reference's
};

// True when the assembler reads the name, written by showName_jasmin, back as itself in use;
// name is the whole stored text (poolBytes). A method descriptor must also begin with
// "(", where the assembler ends the method's name.
bool writableName_jasmin(std::string_view name, NameUse use);

// The name (a whole stored text, as ConstantView holds it) for use: letters, "_", "$", "/",
// "<", ">", "(", ")", "[", and digits, ";" and "-" after the first character, as they are;
// every other character as \uXXXX. A name that cannot be written (writableName_jasmin)
// follows "=", which the assembler refuses in every name, so that assembling fails at this
// line. Nothing for null data (no text); by index, nothing for an index that is no text.
void showName_jasmin(const PrinterContext& cx, std::string_view name, NameUse use);
void showName_jasmin(const PrinterContext& cx, u2 textIndex, NameUse use);

// The name of a Class constant, as showName_jasmin writes it; nothing when it is not one.
void showClassName_jasmin(const PrinterContext& cx, const ConstantView& v, NameUse use = NameUse::Free);
void showClassName_jasmin(const PrinterContext& cx, u2 index, NameUse use = NameUse::Free);
// True when the Class constant (or, when it is none, nothing) can be written in use.
bool writableClassName_jasmin(const ConstantView& v, NameUse use);
bool writableClassName_jasmin(const PrinterContext& cx, u2 index, NameUse use);

// " class/name descriptor" (field) or " class/namedescriptor" (method) of a member
// reference; a part that cannot be resolved prints nothing, the separators stay.
void showMemberRef_jasmin(const PrinterContext& cx, const ConstantView& v, bool field);
void showMemberRef_jasmin(const PrinterContext& cx, u2 index, bool field);
// True when every part of the member reference can be written.
bool writableMemberRef_jasmin(const ConstantView& v, bool field);
bool writableMemberRef_jasmin(const PrinterContext& cx, u2 index, bool field);

} // namespace tessor
