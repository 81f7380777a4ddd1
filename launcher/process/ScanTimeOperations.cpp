/*
 * Rewrites the scan angle, GPS time, point source ID, intensity, coordinates or waveform vector of
 * one point at a time. An operation with several variants holds a Kind that selects its name,
 * option text and arithmetic; the name and field tables are indexed by that enum, so their order
 * must match it. Scan angles have two encodings, and extended_point_type decides which one is read
 * or written. Results that may not fit their field go through store helpers, which are handed
 * overflow_count.
 */
#include "ScanTimeOperations.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "OptionText.h"
#include "Quantize.h"

namespace {
constexpr double kSecondsPerWeek = 604800.0;
constexpr double kAdjustedOffset = 1e9;  // adjusted standard GPS time = GPS time - 10^9
}  // namespace

int SetScanAngleOperation::write_option_text(char* buffer, std::size_t size) const {
  return (OptionText(name()) << angle_).write(buffer, size);
}

void SetScanAngleOperation::transform(PointRecord& point) {
  // An angle of 15.6 degrees becomes 2600 units in the extended field but 16 in the rank, which
  // holds whole degrees.
  if (point.extended_point_type) {
    store_rounded(angle_ / kExtendedAngleUnit, point.extended_scan_angle, overflow_count);
  } else {
    store_rounded(angle_, point.scan_angle_rank, overflow_count);
  }
}

void ScaleScanAngleOperation::transform(PointRecord& point) {
  if (point.extended_point_type) {
    // Offset and factor are both applied whatever the has flags say, so a value the option lacks
    // must be neutral: 0 for the offset, 1 for the factor. With offset 1 and factor 2, a raw 2500
    // is 15 degrees, turns into 32 and is stored as 5333.
    float angle = static_cast<float>(point.extended_scan_angle * kExtendedAngleUnit);
    float v = (angle + offset_) * factor_;
    store_rounded(v / kExtendedAngleUnit, point.extended_scan_angle, overflow_count);
  } else {
    float v = (point.scan_angle_rank + offset_) * factor_;
    store_rounded(v, point.scan_angle_rank, overflow_count);
  }
}

GpsTimeOperation* GpsTimeOperation::week_to_adjusted(std::uint32_t week) {
  // The product is formed in 64 bits, as an unsigned 32-bit one would wrap from week 7102 on. Week
  // 2000 gives 1209600000 - 1000000000 = 209600000, which transform() then adds to the time of
  // week. The caller receives a newly allocated object.
  auto* operation = new GpsTimeOperation(
      Kind::kWeekToAdjusted, static_cast<double>(static_cast<std::int64_t>(week) * 604800 - 1000000000));
  // Kept beside value_ so that the option text shows the week and not the offset derived from it.
  operation->week_ = week;
  return operation;
}

const char* GpsTimeOperation::name() const {
  static const char* const kNames[] = {"-set_gps_time", "-shift_gps_time", "-gps_time_week_to_adjusted",
                                       "-gps_time_adjusted_to_week"};
  return kNames[static_cast<int>(kind_)];
}

int GpsTimeOperation::write_option_text(char* buffer, std::size_t size) const {
  OptionText text(name());
  if (kind_ == Kind::kSet || kind_ == Kind::kShift) text << value_;
  if (kind_ == Kind::kWeekToAdjusted) text << week_;
  return text.write(buffer, size);
}

void GpsTimeOperation::transform(PointRecord& point) {
  switch (kind_) {
    case Kind::kSet:
      point.gps_time = value_;
      break;
    case Kind::kShift:
    case Kind::kWeekToAdjusted:
      point.gps_time += value_;
      break;
    case Kind::kAdjustedToWeek: {
      // The week's start in 64 bits: no wrap for any week.
      double week = std::trunc((point.gps_time + kAdjustedOffset) / kSecondsPerWeek);
      // An infinite time or one that is not a number has no week, so it is counted and left
      // unchanged.
      if (!std::isfinite(week)) {
        ++overflow_count;
        break;
      }
      // An adjusted time of 209600100 falls in week 2000, whose start is 209600000, so 100 seconds
      // remain.
      point.gps_time -= week * kSecondsPerWeek - kAdjustedOffset;
      break;
    }
  }
}

const char* BinsOperation::name() const {
  static const char* const kNames[] = {"-point_source_from_z_bins", "-point_source_from_scan_angle_bins",
                                       "-point_source_from_gps_time_bins", "-intensity_from_gps_time_bins"};
  return kNames[static_cast<int>(kind_)];
}

int BinsOperation::write_option_text(char* buffer, std::size_t size) const {
  OptionText text(name());
  // The divisor is held as a double for every kind; the casts restore the type it stands for, so
  // that the text shows a whole number or a single-precision value.
  if (kind_ == Kind::kPointSourceFromZ) {
    text << static_cast<std::int64_t>(divisor_);
  } else if (kind_ == Kind::kPointSourceFromScanAngle) {
    text << static_cast<float>(divisor_);
  } else {
    text << divisor_;
  }
  return text.write(buffer, size);
}

std::uint32_t BinsOperation::needed_fields() const {
  static const std::uint32_t kNeeded[] = {point_fields::kZ, point_fields::kScanAngle, point_fields::kGpsTime,
                                          point_fields::kGpsTime};
  return kNeeded[static_cast<int>(kind_)];
}

void BinsOperation::transform(PointRecord& point) {
  switch (kind_) {
    case Kind::kPointSourceFromZ: {
      // Integer division needs a divisor whose whole part is not zero. With 1000, a raw Z of 2500
      // goes to bin 2; negative quotients go to bin 0 and large ones to 65535, without touching
      // overflow_count.
      std::int64_t q = point.Z / static_cast<std::int64_t>(divisor_);
      point.point_source_ID = static_cast<std::uint16_t>(q <= 0 ? 0 : q >= 65535 ? 65535 : q);
      break;
    }
    case Kind::kPointSourceFromScanAngle: {
      double angle = point.extended_point_type ? std::fabs(point.extended_scan_angle * kExtendedAngleUnit)
                                               : std::abs(static_cast<int>(point.scan_angle_rank));
      // The bin is cut off, not rounded: 18 degrees with a divisor of 5 give 3.6 and bin 3.
      store_truncated(angle / divisor_, point.point_source_ID, overflow_count);
      break;
    }
    case Kind::kPointSourceFromGpsTime:
      // Rounding centres the bins on multiples of the divisor: with 10, a time of 26 goes to bin
      // 3.
      store_rounded(point.gps_time / divisor_, point.point_source_ID, overflow_count);
      break;
    case Kind::kIntensityFromGpsTime:
      store_rounded(point.gps_time / divisor_, point.intensity, overflow_count);
      break;
  }
}

const char* SwapAxesOperation::name() const {
  return a_ == 0 ? (b_ == 1 ? "-swap_x_y" : "-swap_x_z") : "-swap_y_z";
}

void SwapAxesOperation::transform(PointRecord& point) {
  std::int32_t* raw[3] = {&point.X, &point.Y, &point.Z};
  // Only the raw integers change places; the scale and offset of each axis stay, so the real
  // coordinates are exchanged exactly only where both axes share them.
  std::swap(*raw[a_], *raw[b_]);
}

void ZFromFieldOperation::transform(PointRecord& point) {
  store_coordinate(point, 2, intensity_ ? point.intensity : point.user_data, overflow_count);
}

void MultiplyWaveformVectorOperation::transform(PointRecord& point) {
  // X(t), Y(t) and Z(t) are the last three floats of the 29-byte packet.
  for (int offset = 17; offset <= 25; offset += 4) {
    float v;
    // The floats start at odd offsets, so they are copied out and back instead of being accessed
    // through a possibly misaligned pointer.
    std::memcpy(&v, point.wave_packet + offset, sizeof(v));
    v *= kWaveformVectorFactor;
    std::memcpy(point.wave_packet + offset, &v, sizeof(v));
  }
}
