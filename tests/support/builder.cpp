// The test class-file builder.
#include "support/builder.h"

#include <algorithm>
#include <cstdio>
#include <bit>

namespace testing_support {

// Keeps only the low 8 bits of v, which u2 relies on when it passes its whole value for the second
// byte.
Out& Out::u1(unsigned v) {
    std::uint8_t byte = static_cast<std::uint8_t>(v);
    return raw(Bytes(&byte, &byte + 1));
}
// Big-endian, as class files need: u2(0x1234) appends 0x12, then 0x34. Bits above the 16th are
// dropped, so a count or index must be at most 65535 to be written as it is.
Out& Out::u2(unsigned v) { return u1(v >> 8).u1(v); }
Out& Out::u4(std::uint32_t v) { return u2(v >> 16).u2(v & 0xFFFF); }
Out& Out::raw(const std::string& s) { return raw(Bytes(s.begin(), s.end())); }
// Appends at the end and returns the same object, so that calls chain in the order the bytes are
// to appear.
Out& Out::raw(const Bytes& s) {
    std::size_t at = b.size();
    b.resize(at + s.size());
    std::copy(s.begin(), s.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
    return *this;
}

// The count a class file stores is one more than the highest index, so a pool without entries
// still counts 1.
unsigned ClassBuilder::poolCount() const { return pool.empty() ? 1 : static_cast<unsigned>(pool.size()); }

// Appends one complete entry, tag included, and returns its index. Equal entries are not merged:
// each call gives a new index. Indexes stay valid because the pool only grows at its end.
unsigned ClassBuilder::raw(const Bytes& entry, int slots) {
    // Index 0 is reserved in a class file. An empty placeholder fills it, so that positions in the
    // vector equal pool indexes.
    if (pool.empty())
        pool.emplace_back();
    unsigned index = static_cast<unsigned>(pool.size());
    pool.push_back(entry);
    for (int i = 1; i < slots; ++i)
        pool.emplace_back(); // the unused second slot of a Long or Double
    return index;
}

// The length counts bytes, not characters, and the bytes go in unconverted: a caller who wants
// modified UTF-8 or malformed text passes exactly that.
unsigned ClassBuilder::utf8(const std::string& s) {
    Out o;
    o.u1(1).u2(static_cast<unsigned>(s.size())).raw(s);
    return raw(o.b);
}

unsigned ClassBuilder::unicode(const Bytes& stored) {
    Out o;
    o.u1(2).u2(static_cast<unsigned>(stored.size())).raw(stored);
    return raw(o.b);
}

unsigned ClassBuilder::integer(std::int32_t v) {
    Out o;
    o.u1(3).u4(static_cast<std::uint32_t>(v));
    return raw(o.b);
}

unsigned ClassBuilder::floating(float v) { return floatBits(std::bit_cast<std::uint32_t>(v)); }

// Takes the bit pattern itself, so that a test can choose a particular NaN.
unsigned ClassBuilder::floatBits(std::uint32_t bits) {
    Out o;
    o.u1(4).u4(bits);
    return raw(o.b);
}

// High word first: -5 is stored as FFFFFFFF FFFFFFFB. The entry takes two indexes, so if it gets
// index 1 the next entry gets 3.
unsigned ClassBuilder::longValue(std::int64_t v) {
    Out o;
    auto u = static_cast<std::uint64_t>(v);
    o.u1(5).u4(static_cast<std::uint32_t>(u >> 32)).u4(static_cast<std::uint32_t>(u));
    return raw(o.b, 2);
}

unsigned ClassBuilder::doubleValue(double v) {
    Out o;
    auto u = std::bit_cast<std::uint64_t>(v);
    o.u1(6).u4(static_cast<std::uint32_t>(u >> 32)).u4(static_cast<std::uint32_t>(u));
    return raw(o.b, 2);
}

// Adds two entries, the name and then the Class that points to it, and returns the index of the
// Class.
unsigned ClassBuilder::cls(const std::string& name) {
    unsigned n = utf8(name);
    Out o;
    o.u1(7).u2(n);
    return raw(o.b);
}

unsigned ClassBuilder::string(const std::string& s) {
    unsigned n = utf8(s);
    Out o;
    o.u1(8).u2(n);
    return raw(o.b);
}

unsigned ClassBuilder::nameAndType(const std::string& name, const std::string& descriptor) {
    unsigned n = utf8(name), d = utf8(descriptor);
    Out o;
    o.u1(12).u2(n).u2(d);
    return raw(o.b);
}

namespace {
// Adds six entries, the reference last because it needs the indexes of the others. In an empty
// pool the class takes 1 and 2, name and descriptor 3 and 4, the NameAndType 5, and the result is
// 6.
unsigned memberRef(ClassBuilder& b, unsigned tag, const std::string& cls, const std::string& name,
                   const std::string& descriptor) {
    unsigned c = b.cls(cls), nt = b.nameAndType(name, descriptor);
    Out o;
    o.u1(tag).u2(c).u2(nt);
    return b.raw(o.b);
}
} // namespace

unsigned ClassBuilder::fieldref(const std::string& c, const std::string& n, const std::string& d) {
    return memberRef(*this, 9, c, n, d);
}
unsigned ClassBuilder::methodref(const std::string& c, const std::string& n, const std::string& d) {
    return memberRef(*this, 10, c, n, d);
}
unsigned ClassBuilder::interfaceMethodref(const std::string& c, const std::string& n, const std::string& d) {
    return memberRef(*this, 11, c, n, d);
}

// Adds the attribute's name to the pool, so it must run before build() writes the pool. The bytes
// are only returned; the caller attaches them to a class, member or Code. The length leaves out
// the six header bytes: a SourceFile has length 2 and takes 8 bytes.
Bytes ClassBuilder::attribute(const std::string& name, const Bytes& body) {
    Out o;
    o.u2(utf8(name)).u4(static_cast<std::uint32_t>(body.size())).raw(body);
    return o.b;
}

Bytes ClassBuilder::sourceFile(const std::string& file) {
    Out o;
    o.u2(utf8(file));
    return attribute("SourceFile", o.b);
}

Bytes ClassBuilder::constantValue(unsigned index) {
    Out o;
    o.u2(index);
    return attribute("ConstantValue", o.b);
}

Bytes ClassBuilder::exceptions(const std::vector<unsigned>& classes) {
    Out o;
    o.u2(static_cast<unsigned>(classes.size()));
    for (unsigned c : classes)
        o.u2(c);
    return attribute("Exceptions", o.b);
}

Bytes ClassBuilder::lineNumbers(const std::vector<std::pair<unsigned, unsigned>>& entries) {
    Out o;
    o.u2(static_cast<unsigned>(entries.size()));
    for (auto [pc, line] : entries)
        o.u2(pc).u2(line);
    return attribute("LineNumberTable", o.b);
}

// Each inner vector is one row, written as given with no check of its length. The format expects
// five values: start pc, length, name index, descriptor index and slot.
Bytes ClassBuilder::localVariables(const std::vector<std::vector<unsigned>>& entries) {
    Out o;
    o.u2(static_cast<unsigned>(entries.size()));
    for (const auto& e : entries)
        for (unsigned v : e)
            o.u2(v);
    return attribute("LocalVariableTable", o.b);
}

// The elements of attrs are complete attributes with their own headers, as attribute() returns
// them. In the exception table, type 0 catches everything.
Bytes ClassBuilder::code(unsigned maxStack, unsigned maxLocals, const Bytes& bytes,
                         const std::vector<ExceptionEntry>& table, const std::vector<Bytes>& attrs) {
    Out o;
    o.u2(maxStack).u2(maxLocals).u4(static_cast<std::uint32_t>(bytes.size())).raw(bytes);
    o.u2(static_cast<unsigned>(table.size()));
    for (const auto& e : table)
        o.u2(e.start).u2(e.end).u2(e.handler).u2(e.type);
    o.u2(static_cast<unsigned>(attrs.size()));
    for (const auto& a : attrs)
        o.raw(a);
    return attribute("Code", o.b);
}

// Adds nothing to the pool, so every index used here must already have been made. Indexes and
// flags are not checked, which lets a test build a malformed class.
Bytes ClassBuilder::build() const {
    Out o;
    o.u4(0xCAFEBABE).u2(minor).u2(major);
    o.u2(poolCount());
    // Starts after the placeholder at 0. The second slot of a Long or Double is an empty entry: it
    // counts in poolCount() but writes no bytes.
    for (std::size_t i = 1; i < pool.size(); ++i)
        o.raw(pool[i]);
    o.u2(access).u2(thisClass).u2(superClass);
    o.u2(static_cast<unsigned>(interfaces.size()));
    for (unsigned i : interfaces)
        o.u2(i);
    for (const auto* members : {&fields, &methods}) {
        o.u2(static_cast<unsigned>(members->size()));
        for (const Member& m : *members) {
            o.u2(m.flags).u2(m.name).u2(m.descriptor).u2(static_cast<unsigned>(m.attributes.size()));
            for (const auto& a : m.attributes)
                o.raw(a);
        }
    }
    o.u2(static_cast<unsigned>(attributes.size()));
    for (const auto& a : attributes)
        o.raw(a);
    return o.b;
}

// The body is collected apart from the pool, because writing it keeps adding entries to the pool.
Bytes moduleInfo(const ModuleDescription& described) {
    ClassBuilder b;
    b.major = 53;
    b.minor = 0;
    b.access = 0x8000; // ACC_MODULE
    b.thisClass = b.cls("module-info");
    auto constant = [&b](unsigned tag, const std::string& name) {
        Out e;
        e.u1(tag).u2(b.utf8(name));
        return b.raw(e.b);
    };
    auto module = [&](const std::string& name) { return constant(19, name); };
    Out body;
    // The two zeros are the module's flags and its version index, where 0 means no version.
    body.u2(module(described.name)).u2(0).u2(0);
    body.u2(static_cast<unsigned>(described.required.size()));
    for (const auto& [name, flags] : described.required)
        body.u2(module(name)).u2(flags).u2(0);
    body.u2(static_cast<unsigned>(described.exports.size()));
    for (const auto& [package, to] : described.exports) {
        // An empty list of targets exports the package to every module.
        body.u2(constant(20, package)).u2(0).u2(static_cast<unsigned>(to.size()));
        for (const std::string& m : to)
            body.u2(module(m));
    }
    body.u2(0); // opens
    body.u2(static_cast<unsigned>(described.uses.size()));
    for (const std::string& service : described.uses)
        body.u2(b.cls(service));
    body.u2(static_cast<unsigned>(described.provides.size()));
    for (const auto& [service, with] : described.provides) {
        body.u2(b.cls(service)).u2(static_cast<unsigned>(with.size()));
        for (const std::string& c : with)
            body.u2(b.cls(c));
    }
    b.attributes.push_back(b.attribute("Module", body.b));
    // A negative resolution leaves the attribute out; 0 still writes it, with no flag set.
    if (described.resolution >= 0)
        b.attributes.push_back(b.attribute("ModuleResolution", Out().u2(static_cast<unsigned>(described.resolution)).b));
    return b.build();
}

bool saveFile(const std::string& dir, const std::string& name, const Bytes& bytes) {
    const std::string path = dir + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so that the file is closed even after a short write. Its result counts
    // too, since buffered bytes may fail to reach the disk only then.
    return std::fclose(f) == 0 && ok;
}

ClassBuilder publicClass(const std::string& name, unsigned major) {
    ClassBuilder b;
    b.major = major;
    b.minor = 0;
    // ACC_PUBLIC and ACC_SUPER.
    b.access = 0x0021;
    b.thisClass = b.cls(name);
    b.superClass = b.cls("java/lang/Object");
    return b;
}

// The method is public and has no Code attribute. Version and access flags stay at the builder's
// defaults, and the source file keeps any package prefix: "p/T" gives "p/T.java".
Bytes oneMethodClass(const std::string& name, const std::string& method, const std::string& descriptor) {
    ClassBuilder b;
    b.thisClass = b.cls(name);
    b.superClass = b.cls("java/lang/Object");
    Member m;
    m.flags = 1;
    m.name = b.utf8(method);
    m.descriptor = b.utf8(descriptor);
    b.methods.push_back(m);
    b.attributes.push_back(b.sourceFile(name + ".java"));
    return b.build();
}

} // namespace testing_support
