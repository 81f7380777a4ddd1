// Projector state: ellipsoids, slots, kind setters and units.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "CoordinateProjector.h"

namespace {

TEST(ProjectorStateTest, FreshProjectorIsWgs84WithEmptySlots) {
  CoordinateProjector projector;
  EXPECT_EQ(projector.geographic_code(), 4326);
  EXPECT_STREQ(projector.geographic_name(), "WGS 84");
  EXPECT_EQ(projector.ellipsoid().id, 23);
  EXPECT_EQ(projector.projection_name(true), nullptr);
  EXPECT_EQ(projector.projection_name(false), nullptr);
  // The first argument picks the short or the long form of the name and the second the side, true
  // for the source. A slot without a unit set reads "units", although its code is already 9001, so
  // the name is what tells an unset unit from a chosen metre.
  EXPECT_STREQ(projector.horizontal_unit_name(false, true), "units");
  EXPECT_EQ(projector.horizontal_unit_code(true), 9001);
  EXPECT_EQ(projector.vertical_unit_code(false), 9001);
  EXPECT_EQ(projector.vertical_code(), 0);
}

TEST(ProjectorStateTest, EllipsoidById) {
  CoordinateProjector projector;
  // Ids 0 and 25 lie just outside the accepted range. A refused id must leave the current
  // ellipsoid as it was, which the check for 23 confirms.
  EXPECT_FALSE(projector.set_ellipsoid_by_id(0));
  EXPECT_FALSE(projector.set_ellipsoid_by_id(25));
  EXPECT_EQ(projector.ellipsoid().id, 23);

  char description[64];
  ASSERT_TRUE(projector.set_ellipsoid_by_id(24, description));
  const Ellipsoid& el = projector.ellipsoid();
  EXPECT_STREQ(el.name, "Indonesian National 1974");
  // The axis and e2 must match to the last bit. The values below are recomputed here from those
  // two, so they are compared within a few units in the last place, since another order of
  // operations may round differently.
  EXPECT_EQ(el.a, 6378160.0);
  EXPECT_EQ(el.e2, 0.0066946091071419115);
  EXPECT_DOUBLE_EQ(el.b, el.a * std::sqrt(1 - el.e2));
  EXPECT_DOUBLE_EQ(el.ep2, el.e2 / (1 - el.e2));
  EXPECT_DOUBLE_EQ(el.e, std::sqrt(el.e2));
  EXPECT_DOUBLE_EQ(el.e1, (1 - std::sqrt(1 - el.e2)) / (1 + std::sqrt(1 - el.e2)));
  EXPECT_NE(std::strstr(description, "24"), nullptr);
  EXPECT_NE(std::strstr(description, "Indonesian"), nullptr);

  ASSERT_TRUE(projector.set_ellipsoid_by_id(4));
  // The trailing blank belongs to the stored name, and the comparison fails if either side is
  // trimmed.
  EXPECT_STREQ(projector.ellipsoid().name, "Bessel 1841 (Namibia) ");
}

TEST(ProjectorStateTest, UtmRecord) {
  CoordinateProjector projector;
  char description[64];
  projector.set_utm(32, true, description, true);
  const auto& utm = static_cast<const UtmProjection&>(*projector.projection(true));
  EXPECT_EQ(utm.kind, ProjectionKind::utm);
  // The central meridian is zone * 6 - 183, so zone 32 gives 9 and zone 1, below, gives -177.
  EXPECT_EQ(utm.central_meridian, 9);
  EXPECT_EQ(utm.band, ' ');
  EXPECT_STREQ(utm.name, "WGS 84 / UTM zone 32 north");
  EXPECT_STREQ(description, utm.name);

  // The last flag only changes the built name from UTM to MGA; the meridian follows the same
  // formula. The empty braces stand for a caller that wants no description.
  projector.set_utm(1, false, {}, false, nullptr, true);
  const auto& south = static_cast<const UtmProjection&>(*projector.projection(false));
  EXPECT_EQ(south.central_meridian, -177);
  EXPECT_FALSE(south.northern);
  EXPECT_STREQ(south.name, "WGS 84 / MGA zone 1 south");
}

TEST(ProjectorStateTest, NamesAndDescriptionsAreCutToTheirSpace) {
  CoordinateProjector projector;
  const std::string long_name(400, 'x');
  char description[8];
  projector.set_transverse_mercator(500000, 0, 0, 9, 0.9996, description, true, long_name.c_str());
  // The 400-character name meets two limits: the record's own buffer and the caller's 8 bytes.
  // Each must keep one byte for the terminator, so the description ends up 7 characters long.
  EXPECT_EQ(std::strlen(projector.projection_name(true)), ProjectionRecord::NAME_SIZE - 1u);
  EXPECT_EQ(std::strlen(description), sizeof description - 1);
}

// Counts its own destruction through a reference, so the counter must outlive every projector that
// holds such a record. That is why the test below declares it outside the inner block.
struct CountedRecord : ProjectionRecord {
  explicit CountedRecord(int& released)
      : ProjectionRecord(ProjectionKind::undefined_model), released_(released) {}
  ~CountedRecord() override { ++released_; }
  int& released_;
};

TEST(ProjectorStateTest, InstallingReleasesThePreviousRecord) {
  int released = 0;
  {
    CoordinateProjector projector;
    projector.install_projection(std::make_unique<CountedRecord>(released), true);
    // The slot owns its record. The second install destroys the first record, making the count 1,
    // and the projector's destructor destroys the second, making it 2.
    projector.install_projection(std::make_unique<CountedRecord>(released), true);
    EXPECT_EQ(released, 1);
  }
  EXPECT_EQ(released, 2);
}

TEST(ProjectorStateTest, StoreProjectedCode) {
  CoordinateProjector projector;
  testing::internal::CaptureStderr();
  // With an empty slot there is no record to keep the code, so the call reports it on standard
  // error instead. Once set_utm has filled the slot, the code is stored there.
  projector.store_projected_code(32632, true);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("32632"), std::string::npos);

  projector.set_utm(32, true, {}, true);
  projector.store_projected_code(32632, true);
  EXPECT_EQ(projector.projection(true)->projected_code, 32632);
  EXPECT_EQ(projector.projection(true)->geographic_code, 4326);
}

TEST(ProjectorStateTest, Units) {
  CoordinateProjector projector;
  projector.set_horizontal_feet(false);
  // The target factor is units per metre and the source factor further down is metres per unit, so
  // both are multipliers. From survey feet to feet, 100 becomes 30.480061 m and then about
  // 100.0002 ft.
  EXPECT_EQ(projector.target_horizontal_factor(), 3.280839895013123);
  EXPECT_EQ(projector.horizontal_unit_code(false), 9002);
  EXPECT_STREQ(projector.horizontal_unit_name(true, false), "ft");

  projector.set_horizontal_survey_feet(true);
  EXPECT_EQ(projector.source_horizontal_factor(), 0.3048006096012);
  EXPECT_EQ(projector.horizontal_unit_code(true), 9003);
  EXPECT_STREQ(projector.horizontal_unit_name(false, true), "surveyfeet");

  // Making the source geographic replaces the survey feet set just before, so this check depends
  // on coming after them.
  projector.set_geographic({}, true);
  EXPECT_EQ(projector.horizontal_unit_code(true), 9000);

  projector.set_vertical_survey_feet(false);
  EXPECT_EQ(projector.target_vertical_factor(), 3.28083333333354);
  EXPECT_EQ(projector.vertical_unit_code(false), 9003);
  projector.set_vertical_feet(true);
  EXPECT_EQ(projector.vertical_unit_code(true), 9002);
  projector.set_horizontal_meter(false);
  EXPECT_STREQ(projector.horizontal_unit_name(false, false), "meter");
}

}  // namespace
