// libFuzzer target for the text and PLY readers: the first byte chooses the
// reader; for the text reader the first line of the rest is the parse
// string (with up to two extra attributes), the other lines the file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzScratch.h"
#include "Messages.h"
#include "PointReader_txt.h"
#include "PointReader_txt2.h"

namespace {

struct QuietSink : MessageSink {
  void message(MessageKind, const char*) override {}
};

void read_some(PointReader& reader) {
  for (int i = 0; i < 100000 && reader.read_point(); i++) {
  }
  if (reader.seek(0)) reader.read_point();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t kind = data[0];
  std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  QuietSink sink;
  if (kind % 2 == 0) {
    size_t eol = rest.find('\n');
    std::string letters = rest.substr(0, eol == std::string::npos ? rest.size() : eol);
    std::string body = eol == std::string::npos ? std::string() : rest.substr(eol + 1);
    std::string name = fuzzkit::scratch().put("f.txt", body.data(), body.size());
    PointReader_txt2 reader;
    reader.set_message_sink(&sink);
    reader.add_attribute(kind >> 4 & 7, "a");
    reader.add_attribute(9, "b", nullptr, 0.5, 1.0);
    if (kind & 2) reader.set_point_list_preset();
    if (kind & 4) reader.set_grid_preset();
    if (kind & 8) reader.set_grid_transform_preset();
    if (reader.open(name.c_str(), 0, letters.c_str(), 0, (kind & 128) != 0)) read_some(reader);
  } else {
    std::string name = fuzzkit::scratch().put("f.ply", rest.data(), rest.size());
    PointReader_txt reader;
    reader.set_message_sink(&sink);
    if (reader.open(name.c_str())) read_some(reader);
  }
  return 0;
}
