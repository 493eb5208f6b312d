// Option parsing and the run loop: every argument's sources (driver/sources.h) go through
// one step that reads, lists and releases them and reports a failure by its status text.
#include "driver/driver.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>
#include <span>
#include <vector>
#include <getopt.h>

#include "base/options.h"
#include "base/streams.h"
#include "base/texts.h"
#include "driver/files0.h"
#include "driver/formats.h"
#include "driver/outdir.h"
#include "driver/report.h"
#include "driver/sources.h"
#include "reader/reclass.h"

namespace tessor {

std::uint8_t options = OPT_LVT | OPT_LNT;
std::string buf;

namespace {
// Whether this run wrote its format's header on standard output already.
bool headerWritten = false;
} // namespace


Mode modeOf(std::uint8_t bits) {
    Mode mode;
    mode.modern = bits & OPT_MODERN;
    mode.localVariables = bits & OPT_LVT;
    mode.lineNumbers = bits & OPT_LNT;
    mode.fieldsOnly = bits & OPT_FIELDS_ONLY;
    mode.poolIndices = !(bits & OPT_NO_POOL_INDEX);
    mode.progress = bits & OPT_VERBOSE ? &err : nullptr;
    return mode;
}

StatusCode showClassFile(const PrinterContext& cx, std::span<const u1> bytes) {
    return currentFormat().print(cx, bytes);
}

namespace {

// The lists of --files0-from=FILE (with -m), in the order given.
std::vector<std::string> nameLists;

// Takes --files0-from=FILE and --files0-from FILE out of the options in front of the first
// file argument (where getopt, which stops there, would see them) into nameLists; the other
// arguments keep their order. False when the last one lacks its FILE. *modern: whether -m is
// among those options.
bool takeNameLists(int argc, char** argv, std::vector<char*>& kept, bool* modern) {
    static constexpr std::string_view OPTION = "--files0-from";
    kept.assign(argv, argv + argc);
    std::size_t i = 1;
    while (i < kept.size()) {
        const std::string_view a = kept[i];
        if (a == "--" || a.size() < 2 || a[0] != '-')
            break;
        if (a.substr(0, OPTION.size() + 1) == std::string(OPTION) + "=") {
            nameLists.emplace_back(a.substr(OPTION.size() + 1));
            kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (a == OPTION) {
            if (i + 1 == kept.size()) {
                kept.pop_back();
                return false;
            }
            nameLists.emplace_back(kept[i + 1]);
            kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(i), kept.begin() + static_cast<std::ptrdiff_t>(i) + 2);
            continue;
        }
        // A cluster of short options: one that takes an argument ends it, and takes the next
        // argument when nothing of the cluster is left for it.
        std::size_t k = 1;
        while (k < a.size() && std::string_view("dno").find(a[k]) == std::string_view::npos)
            if (a[k++] == 'm')
                *modern = true;
        i += k + 1 == a.size() ? 2 : 1;
    }
    return true;
}

// Parses the options into `options`; returns -1 to go on with the files, or the exit status.
int parseOptions(int argc, char** argv) {
    int usageErrors = 0;
    optind = 0; // a full reset of getopt's state, so the parser may run more than once
    opterr = 1;
    int c;
    // The word getopt reads next begins at optind when it has read every letter of the one
    // before: there, with -m, the words --help and --version are today's.
    int word = 1;
    for (;;) {
        if ((options & OPT_MODERN) && optind == word && word < argc) {
            if (std::strcmp(argv[word], "--help") == 0) {
                print_help_modern(out);
                return 0;
            }
            if (std::strcmp(argv[word], "--version") == 0) {
                print_version(out);
                return 0;
            }
        }
        if ((c = getopt(argc, argv, "+d:fhmvn:o:")) == -1)
            break;
        word = optind;
        switch (c) {
        case 'd': setOutputDirectory(optarg); break;
        case 'f': options |= OPT_FIELDS_ONLY; break;
        case 'h':
            if (options & OPT_MODERN)
                print_help_modern(out);
            else
                print_help(err);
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
                chooseFormat(*f);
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
        print_usage(err);
        return 1;
    }
    return -1;
}

// The names of one --files0-from list, as if they followed the file arguments; first when
// there were none (so that "-" first is standard input, unless the list is read from there).
// Returns true when standard input was listed.
bool listNameList(const std::string& path, bool first) {
    const bool fromStandardInput = path == "-";
    const int fd = fromStandardInput ? 0 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        buf = path;
        errorLine("Error: ", STATUS_CANT_OPEN, true, errno);
        return false;
    }
    NameList names(fd);
    std::string name;
    bool last = false;
    while (!last && !outputFailed() && names.next(&name)) {
        if (name.empty()) {
            buf.clear();
            errorLine("Error: ", STATUS_CANT_OPEN, true);
        } else {
            last = listArgument(name.c_str(), first && !fromStandardInput, listInput);
            endOfFile();
        }
        first = false;
    }
    if (names.error() != 0) {
        buf = path;
        errorLine("Error: ", STATUS_READ_ERROR, true, names.error());
    }
    if (!fromStandardInput)
        ::close(fd);
    return last;
}

// The run loop: every file argument from first, then the names of the lists, until standard
// input has been listed or standard output has failed.
void listFiles(int first, int argc, char** argv) {
    for (int i = first; i < argc && !outputFailed(); ++i) {
        const bool last = listArgument(argv[i], i == first, listInput);
        endOfFile();
        if (last)
            return;
    }
    for (const std::string& list : nameLists)
        if (outputFailed() || listNameList(list, first == argc))
            return;
}

} // namespace

namespace {

// Lists the class that was read, to w: standard output, or the class's file under -d.
void listClass(const ClassFile& cf, std::span<const u1> bytes, Writer& w) {
    const bool modern = options & OPT_MODERN;
    if (options & OPT_VERBOSE) {
        text(err, "Disassembling \"");
        errName(buf, modern);
        text(err, "\"");
    }
    const OutputFormat& format = currentFormat();
    if (format.header != nullptr && (writingFiles() || !headerWritten)) {
        format.header(w);
        headerWritten = true;
    }
    const StatusCode s = showClassFile(PrinterContext(cf, w, modeOf(options), buf), bytes);
    // The early format ends each listing's line on standard error, progress line or not; with
    // -m only a progress line is ended, and an error line begins a line of its own.
    const bool progress = options & OPT_VERBOSE;
    if (s != STATUS_OK)
        errorLine(!modern || progress ? "\nError: " : "Error: ", s, false);
    if (!format.endsLines)
        character(w, '\n');
    if (!modern || (progress && s == STATUS_OK))
        text(err, "\n");
}

// With -d: the same listing, into its own file as it is made.
void listClassToFile(const ClassFile& cf, std::span<const u1> bytes) {
    std::string name;
    if (!outputNameOf(cf, &name))
        return;
    listClass(cf, bytes, beginListingFile(name));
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
    const ReadRules rules{(options & OPT_MODERN) != 0, (options & OPT_VERBOSE) != 0, currentFormat().needsBytes, &err};
    StatusCode s = readClassFile(*source, rules, &cf);
    if (s != STATUS_OK) {
        errorLine("Error: ", s, false, s == STATUS_READ_ERROR ? source->error : 0);
        return;
    }
    if (writingFiles())
        listClassToFile(*cf, bytes);
    else
        listClass(*cf, bytes, out);
    freeClassFile(cf);
}

int runTessor(int argc, char** argv) {
    buf.clear();
    clearFailures();
    startOutput();
    int status;
    if (argc <= 1) {
        print_usage(err);
        status = 1;
    } else {
        options = OPT_LVT | OPT_LNT;
        chooseFormat(defaultFormat());
        headerWritten = false;
        setOutputDirectory(nullptr);
        // --files0-from is a word of today's mode: without -m the command line is parsed as
        // it always was, the option included.
        nameLists.clear();
        std::vector<char*> kept;
        bool modern = false;
        const bool listsComplete = takeNameLists(argc, argv, kept, &modern);
        if (!modern) {
            nameLists.clear();
            kept.assign(argv, argv + argc);
        }
        if (listsComplete || !modern) {
            status = parseOptions(static_cast<int>(kept.size()), kept.data());
            if (status < 0 && optind >= static_cast<int>(kept.size()) && (options & OPT_MODERN) &&
                nameLists.empty()) {
                print_usage(err); // today's mode: a run without input is a usage error
                status = 1;
            }
        } else {
            // getopt's own words for a long option without its argument
            text(err, argv[0]);
            text(err, ": option '--files0-from' requires an argument\n");
            print_usage(err);
            status = 1;
        }
        if (status < 0) {
            listFiles(optind, static_cast<int>(kept.size()), kept.data());
            status = (options & OPT_MODERN) && anyInputFailed() ? 2 : 0;
        }
    }
    setOutputDirectory(nullptr);
    // Output that could not be written makes the run a failure, whatever else happened.
    return finishOutput() ? status : 1;
}

} // namespace tessor
