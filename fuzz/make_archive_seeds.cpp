// Writes small writer-made archives into the directory given, as seeds for the archive
// fuzzer: stored, deflated (stored blocks), data descriptors, Zip64, a jmod header, and the
// damaged forms the zip reader refuses (bad counts, overlapping entries, wrong CRC, ...).
#include <cstdio>
#include <string>
#include <vector>

#include "support/builder.h"
#include "support/zip_writer.h"

using namespace testing_support;

namespace {

// The name serves twice, as the class's own name and, with .java added, as its SourceFile text, so
// p/B gives p/B.java. The one method, run, is public and gets no Code attribute, which keeps each
// entry down to a few constants.
Bytes smallClass(const std::string& name) {
    ClassBuilder b;
    b.thisClass = b.cls(name);
    b.superClass = b.cls("java/lang/Object");
    Member m;
    m.flags = 1;
    m.name = b.utf8("run");
    m.descriptor = b.utf8("()V");
    b.methods.push_back(m);
    b.attributes.push_back(b.sourceFile(name + ".java"));
    return b.build();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_archive_seeds DIR\n");
        return 1;
    }
    const std::string dir = argv[1];
    const Bytes a = smallClass("A"), b = smallClass("p/B");
    // The patches below pick entries by position: index 0 is A.class and index 2 is p/B.class, so
    // a change of order here moves the damage to another entry.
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
    // Each damaged form starts from a fresh archive, and writeZip() fills l again, so the offsets
    // patched belong to those very bytes. Here only the directory's CRC changes; the local header
    // keeps the old one, and checkLocalHeaders() marks the entry when the two differ.
    Bytes crc = writeZip(plain, {}, &l);
    put32(crc, l.central[0] + zipfield::CENTRAL_CRC, 1);
    // Both copies of the method become 14, so the local header check still passes and read()
    // refuses the entry for its method alone.
    Bytes method = writeZip(plain, {}, &l);
    put16(method, l.central[2] + zipfield::CENTRAL_METHOD, 14);
    put16(method, l.local[2] + zipfield::LOCAL_METHOD, 14);
    // A.class and p/B.class now both claim offset 0. The reader's stable sort keeps A.class first,
    // so p/B.class starts before the end of data already taken and is the one refused.
    Bytes sameOffset = writeZip(plain, {}, &l);
    put32(sameOffset, l.central[2] + zipfield::CENTRAL_OFFSET, 0);
    // One of the end record's two counts becomes 7 while the other stays 3, and open() refuses the
    // whole archive.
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
    // The last name climbs further than the eight directories fuzz_archive.cpp puts between its
    // sandbox and the output directory, which exercises its check above the sandbox.
    ok = ok && saveFile(dir, "hostile_names.zip", writeZip(hostile));
    if (!ok) {
        std::fprintf(stderr, "make_archive_seeds: cannot write into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
