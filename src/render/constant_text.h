// A constant of the pool as text, the part every output that names constants shares: texts and
// names escaped as every name is, numbers, class names (an array class as its type),
// "Class.name(params):type" of a member reference, "name:type", and of later class files
// "REF_kind member", "(params):type", "#bootstrap:name(params):type". What an output writes its
// own way (its floating forms, the form of a Class constant) it hands in as Forms, in its own
// folder: the default listing's in listing/constants.h, the assembler listing's in
// jasmin/constants.h.
//
// The printers take a constant resolved to its values (view/constant.h). A reference outside
// the pool, or to an entry of the wrong kind, prints nothing.
#pragma once
#include <cstdint>
#include <string_view>

#include "reader/classfile.h"
#include "render/names.h"
#include "view/constant.h"
#include "view/context.h"

namespace tessor {

// The parts of a constant, each as the constant of its kind shows it.
void showTextOf(const PrinterContext& cx, const ConstantView& v);                 // Utf8, Module, Package
void showUnicodeText(const PrinterContext& cx, std::string_view bytes);           // Unicode: its UTF-16 units
void showLongText(const PrinterContext& cx, std::uint64_t bits);                  // Long
void showClassNameText(const PrinterContext& cx, std::string_view name);          // a class or array class
void showStringText(const PrinterContext& cx, const ConstantView& v);             // String, in quotes
void showMemberText(const PrinterContext& cx, const ConstantView& v);             // member references
void showNameAndTypeText(const PrinterContext& cx, const ConstantView& v);        // "name:type"
void showMethodHandleText(const PrinterContext& cx, const ConstantView& v);       // "REF_kind member"
// A method handle's kind as the JVM names it ("REF_invokeStatic"); empty outside 1 to 9.
std::string_view referenceKindName(u1 kind);
void showTypeOfDescriptor(const PrinterContext& cx, std::string_view descriptor); // "(params):type"
void showDynamicText(const PrinterContext& cx, const ConstantView& v);            // "#bootstrap:name:type"

// The constant v as its kind shows it; Forms gives floating(cx, v) for Float and Double and
// classConstant(cx, v) for Class.
template <typename Forms>
void showConstantText(const PrinterContext& cx, const ConstantView& v) {
    switch (v.tag) {
    case CONSTANT_Utf8:
    case CONSTANT_Module:
    case CONSTANT_Package: showTextOf(cx, v); break;
    case CONSTANT_Unicode: showUnicodeText(cx, v.text); break;
    case CONSTANT_Integer: signedNumber(cx.out, static_cast<std::int32_t>(static_cast<std::uint32_t>(v.value))); break;
    case CONSTANT_Float:
    case CONSTANT_Double: Forms::floating(cx, v); break;
    case CONSTANT_Long: showLongText(cx, v.value); break;
    case CONSTANT_Class: Forms::classConstant(cx, v); break;
    case CONSTANT_String: showStringText(cx, v); break;
    case CONSTANT_Fieldref:
    case CONSTANT_Methodref:
    case CONSTANT_InterfaceMethodref: showMemberText(cx, v); break;
    case CONSTANT_NameAndType: showNameAndTypeText(cx, v); break;
    case CONSTANT_MethodHandle: showMethodHandleText(cx, v); break;
    case CONSTANT_MethodType: showTypeOfDescriptor(cx, shownText(v.text, v.textShown)); break;
    case CONSTANT_Dynamic:
    case CONSTANT_InvokeDynamic: showDynamicText(cx, v); break;
    case CONSTANT_Empty: break;
    }
}

// The text of the Utf8 (or Unicode) entry at index.
void showConstantUtf8(const PrinterContext& cx, u2 index, u2 abbreviate);

// The source-file name of a SourceFile attribute, as both listings print it.
void showAttributeSourceFile(const PrinterContext& cx, const SourceFileAttribute& a);

} // namespace tessor
