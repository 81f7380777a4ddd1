#pragma once
// Operations on the small bit fields of a point: the classification flags, scan
// direction and edge of flight line, the return numbering of both kinds and the
// scanner channel.
#include <cstdint>

#include "PlainOperation.h"
#include "TransformOperation.h"

// The bit fields by name.
enum class PointBits {
  kWithheld,  // legacy and extended withheld bits together
  kSynthetic,
  kKeypoint,
  kOverlap,
  kScanDirection,
  kEdgeOfFlightLine,
  kScannerChannel,
  kReturnNumber,
  kExtendedReturnNumber,
  kNumberOfReturns,
  kExtendedNumberOfReturns,
};

// Largest value a bit field holds.
std::uint32_t bits_limit(PointBits bits);

// Sets a bit field to a value (kept to the field's width).
class SetBitsOperation final : public TransformOperation {
 public:
  SetBitsOperation(PointBits bits, std::uint32_t value);
  const char* name() const override;
  int write_option_text(char* buffer, std::size_t size) const override;
  void transform(PointRecord& point) override;

 private:
  PointBits bits_;
  std::uint8_t value_;
};

// Sets a return number or number of returns to to where it is from.
class ReplaceBitsOperation final : public TransformOperation {
 public:
  ReplaceBitsOperation(PointBits bits, std::uint32_t from, std::uint32_t to);
  const char* name() const override;
  int write_option_text(char* buffer, std::size_t size) const override;
  void transform(PointRecord& point) override;

 private:
  PointBits bits_;
  std::uint8_t from_, to_;
};

// A number of returns of 0 becomes 1, then a return number of 0 becomes 1 (the
// legacy fields).
class FixZeroReturnsOperation final : public PlainOperation {
 public:
  const char* name() const override { return "-fix_zero_return_numbers"; }
  void transform(PointRecord& point) override;
};

// Packs the scanner channel into the point source ID (ID * 4 + channel, 16 bits
// kept) or takes it out again (channel = ID mod 4, ID = ID / 4).
class ScannerChannelPackOperation final : public PlainOperation {
 public:
  explicit ScannerChannelPackOperation(bool pack) : pack_(pack) {}
  const char* name() const override {
    return pack_ ? "-point_source_with_scanner_channel" : "-scanner_channel_out_of_point_source";
  }
  void transform(PointRecord& point) override;

 private:
  bool pack_;
};
