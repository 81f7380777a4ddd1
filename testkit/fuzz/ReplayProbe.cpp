// A fuzz target for the replay's own check: an input that starts with "over"
// reads the byte after its end; any other is read within its bounds.
#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  volatile uint8_t sum = 0;
  for (size_t i = 0; i < size; i++) sum = uint8_t(sum + data[i]);
  if (size >= 4 && std::memcmp(data, "over", 4) == 0) sum = uint8_t(sum + data[size]);
  return sum == 255;
}
