// Replays every file under fuzz/corpus/ (seeds and the inputs that once found faults)
// through the reader and both listings under every combination of the options that change
// what is read or printed, with and without -m. Output goes to the sink; the sanitizer build makes any memory
// error or undefined behaviour fatal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/options.h"
#include "base/streams.h"
#include "driver/driver.h"
#include "reader/getbytes.h"
#include "reader/reclass.h"
#include "support/model.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> corpusFiles() {
    std::vector<fs::path> files;
    fs::path root = fs::path(TESSOR_SOURCE_DIR) / "fuzz" / "corpus";
    if (!fs::is_directory(root))
        return files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::uint8_t> slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// -n lvt, -n lnt, -f, -v; each with and without -o jasmin.
constexpr std::uint8_t OPTION_BITS[] = {tessor::OPT_LVT, tessor::OPT_LNT, tessor::OPT_FIELDS_ONLY, tessor::OPT_VERBOSE};

struct Outcome {
    int status = -1;
    int shown = -1;
    bool modelLeftOnFailure = false;
};

Outcome runOnce(const std::vector<std::uint8_t>& bytes, std::uint8_t opts, bool jasmin = false) {
    Outcome r;
    const testing_support::OptionScope scope(opts, jasmin ? "jasmin" : "default");
    tessor::Input in;
    tessor::memoryInput(in, bytes.data(), bytes.size());
    tessor::ClassFile* cf = nullptr;
    r.status = tessor::readClassFile(in, testing_support::rulesOfOptions(), &cf);
    if (r.status != tessor::STATUS_OK) {
        r.modelLeftOnFailure = cf != nullptr;
        tessor::freeClassFile(cf);
        return r;
    }
    char buffer[4096];
    tessor::Writer sink = tessor::bufferedWriter(-1, buffer, sizeof buffer);
    r.shown = tessor::showClassFile(tessor::PrinterContext(*cf, sink, tessor::modeOf(opts)));
    tessor::freeClassFile(cf);
    return r;
}

} // namespace

TEST(CorpusReplay, CorpusIsThere) {
    // The seeds are committed with the fuzzer; an empty list would make the replay vacuous.
    EXPECT_GE(corpusFiles().size(), 5u);
}

TEST(CorpusReplay, EveryFileUnderEveryOptionCombination) {
    for (const fs::path& file : corpusFiles()) {
        std::vector<std::uint8_t> bytes = slurp(file);
        // What is read does not depend on how it is listed, only on whether -m is given.
        for (std::uint8_t modern : {std::uint8_t{0}, std::uint8_t{tessor::OPT_MODERN}}) {
            int firstStatus = -1;
            for (unsigned c = 0; c < (2u << sizeof OPTION_BITS); ++c) {
                std::uint8_t opts = modern;
                for (unsigned b = 0; b < sizeof OPTION_BITS; ++b)
                    if (c & (1u << b))
                        opts = static_cast<std::uint8_t>(opts | OPTION_BITS[b]);
                const bool jasmin = c >> sizeof OPTION_BITS;
                tessor::discardOutput(true);
                Outcome r = runOnce(bytes, opts, jasmin);
                tessor::discardOutput(false);
                SCOPED_TRACE(file.string() + " options " + std::to_string(opts) + (jasmin ? " -o jasmin" : ""));
                EXPECT_GE(r.status, 0);
                EXPECT_LE(r.status, 8);
                EXPECT_FALSE(r.modelLeftOnFailure);
                if (r.status == tessor::STATUS_OK) {
                    EXPECT_GE(r.shown, 0);
                    EXPECT_LE(r.shown, 10);
                }
                if (firstStatus < 0)
                    firstStatus = r.status;
                EXPECT_EQ(r.status, firstStatus);
            }
        }
    }
}

// Whether a whole class file's pool holds a constant of a later kind (tags 15 to 20), which a
// read without -m refuses. The walk stops at the first tag it does not know.
bool holdsLaterPoolTag(const std::vector<std::uint8_t>& b) {
    auto u2 = [&](std::size_t at) { return at + 1 < b.size() ? (b[at] << 8 | b[at + 1]) : 0; };
    const unsigned count = u2(8);
    std::size_t at = 10;
    for (unsigned i = 1; i < count && at < b.size(); ++i) {
        const std::uint8_t tag = b[at];
        if (tag >= 15 && tag <= 20)
            return true;
        if (tag == 1 || tag == 2)
            at += 3 + u2(at + 1);
        else if (tag == 5 || tag == 6)
            at += 9, ++i;
        else if (tag == 7 || tag == 8)
            at += 3;
        else if (tag >= 3 && tag <= 12)
            at += 5;
        else
            return false;
    }
    return false;
}

TEST(CorpusReplay, SeedsReadCompletely) {
    // The committed seeds are whole class files: each must read without error, so that the
    // fuzzer starts from inputs that reach the listings. The later-format seeds (modern_*)
    // whose pool holds a method handle, method type, dynamic, module or package constant are
    // refused with the bad-constant code by a read without -m, and only those.
    fs::path seeds = fs::path(TESSOR_SOURCE_DIR) / "fuzz" / "corpus" / "seeds";
    for (const fs::path& file : corpusFiles()) {
        if (file.parent_path() != seeds)
            continue;
        std::vector<std::uint8_t> bytes = slurp(file);
        tessor::discardOutput(true);
        Outcome r = runOnce(bytes, tessor::OPT_LVT | tessor::OPT_LNT);
        tessor::discardOutput(false);
        const bool later = holdsLaterPoolTag(bytes);
        EXPECT_TRUE(!later || file.filename().string().rfind("modern_", 0) == 0) << file;
        EXPECT_EQ(r.status, later ? tessor::STATUS_BAD_CONSTANT : tessor::STATUS_OK) << file;
        // With -m every seed reads and lists.
        tessor::discardOutput(true);
        r = runOnce(bytes, tessor::OPT_LVT | tessor::OPT_LNT | tessor::OPT_MODERN);
        tessor::discardOutput(false);
        EXPECT_EQ(r.status, tessor::STATUS_OK) << file << " with -m";
        EXPECT_EQ(r.shown, tessor::STATUS_OK) << file << " with -m";
    }
}
