// A file read whole or by its start through the one opening: the bytes and
// the size at opening, a missing name told apart, a FIFO refused at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "FifoRescue.h"
#include "InputFileRead.h"
#include "TestKit.h"

namespace fs = std::filesystem;

TEST(InputFileRead, ReadsUpToTheLimitAndRefusesAFifoAtOnce) {
  testkit::TempDir dir;
  const fs::path d = dir.path();
  testkit::writeFile(d / "ten", "0123456789");
  testkit::writeFile(d / "empty", "");
  testkit::makeFifo(d / "fifo");
  struct Case {
    const char* name;
    int64_t limit;
    const char* data;
    int64_t size;
    bool absent;
    const char* error;  // a part of the refusal, empty when there is none
  };
  const Case cases[] = {
      {"ten", -1, "0123456789", 10, false, ""},  {"ten", 4, "0123", 10, false, ""},
      {"ten", 0, "", 10, false, ""},             {"empty", -1, "", 0, false, ""},
      {"missing", -1, "", 0, true, "No such file"},          {"fifo", -1, "", 0, false, "is not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " limit " + std::to_string(c.limit));
    const fs::path name = d / c.name;
    testkit::FifoRescue rescue(d / "fifo", true);
    const posixplat::InputFileContent got =
        c.limit < 0 ? posixplat::read_input_file(name.c_str()) : posixplat::read_input_file(name.c_str(), c.limit);
    EXPECT_FALSE(rescue.rescued()) << "the read waited on the FIFO";
    EXPECT_EQ(got.data, c.data);
    EXPECT_EQ(got.size, c.size);
    EXPECT_EQ(got.absent, c.absent);
    EXPECT_EQ(got.read(), !*c.error);
    if (*c.error) {
      EXPECT_NE(got.error.find(c.error), std::string::npos) << got.error;
      EXPECT_NE(got.error.find(name.string()), std::string::npos) << got.error;
    } else {
      EXPECT_EQ(got.error, "");
    }
  }
}
