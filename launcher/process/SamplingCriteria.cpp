#include "SamplingCriteria.h"

#include "OptionText.h"

int EveryNthCriterion::write_option_text(char* buffer, std::size_t size) const {
  return (OptionText(name()) << n_).write(buffer, size);
}

bool EveryNthCriterion::filter(const PointRecord&) {
  if (counter_ == n_) {
    counter_ = 1;
    return !keep_;
  }
  ++counter_;
  return keep_;
}

int RandomFractionCriterion::write_option_text(char* buffer, std::size_t size) const {
  return (OptionText(name()) << fraction_).write(buffer, size);
}

// The generator: the state steps through all 2^32 values (a full-period linear
// congruential step) and each draw is a mix of the state, uniform on 0 .. 2^24 - 1.
bool RandomFractionCriterion::filter(const PointRecord&) {
  current_seed_ = current_seed_ * 1664525u + 1013904223u;
  std::uint32_t draw = current_seed_;
  draw ^= draw >> 16;
  draw *= 0x7feb352du;
  draw ^= draw >> 15;
  draw *= 0x846ca68bu;
  draw ^= draw >> 16;
  constexpr float kScale = 1.0f / 16777216.0f;  // maps 24 bits onto 0 .. 1
  return static_cast<float>(draw >> 8) * kScale > fraction_;
}
