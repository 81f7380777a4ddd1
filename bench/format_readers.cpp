// Reads 10 million points (or grid cells) in each of the non-LAS formats
// (text, PLY, merged tiles and neighbour buffering too) and,
// in the same run, the same points from a LAS file, and reports points per
// second. The files are made from one generated LAS cloud and kept in
// $LASIO_BENCH_DIR (or the temporary folder) between runs; the first run
// writes them. The raster readers read their grids twice (both passes are
// timed, from open to the last point). The two Pair benchmarks time merged
// against one-by-one reading and neighbour buffering against the LAS reader
// in turn and report the rate share.
//
//   build/release/bin/formats_bench [--benchmark_filter=Bil]
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "DemoCloud.h"
#include "PointReader_asc.h"
#include "PointReader_bil.h"
#include "PointReader_bin.h"
#include "PointReader_dtm.h"
#include "PointReader_las.h"
#include "PointReader_qfit.h"
#include "PointReader_joined.h"
#include "PointReader_neighbours.h"
#include "PointReader_shp.h"
#include "PointReader_txt.h"
#include "PointReader_txt2.h"
#include "PointWriter_las.h"
#include "ByteOutput.h"

namespace {

// Builds one set of point files in many formats and measures how fast each reader gets through it.
// All formats derive from a single LAS cloud, so the rates can be set beside each other. Creation
// happens in two stages, each closed by a marker file, and the text stage needs the LAS file of
// the first. A benchmark makes its files and reads them once into the page cache before its timed
// loop. Failures to open an input abort the program instead of yielding a rate.
constexpr int64_t bench_points = 10000000;
// The smallest side that covers the points: 3162 x 3162 is 9,998,244, while 3163 x 3163 is
// 10,004,569.
constexpr int32_t grid_side = 3163;  // 3163 x 3163 cells, just over 10 million

// Returns a path prefix, not a folder: callers append a name directly, as in
// formats_bench_points.las. Changing the ending would orphan the files already kept.
std::string folder() {
  const char* dir = std::getenv("LASIO_BENCH_DIR");
  return (std::filesystem::path(dir ? dir : std::filesystem::temp_directory_path().c_str()) / "formats_bench_")
      .string();
}

template <class T>
void put(FILE* f, T value) {
  // Writes the bytes in the order of the machine, so the little-endian formats below come out
  // right on a little-endian host.
  std::fwrite(&value, sizeof value, 1, f);
}
template <class T>
void put_be(FILE* f, T value) {
  // Sends the bytes out in reverse, which gives big-endian order on a little-endian host: 9994
  // (0x270A) becomes 00 00 27 0A.
  uint8_t b[sizeof value];
  std::memcpy(b, &value, sizeof value);
  for (size_t i = sizeof value; i > 0; i--) std::fputc(b[i - 1], f);
}

// Writes every format from the points of one generated LAS cloud.
void make_files(const std::string& base) {
  // The marker is written after the data files are closed, so a run that stopped halfway leaves
  // none and the next run starts over. After a change to what is written here, the old marker has
  // to be deleted by hand.
  if (std::filesystem::exists(base + "done")) return;
  DemoCloudOptions options;
  options.points = uint64_t(bench_points);
  // LAS point format 1 carries a GPS time, which the binary format below stores too.
  options.point_format = 1;
  std::string las = base + "points.las";
  if (!write_demo_cloud(las, options)) std::abort();
  PointReader_las reader;
  if (!reader.open_file(las.c_str())) std::abort();
  FILE* bin = std::fopen((base + "points.bin").c_str(), "wb");
  FILE* qfit = std::fopen((base + "points.qi").c_str(), "wb");
  FILE* shp = std::fopen((base + "points.shp").c_str(), "wb");
  FILE* asc = std::fopen((base + "grid.asc").c_str(), "w");
  FILE* bil = std::fopen((base + "grid.bil").c_str(), "wb");
  FILE* dtm = std::fopen((base + "grid.dtm").c_str(), "wb");
  const LasFileHeader& h = reader.header;
  // Binary points with time in units of 1/100 of the LAS unit.
  put<int32_t>(bin, 56), put<int32_t>(bin, 20020715), put<int32_t>(bin, 970401);
  std::fwrite("CXYZ", 1, 4, bin);
  put<int32_t>(bin, int32_t(bench_points)), put<int32_t>(bin, 100);
  // The origin is stored negated and in units of 1/100. With coordinate = (X - origin) / 100, a
  // raw X comes back as X / 100 + offset, so the raw LAS integers can be copied unchanged.
  put(bin, -h.x_offset * 100), put(bin, -h.y_offset * 100), put(bin, -h.z_offset * 100);
  put<int32_t>(bin, 1), put<int32_t>(bin, 0);
  // QFIT, little-endian 40-byte records: the first record gives length and
  // data offset.
  int32_t first[10] = {40}, second[10] = {0, 80};
  // Two records of 40 bytes make up the 80 bytes named as the data offset in the second one.
  std::fwrite(first, 4, 10, qfit), std::fwrite(second, 4, 10, qfit);
  // Shapefile of points: header, then 28 bytes per record.
  put_be<int32_t>(shp, 9994);
  for (int i = 0; i < 5; i++) put_be<int32_t>(shp, 0);
  // Shapefile lengths count 16-bit words: the 100-byte header is 50 and a 28-byte record is 14,
  // here 140,000,050 in total, which still fits 32 bits.
  put_be<int32_t>(shp, int32_t(50 + 14 * bench_points));
  put<int32_t>(shp, 1000), put<int32_t>(shp, 1);
  // The order is fixed by the format: the x and y minima, the x and y maxima, then the ranges of z
  // and of the measure.
  for (double v : {h.min_x, h.min_y, h.max_x, h.max_y, h.min_z, h.max_z, 0.0, 0.0}) put(shp, v);
  std::fprintf(asc, "ncols %d\nnrows %d\nxllcorner 480000\nyllcorner 5420000\ncellsize 0.5\nNODATA_value -9999\n",
               grid_side, grid_side);
  std::FILE* hdr = std::fopen((base + "grid.hdr").c_str(), "w");
  // The 16 bits per cell and the nodata value 0 must agree with the cell values written in the
  // loop below, which are kept from being 0.
  std::fprintf(hdr, "nrows %d\nncols %d\nnbands 1\nnbits 16\nbyteorder I\nlayout bil\nnodata 0\n"
               "ulxmap 480000.25\nulymap 5421000.25\nxdim 0.5\nydim 0.5\n", grid_side, grid_side);
  std::fclose(hdr);
  // The rest of the array is zero. The pieces copied in follow each other without gaps: 82 + 4 =
  // 86, 86 + 56 = 142, 142 + 8 = 150. memcpy is used because the doubles at offset 86 are not
  // aligned.
  char dtm_header[200] = "PLANS-PC BINARY .DTM";
  float version = 3.1f;
  double values[7] = {480000, 5420000, 0, 0, 0, 0.5, 0.5};
  int32_t counts[2] = {grid_side, grid_side};
  int16_t fields[7] = {1, 1, 2, 2, 32, 3, 3};
  std::memcpy(dtm_header + 82, &version, 4);
  std::memcpy(dtm_header + 86, values, sizeof values);
  std::memcpy(dtm_header + 142, counts, 8);
  std::memcpy(dtm_header + 150, fields, sizeof fields);
  std::fwrite(dtm_header, 1, 200, dtm);

  const int64_t cells = int64_t(grid_side) * grid_side;
  // One pass feeds both the point files and the grids. The grids have 4,569 more cells than there
  // are points; for those no point is read and the last height is repeated.
  for (int64_t i = 0; i < std::max(bench_points, cells); i++) {
    if (i < bench_points) {
      if (!reader.read_point()) std::abort();
    }
    const PointRecord& p = reader.point;
    if (i < bench_points) {
      put(bin, p.X), put(bin, p.Y), put(bin, p.Z);
      put<uint8_t>(bin, p.classification), put<uint8_t>(bin, 0), put<uint16_t>(bin, 0);
      put<uint16_t>(bin, p.point_source_ID), put<uint16_t>(bin, p.intensity);
      // Matches the time unit of 1/100 announced for this file.
      put<uint32_t>(bin, uint32_t(p.gps_time * 100));
      // Y stands before X because QFIT stores latitude ahead of longitude.
      int32_t words[10] = {int32_t(i), p.Y, p.X, p.Z, 0, p.intensity, 180000, 100, -100, 0};
      std::fwrite(words, 4, 10, qfit);
      // Record numbers start at 1. The content length of 10 words is 20 bytes, a 4-byte shape type
      // and two doubles; with this 8-byte record header that makes 28.
      put_be<int32_t>(shp, int32_t(i + 1)), put_be<int32_t>(shp, 10);
      put<int32_t>(shp, 1), put(shp, p.get_x()), put(shp, p.get_y());
    }
    if (i < cells) {
      double z = p.get_z();
      // Ends a row after its last cell: i = 3162 gives 3163 % 3163 = 0 and so a line break, other
      // cells get a blank.
      std::fprintf(asc, (i + 1) % grid_side ? "%.2f " : "%.2f\n", z);
      // The result lies between 1 and 60000, so it fits 16 bits and never equals the nodata value.
      // A height of -2.5 becomes 251, and 700 becomes 1 + 70000 % 60000 = 10001.
      put<uint16_t>(bil, uint16_t(1 + std::fmod(std::fabs(z) * 100, 60000)));
      put<float>(dtm, float(z));
    }
  }
  for (FILE* f : {bin, qfit, shp, asc, bil, dtm}) std::fclose(f);
  std::FILE* done = std::fopen((base + "done").c_str(), "w");
  std::fclose(done);
}

constexpr int tile_count = 10;

// Text, PLY and ten LAS tiles of the same points.
void make_text_files(const std::string& base) {
  // Has to run first, since the points are read back from the LAS file it makes. This stage keeps
  // a marker of its own, so it can be made later than the first.
  make_files(base);
  if (std::filesystem::exists(base + "text_done")) return;
  PointReader_las reader;
  if (!reader.open_file((base + "points.las").c_str())) std::abort();
  FILE* txt = std::fopen((base + "points.txt").c_str(), "w");
  FILE* ascii = std::fopen((base + "ascii.ply").c_str(), "w");
  FILE* binary = std::fopen((base + "binary.ply").c_str(), "wb");
  const char* ply_header =
      "ply\nformat %s 1.0\nelement vertex %lld\nproperty double x\nproperty double y\nproperty double z\n"
      "property float intensity\nend_header\n";
  std::fprintf(ascii, ply_header, "ascii", static_cast<long long>(bench_points));
  std::fprintf(binary, ply_header, "binary_little_endian", static_cast<long long>(bench_points));
  std::vector<std::unique_ptr<PointWriter_las>> writers;
  std::vector<FILE*> tiles;
  for (int t = 0; t < tile_count; t++) {
    // The FILE is kept in tiles as well, because it is closed here and not through the writer.
    tiles.push_back(std::fopen((base + "tile" + std::to_string(t) + ".las").c_str(), "wb"));
    writers.push_back(std::make_unique<PointWriter_las>());
    if (!writers.back()->open(new ByteOutput_file(tiles.back()), &reader.header)) std::abort();
  }
  for (int64_t i = 0; i < bench_points && reader.read_point(); i++) {
    const PointRecord& p = reader.point;
    double x = p.get_x(), y = p.get_y(), z = p.get_z();
    std::fprintf(txt, "%.2f %.2f %.2f %u\n", x, y, z, p.intensity);
    std::fprintf(ascii, "%.2f %.2f %.2f %u\n", x, y, z, p.intensity);
    // The PLY header declares intensity as float, so the integer is converted before its bytes are
    // written.
    float intensity = p.intensity;
    // Written field by field, so a vertex takes 3 * 8 + 4 = 28 bytes with no padding.
    std::fwrite(&x, 8, 1, binary), std::fwrite(&y, 8, 1, binary), std::fwrite(&z, 8, 1, binary);
    std::fwrite(&intensity, 4, 1, binary);
    // Consecutive runs of a million points go to each tile: i = 999999 gives 9999990 / 10000000 =
    // 0, and i = 1000000 gives 1. The multiplication comes first, as i / bench_points alone would
    // be 0 throughout.
    writers[size_t(i * tile_count / bench_points)]->write_point(&reader.point);
  }
  for (int t = 0; t < tile_count; t++) {
    // The header is updated once the tile has its last point, and the FILE is closed only after
    // the writer is done with it.
    writers[size_t(t)]->update_header(&reader.header, true);
    writers[size_t(t)]->close();
    std::fclose(tiles[size_t(t)]);
  }
  for (FILE* f : {txt, ascii, binary}) std::fclose(f);
  std::fclose(std::fopen((base + "text_done").c_str(), "w"));
}

void warm(const std::string& name) {
  // Reading the whole file once brings it into the page cache, so that the timing shows the reader
  // rather than the disk.
  std::string command = "cat '" + name + "' > /dev/null";
  if (std::system(command.c_str()) != 0) std::abort();
}

void finish(benchmark::State& state, int64_t points) {
  // kIsRate divides the total by the measured time, so points must be the sum over all iterations,
  // not the count of one.
  state.counters["points_per_s"] = benchmark::Counter(double(points), benchmark::Counter::kIsRate);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Linux gives ru_maxrss in kilobytes. It is the peak of the whole process, so a benchmark also
  // shows the peak of those that ran before it.
  state.counters["max_rss_mb"] = double(usage.ru_maxrss) / 1024.0;
}

template <class Reader, class Open>
void read_all(benchmark::State& state, const char* file, Open open) {
  std::string base = folder();
  // Makes only the files of the first stage; benchmarks on text, PLY or tiles call make_text_files
  // before they come here.
  make_files(base);
  std::string name = base + file;
  warm(name);
  int64_t points = 0;
  for (auto _ : state) {
    // A fresh reader for each iteration, so opening and destruction are part of the time. The open
    // callable evens out the different signatures of the readers.
    Reader reader;
    if (!open(reader, name.c_str())) std::abort();
    while (reader.read_point()) points++;
  }
  finish(state, points);
}

void BM_Las(benchmark::State& s) {
  read_all<PointReader_las>(s, "points.las", [](auto& r, const char* n) { return r.open_file(n); });
}
void BM_Bin(benchmark::State& s) {
  read_all<PointReader_bin>(s, "points.bin", [](auto& r, const char* n) { return r.open(n); });
}
void BM_Qfit(benchmark::State& s) {
  read_all<PointReader_qfit>(s, "points.qi", [](auto& r, const char* n) { return r.open(n); });
}
void BM_Shp(benchmark::State& s) {
  read_all<PointReader_shp>(s, "points.shp", [](auto& r, const char* n) { return r.open(n); });
}
void BM_AscBothPasses(benchmark::State& s) {
  read_all<PointReader_asc>(s, "grid.asc", [](auto& r, const char* n) { return r.open(n, false); });
}
void BM_BilBothPasses(benchmark::State& s) {
  read_all<PointReader_bil>(s, "grid.bil", [](auto& r, const char* n) { return r.open(n); });
}
void BM_DtmBothPasses(benchmark::State& s) {
  read_all<PointReader_dtm>(s, "grid.dtm", [](auto& r, const char* n) { return r.open(n); });
}

void BM_TextXyzi(benchmark::State& s) {
  make_text_files(folder());
  // The letters name the columns in the order in which make_text_files prints them: x, y, z and
  // intensity.
  read_all<PointReader_txt2>(s, "points.txt", [](auto& r, const char* n) { return r.open(n, 0, "xyzi"); });
}
void BM_TextXyziPrescan(benchmark::State& s) {
  make_text_files(folder());
  read_all<PointReader_txt2>(s, "points.txt", [](auto& r, const char* n) { return r.open(n, 0, "xyzi", 0, true); });
}
void BM_PlyAscii(benchmark::State& s) {
  make_text_files(folder());
  read_all<PointReader_txt>(s, "ascii.ply", [](auto& r, const char* n) { return r.open(n); });
}
void BM_PlyBinary(benchmark::State& s) {
  make_text_files(folder());
  read_all<PointReader_txt>(s, "binary.ply", [](auto& r, const char* n) { return r.open(n); });
}

std::vector<std::string> tile_names() {
  std::vector<std::string> names;
  // The order counts for buffer_neighbours, which takes the first name as its main tile.
  for (int t = 0; t < tile_count; t++) names.push_back(folder() + "tile" + std::to_string(t) + ".las");
  return names;
}

int64_t read_tiles_one_by_one(const std::vector<std::string>& names) {
  int64_t points = 0;
  for (const auto& n : names) {
    // The reader lives inside the loop, so the cost of opening and closing ten files is included.
    PointReader_las reader;
    if (!reader.open_file(n.c_str())) std::abort();
    while (reader.read_point()) points++;
  }
  return points;
}

int64_t read_tiles_merged(const std::vector<std::string>& names) {
  int64_t points = 0;
  // A single reader is given all the names before open and delivers the tiles as one stream.
  PointReader_joined reader;
  for (const auto& n : names) reader.add_file(n.c_str());
  if (!reader.open()) std::abort();
  while (reader.read_point()) points++;
  return points;
}

// Opening tile 0 with the nine others as neighbours within a margin that
// takes in all their points: the rate of buffering them.
int64_t buffer_neighbours(const std::vector<std::string>& names) {
  PointReader_neighbours reader;
  reader.set_margin(1e6f);
  reader.set_main_file(names[0].c_str());
  for (size_t t = 1; t < names.size(); t++) reader.add_neighbour_file(names[t].c_str());
  if (!reader.open()) std::abort();
  // No point is read from the main tile, so the count is that of the neighbours: nine tiles, 9
  // million points if the margin takes them all in.
  return int64_t(reader.buffered_points());
}

int64_t read_las(const std::string& name) {
  int64_t points = 0;
  PointReader_las reader;
  if (!reader.open_file(name.c_str())) std::abort();
  while (reader.read_point()) points++;
  return points;
}

std::vector<std::string> warm_tiles() {
  // Must come before warming, which aborts on a file that does not exist.
  make_text_files(folder());
  auto names = tile_names();
  for (const auto& n : names) warm(n);
  return names;
}

void BM_TilesOneByOne(benchmark::State& state) {
  auto names = warm_tiles();
  int64_t points = 0;
  for (auto _ : state) points += read_tiles_one_by_one(names);
  finish(state, points);
}

void BM_TilesMerged(benchmark::State& state) {
  auto names = warm_tiles();
  int64_t points = 0;
  for (auto _ : state) points += read_tiles_merged(names);
  finish(state, points);
}

void BM_NeighbourBuffering(benchmark::State& state) {
  auto names = warm_tiles();
  int64_t points = 0;
  for (auto _ : state) points += buffer_neighbours(names);
  finish(state, points);
}

// The two comparisons the targets are about, each side timed in turn in
// every iteration, so that a busy machine slows both alike: share = rate of
// the first over rate of the second.
double seconds_of(const std::function<void()>& work) {
  // The steady clock is not affected by changes of the system time.
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void paired(benchmark::State& state, const std::function<int64_t()>& first, const std::function<int64_t()>& second) {
  // Time and points are summed per side, since the benchmark's own clock covers both together and
  // cannot yield two rates.
  double first_s = 0, second_s = 0;
  int64_t first_points = 0, second_points = 0;
  for (auto _ : state) {
    first_s += seconds_of([&] { first_points += first(); });
    second_s += seconds_of([&] { second_points += second(); });
  }
  // Rates are compared, not times, as the sides may handle different numbers of points: 9 million
  // in 3 s against 10 million in 2.5 s is 3 / 4 = 0.75.
  state.counters["share"] = (double(first_points) / first_s) / (double(second_points) / second_s);
  state.counters["first_per_s"] = double(first_points) / first_s;
  state.counters["second_per_s"] = double(second_points) / second_s;
}

void BM_PairMergedOverOneByOne(benchmark::State& state) {
  auto names = warm_tiles();
  paired(state, [&] { return read_tiles_merged(names); }, [&] { return read_tiles_one_by_one(names); });
}

void BM_PairNeighboursOverLas(benchmark::State& state) {
  auto names = warm_tiles();
  std::string las = folder() + "points.las";
  // warm_tiles covers only the tiles, so the LAS file of the second side is warmed separately.
  warm(las);
  paired(state, [&] { return buffer_neighbours(names); }, [&] { return read_las(las); });
}

}  // namespace

// Real time makes the rates count waiting as well as processor time.
BENCHMARK(BM_TextXyzi)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();
BENCHMARK(BM_TextXyziPrescan)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();
BENCHMARK(BM_PlyAscii)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();
BENCHMARK(BM_PlyBinary)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();
BENCHMARK(BM_TilesOneByOne)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();
BENCHMARK(BM_TilesMerged)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();
BENCHMARK(BM_NeighbourBuffering)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();
// The pairs get twice the minimum time because each iteration runs both sides.
BENCHMARK(BM_PairMergedOverOneByOne)->Unit(benchmark::kMillisecond)->MinTime(6)->UseRealTime();
BENCHMARK(BM_PairNeighboursOverLas)->Unit(benchmark::kMillisecond)->MinTime(6)->UseRealTime();
BENCHMARK(BM_Las)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();
BENCHMARK(BM_Bin)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();
BENCHMARK(BM_Qfit)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();
BENCHMARK(BM_Shp)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();
BENCHMARK(BM_AscBothPasses)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();
BENCHMARK(BM_BilBothPasses)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();
BENCHMARK(BM_DtmBothPasses)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();
BENCHMARK_MAIN();
