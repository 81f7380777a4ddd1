#pragma once
// Builds the option text that makes a criterion or an operation again: the option
// name followed by its values, each written so that the option reads it back
// unchanged (numbers in their shortest exact form).
#include <cstddef>
#include <cstdint>
#include <string>

class OptionText {
 public:
  explicit OptionText(const char* name) : text_(name) {}

  OptionText& operator<<(double value);
  OptionText& operator<<(float value);
  OptionText& operator<<(std::int64_t value);
  OptionText& operator<<(std::int32_t value) { return *this << std::int64_t{value}; }
  OptionText& operator<<(std::uint32_t value) { return *this << std::int64_t{value}; }
  OptionText& operator<<(std::uint16_t value) { return *this << std::int64_t{value}; }
  OptionText& operator<<(std::uint8_t value) { return *this << std::int64_t{value}; }
  // Appends one value made of several numbers joined by commas.
  OptionText& joined(const double* values, int count);
  // Appends another option text (or any word), separated by a blank.
  OptionText& operator<<(const char* word);

  const std::string& str() const { return text_; }
  // Copies the text into the buffer (cut to size - 1 characters, zero-terminated);
  // returns the number of characters written.
  int write(char* buffer, std::size_t size) const;

 private:
  std::string text_;
};
