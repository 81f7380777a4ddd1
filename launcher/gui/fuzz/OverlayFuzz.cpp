// libFuzzer targets for the overlay readers and the attribute table: each
// writes the input to a file of its own and reads it through. One source,
// three programs (OVERLAY_FUZZ_KIND 1 shapefile, 2 text, 3 attribute table).
// Run with -close_fd_mask=2: the readers report damaged input on stderr.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "DbfTable.h"
#include "OverlayReader.h"

namespace {
const std::string& base() {
  static const std::string name = "/tmp/overlay_fuzz_" + std::to_string(getpid());
  return name;
}

void put(const std::string& file, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) return;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
#if OVERLAY_FUZZ_KIND == 1
  put(base() + ".shp", data, size);
  OverlayReader_shp r;
  if (r.open((base() + ".shp").c_str(), false))
    for (int pass = 0; pass < 2 && r.rewind(); ++pass)
      for (int i = 0; i < 1000000 && r.next_point(); ++i) {
      }
#elif OVERLAY_FUZZ_KIND == 2
  put(base() + ".txt", data, size);
  OverlayReader_txt r;
  if (r.open((base() + ".txt").c_str()))
    for (int pass = 0; pass < 2 && r.rewind(); ++pass)
      while (r.next_point()) {
      }
#else
  put(base() + ".dbf", data, size);
  DbfTable t;
  t.open((base() + ".shp").c_str());
#endif
  return 0;
}
