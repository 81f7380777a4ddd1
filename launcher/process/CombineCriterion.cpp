#include "CombineCriterion.h"

#include "OptionText.h"

int CombineCriterion::write_option_text(char* buffer, std::size_t size) const {
  char first[512], second[512];
  first_->write_option_text(first, sizeof(first));
  second_->write_option_text(second, sizeof(second));
  OptionText text(first);
  text << second << name();
  return text.write(buffer, size);
}
