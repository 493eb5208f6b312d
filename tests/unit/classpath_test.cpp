// What counts as a class name on the command line, and when a jar's manifest makes it a
// multi-release jar (as java.util.jar.JarFile reads it).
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

TEST(ClassPath, MultiReleaseManifests) {
    struct Case {
        const char* manifest;
        bool multiRelease;
    };
    const Case cases[] = {
        {"Manifest-Version: 1.0\nMulti-Release: true\n", true},
        {"Manifest-Version: 1.0\r\nmulti-release: TRUE\r\n\r\n", true},
        {"Multi-Release: true", true},
        {"Manifest-Version: 1.0\nMulti-Release: false\n", false},
        {"Manifest-Version: 1.0\nMulti-Release:true\n", false},             // no ": ", the reader refuses it
        {"Manifest-Version: 1.0\nMulti-Release: true \n", false},           // "true " is no "true"
        {"Manifest-Version: 1.0\n\nName: x\nMulti-Release: true\n", false}, // not in the main section
        {"Multi-Release: true\nMulti-Release: false\n", false},             // the last one counts
        {"Multi-Release: false\nMulti-Release: true\n", true},
        {"Multi-Release: tr\n ue\n", false},                    // true, but never written whole
        {"Multi-Release: true\n X-Note: y\n", false},           // the continuation joins its value
        {"Manifest-Version 1.0\nMulti-Release: true\n", false}, // a line the reader refuses
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tessor::isMultiRelease(c.manifest), c.multiRelease) << c.manifest;
}

} // namespace
