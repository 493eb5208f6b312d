// Resolving a pool index to the values it stands for.
#include "view/constant.h"

namespace tessor {

// Turns a constant's tag into its printable name by one switch over string literals, so the
// returned view stays valid for the whole run and nobody owns it.
std::string_view poolTagName(PoolTag tag) {
    switch (tag) {
    // A view that resolveConstant returns early, for want of an entry, still has this tag and so
    // gets an empty name.
    case CONSTANT_Empty: return {};
    case CONSTANT_Utf8: return "Utf8";
    case CONSTANT_Unicode: return "Unicode";
    case CONSTANT_Integer: return "Integer";
    case CONSTANT_Float: return "Float";
    case CONSTANT_Long: return "Long";
    case CONSTANT_Double: return "Double";
    case CONSTANT_Class: return "Class";
    case CONSTANT_String: return "String";
    case CONSTANT_Fieldref: return "Fieldref";
    case CONSTANT_Methodref: return "Methodref";
    case CONSTANT_InterfaceMethodref: return "InterfaceMethodref";
    case CONSTANT_NameAndType: return "NameAndType";
    case CONSTANT_MethodHandle: return "MethodHandle";
    case CONSTANT_MethodType: return "MethodType";
    case CONSTANT_Dynamic: return "Dynamic";
    case CONSTANT_InvokeDynamic: return "InvokeDynamic";
    case CONSTANT_Module: return "Module";
    case CONSTANT_Package: return "Package";
    }
    // Reached by a tag value that matches no case; flowing off the end without a return would be
    // undefined behaviour.
    return {};
}

} // namespace tessor
