// Reading builder-made bytes into a model in-process, and capturing what a printer writes:
// each printer is handed a writer of its own, whose bytes end up in a string.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/options.h"
#include "base/out.h"
#include "driver/driver.h"
#include "driver/formats.h"
#include "listing/notation.h"
#include "reader/reclass.h"
#include "support/builder.h"
#include "view/context.h"

namespace testing_support {

struct ModelDeleter {
    void operator()(tessor::ClassFile* cf) const { tessor::freeClassFile(cf); }
};
using Model = std::unique_ptr<tessor::ClassFile, ModelDeleter>;

// The reader's rules that the option bits of a test give (as the driver makes them).
tessor::ReadRules rulesOfOptions();

// Reads bytes as a class file; status receives the reader's code (the model is null unless 0).
Model readModel(const Bytes& bytes, int* status = nullptr);

// The option bits and the output format (an -o word) for as long as it lives, as a command
// line sets them: the reader's mode, the mode of the contexts made below, the format of
// showClassFile. The bits and the format before it come back after.
struct OptionScope {
    std::uint8_t saved;
    const tessor::OutputFormat& savedFormat;
    explicit OptionScope(std::uint8_t bits, std::string_view format = "default");
    ~OptionScope();
    OptionScope(const OptionScope&) = delete;
    OptionScope& operator=(const OptionScope&) = delete;
};

// A writer whose bytes are kept in text.
struct StringWriter {
    std::string text;
    char buffer[4096];
    tessor::Writer writer;
    StringWriter() : writer(tessor::bufferedWriter(-1, buffer, sizeof buffer, &text)) {}
    StringWriter(const StringWriter&) = delete;
    StringWriter& operator=(const StringWriter&) = delete;
    // All that was written so far.
    const std::string& written() {
        tessor::flush(writer);
        return text;
    }
};

// What print writes to the writer it is given.
std::string captured(const std::function<void(tessor::Writer&)>& print);
// What print writes through a context of cf with a writer of its own, in the mode of the
// option bits (or in mode).
std::string printed(const tessor::ClassFile& cf, const std::function<void(const tessor::ListingContext&)>& print);
std::string printed(const tessor::ClassFile& cf, const tessor::Mode& mode,
                    const std::function<void(const tessor::ListingContext&)>& print);

} // namespace testing_support
