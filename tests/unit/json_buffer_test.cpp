// The JSON writer puts most of an object straight into the output buffer, and keeps the
// object of each pool index it writes to copy it when the index comes back; where the buffer
// lacks room it writes through the writer's calls instead. Every buffer size, and so every
// mix of the two ways, must give the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/options.h"
#include "base/streams.h"
#include "json/json.h"
#include "reader/getbytes.h"
#include "reader/reclass.h"
#include "support/model.h"

namespace {

namespace fs = std::filesystem;
using namespace tessor;

std::vector<u1> fileBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The JSON of the class cf read from bytes, through a writer of a buffer of cap bytes.
std::string jsonThrough(const ClassFile& cf, const std::vector<u1>& bytes, std::size_t cap) {
    std::string written;
    std::vector<char> buffer(cap);
    Writer w = bufferedWriter(-1, buffer.data(), cap, &written);
    showClassFile_json(PrinterContext(cf, w, modeOf(OPT_MODERN), "C.class"), bytes);
    flush(w);
    return written;
}

TEST(JsonBuffer, EveryBufferSizeWritesTheSameBytes) {
    const testing_support::OptionScope modern(OPT_MODERN, "json");
    std::vector<fs::path> classes;
    for (const fs::path& dir : {fs::path(TESSOR_FIXTURES) / "classes", fs::path(TESSOR_SOURCE_DIR) / "fuzz" / "corpus" / "seeds"})
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().extension() == ".class")
                classes.push_back(e.path());
    std::sort(classes.begin(), classes.end());
    std::size_t read = 0;
    for (const fs::path& p : classes) {
        const std::vector<u1> bytes = fileBytes(p);
        Input in;
        memoryInput(in, bytes.data(), bytes.size());
        ClassFile* cf = nullptr;
        std::string errors;
        err.capture = &errors;
        const int status = readClassFile(in, testing_support::rulesOfOptions(), &cf);
        err.capture = nullptr;
        if (status != 0)
            continue;
        ++read;
        const std::string whole = jsonThrough(*cf, bytes, 1 << 22);
        EXPECT_EQ(whole.front(), '{') << p;
        EXPECT_EQ(whole.back(), '}') << p;
        // Sizes below and around the pieces written in place (keys, kept objects, rows).
        for (std::size_t cap : {1, 2, 7, 20, 33, 64, 97, 256, 1000})
            EXPECT_EQ(jsonThrough(*cf, bytes, cap), whole) << p << " with a buffer of " << cap;
        freeClassFile(cf);
    }
    EXPECT_GE(read, 10u);
}

} // namespace
