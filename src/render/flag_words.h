// The words of access and property flags, one table per kind of owner, and the printer of
// the words of the set bits. Every listing prints its flags through these tables; a listing
// that gives fewer words than a table holds masks the flags with the bits it gives.
#pragma once
#include <span>
#include <string_view>

#include "base/types.h"

namespace tessor {

struct FlagWord {
    u2 bit;
    std::string_view word;
};
using FlagWords = std::span<const FlagWord>;

// The flags of classes, fields, methods and inner classes: public ... native (0x0001 to
// 0x0100), interface, abstract, strictfp, synthetic, annotation, enum. A bit has one word
// whatever its owner, so 0x0020 is "synchronized" on a class too.
extern const FlagWords member_flag_words;
// The flags of a method parameter: final, synthetic, mandated.
extern const FlagWords parameter_flag_words;
// The flags of a module, and of its exports and opens entries: open, synthetic, mandated.
extern const FlagWords module_flag_words;
// The flags of a module's requires entries: transitive, static, synthetic, mandated.
extern const FlagWords requires_flag_words;

// The bits of member_flag_words that each printer gives.
constexpr u2 ACCESS_WORD_BITS = 0x05FF;       // the early words: public ... native, abstract
constexpr u2 LATER_WORD_BITS = 0x6800;        // strictfp, annotation, enum
constexpr u2 INNER_CLASS_WORD_BITS = 0x75FF;  // the early words, synthetic, annotation, enum
constexpr u2 ASSEMBLER_WORD_BITS = 0x6FFF;    // every word the Jasmin assembler reads
// The bits of module_flag_words that an exports or opens entry gives: synthetic, mandated.
constexpr u2 EXPORTS_WORD_BITS = 0x9000;

// Where each word's blank stands.
enum class FlagBlank : u1 { After, Before };

// The words of the bits set in flags, in table order, each with its blank.
void showFlagWords(u2 flags, FlagWords words, FlagBlank blank = FlagBlank::After);
// The early access words of flags, each followed by a blank ("public static ").
void showAccessFlags(u2 flags);

} // namespace tessor
