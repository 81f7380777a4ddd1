/*
 * Checks that files can be read on several threads at once: eight files are read one after the
 * other, then together on a thread each, and the bytes must match.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "DemoCloud.h"
#include "TestKit.h"
#include "VennikLibrary.h"

namespace {

// Eight files read on eight threads at once give what one thread reads.
TEST(VennikThreads, EightFilesOnEightThreadsReadAsOnOne) {
  testkit::TempDir dir;
  std::vector<std::string> paths;
  for (int i = 0; i < 8; i++) {
    DemoCloudOptions options;
    options.points = 15000;
    // Gives formats 0 to 3 and 6 to 9: file 4 gets 6.
    options.point_format = uint8_t(i < 4 ? i : i + 2);
    options.compressed = i % 2 == 1;
    options.seed = uint32_t(i + 1);
    paths.push_back((dir / ("cloud" + std::to_string(i) + (options.compressed ? ".laz" : ".las"))).string());
    ASSERT_TRUE(write_demo_cloud(paths.back(), options));
  }
  std::vector<std::vector<std::string>> alone;
  for (const std::string& path : paths) alone.push_back(read_all_points(path));

  // Sized beforehand, so each thread writes its own element and needs no lock.
  std::vector<std::vector<std::string>> together(paths.size());
  std::vector<std::string> failures(paths.size());
  std::vector<std::thread> threads;
  for (size_t i = 0; i < paths.size(); i++) {
    threads.emplace_back([&, i] {
      // An exception leaving a thread would end the whole program.
      try {
        together[i] = read_all_points(paths[i]);
      } catch (const std::exception& e) {
        failures[i] = e.what();
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (size_t i = 0; i < paths.size(); i++) {
    EXPECT_EQ(failures[i], "");
    EXPECT_EQ(together[i], alone[i]) << paths[i];
  }
}

}  // namespace
