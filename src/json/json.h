// JSON lines: one class as one JSON object on one line, every byte of it recoverable.
#pragma once
#include <span>
#include <string_view>

#include "base/out.h"
#include "base/status.h"
#include "reader/classfile.h"
#include "view/context.h"

namespace tessor {

// The version of the object's form that tessor-class.schema.json describes; a change that
// drops or renames a key, or changes what one means, raises it.
constexpr int JSON_SCHEMA_VERSION = 2;

// Writes the object of the context's class, read from bytes, named by the context's source, to
// its writer (the driver ends its line, as it ends every listing). The class must have been read
// whole by the reader (its head and pool kept at least).
StatusCode showClassFile_json(const PrinterContext& cx, std::span<const u1> bytes);

} // namespace tessor
