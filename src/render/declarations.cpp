// Java declarations of the class and its members, from the flags, the descriptors, the
// Exceptions attribute and a Signature attribute that parses.
#include "render/declarations.h"

#include <cstdio>
#include <utility>

#include "reader/body_bytes.h"
#include "reader/later_records.h"
#include "render/flag_words.h"
#include "render/signatures.h"
#include "view/constant.h"

namespace tessor {

namespace {

// The flags the model names (ACC_INTERFACE, ACC_ABSTRACT) and the others declarations show.
enum : unsigned {
    ACC_PUBLIC = 0x0001,
    ACC_PRIVATE = 0x0002,
    ACC_PROTECTED = 0x0004,
    ACC_STATIC = 0x0008,
    ACC_FINAL = 0x0010,
    ACC_SUPER = 0x0020,
    ACC_SYNCHRONIZED = 0x0020,
    ACC_VOLATILE = 0x0040,
    ACC_TRANSIENT = 0x0080,
    ACC_VARARGS = 0x0080,
    ACC_NATIVE = 0x0100,
    ACC_STRICT = 0x0800,
    ACC_OPEN = 0x0020,   // of a module
    ACC_MODULE = 0x8000, // of a module-info class
};

// The modifiers each owner writes, in the order Java writes them.
constexpr FlagWord CLASS_MODIFIERS[] = {{ACC_PUBLIC, "public"}, {ACC_ABSTRACT, "abstract"}, {ACC_FINAL, "final"}};
constexpr FlagWord FIELD_MODIFIERS[] = {{ACC_PUBLIC, "public"},   {ACC_PRIVATE, "private"},     {ACC_PROTECTED, "protected"},
                                    {ACC_STATIC, "static"},   {ACC_FINAL, "final"},         {ACC_VOLATILE, "volatile"},
                                    {ACC_TRANSIENT, "transient"}};
constexpr FlagWord METHOD_MODIFIERS[] = {{ACC_PUBLIC, "public"},     {ACC_PRIVATE, "private"},
                                     {ACC_PROTECTED, "protected"}, {ACC_ABSTRACT, "abstract"},
                                     {ACC_STATIC, "static"},     {ACC_FINAL, "final"},
                                     {ACC_SYNCHRONIZED, "synchronized"}, {ACC_NATIVE, "native"},
                                     {ACC_STRICT, "strictfp"}};

// The names of the flags, by owner and bit (0x0001 first); null where the owner has none.
constexpr const char* CLASS_FLAG_NAMES[16] = {"public", nullptr, nullptr, nullptr, "final", "super", nullptr, nullptr,
                                              nullptr, "interface", "abstract", nullptr, "synthetic", "annotation",
                                              "enum", "module"};
constexpr const char* FIELD_FLAG_NAMES[16] = {"public", "private", "protected", "static", "final", nullptr,
                                              "volatile", "transient", nullptr, nullptr, nullptr, nullptr,
                                              "synthetic", nullptr, "enum", nullptr};
constexpr const char* METHOD_FLAG_NAMES[16] = {"public", "private", "protected", "static", "final", "synchronized",
                                               "bridge", "varargs", "native", nullptr, "abstract", "strict",
                                               "synthetic", nullptr, nullptr, nullptr};

template <std::size_t N>
void modifiers(std::string& out, unsigned flags, const FlagWord (&words)[N]) {
    for (const FlagWord& w : words)
        if (flags & w.bit) {
            out += w.word;
            out += ' ';
        }
}

template <std::size_t N>
unsigned bitsOf(const FlagWord (&words)[N]) {
    unsigned bits = 0;
    for (const FlagWord& w : words)
        bits |= w.bit;
    return bits;
}

// A descriptor's type in Java's form, or its text as stored when it is none.
void appendFieldType(std::string& out, std::string_view descriptor) {
    if (!appendFieldDescriptor(descriptor, out))
        out += descriptor;
}

void appendDottedClassName(std::string& out, std::string_view internalName) {
    if (!internalName.empty() && internalName[0] == '[') {
        appendFieldType(out, internalName);
        return;
    }
    const std::size_t at = out.size();
    out += internalName;
    for (std::size_t i = at; i < out.size(); ++i)
        if (out[i] == '/')
            out[i] = '.';
}

template <typename Body>
const Body* memberAttribute(const MemberInfo& m, AttributeKind kind) {
    return findAttributeBody<Body>(m.attributes, kind);
}

std::string_view signatureOf(const ClassFile& cf, std::span<const AttributeSlot> slots) {
    const SignatureAttribute* s = findAttributeBody<SignatureAttribute>(slots, AttributeKind::Signature);
    return s != nullptr ? poolString(cf, s->signature_index) : std::string_view{};
}

void list(std::string& out, const std::vector<std::string>& items, const char* separator) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += separator;
        out += items[i];
    }
}

// The method's types: from its Signature when that parses, else from its descriptor.
bool methodTypes(const ClassFile& cf, const MemberInfo& m, MethodSignature* types) {
    const std::string_view sig = signatureOf(cf, m.attributes);
    if (sig.data() != nullptr && parseMethodSignature(sig, types))
        return true;
    return parseMethodSignature(poolString(cf, m.descriptor_index), types);
}

bool lastIsArray(const MethodSignature& types) {
    return !types.parameters.empty() && types[types.parameters.back()].ends_with("[]");
}

} // namespace

std::string dottedClassName(std::string_view internalName) {
    std::string s;
    appendDottedClassName(s, internalName);
    return s;
}

unsigned classFlagsShown(const ClassFile& cf) {
    // The keyword shows what kind of class it is; "interface" implies abstract, and every
    // class of today has ACC_SUPER, which its keyword stands for.
    unsigned shown = bitsOf(CLASS_MODIFIERS) | ACC_INTERFACE | ACC_SUPER;
    if (findAttributeBody<ModuleAttribute>(cf.attributes, AttributeKind::Module) != nullptr)
        shown |= ACC_MODULE; // "module" says it
    if (cf.access_flags & ACC_INTERFACE)
        shown &= ~static_cast<unsigned>(ACC_FINAL);
    return shown;
}

unsigned fieldFlagsShown(unsigned) { return bitsOf(FIELD_MODIFIERS); }

unsigned methodFlagsShown(const ClassFile& cf, const MemberInfo& method) {
    unsigned shown = bitsOf(METHOD_MODIFIERS);
    MethodSignature types;
    if ((method.access_flags & ACC_VARARGS) && methodTypes(cf, method, &types) && lastIsArray(types))
        shown |= ACC_VARARGS;
    return shown;
}

void appendHiddenFlags(std::string& out, FlagOwner owner, unsigned flags, unsigned shownFlags) {
    const char* const* names = owner == FlagOwner::Class   ? CLASS_FLAG_NAMES
                               : owner == FlagOwner::Field ? FIELD_FLAG_NAMES
                                                           : METHOD_FLAG_NAMES;
    if ((flags & ~shownFlags & 0xFFFF) == 0)
        return; // most declarations: the words show every flag
    const char* before = " //";
    for (unsigned bit = 0; bit < 16; ++bit) {
        const unsigned mask = 1u << bit;
        if (!(flags & mask) || (shownFlags & mask))
            continue;
        out += before;
        before = "";
        out += ' ';
        if (names[bit] != nullptr) {
            out += names[bit];
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%04x", mask);
            out += hex;
        }
    }
}

std::string hiddenFlags(FlagOwner owner, unsigned flags, unsigned shownFlags) {
    std::string out;
    appendHiddenFlags(out, owner, flags, shownFlags);
    return out;
}

// A module-info's line: "open module m.x@1.0", from its Module attribute.
bool moduleDeclaration(const ClassFile& cf, std::string& out) {
    const ModuleAttribute* m = findAttributeBody<ModuleAttribute>(cf.attributes, AttributeKind::Module);
    if (!(cf.access_flags & ACC_MODULE) || m == nullptr)
        return false;
    const u2 flags = storedWord(m->bytes + 2);
    const ConstantPoolEntry* name = poolEntryOfKind(cf, m->module_name_index(), CONSTANT_Module);
    const std::string_view version = poolString(cf, storedWord(m->bytes + 4));
    if (flags & ACC_OPEN)
        out += "open ";
    out += "module ";
    if (name != nullptr)
        out += poolString(cf, name->index1);
    if (!version.empty()) {
        out += '@';
        out += version;
    }
    return true;
}

std::string classDeclaration(const ClassFile& cf) {
    const bool isInterface = cf.access_flags & ACC_INTERFACE;
    std::string out;
    if (moduleDeclaration(cf, out))
        return out;
    modifiers(out, cf.access_flags & classFlagsShown(cf) & ~static_cast<unsigned>(isInterface ? ACC_ABSTRACT : 0),
              CLASS_MODIFIERS);
    out += isInterface ? "interface " : "class ";
    appendDottedClassName(out, classNameAt(cf, cf.this_class));
    const std::string_view sig = signatureOf(cf, cf.attributes);
    ClassSignature generic;
    if (sig.data() != nullptr && parseClassSignature(sig, &generic)) {
        out += generic.typeParameters;
        if (!isInterface && generic.superclass != "java.lang.Object") {
            out += " extends ";
            out += generic.superclass;
        }
        if (!generic.interfaces.empty()) {
            out += isInterface ? " extends " : " implements ";
            list(out, generic.interfaces, ", ");
        }
        return out;
    }
    const std::string_view super = classNameAt(cf, cf.super_class);
    if (!isInterface && super.data() != nullptr && super != "java/lang/Object") {
        out += " extends ";
        appendDottedClassName(out, super);
    }
    for (std::size_t i = 0; i < cf.interfaces.size(); ++i) {
        out += i > 0 ? "," : isInterface ? " extends " : " implements ";
        appendDottedClassName(out, classNameAt(cf, cf.interfaces[i]));
    }
    return out;
}

void appendFieldDeclaration(std::string& out, const ClassFile& cf, const MemberInfo& field) {
    modifiers(out, field.access_flags, FIELD_MODIFIERS);
    const std::string_view sig = signatureOf(cf, field.attributes);
    if (sig.data() == nullptr || !appendFieldSignature(sig, out))
        appendFieldType(out, poolString(cf, field.descriptor_index));
    out += ' ';
    out += poolString(cf, field.name_index);
}

std::string fieldDeclaration(const ClassFile& cf, const MemberInfo& field) {
    std::string out;
    appendFieldDeclaration(out, cf, field);
    return out;
}

void appendMethodDeclaration(std::string& out, const ClassFile& cf, const MemberInfo& method) {
    const std::string_view name = poolString(cf, method.name_index);
    if (name == "<clinit>") {
        out += "static {}";
        return;
    }
    // An interface's instance method with a body is a default method; "default" stands after
    // the access word, as in the source.
    const unsigned flags = method.access_flags;
    const bool isDefault = (cf.access_flags & ACC_INTERFACE) && !(flags & (unsigned{ACC_ABSTRACT} | ACC_STATIC | ACC_PRIVATE));
    modifiers(out, flags & (ACC_PUBLIC | ACC_PRIVATE | ACC_PROTECTED), METHOD_MODIFIERS);
    if (isDefault)
        out += "default ";
    modifiers(out, flags & ~(ACC_PUBLIC | ACC_PRIVATE | ACC_PROTECTED), METHOD_MODIFIERS);
    // Kept from method to method: its storage is reused by the next parse.
    thread_local MethodSignature types;
    if (!methodTypes(cf, method, &types)) {
        // A descriptor that is no method descriptor: the name and the text as stored.
        out += name;
        out += ' ';
        out += poolString(cf, method.descriptor_index);
        return;
    }
    if (types.typeParameters.size != 0) {
        out += types[types.typeParameters];
        out += ' ';
    }
    if (name == "<init>") {
        appendDottedClassName(out, classNameAt(cf, cf.this_class));
    } else {
        out += types[types.result];
        out += ' ';
        out += name;
    }
    const bool varargs = (method.access_flags & ACC_VARARGS) && lastIsArray(types);
    out += '(';
    for (std::size_t i = 0; i < types.parameters.size(); ++i) {
        if (i > 0)
            out += ", ";
        const std::string_view parameter = types[types.parameters[i]];
        if (varargs && i + 1 == types.parameters.size()) {
            out += parameter.substr(0, parameter.size() - 2);
            out += "...";
        } else {
            out += parameter;
        }
    }
    out += ')';
    // A method throws only what its Exceptions attribute says it does: without one, a
    // Signature's throws part is no declaration (javap shows none either). With one, the
    // Signature's generic types stand for its entries, whatever their number.
    const ExceptionsAttribute* e = memberAttribute<ExceptionsAttribute>(method, AttributeKind::Exceptions);
    if (e == nullptr)
        return;
    const char* before = " throws ";
    for (SignaturePart thrown : types.exceptions) {
        out += before;
        before = ", ";
        out += types[thrown];
    }
    if (types.exceptions.empty())
        for (u2 index : e->exception_index_table()) {
            out += before;
            before = ", ";
            appendDottedClassName(out, classNameAt(cf, index));
        }
}

std::string methodDeclaration(const ClassFile& cf, const MemberInfo& method) {
    std::string out;
    appendMethodDeclaration(out, cf, method);
    return out;
}

} // namespace tessor
