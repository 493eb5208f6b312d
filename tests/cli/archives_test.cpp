// Archives and directories with -m: class entries in byte order of their names, one status
// line for each damaged archive or entry while the run goes on, ARCHIVE!/ENTRY and
// ARCHIVE!/PREFIX/ arguments, directory walks, and without -m the early behaviour.
#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

#include "archive/inflate.h"
#include "cli/cli_helpers.h"
#include "support/zip_writer.h"

namespace cli_tests {
namespace {

using testing_support::runTessor;
using testing_support::TempDir;
using testing_support::writeZip;
using testing_support::ZipLayout;
using testing_support::ZipMember;
using testing_support::ZipOptions;
namespace zf = testing_support::zipfield;

// The -m listing of one class, as its own file lists.
std::string modernListing(const Bytes& cls, const std::vector<std::string>& options = {}) {
    // Expected texts come from the program itself, run on the class as a lone file in a directory
    // of its own. The archive tests therefore compare an entry with the same class read from disk,
    // and check selection, order and error lines rather than the wording of a listing.
    TempDir dir;
    dir.write("C.class", cls);
    std::vector<std::string> args = {"-m"};
    args.insert(args.end(), options.begin(), options.end());
    // The file is C.class whatever the class is called. That works because without -v the listing
    // doesn't show the file name, so the text can be compared with that of an entry of another
    // name.
    args.push_back("C.class");
    return runTessor(args, dir.path).out;
}

// One command line with the exact text expected on each stream. The streams are compared
// separately, so how their lines interleave isn't checked.
struct Run {
    std::vector<std::string> args;
    std::string out, err;
    // With -m an error makes this 2. Without -m it stays 0 even when an error line is printed.
    int status;
};

// Runs share dir as working directory, so relative arguments show up in messages as they were
// typed. A mismatch is recorded and the remaining runs still execute.
void expectRuns(const std::vector<Run>& runs, const std::string& dir) {
    for (const Run& r : runs) {
        // The joined arguments label each failure, since all runs fail at the same source lines.
        std::string label;
        for (const auto& a : r.args)
            label += a + " ";
        SCOPED_TRACE(label);
        auto got = runTessor(r.args, dir);
        EXPECT_EQ(got.out, r.out);
        EXPECT_EQ(got.err, r.err);
        EXPECT_EQ(got.status, r.status);
    }
}

// Three classes that differ in name only, so a listing tells which entry was read and where it
// came in the order.
const Bytes A = simpleClass("A"), B = simpleClass("B"), C = simpleClass("C");

// Each damage on a three-entry archive gives its one line; the other entries are listed.
TEST(Archives, DamagedArchivesAndEntries) {
    const std::string la = modernListing(A), lb = modernListing(B), lc = modernListing(C);
    const bool inflates = tessor::archive::canInflate();
    const std::string cantInflate = "Error: Can't inflate \"a.jar!/B.class\" (built without libdeflate)\n";
    const std::string damagedB = "Error: Damaged entry \"a.jar!/B.class\"\n";
    const std::string damagedArchive = "Error: Damaged archive \"a.jar\"\n";
    const std::string localDiffers = "Warning: Local header differs \"a.jar!/B.class\"\n";
    // The three entries, B deflated when deflatedB.
    auto members = [&](bool deflatedB = false) {
        return std::vector<ZipMember>{{"A.class", A}, {"B.class", B, deflatedB}, {"C.class", C}};
    };
    // The archive with patch applied to its bytes.
    auto zip = [&](std::function<void(Bytes&, const ZipLayout&)> patch, bool deflatedB = false, ZipOptions o = {}) {
        return [=]() {
            ZipLayout l;
            Bytes b = writeZip(members(deflatedB), o, &l);
            patch(b, l);
            return b;
        };
    };
    auto both32 = [](Bytes& b, const ZipLayout& l, std::size_t i, std::size_t localField, std::size_t centralField,
                     std::uint32_t v) {
        testing_support::put32(b, l.local[i] + localField, v);
        testing_support::put32(b, l.central[i] + centralField, v);
    };
    auto none = [](Bytes&, const ZipLayout&) {};
    ZipOptions zip64;
    zip64.zip64 = true;
    struct Case {
        std::string label;
        std::function<Bytes()> make;
        std::string out, err;
    };
    const std::vector<Case> cases = {
        {"stored", zip(none), la + lb + lc, ""},
        {"B deflated", zip(none, true), la + (inflates ? lb : "") + lc, inflates ? "" : cantInflate},
        {"zip64", zip(none, false, zip64), la + lb + lc, ""},
        {"truncated end record", zip([](Bytes& b, const ZipLayout&) { b.resize(b.size() - 5); }), "", damagedArchive},
        {"no end record", [] { Bytes b = {'P', 'K', 3, 4}; b.resize(100); return b; }, "", damagedArchive},
        {"directory outside the file", zip([](Bytes& b, const ZipLayout& l) { testing_support::put32(b, l.end + zf::END_DIRECTORY_OFFSET, 0x7FFFFFF0); }), "", damagedArchive},
        {"count says more", zip([](Bytes& b, const ZipLayout& l) { testing_support::put16(b, l.end + zf::END_ON_DISK, 4); testing_support::put16(b, l.end + zf::END_RECORDS, 4); }), "", damagedArchive},
                // A class loader's reader counts the records the directory holds, and reads no disk number.
        {"count says fewer", zip([](Bytes& b, const ZipLayout& l) { testing_support::put16(b, l.end + zf::END_ON_DISK, 2); testing_support::put16(b, l.end + zf::END_RECORDS, 2); }), la + lb + lc, ""},
        {"several disks", zip([](Bytes& b, const ZipLayout& l) { testing_support::put16(b, l.end + zf::END_DISK, 1); }), la + lb + lc, ""},
        {"zip64 count says more", zip([](Bytes& b, const ZipLayout& l) { testing_support::put64(b, l.zip64End + zf::ZIP64_RECORDS - 8, 4); testing_support::put64(b, l.zip64End + zf::ZIP64_RECORDS, 4); }, false, zip64), la + lb + lc, ""},
        {"zip64 count beyond the directory", zip([](Bytes& b, const ZipLayout& l) { testing_support::put64(b, l.zip64End + zf::ZIP64_RECORDS, 99); }, false, zip64), "", damagedArchive},
        {"zip64 and end record disagree", zip([](Bytes& b, const ZipLayout& l) { testing_support::put16(b, l.end + zf::END_ON_DISK, 2); testing_support::put16(b, l.end + zf::END_RECORDS, 2); }, false, zip64), "", damagedArchive},
        // A deflated Zip64 entry: its two saturated sizes differ, each read from its place.
        {"zip64 B deflated", zip(none, true, zip64), la + (inflates ? lb : "") + lc, inflates ? "" : cantInflate},
        // The Zip64 end record stands only where the end record's fields are its own or saturated.
        {"zip64 and end record disagree on the offset", zip([](Bytes& b, const ZipLayout& l) { testing_support::put32(b, l.end + zf::END_DIRECTORY_OFFSET, 0); }, false, zip64), "", damagedArchive},
        {"zip64 and end record disagree on the size", zip([](Bytes& b, const ZipLayout& l) { testing_support::put32(b, l.end + zf::END_DIRECTORY_SIZE, 46); }, false, zip64), "", damagedArchive},
        {"zip64 locator outside", zip([](Bytes& b, const ZipLayout& l) { testing_support::put64(b, l.locator + zf::LOCATOR_OFFSET, 1ull << 40); }, false, zip64), "", damagedArchive},
        {"zip64 field missing", zip([](Bytes& b, const ZipLayout& l) { testing_support::put16(b, l.central[1] + 46 + 7, 9); }, false, zip64), la + lc, damagedB},
        {"local header inside the directory", zip([](Bytes& b, const ZipLayout& l) { testing_support::put32(b, l.central[1] + zf::CENTRAL_OFFSET, static_cast<std::uint32_t>(l.central[0])); }), la + lc, damagedB},
        {"local header missing", zip([](Bytes& b, const ZipLayout& l) { b[l.local[1]] = 'X'; }), la + lc, damagedB},
                {"local name disagrees", zip([](Bytes& b, const ZipLayout& l) { b[l.local[1] + zf::LOCAL_NAME] = 'X'; }), la + lb + lc, localDiffers},
        {"local sizes disagree", zip([](Bytes& b, const ZipLayout& l) { testing_support::put32(b, l.local[1] + zf::LOCAL_SIZE, 1); }), la + lb + lc, localDiffers},
        {"local method disagrees", zip([](Bytes& b, const ZipLayout& l) { testing_support::put16(b, l.local[1] + zf::LOCAL_METHOD, 0); }, true), la + (inflates ? lb : "") + lc, localDiffers + (inflates ? "" : cantInflate)},
        {"local flags disagree", zip([](Bytes& b, const ZipLayout& l) { testing_support::put16(b, l.local[1] + zf::LOCAL_FLAGS, 0x800); }), la + lb + lc, localDiffers},
        // Zero CRC and sizes in the local header stand for a data descriptor's only with its flag.
        {"local CRC and sizes zero without a descriptor", zip([](Bytes& b, const ZipLayout& l) { for (std::size_t f : {zf::LOCAL_CRC, zf::LOCAL_PACKED, zf::LOCAL_SIZE}) testing_support::put32(b, l.local[1] + f, 0); }), la + lb + lc, localDiffers},
        {"local CRC disagrees", zip([](Bytes& b, const ZipLayout& l) { b[l.local[1] + zf::LOCAL_CRC] ^= 1; }), la + lb + lc, localDiffers},
        {"data outside the file", zip([&](Bytes& b, const ZipLayout& l) { both32(b, l, 1, zf::LOCAL_PACKED, zf::CENTRAL_PACKED, 0x7FFFFFF0); both32(b, l, 1, zf::LOCAL_SIZE, zf::CENTRAL_SIZE, 0x7FFFFFF0); }), la + lc, damagedB},
        {"two records at one offset", zip([](Bytes& b, const ZipLayout& l) { testing_support::put32(b, l.central[2] + zf::CENTRAL_OFFSET, testing_support::get32(b, l.central[1] + zf::CENTRAL_OFFSET)); b[l.central[2] + 46] = 'B'; }), la + lb, "Warning: Shadowed entry \"a.jar!/B.class\"\n" + damagedB},
        {"stored sizes differ", zip([&](Bytes& b, const ZipLayout& l) { both32(b, l, 1, zf::LOCAL_SIZE, zf::CENTRAL_SIZE, static_cast<std::uint32_t>(B.size() + 1)); }), la + lc, damagedB},
        {"declared size beyond deflate", zip([&](Bytes& b, const ZipLayout& l) { both32(b, l, 1, zf::LOCAL_SIZE, zf::CENTRAL_SIZE, static_cast<std::uint32_t>(1033 * (B.size() + 5))); }, true), la + lc, damagedB},
        {"inflate fails", zip([](Bytes& b, const ZipLayout& l) { b[l.data[1]] = 0x07; }, true), la + lc, inflates ? damagedB : cantInflate},
        {"inflates to another size", zip([&](Bytes& b, const ZipLayout& l) { both32(b, l, 1, zf::LOCAL_SIZE, zf::CENTRAL_SIZE, static_cast<std::uint32_t>(B.size() - 1)); }, true), la + lc, inflates ? damagedB : cantInflate},
        {"wrong CRC-32", zip([&](Bytes& b, const ZipLayout& l) { both32(b, l, 1, zf::LOCAL_CRC, zf::CENTRAL_CRC, testing_support::zipCrc(B) ^ 1); }), la + lb + lc, "Warning: CRC mismatch \"a.jar!/B.class\"\n"},
        {"deflate stream ends early", zip([&](Bytes& b, const ZipLayout& l) {
             // The declared size one byte more, the CRC-32 that of the bytes and a zero after them.
             Bytes longer = B;
             longer.push_back(0);
             both32(b, l, 1, zf::LOCAL_SIZE, zf::CENTRAL_SIZE, static_cast<std::uint32_t>(longer.size()));
             both32(b, l, 1, zf::LOCAL_CRC, zf::CENTRAL_CRC, testing_support::zipCrc(longer)); }, true), la + lc, inflates ? damagedB : cantInflate},
        {"method 14", zip([](Bytes& b, const ZipLayout& l) { testing_support::put16(b, l.local[1] + zf::LOCAL_METHOD, 14); testing_support::put16(b, l.central[1] + zf::CENTRAL_METHOD, 14); }), la + lc, "Error: Unsupported entry \"a.jar!/B.class\" (method 14)\n"},
        {"encrypted", zip([](Bytes& b, const ZipLayout& l) { testing_support::put16(b, l.local[1] + zf::LOCAL_FLAGS, 1); testing_support::put16(b, l.central[1] + zf::CENTRAL_FLAGS, 1); }), la + lc, "Error: Unsupported entry \"a.jar!/B.class\" (encrypted)\n"},
        // The overlapping-entries construction: A's stored data holds B's local header and data.
        {"entry inside another's data", [] {
             using namespace testing_support;
             Bytes inner = localHeader("B.class", 0, zipCrc(B), static_cast<std::uint32_t>(B.size()), static_cast<std::uint32_t>(B.size()));
             inner.insert(inner.end(), B.begin(), B.end());
             Bytes z = localHeader("A.class", 0, zipCrc(inner), static_cast<std::uint32_t>(inner.size()), static_cast<std::uint32_t>(inner.size()));
             const auto innerAt = static_cast<std::uint32_t>(z.size());
             z.insert(z.end(), inner.begin(), inner.end());
             const auto directoryAt = static_cast<std::uint32_t>(z.size());
             Bytes d = centralRecord("A.class", 0, zipCrc(inner), static_cast<std::uint32_t>(inner.size()), static_cast<std::uint32_t>(inner.size()), 0);
             Bytes d2 = centralRecord("B.class", 0, zipCrc(B), static_cast<std::uint32_t>(B.size()), static_cast<std::uint32_t>(B.size()), innerAt);
             d.insert(d.end(), d2.begin(), d2.end());
             z.insert(z.end(), d.begin(), d.end());
             Bytes e = endRecord(2, static_cast<std::uint32_t>(d.size()), directoryAt);
             z.insert(z.end(), e.begin(), e.end());
             return z;
         }, "", "Error: File is not a java class file \"a.jar!/A.class\"\n" + damagedB},
    };
    TempDir dir;
    dir.write("good.class", A);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        dir.write("a.jar", c.make());
        // The run goes on with the next argument after the archive.
        auto r = runTessor({"-m", "a.jar", "good.class"}, dir.path);
        EXPECT_EQ(r.out, c.out + la);
        EXPECT_EQ(r.err, c.err);
        // Warnings leave the exit status as it is.
        EXPECT_EQ(r.status, c.err.find("Error:") == std::string::npos ? 0 : 2);
    }
}

// Entries listed in byte order of their names whatever the archive's order, equal names in
// central-directory order; a jmod file; an empty archive; names with control characters.
TEST(Archives, OrderAndForms) {
    const std::string la = modernListing(A), lb = modernListing(B), lc = modernListing(C);
    struct Case {
        std::string label;
        Bytes archive;
        std::string out, err;
    };
    ZipOptions jmod;
    jmod.header = {'J', 'M', 1, 0};
    Bytes controlName = writeZip({{std::string("\x01\x1b.class"), A}});
    controlName[controlName.size() - 22 - 46 - 8 + 16] ^= 1; // the directory record's CRC-32
    const std::vector<Case> cases = {
        {"out of order", writeZip({{"b/C.class", C}, {"a.class", A}, {"a/B.class", B}}), la + lb + lc, ""},
        {"equal names", writeZip({{"X.class", B}, {"X.class", A}}), lb + la, "Warning: Shadowed entry \"a.jar!/X.class\"\n"},
        {"data descriptors", writeZip({{"A.class", A, false, true}, {"B.class", B, false, true}}), la + lb, ""},
        {"jmod", writeZip({{"classes/A.class", A}, {"lib/x.so", {1, 2}}}, jmod), la, ""},
        {"empty", testing_support::endRecord(0, 0, 0), "", ""},
        {"control characters", controlName, la, "Warning: Local header differs \"a.jar!/\\001\\033.class\"\nWarning: CRC mismatch \"a.jar!/\\001\\033.class\"\n"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        dir.write("a.jar", c.archive);
        auto r = runTessor({"-m", "a.jar"}, dir.path);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.status, 0);
    }
}

// The archive found and read as a class loader's zip reader finds and reads it: the end record
// scanned for from the end of the file, data in front of the archive passed over, and for each
// name the entry the JVM loads.
TEST(Archives, AsTheJvmReadsThem) {
    using testing_support::put16;
    const std::string la = modernListing(A), lb = modernListing(B), lc = modernListing(C);
    // The archive with comment as its end record's comment.
    auto commented = [](Bytes zip, const Bytes& comment) {
        put16(zip, zip.size() - 2, static_cast<std::uint16_t>(comment.size()));
        zip.insert(zip.end(), comment.begin(), comment.end());
        return zip;
    };
    Bytes fakeEnd = testing_support::endRecord(1, 99, 7);
    put16(fakeEnd, 20, 5); // its comment would run past the end of the file
    fakeEnd.insert(fakeEnd.begin(), 'x');
    ZipOptions script;
    const std::string launcher = "#!/bin/sh\nexec java -jar \"$0\"\n";
    script.header.assign(launcher.begin(), launcher.end());
    const Bytes first = writeZip({{"p/M.class", A}, {"q.class", C}}), second = writeZip({{"p/M.class", B}});
    Bytes both = first;
    both.insert(both.end(), second.begin(), second.end());
    const std::string shadowed = "Warning: Shadowed entry \"a.jar!/p/M.class\"\n";
    const std::string underDirectory = "Warning: Class stored under a directory name \"a.jar!/p/M.class/\"\n";
    struct Case {
        std::string label;
        Bytes archive;
        std::vector<std::string> args;
        std::string out, err;
    };
    const std::vector<Case> cases = {
        {"an end record in the comment whose comment does not fit", commented(writeZip({{"A.class", A}}), fakeEnd),
         {"a.jar"}, la, ""},
        {"the longest comment", commented(writeZip({{"A.class", A}}), Bytes(65535, 'c')), {"a.jar"}, la, ""},
        {"a launcher script in front", writeZip({{"A.class", A}, {"B.class", B}}, script), {"a.jar"}, la + lb, ""},
        {"two archives one after the other: the second", both, {"a.jar"}, lb, ""},
        {"equal names: the last one by name", writeZip({{"p/M.class", A}, {"p/M.class", B}}), {"a.jar!/p/M"}, lb, ""},
        {"equal names: both listed", writeZip({{"p/M.class", A}, {"p/M.class", B}}), {"a.jar"}, la + lb, shadowed},
        {"a class under a directory name", writeZip({{"p/M.class/", A}}), {"a.jar"}, la, underDirectory},
        {"a class under a directory name, by name", writeZip({{"p/M.class/", A}, {"q.class", C}}), {"a.jar!/p/M"}, la,
         underDirectory},
        {"a class under a directory name and the exact name", writeZip({{"p/M.class/", A}, {"p/M.class", B}}),
         {"a.jar!/p/M.class"}, lb, ""},
        {"an empty directory entry is no class", writeZip({{"p/M.class/", {}}}), {"a.jar"}, "", ""},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        dir.write("a.jar", c.archive);
        std::vector<std::string> args = {"-m"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto r = runTessor(args, dir.path);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.status, 0);
    }
    // ARCHIVE!/ENTRY below a directory whose name ends in "!".
    ::mkdir((dir.path + "/d!").c_str(), 0755);
    dir.write("d!/a.jar", writeZip({{"p/A.class", A}}));
    expectRuns({{{"-m", "d!/a.jar!/p/A"}, la, "", 0}}, dir.path);
}

TEST(Archives, EntryAndPrefixArguments) {
    const std::string la = modernListing(A), lb = modernListing(B), lc = modernListing(C);
    TempDir dir;
    // The members include a directory entry and a text file, which are not listed but are named
    // with -v. C.class comes first in a full listing because 'C' (0x43) sorts before 'p' (0x70).
    dir.write("a.jar", writeZip({{"p/", {}}, {"p/A.class", A}, {"p/readme.txt", {'h', 'i'}}, {"p/q/B.class", B}, {"C.class", C}}));
    // Just the signature of an end record, with none of its fields, so the archive is reported as
    // damaged.
    dir.write("bad.jar", {'P', 'K', 5, 6});
    // A name that exists as given is taken as it is, not split at "!/".
    ::mkdir((dir.path + "/x.jar!").c_str(), 0755);
    dir.write("x.jar!/A.class", A);
    // The archive's A.class holds class B while the file on disk holds class A, so the listing
    // shows which of the two was read.
    dir.write("x.jar", writeZip({{"A.class", B}}));
    // A name after "!/" without ".class" gets it added, as the error line for p/Missing shows. A
    // final '/' selects everything below that prefix, and an empty prefix means the whole archive.
    // A prefix that matches no entry is an error, as is a missing entry, and the next argument is
    // still handled.
    expectRuns({
                   {{"-m", "a.jar!/p/A.class"}, la, "", 0},
                   {{"-m", "a.jar!/p/A"}, la, "", 0},
                   {{"-m", "a.jar!/p/"}, la + lb, "", 0},
                   {{"-m", "a.jar!/"}, lc + la + lb, "", 0},
                   {{"-m", "a.jar"}, lc + la + lb, "", 0},
                   {{"-m", "-v", "a.jar!/p/"}, la + lb,
                    "Passing over \"a.jar!/p/\"\nDisassembling \"a.jar!/p/A.class\"\nDisassembling \"a.jar!/p/q/B.class\"\n"
                    "Passing over \"a.jar!/p/readme.txt\"\n",
                    0},
                   {{"-m", "-o", "jasmin", "a.jar!/C"}, modernListing(C, {"-o", "jasmin"}), "", 0},
                   {{"-m", "a.jar!/p/Missing", "a.jar!/C"}, lc, "Error: Can't open file \"a.jar!/p/Missing.class\"\n", 2},
                   {{"-m", "a.jar!/none/"}, "", "Error: Can't open file \"a.jar!/none/\"\n", 2},
                   {{"-m", "missing.jar!/A.class"}, "", "Error: Can't open file \"missing.jar!/A.class\" (No such file or directory)\n", 2},
                   {{"-m", "bad.jar", "a.jar!/C.class"}, lc, "Error: Damaged archive \"bad.jar\"\n", 2},
                   {{"-m", "x.jar!/A.class"}, la, "", 0},
                   // Without -m an archive is a class file name as ever.
                   {{"a.jar"}, "", "Error: Can't open file \"a.jar.class\"\n", 0},
                   {{"a.jar!/p/A.class"}, "", "Error: Can't open file \"a.jar!/p/A.class\"\n", 0},
               },
               dir.path);
}

// A directory lists every regular ".class" file below it in byte order of the whole path:
// links to files are read, links to directories not entered, archives not opened.
TEST(Directories, Walk) {
    auto cls = [](const std::string& name) { return simpleClass(name); };
    TempDir dir;
    ::mkdir((dir.path + "/d").c_str(), 0755);
    ::mkdir((dir.path + "/d/a").c_str(), 0755);
    ::mkdir((dir.path + "/elsewhere").c_str(), 0755);
    // These names tell whole-path order from a walk that sorts one directory at a time: '-'
    // (0x2D), '.' (0x2E) and '/' (0x2F) follow each other, so the order is a-b.class, a.class,
    // a/c.class. Sorting per directory could put the contents of a first.
    dir.write("d/a-b.class", cls("AB"));
    dir.write("d/a.class", cls("A"));
    dir.write("d/a/c.class", cls("AC"));
    dir.write("d/b.class", cls("B"));
    dir.write("d/notes.txt", {'x'});
    dir.write("d/z.jar", writeZip({{"Z.class", cls("Z")}}));
    // An archive under a ".class" name is picked up by its name and then fails as a class file,
    // whereas z.jar above is passed over without a message.
    dir.write("d/zip.class", writeZip({{"Z.class", cls("Z")}}));
    dir.write("elsewhere/O.class", cls("O"));
    // P can be reached through linkdir alone, so its absence from the expected text shows that the
    // link was not entered. O is reached through link.class.
    dir.write("elsewhere/P.class", cls("P"));
    // Link targets are resolved from the directory that holds the link, here d, hence the "../".
    ASSERT_EQ(::symlink("../elsewhere/O.class", (dir.path + "/d/link.class").c_str()), 0);
    ASSERT_EQ(::symlink("../elsewhere", (dir.path + "/d/linkdir").c_str()), 0);
    // Opening a pipe that has no writer would block, so a walk that took this entry for a file
    // would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo((dir.path + "/d/fifo.class").c_str(), 0644), 0);
    std::string all;
    // Byte order of the paths in d; O comes last because it is found as link.class.
    for (const char* n : {"AB", "A", "AC", "B", "O"})
        all += modernListing(cls(n));
    const std::string notClass = "Error: File is not a java class file \"d/zip.class\"\n";
    // The argument "d/" must give the same paths as "d", with no doubled slash in the error line.
    // The entry that fails sets status 2 although all the others were listed.
    expectRuns({
                   {{"-m", "d"}, all, notClass, 2},
                   {{"-m", "d/"}, all, notClass, 2},
                   {{"-m", "-v", "d/a"}, modernListing(cls("AC")), "Disassembling \"d/a/c.class\"\n", 0},
                   {{"-m", "-f", "d/a"}, modernListing(cls("AC"), {"-f"}), "", 0},
                   // Without -m a directory is a class file name as ever.
                   {{"d"}, "", "Error: Can't open file \"d.class\"\n", 0},
               },
               dir.path);
}

// Nothing below a directory is left out without a line: a class file that cannot be opened
// (a link that leads nowhere) gets its error, and the walk goes on.
TEST(Directories, NothingLeftOutSilently) {
    TempDir dir;
    ::mkdir((dir.path + "/d").c_str(), 0755);
    dir.write("d/a.class", A);
    dir.write("d/c.class", C);
    ASSERT_EQ(::symlink("nowhere.class", (dir.path + "/d/b.class").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", (dir.path + "/d/link").c_str()), 0);
    expectRuns({{{"-m", "d"}, modernListing(A) + modernListing(C),
                 "Error: Can't open file \"d/b.class\" (No such file or directory)\n", 2}},
               dir.path);
}

} // namespace
} // namespace cli_tests
