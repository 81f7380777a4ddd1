// Setting the projector from GeoTIFF keys and EPSG codes: the built-in code
// lists, and the EPSG tables for every other code.
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>

#include "CoordinateProjector.h"
#include "EpsgTableLine.h"
#include "InputFileOpen.h"
#include "ProjectorText.h"

using projector_text::warn;
using projector_text::write;

namespace {

// The survey foot is 1200/3937 m, about 0.3048006 m, against exactly 0.3048 m for the
// international foot. The gap of two millionths grows to about 1.2 m at a coordinate of 2,000,000
// feet, so unit codes 9002 and 9003 must stay apart.
constexpr double METRES_PER_SURVEY_FOOT = 1200.0 / 3937.0;

// ----- GeoTIFF key ids

enum : int {
  GT_MODEL_TYPE = 1024,
  GEOGRAPHIC_TYPE = 2048,
  GEOG_GEODETIC_DATUM = 2050,
  GEOG_LINEAR_UNITS = 2052,
  GEOG_ELLIPSOID = 2056,
  PROJECTED_CS_TYPE = 3072,
  PROJ_COORD_TRANS = 3075,
  PROJ_LINEAR_UNITS = 3076,
  // FIRST_PARAMETER_KEY and LAST_PARAMETER_KEY repeat the values of the lowest and highest
  // parameter keys. They size the index array in set_from_geo_keys (3096 - 3078 + 1 = 19 slots),
  // so a parameter key outside this span needs the bounds moved as well.
  FIRST_PARAMETER_KEY = 3078,
  STD_PARALLEL_1 = 3078,
  STD_PARALLEL_2 = 3079,
  NAT_ORIGIN_LONG = 3080,
  NAT_ORIGIN_LAT = 3081,
  FALSE_EASTING = 3082,
  FALSE_NORTHING = 3083,
  FALSE_ORIGIN_LONG = 3084,
  FALSE_ORIGIN_LAT = 3085,
  FALSE_ORIGIN_EASTING = 3086,
  FALSE_ORIGIN_NORTHING = 3087,
  CENTER_LONG = 3088,
  CENTER_LAT = 3089,
  SCALE_AT_NAT_ORIGIN = 3092,
  SCALE_AT_CENTER = 3093,
  AZIMUTH_ANGLE = 3094,
  RECTIFIED_GRID_ANGLE = 3096,
  LAST_PARAMETER_KEY = 3096,
  VERTICAL_CS_TYPE = 4096,
  VERTICAL_UNITS = 4099,
};

// ProjCoordTransGeoKey values this projector builds.
enum : int {
  // A value added here also needs a place in the test under PROJ_COORD_TRANS and a case in the
  // closing switch of set_from_geo_keys. There 0 means that no projection is to be built, so 0
  // cannot serve as a kind.
  CT_TRANSVERSE_MERCATOR = 1,
  CT_OBLIQUE_MERCATOR = 3,
  CT_LAMBERT_CONFORMAL_CONIC = 8,
  CT_ALBERS_EQUAL_AREA = 11,
  CT_OBLIQUE_STEREOGRAPHIC = 16,
};

// Names of the ProjCoordTransGeoKey values that are not built, by value.
const char* unsupported_transformation(int value) {
  // The position in the array is the key value, so an entry can't be dropped or moved without
  // renaming those after it. The null entries are 0, which names nothing, and the five values that
  // are built.
  static const char* const NAMES[] = {nullptr,
                                      nullptr,
                                      "transverse Mercator (modified Alaska)",
                                      nullptr,
                                      "oblique Mercator (Laborde)",
                                      "oblique Mercator (Rosenmund)",
                                      "oblique Mercator (spherical)",
                                      "Mercator",
                                      nullptr,
                                      "Lambert conformal conic (Helmert)",
                                      "Lambert azimuthal equal area",
                                      nullptr,
                                      "azimuthal equidistant",
                                      "equidistant conic",
                                      "stereographic",
                                      "polar stereographic",
                                      nullptr,
                                      "equirectangular",
                                      "Cassini-Soldner",
                                      "gnomonic",
                                      "Miller cylindrical",
                                      "orthographic",
                                      "polyconic",
                                      "Robinson",
                                      "sinusoidal",
                                      "VanDerGrinten",
                                      "New Zealand map grid",
                                      "transverse Mercator (south oriented)"};
  // Null covers both a value outside the array and a null entry. The caller then prints the bare
  // number instead of a name.
  return value >= 0 && value < static_cast<int>(std::size(NAMES)) ? NAMES[value] : nullptr;
}

// What a GeographicTypeGeoKey (2048) or GeogGeodeticDatumGeoKey (2050) value
// tells: an ellipsoid id, a geographic code, nothing, or nothing known.
struct GeographicHint {
  // -1 means that the value names no ellipsoid. Otherwise this is a row id for
  // set_ellipsoid_by_id, not an EPSG code.
  int ellipsoid_id = -1;
  int ellipsoid_code = 0;  // the EPSG ellipsoid the value names, with the id
  // -1 means none. When set, it outranks the ellipsoid id, because set_geographic_by_code brings
  // an ellipsoid of its own.
  int geographic_code = -1;
  // False only leads to a warning. A value such as 32767 is known and still carries neither an
  // ellipsoid nor a geographic code.
  bool known = true;
};

// The ellipsoid of a datum, by the datum's code minus 2000 for datum keys.
int ellipsoid_of_old_code(int v) {
  // The argument is on the 4001 to 4034 scale of geographic codes. Datum codes lie 2000 higher and
  // ellipsoid codes 3000 higher, so 4030, 6030 and 7030 all arrive here as 4030 and give id 23.
  // Several codes can share one id, which is why callers also keep the exact ellipsoid code.
  if (v == 4001) return 1;
  if (v == 4002) return 16;
  if (v == 4003) return 2;
  if (v == 4004 || v == 4005) return 3;
  if (v == 4006) return 4;
  if (v == 4008 || v == 4009) return 5;
  if ((v >= 4010 && v <= 4014) || v == 4034) return 6;
  if (v >= 4015 && v <= 4017) return 7;
  if (v == 4018) return 17;
  if (v == 4019) return 11;
  if (v == 4020) return 12;
  if (v == 4022 || v == 4023) return 14;
  if (v == 4024) return 15;
  if (v == 4030) return 23;
  return -1;
}

// Tries the codes that stand for a bare ellipsoid first, and only then the named systems. The
// result is just a hint: set_from_geo_keys collects it and applies it once the whole key directory
// has been read.
GeographicHint geographic_type_hint(int v) {
  GeographicHint hint;
  hint.ellipsoid_id = ellipsoid_of_old_code(v);
  if (hint.ellipsoid_id != -1) {
    // Moves from the geographic to the ellipsoid scale: 4034 becomes 7034, which family_member can
    // then tell apart from the other codes with id 6.
    hint.ellipsoid_code = v + 3000;
    return hint;
  }
  // Codes that share a case are folded into one system, so 4957 is looked up as 4152 and 6319 as
  // 6318. The code stored here is either in GEOGRAPHIC_SYSTEMS or is searched for in the EPSG
  // table, as 4619 is.
  switch (v) {
    case 4152:
    case 4957:
      hint.geographic_code = 4152;
      break;
    case 4167:
    case 4267:
    case 4269:
    case 4283:
    case 4322:
    case 4326:
    case 4619:
    case 6322:
    case 7844:
      hint.geographic_code = v;
      break;
    case 4759:
    case 4893:
      hint.geographic_code = 4759;
      break;
    case 6318:
    case 6319:
      hint.geographic_code = 6318;
      break;
    case 6782:
    case 6783:
      hint.geographic_code = 6783;
      break;
    // These are accepted without a warning but add nothing, so whatever the other keys set remains
    // in force.
    case 4140:
    case 4617:
    case 32767:
      break;
    default:
      hint.known = false;
  }
  return hint;
}

// Works like geographic_type_hint but yields at most an ellipsoid. A recognised named datum gives
// an empty hint, so it never replaces a geographic code found through another key.
GeographicHint datum_hint(int v) {
  GeographicHint hint;
  // These two datums use the same ellipsoid as 6003, so they take its path: 6003 - 2000 = 4003
  // gives id 2, and 6003 + 1000 = 7003 becomes the ellipsoid code.
  if (v == 6202 || v == 6203) v = 6003;
  hint.ellipsoid_id = ellipsoid_of_old_code(v - 2000);
  if (hint.ellipsoid_id != -1) {
    hint.ellipsoid_code = v + 1000;
    return hint;
  }
  switch (v) {
    case 6140:
    case 6167:
    case 6267:
    case 6269:
    case 6283:
    case 6322:
    case 6326:
    case 6619:
    case 9844:
    case 32767:
      break;
    default:
      hint.known = false;
  }
  return hint;
}

// Ellipsoids that share a row of the ellipsoid table with another member of
// their family but have an axis or a flattening of their own (metres).
struct ExactEllipsoid {
  // The EPSG ellipsoid code, on the 7000 scale, not the row id that set_ellipsoid_by_id takes.
  int code;
  double a;
  double inverse_flattening;
};

// Only codes whose figures differ from their shared row belong here. The list serves the GeoTIFF
// key path; systems read from the EPSG table bring axis and flattening on their own line.
const ExactEllipsoid FAMILY_MEMBERS[] = {
    {7005, 6377492.018, 299.1528128},              // Bessel Modified
    {7009, 6378450.047548895, 294.9786971646739},  // Clarke 1866 Michigan
    {7010, 6378300.789, 293.4663155389811},        // Clarke 1880 (Benoit)
    {7011, 6378249.2, 293.4660212936269},          // Clarke 1880 (IGN)
    {7013, 6378249.145, 293.4663077},              // Clarke 1880 (Arc)
    {7014, 6378249.2, 293.46598},                  // Clarke 1880 (SGA 1922)
    {7016, 6377298.556, 300.8017},                 // Everest 1830 (1967 Definition)
    {7034, 6378249.144808011, 293.4663076556298},  // Clarke 1880 (in Clarke's feet)
};

// Null is the normal answer for most ellipsoids and means that the row chosen by id is used as it
// stands. The pointer refers to the constant table, so nobody has to free it.
const ExactEllipsoid* family_member(int code) {
  for (const ExactEllipsoid& e : FAMILY_MEMBERS)
    if (e.code == code) return &e;
  return nullptr;
}

// ----- built-in geographic systems

constexpr int UNCHANGED = -1;
// Saves spelling out the usual relation between the two codes: 4258 gives datum 6258. Rows that
// break it carry the datum code itself, as 4617 does with 6140. Both markers are negative so that
// they can't collide with a real code.
constexpr int CODE_PLUS_2000 = -2;

// One row holds what set_geographic_by_code needs to set up a system without opening a file. A
// code without a row goes to the EPSG table.
struct GeographicRow {
  int code;
  int ellipsoid_id;
  int datum_code;      // UNCHANGED, CODE_PLUS_2000 or the code
  int ellipsoid_code;  // UNCHANGED or the code recorded
  const char* name;
  const char* datum_name;  // null when the datum stays
};

const GeographicRow GEOGRAPHIC_SYSTEMS[] = {
    {4326, 23, 6326, 7030, "WGS 84", "World Geodetic System 1984"},
    {4258, 11, CODE_PLUS_2000, 7019, "ETRS89", "European Terrestrial Reference System 1989"},
    {4269, 11, CODE_PLUS_2000, 7019, "NAD83", "North American Datum 1983"},
    {4283, 11, CODE_PLUS_2000, 7019, "GDA94", "Geocentric Datum of Australia 1994"},
    {4152, 11, CODE_PLUS_2000, 7019, "NAD83(HARN)", "NAD83 (High Accuracy Reference Network)"},
    {4167, 11, CODE_PLUS_2000, 7019, "NZGD2000", "New Zealand Geodetic Datum 2000"},
    {4759, 11, CODE_PLUS_2000, 7019, "NAD83(NSRS2007)", "NAD83 (National Spatial Reference System 2007)"},
    {7844, 11, 9844, 7019, "GDA2020", "Geocentric Datum of Australia 2020"},
    {4617, 11, 6140, 7019, "NAD83(CSRS)", "NAD83 Canadian Spatial Reference System"},
    {6318, 11, UNCHANGED, UNCHANGED, "NAD83(2011)", nullptr},
    {6322, 11, UNCHANGED, UNCHANGED, "NAD83(PA11)", nullptr},
    {4322, 22, CODE_PLUS_2000, 7043, "WGS 72", "World Geodetic System 1972"},
    {4324, 22, CODE_PLUS_2000, 7043, "WGS 72BE", "WGS 72 Transit Broadcast Ephemeris"},
    {4267, 5, 6267, 5, "NAD27", "North American Datum 1927"},
    {4237, 10, CODE_PLUS_2000, 10, "HD72", "Hungarian Datum 1972"},
    {4291, 10, CODE_PLUS_2000, 10, "SAD69", "South American Datum 1969"},
    {4149, 3, 6149, 7004, "CH1903", "CH1903"},
    {4277, 1, 6277, 1, "OSGB 1936", "OSGB 1936"},
};

// ----- built-in projected systems (UTM ranges)

struct UtmRange {
  // Both ends belong to the range. The first range that contains a code wins, so ranges must not
  // overlap.
  int first, last;
  int geographic_code;
  // The offset differs between ranges because the codes don't always end in the zone number: 32633
  // - 32600 = 33, but 3154 - 3147 = 7 and 3158 - 3144 = 14.
  int zone_offset;  // zone = code - offset
  bool northern;
  // Set for the two Australian ranges only, and handed to set_utm as its last argument. These
  // ranges are southern as well.
  bool mga;
};

const UtmRange UTM_RANGES[] = {
    {32601, 32660, 4326, 32600, true, false}, {32701, 32760, 4326, 32700, false, false},
    {25828, 25838, 4258, 25800, true, false}, {26903, 26923, 4269, 26900, true, false},
    {3154, 3157, 4617, 3147, true, false},    {3158, 3160, 4617, 3144, true, false},
    {7846, 7859, 7844, 7800, false, true},    {28348, 28358, 4283, 28300, false, true},
    {29118, 29122, 4291, 29100, true, false}, {29177, 29185, 4291, 29160, false, false},
    {32201, 32260, 4322, 32200, true, false}, {32301, 32360, 4322, 32300, false, false},
    {32401, 32460, 4324, 32400, true, false}, {32501, 32560, 4324, 32500, false, false},
    {26703, 26723, 4267, 26700, true, false},
};

// ----- built-in vertical systems

struct VerticalRow {
  int code;
  const char* description;
};

// A match here needs no file and leaves the vertical units as they are, unlike a match in the EPSG
// table, which also sets the units.
const VerticalRow VERTICAL_SYSTEMS[] = {
    {5030, "WGS 84 ellipsoid"}, {5103, "NAVD88"},   {7837, "DHHN2016"}, {7839, "NZVD2016"},
    {5783, "DHHN92"},           {6647, "CGVD2013"}, {5941, "NN2000"},   {5776, "NN54"},
    {5215, "EVRF2007"},         {5206, "DVR90"},    {5102, "NGVD29"},   {5114, "CGVD28"},
};

// ----- EPSG table layout

// How a parameter of a projection method is converted.
enum class Param { angle, length, scale };

// Lists the conversions in the order in which the table stores the parameters of a method. Only
// the first count entries count; seven is the longest list in use, for the oblique Mercator
// methods.
struct MethodLayout {
  int count;
  Param params[7];
};

// Fields of a pcs.csv line: the five integers from field 3, the parameters
// from field 11, each as value, unit code and the next parameter's code.
constexpr int PCS_FIRST_INTEGER = 3;
// With three fields per parameter, value i is in field 11 + 3i and its unit code in the next one.
// The third parameter (i = 2) therefore has its value in field 17 and its unit in field 18.
constexpr int PCS_FIRST_VALUE = 11;
constexpr int PCS_FIELDS_PER_VALUE = 3;

// The folder of the running program, with a trailing slash.
std::string program_folder() {
  char path[4096];
  // readlink does not end the path with a zero, so the string is built from the returned length.
  // On failure the folder is empty, and a file name appended to it is then looked for in the
  // current directory.
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return {};
  std::string folder(path, static_cast<std::size_t>(length));
  return folder.substr(0, folder.find_last_of('/') + 1);
}

// The folder of a loaded module (shared object or the program itself) whose
// file name ends in the given name; the program's folder when none does.
std::string module_folder(const char* module_name) {
  struct Search {
    std::string wanted;
    std::string found;
  } search{module_name, {}};
  // The callback is a plain function pointer and can't capture, so the wanted name and the result
  // travel through the data argument. Returning 0 goes on to the next module, and 1 ends the walk.
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        auto* s = static_cast<Search*>(data);
        const std::string path = info->dlpi_name ? info->dlpi_name : "";
        // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path
        // counts as the file name.
        const std::string base = path.substr(path.find_last_of('/') + 1);
        // Entries without a name are passed over; on Linux the main program is listed that way.
        // The name must equal the full path or the whole last component: "geo.so" does not match
        // "libgeo.so".
        if (path.empty() || (base != s->wanted && path != s->wanted)) return 0;
        s->found = path.substr(0, path.find_last_of('/') + 1);
        return 1;
      },
      &search);
  // An empty result covers both no match and a module listed without a folder. Both fall back to
  // the folder of the program.
  return search.found.empty() ? program_folder() : search.found;
}

}  // namespace

// ----- EPSG tables

EpsgTable CoordinateProjector::open_epsg_table(const char* module_name, bool projected, bool vertical) {
  // vertical takes precedence over projected; with both false the geographic table is meant.
  const char* file = vertical ? "vertcs.csv" : projected ? "pcs.csv" : "gcs.csv";
  std::string tried;
  auto attempt = [&](const std::string& path) {
    // Remembers the latest path, so the error message below names the last place that was
    // searched.
    tried = path;
    return EpsgTable(posixplat::fopen_input_file(path.c_str(), nullptr, nullptr));
  };
  EpsgTable table;
  // With a module name there is one place to look, a subfolder beside the module. Without one, the
  // program's own folder is tried first and then the subfolder of the current directory.
  if (module_name) {
    table = attempt(module_folder(module_name) + "vosk/geo/" + file);
  } else {
    table = attempt(program_folder() + file);
    if (!table) table = attempt(std::string("./vosk/geo/") + file);
  }
  if (!table) {
    std::fprintf(stderr, "ERROR: cannot open the EPSG table '%s'\n", tried.c_str());
    std::fprintf(stderr, "ERROR: the %s codes beyond the built-in list are looked up there\n",
                 vertical    ? "vertical"
                 : projected ? "projected"
                             : "geographic");
    std::fprintf(stderr, "ERROR: the EPSG tables belong beside the program\n");
  }
  return table;
}

// An unsupported unit gives a warning and 0, which looks just like a real zero angle. A caller
// that can't accept that has to test the unit beforehand, as set_projected_from_table does.
double CoordinateProjector::angle_to_degrees(double value, int unit_code) {
  switch (unit_code) {
    case 9102:
      return value;
    case 9105:
      // Grads: 400 make a full circle, so 100 grads are 90 degrees.
      return value * 0.9;
    case 9110: {
      // DDD.MMSSsss: minutes and seconds are the digits of the fraction,
      // rounded at a millionth of a second.
      const double d = value > 0.0 ? std::floor(value) : std::ceil(value);
      const double fraction = value > 0.0 ? value - d : d - value;
      // Example: 52.0922178 has the fraction 0.0922178, which gives digits 922.178, so 9 minutes
      // and 22.178 seconds, and the result is about 52.15616 degrees. Without the rounding, a
      // fraction that binary arithmetic leaves a hair below 0.30 would be read as 29 minutes and
      // almost 100 seconds.
      const double digits = std::floor(fraction * 1e10 + 0.5) / 1e6;  // MMSS.ssssss
      const double minutes = std::floor(digits / 100);
      const double seconds = digits - minutes * 100;
      const double part = minutes / 60 + seconds / 3600;
      // The fraction was made positive above, so for a negative angle the minutes and seconds are
      // subtracted: -10.30 becomes -10.5, not -9.5.
      return value > 0.0 ? d + part : d - part;
    }
    default:
      warn("angular unit %d is not supported", unit_code);
      return 0.0;
  }
}

// Shares the convention of angle_to_degrees: an unsupported unit gives a warning and 0, so the
// unit has to be checked before the value is relied on.
double CoordinateProjector::length_to_metres(double value, int unit_code) {
  switch (unit_code) {
    case 9001:
      return value;
    case 9002:
      return value * 0.3048;
    case 9003:
      return value * METRES_PER_SURVEY_FOOT;
    default:
      warn("linear unit %d is not supported", unit_code);
      return 0.0;
  }
}

int CoordinateProjector::ellipsoid_id_from_code(int code) {
  // These three codes have no counterpart in ellipsoid_of_old_code and are mapped directly. The
  // others go through the shift by 3000: 7019 becomes 4019 and gives id 11. The result is -1 for
  // an ellipsoid without a row.
  if (code == 7021) return 24;
  if (code == 7043) return 22;
  if (code == 7046) return 4;
  return ellipsoid_of_old_code(code - 3000);
}

// ----- geographic systems

void CoordinateProjector::set_geographic_names(const char* name, const char* datum_name) {
  projector_text::copy(geographic_name_, sizeof geographic_name_, name);
  // A null datum name keeps the stored one; rows whose datum is left alone rely on this.
  if (datum_name) projector_text::copy(datum_name_, sizeof datum_name_, datum_name);
}

bool CoordinateProjector::set_geographic_by_code(int code, Text description) {
  geographic_code_ = code;
  bool ok = false;
  const GeographicRow* row = nullptr;
  for (const GeographicRow& r : GEOGRAPHIC_SYSTEMS)
    if (r.code == code) row = &r;
  // The built-in row is preferred, and the EPSG table is opened only for codes without one.
  // Built-in systems count longitudes from Greenwich, so the prime meridian is put back to 0 in
  // case an earlier system had moved it.
  if (row) {
    set_ellipsoid_by_id(row->ellipsoid_id);
    set_geographic_names(row->name, row->datum_name);
    if (row->datum_code == CODE_PLUS_2000)
      datum_code_ = code + 2000;
    else if (row->datum_code != UNCHANGED)
      datum_code_ = row->datum_code;
    if (row->ellipsoid_code != UNCHANGED) ellipsoid_code_ = row->ellipsoid_code;
    prime_meridian_ = 0;
    ok = true;
  } else {
    ok = set_geographic_from_table(code);
  }
  if (ok)
    write(description, "%s", geographic_name_);
  else
    write(description, "unknown geographic system");
  return ok;
}

bool CoordinateProjector::set_geographic_from_table(int code) {
  EpsgTable table = open_epsg_table(module_name_, false, false);
  if (!table) return false;
  EpsgTableLine line;
  int value = 0;
  while (line.read(table.get())) {
    // A line whose first field is not an integer, such as a heading, is skipped like a line with
    // another code.
    if (!line.integer(1, value) || value != code) continue;
    int datum_code = 0;
    int ellipsoid_code = 0;
    // The two checks differ on purpose of flow: an unreadable datum code ends the lookup, while an
    // unreadable ellipsoid code moves on to a later line with the same code.
    if (!line.integer(3, datum_code)) return false;
    if (!line.integer(7, ellipsoid_code)) continue;
    const std::string name = line.field(2);
    const int id = ellipsoid_id_from_code(ellipsoid_code);
    if (id == -1) {
      warn("ellipsoid %d of geographic system %d '%s' is not supported", ellipsoid_code, code, name.c_str());
      return false;
    }
    set_ellipsoid_by_id(id);
    // The line carries the ellipsoid's own axis and flattening (the row
    // stands for a family: Clarke 1880 in its IGN, RGS and Benoit forms,
    // Everest 1830 in its 1937 and 1967 definitions, ...) and the prime
    // meridian the longitudes count from.
    double a = 0, inverse_flattening = 0;
    // The row is selected first and its figures are replaced afterwards, so the order matters. If
    // either field is missing, or the inverse flattening is not above 1, the figures of the family
    // row stay.
    if (line.real(5, a) && line.real(6, inverse_flattening) && a > 0 && inverse_flattening > 1)
      set_exact_ellipsoid(a, inverse_flattening);
    double meridian = 0;
    int meridian_unit = 0;
    // Reset before the fields are read, so a line without a meridian means Greenwich and not the
    // meridian of the system set before.
    prime_meridian_ = 0;
    if (line.real(8, meridian) && line.integer(9, meridian_unit))
      prime_meridian_ = angle_to_degrees(meridian, meridian_unit);
    set_geographic_names(name.c_str(), line.field(4).c_str());
    datum_code_ = datum_code;
    ellipsoid_code_ = ellipsoid_code;
    return true;
  }
  return false;
}

// ----- projected systems

bool CoordinateProjector::set_projected_by_key(int code, Text description, bool source) {
  // 32767 is the GeoTIFF value for a user-defined system. It succeeds without setting a
  // projection; the transformation and parameter keys of the same directory supply that in
  // set_from_geo_keys.
  if (code == 32767) {
    write(description, "user-defined projection");
    return true;
  }
  if (set_projected_by_code(code, description, source)) return true;
  warn("projected coordinate system %d is not supported", code);
  return false;
}

bool CoordinateProjector::set_projected_by_code(int code, Text description, bool source) {
  // Example: 32633 falls in the first range, so geographic system 4326 is set, followed by UTM
  // zone 33 north. The geographic call gets no description, which leaves that text to the
  // projection.
  for (const UtmRange& range : UTM_RANGES) {
    if (code < range.first || code > range.last) continue;
    set_geographic_by_code(range.geographic_code);
    set_utm(code - range.zone_offset, range.northern, description, source, nullptr, range.mga);
    store_projected_code(code, source);
    return true;
  }
  switch (code) {
    // A geographic and a geocentric code are accepted here too, so a caller can pass either
    // without sorting codes by kind first.
    case 4326:
      set_geographic_by_code(4326);
      set_geographic(description, source);
      store_projected_code(code, source);
      return true;
    case 4978:
      set_geographic_by_code(4326);
      set_geocentric(description, source);
      store_projected_code(code, source);
      return true;
    // The Swiss and the Hungarian grid are oblique Mercator projections with
    // the origin at the centre, whose centre line runs east-west.
    case 21781:
      set_geographic_by_code(4149);
      // The two angles of 90 degrees are the azimuth and the grid angle, which together give the
      // east-west centre line. The closing true places the false origin at the projection centre,
      // as for method 9815 of the EPSG table.
      set_oblique_mercator(600000, 200000, 46.95240555555556, 7.439583333333333, 90, 90, 1.0, {}, source,
                           "CH1903 / LV03", true);
      store_projected_code(code, source);
      set_horizontal_meter(source);
      write(description, "%s", geographic_name_);
      return true;
    case 23700:
      set_geographic_by_code(4237);
      set_oblique_mercator(650000, 200000, 47.14439372222222, 19.04857177777778, 90, 90, 0.99993, {}, source,
                           "HD72 / EOV", true);
      store_projected_code(code, source);
      set_horizontal_meter(source);
      write(description, "%s", geographic_name_);
      return true;
    default:
      break;
  }
  // Reached only by codes outside the ranges and the cases above. The table path has no
  // description to fill, so the text is taken from the stored projection name afterwards.
  if (!set_projected_from_table(code, source)) return false;
  write(description, "%s", projection_name(source));
  return true;
}

bool CoordinateProjector::set_projected_from_table(int code, bool source) {
  EpsgTable table = open_epsg_table(module_name_, true, false);
  if (!table) return false;
  EpsgTableLine line;
  int value = 0;
  bool found = false;
  while (line.read(table.get())) {
    if (line.integer(1, value) && value == code) {
      found = true;
      break;
    }
  }
  if (!found) {
    warn("projected coordinate system %d is not in the EPSG table", code);
    return false;
  }
  int integers[5];
  for (int i = 0; i < 5; ++i) {
    // The five integers must all be readable, although only the unit, the geographic system and
    // the method are used below.
    if (!line.integer(PCS_FIRST_INTEGER + i, integers[i])) {
      warn("cannot read the EPSG table line '%s'", line.text().c_str());
      return false;
    }
  }
  const int unit_code = integers[0];
  const int geographic_code = integers[1];
  const int method = integers[3];
  if (!set_horizontal_units_by_code(unit_code, source)) {
    warn("unit %d of projected coordinate system %d is not supported", unit_code, code);
    return false;
  }
  if (!set_geographic_by_code(geographic_code)) {
    warn("geographic system %d of projected coordinate system %d is not supported", geographic_code, code);
    return false;
  }

  using enum Param;
  MethodLayout layout{};
  // Methods with the same parameter list share a layout; the second switch tells them apart. A
  // method needs an entry in both, since the default there is taken to be oblique Mercator.
  switch (method) {
    case 9807:
    case 9801:
    case 9809:
      layout = {5, {angle, angle, scale, length, length}};
      break;
    case 9802:
    case 9822:
      layout = {6, {angle, angle, angle, angle, length, length}};
      break;
    case 9812:
    case 9815:
      layout = {7, {length, length, angle, angle, angle, angle, scale}};
      break;
    default:
      warn("projection method %d of projected coordinate system %d is not supported", method, code);
      return false;
  }
  double v[7];
  for (int i = 0; i < layout.count; ++i) {
    const int field = PCS_FIRST_VALUE + PCS_FIELDS_PER_VALUE * i;
    int unit = 0;
    // A scale is a plain ratio, so its unit field may be empty. For angles and lengths the unit
    // has to be readable.
    const bool needs_unit = layout.params[i] != scale;
    if (!line.real(field, v[i]) || (needs_unit && !line.integer(field + 1, unit))) {
      warn("cannot read the parameters of the EPSG table line '%s'", line.text().c_str());
      return false;
    }
    // A parameter in a unit not known here would silently become 0 (or a
    // scale be misread), and every point of the system would land wrong.
    int scale_unit = 9201;
    // The test comes before the conversion because angle_to_degrees and length_to_metres answer 0
    // for a unit they don't know. A scale passes with unit 9201 or with no readable unit.
    const bool known_unit = layout.params[i] == angle    ? (unit == 9102 || unit == 9105 || unit == 9110)
                            : layout.params[i] == length ? (unit == 9001 || unit == 9002 || unit == 9003)
                                                         : (!line.integer(field + 1, scale_unit) || scale_unit == 9201);
    if (!known_unit) {
      warn("projected coordinate system %d cannot be converted: a parameter is given in unit %d", code,
           layout.params[i] == scale ? scale_unit : unit);
      return false;
    }
    if (layout.params[i] == angle) v[i] = angle_to_degrees(v[i], unit);
    if (layout.params[i] == length) v[i] = length_to_metres(v[i], unit);
  }

  const std::string name = line.field(2);
  switch (method) {
    case 9807:
      set_transverse_mercator(v[3], v[4], v[0], v[1], v[2], {}, source, name.c_str());
      break;
    case 9801:
      // The form with one standard parallel is expressed through the form with two: the latitude
      // of origin v[0] serves as both parallels, and the scale v[2] is passed as the extra last
      // argument.
      set_lambert_conformal_conic(v[3], v[4], v[0], v[1], v[0], v[0], {}, source, name.c_str(), v[2]);
      break;
    case 9809:
      set_oblique_stereographic(v[3], v[4], v[0], v[1], v[2], {}, source, name.c_str());
      break;
    case 9802:
      // Here the order is latitude, longitude, two parallels, then easting and northing, so the
      // offsets are v[4] and v[5] and not v[3] and v[4] as in the five-parameter methods.
      set_lambert_conformal_conic(v[4], v[5], v[0], v[1], v[2], v[3], {}, source, name.c_str());
      break;
    case 9822:
      set_albers_equal_area(v[4], v[5], v[0], v[1], v[2], v[3], {}, source, name.c_str());
      break;
    default:  // 9812 counts from the natural origin, 9815 from the projection centre
      set_oblique_mercator(v[0], v[1], v[2], v[3], v[4], v[5], v[6], {}, source, name.c_str(), method == 9815);
      break;
  }
  store_projected_code(code, source);
  return true;
}

// ----- vertical systems and units

bool CoordinateProjector::set_vertical_by_code(int code, Text description) {
  for (const VerticalRow& row : VERTICAL_SYSTEMS) {
    if (row.code == code) {
      vertical_code_ = static_cast<int16_t>(code);
      write(description, "%s", row.description);
      return true;
    }
  }
  // Must follow the built-in list: 5030 lies in this range too but has a description of its own.
  if (code >= 5000 && code <= 5099) {
    vertical_code_ = static_cast<int16_t>(code);
    write(description, "ellipsoidal heights");
    return true;
  }
  EpsgTable table = open_epsg_table(module_name_, false, true);
  if (!table) return false;
  EpsgTableLine line;
  int value = 0;
  while (line.read(table.get())) {
    if (!line.integer(1, value) || value != code) continue;
    write(description, "%s", line.field(2).c_str());
    int unit_code = 0;
    int unused = 0;
    // Field 6 has to hold an integer for the line to be accepted, though its value is not used.
    if (!line.integer(5, unit_code) || !line.integer(6, unused)) {
      warn("cannot read the EPSG table line '%s'", line.text().c_str());
      return false;
    }
    if (!set_vertical_units_by_code(unit_code)) {
      warn("unit %d of vertical system %d is not supported", unit_code, code);
      return false;
    }
    // Recorded only after the units were accepted, so a system in an unsupported unit does not
    // become the current vertical code.
    vertical_code_ = static_cast<int16_t>(code);
    return true;
  }
  warn("vertical system %d is not in the EPSG table", code);
  warn("vertical system %d is not supported", code);
  return false;
}

// An unknown unit gives false and leaves the current units in place. The table lookup gives up on
// that, while the key loop goes on with the next key.
bool CoordinateProjector::set_horizontal_units_by_code(int unit_code, bool source) {
  switch (unit_code) {
    case 9001:
      set_horizontal_meter(source);
      return true;
    case 9002:
      set_horizontal_feet(source);
      return true;
    case 9003:
      set_horizontal_survey_feet(source);
      return true;
    default:
      warn("horizontal unit %d is not supported", unit_code);
      return false;
  }
}

bool CoordinateProjector::set_vertical_units_by_code(int unit_code) {
  switch (unit_code) {
    case 9001:
      set_vertical_meter(true);
      return true;
    case 9002:
      set_vertical_feet(true);
      return true;
    case 9003:
      set_vertical_survey_feet(true);
      return true;
    default:
      warn("vertical unit %d is not supported", unit_code);
      return false;
  }
}

// ----- GeoTIFF keys

bool CoordinateProjector::set_model_type(int value, Text description) {
  switch (value) {
    case 0:
      return set_undefined_model(description, true);
    case 2:
      return set_geographic(description, true);
    case 3:
      return set_geocentric(description, true);
    // This includes 1, the GeoTIFF value for a projected model. It gives false because the
    // projected system key or the transformation keys have yet to supply the system.
    default:
      return false;
  }
}

bool CoordinateProjector::set_from_geo_keys(int key_count, std::span<const GeoKey> keys,
                                            const char* ascii_params, std::span<const double> double_params,
                                            Text description, bool source) {
  if (key_count > static_cast<int>(keys.size())) {
    warn("the GeoTIFF key directory lists %d keys but holds %zu", key_count, keys.size());
    key_count = static_cast<int>(keys.size());
  }
  key_count_ = key_count;
  // The directory is copied, and the max turns a negative count into an empty list.
  keys_.assign(keys.begin(), keys.begin() + std::max(key_count, 0));
  ascii_params_ = ascii_params;
  // Only the address is kept, so the caller's array has to live for as long as this member is
  // used.
  double_params_ = double_params.data();
  if (key_count < 1) return false;

  // Holds the answer of the latest model type or projected system key. It is returned unless a
  // projection is built from parameters at the end.
  bool result = false;
  int kind = 0;
  int ellipsoid_id = -1;
  int ellipsoid_code = 0;
  int geographic_code = -1;
  int parameter_index[LAST_PARAMETER_KEY - FIRST_PARAMETER_KEY + 1];
  // -1 marks a key that did not occur, because 0 is a valid position among the double parameters.
  for (int& index : parameter_index) index = -1;

  for (const GeoKey& key : keys_) {
    const int value = key.value_offset;
    switch (key.key_id) {
      case GT_MODEL_TYPE:
        result = set_model_type(value, description);
        break;
      case GEOGRAPHIC_TYPE:
      case GEOG_GEODETIC_DATUM: {
        const GeographicHint hint =
            key.key_id == GEOGRAPHIC_TYPE ? geographic_type_hint(value) : datum_hint(value);
        if (!hint.known)
          warn("%s %d is not supported", key.key_id == GEOGRAPHIC_TYPE ? "geographic type" : "geodetic datum",
               value);
        // An empty hint must not wipe out an ellipsoid that an earlier key supplied. The code is
        // kept with the id, since the id alone can't tell the members of a family apart.
        if (hint.ellipsoid_id != -1) {
          ellipsoid_id = hint.ellipsoid_id;
          ellipsoid_code = hint.ellipsoid_code;
        }
        if (hint.geographic_code != -1) geographic_code = hint.geographic_code;
        break;
      }
      case GEOG_LINEAR_UNITS:
        if (value == 9001)
          set_horizontal_meter(true);
        else if (value == 9002)
          set_horizontal_feet(true);
        else if (value == 9003)
          set_horizontal_survey_feet(true);
        else
          warn("geographic linear unit %d is not supported", value);
        break;
      case GEOG_ELLIPSOID:
        ellipsoid_id = ellipsoid_id_from_code(value);
        ellipsoid_code = value;
        break;
      case PROJECTED_CS_TYPE:
        result = set_projected_by_key(value, description, source);
        break;
      case PROJ_COORD_TRANS:
        if (value == CT_TRANSVERSE_MERCATOR || value == CT_OBLIQUE_MERCATOR ||
            value == CT_LAMBERT_CONFORMAL_CONIC || value == CT_ALBERS_EQUAL_AREA ||
            value == CT_OBLIQUE_STEREOGRAPHIC) {
          kind = value;
        } else {
          // Drops a kind chosen by an earlier key, so an unsupported transformation is not
          // replaced by a projection that was not asked for.
          kind = 0;
          if (const char* name = unsupported_transformation(value))
            warn("the %s projection is not supported", name);
          else
            warn("coordinate transformation %d is not supported", value);
        }
        break;
      case PROJ_LINEAR_UNITS:
        set_horizontal_units_by_code(value, true);
        break;
      case STD_PARALLEL_1:
      case STD_PARALLEL_2:
      case NAT_ORIGIN_LONG:
      case NAT_ORIGIN_LAT:
      case FALSE_EASTING:
      case FALSE_NORTHING:
      case FALSE_ORIGIN_LONG:
      case FALSE_ORIGIN_LAT:
      case FALSE_ORIGIN_EASTING:
      case FALSE_ORIGIN_NORTHING:
      case CENTER_LONG:
      case CENTER_LAT:
      case SCALE_AT_NAT_ORIGIN:
      case SCALE_AT_CENTER:
      case AZIMUTH_ANGLE:
      case RECTIFIED_GRID_ANGLE:
        // For these keys the value is a position in the double array, not the number itself. The
        // bound is checked here once, which is why param can index without checking again.
        if (value < static_cast<int>(double_params.size()))
          parameter_index[key.key_id - FIRST_PARAMETER_KEY] = value;
        else
          warn("GeoTIFF key %d refers to double parameter %d of %zu", key.key_id, value,
               double_params.size());
        break;
      case VERTICAL_CS_TYPE:
        set_vertical_by_code(value);
        break;
      case VERTICAL_UNITS:
        set_vertical_units_by_code(value);
        break;
      default:
        break;
    }
  }

  // Applied after the loop, so the order of the keys doesn't matter and a geographic key outranks
  // the system implied by a projected code. It must come before the projection is built. An
  // ellipsoid counts only without a geographic code: 7011 selects row 6 and then gets its own axis
  // and flattening.
  if (geographic_code != -1)
    set_geographic_by_code(geographic_code);
  else if (ellipsoid_id != -1)
    if (set_ellipsoid_by_id(ellipsoid_id))
      if (const ExactEllipsoid* exact = family_member(ellipsoid_code))
        set_exact_ellipsoid(exact->a, exact->inverse_flattening);

  // An optional keeps a stored 0, such as a false northing of 0, apart from an absent key.
  auto param = [&](int key) -> std::optional<double> {
    const int index = parameter_index[key - FIRST_PARAMETER_KEY];
    if (index < 0) return std::nullopt;
    return double_params[static_cast<std::size_t>(index)];
  };
  auto first_of = [&](std::initializer_list<int> keys_in_order) -> std::optional<double> {
    for (int key : keys_in_order)
      if (auto value = param(key)) return value;
    return std::nullopt;
  };
  // False easting and northing are in the source's units.
  const double f = source_horizontal_factor_;
  // A zero longitude of the false origin gives way to the natural origin's.
  auto conic_longitude = [&](std::optional<double> longitude) {
    // Example: a centre longitude of 0 next to a natural origin longitude of -96 gives -96.
    // Without a natural origin key the 0 stands.
    if (longitude && *longitude == 0.0 && param(NAT_ORIGIN_LONG)) return param(NAT_ORIGIN_LONG);
    return longitude;
  };

  // Stays null unless the chosen kind finds its full set of parameters. A missing one is not
  // replaced by a default, apart from the grid angle of the oblique Mercator.
  const char* built = nullptr;
  switch (kind) {
    case CT_TRANSVERSE_MERCATOR: {
      auto fe = param(FALSE_EASTING), fn = param(FALSE_NORTHING), lat = param(NAT_ORIGIN_LAT),
           lon = param(CENTER_LONG), k = param(SCALE_AT_NAT_ORIGIN);
      if (fe && fn && lat && lon && k) {
        set_transverse_mercator(*fe * f, *fn * f, *lat, *lon, *k, {}, source);
        built = "transverse Mercator";
      }
      break;
    }
    case CT_LAMBERT_CONFORMAL_CONIC: {
      // Files store the conic origin under different keys, so the natural origin or false easting
      // keys are tried first and the false origin keys fill in.
      auto fe = first_of({FALSE_EASTING, FALSE_ORIGIN_EASTING}),
           fn = first_of({FALSE_NORTHING, FALSE_ORIGIN_NORTHING}),
           lat = first_of({NAT_ORIGIN_LAT, FALSE_ORIGIN_LAT}),
           lon = conic_longitude(first_of({CENTER_LONG, NAT_ORIGIN_LONG, FALSE_ORIGIN_LONG})),
           sp1 = param(STD_PARALLEL_1), sp2 = param(STD_PARALLEL_2);
      if (fe && fn && lat && lon && sp1 && sp2) {
        set_lambert_conformal_conic(*fe * f, *fn * f, *lat, *lon, *sp1, *sp2, {}, source);
        built = "Lambert conformal conic";
      }
      break;
    }
    case CT_ALBERS_EQUAL_AREA: {
      auto fe = param(FALSE_EASTING), fn = param(FALSE_NORTHING), lat = param(NAT_ORIGIN_LAT),
           lon = conic_longitude(first_of({CENTER_LONG, NAT_ORIGIN_LONG})), sp1 = param(STD_PARALLEL_1),
           sp2 = param(STD_PARALLEL_2);
      if (fe && fn && lat && lon && sp1 && sp2) {
        set_albers_equal_area(*fe * f, *fn * f, *lat, *lon, *sp1, *sp2, {}, source);
        built = "Albers equal area";
      }
      break;
    }
    case CT_OBLIQUE_STEREOGRAPHIC: {
      auto fe = param(FALSE_EASTING), fn = param(FALSE_NORTHING), lat = param(NAT_ORIGIN_LAT),
           lon = first_of({CENTER_LONG, NAT_ORIGIN_LONG}), k = param(SCALE_AT_NAT_ORIGIN);
      if (fe && fn && lat && lon && k) {
        set_oblique_stereographic(*fe * f, *fn * f, *lat, *lon, *k, {}, source);
        built = "oblique stereographic";
      }
      break;
    }
    case CT_OBLIQUE_MERCATOR: {
      auto fe = param(FALSE_EASTING), fn = param(FALSE_NORTHING), lat = param(CENTER_LAT),
           lon = param(CENTER_LONG), azimuth = param(AZIMUTH_ANGLE), k = param(SCALE_AT_CENTER);
      if (fe && fn && lat && lon && azimuth && k) {
        // Without a grid angle key the azimuth serves as the grid angle too.
        const double grid = param(RECTIFIED_GRID_ANGLE).value_or(*azimuth);
        set_oblique_mercator(*fe * f, *fn * f, *lat, *lon, *azimuth, grid, *k, {}, source);
        built = "Hotine oblique Mercator";
      }
      break;
    }
    default:
      break;
  }
  // With nothing built, the outcome of the key loop stands, so a plain projected code still
  // reports success.
  if (!built) return result;
  write(description, "%s", built);
  return true;
}
