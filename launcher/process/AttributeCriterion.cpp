#include "AttributeCriterion.h"

#include "AttributeValue.h"

int AttributeCriterion::write_option_text(char* buffer, std::size_t size) const {
  OptionText text(name_);
  text << index_ << a_;
  if (is_interval(test_)) text << b_;
  return text.write(buffer, size);
}

// Which extra bytes an attribute covers is known only per file: ask for them all.
std::uint32_t AttributeCriterion::needed_fields() const {
  return point_fields::kExtraBytes;
}

bool AttributeCriterion::filter(const PointRecord& point) {
  return field_rejects(test_, attribute_value(point, index_), a_, b_);
}
