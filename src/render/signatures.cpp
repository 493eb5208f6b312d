// The signature parser: a cursor over the text and one loop for a reference type, whose
// open type-argument lists live on a vector rather than on the call stack.
#include "render/signatures.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace tessor {

namespace {

struct Cursor {
    std::string_view s;
    std::size_t p = 0;

    bool atEnd() const { return p >= s.size(); }
    bool at(char c) const { return p < s.size() && s[p] == c; }
    bool take(char c) {
        if (!at(c))
            return false;
        ++p;
        return true;
    }
};

// The characters an identifier cannot hold: . ; [ / < > :
constexpr std::array<bool, 256> NOT_IN_IDENTIFIER = [] {
    std::array<bool, 256> t{};
    for (unsigned char c : std::string_view(".;[/<>:"))
        t[c] = true;
    return t;
}();

bool inIdentifier(char ch) { return !NOT_IN_IDENTIFIER[static_cast<unsigned char>(ch)]; }

// An identifier: one or more characters other than . ; [ / < > :
bool identifier(Cursor& c, std::string_view* name) {
    const std::size_t from = c.p;
    while (!c.atEnd() && inIdentifier(c.s[c.p]))
        ++c.p;
    *name = c.s.substr(from, c.p - from);
    return c.p > from;
}

std::string_view baseTypeName(char letter) {
    switch (letter) {
    case 'B': return "byte";
    case 'C': return "char";
    case 'D': return "double";
    case 'F': return "float";
    case 'I': return "int";
    case 'J': return "long";
    case 'S': return "short";
    case 'Z': return "boolean";
    default: return {};
    }
}

void brackets(std::string& out, std::uint32_t dims) {
    for (std::uint32_t i = 0; i < dims; ++i)
        out += "[]";
}

// The package and class name of a class type, dotted; the cursor is after the "L". The
// identifiers and the "/" between them are taken as one run, copied with each "/" as ".".
bool className(Cursor& c, std::string& out) {
    const char* const from = c.s.data() + c.p;
    const char* const end = c.s.data() + c.s.size();
    const char* p = from;
    // An identifier first, after each "/" and last: each run between the slashes is scanned
    // on its own, the test for "/" left out of the loop over its characters.
    for (;;) {
        const char* const start = p;
        while (p < end && inIdentifier(*p))
            ++p;
        if (p == start)
            return false;
        if (p == end || *p != '/')
            break;
        ++p;
    }
    const std::string_view name(from, static_cast<std::size_t>(p - from));
    c.p += name.size();
    const std::size_t at = out.size();
    out.resize(at + name.size());
    char* d = out.data() + at;
    for (std::size_t i = 0; i < name.size(); ++i)
        d[i] = name[i] == '/' ? '.' : name[i];
    return true;
}

// One type: a reference type, or with baseAllowed also a base type (a parameter's, a
// result's). Where the text is, type arguments nest: each open list keeps, on `open`, the
// array dimensions of the class type it belongs to.
bool javaType(Cursor& c, std::string& out, bool baseAllowed) {
    struct OpenClass {
        std::uint32_t dims;
    };
    // Kept from type to type, so that its storage is reused.
    thread_local std::vector<OpenClass> open;
    open.clear();
    enum class State { Argument, Type, Tail, After } state = State::Type;
    std::uint32_t dims = 0;  // of the class type whose name has been read
    bool argumentsDone = false; // that class's last simple name has its type arguments
    for (;;) {
        switch (state) {
        case State::Argument:
            if (c.take('*')) {
                out += '?';
                state = State::After;
                break;
            }
            if (c.take('+'))
                out += "? extends ";
            else if (c.take('-'))
                out += "? super ";
            state = State::Type;
            break;
        case State::Type: {
            dims = 0;
            while (c.take('['))
                ++dims;
            if (c.atEnd())
                return false;
            const char letter = c.s[c.p];
            if (const std::string_view base = baseTypeName(letter); !base.empty() && (dims > 0 || (baseAllowed && open.empty()))) {
                ++c.p;
                out += base;
                brackets(out, dims);
                state = State::After;
            } else if (c.take('T')) {
                std::string_view name;
                if (!identifier(c, &name) || !c.take(';'))
                    return false;
                out += name;
                brackets(out, dims);
                state = State::After;
            } else if (c.take('L')) {
                if (!className(c, out))
                    return false;
                argumentsDone = false;
                state = State::Tail;
            } else {
                return false;
            }
            break;
        }
        case State::Tail:
            if (!argumentsDone && c.take('<')) {
                if (c.at('>'))
                    return false; // a list holds one argument at least
                out += '<';
                open.push_back({dims});
                state = State::Argument;
            } else if (c.take('.')) {
                std::string_view name;
                if (!identifier(c, &name))
                    return false;
                out += '.';
                out += name;
                argumentsDone = false;
            } else if (c.take(';')) {
                brackets(out, dims);
                state = State::After;
            } else {
                return false;
            }
            break;
        case State::After:
            if (open.empty())
                return true;
            if (c.take('>')) {
                out += '>';
                dims = open.back().dims;
                open.pop_back();
                argumentsDone = true;
                state = State::Tail;
            } else {
                out += ", ";
                state = State::Argument;
            }
            break;
        }
    }
}

// A class type on its own (a superclass, an interface, a thrown type): begins with "L".
bool classType(Cursor& c, std::string& out) { return c.at('L') && javaType(c, out, false); }

bool isPlainObject(std::string_view bound) { return bound == "Ljava/lang/Object;"; }

// "<" TypeParameter... ">" as Java writes it; the bound java.lang.Object alone is left out,
// as in the source.
bool typeParameters(Cursor& c, std::string& out) {
    if (!c.take('<'))
        return true;
    out += '<';
    bool first = true;
    while (!c.take('>')) {
        if (!first)
            out += ", ";
        first = false;
        std::string_view name;
        if (!identifier(c, &name) || !c.take(':'))
            return false;
        out += name;
        const char* sep = " extends ";
        if (!c.at(':')) { // the class bound, which may be absent
            const std::size_t from = c.p;
            const std::size_t at = out.size();
            out += sep;
            if (!javaType(c, out, false))
                return false;
            if (isPlainObject(c.s.substr(from, c.p - from)))
                out.resize(at);
            else
                sep = " & ";
        }
        while (c.take(':')) {
            out += sep;
            sep = " & ";
            if (!javaType(c, out, false))
                return false;
        }
    }
    out += '>';
    return !first;
}

} // namespace

bool parseClassSignature(std::string_view text, ClassSignature* out) {
    *out = ClassSignature{};
    Cursor c{text};
    if (!typeParameters(c, out->typeParameters) || !classType(c, out->superclass))
        return false;
    while (!c.atEnd()) {
        out->interfaces.emplace_back();
        if (!classType(c, out->interfaces.back()))
            return false;
    }
    return true;
}

namespace {

// One part of a method's signature, parsed onto the end of its text.
bool methodPart(Cursor& c, MethodSignature* out, SignaturePart* part, bool baseAllowed) {
    part->from = static_cast<std::uint32_t>(out->text.size());
    const bool ok = javaType(c, out->text, baseAllowed);
    part->size = static_cast<std::uint32_t>(out->text.size()) - part->from;
    return ok;
}

} // namespace

bool parseMethodSignature(std::string_view text, MethodSignature* out) {
    // The record's storage is refilled in place, so that a caller parsing one signature
    // after another reuses it.
    out->text.clear();
    out->parameters.clear();
    out->exceptions.clear();
    Cursor c{text};
    if (!typeParameters(c, out->text) || !c.take('('))
        return false;
    out->typeParameters = {0, static_cast<std::uint32_t>(out->text.size())};
    while (!c.take(')'))
        if (!methodPart(c, out, &out->parameters.emplace_back(), true))
            return false;
    if (c.take('V')) {
        out->result = {static_cast<std::uint32_t>(out->text.size()), 4};
        out->text += "void";
    } else if (!methodPart(c, out, &out->result, true)) {
        return false;
    }
    while (c.take('^')) {
        if (!(c.at('L') || c.at('T')) || !methodPart(c, out, &out->exceptions.emplace_back(), false))
            return false;
    }
    return c.atEnd();
}

namespace {

// One type as the whole text, appended to out; out as it was when the text is none.
bool appendOneType(std::string_view text, std::string& out, bool baseAllowed) {
    const std::size_t size = out.size();
    Cursor c{text};
    if (javaType(c, out, baseAllowed) && c.atEnd())
        return true;
    out.resize(size);
    return false;
}

} // namespace

bool appendFieldSignature(std::string_view text, std::string& out) { return appendOneType(text, out, false); }

bool appendFieldDescriptor(std::string_view text, std::string& out) { return appendOneType(text, out, true); }

bool parseFieldSignature(std::string_view text, std::string* out) {
    out->clear();
    return appendFieldSignature(text, *out);
}

bool parseFieldDescriptor(std::string_view text, std::string* out) {
    out->clear();
    return appendFieldDescriptor(text, *out);
}

} // namespace tessor
