// JSON lines: one class as one JSON object on one line, every byte of it recoverable.
#pragma once
#include <span>
#include <string_view>

#include "base/out.h"
#include "base/status.h"
#include "reader/classfile.h"

namespace tessor {

// The version of the object's form that tessor-class.schema.json describes; a change that
// drops or renames a key, or changes what one means, raises it.
constexpr int JSON_SCHEMA_VERSION = 2;

// Writes the object of the class cf read from bytes, named source, to w (the driver ends its
// line, as it ends every listing). The class must have been read whole by the reader.
StatusCode showClassFile_json(const ClassFile& cf, std::span<const u1> bytes, std::string_view source, Writer& w);

} // namespace tessor
