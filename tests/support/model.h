// Reading builder-made bytes into a model in-process, and capturing what a printer writes.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "reader/reclass.h"
#include "support/builder.h"

namespace testing_support {

struct ModelDeleter {
    void operator()(tessor::ClassFile* cf) const { tessor::freeClassFile(cf); }
};
using Model = std::unique_ptr<tessor::ClassFile, ModelDeleter>;

// The reader's rules that the option bits of a test give (as the driver makes them).
tessor::ReadRules rulesOfOptions();

// Reads bytes as a class file; status receives the reader's code (the model is null unless 0).
Model readModel(const Bytes& bytes, int* status = nullptr);

// Runs print with standard output captured and returns what it wrote.
std::string captured(const std::function<void()>& print);

} // namespace testing_support
