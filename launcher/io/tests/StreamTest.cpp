/*
 * Checks the byte streams over memory blocks and over C files, and the payload records built on
 * them. Input and output are exercised for position, size, byte order and behaviour at the end of
 * the data, where reads throw EndOfData while seeks and skips return false. The file input reads
 * ahead for single bytes, so its tests mix next_byte with the other calls and compare the position
 * after each. TwoWords is a minimal record that takes the same streams through a memory block and
 * back.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "ByteInput.h"
#include "ByteOutput.h"
#include "PayloadRecord.h"
#include "TestKit.h"

TEST(ByteInputArray, ShortReadsThrowAndCopyNothing) {
  const uint8_t data[3] = {7, 8, 9};
  ByteInput_array in(data, 3);
  uint8_t buffer[4] = {0xAA, 0xAA, 0xAA, 0xAA};
  // Four bytes are asked of three. The length is checked before anything is copied, so the buffer
  // keeps its fill and the position stays 0.
  EXPECT_THROW(in.get_bytes(buffer, 4), EndOfData);
  EXPECT_EQ(buffer[0], 0xAA);
  EXPECT_EQ(in.tell(), 0);
  EXPECT_EQ(in.get_byte(), 7);
  EXPECT_EQ(in.get_byte(), 8);
  EXPECT_EQ(in.get_byte(), 9);
  try {
    in.get_byte();
    FAIL();
  } catch (const EndOfData& e) {
    EXPECT_EQ(e.value(), -1);
  }
}

TEST(ByteInputArray, SeekStaysWithinTheBlock) {
  const uint8_t data[3] = {1, 2, 3};
  ByteInput_array in(data, 3);
  // The position just past the last byte is valid to seek to, though nothing can be read there.
  EXPECT_TRUE(in.seek(3));
  EXPECT_THROW(in.get_byte(), EndOfData);
  EXPECT_FALSE(in.seek(4));
  EXPECT_FALSE(in.seek(-1));
  EXPECT_EQ(in.tell(), 3);
  // The argument counts back from the end: 3 - 1 = 2, the index of the last byte.
  EXPECT_TRUE(in.seek_end(1));
  EXPECT_EQ(in.get_byte(), 3);
  EXPECT_FALSE(in.seek_end(4));
  EXPECT_TRUE(in.seek(0));
  EXPECT_TRUE(in.skip_bytes(2));
  // From position 2 this would end at 4, past the size of 3. The refused skip leaves the position
  // alone, so the next byte is still the third.
  EXPECT_FALSE(in.skip_bytes(2));
  EXPECT_EQ(in.get_byte(), 3);
  // A null block counts as empty whatever size is claimed for it.
  ByteInput_array empty(nullptr, 10);
  EXPECT_THROW(empty.get_byte(), EndOfData);
}

TEST(ByteStreams, ByteOrders) {
  const uint8_t data[4] = {1, 2, 3, 4};
  ByteInput_array in(data, 4);
  uint8_t out[4];
  // On a little-endian host the big-endian read reverses the four bytes in memory, while the
  // little-endian read copies them as they are.
  in.get_32bits_be(out);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{4, 3, 2, 1}));
  in.seek(0);
  in.get_32bits_le(out);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{1, 2, 3, 4}));
  in.seek(0);
  uint32_t value = 0;
  in.get_32bits_le(&value);
  EXPECT_EQ(value, 0x04030201u);

  ByteOutput_array sink;
  uint16_t v16 = 0x0102;
  uint64_t v64 = 0x0102030405060708ull;
  EXPECT_TRUE(sink.put_16bits_be(&v16));
  EXPECT_TRUE(sink.put_64bits_le(&v64));
  const uint8_t expected[10] = {1, 2, 8, 7, 6, 5, 4, 3, 2, 1};
  ASSERT_EQ(sink.size(), 10);
  EXPECT_EQ(std::memcmp(sink.data(), expected, 10), 0);
}

TEST(ByteOutputArray, GrowsAndKeepsSize) {
  ByteOutput_array out;
  EXPECT_EQ(out.capacity(), 0);
  EXPECT_TRUE(out.put_byte(1));
  EXPECT_EQ(out.capacity(), 4096);
  ByteOutput_array big;
  std::vector<uint8_t> block(5000, 5);
  EXPECT_TRUE(big.put_bytes(block.data(), 5000));
  // A block larger than the step grows the buffer to its own need plus 4096: 5000 + 4096 = 9096.
  EXPECT_EQ(big.capacity(), 9096);
  EXPECT_TRUE(big.seek(0));
  // Writing inside the existing data overwrites it and does not shorten the size to the new
  // position.
  EXPECT_TRUE(big.put_bytes("ab", 2));
  EXPECT_EQ(big.size(), 5000);
  EXPECT_EQ(big.tell(), 2);
  // The limit is the size, 5000, and not the capacity, 9096.
  EXPECT_FALSE(big.seek(5001));
  EXPECT_TRUE(big.seek_end());
  EXPECT_EQ(big.tell(), 5000);
  // Ownership passes to the caller, who must release the block with std::free; the stream is left
  // empty.
  uint8_t* taken = big.take_buffer();
  EXPECT_EQ(taken[0], 'a');
  EXPECT_EQ(big.size(), 0);
  std::free(taken);
}

TEST(ByteStreamsFile, RoundTripSeekAndStandardStreams) {
  testkit::TempDir dir;
  auto name = (dir / "bytes.bin").string();
  FILE* f = std::fopen(name.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  {
    // The inner scope ends the stream's life before the file is closed beneath it.
    ByteOutput_file out(f);
    EXPECT_TRUE(out.is_seekable());
    EXPECT_TRUE(out.put_bytes("hello", 5));
    EXPECT_TRUE(out.seek(0));
    EXPECT_TRUE(out.put_byte('j'));
    EXPECT_TRUE(out.seek_end());
    EXPECT_EQ(out.tell(), 5);
  }
  std::fclose(f);
  f = std::fopen(name.c_str(), "rb");
  ByteInput_file in(f);
  EXPECT_EQ(in.get_byte(), 'j');
  EXPECT_TRUE(in.seek_end(1));
  EXPECT_EQ(in.get_byte(), 'o');
  EXPECT_THROW(in.get_byte(), EndOfData);
  EXPECT_TRUE(in.seek(1));
  char rest[4];
  in.get_bytes(rest, 4);
  EXPECT_EQ(std::string(rest, 4), "ello");
  std::fclose(f);

  EXPECT_FALSE(ByteInput_file(stdin).is_seekable());
  EXPECT_FALSE(ByteOutput_file(stdout).is_seekable());
}

namespace {

// Two 32-bit words, big-endian, as a record of the kind the raster readers use.
struct TwoWords : PayloadRecord {
  uint32_t a = 0, b = 0;
  // Must equal the bytes that write_payload puts out: two words of 4 bytes.
  int64_t payload_size() const override { return 8; }
  bool write_payload(ByteOutput& out) const override {
    return out.put_32bits_be(&a) && out.put_32bits_be(&b);
  }
  // Has no length check of its own: a short input leaves through the EndOfData exception, which
  // payload_from_buffer turns into false.
  bool read_payload(ByteInput& in) override {
    in.get_32bits_be(&a);
    in.get_32bits_be(&b);
    return true;
  }
};

}  // namespace

TEST(PayloadRecord, ThroughAMemoryBlock) {
  TwoWords w;
  w.a = 0x01020304;
  w.b = 7;
  uint8_t* block = w.payload_to_buffer();
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block[0], 1);
  TwoWords back;
  EXPECT_TRUE(back.payload_from_buffer(block, 8));
  EXPECT_EQ(back.a, w.a);
  EXPECT_EQ(back.b, 7u);
  EXPECT_FALSE(back.payload_from_buffer(block, 6));  // a short block is an end of data
  EXPECT_FALSE(back.payload_from_buffer(nullptr, 8));
  std::free(block);
}

// Single bytes come from a window read ahead of use: every other call, and
// the stream after the input is gone, must see the position actually read.
TEST(ByteStreamsFile, ByteWindowKeepsThePosition) {
  testkit::TempDir dir;
  auto name = (dir / "window.bin").string();
  std::vector<uint8_t> data(10000);
  // Without i / 256 the pattern would repeat every 256 bytes and hide a position wrong by that
  // much. With it, data[0] is 0 and data[256] is 1.
  for (size_t i = 0; i < data.size(); i++) data[i] = uint8_t(i * 7 + i / 256);
  FILE* f = std::fopen(name.c_str(), "wb");
  ASSERT_EQ(std::fwrite(data.data(), 1, data.size(), f), data.size());
  std::fclose(f);

  f = std::fopen(name.c_str(), "rb");
  {
    ByteInput_file in(f);
    for (int i = 0; i < 3; i++) EXPECT_EQ(in.next_byte(), data[i]);
    EXPECT_EQ(in.tell(), 3);
    uint8_t block[5000];
    in.get_bytes(block, 5000);  // runs past the window
    EXPECT_EQ(std::memcmp(block, &data[3], 5000), 0);
    EXPECT_EQ(in.next_byte(), data[5003]);
    EXPECT_TRUE(in.skip_bytes(10));
    // 3 + 5000 + 1 + 10 = 5014, counted from the bytes handed out and not from how far the file
    // was read ahead.
    EXPECT_EQ(in.tell(), 5014);
    EXPECT_EQ(in.get_some(block, 2), 2u);
    EXPECT_EQ(block[1], data[5015]);
    EXPECT_TRUE(in.seek(2));
    EXPECT_EQ(in.next_byte(), data[2]);
    EXPECT_EQ(in.next_byte(), data[3]);
  }
  // After the seek to 2 and two single bytes, the file itself must stand at 4, so the input has to
  // give back what it read ahead when it is destroyed.
  EXPECT_EQ(std::ftell(f), 4);
  std::fclose(f);

  // A pipe cannot seek: skipping takes what the window holds first.
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ASSERT_EQ(write(ends[1], data.data(), 3000), 3000);
  // With the writing end open, a read after the last byte would wait instead of reporting the end.
  close(ends[1]);
  f = fdopen(ends[0], "rb");
  ByteInput_file in(f);
  EXPECT_FALSE(in.is_seekable());
  EXPECT_EQ(in.next_byte(), data[0]);
  EXPECT_TRUE(in.skip_bytes(2000));
  EXPECT_EQ(in.next_byte(), data[2001]);
  uint8_t rest[1000];
  // 1 + 2000 + 1 = 2002 bytes are used, so 998 of the 3000 are left and get_some returns that
  // smaller count without throwing.
  EXPECT_EQ(in.get_some(rest, 1000), 998u);
  EXPECT_EQ(rest[997], data[2999]);
  EXPECT_THROW(in.next_byte(), EndOfData);
  std::fclose(f);
}
