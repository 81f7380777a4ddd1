// Coordinate projector: one geographic reference system with its ellipsoid,
// a source and a target projection slot with their units, the GeoTIFF key
// walk that fills them, the EPSG code lists and tables, the conversion of
// source coordinates to longitude and latitude, and the US State Plane zone
// tables.
//
// Every slot operation takes a selector: true for the source slot (the system
// the data is stored in), false for the target slot. Descriptions are written
// into the caller's buffer, cut to its size; an empty span writes nothing.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <vector>

#include "TransverseMercatorSeries.h"

// One entry of a GeoTIFF key directory, as stored.
struct GeoKey {
  uint16_t key_id;
  uint16_t tiff_tag_location;
  uint16_t count;
  uint16_t value_offset;
};

struct Ellipsoid {
  int32_t id = 0;  // row of the ellipsoid table, 1..24
  const char* name = nullptr;
  double a = 0;   // semi-major axis, metres
  double b = 0;   // a * sqrt(1 - e2)
  double e2 = 0;  // eccentricity squared
  double inverse_flattening = 0;
  double ep2 = 0;  // second eccentricity squared
  double e = 0;
  double e1 = 0;  // (1 - sqrt(1 - e2)) / (1 + sqrt(1 - e2))
};

enum class ProjectionKind : int32_t {
  none = -1,
  utm = 0,
  lambert_conformal_conic = 1,
  transverse_mercator = 2,
  longitude_latitude = 3,
  latitude_longitude = 4,
  geocentric = 5,
  albers_equal_area = 6,
  oblique_mercator = 7,
  oblique_stereographic = 8,
  undefined_model = 9,
};

// Common head of every projection record. The kinds with parameters derive
// from it; the others use it as it is.
struct ProjectionRecord {
  static constexpr int NAME_SIZE = 256;

  explicit ProjectionRecord(ProjectionKind k = ProjectionKind::none) : kind(k) {}
  virtual ~ProjectionRecord() = default;

  ProjectionKind kind;
  int16_t projected_code = 0;
  int16_t geographic_code = 0;
  char name[NAME_SIZE] = {};
};

struct UtmProjection : ProjectionRecord {
  UtmProjection() : ProjectionRecord(ProjectionKind::utm) {}
  int32_t zone = 0;
  char band = ' ';
  bool northern = true;
  int32_t central_meridian = 0;  // degrees, 6 * zone - 183
  TransverseMercatorSeries series;  // of the current ellipsoid
};

// The parameters the two conic kinds share.
struct ConicParameters {
  double false_easting = 0, false_northing = 0;
  double lat_origin = 0, central_meridian = 0, std_parallel_1 = 0, std_parallel_2 = 0;  // degrees
  double lat_origin_rad = 0, central_meridian_rad = 0, std_parallel_1_rad = 0, std_parallel_2_rad = 0;
};

struct LambertConformalConicProjection : ProjectionRecord, ConicParameters {
  LambertConformalConicProjection() : ProjectionRecord(ProjectionKind::lambert_conformal_conic) {}
  double scale = 1;  // at the standard parallel of a tangent cone; 1 for a secant one
  double n = 0, aF = 0, rho0 = 0;
};

// The parameters transverse Mercator and oblique stereographic share.
struct ScaledOriginParameters {
  double false_easting = 0, false_northing = 0;
  double lat_origin = 0, central_meridian = 0;  // degrees
  double scale = 1;
  double lat_origin_rad = 0, central_meridian_rad = 0;
};

struct TransverseMercatorProjection : ProjectionRecord, ScaledOriginParameters {
  TransverseMercatorProjection() : ProjectionRecord(ProjectionKind::transverse_mercator) {}
  TransverseMercatorSeries series;  // of the current ellipsoid
  double xi_origin = 0;             // rectifying latitude of the origin latitude
};

struct AlbersEqualAreaProjection : ProjectionRecord, ConicParameters {
  AlbersEqualAreaProjection() : ProjectionRecord(ProjectionKind::albers_equal_area) {}
  double n = 0, C = 0, two_e = 0, rho0 = 0, one_minus_e2 = 0, a_over_n = 0;
};

struct ObliqueMercatorProjection : ProjectionRecord {
  ObliqueMercatorProjection() : ProjectionRecord(ProjectionKind::oblique_mercator) {}
  double false_easting = 0, false_northing = 0;
  double lat_center = 0, lon_center = 0, azimuth = 0, rectified_grid_angle = 0;  // degrees
  double scale = 1;
  // False easting and northing given at the projection centre rather than
  // at the natural origin (where the centre line crosses the equator of the
  // aposphere).
  bool origin_at_centre = false;
  double lat_center_rad = 0, lon_center_rad = 0, azimuth_rad = 0, rectified_grid_angle_rad = 0;
  double A = 0, B = 0, E = 0, gamma0 = 0, lambda0 = 0;
  double u_centre = 0;  // u of the centre; 0 with the origin at the natural origin
};

struct ObliqueStereographicProjection : ProjectionRecord, ScaledOriginParameters {
  ObliqueStereographicProjection() : ProjectionRecord(ProjectionKind::oblique_stereographic) {}
  double two_r = 0, n = 0, chi0 = 0, sin_chi0 = 0, cos_chi0 = 0, half_n_e = 0, c = 0, a_k0 = 0;
};

// US State Plane zone rows: codes are EPSG codes, lengths metres, angles
// decimal degrees. Each table ends with a row of code 0 and a null name.
struct LccZoneRow {
  int16_t code;
  const char* name;
  double false_easting, false_northing;
  double lat_origin, central_meridian, std_parallel_1, std_parallel_2;
};

struct TmZoneRow {
  int16_t code;
  const char* name;
  double false_easting, false_northing;
  double lat_origin, central_meridian;
  double scale;
};

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using EpsgTable = std::unique_ptr<std::FILE, FileCloser>;

class CoordinateProjector {
 public:
  using Text = std::span<char>;

  static constexpr int GEOGRAPHIC_NAME_SIZE = 28;
  static constexpr int DATUM_NAME_SIZE = 60;

  CoordinateProjector();
  ~CoordinateProjector();
  CoordinateProjector(const CoordinateProjector&) = delete;
  CoordinateProjector& operator=(const CoordinateProjector&) = delete;

  // Ellipsoid and slots.
  bool set_ellipsoid_by_id(int id, Text description = {});
  void install_projection(std::unique_ptr<ProjectionRecord> record, bool source);
  void store_projected_code(int code, bool source);
  const char* projection_name(bool source) const;
  const ProjectionRecord* projection(bool source) const { return source ? source_.get() : target_.get(); }

  // Kind setters. Without a name a fixed name of the kind is used; false
  // easting and northing are metres, angles degrees.
  bool set_undefined_model(Text description, bool source);
  bool set_geographic(Text description, bool source);
  bool set_geocentric(Text description, bool source, const char* name = nullptr);
  bool set_utm(int zone, bool northern, Text description, bool source, const char* name = nullptr,
               bool mga_grid = false);
  bool set_transverse_mercator(double fe, double fn, double lat0, double lon0, double k0, Text description,
                               bool source, const char* name = nullptr);
  // k0 is the scale at the standard parallel of a tangent cone (sp1 = sp2).
  bool set_lambert_conformal_conic(double fe, double fn, double lat0, double lon0, double sp1, double sp2,
                                   Text description, bool source, const char* name = nullptr, double k0 = 1.0);
  bool set_albers_equal_area(double fe, double fn, double lat0, double lon0, double sp1, double sp2,
                             Text description, bool source, const char* name = nullptr);
  // origin_at_centre: fe and fn are the coordinates of the projection
  // centre; otherwise those of the natural origin.
  bool set_oblique_mercator(double fe, double fn, double lat_c, double lon_c, double azimuth,
                            double grid_angle, double k, Text description, bool source,
                            const char* name = nullptr, bool origin_at_centre = false);
  bool set_oblique_stereographic(double fe, double fn, double lat0, double lon0, double k0, Text description,
                                 bool source, const char* name = nullptr);

  // Units.
  void set_horizontal_meter(bool source);
  void set_horizontal_feet(bool source);
  void set_horizontal_survey_feet(bool source);
  void set_vertical_meter(bool source);
  void set_vertical_feet(bool source);
  void set_vertical_survey_feet(bool source);
  int16_t horizontal_unit_code(bool source) const;
  int16_t vertical_unit_code(bool source) const;
  const char* horizontal_unit_name(bool short_form, bool source) const;

  // GeoTIFF keys and EPSG codes. key_count is the count the directory gives;
  // keys and doubles are what the file actually holds, and nothing beyond
  // them is read.
  bool set_from_geo_keys(int key_count, std::span<const GeoKey> keys, const char* ascii_params,
                         std::span<const double> double_params, Text description, bool source);
  bool set_model_type(int value, Text description);
  bool set_projected_by_key(int code, Text description, bool source);
  bool set_projected_by_code(int code, Text description, bool source);
  bool set_geographic_by_code(int code, Text description = {});
  bool set_vertical_by_code(int code, Text description = {});
  bool set_horizontal_units_by_code(int unit_code, bool source);
  bool set_vertical_units_by_code(int unit_code);
  static int ellipsoid_id_from_code(int ellipsoid_code);
  // Opens "gcs.csv", "pcs.csv" or "vertcs.csv". With a module name the folder
  // is vosk/geo/ beside that loaded module; without one the program's own
  // folder is tried first, then ./vosk/geo/.
  static EpsgTable open_epsg_table(const char* module_name, bool projected, bool vertical);
  static double angle_to_degrees(double value, int unit_code);
  static double length_to_metres(double value, int unit_code);

  // Derived constants of the kinds, for the selected slot when it holds
  // that kind.
  void setup_lambert_conformal_conic(bool source);
  void setup_transverse_mercator(bool source);
  void setup_utm(bool source);
  void setup_albers_equal_area(bool source);
  void setup_oblique_mercator(bool source);
  void setup_oblique_stereographic(bool source);

  // Converts a source point to longitude (Greenwich, -180..180) and latitude
  // in degrees and elevation (metres). False when the source slot is empty
  // or holds no position (undefined model), and when the point cannot be
  // converted (not a number, beyond the pole, outside the projection's
  // domain): longitude and latitude are then left as they were; the
  // elevation is written except for a failing geocentric point.
  bool to_lon_lat(double x, double y, double z, double& longitude, double& latitude, double& elevation) const;

  // State Plane zone names by row, null at the end row and beyond.
  static const char* lcc_zone_name_nad27(int index);
  static const char* lcc_zone_name_nad83(int index);
  static const char* tm_zone_name_nad27(int index);
  static const char* tm_zone_name_nad83(int index);
  static const LccZoneRow lcc_zones_nad27[74];
  static const LccZoneRow lcc_zones_nad83[68];
  static const TmZoneRow tm_zones_nad27[55];
  static const TmZoneRow tm_zones_nad83[55];

  // State, read-only.
  const Ellipsoid& ellipsoid() const { return *ellipsoid_; }
  int geographic_code() const { return geographic_code_; }
  const char* geographic_name() const { return geographic_name_; }
  int datum_code() const { return datum_code_; }
  const char* datum_name() const { return datum_name_; }
  int ellipsoid_code() const { return ellipsoid_code_; }
  // Greenwich longitude of the geographic system's prime meridian, degrees.
  double prime_meridian() const { return prime_meridian_; }
  int16_t vertical_code() const { return vertical_code_; }
  double source_horizontal_factor() const { return source_horizontal_factor_; }
  double target_horizontal_factor() const { return target_horizontal_factor_; }
  double source_vertical_factor() const { return source_vertical_factor_; }
  double target_vertical_factor() const { return target_vertical_factor_; }
  int key_count() const { return key_count_; }

 private:
  std::unique_ptr<ProjectionRecord>& slot(bool source) { return source ? source_ : target_; }
  template <class Record>
  Record* slot_as(bool source, ProjectionKind kind) const {
    ProjectionRecord* record = source ? source_.get() : target_.get();
    return record && record->kind == kind ? static_cast<Record*>(record) : nullptr;
  }
  void set_geographic_names(const char* name, const char* datum_name);
  bool set_geographic_from_table(int code);
  // Replaces the axis and flattening of the ellipsoid row by the exact ones
  // of the system's own ellipsoid (the row may stand for several).
  void set_exact_ellipsoid(double a, double inverse_flattening);
  bool set_projected_from_table(int code, bool source);
  void rerun_ellipsoid_setups();

  char* module_name_ = nullptr;  // C allocator; the folder of this module holds the EPSG tables
  int32_t key_count_ = 0;
  std::vector<GeoKey> keys_;
  const char* ascii_params_ = nullptr;
  const double* double_params_ = nullptr;
  int32_t geographic_code_ = 0;
  char geographic_name_[GEOGRAPHIC_NAME_SIZE] = {};
  int32_t datum_code_ = 0;
  char datum_name_[DATUM_NAME_SIZE] = {};
  int32_t ellipsoid_code_ = 0;
  double prime_meridian_ = 0;  // degrees east of Greenwich
  std::unique_ptr<Ellipsoid> ellipsoid_;
  std::unique_ptr<ProjectionRecord> source_;
  std::unique_ptr<ProjectionRecord> target_;
  int16_t vertical_code_ = 0;
  bool horizontal_unit_set_[2] = {false, false};  // 0 target, 1 source
  double source_horizontal_factor_ = 1.0;
  double target_horizontal_factor_ = 1.0;
  bool vertical_unit_set_[2] = {false, false};
  double source_vertical_factor_ = 1.0;
  double target_vertical_factor_ = 1.0;
  float vertical_offset_ = 0.0f;
};
