// A small class-file builder for tests: constants, members, attributes and code, written
// out big-endian exactly as given, so tests can also build malformed files.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

using Bytes = std::vector<std::uint8_t>;

// Appending big-endian numbers and raw bytes.
struct Out {
    Bytes b;
    Out& u1(unsigned v);
    Out& u2(unsigned v);
    Out& u4(std::uint32_t v);
    Out& raw(const std::string& s);
    Out& raw(const Bytes& s);
};

struct Member {
    unsigned flags = 0;
    unsigned name = 0, descriptor = 0;
    std::vector<Bytes> attributes;
};

struct ExceptionEntry {
    unsigned start, end, handler, type;
};

struct ClassBuilder {
    // Constant pool; every adder returns the new entry's index.
    std::vector<Bytes> pool; // pool[0] stands for slot 0 and is never written
    unsigned poolCount() const;
    unsigned raw(const Bytes& entry, int slots = 1);
    unsigned utf8(const std::string& s);
    unsigned unicode(const Bytes& stored);
    unsigned integer(std::int32_t v);
    unsigned floating(float v);
    unsigned floatBits(std::uint32_t bits);
    unsigned longValue(std::int64_t v);
    unsigned doubleValue(double v);
    unsigned cls(const std::string& name);
    unsigned string(const std::string& s);
    unsigned nameAndType(const std::string& name, const std::string& descriptor);
    unsigned fieldref(const std::string& cls, const std::string& name, const std::string& descriptor);
    unsigned methodref(const std::string& cls, const std::string& name, const std::string& descriptor);
    unsigned interfaceMethodref(const std::string& cls, const std::string& name, const std::string& descriptor);

    // Attributes, complete with name index and length.
    Bytes attribute(const std::string& name, const Bytes& body);
    Bytes sourceFile(const std::string& file);
    Bytes constantValue(unsigned index);
    Bytes exceptions(const std::vector<unsigned>& classes);
    Bytes lineNumbers(const std::vector<std::pair<unsigned, unsigned>>& entries);
    // Entries: start_pc, length, name, descriptor, slot.
    Bytes localVariables(const std::vector<std::vector<unsigned>>& entries);
    Bytes code(unsigned maxStack, unsigned maxLocals, const Bytes& code,
               const std::vector<ExceptionEntry>& table = {}, const std::vector<Bytes>& attributes = {});

    unsigned minor = 3, major = 45;
    unsigned access = 0x0001;
    unsigned thisClass = 0, superClass = 0;
    std::vector<unsigned> interfaces;
    std::vector<Member> fields, methods;
    std::vector<Bytes> attributes;

    Bytes build() const;
};

// A builder of a public class NAME (with ACC_SUPER) extending java/lang/Object, of version
// major.0, for tests to add members and attributes to.
ClassBuilder publicClass(const std::string& name, unsigned major);

// A small class NAME extending java/lang/Object, with one public method without code and a
// SourceFile attribute: the entry the seed archives and images are made of.
Bytes oneMethodClass(const std::string& name, const std::string& method, const std::string& descriptor);

// What a module-info class declares, for moduleInfo below.
struct ModuleDescription {
    std::string name;
    std::vector<std::pair<std::string, unsigned>> required = {}; // module, flags (0x0040: static)
    std::vector<std::pair<std::string, std::vector<std::string>>> exports = {}; // package, "to" modules
    std::vector<std::string> uses = {};                                          // services
    std::vector<std::pair<std::string, std::vector<std::string>>> provides = {}; // service, classes
    int resolution = -1; // the ModuleResolution attribute's flags; -1: no such attribute
};

// A module-info class (version 53) of the described's Module attribute, "java.base" required
// implicitly nowhere: exactly the requires given.
Bytes moduleInfo(const ModuleDescription& described);

// Writes bytes to the file dir/name (seed generators); false when it cannot.
bool saveFile(const std::string& dir, const std::string& name, const Bytes& bytes);

} // namespace testing_support
