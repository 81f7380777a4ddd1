// The check of a LAS header against its point data, asked with the facts of
// files a test writes in its head: records of a length from a start, as many
// as written, then bytes that are no records, and a header that may say
// otherwise. Whatever the header says, the answer keeps these properties:
//  - never more points than the header counts (a count of 0 aside) nor more
//    than the data holds;
//  - every point handed out is one of the written records (the right start
//    and length, no index beyond them), or the file is refused;
//  - fewer points, another length or another start than the header gives
//    come with a warning; a refusal with its reason.
// Beside them each case says what a reader must get from it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "LasPointDataCheck.h"
#include "LazDescription.h"

namespace {

// What was written: `count` records of `length` bytes beginning `start`
// bytes after where the header says (0 unless its offset was moved), then
// `appended` bytes that lie off the bounds.
struct Written {
  uint8_t format = 1;
  uint32_t extra = 0;  // bytes an extra-bytes record describes
  uint16_t length = 28;
  uint64_t count = 10;
  int64_t start = 0;
  uint64_t appended = 0;
};

// What the case demands beyond the properties.
enum class Must { read_all_silently, read_all, read_header_count, refuse, any };

struct Case {
  std::string name;
  Written file;
  LasPointDataFacts facts;
  Must must;
};

void set_count(LasPointDataFacts& f, uint64_t n) {
  if (f.las14)
    f.count64 = n;
  else
    f.count32 = uint32_t(n);
}

// The facts of the file as written, with a header that says so.
LasPointDataFacts facts_of(const Written& w) {
  LasPointDataFacts f;
  f.point_format = w.format;
  f.record_length = w.length;
  f.extra_record = w.extra > 0;
  f.extra_bytes = w.extra;
  f.las14 = w.format >= 6;
  set_count(f, w.count);
  f.by_return_sum = w.count;
  f.data_size = w.start + int64_t(w.count * w.length + w.appended);
  f.records_end_known = true;
  f.records_end = w.start;
  // Within the bounds: the written records' first bytes alone.
  f.record_in_bounds = [w](int64_t at) {
    const int64_t from = at - w.start;
    return from >= 0 && from % w.length == 0 && uint64_t(from / w.length) < w.count;
  };
  return f;
}

uint64_t header_count(const LasPointDataFacts& f) {
  return f.las14 && f.count64 ? f.count64 : f.count32;
}

std::vector<Case> cases() {
  std::vector<Case> list;
  auto add = [&](std::string name, const Written& w, Must must, auto&& change) {
    LasPointDataFacts f = facts_of(w);
    change(f);
    list.push_back({std::move(name), w, std::move(f), must});
  };
  auto same = [](LasPointDataFacts&) {};
  const Written kinds[] = {{0, 0, 20}, {1, 0, 28}, {1, 3, 31}, {3, 0, 34}, {6, 0, 30}, {8, 2, 40}};
  for (const Written& sound : kinds) {
    const std::string of =
        "format " + std::to_string(sound.format) + (sound.extra ? " with extra bytes" : "") + ", ";
    auto count = [](uint64_t n) { return [n](LasPointDataFacts& f) { set_count(f, n); }; };
    add(of + "as written", sound, Must::read_all_silently, same);
    // Undescribed bytes after the fields, allowed before LAS 1.4 and after it.
    if (!sound.extra) {
      Written longer = sound;
      longer.length = uint16_t(sound.length + 4);
      add(of + "undescribed extra bytes", longer, Must::read_all_silently, same);
    }
    // A count above what the data holds: a file cut short.
    for (uint64_t n : {sound.count + 1, sound.count + 2, uint64_t(UINT32_MAX)})
      add(of + "count " + std::to_string(n), sound, Must::read_all, count(n));
    // A count below it: no more than the header counts.
    add(of + "count lowered", sound, Must::read_header_count, count(sound.count - 3));
    // A count of 0 over whole records, as a stopped writer leaves it.
    add(of + "count 0", sound, Must::read_all, count(0));
    Written with_garbage = sound;
    with_garbage.appended = sound.length;
    add(of + "count 0, a record's bytes appended", with_garbage, Must::any, count(0));
    // Bytes after the records, without counts by return, as many writers leave them.
    for (uint64_t bytes : {uint64_t(1), uint64_t(sound.length), uint64_t(sound.length) * 3}) {
      Written appended = sound;
      appended.appended = bytes;
      add(of + std::to_string(bytes) + " bytes appended", appended, Must::read_all,
          [](LasPointDataFacts& f) { f.by_return_sum = 0; });
      add(of + std::to_string(bytes) + " bytes appended and counted", appended, Must::any,
          count(sound.count + bytes / sound.length));
    }
    // Lengths the header gets wrong.
    for (int64_t l : {0, 1, 19, sound.length - 1, sound.length + 1, sound.length * 2, 65535})
      add(of + "record length " + std::to_string(l), sound, Must::any,
          [l](LasPointDataFacts& f) { f.record_length = uint16_t(l); });
    add(of + "record length 0, count 0", sound, Must::any,
        [](LasPointDataFacts& f) { f.record_length = 0, f.count32 = 0, f.count64 = 0; });
    // Twice the length and half the count: the same bytes as other records.
    Written doubled = sound;
    doubled.length = uint16_t(sound.length * 2);
    doubled.count = sound.count / 2;
    // Self-consistent where nothing describes the bytes after the fields.
    add(of + "twice the length, half the counts", doubled, sound.extra ? Must::any : Must::read_all_silently,
        same);
    add(of + "twice the length, half the count", doubled, Must::any,
        [&](LasPointDataFacts& f) { f.by_return_sum = sound.count; });
    add(of + "twice the length, a fifth of the count", sound, Must::any, [&](LasPointDataFacts& f) {
      f.record_length = uint16_t(sound.length * 2), set_count(f, sound.count / 5);
    });
    add(of + "twice the length, half the count, count 0", doubled, Must::any,
        [&](LasPointDataFacts& f) { f.by_return_sum = sound.count, f.count32 = 0, f.count64 = 0; });
    // Three times the length and a third of the count, and a header that
    // names a format with longer records: the counts by return count records
    // of the written length.
    Written nine = sound;
    nine.count = 9;
    add(of + "three times the length, a third of the count, format 5 named", nine, Must::any,
        [&](LasPointDataFacts& f) {
          f.record_length = uint16_t(sound.length * 3), f.point_format = 5, f.extra_record = false;
          set_count(f, 3);
        });
    // Counts by return whose sum would wrap past 64 bits (saturated) or lie near 2^63.
    for (uint64_t sum : {~uint64_t(0), (uint64_t(1) << 63) + 6, (uint64_t(1) << 62) + 6})
      add(of + "counts by return of " + std::to_string(sum), sound, Must::read_all,
          [sum](LasPointDataFacts& f) { f.by_return_sum = sum; });
    // Counts no file holds.
    for (uint64_t n : {~uint64_t(0), uint64_t(1) << 63, (uint64_t(1) << 63) / sound.length + 1})
      if (sound.format >= 6) add(of + "count " + std::to_string(n), sound, Must::refuse, count(n));
    // The offset to the point data moved: the records begin where the
    // variable-length records end, before or after where it says.
    for (int64_t by : {-8, -1, 1, 4}) {
      Written moved = sound;
      moved.start = by;
      add(of + "records " + std::to_string(by) + " bytes off", moved, Must::any, same);
      add(of + "records " + std::to_string(by) + " bytes off, twice the length, half the count", moved,
          Must::any, [&](LasPointDataFacts& f) {
            f.record_length = uint16_t(sound.length * 2), set_count(f, sound.count / 2);
          });
    }
    // A stream: nothing to hold the header against.
    add(of + "stream", sound, Must::read_header_count, [](LasPointDataFacts& f) { f.data_size = -1; });
  }
  // Products of header fields that wrap past 64 bits to the data's size: a
  // count of 2^59 + 10 records of 32 bytes, counts by return of 2^63 + 6 or
  // 2^62 + 6 records of 30 or 20 bytes over 6 records.
  add("format 6, count 2^59 + 10", Written{6, 0, 32, 10}, Must::refuse,
      [](LasPointDataFacts& f) { f.count64 = (uint64_t(1) << 59) + 10, f.by_return_sum = 0; });
  add("format 6, count 0, counts by return 2^63 + 6", Written{6, 0, 30, 6}, Must::any,
      [](LasPointDataFacts& f) {
        f.record_length = 60, f.count64 = 0, f.by_return_sum = (uint64_t(1) << 63) + 6;
      });
  add("format 0, count 0, counts by return 2^62 + 6", Written{0, 0, 20, 6}, Must::any,
      [](LasPointDataFacts& f) {
        f.record_length = 40, f.count32 = 0, f.by_return_sum = (uint64_t(1) << 62) + 6;
      });
  // Formats without a layout of their own: every record length, 0 too.
  for (uint8_t format : {11, 63, 127})
    for (uint16_t l : {0, 1, 28}) {
      Written other{format, 0, l, 5};
      add("format " + std::to_string(format) + ", record length " + std::to_string(l), other, Must::refuse,
          same);
    }
  return list;
}

TEST(LasPointDataCheck, HandsOutTheWrittenRecordsOrSaysWhyNot) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const LasPointDataFacts& f = c.facts;
    const Written& w = c.file;
    const LasPointDataPlan plan = check_las_point_data(f);
    const std::string said =
        testing::PrintToString(plan.warnings) + plan.error + " (rule '" + plan.rule + "')";
    if (!plan.readable) {
      EXPECT_FALSE(plan.error.empty());
      EXPECT_TRUE(c.must == Must::refuse || c.must == Must::any) << said;
      continue;
    }
    const uint64_t stated = header_count(f);
    if (stated > 0) {
      EXPECT_LE(plan.count, stated) << said;
    }
    if (f.data_size >= 0) {
      if (plan.record_length > 0) {
        EXPECT_LE(plan.count, uint64_t(f.data_size - plan.start_shift) / plan.record_length) << said;
      } else {
        EXPECT_EQ(plan.count, 0u) << said;
      }
      if (plan.count > 0) {
        EXPECT_EQ(plan.start_shift, w.start) << said;
        EXPECT_EQ(plan.record_length, w.length) << said;
        EXPECT_LE(plan.count, w.count) << said;
      }
    }
    if (plan.count < stated || plan.record_length != f.record_length || plan.start_shift != 0) {
      EXPECT_FALSE(plan.warnings.empty()) << said;
    }
    switch (c.must) {
      case Must::read_all_silently:
        EXPECT_TRUE(plan.warnings.empty()) << said;
        [[fallthrough]];
      case Must::read_all:
        EXPECT_EQ(plan.count, w.count) << said;
        break;
      case Must::read_header_count:
        EXPECT_EQ(plan.count, stated) << said;
        break;
      case Must::refuse:
        ADD_FAILURE() << "read: " << said;
        break;
      case Must::any:
        break;
    }
  }
}

}  // namespace
