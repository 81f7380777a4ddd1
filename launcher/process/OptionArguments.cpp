/*
 * Turns the strings behind a command-line option into values and tracks how many of them were
 * taken. The checked readers parse the front of a string and leave the target alone when they
 * fail. Each get overload passes its reader to get_value, which fetches the string through
 * value_text and so raises used_. Failures end in fail, whose false result is returned straight
 * on. An option begins with start and ends with consume, which relies on index_ and used_ to know
 * what to blank.
 */
#include "OptionArguments.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

bool read_double(const char* text, double& value) {
  char* end = nullptr;
  double v = std::strtod(text, &end);
  if (end == text) return false;
  value = v;
  return true;
}

bool read_float(const char* text, float& value) {
  char* end = nullptr;
  float v = std::strtof(text, &end);
  if (end == text) return false;
  value = v;
  return true;
}

bool read_int(const char* text, std::int32_t& value) {
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(text, &end, 10);
  // Where long has 64 bits, ERANGE alone would let 3000000000 through, so the 32-bit bounds are
  // tested as well.
  if (end == text || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
  value = static_cast<std::int32_t>(v);
  return true;
}

bool read_unsigned(const char* text, std::uint32_t& value) {
  const char* p = text;
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  // strtoull accepts a minus sign and negates in unsigned arithmetic, so "-1" is turned away here;
  // "+5" still reads as 5.
  if (!std::isdigit(static_cast<unsigned char>(*p)) && *p != '+') return false;
  char* end = nullptr;
  errno = 0;
  unsigned long long v = std::strtoull(p, &end, 10);
  if (end == p || errno == ERANGE || v > UINT32_MAX) return false;
  value = static_cast<std::uint32_t>(v);
  return true;
}

std::int32_t read_plain_int(const char* text) {
  long long v = std::strtoll(text, nullptr, 10);
  return static_cast<std::int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
}

bool is_whole_unsigned(const char* text) {
  // An empty text fails here because its terminator is no digit. Length is not limited, so a digit
  // string beyond 32 bits passes.
  if (!std::isdigit(static_cast<unsigned char>(*text))) return false;
  while (std::isdigit(static_cast<unsigned char>(*text))) ++text;
  return *text == '\0';
}

bool OptionArguments::need(int k, const char* what) {
  // With index_ 3 and argc_ 6, k = 2 passes and k = 3 fails. Nothing is marked as used.
  if (index_ + k < argc_) return true;
  return fail("'%s' needs %d argument%s: %s", option_, k, k == 1 ? "" : "s", what);
}

bool OptionArguments::value_text(int k, const char*& text) {
  if (index_ + k >= argc_) return fail("'%s' needs more arguments", option_);
  // A high-water mark: reading value 3 and then value 1 leaves it at 3. It rises before parsing,
  // so an unreadable value counts too.
  if (k > used_) used_ = k;
  text = argv_[index_ + k];
  return true;
}

template <class T>
bool OptionArguments::get_value(int k, T& value, bool (*reader)(const char*, T&), const char* kind) {
  const char* text = nullptr;
  if (!value_text(k, text)) return false;
  if (reader(text, value)) return true;
  return fail("cannot read '%s' as %s value of '%s'", text, kind, option_);
}

bool OptionArguments::get(int k, double& value) {
  return get_value(k, value, read_double, "a real");
}
bool OptionArguments::get(int k, float& value) {
  return get_value(k, value, read_float, "a real");
}
bool OptionArguments::get(int k, std::int32_t& value) {
  return get_value(k, value, read_int, "an integer");
}
bool OptionArguments::get(int k, std::uint32_t& value) {
  return get_value(k, value, read_unsigned, "an unsigned integer");
}

std::int32_t OptionArguments::get_plain(int k) {
  // text does no bounds check, so the caller must first know that value k exists, for instance
  // through need.
  return read_plain_int(text(k));
}

bool OptionArguments::at_most(std::uint32_t value, std::uint32_t limit) {
  if (value <= limit) return true;
  return fail("value %u of '%s' is above the limit %u", value, option_, limit);
}

bool OptionArguments::fail(const char* format, ...) {
  std::fputs("ERROR: ", stderr);
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
  return false;
}

void OptionArguments::consume() {
  // Starts at 0 to blank the option itself. option_ points to that same string, so option() is
  // empty from here on.
  for (int i = 0; i <= used_ && index_ + i < argc_; ++i) argv_[index_ + i][0] = '\0';
}
