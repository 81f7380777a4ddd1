/*
 * Changes the small bit fields of a point in place, one point per transform call. For the set and
 * replace operations a selector indexes the tables and steers the switches to the record's member.
 * Their constructors clamp the arguments once, so transform stores them unchecked and the option
 * text carries the clamped numbers. The other two operations work on fixed members.
 */
#include "FlagOperations.h"

#include "OptionText.h"
#include "PointFields.h"

namespace {
// Indexed by the numeric value of PointBits, so the order must follow the enum: six single bits,
// the channel, then legacy and extended numbers in turn.
constexpr std::uint32_t kLimits[] = {1, 1, 1, 1, 1, 1, 3, 7, 15, 7, 15};

std::uint32_t get_bits(const PointRecord& p, PointBits bits) {
  switch (bits) {
    case PointBits::kReturnNumber:
      return p.return_number;
    case PointBits::kExtendedReturnNumber:
      return p.extended_return_number;
    case PointBits::kNumberOfReturns:
      return p.number_of_returns;
    case PointBits::kExtendedNumberOfReturns:
      return p.extended_number_of_returns;
    default:
      return 0;  // only the numbers are compared
  }
}

void set_bits(PointRecord& p, PointBits bits, std::uint8_t v) {
  // The extended flag bits: synthetic 1, keypoint 2, withheld 4, overlap 8.
  auto set_extended_flag = [&p](unsigned bit, std::uint8_t on) {
    // Only the given bit changes: clearing withheld in 7 gives 7 & ~4 & 15 = 3, where the 15 cuts
    // the wide complement to four bits.
    p.extended_classification_flags =
        on ? p.extended_classification_flags | bit : p.extended_classification_flags & ~bit & 15u;
  };
  switch (bits) {
    case PointBits::kWithheld:
      p.withheld_flag = v;
      set_extended_flag(4, v);
      break;
    case PointBits::kSynthetic:
      p.synthetic_flag = v;
      set_extended_flag(1, v);
      break;
    case PointBits::kKeypoint:
      p.keypoint_flag = v;
      set_extended_flag(2, v);
      break;
    case PointBits::kOverlap:
      // Overlap is written to the extended bits alone, while the three flags above keep a second
      // member in step.
      set_extended_flag(8, v);
      break;
    case PointBits::kScanDirection:
      p.scan_direction_flag = v;
      break;
    case PointBits::kEdgeOfFlightLine:
      p.edge_of_flight_line = v;
      break;
    case PointBits::kScannerChannel:
      p.extended_scanner_channel = v;
      break;
    case PointBits::kReturnNumber:
      p.return_number = v;
      break;
    case PointBits::kExtendedReturnNumber:
      p.extended_return_number = v;
      break;
    case PointBits::kNumberOfReturns:
      p.number_of_returns = v;
      break;
    case PointBits::kExtendedNumberOfReturns:
      p.extended_number_of_returns = v;
      break;
  }
}

// Clamps instead of wrapping: 20 for a legacy return number becomes 7, not 4. Every limit fits in
// a byte, so the cast loses nothing.
std::uint8_t limited(PointBits bits, std::uint32_t value) {
  std::uint32_t limit = bits_limit(bits);
  return static_cast<std::uint8_t>(value > limit ? limit : value);
}
}  // namespace

std::uint32_t bits_limit(PointBits bits) {
  return kLimits[static_cast<int>(bits)];
}

SetBitsOperation::SetBitsOperation(PointBits bits, std::uint32_t value)
    : bits_(bits), value_(limited(bits, value)) {}

const char* SetBitsOperation::name() const {
  // Follows the enum order too, so a new field needs its entry at the same position here and in
  // kLimits.
  static const char* const kNames[] = {"-set_withheld_flag",
                                       "-set_synthetic_flag",
                                       "-set_keypoint_flag",
                                       "-set_overlap_flag",
                                       "-set_scan_direction_flag",
                                       "-set_edge_of_flight_line",
                                       "-set_scanner_channel",
                                       "-set_return_number",
                                       "-set_extended_return_number",
                                       "-set_number_of_returns",
                                       "-set_extended_number_of_returns"};
  return kNames[static_cast<int>(bits_)];
}

int SetBitsOperation::write_option_text(char* buffer, std::size_t size) const {
  return (OptionText(name()) << value_).write(buffer, size);
}

void SetBitsOperation::transform(PointRecord& point) {
  set_bits(point, bits_, value_);
}

ReplaceBitsOperation::ReplaceBitsOperation(PointBits bits, std::uint32_t from, std::uint32_t to)
    : bits_(bits), from_(limited(bits, from)), to_(limited(bits, to)) {}

const char* ReplaceBitsOperation::name() const {
  switch (bits_) {
    case PointBits::kReturnNumber:
      return "-replace_return_number";
    case PointBits::kNumberOfReturns:
      return "-replace_number_of_returns";
    case PointBits::kExtendedReturnNumber:
      return "-replace_extended_return_number";
    default:
      return "-replace_extended_number_of_returns";
  }
}

int ReplaceBitsOperation::write_option_text(char* buffer, std::size_t size) const {
  return (OptionText(name()) << from_ << to_).write(buffer, size);
}

void ReplaceBitsOperation::transform(PointRecord& point) {
  if (get_bits(point, bits_) == from_) set_bits(point, bits_, to_);
}

void FixZeroReturnsOperation::transform(PointRecord& point) {
  // The two tests are independent: 0 of 0 becomes 1 of 1, and 0 of 3 becomes 1 of 3.
  if (point.number_of_returns == 0) point.number_of_returns = 1;
  if (point.return_number == 0) point.return_number = 1;
}

void ScannerChannelPackOperation::transform(PointRecord& point) {
  if (pack_) {
    // ID 1000 with channel 2 gives 4002. An ID above 16383 loses its top two bits in the cast, and
    // unpacking cannot bring them back.
    point.point_source_ID =
        static_cast<std::uint16_t>(point.point_source_ID * 4u + point.extended_scanner_channel);
  } else {
    // The channel must be read before the division drops the low two bits: 4002 gives channel 2,
    // then ID 1000.
    point.extended_scanner_channel = point.point_source_ID & 3u;
    point.point_source_ID = static_cast<std::uint16_t>(point.point_source_ID / 4u);
  }
}
