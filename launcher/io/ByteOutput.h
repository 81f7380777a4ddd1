// Byte sinks of the point library: an abstract output with a form over a C
// FILE stream and a growing block of memory. Failures are boolean results;
// nothing is thrown.
#pragma once

#include <cstdint>
#include <cstdio>

class ByteOutput {
 public:
  virtual ~ByteOutput() = default;

  virtual bool put_byte(uint8_t byte) = 0;
  virtual bool put_bytes(const void* buffer, uint32_t n) = 0;

  // Fixed-size values: _le writes the bytes in stored order (a little-endian
  // value on this host), _be reversed.
  bool put_16bits_le(const void* buffer) { return put_bytes(buffer, 2); }
  bool put_32bits_le(const void* buffer) { return put_bytes(buffer, 4); }
  bool put_64bits_le(const void* buffer) { return put_bytes(buffer, 8); }
  bool put_16bits_be(const void* buffer) { return put_reversed(buffer, 2); }
  bool put_32bits_be(const void* buffer) { return put_reversed(buffer, 4); }
  bool put_64bits_be(const void* buffer) { return put_reversed(buffer, 8); }

  virtual bool is_seekable() const = 0;
  virtual int64_t tell() const = 0;
  virtual bool seek(int64_t position) = 0;
  virtual bool seek_end() = 0;
  // Why the last write failed (the system's reason), or null.
  virtual const char* failure() const { return nullptr; }

 private:
  bool put_reversed(const void* buffer, uint32_t n);
  uint8_t swap_[8];
};

// Writes to a C FILE stream that stays open (the stream never closes it).
// Standard output, pipes and other streams that cannot seek say so.
class ByteOutput_file : public ByteOutput {
 public:
  explicit ByteOutput_file(FILE* file);
  bool put_byte(uint8_t byte) override;
  bool put_bytes(const void* buffer, uint32_t n) override;
  bool is_seekable() const override;
  int64_t tell() const override;
  bool seek(int64_t position) override;
  bool seek_end() override;
  const char* failure() const override;

 private:
  bool failed(bool ok);

  FILE* file_;
  bool seekable_;
  int error_ = 0;  // errno of the last failed write
};

// A growing block of memory (C allocator): grows by 4096 bytes when a byte
// does not fit and by the block's length plus 4096 when a block does not.
class ByteOutput_array : public ByteOutput {
 public:
  // An initial capacity of 0 starts without a buffer (the first byte then
  // gives 4096).
  explicit ByteOutput_array(int64_t initial_capacity = 0);
  ~ByteOutput_array() override;
  ByteOutput_array(const ByteOutput_array&) = delete;
  ByteOutput_array& operator=(const ByteOutput_array&) = delete;

  bool put_byte(uint8_t byte) override;
  bool put_bytes(const void* buffer, uint32_t n) override;
  bool is_seekable() const override { return true; }
  int64_t tell() const override { return position_; }
  bool seek(int64_t position) override;
  bool seek_end() override;

  const uint8_t* data() const { return buffer_; }
  int64_t size() const { return size_; }
  int64_t capacity() const { return capacity_; }
  // Hands the buffer (free with std::free) to the caller and empties the stream.
  uint8_t* take_buffer();

 private:
  bool grow(int64_t capacity);
  uint8_t* buffer_ = nullptr;
  int64_t capacity_ = 0;
  int64_t size_ = 0;
  int64_t position_ = 0;
};
