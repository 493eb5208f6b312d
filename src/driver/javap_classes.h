// Where tessor-javap finds a class named on its command line, as javap finds it: a class
// file by its name, a jar: or jrt: URL, or a class name looked up in the system modules (of
// --system, else the default JDK) and then on the class path.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tessor {

struct JavapLookup {
    std::vector<std::string> classPath; // the elements in order, wildcards expanded
    std::string systemHome;             // the JDK whose lib/modules holds the system classes
    std::string module;                 // --module: look only in this system module
    int release = 0;                    // --multi-release: versioned entries up to this, 0 for none
};

// A class's bytes and where they came from.
struct FoundClass {
    std::vector<std::uint8_t> bytes;
    std::string name;             // as -sysinfo names it
    std::int64_t modified = 0;    // seconds since the epoch
};

enum class Found { Yes, No, Unreadable };

// The class path of -cp's text, or of CLASSPATH when text is null: ':' between elements, an
// empty one the current directory, "DIR/*" the jar files in DIR.
std::vector<std::string> javapClassPath(const char* text);

// Finds arg; on Yes fills *found.
Found findJavapClass(const JavapLookup& lookup, const std::string& arg, FoundClass* found);

// When arg is a jar, zip or jmod archive, a runtime image or a directory: hands each class
// in it to each, in the order tessor -m lists them, named as javap names that class when
// given its jar: or jrt: URL (a file below a directory by its path), and returns true.
// Unreadable is handed on for a class whose bytes cannot be had.
bool forEachClassIn(const std::string& arg, const std::function<void(Found, FoundClass&)>& each);

// True when the system modules of home hold a module of that name.
bool systemHasModule(const std::string& home, const std::string& module);

} // namespace tessor
