#pragma once
// The `sundown` command line: the game in a window, or headless for tests and tools.
int RunSundown(int argc, char** argv);
