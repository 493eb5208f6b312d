// The flag-word tables and their printer.
#include "render/flag_words.h"

#include "base/out.h"

namespace tessor {

namespace {

// Pairs flag bits with their words in fixed tables, hands the tables out as spans, and prints the
// words of the bits that are set with one loop. Words come out in table order, here by rising bit
// value, and a set bit without an entry prints nothing. A bit's word depends on the table: 0x0020
// is "synchronized" here, "open" for modules.
constexpr FlagWord memberWords[] = {
    {0x0001, "public"},    {0x0002, "private"},   {0x0004, "protected"},  {0x0008, "static"},
    {0x0010, "final"},     {0x0020, "synchronized"}, {0x0040, "volatile"}, {0x0080, "transient"},
    {0x0100, "native"},    {0x0200, "interface"}, {0x0400, "abstract"},   {0x0800, "strictfp"},
    {0x1000, "synthetic"}, {0x2000, "annotation"}, {0x4000, "enum"}};
constexpr FlagWord parameterWords[] = {{0x0010, "final"}, {0x1000, "synthetic"}, {0x8000, "mandated"}};
constexpr FlagWord moduleWords[] = {{0x0020, "open"}, {0x1000, "synthetic"}, {0x8000, "mandated"}};
constexpr FlagWord requiresWords[] = {
    {0x0020, "transitive"}, {0x0040, "static"}, {0x1000, "synthetic"}, {0x8000, "mandated"}};

} // namespace

const FlagWords member_flag_words{memberWords};
const FlagWords parameter_flag_words{parameterWords};
const FlagWords module_flag_words{moduleWords};
const FlagWords requires_flag_words{requiresWords};

void showFlagWords(u2 flags, FlagWords words, FlagBlank blank) {
    for (const FlagWord& w : words)
        if (flags & w.bit) {
            if (blank == FlagBlank::Before)
                outChar(' ');
            outText(w.word);
            if (blank == FlagBlank::After)
                outChar(' ');
        }
}

// The mask drops the later words: 0x1021 becomes 0x0021 and prints "public synchronized ", without
// "synthetic".
void showAccessFlags(u2 flags) { showFlagWords(flags & ACCESS_WORD_BITS, member_flag_words); }

} // namespace tessor
