// The type parameters of a generic signature as javap -v writes them: every bound named,
// java.lang.Object too ("<T extends java.lang.Object>"), where the declarations of the other
// views leave an Object bound out.
#pragma once
#include <string>
#include <string_view>

namespace tessor::javap {

// The "<...>" that the signature text begins with, in that form; false when the signature
// has no type parameters or they do not parse.
bool verboseTypeParameters(std::string_view signature, std::string* out);

// The declaration line of -v from that of the other views: the type parameters with all their
// bounds, and for a class, " extends java.lang.Object" where its superclass is Object.
// plainTypeParameters are those the declaration holds; name ends where they begin.
void toVerboseDeclaration(std::string& declaration, std::string_view plainTypeParameters, std::string_view signature,
                          std::size_t afterName, bool extendsObject);

} // namespace tessor::javap
