/*
 * Moves points by turning them in a coordinate plane or by a similarity transformation. The
 * constructors convert the angles to radians and work out sines, cosines or the scale factor once,
 * while the values as given are kept for the option text. Each transform reads the coordinates it
 * needs before it stores any, because a store changes the point and the second result would
 * otherwise build on the first.
 */
#include "RotationOperations.h"

#include <cmath>

#include "OptionText.h"
#include "Quantize.h"

TurnOperation::TurnOperation(int first_axis, int second_axis, double angle, double centre1, double centre2)
    : first_axis_(first_axis),
      second_axis_(second_axis),
      angle_(angle),
      centre1_(centre1),
      centre2_(centre2),
      cos_(std::cos(angle * kTurnAngleUnit)),
      sin_(std::sin(angle * kTurnAngleUnit)) {}

const char* TurnOperation::name() const {
  if (first_axis_ == 0) return second_axis_ == 1 ? "-turn_in_xy_plane" : "-turn_in_xz_plane";
  return "-turn_in_yz_plane";
}

int TurnOperation::write_option_text(char* buffer, std::size_t size) const {
  return (OptionText(name()) << angle_ << centre1_ << centre2_).write(buffer, size);
}

void TurnOperation::transform(PointRecord& point) {
  double u = coordinate(point, first_axis_) - centre1_;
  double w = coordinate(point, second_axis_) - centre2_;
  // A positive angle turns the first axis towards the second: 90 degrees about the centre (0, 0)
  // take (1, 0) to (0, 1).
  store_coordinate(point, first_axis_, centre1_ + u * cos_ - w * sin_, overflow_count);
  store_coordinate(point, second_axis_, centre2_ + w * cos_ + u * sin_, overflow_count);
}

Similarity3dOperation::Similarity3dOperation(const double values[7]) {
  for (int i = 0; i < 7; ++i) values_[i] = values[i];
  rx_ = values[3] * kSimilarityAngleUnit;
  ry_ = values[4] * kSimilarityAngleUnit;
  rz_ = values[5] * kSimilarityAngleUnit;
  // A value of 20 gives the factor 1.00002, and 0 leaves the size unchanged.
  m_ = 1.0 + kSimilarityScaleUnit * values[6];
}

int Similarity3dOperation::write_option_text(char* buffer, std::size_t size) const {
  return OptionText(name()).joined(values_, 7).write(buffer, size);
}

void Similarity3dOperation::transform(PointRecord& point) {
  double x = point_fields::x(point), y = point_fields::y(point), z = point_fields::z(point);
  // The rotation matrix is linearised, with each sine replaced by its angle and each cosine by 1,
  // so it holds only for small angles.
  store_coordinate(point, 0, m_ * (x - rz_ * y + ry_ * z) + values_[0], overflow_count);
  store_coordinate(point, 1, m_ * (rz_ * x + y - rx_ * z) + values_[1], overflow_count);
  store_coordinate(point, 2, m_ * (-ry_ * x + rx_ * y + z) + values_[2], overflow_count);
}

Similarity2dOperation::Similarity2dOperation(const double values[4])
    : scale_(values[0]),
      angle_(values[1]),
      cos_(std::cos(values[1] * kSimilarityAngleUnit)),
      sin_(std::sin(values[1] * kSimilarityAngleUnit)),
      tx_(values[2]),
      ty_(values[3]) {}

int Similarity2dOperation::write_option_text(char* buffer, std::size_t size) const {
  const double values[4] = {scale_, angle_, tx_, ty_};
  return OptionText(name()).joined(values, 4).write(buffer, size);
}

void Similarity2dOperation::transform(PointRecord& point) {
  double x = point_fields::x(point), y = point_fields::y(point);
  // The sense is opposite to that of TurnOperation: with scale 1 and no shift, 90 degrees take (1,
  // 0) to (0, -1).
  store_coordinate(point, 0, scale_ * (x * cos_ + y * sin_) + tx_, overflow_count);
  store_coordinate(point, 1, scale_ * (y * cos_ - x * sin_) + ty_, overflow_count);
}
