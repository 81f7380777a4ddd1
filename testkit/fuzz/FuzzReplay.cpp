// The replay of a fuzz target: runs LLVMFuzzerTestOneInput() once on every
// file of the folders (or files) named on the command line, in name order,
// each file in a buffer of its exact size, as the fuzzer gives it. A crash
// ends the program (the sanitizers report it); the name of the input is
// printed before it runs. Fails when a folder is missing or no input is
// found: a replay of nothing proves nothing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

namespace fs = std::filesystem;

bool inputs_of(const fs::path& place, std::vector<fs::path>& inputs) {
  std::error_code error;
  if (fs::is_regular_file(place, error)) {
    inputs.push_back(place);
    return true;
  }
  if (!fs::is_directory(place, error)) return false;
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(place, error)) {
    if (entry.is_regular_file()) found.push_back(entry.path());
  }
  std::sort(found.begin(), found.end());
  inputs.insert(inputs.end(), found.begin(), found.end());
  return !error;
}

bool replay(const fs::path& input) {
  std::ifstream file(input, std::ios::binary);
  if (!file) return false;
  const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // A buffer of exactly the input's size (none for an empty one): a read past
  // its end is caught.
  std::unique_ptr<uint8_t[]> data(new uint8_t[bytes.size()]);
  std::copy(bytes.begin(), bytes.end(), data.get());
  LLVMFuzzerTestOneInput(data.get(), bytes.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<fs::path> inputs;
  for (int i = 1; i < argc; i++) {
    if (!inputs_of(argv[i], inputs)) {
      std::fprintf(stderr, "%s: no such file or folder\n", argv[i]);
      return 2;
    }
  }
  if (inputs.empty()) {
    std::fprintf(stderr, "no input to replay\n");
    return 2;
  }
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  for (const fs::path& input : inputs) {
    std::printf("%s\n", input.c_str());
    std::fflush(stdout);
    if (!replay(input)) {
      std::fprintf(stderr, "%s: cannot be read\n", input.c_str());
      return 2;
    }
  }
  std::printf("%zu inputs replayed\n", inputs.size());
  return 0;
}
