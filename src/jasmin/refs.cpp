// The assembler listing's printers of class names and member references.
#include "jasmin/refs.h"

#include "base/out.h"
#include "render/shconst.h"

namespace tessor {

void showClassName_jasmin(const ClassFile& cf, u2 index) {
    if (const ConstantPoolEntry* e = poolEntryOfKind(cf, index, CONSTANT_Class))
        showConstantUtf8(cf, e->index1, 0);
}

void showMemberRef_jasmin(const ClassFile& cf, u2 index, bool field) {
    const ConstantPoolEntry* ref = poolMemberRef(cf, index);
    const ConstantPoolEntry* nt = ref != nullptr ? poolEntryOfKind(cf, ref->index2, CONSTANT_NameAndType) : nullptr;
    outChar(' ');
    if (ref != nullptr)
        showClassName_jasmin(cf, ref->index1);
    outChar('/');
    if (nt != nullptr)
        showConstantUtf8(cf, nt->index1, 0);
    if (field)
        outChar(' ');
    if (nt != nullptr)
        showConstantUtf8(cf, nt->index2, 0);
}

} // namespace tessor
