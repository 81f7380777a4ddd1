// Extra bytes of the extended formats (item type 14): one layer per byte.
#include <cstring>

#include "ExtendedItemCoders.h"

// Starts a context from the given item. Models are created once and only reset later; a layer not
// requested gets a null slot, so indices still match bytes.
template <class Side>
void ExtendedBytesCore<Side>::init_context(Context& c, const uint8_t* from) {
  if (c.models.empty()) {
    for (uint32_t i = 0; i < size; i++) {
      c.models.push_back(layers.requested(i) ? layer_model(layers, i, 256) : nullptr);
    }
  }
  for (auto& m : c.models) {
    if (m) m->init();
  }
  c.last.assign(from, from + size);
  c.in_use = true;
}

// Puts only the item's own context in use; the others start when first switched to.
template <class Side>
void ExtendedBytesCore<Side>::init(const uint8_t* item, uint32_t& context) {
  for (auto& c : contexts) c.in_use = false;
  current = context & 3;
  init_context(contexts[current], item);
}

template <class Side>
void ExtendedBytesCore<Side>::code(typename Side::Item item, uint32_t& context) {
  // When version 3 switches into a context in use, last points into the previous context, so the
  // bytes stored below go there too.
  uint8_t* last = switch_context(
      contexts, current, context, version, [this](Context& c, const uint8_t* from) { init_context(c, from); },
      [](Context& c) { return c.last.data(); });
  Context& c = contexts[current];
  for (uint32_t i = 0; i < size; i++) {
    if (layers.decodes(i)) {
      uint8_t diff = 0;
      if constexpr (Side::encoding) {
        // Differences wrap at 256: 3 after 250 gives 9, and 250 + 9 gives 3 again.
        diff = static_cast<uint8_t>(item[i] - last[i]);
        layers.note_change(i, diff != 0);
      }
      last[i] = static_cast<uint8_t>(last[i] + layers.symbol(i, c.models[i].get(), diff));
    }
    if constexpr (!Side::encoding) item[i] = last[i];
  }
}

template class ExtendedBytesCore<LayeredEncodeSide>;
template class ExtendedBytesCore<LayeredDecodeSide>;
