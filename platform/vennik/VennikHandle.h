// One handle of the compression library: a reader or a writer of one LAS or
// LAZ file at a time, its header and point records, the settings made
// before opening and the texts of its last failure. Handles share nothing,
// so many of them may work on many threads at once.
//
// Every operation returns false after setting the error text; the texts are
// emptied at the start of each operation (the getters of texts and record
// pointers excepted).
//
// The point record is the handle's reader's point itself (its first 77
// bytes have the record's layout, the reader keeps room for the rest), so
// that a read costs no copy; the reader object lives as long as the handle
// and is opened again for each file. While writing, the same record holds
// the point to write.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "LasFileHeader.h"
#include "Messages.h"
#include "PointReader_las.h"
#include "PointRecord.h"
#include "vennik_api.h"

class PointWriter_las;
namespace posixplat {
class OutputFile;
}

class VennikHandle {
 public:
  VennikHandle();
  ~VennikHandle();
  VennikHandle(const VennikHandle&) = delete;
  VennikHandle& operator=(const VennikHandle&) = delete;

  const std::string& error() const { return sink_.error; }
  const std::string& warning() const { return sink_.warning; }
  Tvennik_header* header_record() { return &header_; }
  Tvennik_point* point_record() { return reinterpret_cast<Tvennik_point*>(reader_->point.core()); }
  // Starts an operation: empties the texts (they are mostly empty already).
  void begin() {
    if (!sink_.error.empty()) sink_.error.clear();
    if (!sink_.warning.empty()) sink_.warning.clear();
  }
  // Sets the error text (printf style) and returns false.
  bool fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // The text "<entry point>: not supported" (the full name, as every text starts).
  bool not_supported(const char* entry_point);

  bool clean();
  bool point_count(int64_t& count);

  // Writing.
  bool set_header(const Tvennik_header& header);
  bool set_point_type_and_size(uint8_t point_type, uint16_t point_size);
  bool check_for_integer_overflow();
  bool auto_offset();
  bool set_point(const Tvennik_point& point);
  bool set_coordinates(const double coordinates[3]);
  bool get_coordinates(double coordinates[3]);
  bool set_geokeys(uint32_t number, const vennik_geokey* geokeys);
  bool set_geodouble_params(uint32_t number, const double* params);
  bool set_geoascii_params(uint32_t number, const char* params);
  bool add_attribute(uint32_t type, const char* name, const char* description, double scale, double offset);
  bool add_vlr(const char* user_id, uint16_t record_id, uint16_t length, const char* description,
               const uint8_t* data);
  bool remove_vlr(const char* user_id, uint16_t record_id);
  bool create_spatial_index(int32_t create, int32_t append);
  bool preserve_generating_software(int32_t preserve);
  bool request_native_extension(int32_t request);
  bool request_compatibility_mode(int32_t request);
  bool set_chunk_size(uint32_t chunk_size);
  bool open_writer(const char* file_name, int32_t compress);
  bool write_point();
  bool update_inventory();
  bool close_writer();

  // Reading.
  bool exploit_spatial_index(int32_t exploit);
  bool decompress_selective(uint32_t mask);
  bool open_reader(const char* file_name, int32_t& is_compressed);
  bool has_spatial_index(int32_t& is_indexed, int32_t& is_appended);
  bool inside_rectangle(double min_x, double min_y, double max_x, double max_y, int32_t& is_empty);
  bool seek_point(int64_t index);
  // The hot path: the reader's next point, which is the point record.
  bool read_point() {
    if (reading_ && reader_->read_point()) return true;
    return read_point_failed("vennik_read_point");
  }
  bool read_inside_point(int32_t& is_done);
  bool close_reader();

 private:
  // The reader's messages: errors and warnings of the running operation,
  // joined when there are several.
  struct TextSink : MessageSink {
    std::string error, warning;
    void message(MessageKind kind, const char* text) override;
  };
  struct Attribute {
    LasAttributeDescriptor descriptor;
    uint32_t size;
  };

  bool read_point_failed(const char* entry_point);
  // fail() for the file being read: the text passes the reader's messages,
  // which name the file.
  bool fail_reading(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Formats the text and hands it to the sink as an error; false.
  static bool fail_to(MessageSink& sink, const char* format, va_list args);
  bool need_writer(const char* entry_point);
  bool writer_not_open(const char* entry_point);
  void discard_writer();
  // The record's count and address of the extra bytes.
  void set_record_extra_bytes(int32_t count, uint8_t* bytes);
  // The point record's bytes into the writer's point.
  void take_record_point();
  void stop_reading();
  bool store_vlr(const char* entry_point, const char* user_id, uint16_t record_id, const void* data,
                 size_t length, const char* description);

  TextSink sink_;
  // The writer's messages name the file it writes.
  FileNamingSink writer_sink_;
  Tvennik_header header_{};

  // Reading.
  std::unique_ptr<PointReader_las> reader_ = std::make_unique<PointReader_las>();
  bool reading_ = false;
  bool exploit_index_ = false;
  bool index_found_ = false;
  bool index_appended_ = false;
  uint32_t decompress_mask_ = 0xFFFFFFFF;

  // Writing: the header and records set so far, then the open writer.
  LasFileHeader writer_header_;
  std::vector<Attribute> attributes_;
  bool header_set_ = false;
  bool preserve_software_ = false;
  int32_t chunk_size_ = -1;
  std::unique_ptr<PointWriter_las> writer_;
  std::unique_ptr<PointRecord> writer_point_;
  std::unique_ptr<posixplat::OutputFile> writer_output_;
  std::string writer_target_;
  bool inventory_used_ = false;
};
