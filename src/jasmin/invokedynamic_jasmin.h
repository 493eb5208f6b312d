// invokedynamic in the assembler listing: the assembler writes a call site whose bootstrap
// method is a static method returning java/lang/invoke/CallSite with constant arguments
// (numbers, classes and strings without a comma), and builds BootstrapMethods itself.
#pragma once
#include <string_view>

#include "reader/classfile.h"
#include "reader/later_records.h"

namespace tessor {

// The parts of an invokedynamic call site, as far as they could be found.
struct JasminCallSite {
    const ConstantPoolEntry* nameAndType = nullptr;
    const BootstrapMethod* bootstrap = nullptr;
    const ConstantPoolEntry* method = nullptr;    // the bootstrap method's Methodref
    const ConstantPoolEntry* methodType = nullptr; // and its NameAndType
};

// The class's BootstrapMethods attribute, or null.
const BootstrapMethodsAttribute* bootstrapMethods_jasmin(const ClassFile& cf);

// Why the invokedynamic at index cannot be written, or empty (site then holds its parts).
std::string_view callSiteProblem_jasmin(const ClassFile& cf, u2 index, u2 reserved, JasminCallSite& site);

// invokedynamic "name" descriptor class/method(descriptor)(arguments)
void showCallSite_jasmin(const ClassFile& cf, const JasminCallSite& site);

} // namespace tessor
