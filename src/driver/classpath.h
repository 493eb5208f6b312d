// Where a class named on the command line is looked for, as the JVM would load it: the class
// path ($CLASSPATH), then the image of the default JDK. These functions only read names and
// the environment; sources.cpp opens what they name.
#pragma once
#include <string>
#include <string_view>
#include <vector>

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

// The elements of $CLASSPATH in order (":" between them; an empty one, or none set, is ".").
std::vector<std::string> classPath();

// The default JDK's home: $JAVA_HOME when set, else the folder above the bin/ of the `java`
// found on PATH (with its symbolic links followed); empty when there is none.
std::string defaultJdkHome();
// The feature release of the JDK at home ("25" of JAVA_VERSION="25.0.3" in its release file),
// or 0 when it does not say.
int featureRelease(const std::string& home);

// True when a jar's manifest says "Multi-Release: true" in its main section.
bool isMultiRelease(std::string_view manifest);

} // namespace tessor
