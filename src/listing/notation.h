// A notation: the few choices the default listing makes one way or the other. The abbreviated
// notation is the listing as first specified: shortened class names, members by their
// descriptors, invokeinterface with its argument count. The Java notation (-m) reads as javap
// 25 -p does: Java declarations with the flags they do not show in a comment, invokeinterface
// with its count, and with -n pool no constant-pool indices. Instruction names come from the
// instruction set of the mode (isa/opcodes.h), class names from the name printer
// (render/names.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "isa/opcodes.h"
#include "reader/classfile.h"
#include "view/context.h"
#include "view/instruction.h"

namespace tessor {

struct ListingContext;

struct Notation {
    // The class line, up to the line end before "{".
    void (*classLine)(const ListingContext& cx);
    // A member's declaration (the summary line and the "Method" header, without ";").
    void (*memberLine)(const ListingContext& cx, const MemberInfo& m, bool method);
    // What follows a member's declaration and its ";" (or its header).
    void (*afterMember)(const ListingContext& cx, const MemberInfo& m, bool method);
    // A constant-pool index before the constant it names: " #12", or nothing.
    void (*poolIndex)(const ListingContext& cx, unsigned index);
    // The operands of invokeinterface: its method, argument count and fourth byte.
    void (*interfaceCall)(const ListingContext& cx, const PoolOperand& method, u1 count, u1 fourth);
};

// The notation of a mode: the Java notation with -m, the abbreviated one otherwise.
const Notation& listingNotation(const Mode& mode);

// The listing of one class writes each method's declaration twice (the member summary and
// the "Method" header); the Java notation builds each once, keeps it here and writes the
// second from what it kept.
struct KeptDeclarations {
    // By method index: where its declaration, and the comment of its hidden flags after it,
    // stand in text; built = true once both do.
    struct Kept {
        bool built = false;
        std::uint32_t from = 0;
        std::uint32_t declarationSize = 0;
        std::uint32_t flagsSize = 0;
    };
    std::vector<Kept> methods;
    std::string text; // the kept texts, one after the other
};

// What the default listing writes one class with: the printer's context, the notation of
// its mode, and the declarations kept for the class (none where kept is null).
struct ListingContext : PrinterContext {
    const Notation& notation;
    KeptDeclarations* kept;

    explicit ListingContext(const PrinterContext& printer, KeptDeclarations* kept = nullptr)
        : PrinterContext(printer), notation(listingNotation(printer.mode)), kept(kept) {}
};

} // namespace tessor
