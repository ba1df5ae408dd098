/*
 * Hands the command line to RunSundown, whose result is the exit code.
 */
#include "app/Harness.h"

int main(int argc, char** argv) { return RunSundown(argc, argv); }
