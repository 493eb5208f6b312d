// invokedynamic in the assembler listing: which call sites the assembler can write, and the
// invokedynamic line of one, with its bootstrap arguments in the assembler's own notation.
#include "jasmin/invokedynamic_jasmin.h"

#include <bit>
#include <cstdint>
#include <vector>

#include "base/out.h"
#include "jasmin/later_lines.h"
#include "jasmin/refs.h"
#include "render/javafloat.h"
#include "render/shconst.h"

namespace tessor {

namespace {

constexpr std::string_view CALL_SITE_RESULT = ")Ljava/lang/invoke/CallSite;";

// Calls unit(c) for every UTF-16 unit of a stored modified UTF-8 text; false when the text is
// not well formed.
template <typename Unit>
bool forEachUnit(std::string_view s, Unit&& unit) {
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            unit(b);
            i += 1;
        } else if ((b & 0xE0) == 0xC0 && i + 1 < s.size() && (s[i + 1] & 0xC0) == 0x80) {
            unit((b & 0x1Fu) << 6 | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu));
            i += 2;
        } else if ((b & 0xF0) == 0xE0 && i + 2 < s.size() && (s[i + 1] & 0xC0) == 0x80 && (s[i + 2] & 0xC0) == 0x80) {
            unit((b & 0x0Fu) << 12 | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 6 |
                 (static_cast<unsigned char>(s[i + 2]) & 0x3Fu));
            i += 3;
        } else {
            return false;
        }
    }
    return true;
}

// The assembler reads a String argument up to the next comma or the closing parenthesis, with
// \uXXXX as its only escape: every other character goes out in that form.
bool plainInArgument(unsigned c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
           c == '.' || c == '/' || c == '[' || c == ']' || c == '<' || c == '>' || c == '-';
}

std::string_view stringArgumentProblem(const ClassFile& cf, u2 stringIndex) {
    const ConstantPoolEntry* s = poolEntryOfKind(cf, stringIndex, CONSTANT_String);
    if (s == nullptr || poolTag(cf, s->index1) != CONSTANT_Utf8)
        return "a String argument that is not a text";
    bool comma = false;
    if (!forEachUnit(poolString(cf, s->index1), [&](unsigned c) { comma |= c == ','; }))
        return "a String argument that is not well formed";
    return comma ? "a String argument with a comma" : "";
}

void showStringArgument(const ClassFile& cf, u2 stringIndex) {
    const ConstantPoolEntry* s = poolEntryOfKind(cf, stringIndex, CONSTANT_String);
    forEachUnit(poolString(cf, s->index1), [](unsigned c) {
        if (plainInArgument(c)) {
            outChar(static_cast<char>(c));
        } else {
            outText("\\u");
            outHex4(c);
        }
    });
}


// Two constants of one value (bootstrap arguments: numbers, strings, classes).
bool sameConstant(const ClassFile& cf, u2 a, u2 b) {
    const ConstantPoolEntry* x = poolEntry(cf, a);
    const ConstantPoolEntry* y = poolEntry(cf, b);
    if (x == nullptr || y == nullptr || x->tag != y->tag)
        return false;
    switch (x->tag) {
    case CONSTANT_String:
    case CONSTANT_Class: return poolString(cf, x->index1) == poolString(cf, y->index1);
    default: return a == b || x->value == y->value;
    }
}

// The assembler keeps one InvokeDynamic constant per name, type and bootstrap method, whatever
// the arguments: a call site that shares those with another of other arguments would take the
// other's arguments.
bool sharesConstantWithOtherArguments(const ClassFile& cf, u2 index, const JasminCallSite& site,
                                      const BootstrapMethodsAttribute& table) {
    const ConstantPoolEntry* self = poolEntry(cf, index);
    const std::string_view name = poolString(cf, site.nameAndType->index1);
    const std::string_view type = poolString(cf, site.nameAndType->index2);
    for (std::size_t j = 1; j < cf.constant_pool.size(); ++j) {
        const ConstantPoolEntry& other = cf.constant_pool[j];
        if (j == index || other.tag != CONSTANT_InvokeDynamic || other.index1 == self->index1 ||
            other.index1 >= table.bootstrap_methods().size())
            continue;
        const ConstantPoolEntry* nt = poolEntryOfKind(cf, other.index2, CONSTANT_NameAndType);
        if (nt == nullptr || poolString(cf, nt->index1) != name || poolString(cf, nt->index2) != type)
            continue;
        const BootstrapMethod& bm = table.bootstrap_methods()[other.index1];
        const ConstantPoolEntry* handle = poolEntryOfKind(cf, bm.bootstrap_method_ref, CONSTANT_MethodHandle);
        const ConstantPoolEntry* ref = handle != nullptr ? poolEntry(cf, handle->index1) : nullptr;
        const ConstantPoolEntry* mt = ref != nullptr ? poolEntryOfKind(cf, ref->index2, CONSTANT_NameAndType) : nullptr;
        if (handle == nullptr || handle->reference_kind != 6 || ref == nullptr || ref->tag != CONSTANT_Methodref ||
            mt == nullptr ||
            className_jasmin(cf, ref->index1) != className_jasmin(cf, site.method->index1) ||
            poolString(cf, mt->index1) != poolString(cf, site.methodType->index1) ||
            poolString(cf, mt->index2) != poolString(cf, site.methodType->index2))
            continue;
        const std::span<const u2> mine = site.bootstrap->bootstrap_arguments();
        bool same = bm.bootstrap_arguments().size() == mine.size();
        for (std::size_t k = 0; same && k < mine.size(); ++k)
            same = sameConstant(cf, mine[k], bm.bootstrap_arguments()[k]);
        if (!same)
            return true;
    }
    return false;
}

void showBootstrapArgument(const ClassFile& cf, u2 arg) {
    const ConstantPoolEntry* c = poolEntry(cf, arg);
    switch (c->tag) {
    case CONSTANT_Integer:
        outText("(I)");
        outD(static_cast<std::int32_t>(static_cast<u4>(c->value)));
        return;
    case CONSTANT_Long:
        outText("(J)");
        outD(static_cast<std::int64_t>(c->value));
        return;
    case CONSTANT_Float:
        outText("(F)");
        outText(javaFloatText(std::bit_cast<float>(static_cast<u4>(c->value))).view());
        return;
    case CONSTANT_Double:
        outText("(D)");
        outText(javaDoubleText(std::bit_cast<double>(c->value)).view());
        return;
    case CONSTANT_Class:
        outText("(Ljava/lang/Class;)");
        showClassName_jasmin(cf, arg);
        return;
    default:
        outText("(Ljava/lang/String;)");
        showStringArgument(cf, arg);
        return;
    }
}

} // namespace

const BootstrapMethodsAttribute* bootstrapMethods_jasmin(const ClassFile& cf) {
    const Attribute* a = findAttributeOfKind(cf.attributes, AttributeKind::BootstrapMethods);
    return a != nullptr ? attributeBody<BootstrapMethodsAttribute>(*a) : nullptr;
}

std::string_view callSiteProblem_jasmin(const ClassFile& cf, u2 index, u2 reserved, JasminCallSite& site) {
    const ConstantPoolEntry* e = poolEntryOfKind(cf, index, CONSTANT_InvokeDynamic);
    if (e == nullptr)
        return "no InvokeDynamic constant";
    site.nameAndType = poolEntryOfKind(cf, e->index2, CONSTANT_NameAndType);
    if (site.nameAndType == nullptr)
        return "no name and type";
    if (reserved != 0)
        return "reserved bytes that are not zero";
    const BootstrapMethodsAttribute* table = bootstrapMethods_jasmin(cf);
    if (table == nullptr || e->index1 >= table->bootstrap_methods().size())
        return "no bootstrap method";
    site.bootstrap = &table->bootstrap_methods()[e->index1];
    const ConstantPoolEntry* handle = poolEntryOfKind(cf, site.bootstrap->bootstrap_method_ref, CONSTANT_MethodHandle);
    if (handle == nullptr || handle->reference_kind != 6)
        return "a bootstrap method handle of another kind than REF_invokeStatic";
    site.method = poolEntryOfKind(cf, handle->index1, CONSTANT_Methodref);
    if (site.method == nullptr)
        return "a bootstrap method of an interface";
    site.methodType = poolEntryOfKind(cf, site.method->index2, CONSTANT_NameAndType);
    if (site.methodType == nullptr || !poolString(cf, site.methodType->index2).ends_with(CALL_SITE_RESULT))
        return "a bootstrap method that does not return java/lang/invoke/CallSite";
    for (u2 arg : site.bootstrap->bootstrap_arguments()) {
        switch (poolTag(cf, arg)) {
        case CONSTANT_Integer:
        case CONSTANT_Long:
        case CONSTANT_Float:
        case CONSTANT_Double:
        case CONSTANT_Class: break;
        case CONSTANT_String:
            if (std::string_view why = stringArgumentProblem(cf, arg); !why.empty())
                return why;
            break;
        case CONSTANT_MethodHandle: return "a MethodHandle argument";
        case CONSTANT_MethodType: return "a MethodType argument";
        case CONSTANT_Dynamic: return "a Dynamic argument";
        default: return "an argument of another kind";
        }
    }
    if (sharesConstantWithOtherArguments(cf, index, site, *table))
        return "the name, type and bootstrap method of a call site with other arguments (the assembler merges them)";
    return "";
}


void showCallSite_jasmin(const ClassFile& cf, const JasminCallSite& site) {
    outText("invokedynamic ");
    showQuoted_jasmin(cf, site.nameAndType->index1);
    outChar(' ');
    showConstantUtf8(cf, site.nameAndType->index2, 0);
    outChar(' ');
    showClassName_jasmin(cf, site.method->index1);
    outChar('/');
    showConstantUtf8(cf, site.methodType->index1, 0);
    showConstantUtf8(cf, site.methodType->index2, 0);
    outChar('(');
    for (std::size_t i = 0; i < site.bootstrap->bootstrap_arguments().size(); ++i) {
        if (i != 0)
            outChar(',');
        showBootstrapArgument(cf, site.bootstrap->bootstrap_arguments()[i]);
    }
    outChar(')');
}

} // namespace tessor
