// Random option lines made of every option name and values of all sorts: the
// parsers either build a chain or refuse the line with a message, and the chains
// they build run on the test cloud (the sanitizers watch both).
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "PointTransform.h"
#include "TestCloud.h"

namespace {

// The option names of a usage text: the first word of each line that starts with "  -".
std::vector<std::string> option_names(void (*usage)()) {
  testing::internal::CaptureStderr();
  usage();
  std::istringstream lines(testing::internal::GetCapturedStderr());
  std::vector<std::string> names;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("  -", 0) != 0) continue;
    std::string name = line.substr(2, line.find_first_of(" ,", 2) - 2);
    names.push_back(name);
  }
  return names;
}

TEST(RandomLines, ParseAndRunWithoutHarm) {
  std::vector<std::string> words = option_names(PointFilter::usage);
  std::vector<std::string> transform_words = option_names(PointTransform::usage);
  words.insert(words.end(), transform_words.begin(), transform_words.end());
  ASSERT_GT(words.size(), 200u);
  const std::vector<std::string> values = {
      "0",   "1",          "2",   "-1", "255",  "256",   "65535",   "1e9",           "-1e300", "nan",
      "inf", "2147483648", "0.5", "x",  "3abc", "1,2,3", "1,2,3,4", "1,2,3,4,5,6,7", "31",     "-2147483648"};
  std::mt19937 random(42);
  testcloud::Cloud cloud;
  int accepted = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string line;
    int length = 1 + static_cast<int>(random() % 12);
    for (int i = 0; i < length; ++i) {
      const auto& pool = random() % 3 ? values : words;
      line += pool[random() % pool.size()] + " ";
    }
    SCOPED_TRACE(line);
    testcloud::Args args(line);
    PointFilter filter;
    PointTransform transform;
    testing::internal::CaptureStderr();
    bool ok = filter.parse(args.argc(), args.argv()) && transform.parse(args.argc(), args.argv());
    testing::internal::GetCapturedStderr();
    if (!ok) continue;
    ++accepted;
    filter.reset();
    transform.reset();
    for (int i = 0; i < testcloud::kPoints; ++i) {
      if (!filter.filter(cloud[i])) transform.transform(cloud[i]);
    }
  }
  EXPECT_GT(accepted, 100);
}

}  // namespace
