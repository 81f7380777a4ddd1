/*
 * Delivers a main file's points and after them those of its neighbours, which open() has read into
 * memory beforehand. open() derives a packed record layout from the own point, fills the chunks
 * record by record and settles the header last, once both sources are counted and bounded.
 * read_next_point() draws on the main reader until it ends, then walks the buffer by index; both
 * paths requantise to the header's values before the area test. Files and reading options have to
 * be set before open(), where the two openers use them. The chunks come from a pool shared by the
 * readers of the process.
 */
#include "PointReader_neighbours.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdlib>
#include <mutex>
#include <new>
#include <cstring>

#include "FormatReader.h"
#include "InputFile.h"
#include "LazDescription.h"
#include "Messages.h"
#include "PointCopyingReader.h"
#include "PointReader_joined.h"

namespace {

// Bytes of a point item in a buffered record: the item's own size, but for
// the extended core its in-memory block up to and with the GPS time.
uint32_t buffered_size(const LazItem& item) {
  return item.type == LazItemType::point_extended ? 40 : item.size;
}

// 2 MiB. A chunk of 16 MiB is eight of these, which keeps its size a multiple of the alignment, as
// aligned_alloc asks.
constexpr size_t huge_page = size_t(2) << 20;
// Chunks kept from closed readers, at most this many.
constexpr size_t max_spare_chunks = 32;
// The mutex guards the list, since readers in several threads may take and return chunks at once.
// What is still here at program end is freed by the destructor.
struct SpareChunks {
  std::mutex mutex;
  std::vector<uint8_t*> chunks;
  ~SpareChunks() {
    for (uint8_t* chunk : chunks) std::free(chunk);
  }
} spare;

// Copies a point item; the common sizes as copies of a fixed size, which
// the compiler turns into plain moves instead of a library call.
inline void copy_item(uint8_t* to, const uint8_t* from, uint32_t size) {
  switch (size) {
    case 20: std::memcpy(to, from, 20); break;
    case 8: std::memcpy(to, from, 8); break;
    case 6: std::memcpy(to, from, 6); break;
    case 40: std::memcpy(to, from, 40); break;
    default: std::memcpy(to, from, size);
  }
}

// A spare chunk is handed out whatever size was asked for, so callers must all ask for the same
// size, as append_to_buffer() does with chunk_bytes. The memory still holds the records of its
// last use.
uint8_t* take_chunk(size_t bytes) {
  {
    std::lock_guard<std::mutex> lock(spare.mutex);
    if (!spare.chunks.empty()) {
      uint8_t* chunk = spare.chunks.back();
      spare.chunks.pop_back();
      return chunk;
    }
  }
  // Huge pages where the system offers them: the first touch of millions
  // of small pages costs more than the copy.
  void* chunk = std::aligned_alloc(huge_page, bytes);
  if (!chunk) throw std::bad_alloc();
  // This is a hint whose result is not looked at: the chunk works with ordinary pages too.
  madvise(chunk, bytes, MADV_HUGEPAGE);
  return static_cast<uint8_t*>(chunk);
}

// Widens the header's bounds by the real coordinates of raw extremes
// given in these scale factors and offsets.
void grow_bounds(LasFileHeader& header, const LasScaleOffset& values, const int32_t* low, const int32_t* high) {
  // The extremes must come from at least one point. The caller starts them at INT32_MAX and
  // INT32_MIN, which would blow the bounds up to the whole raw range.
  const double scale[3] = {values.x_scale_factor, values.y_scale_factor, values.z_scale_factor};
  const double offset[3] = {values.x_offset, values.y_offset, values.z_offset};
  double* mins[3] = {&header.min_x, &header.min_y, &header.min_z};
  double* maxs[3] = {&header.max_x, &header.max_y, &header.max_z};
  for (int a = 0; a < 3; a++) {
    double first = low[a] * scale[a] + offset[a], last = high[a] * scale[a] + offset[a];
    // A negative scale turns the order round: raw 100 to 200 at a scale of -0.01 gives -1 and -2,
    // which have to change places before the comparison.
    if (first > last) std::swap(first, last);
    *mins[a] = std::min(*mins[a], first);
    *maxs[a] = std::max(*maxs[a], last);
  }
}

// Keeps up to 32 chunks, 512 MiB in all, and frees the rest. The list is emptied at the end, so
// that a second call for the same reader returns nothing twice.
void give_back_chunks(std::vector<uint8_t*>& chunks) {
  std::lock_guard<std::mutex> lock(spare.mutex);
  for (uint8_t* chunk : chunks) {
    if (spare.chunks.size() < max_spare_chunks)
      spare.chunks.push_back(chunk);
    else
      std::free(chunk);
  }
  chunks.clear();
}

}  // namespace

PointReader_neighbours::PointReader_neighbours() {
  // open() asks this opener for one reader and takes all neighbour files from it as a single run
  // of points.
  neighbour_opener_.set_merge(true);
}

PointReader_neighbours::~PointReader_neighbours() {
  close(true);
  give_back_chunks(chunks_);
}

// This setter and those below pass the value to both openers, so that main and neighbour files are
// interpreted alike. They have no effect on readers that are already open.
void PointReader_neighbours::set_scale_factors(const double* scale) {
  main_opener_.set_new_scale(scale);
  neighbour_opener_.set_new_scale(scale);
}
void PointReader_neighbours::set_offsets(const double* offset) {
  main_opener_.set_new_offset(offset);
  neighbour_opener_.set_new_offset(offset);
}
void PointReader_neighbours::set_intensity_offset(float value) {
  main_opener_.set_intensity_offset(value);
  neighbour_opener_.set_intensity_offset(value);
}
void PointReader_neighbours::set_intensity_scale(float value) {
  main_opener_.set_intensity_scale(value);
  neighbour_opener_.set_intensity_scale(value);
}
void PointReader_neighbours::set_scan_angle_offset(float value) {
  main_opener_.set_scan_angle_offset(value);
  neighbour_opener_.set_scan_angle_offset(value);
}
void PointReader_neighbours::set_scan_angle_scale(float value) {
  main_opener_.set_scan_angle_scale(value);
  neighbour_opener_.set_scan_angle_scale(value);
}
void PointReader_neighbours::set_parse_string(const char* text) {
  main_opener_.set_parse_string(text);
  neighbour_opener_.set_parse_string(text);
}
void PointReader_neighbours::set_skip_lines(int32_t lines) {
  main_opener_.set_skip_lines(lines);
  neighbour_opener_.set_skip_lines(lines);
}
void PointReader_neighbours::set_populate_header(bool on) {
  main_opener_.set_populate_header(on);
  neighbour_opener_.set_populate_header(on);
}

namespace {

// Opens the file and closes it again at once, so that a bad name is reported when it is given and
// not first in open(). A name that fails here is never added to its opener.
bool readable(const char* name, MessageSink* sink, const char* what) {
  if (!name) {
    report_error(sink, "no %s file name given", what);
    return false;
  }
  // Opened as the file is read later: a FIFO or device is refused at once.
  const int probe = open_input_file(name, nullptr, sink);
  if (probe < 0) {
    report_error(sink, "cannot open the %s file '%s'", what, name);
    return false;
  }
  ::close(probe);
  return true;
}

}  // namespace

bool PointReader_neighbours::set_main_file(const char* file_name) {
  return readable(file_name, sink_, "main") && main_opener_.add_name(file_name, false);
}

bool PointReader_neighbours::add_neighbour_file(const char* file_name) {
  return readable(file_name, sink_, "neighbour") && neighbour_opener_.add_name(file_name, false);
}

// Remembered for the next open() and passed on to a main reader that is already open. Points in
// the buffer went through the filter of their own open() and are not filtered again.
void PointReader_neighbours::set_filter(PointFilter* filter) {
  file_filter_ = filter;
  if (main_reader_) main_reader_->set_filter(filter);
}

void PointReader_neighbours::set_transform(PointTransform* transform) {
  file_transform_ = transform;
  if (main_reader_) main_reader_->set_transform(transform);
}

// Writes one record of record_size_ bytes at write_at_. put_record() may do the whole job; where
// it returns false, the parts are copied one after the other. take_from_buffer() has to read in
// the same order, so a change to one needs the same change in the other.
inline void PointReader_neighbours::append_to_buffer(const PointRecord& from, const Parts& from_parts) {
  // open() sets the count to 0, so the first neighbour point fetches the first chunk and a main
  // file without neighbour points takes none.
  if (chunk_left_ == 0) {
    chunks_.push_back(take_chunk(chunk_bytes));
    write_at_ = chunks_.back();
    chunk_left_ = records_per_chunk_;
  }
  uint8_t* out = write_at_;
  write_at_ += record_size_;
  chunk_left_--;
  buffered_++;
  if (from.put_record(out)) return;
  for (const auto& [item, size] : from_parts) {
    copy_item(out, item, size);
    out += size;
  }
}

// The order matters: the main file comes first because its bounds place the rectangle for the
// neighbours, and fit_raw_range() comes last because it needs the bounds of both. The main values
// are noted just before it.
bool PointReader_neighbours::open() {
  if (main_opener_.file_count() == 0) {
    report_error(sink_, "no main file to read with its neighbours");
    return false;
  }
  main_opener_.set_message_sink(sink_);
  neighbour_opener_.set_message_sink(sink_);
  main_reader_.reset(main_opener_.open());
  if (!main_reader_) {
    report_error(sink_, "cannot open the main file '%s'", main_opener_.name_at(0));
    return false;
  }
  if (file_filter_) main_reader_->set_filter(file_filter_);
  if (file_transform_) main_reader_->set_transform(file_transform_);
  take_over_header(header, main_reader_->header);
  main_reader_->header.offset_to_point_data = main_reader_->header.header_size;
  if (!prepare_point_for(point, header, sink_)) return false;
  // Lists where the own point keeps the bytes of its items and adds up their sizes. Items of 20
  // and 8 bytes make a record of 28, and 16777216 / 28 puts 599186 whole records into a chunk. The
  // pointers lead into the point, so the list must be rebuilt whenever the point is prepared anew.
  record_size_ = 0;
  parts_.clear();
  for (uint16_t i = 0; i < point.item_count; i++) {
    parts_.emplace_back(point.item_pointers[i], buffered_size(point.items[i]));
    record_size_ += parts_.back().second;
  }
  give_back_chunks(chunks_);
  buffered_ = 0;
  chunk_left_ = 0;
  records_per_chunk_ = uint32_t(chunk_bytes / std::max<uint32_t>(record_size_, 1));
  main_copier_.prepare(point, main_reader_->point);

  if (neighbour_opener_.file_count() > 0) {
    header.rebuild_record20();
    // The neighbours' points are kept in their own scale factors and
    // offsets, so that none overflows on the way; reading brings them to
    // the header's.
    std::unique_ptr<PointReader> neighbours(neighbour_opener_.open());
    if (!neighbours) {
      report_error(sink_, "cannot open the neighbour file '%s'", neighbour_opener_.name_at(0));
      return false;
    }
    if (neighbours->header.point_data_format != header.point_data_format)
      report_warning(sink_, "neighbours of point format %d beside a main file of point format %d",
                     neighbours->header.point_data_format, header.point_data_format);
    if (neighbours->header.point_data_record_length != header.point_data_record_length)
      report_warning(sink_, "neighbours of record length %d beside a main file of record length %d",
                     neighbours->header.point_data_record_length, header.point_data_record_length);
    if (file_filter_) neighbours->set_filter(file_filter_);
    if (file_transform_) neighbours->set_transform(file_transform_);
    // The bounds are still those of the main file alone here; they grow only after the loop. With
    // min_x 1000 and a margin of 25 the neighbours are read from 975 on.
    neighbours->inside_rectangle(header.min_x - margin_, header.min_y - margin_, header.max_x + margin_,
                                 header.max_y + margin_);
    // Copied because the neighbours' reader is gone when this block ends, while requantise() needs
    // the values for each buffered point.
    neighbour_values_ = *neighbours->header.scale_offset_part();
    PointFieldCopier copier;
    copier.prepare(point, neighbours->point);
    // Points of the same items are buffered from the neighbours' point as
    // they are; others are laid out as the own point first.
    const bool same = copier.same_layout();
    // The sizes stay as they are and only the pointers are turned to the neighbours' point, which
    // saves a copy for each point.
    auto from_parts = parts_;
    if (same)
      for (size_t i = 0; i < from_parts.size(); i++) from_parts[i].first = neighbours->point.item_pointers[i];
    const PointRecord& laid_out = same ? neighbours->point : point;
    // The bounds grow by the extremes of the raw coordinates, turned into
    // real ones once at the end.
    const PointRecord& n = neighbours->point;
    // Started at the opposite ends, so that the first point sets both low and high.
    int32_t low[3] = {INT32_MAX, INT32_MAX, INT32_MAX}, high[3] = {INT32_MIN, INT32_MIN, INT32_MIN};
    uint64_t by_return[8] = {};  // by the legacy return number, 0 to 7
    while (neighbours->read_point()) {
      if (!same) copier.copy(point, neighbours->point);
      append_to_buffer(laid_out, from_parts);
      by_return[laid_out.return_number]++;
      low[0] = std::min(low[0], n.X), high[0] = std::max(high[0], n.X);
      low[1] = std::min(low[1], n.Y), high[1] = std::max(high[1], n.Y);
      low[2] = std::min(low[2], n.Z), high[2] = std::max(high[2], n.Z);
    }
    neighbours->close(true);
    // The legacy table has five entries, so return numbers 0, 6 and 7 are left out of it.
    if (!laid_out.extended_point_type)
      for (int r = 1; r <= 5; r++) header.number_of_points_by_return[r - 1] += uint32_t(by_return[r]);
    if (buffered_) grow_bounds(header, neighbour_values_, low, high);
    if (header.number_of_point_records)
      header.number_of_point_records += uint32_t(buffered_);
    else
      header.extended_number_of_point_records += buffered_;
    report_warning(sink_, "%" PRIu64 " points of the neighbours buffered", buffered_);
  }
  // Main points arrive in the main file's values, buffered ones in the
  // neighbours'; either is requantised where it differs from the header's.
  main_values_ = *header.scale_offset_part();
  bool rescaled = false, reoffset = false;
  fit_raw_range(header, sink_, rescaled, reoffset);
  npoints = int64_t(header.point_count());
  p_count = 0;
  read_position_ = 0;
  main_done_ = false;
  return true;
}

// Works because all chunks but the last are full. With 599186 records of 28 bytes to a chunk,
// index 600000 is record 814 of chunk 1, at byte 22792.
void PointReader_neighbours::take_from_buffer(uint64_t index) {
  const uint8_t* in = chunks_[size_t(index / records_per_chunk_)] + size_t(index % records_per_chunk_) * record_size_;
  if (!point.take_record(in)) {
    for (const auto& [to, size] : parts_) {
      copy_item(to, in, size);
      in += size;
    }
  }
  // The record of a legacy point carries no extended fields; without this they would still be
  // those of the point read before.
  if (!point.extended_point_type) point.fill_extended_from_legacy();
}

namespace {

bool same_values(const LasScaleOffset& a, const LasScaleOffset& b) {
  return a.x_scale_factor == b.x_scale_factor && a.y_scale_factor == b.y_scale_factor &&
         a.z_scale_factor == b.z_scale_factor && a.x_offset == b.x_offset && a.y_offset == b.y_offset &&
         a.z_offset == b.z_offset;
}

}  // namespace

// Goes through the real coordinate: raw 12345 at scale 0.01 and offset 0 is 123.45, which becomes
// 23450 at scale 0.001 and offset 100. Equal values return early, so such points keep their raw
// numbers without any rounding.
void PointReader_neighbours::requantise(const LasScaleOffset& from) {
  if (same_values(from, header)) return;
  int32_t* raw[3] = {&point.X, &point.Y, &point.Z};
  const double old_scale[3] = {from.x_scale_factor, from.y_scale_factor, from.z_scale_factor};
  const double old_offset[3] = {from.x_offset, from.y_offset, from.z_offset};
  const double scale[3] = {header.x_scale_factor, header.y_scale_factor, header.z_scale_factor};
  const double offset[3] = {header.x_offset, header.y_offset, header.z_offset};
  for (int a = 0; a < 3; a++)
    *raw[a] = int32_t(format_rules::quantise(*raw[a] * old_scale[a] + old_offset[a], offset[a], scale[a]));
}

// Tests real coordinates, so the point must already be in the header's values. The circle leaves
// out its rim. A tile leaves out its upper edges, so that a point at x = 100 belongs to the tile
// that starts there and not also to the one that ends there; a rectangle includes them.
bool PointReader_neighbours::inside_area() const {
  if (area_ == area_none) return true;
  double x = point.get_x(), y = point.get_y();
  if (area_ == area_circle) {
    double dx = x - circle_[0], dy = y - circle_[1];
    return dx * dx + dy * dy < circle_[2] * circle_[2];
  }
  bool upper_inclusive = area_ == area_rectangle;
  return x >= area_bounds_[0] && y >= area_bounds_[1] &&
         (upper_inclusive ? x <= area_bounds_[2] && y <= area_bounds_[3] : x < area_bounds_[2] && y < area_bounds_[3]);
}

bool PointReader_neighbours::read_next_point() {
  for (;;) {
    if (!main_done_ && main_reader_ && main_reader_->read_point()) {
      main_copier_.copy(point, main_reader_->point);
      requantise(main_values_);
    } else if (read_position_ < buffered_) {
      // From the first buffered point on, the main reader is not asked again.
      main_done_ = true;
      take_from_buffer(read_position_++);
      requantise(neighbour_values_);
    } else {
      if (main_reader_) main_reader_->close(true);
      point.zero();
      return false;
    }
    // Points outside the area are passed over without being counted, so p_count is the number
    // delivered and can stay below npoints.
    if (!inside_area()) continue;
    p_count++;
    return true;
  }
}

// The buffer stays; its chunks go back with the next open() or the destructor.
void PointReader_neighbours::close(bool close_stream) {
  if (main_reader_) main_reader_->close(close_stream);
}

// The area narrows the header bounds and restricts the points delivered.
bool PointReader_neighbours::inside_tile(float ll_x, float ll_y, float size) {
  // To be called after open(), which takes the header bounds from the main file again.
  area_ = area_tile;
  area_bounds_[0] = ll_x, area_bounds_[1] = ll_y, area_bounds_[2] = ll_x + size, area_bounds_[3] = ll_y + size;
  header.min_x = ll_x, header.min_y = ll_y;
  // One raw step below the edge, since the edge itself is outside: a tile from 500000 with size
  // 1000 and scale 0.01 ends at 500999.99.
  header.max_x = ll_x + size - header.x_scale_factor;
  header.max_y = ll_y + size - header.y_scale_factor;
  return true;
}

bool PointReader_neighbours::inside_circle(double centre_x, double centre_y, double radius) {
  area_ = area_circle;
  circle_[0] = centre_x, circle_[1] = centre_y, circle_[2] = radius;
  // The bounds are the square around the circle, so a point in a corner lies within them and is
  // still not delivered.
  header.min_x = centre_x - radius, header.min_y = centre_y - radius;
  header.max_x = centre_x + radius, header.max_y = centre_y + radius;
  return true;
}

bool PointReader_neighbours::inside_rectangle(double min_x, double min_y, double max_x, double max_y) {
  area_ = area_rectangle;
  area_bounds_[0] = min_x, area_bounds_[1] = min_y, area_bounds_[2] = max_x, area_bounds_[3] = max_y;
  header.min_x = min_x, header.min_y = min_y, header.max_x = max_x, header.max_y = max_y;
  return true;
}
