// Helpers for the reader and writer tests: a message sink that keeps the
// messages, and opening a reader on bytes in memory.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ByteInput.h"
#include "Messages.h"
#include "PointReader_las.h"

struct CollectingSink : MessageSink {
  std::vector<std::string> errors, warnings, notes;
  void message(MessageKind kind, const char* text) override {
    (kind == MessageKind::error ? errors : kind == MessageKind::warning ? warnings : notes).push_back(text);
  }
  bool warned(const std::string& part) const {
    for (const auto& w : warnings)
      if (w.find(part) != std::string::npos) return true;
    return false;
  }
};

// The x coordinates of every point the reader delivers from here on.
inline std::vector<double> x_values(PointReader& reader) {
  std::vector<double> out;
  while (reader.read_point()) out.push_back(reader.point.get_x());
  return out;
}

// A reader over a copy of the bytes; the copy lives as long as the reader.
struct MemoryReader {
  std::string bytes;
  CollectingSink sink;
  std::unique_ptr<PointReader_las> reader = std::make_unique<PointReader_las>();
  bool opened = false;

  explicit MemoryReader(std::string data, uint32_t header_only = 0) : bytes(std::move(data)) {
    reader->set_message_sink(&sink);
    opened = reader->open(
        new ByteInput_array(reinterpret_cast<const uint8_t*>(bytes.data()), int64_t(bytes.size())),
        header_only);
  }
  PointReader_las* operator->() { return reader.get(); }
};
