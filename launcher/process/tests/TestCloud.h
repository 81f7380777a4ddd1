#pragma once
// A small cloud of ten points whose fields vary in known ways, and an argument
// list built from an option line, for the filter and transform tests.
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "PointRecord.h"

namespace testcloud {

constexpr int kPoints = 10;

// Point i: x = i, y = 2 i, z = i / 2 (scale 0.01, offset 0); returns and classes
// from the tables below; intensity 100 i; scan angle -20 + 5 i; user data 25 i;
// point source 1 + i % 3; GPS time 10 + i / 2; red 1000 i, green 5000,
// blue 9000 - 1000 i, near infrared 500 i; synthetic when i % 4 = 0, keypoint at
// 1, withheld at 2, overlap at 3, edge of flight line when i is odd; scan
// direction 0 0 1 1 0 0 1 1 0 0; scanner channel i % 4; wave packet index i % 2.
constexpr int kReturnNumber[kPoints] = {1, 2, 3, 1, 1, 2, 1, 2, 3, 4};
constexpr int kNumberOfReturns[kPoints] = {3, 3, 3, 1, 2, 2, 4, 4, 4, 4};
constexpr int kClass5[kPoints] = {2, 2, 5, 6, 2, 1, 0, 0, 9, 31};
constexpr int kClass8[kPoints] = {2, 2, 5, 6, 2, 1, 0, 40, 9, 31};

struct Cloud {
  LasScaleOffset scale_offset;
  std::unique_ptr<PointRecord[]> points{new PointRecord[kPoints]};

  Cloud() {
    for (int i = 0; i < kPoints; ++i) {
      PointRecord& p = points[i];
      p.scale_offset = &scale_offset;
      p.X = 100 * i;
      p.Y = 200 * i;
      p.Z = 50 * i;
      p.return_number = kReturnNumber[i] & 7;
      p.number_of_returns = kNumberOfReturns[i] & 7;
      p.classification = kClass5[i] & 31;
      p.extended_classification = static_cast<uint8_t>(kClass8[i]);
      p.intensity = static_cast<uint16_t>(100 * i);
      p.scan_angle_rank = static_cast<int8_t>(-20 + 5 * i);
      p.user_data = static_cast<uint8_t>(25 * i);
      p.point_source_ID = static_cast<uint16_t>(1 + i % 3);
      p.gps_time = 10 + 0.5 * i;
      p.has_gps_time = 1;
      p.rgb[0] = static_cast<uint16_t>(1000 * i);
      p.rgb[1] = 5000;
      p.rgb[2] = static_cast<uint16_t>(9000 - 1000 * i);
      p.rgb[3] = static_cast<uint16_t>(500 * i);
      p.synthetic_flag = i % 4 == 0;
      p.keypoint_flag = i == 1;
      p.withheld_flag = i == 2;
      p.extended_classification_flags = i == 3 ? 8 : 0;
      p.edge_of_flight_line = i % 2;
      p.scan_direction_flag = (i / 2) % 2;
      p.extended_scanner_channel = i % 4;
      p.wave_packet[0] = static_cast<uint8_t>(i % 2);
    }
  }
  PointRecord& operator[](int i) { return points[i]; }
};

// An argument list (program name first) that parsers may empty.
class Args {
 public:
  explicit Args(const std::string& line) {
    words_.push_back("prog");
    std::istringstream in(line);
    for (std::string word; in >> word;) words_.push_back(word);
    for (std::string& word : words_) pointers_.push_back(word.data());
  }
  int argc() const { return static_cast<int>(pointers_.size()); }
  char** argv() { return pointers_.data(); }
  // The words no parser used, joined by blanks.
  std::string rest() const {
    std::string text;
    for (size_t i = 1; i < pointers_.size(); ++i) {
      if (pointers_[i][0] == '\0') continue;
      if (!text.empty()) text += ' ';
      text += pointers_[i];
    }
    return text;
  }

 private:
  std::vector<std::string> words_;
  std::vector<char*> pointers_;
};

}  // namespace testcloud
