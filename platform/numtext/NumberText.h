// Numbers as users read and type them. A number is written with every digit
// it holds and no exponent (5420000, not 5.42e+06), so that what a field shows,
// what a message says and what a tool receives is one text. A typed number is
// taken only when all of the text is one number.
#pragma once

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

namespace numtext {

// The shortest text without an exponent that reads back as the value (float
// or double: a float keeps the digits a float holds).
template <class T>
  requires std::is_floating_point_v<T>
std::string whole_number_text(T value) {
  char buf[400];   // the longest double written this way has 327 characters
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  if (r.ec != std::errc()) r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

// Reads `text` as one number: blanks around it and a leading '+' are allowed,
// a decimal comma is read as a decimal point ("12,5" is 12.5). False, and
// `value` unchanged, for an empty text, letters, two numbers, a second decimal
// separator, or a value that is not finite.
inline bool read_whole_number(std::string_view text, double& value) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return false;
  text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
  std::string number(text);
  if (number.size() > 1 && number[0] == '+' && number[1] != '-' && number[1] != '+') number.erase(0, 1);
  if (number.find(',') != std::string::npos) {
    if (number.find('.') != std::string::npos) return false;
    std::replace(number.begin(), number.end(), ',', '.');
  }
  double v = 0;
  const auto r = std::from_chars(number.data(), number.data() + number.size(), v);
  if (r.ec != std::errc() || r.ptr != number.data() + number.size() || !std::isfinite(v)) return false;
  value = v;
  return true;
}

}  // namespace numtext
