// Overlays named as a FIFO are refused at once, whether a program writes to
// it or not: the window must not freeze in the opening, and an overlay is
// drawn again and again from a file that stays as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <memory>
#include <vector>

#include "FifoRescue.h"
#include "OverlayReader.h"
#include "TestKit.h"

namespace {

using Points = std::vector<std::array<double, 2>>;

// A polyline shapefile of one record: (2.5, 3.5) to (4.5, 5.5).
std::string two_point_shapefile() {
  auto be = [](uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
  auto le = [](auto v) { return std::string(reinterpret_cast<const char*>(&v), sizeof v); };
  std::string file = be(9994) + std::string(20, '\0') + be(94) + le(int32_t(1000)) + le(int32_t(3));
  for (int i = 0; i < 8; ++i) file += le(0.0);
  file += be(1) + be(40) + le(int32_t(3)) + std::string(32, '\0') + le(int32_t(1)) + le(int32_t(2)) +
          le(int32_t(0)) + le(2.5) + le(3.5) + le(4.5) + le(5.5);
  return file;
}

// Every point from the start, as a redraw reads them.
Points drawn(OverlayReader& r) {
  Points out;
  if (!r.rewind()) return out;
  while (r.next_point()) out.push_back({r.point[0], r.point[1]});
  return out;
}

bool open_by_kind(OverlayReader& r, const std::string& name) {
  if (auto* shp = dynamic_cast<OverlayReader_shp*>(&r)) return shp->open(name.c_str(), false);
  return static_cast<OverlayReader_txt&>(r).open(name.c_str());
}

// A FIFO is no file: refused at once, with or without a writer, and never
// waited for (the window must not freeze in the opening).
TEST(OverlayFifo, IsRefusedAtOnceWithOrWithoutAWriter) {
  testkit::TempDir dir;
  for (const char* name : {"o.shp", "o.txt"}) {
    for (bool with_writer : {false, true}) {
      SCOPED_TRACE(std::string(name) + (with_writer ? " with a writer" : ""));
      const std::string fifo = (dir / name).string();
      std::filesystem::remove(fifo);
      testkit::makeFifo(fifo);
      testkit::FifoRescue rescue(fifo, true);
      // A writer that has sent a whole overlay and holds the FIFO open (a
      // reader end of the test's own lets it open without waiting).
      int held_reader = -1, writer = -1;
      if (with_writer) {
        held_reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        ASSERT_GE(writer, 0);
        const std::string data = name[2] == 's' ? two_point_shapefile() : "2.5 3.5\n4.5 5.5\n";
        ASSERT_EQ(::write(writer, data.data(), data.size()), ssize_t(data.size()));
      }
      std::unique_ptr<OverlayReader> r;
      if (name[2] == 's')
        r = std::make_unique<OverlayReader_shp>();
      else
        r = std::make_unique<OverlayReader_txt>();
      testing::internal::CaptureStderr();
      const bool opened = open_by_kind(*r, fifo);
      const std::string err = testing::internal::GetCapturedStderr();
      if (with_writer) {
        ::close(writer);
        ::close(held_reader);
      }
      EXPECT_FALSE(opened);
      EXPECT_TRUE(drawn(*r).empty());
      EXPECT_FALSE(rescue.rescued()) << "the opening waited for the FIFO";
      EXPECT_NE(err.find("'" + fifo + "' is not a regular file"), std::string::npos) << err;
    }
  }
}

}  // namespace
