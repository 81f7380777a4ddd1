/*
 * Checks how a filter, a transform and an area work together when they are hooked into a point
 * reader. LAS files are built in memory as a diagonal row of points at x = 0, 1, 2 and so on, and
 * the raw X values that come out show which hook ran and in what order. The order in which hooks
 * and areas are set matters, because a later one can wrap or replace an earlier one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LasBuilder.h"
#include "MatrixOperation.h"
#include "PointFilter.h"
#include "PointTransform.h"
#include "ReaderSupport.h"

using lastest::BuilderPoint;
using lastest::LasBuilder;

namespace {

std::string line_of_points(int n) {
  LasBuilder b(2, 0);
  for (int i = 0; i < n; i++) {
    BuilderPoint p;
    p.x = i * 100;  // x = 0, 1, 2, ... (scale 0.01)
    p.y = i * 100;
    b.add_point(p);
  }
  return b.build();
}

// Makes a filter from option words.
std::unique_ptr<PointFilter> filter_of(std::vector<std::string> words) {
  // The parser is given a program name in the first place, as in a real command line.
  words.insert(words.begin(), "test");
  std::vector<char*> argv;
  // These pointers lead into the strings of words, so words must not change until parse has
  // returned.
  for (auto& w : words) argv.push_back(w.data());
  auto filter = std::make_unique<PointFilter>();
  EXPECT_TRUE(filter->parse(int(argv.size()), argv.data()));
  return filter;
}

std::vector<int32_t> xs(PointReader& reader) {
  std::vector<int32_t> out;
  while (reader.read_point()) out.push_back(reader.point.X);
  return out;
}

}  // namespace

TEST(PointReaderHooks, FilterTransformAndArea) {
  auto keep_from_5 = filter_of({"-omit_x_under", "5"});
  double shift[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0};  // x + 1
  PointTransform transform;
  transform.append_operation(new MatrixOperation(shift));

  MemoryReader filtered(line_of_points(10));
  ASSERT_TRUE(filtered.opened);
  filtered->set_filter(keep_from_5.get());
  EXPECT_EQ(xs(*filtered.reader), (std::vector<int32_t>{500, 600, 700, 800, 900}));

  MemoryReader both(line_of_points(10));
  ASSERT_TRUE(both.opened);
  both->set_filter(keep_from_5.get());
  both->set_transform(&transform);
  both->inside_rectangle(0, 0, 8, 8);  // set after the hooks: applies beneath them
  // The area passes x = 0 to 7, the filter keeps 5, 6 and 7, and the shift makes them 6, 7 and 8.
  // Both tests therefore see the unshifted x.
  EXPECT_EQ(xs(*both.reader), (std::vector<int32_t>{600, 700, 800}));

  MemoryReader transformed(line_of_points(3));
  ASSERT_TRUE(transformed.opened);
  transformed->set_transform(&transform);
  EXPECT_EQ(xs(*transformed.reader), (std::vector<int32_t>{100, 200, 300}));
}

TEST(PointReaderHooks, FilterAfterAreaDropsTheAreaRoutine) {
  auto keep_all = filter_of({"-omit_x_under", "-1"});
  MemoryReader r(line_of_points(6));
  ASSERT_TRUE(r.opened);
  r->inside_rectangle(0, 0, 2, 2);
  r->set_filter(keep_all.get());
  // The rectangle still shows in the area kind and in the header box, yet all six points arrive.
  EXPECT_EQ(r->area_kind(), PointReader::area_rectangle);
  EXPECT_EQ(r->header.max_x, 2);
  EXPECT_EQ(xs(*r.reader).size(), 6u);
}

TEST(PointReaderHooks, RejectingEverythingReadsToTheEnd) {
  auto keep_none = filter_of({"-omit_x_under", "1000"});
  MemoryReader r(line_of_points(50));
  ASSERT_TRUE(r.opened);
  r->set_filter(keep_none.get());
  EXPECT_FALSE(r->read_point());
  // Rejected points are counted too: one call ran through all 50.
  EXPECT_EQ(r->p_count, 50);
}
