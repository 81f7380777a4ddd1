/*
 * Maintains the chain of owned operations, the optional filter and the state reported about them.
 * Entries below count_ are non-null and keep the order in which transform runs them. Appending or
 * removing an operation leaves change_mask_ alone; its bits come in through add_change_mask, and
 * clear zeroes them.
 */
#include "PointTransform.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "Messages.h"
#include "SetPointSourceOperation.h"

PointTransform::~PointTransform() {
  clear();
}

void PointTransform::clear() {
  for (std::uint32_t i = 0; i < count_; ++i) operations_[i].reset();
  operations_.reset();
  change_mask_ = 0;
  count_ = 0;
  capacity_ = 0;
  filter_.reset();
}

void PointTransform::reset() {
  for (std::uint32_t i = 0; i < count_; ++i) operations_[i]->reset();
  for (double& r : registers_) r = 0.0;
  // A filter that selects the points to transform starts afresh with every file
  // as well: its thinning and sampling criteria must not remember the last one.
  if (filter_) filter_->reset();
}

void PointTransform::set_filter(PointFilter* filter) {
  filter_.reset(filter);
  // Attaching a filter does not set the flag; that takes a call of set_filtered.
  if (!filter) filtered_ = false;
}

void PointTransform::append_operation(TransformOperation* operation) {
  if (!operation) return;  // the chain never holds an unusable entry
  if (count_ == capacity_) {
    std::uint32_t grown = capacity_ + 16;
    auto operations = std::make_unique<std::unique_ptr<TransformOperation>[]>(grown);
    for (std::uint32_t i = 0; i < count_; ++i) operations[i] = std::move(operations_[i]);
    operations_ = std::move(operations);
    capacity_ = grown;
  }
  operations_[count_++].reset(operation);
}

void PointTransform::remove_operation(const char* name) {
  for (std::uint32_t i = 0; i < count_; ++i) {
    if (std::strcmp(operations_[i]->name(), name) != 0) continue;
    // Closing the gap keeps the order of the rest: a, b, c without b becomes a, c.
    for (std::uint32_t j = i + 1; j < count_; ++j) operations_[j - 1] = std::move(operations_[j]);
    // After a shift this slot is already null; the reset does the deleting when the match was the
    // last entry.
    operations_[--count_].reset();
    return;
  }
}

void PointTransform::set_point_source(std::uint16_t value) {
  // Must precede the append: with no earlier operation of this name, the reverse order would
  // delete the new one.
  remove_operation(SetPointSourceOperation::kName);
  append_operation(new SetPointSourceOperation(value));
}

void PointTransform::report_overflows(MessageSink* sink) const {
  char text[256];
  for (std::uint32_t i = 0; i < count_; ++i) {
    const TransformOperation& op = *operations_[i];
    if (op.overflow_count == 0) continue;
    // Option text longer than 255 characters is cut in the warning.
    op.write_option_text(text, sizeof(text));
    report_warning(sink, "%" PRIu64 " values did not fit their field for '%s'", op.overflow_count, text);
  }
}

std::uint32_t PointTransform::needed_fields() const {
  // The filter looks at the point before any operation does, so its fields must be decoded as
  // well.
  std::uint32_t fields = filter_ ? filter_->needed_fields() : 0;
  for (std::uint32_t i = 0; i < count_; ++i) fields |= operations_[i]->needed_fields();
  return fields;
}
