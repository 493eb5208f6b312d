// In-process model reading and output capture for unit tests.
#include "support/model.h"

#include "base/options.h"
#include "base/streams.h"
#include "driver/driver.h"

namespace testing_support {

// Takes the option bits as they are at the call, so an OptionScope must be in place before it.
tessor::ReadRules rulesOfOptions() {
    return {(tessor::options & tessor::OPT_MODERN) != 0, (tessor::options & tessor::OPT_VERBOSE) != 0, false, &tessor::err};
}

Model readModel(const Bytes& bytes, int* status) {
    tessor::Input in;
    tessor::memoryInput(in, bytes.data(), bytes.size());
    tessor::ClassFile* cf = nullptr;
    std::string errors;
    // The capture points at a local string, so it has to be reset before returning. The messages
    // are dropped; only the status tells of a failure.
    tessor::err.capture = &errors;
    int s = tessor::readClassFile(in, rulesOfOptions(), &cf);
    tessor::err.capture = nullptr;
    if (status != nullptr)
        *status = s;
    return Model(cf);
}

// The old settings are saved before the body changes them. format must name a known format, as the
// result of the lookup is dereferenced.
OptionScope::OptionScope(std::uint8_t bits, std::string_view format)
    : saved(tessor::options), savedFormat(tessor::currentFormat()) {
    tessor::options = bits;
    tessor::chooseFormat(*tessor::formatNamed(format));
}

OptionScope::~OptionScope() {
    tessor::options = saved;
    tessor::chooseFormat(savedFormat);
}

std::string captured(const std::function<void(tessor::Writer&)>& print) {
    StringWriter w;
    print(w.writer);
    return w.written();
}

std::string printed(const tessor::ClassFile& cf, const tessor::Mode& mode,
                    const std::function<void(const tessor::ListingContext&)>& print) {
    // The text belongs to w and goes with it, so it is returned as a copy, after written() has
    // flushed the buffer.
    StringWriter w;
    print(tessor::ListingContext(tessor::PrinterContext(cf, w.writer, mode)));
    return w.written();
}

std::string printed(const tessor::ClassFile& cf, const std::function<void(const tessor::ListingContext&)>& print) {
    return printed(cf, tessor::modeOf(tessor::options), print);
}

} // namespace testing_support
