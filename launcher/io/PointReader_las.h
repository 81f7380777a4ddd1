// Reader of LAS 1.0 to 1.4 files and streams (point formats 0 to 10) and of
// their compressed form: header, variable-length records, user data,
// extended records, then the points one by one.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "Messages.h"
#include "PointReader.h"
#include "StoredBounds.h"

class ByteInput;
class PointRecordDecoder;

class PointReader_las : public PointReader {
 public:
  PointReader_las();
  ~PointReader_las() override;

  // Opens a file by name (UTF-8) with a read buffer of io_buffer_size bytes.
  bool open_file(const char* name, uint32_t io_buffer_size = 262144, uint32_t header_only = 0,
                 uint32_t decompress_mask = 0xFFFFFFFF);
  // Opens on an already open C stream, typically standard input.
  bool open_stdio(FILE* file, uint32_t header_only = 0, uint32_t decompress_mask = 0xFFFFFFFF);
  // Reads the header and records from the stream (owned by the reader when
  // delete_stream is set) and prepares the first point. header_only stops
  // after the fixed header.
  virtual bool open(ByteInput* stream, uint32_t header_only = 0, uint32_t decompress_mask = 0xFFFFFFFF);

  int format_code() const override;
  ByteInput* input_stream() override { return stream; }
  bool seek(int64_t target) override;
  void close(bool close_stream = true) override;
  bool read_next_point() override { return read_next_point_into(point); }
  bool ends_early(int64_t& present) override;
  // The next point without area, filter or transform into `to`, a point of
  // the same items as this reader's own (a reader that gathers the points of
  // others decodes them straight into its point). This reader's point stays.
  bool read_next_point_into(PointRecord& to) { return take_block_point(to) || read_point_from_file(to); }
  // The next point if it is the next record of the block read and its layout
  // has fixed moves (most points of uncompressed files): a few moves in
  // place. False, with nothing read, otherwise.
  bool take_block_point(PointRecord& to) {
    if (raw_next_ >= raw_count_ || !to.take_record(raw_ + size_t(raw_next_) * point.point_size)) return false;
    raw_next_++;
    to.fill_extended_from_legacy();
    p_count++;
    return bounds_.holds(to) || outside_bounds(to);
  }
  // Points are moved from the file as they are, not decoded.
  bool reads_raw() const { return raw_ != nullptr; }

  FILE* file = nullptr;
  std::string file_name;
  ByteInput* stream = nullptr;
  int32_t delete_stream = 1;
  PointRecordDecoder* decoder = nullptr;  // compressed points only
  int32_t end_checked = 0;

 private:
  bool open_stream(uint32_t header_only, uint32_t decompress_mask);
  void read_fixed_header();
  bool read_vlrs(bool& records_cut_off);
  bool read_evlrs();
  bool read_compression_payload(uint64_t length);
  bool read_tiling_payload(const char* user_id, uint16_t record_id, uint64_t length);
  bool read_counts_bounds_payload(const char* user_id, uint16_t record_id, uint64_t length);
  void interpret_projection(uint16_t record_id, uint8_t* data, uint64_t length, bool in_vlr);
  void interpret_spec(uint16_t record_id, uint8_t* data, uint64_t length, bool in_vlr);
  void set_attributes(const uint8_t* data, uint64_t length, bool in_vlr);
  void set_wave_packet_descriptor(uint16_t record_id, uint8_t* data, uint64_t length, bool in_vlr);
  // A point read that lies outside the header's bounds: a warning the first
  // time when it lies within their extent beyond them, else the end of the
  // read (false), as neither the file's writer nor its reader can have
  // meant it.
  bool outside_bounds(const PointRecord& p);
  // The one check of the header against its point data (record length,
  // counts, extra bytes, chunks; LasPointDataCheck), then the point and its
  // decoder set up as it says. False, with the reason, when the records
  // cannot be told apart or the count cannot be.
  bool check_points_against_data(uint32_t decompress_mask);
  // Whether the record as it is stored at offset `at` (an uncompressed
  // record, a chunk's first record) lies within the header's bounds; true
  // when they are not set. The stream's position is kept.
  bool record_in_bounds(int64_t at);
  // The bytes from here to the end of the point data (the waveform data or
  // the extended records when they follow, also when they begin right here,
  // else the end of the input); -1 when the input cannot tell.
  int64_t point_data_size();
  // Every message of the reader passes the naming sink, which puts the
  // file's name (none for a stream) in front of it.
  void name_messages(const std::string& name);
  bool prepare_point(uint32_t decompress_mask);
  // read_next_point_into for a decoded point, a new block or a layout moved
  // item by item.
  bool read_point_from_file(PointRecord& to);
  void read_embedded_index();
  uint8_t* read_block(uint64_t length);
  template <class T>
  void get(T& value, const char* field);

  const char* field_ = "";  // what the open is reading, for the message on a short read
  int64_t field_index_ = -1;
  // Uncompressed points are read in blocks of records into raw_ and moved
  // from there into the point's items.
  uint8_t* raw_ = nullptr;
  uint32_t raw_capacity_ = 0;  // records
  uint32_t raw_count_ = 0;     // records in the block
  uint32_t raw_next_ = 0;      // next record of the block
  bool raw_ended_ = false;     // the data ended inside the last block
  int64_t point_start_ = 0;
  // Where the header and its variable-length records end as their lengths
  // declare them (where the records read end when the bytes left hold no
  // further one); -1 before they are read.
  int64_t records_end_ = -1;
  StoredBounds bounds_;          // the header's bounds to a scale unit, which every point read is held to
  StoredBounds bounds_extent_;   // widened by their extent
  bool warned_outside_ = false;  // a point outside the bounds was warned about
  FileNamingSink naming_;
  MessageSink* naming_target_ = nullptr;
};
