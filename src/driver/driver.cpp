// Option parsing and the run loop: every argument's sources (driver/sources.h) go through
// one step that reads, lists and releases them and reports a failure by its status text.
#include "driver/driver.h"

#include <cstring>
#include <span>
#include <vector>
#include <getopt.h>

#include "base/options.h"
#include "base/out.h"
#include "base/texts.h"
#include "driver/formats.h"
#include "driver/outdir.h"
#include "driver/report.h"
#include "driver/sources.h"
#include "reader/reclass.h"

namespace tessor {

std::uint8_t options = OPT_LVT | OPT_LNT;
std::string buf;

StatusCode showClassFile(const ClassFile& cf, std::span<const u1> bytes) { return currentFormat().print(cf, bytes); }

namespace {

// Parses the options into `options`; returns -1 to go on with the files, or the exit status.
int parseOptions(int argc, char** argv) {
    int usageErrors = 0;
    optind = 0; // a full reset of getopt's state, so the parser may run more than once
    opterr = 1;
    int c;
    while ((c = getopt(argc, argv, "+d:fhmvn:o:")) != -1) {
        switch (c) {
        case 'd': setOutputDirectory(optarg); break;
        case 'f': options |= OPT_FIELDS_ONLY; break;
        case 'h':
            print_help();
            return 0;
        case 'm': options |= OPT_MODERN; break;
        case 'v': options |= OPT_VERBOSE; break;
        case 'n':
            if (std::strcmp(optarg, "lvt") == 0)
                options &= static_cast<std::uint8_t>(~OPT_LVT);
            else if (std::strcmp(optarg, "lnt") == 0)
                options &= static_cast<std::uint8_t>(~OPT_LNT);
            else if (std::strcmp(optarg, "pool") == 0)
                options |= OPT_NO_POOL_INDEX; // checked below, once -m may have been given
            else
                ++usageErrors;
            break;
        case 'o':
            if (const OutputFormat* f = formatNamed(optarg))
                options = static_cast<std::uint8_t>((options & ~formatBits()) | f->bit);
            else
                ++usageErrors;
            break;
        default:
            ++usageErrors; // getopt has written its own diagnostic
            break;
        }
    }
    if (currentFormat().modernOnly && !(options & OPT_MODERN))
        ++usageErrors; // as an unknown format is without -m
    // Leaving out the pool indices is a word of today's notation: without -m it is the
    // unknown word it always was.
    if ((options & OPT_NO_POOL_INDEX) && !(options & OPT_MODERN))
        ++usageErrors;
    if (usageErrors != 0) {
        print_usage();
        return 1;
    }
    return -1;
}

// The run loop: every file argument from first, until standard input has been listed or
// standard output has failed.
void listFiles(int first, int argc, char** argv) {
    for (int i = first; i < argc && !outputFailed(); ++i) {
        const bool last = listArgument(argv[i], i == first, listInput);
        endOfFile();
        if (last)
            return;
    }
}

} // namespace

namespace {

// Lists the class that was read, on standard output (or into the writer's capture).
void listClass(const ClassFile& cf, std::span<const u1> bytes) {
    if (options & OPT_VERBOSE) {
        text(err, "Disassembling \"");
        errName(buf);
        text(err, "\"");
    }
    const StatusCode s = showClassFile(cf, bytes);
    // The early format ends each listing's line on standard error, progress line or not; with
    // -m only a progress line is ended, and an error line begins a line of its own.
    const bool modern = options & OPT_MODERN;
    const bool progress = options & OPT_VERBOSE;
    if (s != STATUS_OK)
        errorLine(!modern || progress ? "\nError: " : "Error: ", s, false);
    outChar('\n');
    if (!modern || (progress && s == STATUS_OK))
        text(err, "\n");
}

// With -d: the same listing, through the same writer, into its own file as it is made.
void listClassToFile(const ClassFile& cf, std::span<const u1> bytes) {
    std::string name;
    if (!outputNameOf(cf, &name))
        return;
    beginListingFile(name);
    listClass(cf, bytes);
    endListingFile();
}

} // namespace

// Reads, lists and releases one open input: every source of the run comes through here.
void listInput(Input& in) {
    // A format that is given the class's bytes reads them all first, and the model from them.
    std::vector<u1> held;
    std::span<const u1> bytes;
    Input fromBytes;
    Input* source = &in;
    if (currentFormat().needsBytes) {
        if (in.fd >= 0) {
            if (readRemaining(in, held) != STATUS_OK) {
                errorLine("Error: ", STATUS_READ_ERROR, false, in.error);
                return;
            }
            bytes = held;
        } else {
            bytes = {in.window + in.pos, in.len - in.pos};
        }
        memoryInput(fromBytes, bytes.data(), bytes.size());
        source = &fromBytes;
    }
    ClassFile* cf = nullptr;
    // A format given the bytes walks them itself, through the reader's parser: the model
    // it needs is the class's head and pool.
    const ReadRules rules{(options & OPT_MODERN) != 0, (options & OPT_VERBOSE) != 0, currentFormat().needsBytes};
    StatusCode s = readClassFile(*source, rules, &cf);
    if (s != STATUS_OK) {
        errorLine("Error: ", s, false, s == STATUS_READ_ERROR ? source->error : 0);
        return;
    }
    if (writingFiles())
        listClassToFile(*cf, bytes);
    else
        listClass(*cf, bytes);
    freeClassFile(cf);
}

int runTessor(int argc, char** argv) {
    buf.clear();
    clearFailures();
    startOutput();
    int status;
    if (argc <= 1) {
        print_usage();
        status = 1;
    } else {
        options = OPT_LVT | OPT_LNT;
        setOutputDirectory(nullptr);
        status = parseOptions(argc, argv);
        if (status < 0) {
            listFiles(optind, argc, argv);
            status = (options & OPT_MODERN) && anyInputFailed() ? 2 : 0;
        }
    }
    setOutputDirectory(nullptr);
    // Output that could not be written makes the run a failure, whatever else happened.
    return finishOutput() ? status : 1;
}

} // namespace tessor
