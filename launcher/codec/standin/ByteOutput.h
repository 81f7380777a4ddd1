// Temporary stand-in for the point I/O library's byte sink until that
// library is in the tree; removed then.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

class ByteOutput {
 public:
  virtual ~ByteOutput() = default;
  virtual bool put_byte(uint8_t byte) = 0;
  virtual bool put_bytes(const uint8_t* data, uint32_t n) = 0;
  bool put_32bits_le(const uint8_t* b) { return put_bytes(b, 4); }
  bool put_64bits_le(const uint8_t* b) { return put_bytes(b, 8); }
  virtual bool is_seekable() const = 0;
  virtual int64_t tell() const = 0;
  virtual bool seek(int64_t position) = 0;
};

class ByteOutput_array : public ByteOutput {
 public:
  bool put_byte(uint8_t b) override { return put_bytes(&b, 1); }
  bool put_bytes(const uint8_t* d, uint32_t n) override {
    // Grows only by what passes the end: writing 8 bytes at position 96 of 100 gives 104, while a
    // write that ends earlier overwrites in place.
    if (static_cast<size_t>(pos_) + n > data_.size()) data_.resize(pos_ + n);
    std::memcpy(data_.data() + pos_, d, n);
    pos_ += n;
    return true;
  }
  bool is_seekable() const override { return true; }
  int64_t tell() const override { return pos_; }
  bool seek(int64_t p) override {
    // Positions past the end are refused, so the data cannot get gaps; seeking back does not
    // shorten it.
    if (p < 0 || p > static_cast<int64_t>(data_.size())) return false;
    pos_ = p;
    return true;
  }
  // A later write may reallocate the buffer and invalidate this pointer.
  const uint8_t* get_data() const { return data_.data(); }
  // Counts the whole buffer, not just the bytes before the current position.
  int64_t get_size() const { return data_.size(); }

 private:
  std::vector<uint8_t> data_;
  int64_t pos_ = 0;
};
