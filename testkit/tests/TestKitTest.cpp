// The test kit's own rules that every test program relies on.
#include <gtest/gtest.h>

#include <new>
#include <string>

#include "TestKit.h"

namespace {

// Work in a child that throws ends the child there: it never goes back into
// the test program and runs the rest of it a second time.
TEST(RunInChild, WorkThatThrowsEndsTheChildWithItsOwnCode) {
  testing::internal::CaptureStderr();
  const int code = testkit::runInChild([]() -> int { throw std::bad_alloc(); }, {});
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, testkit::kChildThrew);
  EXPECT_NE(err.find("runInChild: the work threw std::bad_alloc"), std::string::npos) << err;
  EXPECT_EQ(testkit::runInChild([] { return 7; }, {}), 7);
}

}  // namespace
