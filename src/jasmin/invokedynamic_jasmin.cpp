// invokedynamic in the assembler listing: which call sites the assembler can write, and the
// invokedynamic line of one, with its bootstrap arguments in the assembler's own notation.
#include "jasmin/invokedynamic_jasmin.h"

#include <bit>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/out.h"
#include "jasmin/later_lines.h"
#include "jasmin/refs.h"
#include "render/constant_text.h"
#include "render/javafloat.h"
#include "render/joined.h"

namespace tessor {

namespace {

constexpr std::string_view CALL_SITE_RESULT = ")Ljava/lang/invoke/CallSite;";

// The assembler reads a String or Class argument up to the next comma or the closing
// parenthesis, with \uXXXX as its only escape: every other character goes cx.out in that form.
bool plainInArgument(unsigned c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
           c == '.' || c == '/' || c == '[' || c == ']' || c == '<' || c == '>' || c == '-';
}

// Why the text of a String or Class argument cannot be written (kind names the argument in the
// reason), or empty. The assembler splits the arguments at every comma, escaped or not.
std::string_view argumentTextProblem(const PrinterContext& cx, u2 textIndex, bool isClass) {
    if (poolTag(cx.cf, textIndex) != CONSTANT_Utf8)
        return isClass ? "a Class argument that is not a text" : "a String argument that is not a text";
    bool comma = false;
    if (!forEachUnit(poolString(cx.cf, textIndex), [&](unsigned c) { comma |= c == ','; }))
        return isClass ? "a Class argument that is not well formed" : "a String argument that is not well formed";
    if (!comma)
        return "";
    return isClass ? "a Class argument with a comma" : "a String argument with a comma";
}

// The text of a String or Class argument, every character outside the plain ones as \uXXXX.
void showArgumentText(Writer& out, std::string_view argument) {
    forEachUnit(argument, [&](unsigned c) {
        if (plainInArgument(c)) {
            character(out, static_cast<char>(c));
        } else {
            text(out, "\\u");
            hex4(out, c);
        }
    });
}

// How the assembler writes a bootstrap argument of each kind of constant: the type that
// stands before its value, or why it cannot write it.
struct ArgumentForm {
    std::string_view type;
    std::string_view problem;
};

constexpr ArgumentForm argumentForm(PoolTag tag) {
    switch (tag) {
    case CONSTANT_Integer: return {"(I)", ""};
    case CONSTANT_Long: return {"(J)", ""};
    case CONSTANT_Float: return {"(F)", ""};
    case CONSTANT_Double: return {"(D)", ""};
    case CONSTANT_Class: return {"(Ljava/lang/Class;)", ""};
    case CONSTANT_String: return {"(Ljava/lang/String;)", ""};
    case CONSTANT_MethodHandle: return {"", "a MethodHandle argument"};
    case CONSTANT_MethodType: return {"", "a MethodType argument"};
    case CONSTANT_Dynamic: return {"", "a Dynamic argument"};
    case CONSTANT_Empty:
    case CONSTANT_Utf8:
    case CONSTANT_Unicode:
    case CONSTANT_Fieldref:
    case CONSTANT_Methodref:
    case CONSTANT_InterfaceMethodref:
    case CONSTANT_NameAndType:
    case CONSTANT_InvokeDynamic:
    case CONSTANT_Module:
    case CONSTANT_Package: return {"", "an argument of another kind"};
    }
    return {"", "an argument of another kind"};
}

// Two constants of one value (bootstrap arguments: numbers, strings, classes).
bool sameConstant(const PrinterContext& cx, u2 a, u2 b) {
    const ConstantPoolEntry* x = poolEntry(cx.cf, a);
    const ConstantPoolEntry* y = poolEntry(cx.cf, b);
    if (x == nullptr || y == nullptr || x->tag != y->tag)
        return false;
    if (x->tag == CONSTANT_String || x->tag == CONSTANT_Class)
        return poolString(cx.cf, x->index1) == poolString(cx.cf, y->index1);
    return a == b || x->value == y->value;
}

// The bootstrap method of a call site as the assembler writes one: a REF_invokeStatic handle
// of a Methodref that has a name and type; why the handle is none, or empty.
std::string_view bootstrapProblem(const ConstantView& handle) {
    if (handle.tag != CONSTANT_MethodHandle || handle.reference_kind != 6)
        return "a bootstrap method handle of another kind than REF_invokeStatic";
    if (handle.member != CONSTANT_Methodref)
        return "a bootstrap method of an interface";
    if (handle.nameAndType == 0)
        return "a bootstrap method that does not return java/lang/invoke/CallSite";
    return "";
}

// The parts of an InvokeDynamic constant that the assembler keys its constants by: the name,
// the type, and the bootstrap method's class, name and type; empty when the constant has no
// such parts (no bootstrap entry, or a bootstrap method that is no REF_invokeStatic Methodref).
std::string mergeKey(const PrinterContext& cx, u2 index, const BootstrapMethodsAttribute& table) {
    std::string key;
    const ConstantView site = resolveConstant(cx.cf, index);
    if (site.bootstrap >= table.bootstrap_methods().size() || site.nameAndType == 0)
        return key;
    const ConstantView handle = resolveConstant(cx.cf, table.bootstrap_methods()[site.bootstrap].bootstrap_method_ref);
    if (!bootstrapProblem(handle).empty())
        return key;
    // Texts end at their first zero byte, so a zero separates the parts unambiguously.
    for (std::string_view part :
         {shownText(site.name, site.nameShown), shownText(site.descriptor, site.descriptorShown),
          shownText(handle.owner, handle.ownerShown), shownText(handle.name, handle.nameShown),
          shownText(handle.descriptor, handle.descriptorShown)}) {
        key.append(part);
        key.push_back('\0');
    }
    return key;
}

bool sameArguments(const PrinterContext& cx, const BootstrapMethod& a, const BootstrapMethod& b) {
    const std::span<const u2> x = a.bootstrap_arguments(), y = b.bootstrap_arguments();
    if (x.size() != y.size())
        return false;
    for (std::size_t k = 0; k < x.size(); ++k)
        if (!sameConstant(cx, x[k], y[k]))
            return false;
    return true;
}

// An argument that callSiteProblem_jasmin lets through: a number, a Class or a String.
void showBootstrapArgument(const PrinterContext& cx, const ConstantView& c) {
    Writer& out = cx.out;
    text(out, argumentForm(c.tag).type);
    if (c.tag == CONSTANT_Integer)
        signedNumber(out, static_cast<std::int32_t>(static_cast<u4>(c.value)));
    else if (c.tag == CONSTANT_Long)
        signedNumber(out, static_cast<std::int64_t>(c.value));
    else if (c.tag == CONSTANT_Float)
        text(out, javaFloatText(std::bit_cast<float>(static_cast<u4>(c.value))).view());
    else if (c.tag == CONSTANT_Double)
        text(out, javaDoubleText(std::bit_cast<double>(c.value)).view());
    else
        showArgumentText(out, shownText(c.text, c.textShown));
}

} // namespace

const BootstrapMethodsAttribute* bootstrapMethods_jasmin(const PrinterContext& cx) {
    const Attribute* a = findAttributeOfKind(cx.cf.attributes, AttributeKind::BootstrapMethods);
    return a != nullptr ? attributeBody<BootstrapMethodsAttribute>(*a) : nullptr;
}

std::vector<bool> mergedCallSites_jasmin(const PrinterContext& cx) {
    std::vector<bool> merged;
    const BootstrapMethodsAttribute* table = bootstrapMethods_jasmin(cx);
    if (table == nullptr)
        return merged;
    // One pass over the pool: the first constant of each key stands for its group, and a group
    // is merged as soon as one member's arguments differ from the first's.
    struct Group {
        u2 first;       // the bootstrap entry of the group's first constant
        bool merged = false;
    };
    std::unordered_map<std::string, Group> groups;
    std::vector<Group*> groupOf(cx.cf.constant_pool.size(), nullptr);
    for (std::size_t j = 1; j < cx.cf.constant_pool.size(); ++j) {
        const ConstantPoolEntry& e = cx.cf.constant_pool[j];
        if (e.tag != CONSTANT_InvokeDynamic)
            continue;
        std::string key = mergeKey(cx, static_cast<u2>(j), *table);
        if (key.empty())
            continue;
        auto [it, added] = groups.try_emplace(std::move(key), Group{e.index1});
        Group& g = it->second;
        if (!added && !g.merged)
            g.merged = !sameArguments(cx, table->bootstrap_methods()[g.first], table->bootstrap_methods()[e.index1]);
        groupOf[j] = &g;
    }
    merged.assign(cx.cf.constant_pool.size(), false);
    for (std::size_t j = 0; j < groupOf.size(); ++j)
        merged[j] = groupOf[j] != nullptr && groupOf[j]->merged;
    return merged;
}

std::string_view callSiteProblem_jasmin(const PrinterContext& cx, u2 index, u2 reserved, JasminCallSite& site,
                                        const std::vector<bool>& mergedSites) {
    site.site = resolveConstant(cx.cf, index);
    if (site.site.tag != CONSTANT_InvokeDynamic)
        return "no InvokeDynamic constant";
    if (site.site.nameAndType == 0)
        return "no name and type";
    if (reserved != 0)
        return "reserved bytes that are not zero";
    const BootstrapMethodsAttribute* table = bootstrapMethods_jasmin(cx);
    if (table == nullptr || site.site.bootstrap >= table->bootstrap_methods().size())
        return "no bootstrap method";
    site.bootstrap = &table->bootstrap_methods()[site.site.bootstrap];
    site.method = resolveConstant(cx.cf, site.bootstrap->bootstrap_method_ref);
    if (const std::string_view why = bootstrapProblem(site.method); !why.empty())
        return why;
    if (!shownText(site.method.descriptor, site.method.descriptorShown).ends_with(CALL_SITE_RESULT))
        return "a bootstrap method that does not return java/lang/invoke/CallSite";
    for (u2 arg : site.bootstrap->bootstrap_arguments()) {
        const PoolTag tag = poolTag(cx.cf, arg);
        if (const std::string_view why = argumentForm(tag).problem; !why.empty())
            return why;
        if (tag == CONSTANT_Class || tag == CONSTANT_String)
            if (const std::string_view why =
                    argumentTextProblem(cx, poolEntry(cx.cf, arg)->index1, tag == CONSTANT_Class);
                !why.empty())
                return why;
    }
    if (index < mergedSites.size() && mergedSites[index])
        return "the name, type and bootstrap method of a call site with other arguments (the assembler merges them)";
    return "";
}

void showCallSite_jasmin(const PrinterContext& cx, const JasminCallSite& site) {
    Writer& out = cx.out;
    text(out, "invokedynamic ");
    showQuoted_jasmin(cx, site.site.nameIndex);
    character(out, ' ');
    showName_jasmin(cx, site.site.descriptor, NameUse::MethodDescriptor);
    character(out, ' ');
    showName_jasmin(cx, site.method.owner, NameUse::MethodOwner);
    character(out, '/');
    showName_jasmin(cx, site.method.name, NameUse::MethodMember);
    showName_jasmin(cx, site.method.descriptor, NameUse::MethodDescriptor);
    character(out, '(');
    Separator comma;
    for (u2 arg : site.bootstrap->bootstrap_arguments()) {
        comma.next(out);
        showBootstrapArgument(cx, resolveConstant(cx.cf, arg));
    }
    character(out, ')');
}

} // namespace tessor
