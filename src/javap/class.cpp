// javap's listing of a class: the head (-sysinfo, -v), "Compiled from", the declaration, the
// members the access level shows, each with what the options add, and the closing brace.
#include <array>
#include <ctime>

#include "javap/flags.h"
#include "javap/generics.h"
#include "javap/module.h"
#include "javap/printer.h"
#include "javap/raw_attributes.h"
#include "json/sha256.h"
#include "render/declarations.h"
#include "reader/later_records.h"
#include "render/signatures.h"

namespace tessor::javap {

namespace {

// "Jan 5, 2027": the date as javap's default date format writes it, in the local time zone.
std::string dateOf(std::int64_t seconds) {
    static constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t when = static_cast<std::time_t>(seconds);
    std::tm tm{};
    // localtime_r fails when the year does not fit its result; the date is then empty, and the
    // line reads "Last modified ; size ...".
    if (::localtime_r(&when, &tm) == nullptr)
        return {};
    // tm_mon counts from 0, as the table does, and tm_year from 1900: month 0, day 5, year 127
    // give "Jan 5, 2027". The day is not padded.
    return std::string(months[tm.tm_mon]) + " " + std::to_string(tm.tm_mday) + ", " + std::to_string(tm.tm_year + 1900);
}

void printSysinfo(Text& t, const Source& source) {
    t << "Classfile ";
    appendShown(t, source.name);
    t.endLine();
    t << "  Last modified " << dateOf(source.modified) << "; size " << static_cast<std::int64_t>(source.bytes.size())
      << " bytes";
    t.endLine();
    t << "  SHA-256 checksum ";
    static constexpr char digits[] = "0123456789abcdef";
    // Two digits per byte, high half first: 0x3F gives "3f".
    for (u1 b : sha256(source.bytes))
        t << digits[b >> 4] << digits[b & 15];
    t.endLine();
}

// The value of a constant field as -constants shows it after " = ", by its descriptor.
void appendConstantValue(const Printer& p, const MemberInfo& field, u2 index) {
    Text& t = p.t;
    const ConstantView v = resolveConstant(p.cf, index);
    const std::string_view descriptor = poolString(p.cf, field.descriptor_index);
    switch (v.tag) {
    case CONSTANT_Integer: {
        const auto n = static_cast<std::int32_t>(v.value);
        // int, char, boolean, byte and short constants share the Integer tag, so only the
        // descriptor tells them apart: 65 is shown as 'A' for "C" and as 65 for "I", and 1 as true
        // for "Z".
        if (descriptor == "C") {
            t << '\'';
            appendQuotedChar(t, static_cast<unsigned>(n) & 0xFFFF);
            t << '\'';
        } else if (descriptor == "Z") {
            t << (n != 0 ? "true" : "false");
        } else {
            t << static_cast<std::int64_t>(n);
        }
        return;
    }
    case CONSTANT_Long: t << static_cast<std::int64_t>(v.value) << 'l'; return;
    case CONSTANT_Float: t << javaFloat(static_cast<std::uint32_t>(v.value)) << 'f'; return;
    case CONSTANT_Double: t << javaDouble(v.value) << 'd'; return;
    case CONSTANT_String: appendQuoted(t, v.text, '"'); return;
    default: return;
    }
}

void printField(const Printer& p, const MemberInfo& field) {
    Text& t = p.t;
    t << "  ";
    appendShown(t, fieldDeclaration(p.cf, field));
    if (p.options.constants)
        if (const auto* cv = findAttributeBody<ConstantValueAttribute>(field.attributes, AttributeKind::ConstantValue)) {
            t << " = ";
            appendConstantValue(p, field, cv->constantvalue_index);
        }
    t << ';';
    t.endLine();
}

std::string_view signatureText(const ClassFile& cf, std::span<const AttributeSlot> attributes) {
    // Without a Signature attribute the result is a default view, whose data() is null; classLine
    // and methodLine test data() to learn that there is none.
    const auto* s = findAttributeBody<SignatureAttribute>(attributes, AttributeKind::Signature);
    return s != nullptr ? poolString(cf, s->signature_index) : std::string_view{};
}

// The class's declaration; with -v in javap -v's form.
std::string classLine(const ClassFile& cf, bool verbose) {
    std::string d = classDeclaration(cf);
    // A module has no class or interface name to look for, so its declaration is kept as it
    // stands.
    if (!verbose || (cf.access_flags & 0x8000))
        return d;
    const std::string name = dottedClassName(classNameAt(cf, cf.this_class));
    const bool isInterface = cf.access_flags & ACC_INTERFACE;
    const std::string keyword = (isInterface ? "interface " : "class ") + name;
    // Keyword and name are searched together to find where the name ends. In "public class
    // p.Box<T>" the match is at 7 and "class p.Box" has 11 characters, so the type parameters
    // start at 18, the place handed on below.
    const std::size_t at = d.find(keyword);
    if (at == std::string::npos)
        return d;
    const std::string_view sig = signatureText(cf, cf.attributes);
    ClassSignature generic;
    const bool parsed = sig.data() != nullptr && parseClassSignature(sig, &generic);
    // javap -v writes the superclass of a generic class as its signature gives it, Object too.
    const bool extendsObject = !isInterface && parsed && generic.superclass == "java.lang.Object";
    toVerboseDeclaration(d, parsed ? std::string_view(generic.typeParameters) : std::string_view{}, sig,
                         at + keyword.size(), extendsObject);
    return d;
}

// A method's declaration; with -v in javap -v's form.
std::string methodLine(const ClassFile& cf, const MemberInfo& method, bool verbose) {
    std::string d = methodDeclaration(cf, method);
    // A method's own type parameters come before its return type, so when it has some, the first
    // '<' opens them, as at 7 in "public <T> java.util.List<T> f()". The '<' may also belong to a
    // return or parameter type, which is why the signature is checked for type parameters below.
    const std::size_t at = d.find('<');
    if (!verbose || at == std::string::npos)
        return d;
    const std::string_view sig = signatureText(cf, method.attributes);
    MethodSignature types;
    if (sig.data() == nullptr || !parseMethodSignature(sig, &types) || types.typeParameters.size == 0)
        return d;
    toVerboseDeclaration(d, types[types.typeParameters], sig, at, false);
    return d;
}

void printMethod(const Printer& p, const MemberInfo& method) {
    Text& t = p.t;
    t << "  ";
    appendShown(t, methodLine(p.cf, method, p.options.verbose));
    t << ';';
    t.endLine();
}

void printDescriptor(const Printer& p, const MemberInfo& m) {
    p.t << "    descriptor: ";
    appendShown(p.t, poolString(p.cf, m.descriptor_index));
    p.t.endLine();
}

} // namespace

void printSourceHead(Writer& w, const Source& source) {
    Text t;
    printSysinfo(t, source);
    text(w, t.s);
}

// Each level also shows what the stricter ones show. A protected member (0x0004) fails at Public
// and passes at the other three; a member with no access bit is hidden at Public and Protected and
// shown from Package on.
bool accessShows(Access level, u2 flags) {
    constexpr u2 ACC_PUBLIC = 0x0001, ACC_PRIVATE = 0x0002, ACC_PROTECTED = 0x0004;
    switch (level) {
    case Access::Public: return flags & ACC_PUBLIC;
    case Access::Protected: return flags & (ACC_PUBLIC | ACC_PROTECTED);
    case Access::Package: return !(flags & ACC_PRIVATE);
    case Access::Private: return true;
    }
    return true;
}

bool printClass(Writer& w, Writer& diagnostics, const ClassFile& cf, const Source& source, const Options& options) {
    Text t;
    t.sink = &w;
    bool failed = false, stopped = false;
    AttributeBytes raw;
    const Printer p{cf, options, t, failed, diagnostics, stopped, source.bytes, raw};
    const bool head = options.sysinfo || options.verbose;
    if (head)
        printSysinfo(t, source);
    if (const auto* sf = findAttributeBody<SourceFileAttribute>(cf.attributes, AttributeKind::SourceFile)) {
        t << (head ? "  Compiled from \"" : "Compiled from \"");
        appendShown(t, poolString(cf, sf->sourcefile_index));
        t << '"';
        t.endLine();
    }
    // The |= evaluates its right side even when failed is already set, so this call still prints;
    // a short-circuit || would skip it after the first failure.
    failed |= printUnmatchedFlags(t, FlagPlace::Class, cf.access_flags, cf.major_version);
    appendShown(t, classLine(cf, options.verbose));
    if (options.verbose) {
        t.endLine();
        printClassHead(p);
        t << '{';
    } else {
        t << " {";
    }
    t.endLine();
    // Members stand apart by empty lines where more than their lines follow them: each field is
    // followed by one when code, tables or -v are asked for, and methods stand apart with -s too.
    const bool fieldsSpaced = options.code || options.verbose || options.lines;
    const bool methodsSpaced = fieldsSpaced || options.descriptors;
    bool afterMethod = false;
    // The empty line after a method is written only when the next shown member begins, so none
    // stands between the last method and the closing brace; a field writes its own at once. With
    // -s alone, fields get none, and methods a and b get one between them.
    const auto member = [&](const MemberInfo& m, bool isMethod) {
        // A hidden member returns before afterMethod changes, so it leaves no extra empty line.
        if (stopped || !accessShows(options.access, m.access_flags))
            return;
        if (afterMethod && methodsSpaced)
            t.endLine();
        afterMethod = isMethod;
        failed |= printUnmatchedFlags(t, isMethod ? FlagPlace::Method : FlagPlace::Field, m.access_flags, cf.major_version);
        if (isMethod)
            printMethod(p, m);
        else
            printField(p, m);
        // With -v the member goes to printMemberVerbose, and the -s and -c steps below are then
        // skipped, so their parts are not written by both.
        if (options.verbose)
            printMemberVerbose(p, m, isMethod);
        if (options.descriptors && !options.verbose)
            printDescriptor(p, m);
        // Abstract and native methods have no Code attribute and so get no code part.
        if (isMethod && options.code && !options.verbose)
            if (const auto* code = findAttributeBody<CodeAttribute>(m.attributes, AttributeKind::Code))
                printCode(p, m, *code);
        if (!isMethod && fieldsSpaced)
            t.endLine();
    };
    if ((cf.access_flags & 0x8000) && !options.verbose)
        printModuleBody(p); // a module-info class: its directives stand where members would
    for (const MemberInfo& f : cf.fields)
        member(f, false);
    for (const MemberInfo& m : cf.methods)
        member(m, true);
    // A stopped listing breaks off where it is, without brace or class attributes, but the text
    // still held in t is written out below.
    if (!stopped) {
        t << '}';
        t.endLine();
        if (options.verbose)
            printClassAttributes(p);
    }
    text(w, t.s);
    return !failed;
}

} // namespace tessor::javap
