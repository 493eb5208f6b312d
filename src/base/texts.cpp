// The fixed texts, character for character.
#include "base/texts.h"

namespace tessor {

void print_usage(Writer& stream) {
    text(stream, "Usage: Tessor [-fhmv] [-d <dir>] [[-n <info>]...] [-o <format>] [-]|[classfile ...]\n"
                 "  Output is to stdout.\n"
                 "  Tessor -h for more detailed help.\n");
}

void print_help(Writer& stream) {
    print_info(stream);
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

void print_info(Writer& stream) {
    text(stream, "------- TESSOR (Tue 12-11-1996) --------\n"
                 "     Written by the Tessor developers\n"
                 "      e-mail: tessor@example.org\n"
                 "----------------------------------------\n");
}

void print_info_jasmin(Writer& stream) {
    text(stream, ";\n"
                 "; Output created by Tessor (mailto:tessor@example.org)\n"
                 ";\n");
}

} // namespace tessor
