#pragma once
// The small integer fields of a point by one name each, for the operations that
// load, store and copy them: intensity, the four colour words, user data, point
// source ID and scanner channel.
#include <cstdint>

#include "PointFields.h"
#include "Quantize.h"

enum class PointValue { kIntensity, kRed, kGreen, kBlue, kNir, kUserData, kPointSource, kScannerChannel };

namespace point_values {

inline std::uint32_t get(const PointRecord& p, PointValue v) {
  switch (v) {
    case PointValue::kIntensity:
      return p.intensity;
    case PointValue::kRed:
    case PointValue::kGreen:
    case PointValue::kBlue:
    case PointValue::kNir:
      return p.rgb[static_cast<int>(v) - 1];
    case PointValue::kUserData:
      return p.user_data;
    case PointValue::kPointSource:
      return p.point_source_ID;
    case PointValue::kScannerChannel:
      return p.extended_scanner_channel;
  }
  return 0;
}

// Stores the low bits of the value that the field holds.
inline void set(PointRecord& p, PointValue v, std::uint32_t value) {
  switch (v) {
    case PointValue::kIntensity:
      p.intensity = static_cast<std::uint16_t>(value);
      break;
    case PointValue::kRed:
    case PointValue::kGreen:
    case PointValue::kBlue:
    case PointValue::kNir:
      p.rgb[static_cast<int>(v) - 1] = static_cast<std::uint16_t>(value);
      break;
    case PointValue::kUserData:
      p.user_data = static_cast<std::uint8_t>(value);
      break;
    case PointValue::kPointSource:
      p.point_source_ID = static_cast<std::uint16_t>(value);
      break;
    case PointValue::kScannerChannel:
      p.extended_scanner_channel = value & 3u;
      break;
  }
}

// The word the field has in option names ("intensity", "red", "user_data", ...).
inline const char* word(PointValue v) {
  static const char* const kWords[] = {"intensity", "red",       "green",        "blue",
                                       "nir",       "user_data", "point_source", "scanner_channel"};
  return kWords[static_cast<int>(v)];
}

// The bits of the selective-decompression mask that decode the field.
inline std::uint32_t needed(PointValue v) {
  static const std::uint32_t kNeeded[] = {
      point_fields::kIntensity, point_fields::kRgb,      point_fields::kRgb,         point_fields::kRgb,
      point_fields::kNir,       point_fields::kUserData, point_fields::kPointSource, point_fields::kFlags};
  return kNeeded[static_cast<int>(v)];
}

// Stores a real value into the field, truncated toward zero and kept within the
// field's range (a value that does not fit counts).
inline void store_truncated(PointRecord& p, PointValue v, double value, std::uint64_t& overflow_count) {
  switch (v) {
    case PointValue::kIntensity:
      ::store_truncated(value, p.intensity, overflow_count);
      break;
    case PointValue::kUserData:
      ::store_truncated(value, p.user_data, overflow_count);
      break;
    case PointValue::kPointSource:
      ::store_truncated(value, p.point_source_ID, overflow_count);
      break;
    case PointValue::kScannerChannel: {
      std::uint8_t channel = p.extended_scanner_channel;
      ::store_truncated(value, channel, overflow_count);
      if (channel > 3) {
        channel = 3;
        ++overflow_count;
      }
      p.extended_scanner_channel = channel;
      break;
    }
    default:
      ::store_truncated(value, p.rgb[static_cast<int>(v) - 1], overflow_count);
      break;
  }
}

}  // namespace point_values
