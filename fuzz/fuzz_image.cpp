// libFuzzer entry over whole runtime images: every input is opened by the image reader as an
// image held in memory; each resource is read (expanded), found again by its name through the
// image's hash (an index that opens names nothing it cannot find again, and no name of an
// empty, "." or ".." component), and its package looked up in the package table; the index
// is opened again for lookups of single resources; then the image is listed through the run's
// one listing step with -m, all output discarded.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "archive/image.h"
#include "base/options.h"
#include "base/streams.h"
#include "driver/driver.h"
#include "driver/sources.h"

namespace {

// Whether every '/'-separated component of name is neither empty, "." nor "..".
bool componentsWellFormed(std::string_view name) {
    for (std::size_t at = 0;;) {
        const std::size_t end = std::min(name.find('/', at), name.size());
        const std::string_view c = name.substr(at, end - at);
        if (c.empty() || c == "." || c == "..")
            return false;
        if (end == name.size())
            return true;
        at = end + 1;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tessor::discardOutput(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tessor::archive::ByteStore store;
    store.mem = data;
    store.size = size;
    tessor::archive::ImageArchive image;
    std::vector<std::string> names;
    if (image.open(store).ok()) {
        for (std::size_t k = 0; k < image.count(); ++k) {
            const std::string name(image.entry(k).name);
            if (names.size() < 8)
                names.push_back(name);
            const std::uint8_t* bytes = nullptr;
            std::size_t n = 0;
            tessor::archive::Warnings w = 0;
            (void)image.read(k, &bytes, &n, &w);
            if (image.find(name) != k || !componentsWellFormed(name))
                __builtin_trap();
            const std::size_t slash = name.rfind('/');
            const std::size_t first = name.find('/');
            if (slash != std::string::npos && first < slash)
                (void)image.moduleOf(std::string_view(name).substr(first + 1, slash - first - 1));
        }
    }
    // The lookup's way in: the index alone, then one resource at a time.
    if (image.openIndex(store).ok())
        for (const std::string& name : names)
            if (image.only(name) && image.find(name) != 0)
                __builtin_trap();
    tessor::options = tessor::OPT_MODERN | tessor::OPT_VERBOSE;
    tessor::listArchiveBytes("modules", data, size, tessor::listInput);
    return 0;
}
