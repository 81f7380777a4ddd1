// Conversion to longitude and latitude, checked against PROJ on grids of
// points for every kind, on several ellipsoids and both hemispheres.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "CoordinateProjector.h"
#include "ProjReference.h"

namespace {

constexpr double ANGLE_TOLERANCE = 1e-8;   // degrees
constexpr double HEIGHT_TOLERANCE = 1e-3;  // metres

std::string ellipsoid_definition(const Ellipsoid& el) {
  char text[96];
  std::snprintf(text, sizeof text, " +a=%.17g +es=%.17g", el.a, el.e2);
  return text;
}

struct GridCase {
  const char* label;
  int ellipsoid_id;
  std::function<void(CoordinateProjector&)> set;
  std::string proj;           // PROJ definition without the ellipsoid
  double lon0, lat0;          // centre of the grid, degrees
  double lon_span, lat_span;  // half widths, degrees
};

// Projects a grid around the centre with PROJ, converts each point back with
// the projector and compares with PROJ's own inverse.
void expect_grid_matches(const GridCase& c) {
  SCOPED_TRACE(c.label);
  CoordinateProjector projector;
  ASSERT_TRUE(projector.set_ellipsoid_by_id(c.ellipsoid_id));
  c.set(projector);
  ProjReference reference(c.proj + ellipsoid_definition(projector.ellipsoid()));
  ASSERT_TRUE(reference.valid()) << c.proj;
  constexpr int STEPS = 8;
  double worst = 0;
  for (int i = 0; i <= STEPS; ++i) {
    for (int j = 0; j <= STEPS; ++j) {
      const double lon = c.lon0 - c.lon_span + 2 * c.lon_span * i / STEPS;
      const double lat = c.lat0 - c.lat_span + 2 * c.lat_span * j / STEPS;
      const PJ_COORD xy = reference.forward(lon, lat);
      const PJ_COORD expected = reference.inverse(xy.xy.x, xy.xy.y);
      double out_lon = NAN, out_lat = NAN, out_z = NAN;
      ASSERT_TRUE(projector.to_lon_lat(xy.xy.x, xy.xy.y, 12.5, out_lon, out_lat, out_z));
      EXPECT_NEAR(out_lon, expected.lpz.lam, ANGLE_TOLERANCE) << "at " << lon << ", " << lat;
      EXPECT_NEAR(out_lat, expected.lpz.phi, ANGLE_TOLERANCE) << "at " << lon << ", " << lat;
      EXPECT_EQ(out_z, 12.5);
      worst = std::max({worst, std::fabs(out_lon - expected.lpz.lam), std::fabs(out_lat - expected.lpz.phi)});
    }
  }
  std::printf("%-40s worst difference %.3g degrees\n", c.label, worst);
}

TEST(ConversionTest, AgreesWithProjForEveryKind) {
  using P = CoordinateProjector;
  const GridCase cases[] = {
      {"UTM 32 north, WGS 84", 23, [](P& p) { p.set_utm(32, true, {}, true); }, "+proj=utm +zone=32", 9, 40,
       3, 35},
      {"UTM 56 south, GRS 1980", 11, [](P& p) { p.set_utm(56, false, {}, true); },
       "+proj=utm +zone=56 +south", 153, -40, 3, 35},
      {"UTM 1 north, Clarke 1866", 5, [](P& p) { p.set_utm(1, true, {}, true); }, "+proj=utm +zone=1", -177,
       60, 3, 20},
      {"TM, Airy", 1,
       [](P& p) { p.set_transverse_mercator(400000, -100000, 49, -2, 0.9996012717, {}, true); },
       "+proj=tmerc +lat_0=49 +lon_0=-2 +k_0=0.9996012717 +x_0=400000 +y_0=-100000", -2, 54, 4, 6},
      {"TM south, Bessel", 3, [](P& p) { p.set_transverse_mercator(0, 10000000, 0, 25, 1.0, {}, true); },
       "+proj=tmerc +lat_0=0 +lon_0=25 +k_0=1 +x_0=0 +y_0=10000000", 25, -30, 3, 15},
      {"LCC 2SP, GRS 1980", 11,
       [](P& p) { p.set_lambert_conformal_conic(700000, 6600000, 46.5, 3, 44, 49, {}, true); },
       "+proj=lcc +lat_0=46.5 +lon_0=3 +lat_1=44 +lat_2=49 +x_0=700000 +y_0=6600000", 3, 46.5, 6, 6},
      {"LCC 1SP, Clarke 1880", 6,
       [](P& p) { p.set_lambert_conformal_conic(600000, 200000, 46.8, 2.3, 46.8, 46.8, {}, true); },
       "+proj=lcc +lat_0=46.8 +lon_0=2.3 +lat_1=46.8 +k_0=1 +x_0=600000 +y_0=200000", 2.3, 46.8, 5, 4},
      {"LCC south, International", 14,
       [](P& p) { p.set_lambert_conformal_conic(1000000, 2000000, -30, 140, -25, -35, {}, true); },
       "+proj=lcc +lat_0=-30 +lon_0=140 +lat_1=-25 +lat_2=-35 +x_0=1000000 +y_0=2000000", 140, -30, 8, 8},
      {"Albers, GRS 1980", 11, [](P& p) { p.set_albers_equal_area(0, 0, 23, -96, 29.5, 45.5, {}, true); },
       "+proj=aea +lat_0=23 +lon_0=-96 +lat_1=29.5 +lat_2=45.5 +x_0=0 +y_0=0", -96, 37, 25, 15},
      {"Albers south, GRS 1980", 11, [](P& p) { p.set_albers_equal_area(0, 0, 0, 132, -18, -36, {}, true); },
       "+proj=aea +lat_0=0 +lon_0=132 +lat_1=-18 +lat_2=-36 +x_0=0 +y_0=0", 132, -27, 20, 15},
      {"oblique Mercator, Bessel", 3,
       [](P& p) { p.set_oblique_mercator(600000, 200000, 46.9, 7.4, 65, 60, 1.0, {}, true); },
       "+proj=omerc +lat_0=46.9 +lonc=7.4 +alpha=65 +gamma=60 +k_0=1 +x_0=600000 +y_0=200000 +no_uoff", 7.4,
       46.9, 2, 1.5},
      {"oblique Mercator, Everest", 17,
       [](P& p) {
         p.set_oblique_mercator(0, 0, 4, 115, 53.31582047222222, 53.13010236111111, 0.99984, {}, true);
       },
       "+proj=omerc +lat_0=4 +lonc=115 +alpha=53.31582047222222 +gamma=53.13010236111111 +k_0=0.99984 "
       "+x_0=0 +y_0=0 +no_uoff",
       115, 4, 5, 4},
      {"stereographic, Bessel", 3,
       [](P& p) {
         p.set_oblique_stereographic(155000, 463000, 52.15616055555555, 5.38763888888889, 0.9999079, {},
                                     true);
       },
       "+proj=sterea +lat_0=52.15616055555555 +lon_0=5.38763888888889 +k_0=0.9999079 +x_0=155000 +y_0=463000",
       5.4, 52.2, 3, 2},
      {"stereographic south, International", 14,
       [](P& p) { p.set_oblique_stereographic(500000, 500000, -40, 175, 0.9999, {}, true); },
       "+proj=sterea +lat_0=-40 +lon_0=175 +k_0=0.9999 +x_0=500000 +y_0=500000", 175, -40, 4, 4},
  };
  for (const GridCase& c : cases) expect_grid_matches(c);
}

// At an azimuth of 90 degrees g is 1 in exact arithmetic; the set-up must not
// let rounding pull asin(g) off its peak (PROJ does, by a micro-degree).
TEST(ConversionTest, ObliqueMercatorAtRightAzimuthUsesExactPeak) {
  CoordinateProjector projector;
  ASSERT_TRUE(projector.set_ellipsoid_by_id(3));
  projector.set_oblique_mercator(600000, 200000, 46.95240555555556, 7.439583333333333, 90, 90, 1.0, {}, true);
  const auto& record = static_cast<const ObliqueMercatorProjection&>(*projector.projection(true));
  EXPECT_DOUBLE_EQ(record.lambda0, record.lon_center_rad - M_PI / 2 / record.B);
}

TEST(ConversionTest, GeocentricAgreesWithProj) {
  for (int id : {23, 14, 5}) {
    CoordinateProjector projector;
    ASSERT_TRUE(projector.set_ellipsoid_by_id(id));
    projector.set_geocentric({}, true);
    ProjReference reference("+proj=cart" + ellipsoid_definition(projector.ellipsoid()));
    ASSERT_TRUE(reference.valid());
    for (double lat : {-89.5, -60.0, -12.25, 0.5, 33.0, 71.0, 89.9}) {
      for (double lon : {-179.0, -45.5, 0.0, 90.25, 170.0}) {
        for (double h : {-400.0, 0.0, 1234.5, 35000.0}) {
          const PJ_COORD xyz = reference.forward(lon, lat, h);
          double out_lon = NAN, out_lat = NAN, out_h = NAN;
          ASSERT_TRUE(projector.to_lon_lat(xyz.xyz.x, xyz.xyz.y, xyz.xyz.z, out_lon, out_lat, out_h));
          EXPECT_NEAR(out_lon, lon, ANGLE_TOLERANCE) << id << ": " << lon << ", " << lat << ", " << h;
          EXPECT_NEAR(out_lat, lat, ANGLE_TOLERANCE) << id << ": " << lon << ", " << lat << ", " << h;
          EXPECT_NEAR(out_h, h, HEIGHT_TOLERANCE) << id << ": " << lon << ", " << lat << ", " << h;
        }
      }
    }
  }
}

}  // namespace

namespace {

struct Point {
  double lon = -999, lat = -999, z = -999;
};

Point convert(const CoordinateProjector& projector, double x, double y, double z, bool* ok = nullptr) {
  Point p;
  const bool result = projector.to_lon_lat(x, y, z, p.lon, p.lat, p.z);
  if (ok) *ok = result;
  return p;
}

TEST(ConversionTest, EmptySourceSlotWritesNothing) {
  CoordinateProjector projector;
  projector.set_geographic({}, false);  // a target alone does not help
  bool ok = true;
  const Point p = convert(projector, 1, 2, 3, &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(p.lon, -999);
  EXPECT_EQ(p.lat, -999);
  EXPECT_EQ(p.z, -999);
}

TEST(ConversionTest, GeographicAndUndefinedKinds) {
  CoordinateProjector projector;
  projector.set_geographic({}, true);
  Point p = convert(projector, 8.5, 47.2, 400);
  EXPECT_EQ(p.lon, 8.5);
  EXPECT_EQ(p.lat, 47.2);
  EXPECT_EQ(p.z, 400);

  projector.install_projection(std::make_unique<ProjectionRecord>(ProjectionKind::latitude_longitude), true);
  p = convert(projector, 8.5, 47.2, 400);
  EXPECT_EQ(p.lon, 47.2);
  EXPECT_EQ(p.lat, 8.5);

  projector.set_undefined_model({}, true);
  projector.set_vertical_feet(true);
  bool ok = false;
  p = convert(projector, 8.5, 47.2, 400, &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(p.lon, -999);
  EXPECT_EQ(p.lat, -999);
  EXPECT_DOUBLE_EQ(p.z, 400 * 0.3048);
}

TEST(ConversionTest, UtmIgnoresTheHorizontalFactorOthersApplyIt) {
  CoordinateProjector projector;
  projector.set_horizontal_feet(true);
  projector.set_utm(32, true, {}, true);
  Point p = convert(projector, 500000, 0, 0);
  EXPECT_NEAR(p.lon, 9, 1e-12);
  EXPECT_NEAR(p.lat, 0, 1e-12);

  projector.set_lambert_conformal_conic(700000, 6600000, 46.5, 3, 44, 49, {}, true);
  const Point in_feet = convert(projector, 800000 / 0.3048, 6700000 / 0.3048, 0);
  projector.set_horizontal_meter(true);
  const Point in_metres = convert(projector, 800000, 6700000, 0);
  EXPECT_NEAR(in_feet.lon, in_metres.lon, 1e-12);
  EXPECT_NEAR(in_feet.lat, in_metres.lat, 1e-12);
}

TEST(ConversionTest, SpecialPoints) {
  CoordinateProjector projector;
  projector.set_lambert_conformal_conic(700000, 0, 46.5, 3, 44, 49, {}, true);
  const auto& lcc = static_cast<const LambertConformalConicProjection&>(*projector.projection(true));
  Point p = convert(projector, 700000, lcc.rho0, 0);  // the apex of the cone
  EXPECT_EQ(p.lat, 90);
  EXPECT_EQ(p.lon, 3);

  projector.set_transverse_mercator(500000, 0, 0, 15, 0.9996, {}, true);
  p = convert(projector, 500000.00005, 5000000, 0);
  EXPECT_DOUBLE_EQ(p.lon, 15);

  projector.set_geocentric({}, true);
  p = convert(projector, 6378137, 0, 0);
  EXPECT_NEAR(p.lon, 0, 1e-12);
  EXPECT_NEAR(p.lat, 0, 1e-12);
  EXPECT_NEAR(p.z, 0, 1e-6);
}

TEST(ConversionTest, AlbersPointFarOutsideFailsButStillGivesElevation) {
  CoordinateProjector projector;
  projector.set_albers_equal_area(0, 0, 23, -96, 29.5, 45.5, {}, true);
  bool ok = false;
  const Point p = convert(projector, 50000000, 0, 7, &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(p.lon, -999);
  EXPECT_EQ(p.lat, -999);
  EXPECT_EQ(p.z, 7);
}

TEST(ConversionTest, EllipsoidChangeRederivesOnlyLambertAndTransverseMercator) {
  CoordinateProjector projector;
  projector.set_lambert_conformal_conic(0, 0, 46.5, 3, 44, 49, {}, true);
  projector.set_albers_equal_area(0, 0, 23, -96, 29.5, 45.5, {}, false);
  const auto& lcc = static_cast<const LambertConformalConicProjection&>(*projector.projection(true));
  const auto& aea = static_cast<const AlbersEqualAreaProjection&>(*projector.projection(false));
  const double lcc_af = lcc.aF, aea_rho0 = aea.rho0;
  ASSERT_TRUE(projector.set_ellipsoid_by_id(14));
  EXPECT_NE(lcc.aF, lcc_af);
  EXPECT_EQ(aea.rho0, aea_rho0);

  projector.set_transverse_mercator(0, 0, 0, 9, 0.9996, {}, false);
  const auto& tm = static_cast<const TransverseMercatorProjection&>(*projector.projection(false));
  const double ap = tm.ap;
  ASSERT_TRUE(projector.set_ellipsoid_by_id(5));
  EXPECT_NE(tm.ap, ap);
}

}  // namespace
