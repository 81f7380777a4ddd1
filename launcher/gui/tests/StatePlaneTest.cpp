// State Plane zone tables.
#include <gtest/gtest.h>

#include <algorithm>

#include "CoordinateProjector.h"

namespace {

using P = CoordinateProjector;

TEST(StatePlaneTest, GettersWalkTheTablesToTheEndRow) {
  struct Case {
    const char* (*getter)(int);
    // Counts the zones without the end row, so this number is also the end row's index.
    int rows;
    const char* first;
    const char* last;
  };
  const Case cases[] = {
      {P::lcc_zone_name_nad27, 73, "AK_10", "WI_S"},
      {P::lcc_zone_name_nad83, 67, "AK_10", "WI_S"},
      {P::tm_zone_name_nad27, 54, "AL_E", "WY_W"},
      {P::tm_zone_name_nad83, 54, "AL_E", "WY_W"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(c.getter(0), c.first);
    EXPECT_STREQ(c.getter(c.rows - 1), c.last);
    int count = 0;
    while (c.getter(count)) ++count;
    EXPECT_EQ(count, c.rows);
    // Index c.rows is the end row, whose null name stopped the count above. The indexes here lie
    // outside the table altogether, so the getter has to check its range rather than rely on the
    // null name.
    EXPECT_EQ(c.getter(c.rows + 1), nullptr);
    EXPECT_EQ(c.getter(1000), nullptr);
    EXPECT_EQ(c.getter(-1), nullptr);
  }
  // The end rows sit at the indexes given by the counts above, 73 and 54. They carry code 0 and,
  // in the transverse Mercator table, scale -1.
  EXPECT_EQ(P::lcc_zones_nad27[73].code, 0);
  EXPECT_EQ(P::tm_zones_nad83[54].scale, -1.0);
}

TEST(StatePlaneTest, TellingRows) {
  const LccZoneRow& st_croix = P::lcc_zones_nad27[50];
  EXPECT_EQ(st_croix.code, 32060);
  EXPECT_STREQ(st_croix.name, "St.Croix");
  // These are exact comparisons, so the tables must keep their digits as written. This northing is
  // 100,000 US survey feet in metres, and the meridian is 66 degrees 26 minutes west cut to eight
  // decimals.
  EXPECT_EQ(st_croix.false_northing, 30480.06096);
  EXPECT_EQ(st_croix.central_meridian, -66.43333333);

  const LccZoneRow& ca7 = P::lcc_zones_nad27[9];
  EXPECT_STREQ(ca7.name, "CA_VII");
  EXPECT_EQ(ca7.false_easting, 1276106.451);
  EXPECT_EQ(ca7.false_northing, 1268253.007);

  const LccZoneRow& ky_n = P::lcc_zones_nad83[18];
  EXPECT_EQ(ky_n.code, 2205);
  EXPECT_EQ(ky_n.std_parallel_1, 37.966667);

  const TmZoneRow& wy_ec = P::tm_zones_nad83[51];
  EXPECT_EQ(wy_ec.code, 32156);
  EXPECT_STREQ(wy_ec.name, "WY_EC");
  EXPECT_EQ(wy_ec.false_easting, 400000.0);
  EXPECT_EQ(wy_ec.scale, 0.9999375);
  // The same index in both tables gives codes 200 apart, so a row added to or lost from the start
  // of just one of them shows up here.
  EXPECT_EQ(P::tm_zones_nad27[9].code, 26739);
  EXPECT_EQ(P::tm_zones_nad83[9].code, 26939);
}

// Every zone whose EPSG definition is in the table agrees with it to the
// precision the zone tables keep.
TEST(StatePlaneTest, ZonesAgreeWithTheEpsgDefinitions) {
  int compared = 0;
  auto check_lcc = [&](const LccZoneRow& row) {
    CoordinateProjector projector;
    // Captures what a failed lookup may print, so that zones absent from the EPSG table do not
    // clutter the test output.
    testing::internal::CaptureStderr();
    const bool found = projector.set_projected_by_code(row.code, {}, true);
    testing::internal::GetCapturedStderr();
    if (!found || row.code == 26747) return;  // EPSG's CA_VII carries a misprinted false northing
    SCOPED_TRACE(row.name);
    const auto* r = dynamic_cast<const LambertConformalConicProjection*>(projector.projection(true));
    // A failed assertion leaves only this lambda: the test is marked failed, the row is not
    // counted and the loops go on to the next zone.
    ASSERT_NE(r, nullptr);
    EXPECT_NEAR(r->false_easting, row.false_easting, 1e-3);
    EXPECT_NEAR(r->false_northing, row.false_northing, 1e-3);
    // Angles in the tables are rounded to about six decimals. For example, 37 degrees 58 minutes
    // is kept as 37.966667, which is off by about 3e-7 and so within the tolerance.
    EXPECT_NEAR(r->lat_origin, row.lat_origin, 1e-6);
    EXPECT_NEAR(r->central_meridian, row.central_meridian, 1e-6);
    // The two parallels may come in either order from the EPSG definition, while the row is
    // expected to hold the smaller one first.
    EXPECT_NEAR(std::min(r->std_parallel_1, r->std_parallel_2), row.std_parallel_1, 1e-6);
    EXPECT_NEAR(std::max(r->std_parallel_1, r->std_parallel_2), row.std_parallel_2, 1e-6);
    ++compared;
  };
  auto check_tm = [&](const TmZoneRow& row) {
    CoordinateProjector projector;
    testing::internal::CaptureStderr();
    const bool found = projector.set_projected_by_code(row.code, {}, true);
    testing::internal::GetCapturedStderr();
    if (!found) return;
    SCOPED_TRACE(row.name);
    const auto* r = dynamic_cast<const TransverseMercatorProjection*>(projector.projection(true));
    ASSERT_NE(r, nullptr);
    EXPECT_NEAR(r->false_easting, row.false_easting, 1e-3);
    EXPECT_NEAR(r->false_northing, row.false_northing, 1e-3);
    EXPECT_NEAR(r->lat_origin, row.lat_origin, 1e-6);
    EXPECT_NEAR(r->central_meridian, row.central_meridian, 1e-6);
    EXPECT_NEAR(r->scale, row.scale, 1e-9);
    ++compared;
  };
  // Each loop relies on the end row's null name to stop.
  for (const LccZoneRow* row = P::lcc_zones_nad27; row->name; ++row) check_lcc(*row);
  for (const LccZoneRow* row = P::lcc_zones_nad83; row->name; ++row) check_lcc(*row);
  for (const TmZoneRow* row = P::tm_zones_nad27; row->name; ++row) check_tm(*row);
  for (const TmZoneRow* row = P::tm_zones_nad83; row->name; ++row) check_tm(*row);
  // Zones that are not found are skipped silently, so without this floor the test would pass even
  // if every lookup failed. The four tables hold 73 + 67 + 54 + 54 = 248 zones, of which at least
  // 221 must have been compared.
  EXPECT_GT(compared, 220);
}

}  // namespace
