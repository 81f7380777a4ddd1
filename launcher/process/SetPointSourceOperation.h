/*
 * Holds one 16-bit ID, fixed at construction. The name() method and the option text both use
 * kName, so the two cannot differ, and the type rules out an ID beyond the field's range.
 */
#pragma once
// Gives every point the same point source ID.
#include <cstdint>

#include "TransformOperation.h"

class SetPointSourceOperation final : public TransformOperation {
 public:
  static constexpr const char* kName = "-set_point_source";
  explicit SetPointSourceOperation(std::uint16_t value) : value_(value) {}
  const char* name() const override { return kName; }
  int write_option_text(char* buffer, std::size_t size) const override;
  void transform(PointRecord& point) override;
  std::uint16_t value() const { return value_; }

 private:
  std::uint16_t value_;
};
