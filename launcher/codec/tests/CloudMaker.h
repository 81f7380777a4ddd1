// Generated point clouds for the coder tests and benchmarks: scan lines over
// a smooth terrain with multiple returns, changing attributes, interleaved
// flight lines in GPS time, colour, wave packets and extra bytes.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

#include "PointRecord.h"
#include "RawItems.h"

class CloudMaker {
 public:
  explicit CloudMaker(uint32_t seed = 1) : rng(seed) {}

  // Fills the point's values for every item it has.
  void next(PointRecord& p) {
    if (r >= n) {
      r = 0;
      n = rng() % 10 < 7 ? 1 : 1 + rng() % (rng() % 20 == 0 ? 7 : 3);
      pulse++;
      x += 25 + static_cast<int32_t>(rng() % 11) - 5;
      if (pulse % 400 == 0) {
        y += 90;
        x -= 400 * 25;
        direction ^= 1;
      }
      if (pulse % 5000 == 0) line = (line + 1 + rng() % 3) % 4;
      angle = static_cast<int8_t>(((pulse % 400) * 60) / 400 - 30);
      time_ticks[line] += 10 + (rng() % 50 == 0 ? rng() % 1000 : 0);
    }
    r++;
    const double ground = 1000 + 400 * std::sin(x * 1e-4) + 250 * std::cos(y * 1.3e-4);
    p.X = x + static_cast<int32_t>(rng() % 3);
    p.Y = y + static_cast<int32_t>(rng() % 3);
    p.Z = static_cast<int32_t>(ground) + (n - r) * 300 + static_cast<int32_t>(rng() % 7);
    p.intensity = static_cast<uint16_t>(800 / r + rng() % 40);
    p.return_number = r;
    p.number_of_returns = n;
    p.scan_direction_flag = direction;
    p.edge_of_flight_line = pulse % 400 == 0;
    p.classification = r == n ? (rng() % 10 < 8 ? 2 : 6) : 5;
    p.synthetic_flag = rng() % 500 == 0;
    p.keypoint_flag = 0;
    p.withheld_flag = rng() % 1000 == 0;
    p.scan_angle_rank = angle;
    p.user_data = rng() % 100 == 0 ? static_cast<uint8_t>(rng()) : 0;
    p.point_source_ID = static_cast<uint16_t>(100 + line);
    p.gps_time = 300000.0 + line * 2000.0 + time_ticks[line] * 1e-6;
    if (rng() % 300 == 0) p.gps_time += 1e7;  // a time far from the rest
    // Colour of an 8-bit image scaled to 16 bits, as aerial colour usually
    // is: smooth over the terrain, grey on roads, with a little noise.
    const int shade = static_cast<int>(120 + 60 * std::sin(x * 3e-4) + 30 * std::cos(y * 5e-4)) + rng() % 9;
    if (rng() % 8 == 0) {
      p.rgb[0] = p.rgb[1] = p.rgb[2] = static_cast<uint16_t>(shade << 8);
    } else {
      p.rgb[0] = static_cast<uint16_t>((shade * 3 / 4 + rng() % 5) << 8);
      p.rgb[1] = static_cast<uint16_t>((shade + rng() % 5) << 8);
      p.rgb[2] = static_cast<uint16_t>((shade / 2 + rng() % 5) << 8);
    }
    const uint16_t grey = static_cast<uint16_t>(shade << 8);
    p.rgb[3] = static_cast<uint16_t>(grey ^ 0x5555);
    make_wave_packet(p.wave_packet);
    for (int32_t i = 0; i < p.num_extra_bytes; i++) {
      p.extra_bytes[i] = static_cast<uint8_t>(i == 0           ? r
                                              : i == 1         ? (pulse >> 4)
                                              : rng() % 4 == 0 ? rng()
                                                               : 7);
    }
    if (p.extended_point_type) make_extended(p);
  }

 private:
  void make_wave_packet(uint8_t* w) {
    w[0] = static_cast<uint8_t>(1 + (rng() % 50 == 0));
    const uint32_t size = rng() % 20 == 0 ? 128 + rng() % 64 : 256;
    packet_offset += rng() % 100 == 0  ? (uint64_t{1} << 33) + rng()
                     : rng() % 30 == 0 ? rng() % 5000
                                       : last_size;
    last_size = size;
    std::memcpy(w + 1, &packet_offset, 8);
    std::memcpy(w + 9, &size, 4);
    const float location = 1000.0f + r * 10.0f + static_cast<float>(rng() % 100) * 0.5f;
    const float dx = 1e-4f * angle, dy = 2e-5f, dz = -1.5e-4f;
    std::memcpy(w + 13, &location, 4);
    std::memcpy(w + 17, &dx, 4);
    std::memcpy(w + 21, &dy, 4);
    std::memcpy(w + 25, &dz, 4);
  }

  // The extended fields of formats 6 to 10, as a reader expands them from
  // the 30-byte record: several scanner channels, up to 15 returns,
  // classes above 31, all four classification flags.
  void make_extended(PointRecord& p) {
    uint8_t file[30] = {};
    std::memcpy(file, &p.X, 14);
    const uint32_t channel = (pulse / 7) % 3 + (line == 3);
    const uint32_t ext_n = n == 1 && pulse % 40 == 0 ? 8 + pulse % 8 : n;
    const uint32_t ext_r = ext_n > n ? (rng() % 4 == 0 ? 9 + rng() % 7 : r) : r;
    file[14] = static_cast<uint8_t>(ext_r | ext_n << 4);
    const uint32_t class_flags = rng() % 50 == 0 ? rng() % 16 : 0;
    file[15] = static_cast<uint8_t>(class_flags | channel << 4 | direction << 6 | (pulse % 400 == 0) << 7);
    file[16] = static_cast<uint8_t>(rng() % 20 == 0 ? 32 + rng() % 200 : p.classification);
    file[17] = p.user_data;
    const int16_t angle = static_cast<int16_t>(angle_units + static_cast<int>(rng() % 3));
    std::memcpy(file + 18, &angle, 2);
    std::memcpy(file + 20, &p.point_source_ID, 2);
    std::memcpy(file + 22, &p.gps_time, 8);
    expand_extended_point(file, p.core());
    angle_units = static_cast<int16_t>(((pulse % 400) * 60 / 400 - 30) * 166);
  }

  int16_t angle_units = 0;
  std::mt19937 rng;
  uint8_t r = 1, n = 1, direction = 0;
  uint64_t pulse = 0;
  int32_t x = 1000000, y = 2000000;
  int8_t angle = 0;
  unsigned line = 0;
  uint64_t time_ticks[4] = {};
  uint64_t packet_offset = 0;
  uint32_t last_size = 0;
};
