// harbeck: compares two files byte by byte and reports how many bytes differ.
#pragma once

namespace harbeck {

// Runs the whole program on its command line and returns the exit code:
// 0 when the comparison completed without a difference, 1 otherwise.
int run(int argc, char** argv);

}  // namespace harbeck
