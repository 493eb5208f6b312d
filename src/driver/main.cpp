// Entry point of the tessor command, which runs as tessor-javap under a name that ends in
// "javap". SIGPIPE keeps its default action, so a reader that goes away (tessor ... | head)
// ends the run as it ends other tools.
#include "driver/driver.h"
#include "driver/javap_command_line.h"

int main(int argc, char** argv) {
    if (argc > 0 && tessor::runsAsJavap(argv[0]))
        return tessor::runJavap(argc, argv);
    return tessor::runTessor(argc, argv);
}
