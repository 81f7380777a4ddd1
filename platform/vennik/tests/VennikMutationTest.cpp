// Files whose headers were damaged in one or two fields, read through the
// library's C API as tavenor reads them. Whatever the damage, a file gives a
// point count of 0 or more and the points it holds, or is refused with a
// message naming it, or gives its first points with a message naming it;
// never a point that is not the file's, a crash or a hang.
//
// Each seed makes one damaged file from one of the sound files (point
// formats 0 to 10, uncompressed and compressed in one chunk or in three,
// with and without extra bytes): one or two header fields changed, or the
// point data's offset moved by up to 64 bytes, the chunk table's offset or
// the chunk size damaged, bytes appended, or the record length multiplied
// with the counts divided, each with up to one field change more; from seed
// 1000000 on, the point format and record length, the counts by return, or a
// count of 0 with bytes appended. The warnings of every call are read. CI runs a fixed set of seeds; VENNIK_MUTANT_SEEDS="a-b,c" runs
// others (a failure names its seed and the fields it changed).
//
// Compressed files have kinds of their own, among them files compressed
// point by point (formats 0 to 5, without chunks): the compressor field set
// to each value, the point data's offset moved, bytes appended or the count
// raised. VENNIK_COMPRESSED_MUTANT_SEEDS runs others of these.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ByteOutput.h"
#include "DemoCloud.h"
#include "PointReader_las.h"
#include "PointWriter_las.h"
#include "TestKit.h"
#include "VennikLibrary.h"

namespace {

constexpr int points_per_file = 300;

// A sound file and its points' coordinates as stored, read from the bytes
// of its uncompressed twin by the record layout alone.
struct Original {
  std::string name;
  std::string bytes;
  uint8_t minor = 2;
  std::vector<int32_t> xyz;  // three per point
};

template <class T>
T at(const std::string& bytes, size_t offset) {
  T value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

const std::vector<Original>& originals() {
  static const std::vector<Original> made = [] {
    testkit::TempDir dir;
    std::vector<Original> list;
    for (uint8_t format = 0; format <= 10; format++) {
      for (uint16_t extra : {0, 3}) {
        DemoCloudOptions options;
        options.points = points_per_file;
        options.point_format = format;
        options.extra_bytes = extra;
        options.seed = 7 + format;
        const std::string las = (dir / "o.las").string(), laz = (dir / "o.laz").string();
        if (!write_demo_cloud(las, options)) throw std::runtime_error("cannot write " + las);
        options.compressed = true;
        // One chunk, or chunks of 128 points and a last one of 44.
        if (extra) options.chunk_size = 128;
        if (!write_demo_cloud(laz, options)) throw std::runtime_error("cannot write " + laz);
        Original plain;
        plain.bytes = read_bytes(las);
        const std::string& b = plain.bytes;
        plain.minor = uint8_t(b[25]);
        const uint32_t offset = at<uint32_t>(b, 96);
        const uint16_t length = at<uint16_t>(b, 105);
        if (b.size() != offset + size_t(length) * points_per_file) throw std::runtime_error("unexpected layout");
        for (int i = 0; i < points_per_file; i++)
          for (int k = 0; k < 3; k++) plain.xyz.push_back(at<int32_t>(b, offset + size_t(i) * length + 4 * k));
        const std::string what = "format " + std::to_string(format) + (extra ? " with extra bytes" : "");
        plain.name = what + ", uncompressed";
        Original packed = plain;
        packed.name = what + ", compressed";
        packed.bytes = read_bytes(laz);
        list.push_back(std::move(plain));
        list.push_back(std::move(packed));
      }
    }
    return list;
  }();
  return made;
}

// The uncompressed original of the format (0 to 5) compressed point by
// point by the library's own writer: one stream without chunks.
Original pointwise(const Original& plain, const std::string& las, const std::string& laz) {
  PointReader_las reader;
  FILE* out = std::fopen(laz.c_str(), "wb");
  if (!reader.open_file(las.c_str()) || !out) throw std::runtime_error("cannot copy " + las);
  {
    PointWriter_las writer;
    bool ok = writer.open(new ByteOutput_file(out), &reader.header, 1);
    while (ok && reader.read_point()) {
      writer.update_inventory(&reader.point);
      ok = writer.write_point(&reader.point);
    }
    ok = ok && writer.update_header(&reader.header, true);
    writer.close(true);
    ok = ok && !writer.failed();
    std::fclose(out);
    if (!ok) throw std::runtime_error("cannot write " + laz);
  }
  Original packed = plain;
  packed.name = plain.name.substr(0, plain.name.find(", ")) + ", compressed point by point";
  packed.bytes = read_bytes(laz);
  return packed;
}

// The compressed originals: those of originals() and, of formats 0 to 5,
// the same points compressed point by point.
const std::vector<Original>& compressed_originals() {
  static const std::vector<Original> made = [] {
    testkit::TempDir dir;
    std::vector<Original> list;
    for (const Original& o : originals()) {
      if (o.name.find("uncompressed") != std::string::npos) {
        const uint8_t format = uint8_t(o.bytes[104]);
        if (format > 5) continue;
        const std::string las = (dir / "o.las").string(), laz = (dir / "o.laz").string();
        testkit::writeFile(las, o.bytes);
        list.push_back(pointwise(o, las, laz));
      } else {
        list.push_back(o);
      }
    }
    return list;
  }();
  return made;
}

// The header fields a mutant changes: where they lie and how wide they are.
struct Field {
  const char* name;
  size_t offset;
  int bytes;
  bool las14_only = false;
};
const Field fields[] = {
    {"record length", 105, 2},       {"point count", 107, 4},  {"64-bit point count", 247, 8, true},
    {"record count", 100, 4},        {"header size", 94, 2},   {"point format", 104, 1},
    {"offset to point data", 96, 4},
};

uint64_t stored(const std::string& bytes, const Field& f) {
  uint64_t value = 0;
  std::memcpy(&value, bytes.data() + f.offset, size_t(f.bytes));
  return value;
}

void store(std::string& bytes, const Field& f, uint64_t value) {
  std::memcpy(bytes.data() + f.offset, &value, size_t(f.bytes));
}

struct Mutant {
  const Original* original = nullptr;
  std::string bytes;
  std::string description;
};

// Where the compression record's payload begins (its compressor field, 12
// bytes before its chunk size); 0 when there is none.
size_t compression_record_at(const std::string& b) {
  size_t record = at<uint16_t>(b, 94);
  for (uint32_t i = 0, n = at<uint32_t>(b, 100); i < n && record + 54 <= b.size(); i++) {
    if (at<uint16_t>(b, record + 18) == 22204) return record + 54;
    record += 54 + at<uint16_t>(b, record + 20);
  }
  return 0;
}

// Where the compression record's chunk size lies; 0 when there is none.
size_t chunk_size_at(const std::string& b) {
  const size_t record = compression_record_at(b);
  return record ? record + 12 : 0;
}

// An extreme, a near or a random value for the field.
uint64_t mutated(std::mt19937_64& random, uint64_t value, int bytes) {
  const uint64_t max = bytes == 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * bytes)) - 1;
  switch (random() % 3) {
    case 0: {
      const uint64_t extremes[] = {0, 1, max, max - 1, (max >> 1) + 1, max >> 1};
      return extremes[random() % 6];
    }
    case 1: {
      const int64_t steps[] = {-2, -1, 1, 2};
      const uint64_t near[] = {value + uint64_t(steps[random() % 4]), value * 2, value / 2, value + 3};
      return near[random() % 4] & max;
    }
    default:
      return random() & max;
  }
}

// Damage beside the header's fields: the point data's offset moved a little,
// the chunk table's offset or the chunk size damaged, bytes appended, the
// record length multiplied with the counts divided. Returns how many field
// changes are to follow.
int damage_data(std::mt19937_64& random, Mutant& m) {
  std::string& b = m.bytes;
  const bool compressed = m.original->name.find("compressed") != std::string::npos &&
                          m.original->name.find("uncompressed") == std::string::npos;
  const Field offset_field = fields[6];
  const uint32_t offset = uint32_t(stored(b, offset_field));
  switch (random() % 5) {
    case 0: {
      const int64_t by = int64_t(1 + random() % 64) * (random() % 2 ? 1 : -1);
      store(b, offset_field, uint64_t(int64_t(offset) + by));
      m.description += "; offset to point data moved by " + std::to_string(by);
      return int(random() % 2);
    }
    case 1: {
      if (!compressed) return 1;
      const Field table{"chunk table offset", offset, 8};
      const uint64_t before = stored(b, table), after = mutated(random, before, 8);
      store(b, table, after);
      m.description += "; chunk table offset " + std::to_string(before) + " -> " + std::to_string(after);
      if (random() % 2) {
        // The count raised beyond the chunks' points, which the table
        // would have told.
        const Field& count = fields[m.original->minor >= 4 ? 2 : 1];
        const uint64_t was = stored(b, count), raised = random() % 2 ? was + 1 + random() % 3 : 0xFFFFFFFEull;
        store(b, count, raised);
        m.description += std::string("; ") + count.name + " " + std::to_string(was) + " -> " + std::to_string(raised);
      }
      return int(random() % 2);
    }
    case 2: {
      const size_t where = chunk_size_at(b);
      if (!compressed || !where) return 1;
      const Field size{"chunk size", where, 4};
      const uint64_t before = stored(b, size), after = mutated(random, before, 4);
      store(b, size, after);
      m.description += "; chunk size " + std::to_string(before) + " -> " + std::to_string(after);
      return int(random() % 2);
    }
    case 3: {
      const uint16_t length = at<uint16_t>(b, 105);
      const size_t added = random() % 2 ? 1 + random() % 64 : length * (1 + random() % 3);
      for (size_t i = 0; i < added; i++) b += char(random());
      m.description += "; " + std::to_string(added) + " bytes appended";
      return int(random() % 2);
    }
    default: {
      const uint64_t k = 2 + random() % 3;
      for (const Field& f : fields) {
        if (f.las14_only && m.original->minor < 4) continue;
        const std::string name = f.name;
        if (name == "record length") store(b, f, stored(b, f) * k);
        if (name == "point count" || name == "64-bit point count") store(b, f, stored(b, f) / k);
      }
      m.description += "; record length times " + std::to_string(k) + ", point counts divided by it";
      return int(random() % 2);
    }
  }
}

// Seeds from here on damage the records' layout and counts instead:
// the point format (0 to 127) with any record length, 0 too; counts by
// return near 2^63 and 2^64 (their sum wraps); or a count of 0 or counts by
// return of 0 with bytes or whole records' worth appended.
constexpr uint64_t layout_seeds = 1000000;

void damage_layout(std::mt19937_64& random, Mutant& m) {
  std::string& b = m.bytes;
  const bool las14 = m.original->minor >= 4;
  const uint16_t length = at<uint16_t>(b, 105);
  switch (random() % 3) {
    case 0: {
      // The format, the length, or both for a format without a layout of
      // its own (records of twice the length of another format cannot be
      // told from a file cut short).
      const uint8_t format = uint8_t(random() % 128);
      const uint16_t lengths[] = {0, 1, uint16_t(length - 1), uint16_t(length + 1), uint16_t(length * 2),
                                  uint16_t(random())};
      const uint16_t changed = lengths[random() % std::size(lengths)];
      const bool new_format = random() % 2, new_length = !new_format || format > 10;
      if (new_format) {
        b[104] = char((b[104] & 0x80) | format);
        m.description += "; point format " + std::to_string(format);
      }
      if (new_length) {
        store(b, fields[0], changed);
        m.description += "; record length " + std::to_string(changed);
      }
      break;
    }
    case 1: {
      // Two counts by return near 2^63 or 2^64 (wrapping their sum), or one.
      const int n = las14 ? 15 : 5, width = las14 ? 8 : 4;
      const size_t first = las14 ? 255 : 111;
      const uint64_t max = las14 ? ~uint64_t(0) : 0xFFFFFFFFull, half = (max >> 1) + 1;
      const uint64_t near[] = {half, half + 6, max, max - 5, half - 1};
      for (int k = 0, times = 1 + int(random() % 2); k < times; k++) {
        const Field count{"count by return", first + size_t(random() % n) * width, width};
        const uint64_t value = near[random() % std::size(near)];
        store(b, count, value);
        m.description += "; " + std::string(count.name) + " at " + std::to_string(count.offset) + " -> " +
                         std::to_string(value);
      }
      break;
    }
    default: {
      // The point counts 0, or the counts by return 0 (as many writers
      // leave them), and bytes appended.
      if (random() % 2) {
        store(b, fields[1], 0);
        if (las14) store(b, fields[2], 0);
        m.description += "; point counts 0";
      } else {
        b.replace(111, 20, std::string(20, '\0'));
        if (las14) b.replace(255, 120, std::string(120, '\0'));
        m.description += "; counts by return 0";
      }
      const size_t added = random() % 2 ? 1 + random() % 64 : length * (1 + random() % 3);
      for (size_t i = 0; i < added; i++) b += char(random());
      m.description += ", " + std::to_string(added) + " bytes appended";
    }
  }
}

// A mutant of one of the originals, not yet changed.
Mutant pick(std::mt19937_64& random, const std::vector<Original>& list) {
  Mutant m;
  m.original = &list[random() % list.size()];
  m.bytes = m.original->bytes;
  m.description = m.original->name;
  return m;
}

// One header field more changed.
void change_field(std::mt19937_64& random, Mutant& m) {
  const Field* f;
  do {
    f = &fields[random() % std::size(fields)];
  } while (f->las14_only && m.original->minor < 4);
  const uint64_t before = stored(m.bytes, *f);
  const uint64_t after = mutated(random, before, f->bytes);
  store(m.bytes, *f, after);
  m.description +=
      std::string("; ") + f->name + " " + std::to_string(before) + " -> " + std::to_string(after);
}

// A compressed original told another compressor (each of the four, or
// another number), its point data's offset moved (by a power of two or
// any step up to 64), bytes appended or its count raised; each with up to
// one header field change more.
Mutant make_compressed_mutant(uint64_t seed) {
  std::mt19937_64 random(seed);
  Mutant m = pick(random, compressed_originals());
  std::string& b = m.bytes;
  switch (random() % 4) {
    case 0: {
      const Field compressor{"compressor", compression_record_at(b), 2};
      const uint64_t before = stored(b, compressor),
                     after = random() % 5 < 4 ? random() % 4 : random() & 0xFFFF;
      store(b, compressor, after);
      m.description += "; compressor " + std::to_string(before) + " -> " + std::to_string(after);
      break;
    }
    case 1: {
      const Field& offset = fields[6];
      const int64_t step = random() % 2 ? int64_t(1) << (random() % 4) : int64_t(1 + random() % 64);
      const int64_t by = random() % 3 ? step : -step;
      store(b, offset, uint64_t(int64_t(stored(b, offset)) + by));
      m.description += "; offset to point data moved by " + std::to_string(by);
      break;
    }
    case 2: {
      const size_t added = 1 + random() % 200;
      for (size_t i = 0; i < added; i++) b += char(random());
      m.description += "; " + std::to_string(added) + " bytes appended";
      break;
    }
    default: {
      const Field& count = fields[m.original->minor >= 4 ? 2 : 1];
      const uint64_t was = stored(b, count), raised = was + 1 + random() % 8;
      store(b, count, raised);
      m.description +=
          std::string("; ") + count.name + " " + std::to_string(was) + " -> " + std::to_string(raised);
      break;
    }
  }
  if (random() % 2) change_field(random, m);
  return m;
}

Mutant make_mutant(uint64_t seed) {
  std::mt19937_64 random(seed);
  Mutant m = pick(random, originals());
  if (seed >= layout_seeds) {
    damage_layout(random, m);
    return m;
  }
  // Half the seeds damage the header's fields alone, half the data as well.
  const int changes = random() % 2 ? 1 + int(random() % 2) : damage_data(random, m);
  for (int n = 0; n < changes; n++) change_field(random, m);
  return m;
}

// Reads the mutant as tavenor does; an empty text when it holds, else why not.
std::string check_mutant(const Mutant& m, const std::string& path) {
  VennikLibrary& lib = VennikLibrary::get();
  VennikHandleRef r;
  auto text = [&](int32_t (*get)(void*, char**)) {
    char* t = nullptr;
    return get(r.h, &t) == 0 && t ? std::string(t) : std::string();
  };
  const std::string quoted = "'" + path + "'";
  auto named = [&](const std::string& t) { return t.find(quoted) != std::string::npos; };
  int32_t compressed = 0;
  if (lib.vennik_open_reader(r.h, path.c_str(), &compressed) != 0) {
    const std::string error = r.error();
    return named(error) ? "" : "refused without naming the file: " + error;
  }
  // The warnings of each call (the open's, each read's) name the file.
  std::string said;
  auto unnamed_warning = [&](const char* after) -> std::string {
    const std::string now = text(lib.vennik_get_warning);
    said += now;
    return now.empty() || named(now) ? "" : std::string("a warning ") + after + " that names no file: " + now;
  };
  if (std::string why = unnamed_warning("at the open"); !why.empty()) return why;
  // Compressed points are of the format their compression description
  // gives: a header that names another is not the file's.
  Tvennik_header* header = nullptr;
  lib.vennik_get_header_pointer(r.h, &header);
  const uint8_t format = uint8_t(m.original->bytes[104]) & 0x3F;
  if (compressed && header && header->point_data_format != format && said.empty())
    return "point format " + std::to_string(header->point_data_format) + " for the file's " +
           std::to_string(format) + " without a word";
  int64_t count = -1;
  if (lib.vennik_get_point_count(r.h, &count) != 0) return "no point count: " + r.error();
  if (count < 0) return "a point count below 0: " + std::to_string(count);
  // A count a program would allocate for: never above what the data holds
  // (no point takes less than a byte here).
  if (uint64_t(count) > m.bytes.size())
    return "a point count of " + std::to_string(count) + " in " + std::to_string(m.bytes.size()) + " bytes";
  // The header a program is given counts the points that are read, as
  // tavenor reads it (the 64-bit count where it is set).
  if (header) {
    const uint64_t shown = header->extended_number_of_point_records ? header->extended_number_of_point_records
                                                                     : header->number_of_point_records;
    if (shown != uint64_t(count))
      return "a header that counts " + std::to_string(shown) + " points where " + std::to_string(count) + " are read";
  }
  Tvennik_point* point = nullptr;
  lib.vennik_get_point_pointer(r.h, &point);
  const std::vector<int32_t>& xyz = m.original->xyz;
  const int64_t held = int64_t(xyz.size() / 3);
  int64_t read = 0;
  for (; read < count; read++) {
    const bool failed = lib.vennik_read_point(r.h) != 0;
    if (std::string why = unnamed_warning("of a read"); !why.empty()) return why;
    if (failed) {
      const std::string error = r.error();
      if (!named(error)) return "a read error that names no file: " + error;
      said += error;
      break;
    }
    if (read >= held) return "point " + std::to_string(read) + " beyond the file's " + std::to_string(held);
    const int32_t* e = &xyz[size_t(read) * 3];
    if (point->X != e[0] || point->Y != e[1] || point->Z != e[2]) {
      std::ostringstream out;
      out << "point " << read << " is " << point->X << " " << point->Y << " " << point->Z << ", not the file's "
          << e[0] << " " << e[1] << " " << e[2] << (said.empty() ? "" : ", after: ") << said;
      return out.str();
    }
  }
  // One read more: the end is checked after the last point.
  if (read == count && lib.vennik_read_point(r.h) == 0) return "a point after the count of " + std::to_string(count);
  if (std::string why = unnamed_warning("after the last read"); !why.empty()) return why;
  if (read < held && said.empty())
    return std::to_string(read) + " of the file's " + std::to_string(held) + " points without a word";
  return "";
}

// "1-400,7000" into the seeds it names.
std::vector<uint64_t> seeds_of(const std::string& text) {
  std::vector<uint64_t> seeds;
  std::stringstream in(text);
  std::string part;
  while (std::getline(in, part, ',')) {
    const size_t dash = part.find('-');
    const uint64_t first = std::stoull(part.substr(0, dash));
    const uint64_t last = dash == std::string::npos ? first : std::stoull(part.substr(dash + 1));
    for (uint64_t s = first; s <= last; s++) seeds.push_back(s);
  }
  return seeds;
}

// Reads each sound original whole, then makes the mutant of each seed (those
// the environment variable names, else the default ones) and reads it in a
// child: a crash or a hang (a minute) fails that seed alone. At most 20
// failures are told.
void run_property(const std::vector<Original>& sound, const char* variable, const char* default_seeds,
                  Mutant (*make)(uint64_t)) {
  testkit::TempDir dir;
  const std::string path = (dir / "mutant.las").string(), why_path = (dir / "why.txt").string();
  // Each sound file reads whole first, as its twin's records hold it.
  for (const Original& o : sound) {
    testkit::writeFile(path, o.bytes);
    ASSERT_EQ(check_mutant(Mutant{&o, o.bytes, o.name}, path), "") << o.name;
  }
  const char* asked = std::getenv(variable);
  const std::vector<uint64_t> seeds = seeds_of(asked && *asked ? asked : default_seeds);
  testkit::ChildLimits limits;
  limits.addressSpace = int64_t(1) << 30;
  int failed = 0;
  for (uint64_t seed : seeds) {
    const Mutant m = make(seed);
    testkit::writeFile(path, m.bytes);
    testkit::writeFile(why_path, "");
    const int code = testkit::runInChild(
        [&] {
          alarm(60);
          const std::string why = check_mutant(m, path);
          if (why.empty()) return 0;
          testkit::writeFile(why_path, why);
          return 1;
        },
        limits);
    if (code != 0) {
      std::string why = read_bytes(why_path);
      if (why.empty()) why = code == 128 + SIGALRM ? "a hang" : "the reader ended with code " + std::to_string(code);
      ADD_FAILURE() << "seed " << seed << " (" << m.description << "): " << why;
      if (++failed == 20) break;
    }
  }
}

}  // namespace

TEST(VennikMutants, EveryDamagedHeaderGivesTheFilesPointsOrSaysSo) {
  // Beside the first seeds, one that finds each fault mended so far: records
  // read from past the records (188), a chunk table beyond the end with a
  // raised count (216), a start moved into a record (708), the records
  // where the variable-length records end (1421), twice the length for a
  // file cut short (5245); seeds 13 and 39 name another point format for a
  // compressed file, 18 and 30 move its start, 25 halves its count, 33 warns
  // without a name after the reads.
  // From 1000000 on the layout is damaged (see layout_seeds); 32230 and
  // 33034 read bytes appended after a count of 0 as points.
  run_property(originals(), "VENNIK_MUTANT_SEEDS", "1-100,188,216,708,1421,5245,32230,33034,1000000-1000149",
               make_mutant);
}

TEST(VennikMutants, EveryDamagedCompressedFileGivesTheFilesPointsOrSaysSo) {
  // Beside the first seeds: bytes appended to points compressed point by
  // point and their count raised (249, 983).
  run_property(compressed_originals(), "VENNIK_COMPRESSED_MUTANT_SEEDS", "1-150,249,983",
               make_compressed_mutant);
}
