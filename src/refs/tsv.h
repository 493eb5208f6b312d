// The fields of a row of references: texts of the pool decoded from modified UTF-8 to UTF-8,
// with a tab, line feed, carriage return or backslash inside a field written as \t, \n, \r,
// \\, so that every row reads back as its nine fields.
#pragma once
#include <string>
#include <string_view>

#include "base/out.h"

namespace tessor {

// The stored text s as one field, written to w.
void tsvField(Writer& w, std::string_view s);
// The same, appended to a string (the parts of a row that every row of a class repeats).
void tsvField(std::string& into, std::string_view s);
// A name of the file system or of an archive (UTF-8, not the pool's form) as one field: its
// characters as they stand, escaped as above; a byte that is no UTF-8 becomes U+FFFD.
void tsvName(std::string& into, std::string_view s);

} // namespace tessor
