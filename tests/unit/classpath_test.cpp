// What counts as a class name on the command line, how a jar's manifest reads (as
// java.util.jar.JarFile reads it), and the paths of classes inside a directory element.
#include <gtest/gtest.h>

#include "driver/classpath.h"

namespace {

TEST(ClassPath, ClassNames) {
    struct Case {
        const char* arg;
        bool isClass;
    };
    const Case cases[] = {
        {"java.lang.String", true},  {"java/lang/String", true}, {"java.util.Map$Entry", true},
        {"Hello", true},             {"_x.$y.z9", true},         {"gr\xC3\xB6\xC3\x9F" "e.K", true},
        {"Hello.class", false},      {"p.Hello.class", false},   {"", false},
        {".a", false},               {"a.", false},              {"a..b", false},
        {"a/b.C", false},            {"/a/b", false},            {"a/b/", false},
        {"9a.b", false},             {"a.9b", false},            {"module-info", false},
        {"a b", false},              {"a!/b", false},            {"jrt:/java.base/x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tessor::isClassName(c.arg), c.isClass) << c.arg;
    EXPECT_EQ(tessor::classFileName("java.util.Map$Entry"), "java/util/Map$Entry.class");
    EXPECT_EQ(tessor::classFileName("java/lang/String"), "java/lang/String.class");
    EXPECT_EQ(tessor::packageOf("java/util/Map$Entry.class"), "java/util");
    EXPECT_EQ(tessor::packageOf("Top.class"), "");
}

// Each manifest as java.util.jar.JarFile reads it (the JVM agreed on every row): whether the
// text the reader searches first is there, whether the main section and the whole read, and
// whether the jar is multi-release.
TEST(ClassPath, ManifestsAsTheJarReaderReadsThem) {
    struct Case {
        std::string manifest;
        bool mentions, mainValid, valid, multiRelease;
    };
    const std::string longest = "X-Long: " + std::string(503, 'y'); // 511 bytes before its end
    // A 511-byte line whose CR is the last byte of the reader's first 8,192-byte fill and whose
    // LF begins the next: one line end, so the main section goes on.
    std::string split = "Manifest-Version: 1.0\r\n";
    for (int line = 0; line < 15; ++line)
        split += "X-Pad: " + std::string(491, 'p') + "\r\n"; // 500 bytes each
    split += "X-Gap: " + std::string(8192 - 512 - split.size() - 9, 'g') + "\r\n";
    split += longest + "\r\nMulti-Release: true\r\n";
    const Case cases[] = {
        {"Manifest-Version: 1.0\nMulti-Release: true\n", true, true, true, true},
        {"Manifest-Version: 1.0\r\nmulti-release: TRUE\r\n\r\n", true, true, true, true},
        {"Multi-Release: true\r", true, true, true, true},                  // CR alone ends a line
        {"Multi-Release: true", true, true, true, false},                   // a last line without its end is dropped
        {"Manifest-Version: 1.0\nMulti-Release: true", true, true, true, false},
        {"Manifest-Version: 1.0\nMulti-Release: false\n", false, true, true, false},
        {"Multi-Release:  true\n", false, true, true, false},               // the value is " true"
        {"Manifest-Version: 1.0\nMulti-Release: true \n", true, true, true, false}, // "true " is no "true"
        {"Manifest-Version: 1.0\n\nName: x\nMulti-Release: true\n", true, true, true, false}, // not the main section
        {"Multi-Release: true\nMulti-Release: false\n", true, true, true, false}, // the last one counts
        {"Multi-Release: false\nMulti-Release: true\n", true, true, true, true},
        {"Multi-Release: tr\n ue\n", false, true, true, false},              // true, but not as the text searched for
        {"Multi-Release: true\n X-Note: y\n", true, true, true, false},      // the continuation joins its value
        {"\nMulti-Release: true\n", true, true, false, false},               // an empty main section, then no "Name: "
        {"Multi-Release: true\n" + longest + "\n", true, true, true, true},
        {longest + "\r\nMulti-Release: true\r\n", true, true, false, false}, // 512 bytes with the CR: its LF is a line of its own
        {split, true, true, true, true},
        {"", false, true, true, false},
        // What the reader refuses.
        {"Manifest-Version: 1.0\nMulti-Release:true\n", false, false, false, false}, // no ": "
        {"Bad Name: x\nMulti-Release: true\n", true, false, false, false},
        {"a:b: c\nMulti-Release: true\n", true, false, false, false},
        {" x\nMulti-Release: true\n", true, false, false, false},           // a continuation line first
        {"Multi-Release: true\n" + longest + "y\n", true, false, false, false}, // a line over 511 bytes
        {"Multi-Release: true\n" + std::string(520, 'y'), true, false, false, false}, // ... even the last, unended
        {"Multi-Release: true\n: x\n", true, false, false, false},          // an empty name
        {"Multi-Release: true\n" + std::string(71, 'N') + ": x\n", true, false, false, false}, // a name over 70 bytes
        {"Multi-Release: true\n" + std::string(70, 'N') + ": x\n", true, true, true, true},
        {"Multi-Release: true\n\nName: x\nBad Name: y\n", true, true, false, true},
        {"Multi-Release: true\n\nNam: x\n", true, true, false, true},       // a section must begin with "Name: "
        {"Multi-Release: true\n\nNAME: x\n y\nA: b\n", true, true, true, true}, // a name continued
        {"Multi-Release: true\n\nBad Name: y", true, true, true, true},      // dropped, unended
    };
    for (const Case& c : cases) {
        const tessor::ManifestReading r = tessor::readManifest(c.manifest);
        SCOPED_TRACE(c.manifest.substr(0, 80));
        EXPECT_EQ(r.mentionsMultiRelease, c.mentions);
        EXPECT_EQ(r.mainSectionValid, c.mainValid);
        EXPECT_EQ(r.valid, c.valid);
        EXPECT_EQ(r.multiRelease, c.multiRelease);
    }
    EXPECT_TRUE(tessor::readManifest("Class-Path: a.jar\n").mentionsClassPath);
    EXPECT_FALSE(tessor::readManifest("Class-Path:a.jar\n").mentionsClassPath);
}

TEST(ClassPath, PathsInsideADirectoryElement) {
    EXPECT_EQ(tessor::pathInDirectory("lib", "p/A.class"), "lib/p/A.class");
    EXPECT_EQ(tessor::pathInDirectory("lib/", "p/A.class"), "lib/p/A.class");
    EXPECT_EQ(tessor::pathInDirectory("lib///", "p/A.class"), "lib/p/A.class");
    EXPECT_EQ(tessor::pathInDirectory("/", "p/A.class"), "/p/A.class");
    EXPECT_EQ(tessor::pathInDirectory("//", "p/A.class"), "/p/A.class");
    EXPECT_EQ(tessor::pathInDirectory(".", "A.class"), "./A.class");
}

} // namespace
