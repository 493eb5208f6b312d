// Where tessor-javap finds a class named on its command line, as javap finds it: a class
// file by its name, a jar: or jrt: URL, or a class name looked up in the system modules (of
// --system, else the default JDK) and then on the class path, or in one module of the system
// or of the module path.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tessor {

struct JavapLookup {
    std::vector<std::string> classPath; // the elements in order, wildcards expanded
    std::string systemHome;             // the JDK whose lib/modules holds the system classes
    std::string module;                 // --module: look only in this module
    std::vector<std::string> modulePath; // --module-path: folders of modules, modular jars, exploded modules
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
// The elements of --module-path's text: ':' between them, empty ones left out.
std::vector<std::string> javapModulePath(std::string_view text);

// Finds classes as javap finds them, keeping the system image and each jar of the class path
// open from one lookup to the next.
class JavapFinder {
public:
    explicit JavapFinder(JavapLookup lookup);
    ~JavapFinder();
    // Finds arg; on Yes fills *found.
    Found find(const std::string& arg, FoundClass* found);
    // True when the system modules or the module path hold a module of that name.
    bool hasModule(const std::string& module);

private:
    struct Held;
    JavapLookup lookup_;
    std::unique_ptr<Held> held_;
};

// When arg is a jar, zip or jmod archive, a runtime image or a directory: hands each class
// in it to each, in the order tessor -m lists them, named as javap names that class when
// given its jar: or jrt: URL (a file below a directory by its path), and returns true.
// Unreadable is handed on for a class whose bytes cannot be had.
bool forEachClassIn(const std::string& arg, const std::function<void(Found, FoundClass&)>& each);

} // namespace tessor
