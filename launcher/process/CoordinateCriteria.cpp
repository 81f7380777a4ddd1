/*
 * Tests the position of a point against a rectangle, box, tile, circle or corridor, with true
 * meaning that the point is removed. Most shapes use the scaled coordinates, one the raw integers.
 * The bounds are fixed at construction, along with derived values such as the squared radius, so
 * that filter does little work per point. No state changes between points, so their order does not
 * matter.
 */
#include "CoordinateCriteria.h"

#include <cmath>

#include "OptionText.h"
#include "PointFields.h"

using namespace point_fields;

int RectCriterion::write_option_text(char* buffer, std::size_t size) const {
  return (OptionText(name()) << min_x_ << min_y_ << max_x_ << max_y_).write(buffer, size);
}

bool RectCriterion::filter(const PointRecord& point) {
  double px = x(point), py = y(point);
  // The lower edges belong to the rectangle and the upper ones do not, so a point on the shared
  // edge of two adjoining rectangles is inside just one of them.
  bool inside = min_x_ <= px && px < max_x_ && min_y_ <= py && py < max_y_;
  // For the keep kind an inside point gives false and stays; for the removal kind it gives true
  // and goes.
  return inside != keep_;
}

BoxCriterion::BoxCriterion(bool keep, const double min[3], const double max[3]) : keep_(keep) {
  for (int i = 0; i < 3; ++i) {
    min_[i] = min[i];
    max_[i] = max[i];
  }
}

int BoxCriterion::write_option_text(char* buffer, std::size_t size) const {
  return (OptionText(name()) << min_[0] << min_[1] << min_[2] << max_[0] << max_[1] << max_[2])
      .write(buffer, size);
}

std::uint32_t BoxCriterion::needed_fields() const {
  // Only z is requested; the criteria here that read just x and y request nothing.
  return kZ;
}

bool BoxCriterion::filter(const PointRecord& point) {
  double v[3] = {x(point), y(point), z(point)};
  bool inside = true;
  for (int i = 0; i < 3; ++i) inside = inside && min_[i] <= v[i] && v[i] < max_[i];
  return inside != keep_;
}

int TileCriterion::write_option_text(char* buffer, std::size_t size) const {
  return (OptionText(name()) << ll_x_ << ll_y_ << size_).write(buffer, size);
}

bool TileCriterion::filter(const PointRecord& point) {
  double px = x(point), py = y(point);
  // The upper corner was added up in single precision by the constructor, and the bounds are
  // widened to double only for this comparison.
  return !(ll_x_ <= px && px < ur_x_ && ll_y_ <= py && py < ur_y_);
}

int CircleCriterion::write_option_text(char* buffer, std::size_t size) const {
  return (OptionText(name()) << centre_x_ << centre_y_ << radius_).write(buffer, size);
}

bool CircleCriterion::filter(const PointRecord& point) {
  double dx = centre_x_ - x(point), dy = centre_y_ - y(point);
  // Comparing squares avoids a root per point. A point exactly on the circle is removed, so a
  // radius of 0 keeps nothing.
  return !(dx * dx + dy * dy < radius_squared_);
}

namespace {
// Makes the centre the midpoint of the segment and halves length and width.
constexpr double kHalf = 0.5;
}  // namespace

CorridorCriterion::CorridorCriterion(double x1, double y1, double x2, double y2, double width)
    : x1_(x1), y1_(y1), x2_(x2), y2_(y2) {
  centre_x_ = (x1 + x2) * kHalf;
  centre_y_ = (y1 + y2) * kHalf;
  axis_y_ = y2 - y1;
  // The sign is lost in the square below, so the length comes out the same as with x2 - x1.
  axis_x_negated_ = x1 - x2;
  length_ = std::sqrt(axis_x_negated_ * axis_x_negated_ + axis_y_ * axis_y_);
  half_length_ = length_ * kHalf;
  width_ = width;
  half_width_ = width * kHalf;
}

int CorridorCriterion::write_option_text(char* buffer, std::size_t size) const {
  return (OptionText(name()) << x1_ << y1_ << x2_ << y2_ << width_).write(buffer, size);
}

bool CorridorCriterion::filter(const PointRecord& point) {
  // A segment of length 0 gives no distance: every point is rejected.
  if (!(length_ > 0.0)) return true;
  double px = x(point), py = y(point);
  // The cross product over the length is the signed distance from the line through the segment.
  // For (0,0) to (10,0) and the point (3,1) it is -10 / 10 = -1, which a width of 4 accepts.
  double d = ((x2_ - x1_) * (y1_ - py) - (x1_ - px) * axis_y_) / length_;
  // Both sides belong to the corridor. Written as a negated test so that a distance that is not a
  // number is rejected too.
  if (!(d >= -half_width_ && d <= half_width_)) return true;
  // The distance along the axis from the midpoint: the same point gives (3 - 5) * 10 / 10 = -2,
  // within the half length of 5. Both ends are included.
  double a = ((px - centre_x_) * (x2_ - x1_) + (py - centre_y_) * axis_y_) / length_;
  return !(-half_length_ <= a && a <= half_length_);
}

int RawRectCriterion::write_option_text(char* buffer, std::size_t size) const {
  return (OptionText(name()) << min_x_ << min_y_ << max_x_ << max_y_).write(buffer, size);
}

bool RawRectCriterion::filter(const PointRecord& point) {
  // Compares the stored integers directly, so the scale and offset of the file play no part; the
  // upper bounds are again excluded.
  if (point.X < min_x_ || point.X >= max_x_) return true;
  return point.Y < min_y_ || point.Y >= max_y_;
}
