/*
 * Overwrites the point source ID with a fixed value and writes that value as option text.
 */
#include "SetPointSourceOperation.h"

#include "OptionText.h"
#include "PointFields.h"

int SetPointSourceOperation::write_option_text(char* buffer, std::size_t size) const {
  return (OptionText(kName) << value_).write(buffer, size);
}

void SetPointSourceOperation::transform(PointRecord& point) {
  point.point_source_ID = value_;
}
