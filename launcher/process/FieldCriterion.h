/*
 * Turns a field, a comparison and one or two bounds into a point test. FieldCriterion joins the
 * parts at compile time: the field struct supplies the value, the presence check and the mask
 * bits, while field_rejects applies the comparison chosen at run time. Filtering reads the field
 * only once its presence is confirmed, and the same stored bounds produce the option text. A new
 * field therefore needs only a struct with the same three static members, and AlwaysPresent
 * supplies one of them.
 */
#pragma once
// The criteria that compare one field of a point with one value or an interval.
// A field is a small struct: `get` reads the value, `present` says whether the
// point carries it at all (a point without the field is never rejected), and
// `fields` names it in the selective-decompression mask.
#include <cstdint>
#include <limits>

#include "FilterCriterion.h"
#include "OptionText.h"
#include "PointFields.h"

// The order matters: is_interval treats everything up to kOmitClosed as taking two bounds, so an
// interval test must stand before kRejectBelow and a one-value test after kOmitClosed.
enum class FieldTest : std::uint8_t {
  kKeepHalfOpen,   // keeps a <= v < b
  kOmitHalfOpen,   // removes a <= v < b
  kKeepClosed,     // keeps a <= v <= b
  kOmitClosed,     // removes a <= v <= b
  kRejectBelow,    // removes v < a
  kRejectAtLeast,  // removes v >= a
  kRejectAbove,    // removes v > a
  kRejectAtMost,   // removes v <= a
  kRejectUnequal,  // keeps v == a
  kRejectEqual,    // removes v == a
};

// Decides both how many values an option reads and how many bounds its text shows.
constexpr bool is_interval(FieldTest test) {
  return test <= FieldTest::kOmitClosed;
}

// True means the point is removed. With bounds 10 and 20, the value 20 is rejected by
// kKeepHalfOpen but not by kKeepClosed. A not-a-number value fails the ordered comparisons, so the
// two keep intervals reject it, while the omit intervals and the below and above tests let it
// through.
template <class V, class T>
inline bool field_rejects(FieldTest test, V v, T a, T b) {
  switch (test) {
    case FieldTest::kKeepHalfOpen:
      return !(a <= v && v < b);
    case FieldTest::kOmitHalfOpen:
      return a <= v && v < b;
    case FieldTest::kKeepClosed:
      return !(a <= v && v <= b);
    case FieldTest::kOmitClosed:
      return a <= v && v <= b;
    case FieldTest::kRejectBelow:
      return v < a;
    case FieldTest::kRejectAtLeast:
      return v >= a;
    case FieldTest::kRejectAbove:
      return v > a;
    case FieldTest::kRejectAtMost:
      return v <= a;
    case FieldTest::kRejectUnequal:
      return v != a;
    case FieldTest::kRejectEqual:
      return v == a;
  }
  // Reached only by a value outside the enumerators; such a test rejects nothing.
  return false;
}

// T is the type the option stores its values in.
template <class Field, class T>
class FieldCriterion final : public FilterCriterion {
 public:
  // Only the pointer to the name is stored, so the text must outlive the criterion. A one-value
  // test leaves b unused.
  FieldCriterion(const char* name, FieldTest test, T a, T b = T{}) : name_(name), test_(test), a_(a), b_(b) {}

  const char* name() const override { return name_; }
  int write_option_text(char* buffer, std::size_t size) const override {
    OptionText text(name_);
    text << a_;
    // A second number after a one-value option would no longer match what that option reads.
    if (is_interval(test_)) text << b_;
    return text.write(buffer, size);
  }
  std::uint32_t needed_fields() const override { return Field::fields; }
  bool filter(const PointRecord& point) override {
    // The presence check comes first, so a missing field is neither read nor compared.
    return Field::present(point) && field_rejects(test_, Field::get(point), a_, b_);
  }

 private:
  const char* name_;
  FieldTest test_;
  T a_;
  T b_;
};

namespace point_fields {

struct AlwaysPresent {
  static bool present(const PointRecord&) { return true; }
};
// A mask of 0 requests no optional field for this value.
struct FieldX : AlwaysPresent {
  static constexpr std::uint32_t fields = 0;
  static double get(const PointRecord& p) { return x(p); }
};
struct FieldY : AlwaysPresent {
  static constexpr std::uint32_t fields = 0;
  static double get(const PointRecord& p) { return y(p); }
};
struct FieldZ : AlwaysPresent {
  static constexpr std::uint32_t fields = kZ;
  static double get(const PointRecord& p) { return z(p); }
};
// The raw fields compare the stored integers, without the conversion to coordinates that x, y and
// z go through.
struct FieldRawX : AlwaysPresent {
  static constexpr std::uint32_t fields = 0;
  static std::int32_t get(const PointRecord& p) { return p.X; }
};
struct FieldRawY : AlwaysPresent {
  static constexpr std::uint32_t fields = 0;
  static std::int32_t get(const PointRecord& p) { return p.Y; }
};
struct FieldRawZ : AlwaysPresent {
  static constexpr std::uint32_t fields = kZ;
  static std::int32_t get(const PointRecord& p) { return p.Z; }
};
struct FieldNumberOfReturns : AlwaysPresent {
  static constexpr std::uint32_t fields = 0;
  static std::int32_t get(const PointRecord& p) { return number_of_returns(p); }
};
struct FieldScanDirection : AlwaysPresent {
  static constexpr std::uint32_t fields = kFlags;
  static std::int32_t get(const PointRecord& p) { return scan_direction_flag(p); }
};
struct FieldScannerChannel : AlwaysPresent {
  static constexpr std::uint32_t fields = 0;
  static std::int32_t get(const PointRecord& p) { return scanner_channel(p); }
};
struct FieldWavePacketIndex : AlwaysPresent {
  static constexpr std::uint32_t fields = kWavePacket;
  static std::int32_t get(const PointRecord& p) { return wave_packet_index(p); }
};
struct FieldIntensity : AlwaysPresent {
  static constexpr std::uint32_t fields = kIntensity;
  static std::int32_t get(const PointRecord& p) { return p.intensity; }
};
struct FieldScanAngle : AlwaysPresent {
  static constexpr std::uint32_t fields = kScanAngle;
  static std::int32_t get(const PointRecord& p) { return p.scan_angle_rank; }
};
struct FieldUserData : AlwaysPresent {
  static constexpr std::uint32_t fields = kUserData;
  static std::int32_t get(const PointRecord& p) { return p.user_data; }
};
struct FieldPointSource : AlwaysPresent {
  static constexpr std::uint32_t fields = kPointSource;
  static std::int32_t get(const PointRecord& p) { return p.point_source_ID; }
};
// The one field here that a point may lack, hence its own presence check.
struct FieldGpsTime {
  static constexpr std::uint32_t fields = kGpsTime;
  static bool present(const PointRecord& p) { return p.has_gps_time != 0; }
  static double get(const PointRecord& p) { return p.gps_time; }
};
// Channel 3 is near infrared and needs its own mask bit besides the colour bits.
template <int Channel>
struct FieldColour : AlwaysPresent {
  static constexpr std::uint32_t fields = Channel == 3 ? kRgb | kNir : kRgb;
  static std::int32_t get(const PointRecord& p) { return p.rgb[Channel]; }
};
// Signed, so it can fall below zero: red 200, green 50, blue 100 gives 100 - 200 - 100 = -200.
struct FieldExcessGreen : AlwaysPresent {
  static constexpr std::uint32_t fields = kRgb;
  static std::int32_t get(const PointRecord& p) { return 2 * p.rgb[1] - p.rgb[0] - p.rgb[2]; }
};
// Normalised difference (v - r) / (v + r); not a number (never kept) when v + r is 0.
inline double normalised_difference(std::int32_t v, std::int32_t r) {
  // Both parts are converted before dividing, since integer division would drop the fraction: 300
  // against 100 gives 200 / 400 = 0.5, not 0.
  return v + r == 0 ? std::numeric_limits<double>::quiet_NaN()
                    : static_cast<double>(v - r) / static_cast<double>(v + r);
}
// Red is always the second operand, so a positive index means the channel exceeds red.
template <int Channel>
struct FieldNdiAgainstRed : AlwaysPresent {
  static constexpr std::uint32_t fields = Channel == 3 ? kRgb | kNir : kRgb;
  static double get(const PointRecord& p) { return normalised_difference(p.rgb[Channel], p.rgb[0]); }
};
// The opposite sign of the green against red index for the same point.
struct FieldNdiRedGreen : AlwaysPresent {
  static constexpr std::uint32_t fields = kRgb;
  static double get(const PointRecord& p) { return normalised_difference(p.rgb[0], p.rgb[1]); }
};
struct FieldNdiIntensityRed : AlwaysPresent {
  static constexpr std::uint32_t fields = kRgb | kIntensity;
  static double get(const PointRecord& p) { return normalised_difference(p.intensity, p.rgb[0]); }
};

}  // namespace point_fields
