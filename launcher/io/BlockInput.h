// Small fixed-size reads from a C stream through a buffer of its own, so
// that reading a value costs a pointer move instead of a library call.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "ByteInput.h"

class BlockInput {
 public:
  explicit BlockInput(size_t block_size = 1 << 16) : buffer_(block_size) {}

  void reset(FILE* file) {
    file_ = file;
    next_ = end_ = 0;
  }
  // The next n bytes (n at most the block size), or null where the stream
  // ends before them.
  const uint8_t* take(size_t n) {
    if (end_ - next_ < n && !refill(n)) return nullptr;
    const uint8_t* p = buffer_.data() + next_;
    next_ += n;
    return p;
  }
  // Moves n bytes forward; false where the stream cannot get there.
  bool skip(int64_t n) {
    if (uint64_t(n) <= end_ - next_) {
      next_ += size_t(n);
      return true;
    }
    n -= int64_t(end_ - next_);
    next_ = end_ = 0;
    if (std::fseek(file_, long(n), SEEK_CUR) == 0) return true;
    // A pipe cannot seek: read over the bytes.
    for (; n > 0; n -= int64_t(end_)) {
      end_ = std::fread(buffer_.data(), 1, size_t(std::min<int64_t>(n, int64_t(buffer_.size()))), file_);
      if (end_ == 0) return false;
    }
    next_ = end_ = 0;
    return true;
  }

 private:
  bool refill(size_t n) {
    size_t left = end_ - next_;
    std::memmove(buffer_.data(), buffer_.data() + next_, left);
    next_ = 0;
    end_ = left + std::fread(buffer_.data() + left, 1, buffer_.size() - left, file_);
    return end_ >= n;
  }

  FILE* file_ = nullptr;
  std::vector<uint8_t> buffer_;
  size_t next_ = 0, end_ = 0;
};

// Fixed-size records from a byte stream, read many at a time. A seek of the
// stream must be followed by clear().
class RecordBlock {
 public:
  void clear() { next_ = end_ = 0; }
  // The next record of size bytes, reading up to ahead records at once;
  // null where the stream ends, with the bytes that were left in available.
  const uint8_t* next(ByteInput& in, size_t size, int64_t ahead, size_t& available) {
    if (end_ - next_ < size) {
      size_t left = end_ - next_;
      size_t want = size_t(std::clamp<int64_t>(ahead, 1, records)) * size;
      if (buffer_.size() < want + size) buffer_.resize(want + size);
      std::memmove(buffer_.data(), buffer_.data() + next_, left);
      next_ = 0;
      end_ = left + in.get_some(buffer_.data() + left, uint32_t(want - left));
      if (end_ < size) {
        available = end_;
        return nullptr;
      }
    }
    const uint8_t* p = buffer_.data() + next_;
    next_ += size;
    return p;
  }

 private:
  static constexpr int64_t records = 4096;
  std::vector<uint8_t> buffer_;
  size_t next_ = 0, end_ = 0;
};
