// Coder throughput on generated clouds of 10 million points (formats 1, 3, 6
// and 7), coded through a temporary file so that memory stays flat; for the
// layered formats also decoding of X, Y and Z alone. A pool of
// generated points is cycled so that the generator's cost stays out of the
// timing. Counters: points per second, compressed bytes per point and the
// compressed size as a share of the uncompressed size.
#include <benchmark/benchmark.h>

#include <ctime>
#include <cstdio>
#include <memory>
#include <vector>

#include "CloudMaker.h"
#include "LazDescription.h"
#include "PointRecord.h"
#include "PointRecordDecoder.h"
#include "PointRecordEncoder.h"

namespace {

constexpr uint32_t point_total = 10'000'000;
constexpr uint32_t pool_size = 1 << 16;

std::unique_ptr<LazDescription> describe(uint8_t format, uint16_t length) {
  auto d = std::make_unique<LazDescription>();
  uint16_t count = 0;
  LazItem* list = nullptr;
  const uint16_t compressor =
      format >= 6 ? LazDescription::compressor_layered : LazDescription::compressor_chunked;
  d->items_for_point_type(count, list, format, length, compressor);
  d->assign_items(count, list, compressor);
  d->set_item_versions(2);
  delete[] list;
  return d;
}

// Bytes an item covers in the in-memory point: the extended core point is
// read as the 48-byte block, every other item as stored.
uint32_t memory_size(const LazItem& item) {
  return item.type == LazItemType::point_extended ? 48 : item.size;
}

void give_items(PointRecord& p, const LazDescription& d) {
  LazItem* copy = new LazItem[d.item_count];
  for (uint16_t i = 0; i < d.item_count; i++) copy[i] = d.items[i];
  p.init_items(d.item_count, copy);
}

struct Cloud {
  std::unique_ptr<LazDescription> description;
  uint16_t length;
  std::vector<std::vector<uint8_t>> pool;  // item bytes of each pooled point
  FILE* file = nullptr;
  int64_t bytes = 0;
};

// Encodes the whole cloud once into a temporary file; returns the CPU seconds used.
double encode(Cloud& c) {
  PointRecord p;
  give_items(p, *c.description);
  if (c.pool.empty()) {
    CloudMaker maker(3);
    for (uint32_t i = 0; i < pool_size; i++) {
      maker.next(p);
      std::vector<uint8_t> bytes;
      for (uint16_t k = 0; k < p.item_count; k++) {
        bytes.insert(bytes.end(), p.item_pointers[k], p.item_pointers[k] + memory_size(p.items[k]));
      }
      c.pool.push_back(std::move(bytes));
    }
  }
  if (c.file) std::fclose(c.file);
  c.file = std::tmpfile();
  ByteOutput_file out(c.file);
  PointRecordEncoder enc;
  enc.setup(c.description->item_count, c.description->items, c.description.get());
  enc.init(&out);
  // Item pointers into the pooled records.
  std::vector<std::vector<const uint8_t*>> pointers(pool_size);
  for (uint32_t i = 0; i < pool_size; i++) {
    size_t at = 0;
    for (uint16_t k = 0; k < p.item_count; k++) {
      pointers[i].push_back(c.pool[i].data() + at);
      at += memory_size(p.items[k]);
    }
  }
  // CPU time, as the decoding benchmarks measure: a busy machine stretches
  // the wall clock.
  const std::clock_t start = std::clock();
  for (uint32_t i = 0; i < point_total; i++) enc.write(pointers[i % pool_size].data());
  enc.finish();
  std::fflush(c.file);
  const std::clock_t end = std::clock();
  c.bytes = out.tell();
  return double(end - start) / CLOCKS_PER_SEC;
}

Cloud& cloud(uint8_t format) {
  static Cloud clouds[8];
  Cloud& c = clouds[format];
  if (!c.description) {
    const uint16_t lengths[8] = {20, 28, 26, 34, 57, 63, 30, 36};
    c.length = lengths[format];
    c.description = describe(format, c.length);
  }
  return c;
}

void report(benchmark::State& state, const Cloud& c) {
  state.counters["points/s"] = benchmark::Counter(point_total, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["bytes/point"] = static_cast<double>(c.bytes) / point_total;
  state.counters["of LAS size"] = static_cast<double>(c.bytes) / (double(point_total) * c.length);
}

void Encode(benchmark::State& state) {
  Cloud& c = cloud(static_cast<uint8_t>(state.range(0)));
  for (auto _ : state) state.SetIterationTime(encode(c));
  report(state, c);
}

// range(1): the decompress-selective mask (1: X, Y and Z only).
void Decode(benchmark::State& state) {
  Cloud& c = cloud(static_cast<uint8_t>(state.range(0)));
  const uint32_t mask = static_cast<uint32_t>(state.range(1));
  if (!c.file) encode(c);
  PointRecord p;
  give_items(p, *c.description);
  for (auto _ : state) {
    std::rewind(c.file);
    ByteInput_file in(c.file);
    PointRecordDecoder dec(mask);
    dec.setup(c.description->item_count, c.description->items, c.description.get());
    dec.init(&in);
    for (uint32_t i = 0; i < point_total; i++) {
      if (!dec.read(p.item_pointers)) {
        state.SkipWithError(dec.get_error() ? dec.get_error() : "read failed");
        break;
      }
    }
    benchmark::DoNotOptimize(p.X);
  }
  report(state, c);
}

// Each iteration codes all 10 million points; three of them even out a
// busy machine.
BENCHMARK(Encode)->Arg(1)->Arg(3)->Arg(6)->Arg(7)->Iterations(3)->UseManualTime()->Unit(
    benchmark::kMillisecond);
BENCHMARK(Decode)
    ->Args({1, 0xFFFFFFFF})
    ->Args({3, 0xFFFFFFFF})
    ->Args({6, 0xFFFFFFFF})
    ->Args({7, 0xFFFFFFFF})
    ->Args({6, 1})
    ->Args({7, 1})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
