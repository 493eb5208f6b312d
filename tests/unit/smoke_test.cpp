// The builder and both runners agree on a minimal class.
#include <gtest/gtest.h>

#include "support/run.h"

using namespace testing_support;

TEST(Smoke, MinimalClassListsInBothWays) {
    ClassBuilder b;
    b.thisClass = b.cls("Tiny");
    b.superClass = b.cls("java/lang/Object");
    Bytes bytes = b.build();
    std::string listing = listInProcess(bytes);
    // The substring search tolerates text around the class, but java/lang/Object must be shortened
    // to Object.
    EXPECT_NE(listing.find("public class Tiny extends Object\n{\n}\n"), std::string::npos) << listing;
    TempDir dir;
    dir.write("Tiny.class", bytes);
    RunResult r = runTessor({"Tiny"}, dir.path);
    // Whole-string equality, so any extra or missing byte on either route fails.
    EXPECT_EQ(r.out, listing);
    // Even a successful run must leave exactly one newline here.
    EXPECT_EQ(r.err, "\n");
    EXPECT_EQ(r.status, 0);
}
