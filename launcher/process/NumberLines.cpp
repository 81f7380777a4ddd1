/*
 * Reads a text file line by line into arrays of numbers. An empty error after a false result from
 * next means the end of the file, so callers must check it.
 */
#include "NumberLines.h"

#include <cmath>
#include <cstdlib>

#include "InputFileOpen.h"

int read_numbers(const std::string& line, double* values, int max) {
  const char* p = line.c_str();
  int count = 0;
  for (;;) {
    while (*p == ' ' || *p == '\t' || *p == '\r') ++p;
    if (*p == '\0') return count;
    // Tested after the blanks are skipped, so trailing blanks on a full line are accepted.
    if (count == max) return -1;
    char* end = nullptr;
    values[count] = std::strtod(p, &end);
    // A number must end at a blank or the line's end: "12abc" and "1,2" both give -1.
    if (end == p || (*end != '\0' && *end != ' ' && *end != '\t' && *end != '\r')) return -1;
    ++count;
    p = end;
  }
}

bool is_whole_in(double value, double limit) {
  // NaN fails the first comparison and gives false.
  return value >= 0.0 && value <= limit && std::floor(value) == value;
}

NumberLines::~NumberLines() {
  if (in_) std::fclose(in_);
}

bool NumberLines::open(const char* file_name) {
  if (in_) std::fclose(in_);
  file_name_ = file_name ? file_name : "";
  line_number_ = 0;
  error_.clear();
  in_ = posixplat::fopen_input_file(file_name, nullptr, &error_);
  return in_ != nullptr;
}

bool NumberLines::next(double* values, int count) {
  error_.clear();
  if (!in_) return false;
  char* text = nullptr;
  size_t capacity = 0;
  ssize_t length;
  // getline reuses and grows one buffer across blank lines, so it is freed once on each way out.
  while ((length = ::getline(&text, &capacity, in_)) >= 0) {
    line_.assign(text, size_t(length));
    if (!line_.empty() && line_.back() == '\n') line_.pop_back();
    ++line_number_;
    int n = read_numbers(line_, values, count);
    if (n == 0) continue;
    std::free(text);
    if (n == count) return true;
    fail(("expected " + std::to_string(count) + (count == 1 ? " number" : " numbers")).c_str());
    return false;
  }
  std::free(text);
  return false;
}

void NumberLines::fail(const char* what) {
  error_ = "line " + std::to_string(line_number_) + " of '" + file_name_ + "': " + what;
}
