// Resolving a pool index to the values it stands for.
#include "view/constant.h"

namespace tessor {

std::string_view poolBytes(const ClassFile& cf, u2 index) {
    const ConstantPoolEntry* e = poolEntry(cf, index);
    if (e == nullptr || (e->tag != CONSTANT_Utf8 && e->tag != CONSTANT_Unicode))
        return {};
    return {reinterpret_cast<const char*>(e->bytes), e->length};
}

namespace {

void className(const ClassFile& cf, u2 index, ConstantView& v) {
    if (const ConstantPoolEntry* c = poolEntryOfKind(cf, index, CONSTANT_Class)) {
        v.owner = poolBytes(cf, c->index1);
        v.ownerIndex = c->index1;
    }
}

void nameAndType(const ClassFile& cf, u2 nameIndex, u2 descriptorIndex, ConstantView& v) {
    v.name = poolBytes(cf, nameIndex);
    v.nameIndex = nameIndex;
    v.descriptor = poolBytes(cf, descriptorIndex);
    v.descriptorIndex = descriptorIndex;
}

void nameAndTypeAt(const ClassFile& cf, u2 index, ConstantView& v) {
    if (const ConstantPoolEntry* nt = poolEntryOfKind(cf, index, CONSTANT_NameAndType))
        nameAndType(cf, nt->index1, nt->index2, v);
}

} // namespace

ConstantView resolveConstant(const ClassFile& cf, u2 index) {
    ConstantView v;
    const ConstantPoolEntry* e = poolEntry(cf, index);
    if (e == nullptr)
        return v;
    v.tag = e->tag;
    switch (e->tag) {
    case CONSTANT_Empty: break;
    case CONSTANT_Utf8:
    case CONSTANT_Unicode:
        v.text = poolBytes(cf, index);
        v.textIndex = index;
        break;
    case CONSTANT_Integer:
    case CONSTANT_Float:
    case CONSTANT_Long:
    case CONSTANT_Double: v.value = e->value; break;
    case CONSTANT_Class:
    case CONSTANT_String:
    case CONSTANT_MethodType:
    case CONSTANT_Module:
    case CONSTANT_Package:
        v.text = poolBytes(cf, e->index1);
        v.textIndex = e->index1;
        break;
    case CONSTANT_Fieldref:
    case CONSTANT_Methodref:
    case CONSTANT_InterfaceMethodref:
        className(cf, e->index1, v);
        nameAndTypeAt(cf, e->index2, v);
        break;
    case CONSTANT_NameAndType: nameAndType(cf, e->index1, e->index2, v); break;
    case CONSTANT_MethodHandle:
        v.reference_kind = e->reference_kind;
        if (const ConstantPoolEntry* m = poolMemberRef(cf, e->index1)) {
            v.member = m->tag;
            className(cf, m->index1, v);
            nameAndTypeAt(cf, m->index2, v);
        }
        break;
    case CONSTANT_Dynamic:
    case CONSTANT_InvokeDynamic:
        v.bootstrap = e->index1;
        nameAndTypeAt(cf, e->index2, v);
        break;
    }
    return v;
}

std::string_view poolTagName(PoolTag tag) {
    switch (tag) {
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
    return {};
}

} // namespace tessor
