#pragma once
// Criteria on the position of a point that test more than one coordinate.
#include "FilterCriterion.h"

// Keeps (or removes) the points inside a half-open rectangle of scaled coordinates.
class RectCriterion final : public FilterCriterion {
 public:
  RectCriterion(bool keep, double min_x, double min_y, double max_x, double max_y)
      : keep_(keep), min_x_(min_x), min_y_(min_y), max_x_(max_x), max_y_(max_y) {}
  const char* name() const override { return keep_ ? "-only_xy_rect" : "-omit_xy_rect"; }
  int write_option_text(char* buffer, std::size_t size) const override;
  std::uint32_t needed_fields() const override { return 0; }
  bool filter(const PointRecord& point) override;

 private:
  bool keep_;
  double min_x_, min_y_, max_x_, max_y_;
};

// Keeps (or removes) the points inside a half-open box of scaled coordinates.
class BoxCriterion final : public FilterCriterion {
 public:
  BoxCriterion(bool keep, const double min[3], const double max[3]);
  const char* name() const override { return keep_ ? "-only_xyz_box" : "-omit_xyz_box"; }
  int write_option_text(char* buffer, std::size_t size) const override;
  std::uint32_t needed_fields() const override;
  bool filter(const PointRecord& point) override;

 private:
  bool keep_;
  double min_[3], max_[3];
};

// Keeps the points inside a square tile; its bounds are single precision.
class TileCriterion final : public FilterCriterion {
 public:
  TileCriterion(float ll_x, float ll_y, float size)
      : ll_x_(ll_x), ll_y_(ll_y), ur_x_(ll_x + size), ur_y_(ll_y + size), size_(size) {}
  const char* name() const override { return "-only_tile"; }
  int write_option_text(char* buffer, std::size_t size) const override;
  std::uint32_t needed_fields() const override { return 0; }
  bool filter(const PointRecord& point) override;

 private:
  float ll_x_, ll_y_, ur_x_, ur_y_, size_;
};

// Keeps the points strictly inside a circle.
class CircleCriterion final : public FilterCriterion {
 public:
  CircleCriterion(double centre_x, double centre_y, double radius)
      : centre_x_(centre_x), centre_y_(centre_y), radius_(radius), radius_squared_(radius * radius) {}
  const char* name() const override { return "-only_circle"; }
  int write_option_text(char* buffer, std::size_t size) const override;
  std::uint32_t needed_fields() const override { return 0; }
  bool filter(const PointRecord& point) override;

 private:
  double centre_x_, centre_y_, radius_, radius_squared_;
};

// Keeps the points of a rectangle of the given width laid along a segment.
class CorridorCriterion final : public FilterCriterion {
 public:
  CorridorCriterion(double x1, double y1, double x2, double y2, double width);
  const char* name() const override { return "-only_corridor"; }
  int write_option_text(char* buffer, std::size_t size) const override;
  std::uint32_t needed_fields() const override { return 0; }
  bool filter(const PointRecord& point) override;

 private:
  double x1_, y1_, x2_, y2_;
  double centre_x_, centre_y_, axis_y_, axis_x_negated_, length_, half_length_, width_, half_width_;
};

// Keeps the points inside a half-open rectangle of raw integer coordinates.
class RawRectCriterion final : public FilterCriterion {
 public:
  RawRectCriterion(std::int32_t min_x, std::int32_t min_y, std::int32_t max_x, std::int32_t max_y)
      : min_x_(min_x), min_y_(min_y), max_x_(max_x), max_y_(max_y) {}
  const char* name() const override { return "-only_raw_xy_rect"; }
  int write_option_text(char* buffer, std::size_t size) const override;
  std::uint32_t needed_fields() const override { return 0; }
  bool filter(const PointRecord& point) override;

 private:
  std::int32_t min_x_, min_y_, max_x_, max_y_;
};
