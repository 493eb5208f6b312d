// The class path and the default JDK, read as the java launcher reads them, and what one
// element of the class path gives for a class, as the JVM's class loader reads it.
#include "driver/classpath.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <dirent.h>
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

bool prohibitedPackage(std::string_view classFile) { return classFile.rfind("java/", 0) == 0; }

namespace {

// A name the launcher takes for a jar in a "DIR/*" element: ".jar" or ".JAR" at its end, and no
// ":" that would split it.
bool isJarName(std::string_view name) {
    if (name.size() < 4 || name[name.size() - 4] != '.' || name.find(':') != std::string_view::npos)
        return false;
    const std::string_view suffix = name.substr(name.size() - 3);
    return suffix == "jar" || suffix == "JAR";
}

// The jars that "*" or "DIR/*" stands for, in the order the directory gives them; the element
// itself when there is none.
void expandWildcard(std::string_view element, std::vector<std::string>* elements) {
    const std::string dir(element.substr(0, element.size() - 1)); // "" or "DIR/"
    const std::size_t before = elements->size();
    if (DIR* d = ::opendir(dir.empty() ? "." : dir.c_str())) {
        while (const dirent* e = ::readdir(d))
            if (isJarName(e->d_name))
                elements->push_back(dir + e->d_name);
        ::closedir(d);
    }
    if (elements->size() == before)
        elements->emplace_back(element);
}

} // namespace

std::vector<std::string> classPath() {
    const char* env = std::getenv("CLASSPATH");
    return classPathOf(env != nullptr ? env : ".");
}

std::vector<std::string> classPathOf(std::string_view all) {
    std::vector<std::string> elements;
    std::size_t from = 0;
    for (;;) {
        const std::size_t colon = all.find(':', from);
        const std::string_view e = all.substr(from, colon == std::string_view::npos ? colon : colon - from);
        if (e.empty())
            elements.emplace_back(".");
        else if (e == "*" || (e.size() >= 2 && e.substr(e.size() - 2) == "/*"))
            expandWildcard(e, &elements);
        else
            elements.emplace_back(e);
        if (colon == std::string_view::npos)
            return elements;
        from = colon + 1;
    }
}

std::string pathInDirectory(std::string_view element, std::string_view file) {
    while (element.size() > 1 && element.back() == '/')
        element.remove_suffix(1);
    std::string path(element);
    if (path.empty() || path.back() != '/')
        path += '/';
    return path.append(file);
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

// --- manifests ---

namespace {

// The lines of a manifest as the JDK's reader takes them: each read into a buffer of 512 bytes
// from a stream that fills 8,192 bytes at a time. A line ends after LF, after CR LF, or after a
// CR alone; a CR at the end of a fill is joined by the LF that begins the next. A line of 512
// bytes without its end is given as it is (the reader then refuses it), and a last line
// without its end is never given.
class ManifestLines {
public:
    explicit ManifestLines(std::string_view m) : m_(m) {}

    // The next line, with its end, into line; false at the end.
    bool next(std::string* line) {
        constexpr std::size_t BUFFER = 512, FILL = 8192;
        line->clear();
        while (line->size() < BUFFER) {
            if (pos_ >= m_.size())
                return false;
            const std::size_t filled = std::min(m_.size(), (pos_ / FILL + 1) * FILL);
            const std::size_t stop = pos_ + std::min(BUFFER - line->size(), filled - pos_);
            std::size_t at = pos_;
            char c = 0;
            while (at < stop && (c = m_[at++]) != '\n' && c != '\r') {
            }
            if (c == '\r' && at < stop && m_[at] == '\n')
                ++at;
            line->append(m_.substr(pos_, at - pos_));
            pos_ = at;
            if (line->back() == '\n')
                break;
            if (line->back() == '\r') {
                if (pos_ == filled && pos_ < m_.size() && m_[pos_] == '\n') {
                    if (line->size() < BUFFER)
                        line->push_back('\n');
                    else
                        line->back() = '\n';
                    ++pos_;
                }
                break;
            }
        }
        return true;
    }
    // The next byte, or -1 at the end.
    int peek() const { return pos_ < m_.size() ? static_cast<unsigned char>(m_[pos_]) : -1; }

private:
    std::string_view m_;
    std::size_t pos_ = 0;
};

// The length of a line without its end; npos when it has none (512 bytes without one).
std::size_t contentLength(const std::string& line) {
    if (line.back() != '\n' && line.back() != '\r')
        return std::string::npos;
    std::size_t n = line.size() - 1;
    if (n > 0 && line[n - 1] == '\r')
        --n;
    return n;
}

// A header's name as the reader takes it: 1 to 70 ASCII letters, digits, '-' and '_'.
bool validHeaderName(std::string_view name) {
    if (name.empty() || name.size() > 70)
        return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
            return false;
    return true;
}

// The headers of one section, up to its empty line or the end: false where the reader refuses
// them. The value of the last Multi-Release header goes to *multiRelease when it is given.
bool readHeaders(ManifestLines& in, std::string* multiRelease) {
    std::string line, name, value, continued;
    bool named = false;
    while (in.next(&line)) {
        const std::size_t n = contentLength(line);
        if (n == std::string::npos)
            return false; // a line too long
        if (n == 0)
            break;
        if (line[0] == ' ') {
            if (!named)
                return false; // a continuation line with nothing to continue
            continued.append(line, 1, n - 1);
            if (in.peek() == ' ')
                continue;
            value.swap(continued);
            continued.clear();
        } else {
            // The name ends at the first ':', which ": " follows (line[n] is the line's end).
            std::size_t i = 0;
            while (line[i++] != ':')
                if (i >= n)
                    return false;
            if (line[i++] != ' ')
                return false;
            name.assign(line, 0, i - 2);
            named = true;
            if (in.peek() == ' ') {
                continued.assign(line, i, n - i);
                continue;
            }
            value.assign(line, i, n - i);
        }
        if (!validHeaderName(name))
            return false;
        if (multiRelease != nullptr && equalsIgnoringCase(name, "Multi-Release"))
            *multiRelease = value;
    }
    return true;
}

// The sections after the main one, each "Name: NAME" (the name may be continued) and its
// headers, empty lines between them: false where the reader refuses them.
bool readSections(ManifestLines& in) {
    std::string line;
    bool skipEmpty = true, named = false;
    while (in.next(&line)) {
        const std::size_t n = contentLength(line);
        if (n == std::string::npos)
            return false;
        if (n == 0 && skipEmpty)
            continue;
        skipEmpty = false;
        if (!named) {
            if (n < 6 || !equalsIgnoringCase(std::string_view(line).substr(0, 4), "name") || line[4] != ':' ||
                line[5] != ' ')
                return false;
            named = true;
        }
        if (in.peek() == ' ')
            continue; // the name goes on in the next line
        if (!readHeaders(in, nullptr))
            return false;
        named = false;
        skipEmpty = true;
    }
    return true;
}

bool containsIgnoringCase(std::string_view text, std::string_view what) {
    for (std::size_t i = 0; i + what.size() <= text.size(); ++i)
        if (equalsIgnoringCase(text.substr(i, what.size()), what))
            return true;
    return false;
}

// The last entry (in the archive's own order) whose name is META-INF/MANIFEST.MF in any case,
// as the zip reader of a jar finds the manifest; count() when there is none.
std::size_t manifestOf(const archive::Archive& a) {
    std::size_t found = a.count();
    for (std::size_t k = 0; k < a.count(); ++k)
        if (equalsIgnoringCase(a.entry(k).name, "META-INF/MANIFEST.MF") &&
            (found == a.count() || a.storedOrder(k) > a.storedOrder(found)))
            found = k;
    return found;
}

} // namespace

ManifestReading readManifest(std::string_view manifest) {
    ManifestReading r;
    r.mentionsMultiRelease = containsIgnoringCase(manifest, "multi-release: true");
    r.mentionsClassPath = containsIgnoringCase(manifest, "class-path: ");
    ManifestLines in(manifest);
    std::string multiRelease;
    r.mainSectionValid = readHeaders(in, &multiRelease);
    r.valid = r.mainSectionValid && readSections(in);
    // The reader looks at the main section for the attribute only where the text is there.
    r.multiRelease = r.mentionsMultiRelease && r.mainSectionValid && equalsIgnoringCase(multiRelease, "true");
    return r;
}

// --- one element of the class path ---

ElementLookup lookUpInDirectory(std::string_view element, std::string_view file) {
    ElementLookup r;
    struct stat st;
    if (::stat(pathInDirectory(element, file).c_str(), &st) == 0)
        r.result = S_ISREG(st.st_mode) ? ElementLookup::Result::Found : ElementLookup::Result::Ends;
    return r;
}

JarManifest readJarManifest(archive::Archive& a) {
    JarManifest j;
    j.entry = manifestOf(a);
    if (j.entry >= a.count())
        return j;
    const std::uint8_t* bytes = nullptr;
    std::size_t n = 0;
    archive::Warnings ignored = 0;
    if (!a.read(j.entry, &bytes, &n, &ignored).ok()) {
        j.unreadable = true; // the class loader cannot open the jar
        return j;
    }
    j.reading = readManifest({reinterpret_cast<const char*>(bytes), n});
    return j;
}

ElementLookup lookUpInJar(archive::Archive& a, std::string_view file, int release) {
    return lookUpInJar(a, file, release, readJarManifest(a));
}

ElementLookup lookUpInJar(archive::Archive& a, std::string_view file, int release, const JarManifest& jar) {
    ElementLookup r;
    const ManifestReading& manifest = jar.reading;
    const std::size_t m = jar.entry;
    // The class loader reads the main section for Multi-Release, the whole for Class-Path,
    // as it opens the jar: where that fails, it passes the jar over.
    if (jar.unreadable || (manifest.mentionsMultiRelease && !manifest.mainSectionValid) ||
        (manifest.mentionsClassPath && !manifest.valid)) {
        r.invalidManifest = true;
        return r;
    }
    std::size_t k = a.count();
    for (int v = release; manifest.multiRelease && v >= 8 && k == a.count(); --v)
        k = a.find("META-INF/versions/" + std::to_string(v) + "/" + std::string(file));
    if (k == a.count())
        k = a.find(file);
    r.result = ElementLookup::Result::Found;
    if (k == a.count()) {
        k = archive::entryNamed(a, std::string(file) + "/");
        r.result = ElementLookup::Result::FoundEmpty;
    }
    if (k == a.count()) {
        r.result = ElementLookup::Result::NotHere;
        return r;
    }
    r.entry = k;
    // A class of a named package is defined with its package, which the whole manifest describes.
    if (m < a.count() && !manifest.valid && !packageOf(file).empty()) {
        r.invalidManifest = true;
        r.result = ElementLookup::Result::Ends;
    }
    return r;
}

} // namespace tessor
