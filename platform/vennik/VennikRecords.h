// The library's header record beside the point library's header: filled
// from a file that was read, and turned into the header of a file to write.
#pragma once

#include <cstdint>

#include "LasFileHeader.h"
#include "vennik_api.h"

class MessageSink;

// Header fields that the reader adjusts after reading them (it hides the
// records that it keeps in the header's own fields), as the file stores them.
struct StoredHeaderFields {
  uint32_t offset_to_point_data = 0;
  uint32_t number_of_variable_length_records = 0;
  uint32_t number_of_extended_variable_length_records = 0;
};

// Reads those fields from the start of the file; false when the file
// cannot be read that far (opened as the reader opens it, messages to sink).
bool read_stored_header_fields(const char* file_name, StoredHeaderFields& stored, MessageSink* sink);

// The record of a header that was read, field by field; fields without a
// source are 0, the pointers null.
void fill_header_record(Tvennik_header& record, const LasFileHeader& header,
                        const StoredHeaderFields& stored);

// The fields of the record that describe the file to write: identification,
// version, point format and length, counts, scale, offset and bounds.
// Sizes, offsets and records are left for the writer to set.
void header_from_record(LasFileHeader& header, const Tvennik_header& record);
