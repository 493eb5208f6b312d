// javap's text of one class: the views of the JDK's class-file disassembler (declarations,
// code, line and local tables, descriptors, constants, the verbose view and -sysinfo's head),
// written against what it is handed: the model, its bytes, a writer and these options.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/out.h"
#include "reader/classfile.h"

namespace tessor::javap {

// Which members are shown: public only, protected and public, all but private (the
// default), or all.
enum class Access : std::uint8_t { Public, Protected, Package, Private };

struct Options {
    Access access = Access::Package;
    bool code = false;        // -c
    bool lines = false;       // -l: line number and local variable tables (with -c)
    bool descriptors = false; // -s
    bool constants = false;   // -constants: the values of constant fields
    bool verbose = false;     // -v
    bool sysinfo = false;     // -sysinfo: where the class came from, its size, date and digest
};

// Where the class was found, for the head of -sysinfo and -v.
struct Source {
    std::string_view name;        // "/abs/A.class", "jar:file:/x.jar!/p/A.class", "jrt:/m/p/A.class"
    std::span<const u1> bytes;    // the class file as read
    std::int64_t modified = 0;    // seconds since the epoch (of the file, the jar entry, ...)
};

// The head of -sysinfo and -v ("Classfile", "Last modified", "SHA-256 checksum"), which javap
// writes from the file's bytes before it reads the class's attributes.
void printSourceHead(Writer& w, const Source& source);

// Writes javap's listing of cf to w, and the lines javap writes on standard error to
// diagnostics; false when javap's exit status is 1 after it (flags that javap does not accept
// where they stand, code it gives up on).
bool printClass(Writer& w, Writer& diagnostics, const ClassFile& cf, const Source& source, const Options& options);

} // namespace tessor::javap
