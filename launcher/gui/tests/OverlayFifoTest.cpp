// Overlays named as a FIFO: without a writer the open is refused at once
// (the window must not freeze in it); with a writer the data is read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>

#include "FifoRescue.h"
#include "OverlayReader.h"
#include "TestKit.h"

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

TEST(OverlayFifo, WithWriterIsRead) {
  testkit::TempDir dir;
  const std::string fifo = (dir / "o.shp").string();
  testkit::makeFifo(fifo);
  auto be = [](uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
  auto le = [](auto v) { return std::string(reinterpret_cast<const char*>(&v), sizeof v); };
  std::string file = be(9994) + std::string(20, '\0') + be(94) + le(int32_t(1000)) + le(int32_t(3));
  for (int i = 0; i < 8; ++i) file += le(0.0);
  file += be(1) + be(40) + le(int32_t(3)) + std::string(32, '\0') + le(int32_t(1)) + le(int32_t(2)) +
          le(int32_t(0)) + le(2.5) + le(3.5) + le(4.5) + le(5.5);
  std::thread writer([&] {
    const int fd = ::open(fifo.c_str(), O_WRONLY);
    if (fd < 0) return;
    [[maybe_unused]] const ssize_t n = ::write(fd, file.data(), file.size());
    ::close(fd);
  });
  OverlayReader_shp r;
  EXPECT_TRUE(r.open(fifo.c_str(), false));
  writer.join();
}
