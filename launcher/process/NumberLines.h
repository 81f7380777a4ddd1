#pragma once
// Text files of numbers, one record a line, as the file options read them: each
// line that is not blank holds exactly the numbers the option wants, separated by
// blanks or tabs. A line that does not is reported with its file name and line
// number.
#include <cstdio>
#include <string>

// Reads up to max numbers from a line; returns how many, or -1 when anything but
// blanks follows them or more than max numbers stand on the line.
int read_numbers(const std::string& line, double* values, int max);

// True when the number is a whole number within [0, limit].
bool is_whole_in(double value, double limit);

class NumberLines {
 public:
  NumberLines() = default;
  ~NumberLines();
  NumberLines(const NumberLines&) = delete;
  NumberLines& operator=(const NumberLines&) = delete;
  // False with error() set when the file cannot be opened for reading (it is
  // opened as every input is: InputFileOpen.h).
  bool open(const char* file_name);
  // The numbers of the next line that is not blank (count numbers wanted). False
  // at the end of the file, or (with error() set) at a line that does not hold
  // exactly count numbers.
  bool next(double* values, int count);
  int line_number() const { return line_number_; }
  // The message for the last line that did not read, or empty.
  const std::string& error() const { return error_; }
  // Sets error() for the current line: "line N of 'file': what".
  void fail(const char* what);

 private:
  std::FILE* in_ = nullptr;
  std::string file_name_;
  std::string line_;
  std::string error_;
  int line_number_ = 0;
};

// Checks every line of a file with check (a problem text, or null for a good line);
// prints the option and the first bad line on standard error and returns false.
template <class Check>
bool check_number_lines(const char* option, const char* file_name, int count, Check check) {
  NumberLines lines;
  if (!lines.open(file_name)) {
    std::fprintf(stderr, "ERROR: %s\nERROR: cannot open the file '%s' of '%s'\n", lines.error().c_str(), file_name,
                 option);
    return false;
  }
  double values[4];
  while (lines.next(values, count)) {
    const char* problem = check(values);
    if (problem) lines.fail(problem);
    if (!lines.error().empty()) break;
  }
  if (lines.error().empty()) return true;
  std::fprintf(stderr, "ERROR: '%s': %s\n", option, lines.error().c_str());
  return false;
}
