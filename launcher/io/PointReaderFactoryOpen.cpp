// Opening a configured reader for the next input.
#include <cstdio>
#include <cstring>

#include "Messages.h"
#include "PointFilter.h"
#include "PointReaderFactory.h"
#include "PointReader_cached.h"
#include "PointReader_las_requantise.h"
#include "PointReader_tee.h"
#include "PointTransform.h"
#include "SpatialIndex.h"

namespace {

// The reader formats by the texts their file names contain, in the order
// they are tested. Only the LAS reader is part of this library so far.
struct FormatGroup {
  const char* what;
  const char* texts[4];
};
constexpr FormatGroup format_groups[] = {
    {"LAS", {".las", ".laz", ".LAS", ".LAZ"}}, {"binary point", {".bin", ".BIN"}},
    {"shapefile", {".shp", ".SHP"}},           {"ASCII grid", {".asc", ".ASC"}},
    {"BIL raster", {".bil", ".BIL"}},          {"DTM", {".dtm", ".DTM"}},
    {"PLY", {".ply", ".PLY"}},                 {"QFIT", {".qi", ".QI"}},
};

const char* format_of(const std::string& name) {
  for (const FormatGroup& group : format_groups)
    for (const char* text : group.texts)
      if (text && name.find(text) != std::string::npos) return group.what;
  return "text";
}

}  // namespace

PointReader* PointReaderFactory::open(const char* name, bool restart) {
  if (filter) filter->reset();
  if (transform) transform->reset();

  if (file_count() == 0 && !name) {
    if (!stdin_pending) return nullptr;
    stdin_pending = false;
    populate_header = true;
    if (text_input) return open_unsupported("text", "standard input");
    PointReader_las* reader = new_las_reader(false);
    reader->set_message_sink(sink_);
    if (!reader->open_stdio(stdin, 0, decompress_mask)) {
      report_error(sink_, "cannot read LAS points from standard input");
      delete reader;
      return nullptr;
    }
    hand_over(reader);
    return wrap(reader);
  }

  stdin_pending = false;
  if (file_index >= file_count() && !name) return nullptr;
  if (!name && merge && (file_count() >= 2 || main_.have_ids)) {
    file_index = file_count();
    return open_unsupported("merged", "the listed files");
  }
  if (neighbour_margin > 0 && (file_count() >= 2 || neighbour_count() > 0)) {
    if (!name) file_index++;
    if (name && restart) file_index = 0;
    return open_unsupported("neighbours", name ? name : name_at(file_index - 1));
  }
  if (name) {
    file_name = name;
    if (restart) file_index = 0;
  } else {
    file_name = main_.names[file_index++];
  }
  if (source_start != 0) {
    if (!transform) transform = std::make_unique<PointTransform>();
    transform->set_point_source(uint16_t(source_shift + int32_t(file_index) + source_start));
  }
  const char* format = format_of(file_name);
  if (std::strcmp(format, "LAS") != 0) return open_unsupported(format, file_name.c_str());
  PointReader* reader = open_las(file_name.c_str());
  if (!reader) return nullptr;
  hand_over(reader);
  return wrap(reader);
}

// The variant by the new scale factors and offsets; automatic offsets only
// for files opened by name.
PointReader_las* PointReaderFactory::new_las_reader(bool use_auto_offset) const {
  double s[3] = {0, 0, 0};
  if (new_scale) std::copy(new_scale->begin(), new_scale->end(), s);
  if (new_offset) {
    const std::vector<double>& o = *new_offset;
    if (new_scale) return new PointReader_las_rescale_reoffset(s[0], s[1], s[2], o[0], o[1], o[2]);
    return new PointReader_las_reoffset(o[0], o[1], o[2]);
  }
  if (use_auto_offset && auto_offset) {
    if (new_scale) return new PointReader_las_rescale_reoffset(s[0], s[1], s[2]);
    return new PointReader_las_reoffset();
  }
  if (new_scale) return new PointReader_las_rescale(s[0], s[1], s[2]);
  return new PointReader_las();
}

PointReader* PointReaderFactory::open_las(const char* name) {
  PointReader_las* reader = new_las_reader(true);
  reader->set_message_sink(sink_);
  if (!reader->open_file(name, io_buffer_size, 0, decompress_mask)) {
    report_error(sink_, "cannot open the LAS file '%s'", name);
    delete reader;
    return nullptr;
  }
  auto index = std::make_unique<SpatialIndex>();
  index->set_message_sink(sink_);
  if (index->read_beside(name)) reader->set_index(index.release());
  if (source_start != 0)
    reader->header.file_source_ID = uint16_t(source_shift + int32_t(file_index) + source_start);
  else if (source_from_header && transform)
    transform->set_point_source(reader->header.file_source_ID);
  return reader;
}

PointReader* PointReaderFactory::open_unsupported(const char* what, const char* name) {
  report_error(sink_, "'%s' needs the %s reader, which this program does not have", name, what);
  return nullptr;
}

// Filter, transform, option set, then one area: the LAS reader takes the
// rectangle before the tile before the circle.
void PointReaderFactory::hand_over(PointReader* reader) {
  if (filter) reader->set_filter(filter.get());
  if (transform) reader->set_transform(transform.get());
  if (option_set) reader->set_option_set(option_set.get());
  if (rectangle)
    reader->inside_rectangle(rectangle->min_x, rectangle->min_y, rectangle->max_x, rectangle->max_y);
  else if (tile)
    reader->inside_tile(tile->ll_x, tile->ll_y, tile->size);
  else if (circle)
    reader->inside_circle(circle->centre_x, circle->centre_y, circle->radius);
}

PointReader* PointReaderFactory::wrap(PointReader* reader) {
  if (stored) {
    auto* cached = new PointReader_cached();
    cached->set_message_sink(sink_);
    if (!cached->open(reader)) {
      report_error(sink_, "cannot keep the points of '%s' in memory", file_name.c_str());
      delete cached;  // deletes the inner reader too
      return nullptr;
    }
    reader = cached;
  }
  if (pipe_on) {
    auto* tee = new PointReader_tee();
    tee->set_message_sink(sink_);
    if (!tee->open(reader)) {
      report_error(sink_, "cannot pipe the points of '%s' on", file_name.c_str());
      delete tee;
      return nullptr;
    }
    reader = tee;
  }
  return reader;
}
