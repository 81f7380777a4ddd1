#pragma once
// An operation whose option takes no values: its option text is its name.
#include "OptionText.h"
#include "TransformOperation.h"

class PlainOperation : public TransformOperation {
 public:
  int write_option_text(char* buffer, std::size_t size) const final {
    return OptionText(name()).write(buffer, size);
  }
};
