// A small set of input flags and a 256-bit selection that one group of
// command-line options fills; the reader opener hands it to every reader.
#pragma once

#include <cstdint>

class InputOptionSet {
 public:
  // Leading text of the options of this set.
  static constexpr const char* option_prefix = "-iset";

  // Bits 0 to 7: which words of selection hold a set bit; bits 8 to 15 set
  // by the named options.
  uint32_t flags = 0;
  uint32_t selection[8] = {};

  // Parses the option at argv[position] (one of this set's) and the values
  // that belong to it, empties them and leaves position on the last one;
  // false after a message on standard error.
  bool parse(int argc, char* argv[], int& position);
  static void usage();
};
