#include "SpatialIndex.h"

#include <cstring>

#include "ByteInput.h"
#include "InputFileOpen.h"
#include "LasRecordIds.h"
#include "Messages.h"
#include "PointReader.h"

std::string SpatialIndex::index_file_name(const char* point_file_name) {
  if (!point_file_name) return {};
  std::string name = point_file_name;
  if (name.size() < 3) return {};
  if (name.find(".las") != std::string::npos || name.find(".laz") != std::string::npos)
    name.back() = 'x';
  else if (name.find(".LAS") != std::string::npos || name.find(".LAZ") != std::string::npos)
    name.back() = 'X';
  else
    name.replace(name.size() - 3, 3, "lax");
  return name;
}

bool SpatialIndex::read_beside(const char* point_file_name) {
  std::string name = index_file_name(point_file_name);
  if (name.empty()) return false;
  // Most point files have no index: only one that is there is opened, as
  // every input is (a FIFO or a device of that name is refused at once).
  std::string error;
  bool absent = false;
  FILE* file = posixplat::fopen_input_file_if_there(name.c_str(), nullptr, &error, &absent);
  if (!file) {
    if (!absent) report_warning(sink_, "%s; it is not used as a spatial index", error.c_str());
    return false;
  }
  bool ok = read_file(file);
  if (!ok) report_warning(sink_, "spatial index '%s' is damaged and not used", name.c_str());
  std::fclose(file);
  return ok;
}

bool SpatialIndex::read_file(FILE* file) {
  if (!file) return false;
  ByteInput_file stream(file);
  return read(stream);
}

bool SpatialIndex::read(ByteInput& stream) {
  quadtree_.reset();
  intervals_.reset();
  have_interval_ = false;
  try {
    char signature[4];
    stream.get_bytes(signature, 4);
    if (std::memcmp(signature, las_ids::index_signature, 4) != 0) {
      report_error(sink_, "wrong spatial index signature %s", escaped_bytes(signature, 4).c_str());
      return false;
    }
    uint32_t version;
    stream.get_32bits_le(&version);
  } catch (const EndOfData&) {
    report_error(sink_, "spatial index ends in its signature or version");
    return false;
  }
  auto quadtree = std::make_unique<CellQuadtree>();
  if (!quadtree->read(stream, sink_)) {
    report_error(sink_, "reading the quadtree of the spatial index failed");
    return false;
  }
  auto intervals = std::make_unique<CellIntervals>(1000);
  if (!intervals->read(stream, quadtree->cell_limit(), sink_)) {
    report_error(sink_, "reading the intervals of the spatial index failed");
    return false;
  }
  intervals->first_cell();
  while (intervals->next_cell()) quadtree->mark_leaf(intervals->cell);
  quadtree_ = std::move(quadtree);
  intervals_ = std::move(intervals);
  return true;
}

bool SpatialIndex::query_tile(float ll_x, float ll_y, float size) {
  return select_cells(has_cells() ? quadtree_->intersect_tile(ll_x, ll_y, size) : 0);
}

bool SpatialIndex::query_circle(double centre_x, double centre_y, double radius) {
  return select_cells(has_cells() ? quadtree_->intersect_circle(centre_x, centre_y, radius) : 0);
}

bool SpatialIndex::query_rectangle(double min_x, double min_y, double max_x, double max_y) {
  return select_cells(has_cells() ? quadtree_->intersect_rectangle(min_x, min_y, max_x, max_y) : 0);
}

// Without any listed cell the quadtree is complete down to its finest level,
// and a query could touch billions of cells that cannot hold a point.
bool SpatialIndex::has_cells() const { return quadtree_ && intervals_ && intervals_->cell_total() > 0; }

bool SpatialIndex::select_cells(uint32_t touched) {
  have_interval_ = false;
  last_position_ = -1;
  if (!intervals_) return false;
  intervals_->first_cell();  // no interval of an earlier query stays selected
  cell_count = touched;
  if (touched == 0) return false;
  uint32_t found = 0;
  quadtree_->first_cell();
  while (quadtree_->next_cell()) {
    if (intervals_->find_cell(quadtree_->current_cell)) {
      intervals_->add_current_to_merge();
      found++;
    }
  }
  if (found == 0) return false;
  bool merged = intervals_->merge();
  point_count = intervals_->point_count;
  covered_count = intervals_->covered_count;
  intervals_->clear_merge();
  return merged;
}

bool SpatialIndex::next_interval() {
  if (!intervals_ || !intervals_->next_interval()) return false;
  start = intervals_->start;
  end = intervals_->end;
  point_count = intervals_->point_count;
  return true;
}

bool SpatialIndex::seek_next(PointReader& reader) {
  // An index may not fit its point file (the file was rewritten, or the
  // index is damaged): intervals are cut at the file's last point, and a
  // read that did not move on (an error, or the end of the file) ends the
  // interval, so that every walk ends.
  if (have_interval_ && reader.p_count == last_position_) have_interval_ = false;
  while (!have_interval_) {
    if (!next_interval()) return false;
    if (start > end || int64_t(start) >= reader.npoints || !reader.seek(start)) continue;
    have_interval_ = true;
  }
  last_position_ = reader.p_count;
  if (reader.p_count >= int64_t(end) || reader.p_count + 1 >= reader.npoints) have_interval_ = false;
  return true;
}
