#pragma once
// An operation on one value with a shift, a factor or both, (v + offset) * factor:
// the option name and the values it was given.
#include "OptionText.h"
#include "TransformOperation.h"

class ShiftFactorOperation : public TransformOperation {
 public:
  ShiftFactorOperation(const char* name, float offset, float factor, bool has_offset, bool has_factor)
      : name_(name), offset_(offset), factor_(factor), has_offset_(has_offset), has_factor_(has_factor) {}
  const char* name() const final { return name_; }
  int write_option_text(char* buffer, std::size_t size) const final {
    OptionText text(name_);
    if (has_offset_) text << offset_;
    if (has_factor_) text << factor_;
    return text.write(buffer, size);
  }

 protected:
  const char* name_;
  float offset_, factor_;
  bool has_offset_, has_factor_;
};
