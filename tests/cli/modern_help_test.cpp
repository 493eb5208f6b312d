// Today's help, version and empty command line (with -m), and the early ones as they stay
// without it: -h's help on standard error and "--help" read as the letters of getopt.
#include <gtest/gtest.h>

#include "cli/cli_helpers.h"

namespace cli_tests {
namespace {

using testing_support::runTessor;

struct HelpCase {
    std::vector<std::string> args;
    bool modernHelpOnStdout; // today's help on standard output, nothing on standard error
    std::string out, err;    // otherwise exactly these
    int status;
};

TEST(ModernHelp, HelpVersionAndNoInput) {
    const std::vector<HelpCase> cases = {
        {{"-m", "-h"}, true, "", "", 0},
        {{"-m", "--help"}, true, "", "", 0},
        {{"-mv", "--help", "A.class"}, true, "", "", 0},
        {{"-m", "-o", "json", "-h"}, true, "", "", 0},
        {{"-m", "--version"}, false, "tessor 1.0\n", "", 0},
        {{"-m"}, false, "", kUsage, 1},
        {{"-m", "-v"}, false, "", kUsage, 1},
        {{"-m", "--"}, false, "", kUsage, 1},
        // Without -m before it, the early command line: -h acts at once with its help on
        // standard error, --help is its letters, and a run without files lists nothing.
        {{"-h", "-m"}, false, "", kHelp, 0},
        {{"--help"}, false, "", "tessor: invalid option -- '-'\n" + kHelp, 0},
        {{"-v"}, false, "", "", 0},
        {{"--help", "-m"}, false, "", "tessor: invalid option -- '-'\n" + kHelp, 0},
    };
    for (const HelpCase& c : cases) {
        std::string label;
        for (const auto& w : c.args)
            label += w + " ";
        SCOPED_TRACE(label);
        const auto r = runTessor(c.args);
        if (c.modernHelpOnStdout) {
            EXPECT_EQ(r.out.rfind("Usage: tessor -m [options] [--] INPUT ...\n", 0), 0u);
            for (const char* feature : {"-o <format>", "json", "pool", "-d <dir>", "jrt:/MODULE/PATH",
                                        "runtime image", "java.lang.String", "tessor-javap", "--version", "refs",
                                        "--files0-from=", "archive inside an archive"})
                EXPECT_NE(r.out.find(feature), std::string::npos) << feature;
            EXPECT_EQ(r.err, "");
        } else {
            EXPECT_EQ(r.out, c.out);
            EXPECT_EQ(r.err, c.err);
        }
        EXPECT_EQ(r.status, c.status);
    }
}

} // namespace
} // namespace cli_tests
