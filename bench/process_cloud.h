#pragma once
// The points the filter and transform benchmarks run over, and an argument list
// made from an option line.
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "PointRecord.h"

inline constexpr int kPoints = 10'000'000;
// Points of varied content, read over and over; few enough to stay in the cache,
// as a reader fills the same point record again and again.
inline constexpr int kDistinct = 1 << 12;

struct BenchCloud {
  LasScaleOffset scale_offset;
  std::unique_ptr<PointRecord[]> points{new PointRecord[kDistinct]};
  BenchCloud() {
    std::uint32_t state = 12345;
    auto next = [&] { return state = state * 1664525u + 1013904223u; };
    for (int i = 0; i < kDistinct; ++i) {
      PointRecord& p = points[i];
      p.scale_offset = &scale_offset;
      p.X = static_cast<std::int32_t>(next() % 100000);
      p.Y = static_cast<std::int32_t>(next() % 100000);
      p.Z = static_cast<std::int32_t>(next() % 5000);
      p.number_of_returns = 1 + next() % 4;
      p.return_number = 1 + next() % p.number_of_returns;
      p.extended_classification = static_cast<std::uint8_t>(next() % 8);
      p.classification = p.extended_classification;
      p.intensity = static_cast<std::uint16_t>(next());
      p.gps_time = 1000.0 + i * 0.0001;
      p.has_gps_time = 1;
    }
  }
};

class BenchArgs {
 public:
  explicit BenchArgs(const std::string& line) {
    std::istringstream in(line);
    for (std::string w; in >> w;) words_.push_back(w);
    for (std::string& w : words_) argv_.push_back(w.data());
  }
  int argc() const { return static_cast<int>(argv_.size()); }
  char** argv() { return argv_.data(); }

 private:
  std::vector<std::string> words_{"bench"};
  std::vector<char*> argv_;
};
