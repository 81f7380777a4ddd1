// fuzz_corpus_maker <source folder>: writes the starting corpora of the point
// readers' fuzz targets, fuzz/corpus/<target>/ of their areas: small sound
// files made by the project's own writers (the demo clouds through the LAS
// writer) and, for the formats the project only reads, by the tests' byte
// writers from the formats' published layouts. Each file is a few KB. The
// codec's corpus comes from its target (CODEC_FUZZ_SEEDS, codec_fuzz.cpp).
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "ByteOutput.h"
#include "DemoCloud.h"
#include "FormatFixtures.h"
#include "IndexBuilder.h"
#include "LasFileHeader.h"
#include "PointRecord.h"
#include "PointWriter_las.h"
#include "ShapeFiles.h"

namespace {

namespace fs = std::filesystem;
using testkit::Bytes;

// Set once by main before any corpus is made; put() builds every output path from it.
fs::path root;
// Collects failures from put() and cloud(). Nothing resets it, so one failed file does not stop
// the others but still makes main return 1.
bool failed = false;

// Writes one corpus file below root, making missing folders on the way. An existing file of the
// same name is replaced, so a repeated run does not pile up files.
void put(const char* area, const char* target, const std::string& name, const std::string& bytes) {
  const fs::path folder = root / area / "fuzz" / "corpus" / target;
  fs::create_directories(folder);
  FILE* f = std::fopen((folder / name).c_str(), "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) failed = true;
  // Buffered bytes may reach the disk as late as the close, so a failed fclose counts as a failed
  // write too.
  if (f && std::fclose(f) != 0) failed = true;
}

// A demo cloud through the LAS writer, as bytes; compressor 0 for LAS,
// 1 point-wise, 2 chunked, 3 layered; chunk 0 for the writer's chunk size.
std::string cloud(uint8_t format, uint64_t points, uint32_t compressor, int32_t chunk, uint16_t extra = 0) {
  DemoCloudOptions options;
  options.point_format = format;
  options.points = points;
  options.extra_bytes = extra;
  // The seed depends on the format alone: different formats get different seeds, and the LAS and
  // LAZ clouds of one format start from the same one.
  options.seed = format + 1;
  options.density = 0.5;
  DemoCloud demo(options);
  LasFileHeader header;
  demo.fill_header(header);
  PointRecord point;
  // The writer needs a real file, so each call writes this temporary one, reads it back through
  // the same handle (hence "w+b") and removes it before returning.
  const std::string name = (fs::temp_directory_path() / "fuzz_corpus_maker.las").string();
  FILE* file = std::fopen(name.c_str(), "w+b");
  // From here on ok short-circuits: after a failure no later step that depends on it runs, and
  // control still reaches the clean-up below.
  bool ok = file && point.init(&header, header.point_data_format, header.point_data_record_length,
                               header.attribute_part(), nullptr);
  {
    // The inner block ends the writer's life before the file is measured and read back.
    PointWriter_las writer;
    ok = ok && writer.open(new ByteOutput_file(file), &header, compressor, 0, chunk ? chunk : -1);
    for (uint64_t i = 0; ok && i < points; i++) {
      demo.next(point);
      // The inventory has to see each point before update_header runs after the loop, as that call
      // has no other source for what was written.
      writer.update_inventory(&point);
      ok = writer.write_point(&point);
    }
    // The header update comes before the close. The handle is used again further down, so
    // close(false) must leave it open.
    ok = ok && writer.update_header(&header, true);
    writer.close(false);
    // Asked after the close, so that an error while finishing the file counts as well.
    ok = ok && !writer.failed();
  }
  std::string bytes;
  if (ok) {
    // The length is the position at the end of the file; the rewind then lets fread fetch
    // everything from the first byte, and a short read counts as a failure.
    std::fseek(file, 0, SEEK_END);
    bytes.resize(size_t(std::ftell(file)));
    std::rewind(file);
    ok = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
  }
  if (file) std::fclose(file);
  fs::remove(name);
  // A failure is just recorded: the caller still gets a string, perhaps empty, and main's exit
  // status tells that something went wrong.
  if (!ok) failed = true;
  return bytes;
}

// Makes one uncompressed file for each point format from 0 to 10 and a choice of compressed ones.
// Some formats go to a second fuzz target in another area as well, with identical bytes.
void las_corpora() {
  for (uint8_t format = 0; format <= 10; format++) {
    // Twelve points keep the file small; compressor 0 means plain LAS, for which the chunk
    // argument stays 0.
    const std::string las = cloud(format, 12, 0, 0);
    put("launcher/io", "lasio_fuzz", "f" + std::to_string(format) + ".las", las);
    if (format == 1 || format == 6 || format == 8) put("platform/vennik", "vennik_fuzz", "f" + std::to_string(format) + ".las", las);
  }
  // Format 1 again, now with 4 extra bytes for each point, so that a record longer than the
  // format's own length is among the seeds.
  put("launcher/io", "lasio_fuzz", "f1_extra.las", cloud(1, 12, 0, 0, 4));
  struct Laz {
    uint8_t format;
    uint32_t compressor;
    int32_t chunk;
  } const lazes[] = {{0, 1, 0}, {1, 2, 25}, {3, 2, 0}, {6, 3, 25}, {7, 3, 0}, {8, 3, 25}, {10, 3, 0}};
  // The name is built from format and compressor, so each row needs a pair of its own: {1, 2, 25}
  // becomes f1_c2.laz, and a second row with format 1 and compressor 2 would overwrite it.
  for (const Laz& z : lazes) {
    const std::string name = "f" + std::to_string(z.format) + "_c" + std::to_string(z.compressor) + ".laz";
    // Sixty points with a chunk size of 25 make two full chunks and a last one of 10, so a reader
    // has to cross chunk borders and handle a short chunk.
    const std::string laz = cloud(z.format, 60, z.compressor, z.chunk);
    put("launcher/io", "lasio_fuzz", name, laz);
    if (z.format == 1 || z.format == 6 || z.format == 0) put("platform/vennik", "vennik_fuzz", name, laz);
  }
}

// The format target's first byte chooses the reader: 0 binary points, 1 QFIT,
// 2 shapefile, 3 ASCII grid (odd size: another option), 4 BIL (two bytes of
// header length, the header, the samples), 5 DTM.
void format_corpus() {
  // Puts the selecting byte before the file's bytes. The target takes that byte modulo 6 and
  // removes it, so these numbers must keep in step with its switch.
  const auto kind = [](uint8_t k, const std::string& rest) { return std::string(1, char(k)) + rest; };
  std::vector<fixtures::BinPoint> points;
  // The points run from (1000, 2000, 300) to (1050, 1965, 305), x rising while y falls.
  for (int i = 0; i < 6; i++) points.push_back({1000 + 10 * i, 2000 - 7 * i, 300 + i});
  fixtures::BinLayout plain, full;
  // The plain layout keeps the fixture's defaults; this one sets another version and adds time and
  // colour to each point.
  full.version = 20020412;
  full.time = full.colour = true;
  put("launcher/io", "format_fuzz", "bin_plain", kind(0, fixtures::bin_file(plain, points)));
  put("launcher/io", "format_fuzz", "bin_time_colour", kind(0, fixtures::bin_file(full, points)));
  // The last argument is where the records start, here two record lengths into the file: 96 for
  // 48-byte records, and 112 for the 56-byte ones below.
  put("launcher/io", "format_fuzz", "qfit_le", kind(1, fixtures::qfit_file(48, false, 5, 96)));
  put("launcher/io", "format_fuzz", "qfit_be", kind(1, fixtures::qfit_file(56, true, 4, 112)));
  const std::vector<fixtures::ShpXyz> xyz = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  for (int32_t type : {1, 11, 8, 18, 21, 28}) {
    std::vector<std::string> records;
    // A type that holds several points gets one record with all three, any other type three
    // records of one point each.
    if (fixtures::multi(type)) {
      records.push_back(fixtures::record(type, xyz));
    } else {
      for (const auto& p : xyz) records.push_back(fixtures::record(type, {p}));
    }
    put("launcher/io", "format_fuzz", "shp_" + std::to_string(type), kind(2, fixtures::shapefile(type, records)));
  }
  const std::string asc = "ncols 3\nnrows 2\nxllcorner 100\nyllcorner 200\ncellsize 10\nNODATA_value -9999\n"
                          "1.5 -9999 3\n4 5 6.25\n";
  put("launcher/io", "format_fuzz", "asc", kind(3, asc));
  put("launcher/io", "format_fuzz", "asc_centre", kind(3, "ncols 2\nnrows 2\nxllcenter 0\nyllcenter 0\ncellsize 1\n1 2\n3 4\n\n"));
  // Each header goes with its bytes per sample, which must agree with its nbits: 16 bits are 2
  // bytes, 32 are 4 and 8 are 1.
  const std::pair<std::string, int> bils[] = {{"nrows 2\nncols 2\nnbands 1\nnbits 16\nbyteorder I\nlayout bil\nnodata 0\n", 2},
                                              {"nrows 2\nncols 3\nnbands 1\nnbits 32\npixeltype float\nlayout bip\n", 4},
                                              {"nrows 3\nncols 2\nnbands 1\nnbits 8\nlayout bsq\nulxmap 10\nulymap 20\n", 1}};
  int n = 0;
  for (const auto& [header, width] : bils) {
    Bytes b;
    // The two length bytes are little-endian because the target joins them as data[0] | data[1] <<
    // 8 to split header from samples. The length must fit in 16 bits.
    b.le(uint16_t(header.size())).data += header;
    // Six samples' worth of bytes; the pattern wraps at 256, so byte 7 is 259 - 256 = 3.
    for (int i = 0; i < 6 * width; i++) b.le(uint8_t(i * 37));
    put("launcher/io", "format_fuzz", "bil_" + std::to_string(n++), kind(4, b.data));
  }
  // One file for each of the values 0 to 3 in this header field, all with the same twelve
  // elevations, 100 to 116.5 in steps of 1.5.
  for (int16_t type = 0; type < 4; type++) {
    fixtures::Dtm dtm;
    dtm.fields[2] = type;
    for (int i = 0; i < 12; i++) dtm.elevations.push_back(100 + i * 1.5);
    put("launcher/io", "format_fuzz", "dtm_" + std::to_string(type), kind(5, dtm.bytes()));
  }
}

// The text target's first byte: even for the text reader (bits 1-3 choose
// presets, bits 4-6 an attribute's type, bit 7 populating), its first line
// the parse string; odd for the PLY reader.
void text_corpus() {
  // The target cuts at the first line break after the selecting byte, so the parse string must not
  // contain one.
  const auto text = [](uint8_t k, const std::string& parse, const std::string& body) {
    return std::string(1, char(k)) + parse + "\n" + body;
  };
  put("launcher/io", "text_fuzz", "xyz", text(0, "xyz", "1 2 3\n4.5 5.5 6.5\n7,5 8 9\n"));
  // 0x10 is even, so it selects the text reader, and its bits 4-6 give attribute type 1. Likewise
  // 0x30 below gives type 3, and 0x80 sets just the populating bit.
  put("launcher/io", "text_fuzz", "xyzit", text(0x10, "xyzitc", "1 2 3 40 5.25 2\n4 5 6 41 5.5 6\n"));
  put("launcher/io", "text_fuzz", "rgb_returns", text(0x80, "xyzRGBrn", "1 2 3 255 128 0 1 2\n4 5 6 0 0 255 2 2\n"));
  put("launcher/io", "text_fuzz", "attributes", text(0x30, "xyz01", "1 2 3 0.5 7\n2 3 4 1.5 8\n"));
  // The selecting bytes 2, 4 and 8 each switch on one preset: point list, grid and grid transform.
  put("launcher/io", "text_fuzz", "point_list", text(2, "xyz", "# x y z\n10 20 30\n11 21 31\n"));
  put("launcher/io", "text_fuzz", "grid", text(4, "xyz", "0 0 1\n1 0 2\n0 1 3\n1 1 4\n"));
  put("launcher/io", "text_fuzz", "grid_transform", text(8, "xyz", "0 0 1\n1 0 2\n0 1 3\n1 1 4\n"));
  const std::string ply = "ply\nformat %s 1.0\nelement vertex 3\nproperty double x\nproperty double y\n"
                          "property float z\nproperty uchar red\nproperty uchar green\nproperty uchar blue\n"
                          "property int label\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n";
  for (const char* format : {"ascii", "binary_little_endian", "binary_big_endian"}) {
    std::string header = ply;
    header.replace(header.find("%s"), 2, format);
    Bytes b;
    // The value 1 is odd and so selects the PLY reader.
    b.data = std::string(1, '\1') + header;
    const bool big = std::string(format) == "binary_big_endian";
    for (int i = 0; i < 3; i++) {
      if (std::string(format) == "ascii") {
        // Vertex 1 becomes the line "1.5 2 3 10 20 30 1", in the order of the header's properties.
        b.data += std::to_string(i) + ".5 " + std::to_string(2 * i) + " " + std::to_string(i * 3) + " 10 20 30 " +
                  std::to_string(i) + "\n";
        continue;
      }
      // The argument's type decides how many bytes are written, so each value must have the type
      // its property declares: two doubles, a float, three bytes and an int make 27 bytes for a
      // vertex.
      auto word = [&](auto v) { big ? b.be(v) : b.le(v); };
      word(i + 0.5), word(2.0 * i), word(float(3 * i)), word(uint8_t(10)), word(uint8_t(20)), word(uint8_t(30)), word(i);
    }
    put("launcher/io", "text_fuzz", std::string("ply_") + format, b.data);
  }
}

// Indexes of the target's 1000 points (x = 100 * (i % 100), y = 1000 * (i / 100)).
void index_corpus() {
  std::vector<std::pair<double, double>> xy;
  // The order must match the target's reader, since an index stores point numbers: point 250 is
  // (50, 20) here and has X 5000 and Y 2000 there.
  for (int i = 0; i < 1000; i++) xy.push_back({double(i % 100 * 100) / 100, double(i / 100 * 1000) / 100});
  int n = 0;
  for (uint32_t levels : {1u, 3u, 5u}) {
    lastest::IndexBuilder b;
    b.levels = levels;
    b.min_x = b.min_y = 0;
    b.max_x = b.max_y = 100;
    // The tree of 3 levels is the one written in the old layout, so both layouts are among the
    // seeds.
    b.old_layout = levels == 3;
    b.index_points(xy);
    put("launcher/io", "index_fuzz", "levels_" + std::to_string(n++), b.build());
  }
}

// Shapefiles for the overlay reader and the attribute tables; shapefiles of
// every kind for the workbench's reader.
void shape_corpora() {
  using shapes::Point;
  using shapes::Record;
  // A record lists the first point of each part, then the points, then a value for each part,
  // which the patch alone fills.
  const Record line{{0}, {{0, 0, 1, 0}, {10, 0, 2, 1}, {10, 10, 3, 2}}, {}};
  // Two closed rings of five points, the second starting at index 5. The outer one runs clockwise
  // and the inner one the other way, which is how a shapefile marks a hole.
  const Record rings{{0, 5}, {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}, {2, 2}, {4, 2}, {4, 4}, {2, 4}, {2, 2}}, {}};
  const Record patch{{0, 4}, {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}, {0, 0}, {0, 1}, {1, 1}, {0, 0}}, {0, 1}};
  const Record point{{}, {{5, 6, 7, 8}}, {}};
  // A record without parts or points; set among full ones it checks that a reader gets past it to
  // the next.
  const Record null{{}, {}, {}};
  put("launcher/gui", "overlay_shp_fuzz", "polyline.shp", shapes::shp(3, {line, null}));
  put("launcher/gui", "overlay_shp_fuzz", "polygon_z.shp", shapes::shp(15, {rings}));
  put("launcher/gui", "overlay_shp_fuzz", "points.shp", shapes::shp(1, {point, point}));
  // Mixes lines with and without a third value, a blank line and a comma as separator.
  put("launcher/gui", "overlay_txt_fuzz", "lines.txt", "0 0 1\n10 0 2\n10 10\n\n5 5\n6,5 7\n");
  put("launcher/gui", "overlay_txt_fuzz", "one_line.txt", "480000.5 5420000.25\n480010 5420010 12.5\n");
  put("launcher/gui", "dbf_fuzz", "table.dbf",
      shapes::dbf({{"NAME", 'C', 12}, {"HEIGHT", 'N', 8, 2}}, {{"tower", "12.50"}, {"mast", "7"}}));
  // A table with a column but no rows.
  put("launcher/gui", "dbf_fuzz", "empty.dbf", shapes::dbf({{"ID", 'N', 4}}, {}));
  struct Shape {
    const char* name;
    int32_t type;
    std::vector<Record> records;
  } const kinds[] = {{"points", 1, {point, null, point}},
                     {"points_z", 11, {point}},
                     {"points_m", 21, {point}},
                     {"multipoint", 8, {line}},
                     {"multipoint_z", 18, {line}},
                     {"polyline", 3, {line, null}},
                     {"polyline_m", 23, {line}},
                     {"polygon", 5, {rings}},
                     {"polygon_z", 15, {rings}},
                     {"multipatch", 31, {patch}}};
  // The same records serve several types, so the type passed here, not the record, decides the
  // kind of shapefile.
  for (const Shape& s : kinds) put("data", "shp_fuzz", std::string(s.name) + ".shp", shapes::shp(s.type, s.records));
}

}  // namespace

int main(int argc, char** argv) {
  // The folder test keeps a wrong argument from having corpus folders created below it. Wrong
  // usage returns 2, a failed file 1.
  if (argc != 2 || !fs::is_directory(fs::path(argv[1]) / "launcher" / "io" / "fuzz")) {
    std::fprintf(stderr, "usage: fuzz_corpus_maker <source folder>\n");
    return 2;
  }
  root = argv[1];
  las_corpora();
  format_corpus();
  text_corpus();
  index_corpus();
  shape_corpora();
  if (failed) std::fprintf(stderr, "fuzz_corpus_maker: a file could not be made or written\n");
  return failed ? 1 : 0;
}
