// The stand-in tools on a full disk: a file that cannot be written and an
// output that cannot be printed fail the run with the reason, and no
// temporary is left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "TestKit.h"

namespace fs = std::filesystem;

TEST(StandinFullDisk, WritesThatFailEndTheRunWithTheReason) {
  const std::string sTool = std::string(TAV_BREKKANS_DIR) + "/quistal";
  testkit::TempDir dir;
  testkit::writeFile(dir / "a.laz", std::string(8192, 'A'));
  testkit::writeFile(dir / "b.laz", "old");
  testkit::RunOptions opt;
  opt.fileSizeLimit = 4096;
  const auto r = testkit::run({sTool, "-i", (dir / "a.laz").string(), "-o", (dir / "b.laz").string()}, opt);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("cannot write '" + (dir / "b.laz").string() + "': File too large"), std::string::npos) << r.err;
  EXPECT_EQ(testkit::readFile(dir / "b.laz"), "old");
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.laz", "b.laz"}));

  // Standard output on a full device.
  const auto rOut = testkit::run({"/bin/sh", "-c", "exec \"$0\" -print hello > /dev/full", sTool});
  EXPECT_EQ(rOut.exitCode, 1);
  EXPECT_NE(rOut.err.find("cannot write standard output: No space left on device"), std::string::npos) << rOut.err;
}
