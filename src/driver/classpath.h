// Where a class named on the command line is looked for, as the JVM's class loaders look for
// it: a class of a package that a module of the default JDK's image holds comes from that
// module only; every other class from the class path ($CLASSPATH, read as the java launcher
// reads it). These functions read names, the environment, directories and the archives given
// to them; sources.cpp lists what they find.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive.h"

namespace tessor {

// True when arg is a class name, dotted ("java.util.Map$Entry") or with slashes
// ("java/lang/String"): identifiers joined by one kind of separator. A name that ends in
// ".class" is a file's name, never a class's.
bool isClassName(std::string_view arg);
// The name of the class's file inside a class-path element: "java/util/Map$Entry.class".
std::string classFileName(std::string_view className);
// The package of a class file's name ("java/util" of "java/util/Map$Entry.class"), empty for
// the unnamed package.
std::string_view packageOf(std::string_view classFile);

// True when a class file of that name ("java/x/A.class") is of the package java or one below
// it, which no class loader but the JDK's own may define: the system class loader refuses a
// class of the class path so named ("Prohibited package name"), whatever its bytes.
bool prohibitedPackage(std::string_view classFile);

// The elements of $CLASSPATH in order, as the launcher makes them: ":" between them, an empty
// one (or an empty or unset CLASSPATH) the current directory "."; an element "*" or "DIR/*"
// stands for the files of DIR whose names end in ".jar" or ".JAR", in the order the directory
// gives them (it stays as it is when there is none).
std::vector<std::string> classPath();
// The same for a class path given as text (-cp).
std::vector<std::string> classPathOf(std::string_view text);
// The path of file ("p/A.class") inside the directory element: "DIR/p/A.class", without "//"
// however many slashes end DIR.
std::string pathInDirectory(std::string_view element, std::string_view file);

// The default JDK's home: $JAVA_HOME when set and not empty, else the folder above the bin/ of
// the `java` found on PATH (with its symbolic links followed); empty when there is none.
std::string defaultJdkHome();
// The feature release of the JDK at home ("25" of JAVA_VERSION="25.0.3" in its release file),
// or 0 when it does not say.
int featureRelease(const std::string& home);

// A jar's manifest as java.util.jar.JarFile reads it: lines of at most 511 bytes before their
// end (LF, CR LF or CR; a last line without one is dropped), "Name: value" headers whose names
// are 1 to 70 letters, digits, '-' and '_', continuation lines that begin with a space, the main
// section up to the first empty line, then sections that each begin with "Name: ".
struct ManifestReading {
    bool mentionsMultiRelease = false; // "multi-release: true" somewhere, in any case
    bool mentionsClassPath = false;    // "class-path: " somewhere, in any case
    bool mainSectionValid = false;     // the main section reads
    bool valid = false;                // the whole manifest reads
    bool multiRelease = false;         // the main section's Multi-Release is "true" (in any case)
};
ManifestReading readManifest(std::string_view manifest);

// What one class-path element gives for a class file's name.
struct ElementLookup {
    enum class Result {
        NotHere,    // the search goes on with the next element
        Found,      // entry (in a jar), or the file pathInDirectory names (a directory)
        FoundEmpty, // a jar's empty directory entry of the name: the JVM reads it as no bytes
        Ends,       // the JVM's search ends here, the class not found
    };
    Result result = Result::NotHere;
    std::size_t entry = 0;
    bool invalidManifest = false; // the jar's manifest does not read: say so
};

// A directory element: the name as a regular file is found; as anything else that exists (a
// directory "p/A.class/" first of all) it ends the search.
ElementLookup lookUpInDirectory(std::string_view element, std::string_view file);
// An open jar or zip (a jmod file too, whose classes then stand below classes/ and are not
// found): the entry of that name, in a multi-release jar the one of the highest version from
// release down to 8. A manifest that does not read passes the jar over where the JVM opens it
// with the manifest's help (it mentions "multi-release: true" or "class-path: "), and else ends
// the search for a class of a named package.
ElementLookup lookUpInJar(archive::Archive& a, std::string_view file, int release);
// A jar's manifest as its lookups read it: its entry (count() when there is none), whether it
// could not be read, and what it says.
struct JarManifest {
    std::size_t entry = 0;
    bool unreadable = false;
    ManifestReading reading;
};
JarManifest readJarManifest(archive::Archive& a);
// The same lookup with the jar's manifest read once before, for many lookups in one jar.
ElementLookup lookUpInJar(archive::Archive& a, std::string_view file, int release, const JarManifest& manifest);

} // namespace tessor
