// Reading the lines of an EPSG table.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "EpsgTableLine.h"
#include "TestKit.h"

namespace {

TEST(EpsgTableLineTest, FieldsQuotesAndNumbers) {
  testkit::TempDir dir;
  const std::string long_line = "9999," + std::string(3000, 'x') + "\n";
  testkit::writeFile(dir / "t.csv", "4230,\"ED50, old\",6230,\"European \"\"Datum\",,,7022\r\n" + long_line +
                                        "7,-8.25,,abc\n");
  std::FILE* file = std::fopen((dir / "t.csv").c_str(), "r");
  ASSERT_NE(file, nullptr);
  EpsgTableLine line;

  ASSERT_TRUE(line.read(file));
  int code = 0;
  EXPECT_TRUE(line.integer(1, code));
  EXPECT_EQ(code, 4230);
  EXPECT_EQ(line.field(2), "ED50, old");  // a comma inside quotes stays in the field
  EXPECT_EQ(line.field(4), "European ");  // a quoted field ends at the next quote
  EXPECT_TRUE(line.integer(7, code));
  EXPECT_EQ(code, 7022);
  EXPECT_FALSE(line.integer(5, code));
  EXPECT_EQ(line.field(8), "");

  ASSERT_TRUE(line.read(file));  // the over-long line, cut; its rest is not a line of its own
  EXPECT_EQ(line.text().size(), EpsgTableLine::MAX_LENGTH - 1u);

  ASSERT_TRUE(line.read(file));
  double value = 0;
  EXPECT_TRUE(line.real(2, value));
  EXPECT_EQ(value, -8.25);
  EXPECT_FALSE(line.real(3, value));
  EXPECT_FALSE(line.integer(4, code));
  EXPECT_FALSE(line.real(9, value));
  EXPECT_FALSE(line.read(file));
  std::fclose(file);
}

}  // namespace
