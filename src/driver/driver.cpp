// Option parsing and the run loop: every argument's sources (driver/sources.h) go through
// one step that reads, lists and releases them and reports a failure by its status text.
#include "driver/driver.h"

#include <cstring>
#include <getopt.h>

#include "base/options.h"
#include "base/out.h"
#include "base/texts.h"
#include "driver/outdir.h"
#include "driver/report.h"
#include "driver/sources.h"
#include "jasmin/jasmin.h"
#include "listing/listing.h"
#include "reader/reclass.h"

namespace tessor {

std::uint8_t options = OPT_LVT | OPT_LNT;
std::string buf;

StatusCode showClassFile(const ClassFile& cf) {
    if (options & OPT_FORMAT_JASMIN)
        return showClassFile_jasmin(cf);
    showClassFile_default(cf);
    return STATUS_OK;
}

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
            else
                ++usageErrors;
            break;
        case 'o':
            if (std::strcmp(optarg, "jasmin") == 0)
                options |= OPT_FORMAT_JASMIN;
            else if (std::strcmp(optarg, "javaa") == 0 || std::strcmp(optarg, "default") == 0)
                options &= static_cast<std::uint8_t>(~OPT_FORMAT_JASMIN);
            else
                ++usageErrors;
            break;
        default:
            ++usageErrors; // getopt has written its own diagnostic
            break;
        }
    }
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
void listClass(const ClassFile& cf) {
    if (options & OPT_VERBOSE) {
        text(err, "Disassembling \"");
        errName(buf);
        text(err, "\"");
    }
    const StatusCode s = showClassFile(cf);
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
void listClassToFile(const ClassFile& cf) {
    std::string name;
    if (!outputNameOf(cf, &name))
        return;
    beginListingFile(name);
    listClass(cf);
    endListingFile();
}

} // namespace

// Reads, lists and releases one open input: every source of the run comes through here.
void listInput(Input& in) {
    ClassFile* cf = nullptr;
    StatusCode s = readClassFile(in, &cf);
    if (s != STATUS_OK) {
        errorLine("Error: ", s, false, s == STATUS_READ_ERROR ? in.error : 0);
        return;
    }
    if (writingFiles())
        listClassToFile(*cf);
    else
        listClass(*cf);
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
