// Opening inputs and outputs: compressed input through gzip, shapefile sets
// written from the format's layout, what the program writes as read from
// the formats' layouts, and bad input that must never crash a run.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Ostvale.h"
#include "ShapeFiles.h"
#include "Streams.h"
#include "TestKit.h"

namespace {

const std::string kArea1 = "removing bumps with less area than 1 square units ...\n";
const std::string kSla = "v 0 0 0\nv 1 0 0\nl 1 2\nv 2 0 0\nl -2 3\nv 3 5 0\nl -2 -1\n";
const std::string kSlaSimplified = "v 2 0 0\nv 3 5 0\nl 1 -1\nv 0 0 0\nl -3 -1\n";

std::string gzipped(const std::string& data) {
  testkit::RunOptions o;
  o.stdinData = data;
  auto r = testkit::run({"gzip", "-c"}, o);
  EXPECT_EQ(r.exitCode, 0);
  return r.out;
}

bool has_unreaped_child() {
  int status;
  return waitpid(-1, &status, WNOHANG) != -1 || errno != ECHILD;
}

TEST(Gzip, CompressedInputIsReadThroughTheChild) {
  testkit::TempDir dir;
  testkit::writeFile(dir / "in.sla.gz", gzipped(kSla));
  auto r = testkit::run({OSTVALE_EXE, "-i", (dir / "in.sla.gz").string(), "-osla"});
  EXPECT_EQ(r.out, kSlaSimplified);
  EXPECT_EQ(r.err, kArea1);
  EXPECT_EQ(r.exitCode, 0);
  // compressed output is refused; a name with ".gz" inside is an ordinary file
  testkit::writeFile(dir / "in.gz.sla", kSla);
  r = testkit::run({OSTVALE_EXE, "-i", (dir / "in.gz.sla").string(), "-o", (dir / "out.sla.gz").string()});
  EXPECT_EQ(r.err, "ERROR: cannot open '" + (dir / "out.sla.gz").string() + "': compressed output is not supported\n");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_FALSE(std::filesystem::exists(dir / "out.sla.gz"));
}

// A cut-off compressed file must not pass for a complete run, even when what
// the decompressor delivered ends at a line break.
TEST(Gzip, DamagedCompressedInputFailsTheRun) {
  testkit::TempDir dir;
  std::string sla;
  for (int i = 1; i <= 3000; i++) {
    sla += "v " + std::to_string(i) + " " + std::to_string(i % 7) + " 0\n";
    if (i > 1) sla += "l " + std::to_string(i - 1) + " " + std::to_string(i) + "\n";
  }
  std::string packed = gzipped(sla);
  testkit::writeFile(dir / "cut.sla.gz", packed.substr(0, packed.size() * 2 / 3));
  auto r = testkit::run({OSTVALE_EXE, "-i", (dir / "cut.sla.gz").string(), "-osla"});
  EXPECT_NE(r.err.find("ERROR: gzip could not decompress '" + (dir / "cut.sla.gz").string() + "'\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.exitCode, 1);
}

TEST(Gzip, StreamYieldsTheBytesAndTheChildIsReaped) {
  testkit::TempDir dir;
  std::string data(300000, '\0');
  for (size_t i = 0; i < data.size(); i++) data[i] = static_cast<char>(i * 7 % 251);
  testkit::writeFile(dir / "d.gz", gzipped(data));
  ASSERT_FALSE(has_unreaped_child());
  EXPECT_EQ(ostvale::fopen_gzipped((dir / "d.gz").c_str(), "wb"), nullptr);
  EXPECT_EQ(ostvale::fopen_gzipped((dir / "missing.gz").c_str(), "rb"), nullptr);

  FILE* f = ostvale::fopen_gzipped((dir / "d.gz").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::string got;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) got.append(buf, n);
  EXPECT_TRUE(ostvale::close_stream(f));
  EXPECT_EQ(got, data);
  EXPECT_FALSE(has_unreaped_child());

  // closed before the end: the child stops and is reaped as well
  testing::internal::CaptureStderr();  // gzip tells of the closed pipe
  f = ostvale::fopen_gzipped((dir / "d.gz").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::fread(buf, 1, 10, f), 10u);
  ostvale::close_stream(f);
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(has_unreaped_child());
}

// A reader that fails to open still closes its stream and reaps its child.
TEST(Gzip, FailedOpenReapsTheChild) {
  testkit::TempDir dir;
  testkit::writeFile(dir / "bad.shp.gz", gzipped(std::string(100, 'x')));
  std::string in = (dir / "bad.shp.gz").string();
  char* argv[] = {const_cast<char*>("ostvale"), const_cast<char*>("-i"), in.data(),
                  const_cast<char*>("-osla")};
  testing::internal::CaptureStderr();
  EXPECT_EQ(ostvale::run(4, argv), 1);
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(has_unreaped_child());
}

// What the program writes, read back from the layouts the formats publish.
// A shapefile set: one line per record, "type: x y z m, ..." with a "|"
// before each part after the first; the index and the table must agree
// with the main file.
std::string shapefile_records(const std::filesystem::path& shp_path) {
  const std::string shp = testkit::readFile(shp_path),
                    shx = testkit::readFile(std::filesystem::path(shp_path).replace_extension(".shx"));
  const std::string dbf = testkit::readFile(std::filesystem::path(shp_path).replace_extension(".dbf"));
  size_t at = 0;
  auto be = [&](const std::string& b, size_t& i) {
    const auto* u = reinterpret_cast<const unsigned char*>(b.data() + i);
    i += 4;
    return int32_t(uint32_t(u[0]) << 24 | uint32_t(u[1]) << 16 | uint32_t(u[2]) << 8 | u[3]);
  };
  auto le = [&](auto value, const std::string& b, size_t& i) {
    std::memcpy(&value, b.data() + i, sizeof value);
    i += sizeof value;
    return value;
  };
  if (shp.size() < 100 || shx.size() < 100 || dbf.size() < 32) return "short file";
  size_t h = 0;
  if (be(shp, h) != 9994) return "file code";
  h = 24;
  if (be(shp, h) * 2 != int32_t(shp.size())) return "file length";
  if (le(int32_t(), shp, h) != 1000) return "version";
  const int32_t type = le(int32_t(), shp, h);
  if (shx.substr(0, 24) != shp.substr(0, 24) || shx.substr(28, 72) != shp.substr(28, 72))
    return "index header";
  std::string out;
  size_t index = 100;
  int32_t records = 0;
  for (at = 100; at < shp.size();) {
    const size_t record_at = at;
    if (be(shp, at) != ++records) return "record number";
    const int32_t words = be(shp, at);
    if (index + 8 > shx.size() || be(shx, index) * 2 != int32_t(record_at) || be(shx, index) != words)
      return "index entry " + std::to_string(records);
    const size_t end = at + 2 * size_t(words);
    const int32_t t = le(int32_t(), shp, at);
    if (t != type) return "record type";
    at += 32;  // the box
    const int32_t parts = le(int32_t(), shp, at), count = le(int32_t(), shp, at);
    std::vector<int32_t> starts;
    for (int32_t i = 0; i < parts; i++) starts.push_back(le(int32_t(), shp, at));
    std::vector<std::array<double, 4>> points(size_t(count), {0, 0, 0, 0});
    for (auto& p : points) p[0] = le(0.0, shp, at), p[1] = le(0.0, shp, at);
    for (int axis : {2, 3}) {
      if (at >= end) break;
      at += 16;  // the range
      for (auto& p : points) p[size_t(axis)] = le(0.0, shp, at);
    }
    if (at != end) return "record length";
    out += std::to_string(t) + ":";
    for (size_t i = 0; i < points.size(); i++) {
      if (i && std::find(starts.begin(), starts.end(), int32_t(i)) != starts.end()) out += " |";
      char text[120];
      std::snprintf(text, sizeof text, " %.10g %.10g %.10g %.10g%s", points[i][0], points[i][1], points[i][2],
                    points[i][3], i + 1 < points.size() ? "," : "");
      out += text;
    }
    out += "\n";
  }
  if (index != shx.size()) return "index length";
  size_t rows = 4;
  if (le(uint32_t(), dbf, rows) != uint32_t(records)) return "table rows";
  return out;
}

// The coordinates of each line string of a KML document, as "x y z, ...".
std::vector<std::string> kml_lines(const std::string& kml) {
  std::vector<std::string> out;
  for (size_t at = 0; (at = kml.find("<coordinates>", at)) != std::string::npos;) {
    at += 13;
    std::istringstream in(kml.substr(at, kml.find("</coordinates>", at) - at));
    std::string line;
    for (std::string tuple; in >> tuple;) {
      double v[3] = {0, 0, 0};
      if (std::sscanf(tuple.c_str(), "%lf,%lf,%lf", &v[0], &v[1], &v[2]) != 3) return {"bad tuple " + tuple};
      char text[100];
      std::snprintf(text, sizeof text, "%s%.10g %.10g %.10g", line.empty() ? "" : ", ", v[0], v[1], v[2]);
      line += text;
    }
    out.push_back(line);
  }
  return out;
}

size_t occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) n++;
  return n;
}

TEST(Outputs, ShapefileAndKmlHoldThePolylines) {
  testkit::TempDir dir;
  // two polylines, the second a ring, around a real-world offset
  testkit::writeFile(dir / "in.sla",
                     "# offset_d 350000 5800000 100\n"
                     "v 0 0 0\nv 10 0 1\nl 1 2\nv 10 10 2\nl -2 -1\nx 1\n"
                     "v 20 20 0\nv 30 20 0\nl 4 5\nv 30 30 0\nl -2 6\nl -1 -3\n");
  auto r = testkit::run({OSTVALE_EXE, "-i", (dir / "in.sla").string(), "-o", (dir / "out.shp").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // a polyline at one elevation each, the measures 0
  EXPECT_EQ(shapefile_records(dir / "out.shp"),
            "13: 350010 5800010 102 0, 350010 5800000 102 0, 350000 5800000 102 0\n"
            "13: 350020 5800020 100 0, 350030 5800020 100 0, 350030 5800030 100 0, 350020 5800020 100 0\n");
  r = testkit::run({OSTVALE_EXE, "-i", (dir / "in.sla").string(), "-o", (dir / "out.kml").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // one placemark holds every polyline
  const std::string kml = testkit::readFile(dir / "out.kml");
  EXPECT_EQ(occurrences(kml, "<Placemark>"), 1u) << kml;
  EXPECT_EQ(occurrences(kml, "</Placemark>"), 1u) << kml;
  EXPECT_NE(kml.find("<Placemark>\n  <name>Elevation Contours</name>"), std::string::npos) << kml;
  EXPECT_EQ(occurrences(kml, "<LineString>"), 2u) << kml;
  EXPECT_EQ(kml_lines(kml),
            (std::vector<std::string>{
                "350010 5800010 102, 350010 5800000 101, 350000 5800000 100",
                "350020 5800020 100, 350030 5800020 100, 350030 5800030 100, 350020 5800020 100"}));
}

// Shapefile sets with parts, with and without z and measures.
TEST(Inputs, ShapefilesOfPolylinesAreRead) {
  testkit::TempDir dir;
  using P = shapes::Point;
  const std::vector<shapes::Record> lines = {
      {{0}, {P{0, 0, 1, 7}, P{1, 0, 1, 7}, P{2, 0, 1, 7}, P{2, 5, 1, 7}}, {}},
      {{0, 2}, {P{10, 10, 2, 7}, P{20, 10, 2, 7}, P{30, 30, 3, 7}, P{30, 40, 3, 7}, P{40, 40, 3, 7}}, {}}};
  struct {
    int32_t type;
    bool with_m;
  } cases[] = {{13, true}, {13, false}, {3, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << (c.with_m ? " with measures" : ""));
    shapes::Options o;
    o.z_with_m = c.with_m;
    const std::string shp =
        shapes::write(dir / "lines.shp", c.type, lines, {{"id", 'N', 10, 0}}, {{"1"}, {"2"}}, o);
    auto r = testkit::run({OSTVALE_EXE, "-i", shp, "-opoly"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const bool flat = !shapes::has_z(c.type);
    // the collinear vertex (1,0) goes, every other one is a bend or an end
    const double xy[8][2] = {{2, 0}, {0, 0}, {2, 5}, {10, 10}, {20, 10}, {30, 40}, {30, 30}, {40, 40}};
    const int z[8] = {1, 1, 1, 2, 2, 3, 3, 3};
    std::string expected = "8 3 0 0\n";
    for (int i = 0; i < 8; i++) {
      char line[100];
      std::snprintf(line, sizeof line, "%d %f %f %f\n", i, xy[i][0], xy[i][1], flat ? 0.0 : z[i]);
      expected += line;
    }
    expected += "5 0\n0 0 1\n1 0 2\n2 3 4\n3 5 6\n4 5 7\n";
    EXPECT_EQ(r.out, expected);
  }
}

// Truncated and mutated inputs of every format: a clear error or a complete
// run, never a crash (the sanitizer build turns every memory fault into one).
std::string sample_of(const std::string& format, const testkit::TempDir& dir) {
  std::string in = (dir / "sample.sla").string();
  testkit::writeFile(in, "# nverts 6\n" + kSla + "v 9 9 9\nx 5\nx cell 2\n");
  std::string out = (dir / ("sample." + format)).string();
  EXPECT_EQ(testkit::run({OSTVALE_EXE, "-i", in, "-o", out, "-area", "0.001"}).exitCode, 0);
  return testkit::readFile(out);
}

void run_quietly(const std::string& in, const std::string& out, const std::string& out_format) {
  std::string of = "-o" + out_format;
  std::vector<std::string> args = {"ostvale", "-i", in, "-o", out, of, "-compact"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  int code = ostvale::run(static_cast<int>(argv.size()), argv.data());
  EXPECT_TRUE(code == 0 || code == 1) << code;
}

TEST(BadInput, TruncatedAndMutatedFilesNeverCrash) {
  testkit::TempDir dir;
  std::mt19937 random(12345);
  testing::internal::CaptureStderr();
  for (std::string format : {"sla", "slb", "poly", "shp"}) {
    std::string good = sample_of(format, dir);
    ASSERT_FALSE(good.empty()) << format;
    std::string in = (dir / ("bad." + format)).string();
    std::vector<std::string> variants;
    for (size_t n = 0; n < good.size(); n++) variants.push_back(good.substr(0, n));
    for (int i = 0; i < 300; i++) {
      std::string m = good;
      int changes = 1 + random() % 4;
      for (int c = 0; c < changes; c++) {
        size_t at = random() % m.size();
        m[at] = random() % 3 == 0 ? static_cast<char>(0xff) : static_cast<char>(random());
      }
      variants.push_back(m);
    }
    for (const std::string& v : variants) {
      testkit::writeFile(in, v);
      for (const char* out_format : {"slb", "shp", "kml"})
        run_quietly(in, (dir / (std::string("out.") + out_format)).string(), out_format);
    }
  }
  testing::internal::GetCapturedStderr();
  // no temporary output is left behind by the failed runs
  for (auto& e : std::filesystem::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename().string().find(".part-"), std::string::npos) << e.path();
}

// No temporary file is left in the folder.
void expect_no_temporary(const testkit::TempDir& dir) {
  for (auto& e : std::filesystem::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename().string().find(".part-"), std::string::npos) << e.path();
}

// A run that ends with exit code 1 says what is wrong with which file and
// leaves an older output as it was.
TEST(BadInput, FailedRunKeepsTheOldOutput) {
  testkit::TempDir dir;
  std::string slb = sample_of("slb", dir), shp = sample_of("shp", dir);
  std::string big_sla;
  for (int i = 1; i <= 3000; i++) big_sla += "v " + std::to_string(i) + " " + std::to_string(i % 7) + " 0\n";
  std::string packed = gzipped(big_sla);
  std::mt19937 random(7);
  std::string noise(1 << 20, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  std::filesystem::create_directory(dir / "folder.sla");
  // Polyline records under a header that says polygons.
  std::string mixed = shapes::shp(3, {shapes::Record{{0}, {{0, 0}, {1, 1}}, {}}});
  mixed[32] = 5;
  // A polygon whose record type was zeroed: a null shape that holds points.
  std::string nulled = shapes::shp(5, {shapes::Record{{0}, {{0, 0}, {1, 0}, {1, 1}, {0, 0}}, {}}});
  for (int i = 108; i < 112; i++) nulled[i] = 0;
  struct Case {
    const char* input;
    std::string bytes;  // not written when empty
    std::string error;  // a line of standard error
  } cases[] = {
      {"noise.sla", noise, "FATAL ERROR: input file seems to be binary\n"},
      {"corrupt.sla", "v 0 0 0\nv 1 zwei 0\nl -2 -1\n", "ERROR: corrupt line 'v 1 zwei 0' in *.sla file\n"},
      {"cut.slb", slb.substr(0, slb.size() - 5), "ERROR: truncated *.slb file\n"},
      {"cut.shp", shp.substr(0, shp.size() - 5),
       "ERROR: input file '" + (dir / "cut.shp").string() + "' is cut or damaged: it ends after " +
           std::to_string(shp.size() - 5) + " of the " + std::to_string(shp.size()) + " bytes its header gives\n"},
      {"cut.sla.gz", packed.substr(0, packed.size() / 2),
       "ERROR: gzip could not decompress '" + (dir / "cut.sla.gz").string() + "'\n"},
      {"plain.sla.gz", kSla, "ERROR: gzip could not decompress '" + (dir / "plain.sla.gz").string() + "'\n"},
      {"empty.sla", "", "ERROR: input file '" + (dir / "empty.sla").string() + "' is empty\n"},
      {"mixed.shp", mixed,
       "ERROR: record 1 of input file '" + (dir / "mixed.shp").string() +
           "' has shape type 3, but the file's header gives type 5\n"},
      {"nulled.shp", nulled,
       "ERROR: record 1 of input file '" + (dir / "nulled.shp").string() + "' is a null shape of " +
           std::to_string(nulled.size() - 108) + " bytes: a null shape holds 4\n"},
      {"folder.sla", "", "ERROR: cannot open file '" + (dir / "folder.sla").string() + "': it is not a regular file\n"},
      {"folder.sla.gz", "", "ERROR: cannot open file '" + (dir / "folder.sla.gz").string() + "': Is a directory\n"},
  };
  std::filesystem::create_directory(dir / "folder.sla.gz");
  const std::string out = (dir / "out.sla").string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    std::string in = (dir / c.input).string();
    if (!c.bytes.empty() || std::string(c.input) == "empty.sla") testkit::writeFile(in, c.bytes);
    testkit::writeFile(out, "old");
    auto r = testkit::run({OSTVALE_EXE, "-i", in, "-o", out});
    EXPECT_EQ(r.exitCode, 1);
    size_t at = r.err.find(c.error);
    EXPECT_NE(at, std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(c.error, at + 1), std::string::npos) << "said twice: " << r.err;
    EXPECT_TRUE(testkit::readFile(out) == "old");
  }
  expect_no_temporary(dir);
}

// Polylines that each keep both their vertices, as .sla text.
std::string segments(int n) {
  std::string sla;
  for (int i = 0; i < n; i++) sla += "v " + std::to_string(i) + " 0 0\nv " + std::to_string(i) + " 5 0\nl -2 -1\n";
  return sla;
}

// A file-size limit stops the write: exit code 1, the reason, and the old
// files stay. A shapefile set is replaced whole or not at all: here the
// .shp fails while its .shx and .dbf would fit.
TEST(WriteError, SizeLimitKeepsTheOldFiles) {
  testkit::TempDir dir;
  testkit::writeFile(dir / "in.sla", segments(600));
  testkit::RunOptions limited;
  limited.fileSizeLimit = 8192;
  for (const char* format : {"slb", "shp"}) {
    SCOPED_TRACE(format);
    const std::string out = (dir / (std::string("out.") + format)).string();
    const std::vector<std::string> set = std::string(format) == "shp"
                                             ? std::vector<std::string>{"out.shp", "out.shx", "out.dbf"}
                                             : std::vector<std::string>{"out.slb"};
    for (const std::string& name : set) testkit::writeFile(dir / name, "old " + name);
    auto r = testkit::run({OSTVALE_EXE, "-i", (dir / "in.sla").string(), "-o", out}, limited);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("ERROR: cannot write '" + out + "': File too large\n"), std::string::npos) << r.err;
    for (const std::string& name : set) EXPECT_TRUE(testkit::readFile(dir / name) == "old " + name) << name;
    // Without the limit the same run writes the whole set.
    r = testkit::run({OSTVALE_EXE, "-i", (dir / "in.sla").string(), "-o", out});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    for (const std::string& name : set) EXPECT_TRUE(testkit::readFile(dir / name) != "old " + name) << name;
  }
  expect_no_temporary(dir);
}

// How an existing output is replaced: its mode stays, a device is written
// to, a read-only file is refused.
TEST(WriteError, OutputTargetsAreReplacedWithCare) {
  testkit::TempDir dir;
  testkit::writeFile(dir / "in.sla", kSla);
  const std::string in = (dir / "in.sla").string();
  const std::string mine = (dir / "mine.sla").string(), locked = (dir / "locked.sla").string();
  testkit::writeFile(mine, "old");
  std::filesystem::permissions(mine, std::filesystem::perms(0600));
  auto r = testkit::run({OSTVALE_EXE, "-i", in, "-o", mine});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(testkit::readFile(mine), kSlaSimplified);
  struct stat st {};
  ::stat(mine.c_str(), &st);
  EXPECT_EQ(st.st_mode & 07777, 0600u);

  r = testkit::run({OSTVALE_EXE, "-i", in, "-o", "/dev/null", "-osla"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));

  testkit::writeFile(locked, "old");
  std::filesystem::permissions(locked, std::filesystem::perms(0444));
  r = testkit::run({OSTVALE_EXE, "-i", in, "-o", locked});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "ERROR: cannot replace '" + locked + "': the file is read-only\n");
  EXPECT_EQ(testkit::readFile(locked), "old");
}

}  // namespace
