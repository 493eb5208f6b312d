// Reading and releasing the attributes of later class files (OPT_MODERN). The records
// themselves are declared by their groups: reader/later_records.h and
// reader/annotation_records.h.
#pragma once
#include "reader/classfile.h"
#include "reader/getbytes.h"
#include "reader/reclass.h"

namespace tessor {

// Reads the body of the later attribute a (its kind, name and length already read) and
// stores its record in a.body once the structure is complete. inner is the place of the
// attribute lists inside it (a Record's components). After a failure a holds no body.
StatusCode readLaterAttribute(Input& in, ClassFile& cf, Attribute& a, ListPlace inner);
// The annotation kinds among them (RuntimeVisible/Invisible(Parameter/Type)Annotations,
// AnnotationDefault); called by readLaterAttribute.
StatusCode readAnnotationAttribute(Input& in, ClassFile& cf, Attribute& a);

// Releases what the record of a later attribute owns: the attribute lists of a Record's
// components. The record itself goes with the model's storage.
void freeLaterAttribute(const ClassFile& cf, const Attribute& a);

} // namespace tessor
