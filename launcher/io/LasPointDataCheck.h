// What the header of a LAS file says about its points, held against what its
// point data holds: the record length against the point format and the
// extra-bytes record, the point counts against the data's size or the
// compressed chunks. Every reader of LAS points asks here once, at open, and
// reads what the answer says: never more points than the header counts nor
// more than the data holds, with the length the records have, a warning
// where the header and the data disagree, or nothing with the reason when
// the records cannot be told apart.
//
// The header's fields are numbers anyone can write: every sum and product of
// them is taken here, saturating (a sum or a product beyond 64 bits is
// UINT64_MAX, more than any data holds), and a division only by a length or
// a count proven above 0.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// a + b and a × b, UINT64_MAX where they would not fit.
inline uint64_t las_saturating_add(uint64_t a, uint64_t b) {
  uint64_t r;
  return __builtin_add_overflow(a, b, &r) ? UINT64_MAX : r;
}
inline uint64_t las_saturating_mul(uint64_t a, uint64_t b) {
  uint64_t r;
  return __builtin_mul_overflow(a, b, &r) ? UINT64_MAX : r;
}

// What is known at open. Counts and lengths as the header gives them.
struct LasPointDataFacts {
  uint8_t point_format = 0;    // 0 to 10, or another one a compression description lays out
  bool described = false;      // a compression description lays the records out (its length is record_length)
  uint16_t record_length = 0;  // the header's
  bool extra_record = false;   // an extra-bytes record describes the bytes after the format's fields
  uint32_t extra_bytes = 0;    // the bytes it describes per record
  uint32_t count32 = 0;        // the legacy point count
  uint64_t count64 = 0;        // the LAS 1.4 point count (0 before 1.4)
  bool las14 = false;
  uint64_t by_return_sum = 0;  // the points the header counts by return, summed with las_saturating_add
  bool compressed = false;
  // Uncompressed: the bytes from where the header says the records begin to
  // the end of the point data; compressed: the same, used only to tell
  // whether points follow. -1 when the input cannot tell (a stream).
  int64_t data_size = -1;
  // Compressed: the records the chunks hold, at least and at most (equal when
  // the chunk table or the last chunk tells exactly); -1 when unknown.
  int64_t held_least = -1;
  int64_t held_most = -1;
  // Compressed in chunks: how the chunk table accounts for the data (as
  // PointRecordDecoder::ChunkTable tells it). Proven: the counts above are
  // the chunks'. Missing (the data ends before it): the points of the
  // chunks whose end the next chunk's start proves, at most `held_most`
  // (unknown until they are read where the chunks do not tell their size).
  // Unproven: the chunks cannot be told from other bytes.
  enum class Table { none, proven, missing, unproven };
  Table table = Table::none;
  std::string table_text;       // what was found instead of the table
  uint32_t chunk_size = 0;      // the compression record's
  bool chunk_size_fits = true;  // the first of several chunks holds the chunk size
  // Compressed: whether the first record of the first and of the last chunk
  // (a point-wise stream's first record), stored as it is, lies within the
  // header's bounds; true when it gives none or the input cannot seek.
  bool first_points_in_bounds = true;
  // Compressed point by point: the bytes of point data after the records the
  // count takes (0 when they end where it ends or the count is more).
  int64_t bytes_after = 0;
  // Uncompressed: where the header and its variable-length records end, in
  // bytes after where the header says the records begin (negative: before);
  // unknown when they were not read.
  bool records_end_known = false;
  int64_t records_end = 0;
  // Uncompressed: whether a record beginning this many bytes after where the
  // header says the records begin lies within the header's bounds (true when
  // the header gives none). Asked only where the header and the data
  // disagree; none given: every record does.
  std::function<bool(int64_t)> record_in_bounds;
};

struct LasPointDataPlan {
  bool readable = true;
  std::string error;                  // why not, when not readable
  uint16_t record_length = 0;         // the length to read records with
  int64_t start_shift = 0;            // the records begin this many bytes after where the header says
  uint64_t count = 0;                 // the points to read
  std::vector<std::string> warnings;  // where the header and the data disagree, and what is read
  const char* rule = "";              // the name of the rule that decided
};

LasPointDataPlan check_las_point_data(const LasPointDataFacts& facts);
