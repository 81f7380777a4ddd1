#pragma once
// An affine transformation of the coordinates: a 3 x 3 matrix given row by row,
// then a translation. Results beyond the 32-bit raw range are clamped and counted.
#include "TransformOperation.h"

class MatrixOperation final : public TransformOperation {
 public:
  static constexpr const char* kName = "-apply_matrix";
  // m[0..8] the rows of the matrix, m[9..11] the translation.
  explicit MatrixOperation(const double m[12]) { set_matrix(m); }
  // Replaces the twelve values: an opener that reads a transformation per file
  // keeps one operation in the transform and gives it each file's values.
  void set_matrix(const double m[12]);
  const char* name() const override { return kName; }
  int write_option_text(char* buffer, std::size_t size) const override;
  std::uint32_t needed_fields() const override;
  void transform(PointRecord& point) override;

 private:
  double m_[12];
};
