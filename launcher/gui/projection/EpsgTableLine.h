// One line of an EPSG table ("gcs.csv", "pcs.csv", "vertcs.csv"): fields
// separated by commas, a text field optionally enclosed in double quotes
// (it then ends at the next double quote; nothing is unescaped).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

class EpsgTableLine {
 public:
  static constexpr int MAX_LENGTH = 2048;  // longer lines are cut

  // Reads the next line; false at the end of the file.
  bool read(std::FILE* file);
  const std::string& text() const { return text_; }
  int field_count() const { return static_cast<int>(fields_.size()); }
  // Fields count from 1; a missing field is empty.
  std::string field(int number) const;
  // True when the field reads as a decimal integer or a number.
  bool integer(int number, int& value) const;
  bool real(int number, double& value) const;

 private:
  std::string text_;
  std::vector<std::string_view> fields_;
};
