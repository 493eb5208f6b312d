// Option parsing and the file loop: form each name, open, read, list, release, close,
// and report every failure by its status text.
#include "driver/driver.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <getopt.h>
#include <unistd.h>

#include "base/options.h"
#include "base/out.h"
#include "base/texts.h"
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

// With -m the exit status tells whether every file was listed.
bool anyFileFailed = false;

// "<prefix><status text>", with the file name in quotes when withName, and a line end. In
// today's mode (OPT_MODERN) every error line names its file and, where the system gave one
// (reason, an errno), its reason: `Error: Can't open file "x.class" (No such file or
// directory)`; and the run's exit status becomes 2.
void errorLine(const char* prefix, StatusCode code, bool withName, int reason = 0) {
    const bool modern = options & OPT_MODERN;
    text(err, prefix);
    text(err, err_string[code]);
    if (withName || modern) {
        text(err, " \"");
        errName(buf);
        text(err, "\"");
    }
    if (modern && reason != 0) {
        text(err, " (");
        text(err, std::strerror(reason));
        text(err, ")");
    }
    text(err, "\n");
    anyFileFailed = true;
}

bool endsWithClass(const std::string& name) {
    static const char suffix[] = ".class";
    return name.size() >= 6 && name.compare(name.size() - 6, 6, suffix) == 0;
}

// Parses the options into `options`; returns -1 to go on with the files, or the exit status.
int parseOptions(int argc, char** argv) {
    int usageErrors = 0;
    optind = 0; // a full reset of getopt's state, so the parser may run more than once
    opterr = 1;
    int c;
    while ((c = getopt(argc, argv, "+fhmvn:o:")) != -1) {
        switch (c) {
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

// Reads, lists and releases one open input.
void processInput(Input& in) {
    ClassFile* cf = nullptr;
    StatusCode s = readClassFile(in, &cf);
    if (s != STATUS_OK) {
        errorLine("Error: ", s, false, s == STATUS_READ_ERROR ? in.error : 0);
        return;
    }
    if (options & OPT_VERBOSE) {
        text(err, "Disassembling \"");
        errName(buf);
        text(err, "\"");
    }
    s = showClassFile(*cf);
    // The early format ends each listing's line on standard error, progress line or not; with
    // -m only a progress line is ended, and an error line begins a line of its own.
    const bool modern = options & OPT_MODERN;
    const bool progress = options & OPT_VERBOSE;
    if (s != STATUS_OK)
        errorLine(!modern || progress ? "\nError: " : "Error: ", s, false);
    outChar('\n');
    if (!modern || (progress && s == STATUS_OK))
        text(err, "\n");
    freeClassFile(cf);
}

// One file argument: open, read, list, release, close. Returns true when it was standard
// input, the last input of a run.
bool listFile(const char* arg, bool first) {
    buf = arg;
    Input in;
    if (first && buf == "-") {
        openInput(in, 0, true);
        processInput(in);
        return true;
    }
    if (!endsWithClass(buf))
        buf += ".class";
    int fd = ::open(buf.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        errorLine("Error: ", STATUS_CANT_OPEN, true, errno);
        return false;
    }
    openInput(in, fd, false);
    processInput(in);
    if (::close(fd) != 0)
        errorLine("Error: ", STATUS_CANT_CLOSE, true, errno);
    return false;
}

// The file loop: every file argument from first, until standard input has been listed or
// standard output has failed.
void listFiles(int first, int argc, char** argv) {
    for (int i = first; i < argc && !outputFailed(); ++i) {
        const bool last = listFile(argv[i], i == first);
        endOfFile();
        if (last)
            return;
    }
}

} // namespace

int runTessor(int argc, char** argv) {
    buf.clear();
    anyFileFailed = false;
    startOutput();
    int status;
    if (argc <= 1) {
        print_usage();
        status = 1;
    } else {
        options = OPT_LVT | OPT_LNT;
        status = parseOptions(argc, argv);
        if (status < 0) {
            listFiles(optind, argc, argv);
            status = (options & OPT_MODERN) && anyFileFailed ? 2 : 0;
        }
    }
    // Output that could not be written makes the run a failure, whatever else happened.
    return finishOutput() ? status : 1;
}

} // namespace tessor
