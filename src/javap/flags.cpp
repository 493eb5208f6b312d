// Which access flags each place takes in each class-file version, as javap checks them.
#include "javap/flags.h"

#include <string>

namespace tessor::javap {

namespace {

// Class-file versions by the Java release that brought them: 49 is Java 5, 53 Java 9.
constexpr unsigned JAVA_5 = 49, JAVA_9 = 53, JAVA_17 = 61;

unsigned knownFlags(FlagPlace place, unsigned major) {
    const bool five = major >= JAVA_5;
    switch (place) {
    case FlagPlace::Class:
        return 0x0001 | 0x0010 | 0x0020 | 0x0200 | 0x0400 | (five ? 0x1000 | 0x2000 | 0x4000 : 0) |
               (major >= JAVA_9 ? 0x8000 : 0);
    case FlagPlace::Field: return 0x0001 | 0x0002 | 0x0004 | 0x0008 | 0x0010 | 0x0040 | 0x0080 | (five ? 0x1000 | 0x4000 : 0);
    case FlagPlace::Method:
        return 0x0001 | 0x0002 | 0x0004 | 0x0008 | 0x0010 | 0x0020 | 0x0100 | 0x0400 |
               (five ? 0x0040 | 0x0080 | 0x1000 : 0) | (major >= 46 && major < JAVA_17 ? 0x0800 : 0);
    }
    return 0;
}

// The release whose class files have that major version: 45.3 is Java 1.1.
unsigned releaseOf(unsigned major) { return major > 45 ? major - 44 : 1; }

} // namespace

unsigned unmatchedFlags(FlagPlace place, unsigned flags, unsigned major) { return flags & ~knownFlags(place, major); }

bool printUnmatchedFlags(Text& t, FlagPlace place, unsigned flags, unsigned major) {
    const unsigned bad = unmatchedFlags(place, flags, major);
    if (bad == 0)
        return false;
    static constexpr const char* names[] = {"CLASS", "FIELD", "METHOD"};
    static constexpr char digits[] = "0123456789abcdef";
    const unsigned bit = bad & (~bad + 1);
    std::string hex;
    for (unsigned v = bit; v != 0; v >>= 4)
        hex.insert(hex.begin(), digits[v & 0xF]);
    t << "Error: Access Flags: Unmatched bit position 0x" << hex << " for location "
      << names[static_cast<int>(place)] << " for class file format RELEASE_" << releaseOf(major);
    t.endLine();
    return true;
}

} // namespace tessor::javap
