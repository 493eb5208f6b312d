// The readers and releases that the rows of the attribute table name, declared from the
// table itself. Each reader reads one kind's body into its attribute (kind, name and length
// already read) and stores the record once the structure is complete: after a failure the
// attribute holds no body that the release would not find. inner is the place of the
// attribute lists inside it (a Code's, a Record's components'). The readers of the later
// kinds are given an input that ends at the attribute's length (reclass.cpp).
#pragma once
#include "reader/classfile.h"
#include "reader/getbytes.h"
#include "reader/reclass.h"

namespace tessor {

#define KIND(name, record, place, owners, read, release, ...)                                  \
    StatusCode read(Input& in, ClassFile& cf, Attribute& a, ListPlace inner);                  \
    void release(const ClassFile& cf, const Attribute& a);
TESSOR_ATTRIBUTE_KINDS(KIND)
#undef KIND

} // namespace tessor
