/*
 * Checks the rules the format readers share, apart from any real point file: quantising and
 * snapping to a scale and offset, the attribute and raster records of the LAS header, and
 * open_input, which gives plain bytes for compressed files. The numeric tests set header fields by
 * hand, call one rule and look at the header or point it changed. The stream tests run real
 * compressors, so gzip, bzip2, xz and zstd must be on the PATH, and they check after closing that
 * no child process remains.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

#include "ByteInput.h"
#include "FormatFixtures.h"
#include "FormatReader.h"
#include "OpenInput.h"
#include "RasterDescription.h"
#include "ReaderSupport.h"

using namespace format_rules;

namespace {

// The shared rules as a reader would use them.
struct RulesProbe : FormatReader {
  // Fixed answers: the tests use the probe for its header, point and rule methods and never read a
  // point through it.
  int format_code() const override { return 0; }
  bool seek(int64_t) override { return false; }
  void close(bool) override {}
  bool read_next_point() override { return false; }
  using FormatReader::choose_scale_offset;
  using FormatReader::impose;
  using FormatReader::requantise;
  using FormatReader::snap_bounds;
  using FormatReader::stored_;
};

// A short read ends the loop both at the end of the data and on failure, so callers check ferror
// to tell the two apart.
std::string read_all(FILE* f) {
  std::string out;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
  return out;
}

// True when this process has no child left, running or unreaped.
bool no_children() {
  // A running child would give 0 and a finished one its process ID; only -1 with ECHILD means
  // there is none.
  return waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD;
}

}  // namespace

TEST(FormatRules, DatesAndQuantisation) {
  struct {
    int y, m, d, day;
  } dates[] = {{2024, 3, 1, 61}, {2023, 3, 1, 60}, {2024, 12, 31, 366}, {2023, 1, 1, 1}, {2100, 3, 1, 61}};
  // For 1 March the leap day shows: 31 + 29 + 1 = 61 in 2024, but 31 + 28 + 1 = 60 in 2023.
  for (auto& c : dates) EXPECT_EQ(day_of_year(c.y, c.m, c.d), c.day) << c.y << "-" << c.m << "-" << c.d;

  // Halves round away from zero: 0.25 / 0.5 = 0.5 becomes 1 and -0.5 becomes -1, while 0.2 / 0.5 =
  // 0.4 becomes 0.
  EXPECT_EQ(quantise(0.25, 0, 0.5), 1);
  EXPECT_EQ(quantise(-0.25, 0, 0.5), -1);
  EXPECT_EQ(quantise(0.2, 0, 0.5), 0);

  double offset = auto_offset(500123.4, 501000.9, 0.01);
  // An offset of 0 would also pass the multiple-of-100000 check below, so it is ruled out first.
  EXPECT_NE(offset, 0);
  EXPECT_DOUBLE_EQ(std::fmod(offset, 100000.0), 0.0);
  EXPECT_EQ(auto_offset(not_set, -not_set, 0.01), 0);
}

TEST(FormatRules, ScaleOffsetChoiceAndSnapping) {
  RulesProbe r;
  CollectingSink sink;
  r.set_message_sink(&sink);
  // Geographic bounds get the fine x and y scale; projected ones 0.01 and an
  // offset on the 100000 grid.
  r.header.min_x = 10.5, r.header.max_x = 11.5, r.header.min_y = 47, r.header.max_y = 48;
  r.header.min_z = 100, r.header.max_z = 200;
  r.choose_scale_offset();
  EXPECT_EQ(r.header.x_scale_factor, geographic_scale);
  EXPECT_EQ(r.header.z_scale_factor, 0.01);

  // The second call chooses afresh, so the fine scale from the first does not stick. In steps of
  // 0.01 from a multiple of 100000, the .123 of min_x is 12.3 steps, which rounds to 12 and gives
  // .12.
  r.header.min_x = 500000.123, r.header.max_x = 501000, r.header.min_y = 4e6, r.header.max_y = 4.001e6;
  r.choose_scale_offset();
  EXPECT_EQ(r.header.x_scale_factor, 0.01);
  EXPECT_DOUBLE_EQ(std::fmod(r.header.x_offset, 100000.0), 0.0);
  EXPECT_NEAR(r.header.min_x, 500000.12, 1e-9);  // snapped to the grid

  // A requested 0 keeps the axis's own choice.
  const double requested[3] = {0, 0.5, 0.25};
  r.set_scale_factors(requested);
  r.choose_scale_offset();
  EXPECT_EQ(r.header.x_scale_factor, 0.01);
  EXPECT_EQ(r.header.y_scale_factor, 0.5);

  // A bound that would change sign keeps its value, with two warnings.
  r.set_scale_factors(nullptr);
  const double zero[3] = {0, 0, 0};
  r.set_offsets(zero);
  // With offset 0 and a step of 0.01, 0.001 is 0.1 of a step and would snap to 0, losing its
  // positive sign.
  r.header.min_x = 0.001, r.header.max_x = 5;
  sink.warnings.clear();
  r.choose_scale_offset();
  EXPECT_EQ(r.header.min_x, 0.001);
  EXPECT_EQ(sink.warnings.size(), 2u);
}

TEST(FormatRules, ImposedValuesRequantiseStoredIntegers) {
  RulesProbe r;
  r.header.x_scale_factor = r.header.y_scale_factor = r.header.z_scale_factor = 0.001;
  r.header.x_offset = 1000;
  // Copied before impose changes the header, so it still describes the scale and offset the
  // point's integers were written with.
  r.stored_ = *r.header.scale_offset_part();
  r.impose(FormatReader::Values{0.01, 0, 0.01}, FormatReader::Values{2000, 0, 0});
  EXPECT_EQ(r.header.x_scale_factor, 0.01);
  EXPECT_EQ(r.header.y_scale_factor, 0.001);  // 0 kept the axis
  r.point.scale_offset = r.header.scale_offset_part();
  // X stands for 1000 + 1234.567 = 2234.567; from the new offset 2000 in steps of 0.01 that is
  // 23456.7, rounded to 23457, which reads back as 2234.57. The error is at most half a step,
  // hence the tolerance of 0.005. Y keeps its scale and offset, so its integer must not move.
  r.point.X = 1234567, r.point.Y = 42, r.point.Z = -1234;
  r.requantise();
  EXPECT_NEAR(r.point.get_x(), 1000 + 1234.567, 0.005);
  EXPECT_EQ(r.point.Y, 42);
  EXPECT_NEAR(r.point.get_z(), -1.234, 0.005);
}

TEST(FormatRules, HeaderAttributes) {
  LasFileHeader h;
  LasAttributeDescriptor d{};
  struct {
    uint8_t type, options;
    int32_t size;
  } sizes[] = {{0, 7, 7}, {1, 0, 1}, {4, 0, 2}, {6, 0, 4}, {10, 0, 8}, {16, 0, 8}, {30, 0, 24}, {31, 0, 0}};
  for (auto& c : sizes) {
    d.data_type = c.type, d.options = c.options;
    EXPECT_EQ(LasFileHeader::attribute_size(d), c.size) << int(c.type);
  }
  d = {};
  d.data_type = 6;
  std::strcpy(d.name, "first");
  EXPECT_EQ(h.add_attribute(d), 0);
  d.data_type = 1;
  std::strcpy(d.name, "second");
  EXPECT_EQ(h.add_attribute(d), 1);
  d.data_type = 0;
  EXPECT_EQ(h.add_attribute(d), -1);  // size 0
  // The start is the sum of the sizes before it, here the 4 bytes of "first".
  EXPECT_EQ(h.attribute_start("second"), 4);
  EXPECT_EQ(h.attribute_start("third"), -1);
  uint32_t before = h.offset_to_point_data;
  ASSERT_TRUE(h.attach_attribute_record());
  // A 54-byte record header plus 192 bytes for each of the two accepted attributes; the refused
  // one adds nothing.
  EXPECT_EQ(h.offset_to_point_data, before + 54 + 2 * 192);
}

TEST(RasterDescription, PayloadAndAttach) {
  RasterDescription r;
  r.ncols = 3, r.nrows = 2, r.cell_size_x = r.cell_size_y = 10, r.origin_x = 100, r.origin_y = 200;
  uint8_t* payload = r.payload_to_buffer();
  ASSERT_TRUE(payload);
  fixtures::Bytes expected;
  expected.le<uint32_t>(1).le<uint32_t>(32).le<uint32_t>(3).le<uint32_t>(2).zeros(8);
  for (double v : {10.0, 0.0, 10.0, 0.0, 100.0, 200.0, 0.0}) expected.le(v);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(payload), 80), expected.data);

  CollectingSink sink;
  RasterDescription back;
  back.set_message_sink(&sink);
  // One byte short cuts into the last double, bytes 72 to 79, so the message names that field.
  EXPECT_FALSE(back.payload_from_buffer(payload, 79));
  ASSERT_EQ(sink.errors.size(), 1u);
  EXPECT_NE(sink.errors[0].find("reserved z"), std::string::npos);
  EXPECT_TRUE(back.payload_from_buffer(payload, 80));
  EXPECT_EQ(back.origin_y, 200);
  // The buffer belongs to the caller and is released with free, not delete.
  std::free(payload);

  LasFileHeader h;
  h.reset();
  ASSERT_TRUE(r.attach_to(h));
  EXPECT_EQ(h.number_of_variable_length_records, 1u);
  EXPECT_EQ(h.offset_to_point_data, 227u + 134u);
  // Attaching again replaces the record instead of adding one: the count stays 1 and the offset
  // stays 227 + 54 + 80.
  r.ncols = 9;
  ASSERT_TRUE(r.attach_to(h));
  EXPECT_EQ(h.number_of_variable_length_records, 1u);
  EXPECT_EQ(h.offset_to_point_data, 227u + 134u);
  // Byte 8 follows two four-byte words and is the low byte of the little-endian column count.
  EXPECT_EQ(h.vlrs[0].data[8], 9);
}

TEST(OpenInput, CompressedKindsGiveThePlainBytes) {
  testkit::TempDir dir;
  std::string plain;
  // About 124,000 bytes, more than the usual 64 KiB pipe holds, so the child still has output
  // waiting when the stream is closed after ten bytes.
  for (int i = 0; i < 20000; i++) plain += std::to_string(i * 7) + "\n";
  struct {
    const char* ending;
    std::vector<std::string> command;
  } kinds[] = {{".gz", {"gzip", "-k"}}, {".bz2", {"bzip2", "-k"}}, {".xz", {"xz", "-k"}}, {".zst", {"zstd", "-q"}}};
  for (auto& k : kinds) {
    std::string name = fixtures::write(dir, "data", plain);
    auto cmd = k.command;
    cmd.push_back(name);
    ASSERT_EQ(testkit::run(cmd).exitCode, 0) << k.ending;
    bool piped = false;
    FILE* f = open_input((name + k.ending).c_str(), "rb", &piped);
    ASSERT_TRUE(f) << k.ending;
    EXPECT_TRUE(piped);
    EXPECT_EQ(read_all(f), plain) << k.ending;
    EXPECT_FALSE(std::ferror(f));
    std::fclose(f);
    EXPECT_TRUE(no_children()) << k.ending;
    // Closed before the end: the child is stopped and reaped all the same.
    f = open_input((name + k.ending).c_str(), "rb");
    ASSERT_TRUE(f);
    char some[10];
    EXPECT_EQ(std::fread(some, 1, sizeof some, f), sizeof some);
    std::fclose(f);
    EXPECT_TRUE(no_children()) << k.ending;
    EXPECT_FALSE(open_input((name + k.ending).c_str(), "wb")) << k.ending;
    std::filesystem::remove(dir / ("data" + std::string(k.ending)));
  }
  // The ending counts only at the end of the name.
  std::string middle = fixtures::write(dir, "a.gz.txt", "plain");
  // Starts as true so that the check below proves open_input sets it to false.
  bool piped = true;
  FILE* f = open_input(middle.c_str(), "rb", &piped);
  ASSERT_TRUE(f);
  EXPECT_FALSE(piped);
  EXPECT_EQ(read_all(f), "plain");
  std::fclose(f);
}

// What is added to a compressed file after it was opened is not read: the
// decompressor gets the bytes the file had then (here a second compressed
// stream appended, which every decompressor would otherwise go on to read).
TEST(OpenInput, CompressedInputEndsWhereItEndedAtOpening) {
  testkit::TempDir dir;
  const std::string first = "first part\n", second = "added later\n";
  struct {
    const char* ending;
    const char* command;
  } kinds[] = {{".gz", "gzip"}, {".bz2", "bzip2"}, {".xz", "xz"}, {".zst", "zstd"}};
  for (auto& k : kinds) {
    SCOPED_TRACE(k.ending);
    auto compressed = [&](const std::string& text) {
      testkit::RunOptions o;
      o.stdinData = text;
      auto r = testkit::run({k.command, "-c"}, o);
      // EXPECT, not ASSERT: a fatal assertion returns without a value, which a lambda returning a
      // string does not allow.
      EXPECT_EQ(r.exitCode, 0);
      return r.out;
    };
    const std::string name = (dir / (std::string("data") + k.ending)).string();
    testkit::writeFile(name, compressed(first));
    const std::string later = compressed(second);
    CollectingSink sink;
    FILE* f = open_input(name.c_str(), "rb", nullptr, &sink);
    ASSERT_TRUE(f);
    {
      std::FILE* append = std::fopen(name.c_str(), "ab");
      ASSERT_TRUE(append);
      std::fwrite(later.data(), 1, later.size(), append);
      std::fclose(append);
    }
    EXPECT_EQ(read_all(f), first);
    EXPECT_FALSE(std::ferror(f));
    std::fclose(f);
    EXPECT_TRUE(sink.errors.empty());
    EXPECT_TRUE(no_children());
  }
}

TEST(OpenInput, FailuresAreErrors) {
  testkit::TempDir dir;
  CollectingSink sink;
  // Damaged data: the last read fails after a message.
  std::string name = fixtures::write(dir, "bad.gz", std::string("\x1f\x8b\x08\x00garbage-garbage", 20));
  FILE* f = open_input(name.c_str(), "rb", nullptr, &sink);
  ASSERT_TRUE(f);
  read_all(f);
  EXPECT_TRUE(std::ferror(f));
  std::fclose(f);
  EXPECT_EQ(sink.errors.size(), 1u);
  EXPECT_TRUE(no_children());

  // A decompressor that cannot be started.
  std::string path = std::getenv("PATH");
  setenv("PATH", dir.path().c_str(), 1);
  sink.errors.clear();
  FILE* missing = open_input(name.c_str(), "rb", nullptr, &sink);
  setenv("PATH", path.c_str(), 1);
  EXPECT_FALSE(missing);
  EXPECT_EQ(sink.errors.size(), 1u);
  // A missing file is no stream either.
  EXPECT_FALSE(open_input((dir / "none.xz").c_str(), "rb", nullptr, &sink));
}
