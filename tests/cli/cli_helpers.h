// Shared pieces of the command-line tests: small class files and the texts they list as.
#pragma once
#include <string>
#include <vector>

#include "support/builder.h"
#include "support/run.h"

namespace cli_tests {

using testing_support::Bytes;
using testing_support::ClassBuilder;
using testing_support::Member;
using testing_support::Out;

// Default listings and the help text both start with this banner. The Jasmin listing has its own
// header instead.
inline const std::string kBanner = "------- TESSOR (Tue 12-11-1996) --------\n"
                                   "     Written by the Tessor developers\n"
                                   "      e-mail: tessor@example.org\n"
                                   "----------------------------------------\n";

inline const std::string kUsage = "Usage: Tessor [-fhmv] [-d <dir>] [[-n <info>]...] [-o <format>] [-]|[classfile ...]\n"
                                  "  Output is to stdout.\n"
                                  "  Tessor -h for more detailed help.\n";

// kBanner has to stay defined above this: both are built at program start in the order of their
// definitions, and this one copies the banner's text.
inline const std::string kHelp = kBanner +
                                 "Usage: Tessor [options] ClassFile[.class] ...\n"
                                 "  If the first classfile is '-' then Tessor will read from stdin.\n"
                                 "        -d <dir>        Write each listing to a file under <dir>\n"
                                 "        -f              Fields only, don't display method bodies\n"
                                 "                            (ignored for jasmin output)\n"
                                 "        -h              This help screen\n"
                                 "        -m              Modern mode: later class files, jar and\n"
                                 "                        jmod archives, directories, exact numbers\n"
                                 "        -n <info>       Don't output debugging info,\n"
                                 "                        where <info> can be one of:\n"
                                 "                            * lvt - local variable table\n"
                                 "                            * lnt - line number table\n"
                                 "        -o <format>     Output in a specific format,\n"
                                 "                        where <format> can be one of:\n"
                                 "                            * jasmin\n"
                                 "                            * default (automatic if '-o' is not specified)\n"
                                 "        -v              Verbose\n"
                                 "        --              End of options\n"
                                 "Examples:   Tessor -f Animator\n"
                                 "            Tessor -o jasmin Animator.class\n"
                                 "            Tessor -vo jasmin -n lvt -n lnt Animator\n"
                                 "            Tessor -f -- -MyClassWithDashInFront\n";

inline const std::string kJasminHeader = ";\n; Output created by Tessor (mailto:tessor@example.org)\n;\n";

// A public class `name` extending java/lang/Object, with the given methods: each "public void
// NAME()" without attributes.
inline ClassBuilder classWithMethods(const std::string& name, const std::vector<std::string>& methods = {}) {
    // The order of the pool entries matters to tests that cut files at fixed offsets. In
    // simpleClass("Hello") the name is the first text: tag at offset 10, length at 11 and 12,
    // characters at 13 to 17. Cuts at 13 and 15 thus end inside a text, and a cut at 18 doesn't.
    ClassBuilder b;
    b.thisClass = b.cls(name);
    b.superClass = b.cls("java/lang/Object");
    // One descriptor entry serves all methods, and it is added even when there are none, so it is
    // always part of the pool.
    unsigned descriptor = b.utf8("()V");
    for (const auto& m : methods) {
        Member member;
        // 0x0001 is the public flag, which the listings show as "public".
        member.flags = 0x0001;
        member.name = b.utf8(m);
        member.descriptor = descriptor;
        b.methods.push_back(member);
    }
    // The builder is returned rather than finished bytes, so callers can still add fields,
    // attributes and constants before build().
    return b;
}

inline Bytes simpleClass(const std::string& name, const std::vector<std::string>& methods = {}) {
    return classWithMethods(name, methods).build();
}

// The default listing of simpleClass(name, methods) (with a SourceFile attribute naming
// sourceFile when that is not empty), up to and including its "}\n" (without the
// line end the run loop adds after it).
inline std::string simpleListing(const std::string& name, const std::vector<std::string>& methods = {},
                                 const std::string& sourceFile = "") {
    // Without a source file the "Compiled from" line stays as an empty line, since its line end is
    // written either way. The superclass appears as plain Object, without its package. Version
    // 45.3 is what the builder writes unless told otherwise.
    std::string s = kBanner + (sourceFile.empty() ? "" : "Compiled from " + sourceFile) + "\n\nMajor version: 45\nMinor version: 3\n\npublic class " + name +
                    " extends Object\n{\n";
    if (!methods.empty()) {
        // A class without methods has nothing between its braces. Otherwise an empty line comes
        // before the first method and after the last, and two empty lines separate methods: for a
        // and b the text is "\nMethod public void a()\n\n\nMethod public void b()\n\n".
        s += "\n";
        for (std::size_t i = 0; i < methods.size(); ++i)
            s += std::string(i == 0 ? "" : "\n\n") + "Method public void " + methods[i] + "()\n";
        s += "\n";
    }
    return s + "}\n";
}

// The Jasmin listing of simpleClass(name, methods), without the run loop's line end.
inline std::string simpleJasmin(const std::string& name, const std::vector<std::string>& methods = {}) {
    // Names stay in their internal form with slashes here, java/lang/Object, unlike in the default
    // listing.
    std::string s = kJasminHeader + "\n;Classfile version:\n;    Major: 45\n;    Minor: 3\n\n\n.class  public " +
                    name + "\n.super  java/lang/Object\n\n\n";
    if (!methods.empty()) {
        // Methods are numbered from 1, and ".end method" carries no line end of its own. The
        // separator "\n\n" therefore leaves one empty line between methods, and the "\n" after the
        // loop ends the last one.
        s += "\n";
        for (std::size_t i = 0; i < methods.size(); ++i)
            s += std::string(i == 0 ? "" : "\n\n") + "; >> METHOD " + std::to_string(i + 1) +
                 " <<\n.method public " + methods[i] + "()V\n.end method";
        s += "\n";
    }
    return s;
}

// What the run loop writes for one successfully listed file: the listing and a line end.
inline std::string listed(const std::string& listing) { return listing + "\n"; }

// Bytes 0..n-1 of a file.
inline Bytes prefix(const Bytes& bytes, std::size_t n) { return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n)); }

} // namespace cli_tests
