// The text javap writes, built in a string one line at a time: class-file texts as javap's
// standard output encodes them in the C locale (ASCII, '?' for every other character), its
// two ways of escaping strings, its numbers, and the column its comments start at.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/out.h"
#include "base/types.h"

namespace tessor::javap {

struct Text {
    std::string s;
    std::size_t lineStart = 0;
    // Where whole lines go once a few of them are held, so that a listing takes memory for
    // its longest lines, not for all of them; null keeps everything in s.
    Writer* sink = nullptr;

    Text& operator<<(std::string_view v) {
        s += v;
        return *this;
    }
    Text& operator<<(char c) {
        s += c;
        return *this;
    }
    Text& operator<<(std::int64_t v);
    Text& operator<<(int v) { return *this << static_cast<std::int64_t>(v); }
    Text& operator<<(unsigned v) { return *this << static_cast<std::int64_t>(v); }
    // Ends the line, without the blanks at its end (javap writes none).
    void endLine() {
        while (s.size() > lineStart && s.back() == ' ')
            s.pop_back();
        s += '\n';
        lineStart = s.size();
        if (sink != nullptr && s.size() >= (std::size_t{1} << 16)) {
            text(*sink, s);
            s.clear();
            lineStart = 0;
        }
    }
    std::size_t column() const { return s.size() - lineStart; }
    // Pads the line with blanks to column, or one blank when it is there already.
    void tabTo(std::size_t col);
    // Pads v with blanks on the left (right) to width.
    void right(std::string_view v, std::size_t width);
    void left(std::string_view v, std::size_t width);
    void rightNumber(std::int64_t v, std::size_t width);
};

// A stored (modified UTF-8) text as javap's output shows it: ASCII as is, every other
// character as '?'.
void appendShown(Text& t, std::string_view stored);
// A string constant as the constant pool and the code's comments show it: \t \n \r \b \f
// \" \' \\ escaped, control characters as \uXXXX, the rest as appendShown.
void appendPoolString(Text& t, std::string_view stored);
// A string or char constant's value as -constants shows it: between quotes (q), escaped,
// every character outside printable ASCII as \uXXXX; the other quote as it stands, or, with
// bothQuotes (an annotation's string), escaped too.
void appendQuoted(Text& t, std::string_view stored, char q, bool bothQuotes = false);
void appendQuotedChar(Text& t, unsigned unit, char q = '\'');

// Numbers as Java prints them, with javap's suffixes where given.
std::string javaFloat(std::uint32_t bits);   // "1.5", "NaN", "Infinity"
std::string javaDouble(std::uint64_t bits);
std::string hex4(unsigned v);                // "0021"

// A name as javap's comments write it: between quotes when it is no Java identifier, or for
// a class no identifiers joined by '/' ("<init>", "[I", "p/package-info").
void appendCheckedName(Text& t, std::string_view stored, bool className);

} // namespace tessor::javap
