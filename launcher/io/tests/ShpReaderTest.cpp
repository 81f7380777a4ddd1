/*
 * Builds small shapefiles in memory, writes them to a temporary folder and reads them back through
 * the shapefile point reader. ShpRead carries most cases: it attaches a message sink, opens the
 * file, drains it into a vector, and leaves the reader and the sink open to inspection. The tests
 * cover the point and multipoint types, a read that fails halfway, damaged headers and records,
 * and rescaled or gzip-compressed input. The sink has to be attached before the open, because
 * refusals are counted from the messages sent during it.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include <string>
#include <vector>

#include "FormatFixtures.h"
#include "PointReader_shp.h"
#include "ReaderSupport.h"

using fixtures::Bytes;
using fixtures::record;
using fixtures::shapefile;
using fixtures::with_z;
using Xyz = fixtures::ShpXyz;

namespace {

// The sink is declared before the reader, so it is destroyed after it and the pointer the reader
// holds stays valid. If the open fails, no point is read and the vector stays empty. Passing false
// for read opens the file without draining it.
struct ShpRead {
  CollectingSink sink;
  PointReader_shp reader;
  bool ok;
  std::vector<Xyz> points;
  explicit ShpRead(const std::string& name, bool read = true) {
    reader.set_message_sink(&sink);
    ok = reader.open(name.c_str());
    while (ok && read && reader.read_point())
      points.push_back({reader.point.get_x(), reader.point.get_y(), reader.point.get_z()});
  }
};

}  // namespace

TEST(ShpReader, PointTypesAndEstimates) {
  testkit::TempDir dir;
  struct {
    int32_t type;
    std::vector<std::vector<Xyz>> records;
    // What the header still says after the reading, which need not equal the points found. The
    // type 8 case has 3 + 5 = 8 points but an estimate of 11, so npoints is checked separately.
    int64_t estimate;
  } cases[] = {
      {1, std::vector<std::vector<Xyz>>(1000, {{1.25, 2.5, 0}}), 1000},
      {8, {{{1, 1, 0}, {2, 2, 0}, {3, 3, 0}}, {{4, 4, 0}, {5, 5, 0}, {6, 6, 0}, {7, 7, 0}, {8, 8, 0}}}, 11},
      {11, {{{10, 20, 30.5}}, {{11, 21, -4.25}}}, 2},
      {18, {{{1, 2, 3}, {4, 5, 6}}}, 2},
      {21, {{{7, 8, 0}}}, 1},
      {28, {{{7, 8, 0}, {9, 10, 0}}}, 2},
  };
  for (auto& c : cases) {
    std::vector<std::string> contents;
    std::vector<Xyz> expected;
    for (auto& r : c.records) {
      contents.push_back(record(c.type, r));
      expected.insert(expected.end(), r.begin(), r.end());
    }
    ShpRead r(fixtures::write(dir, "t.shp", shapefile(c.type, contents)));
    ASSERT_TRUE(r.ok) << c.type;
    EXPECT_EQ(r.reader.header.number_of_point_records, uint32_t(c.estimate)) << c.type;
    ASSERT_EQ(r.points.size(), expected.size()) << c.type;
    EXPECT_EQ(r.reader.npoints, int64_t(expected.size()));
    for (size_t i = 0; i < expected.size(); i++) {
      EXPECT_NEAR(r.points[i].x, expected[i].x, 0.005) << c.type;
      EXPECT_NEAR(r.points[i].y, expected[i].y, 0.005) << c.type;
      // Types without z must yield 0 whatever the fixture holds; types with z must return the
      // stored value, such as 30.5 for type 11.
      EXPECT_NEAR(r.points[i].z, with_z(c.type) ? expected[i].z : 0.0, 0.005) << c.type;
    }
    EXPECT_TRUE(r.sink.warnings.empty()) << c.type;
    EXPECT_EQ(r.reader.header.max_z, 50);  // from the file header
  }
}

// The reader keeps its own copy of the name: the caller's may be gone when a
// read fails and the message names the file.
TEST(ShpReader, AReadErrorNamesTheFileAfterTheCallersNameIsGone) {
  testkit::TempDir dir;
  // Many records are needed so that the first read cannot buffer the whole file. Otherwise the
  // later reads would be served from memory and never reach the swapped descriptor.
  std::vector<std::string> records(10000, record(1, {{1.25, 2.5, 0}}));
  auto name = std::make_unique<std::string>(fixtures::write(dir, "gone.shp", shapefile(1, records)));
  const std::string expected = *name;
  PointReader_shp reader;
  CollectingSink sink;
  reader.set_message_sink(&sink);
  ASSERT_TRUE(reader.open(name->c_str()));
  // Overwriting with the same length reuses the string's own buffer, so a reader that kept only
  // the pointer would report a row of x instead of the old text that freed memory might still
  // show.
  name->assign(expected.size(), 'x');
  name.reset();
  ASSERT_TRUE(reader.read_point());
  // Reading on fails: the descriptor the stream reads now holds a folder.
  int read_fd = -1;
  // Each entry here is a link to what a descriptor has open, so the reader's descriptor is the one
  // whose link equals the file name. The error code overload turns an unreadable link into a
  // mismatch instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    if (std::filesystem::read_symlink(entry.path(), ec) == expected) read_fd = std::stoi(entry.path().filename());
  }
  ASSERT_GE(read_fd, 0);
  const int folder = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(folder, 0);
  // The number stays the same but now refers to a folder, on which read() fails. The stream
  // therefore meets a real read error and not an end of file.
  ASSERT_GE(::dup2(folder, read_fd), 0);
  ::close(folder);
  while (reader.read_point()) {
  }
  ASSERT_EQ(sink.errors.size(), 1u);
  EXPECT_NE(sink.errors[0].find(expected), std::string::npos) << sink.errors[0];
}

TEST(ShpReader, DamagedFiles) {
  testkit::TempDir dir;
  // Each damaged header must stop the open with exactly one message.
  auto fails = [&](const std::string& bytes, const char* what) {
    ShpRead r(fixtures::write(dir, "bad.shp", bytes));
    EXPECT_FALSE(r.ok) << what;
    EXPECT_EQ(r.sink.errors.size(), 1u) << what;
  };
  fails(shapefile(3, {}), "polyline type");
  fails(shapefile(1, {}, 9995), "file code");
  fails(shapefile(1, {}, 9994, 1001), "version");
  fails(shapefile(1, {}).substr(0, 60), "short header");

  // Cut inside the third record: the complete records' points, then the end.
  std::string cut = shapefile(1, {record(1, {{1, 1, 0}}), record(1, {{2, 2, 0}}), record(1, {{3, 3, 0}})});
  // Five bytes are missing from the end, so the third record is incomplete while the first two are
  // whole.
  ShpRead r(fixtures::write(dir, "cut.shp", cut.substr(0, cut.size() - 5)));
  EXPECT_EQ(r.points.size(), 2u);
  EXPECT_EQ(r.reader.npoints, 2);

  // A Null record and a multipoint whose count exceeds its length are
  // skipped by their length with a warning; the records after them count.
  Bytes null_record;
  null_record.le(int32_t(0));
  std::string lying = record(8, {{1, 1, 0}});
  int32_t huge = 1000000;
  // Byte 36 is the point count: 4 bytes of type and 32 bytes of bounding box come before it. The
  // content still has room for one point only.
  std::memcpy(&lying[36], &huge, 4);
  ShpRead skipped(fixtures::write(
      dir, "skip.shp", shapefile(8, {record(8, {{5, 5, 0}}), null_record.data, lying, record(8, {{6, 6, 0}})})));
  ASSERT_TRUE(skipped.ok);
  ASSERT_EQ(skipped.points.size(), 2u);
  EXPECT_NEAR(skipped.points[1].x, 6, 1e-9);
  EXPECT_EQ(skipped.sink.warnings.size(), 2u);
}

TEST(ShpReader, VariantAndCompressedInput) {
  testkit::TempDir dir;
  std::string name = fixtures::write(dir, "p.shp", shapefile(11, {record(11, {{500000.123, 10.5, 3.3}})}));
  PointReader_shp_rescale_reoffset reader(0.001, 0.001, 0.001, 400000, 0, 0);
  ASSERT_TRUE(reader.open(name.c_str()));
  EXPECT_EQ(reader.header.x_offset, 400000);
  ASSERT_TRUE(reader.read_point());
  // (500000.123 - 400000) / 0.001 = 100000123, which shows that both the given scale and the given
  // offset are applied.
  EXPECT_EQ(reader.point.X, 100000123);
  EXPECT_NEAR(reader.point.get_z(), 3.3, 0.0005);

  // The -k option keeps the plain file beside the compressed one.
  ASSERT_EQ(testkit::run({"gzip", "-k", name}).exitCode, 0);
  ShpRead gz(name + ".gz");
  ASSERT_TRUE(gz.ok);
  EXPECT_TRUE(gz.reader.piped);
  ASSERT_EQ(gz.points.size(), 1u);
  EXPECT_NEAR(gz.points[0].x, 500000.123, 0.005);
}
