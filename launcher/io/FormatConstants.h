// Facts of the non-LAS point and raster formats that the readers check or
// apply, kept in one place.
#pragma once

#include <cstdint>

namespace format_constants {

// TerraScan binary points.
inline constexpr int32_t bin_header_size = 56;
inline constexpr int32_t bin_recognition_value = 970401;
inline constexpr char bin_recognition_string[4] = {'C', 'X', 'Y', 'Z'};
inline constexpr int32_t bin_long_record_version = 20020715;  // 20-byte records; others 16
inline constexpr double bin_time_unit = 0.0002;               // seconds per time step

// PLANS DTM: the signature fills 20 characters of the 21-byte field, the
// 21st is its terminating zero.
inline constexpr char dtm_signature[21] = "PLANS-PC BINARY .DTM";
inline constexpr float dtm_version = 3.1f;
inline constexpr int32_t dtm_header_size = 200;
inline constexpr float dtm_no_data = -9999.0f;

// Shapefiles.
inline constexpr int32_t shp_file_code = 9994;
inline constexpr int32_t shp_version = 1000;

// Raster no-data value when the file names none.
inline constexpr float raster_no_data = -9999.0f;

}  // namespace format_constants
