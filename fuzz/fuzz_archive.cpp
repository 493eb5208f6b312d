// libFuzzer entry over whole archives: every input is opened by the zip reader as an archive
// held in memory, and each class entry goes through the run's one listing step with -m, in
// the default listing and in the assembler listing with -v, with all output discarded.
#include <cstddef>
#include <cstdint>

#include "base/options.h"
#include "base/out.h"
#include "driver/driver.h"
#include "driver/sources.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tessor::discardOutput(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::uint8_t optionSets[] = {
        tessor::OPT_MODERN | tessor::OPT_LVT | tessor::OPT_LNT,
        tessor::OPT_MODERN | tessor::OPT_FORMAT_JASMIN | tessor::OPT_VERBOSE,
    };
    for (std::uint8_t o : optionSets) {
        tessor::options = o;
        tessor::listArchiveBytes("fuzz.jar", data, size, tessor::listInput);
    }
    return 0;
}
