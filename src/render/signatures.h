// Generic signatures (the Signature attribute's text) in the form Java declarations use:
// dotted binary names, type arguments, wildcards, type parameters with their bounds.
//
// The parser follows the class-file grammar of signatures exactly and never reads past the
// text it is given; it works without recursion (nesting costs a small record, not a stack
// frame) in time and memory linear in the text. A text that does not parse as a whole
// yields false, so that the declaration falls back to its erased descriptor.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessor {

struct ClassSignature {
    std::string typeParameters;          // "<T extends java.lang.Comparable<T>, U>", or ""
    std::string superclass;              // "java.util.AbstractList<E>"
    std::vector<std::string> interfaces; // "java.lang.Iterable<T>", ...
};

// A part of a method's signature: where its text begins in the signature's text, and its size.
struct SignaturePart {
    std::uint32_t from = 0;
    std::uint32_t size = 0;
};

// The parts of a method's signature, each a piece of one text, so that parsing one signature
// after another in the same record reuses its storage.
struct MethodSignature {
    std::string text;                      // every part's text, one after the other
    SignaturePart typeParameters;          // "<X>", or empty
    std::vector<SignaturePart> parameters; // "java.util.List<X>", "int[]", ...
    SignaturePart result;                  // "X", "void"
    std::vector<SignaturePart> exceptions; // the thrown types, when the signature names any

    std::string_view operator[](SignaturePart p) const { return std::string_view(text).substr(p.from, p.size); }
};

// Each returns false, and leaves *out in no particular state, when text is not one
// signature of its kind.
bool parseClassSignature(std::string_view text, ClassSignature* out);
bool parseMethodSignature(std::string_view text, MethodSignature* out);
// A field's (or a record component's, or a local variable's) signature: one reference type.
bool parseFieldSignature(std::string_view text, std::string* out);
// A field descriptor, which the grammar of signatures covers: one type, base types too.
bool parseFieldDescriptor(std::string_view text, std::string* out);
// The same two appended to out; on false, out is as it was.
bool appendFieldSignature(std::string_view text, std::string& out);
bool appendFieldDescriptor(std::string_view text, std::string& out);

} // namespace tessor
