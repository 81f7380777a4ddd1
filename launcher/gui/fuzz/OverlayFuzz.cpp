// libFuzzer targets for the overlay readers and the attribute table: each
// writes the input to a file of its own and reads it through. One source,
// three programs (OVERLAY_FUZZ_KIND 1 shapefile, 2 text, 3 attribute table).
// Run with -close_fd_mask=2: the readers report damaged input on stderr.
#include <cstddef>
#include <cstdint>
#include <string>

#include "DbfTable.h"
#include "FuzzScratch.h"
#include "OverlayReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzzkit::Scratch& folder = fuzzkit::scratch();
#if OVERLAY_FUZZ_KIND == 1
  OverlayReader_shp r;
  if (r.open(folder.put("o.shp", data, size).c_str(), false))
    for (int pass = 0; pass < 2 && r.rewind(); ++pass)
      for (int i = 0; i < 1000000 && r.next_point(); ++i) {
      }
#elif OVERLAY_FUZZ_KIND == 2
  OverlayReader_txt r;
  if (r.open(folder.put("o.txt", data, size).c_str()))
    for (int pass = 0; pass < 2 && r.rewind(); ++pass)
      while (r.next_point()) {
      }
#else
  folder.put("o.dbf", data, size);
  DbfTable t;
  t.open(folder.path("o.shp").c_str());
#endif
  return 0;
}
