// The common part of the readers that wrap another, already opened reader
// and pass its points on unchanged while writing each of them with a LAS
// writer: the pipe-on reader (PointReader_tee) and the stored reader
// (PointReader_cached). The wrapper's header is the inner reader's, taken
// over with its records; its point is the inner point laid out for it.
#pragma once

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "PointReader.h"

class PointWriter_las;

class PointCopyingReader : public PointReader {
 public:
  ~PointCopyingReader() override;

  // Takes ownership of the inner reader, takes over its header and sets up
  // the writer; false after a message.
  bool open(PointReader* inner_reader);

  int format_code() const override { return inner ? inner->format_code() : 0; }
  void set_filter(PointFilter* filter) override;
  void set_transform(PointTransform* transform) override;
  bool inside_tile(float ll_x, float ll_y, float size) override;
  bool inside_circle(double centre_x, double centre_y, double radius) override;
  bool inside_rectangle(double min_x, double min_y, double max_x, double max_y) override;
  bool seek(int64_t) override { return false; }
  void close(bool close_stream = true) override;
  bool read_next_point() override;

  PointReader* inner = nullptr;
  PointWriter_las* writer = nullptr;

 protected:
  // Creates and opens the writer for the own header; false after a message.
  virtual bool open_output() = 0;
  // Called when the inner reader has no more points.
  virtual void end_of_points() {}
  // Leaves the inner header consistent with having given its records away.
  virtual void release_inner_records() {}
};

// Every header field is copied; the records, the user data, the compression
// description and the tool records change owner. The wave packet table and
// the references into record payloads go with the records, so that the
// source header keeps nothing that the taking one frees. The attributes are
// copied.
void take_over_header(LasFileHeader& to, LasFileHeader& from);
// The point laid out for the header: the compression description's items
// where there is one, else the point format and record length.
bool prepare_point_for(PointRecord& point, LasFileHeader& header, MessageSink* sink);
// Copies the fields a point of another format also has; the extended fields
// of a legacy source are derived from its legacy ones.
void copy_point_fields(PointRecord& to, const PointRecord& from);

// Copies the points of one reader into another point, prepared once per
// pair of layouts: points of the same items move as bytes (the fixed block,
// then the items outside it), others field by field as copy_point_fields.
class PointFieldCopier {
 public:
  void prepare(const PointRecord& to, const PointRecord& from);
  void copy(PointRecord& to, const PointRecord& from) const {
    if (!same_) return copy_point_fields(to, from);
    std::memcpy(to.core(), from.core(), fixed_block);
    for (const auto& [index, size] : outside_) std::memcpy(to.item_pointers[index], from.item_pointers[index], size);
  }
  bool same_layout() const { return same_; }

 private:
  static constexpr size_t fixed_block = 48;
  bool same_ = false;
  std::vector<std::pair<uint16_t, uint16_t>> outside_;  // item index, bytes
};
