// The attributes the reader passes over (of the class, its fields and methods, and their code),
// found again in the class file's bytes for -v.
#pragma once
#include <span>
#include <vector>

#include "javap/printer.h"

namespace tessor::javap {

struct RawAttribute {
    u2 name_index = 0;
    std::span<const u1> bytes; // its body
};

// The attributes of the class and of each field and method in file order, walked once by their
// lengths from the end of the pool; a list is empty when the walk does not come out at as
// many attributes as the model holds.
struct AttributeBytes {
    bool walked = false;
    std::vector<std::vector<RawAttribute>> fields, methods;
    std::vector<RawAttribute> cls;
};

// The walk, done on the first call and kept in p.raw.
const AttributeBytes& attributeBytes(const Printer& p);

// A member's attributes in file order (m is one of p.cf's fields or methods); empty when the
// walk failed.
std::span<const RawAttribute> memberAttributeBytes(const Printer& p, const MemberInfo& m);

// The attributes of a method's Code attribute in file order, walked in its body; empty when
// the walk does not come out at as many attributes as the model holds.
std::vector<RawAttribute> codeAttributeBytes(const Printer& p, const MemberInfo& method, const CodeAttribute& code);

// A class attribute as javap -v shows it.
void printRawAttribute(const Printer& p, const RawAttribute& a);

// An attribute javap does not know, as javap -v shows it: its name and length at indent,
// its bytes one space further in.
void printUnknownAttribute(const Printer& p, std::string_view indent, const RawAttribute& a);

} // namespace tessor::javap
