// Coded items of the point formats 0 to 5: core point, GPS time, RGB, wave
// packet and extra bytes. Each body is written once for both directions
// (see EncodeSide / DecodeSide).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "ItemCoder.h"
#include "MedianOfFive.h"

// The 20-byte core of a legacy point.
struct LegacyPoint {
  int32_t x, y, z;
  uint16_t intensity;
  uint8_t returns, classification, scan_angle, user_data;
  uint16_t point_source;

  // Fields go one by one to fixed byte offsets 0 to 19, so the struct's own padding need not match
  // the record. load and store must keep to the same offsets.
  void load(const uint8_t* item);
  void store(uint8_t* item) const;
};

// 256 symbol models, each made (and initialised) on its first use.
template <class Side>
class LazyModels {
 public:
  // A model is made when its slot first comes up, so contexts that the data never shows cost no
  // memory for one. The array goes on owning the model behind the returned pointer.
  ArithSymbolModel* get(Side& side, uint8_t slot) {
    if (!models[slot]) models[slot] = make_symbol_model(side, 256);
    return models[slot].get();
  }
  // Resets the models made so far; a slot still empty gets a fresh model from get() when it is
  // needed. Models are kept over a reset, so a new chunk need not make them again.
  void init(Side& side) {
    for (auto& m : models)
      if (m) side.coder->init_symbol_model(m.get());
  }

 private:
  std::array<std::unique_ptr<ArithSymbolModel>, 256> models;
};

// Predicts a coordinate step from the median of the last three steps and codes the other fields
// where they differ from the previous record.
template <class Side>
class PointCoreV1 {
 public:
  PointCoreV1(Side side, uint32_t size);
  void init(const uint8_t* item);
  void code(typename Side::Item item);

 private:
  // Must stay declared before changed_model: members are initialised in this order, and the
  // constructor makes that model from side.
  Side side;
  typename Side::IntCoder ic_dx, ic_dy, ic_z, ic_intensity, ic_scan_angle, ic_point_source;
  std::unique_ptr<ArithSymbolModel> changed_model;
  LazyModels<Side> returns_models, class_models, user_data_models;
  LegacyPoint last{};
  // The last three steps in x and y. They are zero after init, and the median of one step and two
  // zeros is still 0, so the first two steps are both predicted as 0.
  int32_t last_x_diffs[3]{}, last_y_diffs[3]{};
  // Where the next step goes in both arrays: 0, 1, 2 and round again, which overwrites the oldest.
  int slot = 0;
};

// Keeps its predictions apart by number of returns and return number, so that records of a similar
// return predict one another.
template <class Side>
class PointCoreV2 {
 public:
  PointCoreV2(Side side, uint32_t size);
  void init(const uint8_t* item);
  void code(typename Side::Item item);

 private:
  // Declared first for the same reason as in PointCoreV1: the models are made from it.
  Side side;
  typename Side::IntCoder ic_dx, ic_dy, ic_z, ic_intensity, ic_point_source;
  // Bit 6 of the returns byte picks which of the two scan angle models is used.
  std::unique_ptr<ArithSymbolModel> changed_model, scan_angle_models[2];
  LazyModels<Side> returns_models, class_models, user_data_models;
  LegacyPoint last{};
  // The medians and last_intensities share one index, 0 to 15, taken from return_slot_table.
  MedianOfFive x_medians[16], y_medians[16];
  uint16_t last_intensities[16]{};
  // Indexed by height_slot_table, whose entries run from 0 to 7.
  int32_t last_heights[8]{};
};

template <class Side>
class GpsTimeV1 {
 public:
  GpsTimeV1(Side side, uint32_t size);
  void init(const uint8_t* item);
  void code(typename Side::Item item);

 private:
  Side side;
  typename Side::IntCoder ic_time;
  std::unique_ptr<ArithSymbolModel> zero_model, multi_model;
  int64_t last_time = 0;
  int32_t last_diff = 0;
  int32_t extreme_count = 0;
};

template <class Side>
class GpsTimeV2 {
 public:
  GpsTimeV2(Side side, uint32_t size);
  void init(const uint8_t* item);
  void code(typename Side::Item item);

 private:
  int64_t code_time(int64_t time, bool switched);
  void bump_extreme(int32_t d);
  int64_t new_sequence(int64_t time);

  Side side;
  typename Side::IntCoder ic_time;
  std::unique_ptr<ArithSymbolModel> zero_model, multi_model;
  int64_t times[4]{};
  int32_t diffs[4]{};
  int32_t extreme_counts[4]{};
  unsigned cur = 0, next = 0;
};

template <class Side>
class RgbV1 {
 public:
  RgbV1(Side side, uint32_t size);
  void init(const uint8_t* item);
  void code(typename Side::Item item);

 private:
  Side side;
  typename Side::IntCoder ic_byte;
  std::unique_ptr<ArithSymbolModel> byte_model;
  uint8_t last[6]{};
};

template <class Side>
class RgbV2 {
 public:
  RgbV2(Side side, uint32_t size);
  void init(const uint8_t* item);
  void code(typename Side::Item item);

 private:
  Side side;
  std::unique_ptr<ArithSymbolModel> byte_model, diff_models[6];
  uint8_t last[6]{};
};

template <class Side>
class WavePacketV1 {
 public:
  WavePacketV1(Side side, uint32_t size);
  void init(const uint8_t* item);
  void code(typename Side::Item item);

 private:
  Side side;
  typename Side::IntCoder ic_offset_diff, ic_packet_size, ic_return_point, ic_xyz;
  std::unique_ptr<ArithSymbolModel> index_model, offset_case_models[4];
  uint8_t last[29]{};
  int32_t last_offset_diff = 0;
  uint32_t last_offset_case = 0;
};

template <class Side>
class BytesV1 {
 public:
  BytesV1(Side side, uint32_t size);
  void init(const uint8_t* item);
  void code(typename Side::Item item);

 private:
  Side side;
  // Extra bytes have no fixed length, so the length is kept here and the previous record is a
  // vector instead of an array.
  uint32_t size;
  typename Side::IntCoder ic_bytes;
  std::vector<uint8_t> last;
};

template <class Side>
class BytesV2 {
 public:
  BytesV2(Side side, uint32_t size);
  void init(const uint8_t* item);
  void code(typename Side::Item item);

 private:
  Side side;
  uint32_t size;
  std::vector<std::unique_ptr<ArithSymbolModel>> models;
  std::vector<uint8_t> last;
};

using ItemReader_point_v1 = CodedItemReader<PointCoreV1>;
using ItemWriter_point_v1 = CodedItemWriter<PointCoreV1>;
using ItemReader_point_v2 = CodedItemReader<PointCoreV2>;
using ItemWriter_point_v2 = CodedItemWriter<PointCoreV2>;
using ItemReader_gps_time_v1 = CodedItemReader<GpsTimeV1>;
using ItemWriter_gps_time_v1 = CodedItemWriter<GpsTimeV1>;
using ItemReader_gps_time_v2 = CodedItemReader<GpsTimeV2>;
using ItemWriter_gps_time_v2 = CodedItemWriter<GpsTimeV2>;
using ItemReader_rgb_v1 = CodedItemReader<RgbV1>;
using ItemWriter_rgb_v1 = CodedItemWriter<RgbV1>;
using ItemReader_rgb_v2 = CodedItemReader<RgbV2>;
using ItemWriter_rgb_v2 = CodedItemWriter<RgbV2>;
using ItemReader_wave_packet_v1 = CodedItemReader<WavePacketV1>;
using ItemWriter_wave_packet_v1 = CodedItemWriter<WavePacketV1>;
using ItemReader_bytes_v1 = CodedItemReader<BytesV1>;
using ItemWriter_bytes_v1 = CodedItemWriter<BytesV1>;
using ItemReader_bytes_v2 = CodedItemReader<BytesV2>;
using ItemWriter_bytes_v2 = CodedItemWriter<BytesV2>;
