// The JSON output's handler of every attribute kind, one per type of body in the attribute
// table: a row whose record has no handler here fails the build. Each reads the body from the
// walk (limited to the attribute's length for the later kinds) and writes its decoded object.
#pragma once
#include "json/json_walk.h"
#include "reader/annotation_records.h"
#include "reader/later_records.h"

namespace tessor {

#define KIND(name, record, ...) bool decodeBody_json(JsonWalk& k, u4 length, const record*);
TESSOR_ATTRIBUTE_KINDS(KIND)
#undef KIND

} // namespace tessor
