// The checks javap makes of a method's code before it lists it: every branch and switch target
// inside the code, switch tables that fit, exception-table ranges and handlers inside it, and
// line-number and local-variable entries inside it. The first failure is the text of javap's
// error line.
#pragma once
#include <string>

#include "reader/classfile.h"

namespace tessor::javap {

struct CodeProblem {
    std::string message; // "Bytecode offset out of range; bci=-32768, codeLength=595"
    // In the code itself or its exception table (javap then gives up on the class), rather
    // than in a line-number or local-variable table.
    bool inCode = false;
};

// The first problem of code, or false when there is none.
bool findCodeProblem(const CodeAttribute& code, CodeProblem* problem);

} // namespace tessor::javap
