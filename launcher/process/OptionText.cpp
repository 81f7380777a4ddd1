/*
 * Builds an option's text by appending each value behind one blank, with to_chars giving the
 * shortest digits that read back to the same double or float.
 */
#include "OptionText.h"

#include <charconv>
#include <cstring>

namespace {
template <class T>
void append_number(std::string& text, T value) {
  char digits[64];
  // A double's shortest form takes at most 24 characters, so 64 suffice and result.ec is not
  // tested.
  auto result = std::to_chars(digits, digits + sizeof(digits), value);
  text += ' ';
  text.append(digits, result.ptr);
}
}  // namespace

OptionText& OptionText::operator<<(double value) {
  append_number(text_, value);
  return *this;
}

OptionText& OptionText::operator<<(float value) {
  append_number(text_, value);
  return *this;
}

OptionText& OptionText::operator<<(std::int64_t value) {
  append_number(text_, value);
  return *this;
}

OptionText& OptionText::joined(const double* values, int count) {
  for (int i = 0; i < count; ++i) {
    append_number(text_, values[i]);
    // From the second number on, the blank just added becomes a comma: 1 and 2.5 append " 1,2.5".
    if (i > 0) text_[text_.rfind(' ')] = ',';
  }
  return *this;
}

OptionText& OptionText::operator<<(const char* word) {
  text_ += ' ';
  text_ += word;
  return *this;
}

int OptionText::write(char* buffer, std::size_t size) const {
  if (size == 0) return 0;
  std::size_t n = text_.size() < size - 1 ? text_.size() : size - 1;
  std::memcpy(buffer, text_.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}
