// Byte helpers for the coder tests: an output that collects into a vector
// and an input over one.
#pragma once

#include <cstdint>
#include <vector>

#include "ByteInput.h"
#include "ByteOutput.h"

namespace codec_test {

inline std::vector<uint8_t> bytes_of(const ByteOutput_array& out) {
  return std::vector<uint8_t>(out.data(), out.data() + out.size());
}

}  // namespace codec_test
