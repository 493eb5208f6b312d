// Module descriptors read from module-info classes, and the boot layer the JVM resolves from
// them for an application on the class path.
#include <gtest/gtest.h>

#include "driver/boot_layer.h"
#include "support/builder.h"

namespace {

using testing_support::Bytes;
using testing_support::moduleInfo;
using testing_support::ModuleDescription;
using tessor::ModuleDescriptor;

// Hands the reader a pointer and length over b, so b must outlive the call. The result says
// whether the bytes were accepted, and the tests look at d only after a true result.
bool read(const Bytes& b, ModuleDescriptor* d) { return tessor::readModuleDescriptor({b.data(), b.size()}, d); }

TEST(ModuleDescriptor, ReadsWhatResolutionNeeds) {
    ModuleDescriptor d;
    // The number beside each required module is its flag word in the class file: 0x8000 is
    // mandated, 0x0020 transitive and 0x0040 static.
    ASSERT_TRUE(read(moduleInfo({.name = "m.a",
                                 .required = {{"java.base", 0x8000}, {"m.b", 0x0020}, {"m.opt", 0x0040}},
                                 .exports = {{"m/a/q", {"m.b"}}},
                                 .uses = {"m/a/S"},
                                 .provides = {{"x/T", {"m/a/T1", "m/a/T2"}}, {"x/U", {"m/a/U1"}}},
                                 .resolution = 9}),
                     &d));
    EXPECT_EQ(d.name, "m.a");
    // Mandated and transitive entries stay in the list, and the names come back without their
    // flags.
    EXPECT_EQ(d.required, (std::vector<std::string>{"java.base", "m.b"})); // not the static one
    EXPECT_FALSE(d.exportsToAll);                                          // qualified only
    EXPECT_EQ(d.uses, (std::vector<std::string>{"m/a/S"}));
    // Only the service names are kept: x/T appears once although two classes implement it.
    EXPECT_EQ(d.provides, (std::vector<std::string>{"x/T", "x/U"}));
    // The resolution bits come through unmasked: 9 is 1 (not resolved by default) plus 8
    // (incubating).
    EXPECT_EQ(d.resolution, 9);
    // The same d is read into again, so values from m.a must not linger: resolution has to drop
    // from 9 to 0. One unqualified export, m/b/p, is enough for exportsToAll even though m/b/q is
    // qualified.
    ASSERT_TRUE(read(moduleInfo({.name = "m.b", .exports = {{"m/b/q", {"m.a"}}, {"m/b/p", {}}}}), &d));
    EXPECT_TRUE(d.exportsToAll);
    EXPECT_EQ(d.resolution, 0);
}

TEST(ModuleDescriptor, RefusesWhatIsNoModuleInfo) {
    const Bytes good = moduleInfo({.name = "m", .exports = {{"p", {}}}, .resolution = 1});
    ModuleDescriptor d;
    // Without this check the refusals below would prove nothing, since the uncut bytes might be
    // refused too.
    ASSERT_TRUE(read(good, &d));
    // Every cut of the file is refused, and so is a byte too many.
    for (std::size_t n = 0; n < good.size(); ++n)
        EXPECT_FALSE(read(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)), &d)) << n;
    Bytes longer = good;
    longer.push_back(0);
    EXPECT_FALSE(read(longer, &d));
    // A class without a Module attribute; one with a field.
    EXPECT_FALSE(read(testing_support::publicClass("module-info", 53).build(), &d));
    testing_support::ClassBuilder withField = testing_support::publicClass("module-info", 53);
    withField.fields.push_back({0, withField.utf8("f"), withField.utf8("I"), {}});
    withField.attributes.push_back(withField.attribute("Module", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(read(withField.build(), &d));
}

// Sends each description through class bytes and the reader, so the layer tests run on descriptors
// as they are really read. Output order matches input order. The check is EXPECT because ASSERT
// cannot be used in a function that returns a value.
std::vector<ModuleDescriptor> descriptors(const std::vector<ModuleDescription>& modules) {
    std::vector<ModuleDescriptor> out;
    for (const ModuleDescription& s : modules) {
        ModuleDescriptor d;
        EXPECT_TRUE(read(moduleInfo(s), &d)) << s.name;
        out.push_back(d);
    }
    return out;
}

// Graphs and the modules of their boot layer.
TEST(BootLayer, RootsRequiresAndServiceBinding) {
    // in[i] tells whether modules[i] belongs to the boot layer, so both lists must keep the same
    // order and length.
    struct Case {
        const char* what;
        std::vector<ModuleDescription> modules;
        std::vector<bool> in;
    };
    // In the service binding row, a is the only root. Its use of s/S binds p, p requires q and its
    // use of t/T binds r, and q's use of u/U binds v. Nothing in the layer uses x/X, so w stays
    // out. In the incubating row, k is bound for s/S and pulls in j by requiring it, while i, with
    // the same resolution 8, stays out.
    const std::vector<Case> cases = {
        {"a module that exports to all is a root; one that exports to some, or nothing, is not",
         {{.name = "a", .exports = {{"a", {}}}}, {.name = "b", .exports = {{"b", {"a"}}}}, {.name = "c"}},
         {true, false, false}},
        {"not resolved by default (incubating too) unless required; a warning alone changes nothing",
         {{.name = "a", .exports = {{"a", {}}}, .resolution = 1},
          {.name = "b", .exports = {{"b", {}}}, .resolution = 9},
          {.name = "c", .exports = {{"c", {}}}, .resolution = 4},
          {.name = "d", .required = {{"a", 0}}, .exports = {{"d", {}}}}},
         {true, false, true, true}},
        {"requires followed to the end, requires static not; a missing module passed over",
         {{.name = "a", .required = {{"b", 0}, {"s", 0x0040}, {"nowhere", 0}}, .exports = {{"a", {}}}},
          {.name = "b", .required = {{"c", 0x0020}}},
          {.name = "c"},
          {.name = "s"}},
         {true, true, true, false}},
        {"providers of a used service bound, with what they require and the services they use",
         {{.name = "a", .exports = {{"a", {}}}, .uses = {"s/S"}},
          {.name = "p", .required = {{"q", 0}}, .uses = {"t/T"}, .provides = {{"s/S", {"p/Impl"}}}},
          {.name = "q", .uses = {"u/U"}},
          {.name = "r", .provides = {{"t/T", {"r/Impl"}}}},
          {.name = "v", .provides = {{"u/U", {"v/Impl"}}}},
          {.name = "w", .provides = {{"x/X", {"w/Impl"}}}}},
         {true, true, true, true, true, false}},
        {"an incubating provider is never bound, but taken when required",
         {{.name = "a", .exports = {{"a", {}}}, .uses = {"s/S"}},
          {.name = "i", .provides = {{"s/S", {"i/Impl"}}}, .resolution = 8},
          {.name = "j", .provides = {{"s/S", {"j/Impl"}}}, .resolution = 8},
          {.name = "k", .required = {{"j", 0}}, .provides = {{"s/S", {"k/Impl"}}}}},
         {true, false, true, true}},
        {"a service no module of the layer uses binds nothing",
         {{.name = "a", .exports = {{"a", {}}}},
          {.name = "b", .uses = {"s/S"}},
          {.name = "p", .provides = {{"s/S", {"p/Impl"}}}}},
         {true, false, false}},
    };
    for (const Case& c : cases) {
        // All rows share one EXPECT, so the trace is what names the failing row.
        SCOPED_TRACE(c.what);
        // Vector equality also compares lengths, so the result must hold one flag per module,
        // including those left out.
        EXPECT_EQ(tessor::bootLayer(descriptors(c.modules)), c.in);
    }
}

} // namespace
