#pragma once
// Runs option lines on a point made for a point format and compares the fields
// afterwards: the point table behind the tables of the operation tests. The point
// carries six extra-bytes attributes of different types.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "LasBuilder.h"
#include "PointTransform.h"
#include "TestCloud.h"

namespace pointtable {

// The fields a case names. Flags: legacy synthetic 1, keypoint 2, withheld 4;
// extended flags: synthetic 1, keypoint 2, withheld 4, overlap 8. A0 to A5 are
// the stored (raw) values of the attributes; WXT the X(t) of the wave packet.
enum Field {
  X,
  Y,
  Z,
  I,
  UD,
  PS,
  R,
  G,
  B,
  N,
  CL,
  EC,
  FL,
  EF,
  RN,
  NR,
  ERN,
  ENR,
  SD,
  EDGE,
  CH,
  SA,
  ESA,
  T,
  RGB_PRESENT,
  WXT,
  A0,
  A1,
  A2,
  A3,
  A4,
  A5,
  kFieldCount
};

// The attributes: 0 unsigned 8-bit, 1 signed 16-bit with scale 0.01 and offset
// 100, 2 double, 3 unsigned 64-bit, 4 float, 5 four undocumented bytes.
struct Attributes {
  LasAttributeDescriptor descriptors[6] = {};
  std::int32_t starts[6] = {0, 1, 3, 11, 19, 23};
  std::int32_t sizes[6] = {1, 2, 8, 8, 4, 4};
  LasAttributePart part;
  Attributes() {
    const std::uint8_t types[6] = {1, 4, 10, 7, 9, 0};
    for (int i = 0; i < 6; ++i) descriptors[i].data_type = types[i];
    descriptors[1].options = 0x18;
    descriptors[1].scale[0] = 0.01;
    descriptors[1].offset[0] = 100;
    descriptors[5].options = 4;
    part.attribute_count = 6;
    part.attribute_descriptors = descriptors;
    part.attribute_starts = starts;
    part.attribute_sizes = sizes;
  }
};
constexpr int kExtraBytes = 27;

template <class T>
double raw(const PointRecord& p, int start) {
  T v;
  std::memcpy(&v, p.extra_bytes + start, sizeof(T));
  return static_cast<double>(v);
}
template <class T>
void set_raw(PointRecord& p, int start, double value) {
  T v = static_cast<T>(value);
  std::memcpy(p.extra_bytes + start, &v, sizeof(T));
}

double get(const PointRecord& p, Field f);
void set(PointRecord& p, Field f, double v);

enum Formats { kBoth, kLegacy, kExtended };

struct Case {
  const char* line;
  std::vector<std::pair<Field, double>> input;     // changed from the base point
  std::vector<std::pair<Field, double>> expected;  // fields that change; all others stay
  std::uint64_t overflows = 0;
  Formats formats = kBoth;
};
// A case prints as its line.
inline void PrintTo(const Case& c, std::ostream* os) { *os << c.line; }

// The base point: x 2, y 4, z 1 (raw 200, 400, 100, scale 0.01); intensity 200;
// user data 25; point source 3; colour 2000 5000 7000 1000; class 2 (the 8-bit
// class 0 on the legacy format, as the reader leaves it); return 1 of 1; scan
// angle rank 10, extended angle 1000; GPS time 1000.5; scanner channel 1;
// attributes 7, 50 (100.5), 2.5, 9, 1.25, 0xAABBCCDD.
void make_point(PointRecord& p, int format, const LasScaleOffset* scale_offset, LasAttributePart* part);

// Runs the case on a point of format 3 (legacy) and 8 (extended) as it says.
void check(const Case& c);

// Parses the line, writes the option text of every operation, parses those texts
// again and expects the same chain.
inline void expect_option_texts_parse_back(const char* line) {
  PointTransform first;
  testcloud::Args args(line);
  ASSERT_TRUE(first.parse(args.argc(), args.argv()));
  EXPECT_EQ(args.rest(), "");
  std::string texts;
  char text[256];
  for (std::uint32_t i = 0; i < first.operation_count(); ++i) {
    first.operation(i)->write_option_text(text, sizeof(text));
    texts += std::string(" ") + text;
  }
  PointTransform second;
  testcloud::Args again(texts);
  ASSERT_TRUE(second.parse(again.argc(), again.argv())) << texts;
  ASSERT_EQ(second.operation_count(), first.operation_count());
  for (std::uint32_t i = 0; i < first.operation_count(); ++i) {
    char a[256], b[256];
    first.operation(i)->write_option_text(a, sizeof(a));
    second.operation(i)->write_option_text(b, sizeof(b));
    EXPECT_STREQ(a, b);
  }
}

}  // namespace pointtable
