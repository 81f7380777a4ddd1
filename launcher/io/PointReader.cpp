/*
 * Combines a format reader's raw point stream with an area, a filter and a transform by switching
 * two member function pointers, so that no setting is tested again for each point. read_point
 * calls the outer routine; where a filter or transform is attached, that routine pulls points from
 * a second, inner one, which applies the area. Area setters also narrow the header's bounds, after
 * saving the old ones for clear_area. The filter and transform must be attached before the area,
 * because attaching them resets the inner routine.
 */
#include "PointReader.h"

#include "PointFilter.h"
#include "PointTransform.h"
#include "SpatialIndex.h"

PointReader::PointReader() : read_point_(&PointReader::read_plain) {}

PointReader::~PointReader() {
  delete index_;
  // The transform is not deleted here but is still called, so its owner must keep it alive until
  // the reader is gone.
  if (transform_) transform_->report_overflows(sink_);
  point.reset();
  header.clean();
}

void PointReader::set_index(SpatialIndex* index) {
  // Handing over the index already held must not delete it.
  if (index_ != index) delete index_;
  index_ = index;
}

void PointReader::set_filter(PointFilter* filter) {
  filter_ = filter;
  choose_routines();
}

void PointReader::set_transform(PointTransform* transform) {
  transform_ = transform;
  choose_routines();
}

void PointReader::choose_routines() {
  // This drops an area routine installed earlier, which is why the area has to be set last.
  read_underlying_ = &PointReader::read_plain;
  if (filter_ && transform_)
    read_point_ = &PointReader::read_filtered_transformed;
  else if (filter_)
    read_point_ = &PointReader::read_filtered;
  else if (transform_)
    read_point_ = &PointReader::read_transformed;
  else
    read_point_ = &PointReader::read_plain;
}

void PointReader::install_inner(Routine routine) {
  // With a filter or transform, read_point_ already holds the combining routine and must stay; the
  // area goes beneath it. Without them the area routine is itself the outermost one.
  if (filter_ || transform_)
    read_underlying_ = routine;
  else
    read_point_ = routine;
}

template <PointReader::Test inside>
bool PointReader::read_inside() {
  while (read_next_point())
    if ((this->*inside)(point)) return true;
  return false;
}

template <PointReader::Test inside>
bool PointReader::read_inside_indexed() {
  // Only the index ends this loop: a failed read or a point outside the area leads to the next
  // seek.
  while (index_->seek_next(*this))
    if (read_next_point() && (this->*inside)(point)) return true;
  return false;
}

void PointReader::save_bounds() {
  saved_bounds_[0] = header.min_x;
  saved_bounds_[1] = header.min_y;
  saved_bounds_[2] = header.max_x;
  saved_bounds_[3] = header.max_y;
}

// The header bounds already hold the area's bounds here.
bool PointReader::area_outside_saved_bounds() const {
  // The comparisons are strict, so an area that merely touches the old bounds is still read: with
  // a saved max x of 100, an area starting at 100 is not outside.
  return header.max_x < saved_bounds_[0] || header.max_y < saved_bounds_[1] ||
         header.min_x > saved_bounds_[2] || header.min_y > saved_bounds_[3];
}

void PointReader::store_tile(float ll_x, float ll_y, float size) {
  tile_[0] = ll_x;
  tile_[1] = ll_y;
  tile_[2] = size;
  tile_[3] = ll_x + size;
  tile_[4] = ll_y + size;
  area_kind_ = area_tile;
  save_bounds();
}

void PointReader::store_circle(double centre_x, double centre_y, double radius) {
  circle_[0] = centre_x;
  circle_[1] = centre_y;
  circle_[2] = radius;
  // Kept squared so that the point test needs no root: radius 5 gives 25, and a point 3 and 4 away
  // also gives 25, which is not below it and so lies outside.
  circle_[3] = radius * radius;
  area_kind_ = area_circle;
  save_bounds();
}

void PointReader::store_rectangle(double min_x, double min_y, double max_x, double max_y) {
  rectangle_[0] = min_x;
  rectangle_[1] = min_y;
  rectangle_[2] = max_x;
  rectangle_[3] = max_y;
  area_kind_ = area_rectangle;
  save_bounds();
}

bool PointReader::inside_tile(float ll_x, float ll_y, float size) {
  store_tile(ll_x, ll_y, size);
  header.min_x = ll_x;
  header.min_y = ll_y;
  // The tile excludes its upper edges, so the bounds stop one coordinate step earlier: lower x
  // 1000, size 500 and scale 0.01 give 1499.99.
  header.max_x = tile_[3] - header.x_scale_factor;
  header.max_y = tile_[4] - header.y_scale_factor;
  if (area_outside_saved_bounds()) {
    install_inner(&PointReader::read_nothing);
  } else if (index_) {
    index_->query_tile(ll_x, ll_y, size);
    install_inner(&PointReader::read_inside_indexed<&PointReader::inside_tile_xy>);
  } else {
    install_inner(&PointReader::read_inside<&PointReader::inside_tile_xy>);
  }
  return true;
}

bool PointReader::inside_circle(double centre_x, double centre_y, double radius) {
  store_circle(centre_x, centre_y, radius);
  header.min_x = centre_x - radius;
  header.min_y = centre_y - radius;
  header.max_x = centre_x + radius;
  header.max_y = centre_y + radius;
  if (area_outside_saved_bounds()) {
    install_inner(&PointReader::read_nothing);
  } else if (index_) {
    index_->query_circle(centre_x, centre_y, radius);
    install_inner(&PointReader::read_inside_indexed<&PointReader::inside_circle_xy>);
  } else {
    install_inner(&PointReader::read_inside<&PointReader::inside_circle_xy>);
  }
  return true;
}

bool PointReader::inside_rectangle(double min_x, double min_y, double max_x, double max_y) {
  store_rectangle(min_x, min_y, max_x, max_y);
  header.min_x = min_x;
  header.min_y = min_y;
  header.max_x = max_x;
  header.max_y = max_y;
  if (area_outside_saved_bounds()) {
    install_inner(&PointReader::read_nothing);
  } else if (index_) {
    index_->query_rectangle(min_x, min_y, max_x, max_y);
    install_inner(&PointReader::read_inside_indexed<&PointReader::inside_rectangle_xy>);
  } else {
    install_inner(&PointReader::read_inside<&PointReader::inside_rectangle_xy>);
  }
  return true;
}

bool PointReader::clear_area() {
  install_inner(&PointReader::read_plain);
  // Without an area the saved bounds may never have been filled, and copying them would overwrite
  // the header's own.
  if (area_kind_ != area_none) {
    header.min_x = saved_bounds_[0];
    header.min_y = saved_bounds_[1];
    header.max_x = saved_bounds_[2];
    header.max_y = saved_bounds_[3];
    area_kind_ = area_none;
  }
  return true;
}

bool PointReader::read_filtered() {
  // A true result from the filter means the point is dropped.
  while ((this->*read_underlying_)())
    if (!filter_->filter(point)) return true;
  return false;
}

bool PointReader::read_transformed() {
  if (!(this->*read_underlying_)()) return false;
  transform_->transform(point);
  return true;
}

bool PointReader::read_filtered_transformed() {
  // The filter and the area both see the coordinates as read; only a point that passes them is
  // transformed.
  if (!read_filtered()) return false;
  transform_->transform(point);
  return true;
}
