#include "ByteInput.h"

#include <unistd.h>

#include <cstring>

void ByteInput::get_reversed(void* buffer, uint32_t n) {
  get_bytes(swap_, n);
  auto* out = static_cast<uint8_t*>(buffer);
  for (uint32_t i = 0; i < n; i++) out[i] = swap_[n - 1 - i];
}

ByteInput_file::ByteInput_file(FILE* file)
    : file_(file), seekable_(file != stdin && lseek(fileno(file), 0, SEEK_CUR) != -1) {}

int ByteInput_file::get_byte() {
  int c = getc_unlocked(file_);
  if (c == EOF) throw EndOfData();
  return c;
}

void ByteInput_file::get_bytes(void* buffer, uint32_t n) {
  if (fread_unlocked(buffer, 1, n, file_) != n) throw EndOfData();
}

uint32_t ByteInput_file::get_some(void* buffer, uint32_t n) {
  return uint32_t(fread_unlocked(buffer, 1, n, file_));
}

bool ByteInput_file::is_seekable() const {
  return seekable_;
}

int64_t ByteInput_file::tell() const {
  return ftello(file_);
}

bool ByteInput_file::seek(int64_t position) {
  if (tell() == position) return true;
  return fseeko(file_, position, SEEK_SET) == 0;
}

bool ByteInput_file::seek_end(int64_t distance) {
  return fseeko(file_, -distance, SEEK_END) == 0;
}

bool ByteInput_file::skip_bytes(uint32_t n) {
  if (n == 0) return true;
  if (is_seekable()) return seek(tell() + n);
  // A pipe cannot seek: read the bytes and drop them.
  uint8_t scratch[4096];
  while (n > 0) {
    uint32_t part = n < sizeof scratch ? n : uint32_t(sizeof scratch);
    if (fread_unlocked(scratch, 1, part, file_) != part) return false;
    n -= part;
  }
  return true;
}

ByteInput_array::ByteInput_array(const uint8_t* data, int64_t size) {
  reset(data, size);
}

void ByteInput_array::reset(const uint8_t* data, int64_t size) {
  data_ = data;
  size_ = data ? size : 0;
  window_next_ = data_;
  window_end_ = data_ ? data_ + size_ : data_;
}

int ByteInput_array::get_byte() {
  if (window_next_ == window_end_) throw EndOfData();
  return *window_next_++;
}

void ByteInput_array::get_bytes(void* buffer, uint32_t n) {
  if (n > window_end_ - window_next_) throw EndOfData();
  if (n) std::memcpy(buffer, window_next_, n);
  window_next_ += n;
}

uint32_t ByteInput_array::get_some(void* buffer, uint32_t n) {
  if (n > window_end_ - window_next_) n = uint32_t(window_end_ - window_next_);
  if (n) std::memcpy(buffer, window_next_, n);
  window_next_ += n;
  return n;
}

bool ByteInput_array::seek(int64_t position) {
  if (position < 0 || position > size_) return false;
  window_next_ = data_ + position;
  return true;
}

bool ByteInput_array::seek_end(int64_t distance) {
  if (distance < 0 || distance > size_) return false;
  window_next_ = data_ + (size_ - distance);
  return true;
}
