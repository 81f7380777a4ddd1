// Projector state: the ellipsoid table, the projection slots, the kind
// setters and the units.
#include "CoordinateProjector.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "ProjectorText.h"

namespace {

// The setters take angles in degrees; each angle is also stored in radians through this factor.
constexpr double DEG_TO_RAD = std::numbers::pi / 180.0;

// One stored ellipsoid: a in metres and the squared eccentricity e2. The other constants of an
// Ellipsoid are computed by derive_ellipsoid after a row is copied.
struct EllipsoidRow {
  int32_t id;
  const char* name;
  double a;
  double e2;
  double inverse_flattening;
};

// Indexed by id; row 0 is never selected. The e2 values are the stored
// constants, not derived from the inverse flattening.
const EllipsoidRow ELLIPSOIDS[25] = {
    {-1, "Placeholder", 0, 0, 0},
    {1, "Airy", 6377563.396, 0.00667054, 299.3249646},
    {2, "Australian National", 6378160.0, 0.006694542, 298.25},
    {3, "Bessel 1841", 6377397.155, 0.006674372, 299.1528128},
    {4, "Bessel 1841 (Namibia) ", 6377483.865, 0.006674372, 299.1528128},
    {5, "Clarke 1866", 6378206.4, 0.006768658, 294.9786982},
    {6, "Clarke 1880", 6378249.145, 0.006803511, 293.465},
    {7, "Everest 1830", 6377276.345, 0.006637847, 300.8017},
    {8, "Fischer 1960 (Mercury) ", 6378166.0, 0.006693422, 298.3},
    {9, "Fischer 1968", 6378150.0, 0.006693422, 298.3},
    {10, "GRS 1967", 6378160.0, 0.006694605, 298.247167427},
    {11, "GRS 1980", 6378137.0, 0.0066943800229, 298.257222101},
    {12, "Helmert 1906", 6378200.0, 0.006693422, 298.3},
    {13, "Hough", 6378270.0, 0.00672267, 297.0},
    {14, "International", 6378388.0, 0.00672267, 297.0},
    {15, "Krassovsky", 6378245.0, 0.006693422, 298.3},
    {16, "Modified Airy", 6377340.189, 0.00667054, 299.3249646},
    {17, "Modified Everest", 6377304.063, 0.006637847, 300.8017},
    {18, "Modified Fischer 1960", 6378155.0, 0.006693422, 298.3},
    {19, "South American 1969", 6378160.0, 0.006694542, 298.25},
    {20, "WGS 60", 6378165.0, 0.006693422, 298.3},
    {21, "WGS 66", 6378145.0, 0.006694542, 298.25},
    {22, "WGS-72", 6378135.0, 0.006694318, 298.26},
    {23, "WGS-84", 6378137.0, 0.00669437999013, 298.257223563},
    {24, "Indonesian National 1974", 6378160.0, 0.0066946091071419115, 298.2469988070381},
};

// Transverse Mercator and oblique stereographic describe themselves alike.
constexpr const char* FIVE_VALUE_FORMAT = "fe %.10g fn %.10g lat %.10g lon %.10g k %.10g";

// Shared by the Lambert and Albers setters. The Lambert scale k0 has no place in it, so two
// set-ups that differ only in scale give the same description.
constexpr const char* CONIC_FORMAT = "fe %.10g fn %.10g lat %.10g lon %.10g sp %.10g %.10g";

// Keeps the degree and radian copies of each angle in step; changing one field alone would leave
// the pair disagreeing. The scale is not touched, so the Lambert setter stores it itself.
void set_conic_parameters(ConicParameters& r, double fe, double fn, double lat0, double lon0, double sp1,
                          double sp2) {
  r.false_easting = fe;
  r.false_northing = fn;
  r.lat_origin = lat0;
  r.central_meridian = lon0;
  r.std_parallel_1 = sp1;
  r.std_parallel_2 = sp2;
  r.lat_origin_rad = lat0 * DEG_TO_RAD;
  r.central_meridian_rad = lon0 * DEG_TO_RAD;
  r.std_parallel_1_rad = sp1 * DEG_TO_RAD;
  r.std_parallel_2_rad = sp2 * DEG_TO_RAD;
}

// The same pairing of degrees and radians for the kinds with one origin and a scale: transverse
// Mercator and oblique stereographic.
void set_scaled_origin_parameters(ScaledOriginParameters& r, double fe, double fn, double lat0, double lon0,
                                  double k0) {
  r.false_easting = fe;
  r.false_northing = fn;
  r.lat_origin = lat0;
  r.central_meridian = lon0;
  r.scale = k0;
  r.lat_origin_rad = lat0 * DEG_TO_RAD;
  r.central_meridian_rad = lon0 * DEG_TO_RAD;
}

// A source factor turns units into metres, a target factor turns metres into units, so each foot
// needs both directions. linear_unit_code compares with these values exactly, so a setter must
// assign the constant itself, not a recomputed value.
constexpr double FEET_TO_METRES = 0.3048;
constexpr double METRES_TO_FEET = 3.280839895013123;
constexpr double SURVEY_FEET_TO_METRES = 0.3048006096012;
// The reciprocal of the rounded constant above, not of the exact 1200/3937, so that going to
// metres and back returns the starting value closely.
constexpr double METRES_TO_SURVEY_FEET = 3.28083333333354;

// Computes the semi-minor axis b, the second eccentricity squared ep2, the eccentricity e and the
// series parameter e1 from a and e2. e2 must be at least 0 and below 1. For WGS-84, root is about
// 0.996647, which gives b about 6356752.314 and e1 about 0.001679. Call it after every change of a
// or e2, before any projection set-up reads the ellipsoid.
void derive_ellipsoid(Ellipsoid& el) {
  const double root = std::sqrt(1.0 - el.e2);
  el.b = el.a * root;
  el.ep2 = el.e2 / (1.0 - el.e2);
  el.e = std::sqrt(el.e2);
  el.e1 = (1.0 - root) / (1.0 + root);
}

// Fills the head of a fresh record: the given name, else the kind's own.
template <class Record>
std::unique_ptr<Record> new_record(const char* name, const char* fixed_name) {
  // The caller owns the record until install_projection takes it, so it can be filled completely
  // while the slot still holds the old one.
  auto record = std::make_unique<Record>();
  projector_text::copy(record->name, sizeof record->name, name ? name : fixed_name);
  return record;
}

}  // namespace

// The initializer creates the ellipsoid before the body runs, because the ellipsoid setters write
// through this pointer without a null test. 4326 is the EPSG code of WGS 84 longitude/latitude,
// the starting state.
CoordinateProjector::CoordinateProjector() : ellipsoid_(std::make_unique<Ellipsoid>()) {
  set_geographic_by_code(4326);
}

CoordinateProjector::~CoordinateProjector() {
  // Released with free, so whatever is stored in module_name_ must come from malloc or its
  // relatives, not from new. Null is harmless here.
  std::free(module_name_);
}

// Ids 1 to 24 are accepted. Any other id returns false before anything is written, so the
// ellipsoid, the projections and the description stay as they were.
bool CoordinateProjector::set_ellipsoid_by_id(int id, Text description) {
  if (id < 1 || id > 24) return false;
  const EllipsoidRow& row = ELLIPSOIDS[id];
  Ellipsoid& el = *ellipsoid_;
  el.id = row.id;
  el.name = row.name;
  el.a = row.a;
  el.e2 = row.e2;
  el.inverse_flattening = row.inverse_flattening;
  // The derived values must be current before the set-ups are run again; in the other order they
  // would mix the new a with the old b and e.
  derive_ellipsoid(el);
  rerun_ellipsoid_setups();
  projector_text::write(description, "ellipsoid %d %s a %.3f e2 %.12g", el.id, el.name, el.a, el.e2);
  return true;
}

// Derives e2 from the flattening instead of taking a stored constant: 298.257223563 gives f about
// 0.00335281 and e2 about 0.00669438. The inverse flattening must not be 0, which would make f
// infinite and e NaN. The id and name of the ellipsoid are left unchanged.
void CoordinateProjector::set_exact_ellipsoid(double a, double inverse_flattening) {
  Ellipsoid& el = *ellipsoid_;
  const double f = 1.0 / inverse_flattening;
  el.a = a;
  el.e2 = f * (2.0 - f);
  el.inverse_flattening = inverse_flattening;
  derive_ellipsoid(el);
  rerun_ellipsoid_setups();
}

// Only the Lambert and the two transverse Mercator kinds follow a change of the
// ellipsoid; the other kinds keep the constants of their set-up.
void CoordinateProjector::rerun_ellipsoid_setups() {
  // Both slots are visited without looking at what they hold, so each set-up has to cope with an
  // empty slot or a record of another kind.
  setup_lambert_conformal_conic(true);
  setup_transverse_mercator(true);
  setup_utm(true);
  setup_lambert_conformal_conic(false);
  setup_transverse_mercator(false);
  setup_utm(false);
}

// Takes ownership and destroys the record the slot held before. Pointers into that record, such as
// one returned by projection_name, are invalid afterwards.
void CoordinateProjector::install_projection(std::unique_ptr<ProjectionRecord> record, bool source) {
  slot(source) = std::move(record);
}

// The codes live in the record, not in the projector: call this after the projection is installed,
// since installing another one drops them. With an empty slot it only warns.
void CoordinateProjector::store_projected_code(int code, bool source) {
  ProjectionRecord* record = slot(source).get();
  if (!record) {
    projector_text::warn("no %s projection to store the projected code %d with", source ? "source" : "target",
                         code);
    return;
  }
  // The fields are 16 bits wide, so a code keeps its value up to 32767; 32633, for example, fits.
  record->projected_code = static_cast<int16_t>(code);
  // Remembers the geographic code in force now; a later change of geographic_code_ does not reach
  // this record.
  record->geographic_code = static_cast<int16_t>(geographic_code_);
}

// Null for an empty slot. The text belongs to the record, so copy it if it must outlive the next
// change of this slot.
const char* CoordinateProjector::projection_name(bool source) const {
  const ProjectionRecord* record = projection(source);
  return record ? record->name : nullptr;
}

bool CoordinateProjector::set_undefined_model(Text description, bool source) {
  auto record = new_record<ProjectionRecord>(nullptr, "undefined model");
  record->kind = ProjectionKind::undefined_model;
  // Written before the record is moved into the slot, because the local pointer is null after the
  // move.
  projector_text::write(description, "%s", record->name);
  install_projection(std::move(record), source);
  return true;
}

// A plain record is enough: no constants are computed for this kind, so no set-up call follows the
// installation.
bool CoordinateProjector::set_geographic(Text description, bool source) {
  auto record = new_record<ProjectionRecord>(nullptr, "geographic longitude/latitude");
  record->kind = ProjectionKind::longitude_latitude;
  projector_text::write(description, "%s", record->name);
  install_projection(std::move(record), source);
  return true;
}

// Like the geographic setter, it needs no set-up call, but the caller may replace the built-in
// name.
bool CoordinateProjector::set_geocentric(Text description, bool source, const char* name) {
  auto record = new_record<ProjectionRecord>(name, "geocentric (earth-centred, earth-fixed)");
  record->kind = ProjectionKind::geocentric;
  projector_text::write(description, "%s", record->name);
  install_projection(std::move(record), source);
  return true;
}

// The zone is not range-checked here; callers pass 1 to 60. No kind is assigned either, so it has
// to come from the record type, as for the other projected kinds below.
bool CoordinateProjector::set_utm(int zone, bool northern, Text description, bool source, const char* name,
                                  bool mga_grid) {
  auto record = std::make_unique<UtmProjection>();
  if (name) {
    projector_text::copy(record->name, sizeof record->name, name);
  } else {
    // Uses the geographic name current at this call, so choose the datum first: a later change
    // does not rename the record. A name too long for the field is cut by snprintf.
    std::snprintf(record->name, sizeof record->name, "%s / %s zone %d %s", geographic_name_,
                  mga_grid ? "MGA" : "UTM", zone, northern ? "north" : "south");
  }
  record->zone = zone;
  record->band = ' ';
  record->northern = northern;
  // Zones are 6 degrees wide and start at 180 west: zone 1 gives -177, zone 31 gives 3 and zone 60
  // gives 177.
  record->central_meridian = 6 * zone - 183;
  projector_text::write(description, "%s", record->name);
  install_projection(std::move(record), source);
  // The set-up receives only the side and finds its record in the slot, so it must follow the
  // installation. Called earlier it would meet the previous projection.
  setup_utm(source);
  return true;
}

// lat0 and lon0 are in degrees. The constants computed at the end of the set-up follow later
// ellipsoid changes, so this may be called before or after the ellipsoid is chosen.
bool CoordinateProjector::set_transverse_mercator(double fe, double fn, double lat0, double lon0, double k0,
                                                  Text description, bool source, const char* name) {
  auto record = new_record<TransverseMercatorProjection>(name, "transverse Mercator");
  set_scaled_origin_parameters(*record, fe, fn, lat0, lon0, k0);
  install_projection(std::move(record), source);
  setup_transverse_mercator(source);
  projector_text::write(description, FIVE_VALUE_FORMAT, fe, fn, lat0, lon0, k0);
  return true;
}

bool CoordinateProjector::set_lambert_conformal_conic(double fe, double fn, double lat0, double lon0,
                                                      double sp1, double sp2, Text description, bool source,
                                                      const char* name, double k0) {
  auto record = new_record<LambertConformalConicProjection>(name, "Lambert conformal conic");
  set_conic_parameters(*record, fe, fn, lat0, lon0, sp1, sp2);
  // Stored before the installation, so that the set-up already finds it in the record.
  record->scale = k0;
  install_projection(std::move(record), source);
  setup_lambert_conformal_conic(source);
  projector_text::write(description, CONIC_FORMAT, fe, fn, lat0, lon0, sp1, sp2);
  return true;
}

// Choose the ellipsoid before calling this: rerun_ellipsoid_setups leaves Albers out, so its
// constants stay those of the ellipsoid in force now.
bool CoordinateProjector::set_albers_equal_area(double fe, double fn, double lat0, double lon0, double sp1,
                                                double sp2, Text description, bool source, const char* name) {
  auto record = new_record<AlbersEqualAreaProjection>(name, "Albers equal-area conic");
  set_conic_parameters(*record, fe, fn, lat0, lon0, sp1, sp2);
  install_projection(std::move(record), source);
  setup_albers_equal_area(source);
  projector_text::write(description, CONIC_FORMAT, fe, fn, lat0, lon0, sp1, sp2);
  return true;
}

// The centre, the azimuth and the grid angle are in degrees. As with Albers, the ellipsoid has to
// be chosen first. origin_at_centre is kept in the record but does not appear in the description.
bool CoordinateProjector::set_oblique_mercator(double fe, double fn, double lat_c, double lon_c,
                                               double azimuth, double grid_angle, double k, Text description,
                                               bool source, const char* name, bool origin_at_centre) {
  auto record = new_record<ObliqueMercatorProjection>(name, "Hotine oblique Mercator");
  record->false_easting = fe;
  record->false_northing = fn;
  record->lat_center = lat_c;
  record->lon_center = lon_c;
  record->azimuth = azimuth;
  record->rectified_grid_angle = grid_angle;
  record->scale = k;
  record->origin_at_centre = origin_at_centre;
  record->lat_center_rad = lat_c * DEG_TO_RAD;
  record->lon_center_rad = lon_c * DEG_TO_RAD;
  record->azimuth_rad = azimuth * DEG_TO_RAD;
  record->rectified_grid_angle_rad = grid_angle * DEG_TO_RAD;
  install_projection(std::move(record), source);
  setup_oblique_mercator(source);
  projector_text::write(description, "fe %.10g fn %.10g lat %.10g lon %.10g az %.10g grid %.10g k %.10g", fe,
                        fn, lat_c, lon_c, azimuth, grid_angle, k);
  return true;
}

// Takes the same five values as transverse Mercator, but its constants are not renewed when the
// ellipsoid changes; call it again after such a change.
bool CoordinateProjector::set_oblique_stereographic(double fe, double fn, double lat0, double lon0, double k0,
                                                    Text description, bool source, const char* name) {
  auto record = new_record<ObliqueStereographicProjection>(name, "oblique stereographic");
  set_scaled_origin_parameters(*record, fe, fn, lat0, lon0, k0);
  install_projection(std::move(record), source);
  setup_oblique_stereographic(source);
  projector_text::write(description, FIVE_VALUE_FORMAT, fe, fn, lat0, lon0, k0);
  return true;
}

// ----- units

void CoordinateProjector::set_horizontal_meter(bool source) {
  (source ? source_horizontal_factor_ : target_horizontal_factor_) = 1.0;
  // The bool is the index: element 1 is the source, element 0 the target. The flag tells a chosen
  // metre from a factor nobody has set.
  horizontal_unit_set_[source] = true;
}

// The direction depends on the side: 100 source feet become 30.48 metres, and 30.48 metres become
// 100 target feet.
void CoordinateProjector::set_horizontal_feet(bool source) {
  (source ? source_horizontal_factor_ : target_horizontal_factor_) = source ? FEET_TO_METRES : METRES_TO_FEET;
  horizontal_unit_set_[source] = true;
}

void CoordinateProjector::set_horizontal_survey_feet(bool source) {
  (source ? source_horizontal_factor_ : target_horizontal_factor_) =
      source ? SURVEY_FEET_TO_METRES : METRES_TO_SURVEY_FEET;
  horizontal_unit_set_[source] = true;
}

// Heights have their own factors and flags, so horizontal feet can be combined with vertical
// metres.
void CoordinateProjector::set_vertical_meter(bool source) {
  (source ? source_vertical_factor_ : target_vertical_factor_) = 1.0;
  vertical_unit_set_[source] = true;
}

void CoordinateProjector::set_vertical_feet(bool source) {
  (source ? source_vertical_factor_ : target_vertical_factor_) = source ? FEET_TO_METRES : METRES_TO_FEET;
  vertical_unit_set_[source] = true;
}

void CoordinateProjector::set_vertical_survey_feet(bool source) {
  (source ? source_vertical_factor_ : target_vertical_factor_) =
      source ? SURVEY_FEET_TO_METRES : METRES_TO_SURVEY_FEET;
  vertical_unit_set_[source] = true;
}

namespace {

// Returns the EPSG unit codes: 9001 metre, 9002 foot, 9003 US survey foot. The last is the
// fallback, so any factor that is neither 1 nor the foot of this side is reported as survey feet.
int16_t linear_unit_code(double factor, bool source) {
  if (factor == 1.0) return 9001;
  // The side must match the one the factor was set for: a target factor of 3.2808... compared as a
  // source would miss 0.3048 and give 9003.
  if (factor == (source ? FEET_TO_METRES : METRES_TO_FEET)) return 9002;
  return 9003;
}

}  // namespace

int16_t CoordinateProjector::horizontal_unit_code(bool source) const {
  const ProjectionRecord* record = projection(source);
  // Longitude/latitude coordinates are angles, so the linear factor is not consulted for them. An
  // empty slot falls through to the factor.
  if (record && (record->kind == ProjectionKind::longitude_latitude ||
                 record->kind == ProjectionKind::latitude_longitude))
    return 9000;
  return linear_unit_code(source ? source_horizontal_factor_ : target_horizontal_factor_, source);
}

int16_t CoordinateProjector::vertical_unit_code(bool source) const {
  return linear_unit_code(source ? source_vertical_factor_ : target_vertical_factor_, source);
}

// Says "units" until a horizontal unit is set for this side. After that the factor alone decides,
// also for a geographic projection, where horizontal_unit_code gives 9000. The texts are literals,
// so the caller must not free them.
const char* CoordinateProjector::horizontal_unit_name(bool short_form, bool source) const {
  if (!horizontal_unit_set_[source]) return "units";
  switch (linear_unit_code(source ? source_horizontal_factor_ : target_horizontal_factor_, source)) {
    case 9001:
      return short_form ? "m" : "meter";
    case 9002:
      return short_form ? "ft" : "feet";
    default:
      return short_form ? "sft" : "surveyfeet";
  }
}
