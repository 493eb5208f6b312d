// The class path and the default JDK, read as the java launcher reads them.
#include "driver/classpath.h"

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace tessor {

namespace {

bool identifierStart(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$' || c >= 0x80;
}
bool identifierPart(unsigned char c) { return identifierStart(c) || (c >= '0' && c <= '9'); }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

bool executableFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

} // namespace

bool isClassName(std::string_view arg) {
    if (arg.empty() || (arg.size() >= 6 && arg.substr(arg.size() - 6) == ".class"))
        return false;
    const char separator = arg.find('/') != std::string_view::npos ? '/' : '.';
    bool start = true;
    for (char ch : arg) {
        const auto c = static_cast<unsigned char>(ch);
        if (ch == separator) {
            if (start)
                return false; // an empty identifier
            start = true;
            continue;
        }
        if (!(start ? identifierStart(c) : identifierPart(c)))
            return false;
        start = false;
    }
    return !start;
}

std::string classFileName(std::string_view className) {
    std::string name(className);
    for (char& c : name)
        if (c == '.')
            c = '/';
    return name + ".class";
}

std::string_view packageOf(std::string_view classFile) {
    const std::size_t slash = classFile.rfind('/');
    return slash == std::string_view::npos ? std::string_view{} : classFile.substr(0, slash);
}

std::vector<std::string> classPath() {
    const char* env = std::getenv("CLASSPATH");
    std::vector<std::string> elements;
    const std::string_view all = env != nullptr ? env : ".";
    std::size_t from = 0;
    for (;;) {
        const std::size_t colon = all.find(':', from);
        const std::string_view e = all.substr(from, colon == std::string_view::npos ? colon : colon - from);
        elements.emplace_back(e.empty() ? "." : std::string(e));
        if (colon == std::string_view::npos)
            return elements;
        from = colon + 1;
    }
}

std::string defaultJdkHome() {
    if (const char* home = std::getenv("JAVA_HOME"); home != nullptr && *home != '\0')
        return home;
    const char* path = std::getenv("PATH");
    if (path == nullptr)
        return {};
    const std::string_view dirs = path;
    std::size_t from = 0;
    for (;;) {
        const std::size_t colon = dirs.find(':', from);
        const std::string_view dir = dirs.substr(from, colon == std::string_view::npos ? colon : colon - from);
        std::string java(dir.empty() ? std::string_view(".") : dir);
        java.append("/java");
        if (executableFile(java)) {
            char real[PATH_MAX];
            if (::realpath(java.c_str(), real) == nullptr)
                return {};
            std::string home = real; // .../bin/java
            for (int up = 0; up < 2; ++up) {
                const std::size_t slash = home.rfind('/');
                if (slash == std::string::npos)
                    return {};
                home.resize(slash);
            }
            return home.empty() ? "/" : home;
        }
        if (colon == std::string_view::npos)
            return {};
        from = colon + 1;
    }
}

int featureRelease(const std::string& home) {
    std::ifstream release(home + "/release");
    std::string line;
    while (std::getline(release, line)) {
        if (line.rfind("JAVA_VERSION=", 0) != 0)
            continue;
        std::size_t i = line.find_first_of("0123456789");
        int feature = 0;
        while (i < line.size() && line[i] >= '0' && line[i] <= '9' && feature < 10000)
            feature = feature * 10 + (line[i++] - '0');
        return feature;
    }
    return 0;
}

bool isMultiRelease(std::string_view manifest) {
    // As java.util.jar.JarFile decides it: the text "multi-release: true" somewhere (in any
    // case), and then the main section's attribute, read as its lines of "Name: value" (a
    // line beginning with a blank continues the value before), says "true" in any case.
    bool mentioned = false;
    for (std::size_t i = 0; i + 19 <= manifest.size() && !mentioned; ++i)
        mentioned = equalsIgnoringCase(manifest.substr(i, 19), "multi-release: true");
    if (!mentioned)
        return false;
    std::string value;
    bool inAttribute = false, multiRelease = false;
    std::size_t from = 0;
    while (from < manifest.size()) {
        std::size_t end = manifest.find_first_of("\r\n", from);
        if (end == std::string_view::npos)
            end = manifest.size();
        const std::string_view line = manifest.substr(from, end - from);
        from = end + (manifest.compare(end, 2, "\r\n") == 0 ? 2 : 1);
        if (line.empty())
            break; // the main section ends at its first empty line
        if (line[0] == ' ') {
            if (inAttribute)
                value += line.substr(1);
            continue;
        }
        const std::size_t colon = line.find(": ");
        if (colon == std::string_view::npos)
            return false; // the reader refuses the manifest
        if (inAttribute)
            multiRelease = equalsIgnoringCase(value, "true");
        inAttribute = equalsIgnoringCase(line.substr(0, colon), "Multi-Release");
        value.assign(line.substr(colon + 2));
    }
    return inAttribute ? equalsIgnoringCase(value, "true") : multiRelease;
}

} // namespace tessor
