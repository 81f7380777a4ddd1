/*
 * Recovers plain numbers from the arithmetic code. init attaches the input and fills value; each
 * read then splits length into equal parts, returns the index of the part holding value and
 * refills through renorm.
 */
#include "ArithDecoder.h"

bool ArithDecoder::init(ByteInput* in, bool read_initial_value) {
  if (in == nullptr) return false;
  input = in;
  length = 0xFFFFFFFFu;
  if (read_initial_value) {
    value = 0;
    for (int i = 0; i < 4; i++) value = (value << 8) | static_cast<uint32_t>(input->next_byte());
  }
  return true;
}

uint32_t ArithDecoder::read_bits(uint32_t n) {
  // length is at least 2^24 here, so a shift by up to 19 leaves every value 32 or more units. 24
  // bits come as the low 16, then the high 8.
  if (n > 19) {
    const uint32_t low = read_short();
    const uint32_t high = read_bits(n - 16);
    return (high << 16) | low;
  }
  length >>= n;
  const uint32_t q = value / length;
  value -= q * length;
  if (length < arith::min_length) renorm();
  if (q >= (1u << n)) throw arith::corrupt_data;
  return q;
}

uint16_t ArithDecoder::read_short() {
  length >>= 16;
  const uint32_t q = value / length;
  value -= q * length;
  if (length < arith::min_length) renorm();
  if (q >= (1u << 16)) throw arith::corrupt_data;
  return static_cast<uint16_t>(q);
}

uint32_t ArithDecoder::read_int() {
  const uint32_t low = read_short();
  const uint32_t high = read_short();
  return (high << 16) | low;
}

uint64_t ArithDecoder::read_int64() {
  const uint64_t low = read_int();
  const uint64_t high = read_int();
  return (high << 32) | low;
}
