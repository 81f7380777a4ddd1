// Overlays named as a FIFO: without a writer the open is refused at once
// (the window must not freeze in it); a writer that ends delivers an overlay
// that is drawn again and again from memory; a writer that stays open is
// refused after a bounded wait, with a message.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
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

TEST(OverlayFifo, WithoutWriterIsRefusedWithoutWaiting) {
  testkit::TempDir dir;
  for (const char* name : {"o.shp", "o.txt"}) {
    SCOPED_TRACE(name);
    const std::string fifo = (dir / name).string();
    testkit::makeFifo(fifo);
    testkit::FifoRescue rescue(fifo, true);
    testing::internal::CaptureStderr();
    const bool opened = name[2] == 's' ? OverlayReader_shp().open(fifo.c_str(), false)
                                       : OverlayReader_txt().open(fifo.c_str());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(opened);
    EXPECT_FALSE(rescue.rescued());
    EXPECT_NE(err.find("no program writes to the FIFO '" + fifo + "'"), std::string::npos) << err;
  }
}

// A writer that sends the whole overlay and ends: it is read once and each
// redraw delivers its points; one that sends part and stays open is refused
// within the bounded wait, not when the writer ends.
TEST(OverlayFifo, AnEndedWriterIsDrawnAStalledOneRefused) {
  struct Case {
    const char* name;
    std::string data;
    bool stays_open;
    Points points;
  } cases[] = {
      {"whole.shp", two_point_shapefile(), false, {{2.5, 3.5}, {4.5, 5.5}}},
      {"whole.txt", "2.5 3.5\n4.5 5.5\n", false, {{2.5, 3.5}, {4.5, 5.5}}},
      {"stalled.shp", two_point_shapefile().substr(0, 50), true, {}},
      {"stalled.txt", "2.5 3.5\n", true, {}},
  };
  testkit::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string fifo = (dir / c.name).string();
    testkit::makeFifo(fifo);
    int release[2];
    ASSERT_EQ(::pipe(release), 0);
    // The writer keeps the FIFO open until the test releases it, or 20 s
    // have passed: an open that waits for the writer's end fails, not hangs.
    std::thread writer([&] {
      const int fd = ::open(fifo.c_str(), O_WRONLY);
      if (fd < 0) return;
      [[maybe_unused]] const ssize_t n = ::write(fd, c.data.data(), c.data.size());
      if (c.stays_open) {
        pollfd p{release[0], POLLIN, 0};
        ::poll(&p, 1, 20000);
      }
      ::close(fd);
    });
    std::unique_ptr<OverlayReader> r;
    if (c.name[std::strlen(c.name) - 3] == 's')
      r = std::make_unique<OverlayReader_shp>();
    else
      r = std::make_unique<OverlayReader_txt>();
    const auto start = std::chrono::steady_clock::now();
    testing::internal::CaptureStderr();
    const bool opened = open_by_kind(*r, fifo);
    const std::string err = testing::internal::GetCapturedStderr();
    const auto waited = std::chrono::steady_clock::now() - start;
    [[maybe_unused]] const ssize_t w = ::write(release[1], "x", 1);
    writer.join();
    ::close(release[0]);
    ::close(release[1]);
    EXPECT_EQ(opened, !c.stays_open) << err;
    if (c.stays_open) {
      EXPECT_NE(err.find("did not end"), std::string::npos) << err;
      EXPECT_LT(waited, std::chrono::seconds(19)) << "the open waited for the writer";
      continue;
    }
    for (int redraw = 0; redraw < 3; ++redraw) EXPECT_EQ(drawn(*r), c.points) << "redraw " << redraw;
  }
}

}  // namespace
