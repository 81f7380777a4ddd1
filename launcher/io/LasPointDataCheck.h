// What the header of a LAS file says about its points, held against what its
// point data holds: the record length against the point format and the
// extra-bytes record, the point counts against the data's size or the
// compressed chunks. Every reader of LAS points asks here once, at open, and
// reads what the answer says: the records of the length and the number of
// points the header and the data agree on, with a warning where they had to
// be taken from the data, or nothing with the reason when they cannot be told.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What is known at open. Counts and lengths as the header gives them.
struct LasPointDataFacts {
  uint8_t point_format = 0;     // 0 to 10
  uint16_t record_length = 0;   // the header's
  bool extra_record = false;    // an extra-bytes record describes the bytes after the format's fields
  uint32_t extra_bytes = 0;     // the bytes it describes per record
  uint32_t count32 = 0;         // the legacy point count
  uint64_t count64 = 0;         // the LAS 1.4 point count (0 before 1.4)
  bool las14 = false;
  uint64_t by_return_sum = 0;   // the points the header counts by return, all returns together
  bool compressed = false;
  // Uncompressed: the bytes from the first record to the end of the point
  // data; compressed: the same, used only to tell whether points follow.
  // -1 when the input cannot tell (a stream).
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
  std::string table_text;        // what was found instead of the table
  uint32_t chunk_size = 0;       // the compression record's
  bool chunk_size_fits = true;   // the first of several chunks holds the chunk size
  // Compressed: whether the first record of the first and of the last chunk
  // (a point-wise stream's first record), stored as it is, lies within the
  // header's bounds; true when it gives none or the input cannot seek.
  bool first_points_in_bounds = true;
  // Compressed point by point: the bytes of point data after the records the
  // count takes (0 when they end where it ends or the count is more).
  int64_t bytes_after = 0;
  // Uncompressed, where the records of the header's count and length do
  // not fill the point data or are more than its counts by return: whether the first and the last of them lie
  // within the header's bounds (true when it gives none); the bytes they
  // would begin after where the header says to fill it exactly (negative:
  // before; 0: not looked at), whether they then begin where the header and
  // its variable-length records end, and whether their first and last
  // record lie within the bounds there. Only there are they read.
  int64_t shift = 0;
  bool shift_to_records_end = false;
  bool stated_in_bounds = true;
  bool shifted_in_bounds = false;
};

struct LasPointDataPlan {
  bool readable = true;
  std::string error;                  // why not, when not readable
  uint16_t record_length = 0;         // the length to read records with
  int64_t start_shift = 0;            // the records begin this many bytes after where the header says
  uint64_t count = 0;                 // the points to read
  std::vector<std::string> warnings;  // what was taken from the data instead of the header
};

LasPointDataPlan check_las_point_data(const LasPointDataFacts& facts);
