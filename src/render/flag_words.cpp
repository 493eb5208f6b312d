// The flag-word tables and their printer.
#include "render/flag_words.h"

#include "base/out.h"

namespace tessor {

void showFlagWords(Writer& out, u2 flags, FlagWords words, FlagBlank blank) {
    for (const FlagWord& w : words)
        if (flags & w.bit) {
            if (blank == FlagBlank::Before)
                character(out, ' ');
            text(out, w.word);
            if (blank == FlagBlank::After)
                character(out, ' ');
        }
}

void showAccessFlags(Writer& out, u2 flags) { showFlagWords(out, flags & ACCESS_WORD_BITS, member_flag_words); }

} // namespace tessor
