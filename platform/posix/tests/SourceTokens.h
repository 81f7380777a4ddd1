// The tokens of a C or C++ source as the compiler's first phases leave them:
// a line ending in a backslash joined with the next, comments gone, every
// string and character literal (raw ones too) one token whose text is not
// looked into. Preprocessor lines are dropped, except the body of a #define,
// whose tokens carry the name of the macro.
#pragma once

#include <string>
#include <vector>

namespace srcscan {

struct Token {
  enum Kind { Word, Punct, Literal, Number };
  Kind kind;
  std::string text;   // empty for a literal
  int line;           // where it starts in the file as written, from 1
  std::string macro;  // the macro whose #define holds it; empty elsewhere
};

std::vector<Token> tokenize(const std::string& source);

}  // namespace srcscan
