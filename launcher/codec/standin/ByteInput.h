// Temporary stand-in for the point I/O library's byte source until that
// library is in the tree; removed then.
#pragma once
#include <cstdint>
#include <cstring>

class ByteInput {
 public:
  virtual ~ByteInput() = default;
  virtual int get_byte() = 0;
  virtual void get_bytes(uint8_t* buffer, uint32_t n) = 0;
  void get_32bits_le(uint8_t* b) { get_bytes(b, 4); }
  void get_64bits_le(uint8_t* b) { get_bytes(b, 8); }
  virtual bool is_seekable() const = 0;
  virtual int64_t tell() const = 0;
  virtual bool seek(int64_t position) = 0;
  virtual bool seek_end(int64_t distance) = 0;
  // Moves by seek, so a source that cannot seek has to override it.
  virtual bool skip_bytes(uint32_t n) { return seek(tell() + n); }
};

// Reads from memory it does not own: the buffer must outlive the reader.
class ByteInput_array : public ByteInput {
 public:
  ByteInput_array(const uint8_t* data, int64_t size) : data_(data), size_(size) {}
  int get_byte() override {
    if (pos_ >= size_) throw -1;
    return data_[pos_++];
  }
  void get_bytes(uint8_t* b, uint32_t n) override {
    // Checked before copying, so a failed read leaves both the position and the target unchanged.
    if (pos_ + n > size_) throw -1;
    std::memcpy(b, data_ + pos_, n);
    pos_ += n;
  }
  bool is_seekable() const override { return true; }
  int64_t tell() const override { return pos_; }
  bool seek(int64_t p) override {
    // The end itself is a valid position, though reading a byte there throws.
    if (p < 0 || p > size_) return false;
    pos_ = p;
    return true;
  }
  // Counts back from the end: size 100 and distance 8 give position 92.
  bool seek_end(int64_t d) override { return seek(size_ - d); }

 private:
  const uint8_t* data_;
  int64_t size_;
  int64_t pos_ = 0;
};
