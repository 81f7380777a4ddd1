#pragma once
// The point transform: a chain of operations, each made by one command-line
// option, applied in order to every point a reader delivers. It may own a filter;
// then only the points that filter accepts are changed.
#include <cstdint>
#include <memory>

#include "PointFilter.h"
#include "TransformOperation.h"

class MessageSink;
class PointRecord;

class PointTransform {
 public:
  // Bits of change_mask(): the kinds of point data the operations change.
  static constexpr std::uint32_t kChangesX = 0x1;
  static constexpr std::uint32_t kChangesY = 0x2;
  static constexpr std::uint32_t kChangesZ = 0x4;
  static constexpr std::uint32_t kChangesRgb = 0x20000;
  static constexpr std::uint32_t kChangesNir = 0x2000000;
  static constexpr int kRegisterCount = 16;

  PointTransform() = default;
  ~PointTransform();
  PointTransform(const PointTransform&) = delete;
  PointTransform& operator=(const PointTransform&) = delete;

  // Turns the transform options among argv[1..argc-1] into operations and empties
  // the strings it used; unknown arguments stay. False (after a message on
  // standard error) on a bad option.
  bool parse(int argc, char* argv[]);
  // Prints the usage lines of all transform options on standard error.
  static void usage();

  // Deletes every operation and the attached filter; change mask, count and
  // capacity become 0. The filtered flag and the registers keep their values.
  void clear();
  // Resets every operation (and an attached filter) and zeroes the registers.
  void reset();
  // Applies every operation in order, unless the attached filter rejects the point.
  void transform(PointRecord& point) {
    if (filter_ && filter_->filter(point)) return;
    for (std::uint32_t i = 0; i < count_; ++i) operations_[i]->transform(point);
  }

  // Takes ownership of the filter that selects the points to transform; a previous
  // one is deleted. Null also clears the filtered flag.
  void set_filter(PointFilter* filter);
  // Replaces the first set-point-source operation by a new one at the end of the
  // chain that gives every point this point source ID.
  void set_point_source(std::uint16_t value);
  // Takes ownership; the chain grows in steps of 16 entries.
  void append_operation(TransformOperation* operation);
  // Deletes the first operation whose name equals the text.
  void remove_operation(const char* name);
  // One warning on the sink (null: standard error) per operation whose
  // overflow count is not 0.
  void report_overflows(MessageSink* sink = nullptr) const;

  std::uint32_t operation_count() const { return count_; }
  std::uint32_t capacity() const { return capacity_; }
  TransformOperation* operation(std::uint32_t index) const { return operations_[index].get(); }
  bool filtered() const { return filtered_; }
  void set_filtered(bool filtered) { filtered_ = filtered; }
  PointFilter* filter() const { return filter_.get(); }
  std::uint32_t change_mask() const { return change_mask_; }
  void add_change_mask(std::uint32_t bits) { change_mask_ |= bits; }
  double* registers() { return registers_; }
  // The OR of the needed fields of all operations and of the attached filter.
  std::uint32_t needed_fields() const;

 private:
  std::uint32_t change_mask_ = 0;
  double registers_[kRegisterCount] = {};
  std::uint32_t count_ = 0;
  std::uint32_t capacity_ = 0;
  std::unique_ptr<std::unique_ptr<TransformOperation>[]> operations_;
  bool filtered_ = false;
  std::unique_ptr<PointFilter> filter_;
};
