#pragma once
// Operations that shift, scale, limit or perturb the coordinates of a point, or
// take them from an extra-bytes attribute.
#include <cstdint>
#include <vector>

#include "TransformOperation.h"

// Computes (v + add) * factor for each axis of the mask (bit 0 x, 1 y, 2 z): the
// shifts, the factors and the shift followed by a factor. Its option text repeats
// the option's values.
class ShiftMultiplyOperation final : public TransformOperation {
 public:
  ShiftMultiplyOperation(const char* name, unsigned axes, const double add[3], const double factor[3],
                         std::vector<double> values);
  const char* name() const override { return name_; }
  int write_option_text(char* buffer, std::size_t size) const override;
  void transform(PointRecord& point) override;

 private:
  const char* name_;
  unsigned axes_;
  double add_[3];
  double factor_[3];
  std::vector<double> values_;
};

// Adds integers to the raw coordinates (32-bit wrap, as the raw values are).
class RawShiftOperation final : public TransformOperation {
 public:
  RawShiftOperation(const char* name, unsigned axes, const std::int32_t shift[3]);
  const char* name() const override { return name_; }
  int write_option_text(char* buffer, std::size_t size) const override;
  void transform(PointRecord& point) override;

 private:
  const char* name_;
  unsigned axes_;
  std::int32_t shift_[3];
};

// Moves X and Y by pseudo-random raw offsets in [-rx, rx] and [-ry, ry]. The
// sequence starts afresh at every reset.
class PerturbOperation final : public TransformOperation {
 public:
  PerturbOperation(std::int32_t rx, std::int32_t ry) : rx_(rx), ry_(ry) {}
  const char* name() const override { return "-perturb_raw_xy"; }
  int write_option_text(char* buffer, std::size_t size) const override;
  void transform(PointRecord& point) override;
  void reset() override { seed_ = 0; }

 private:
  std::uint32_t seed_ = 0;
  std::int32_t rx_, ry_;
};

// Raises z to lo and lowers it to hi (either bound may be off).
class LimitZOperation final : public TransformOperation {
 public:
  LimitZOperation(const char* name, bool below, double lo, bool above, double hi)
      : name_(name), below_(below), above_(above), lo_(lo), hi_(hi) {}
  const char* name() const override { return name_; }
  int write_option_text(char* buffer, std::size_t size) const override;
  void transform(PointRecord& point) override;

 private:
  const char* name_;
  bool below_, above_;
  double lo_, hi_;
};

// Limits the raw Z to [lo, hi].
class LimitRawZOperation final : public TransformOperation {
 public:
  LimitRawZOperation(std::int32_t lo, std::int32_t hi) : lo_(lo), hi_(hi) {}
  const char* name() const override { return "-limit_raw_z"; }
  int write_option_text(char* buffer, std::size_t size) const override;
  void transform(PointRecord& point) override;

 private:
  std::int32_t lo_, hi_;
};

// Sets a coordinate to the value of an extra-bytes attribute (0 when the point has none).
class CoordinateFromAttributeOperation final : public TransformOperation {
 public:
  CoordinateFromAttributeOperation(int axis, std::uint32_t index) : axis_(axis), index_(index) {}
  const char* name() const override;
  int write_option_text(char* buffer, std::size_t size) const override;
  void transform(PointRecord& point) override;

 private:
  int axis_;
  std::uint32_t index_;
};
