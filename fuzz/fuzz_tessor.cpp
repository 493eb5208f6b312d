// libFuzzer entry: every input is read as a class file and listed in both ways, under every
// combination of the options that change what is read or printed, with and without -m, with
// all output discarded; and written as JSON lines (-m -o json), whose output must be one valid
// JSON object a line, or nothing when the class could not be read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "base/options.h"
#include "base/streams.h"
#include "driver/driver.h"
#include "driver/formats.h"
#include "json_syntax.h"
#include "reader/getbytes.h"
#include "reader/reclass.h"
#include "render/declarations.h"
#include "render/signatures.h"

namespace {

// -n lvt, -n lnt, -f and -v, each on or off, each with and without -o jasmin (the highest
// bit of a combination).
constexpr std::uint8_t OPTION_BITS[] = {tessor::OPT_LVT, tessor::OPT_LNT, tessor::OPT_FIELDS_ONLY, tessor::OPT_VERBOSE};
constexpr unsigned COMBINATIONS = 2u << (sizeof OPTION_BITS);

// With -m the two table options go together: the later attributes do not depend on them,
// so half the combinations cover what -m adds.
constexpr std::uint8_t MODERN_OPTION_BITS[] = {tessor::OPT_LVT | tessor::OPT_LNT, tessor::OPT_FIELDS_ONLY,
                                               tessor::OPT_VERBOSE};
constexpr unsigned MODERN_COMBINATIONS = 2u << (sizeof MODERN_OPTION_BITS);

// The option bits and the format (an -o word) of the listings that follow.
void setRun(std::uint8_t bits, std::string_view format) {
    tessor::options = bits;
    tessor::chooseFormat(*tessor::formatNamed(format));
}

template <std::size_t N>
std::uint8_t optionsFor(const std::uint8_t (&bits)[N], unsigned combination) {
    std::uint8_t o = 0;
    for (unsigned b = 0; b < N; ++b)
        if (combination & (1u << b))
            o = static_cast<std::uint8_t>(o | bits[b]);
    return o;
}
template <std::size_t N>
std::string_view formatFor(const std::uint8_t (&)[N], unsigned combination) {
    return combination >> N ? "jasmin" : "default";
}

// Today's declarations of the class and of every member, with their comments of flags.
void declarations(const tessor::ClassFile& cf) {
    std::size_t length = tessor::classDeclaration(cf).size();
    length += tessor::hiddenFlags(tessor::FlagOwner::Class, cf.access_flags, tessor::classFlagsShown(cf)).size();
    for (const tessor::MemberInfo& f : cf.fields)
        length += tessor::fieldDeclaration(cf, f).size();
    for (const tessor::MemberInfo& m : cf.methods)
        length += tessor::methodDeclaration(cf, m).size() +
                  tessor::hiddenFlags(tessor::FlagOwner::Method, m.access_flags, tessor::methodFlagsShown(cf, m)).size();
    if (length == 0)
        std::abort(); // every class line holds its keyword at least
}

void readAndShow(tessor::Input& in) {
    tessor::ClassFile* cf = nullptr;
    tessor::StatusCode s = tessor::readClassFile(in, tessor::ReadRules{(tessor::options & tessor::OPT_MODERN) != 0, (tessor::options & tessor::OPT_VERBOSE) != 0, false, &tessor::err}, &cf);
    if (s < 0 || s > 8)
        std::abort(); // the reader reports only codes 0 to 8
    if (s != tessor::STATUS_OK) {
        if (cf != nullptr)
            std::abort(); // a failed read leaves no model behind
        return;
    }
    if (tessor::options & tessor::OPT_MODERN)
        declarations(*cf);
    // The bytes of a memory input are the class file, which JSON lines are given too. The
    // listing goes to a writer of the harness's own, which keeps nothing.
    char buffer[4096];
    tessor::Writer sink = tessor::bufferedWriter(-1, buffer, sizeof buffer);
    tessor::StatusCode shown = tessor::showClassFile(tessor::PrinterContext(*cf, sink, tessor::modeOf(tessor::options)),
                                                     {in.window, in.fd < 0 ? in.len : 0});
    if (shown < 0 || shown > 10)
        std::abort();
    tessor::freeClassFile(cf);
}

bool writeAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The same bytes through a descriptor: a seekable file (unrecognised attributes skipped by
// repositioning) and a pipe like standard input (skipped by reading).
void throughDescriptors(const std::uint8_t* data, std::size_t size) {
    int file = ::memfd_create("tessor-fuzz", MFD_CLOEXEC);
    if (file >= 0) {
        if (writeAll(file, data, size) && ::lseek(file, 0, SEEK_SET) == 0) {
            tessor::Input in;
            tessor::openInput(in, file, false);
            readAndShow(in);
        }
        ::close(file);
    }
    int ends[2];
    if (size <= 60000 && ::pipe2(ends, O_CLOEXEC) == 0) { // fits the pipe's buffer unread
        bool ok = writeAll(ends[1], data, size);
        ::close(ends[1]);
        if (ok) {
            tessor::Input in;
            tessor::openInput(in, ends[0], true);
            readAndShow(in);
        }
        ::close(ends[0]);
    }
}

// -m -o json (with and without -v) from memory and through the driver's step for descriptors:
// every line written is one JSON object.
void asJsonLines(const std::uint8_t* data, std::size_t size) {
    std::string written;
    tessor::captureOutput(&written);
    for (std::uint8_t verbose : {std::uint8_t{0}, std::uint8_t{tessor::OPT_VERBOSE}}) {
        setRun(static_cast<std::uint8_t>(tessor::OPT_MODERN | verbose), "json");
        tessor::Input in;
        tessor::memoryInput(in, data, size);
        tessor::listInput(in);
    }
    int file = ::memfd_create("tessor-fuzz-json", MFD_CLOEXEC);
    if (file >= 0) {
        if (writeAll(file, data, size) && ::lseek(file, 0, SEEK_SET) == 0) {
            tessor::Input in;
            tessor::openInput(in, file, false);
            tessor::listInput(in);
        }
        ::close(file);
    }
    tessor::captureOutput(nullptr);
    std::string_view rest = written;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        if (end == std::string_view::npos || !fuzz_support::jsonSyntax(rest.substr(0, end)) || rest[0] != '{')
            std::abort(); // a line that is no JSON object
        rest.remove_prefix(end + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tessor::discardOutput(true);
    return 0;
}

// The bytes as the text of a generic signature of each kind: the buffer is exactly the
// input's size, so a read past the text is caught.
void asSignatures(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    tessor::ClassSignature c;
    tessor::MethodSignature m;
    std::string f;
    tessor::parseClassSignature(text, &c);
    tessor::parseMethodSignature(text, &m);
    tessor::parseFieldSignature(text, &f);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    asSignatures(data, size);
    for (unsigned c = 0; c < COMBINATIONS; ++c) {
        setRun(optionsFor(OPTION_BITS, c), formatFor(OPTION_BITS, c));
        tessor::Input in;
        tessor::memoryInput(in, data, size);
        readAndShow(in);
    }
    for (unsigned c = 0; c < MODERN_COMBINATIONS; ++c) {
        setRun(static_cast<std::uint8_t>(tessor::OPT_MODERN | optionsFor(MODERN_OPTION_BITS, c)),
               formatFor(MODERN_OPTION_BITS, c));
        tessor::Input in;
        tessor::memoryInput(in, data, size);
        readAndShow(in);
    }
    // Standard input and named files read through the shared buffer instead of memory.
    setRun(tessor::OPT_LVT | tessor::OPT_LNT | tessor::OPT_VERBOSE, "default");
    throughDescriptors(data, size);
    setRun(tessor::OPT_LVT | tessor::OPT_LNT, "jasmin");
    throughDescriptors(data, size);
    setRun(tessor::OPT_LVT | tessor::OPT_LNT | tessor::OPT_MODERN | tessor::OPT_VERBOSE, "default");
    throughDescriptors(data, size);
    asJsonLines(data, size);
    return 0;
}
