// libFuzzer target: opens a LAS or LAZ file from memory and reads its points.
#include <cstddef>
#include <cstdint>

#include "ByteInput.h"
#include "Messages.h"
#include "PointReader_las.h"

namespace {

struct QuietSink : MessageSink {
  void message(MessageKind, const char*) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QuietSink sink;
  PointReader_las reader;
  reader.set_message_sink(&sink);
  if (reader.open(new ByteInput_array(data, int64_t(size)))) {
    // A damaged count may announce billions of points: a bounded number is enough.
    for (int i = 0; i < 100000 && reader.read_point(); i++) {
    }
    if (reader.npoints > 1) {
      reader.seek(reader.npoints / 2);
      reader.read_point();
    }
  }
  return 0;
}
