// tessor-javap's command line, as javap's: its options (GNU-style "--opt=value" where javap
// takes it), its help, usage and error texts on the streams javap writes them to, and its
// exit status (that of the last class named).
#include "driver/javap_command_line.h"

#include <cstring>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

#include "base/options.h"
#include "base/out.h"
#include "base/streams.h"
#include "base/status.h"
#include "driver/classpath.h"
#include "driver/javap_classes.h"
#include "javap/javap.h"
#include "reader/reclass.h"

#ifndef TESSOR_VERSION
#define TESSOR_VERSION "0"
#endif

namespace tessor {

namespace {

// The javap release whose command line and output tessor-javap follows.
constexpr std::string_view JAVAP_RELEASE = "25";

constexpr std::string_view HELP =
    "Usage: javap <options> <classes>\n"
    "where possible options include:\n"
    "  --help -help -h -?               Print this help message\n"
    "  -version                         Version information\n"
    "  -v  -verbose                     Print additional information\n"
    "  -l                               Print line number and local variable tables, works in combination with -c\n"
    "  -public                          Show only public classes and members\n"
    "  -protected                       Show protected/public classes and members\n"
    "  -package                         Show package/protected/public classes\n"
    "                                   and members (default)\n"
    "  -p  -private                     Show all classes and members\n"
    "  -c                               Disassemble the code\n"
    "  -s                               Print internal type signatures\n"
    "  -sysinfo                         Show system info (path, size, date, SHA-256 hash)\n"
    "                                   of class being processed\n"
    "  -verify                          Print additional class verification info\n"
    "  -constants                       Show final constants\n"
    "  --module <module>  -m <module>   Specify module containing classes to be disassembled\n"
    "  -J<vm-option>                    Specify a VM option\n"
    "  --module-path <path>             Specify where to find application modules\n"
    "  --system <jdk>                   Specify where to find system modules\n"
    "  --class-path <path>              Specify where to find user class files\n"
    "  -classpath <path>                Specify where to find user class files\n"
    "  -cp <path>                       Specify where to find user class files\n"
    "  -bootclasspath <path>            Override location of bootstrap class files\n"
    "  --multi-release <version>        Specify the version to use in multi-release JAR files\n"
    "\n"
    "GNU-style options may use = instead of whitespace to separate the name of an option\n"
    "from its value.\n"
    "\n"
    "Each class to be shown may be specified by a filename, a URL, or by its fully\n"
    "qualified class name. Examples:\n"
    "   path/to/MyClass.class\n"
    "   jar:file:///path/to/MyJar.jar!/mypkg/MyClass.class\n"
    "   java.lang.Object\n"
    "\n";

constexpr std::string_view USAGE = "Usage: javap <options> <classes>\n"
                                   "use --help for a list of possible options\n";

struct CommandLine {
    javap::Options view;
    bool help = false, version = false, verify = false;
    bool lines = false;
    const char* classPath = nullptr;
    std::string system;
    std::string module;
    std::string modulePath;
    int release = 0;
    int firstClass = 0;
};

// A usage error: its line on standard error, the usage on standard output, status 2.
int usageError(std::string_view line) {
    text(err, "Error: ");
    text(err, line);
    text(err, "\n");
    text(out, USAGE);
    return 2;
}

enum class Takes { Nothing, Value, ValueOrEquals };

struct OptionRow {
    std::string_view name;
    Takes takes;
};

constexpr OptionRow VALUE_OPTIONS[] = {
    {"--module", Takes::Value},          {"-m", Takes::Value},
    {"--module-path", Takes::ValueOrEquals}, {"--system", Takes::ValueOrEquals},
    {"--class-path", Takes::ValueOrEquals},  {"-classpath", Takes::Value},
    {"-cp", Takes::Value},               {"-bootclasspath", Takes::Value},
    {"--multi-release", Takes::ValueOrEquals},
};

// Sets what a flag option asks for; false when word is none.
bool flagOption(std::string_view word, CommandLine& cl) {
    javap::Options& v = cl.view;
    if (word == "-help" || word == "--help" || word == "-h" || word == "-?")
        cl.help = true;
    else if (word == "-version")
        cl.version = true;
    else if (word == "-v" || word == "-verbose")
        v.verbose = true;
    else if (word == "-l")
        cl.lines = true;
    else if (word == "-public")
        v.access = javap::Access::Public;
    else if (word == "-protected")
        v.access = javap::Access::Protected;
    else if (word == "-package")
        v.access = javap::Access::Package;
    else if (word == "-p" || word == "-private")
        v.access = javap::Access::Private;
    else if (word == "-c")
        v.code = true;
    else if (word == "-s")
        v.descriptors = true;
    else if (word == "-sysinfo")
        v.sysinfo = true;
    else if (word == "-verify")
        cl.verify = true;
    else if (word == "-constants")
        v.constants = true;
    else
        return false;
    return true;
}

// Takes the value of option name; false (and the error's status in *status) when it is not good.
bool valueOption(std::string_view name, std::string_view given, const char* value, CommandLine& cl, int* status) {
    if (name == "--module" || name == "-m") {
        cl.module = value;
    } else if (name == "--system") {
        struct stat st;
        if (std::strlen(value) == 0 || ::stat(value, &st) != 0 || !S_ISDIR(st.st_mode)) {
            *status = usageError("invalid use of option: " + std::string(given));
            return false;
        }
        cl.system = value;
    } else if (name == "--class-path" || name == "-classpath" || name == "-cp") {
        cl.classPath = value;
    } else if (name == "--module-path") {
        cl.modulePath = value;
    } else if (name == "--multi-release") {
        char* end = nullptr;
        const long n = std::strtol(value, &end, 10);
        cl.release = end != value && *end == '\0' && n > 0 && n < 1000 ? static_cast<int>(n) : 0;
    }
    // -bootclasspath names places that the classes named here never come from.
    return true;
}

// Parses the options; returns -1 to go on with the classes, or the exit status.
int parseOptions(int argc, char** argv, CommandLine& cl) {
    int i = 1;
    for (; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word.empty() || word[0] != '-')
            break;
        if (flagOption(word, cl))
            continue;
        if (word.substr(0, 2) == "-J") {
            if (word.size() == 2) {
                text(err, "Error: The -J option should not be followed by a space.\n");
                return 1;
            }
            continue;
        }
        bool matched = false;
        for (const OptionRow& row : VALUE_OPTIONS) {
            const char* value = nullptr;
            if (word == row.name) {
                if (i + 1 >= argc) {
                    if (row.name == "--module" || row.name == "-m")
                        return usageError("no value given for " + std::string(word));
                    return usageError("invalid use of option: " + std::string(word));
                }
                value = argv[++i];
            } else if (row.takes == Takes::ValueOrEquals && word.size() > row.name.size() &&
                       word.substr(0, row.name.size()) == row.name && word[row.name.size()] == '=') {
                value = argv[i] + row.name.size() + 1;
            } else {
                continue;
            }
            matched = true;
            int status = 0;
            if (!valueOption(row.name, word, value, cl, &status))
                return status;
            break;
        }
        if (!matched)
            return usageError("unknown option: " + std::string(word));
    }
    cl.firstClass = i;
    return -1;
}

// Lists one class that was found; 0, or 1 when it could not be read.
int listFound(const CommandLine& cl, const FoundClass& found, std::string_view shown) {
    Input in;
    memoryInput(in, found.bytes.data(), found.bytes.size());
    ClassFile* cf = nullptr;
    // Every later class file, as javap reads it.
    StatusCode s = readClassFile(in, ReadRules{true, false, false}, &cf);
    if (s == STATUS_OK && !in.overlong.empty()) {
        // The reader passes over an unknown attribute at the end that claims more than is
        // there; javap does not.
        freeClassFile(cf);
        s = STATUS_EOF;
    }
    if (s != STATUS_OK) {
        // javap's words where it has them: a class that ends early, a file of another kind.
        if (s == STATUS_EOF && !in.overlong.empty()) {
            // javap has read the file and the constant pool when it comes to the attribute,
            // but for a method's code, which it reads with the methods.
            if ((cl.view.verbose || cl.view.sysinfo) && in.overlong != "Code")
                javap::printSourceHead(out, {found.name, found.bytes, found.modified});
            text(err, "Error: Fatal error: attribute ");
            text(err, in.overlong);
            text(err, " too big to handle\n");
        } else if (s == STATUS_EOF) {
            text(err, "Error: Fatal error: Reading beyond classfile bounds\n");
        } else if (s == STATUS_NOT_CLASS) {
            text(err, "Error: Fatal error: Bad magic number\n");
        } else {
            text(err, "Error: error while reading class ");
            text(err, shown);
            text(err, ": ");
            text(err, err_string[s]);
            text(err, "\n");
        }
        return 1;
    }
    const javap::Source source{found.name, found.bytes, found.modified};
    const bool listed = javap::printClass(out, err, *cf, source, cl.view);
    freeClassFile(cf);
    endOfFile();
    return listed ? 0 : 1;
}

// Lists the classes arg names; 0, or 1 when the last of them could not be found or read.
int listArgument(JavapFinder& finder, const CommandLine& cl, const std::string& arg) {
    FoundClass found;
    if (finder.find(arg, &found) == Found::Yes)
        return listFound(cl, found, arg);
    // Beyond javap: every class of an archive, an image or a directory.
    int status = 0;
    if (forEachClassIn(arg, [&](Found f, FoundClass& c) {
            if (outputFailed())
                return;
            if (f == Found::Yes) {
                status = listFound(cl, c, c.name);
                return;
            }
            text(err, "Error: error while reading class ");
            text(err, c.name);
            text(err, "\n");
            status = 1;
        }))
        return status;
    text(err, "Error: class not found: ");
    text(err, arg);
    text(err, "\n");
    return 1;
}

} // namespace

bool runsAsJavap(const char* programName) {
    const std::string_view name = programName != nullptr ? programName : "";
    return name.size() >= 5 && name.substr(name.size() - 5) == "javap";
}

int runJavap(int argc, char** argv) {
    startOutput();
    // The reader takes every later class file; the code walk the instruction set of today.
    options = OPT_MODERN | OPT_LVT | OPT_LNT;
    int status = 0;
    CommandLine cl;
    if (argc <= 1) {
        text(out, HELP);
        status = 2;
    } else if (const int parsed = parseOptions(argc, argv, cl); parsed >= 0) {
        status = parsed;
    } else if (cl.help) {
        text(out, HELP);
    } else {
        if (cl.version) {
            text(out, "tessor-javap " TESSOR_VERSION " (javap ");
            text(out, JAVAP_RELEASE);
            text(out, ")\n");
        }
        cl.view.lines = cl.lines;
        if (cl.firstClass >= argc) {
            if (!cl.version) {
                text(err, "Error: no classes specified\n");
                status = 2;
            }
        } else if (cl.verify) {
            text(err, "Error: -verify is not supported by tessor-javap\n");
            status = 2;
        } else {
            if (cl.lines && !cl.view.code && !cl.view.verbose)
                text(err, "Warning: bad combination of options: -l without -c, line number and local variable "
                          "tables will not be printed\n");
            JavapLookup lookup;
            lookup.classPath = javapClassPath(cl.classPath);
            lookup.systemHome = cl.system.empty() ? defaultJdkHome() : cl.system;
            lookup.module = cl.module;
            lookup.modulePath = javapModulePath(cl.modulePath);
            lookup.release = cl.release;
            JavapFinder finder(lookup);
            if (!lookup.module.empty() && !finder.hasModule(lookup.module)) {
                text(err, "Error: Cannot find module ");
                text(err, lookup.module);
                text(err, "\n");
                status = 1;
            } else {
                for (int i = cl.firstClass; i < argc && !outputFailed(); ++i)
                    status = listArgument(finder, cl, argv[i]);
            }
        }
    }
    return finishOutput() ? status : 1;
}

} // namespace tessor
