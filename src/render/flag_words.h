// The words of access and property flags, one table per kind of owner, and the printer of
// the words of the set bits. Every listing prints its flags through these tables; a listing
// that gives fewer words than a table holds masks the flags with the bits it gives.
#pragma once
#include <span>
#include <string_view>

#include "base/out.h"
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
inline constexpr FlagWord member_flag_words[] = {
    {0x0001, "public"},    {0x0002, "private"},      {0x0004, "protected"}, {0x0008, "static"},
    {0x0010, "final"},     {0x0020, "synchronized"}, {0x0040, "volatile"},  {0x0080, "transient"},
    {0x0100, "native"},    {0x0200, "interface"},    {0x0400, "abstract"},  {0x0800, "strictfp"},
    {0x1000, "synthetic"}, {0x2000, "annotation"},   {0x4000, "enum"}};
// The flags of a method parameter: final, synthetic, mandated.
inline constexpr FlagWord parameter_flag_words[] = {{0x0010, "final"}, {0x1000, "synthetic"}, {0x8000, "mandated"}};
// The flags of a module, and of its exports and opens entries: open, synthetic, mandated.
inline constexpr FlagWord module_flag_words[] = {{0x0020, "open"}, {0x1000, "synthetic"}, {0x8000, "mandated"}};
// The flags of a module's requires entries: transitive, static, synthetic, mandated.
inline constexpr FlagWord requires_flag_words[] = {
    {0x0020, "transitive"}, {0x0040, "static"}, {0x1000, "synthetic"}, {0x8000, "mandated"}};

// The bits of member_flag_words that showAccessFlags gives, the access words both listings
// write: public ... native, abstract. Each output's other masks are in its own folder.
constexpr u2 ACCESS_WORD_BITS = 0x05FF;

// Where each word's blank stands.
enum class FlagBlank : u1 { After, Before };

// The words of the bits set in flags, in table order, each with its blank.
void showFlagWords(Writer& out, u2 flags, FlagWords words, FlagBlank blank = FlagBlank::After);
// The early access words of flags, each followed by a blank ("public static ").
void showAccessFlags(Writer& out, u2 flags);

} // namespace tessor
