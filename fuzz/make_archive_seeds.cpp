// Writes small writer-made archives into the directory given, as seeds for the archive
// fuzzer: stored, deflated (stored blocks), data descriptors, Zip64, a jmod header, the
// damaged forms the zip reader refuses (bad counts, overlapping entries, wrong CRC, ...), and
// the shapes a class loader's reader reads its own way (archives one after another, a
// launcher script in front, end records in the comment, equal names, classes under directory
// names, local headers that differ, two directories, a 40 KB name), and archives inside
// archives (stored and deflated, nested deeper than the bound, damaged, hostile names).
#include <cstdio>
#include <string>
#include <vector>

#include "support/builder.h"
#include "support/zip_writer.h"

using namespace testing_support;

namespace {

Bytes smallClass(const std::string& name) { return oneMethodClass(name, "run", "()V"); }

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_archive_seeds DIR\n");
        return 1;
    }
    const std::string dir = argv[1];
    const Bytes a = smallClass("A"), b = smallClass("p/B");
    const std::vector<ZipMember> plain = {{"A.class", a}, {"META-INF/MANIFEST.MF", {'M', '\n'}}, {"p/B.class", b}};
    std::vector<ZipMember> deflated = plain, described = plain;
    for (auto& m : deflated)
        m.deflate = true;
    for (auto& m : described)
        m.descriptor = true;
    ZipOptions zip64, jmod;
    zip64.zip64 = true;
    jmod.header = {'J', 'M', 1, 0};
    ZipLayout l;
    bool ok = saveFile(dir, "stored.zip", writeZip(plain)) && saveFile(dir, "deflated.zip", writeZip(deflated)) &&
              saveFile(dir, "descriptors.zip", writeZip(described)) && saveFile(dir, "zip64.zip", writeZip(plain, zip64)) &&
              saveFile(dir, "module.jmod", writeZip(deflated, jmod)) && saveFile(dir, "empty.zip", endRecord(0, 0, 0));
    Bytes crc = writeZip(plain, {}, &l);
    put32(crc, l.central[0] + zipfield::CENTRAL_CRC, 1);
    Bytes method = writeZip(plain, {}, &l);
    put16(method, l.central[2] + zipfield::CENTRAL_METHOD, 14);
    put16(method, l.local[2] + zipfield::LOCAL_METHOD, 14);
    Bytes sameOffset = writeZip(plain, {}, &l);
    put32(sameOffset, l.central[2] + zipfield::CENTRAL_OFFSET, 0);
    Bytes counts = writeZip(plain, {}, &l);
    put16(counts, l.end + zipfield::END_RECORDS, 7);
    Bytes lying64 = writeZip(plain, zip64, &l);
    put64(lying64, l.zip64End + zipfield::ZIP64_RECORDS, 2);
    ok = ok && saveFile(dir, "bad_crc.zip", crc) && saveFile(dir, "method14.zip", method) &&
         saveFile(dir, "same_offset.zip", sameOffset) && saveFile(dir, "bad_counts.zip", counts) &&
         saveFile(dir, "lying_zip64.zip", lying64);
    // Entry names that would leave an output directory, for the -d mode of the fuzzer.
    const std::vector<ZipMember> hostile = {{"../x.class", smallClass("a")},
                                            {"a/../../x.class", smallClass("b")},
                                            {"/tmp/x.class", smallClass("c")},
                                            {"a//b.class", smallClass("d")},
                                            {"./p/x.class", smallClass("e")},
                                            {"p.j/q.class", smallClass("f")},
                                            {"p.class", smallClass("g")},
                                            {"p.class", smallClass("h")},
                                            {"../../../../../../../../../../x.class", smallClass("i")}};
    ok = ok && saveFile(dir, "hostile_names.zip", writeZip(hostile));

    // The shapes a class loader's reader reads otherwise than a strict reading would.
    auto joined = [](Bytes x, const Bytes& y) {
        x.insert(x.end(), y.begin(), y.end());
        return x;
    };
    const Bytes first = writeZip({{"p/M.class", a}}), second = writeZip({{"p/M.class", b}, {"q.class", a}});
    const std::string script = "#!/bin/sh\nexec java -jar \"$0\" \"$@\"\n";
    ZipOptions launcher;
    launcher.header.assign(script.begin(), script.end());
    Bytes adjusted = writeZip(plain, launcher, &l);
    const auto shift = static_cast<std::uint32_t>(script.size());
    for (std::size_t at : l.central)
        put32(adjusted, at + zipfield::CENTRAL_OFFSET, get32(adjusted, at + zipfield::CENTRAL_OFFSET) + shift);
    put32(adjusted, l.end + zipfield::END_DIRECTORY_OFFSET, get32(adjusted, l.end + zipfield::END_DIRECTORY_OFFSET) + shift);
    // An end record in the comment: one whose own comment ends the file, one that does not fit.
    Bytes fake = endRecord(1, 46 + 9, static_cast<std::uint32_t>(first.size() - 22 - 46 - 9)), unfit = endRecord(1, 99, 7);
    put16(unfit, 20, 5);
    Bytes commented = writeZip(plain, {}, &l), unfitted = commented;
    put16(commented, l.end + 20, static_cast<std::uint16_t>(first.size() - 22 + fake.size()));
    commented = joined(joined(commented, Bytes(first.begin(), first.end() - 22)), fake);
    put16(unfitted, l.end + 20, static_cast<std::uint16_t>(unfit.size()));
    unfitted = joined(unfitted, unfit);
    Bytes localDiffers = writeZip(plain, {}, &l);
    localDiffers[l.local[0] + zipfield::LOCAL_NAME] ^= 0x20;
    put16(localDiffers, l.local[2] + zipfield::LOCAL_METHOD, 8);
    put32(localDiffers, l.local[2] + zipfield::LOCAL_SIZE, 3);
    // Two directories: the old one before the one the end record ends.
    Bytes twoDirectories = writeZip(plain, {}, &l);
    const Bytes oldDirectory(twoDirectories.begin() + static_cast<std::ptrdiff_t>(l.central[0]),
                             twoDirectories.begin() + static_cast<std::ptrdiff_t>(l.central[1]));
    twoDirectories.insert(twoDirectories.begin() + static_cast<std::ptrdiff_t>(l.central[0]), oldDirectory.begin(),
                          oldDirectory.end());
    // A name of 6 KB in components of one byte: a tree of 3,000 levels, longer than PATH_MAX,
    // and no deeper, since every level costs the -d sandbox walks several system calls.
    std::string deep;
    while (deep.size() < 6000)
        deep += "a/";
    ok = ok && saveFile(dir, "concatenated.zip", joined(first, second)) &&
         saveFile(dir, "launcher.zip", writeZip(plain, launcher)) && saveFile(dir, "launcher_adjusted.zip", adjusted) &&
         saveFile(dir, "end_in_comment.zip", commented) && saveFile(dir, "end_in_comment_unfit.zip", unfitted) &&
         saveFile(dir, "equal_names.zip", writeZip({{"p/M.class", a}, {"p/M.class", b}})) &&
         saveFile(dir, "under_directory.zip", writeZip({{"p/A.class/", a}, {"p/A.class", b}, {"q/B.class/", b}})) &&
         saveFile(dir, "local_differs.zip", localDiffers) && saveFile(dir, "two_directories.zip", twoDirectories) &&
         saveFile(dir, "deep_name.zip", writeZip({{deep + "A.class", a}, {"a/b.class", b}}));
    // Archives inside archives: stored (a window on the outer one) and deflated, two levels
    // down, one past the depth bound, a damaged inner archive, and inner names that would
    // leave an output directory.
    const Bytes inner = writeZip(deflated);
    const Bytes mid = writeZip({{"lib/inner.jar", inner, true}, {"x.txt", {'x'}}});
    Bytes chain = writeZip({{"A.class", a}});
    for (int depth = 0; depth < 9; ++depth)
        chain = writeZip({{"l.jar", chain, depth % 2 == 1}});
    Bytes damagedInner = inner;
    damagedInner.resize(damagedInner.size() - 4);
    ok = ok && saveFile(dir, "nested_fat.jar", writeZip({{"META-INF/MANIFEST.MF", {'M', '\n'}}, {"BOOT-INF/lib/inner.jar", inner}})) &&
         saveFile(dir, "nested_war.war", writeZip({{"WEB-INF/lib/mid.jar", mid, true}, {"WEB-INF/web.xml", {'<', '>'}}})) &&
         saveFile(dir, "nested_too_deep.jar", chain) &&
         saveFile(dir, "nested_damaged.jar", writeZip({{"lib/a.jar", damagedInner}, {"lib/b.jar", inner, true}})) &&
         saveFile(dir, "nested_hostile.jar", writeZip({{"../up.jar", writeZip(hostile)}, {"/abs.jar", inner}}));
    if (!ok) {
        std::fprintf(stderr, "make_archive_seeds: cannot write into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
