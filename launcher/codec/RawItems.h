// Raw item readers and writers: items as stored in uncompressed records and
// in the first record of every compressed chunk. The 30-byte extended point
// of the formats 6 to 10 is converted from and to the expanded in-memory
// point that every item coder works on.
#pragma once

#include <cstdint>
#include <memory>

#include "ByteInput.h"
#include "ByteOutput.h"
#include "ItemCoder.h"
#include "LazDescription.h"

// File layout (30 bytes) to the expanded point (the first 40 bytes of the
// in-memory record) and back.
void expand_extended_point(const uint8_t* file, uint8_t* point);
void pack_extended_point(const uint8_t* point, uint8_t* file);

class RawItemReader : public ItemReader {
 public:
  explicit RawItemReader(uint32_t item_size) : size(item_size) {}
  void set_input(ByteInput* in) { input = in; }
  void read(uint8_t* item, uint32_t&) override { input->get_bytes(item, size); }

 protected:
  ByteInput* input = nullptr;
  uint32_t size;
};

class RawItemReader_point_extended : public RawItemReader {
 public:
  RawItemReader_point_extended() : RawItemReader(30) {}
  void read(uint8_t* item, uint32_t&) override {
    input->get_bytes(staging, 30);
    expand_extended_point(staging, item);
  }

 private:
  uint8_t staging[30];
};

class RawItemWriter : public ItemWriter {
 public:
  explicit RawItemWriter(uint32_t item_size) : size(item_size) {}
  void set_output(ByteOutput* out) { output = out; }
  bool write(const uint8_t* item, uint32_t&) override { return output->put_bytes(item, size); }

 protected:
  ByteOutput* output = nullptr;
  uint32_t size;
};

class RawItemWriter_point_extended : public RawItemWriter {
 public:
  RawItemWriter_point_extended() : RawItemWriter(30) {}
  bool write(const uint8_t* item, uint32_t&) override {
    pack_extended_point(item, staging);
    return output->put_bytes(staging, 30);
  }

 private:
  uint8_t staging[30];
};

// The raw reader or writer of an item type; null for a type that is none.
std::unique_ptr<RawItemReader> make_raw_reader(const LazItem& item);
std::unique_ptr<RawItemWriter> make_raw_writer(const LazItem& item);
