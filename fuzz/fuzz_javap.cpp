// libFuzzer entry of tessor-javap's printer: every input is read as a class file (with the
// later format, as tessor-javap reads it) and printed in every view that changes what is
// written (-c, -l, -s, -constants, -v, -sysinfo, the four access levels), into a string that
// is thrown away. The printer must not crash, read outside the model, or end the listing
// without its closing brace.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/out.h"
#include "javap/javap.h"
#include "reader/getbytes.h"
#include "reader/reclass.h"

namespace {

// -c, -l, -s, -constants, -v and -sysinfo, each on or off, times the four access levels.
constexpr unsigned FLAGS = 6;
constexpr unsigned COMBINATIONS = (1u << FLAGS) * 4;

tessor::javap::Options optionsFor(unsigned combination) {
    tessor::javap::Options o;
    o.code = combination & 1;
    o.lines = combination & 2;
    o.descriptors = combination & 4;
    o.constants = combination & 8;
    o.verbose = combination & 16;
    o.sysinfo = combination & 32;
    o.access = static_cast<tessor::javap::Access>(combination >> FLAGS);
    return o;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tessor::Input in;
    tessor::memoryInput(in, data, size);
    tessor::ClassFile* cf = nullptr;
    if (tessor::readClassFile(in, tessor::ReadRules{true, false, false}, &cf) != tessor::STATUS_OK)
        return 0;
    static char buffer[1 << 17];
    for (unsigned c = 0; c < COMBINATIONS; ++c) {
        std::string captured;
        tessor::Writer w = {-1, buffer, 0, sizeof buffer / 2, nullptr, false, &captured, 0, false};
        const tessor::javap::Source source{"fuzz.class", {data, size}, 0};
        std::string diagnostics;
        tessor::Writer d = {-1, buffer + sizeof buffer / 2, 0, sizeof buffer / 2, nullptr, false, &diagnostics, 0, false};
        tessor::javap::printClass(w, d, *cf, source, optionsFor(c));
        tessor::flush(w);
        tessor::flush(d);
        // Every listing ends with the class's closing brace (-v's class attributes may follow
        // it), unless javap gives up on the class with a line on standard error.
        if (captured.find("}\n") == std::string::npos && diagnostics.empty() && captured.find("Error: ") == std::string::npos)
            std::abort();
    }
    tessor::freeClassFile(cf);
    return 0;
}
