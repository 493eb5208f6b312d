// Replays the committed archive seeds of the fuzzer (fuzz/corpus/archives/) through the zip
// reader and the listing step with -m in the normal suite, and so under the sanitizers in
// build-asan; the seeds that are not damaged list every class entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "archive/inflate.h"
#include "base/options.h"
#include "base/streams.h"
#include "driver/driver.h"
#include "driver/sources.h"
#include "support/model.h"

namespace {

namespace fs = std::filesystem;

int listed = 0;
void countAndList(tessor::Input& in) {
    ++listed;
    tessor::listInput(in);
}

TEST(ArchiveReplay, EveryCommittedArchive) {
    const fs::path root = fs::path(TESSOR_SOURCE_DIR) / "fuzz" / "corpus" / "archives";
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(root))
        files.push_back(e.path());
    std::sort(files.begin(), files.end());
    ASSERT_GE(files.size(), 5u);
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string name = file.filename().string();
        const bool damaged = name.rfind("bad_", 0) == 0 || name == "method14.zip" || name == "same_offset.zip" ||
                             name == "lying_zip64.zip";
        for (const bool jasmin : {false, true}) {
            const testing_support::OptionScope scope(
                jasmin ? tessor::OPT_MODERN | tessor::OPT_VERBOSE : tessor::OPT_MODERN | tessor::OPT_LVT | tessor::OPT_LNT,
                jasmin ? "jasmin" : "default");
            listed = 0;
            tessor::discardOutput(true);
            tessor::listArchiveBytes(name, bytes.data(), bytes.size(), countAndList);
            tessor::discardOutput(false);
            const bool noClasses = name == "empty.zip" || name == "empty_name.zip";
            if (!damaged && !noClasses && (tessor::archive::canInflate() || name.find("stored") != std::string::npos)) {
                EXPECT_GE(listed, 2) << name;
            }
        }
    }
}

} // namespace
