#include "CombineCriterion.h"

#include <vector>

#include "OptionText.h"

int CombineCriterion::write_option_text(char* buffer, std::size_t size) const {
  // Each child's text fits the caller's buffer, or the whole is cut there anyway.
  std::vector<char> first(size + 1), second(size + 1);
  first_->write_option_text(first.data(), first.size());
  second_->write_option_text(second.data(), second.size());
  OptionText text(first.data());
  text << second.data() << name();
  return text.write(buffer, size);
}
