// invokedynamic in the assembler listing: the assembler writes a call site whose bootstrap
// method is a static method returning java/lang/invoke/CallSite with constant arguments
// (numbers, classes and strings without a comma), and builds BootstrapMethods itself.
#pragma once
#include <string_view>
#include <vector>

#include "reader/classfile.h"
#include "reader/later_records.h"
#include "view/constant.h"
#include "view/context.h"

namespace tessor {

// The parts of an invokedynamic call site, as far as they could be found.
struct JasminCallSite {
    ConstantView site;                     // the InvokeDynamic constant: its name and type
    const BootstrapMethod* bootstrap = nullptr;
    ConstantView method;                   // the bootstrap method's handle: its Methodref's parts
};

// The class's BootstrapMethods attribute, or null.
const BootstrapMethodsAttribute* bootstrapMethods_jasmin(const PrinterContext& cx);

// The assembler keeps one InvokeDynamic constant per name, type and bootstrap method, whatever
// the arguments: a call site that shares those with another of other arguments would take the
// other's arguments. Indexed by pool index: true for every InvokeDynamic constant of such a
// group. Found once per class, in one pass over the pool.
std::vector<bool> mergedCallSites_jasmin(const PrinterContext& cx);

// Why the invokedynamic at index cannot be written, or empty (site then holds its parts);
// mergedSites is the class's mergedCallSites_jasmin.
std::string_view callSiteProblem_jasmin(const PrinterContext& cx, u2 index, u2 reserved, JasminCallSite& site,
                                        const std::vector<bool>& mergedSites);

// invokedynamic "name" descriptor class/method(descriptor)(arguments)
void showCallSite_jasmin(const PrinterContext& cx, const JasminCallSite& site);

} // namespace tessor
