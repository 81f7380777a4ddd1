/*
 * Rejects points by number of returns, return number or scan direction, and writes each criterion
 * back as option text. A filter result of true means that the point is dropped. The scan direction
 * test carries state from one point to the next, so it relies on the order of the points and on
 * reset() before a new pass.
 */
#include "ReturnCriteria.h"

#include "OptionText.h"
#include "PointFields.h"

using namespace point_fields;

int FlagCriterion::write_option_text(char* buffer, std::size_t size) const {
  return OptionText(name_).write(buffer, size);
}

const char* NumberOfReturnsCriterion::name() const {
  static const char* const kKeep[] = {"-only_single_returns", "-only_double_returns", "-only_triple_returns",
                                      "-only_quadruple_returns"};
  static const char* const kOmit[] = {"-omit_single_returns", "-omit_double_returns", "-omit_triple_returns",
                                      "-omit_quadruple_returns"};
  if (n_ >= 1 && n_ <= 4) return keep_ ? kKeep[n_ - 1] : kOmit[n_ - 1];
  return keep_ ? "-only_number_of_returns" : "-omit_number_of_returns";
}

int NumberOfReturnsCriterion::write_option_text(char* buffer, std::size_t size) const {
  OptionText text(name());
  if (n_ < 1 || n_ > 4) text << n_;
  return text.write(buffer, size);
}

bool NumberOfReturnsCriterion::filter(const PointRecord& point) {
  bool equal = static_cast<std::int32_t>(number_of_returns(point)) == n_;
  // With keep_ set, a match gives false and the point stays; without it, a match gives true.
  return equal != keep_;
}

int ReturnMaskCriterion::write_option_text(char* buffer, std::size_t size) const {
  OptionText text(name());
  // selected() undoes the stored complement, so the text lists the numbers the option named.
  std::uint32_t set = selected();
  for (std::int32_t r = 0; r < 16; ++r)
    if (set & (1u << r)) text << r;
  return text.write(buffer, size);
}

bool ReturnMaskCriterion::filter(const PointRecord& point) {
  return (mask_ >> return_number(point)) & 1u;
}

int ScanDirectionChangeCriterion::write_option_text(char* buffer, std::size_t size) const {
  return OptionText(name()).write(buffer, size);
}

std::uint32_t ScanDirectionChangeCriterion::needed_fields() const {
  return kFlags;
}

bool ScanDirectionChangeCriterion::filter(const PointRecord& point) {
  std::int32_t flag = static_cast<std::int32_t>(scan_direction_flag(point));
  if (flag == previous_) return true;
  // The first point has no predecessor and is rejected: flags 0, 0, 1, 1, 0 keep only the third
  // and fifth points.
  bool first = previous_ == -1;
  previous_ = flag;
  return first;
}
