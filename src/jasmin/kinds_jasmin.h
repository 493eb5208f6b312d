// The assembler listing's treatment of each attribute kind.
//
// TESSOR_JASMIN_KINDS has a row per kind of the reader's table (reader/attribute_table.h), in
// its order, with one column:
//   loss     void loss(const PrinterContext& cx, const Attribute&): what the "; lost: NAME" comment adds
//            when the assembler cannot write the attribute (the number of its entries, or the
//            class or text it names)
// A kind without its row leaves a case cx.out of the listing's switches over kinds, which fails
// the build.
//
// The directive lists say what the listing writes, owner by owner (the class, a field, a
// method, a Code attribute): the kinds it writes there, in the order the assembler takes their
// directives, each with the function that writes it. Each owner's part of the listing walks
// its list, and whatever stands on an owner without being in its list is named lost there
// (showOtherLosses_jasmin): what the listing writes and what it names lost are read from the
// same rows, so a kind is either written or named lost. A kind whose directive comes from a
// line of its own (.source, "= value", .throws, the code with its .line and .var lines, the
// invokedynamic lines that make BootstrapMethods) has a row with WRITTEN_ELSEWHERE, which the
// walk passes over; tests/unit/jasmin_kinds_test.cpp walks over every kind on every owner it
// may stand on and finds the directive of each row, those written elsewhere too, or the loss.
#pragma once
#include <array>
#include <cstddef>
#include <span>

#include "jasmin/later_lines.h"
#include "reader/classfile.h"
#include "view/context.h"

namespace tessor {

// clang-format off
#define TESSOR_JASMIN_KINDS(KIND)                                                   \
    KIND(SourceFile,                            noLossFacts_jasmin)                 \
    KIND(ConstantValue,                         noLossFacts_jasmin)                 \
    KIND(Code,                                  noLossFacts_jasmin)                 \
    KIND(Exceptions,                            noLossFacts_jasmin)                 \
    KIND(LineNumberTable,                       noLossFacts_jasmin)                 \
    KIND(LocalVariableTable,                    noLossFacts_jasmin)                 \
    KIND(StackMapTable,                         countFrames_jasmin)                 \
    KIND(BootstrapMethods,                      countBootstrapMethods_jasmin)       \
    KIND(NestHost,                              nameNestHost_jasmin)                \
    KIND(NestMembers,                           countClasses_jasmin)                \
    KIND(PermittedSubclasses,                   countClasses_jasmin)                \
    KIND(InnerClasses,                          countInnerClasses_jasmin)           \
    KIND(EnclosingMethod,                       nameEnclosingClass_jasmin)          \
    KIND(Synthetic,                             noLossFacts_jasmin)                 \
    KIND(Signature,                             nameSignature_jasmin)               \
    KIND(Record,                                countComponents_jasmin)             \
    KIND(SourceDebugExtension,                  countBytes_jasmin)                  \
    KIND(LocalVariableTypeTable,                countEntries_jasmin)                \
    KIND(Deprecated,                            noLossFacts_jasmin)                 \
    KIND(RuntimeVisibleAnnotations,             countAnnotations_jasmin)            \
    KIND(RuntimeInvisibleAnnotations,           countAnnotations_jasmin)            \
    KIND(RuntimeVisibleParameterAnnotations,    countParameterAnnotations_jasmin)   \
    KIND(RuntimeInvisibleParameterAnnotations,  countParameterAnnotations_jasmin)   \
    KIND(RuntimeVisibleTypeAnnotations,         countTypeAnnotations_jasmin)        \
    KIND(RuntimeInvisibleTypeAnnotations,       countTypeAnnotations_jasmin)        \
    KIND(AnnotationDefault,                     noLossFacts_jasmin)                 \
    KIND(MethodParameters,                      countParameters_jasmin)             \
    KIND(Module,                                nameModule_jasmin)                  \
    KIND(ModulePackages,                        countPackages_jasmin)               \
    KIND(ModuleMainClass,                       nameMainClass_jasmin)
// clang-format on

// Writes the directive of a, the first attribute of its kind among an owner's slots, or the
// loss of a when the assembler cannot take that one (an empty InnerClasses, an annotation
// value it has no form for). Lines begin with lines.begin(), except where the directive goes
// on the owner's own line.
using JasminWriter = void (*)(const PrinterContext& cx, JasminLines& lines, const Attribute& a,
                              std::span<const AttributeSlot> slots);

struct JasminRow {
    AttributeKind kind;
    JasminWriter write;
};

// The writer of a row whose directive another part of the listing writes.
inline constexpr JasminWriter WRITTEN_ELSEWHERE = nullptr;

// The writers of the rows (shlater_jasmin.cpp).
void showSynthetic_jasmin(const PrinterContext& cx, JasminLines& lines, const Attribute&,
                          std::span<const AttributeSlot>);
void showSyntheticOnLine_jasmin(const PrinterContext& cx, JasminLines&, const Attribute&,
                                std::span<const AttributeSlot>);
void showDeprecated_jasmin(const PrinterContext& cx, JasminLines& lines, const Attribute&,
                           std::span<const AttributeSlot>);
void showSignature_jasmin(const PrinterContext& cx, JasminLines& lines, const Attribute& a,
                          std::span<const AttributeSlot>);
void showInnerClasses_jasmin(const PrinterContext& cx, JasminLines& lines, const Attribute& a,
                             std::span<const AttributeSlot>);
void showEnclosingMethod_jasmin(const PrinterContext& cx, JasminLines& lines, const Attribute& a,
                                std::span<const AttributeSlot>);
void showClassAnnotations_jasmin(const PrinterContext& cx, JasminLines& lines, const Attribute& a,
                                 std::span<const AttributeSlot>);
void showFieldAnnotations_jasmin(const PrinterContext& cx, JasminLines& lines, const Attribute& a,
                                 std::span<const AttributeSlot> slots);
void showMethodAnnotations_jasmin(const PrinterContext& cx, JasminLines& lines, const Attribute& a,
                                  std::span<const AttributeSlot>);
void showMethodParameterAnnotations_jasmin(const PrinterContext& cx, JasminLines& lines, const Attribute& a,
                                           std::span<const AttributeSlot>);
void showMethodAnnotationDefault_jasmin(const PrinterContext& cx, JasminLines& lines, const Attribute& a,
                                        std::span<const AttributeSlot>);

// The class: .source before the .class line; after .super and .implements the directives
// below; the assembler makes BootstrapMethods from the invokedynamic lines of the code.
inline constexpr JasminRow class_rows_jasmin[] = {
    {AttributeKind::SourceFile, WRITTEN_ELSEWHERE},
    {AttributeKind::Synthetic, showSynthetic_jasmin},
    {AttributeKind::InnerClasses, showInnerClasses_jasmin},
    {AttributeKind::EnclosingMethod, showEnclosingMethod_jasmin},
    {AttributeKind::Deprecated, showDeprecated_jasmin},
    {AttributeKind::Signature, showSignature_jasmin},
    {AttributeKind::RuntimeVisibleAnnotations, showClassAnnotations_jasmin},
    {AttributeKind::RuntimeInvisibleAnnotations, showClassAnnotations_jasmin},
    {AttributeKind::BootstrapMethods, WRITTEN_ELSEWHERE},
};

// A field: its value and .synthetic on the .field line, the rest on lines of their own.
inline constexpr JasminRow field_rows_jasmin[] = {
    {AttributeKind::ConstantValue, WRITTEN_ELSEWHERE},
    {AttributeKind::Synthetic, showSyntheticOnLine_jasmin},
    {AttributeKind::Deprecated, showDeprecated_jasmin},
    {AttributeKind::Signature, showSignature_jasmin},
    {AttributeKind::RuntimeVisibleAnnotations, showFieldAnnotations_jasmin},
    {AttributeKind::RuntimeInvisibleAnnotations, showFieldAnnotations_jasmin},
};
// The first rows of field_rows_jasmin, which stand on the .field line.
inline constexpr std::size_t FIELD_LINE_ROWS = 2;

// A method: .throws after the .method line, then the directives below, then the code.
inline constexpr JasminRow method_rows_jasmin[] = {
    {AttributeKind::Exceptions, WRITTEN_ELSEWHERE},
    {AttributeKind::Synthetic, showSynthetic_jasmin},
    {AttributeKind::Deprecated, showDeprecated_jasmin},
    {AttributeKind::Signature, showSignature_jasmin},
    {AttributeKind::RuntimeVisibleAnnotations, showMethodAnnotations_jasmin},
    {AttributeKind::RuntimeInvisibleAnnotations, showMethodAnnotations_jasmin},
    {AttributeKind::RuntimeVisibleParameterAnnotations, showMethodParameterAnnotations_jasmin},
    {AttributeKind::RuntimeInvisibleParameterAnnotations, showMethodParameterAnnotations_jasmin},
    {AttributeKind::AnnotationDefault, showMethodAnnotationDefault_jasmin},
    {AttributeKind::Code, WRITTEN_ELSEWHERE},
};

// A Code attribute: .line and .var lines among the instructions.
inline constexpr JasminRow code_rows_jasmin[] = {
    {AttributeKind::LineNumberTable, WRITTEN_ELSEWHERE},
    {AttributeKind::LocalVariableTable, WRITTEN_ELSEWHERE},
};

struct JasminOwner {
    unsigned owner; // ON_CLASS, ON_FIELD, ...
    std::span<const JasminRow> rows;
};
// Every owner the listing writes directives on. A record component has none: the listing
// writes no Record, and its loss stands for the components' attributes too.
inline constexpr JasminOwner owners_jasmin[] = {
    {ON_CLASS, class_rows_jasmin},
    {ON_FIELD, field_rows_jasmin},
    {ON_METHOD, method_rows_jasmin},
    {ON_CODE, code_rows_jasmin},
};

// Where the listing writes attributes of each kind, by kind: the owners in whose lists it
// stands.
inline constexpr auto written_jasmin = [] {
    std::array<unsigned, static_cast<std::size_t>(AttributeKind::Unknown) + 1> on{};
    for (const JasminOwner& o : owners_jasmin)
        for (const JasminRow& r : o.rows)
            on[static_cast<std::size_t>(r.kind)] |= o.owner;
    return on;
}();

constexpr unsigned writtenOn_jasmin(AttributeKind kind) { return written_jasmin[static_cast<std::size_t>(kind)]; }

// Each list names a kind once, and only where it may stand.
inline constexpr bool rows_fit_jasmin = [] {
    for (const JasminOwner& o : owners_jasmin)
        for (std::size_t i = 0; i < o.rows.size(); ++i) {
            if ((attributeOwners(o.rows[i].kind) & o.owner) == 0)
                return false;
            for (std::size_t j = 0; j < i; ++j)
                if (o.rows[j].kind == o.rows[i].kind)
                    return false;
        }
    return true;
}();
static_assert(rows_fit_jasmin, "a directive list names a kind twice, or where it cannot stand");
static_assert(field_rows_jasmin[FIELD_LINE_ROWS - 1].write == showSyntheticOnLine_jasmin,
              "the .field line's rows end with its .synthetic");
static_assert((writtenOn_jasmin(AttributeKind::Record) & ON_CLASS) == 0,
              "a Record the listing writes needs a directive list for its components");

} // namespace tessor
