#pragma once
// Operations on the scan angle, the GPS time and the raw coordinates: set, scale
// and shift the scan angle, set and shift the GPS time and convert it between the
// time of week and adjusted standard time, bin a value into the point source ID
// or the intensity, swap axes, take z from another field, and scale the
// wave packet's direction vector.
#include <cstdint>

#include "PlainOperation.h"
#include "ShiftFactorOperation.h"
#include "TransformOperation.h"

// Degrees per unit of the extended scan angle of point formats 6 to 10.
constexpr double kExtendedAngleUnit = 0.006;
// The angle range -set_scan_angle accepts, in degrees.
constexpr double kLowestScanAngle = -180.0;
constexpr double kHighestScanAngle = 180.0;
// The factor -multiply_waveform_vector applies to X(t), Y(t) and Z(t).
constexpr float kWaveformVectorFactor = 1000.0f;

// Sets the scan angle (degrees): the extended angle of points of formats 6 to 10,
// the angle rank of all others.
class SetScanAngleOperation final : public TransformOperation {
 public:
  explicit SetScanAngleOperation(float angle) : angle_(angle) {}
  const char* name() const override { return "-set_scan_angle"; }
  int write_option_text(char* buffer, std::size_t size) const override;
  void transform(PointRecord& point) override;

 private:
  float angle_;
};

// angle = (angle + offset) * factor in degrees, in single precision, rounded:
// the extended angle of points of formats 6 to 10, the angle rank of all others
// (kept within -128 to 127).
class ScaleScanAngleOperation final : public ShiftFactorOperation {
 public:
  using ShiftFactorOperation::ShiftFactorOperation;
  void transform(PointRecord& point) override;
};

// GPS time = value, GPS time + value, or the conversions between the time of
// week and adjusted standard GPS time (seconds since the GPS epoch minus 10^9).
class GpsTimeOperation final : public TransformOperation {
 public:
  enum class Kind { kSet, kShift, kWeekToAdjusted, kAdjustedToWeek };
  GpsTimeOperation(Kind kind, double value) : kind_(kind), value_(value) {}
  // Week to adjusted: the time of week plus the week's start.
  static GpsTimeOperation* week_to_adjusted(std::uint32_t week);
  const char* name() const override;
  int write_option_text(char* buffer, std::size_t size) const override;
  void transform(PointRecord& point) override;

 private:
  Kind kind_;
  double value_;
  std::uint32_t week_ = 0;
};

// Point source ID or intensity = a value divided into bins: the raw Z (integer
// division), the absolute scan angle in degrees, or the GPS time (rounded).
class BinsOperation final : public TransformOperation {
 public:
  enum class Kind {
    kPointSourceFromZ,
    kPointSourceFromScanAngle,
    kPointSourceFromGpsTime,
    kIntensityFromGpsTime
  };
  BinsOperation(Kind kind, double divisor) : kind_(kind), divisor_(divisor) {}
  const char* name() const override;
  int write_option_text(char* buffer, std::size_t size) const override;
  std::uint32_t needed_fields() const override;
  void transform(PointRecord& point) override;

 private:
  Kind kind_;
  double divisor_;  // the divisor of the z bins is a whole number; of the angle bins a float
};

// Exchanges two raw coordinates (axes 0 x, 1 y, 2 z).
class SwapAxesOperation final : public PlainOperation {
 public:
  SwapAxesOperation(int a, int b) : a_(a), b_(b) {}
  const char* name() const override;
  void transform(PointRecord& point) override;

 private:
  int a_, b_;
};

// z = user data or intensity, re-quantised.
class ZFromFieldOperation final : public PlainOperation {
 public:
  explicit ZFromFieldOperation(bool intensity) : intensity_(intensity) {}
  const char* name() const override { return intensity_ ? "-z_from_intensity" : "-z_from_user_data"; }
  void transform(PointRecord& point) override;

 private:
  bool intensity_;
};

// X(t), Y(t), Z(t) of the wave packet times kWaveformVectorFactor.
class MultiplyWaveformVectorOperation final : public PlainOperation {
 public:
  const char* name() const override { return "-multiply_waveform_vector"; }
  void transform(PointRecord& point) override;
};
