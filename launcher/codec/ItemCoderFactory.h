// The coded item reader or writer for an item's type and version; null for
// a pair that has none.
#pragma once

#include <memory>

#include "ItemCoder.h"
#include "LayeredItemCoder.h"
#include "LazDescription.h"

// Layered readers decode the layers `selective_mask` asks for and keep
// their layers inside `bounds`.
std::unique_ptr<ItemReader> make_coded_reader(const LazItem& item, ArithDecoder* decoder,
                                              uint32_t selective_mask, const LayeredChunkBounds* bounds);
std::unique_ptr<ItemWriter> make_coded_writer(const LazItem& item, ArithEncoder* encoder);
