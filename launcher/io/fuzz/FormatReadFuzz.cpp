// libFuzzer target for the non-LAS readers: the first byte chooses the
// reader (binary points, QFIT, shapefile, ASCII grid, BIL, DTM), the rest is
// the file. For BIL the next two bytes give the length of the header file
// text that precedes the samples.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "ByteInput.h"
#include "FuzzScratch.h"
#include "Messages.h"
#include "PointReader_asc.h"
#include "PointReader_bil.h"
#include "PointReader_bin.h"
#include "PointReader_dtm.h"
#include "PointReader_qfit.h"
#include "PointReader_shp.h"

namespace {

struct QuietSink : MessageSink {
  void message(MessageKind, const char*) override {}
};

// A bounded number of points, a seek to the middle where the reader can.
void read_some(PointReader& reader) {
  for (int i = 0; i < 100000 && reader.read_point(); i++) {
  }
  if (reader.npoints > 1 && reader.seek(reader.npoints / 2)) reader.read_point();
}

template <class Reader, class Open>
void try_reader(Open open) {
  QuietSink sink;
  Reader reader;
  reader.set_message_sink(&sink);
  if (open(reader)) read_some(reader);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t kind = data[0] % 6;
  data++, size--;
  switch (kind) {
    case 0:
      try_reader<PointReader_bin>([&](auto& r) { return r.open(new ByteInput_array(data, int64_t(size))); });
      break;
    case 1:
      try_reader<PointReader_qfit>([&](auto& r) { return r.open(new ByteInput_array(data, int64_t(size))); });
      break;
    case 2: {
      std::string name = fuzzkit::scratch().put("f.shp", data, size);
      try_reader<PointReader_shp>([&](auto& r) { return r.open(name.c_str()); });
      break;
    }
    case 3: {
      std::string name = fuzzkit::scratch().put("f.asc", data, size);
      try_reader<PointReader_asc>([&](auto& r) { return r.open(name.c_str(), size % 2 == 1); });
      break;
    }
    case 4: {
      if (size < 2) return 0;
      size_t header = std::min<size_t>(size - 2, data[0] | size_t(data[1]) << 8);
      fuzzkit::scratch().put("f.hdr", data + 2, header);
      std::string name = fuzzkit::scratch().put("f.bil", data + 2 + header, size - 2 - header);
      try_reader<PointReader_bil>([&](auto& r) { return r.open(name.c_str()); });
      break;
    }
    default: {
      std::string name = fuzzkit::scratch().put("f.dtm", data, size);
      try_reader<PointReader_dtm>([&](auto& r) { return r.open(name.c_str()); });
    }
  }
  return 0;
}
