// Conversion to longitude and latitude, checked against cs2cs on random
// points inside each system's area: every kind on several ellipsoids and both
// hemispheres, and EPSG systems whose methods, units, ellipsoids and prime
// meridians have gone wrong before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "CoordinateProjector.h"
#include "Cs2csReference.h"

namespace {

using cs2cs::Triple;

// Largest distance in millimetres by which a converted point may miss its start; the geocentric
// test holds the height to it as well.
constexpr double TOLERANCE_MM = 1.0;
// Transverse Mercator far from its meridian: well under a millimetre.
constexpr double FAR_TOLERANCE_MM = 0.01;
constexpr int POINTS_PER_CASE = 500;
// On a sphere of this radius a degree of latitude is about 111 319 491 mm, so a millimetre is
// about 9e-9 degrees.
constexpr double EARTH_RADIUS_MM = 6378137e3;

// Longitude and latitude range in degrees; east may lie beyond 180 for an
// area across the antimeridian.
struct Box {
  double west, east, south, north;
};

// Random points in the box (fixed seed, so every run checks the same ones),
// longitude first, longitudes within -180..180.
std::vector<Triple> random_points(const Box& box, std::uint64_t seed) {
  std::mt19937_64 generator(seed);
  // The top 53 bits of a draw, scaled by 2^-53, give an exact double from 0 up to but not
  // including 1. The sequence of mt19937_64 is fixed by the C++ standard, while the results of
  // std::uniform_real_distribution may differ between libraries.
  auto unit = [&generator] { return static_cast<double>(generator() >> 11) * 0x1p-53; };
  std::vector<Triple> points;
  for (int i = 0; i < POINTS_PER_CASE; ++i) {
    // Longitude takes the first draw and latitude the second; swapping these two lines or adding a
    // draw would change every point of every case.
    const double lon = box.west + (box.east - box.west) * unit();
    const double lat = box.south + (box.north - box.south) * unit();
    // An area from 170 to 196 crosses the antimeridian; a longitude drawn at 196 is stored as
    // -164.
    points.push_back({std::remainder(lon, 360.0), lat, 0});
  }
  return points;
}

// Distance on the ground between two positions (degrees), in millimetres.
double ground_mm(double lon1, double lat1, double lon2, double lat2) {
  constexpr double RAD = M_PI / 180;
  // The difference is wrapped first, so 179.9999 and -179.9999 are 0.0002 degrees apart and not
  // almost 360. The cosine then shortens it as the meridians converge: at 60 degrees a degree of
  // longitude counts half as much as at the equator. This holds for the small distances compared
  // here, not for far points.
  const double dlon = std::remainder(lon1 - lon2, 360.0) * RAD * std::cos(lat2 * RAD);
  const double dlat = (lat1 - lat2) * RAD;
  return EARTH_RADIUS_MM * std::hypot(dlon, dlat);
}

// Converts each projected point back with the projector and compares with
// the position it was projected from; returns the largest distance in mm.
double expect_positions(const CoordinateProjector& projector, const std::vector<Triple>& lon_lat,
                        const std::vector<Triple>& xy, double tolerance_mm = TOLERANCE_MM) {
  double worst = 0;
  int reported = 0;
  // Both lists run in step and lon_lat is indexed by the size of xy, so callers assert that the
  // sizes are equal before they call.
  for (std::size_t i = 0; i < xy.size(); ++i) {
    const double lon = lon_lat[i][0], lat = lon_lat[i][1];
    double out_lon = NAN, out_lat = NAN, out_z = NAN;
    const bool ok = projector.to_lon_lat(xy[i][0], xy[i][1], 12.5, out_lon, out_lat, out_z);
    // A refused point counts as infinitely far off, so it fails at any tolerance and shows up in
    // the returned worst distance.
    const double mm = ok ? ground_mm(out_lon, out_lat, lon, lat) : INFINITY;
    worst = std::max(worst, mm);
    // Written as a negated comparison so that a distance that is not a number fails too; std::max
    // above would leave worst unchanged for it. The counter rises only on failing points, and
    // after three messages the rest of the case stays quiet.
    if (!(mm <= tolerance_mm) && reported++ < 3)
      ADD_FAILURE() << "at " << lon << ", " << lat << " (" << xy[i][0] << ", " << xy[i][1] << "): "
                    << (ok ? "" : "refused, ") << out_lon << ", " << out_lat << ", " << mm << " mm off";
    if (ok) {
      // The height must come through bit for bit, so no horizontal unit or projection step may
      // touch it. After a refusal only the position counts as the failure.
      EXPECT_EQ(out_z, 12.5);
    }
  }
  return worst;
}

// Seventeen significant digits carry a double through text without loss, so cs2cs computes with
// exactly the axis and squared eccentricity of the projector. The leading blank lets the result be
// appended straight to a definition.
std::string ellipsoid_definition(const Ellipsoid& el) {
  char text[96];
  std::snprintf(text, sizeof text, " +a=%.17g +es=%.17g", el.a, el.e2);
  return text;
}

// One projection described twice: set installs it in the projector and proj tells cs2cs the same
// parameters. A change to one side must be made on the other, or the case fails without any fault
// in the conversion.
struct KindCase {
  const char* label;
  int ellipsoid_id;
  std::function<void(CoordinateProjector&)> set;
  std::string proj;  // cs2cs definition without the ellipsoid
  Box box;
};

// Each case goes forward with cs2cs and back with the projector. Since the ellipsoid is read from
// the projector and given to both, this test exercises the projection formulas and not the
// ellipsoid's own figures; the EPSG test below lets cs2cs bring its own.
TEST(ConversionTest, AgreesWithCs2csForEveryKind) {
  using P = CoordinateProjector;
  const KindCase cases[] = {
      {"UTM 32 north, WGS 84", 23, [](P& p) { p.set_utm(32, true, {}, true); }, "+proj=utm +zone=32",
       {6, 12, 0, 84}},
      {"UTM 56 south, GRS 1980", 11, [](P& p) { p.set_utm(56, false, {}, true); },
       "+proj=utm +zone=56 +south", {150, 156, -80, 0}},
      {"UTM 1 north, Clarke 1866", 5, [](P& p) { p.set_utm(1, true, {}, true); }, "+proj=utm +zone=1",
       {-180, -174, 40, 80}},
      {"UTM 60 south, International", 14, [](P& p) { p.set_utm(60, false, {}, true); },
       "+proj=utm +zone=60 +south", {174, 180, -60, -30}},
      {"TM, Airy", 1,
       [](P& p) { p.set_transverse_mercator(400000, -100000, 49, -2, 0.9996012717, {}, true); },
       "+proj=tmerc +lat_0=49 +lon_0=-2 +k_0=0.9996012717 +x_0=400000 +y_0=-100000", {-8, 2, 49.5, 61}},
      {"TM south, Bessel", 3, [](P& p) { p.set_transverse_mercator(0, 10000000, 0, 25, 1.0, {}, true); },
       "+proj=tmerc +lat_0=0 +lon_0=25 +k_0=1 +x_0=0 +y_0=10000000", {22, 28, -45, -15}},
      {"LCC 2SP, GRS 1980", 11,
       [](P& p) { p.set_lambert_conformal_conic(700000, 6600000, 46.5, 3, 44, 49, {}, true); },
       "+proj=lcc +lat_0=46.5 +lon_0=3 +lat_1=44 +lat_2=49 +x_0=700000 +y_0=6600000", {-5, 9.6, 41, 51.5}},
      {"LCC 1SP, Clarke 1880", 6,
       [](P& p) { p.set_lambert_conformal_conic(600000, 200000, 46.8, 2.3, 46.8, 46.8, {}, true); },
       "+proj=lcc +lat_0=46.8 +lon_0=2.3 +lat_1=46.8 +k_0=1 +x_0=600000 +y_0=200000", {-2.7, 7.3, 42.8, 50.8}},
      {"LCC 1SP with a scale, Clarke 1880", 6,
       [](P& p) {
         // Both standard parallels equal the origin latitude 32.5, so the cone touches along one
         // parallel. The last argument is the scale there and must match +k_0; cs2cs is given that
         // parallel once, as +lat_1.
         p.set_lambert_conformal_conic(1500000, 1166200, 32.5, 45, 32.5, 32.5, {}, true, nullptr, 0.9987864078);
       },
       "+proj=lcc +lat_0=32.5 +lon_0=45 +lat_1=32.5 +k_0=0.9987864078 +x_0=1500000 +y_0=1166200",
       {38, 52, 26, 38}},
      {"LCC south, International", 14,
       [](P& p) { p.set_lambert_conformal_conic(1000000, 2000000, -30, 140, -25, -35, {}, true); },
       "+proj=lcc +lat_0=-30 +lon_0=140 +lat_1=-25 +lat_2=-35 +x_0=1000000 +y_0=2000000", {132, 148, -38, -22}},
      {"LCC across the antimeridian, GRS 1980", 11,
       [](P& p) { p.set_lambert_conformal_conic(1000000, 0, 51, -176, 53.833333, 51.833333, {}, true); },
       "+proj=lcc +lat_0=51 +lon_0=-176 +lat_1=53.833333 +lat_2=51.833333 +x_0=1000000 +y_0=0",
       {170, 196, 51, 55}},
      {"Albers, GRS 1980", 11, [](P& p) { p.set_albers_equal_area(0, 0, 23, -96, 29.5, 45.5, {}, true); },
       "+proj=aea +lat_0=23 +lon_0=-96 +lat_1=29.5 +lat_2=45.5 +x_0=0 +y_0=0", {-125, -66, 24, 50}},
      {"Albers south, GRS 1980", 11, [](P& p) { p.set_albers_equal_area(0, 0, 0, 132, -18, -36, {}, true); },
       "+proj=aea +lat_0=0 +lon_0=132 +lat_1=-18 +lat_2=-36 +x_0=0 +y_0=0", {112, 154, -44, -10}},
      {"Albers across the antimeridian, GRS 1980", 11,
       [](P& p) { p.set_albers_equal_area(0, 0, 50, -154, 55, 65, {}, true); },
       "+proj=aea +lat_0=50 +lon_0=-154 +lat_1=55 +lat_2=65 +x_0=0 +y_0=0", {172, 230, 51, 71}},
      {"oblique Mercator, Bessel", 3,
       [](P& p) { p.set_oblique_mercator(600000, 200000, 46.9, 7.4, 65, 60, 1.0, {}, true); },
       "+proj=omerc +lat_0=46.9 +lonc=7.4 +alpha=65 +gamma=60 +k_0=1 +x_0=600000 +y_0=200000 +no_uoff",
       {5.4, 9.4, 45.4, 48.4}},
      {"oblique Mercator, Everest", 17,
       [](P& p) {
         // Without the final true argument the coordinates do not count from the projection
         // centre, which is what +no_uoff says to cs2cs.
         p.set_oblique_mercator(0, 0, 4, 115, 53.31582047222222, 53.13010236111111, 0.99984, {}, true);
       },
       "+proj=omerc +lat_0=4 +lonc=115 +alpha=53.31582047222222 +gamma=53.13010236111111 +k_0=0.99984 "
       "+x_0=0 +y_0=0 +no_uoff",
       {110, 120, 0, 8}},
      {"oblique Mercator from the centre, Everest", 17,
       [](P& p) {
         // The final true makes the false easting and northing belong to the projection centre, so
         // the definition below leaves out +no_uoff. Apart from this and the false origin, the
         // parameters are those of the case above.
         p.set_oblique_mercator(590476.87, 442857.65, 4, 115, 53.31582047222222, 53.13010236111111, 0.99984, {},
                                true, nullptr, true);
       },
       "+proj=omerc +lat_0=4 +lonc=115 +alpha=53.31582047222222 +gamma=53.13010236111111 +k_0=0.99984 "
       "+x_0=590476.87 +y_0=442857.65",
       {110, 120, 0, 8}},
      {"oblique Mercator from the centre, south, International", 14,
       [](P& p) { p.set_oblique_mercator(500000, 800000, -20, 47, 20, 18, 0.9996, {}, true, nullptr, true); },
       "+proj=omerc +lat_0=-20 +lonc=47 +alpha=20 +gamma=18 +k_0=0.9996 +x_0=500000 +y_0=800000",
       {44, 50, -25, -14}},
      {"oblique Mercator east-west from the centre, Bessel", 3,
       [](P& p) {
         // The central line runs due east through the centre at an azimuth of 90 degrees, the
         // limit at which the set-up takes the arcsine of 1; a later test checks that constant
         // directly.
         p.set_oblique_mercator(600000, 200000, 46.95240555555556, 7.439583333333333, 90, 90, 1.0, {}, true,
                                nullptr, true);
       },
       "+proj=omerc +lat_0=46.95240555555556 +lonc=7.439583333333333 +alpha=90 +gamma=90 +k_0=1 "
       "+x_0=600000 +y_0=200000",
       {5.9, 10.5, 45.8, 47.9}},
      {"stereographic, Bessel", 3,
       [](P& p) {
         p.set_oblique_stereographic(155000, 463000, 52.15616055555555, 5.38763888888889, 0.9999079, {},
                                     true);
       },
       "+proj=sterea +lat_0=52.15616055555555 +lon_0=5.38763888888889 +k_0=0.9999079 +x_0=155000 +y_0=463000",
       {3.2, 7.3, 50.7, 53.7}},
      {"stereographic south, International", 14,
       [](P& p) { p.set_oblique_stereographic(500000, 500000, -40, 175, 0.9999, {}, true); },
       "+proj=sterea +lat_0=-40 +lon_0=175 +k_0=0.9999 +x_0=500000 +y_0=500000", {170, 182, -44, -36}},
  };
  // Every case takes the next seed and so gets points of its own. Inserting a case in the middle
  // gives the cases after it other points than before.
  std::uint64_t seed = 1;
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.label);
    CoordinateProjector projector;
    // The ellipsoid has to be in place before the projection is set up: a later change recomputes
    // Lambert and transverse Mercator constants but leaves those of Albers as they were.
    ASSERT_TRUE(projector.set_ellipsoid_by_id(c.ellipsoid_id));
    c.set(projector);
    const std::string ellipsoid = ellipsoid_definition(projector.ellipsoid());
    const std::vector<Triple> lon_lat = random_points(c.box, seed++);
    // Both definitions carry the same ellipsoid and no datum, so cs2cs only projects and no datum
    // shift enters the comparison.
    const std::vector<Triple> xy = cs2cs::convert("+proj=longlat" + ellipsoid, c.proj + ellipsoid, lon_lat);
    ASSERT_EQ(xy.size(), lon_lat.size());
    // The comparison runs as an argument of this printf; dropping the line as mere output would
    // drop the check with it.
    std::printf("%-58s worst %.4f mm\n", c.label, expect_positions(projector, lon_lat, xy));
  }
}

// The box is in Greenwich longitudes even where the system counts from another meridian, as 27572
// does from Paris, so the projector must add the prime meridian itself to agree.
struct EpsgCase {
  int code;
  const char* geographic;  // the system cs2cs projects from: same datum, Greenwich longitudes
  Box box;                 // inside the system's area
};

// Systems set up by their EPSG code, from the built-in lists and from the
// tables beside the program.
TEST(ConversionTest, EpsgSystemsAgreeWithCs2cs) {
  const EpsgCase cases[] = {
      {26940, "EPSG:4269", {172.5, 195.5, 51.3, 54}},        // Lambert across the antimeridian
      {6794, "EPSG:6318", {-121.8, -120.6, 43.8, 44.9}},     // Lambert 1SP with a scale
      {6795, "EPSG:6318", {-121.8, -120.6, 43.8, 44.9}},     // the same in feet
      {7057, "EPSG:6318", {-96.5, -95.0, 42.9, 43.5}},       // ... in US survey feet
      {3200, "EPSG:4132", {44, 53, 26, 38}},                 // ... with a Clarke 1880 (RGS)
      {27572, "EPSG:4275", {-4.5, 7.5, 45.5, 48.1}},         // Paris meridian, grads, Clarke 1880 (IGN)
      {29873, "EPSG:4298", {110, 119, 1, 7}},                // oblique Mercator from the centre, Everest 1967
      {29850, "EPSG:4298", {114, 119.5, 1, 7}},              // transverse Mercator, Everest 1967
      {2056, "EPSG:4150", {5.96, 10.49, 45.82, 47.81}},      // oblique Mercator from the centre, east-west
      {21781, "EPSG:4149", {5.96, 10.49, 45.82, 47.81}},     // ... built in
      {23700, "EPSG:4237", {16.1, 22.9, 45.75, 48.58}},      // ... built in, GRS 1967
      {27700, "EPSG:4277", {-8, 1.8, 49.9, 60.8}},           // transverse Mercator, Airy
      {28992, "EPSG:4289", {3.2, 7.3, 50.75, 53.7}},         // oblique stereographic, Bessel
      {3577, "EPSG:4283", {112, 154, -44, -10}},             // Albers
      {32660, "EPSG:4326", {174, 180, 0, 84}},               // UTM next to the antimeridian
      {32701, "EPSG:4326", {-180, -174, -80, 0}},
  };
  std::uint64_t seed = 100;
  for (const EpsgCase& c : cases) {
    SCOPED_TRACE(c.code);
    CoordinateProjector projector;
    // Nothing but the code is given: no ellipsoid, unit or meridian is set by hand, so an error in
    // what the projector looks up shows as a distance, not only an error in its formulas.
    ASSERT_TRUE(projector.set_projected_by_code(c.code, {}, true));
    std::vector<Triple> lon_lat = random_points(c.box, seed++);
    std::vector<Triple> lat_lon = lon_lat;
    for (Triple& p : lat_lon) std::swap(p[0], p[1]);  // EPSG's geographic systems take latitude first
    // The result is used as it comes, easting first. A system that cs2cs returns with the northing
    // first needs the swap made in the next test before it could be listed here.
    const std::vector<Triple> xy = cs2cs::convert(c.geographic, "EPSG:" + std::to_string(c.code), lat_lon);
    ASSERT_EQ(xy.size(), lon_lat.size());
    std::printf("EPSG %-6d %-30s worst %.4f mm\n", c.code, projector.projection_name(true),
                expect_positions(projector, lon_lat, xy));
  }
}

// Transverse Mercator systems (and UTM, the same projection) far from their
// central meridians: 5 to 30 degrees east and west, from 70 south to 70
// north. Some systems are used that far out; series that hold only near the
// meridian drift by centimetres at 9 degrees and by metres at 20.
TEST(ConversionTest, TransverseMercatorFarFromTheMeridianAgreesWithCs2cs) {
  struct Case {
    int code;
    const char* geographic;   // same datum, Greenwich longitudes
    double central_meridian;  // degrees east of Greenwich
    bool northing_first;      // the axis order cs2cs gives the system
  };
  const Case cases[] = {
      {3006, "EPSG:4619", 15, true},             // GRS 1980
      {9377, "EPSG:4686", -73, true},            // origin at 4 north, scale 0.9992
      {22236, "EPSG:4222", 33, false},           // Clarke 1880, south
      {26591, "EPSG:4265", 21.452333333, false},  // Rome prime meridian, International
      {26592, "EPSG:4265", 27.452333333, false},
      {2156, "EPSG:4152", 171, false},            // next to the antimeridian, south
      {27700, "EPSG:4277", -2, false},            // origin at 49 north, Airy
      {29850, "EPSG:4298", 117, false},           // Everest 1967
      {32632, "EPSG:4326", 9, false},             // UTM north
      {32733, "EPSG:4326", 15, false},            // UTM south
  };
  // Longitudes here are offsets from a central meridian, shared by all cases. The latitude moves a
  // quarter degree with the side, so 20 degrees east at 45 becomes 45.25 and west 44.75: the two
  // sides are not mirror images, and no point lies exactly on the equator.
  std::vector<Triple> lon_lat;
  for (double offset : {5.0, 10.0, 20.0, 30.0})
    for (double side : {-1.0, 1.0})
      for (double lat : {-70.0, -45.0, -20.0, 0.0, 20.0, 45.0, 60.0, 70.0})
        lon_lat.push_back({side * offset, lat + 0.25 * side, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    CoordinateProjector projector;
    ASSERT_TRUE(projector.set_projected_by_code(c.code, {}, true));
    std::vector<Triple> points = lon_lat, lat_lon = lon_lat;
    for (std::size_t i = 0; i < points.size(); ++i) {
      // With the central meridian at 171, an offset of 30 gives 201, stored as -159. points keeps
      // longitude first for the comparison, lat_lon has latitude first for cs2cs.
      points[i][0] = std::remainder(c.central_meridian + lon_lat[i][0], 360.0);
      lat_lon[i] = {points[i][1], points[i][0], 0};
    }
    std::vector<Triple> xy = cs2cs::convert(c.geographic, "EPSG:" + std::to_string(c.code), lat_lon);
    ASSERT_EQ(xy.size(), points.size());
    // to_lon_lat takes the easting as its first coordinate, so pairs that arrive as northing and
    // easting are turned round first.
    if (c.northing_first)
      for (Triple& p : xy) std::swap(p[0], p[1]);
    // Passes the tighter limit; the default would let an error a hundred times larger go by.
    const double worst = expect_positions(projector, points, xy, FAR_TOLERANCE_MM);
    std::printf("EPSG %-6d %-40s worst %.6f mm\n", c.code, projector.projection_name(true), worst);
  }
}

// At an azimuth of 90 degrees g is 1 in exact arithmetic; the set-up must not
// let rounding pull asin(g) off its peak.
TEST(ConversionTest, ObliqueMercatorAtRightAzimuthUsesExactPeak) {
  CoordinateProjector projector;
  ASSERT_TRUE(projector.set_ellipsoid_by_id(3));
  // The arcsine is steepest at 1: were g the next double below it, 1 - 1.1e-16, asin(g) would fall
  // short of pi / 2 by about 1.5e-8 radians, which is some 95 mm on the ground.
  projector.set_oblique_mercator(600000, 200000, 46.95240555555556, 7.439583333333333, 90, 90, 1.0, {}, true);
  // The cast is unchecked and holds only because the line above has just put an oblique Mercator
  // into the source slot.
  const auto& record = static_cast<const ObliqueMercatorProjection&>(*projector.projection(true));
  EXPECT_DOUBLE_EQ(record.lambda0, record.lon_center_rad - M_PI / 2 / record.B);
}

TEST(ConversionTest, GeocentricAgreesWithCs2cs) {
  std::uint64_t seed = 200;
  for (int id : {23, 14, 5}) {
    SCOPED_TRACE(id);
    CoordinateProjector projector;
    ASSERT_TRUE(projector.set_ellipsoid_by_id(id));
    projector.set_geocentric({}, true);
    const std::string ellipsoid = ellipsoid_definition(projector.ellipsoid());
    std::vector<Triple> points = random_points({-180, 180, -90, 90}, seed++);
    std::mt19937_64 heights(seed);
    // Heights run from -400 m to 34 999.999 m in steps of a millimetre. The seed has already moved
    // on by one, so they do not repeat the random stream that drew the positions.
    for (Triple& p : points) p[2] = -400 + static_cast<double>(heights() % 35400000) / 1000;
    const std::vector<Triple> xyz =
        cs2cs::convert("+proj=longlat" + ellipsoid, "+proj=geocent" + ellipsoid, points);
    ASSERT_EQ(xyz.size(), points.size());
    double worst = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
      double lon = NAN, lat = NAN, h = NAN;
      ASSERT_TRUE(projector.to_lon_lat(xyz[i][0], xyz[i][1], xyz[i][2], lon, lat, h));
      // The larger of the ground distance and the height error counts; heights are in metres,
      // hence the factor 1e3. Close to a pole the cosine in ground_mm keeps a harmless difference
      // in longitude from counting as a large distance.
      const double mm = std::max(ground_mm(lon, lat, points[i][0], points[i][1]), std::fabs(h - points[i][2]) * 1e3);
      EXPECT_LE(mm, TOLERANCE_MM) << points[i][0] << ", " << points[i][1] << ", " << points[i][2];
      worst = std::max(worst, mm);
    }
    std::printf("geocentric, ellipsoid %-2d worst %.4f mm\n", id, worst);
  }
}

}  // namespace

namespace {

// The value -999 is neither a longitude nor a latitude, so a member that still holds it shows that
// the conversion did not write there.
struct Point {
  double lon = -999, lat = -999, z = -999;
};

// Without ok the result of the conversion is dropped, and a refusal then shows only through
// members left at -999.
Point convert(const CoordinateProjector& projector, double x, double y, double z, bool* ok = nullptr) {
  Point p;
  const bool result = projector.to_lon_lat(x, y, z, p.lon, p.lat, p.z);
  if (ok) *ok = result;
  return p;
}

TEST(ConversionTest, EmptySourceSlotWritesNothing) {
  CoordinateProjector projector;
  // The last argument of the setters picks the slot, true for the source and false for the target;
  // to_lon_lat converts from the source.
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
  // Exact equality is meant here and below: these kinds only pass the numbers on, with no
  // arithmetic that could round them.
  EXPECT_EQ(p.lon, 8.5);
  EXPECT_EQ(p.lat, 47.2);
  EXPECT_EQ(p.z, 400);

  // This kind takes the latitude as its first coordinate, so the same input comes out exchanged:
  // 8.5 is now the latitude. The record is handed over to the projector through the unique_ptr.
  projector.install_projection(std::make_unique<ProjectionRecord>(ProjectionKind::latitude_longitude), true);
  p = convert(projector, 8.5, 47.2, 400);
  EXPECT_EQ(p.lon, 47.2);
  EXPECT_EQ(p.lat, 8.5);

  // An undefined model holds no position: refused, the elevation converted.
  projector.set_undefined_model({}, true);
  projector.set_vertical_feet(true);
  bool ok = true;
  p = convert(projector, 8.5, 47.2, 400, &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(p.lon, -999);
  EXPECT_EQ(p.lat, -999);
  // The height is scaled even though the position is refused: 400 feet become 121.92 m.
  EXPECT_DOUBLE_EQ(p.z, 400 * 0.3048);
}

TEST(ConversionTest, UtmIgnoresTheHorizontalFactorOthersApplyIt) {
  CoordinateProjector projector;
  projector.set_horizontal_feet(true);
  projector.set_utm(32, true, {}, true);
  // Easting 500000 on the equator is the central meridian of zone 32, 32 * 6 - 183 = 9 degrees.
  // Were the factor for feet applied, the easting would shrink to 152400 m and the point would lie
  // far to the west.
  Point p = convert(projector, 500000, 0, 0);
  EXPECT_NEAR(p.lon, 9, 1e-12);
  EXPECT_NEAR(p.lat, 0, 1e-12);

  projector.set_lambert_conformal_conic(700000, 6600000, 46.5, 3, 44, 49, {}, true);
  // The same place is given in feet and then in metres, under one set-up with a false origin of
  // 700000, 6600000. Both agree only if the factor scales the incoming point and leaves the false
  // origin in metres, and if a change of unit takes effect on a projection already installed.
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
  // With a false northing of 0 the apex lies rho0 north of the origin. The distance from the apex
  // is then zero and no direction is defined, so the latitude must be exactly the pole and the
  // longitude that of the central meridian. lcc is read before the slot is filled again below.
  Point p = convert(projector, 700000, lcc.rho0, 0);  // the apex of the cone
  EXPECT_EQ(p.lat, 90);
  EXPECT_DOUBLE_EQ(p.lon, 3);

  projector.set_transverse_mercator(500000, 0, 0, 15, 0.9996, {}, true);
  // The point is 0.05 mm east of the central meridian, about 6e-10 degrees at this latitude.
  // EXPECT_DOUBLE_EQ allows only four units in the last place, so the projector has to treat such
  // a small offset as lying on the meridian.
  p = convert(projector, 500000.00005, 5000000, 0);
  EXPECT_DOUBLE_EQ(p.lon, 15);

  projector.set_geocentric({}, true);
  // No ellipsoid has been chosen, so the one a new projector starts with must have a semi-major
  // axis of 6378137 m for this point to lie at height 0.
  p = convert(projector, 6378137, 0, 0);
  EXPECT_NEAR(p.lon, 0, 1e-12);
  EXPECT_NEAR(p.lat, 0, 1e-12);
  EXPECT_NEAR(p.z, 0, 1e-6);

  // On the polar axis: the poles, with the height above them.
  const double b = projector.ellipsoid().b;
  for (double sign : {1.0, -1.0}) {
    bool ok = false;
    // Every meridian meets on the axis, so the longitude is set to 0 by convention, and the height
    // is measured from the semi-minor axis b: at b + 250 it is 250 m at either pole.
    p = convert(projector, 0, 0, sign * (b + 250), &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(p.lat, sign * 90);
    EXPECT_EQ(p.lon, 0);
    EXPECT_NEAR(p.z, 250, 1e-6);
  }
}

// Points that name no position are refused, and longitude and latitude keep
// what they held.
TEST(ConversionTest, RefusesPointsWithoutPosition) {
  using P = CoordinateProjector;
  struct Case {
    const char* label;
    std::function<void(CoordinateProjector&)> set;
    double x, y, z;
  };
  // On the central meridian a northing of 10000000 is 10000000 / 0.9996, about 10004.0 km along
  // the meridian, while the pole is reached after about 10002.0 km, so the first point lies some 2
  // km past it. In the south the equator has northing 10000000, which puts -10000 beyond the south
  // pole.
  const Case cases[] = {
      {"UTM north, northing beyond the pole", [](P& p) { p.set_utm(32, true, {}, true); }, 500000, 10000000, 0},
      {"UTM north, far beyond the pole", [](P& p) { p.set_utm(32, true, {}, true); }, 700000, 10500000, 0},
      {"UTM south, beyond the pole", [](P& p) { p.set_utm(32, false, {}, true); }, 500000, -10000, 0},
      {"UTM, not a number", [](P& p) { p.set_utm(32, true, {}, true); }, NAN, 5000000, 0},
      {"Lambert, not a number", [](P& p) { p.set_lambert_conformal_conic(0, 0, 46.5, 3, 44, 49, {}, true); },
       700000, NAN, 0},
      {"transverse Mercator, not a number",
       [](P& p) { p.set_transverse_mercator(0, 0, 0, 9, 0.9996, {}, true); }, NAN, NAN, 0},
      {"Albers, not a number", [](P& p) { p.set_albers_equal_area(0, 0, 23, -96, 29.5, 45.5, {}, true); }, NAN,
       0, 0},
      {"Albers, far outside", [](P& p) { p.set_albers_equal_area(0, 0, 23, -96, 29.5, 45.5, {}, true); },
       50000000, 0, 0},
      {"oblique Mercator, not a number",
       [](P& p) { p.set_oblique_mercator(0, 0, 46.9, 7.4, 65, 60, 1.0, {}, true); }, 0, NAN, 0},
      {"stereographic, not a number",
       [](P& p) { p.set_oblique_stereographic(0, 0, 52, 5, 0.9999, {}, true); }, NAN, 0, 0},
      {"geocentric, not a number", [](P& p) { p.set_geocentric({}, true); }, NAN, 0, 6000000},
      {"geocentric, the centre of the earth", [](P& p) { p.set_geocentric({}, true); }, 0, 0, 0},
      {"undefined model", [](P& p) { p.set_undefined_model({}, true); }, 1, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CoordinateProjector projector;
    c.set(projector);
    bool ok = true;
    const Point p = convert(projector, c.x, c.y, c.z, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(p.lon, -999);
    EXPECT_EQ(p.lat, -999);
  }
}

TEST(ConversionTest, AlbersPointFarOutsideFailsButStillGivesElevation) {
  CoordinateProjector projector;
  projector.set_albers_equal_area(0, 0, 23, -96, 29.5, 45.5, {}, true);
  bool ok = true;
  // The elevation is written whether or not the position is refused, so a changed z does not tell
  // a caller that the conversion succeeded; only the returned value does.
  const Point p = convert(projector, 50000000, 0, 7, &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(p.lon, -999);
  EXPECT_EQ(p.lat, -999);
  EXPECT_EQ(p.z, 7);
}

TEST(ConversionTest, EllipsoidChangeRederivesOnlyLambertAndTransverseMercator) {
  CoordinateProjector projector;
  projector.set_lambert_conformal_conic(0, 0, 46.5, 3, 44, 49, {}, true);
  projector.set_albers_equal_area(0, 0, 23, -96, 29.5, 45.5, {}, false);
  // The references are read again after the ellipsoid changes, so the change has to update the
  // installed records in place; replacing them would leave lcc and aea pointing at records that
  // are gone.
  const auto& lcc = static_cast<const LambertConformalConicProjection&>(*projector.projection(true));
  const auto& aea = static_cast<const AlbersEqualAreaProjection&>(*projector.projection(false));
  const double lcc_af = lcc.aF, aea_rho0 = aea.rho0;
  ASSERT_TRUE(projector.set_ellipsoid_by_id(14));
  EXPECT_NE(lcc.aF, lcc_af);
  // Albers keeps the constants of the ellipsoid that was current at its set-up, which is why an
  // ellipsoid meant for it has to be chosen first.
  EXPECT_EQ(aea.rho0, aea_rho0);

  // Refills the target slot that held the Albers record, so aea must not be used from here on. The
  // Lambert record in the source slot stays.
  projector.set_transverse_mercator(0, 0, 0, 9, 0.9996, {}, false);
  const auto& tm = static_cast<const TransverseMercatorProjection&>(*projector.projection(false));
  const double radius = tm.series.radius;
  ASSERT_TRUE(projector.set_ellipsoid_by_id(5));
  // The radius of the series depends on the axes alone, so a new value shows that the series was
  // built again for the new ellipsoid.
  EXPECT_NE(tm.series.radius, radius);
}

}  // namespace
