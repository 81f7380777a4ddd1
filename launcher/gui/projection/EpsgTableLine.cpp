/*
 * Reads a table one line at a time and hands out its fields by number, as text or as parsed
 * numbers. read() keeps its own copy of the line in text_, and fields_ holds views into that copy,
 * so the text must be stored before it is split and each read replaces both. field() returns a
 * copy, which outlives the next read.
 */
#include "EpsgTableLine.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

bool EpsgTableLine::read(std::FILE* file) {
  char buffer[MAX_LENGTH];
  if (!std::fgets(buffer, sizeof buffer, file)) return false;
  std::size_t length = std::strlen(buffer);
  if (length > 0 && buffer[length - 1] != '\n') {
    // Skip the rest of an over-long line so that it is not read as a line.
    int c;
    while ((c = std::fgetc(file)) != EOF && c != '\n') {
    }
  }
  while (length > 0 && (buffer[length - 1] == '\n' || buffer[length - 1] == '\r')) --length;
  text_.assign(buffer, length);

  fields_.clear();
  std::string_view rest(text_);
  while (true) {
    std::string_view value;
    if (!rest.empty() && rest.front() == '"') {
      const std::size_t close = rest.find('"', 1);
      value = rest.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
      rest = close == std::string_view::npos ? std::string_view() : rest.substr(close + 1);
    } else {
      // An empty rest still yields an empty field, so "a,b," has three fields and a blank line has
      // one.
      value = rest.substr(0, rest.find(','));
    }
    fields_.push_back(value);
    const std::size_t comma = rest.find(',');
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return true;
}

std::string EpsgTableLine::field(int number) const {
  if (number < 1 || number > field_count()) return {};
  return std::string(fields_[number - 1]);
}

bool EpsgTableLine::integer(int number, int& value) const {
  const std::string text = field(number);
  char* end = nullptr;
  errno = 0;
  const long parsed = std::strtol(text.c_str(), &end, 10);
  // Without leading digits, or outside the range of int, the parse is refused and value keeps what
  // it held.
  if (end == text.c_str() || errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX) return false;
  value = static_cast<int>(parsed);
  return true;
}

bool EpsgTableLine::real(int number, double& value) const {
  const std::string text = field(number);
  char* end = nullptr;
  const double parsed = std::strtod(text.c_str(), &end);
  if (end == text.c_str()) return false;
  value = parsed;
  return true;
}
