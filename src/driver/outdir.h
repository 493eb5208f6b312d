// -d DIR: each class's listing in a file of its own under DIR. The name under DIR comes
// from the source (an archive entry's name, the path below a directory argument) or, for a
// file argument and standard input, from the class's own name. A name is data: it is checked
// before anything is made, and every directory and file is made relative to an open
// descriptor of DIR, one component at a time, without following a symbolic link below DIR.
#pragma once
#include <string>
#include <string_view>

#include "base/out.h"
#include "reader/classfile.h"

namespace tessor {

// The directory of the run's listings; null (the default) writes them to standard output.
void setOutputDirectory(const char* dir);
bool writingFiles();

// What the sources say about the input they hand to the listing step next: its name below
// DIR, or none (a file argument, standard input), in which case the class's own name is used.
void nameFromSource(std::string_view name);
void nameFromClass();

// The checked name under DIR of the class cf that was just read: true and the name (with
// ".class" replaced by ".j" or ".txt"), or false after a status line saying why it was
// refused (the class counts as failed).
bool outputNameOf(const ClassFile& cf, std::string* name);

// Opens a temporary file for DIR/name in its directory (made as needed) and returns the
// writer of the listing into it, which writes it out as it is made (into nothing when the
// file could not be made).
Writer& beginListingFile(const std::string& name);
// Ends the listing file begun last: written out and renamed into place, or, when it could
// not be made or written, the line `Error: Can't write file "PATH" (REASON)`, which ends the
// run as a failure of standard output does.
void endListingFile();

// True when name (the part below DIR, without ".class") can be made below DIR: each
// component non-empty, not "." or "..", without a NUL, and at most 255 bytes once the
// suffix is added to the last one.
bool safeOutputName(std::string_view stem, std::string_view suffix);
// True when s is well-formed UTF-8 (no overlong forms, no surrogates).
bool wellFormedUtf8(std::string_view s);

} // namespace tessor
