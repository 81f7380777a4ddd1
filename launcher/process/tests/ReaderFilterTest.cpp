// The filter on points as the LAS reader delivers them: classes of the legacy and
// the extended point formats, and extra-bytes attributes described by the file.
#include <gtest/gtest.h>

#include <cstring>

#include "LasBuilder.h"
#include "PointFilter.h"
#include "ReaderSupport.h"
#include "TestCloud.h"

using lastest::BuilderPoint;
using lastest::LasBuilder;

namespace {

// Returns the raw X of the points that pass the options in line. The tests below store a point's
// index as its x, so the result reads as a list of indices.
std::vector<int> kept(const std::string& bytes, const char* line) {
  MemoryReader reader(bytes);
  EXPECT_TRUE(reader.opened);
  testcloud::Args args(line);
  PointFilter filter;
  EXPECT_TRUE(filter.parse(args.argc(), args.argv()));
  // From here on read_point passes over refused points itself, so the loop sees only the kept
  // ones.
  reader->set_filter(&filter);
  std::vector<int> indices;
  while (reader->read_point()) indices.push_back(reader->point.X);
  return indices;
}

// The classes sit at indices 0 to 5 in the order 2, 5, 2, 0, 9, 40, so omitting 5 and 9 leaves 0,
// 2 and 3, plus 5 where class 40 exists.
TEST(ReaderFilter, ClassCriteriaOnLegacyAndExtendedFormats) {
  for (int format : {0, 1, 3, 6, 7}) {
    SCOPED_TRACE(format);
    LasBuilder b(format >= 6 ? 4 : 2, static_cast<std::uint8_t>(format));
    const int classes[] = {2, 5, 2, 0, 9, 40};
    int count = format >= 6 ? 6 : 5;  // class 40 only fits the extended formats
    for (int i = 0; i < count; ++i) {
      BuilderPoint p;
      p.x = i;
      p.classification = static_cast<std::uint8_t>(classes[i]);
      b.add_point(p);
    }
    std::string bytes = b.build();
    EXPECT_EQ(kept(bytes, "-only_class 2"), (std::vector<int>{0, 2}));
    EXPECT_EQ(kept(bytes, "-omit_class 5 9"),
              format >= 6 ? (std::vector<int>{0, 2, 3, 5}) : (std::vector<int>{0, 2, 3}));
    // Index 5 must stay out for formats 6 and 7 too: class 40 may not pass as 0 or 2 when only
    // five bits are asked for.
    EXPECT_EQ(kept(bytes, "-only_class_5bit 0 2"), (std::vector<int>{0, 2, 3}));
  }
}

TEST(ReaderFilter, AttributeFromTheExtraBytesRecord) {
  // The two extra bytes per point have to match the 16-bit value that each point carries below.
  LasBuilder b(4, 6, 2);
  b.add_vlr({"LASF_Spec", 4, lastest::extra_bytes_descriptor(3, "height")});  // unsigned 16-bit
  for (int i = 0; i < 4; ++i) {
    BuilderPoint p;
    p.x = i;
    std::uint16_t value = static_cast<std::uint16_t>(100 * i);
    p.extra_bytes = lastest::bytes_of(value);
    b.add_point(p);
  }
  std::string bytes = b.build();
  // The values are 0, 100, 200 and 300. Both ends of the range are kept, so 100 and 200 pass.
  EXPECT_EQ(kept(bytes, "-only_attribute_range 0 100 200"), (std::vector<int>{1, 2}));
  EXPECT_EQ(kept(bytes, "-omit_attribute_over 0 150"), (std::vector<int>{0, 1}));
  EXPECT_EQ(kept(bytes, "-only_attribute_under 1 1"), (std::vector<int>{0, 1, 2, 3}));  // no attribute 1
}

}  // namespace
