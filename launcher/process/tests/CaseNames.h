#pragma once
// Names the cases of a table of option lines after their lines, so that a
// failing case says what it tried: "-set_register 3 -2.75" becomes
// "set_register_3_m2p75".
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>
#include <vector>

namespace casenames {

// Options lose their dash, a minus sign becomes "m" and a decimal point "p";
// every other character that is neither letter, digit nor "_" becomes "_";
// the words are joined by "_".
inline std::string option_name(const std::string& line) {
  std::istringstream words(line);
  std::string word, name;
  while (words >> word) {
    std::size_t i = 0;
    if (word.size() > 1 && word[0] == '-' && std::isalpha(static_cast<unsigned char>(word[1]))) i = 1;
    if (!name.empty()) name += '_';
    for (; i < word.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(word[i]);
      if (std::isalnum(c) || c == '_')
        name += static_cast<char>(c);
      else if (c == '-')
        name += 'm';
      else if (c == '.')
        name += 'p';
      else
        name += '_';
    }
  }
  return name.empty() ? std::string("empty") : name;
}

// The name generator of a table whose cases carry their option line in
// "line". A line that repeats within the table gets the case's index added
// ("_at3"), so every name is unique.
struct ByLine {
  template <class Param>
  std::string operator()(const testing::TestParamInfo<Param>& info) const {
    // The names given so far in the table being named (gtest names each table
    // from its first case on, one case after the other).
    static std::vector<std::string> given;
    if (info.index == 0) given.clear();
    std::string name = option_name(info.param.line);
    while (std::find(given.begin(), given.end(), name) != given.end()) name += "_at" + std::to_string(info.index);
    given.push_back(name);
    return name;
  }
};

}  // namespace casenames
