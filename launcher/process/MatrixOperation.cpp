/*
 * Applies twelve stored numbers to each point as a matrix product plus a translation, and writes
 * them back out as option text.
 */
#include "MatrixOperation.h"

#include "OptionText.h"
#include "PointFields.h"
#include "Quantize.h"

using namespace point_fields;

void MatrixOperation::set_matrix(const double m[12]) {
  for (int i = 0; i < 12; ++i) m_[i] = m[i];
}

// Written as the matrix option reads it: four values of three numbers each.
int MatrixOperation::write_option_text(char* buffer, std::size_t size) const {
  OptionText text(kName);
  // The fourth group, m_[9] to m_[11], is the translation.
  for (int row = 0; row < 4; ++row) text.joined(m_ + 3 * row, 3);
  return text.write(buffer, size);
}

std::uint32_t MatrixOperation::needed_fields() const {
  return kZ;
}

void MatrixOperation::transform(PointRecord& point) {
  // All three coordinates are read before the first store, since each result needs the old values,
  // not ones already transformed.
  double px = x(point), py = y(point), pz = z(point);
  store_coordinate(point, 0, m_[0] * px + m_[1] * py + m_[2] * pz + m_[9], overflow_count);
  store_coordinate(point, 1, m_[3] * px + m_[4] * py + m_[5] * pz + m_[10], overflow_count);
  store_coordinate(point, 2, m_[6] * px + m_[7] * py + m_[8] * pz + m_[11], overflow_count);
}
