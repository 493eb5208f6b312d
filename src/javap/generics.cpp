// javap -v's type parameters: each parameter with its class bound and interface bounds.
#include "javap/generics.h"

#include "render/signatures.h"

namespace tessor::javap {

namespace {

// The end of the reference type signature at text[at] ("Ljava/util/List<TT;>;", "TT;",
// "[I"), or npos when it does not end.
std::size_t typeEnd(std::string_view text, std::size_t at) {
    // Array dimensions only prefix the element type, so the end of the element is the end of the
    // whole.
    while (at < text.size() && text[at] == '[')
        ++at;
    if (at >= text.size())
        return std::string_view::npos;
    const char c = text[at];
    if (c != 'L' && c != 'T')
        return at + 1; // a base type (of an array)
    // A semicolon inside type arguments ends only the argument. In "Ljava/util/List<TT;>;" the
    // first one is met at depth 1 and skipped, and the second at depth 0 ends the type.
    std::size_t depth = 0;
    for (std::size_t i = at; i < text.size(); ++i) {
        if (text[i] == '<')
            ++depth;
        else if (text[i] == '>')
            --depth;
        else if (text[i] == ';' && depth == 0)
            return i + 1;
    }
    return std::string_view::npos;
}

} // namespace

// For "<T:Ljava/lang/Object;U::Ljava/util/List;>" the result is "<T extends java.lang.Object, U
// extends java.util.List>". The output string is left untouched on failure.
bool verboseTypeParameters(std::string_view sig, std::string* out) {
    if (sig.empty() || sig[0] != '<')
        return false;
    std::string result = "<";
    std::size_t i = 1;
    bool firstParameter = true;
    while (i < sig.size() && sig[i] != '>') {
        const std::size_t colon = sig.find(':', i);
        // A parameter needs a name of at least one character before its colon.
        if (colon == std::string_view::npos || colon == i)
            return false;
        if (!firstParameter)
            result += ", ";
        firstParameter = false;
        result += sig.substr(i, colon - i);
        i = colon;
        // The first bound written gets " extends ", even if it is an interface, and the ones after
        // it get " & ".
        const char* before = " extends ";
        while (i < sig.size() && sig[i] == ':') {
            ++i;
            if (i < sig.size() && (sig[i] == ':' || sig[i] == '>'))
                continue; // no class bound
            const std::size_t end = typeEnd(sig, i);
            if (end == std::string_view::npos)
                return false;
            std::string bound;
            if (!parseFieldSignature(sig.substr(i, end - i), &bound))
                return false;
            result += before;
            result += bound;
            before = " & ";
            i = end;
        }
    }
    // The text ran out before the closing bracket.
    if (i >= sig.size())
        return false;
    *out = result + ">";
    return true;
}

void toVerboseDeclaration(std::string& declaration, std::string_view plainTypeParameters, std::string_view signature,
                          std::size_t afterName, bool extendsObject) {
    // This will be the position just past the type parameters, where a superclass clause belongs.
    std::size_t end = afterName;
    std::string verbose;
    // The replacement happens only if the declaration really holds the plain text at afterName;
    // otherwise the declaration keeps what it has.
    if (!plainTypeParameters.empty() && verboseTypeParameters(signature, &verbose) &&
        declaration.compare(afterName, plainTypeParameters.size(), plainTypeParameters) == 0) {
        declaration.replace(afterName, plainTypeParameters.size(), verbose);
        end += verbose.size();
    } else {
        end += plainTypeParameters.size();
    }
    // A superclass clause already present is kept. The position must not lie past the end of the
    // declaration, since compare and insert throw then.
    if (extendsObject && declaration.compare(end, 9, " extends ") != 0)
        declaration.insert(end, " extends java.lang.Object");
}

} // namespace tessor::javap
