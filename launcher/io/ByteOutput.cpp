/*
 * Writes bytes to a C stream or to a growing memory block. The stream form passes each write on
 * and keeps the errno of a failed one for failure(). The memory form writes at position_, which
 * may lie before size_ after a seek, and enlarges the block when a write would pass capacity_.
 */
#include "ByteOutput.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

bool ByteOutput::put_reversed(const void* buffer, uint32_t n) {
  if (n > sizeof swap_) return false;
  const auto* in = static_cast<const uint8_t*>(buffer);
  for (uint32_t i = 0; i < n; i++) swap_[i] = in[n - 1 - i];
  return put_bytes(swap_, n);
}

ByteOutput_file::ByteOutput_file(FILE* file)
    : file_(file), seekable_(file != stdout && lseek(fileno(file), 0, SEEK_CUR) != -1) {}

bool ByteOutput_file::failed(bool ok) {
  // EIO stands in when errno is 0, since failure() takes 0 to mean no error. A later successful
  // write does not clear the stored error.
  if (!ok) error_ = errno ? errno : EIO;
  return ok;
}

bool ByteOutput_file::put_byte(uint8_t byte) {
  return failed(putc_unlocked(byte, file_) != EOF);
}

bool ByteOutput_file::put_bytes(const void* buffer, uint32_t n) {
  return failed(fwrite_unlocked(buffer, 1, n, file_) == n);
}

const char* ByteOutput_file::failure() const {
  return error_ ? std::strerror(error_) : nullptr;
}

bool ByteOutput_file::is_seekable() const {
  return seekable_;
}

int64_t ByteOutput_file::tell() const {
  return ftello(file_);
}

bool ByteOutput_file::seek(int64_t position) {
  if (tell() == position) return true;
  return fseeko(file_, position, SEEK_SET) == 0;
}

bool ByteOutput_file::seek_end() {
  return fseeko(file_, 0, SEEK_END) == 0;
}

ByteOutput_array::ByteOutput_array(int64_t initial_capacity) {
  if (initial_capacity > 0) grow(initial_capacity);
}

ByteOutput_array::~ByteOutput_array() {
  std::free(buffer_);
}

bool ByteOutput_array::grow(int64_t capacity) {
  // When realloc fails the old block stays valid, so buffer_ and capacity_ are left as they were.
  auto* bigger = static_cast<uint8_t*>(std::realloc(buffer_, size_t(capacity)));
  if (!bigger) return false;
  buffer_ = bigger;
  capacity_ = capacity;
  return true;
}

bool ByteOutput_array::put_byte(uint8_t byte) {
  if (position_ == capacity_ && !grow(capacity_ + 4096)) return false;
  buffer_[position_++] = byte;
  // Overwriting earlier bytes leaves the size alone; it grows only when the position passes it.
  if (position_ > size_) size_ = position_;
  return true;
}

bool ByteOutput_array::put_bytes(const void* buffer, uint32_t n) {
  // With capacity 4096 and position 4000, a block of 200 bytes grows the buffer to 4096 + 200 +
  // 4096 = 8392.
  if (position_ + n > capacity_ && !grow(capacity_ + n + 4096)) return false;
  if (n) std::memcpy(buffer_ + position_, buffer, n);
  position_ += n;
  if (position_ > size_) size_ = position_;
  return true;
}

bool ByteOutput_array::seek(int64_t position) {
  if (position < 0 || position > size_) return false;
  position_ = position;
  return true;
}

bool ByteOutput_array::seek_end() {
  position_ = size_;
  return true;
}

uint8_t* ByteOutput_array::take_buffer() {
  uint8_t* taken = buffer_;
  buffer_ = nullptr;
  capacity_ = size_ = position_ = 0;
  return taken;
}
