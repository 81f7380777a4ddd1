/*
 * Moves the layers of a chunk between their own arithmetic coders and the record stream. When
 * writing, start_chunk rewinds the layers, the item cores fill them, then write_sizes and
 * write_bytes must follow in that order. When reading, read_sizes comes first and start_chunk then
 * loads or skips the blocks by those counts.
 */
#include "LayeredItemCoder.h"

#include <algorithm>

LayeredEncodeSide::LayeredEncodeSide(ArithEncoder* record_encoder, uint32_t layer_count)
    : record(record_encoder) {
  // Layers live on the heap so that coder pointers handed out by coder() stay valid when the side
  // is moved.
  for (uint32_t i = 0; i < layer_count; i++) layers.push_back(std::make_unique<Layer>());
}

bool LayeredEncodeSide::start_chunk() {
  for (auto& layer : layers) {
    layer->out.seek(0);
    if (!layer->coder.init(&layer->out)) return false;
    layer->changed = false;
  }
  return true;
}

bool LayeredEncodeSide::write_sizes(const bool* always_kept) {
  ByteOutput* out = record->get_output();
  if (out == nullptr) return false;
  for (size_t i = 0; i < layers.size(); i++) {
    Layer& layer = *layers[i];
    // write_bytes relies on this flag and on the coder being finished here, as done() must come
    // before the length is taken.
    layer.kept = layer.changed || (always_kept && always_kept[i]);
    uint32_t count = 0;
    if (layer.kept) {
      layer.coder.done();
      if (layer.coder.failed() || layer.out.tell() > UINT32_MAX) return false;
      count = static_cast<uint32_t>(layer.out.tell());
    }
    if (!out->put_32bits_le(&count)) return false;
  }
  return true;
}

bool LayeredEncodeSide::write_bytes() {
  ByteOutput* out = record->get_output();
  if (out == nullptr) return false;
  for (auto& layer : layers) {
    if (layer->kept && layer->out.tell() > 0 &&
        !out->put_bytes(layer->out.data(), static_cast<uint32_t>(layer->out.tell()))) {
      return false;
    }
  }
  return true;
}

LayeredDecodeSide::LayeredDecodeSide(ArithDecoder* record_decoder, std::vector<bool> requested,
                                     const LayeredChunkBounds* chunk_bounds)
    : record(record_decoder), bounds(chunk_bounds) {
  for (bool r : requested) {
    layers.push_back(std::make_unique<Layer>());
    layers.back()->requested = r;
  }
}

void LayeredDecodeSide::read_sizes() {
  ByteInput* in = record->get_input();
  // Counts of unrequested layers are needed too, to skip their bytes and to check the total.
  for (auto& layer : layers) in->get_32bits_le(&layer->count);
}

uint64_t LayeredDecodeSide::layer_bytes() const {
  uint64_t total = 0;
  for (const auto& layer : layers) total += layer->count;
  return total;
}

void LayeredDecodeSide::start_chunk() {
  ByteInput* in = record->get_input();
  // The layers must lie inside the chunk (when its end is known); the sum
  // is taken in 64 bits so that it cannot wrap.
  const uint64_t total = layer_bytes();
  uint64_t wanted = 0;
  for (auto& layer : layers) {
    if (layer->requested) wanted += layer->count;
  }
  if (bounds && bounds->end >= 0 && static_cast<int64_t>(total) > bounds->end - in->tell()) {
    throw arith::corrupt_data;
  }
  // Requested layers are read in blocks, so that a damaged count cannot ask
  // for more memory than the stream holds.
  constexpr uint32_t block = 1 << 20;
  size_t filled = 0;
  if (buffer.size() < std::min<uint64_t>(wanted, block)) buffer.resize(std::min<uint64_t>(wanted, block));
  for (auto& layer : layers) {
    layer->changed = false;
    if (!layer->requested) {
      if (layer->count > 0 && !in->skip_bytes(layer->count)) throw EndOfData();
      continue;
    }
    uint32_t left = layer->count;
    while (left > 0) {
      // A count of 3,000,000 is read as 1,048,576 twice and then 902,848 bytes.
      const uint32_t n = std::min(left, block);
      if (buffer.size() < filled + n) buffer.resize(filled + n);
      in->get_bytes(buffer.data() + filled, n);
      filled += n;
      left -= n;
    }
  }
  // The inputs are attached in a second pass because each resize above may move the buffer and
  // leave earlier pointers dangling.
  size_t offset = 0;
  for (auto& layer : layers) {
    if (!layer->requested) continue;
    layer->in.reset(buffer.data() + offset, layer->count);
    // An empty layer gets no coder start and keeps changed false, so decodes() tells the cores to
    // leave it alone.
    if (layer->count > 0) {
      layer->coder.init(&layer->in, true);
      layer->changed = true;
    }
    offset += layer->count;
  }
}
