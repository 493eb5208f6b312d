// Entry point of the tessor command. SIGPIPE keeps its default action, so a reader that
// goes away (tessor ... | head) ends the run as it ends other tools.
#include "driver/driver.h"

int main(int argc, char** argv) { return tessor::runTessor(argc, argv); }
