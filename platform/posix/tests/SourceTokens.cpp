#include "SourceTokens.h"

#include <cctype>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace srcscan {

namespace {

bool word_start(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '$' ||
         static_cast<unsigned char>(c) >= 0x80;
}

bool word_char(char c) {
  return word_start(c) || std::isdigit(static_cast<unsigned char>(c));
}

bool string_prefix(const std::string& w) {
  return w == "R" || w == "u8" || w == "u" || w == "U" || w == "L" || w == "u8R" || w == "uR" || w == "UR" ||
         w == "LR";
}

// The punctuators of more than one character that the scan tells apart; ">>"
// stays two tokens (it may close two template argument lists).
const char* const kLongPunct[] = {"->*", "...", "<=>", "::", "->", "&&", "||", "==", "!=", "<=", ">=", "++",
                                  "--",  "+=",  "-=",  "*=", "/=", "%=", "&=", "|=", "^=", "<<", ".*", "##"};

class Lexer {
 public:
  explicit Lexer(const std::string& source) { join_lines(source); }

  std::vector<Token> run() {
    while (i_ < text_.size()) step();
    return std::move(tokens_);
  }

 private:
  // A backslash at a line's end joins the line with the next; every character
  // kept remembers the line it was written on.
  void join_lines(const std::string& source) {
    text_.reserve(source.size());
    line_of_.reserve(source.size() + 1);
    int line = 1;
    for (size_t i = 0; i < source.size(); ++i) {
      if (source[i] == '\\') {
        size_t k = i + 1;
        if (k < source.size() && source[k] == '\r') ++k;
        if (k < source.size() && source[k] == '\n') {
          i = k;
          ++line;
          continue;
        }
      }
      text_ += source[i];
      line_of_.push_back(line);
      if (source[i] == '\n') ++line;
    }
    line_of_.push_back(line);
  }

  char at(size_t k) const { return k < text_.size() ? text_[k] : '\0'; }

  void emit(Token::Kind kind, size_t from, size_t to) {
    if (directive_ && !define_) return;
    tokens_.push_back({kind, kind == Token::Literal ? std::string() : text_.substr(from, to - from),
                       line_of_[from], directive_ ? macro_ : std::string()});
  }

  size_t word_end(size_t from) const {
    while (from < text_.size() && word_char(text_[from])) ++from;
    return from;
  }

  // An ordinary string or character literal from its opening quote; one left
  // open ends with its line.
  size_t quoted_end(size_t quote) const {
    size_t k = quote + 1;
    while (k < text_.size() && text_[k] != text_[quote] && text_[k] != '\n') k += text_[k] == '\\' ? 2 : 1;
    if (k >= text_.size()) return text_.size();
    return text_[k] == '\n' ? k : k + 1;
  }

  // R"delim( ... )delim" from its opening quote; one without a valid opening
  // is read as an ordinary string.
  size_t raw_end(size_t quote) const {
    const size_t open = text_.find('(', quote + 1);
    if (open == std::string::npos || open - quote - 1 > 16) return quoted_end(quote);
    const std::string delim = text_.substr(quote + 1, open - quote - 1);
    for (char c : delim)
      if (std::isspace(static_cast<unsigned char>(c)) || c == ')' || c == '\\') return quoted_end(quote);
    const size_t close = text_.find(")" + delim + "\"", open + 1);
    return close == std::string::npos ? text_.size() : close + delim.size() + 2;
  }

  size_t number_end(size_t from) const {
    size_t k = from + 1;  // a digit, or a point before one
    while (k < text_.size()) {
      const char c = text_[k];
      const char before = text_[k - 1];
      if ((c == '+' || c == '-') && (before == 'e' || before == 'E' || before == 'p' || before == 'P'))
        ++k;
      else if (c == '\'' && word_char(at(k + 1)))
        k += 2;
      else if (word_char(c) || c == '.')
        ++k;
      else
        break;
    }
    return k;
  }

  // A preprocessor line from its '#': a #define keeps its body's tokens under
  // the macro's name; every other directive (#include <fstream> among them)
  // is read to its end and dropped.
  void directive() {
    size_t k = i_ + 1;
    while (at(k) == ' ' || at(k) == '\t') ++k;
    const size_t name_end = word_end(k);
    directive_ = true;
    define_ = text_.compare(k, name_end - k, "define") == 0 && name_end - k == 6;
    i_ = name_end;
    if (!define_) return;
    while (at(i_) == ' ' || at(i_) == '\t') ++i_;
    const size_t macro_end = word_end(i_);
    macro_ = text_.substr(i_, macro_end - i_);
    i_ = macro_end;
  }

  void step() {
    const char c = text_[i_];
    if (c == '\n') {
      directive_ = define_ = false;
      line_start_ = true;
      ++i_;
      return;
    }
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i_;
      return;
    }
    // A comment is one space, also one over several lines of a directive.
    if (c == '/' && at(i_ + 1) == '/') {
      i_ = text_.find('\n', i_);
      if (i_ == std::string::npos) i_ = text_.size();
      return;
    }
    if (c == '/' && at(i_ + 1) == '*') {
      const size_t end = text_.find("*/", i_ + 2);
      i_ = end == std::string::npos ? text_.size() : end + 2;
      return;
    }
    const bool first = line_start_;
    line_start_ = false;
    if (c == '#' && first) return directive();
    const size_t from = i_;
    if (word_start(c)) {
      const size_t end = word_end(i_);
      const std::string word = text_.substr(i_, end - i_);
      if (at(end) == '"' && string_prefix(word)) {
        i_ = word.back() == 'R' ? raw_end(end) : quoted_end(end);
        return emit(Token::Literal, from, i_);
      }
      if (at(end) == '\'' && string_prefix(word) && word.back() != 'R') {
        i_ = quoted_end(end);
        return emit(Token::Literal, from, i_);
      }
      i_ = end;
      return emit(Token::Word, from, i_);
    }
    if (c == '"' || c == '\'') {
      i_ = quoted_end(i_);
      return emit(Token::Literal, from, i_);
    }
    if (std::isdigit(static_cast<unsigned char>(c)) ||
        (c == '.' && std::isdigit(static_cast<unsigned char>(at(i_ + 1))))) {
      i_ = number_end(i_);
      return emit(Token::Number, from, i_);
    }
    for (const char* p : kLongPunct)
      if (text_.compare(i_, std::char_traits<char>::length(p), p) == 0) {
        i_ += std::char_traits<char>::length(p);
        return emit(Token::Punct, from, i_);
      }
    ++i_;
    emit(Token::Punct, from, i_);
  }

  std::string text_;
  std::vector<int> line_of_;
  std::vector<Token> tokens_;
  size_t i_ = 0;
  bool line_start_ = true;
  bool directive_ = false;  // within a preprocessor line
  bool define_ = false;     // ... that is a #define
  std::string macro_;
};

}  // namespace

std::vector<Token> tokenize(const std::string& source) {
  return Lexer(source).run();
}

}  // namespace srcscan
