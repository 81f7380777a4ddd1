// Byte sources of the point library: an abstract input with a form over a C
// FILE stream and one over a block of memory. A short read is not a return
// value: it throws EndOfData, which the reading code catches around a whole
// header or record.
#pragma once

#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>

// Thrown on a short read by every ByteInput. value() is always -1 (end of file).
class EndOfData : public std::exception {
 public:
  int value() const { return -1; }
  const char* what() const noexcept override { return "end of data"; }
};

class ByteInput {
 public:
  virtual ~ByteInput() = default;

  // The next byte (0 to 255).
  virtual int get_byte() = 0;
  // The same byte as get_byte, without a call while the stream has bytes
  // in its window (a stream over memory keeps its data there).
  int next_byte() { return window_next_ != window_end_ ? *window_next_++ : get_byte(); }
  // The next n bytes into buffer.
  virtual void get_bytes(void* buffer, uint32_t n) = 0;
  // Up to n bytes into buffer; fewer only where the data ends. Never throws.
  virtual uint32_t get_some(void* buffer, uint32_t n) = 0;

  // Fixed-size values: the _le forms copy the bytes in stored order (the
  // host is little-endian, so a little-endian value lands as is), the _be
  // forms reverse them.
  void get_16bits_le(void* buffer) { get_bytes(buffer, 2); }
  void get_32bits_le(void* buffer) { get_bytes(buffer, 4); }
  void get_64bits_le(void* buffer) { get_bytes(buffer, 8); }
  void get_16bits_be(void* buffer) { get_reversed(buffer, 2); }
  void get_32bits_be(void* buffer) { get_reversed(buffer, 4); }
  void get_64bits_be(void* buffer) { get_reversed(buffer, 8); }

  virtual bool is_seekable() const = 0;
  virtual int64_t tell() const = 0;
  // Absolute position from the start; false (position unchanged) when it
  // cannot be reached.
  virtual bool seek(int64_t position) = 0;
  // Position = end minus distance.
  virtual bool seek_end(int64_t distance = 0) = 0;
  // Moves n bytes forward; false when that fails.
  virtual bool skip_bytes(uint32_t n) = 0;

 protected:
  // Bytes next_byte hands out directly; a stream that sets them counts them
  // as read once window_next_ has passed them. Empty for a stream without one.
  const uint8_t* window_next_ = nullptr;
  const uint8_t* window_end_ = nullptr;

 private:
  void get_reversed(void* buffer, uint32_t n);
  uint8_t swap_[8];
};

// Reads from a C FILE stream that stays open (the stream never closes it).
// Standard input, pipes and other streams that cannot seek say so. Single
// bytes come from a small window of bytes taken from the stream ahead of
// use; a seekable stream is left at the position read up to when the input
// goes away.
class ByteInput_file : public ByteInput {
 public:
  explicit ByteInput_file(FILE* file);
  ~ByteInput_file() override;
  ByteInput_file(const ByteInput_file&) = delete;
  ByteInput_file& operator=(const ByteInput_file&) = delete;
  int get_byte() override;
  void get_bytes(void* buffer, uint32_t n) override;
  uint32_t get_some(void* buffer, uint32_t n) override;
  bool is_seekable() const override;
  int64_t tell() const override;
  bool seek(int64_t position) override;
  bool seek_end(int64_t distance = 0) override;
  bool skip_bytes(uint32_t n) override;

 private:
  static constexpr uint32_t window_size = 4096;
  // Bytes of the window not yet handed out.
  uint32_t in_window() const { return uint32_t(window_end_ - window_next_); }
  // Hands out up to n bytes of the window; returns how many.
  uint32_t take_window(void* buffer, uint32_t n);
  void drop_window() { window_next_ = window_end_ = window_; }

  FILE* file_;
  bool seekable_;
  uint8_t window_[window_size];
};

// Reads a file opened by the one opening (InputFileOpen.h) by its descriptor,
// which it owns, within the size the file had when it was opened. Small reads
// come from a window of window_size bytes read ahead; a read of a window or
// more goes straight into the caller's buffer, so that reading a large file
// costs no more than a plain stream that reads into the buffer it is given.
class ByteInput_descriptor : public ByteInput {
 public:
  ByteInput_descriptor(int fd, int64_t size, uint32_t window_size);
  ~ByteInput_descriptor() override;
  ByteInput_descriptor(const ByteInput_descriptor&) = delete;
  ByteInput_descriptor& operator=(const ByteInput_descriptor&) = delete;
  int get_byte() override;
  void get_bytes(void* buffer, uint32_t n) override;
  uint32_t get_some(void* buffer, uint32_t n) override;
  bool is_seekable() const override { return true; }
  int64_t tell() const override { return at_ - in_window(); }
  bool seek(int64_t position) override;
  bool seek_end(int64_t distance = 0) override;
  bool skip_bytes(uint32_t n) override { return seek(tell() + n); }

 private:
  uint32_t in_window() const { return uint32_t(window_end_ - window_next_); }
  // Up to n bytes from the file at at_ into buffer (fewer at the size or on
  // an error); at_ moves past them.
  uint32_t read_at(void* buffer, uint32_t n);
  // Refills the window; false when nothing is left.
  bool fill();
  uint32_t take_window(void* buffer, uint32_t n);

  int fd_;
  int64_t size_;
  int64_t at_ = 0;  // the file position of the window's end
  uint32_t window_size_;
  std::unique_ptr<uint8_t[]> window_;
};

// Reads from a block of memory that it does not own; data may be null when
// size is 0.
class ByteInput_array : public ByteInput {
 public:
  ByteInput_array(const uint8_t* data, int64_t size);
  int get_byte() override;
  void get_bytes(void* buffer, uint32_t n) override;
  uint32_t get_some(void* buffer, uint32_t n) override;
  bool is_seekable() const override { return true; }
  int64_t tell() const override { return window_next_ - data_; }
  bool seek(int64_t position) override;
  bool seek_end(int64_t distance = 0) override;
  bool skip_bytes(uint32_t n) override { return seek(tell() + n); }
  // Points the stream at another block, position 0.
  void reset(const uint8_t* data, int64_t size);

 private:
  // The position is window_next_ - data_; the window runs to the end.
  const uint8_t* data_ = nullptr;
  int64_t size_ = 0;
};
