// The transform container and the operations the readers create themselves.
#include <gtest/gtest.h>

#include <cstring>

#include "MatrixOperation.h"
#include "Messages.h"
#include "PointTransform.h"
#include "SetPointSourceOperation.h"
#include "TestCloud.h"

using testcloud::Args;
using testcloud::Cloud;

namespace {

// An operation that adds one to the intensity and remembers how often it was reset.
class CountingOperation final : public TransformOperation {
 public:
  // The name is kept as a pointer and not copied, so it must outlive the operation, as the string
  // literals used here do.
  explicit CountingOperation(const char* name = "-count") : name_(name) {}
  const char* name() const override { return name_; }
  int write_option_text(char* buffer, std::size_t size) const override {
    return std::snprintf(buffer, size, "%s", name_);
  }
  void transform(PointRecord& point) override { ++point.intensity; }
  // The base call clears overflow_count; without it the reset test would still find the 3 it
  // stored there.
  void reset() override {
    TransformOperation::reset();
    ++resets;
  }
  int resets = 0;

 private:
  const char* name_;
};

// A word that the parser does not know is no error: parse returns true and leaves the word and its
// value in the list for others.
TEST(PointTransform, EmptyTransformChangesNothing) {
  Cloud cloud;
  PointTransform transform;
  Args args("-unknown 3");
  EXPECT_TRUE(transform.parse(args.argc(), args.argv()));
  EXPECT_EQ(args.rest(), "-unknown 3");
  EXPECT_EQ(transform.operation_count(), 0u);
  transform.transform(cloud[3]);
  EXPECT_EQ(cloud[3].intensity, 300);
}

// Even i give "-even" and odd i give "-odd", so the list starts even, odd, even, odd. The 17th
// operation no longer fits into 16 places and takes the capacity to 32.
TEST(PointTransform, GrowsBySixteenAndRemovesTheFirstOfAName) {
  PointTransform transform;
  for (int i = 0; i < 17; ++i) transform.append_operation(new CountingOperation(i % 2 ? "-odd" : "-even"));
  EXPECT_EQ(transform.operation_count(), 17u);
  EXPECT_EQ(transform.capacity(), 32u);
  // Only index 1 goes and the rest close up, so the former indices 2 and 3 ("-even", "-odd") are
  // now 1 and 2.
  transform.remove_operation("-odd");
  EXPECT_EQ(transform.operation_count(), 16u);
  EXPECT_STREQ(transform.operation(0)->name(), "-even");
  EXPECT_STREQ(transform.operation(1)->name(), "-even");
  EXPECT_STREQ(transform.operation(2)->name(), "-odd");
  transform.remove_operation("-none");
  EXPECT_EQ(transform.operation_count(), 16u);
  // Clearing also gives up the storage, hence a capacity of 0 and not 32.
  transform.clear();
  EXPECT_EQ(transform.operation_count(), 0u);
  EXPECT_EQ(transform.capacity(), 0u);
}

// The first call puts the operation in front of the counting one. The call with 7 must leave a
// single operation, now behind it, and repeating the call must add nothing.
TEST(PointTransform, SetPointSourceKeepsOneOperationAtTheEnd) {
  Cloud cloud;
  PointTransform transform;
  transform.set_point_source(5);
  transform.append_operation(new CountingOperation);
  transform.set_point_source(7);
  transform.set_point_source(7);
  ASSERT_EQ(transform.operation_count(), 2u);
  EXPECT_STREQ(transform.operation(1)->name(), "-set_point_source");
  transform.transform(cloud[0]);
  EXPECT_EQ(cloud[0].point_source_ID, 7);
  EXPECT_EQ(cloud[0].intensity, 1);
}

// Both parsers walk the same argument list: the filter uses up the range, the transform its own
// switch, and nothing remains.
TEST(PointTransform, AttachedFilterSelectsThePoints) {
  Cloud cloud;
  PointTransform transform;
  Args args("-only_x_range 0 5 -transform_selected_only");
  // The filter is made with new and never deleted here, because the transform holds it after
  // set_filter.
  auto* filter = new PointFilter;
  ASSERT_TRUE(filter->parse(args.argc(), args.argv()));
  ASSERT_TRUE(transform.parse(args.argc(), args.argv()));
  EXPECT_EQ(args.rest(), "");
  EXPECT_TRUE(transform.filtered());
  transform.set_filter(filter);
  transform.append_operation(new CountingOperation);
  for (int i = 0; i < testcloud::kPoints; ++i) transform.transform(cloud[i]);
  // The upper end of the range is exclusive: x = 4 passes and goes from 400 to 401, while x = 5 is
  // refused and stays at 500.
  EXPECT_EQ(cloud[4].intensity, 401);
  EXPECT_EQ(cloud[5].intensity, 500);
  // Taking the filter away also ends the selection that the parsed switch had turned on.
  transform.set_filter(nullptr);
  EXPECT_FALSE(transform.filtered());
}

TEST(PointTransform, ResetResetsOperationsRegistersAndTheHeldFilter) {
  Cloud cloud;
  PointTransform transform;
  Args args("-sift_points_by_grid 100");
  auto* filter = new PointFilter;
  ASSERT_TRUE(filter->parse(args.argc(), args.argv()));
  transform.set_filter(filter);
  // The pointer is kept to look at the counters later; it stays usable because the transform still
  // holds the operation.
  auto* op = new CountingOperation;
  transform.append_operation(op);
  op->overflow_count = 3;
  transform.registers()[15] = 2.5;
  transform.add_change_mask(PointTransform::kChangesZ);
  transform.transform(cloud[0]);
  transform.transform(cloud[0]);  // same grid cell: not transformed
  EXPECT_EQ(cloud[0].intensity, 1);
  transform.reset();
  EXPECT_EQ(op->resets, 1);
  EXPECT_EQ(op->overflow_count, 0u);
  EXPECT_EQ(transform.registers()[15], 0.0);
  // The change mask tells what the operations alter and is not part of the running state, so a
  // reset leaves it alone.
  EXPECT_EQ(transform.change_mask(), PointTransform::kChangesZ);
  transform.transform(cloud[0]);  // the filter forgot the cell
  EXPECT_EQ(cloud[0].intensity, 2);
}

// One warning per operation that had overflows, on the given sink only.
TEST(PointTransform, ReportsOverflows) {
  // "-quiet" has no overflows and must not be mentioned, so exactly one warning is expected from
  // two operations.
  PointTransform transform;
  transform.append_operation(new CountingOperation("-quiet"));
  auto* op = new CountingOperation("-loud");
  op->overflow_count = 12;
  transform.append_operation(op);
  struct Sink : MessageSink {
    std::vector<std::string> warnings;
    void message(MessageKind, const char* text) override { warnings.push_back(text); }
  } sink;
  testing::internal::CaptureStderr();
  transform.report_overflows(&sink);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_EQ(sink.warnings.size(), 1u);
  EXPECT_NE(sink.warnings[0].find("12 values"), std::string::npos) << sink.warnings[0];
  EXPECT_NE(sink.warnings[0].find("-loud"), std::string::npos) << sink.warnings[0];
}

// After -help the parser returns true at once. The switch behind it has no effect, and neither
// word is used up.
TEST(PointTransform, HelpStopsTheWalk) {
  PointTransform transform;
  Args args("-help -transform_selected_only");
  testing::internal::CaptureStderr();
  EXPECT_TRUE(transform.parse(args.argc(), args.argv()));
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(transform.filtered());
  EXPECT_EQ(args.rest(), "-help -transform_selected_only");
}

// The matrix holds nine factors followed by three shifts, which apply to real coordinates and not
// to the stored integers. With the scale 0.01 a shift of 1 in x takes X from 200 to 300.
TEST(MatrixOperation, MovesRotatesAndClampsCoordinates) {
  Cloud cloud;
  const double identity_shift[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0};
  MatrixOperation shift(identity_shift);
  PointRecord& p = cloud[2];  // (2, 4, 1)
  shift.transform(p);
  EXPECT_EQ(p.X, 300);
  EXPECT_EQ(p.Y, 400);
  EXPECT_EQ(p.Z, 100);
  // From (3, 4, 1) this gives x = 4, y = 3 and z = -1 + 0.004 = -0.996.
  const double swap_xy[12] = {0, 1, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0.004};
  MatrixOperation turn(swap_xy);
  turn.transform(p);
  EXPECT_EQ(p.X, 400);
  EXPECT_EQ(p.Y, 300);
  EXPECT_EQ(p.Z, -100);  // -0.996 rounds to -1.00
  EXPECT_EQ(turn.overflow_count, 0u);
  // x = 4 becomes 4e9, or 4e11 in steps of 0.01. That is beyond 32 bits, so X stops at the largest
  // value and one overflow is counted.
  const double huge[12] = {1e9, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  MatrixOperation blow_up(huge);
  blow_up.transform(p);
  EXPECT_EQ(p.X, INT32_MAX);
  EXPECT_EQ(blow_up.overflow_count, 1u);
  char text[256];
  blow_up.write_option_text(text, sizeof(text));
  EXPECT_STREQ(text, "-apply_matrix 1e+09,0,0 0,1,0 0,0,1 0,0,0");
  // The new matrix replaces the shift completely: z = -1 turns into 1.004 and is stored as 100,
  // where the old matrix would have left -100.
  shift.set_matrix(swap_xy);
  shift.transform(p);
  EXPECT_EQ(p.Z, 100);
}

}  // namespace
