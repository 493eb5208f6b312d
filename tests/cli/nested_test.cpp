// Archives inside archives, standard input as an archive and lists of inputs (with -m): the
// classes of an inner archive list with the bytes they list with alone, under the full name;
// its damage and warnings under that name; the depth bound; one entry by ARCHIVE!/INNER!/NAME;
// the files of -d below the inner archive's path; and the early behaviour without -m.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "archive/inflate.h"
#include "cli/cli_helpers.h"
#include "support/zip_writer.h"

#ifdef TESSOR_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

namespace cli_tests {
namespace {

using testing_support::readFile;
using testing_support::runTessor;
using testing_support::TempDir;
using testing_support::writeZip;
using testing_support::ZipLayout;
using testing_support::ZipMember;

const Bytes A = simpleClass("p/A"), B = simpleClass("p/B"), C = simpleClass("q/C");

// s with every "from" replaced by "to".
std::string replaced(std::string s, const std::string& from, const std::string& to) {
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

Bytes innerJar() { return writeZip({{"p/A.class", A}, {"p/B.class", B, true}, {"README.txt", {'h', 'i'}}}); }

// A fat jar (the inner archive stored, as a boot loader needs it), a WAR two levels deep
// (the middle one deflated), each beside the inner archive alone.
struct Shapes {
    TempDir dir;
    Shapes() {
        dir.write("inner.jar", innerJar());
        dir.write("fat.jar", writeZip({{"META-INF/MANIFEST.MF", {'M', '\n'}}, {"BOOT-INF/lib/inner.jar", innerJar()}}));
        const Bytes deep = writeZip({{"q/C.class", C, true}});
        dir.write("deep.jar", deep);
        const Bytes mid = writeZip({{"lib/deep.jar", deep}});
        dir.write("app.war", writeZip({{"WEB-INF/web.xml", {'<', '/', '>'}}, {"WEB-INF/lib/mid.jar", mid, true}}));
    }
};

TEST(NestedArchives, ListAsTheInnerArchiveAloneUnderTheFullName) {
    if (!tessor::archive::canInflate())
        GTEST_SKIP() << "built without libdeflate";
    Shapes s;
    for (const auto& [outer, inner, name] :
         std::vector<std::tuple<std::string, std::string, std::string>>{
             {"fat.jar", "inner.jar", "fat.jar!/BOOT-INF/lib/inner.jar"},
             {"app.war", "deep.jar", "app.war!/WEB-INF/lib/mid.jar!/lib/deep.jar"}}) {
        SCOPED_TRACE(outer);
        const auto alone = runTessor({"-m", inner}, s.dir.path);
        const auto nested = runTessor({"-m", outer}, s.dir.path);
        EXPECT_EQ(nested.out, alone.out);
        EXPECT_EQ(nested.err, "");
        EXPECT_EQ(nested.status, 0);
        // -v names every entry by the whole chain of archives
        const auto verbose = runTessor({"-m", "-v", "-f", outer}, s.dir.path);
        const auto aloneVerbose = runTessor({"-m", "-v", "-f", inner}, s.dir.path);
        const std::string expected = replaced(aloneVerbose.err, "\"" + inner + "!/", "\"" + name + "!/");
        EXPECT_NE(verbose.err.find(expected), std::string::npos) << verbose.err;
    }
    // Without -m an archive is a class file as ever.
    EXPECT_EQ(runTessor({"fat.jar"}, s.dir.path).err, "Error: Can't open file \"fat.jar.class\"\n");
}

TEST(NestedArchives, DamageAndWarningsUnderTheFullName) {
    TempDir dir;
    ZipLayout l;
    Bytes crcOff = writeZip({{"p/A.class", A}, {"p/B.class", B}}, {}, &l);
    crcOff[l.central[1] + testing_support::zipfield::CENTRAL_CRC] ^= 1;
    crcOff[l.local[1] + testing_support::zipfield::LOCAL_CRC] ^= 1;
    Bytes broken = writeZip({{"p/A.class", A}});
    broken.resize(broken.size() - 5); // the end record cut: still a zip by its first bytes
    ZipLayout outer;
    Bytes whole = writeZip({{"a/crc.jar", crcOff}, {"b/broken.jar", broken}, {"c/inner.jar", writeZip({{"p/A.class", A}})}},
                           {}, &outer);
    whole[outer.central[2] + testing_support::zipfield::CENTRAL_CRC] ^= 1;
    whole[outer.local[2] + testing_support::zipfield::LOCAL_CRC] ^= 1;
    dir.write("o.jar", whole);
    const auto r = runTessor({"-m", "o.jar"}, dir.path);
    EXPECT_EQ(r.err, "Warning: CRC mismatch \"o.jar!/a/crc.jar!/p/B.class\"\n"
                     "Error: Damaged archive \"o.jar!/b/broken.jar\"\n"
                     "Warning: CRC mismatch \"o.jar!/c/inner.jar\"\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '{'), 3) << r.out; // A, B, A listed
}

TEST(NestedArchives, DepthEightIsListedNineIsRefused) {
    TempDir dir;
    Bytes data = writeZip({{"p/A.class", A}});
    for (char depth = '1'; depth <= '9'; ++depth) {
        const std::string level(1, depth);
        data = writeZip({{"l" + level + ".jar", data, depth % 2 == 0}});
        dir.write("n" + level + ".jar", data);
    }
    if (tessor::archive::canInflate()) {
        const auto eight = runTessor({"-m", "-f", "n8.jar"}, dir.path);
        EXPECT_EQ(eight.err, "");
        EXPECT_EQ(eight.out, runTessor({"-m", "-f", "n8.jar!/l8.jar!/l7.jar!/l6.jar!/l5.jar!/l4.jar!/l3.jar!/l2.jar!/l1.jar!/p/A"}, dir.path).out);
        EXPECT_NE(eight.out, "");
        const auto nine = runTessor({"-m", "n9.jar"}, dir.path);
        EXPECT_EQ(nine.out, "");
        EXPECT_EQ(nine.err, "Error: Archive nested too deep \"n9.jar!/l9.jar!/l8.jar!/l7.jar!/l6.jar!/l5.jar!/l4.jar!/l3.jar!/l2.jar!/l1.jar\"\n");
        EXPECT_EQ(nine.status, 2);
    }
}

#ifdef TESSOR_HAVE_LIBDEFLATE
// A zip of one member deflated for real (the test writer's deflate only stores).
Bytes compressedZip(const std::string& name, const Bytes& data) {
    libdeflate_compressor* c = libdeflate_alloc_compressor(12);
    Bytes packed(libdeflate_deflate_compress_bound(c, data.size()));
    packed.resize(libdeflate_deflate_compress(c, data.data(), data.size(), packed.data(), packed.size()));
    libdeflate_free_compressor(c);
    const std::uint32_t crc = testing_support::zipCrc(data);
    const auto n = static_cast<std::uint32_t>(packed.size()), size = static_cast<std::uint32_t>(data.size());
    Bytes zip = testing_support::localHeader(name, 8, crc, n, size);
    zip.insert(zip.end(), packed.begin(), packed.end());
    const auto directoryAt = static_cast<std::uint32_t>(zip.size());
    const Bytes record = testing_support::centralRecord(name, 8, crc, n, size, 0);
    zip.insert(zip.end(), record.begin(), record.end());
    const Bytes end = testing_support::endRecord(1, static_cast<std::uint32_t>(record.size()), directoryAt);
    zip.insert(zip.end(), end.begin(), end.end());
    return zip;
}

// Archives deflated inside archives multiply what deflate makes of a byte: everything read
// below a file argument's archive comes to at most one level's bound of its size.
TEST(NestedArchives, ABombOfDeflatedArchivesIsCutAtOneLevelsBound) {
    TempDir dir;
    const Bytes zeros(64u << 20, 0);
    const Bytes inner = compressedZip("zeros.bin", zeros);
    const Bytes outer = compressedZip("inner.jar", inner);
    ASSERT_LT(1032 * outer.size(), zeros.size());
    dir.write("bomb.jar", outer);
    dir.write("inner.jar", inner);
    const auto r = runTessor({"-m", "-v", "bomb.jar"}, dir.path);
    EXPECT_EQ(r.err, "Error: Damaged entry \"bomb.jar!/inner.jar!/zeros.bin\"\n");
    EXPECT_EQ(r.status, 2);
    // Alone, the inner archive is within its own bound.
    EXPECT_EQ(runTessor({"-m", "-v", "inner.jar"}, dir.path).err, "Passing over \"inner.jar!/zeros.bin\"\n");
}
#endif

// An inner archive beyond what is inflated in memory goes through a temporary file: where none
// can be made, that is the archive's error and the run fails; it is not passed over unsaid.
TEST(NestedArchives, AnInnerArchiveWithoutItsTemporaryFileIsAnError) {
    if (!tessor::archive::canInflate())
        GTEST_SKIP() << "built without libdeflate";
    TempDir dir;
    const Bytes big = writeZip({{"p/A.class", A}, {"pad.bin", Bytes(65u << 20, 0)}});
    dir.write("outer.jar", writeZip({{"big.jar", big, true}}));
    const char* before = std::getenv("TMPDIR");
    const std::string saved = before != nullptr ? before : "";
    ::setenv("TMPDIR", (dir.path + "/nowhere").c_str(), 1);
    const auto r = runTessor({"-m", "outer.jar"}, dir.path);
    if (before != nullptr)
        ::setenv("TMPDIR", saved.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Error: Cannot read file \"outer.jar!/big.jar\" (No such file or directory)\n");
    EXPECT_EQ(r.status, 2);
}

TEST(NestedArchives, OneEntryOrPrefixInsideAnInnerArchive) {
    if (!tessor::archive::canInflate())
        GTEST_SKIP() << "built without libdeflate";
    Shapes s;
    s.dir.write("bang.jar", writeZip({{"a", {'h', 'i'}}, {"a!/b.class", A}}));
    const std::string a = runTessor({"-m", "inner.jar!/p/A"}, s.dir.path).out;
    const std::string all = runTessor({"-m", "inner.jar"}, s.dir.path).out;
    const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
        {"fat.jar!/BOOT-INF/lib/inner.jar!/p/A", a, ""},
        {"fat.jar!/BOOT-INF/lib/inner.jar!/p/A.class", a, ""},
        {"fat.jar!/BOOT-INF/lib/inner.jar!/p/", all, ""},
        {"fat.jar!/BOOT-INF/lib/inner.jar", all, ""},
        {"fat.jar!/META-INF/MANIFEST.MF", "", "Error: Can't open file \"fat.jar!/META-INF/MANIFEST.MF.class\"\n"},
        {"app.war!/WEB-INF/lib/mid.jar!/lib/deep.jar!/q/C", runTessor({"-m", "deep.jar"}, s.dir.path).out, ""},
        {"fat.jar!/BOOT-INF/lib/inner.jar!/p/Z", "", "Error: Can't open file \"fat.jar!/BOOT-INF/lib/inner.jar!/p/Z.class\"\n"},
        {"fat.jar!/BOOT-INF/lib/other.jar!/p/A", "", "Error: Can't open file \"fat.jar!/BOOT-INF/lib/other.jar!/p/A.class\"\n"},
        // An entry that is there but holds no archive has nothing inside it either.
        {"fat.jar!/META-INF/MANIFEST.MF!/p/A", "", "Error: Can't open file \"fat.jar!/META-INF/MANIFEST.MF!/p/A.class\"\n"},
        {"fat.jar!/META-INF/MANIFEST.MF!/", "", "Error: Can't open file \"fat.jar!/META-INF/MANIFEST.MF!/\"\n"},
        // A name that holds "!/" is an entry's own name where no archive comes before it.
        {"bang.jar!/a!/b", a, ""},
    };
    for (const auto& [arg, out, err] : cases) {
        SCOPED_TRACE(arg);
        const auto r = runTessor({"-m", arg}, s.dir.path);
        EXPECT_EQ(r.out, out);
        EXPECT_EQ(r.err, err);
        EXPECT_EQ(r.status, err.empty() ? 0 : 2);
    }
}

TEST(NestedArchives, OutputFilesBelowTheInnerArchivesPath) {
    if (!tessor::archive::canInflate())
        GTEST_SKIP() << "built without libdeflate";
    Shapes s;
    ASSERT_EQ(runTessor({"-m", "-d", "out", "fat.jar", "app.war"}, s.dir.path).status, 0);
    EXPECT_EQ(readFile(s.dir.path + "/out/BOOT-INF/lib/inner.jar/p/A.txt"), runTessor({"-m", "inner.jar!/p/A"}, s.dir.path).out);
    struct stat st;
    EXPECT_EQ(::stat((s.dir.path + "/out/BOOT-INF/lib/inner.jar/p/B.txt").c_str(), &st), 0);
    EXPECT_EQ(::stat((s.dir.path + "/out/WEB-INF/lib/mid.jar/lib/deep.jar/q/C.txt").c_str(), &st), 0);
}

TEST(StandardInput, AnArchiveIsListedAsTheFileWouldBe) {
    if (!tessor::archive::canInflate())
        GTEST_SKIP() << "built without libdeflate";
    Shapes s;
    for (const std::string file : {"inner.jar", "fat.jar", "app.war"}) {
        SCOPED_TRACE(file);
        const auto piped = runTessor({"-m", "-v", "-"}, s.dir.path, readFile(s.dir.path + "/" + file));
        const auto named = runTessor({"-m", "-v", file}, s.dir.path);
        EXPECT_EQ(piped.out, named.out);
        EXPECT_EQ(piped.err, replaced(named.err, "\"" + file + "!/", "\"-!/"));
    }
    // A class on standard input is read as ever, and without -m so is an archive.
    EXPECT_EQ(runTessor({"-m", "-"}, s.dir.path, std::string(A.begin(), A.end())).out,
              runTessor({"-m", "inner.jar!/p/A"}, s.dir.path).out);
    EXPECT_EQ(runTessor({"-"}, s.dir.path, readFile(s.dir.path + "/inner.jar")).err, "Error: File is not a java class file\n");
}

// Standard input is known for an archive by its first bytes however few of them the first
// read brings (a pipe fed a byte at a time): the archive lists as the file does.
TEST(StandardInput, AnArchiveArrivingInPiecesIsStillAnArchive) {
    if (!tessor::archive::canInflate())
        GTEST_SKIP() << "built without libdeflate";
    Shapes s;
    std::string jmod = "JM\1";
    jmod += '\0';
    jmod += readFile(s.dir.path + "/inner.jar");
    s.dir.write("inner.jmod", Bytes(jmod.begin(), jmod.end()));
    for (const auto& [file, first] : {std::pair<std::string, std::size_t>{"inner.jar", 1}, {"inner.jar", 3},
                                      {"inner.jmod", 2}, {"inner.jmod", 6}}) {
        SCOPED_TRACE(file + " " + std::to_string(first));
        const std::string bytes = readFile(s.dir.path + "/" + file);
        int in[2];
        ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0); // the run must not hold the writing end itself
        const std::string outPath = s.dir.path + "/piped.out";
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(out, 0);
        const int pid = testing_support::spawnTessor({"-m", "-"}, s.dir.path, in[0], out, out);
        ::close(in[0]);
        ::close(out);
        ASSERT_EQ(::write(in[1], bytes.data(), first), static_cast<ssize_t>(first));
        ::usleep(100000); // the run has read the first bytes alone
        ASSERT_EQ(::write(in[1], bytes.data() + first, bytes.size() - first), static_cast<ssize_t>(bytes.size() - first));
        ::close(in[1]);
        EXPECT_EQ(testing_support::waitForExit(pid), 0);
        EXPECT_EQ(readFile(outPath), runTessor({"-m", file}, s.dir.path).out);
    }
}

// The spooled copy of standard input has no name in the file system from the first byte on:
// nothing is left in $TMPDIR while the run reads, nor after a signal ends it.
TEST(StandardInput, TheSpooledCopyLeavesNothingBehind) {
    TempDir dir, tmp;
    dir.write("inner.jar", innerJar());
    const std::string jar = readFile(dir.path + "/inner.jar");
    const char* before = std::getenv("TMPDIR");
    const std::string saved = before != nullptr ? before : "";
    ::setenv("TMPDIR", tmp.path.c_str(), 1);
    int in[2], out[2];
    ASSERT_EQ(::pipe(in), 0);
    ASSERT_EQ(::pipe(out), 0);
    const int pid = testing_support::spawnTessor({"-m", "-"}, dir.path, in[0], out[1], out[1]);
    if (before != nullptr)
        ::setenv("TMPDIR", saved.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    ::close(in[0]);
    ::close(out[1]);
    ASSERT_EQ(::write(in[1], jar.data(), jar.size() / 2), static_cast<ssize_t>(jar.size() / 2));
    ::usleep(100000); // the run has the first half and waits for the rest
    const auto entries = [&] {
        int n = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(tmp.path))
            ++n;
        return n;
    };
    EXPECT_EQ(entries(), 0);
    ::kill(pid, SIGTERM);
    EXPECT_EQ(testing_support::waitForExit(pid), 128 + SIGTERM);
    EXPECT_EQ(entries(), 0);
    ::close(in[1]);
    ::close(out[0]);
}

TEST(NameLists, NamesFromAFileOrStandardInputAfterTheArguments) {
    Shapes s;
    const std::string list = std::string("inner.jar!/p/A") + '\0' + '\0' + "inner.jar!/p/B" + '\0' + "gone.class";
    s.dir.write("list", Bytes(list.begin(), list.end()));
    const std::string a = runTessor({"-m", "inner.jar!/p/A"}, s.dir.path).out;
    const std::string b = runTessor({"-m", "inner.jar!/p/B"}, s.dir.path).out;
    const std::string errors = "Error: Can't open file \"\"\nError: Can't open file \"gone.class\" (No such file or directory)\n";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-m", "--files0-from=list", "inner.jar!/p/B"},
          std::vector<std::string>{"-m", "--files0-from", "list", "inner.jar!/p/B"},
          std::vector<std::string>{"-m", "--files0-from=-", "inner.jar!/p/B"}}) {
        SCOPED_TRACE(args[1]);
        const auto r = runTessor(args, s.dir.path, list);
        if (!tessor::archive::canInflate())
            continue;
        EXPECT_EQ(r.out, b + a + b);
        EXPECT_EQ(r.err, errors);
        EXPECT_EQ(r.status, 2);
    }
    const auto missing = runTessor({"-m", "--files0-from=nowhere"}, s.dir.path);
    EXPECT_EQ(missing.err, "Error: Can't open file \"nowhere\" (No such file or directory)\n");
    const auto bare = runTessor({"-m", "--files0-from"}, s.dir.path);
    EXPECT_EQ(bare.err, "tessor: option '--files0-from' requires an argument\n" + kUsage);
    EXPECT_EQ(bare.status, 1);
    // Without -m the option is the unknown word it always was.
    EXPECT_EQ(runTessor({"--files0-from=list"}, s.dir.path).err.substr(0, 33), "tessor: invalid option -- '-'\ntes");
}

} // namespace
} // namespace cli_tests
