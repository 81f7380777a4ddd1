/*
 * Turns one group of command-line options into bits. The parser matches the option text at the
 * given position, reads its values through OptionArguments and stores the result in flags and
 * selection, which carry over from one option to the next. The low bits of flags mark the words of
 * selection in use, so both must change together.
 */
#include "InputOptionSet.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "OptionArguments.h"

namespace {

struct NamedFlag {
  const char* name;
  uint32_t bits;
};

// The values are ORed into flags and may combine bits: 0x900 is 0x800 with 0x100, so -iset_option5
// equals -iset_option4 plus -iset_option1. All stay above bit 7, clear of the word marks.
constexpr NamedFlag named_flags[] = {
    {"-iset_option1", 0x100},  {"-iset_option2", 0x200},  {"-iset_option3", 0x400},
    {"-iset_option4", 0x800},  {"-iset_option5", 0x900},  {"-iset_option6", 0xA00},
    {"-iset_option7", 0x1000}, {"-iset_option8", 0x2000}, {"-iset_option9", 0x4000},
    {"-iset_option10", 0x8000},
};

}  // namespace

bool InputOptionSet::parse(int argc, char* argv[], int& position) {
  OptionArguments args(argc, argv);
  args.start(position);
  const char* option = argv[position];
  if (std::strcmp(option, "-iset_select") == 0 || std::strcmp(option, "-iset_selection") == 0) {
    for (int k = 1;; k++) {
      uint32_t n;
      if (!args.get(k, n) || !args.at_most(n, 255)) return false;
      // Number 37 sets bit 5 of selection[1], and bit 1 of flags then marks that word.
      selection[n / 32] |= 1u << (n % 32);
      flags |= 1u << (n / 32);
      // The list ends at the first argument that does not start with a digit; past the end of argv
      // an empty text ends it.
      const char* next = position + k + 1 < argc ? argv[position + k + 1] : "";
      if (!std::isdigit(static_cast<unsigned char>(next[0]))) break;
    }
  } else if (std::strcmp(option, "-iset_word") == 0) {
    int32_t value;
    if (!args.get(1, value)) return false;
    if (value == 0 || value == -1) return args.fail("'%s' needs a value other than 0 and -1", option);
    // Overwrites the numbers 0 to 31 chosen earlier, where -iset_select adds to them.
    selection[0] = uint32_t(value);
    flags |= 1;
  } else {
    const NamedFlag* named = nullptr;
    for (const NamedFlag& f : named_flags)
      if (std::strcmp(option, f.name) == 0) named = &f;
    if (!named) return args.fail("unknown input option '%s'", option);
    flags |= named->bits;
  }
  int last = position + args.used();
  args.consume();
  position = last;
  return true;
}

void InputOptionSet::usage() {
  std::fprintf(stderr, "Input option set:\n");
  std::fprintf(stderr, "  -iset_select n [n ...]      select the numbers n (0 to 255)\n");
  std::fprintf(stderr, "  -iset_selection n [n ...]   the same\n");
  std::fprintf(stderr, "  -iset_word n                numbers 0 to 31 as the bits of n\n");
  std::fprintf(stderr, "  -iset_option1 ... -iset_option4\n");
  std::fprintf(stderr, "                              set the flags 0x100, 0x200, 0x400, 0x800\n");
  std::fprintf(stderr, "  -iset_option5, -iset_option6\n");
  std::fprintf(stderr, "                              set the flags 0x900, 0xA00\n");
  std::fprintf(stderr, "  -iset_option7 ... -iset_option10\n");
  std::fprintf(stderr, "                              set the flags 0x1000, 0x2000, 0x4000, 0x8000\n");
  std::fprintf(stderr, "  the set goes to every reader opened\n");
}
