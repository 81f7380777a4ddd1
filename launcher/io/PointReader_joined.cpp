/*
 * Presents several files of one kind as a single stream of points. Adding files fixes the kind;
 * opening then visits each header to add up counts and bounds and to decide whether scale factors
 * or offsets must be converted. One reader object serves the files in turn: each is opened when
 * the one before it runs out, and its points are copied into the merged point. The index current_
 * names the next file to open, and reader_open_ tells whether the reader is in the middle of one.
 * Files and settings come first, then open, then an area if wanted, then reading.
 */
#include "PointReader_joined.h"

#include <unistd.h>

#include <cinttypes>
#include <algorithm>
#include <cstring>
#include <cstdio>
#include <typeinfo>

#include "FormatReader.h"
#include "InputFile.h"
#include "Messages.h"
#include "PointCopyingReader.h"
#include "PointReader_asc.h"
#include "PointReader_bil.h"
#include "PointReader_bin.h"
#include "PointReader_dtm.h"
#include "PointReader_las_requantise.h"
#include "PointReader_qfit.h"
#include "PointReader_shp.h"
#include "PointReader_txt.h"
#include "PointReader_txt2.h"
#include "PointTransform.h"
#include "SpatialIndex.h"

namespace {

using Kind = PointReader_joined::Kind;

// A kind with the texts that identify it in a file name. Unused places in the list are null, and
// the lookup skips them.
struct KindTexts {
  Kind kind;
  const char* name;
  const char* texts[4];
};
constexpr KindTexts kind_texts[] = {
    {Kind::las, "LAS", {".las", ".laz", ".LAS", ".LAZ"}},
    {Kind::bin, "binary point", {".bin", ".BIN"}},
    {Kind::shp, "shapefile", {".shp", ".SHP"}},
    {Kind::asc, "ASCII grid", {".asc", ".ASC"}},
    {Kind::bil, "BIL raster", {".bil", ".BIL"}},
    {Kind::dtm, "DTM", {".dtm", ".DTM"}},
    {Kind::ply, "PLY", {".ply", ".PLY"}},
    {Kind::qfit, "QFIT", {".qi", ".QI"}},
};

// The tile's upper bounds stay k scale steps inside its edge (one step, as
// the base reader's tile).
constexpr double tile_edge_steps = 1.0;
// An enlarged union of bounds grows the scale factor by this factor per step.
constexpr double scale_growth = 10.0;

// Tells whether both bounds can be stored as 32-bit raw integers. With offset 0 and scale 0.01, a
// bound of 30,000,000 needs the raw value 3,000,000,000, which is above the limit of
// 2,147,483,647.
bool fits_raw(double min, double max, double offset, double scale) {
  return (max - offset) / scale <= INT32_MAX && (min - offset) / scale >= INT32_MIN;
}

}  // namespace

// Changes scale factor and offset, axis by axis, where the merged bounds no longer fit the raw
// integers, and sets the flags that make the caller convert points. Bounds of 0 to 30,000,000 at
// scale 0.01 and offset 0 do not fit, but with the offset moved to the middle, 15,000,000, the
// largest raw value is 1,500,000,000, so the scale factor stays. Flags already set are never
// cleared.
void fit_raw_range(LasFileHeader& header, MessageSink* sink, bool& rescaled, bool& reoffset) {
  double* scales[3] = {&header.x_scale_factor, &header.y_scale_factor, &header.z_scale_factor};
  double* offsets[3] = {&header.x_offset, &header.y_offset, &header.z_offset};
  const double mins[3] = {header.min_x, header.min_y, header.min_z};
  const double maxs[3] = {header.max_x, header.max_y, header.max_z};
  for (int a = 0; a < 3; a++) {
    // Written as a negation so that NaN bounds are passed over along with the inverted bounds of
    // an empty merge.
    if (!(maxs[a] >= mins[a]) || fits_raw(mins[a], maxs[a], *offsets[a], *scales[a])) continue;
    double offset = double(round_half_away((mins[a] + maxs[a]) / 2));
    double scale = *scales[a];
    // The step limit ends the search even when no scale factor would do, as with infinite bounds.
    for (int steps = 0; steps < 40 && !fits_raw(mins[a], maxs[a], offset, scale); steps++) scale *= scale_growth;
    if (scale != *scales[a]) {
      report_warning(sink, "the bounds need the %c scale factor %g instead of %g", "xyz"[a], scale, *scales[a]);
      *scales[a] = scale;
      rescaled = true;
    }
    // The offset moves only if the new scale factor is not enough by itself. Bounds of 0 to
    // 60,000,000 at 0.01 need the scale 0.1 even around their middle; with it the old offset 0
    // gives raw values up to 600,000,000, so it is kept.
    if (!fits_raw(mins[a], maxs[a], *offsets[a], scale)) {
      report_warning(sink, "the bounds need the %c offset %g instead of %g", "xyz"[a], offset, *offsets[a]);
      *offsets[a] = offset;
      reoffset = true;
    }
  }
}

// Looks for the texts anywhere in the name, directories included, and takes the first table row
// that matches: "a.las.txt" counts as LAS. A name without a match is read as text.
PointReader_joined::Kind reader_kind_of(const std::string& name) {
  for (const KindTexts& k : kind_texts)
    for (const char* text : k.texts)
      if (text && name.find(text) != std::string::npos) return k.kind;
  return Kind::text;
}

const char* reader_kind_name(Kind kind) {
  for (const KindTexts& k : kind_texts)
    if (k.kind == kind) return k.name;
  return "text";
}

PointReader_joined::~PointReader_joined() {
  close(true);
}

// Null withdraws an earlier request. The values take effect at the next open, where a scale factor
// of 0 leaves that axis as the files have it.
void PointReader_joined::set_scale_factors(const double* scale) {
  requested_scale_ = scale ? std::optional<Values>(Values{scale[0], scale[1], scale[2]}) : std::nullopt;
}
void PointReader_joined::set_offsets(const double* offset) {
  requested_offset_ = offset ? std::optional<Values>(Values{offset[0], offset[1], offset[2]}) : std::nullopt;
}
// A start of 0 turns the numbering off. Otherwise the merged header gives up its single source ID,
// since the points will carry different ones.
void PointReader_joined::set_source_numbering(int32_t start) {
  source_numbering_ = start;
  if (start) header.file_source_ID = 0;
}
void PointReader_joined::set_source_from_header(bool on) {
  source_from_header_ = on;
  if (on) header.file_source_ID = 0;
}

// The first file decides the kind, and a file of another kind is refused without changing the
// list. The contents are not looked at here, so a damaged file is found only by open.
bool PointReader_joined::add_file(const char* file_name) {
  if (!file_name) {
    report_error(sink_, "no file name to merge");
    return false;
  }
  // Opened as each file is read later: a FIFO or device is refused at once.
  const int probe = open_input_file(file_name, nullptr, sink_);
  if (probe < 0) {
    report_error(sink_, "cannot open '%s' to merge it", file_name);
    return false;
  }
  ::close(probe);
  Kind kind = reader_kind_of(file_name);
  if (kind_ != Kind::none && kind != kind_) {
    report_error(sink_, "'%s' is a %s file; it cannot be merged with %s files", file_name, reader_kind_name(kind),
                 reader_kind_name(kind_));
    return false;
  }
  kind_ = kind;
  names_.push_back(file_name);
  // Once one file has an id, the list must stay as long as the list of names, because both are
  // indexed by file.
  if (!ids_.empty()) ids_.push_back(0);
  return true;
}

bool PointReader_joined::add_file(const char* file_name, int32_t id) {
  if (!add_file(file_name)) return false;
  // Gives earlier files without an id the value 0: adding two plain files and then one with id 7
  // leaves 0, 0, 7.
  ids_.resize(names_.size(), 0);
  ids_.back() = id;
  return true;
}

// A reader of the files' kind; with converting set, the variant that gives
// the points the merged scale factors and offsets.
PointReader* PointReader_joined::new_reader(bool converting) const {
  // Values left empty select a variant that does not convert that part, so points pay only for the
  // conversions the merge needs.
  std::optional<Values> scale, offset;
  if (converting && rescale_)
    scale = Values{header.x_scale_factor, header.y_scale_factor, header.z_scale_factor};
  if (converting && reoffset_) offset = Values{header.x_offset, header.y_offset, header.z_offset};
  switch (kind_) {
    case Kind::las:
      return new_reader_variant<PointReader_las, PointReader_las_rescale, PointReader_las_reoffset,
                                PointReader_las_rescale_reoffset>(scale, offset);
    case Kind::bin:
      return new_reader_variant<PointReader_bin, PointReader_bin_rescale, PointReader_bin_reoffset,
                                PointReader_bin_rescale_reoffset>(scale, offset);
    case Kind::shp:
      return new_reader_variant<PointReader_shp, PointReader_shp_rescale, PointReader_shp_reoffset,
                                PointReader_shp_rescale_reoffset>(scale, offset);
    case Kind::asc:
      return new_reader_variant<PointReader_asc, PointReader_asc_rescale, PointReader_asc_reoffset,
                                PointReader_asc_rescale_reoffset>(scale, offset);
    case Kind::bil:
      return new_reader_variant<PointReader_bil, PointReader_bil_rescale, PointReader_bil_reoffset,
                                PointReader_bil_rescale_reoffset>(scale, offset);
    case Kind::dtm:
      return new_reader_variant<PointReader_dtm, PointReader_dtm_rescale, PointReader_dtm_reoffset,
                                PointReader_dtm_rescale_reoffset>(scale, offset);
    case Kind::ply:
      return new_reader_variant<PointReader_txt, PointReader_txt_rescale, PointReader_txt_reoffset,
                                PointReader_txt_rescale_reoffset>(scale, offset);
    case Kind::qfit:
      return new_reader_variant<PointReader_qfit, PointReader_qfit_rescale, PointReader_qfit_reoffset,
                                PointReader_qfit_rescale_reoffset>(scale, offset);
    case Kind::text: {
      auto* text = new_reader_variant<PointReader_txt2, PointReader_txt2_rescale, PointReader_txt2_reoffset,
                                      PointReader_txt2_rescale_reoffset>(scale, offset);
      text->set_intensity_offset(intensity_offset_);
      text->set_intensity_scale(intensity_scale_);
      text->set_scan_angle_offset(scan_angle_offset_);
      text->set_scan_angle_scale(scan_angle_scale_);
      // The requested values go only to the reader that scans the headers. A converting reader
      // already has the merged values, which include the request and any later enlargement.
      if (!converting) {
        text->set_scale_factors(requested_scale_ ? requested_scale_->data() : nullptr);
        text->set_offsets(requested_offset_ ? requested_offset_->data() : nullptr);
      }
      return text;
    }
    case Kind::none: break;
  }
  return nullptr;
}

// The reader must come from new_reader for the current kind, since a cast to the wrong type
// throws. Only LAS files have a cheaper opening for the header alone; the other kinds ignore
// header_only and open in full.
bool PointReader_joined::open_file(PointReader& reader, const std::string& name, bool header_only) {
  reader.set_message_sink(sink_);
  const char* n = name.c_str();
  switch (kind_) {
    case Kind::las: return dynamic_cast<PointReader_las&>(reader).open_file(n, header_only ? 512 : io_buffer_size_,
                                                                             header_only ? 1 : 0, 0xFFFFFFFF);
    case Kind::bin: return dynamic_cast<PointReader_bin&>(reader).open(n);
    case Kind::shp: return dynamic_cast<PointReader_shp&>(reader).open(n);
    case Kind::asc: return dynamic_cast<PointReader_asc&>(reader).open(n, false);
    case Kind::bil: return dynamic_cast<PointReader_bil&>(reader).open(n);
    case Kind::dtm: return dynamic_cast<PointReader_dtm&>(reader).open(n);
    case Kind::ply: return dynamic_cast<PointReader_txt&>(reader).open(n, 0, false);
    case Kind::qfit: return dynamic_cast<PointReader_qfit&>(reader).open(n);
    case Kind::text:
      return dynamic_cast<PointReader_txt2&>(reader).open(n, 0, parse_ ? parse_->c_str() : nullptr, skip_,
                                                          populate_);
    case Kind::none: break;
  }
  return false;
}

bool PointReader_joined::open() {
  if (names_.empty()) {
    report_error(sink_, "no files to merge");
    return false;
  }
  close(true);
  // Inverted rectangles, which meet no area. A file without points keeps its own and is skipped
  // when an area is set.
  rectangles_.assign(names_.size(), {2e+307, 2e+307, -2e+307, -2e+307});
  header.clean();
  rescale_ = reoffset_ = false;
  reader_.reset(new_reader(false));
  bool full_las = true;  // the first file, and later ones when the files carry attributes
  uint64_t total = 0;
  for (size_t i = 0; i < names_.size(); i++) {
    PointReader& r = *reader_;
    // The first LAS file is opened in full because it supplies the merged header. Later ones are
    // too if it carries attributes, so that their descriptors can be compared.
    if (!open_file(r, names_[i], kind_ == Kind::las && !full_las)) {
      report_error(sink_, "cannot open '%s' to merge it", names_[i].c_str());
      return false;
    }
    LasFileHeader& f = r.header;
    uint64_t count = f.point_count();
    if (count > 0) rectangles_[i] = {f.min_x, f.min_y, f.max_x, f.max_y};
    if (i == 0) {
      if (f.record10_copy && (f.record10_copy->implicit_levels & (1u << 30)))
        report_warning(sink_, "'%s' is a buffered tile", names_[i].c_str());
      if (!keep_tiling_)
        f.clear_record10();
      else if (!f.record10_copy)
        report_warning(sink_, "'%s' has no tiling record to keep", names_[i].c_str());
      take_over_header(header, f);
      f.offset_to_point_data = f.header_size;
      full_las = header.attribute_count > 0;
    }
    // The first file with points sets the values and later ones add to them. With counts of 0, 100
    // and 50, the second file replaces what the empty first one left, and the third brings the
    // total to 150.
    if (i == 0 || (count > 0 && total == 0)) {
      if (i > 0) {
        // All earlier files were empty: this one gives counts, bounds and values.
        header.number_of_point_records = f.number_of_point_records;
        std::copy(f.number_of_points_by_return, f.number_of_points_by_return + 5, header.number_of_points_by_return);
        header.min_x = f.min_x, header.max_x = f.max_x, header.min_y = f.min_y, header.max_y = f.max_y;
        header.min_z = f.min_z, header.max_z = f.max_z;
        static_cast<LasScaleOffset&>(header) = f;
      }
      // The extended counts are kept up whatever the LAS version, next to the 32-bit ones.
      header.extended_number_of_point_records =
          f.number_of_point_records ? f.number_of_point_records : f.extended_number_of_point_records;
      for (int r5 = 0; r5 < 5; r5++)
        header.extended_number_of_points_by_return[r5] = f.points_by_return(r5);
      if (f.version_minor >= 4)
        for (int r15 = 5; r15 < 15; r15++)
          header.extended_number_of_points_by_return[r15] = f.extended_number_of_points_by_return[r15];
      if (source_numbering_ || source_from_header_) header.file_source_ID = 0;
      total = count;
    } else if (count > 0) {
      total += count;
      header.number_of_point_records += f.number_of_point_records;
      for (int r5 = 0; r5 < 5; r5++) {
        header.number_of_points_by_return[r5] += f.number_of_points_by_return[r5];
        header.extended_number_of_points_by_return[r5] += f.points_by_return(r5);
      }
      header.extended_number_of_point_records += f.point_count();
      if (header.version_minor >= 4)
        for (int r15 = 5; r15 < 15; r15++)
          header.extended_number_of_points_by_return[r15] += f.extended_number_of_points_by_return[r15];
      header.min_x = std::min(header.min_x, f.min_x), header.max_x = std::max(header.max_x, f.max_x);
      header.min_y = std::min(header.min_y, f.min_y), header.max_y = std::max(header.max_y, f.max_y);
      header.min_z = std::min(header.min_z, f.min_z), header.max_z = std::max(header.max_z, f.max_z);
    }
    // Empty files are left out of the comparison, as their differing scale factors or offsets
    // would force a conversion that no point needs.
    if (i > 0 && count > 0) {
      if (f.x_scale_factor != header.x_scale_factor || f.y_scale_factor != header.y_scale_factor ||
          f.z_scale_factor != header.z_scale_factor)
        rescale_ = true;
      if (f.x_offset != header.x_offset || f.y_offset != header.y_offset || f.z_offset != header.z_offset)
        reoffset_ = true;
      if (f.point_data_format != header.point_data_format && !warned_format_) {
        report_warning(sink_, "merging point format %d with point format %d", header.point_data_format,
                       f.point_data_format);
        warned_format_ = true;
      }
      if (f.point_data_record_length != header.point_data_record_length && !warned_length_) {
        report_warning(sink_, "merging record length %d with record length %d", header.point_data_record_length,
                       f.point_data_record_length);
        warned_length_ = true;
      }
      if (!warned_attributes_ && f.attribute_count != header.attribute_count) {
        report_warning(sink_, "merging %d attributes with %d attributes", header.attribute_count, f.attribute_count);
        warned_attributes_ = true;
      }
      // The first difference sets the warning flag, which also ends the loop, so one attribute is
      // reported and not the whole list.
      for (int32_t k = 0; k < f.attribute_count && !warned_attributes_ && f.attribute_count == header.attribute_count;
           k++)
        if (std::memcmp(&f.attribute_descriptors[k], &header.attribute_descriptors[k], sizeof(LasAttributeDescriptor))) {
          report_warning(sink_, "attribute %d differs between the merged files", k);
          warned_attributes_ = true;
        }
    }
    // The same reader object opens the next file, so this one has to be finished first.
    r.close(true);
  }
  if (total > UINT32_MAX && header.version_minor < 4)
    report_warning(sink_, "LAS 1.%d cannot count %" PRIu64 " merged points", header.version_minor, total);
  if (requested_scale_) {
    double* scales[3] = {&header.x_scale_factor, &header.y_scale_factor, &header.z_scale_factor};
    // A requested scale factor of 0 means no request for that axis. Offsets have no such exception
    // below, because 0 is an ordinary offset.
    for (int a = 0; a < 3; a++)
      if ((*requested_scale_)[a] != 0 && (*requested_scale_)[a] != *scales[a]) {
        *scales[a] = (*requested_scale_)[a];
        rescale_ = true;
      }
  }
  if (requested_offset_) {
    double* offsets[3] = {&header.x_offset, &header.y_offset, &header.z_offset};
    for (int a = 0; a < 3; a++)
      if ((*requested_offset_)[a] != *offsets[a]) {
        *offsets[a] = (*requested_offset_)[a];
        reoffset_ = true;
      }
  }
  if (!prepare_point_for(point, header, sink_)) {
    report_error(sink_, "point format %d with record length %d cannot be merged", header.point_data_format,
                 header.point_data_record_length);
    return false;
  }
  // Comes after the requested values are in place, because a requested scale factor may be too
  // fine for the merged bounds.
  fit_raw_range(header, sink_, rescale_, reoffset_);
  // The scanning reader is kept for the points when nothing needs converting. That also leaves
  // open the direct path for plain LAS readers, which open_next_file chooses.
  if (rescale_ || reoffset_) reader_.reset(new_reader(true));
  npoints = int64_t(total);
  p_count = 0;
  current_ = 0;
  return true;
}

// Opens the next file that can contribute, passing over those whose rectangle lies outside the
// area. The area's bounds are taken from the merged header, where the inside_ methods put them.
// Returns false both when no file is left and when one fails to open, so a failure ends the merged
// read.
bool PointReader_joined::open_next_file() {
  while (current_ < names_.size()) {
    const auto& r = rectangles_[current_];
    // A rectangle includes its upper edges, so a file starting exactly at its max_x is opened; for
    // a tile or a circle such a file is skipped.
    bool meets = area_ == area_none ||
                 (area_ == area_rectangle
                      ? r[0] <= header.max_x && r[1] <= header.max_y && r[2] >= header.min_x && r[3] >= header.min_y
                      : r[0] < header.max_x && r[1] < header.max_y && r[2] >= header.min_x && r[3] >= header.min_y);
    if (meets) break;
    current_++;
  }
  if (current_ >= names_.size() || !reader_) return false;
  const std::string& name = names_[current_];
  if (!open_file(*reader_, name, false)) {
    report_error(sink_, "cannot open '%s' to read its points", name.c_str());
    return false;
  }
  // Only readers that can seek go by an index; the others would end an
  // indexed read early.
  if (kind_ == Kind::las || kind_ == Kind::bin || kind_ == Kind::qfit) {
    auto index = std::make_unique<SpatialIndex>();
    index->set_message_sink(sink_);
    // A missing or unreadable index is no error; the file is then read without one.
    if (index->read_beside(name.c_str())) reader_->set_index(index.release());
  }
  // Must run before current_ moves on. Without ids the number is the start plus the file's
  // position: a start of 10 gives the third file 12. With ids it is the id plus one, so id 7 gives
  // 8.
  if (file_transform_) {
    if (source_numbering_)
      file_transform_->set_point_source(
          uint16_t(ids_.empty() ? source_numbering_ + int32_t(current_) : ids_[current_] + 1));
    else if (source_from_header_)
      file_transform_->set_point_source(reader_->header.file_source_ID);
  }
  // Repeated for each file, since point formats and record lengths may differ between files.
  copier_.prepare(point, reader_->point);
  current_++;
  reader_open_ = true;
  // Filter, transform and area are handed over for every file, as the merged reader only stores
  // them.
  if (file_filter_) reader_->set_filter(file_filter_);
  if (file_transform_) reader_->set_transform(file_transform_);
  if (area_ == area_tile) reader_->inside_tile(tile_[0], tile_[1], tile_[2]);
  if (area_ == area_circle) reader_->inside_circle(circle_[0], circle_[1], circle_[2]);
  if (area_ == area_rectangle) reader_->inside_rectangle(rectangle_[0], rectangle_[1], rectangle_[2], rectangle_[3]);
  PointReader& inner = *reader_;
  direct_ = nullptr;
  // Points may bypass the copier only if nothing has to happen to them on the way: no conversion,
  // filter, transform or index, and the same layout. The type must match exactly, because a
  // converting variant is also a PointReader_las and would pass a mere cast.
  if (kind_ == Kind::las && typeid(inner) == typeid(PointReader_las) && copier_.same_layout() && !file_filter_ &&
      !file_transform_ && !inner.get_index() && static_cast<PointReader_las&>(inner).reads_raw())
    direct_ = &static_cast<PointReader_las&>(inner);
  return true;
}

// The counts and bounds that binary files and text files read without a
// pre-scan know only once they are read.
void PointReader_joined::end_of_file() {
  LasFileHeader& f = reader_->header;
  bool text_counts = kind_ == Kind::text && !populate_;
  if (kind_ == Kind::bin || text_counts) {
    // Only text files add to the number of points here; that of binary files was added when open
    // scanned the headers.
    if (text_counts) header.number_of_point_records += f.number_of_point_records;
    for (int r = 0; r < 5; r++) header.number_of_points_by_return[r] += f.number_of_points_by_return[r];
    header.min_x = std::min(header.min_x, f.min_x), header.max_x = std::max(header.max_x, f.max_x);
    header.min_y = std::min(header.min_y, f.min_y), header.max_y = std::max(header.max_y, f.max_y);
    header.min_z = std::min(header.min_z, f.min_z), header.max_z = std::max(header.max_z, f.max_z);
  }
  reader_->close(true);
  reader_open_ = false;
  direct_ = nullptr;
  // Clears the merged point so that no value of this file's last point stays in it.
  point.zero();
}

bool PointReader_joined::read_next_point() {
  // Most points of uncompressed LAS files: the next of the block read, moved
  // straight into the merged point; the inner reader's area test applies to
  // it, as both points have the same scale factors and offsets here.
  if (direct_) {
    // Takes points only from the block already in memory. When that is used up, control falls
    // through to the general path, which reads on or changes files.
    while (direct_->take_block_point(point)) {
      if (area_ != area_none && !direct_->inside_area(point)) continue;
      p_count++;
      return true;
    }
  }
  return read_point_of_files();
}

// Delivers the next point from whichever file has one. When a file gives no more, its results are
// collected and the next is opened within the same call, so files that yield nothing go unnoticed
// by the caller.
bool PointReader_joined::read_point_of_files() {
  // With no file open, reading may start only while current_ is still 0. A later position means
  // the files have run out or the reader was closed, and the call returns false.
  if (!reader_open_ && (current_ != 0 || !open_next_file())) return false;
  for (;;) {
    if (direct_) {
      while (direct_->read_next_point_into(point)) {
        // The direct path goes around the inner reader's own area test, so it is made here.
        if (area_ != area_none && !direct_->inside_area(point)) continue;
        p_count++;
        return true;
      }
    } else if (reader_->read_point()) {
      copier_.copy(point, reader_->point);
      p_count++;
      return true;
    }
    end_of_file();
    if (!open_next_file()) return false;
  }
}

// Keeps current_, so once a file has been opened, reading does not resume after a close until open
// is called again.
void PointReader_joined::close(bool close_stream) {
  if (reader_ && reader_open_) reader_->close(close_stream);
  reader_open_ = false;
  direct_ = nullptr;
}

bool PointReader_joined::clear_area() {
  area_ = area_none;
  // A file being read is released from the area at once; files passed over earlier are not
  // revisited.
  if (reader_ && reader_open_) reader_->clear_area();
  return PointReader::clear_area();
}

// Stores the tile for the files opened from now on; a file already open is not told. It belongs
// after open, which rebuilds the header bounds set here, and before the first point is read.
bool PointReader_joined::inside_tile(float ll_x, float ll_y, float size) {
  area_ = area_tile;
  tile_[0] = ll_x, tile_[1] = ll_y, tile_[2] = size;
  store_tile(ll_x, ll_y, size);
  header.min_x = ll_x, header.min_y = ll_y;
  // Stays one scale step inside the edge, so that neighbouring tiles do not share a bound: a tile
  // from 1000 of size 500 at scale 0.01 ends at 1499.99.
  header.max_x = ll_x + size - tile_edge_steps * header.x_scale_factor;
  header.max_y = ll_y + size - tile_edge_steps * header.y_scale_factor;
  return true;
}

bool PointReader_joined::inside_circle(double centre_x, double centre_y, double radius) {
  area_ = area_circle;
  circle_[0] = centre_x, circle_[1] = centre_y, circle_[2] = radius;
  store_circle(centre_x, centre_y, radius);
  // The header gets the square around the circle, and files are chosen by it. One that touches
  // only a corner of the square is opened although it may give no points.
  header.min_x = centre_x - radius, header.min_y = centre_y - radius;
  header.max_x = centre_x + radius, header.max_y = centre_y + radius;
  return true;
}

bool PointReader_joined::inside_rectangle(double min_x, double min_y, double max_x, double max_y) {
  area_ = area_rectangle;
  rectangle_[0] = min_x, rectangle_[1] = min_y, rectangle_[2] = max_x, rectangle_[3] = max_y;
  store_rectangle(min_x, min_y, max_x, max_y);
  // These bounds replace those of the files and are what open_next_file compares, so the merged
  // header describes the requested area and not the extent of the points found.
  header.min_x = min_x, header.min_y = min_y, header.max_x = max_x, header.max_y = max_y;
  return true;
}
