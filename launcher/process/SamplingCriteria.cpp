/*
 * Drops points by a running count or a pseudo-random draw; each filter call advances that state,
 * so results depend on the sequence of calls.
 */
#include "SamplingCriteria.h"

#include "OptionText.h"
#include "RandomDraw.h"

int EveryNthCriterion::write_option_text(char* buffer, std::size_t size) const {
  return (OptionText(name()) << n_).write(buffer, size);
}

bool EveryNthCriterion::filter(const PointRecord&) {
  // With n_ = 3 and keep_ set, the counter runs 1, 2, 3 and the results are reject, reject, keep.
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

// The top 24 bits of a draw, uniform on 0 .. 2^24 - 1, against the fraction.
bool RandomFractionCriterion::filter(const PointRecord&) {
  const std::uint32_t draw = next_random_draw(current_seed_);
  constexpr float kScale = 1.0f / 16777216.0f;  // maps 24 bits onto 0 .. 1
  // The scaled draw stays below 1, so a fraction of 1 keeps every point.
  return static_cast<float>(draw >> 8) * kScale > fraction_;
}
