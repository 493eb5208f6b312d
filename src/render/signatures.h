// Generic signatures (the Signature attribute's text) in the form Java declarations use:
// dotted binary names, type arguments, wildcards, type parameters with their bounds.
//
// The parser follows the class-file grammar of signatures exactly and never reads past the
// text it is given; it works without recursion (nesting costs a small record, not a stack
// frame) in time and memory linear in the text. A text that does not parse as a whole
// yields false, so that the declaration falls back to its erased descriptor.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace tessor {

struct ClassSignature {
    std::string typeParameters;          // "<T extends java.lang.Comparable<T>, U>", or ""
    std::string superclass;              // "java.util.AbstractList<E>"
    std::vector<std::string> interfaces; // "java.lang.Iterable<T>", ...
};

struct MethodSignature {
    std::string typeParameters;          // "<X>", or ""
    std::vector<std::string> parameters; // "java.util.List<X>", "int[]", ...
    std::string result;                  // "X", "void"
    std::vector<std::string> exceptions; // the thrown types, when the signature names any
};

// Each returns false, and leaves *out in no particular state, when text is not one
// signature of its kind.
bool parseClassSignature(std::string_view text, ClassSignature* out);
bool parseMethodSignature(std::string_view text, MethodSignature* out);
// A field's (or a record component's, or a local variable's) signature: one reference type.
bool parseFieldSignature(std::string_view text, std::string* out);
// A field descriptor, which the grammar of signatures covers: one type, base types too.
bool parseFieldDescriptor(std::string_view text, std::string* out);

} // namespace tessor
