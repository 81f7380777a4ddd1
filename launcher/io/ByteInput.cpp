/*
 * Hands out bytes from a C stream, a block of memory or a file descriptor. All three share the
 * pair of window pointers that next_byte reads directly; get_byte takes over when the window is
 * empty and either refills it or throws. For the stream and the descriptor the underlying position
 * lies at the window's end, so tell subtracts the bytes not yet handed out, larger reads drain the
 * window first, and a seek elsewhere discards it. For memory the whole block is the window, so
 * moving window_next_ is the seek.
 */
#include "ByteInput.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

// Reads into swap_ first and copies from its end, so stored bytes 01 02 arrive as 02 01. n must
// not exceed the 8 bytes of swap_; the callers pass 2, 4 or 8.
void ByteInput::get_reversed(void* buffer, uint32_t n) {
  get_bytes(swap_, n);
  auto* out = static_cast<uint8_t*>(buffer);
  for (uint32_t i = 0; i < n; i++) out[i] = swap_[n - 1 - i];
}

// Standard input counts as not seekable even when it is redirected from a file.
ByteInput_file::ByteInput_file(FILE* file)
    : file_(file), seekable_(file != stdin && ftello(file) != -1) {
  drop_window();
}

ByteInput_file::~ByteInput_file() {
  // The stream goes on where this input stopped, not where the window ends.
  if (in_window() && seekable_) fseeko(file_, -int64_t(in_window()), SEEK_CUR);
}

uint32_t ByteInput_file::take_window(void* buffer, uint32_t n) {
  if (n > in_window()) n = in_window();
  if (n) std::memcpy(buffer, window_next_, n);
  window_next_ += n;
  return n;
}

int ByteInput_file::get_byte() {
  if (!in_window()) {
    // Takes whatever the stream gives, up to a full window; a shorter count is fine as long as one
    // byte came.
    size_t got = fread_unlocked(window_, 1, window_size, file_);
    if (got == 0) throw EndOfData();
    window_next_ = window_;
    window_end_ = window_ + got;
  }
  return *window_next_++;
}

void ByteInput_file::get_bytes(void* buffer, uint32_t n) {
  // The window's bytes come before the stream's own position, so they must go out first; the rest
  // is read straight into the caller's buffer. On a throw the bytes before the end are already
  // consumed.
  uint32_t taken = take_window(buffer, n);
  if (fread_unlocked(static_cast<uint8_t*>(buffer) + taken, 1, n - taken, file_) != n - taken) throw EndOfData();
}

uint32_t ByteInput_file::get_some(void* buffer, uint32_t n) {
  uint32_t taken = take_window(buffer, n);
  return taken + uint32_t(fread_unlocked(static_cast<uint8_t*>(buffer) + taken, 1, n - taken, file_));
}

bool ByteInput_file::is_seekable() const {
  return seekable_;
}

int64_t ByteInput_file::tell() const {
  int64_t position = ftello(file_);
  // After one get_byte on a 10000-byte file the stream stands at 4096 with 4095 bytes unread in
  // the window, which gives position 1.
  return position < 0 ? position : position - in_window();
}

bool ByteInput_file::seek(int64_t position) {
  if (tell() == position) return true;
  drop_window();
  return fseeko(file_, position, SEEK_SET) == 0;
}

bool ByteInput_file::seek_end(int64_t distance) {
  drop_window();
  return fseeko(file_, -distance, SEEK_END) == 0;
}

bool ByteInput_file::skip_bytes(uint32_t n) {
  if (n == 0) return true;
  if (is_seekable()) return seek(tell() + n);
  // A pipe cannot seek: read the bytes and drop them.
  uint8_t scratch[4096];
  // The window never holds more than 4096 bytes, so this fits scratch even when n is larger.
  n -= take_window(scratch, n);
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
  // A null block has size 0 whatever size was passed, so reads from it find the end at once.
  size_ = data ? size : 0;
  window_next_ = data_;
  window_end_ = data_ ? data_ + size_ : data_;
}

int ByteInput_array::get_byte() {
  if (window_next_ == window_end_) throw EndOfData();
  return *window_next_++;
}

void ByteInput_array::get_bytes(void* buffer, uint32_t n) {
  // Checked before anything is copied: a throw leaves the position where it was.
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
  // The position just past the last byte is allowed; the next get_byte there throws.
  if (position < 0 || position > size_) return false;
  window_next_ = data_ + position;
  return true;
}

bool ByteInput_array::seek_end(int64_t distance) {
  if (distance < 0 || distance > size_) return false;
  window_next_ = data_ + (size_ - distance);
  return true;
}

ByteInput_descriptor::ByteInput_descriptor(int fd, int64_t size, uint32_t window_size)
    : fd_(fd), size_(size), window_size_(std::max<uint32_t>(window_size, 4096)),
      window_(new uint8_t[window_size_]) {
  window_next_ = window_end_ = window_.get();
}

ByteInput_descriptor::~ByteInput_descriptor() {
  ::close(fd_);
}

// pread takes its offset from at_ and leaves the descriptor's own offset alone, so at_ is the only
// file position to keep right. A call interrupted by a signal is repeated; an error or an early
// end gives a short count.
uint32_t ByteInput_descriptor::read_at(void* buffer, uint32_t n) {
  uint32_t got = 0;
  while (got < n && at_ < size_) {
    const size_t wanted = size_t(std::min<int64_t>(n - got, size_ - at_));
    const ssize_t r = ::pread(fd_, static_cast<uint8_t*>(buffer) + got, wanted, off_t(at_));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += uint32_t(r);
    at_ += r;
  }
  return got;
}

// Overwrites the window, so it may be called only once all of its bytes are handed out.
bool ByteInput_descriptor::fill() {
  const uint32_t got = read_at(window_.get(), window_size_);
  window_next_ = window_.get();
  window_end_ = window_.get() + got;
  return got > 0;
}

uint32_t ByteInput_descriptor::take_window(void* buffer, uint32_t n) {
  n = std::min(n, in_window());
  if (n) std::memcpy(buffer, window_next_, n);
  window_next_ += n;
  return n;
}

int ByteInput_descriptor::get_byte() {
  if (!in_window() && !fill()) throw EndOfData();
  return *window_next_++;
}

void ByteInput_descriptor::get_bytes(void* buffer, uint32_t n) {
  if (get_some(buffer, n) != n) throw EndOfData();
}

uint32_t ByteInput_descriptor::get_some(void* buffer, uint32_t n) {
  auto* out = static_cast<uint8_t*>(buffer);
  uint32_t done = take_window(out, n);
  // With a 4096-byte window holding 100 bytes, a read of 5000 copies those 100 and reads the other
  // 4900 directly. The window is then empty, so tell gives at_ unchanged.
  if (done < n && n - done >= window_size_) return done + read_at(out + done, n - done);
  while (done < n && fill()) done += take_window(out + done, n - done);
  return done;
}

bool ByteInput_descriptor::seek(int64_t position) {
  if (position < 0) return false;
  if (position == tell()) return true;
  // No system call is made here. A position past size_ is accepted, and reads from there find no
  // data.
  at_ = position;
  window_next_ = window_end_ = window_.get();
  return true;
}

bool ByteInput_descriptor::seek_end(int64_t distance) {
  return seek(size_ - distance);
}
