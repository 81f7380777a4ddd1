// User ids and record ids of the variable-length records that the point
// library reads and writes. The two LAS standard user ids are the
// standard's; the others are this system's own and are written and
// recognised with exactly these texts.
#pragma once

#include <cstdint>

namespace las_ids {

// LAS standard user ids and their record ids.
inline constexpr const char* projection_user_id = "LASF_Projection";
inline constexpr const char* spec_user_id = "LASF_Spec";
inline constexpr uint16_t geotiff_directory_id = 34735;
inline constexpr uint16_t geotiff_doubles_id = 34736;
inline constexpr uint16_t geotiff_ascii_id = 34737;
inline constexpr uint16_t wkt_math_transform_id = 2111;
inline constexpr uint16_t wkt_coordinate_system_id = 2112;
inline constexpr uint16_t classification_lookup_id = 0;
inline constexpr uint16_t extra_bytes_id = 4;
inline constexpr uint16_t first_wave_packet_id = 100;
inline constexpr uint16_t last_wave_packet_id = 354;

// The compression description record. A record with this id is taken as the
// description whatever its user id, so that compressed files written by
// other programs are recognised too.
inline constexpr const char* compressor_user_id = "vennik encoded";
inline constexpr uint16_t compressor_record_id = 22204;

// The tool suite's records: tiling (10), counts and bounds (20) and an
// embedded spatial index (30, among the special EVLRs only).
inline constexpr const char* tool_user_id = "brekkan";
inline constexpr const char* tool_tile_user_id = "brekkan tile";
inline constexpr uint16_t tiling_record_id = 10;
inline constexpr uint16_t counts_bounds_record_id = 20;
inline constexpr uint16_t spatial_index_record_id = 30;
// Records of the tool user id below this id are the library's own and are
// removed on reading (the writer adds them again from the header's copies).
inline constexpr uint16_t tool_private_record_limit = 2000;

// Signatures of the spatial index blocks (the index file beside a point
// file, or the same bytes in record 30): four characters each, not
// zero-terminated on file.
inline constexpr const char* index_signature = "BKIX";
inline constexpr const char* quadtree_signature = "BKQT";
inline constexpr const char* quadtree_version_signature = "BKQV";
inline constexpr const char* intervals_signature = "BKIV";

// The build number carried in the compression record's description.
inline constexpr uint32_t build_number = 231204;

}  // namespace las_ids
