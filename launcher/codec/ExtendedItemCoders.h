// Coding cores of the layered items of the point formats 6 to 10: extended
// core point with GPS time (type 10), colour (11), colour and near infrared
// (12), wave packet (13) and extra bytes (14). Each is a template over the
// direction (LayeredEncodeSide / LayeredDecodeSide) and takes the item
// version (3 or 4) at construction.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "LayeredItemCoder.h"
#include "MedianOfFive.h"

// The first 48 bytes of the in-memory point as the extended core point
// coder sees them.
struct ExtendedPointView {
  int32_t x, y, z;
  uint16_t intensity;
  uint8_t legacy_returns, legacy_classification;
  int8_t scan_angle_rank;
  uint8_t user_data;
  uint16_t point_source;
  int16_t scan_angle;
  uint8_t flags;  // bits 0-1 point type, 2-3 scanner channel, 4-7 classification flags
  uint8_t classification;
  uint8_t returns;  // bits 0-3 return number, 4-7 number of returns
  uint8_t spare[3];
  uint32_t gps_time_changed;
  int64_t gps_time;  // bit pattern of the 64-bit float
  uint16_t colour[4];

  uint32_t r() const { return returns & 15; }
  uint32_t n() const { return returns >> 4; }
  uint32_t channel() const { return (flags >> 2) & 3; }
};
static_assert(sizeof(ExtendedPointView) == 48);

// Up to four interleaved GPS time sequences of one scanner context.
template <class Side>
struct GpsSequences {
  uint32_t last = 0, next = 0;
  int64_t times[4] = {};
  int32_t diffs[4] = {};
  int32_t extremes[4] = {};
  std::unique_ptr<ArithSymbolModel> multi_model, zero_model;
  std::unique_ptr<typename Side::IntCoder> ic_time;
};

template <class Side>
struct ExtendedPointContext {
  bool in_use = false;
  bool made = false;
  ExtendedPointView last{};
  uint16_t last_intensity[8] = {};
  MedianOfFive median_x[12], median_y[12];
  int32_t last_z[8] = {};
  std::unique_ptr<ArithSymbolModel> changed_values[8], channel_model, same_time_return_model;
  std::unique_ptr<ArithSymbolModel> returns_count_models[16], return_number_models[16];
  std::unique_ptr<ArithSymbolModel> classification_models[64], flags_models[64], user_data_models[64];
  std::unique_ptr<typename Side::IntCoder> ic_dx, ic_dy, ic_z, ic_intensity, ic_scan_angle, ic_point_source;
  GpsSequences<Side> gps;
};

template <class Side>
class ExtendedPointCore {
 public:
  enum Layer : uint32_t {
    xy,
    z,
    classification,
    flags,
    intensity,
    scan_angle,
    user_data,
    point_source,
    gps_time
  };

  // The side holds the nine layers.
  ExtendedPointCore(Side side, uint32_t version) : layers(std::move(side)), version(version) {}

  void init(const uint8_t* item, uint32_t& context);
  void code(typename Side::Item item, uint32_t& context);
  const bool* always_kept() const;

  Side layers;

 private:
  void init_context(uint32_t c, const ExtendedPointView& from);
  ArithSymbolModel* lazy(std::unique_ptr<ArithSymbolModel>& slot, uint32_t layer, uint32_t symbols);
  int64_t code_time(ExtendedPointContext<Side>& ctx, int64_t time);

  uint32_t version;
  uint32_t current = 0;
  ExtendedPointContext<Side> contexts[4];
};

// Colour (type 11, one layer) or colour and NIR (type 12, two layers).
template <class Side>
class ExtendedRgbCore {
 public:
  // The side holds the colour layer and, with NIR, the NIR layer.
  ExtendedRgbCore(Side side, uint32_t version, bool nir)
      : layers(std::move(side)), version(version), nir(nir) {}

  void init(const uint8_t* item, uint32_t& context);
  void code(typename Side::Item item, uint32_t& context);
  const bool* always_kept() const { return nullptr; }

  Side layers;

 private:
  struct Context {
    bool in_use = false;
    uint16_t last[4] = {};
    std::unique_ptr<ArithSymbolModel> used_model, diff_models[6], nir_used_model, nir_diff_models[2];
  };
  void init_context(Context& c, const uint16_t* from);

  uint32_t version;
  bool nir;
  uint32_t current = 0;
  Context contexts[4];
};

template <class Side>
class ExtendedWavePacketCore {
 public:
  ExtendedWavePacketCore(Side side, uint32_t version) : layers(std::move(side)), version(version) {}

  void init(const uint8_t* item, uint32_t& context);
  void code(typename Side::Item item, uint32_t& context);
  const bool* always_kept() const { return nullptr; }

  Side layers;

 private:
  struct Context {
    bool in_use = false;
    uint8_t last[29] = {};
    uint32_t last_offset_symbol = 0;
    int32_t last_offset_diff = 0;
    std::unique_ptr<ArithSymbolModel> index_model, offset_models[4];
    std::unique_ptr<typename Side::IntCoder> ic_offset_diff, ic_packet_size, ic_return_point, ic_xyz;
  };
  void init_context(Context& c, const uint8_t* from);

  uint32_t version;
  uint32_t current = 0;
  Context contexts[4];
};

template <class Side>
class ExtendedBytesCore {
 public:
  // The side holds one layer per byte.
  ExtendedBytesCore(Side side, uint32_t size, uint32_t version)
      : layers(std::move(side)), size(size), version(version) {}

  void init(const uint8_t* item, uint32_t& context);
  void code(typename Side::Item item, uint32_t& context);
  const bool* always_kept() const { return nullptr; }

  Side layers;

 private:
  struct Context {
    bool in_use = false;
    std::vector<uint8_t> last;
    std::vector<std::unique_ptr<ArithSymbolModel>> models;
  };
  void init_context(Context& c, const uint8_t* from);

  uint32_t size;
  uint32_t version;
  uint32_t current = 0;
  Context contexts[4];
};

// The reference of a record of types 11 to 14 after a possible context
// switch: the new context is started from the previous one's last item when
// it is not in use; version 3 predicts the first item after a switch into a
// context already in use from the previous context's last item.
template <class Context, class Start, class Last>
auto* switch_context(Context* contexts, uint32_t& current, uint32_t context, uint32_t version, Start start,
                     Last last_of) {
  context &= 3;
  if (context == current) return last_of(contexts[current]);
  const uint32_t previous = current;
  current = context;
  if (!contexts[current].in_use) {
    start(contexts[current], last_of(contexts[previous]));
    return last_of(contexts[current]);
  }
  return version >= 4 ? last_of(contexts[current]) : last_of(contexts[previous]);
}

using ItemReader_extended_point = LayeredItemReader<ExtendedPointCore>;
using ItemWriter_extended_point = LayeredItemWriter<ExtendedPointCore>;
using ItemReader_extended_rgb = LayeredItemReader<ExtendedRgbCore>;
using ItemWriter_extended_rgb = LayeredItemWriter<ExtendedRgbCore>;
using ItemReader_extended_wave_packet = LayeredItemReader<ExtendedWavePacketCore>;
using ItemWriter_extended_wave_packet = LayeredItemWriter<ExtendedWavePacketCore>;
using ItemReader_extended_bytes = LayeredItemReader<ExtendedBytesCore>;
using ItemWriter_extended_bytes = LayeredItemWriter<ExtendedBytesCore>;
