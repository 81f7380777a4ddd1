#pragma once
// One operation of the point transform, made by one command-line option.
#include <cstddef>
#include <cstdint>

class PointRecord;

class TransformOperation {
 public:
  virtual ~TransformOperation() = default;

  // Fixed keyword of the operation (also the key of PointTransform::remove_operation).
  virtual const char* name() const = 0;
  // Writes the option text that makes this operation again (at most size - 1
  // characters and a terminating zero); returns the number of characters written.
  virtual int write_option_text(char* buffer, std::size_t size) const = 0;
  // The point fields that must be decoded for the operation, as bits of the
  // selective-decompression mask (0 when X and Y suffice).
  virtual std::uint32_t needed_fields() const { return 0; }
  // Changes the point in place.
  virtual void transform(PointRecord& point) = 0;
  // Prepares the operation for a new file.
  virtual void reset() { overflow_count = 0; }

  // Points for which the operation produced a value that did not fit its field.
  std::uint64_t overflow_count = 0;
};
