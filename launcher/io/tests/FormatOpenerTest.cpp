/*
 * Opens small files of several point formats through PointReaderFactory and checks which reader
 * comes back, which points it yields and which messages reach the sink. A fixture struct writes
 * the files into its own temporary folder, so it has to outlive the readers. Names are either
 * queued in the factory and taken one by one with open(), or passed straight to open(name). Scale,
 * areas and sink are set on the factory before the open they should affect.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "FifoRescue.h"
#include "FormatFixtures.h"
#include "IndexBuilder.h"
#include "PointReaderFactory.h"
#include "ReaderSupport.h"
#include "TestKit.h"

namespace {

// One small file of every format, all holding points near x 0.5 to 9.5.
struct FormatFiles {
  testkit::TempDir dir;
  std::string bin, shp, asc, bil, dtm, qfit;
  FormatFiles() {
    fixtures::BinLayout l;
    std::vector<fixtures::BinPoint> points;
    // Coordinates are whole numbers in units of 1/100, so i = 3 gives 350 and x 3.5.
    for (int i = 0; i < 10; i++) points.push_back({i * 100 + 50, i * 100 + 50, i});
    bin = fixtures::write(dir, "a.bin", fixtures::bin_file(l, points));
    std::vector<std::string> records;
    for (int i = 0; i < 10; i++) records.push_back(fixtures::record(1, {{i + 0.5, i + 0.5, 0}}));
    shp = fixtures::write(dir, "a.shp", fixtures::shapefile(1, records));
    asc = fixtures::write(dir, "a.asc", "ncols 10\nnrows 1\nxllcorner 0\nyllcorner 0\ncellsize 1\n"
                                        "1 2 3 4 5 6 7 8 9 10\n");
    fixtures::write(dir, "a.hdr", "ncols 10\nnrows 1\nnbands 1\nnbits 8\nulxmap 0.5\nulymap 0.5\nxdim 1\nydim 1\n");
    // The escapes are octal, so \10, \11 and \12 are the bytes 8, 9 and 10; no zero byte ends the
    // string early.
    bil = fixtures::write(dir, "a.bil", std::string("\1\2\3\4\5\6\7\10\11\12"));
    fixtures::Dtm d;
    d.columns = 10, d.points = 1, d.origin[0] = d.origin[1] = 0, d.spacing[0] = d.spacing[1] = 1;
    d.elevations.assign(10, 5);
    dtm = fixtures::write(dir, "a.dtm", d.bytes());
    qfit = fixtures::write(dir, "a.qi", fixtures::qfit_file(40, false, 10, 80));
  }
};

}  // namespace

TEST(FormatOpener, EveryEndingGetsItsReader) {
  FormatFiles files;
  struct {
    std::string name;
    int format_code;
  } cases[] = {{files.bin, 3}, {files.shp, 7}, {files.asc, 9}, {files.bil, 10}, {files.dtm, 11}, {files.qfit, 12}};
  PointReaderFactory factory;
  CollectingSink sink;
  factory.set_message_sink(&sink);
  for (auto& c : cases) factory.add_name(c.name.c_str(), false);
  factory.set_source_start(7);
  const double scale[3] = {0.001, 0, 0.001};
  factory.set_new_scale(scale);
  for (auto& c : cases) {
    std::unique_ptr<PointReader> reader(factory.open());
    ASSERT_TRUE(reader) << c.name;
    EXPECT_EQ(reader->format_code(), c.format_code) << c.name;
    EXPECT_EQ(reader->header.x_scale_factor, 0.001) << c.name;
    // With a start of 7 the expected ID is 6 plus the file index: index 1 gives 7, index 2 gives
    // 8.
    EXPECT_EQ(reader->header.file_source_ID, uint16_t(6 + factory.get_file_index())) << c.name;
    EXPECT_EQ(x_values(*reader).size(), 10u) << c.name;
  }
  EXPECT_EQ(factory.open(), nullptr);
  EXPECT_TRUE(sink.errors.empty());
}

// A FIFO or folder in place of a point file: the reason names the file once,
// then the opener says which file it could not open; nothing more.
TEST(FormatOpener, ARefusalIsToldOnce) {
  testkit::TempDir dir;
  const std::string fifo = (dir / "f.las").string(), folder = (dir / "d.bin").string();
  testkit::makeFifo(fifo);
  std::filesystem::create_directory(folder);
  PointReaderFactory factory;
  CollectingSink sink;
  factory.set_message_sink(&sink);
  factory.add_name(fifo.c_str(), false);
  factory.add_name(folder.c_str(), false);
  // Each call takes the next queued name although the one before was refused. Nobody writes to the
  // FIFO, so a blocking open for reading would wait here.
  EXPECT_EQ(factory.open(), nullptr);
  EXPECT_EQ(factory.open(), nullptr);
  EXPECT_EQ(sink.errors, (std::vector<std::string>{"'" + fifo + "' is not a regular file",
                                                   "cannot open the LAS file '" + fifo + "'",
                                                   "'" + folder + "' is not a regular file",
                                                   "cannot open the binary point file '" + folder + "'"}));
}

TEST(FormatOpener, AreasInOrderAndIndexes) {
  FormatFiles files;
  // An index beside the binary file listing points 2 to 4 only.
  lastest::IndexBuilder index;
  index.levels = 0;
  index.max_x = index.max_y = 16;
  index.cells = {{0, 3, {{2, 4}}}};
  testkit::writeFile(files.dir / "a.lax", index.build());
  PointReaderFactory factory;
  factory.set_tile(0, 0, 2);
  factory.set_rectangle(0, 0, 8, 8);
  // The later rectangle replaces the tile, which alone would end at 2.
  std::unique_ptr<PointReader> reader(factory.open(files.bin.c_str()));
  ASSERT_TRUE(reader);
  ASSERT_TRUE(reader->get_index());
  // The rectangle alone would let through the eight points 0.5 to 7.5; only three come back
  // because the index narrows the read.
  EXPECT_EQ(x_values(*reader), (std::vector<double>{2.5, 3.5, 4.5}));
  reader.reset(factory.open(files.asc.c_str()));
  ASSERT_TRUE(reader);
  // a.lax shares its stem with a.asc too, yet this reader carries no index, so the rectangle alone
  // decides: 8.5 and 9.5 fall outside.
  EXPECT_FALSE(reader->get_index());
  EXPECT_EQ(reader->area_kind(), PointReader::area_rectangle);
  EXPECT_EQ(x_values(*reader).size(), 8u);
}

TEST(FormatOpener, CompressedInputAndMissingDecompressor) {
  FormatFiles files;
  PointReaderFactory factory;
  for (const std::string& plain : {files.asc, files.shp}) {
    std::unique_ptr<PointReader> reader(factory.open(plain.c_str()));
    ASSERT_TRUE(reader);
    std::vector<double> expected = x_values(*reader);
    for (const char* tool : {"gzip", "bzip2", "xz", "zstd"}) {
      // -k keeps the plain file, which the next tool in the loop needs as input.
      auto run = testkit::run({tool, "-k", "-q", "-f", plain});
      ASSERT_EQ(run.exitCode, 0) << tool << run.err;
      std::string ending = std::string(tool) == "gzip" ? ".gz" : std::string(tool) == "bzip2" ? ".bz2"
                           : std::string(tool) == "xz" ? ".xz" : ".zst";
      reader.reset(factory.open((plain + ending).c_str()));
      ASSERT_TRUE(reader) << plain << ending;
      EXPECT_EQ(x_values(*reader), expected) << plain << ending;
      reader.reset();
      // With WNOHANG a running child gives 0 and a finished one its process ID; only -1 with
      // ECHILD shows that none is left.
      EXPECT_TRUE(waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD) << "a child outlived " << ending;
    }
  }
  // Copied into a string because setenv may invalidate the pointer getenv returned.
  std::string path = std::getenv("PATH");
  setenv("PATH", files.dir.path().c_str(), 1);
  CollectingSink sink;
  factory.set_message_sink(&sink);
  // The .zst file was made in the loop above, so it exists and what fails is finding its
  // decompressor.
  std::unique_ptr<PointReader> missing(factory.open((files.asc + ".zst").c_str()));
  setenv("PATH", path.c_str(), 1);
  EXPECT_FALSE(missing);
  EXPECT_FALSE(sink.errors.empty());
}
