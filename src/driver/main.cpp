// Entry point of the tessor command.
#include "driver/driver.h"

int main(int argc, char** argv) { return tessor::runTessor(argc, argv); }
