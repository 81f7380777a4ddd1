#pragma once
// One test of the point filter. A criterion is made by one command-line option
// and tests one or a few fields of a point.
#include <cstddef>
#include <cstdint>

class PointRecord;

class FilterCriterion {
 public:
  virtual ~FilterCriterion() = default;

  // Fixed text naming the kind of criterion; the same for every instance of a kind.
  virtual const char* name() const = 0;
  // Writes the option text that makes this criterion again (at most size - 1
  // characters and a terminating zero); returns the number of characters written.
  virtual int write_option_text(char* buffer, std::size_t size) const = 0;
  // The point fields the test reads, as bits of the selective-decompression mask.
  virtual std::uint32_t needed_fields() const = 0;
  // True when the point is rejected.
  virtual bool filter(const PointRecord& point) = 0;
  // Forgets what the criterion learned from earlier points.
  virtual void reset() {}
};
