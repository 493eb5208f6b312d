// The fixed texts, character for character.
#include "base/texts.h"

namespace tessor {

// The caller picks the stream, so the same text can go to standard output, standard error or a
// capture string. Nothing is flushed here: on a buffered writer the bytes wait until a later
// flush, while standard error sends them on at once.
void print_usage(Writer& stream) {
    // Adjacent literals join into one string at compile time, so the whole message is a single
    // call to text(). That call takes a string_view whose length ends at the first NUL, so a NUL
    // inside the literal would cut the message short. Nothing is formatted: a percent sign would
    // come out as it stands.
    text(stream, "Usage: Tessor [-fhmv] [-d <dir>] [[-n <info>]...] [-o <format>] [-]|[classfile ...]\n"
                 "  Output is to stdout.\n"
                 "  Tessor -h for more detailed help.\n");
}

void print_help(Writer& stream) {
    // The banner has to come first and ends with its own newline, so the usage line below starts
    // in column one.
    print_info(stream);
    // This list leaves out what print_help_modern adds, such as "-n pool" and the json and refs
    // formats. An option common to both modes has its wording in both functions, so a change to
    // one usually needs the other.
    text(stream, "Usage: Tessor [options] ClassFile[.class] ...\n"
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
                 "            Tessor -f -- -MyClassWithDashInFront\n");
}

// Unlike print_help, this one writes no banner before the usage line.
void print_help_modern(Writer& stream) {
    // At well over 512 bytes, this text is longer than standard error's buffer. There writeSlow
    // would fill and flush the buffer several times, whereas standard output's 131072 bytes can
    // take it in one copy.
    text(stream, "Usage: tessor -m [options] [--] INPUT ...\n"
              "  Lists class files of every version: a class file, a directory, a jar, zip or\n"
              "  jmod archive, the JDK's runtime image (lib/modules), an entry ARCHIVE!/NAME or\n"
              "  a prefix ARCHIVE!/DIR/, a resource of the JDK's image as jrt:/MODULE/PATH, or a\n"
              "  class by its name (java.lang.String, java/util/Map$Entry): a package of the\n"
              "  JVM's boot layer from the image of $JAVA_HOME (else of the java on PATH),\n"
              "  any other from $CLASSPATH. An archive inside an archive is listed as one.\n"
              "  '-' as the first input reads standard input (a class file or an archive).\n"
              "        -m              Modern mode: later class files, jar and\n"
              "                        jmod archives, directories, exact numbers\n"
              "        -d <dir>        Write each listing to a file under <dir>\n"
              "        -f              Fields only, don't display method bodies\n"
              "        --files0-from=F Also the inputs named in F, each ended by a NUL byte\n"
              "                        (F '-': standard input)\n"
              "        -h, --help      This help screen\n"
              "        --version       The version of tessor\n"
              "        -n <info>       Leave out, where <info> can be one of:\n"
              "                            * lvt - local variable table\n"
              "                            * lnt - line number table\n"
              "                            * pool - constant-pool indices (#12), for diffs\n"
              "        -o <format>     Output in a specific format,\n"
              "                        where <format> can be one of:\n"
              "                            * default (automatic if '-o' is not specified)\n"
              "                            * jasmin - a listing that reassembles\n"
              "                            * json - one JSON object per class (JSON Lines)\n"
              "                            * refs - every reference, one tab-separated row each\n"
              "        -v              Verbose\n"
              "        --              End of options\n"
              "  Exit status: 0 when everything was listed, 1 after a usage error, 2 when an\n"
              "  input could not be read or listed.\n"
              "  Under the name tessor-javap (installed beside tessor) it takes javap's\n"
              "  command line and writes javap's output: tessor-javap -c -p java.util.HashMap\n"
              "Examples:   tessor -m java.lang.String\n"
              "            tessor -m -n pool app.jar > app.txt\n"
              "            tessor -m -o json -d out app.jar\n"
              "            tessor -m -o refs app.war > refs.tsv\n"
              "            tessor -m jrt:/java.base/java/util/\n");
}

void print_version(Writer& stream) {
#ifndef TESSOR_VERSION
// A build that defines the macro itself overrides this fallback. The value must be a quoted string
// literal, because it is pasted between two others below; a bare number would not compile.
#define TESSOR_VERSION "0"
#endif
    // The three literals become one at compile time: with the fallback "0" the line is "tessor 0".
    text(stream, "tessor " TESSOR_VERSION "\n");
}

// Also called by print_help as the head of its screen, so an edit here changes that output too.
void print_info(Writer& stream) {
    text(stream, "------- TESSOR (Tue 12-11-1996) --------\n"
                 "     Written by the Tessor developers\n"
                 "      e-mail: tessor@example.org\n"
                 "----------------------------------------\n");
}

// Each line begins with a semicolon, which starts a comment in Jasmin source, so the header can
// stand in a listing that is to be assembled again. A line added without one would be read as
// code.
void print_info_jasmin(Writer& stream) {
    text(stream, ";\n"
                 "; Output created by Tessor (mailto:tessor@example.org)\n"
                 ";\n");
}

} // namespace tessor
