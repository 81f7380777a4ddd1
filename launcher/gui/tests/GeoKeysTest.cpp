// Setting the projector from GeoTIFF keys and EPSG codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CoordinateProjector.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// Builds a key directory together with the doubles it refers to. The calls can be chained, and the
// keys stay in the order in which they were added.
struct KeySet {
  std::vector<GeoKey> keys;
  std::vector<double> doubles;

  KeySet& code(uint16_t id, uint16_t value) {
    // Location 0 means that the value is held in the key entry itself.
    keys.push_back({id, 0, 1, value});
    return *this;
  }
  KeySet& param(uint16_t id, double value) {
    // Here the entry's last field is an index into the doubles, so it must be taken before the
    // value is appended: the first parameter gets index 0.
    keys.push_back({id, 34736, 1, static_cast<uint16_t>(doubles.size())});
    doubles.push_back(value);
    return *this;
  }
  // Without a description the projector gets an empty buffer, whatever size was passed. The key
  // count is the true one; KeysBeyondTheRecordAreNotRead calls the projector directly to pass a
  // larger one.
  bool apply(CoordinateProjector& projector, char* description = nullptr, std::size_t size = 0) const {
    return projector.set_from_geo_keys(static_cast<int>(keys.size()), keys, nullptr, doubles,
                                       {description, description ? size : 0}, true);
  }
};

TEST(GeoKeysTest, NoKeysChangeNothing) {
  CoordinateProjector projector;
  EXPECT_FALSE(projector.set_from_geo_keys(0, {}, nullptr, {}, {}, true));
  EXPECT_EQ(projector.projection(true), nullptr);
  EXPECT_EQ(projector.geographic_code(), 4326);
}

TEST(GeoKeysTest, UtmByProjectedCode) {
  CoordinateProjector projector;
  // Starts from another geographic system, so that 4326 below can only come from the projected
  // code 32618 and not from the projector's initial state.
  projector.set_geographic_by_code(4267);
  char description[64] = {};
  ASSERT_TRUE(KeySet().code(1024, 1).code(3072, 32618).code(3076, 9001).apply(projector, description, 64));
  EXPECT_EQ(projector.geographic_code(), 4326);
  const auto* utm = dynamic_cast<const UtmProjection*>(projector.projection(true));
  ASSERT_NE(utm, nullptr);
  EXPECT_EQ(utm->zone, 18);
  EXPECT_TRUE(utm->northern);
  EXPECT_EQ(utm->projected_code, 32618);
  EXPECT_STREQ(description, utm->name);
  EXPECT_EQ(projector.horizontal_unit_code(true), 9001);
}

// Eight keys, five of them parameters, whose doubles lie in the order of the calls: 3081 at index
// 0, 3082 at 1, 3083 at 2, the longitude at 3 and 3092 at 4. KeysBeyondTheRecordAreNotRead cuts
// the doubles and relies on this order. The caller chooses the key that carries the longitude.
KeySet user_defined_tm(uint16_t longitude_key) {
  return KeySet()
      .code(3072, 32767)
      .code(3075, 1)
      .code(3076, 9002)
      .param(3081, 0)
      .param(3082, 1000)
      .param(3083, 0)
      .param(longitude_key, 9)
      .param(3092, 0.9996);
}

TEST(GeoKeysTest, UserDefinedTransverseMercatorInFeet) {
  CoordinateProjector projector;
  char description[64] = {};
  ASSERT_TRUE(user_defined_tm(3088).apply(projector, description, 64));
  const auto* tm = dynamic_cast<const TransverseMercatorProjection*>(projector.projection(true));
  ASSERT_NE(tm, nullptr);
  // The false easting of 1000 is in the unit of key 3076, feet, and is stored in metres: 1000 *
  // 0.3048 = 304.8. The meridian is an angle and stays 9.
  EXPECT_DOUBLE_EQ(tm->false_easting, 304.8);
  EXPECT_EQ(tm->central_meridian, 9);
  EXPECT_STREQ(description, "transverse Mercator");
  EXPECT_EQ(projector.horizontal_unit_code(true), 9002);

  // The transverse Mercator kind takes its meridian from key 3088 only.
  CoordinateProjector other;
  // The keys are still accepted as a whole, so the result is true although no projection was set.
  // A caller has to look at projection() as well. The description replaces the text left by the
  // first projector.
  ASSERT_TRUE(user_defined_tm(3080).apply(other, description, 64));
  EXPECT_EQ(other.projection(true), nullptr);
  EXPECT_STREQ(description, "user-defined projection");
}

TEST(GeoKeysTest, ConicLongitudeZeroGivesWayToNaturalOrigin) {
  for (uint16_t kind : {8, 11}) {
    CoordinateProjector projector;
    KeySet keys;
    // Key 3088 gives a longitude of 0 and comes before 3080 with -96. The zero must be taken as
    // not given, or the meridian would end at 0.
    keys.code(3075, kind).param(3082, 0).param(3083, 0).param(3081, 23).param(3088, 0.0).param(3080, -96);
    keys.param(3078, 29.5).param(3079, 45.5);
    ASSERT_TRUE(keys.apply(projector)) << kind;
    const ProjectionRecord* record = projector.projection(true);
    ASSERT_NE(record, nullptr);
    // The two record types are told apart by the key value alone, and static_cast does not check
    // it: 8 must give the Lambert record and 11 the Albers one.
    const double meridian =
        kind == 8 ? static_cast<const LambertConformalConicProjection*>(record)->central_meridian
                  : static_cast<const AlbersEqualAreaProjection*>(record)->central_meridian;
    EXPECT_EQ(meridian, -96.0) << kind;
  }
}

TEST(GeoKeysTest, ParametricKindsFromKeys) {
  CoordinateProjector projector;
  // Unlike transverse Mercator, this kind is given its longitude by key 3080. The Hotine keys are
  // then applied to the same projector, so their projection has to replace this one.
  KeySet stereographic;
  stereographic.code(3075, 16).param(3082, 155000).param(3083, 463000).param(3081, 52.1).param(3080, 5.4);
  stereographic.param(3092, 0.9999079);
  ASSERT_TRUE(stereographic.apply(projector));
  EXPECT_EQ(projector.projection(true)->kind, ProjectionKind::oblique_stereographic);

  KeySet hotine;
  hotine.code(3075, 3).param(3082, 0).param(3083, 0).param(3089, 4).param(3088, 115).param(3094, 53.3);
  hotine.param(3093, 0.99984);
  char description[64] = {};
  ASSERT_TRUE(hotine.apply(projector, description, 64));
  const auto* hom = dynamic_cast<const ObliqueMercatorProjection*>(projector.projection(true));
  ASSERT_NE(hom, nullptr);
  EXPECT_EQ(hom->rectified_grid_angle, 53.3);  // the azimuth stands in for a missing grid angle
  EXPECT_STREQ(description, "Hotine oblique Mercator");
}

TEST(GeoKeysTest, UnsupportedTransformationWarnsOnce) {
  CoordinateProjector projector;
  CaptureStderr();
  EXPECT_FALSE(KeySet().code(3075, 7).param(3082, 0).param(3083, 0).apply(projector));
  const std::string err = GetCapturedStderr();
  EXPECT_NE(err.find("Mercator"), std::string::npos);
  // The first line break is also the last character, so exactly one line was written. For an empty
  // text both sides would be npos and agree; the check for "Mercator" before it rules that out.
  EXPECT_EQ(err.find('\n'), err.size() - 1);
  EXPECT_EQ(projector.projection(true), nullptr);
}

// One projector goes through all the steps, so each step starts from the state the last one left.
// The results of apply are not looked at here, only that state and the messages.
TEST(GeoKeysTest, GeographicAndEllipsoidKeys) {
  CoordinateProjector projector;
  projector.set_geographic_by_code(4267);
  CaptureStderr();
  // Code 4140 is passed over without a message: the system set before, 4267, stays with its
  // ellipsoid 5.
  KeySet().code(2048, 4140).apply(projector);
  EXPECT_EQ(GetCapturedStderr(), "");
  EXPECT_EQ(projector.geographic_code(), 4267);
  EXPECT_EQ(projector.ellipsoid().id, 5);

  KeySet().code(2048, 4326).apply(projector);
  EXPECT_EQ(projector.geographic_code(), 4326);
  EXPECT_EQ(projector.ellipsoid().id, 23);

  // The ellipsoid is already 23 from the step before, so it is moved to 14 first; otherwise a key
  // that did nothing would pass too.
  projector.set_ellipsoid_by_id(14);
  KeySet().code(2056, 7030).apply(projector);
  EXPECT_EQ(projector.ellipsoid().id, 23);

  projector.set_ellipsoid_by_id(14);
  // These two keys together leave the ellipsoid as it was, at 14.
  KeySet().code(2050, 6019).code(2056, 7999).apply(projector);
  EXPECT_EQ(projector.ellipsoid().id, 14);

  KeySet().code(2050, 6202).apply(projector);
  EXPECT_EQ(projector.ellipsoid().id, 2);

  CaptureStderr();
  KeySet().code(2048, 4999).apply(projector);
  EXPECT_NE(GetCapturedStderr().find("4999"), std::string::npos);
}

// A key naming one member of an ellipsoid family gets that member's own axis
// and flattening, not those of the family's row; the other keys keep the row.
TEST(GeoKeysTest, EllipsoidKeysGiveTheMembersOwnShape) {
  // The id names the family's row, while a and inverse_flattening belong to the member. Two
  // members can share a row and differ in shape: 6011 and 4012 both give id 6, with axes of
  // 6378249.2 and 6378249.145.
  struct Case {
    uint16_t key, value;
    int id;
    double a, inverse_flattening;
  };
  const Case cases[] = {
      {2056, 7016, 7, 6377298.556, 300.8017},               // Everest 1830 (1967), not 1937
      {2048, 4016, 7, 6377298.556, 300.8017},               // ... named by its geographic system
      {2050, 6011, 6, 6378249.2, 293.4660212936269},        // Clarke 1880 (IGN) by its datum
      {2056, 7005, 3, 6377492.018, 299.1528128},            // Bessel Modified
      {2056, 7015, 7, 6377276.345, 300.8017},               // the row itself
      {2048, 4012, 6, 6378249.145, 293.465},                // Clarke 1880 (RGS), the row
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // A new projector for each case, so that no shape is carried over from the case before.
    CoordinateProjector projector;
    KeySet().code(c.key, c.value).apply(projector);
    const Ellipsoid& el = projector.ellipsoid();
    EXPECT_EQ(el.id, c.id);
    EXPECT_EQ(el.a, c.a);
    // The projector holds the squared eccentricity, which follows from the flattening as f * (2 -
    // f): for 300.8017, f is about 0.0033244 and e2 about 0.0066378.
    const double f = 1 / c.inverse_flattening;
    EXPECT_NEAR(el.e2, f * (2 - f), 1e-9);  // the rows keep their stored constants
  }
}

TEST(GeoKeysTest, KeysBeyondTheRecordAreNotRead) {
  CoordinateProjector projector;
  KeySet keys = user_defined_tm(3088);
  // Indices 0 and 1 remain, so the latitude and the false easting can still be read; the false
  // northing, the meridian and the scale point past the end.
  keys.doubles.resize(2);  // the parameters at 2 and above are missing
  CaptureStderr();
  // The count claims 58 keys where the record holds 8. The projector has to cut it to 8, which
  // key_count() then reports, and say so. The result is still true, though the missing parameters
  // leave no projection.
  EXPECT_TRUE(projector.set_from_geo_keys(static_cast<int>(keys.keys.size()) + 50, keys.keys, nullptr,
                                          keys.doubles, {}, true));
  const std::string err = GetCapturedStderr();
  EXPECT_NE(err.find("lists"), std::string::npos);
  EXPECT_NE(err.find("double parameter"), std::string::npos);
  EXPECT_EQ(projector.key_count(), static_cast<int>(keys.keys.size()));
  EXPECT_EQ(projector.projection(true), nullptr);
}

// Key 1024 alone is enough for the values 2, 3 and 0, and each replaces the projection of the one
// before. The value 1 announces a projected system, which needs further keys to name it, so by
// itself it sets nothing and gives false.
TEST(GeoKeysTest, ModelTypes) {
  CoordinateProjector projector;
  EXPECT_TRUE(KeySet().code(1024, 2).apply(projector));
  EXPECT_EQ(projector.projection(true)->kind, ProjectionKind::longitude_latitude);
  EXPECT_TRUE(KeySet().code(1024, 3).apply(projector));
  EXPECT_EQ(projector.projection(true)->kind, ProjectionKind::geocentric);
  EXPECT_TRUE(KeySet().code(1024, 0).apply(projector));
  EXPECT_EQ(projector.projection(true)->kind, ProjectionKind::undefined_model);
  EXPECT_FALSE(KeySet().code(1024, 1).apply(projector));
}

TEST(GeoKeysTest, BuiltInProjectedCodes) {
  // A code settles the zone, the hemisphere and the geographic system at once. The zone cannot be
  // read off the digits in general: 3157 and 3158 are neighbours but mean zones 10 and 14.
  struct Case {
    int code;
    int zone;
    bool northern;
    int geographic_code;
    const char* family;
  };
  const Case cases[] = {
      {3158, 14, true, 4617, "UTM"},   {3157, 10, true, 4617, "UTM"},   {28355, 55, false, 4283, "MGA"},
      {7850, 50, false, 7844, "MGA"},  {32760, 60, false, 4326, "UTM"}, {26703, 3, true, 4267, "UTM"},
      {29185, 25, false, 4291, "UTM"},
  };
  for (const Case& c : cases) {
    CoordinateProjector projector;
    ASSERT_TRUE(projector.set_projected_by_code(c.code, {}, true)) << c.code;
    const auto* utm = dynamic_cast<const UtmProjection*>(projector.projection(true));
    ASSERT_NE(utm, nullptr) << c.code;
    EXPECT_EQ(utm->zone, c.zone) << c.code;
    EXPECT_EQ(utm->northern, c.northern) << c.code;
    EXPECT_EQ(projector.geographic_code(), c.geographic_code) << c.code;
    // Only the family is looked for, as the name holds more than that.
    EXPECT_NE(std::string(utm->name).find(c.family), std::string::npos) << utm->name;
  }

  CoordinateProjector projector;
  char description[64] = {};
  ASSERT_TRUE(projector.set_projected_by_code(21781, description, true));
  EXPECT_STREQ(description, "CH1903");
  EXPECT_EQ(projector.ellipsoid().id, 3);
  EXPECT_EQ(projector.projection(true)->projected_code, 21781);
  // The last argument picks which of the projector's two projections is set, and projection()
  // takes the same flag: false here leaves the one set by 21781 alone.
  ASSERT_TRUE(projector.set_projected_by_code(4978, {}, false));
  EXPECT_EQ(projector.projection(false)->kind, ProjectionKind::geocentric);
}

// Codes beyond the built-in lists come from the tables beside the program.
TEST(GeoKeysTest, ProjectedCodesFromTheEpsgTable) {
  CoordinateProjector projector;
  char description[64] = {};
  ASSERT_TRUE(projector.set_projected_by_code(27700, description, true));
  EXPECT_STREQ(description, "OSGB36 / British National Grid");
  const auto* tm = dynamic_cast<const TransverseMercatorProjection*>(projector.projection(true));
  ASSERT_NE(tm, nullptr);
  EXPECT_EQ(tm->false_northing, -100000);
  EXPECT_EQ(tm->scale, 0.9996012717);
  EXPECT_EQ(projector.ellipsoid().id, 1);
  EXPECT_EQ(projector.projection(true)->projected_code, 27700);

  // Sexagesimal angles, and a geographic system from gcs.csv.
  ASSERT_TRUE(projector.set_projected_by_code(28992, {}, true));
  const auto* st = dynamic_cast<const ObliqueStereographicProjection*>(projector.projection(true));
  ASSERT_NE(st, nullptr);
  // The sexagesimal latitude 52°09'22.178" in degrees: 52 + 9 / 60 + 22.178 / 3600.
  EXPECT_NEAR(st->lat_origin, 52.15616055555555, 1e-12);
  EXPECT_STREQ(projector.geographic_name(), "Amersfoort");
  EXPECT_EQ(projector.ellipsoid_code(), 7004);

  // Lambert with one standard parallel and its scale; grads; longitudes
  // from the Paris meridian; the ellipsoid's own axis (Clarke 1880 (IGN),
  // not the row's RGS form).
  ASSERT_TRUE(projector.set_projected_by_code(27572, {}, true));
  const auto* lcc = dynamic_cast<const LambertConformalConicProjection*>(projector.projection(true));
  ASSERT_NE(lcc, nullptr);
  EXPECT_NEAR(lcc->lat_origin, 52 * 0.9, 1e-12);  // grads
  // With one standard parallel both fields hold the latitude of origin, 46.8 degrees, and the
  // scale carries the rest of the definition.
  EXPECT_EQ(lcc->std_parallel_1, lcc->lat_origin);
  EXPECT_EQ(lcc->std_parallel_2, lcc->lat_origin);
  EXPECT_EQ(lcc->scale, 0.99987742);
  EXPECT_NEAR(projector.prime_meridian(), 2.5969213 * 0.9, 1e-12);
  EXPECT_EQ(projector.ellipsoid().a, 6378249.2);
  // The meridian and the ellipsoid are state of the projector, so a system counted from Greenwich
  // has to set the Paris offset of about 2.337 degrees back to 0. Otherwise its longitudes would
  // be shifted.
  ASSERT_TRUE(projector.set_projected_by_code(27700, {}, true));  // a Greenwich system again
  EXPECT_EQ(projector.prime_meridian(), 0);

  ASSERT_TRUE(projector.set_projected_by_code(2056, {}, true));
  const auto* om = dynamic_cast<const ObliqueMercatorProjection*>(projector.projection(true));
  ASSERT_NE(om, nullptr);
  EXPECT_TRUE(om->origin_at_centre);

  ASSERT_TRUE(projector.set_projected_by_code(2227, {}, true));  // California zone 3, US feet
  EXPECT_EQ(projector.horizontal_unit_code(true), 9003);

  // One capture covers all three refusals: the first is to name the method, 9820, and a code
  // missing from the table is to be reported as such.
  CaptureStderr();
  EXPECT_FALSE(projector.set_projected_by_code(3035, {}, true));  // Lambert azimuthal equal area
  EXPECT_FALSE(projector.set_projected_by_code(1, {}, true));
  EXPECT_FALSE(projector.set_projected_by_key(1, description, true));
  const std::string err = GetCapturedStderr();
  EXPECT_NE(err.find("9820"), std::string::npos);
  EXPECT_NE(err.find("not in the EPSG table"), std::string::npos);

  // A parameter in a unit not known here is refused, not misread (a scale in
  // parts per million).
  for (auto [code, unit] : {std::pair{6996, "9202"}, std::pair{6997, "9202"}}) {
    // Captured anew for each code, so that the text can only come from this one. A capture must be
    // ended by GetCapturedStderr before the next begins, as googletest allows one at a time.
    CaptureStderr();
    EXPECT_FALSE(projector.set_projected_by_code(code, {}, true)) << code;
    const std::string text = GetCapturedStderr();
    EXPECT_NE(text.find(std::to_string(code) + " cannot be converted"), std::string::npos) << text;
    EXPECT_NE(text.find(unit), std::string::npos) << text;
  }
}

// In both lookups that succeed here, the datum code is the geographic code plus 2000: 4149 gives
// 6149, and 4230 gives 6230.
TEST(GeoKeysTest, GeographicCodes) {
  CoordinateProjector projector;
  char description[64] = {};
  ASSERT_TRUE(projector.set_geographic_by_code(4149, description));
  EXPECT_STREQ(description, "CH1903");
  EXPECT_STREQ(projector.datum_name(), "CH1903");
  EXPECT_EQ(projector.datum_code(), 6149);

  ASSERT_TRUE(projector.set_geographic_by_code(4230));  // ED50, from gcs.csv
  EXPECT_EQ(projector.ellipsoid().id, 14);
  EXPECT_EQ(projector.datum_code(), 6230);
  EXPECT_STREQ(projector.geographic_name(), "ED50");

  CaptureStderr();
  // A system found in the table is still refused when its ellipsoid, here 7050, has no row;
  // EllipsoidCodes expects -1 for that code. The description is overwritten on failure too, so the
  // earlier "CH1903" does not remain in it.
  EXPECT_FALSE(projector.set_geographic_by_code(3821, description));  // its ellipsoid is not in the list
  EXPECT_NE(GetCapturedStderr().find("7050"), std::string::npos);
  EXPECT_STREQ(description, "unknown geographic system");
  EXPECT_FALSE(projector.set_geographic_by_code(1));
}

TEST(GeoKeysTest, VerticalCodes) {
  CoordinateProjector projector;
  char description[64] = {};
  ASSERT_TRUE(projector.set_vertical_by_code(5103, description));
  EXPECT_STREQ(description, "NAVD88");
  ASSERT_TRUE(projector.set_vertical_by_code(5050, description));
  EXPECT_EQ(projector.vertical_code(), 5050);

  // The vertical system brings its own unit, 9003. Key 4099, applied afterwards on its own,
  // changes the unit to 9002.
  KeySet().code(4096, 6360).apply(projector);  // NAVD88 height (ftUS), from vertcs.csv
  EXPECT_EQ(projector.vertical_code(), 6360);
  EXPECT_EQ(projector.vertical_unit_code(true), 9003);
  KeySet().code(4099, 9002).apply(projector);
  EXPECT_EQ(projector.vertical_unit_code(true), 9002);

  CaptureStderr();
  // A refused code writes two lines and leaves the vertical system as it was, at 6360.
  EXPECT_FALSE(projector.set_vertical_by_code(1, description));
  const std::string err = GetCapturedStderr();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2);
  EXPECT_EQ(projector.vertical_code(), 6360);
}

TEST(GeoKeysTest, UnitConversions) {
  // Unit 9110 packs degrees, minutes and seconds into the decimals: 45.3 is 45°30', thus 45.5, and
  // 46.570866 is 46°57'08.66". The sign covers the minutes as well, so -45.3 gives -45.5 and not
  // -44.5.
  EXPECT_DOUBLE_EQ(CoordinateProjector::angle_to_degrees(45.3, 9110), 45.5);
  EXPECT_DOUBLE_EQ(CoordinateProjector::angle_to_degrees(-45.3, 9110), -45.5);
  EXPECT_DOUBLE_EQ(CoordinateProjector::angle_to_degrees(46.570866, 9110), 46.95240555555556);
  // A hundred grads make a right angle.
  EXPECT_DOUBLE_EQ(CoordinateProjector::angle_to_degrees(100, 9105), 90);
  EXPECT_EQ(CoordinateProjector::angle_to_degrees(12.5, 9102), 12.5);
  EXPECT_DOUBLE_EQ(CoordinateProjector::length_to_metres(1000, 9002), 304.8);
  // The US survey foot is 1200 / 3937 metres, slightly longer than the foot of 9002, so 3937 of
  // them make 1200 metres.
  EXPECT_DOUBLE_EQ(CoordinateProjector::length_to_metres(3937, 9003), 1200);
  CaptureStderr();
  // Both functions answer an unknown unit with 0 and a message naming the unit.
  EXPECT_EQ(CoordinateProjector::length_to_metres(1, 9030), 0.0);
  EXPECT_EQ(CoordinateProjector::angle_to_degrees(1, 9101), 0.0);
  const std::string err = GetCapturedStderr();
  EXPECT_NE(err.find("9030"), std::string::npos);
  EXPECT_NE(err.find("9101"), std::string::npos);
}

TEST(GeoKeysTest, EllipsoidCodes) {
  // Pairs of an EPSG ellipsoid code and the id of its row, where -1 means that there is no row for
  // the code. The ids do not follow the order of the codes.
  const std::pair<int, int> cases[] = {{7001, 1},  {7002, 16}, {7004, 3},  {7046, 4},  {7008, 5},  {7034, 6},
                                       {7016, 7},  {7018, 17}, {7019, 11}, {7020, 12}, {7021, 24}, {7022, 14},
                                       {7024, 15}, {7030, 23}, {7043, 22}, {7007, -1}, {7050, -1}};
  for (auto [code, id] : cases) EXPECT_EQ(CoordinateProjector::ellipsoid_id_from_code(code), id) << code;
}

TEST(GeoKeysTest, MissingTableIsReported) {
  CaptureStderr();
  // With this name no table is opened: the result is null, and the three lines of the message
  // include the path of the projected systems' table. A null name, as below, leads to a table that
  // exists, so that call needs the tables to be in place.
  EXPECT_EQ(CoordinateProjector::open_epsg_table("libc.so.6", true, false), nullptr);
  const std::string err = GetCapturedStderr();
  EXPECT_NE(err.find("vosk/geo/pcs.csv"), std::string::npos);
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 3);
  EXPECT_NE(CoordinateProjector::open_epsg_table(nullptr, false, true), nullptr);
}

}  // namespace
