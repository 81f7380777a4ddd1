/*
 * Turns values into bytes by narrowing an interval held in base and length. Each write moves base
 * to the chosen part, carries an overflow of base into bytes already buffered, and lets renorm
 * shift out finished top bytes. init has to come first to attach the output, and done last to
 * empty the ring.
 */
#include "ArithEncoder.h"

ArithEncoder::ArithEncoder() : buffer(new uint8_t[2 * half]) {
  buffer_end = buffer.get() + 2 * half;
  write_pos = buffer.get();
  flush_pos = buffer_end;
}

bool ArithEncoder::init(ByteOutput* out) {
  if (out == nullptr) return false;
  output = out;
  base = 0;
  length = 0xFFFFFFFFu;
  write_pos = buffer.get();
  flush_pos = buffer_end;
  write_failed = false;
  return true;
}

// write_pos has reached the oldest half, which is written out just before new bytes overwrite it.
// The newest 4096 bytes stay behind for carries.
void ArithEncoder::flush_half() {
  if (write_pos == buffer_end) write_pos = buffer.get();
  if (!output->put_bytes(write_pos, half)) write_failed = true;
  flush_pos = write_pos + half;
}

// Adds the overflow of base to the last byte written, walking backwards round the ring: 12 FF FF
// becomes 13 00 00 (hex).
void ArithEncoder::propagate_carry() {
  uint8_t* p = write_pos == buffer.get() ? buffer_end - 1 : write_pos - 1;
  while (*p == 0xFF) {
    *p = 0;
    p = p == buffer.get() ? buffer_end - 1 : p - 1;
  }
  ++*p;
}

void ArithEncoder::done() {
  const uint32_t before = base;
  // The wide interval is closed with one byte and three zeros, the narrow one with two bytes and
  // two zeros. Either way four bytes follow, matching the four the decoder reads ahead in init.
  bool third_zero = true;
  if (length > 2 * arith::min_length) {
    base += arith::min_length;
    length = arith::min_length >> 1;
  } else {
    base += arith::min_length >> 1;
    length = arith::min_length >> 9;
    third_zero = false;
  }
  if (base < before) propagate_carry();
  renorm();
  // flush_pos in the middle means the second half is still unwritten and older than the first, so
  // it goes out first.
  if (flush_pos != buffer_end) {
    if (!output->put_bytes(buffer.get() + half, half)) write_failed = true;
  }
  if (write_pos > buffer.get()) {
    if (!output->put_bytes(buffer.get(), static_cast<uint32_t>(write_pos - buffer.get())))
      write_failed = true;
  }
  if (!output->put_byte(0) || !output->put_byte(0)) write_failed = true;
  if (third_zero && !output->put_byte(0)) write_failed = true;
  output = nullptr;
}

void ArithEncoder::write_bits(uint32_t n, uint32_t v) {
  if (n > 19) {
    write_short(v & 0xFFFF);
    v >>= 16;
    n -= 16;
  }
  const uint32_t before = base;
  length >>= n;
  base += v * length;
  if (base < before) propagate_carry();
  if (length < arith::min_length) renorm();
}

void ArithEncoder::write_short(uint32_t v) {
  const uint32_t before = base;
  length >>= 16;
  base += (v & 0xFFFF) * length;
  if (base < before) propagate_carry();
  if (length < arith::min_length) renorm();
}

void ArithEncoder::write_int(uint32_t v) {
  write_short(v & 0xFFFF);
  write_short(v >> 16);
}

void ArithEncoder::write_int64(uint64_t v) {
  write_int(static_cast<uint32_t>(v));
  write_int(static_cast<uint32_t>(v >> 32));
}
