/*
 * Passes points on from a wrapped reader and writes each one on the way. open takes ownership of
 * the inner reader, moves its header here, lays out the own point for that header and then lets
 * the subclass open the writer, in this order because each step uses the one before. From then on
 * read_next_point copies the inner point into the own one and hands that to the writer. The end of
 * the points closes the writer but leaves the inner reader open; close or the destructor ends
 * both. Filters and region queries go straight to the inner reader.
 */
#include "PointCopyingReader.h"

#include <cstdlib>
#include <cstring>

#include "LazDescription.h"
#include "Messages.h"
#include "PointWriter_las.h"

PointCopyingReader::~PointCopyingReader() {
  // In a destructor this runs the close of this class, not an override further down. It leaves
  // both pointers null, so the deletes below then do nothing.
  if (inner || writer) close(true);
  delete inner;
  delete writer;
}

void PointCopyingReader::set_filter(PointFilter* filter) {
  if (inner) inner->set_filter(filter);
}

void PointCopyingReader::set_transform(PointTransform* transform) {
  if (inner) inner->set_transform(transform);
}

bool PointCopyingReader::inside_tile(float ll_x, float ll_y, float size) {
  return inner && inner->inside_tile(ll_x, ll_y, size);
}

bool PointCopyingReader::inside_circle(double centre_x, double centre_y, double radius) {
  return inner && inner->inside_circle(centre_x, centre_y, radius);
}

bool PointCopyingReader::inside_rectangle(double min_x, double min_y, double max_x, double max_y) {
  return inner && inner->inside_rectangle(min_x, min_y, max_x, max_y);
}

namespace {

template <class T>
T* copy_block(const T* from, size_t count) {
  // Null stands both for nothing to copy and for a failed allocation; the caller has to tell them
  // apart by the count.
  if (!from || count == 0) return nullptr;
  T* to = static_cast<T*>(std::malloc(count * sizeof(T)));
  if (to) std::memcpy(to, from, count * sizeof(T));
  return to;
}

}  // namespace

void take_over_header(LasFileHeader& header, LasFileHeader& from) {
  // After these assignments both headers point to the same records. Clearing the pointers in the
  // source leaves this header as their one owner, so nothing is freed twice.
  static_cast<LasScaleOffset&>(header) = from;
  static_cast<LasHeaderFields&>(header) = from;
  from.user_data_in_header = nullptr;
  from.vlrs = nullptr;
  from.evlrs = nullptr;
  from.laz_description = nullptr;
  from.record10_copy = nullptr;
  from.record20_copy = nullptr;
  from.user_data_after_header = nullptr;
  from.waveform_descriptors = nullptr;
  from.geotiff_directory = nullptr;
  from.geotiff_keys = nullptr;
  from.geotiff_doubles = nullptr;
  from.geotiff_ascii = nullptr;
  from.wkt_math_transform = nullptr;
  from.wkt_coordinate_system = nullptr;
  from.classification_table = nullptr;
  // The attributes: copies of the own.
  if (from.attribute_count > 0 && from.attribute_descriptors) {
    size_t count = size_t(from.attribute_count);
    header.attribute_count = from.attribute_count;
    header.attribute_descriptors = copy_block(from.attribute_descriptors, count);
    header.attribute_starts = copy_block(from.attribute_starts, count);
    header.attribute_sizes = copy_block(from.attribute_sizes, count);
    header.attributes_owned = 1;
    // One failed copy sets the count to 0, so that no loop over the attributes follows a null
    // array.
    if (!header.attribute_descriptors || !header.attribute_starts || !header.attribute_sizes)
      header.attribute_count = 0;
  }
}

bool prepare_point_for(PointRecord& point, LasFileHeader& header, MessageSink* sink) {
  if (header.laz_description && header.laz_description->item_count > 0) {
    point.reset();
    uint16_t count = header.laz_description->item_count;
    // The point gets its own copy of the items, apart from the array that the header's description
    // holds.
    LazItem* items = new LazItem[count];
    std::copy(header.laz_description->items, header.laz_description->items + count, items);
    point.scale_offset = header.scale_offset_part();
    return point.init_items(count, items);
  }
  return point.init(header.scale_offset_part(), header.point_data_format, header.point_data_record_length, nullptr,
                    sink);
}

// Once the reader is stored it belongs to this object, even when a later step fails and false is
// returned; the caller must not delete it then.
bool PointCopyingReader::open(PointReader* inner_reader) {
  if (!inner_reader) {
    report_error(sink_, "there is no reader to wrap");
    return false;
  }
  inner = inner_reader;
  take_over_header(header, inner->header);
  release_inner_records();
  if (!prepare_point_for(point, header, sink_)) return false;
  if (!open_output()) return false;
  npoints = int64_t(header.point_count());
  p_count = 0;
  return true;
}

void copy_point_fields(PointRecord& point, const PointRecord& from) {
  point.X = from.X;
  point.Y = from.Y;
  point.Z = from.Z;
  point.intensity = from.intensity;
  // Bytes 14, 15 and 25 hold packed fields and move whole, whatever the two formats are.
  point.core()[14] = from.core()[14];  // the return byte
  point.core()[15] = from.core()[15];  // the classification byte
  point.scan_angle_rank = from.scan_angle_rank;
  point.user_data = from.user_data;
  point.point_source_ID = from.point_source_ID;
  point.core()[25] = from.core()[25];  // the byte after the extended return byte
  // A field the source lacks is skipped, so the target keeps what it held before.
  if (from.has_gps_time) point.gps_time = from.gps_time;
  if (from.has_rgb) std::memcpy(point.rgb, from.rgb, (from.has_nir ? 4 : 3) * sizeof(uint16_t));
  if (from.has_wave_packet) std::memcpy(point.wave_packet, from.wave_packet, sizeof point.wave_packet);
  // The shorter length counts: from 6 extra bytes to 4, the first 4 are copied.
  if (from.extra_bytes && point.extra_bytes)
    std::memcpy(point.extra_bytes, from.extra_bytes, size_t(std::min(from.num_extra_bytes, point.num_extra_bytes)));
  if (from.extended_point_type) {
    point.extended_classification = from.extended_classification;
    point.extended_classification_flags = from.extended_classification_flags;
    point.extended_return_number = from.extended_return_number;
    point.extended_number_of_returns = from.extended_number_of_returns;
    point.extended_scan_angle = from.extended_scan_angle;
    point.extended_scanner_channel = from.extended_scanner_channel;
  } else if (point.extended_point_type) {
    // The legacy bytes are copied above.
    point.fill_extended_from_legacy();
    point.extended_scanner_channel = from.extended_scanner_channel;
  }
}

// Layouts are the same when item count, types and sizes agree in order. Items not wholly inside
// the first 48 bytes are listed for a copy of their own: one of 16 bytes at offset 40 ends at 56
// and is listed. Run it again whenever either layout changes.
void PointFieldCopier::prepare(const PointRecord& to, const PointRecord& from) {
  outside_.clear();
  same_ = to.item_count == from.item_count && to.items && from.items;
  for (uint16_t i = 0; same_ && i < to.item_count; i++) {
    same_ = to.items[i].type == from.items[i].type && to.items[i].size == from.items[i].size;
    const uint8_t* at = to.item_pointers[i];
    if (at < to.core() || at + to.items[i].size > to.core() + fixed_block) outside_.emplace_back(i, to.items[i].size);
  }
  // A mismatch at a later item may come after entries were added; the field by field copy needs
  // none of them.
  if (!same_) outside_.clear();
}

bool PointCopyingReader::read_next_point() {
  if (inner && inner->read_point()) {
    copy_point_fields(point, inner->point);
    // The writer gets the own point, which is laid out for the header it was opened with.
    if (writer) writer->write_point(&point);
    p_count++;
    return true;
  }
  // Called while the writer is still open, so an override can still use it. It runs again if
  // reading goes on after the end.
  end_of_points();
  if (writer) {
    writer->close(true);
    delete writer;
    writer = nullptr;
  }
  point.zero();
  return false;
}

// close_stream reaches only the inner reader; the writer is closed with true either way. Nulling
// both pointers makes a second call do nothing.
void PointCopyingReader::close(bool close_stream) {
  if (inner) {
    inner->close(close_stream);
    delete inner;
    inner = nullptr;
  }
  if (writer) {
    writer->close(true);
    delete writer;
    writer = nullptr;
  }
}
