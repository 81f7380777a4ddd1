/*
 * Decodes a binary stream: a header, then blocks of one 32-bit mask and up to 32 elements of three
 * words each. open parses the header and loads the first block, whose mask also tells the order of
 * the stream. read_element takes one element at a time and loads the next block as soon as a full
 * one is used up. A cut-off input is only noted in truncated; end_of_stream turns it into a single
 * SL_ERROR after the complete elements have been delivered.
 */
#include "SLreader_slb.h"

#include <cstring>

#include "ByteOrder.h"
#include "Fatal.h"

namespace ostvale {

bool SLreader_slb::read_bytes(void* data, size_t size) {
  return std::fread(data, 1, size, file) == size;
}

bool SLreader_slb::read_int(int32_t* value) {
  unsigned char b[4];
  if (!read_bytes(b, 4)) return false;
  *value = load<int32_t>(b, big_endian);
  return true;
}

bool SLreader_slb::open(FILE* stream) {
  if (!stream) return false;
  file = stream;
  unsigned char version;
  if (!read_bytes(&version, 1)) {
    std::fputs("ERROR: empty *.slb input\n", stderr);
    return false;
  }
  if (version != 10) {
    std::fprintf(stderr, "ERROR: wrong SLreader (need %d but this is SLreader_slb %d)\n", version, 10);
    fatal_exit(1);
  }
  auto truncated_header = [] {
    std::fputs("ERROR: truncated or corrupt header in *.slb file\n", stderr);
    return false;
  };
  unsigned char order, flag, reserved;
  if (!read_bytes(&order, 1) || !read_bytes(&flag, 1)) return truncated_header();
  // Must be known before the first wider value, since read_int and the later loads depend on it.
  big_endian = order != 0;
  if (flag == 1) {
    unsigned char b[24];
    if (!read_bytes(b, 24)) return truncated_header();
    offset_d = Double3{load<double>(b, big_endian), load<double>(b + 8, big_endian),
                       load<double>(b + 16, big_endian)};
  }
  int32_t ncomments;
  if (!read_bytes(&reserved, 1) || !read_int(&ncomments) || ncomments < 0) return truncated_header();
  for (int32_t c = 0; c < ncomments; c++) {
    int32_t n;
    if (!read_int(&n) || n < 0) return truncated_header();
    std::string text;
    char chunk[4096];
    // Reading in chunks lets a false length fail at the end of the input instead of allocating it
    // at once. 5000 bytes arrive as 4096 and 904.
    while (n > 0) {
      size_t part = std::min<size_t>(n, sizeof chunk);
      if (!read_bytes(chunk, part)) return truncated_header();
      text.append(chunk, part);
      n -= static_cast<int32_t>(part);
    }
    comments.push_back(text);
  }
  int32_t nv, nl;
  unsigned char box;
  if (!read_int(&nv) || !read_int(&nl) || !read_bytes(&box, 1)) return truncated_header();
  // -1 stands for a count that was not known, and leaves the member untouched.
  if (nv != -1) nverts = nv;
  if (nl != -1) nlines = nl;
  if (box) {
    unsigned char b[24];
    if (!read_bytes(b, 24)) return truncated_header();
    bb_min_f =
        Float3{load<float>(b, big_endian), load<float>(b + 4, big_endian), load<float>(b + 8, big_endian)};
    bb_max_f = Float3{load<float>(b + 12, big_endian), load<float>(b + 16, big_endian),
                      load<float>(b + 20, big_endian)};
  }
  read_block();
  // The lowest bit belongs to the first element, and 1 means vertex.
  post_order = !(mask & 1);
  start_stream();
  return true;
}

void SLreader_slb::read_block() {
  // Taken before count is reset. A full block must be followed by another, even an empty one, so
  // an input that ends right after 32 elements counts as truncated.
  bool after_full_block = count == 32;
  pos = count = 0;
  unsigned char b[4 + 96 * 4];
  size_t got = std::fread(b, 1, 4, file);
  if (got < 4) {
    mask = 0;
    truncated = got > 0 || after_full_block;
    return;
  }
  mask = load<uint32_t>(b, big_endian);
  got = std::fread(b + 4, 1, 96 * 4, file);
  // The last block may be short: 60 bytes are 5 elements, and 64 are 5 elements plus a cut one.
  count = static_cast<int>(got / 12);
  truncated = got % 12 != 0;
  for (int i = 0; i < count * 3; i++) words[i] = load<int32_t>(b + 4 + 4 * i, big_endian);
}

int SLreader_slb::end_of_stream() {
  if (ended) return SL_END;
  ended = true;
  if (truncated) {
    std::fputs("ERROR: truncated *.slb file\n", stderr);
    return SL_ERROR;
  }
  print_count_warnings();
  return SL_END;
}

int SLreader_slb::read_element() {
  pending.clear();
  if (ended || pos >= count) return end_of_stream();
  int32_t w[3];
  // The element and its mask bit are copied first because read_block overwrites words and mask.
  std::memcpy(w, words + 3 * pos, sizeof w);
  bool vertex = mask & 1;
  if (++pos == count) {
    if (count == 32) read_block();
  } else {
    // Only within a block; a newly loaded mask already has its first element in the lowest bit.
    mask >>= 1;
  }
  if (vertex) {
    // The words hold float bit patterns in host byte order, so they are copied, not converted.
    std::memcpy(v_pos.data(), w, sizeof w);
    return took_vertex();
  }
  // For anything but a vertex the third word is a tag: -1 a segment between w[0] and w[1], -2 a
  // finalised vertex, -3 a finalised cell.
  switch (w[2]) {
    case -1:
      return took_line(w);
    case -2:
      f_idx = w[0];
      return SL_FINALIZED_VERTEX;
    case -3:
      c_idx = w[0];
      return SL_FINALIZED_CELL;
    default:
      std::fprintf(stderr, "ERROR: corrupt l_idx[2] field contains %d\n", w[2]);
      ended = true;
      return SL_ERROR;
  }
}

void SLreader_slb::close(bool close_file) {
  finish_close(close_file);
  pos = count = 0;
  pending.clear();
}

}  // namespace ostvale
