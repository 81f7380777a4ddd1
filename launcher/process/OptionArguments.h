#pragma once
// The argument list as an option parser sees it: reads the values that follow an
// option, reports a missing, unreadable or out-of-range value with a message that
// names the option and the value, and empties the strings an option used.
#include <cstdint>
#include <cstring>
#include <string_view>
#include <unordered_map>

// Reads the leading number of a text; the text behind it is ignored. False when
// the text starts with no number of the kind (an unsigned number has no sign).
bool read_double(const char* text, double& value);
bool read_float(const char* text, float& value);
bool read_int(const char* text, std::int32_t& value);
bool read_unsigned(const char* text, std::uint32_t& value);
// Reads the leading integer of a text without any check: no number reads as 0,
// a number beyond 32 bits as the nearest 32-bit value.
std::int32_t read_plain_int(const char* text);
// True when the whole text is a plain unsigned decimal number.
bool is_whole_unsigned(const char* text);

// True for the help options "-h" and "-help".
inline bool is_help_option(const char* argument) {
  return std::strcmp(argument, "-h") == 0 || std::strcmp(argument, "-help") == 0;
}

// The entry of an option table whose name equals the argument, or null.
template <class Option, std::size_t N>
const Option* find_option(const Option (&options)[N], const char* argument) {
  static const auto index = [&options] {
    std::unordered_map<std::string_view, const Option*> map;
    for (const Option& option : options) map.emplace(option.name, &option);
    return map;
  }();
  auto it = index.find(argument);
  return it == index.end() ? nullptr : it->second;
}

class OptionArguments {
 public:
  OptionArguments(int argc, char** argv) : argc_(argc), argv_(argv) {}

  // Puts the parser on the option at this index; no values are used yet.
  void start(int index) {
    index_ = index;
    used_ = 0;
    option_ = argv_[index];
  }
  const char* option() const { return option_; }
  // Number of value strings used after the option so far.
  int used() const { return used_; }

  // True when k more values follow the option; otherwise a message and false.
  bool need(int k, const char* what);
  // The k-th value after the option (1 = the first), read as its kind; a message
  // naming the option and the text and false when it does not read. Marks every
  // value up to the k-th as used.
  bool get(int k, double& value);
  bool get(int k, float& value);
  bool get(int k, std::int32_t& value);
  bool get(int k, std::uint32_t& value);
  // The first values after the option, read in order into the variables.
  template <class... T>
  bool values(T&... v) {
    int k = 0;
    return (get(++k, v) && ...);
  }
  // The text of the k-th value, taken as it is.
  const char* text(int k) {
    if (k > used_) used_ = k;
    return argv_[index_ + k];
  }
  // The k-th value read without any check (plain integer).
  std::int32_t get_plain(int k);
  // True when the value after the k-th exists and is a plain unsigned number (a
  // list goes on); a file name that merely starts with a digit ends the list.
  bool list_goes_on(int k) const {
    return index_ + k + 1 < argc_ && is_whole_unsigned(argv_[index_ + k + 1]);
  }
  // Checks value <= limit (unsigned comparison); a message and false otherwise.
  bool at_most(std::uint32_t value, std::uint32_t limit);
  // Prints "ERROR: " and the message on standard error; returns false.
  bool fail(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // Empties the option string and the values used.
  void consume();

 private:
  bool value_text(int k, const char*& text);
  template <class T>
  bool get_value(int k, T& value, bool (*reader)(const char*, T&), const char* kind);

  int argc_;
  char** argv_;
  int index_ = 0;
  int used_ = 0;
  const char* option_ = "";
};
