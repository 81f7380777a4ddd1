/*
 * Writes elements as 12-byte triples in blocks of up to 32, each behind a mask that tells vertices
 * from the rest. The version byte goes out in open, but the header waits for the first vertex or
 * segment, or for close, so metadata can be set in between. The last block, possibly empty, is
 * written by close.
 */
#include "SLwriter_slb.h"

#include <cstring>

#include "ByteOrder.h"
#include "PendingFinals.h"

namespace ostvale {

bool SLwriter_slb::open(FILE* stream) {
  if (!stream) return false;
  file = stream;
  const unsigned char version = 10;
  write_bytes(&version, 1);
  v_count = l_count = 0;
  count = 0;
  mask = 0;
  return true;
}

void SLwriter_slb::write_header() {
  header_written = true;
  std::string h;
  auto put_int = [&h](int32_t v) { h.append(reinterpret_cast<const char*>(&v), 4); };
  h.push_back(0);  // little-endian
  // Flag bytes say whether the offset, and further on the box, follows.
  h.push_back(offset_d ? 1 : 0);
  if (offset_d) h.append(reinterpret_cast<const char*>(offset_d->data()), 24);
  h.push_back(0);
  put_int(static_cast<int32_t>(comments.size()));
  for (const std::string& c : comments) {
    put_int(static_cast<int32_t>(c.size()));
    h += c;
  }
  put_int(nverts);
  put_int(nlines);
  bool box = bb_min_f && bb_max_f;
  h.push_back(box ? 1 : 0);
  if (box) {
    h.append(reinterpret_cast<const char*>(bb_min_f->data()), 12);
    h.append(reinterpret_cast<const char*>(bb_max_f->data()), 12);
  }
  write_bytes(h.data(), h.size());
}

void SLwriter_slb::flush_block(uint32_t written_mask) {
  write_bytes(&written_mask, 4);
  write_bytes(block, 12 * count);
  count = 0;
  mask = 0;
}

void SLwriter_slb::append(const int32_t element[3], bool vertex) {
  std::memcpy(block + 3 * count, element, 12);
  // The newest element enters at bit 31 and older ones move down, so in a full block bit i belongs
  // to element i.
  mask = vertex ? (mask >> 1) | 0x80000000u : mask >> 1;
  if (++count == 32) flush_block(mask);
}

void SLwriter_slb::write_vertex(const float v[3]) {
  if (!header_written) write_header();
  int32_t e[3];
  std::memcpy(e, v, 12);
  append(e, true);
  v_count++;
}

void SLwriter_slb::write_line(const int32_t idx[2], const bool fin[2]) {
  if (!header_written) write_header();
  const int32_t e[3] = {stream_reference(idx[0], v_count, fin[0]), stream_reference(idx[1], v_count, fin[1]),
                        -1};
  append(e, false);
  l_count++;
}

void SLwriter_slb::finalize_vertex(int32_t index) {
  // The third number separates the non-vertices: -1 segment, -2 final vertex, -3 final cell.
  const int32_t e[3] = {index, -1, -2};
  append(e, false);
}

void SLwriter_slb::finalize_cell(int32_t index) {
  const int32_t e[3] = {index, -1, -3};
  append(e, false);
}

bool SLwriter_slb::close(bool close_file) {
  close_counts();
  if (!header_written) write_header();
  // Moves the mask of a part-filled block down to bit 0: after vertex, vertex, segment it is
  // 0x60000000, and shifting by 29 gives 3. The modulo turns 32 into 0 for an empty block, as a
  // shift by the full width is undefined.
  flush_block(mask >> ((32 - count) % 32));
  return close_file_if(close_file);
}

}  // namespace ostvale
