// Test files whose points vary every field of their format, and every byte
// a reader gives of its points, for comparing readers byte for byte.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "LasBuilder.h"
#include "PointReader.h"

namespace lastest {

// A LAS file of n points of the format with every field varied.
inline std::string varied_tile(uint8_t format, double x0, int n, uint16_t extra_bytes) {
  LasBuilder b(format >= 6 ? 4 : 2, format, extra_bytes);
  for (int i = 0; i < n; i++) {
    BuilderPoint p;
    p.x = int32_t(std::llround((x0 + i * 1.37) * 100));
    p.y = 100 * i;
    p.z = -7 * i;
    p.intensity = uint16_t(i * 977);
    p.number_of_returns = uint8_t(1 + i % (format >= 6 ? 15 : 7));
    p.return_number = uint8_t(1 + (i * 5) % p.number_of_returns);
    p.scan_direction = i % 2, p.edge_of_flight_line = i % 3 == 0;
    p.classification = uint8_t((i * 13) % (format >= 6 ? 256 : 32));
    p.synthetic = i % 4 == 1, p.keypoint = i % 5 == 2, p.withheld = i % 7 == 3, p.overlap = i % 3 == 1;
    p.scanner_channel = uint8_t(i % 4);
    p.scan_angle_rank = int8_t(i % 181 - 90);
    p.scan_angle = int16_t(i * 311 - 15000);
    p.user_data = uint8_t(i * 3);
    p.point_source_ID = uint16_t(i * 17);
    p.gps_time = 1000.5 + i;
    p.red = uint16_t(i), p.green = uint16_t(2 * i), p.blue = uint16_t(3 * i), p.nir = uint16_t(4 * i);
    p.extra_bytes = std::string(extra_bytes, char('a' + i % 26));
    b.add_point(p);
  }
  return b.build();
}

// Every byte a reader gives of a point: the fixed block, the wave packet
// and the extra bytes.
inline std::vector<std::string> point_bytes(PointReader& reader) {
  std::vector<std::string> out;
  while (reader.read_point()) {
    const PointRecord& p = reader.point;
    std::string bytes(reinterpret_cast<const char*>(p.core()), 48 + sizeof p.wave_packet);
    if (p.extra_bytes) bytes.append(reinterpret_cast<const char*>(p.extra_bytes), size_t(p.num_extra_bytes));
    out.push_back(bytes);
  }
  return out;
}

}  // namespace lastest
