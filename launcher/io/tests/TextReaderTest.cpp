/*
 * Feeds short texts to the text point reader and checks the points, header, records and messages
 * that come out. A parse string assigns each column to a field by letter, and TextRead does the
 * common work of writing the text, attaching a sink, applying a setup and opening. Most tests then
 * read to the end, since the counts and the last warnings are complete only there, while populate
 * asks for a scan during the open that fills the header in advance. The remaining tests cover
 * presets with their own header lines, input that is overlong or still growing, and opening
 * through the factory.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BoundedLine.h"
#include "FormatFixtures.h"
#include "LasRecordIds.h"
#include "MatrixOperation.h"
#include "PointReaderFactory.h"
#include "PointReader_txt2.h"
#include "PointTransform.h"
#include "ReaderSupport.h"

namespace {

// Members are destroyed in reverse order: the reader goes first, then the sink it reports to, and
// last the folder that holds its file.
struct TextRead {
  testkit::TempDir dir;
  CollectingSink sink;
  std::unique_ptr<PointReader_txt2> reader = std::make_unique<PointReader_txt2>();
  bool ok = false;
  TextRead(const std::string& text, const char* parse, uint8_t type = 0, bool populate = false, int32_t skip = 0,
           std::function<void(PointReader_txt2&)> setup = {}) {
    reader->set_message_sink(&sink);
    // Attributes and presets must be in place before the open, which resolves the parse string
    // against them and reads the preset's header lines.
    if (setup) setup(*reader);
    ok = reader->open(fixtures::write(dir, "p.txt", text).c_str(), type, parse, skip, populate);
  }
  // Lets a test reach the reader with an arrow, while ok, sink and dir stay reachable with a dot.
  PointReader_txt2* operator->() { return reader.get(); }
};

// Returns the first record with this id, or null. The pointer leads into the header's own array,
// so it is good only as long as the header keeps its records.
const LasVlr* find_record(const LasFileHeader& h, uint16_t id) {
  for (uint32_t i = 0; i < h.number_of_variable_length_records; i++)
    if (h.vlrs[i].record_id == id) return &h.vlrs[i];
  return nullptr;
}

}  // namespace

TEST(TextReader, LettersOnLegacyAndExtendedPoints) {
  struct Case {
    const char* letters;
    const char* line;
    uint8_t type;
    std::function<bool(const PointRecord&)> check;
    size_t warnings;
  };
  // Values outside a field's range are clamped with one warning for each field: 9 and 12 on a type
  // 0 point both become 7 and give two warnings, while type 6 holds them unchanged. A scan angle
  // of 30 becomes 5000 in the extended field, in steps of 0.006 degrees. The first line mixes
  // comma, semicolon and space to show that all three separate columns.
  const Case cases[] = {
      {"xyzi", "1,2.25;3 200", 0, [](auto& p) { return p.intensity == 200; }, 0},
      {"xyzi", "1 2 3 -5", 0, [](auto& p) { return p.intensity == 0; }, 1},
      {"xyzi", "1 2 3 70000", 0, [](auto& p) { return p.intensity == 65535; }, 1},
      {"xyzt", "1 2 3 12345.678", 0, [](auto& p) { return p.gps_time == 12345.678; }, 0},
      {"xyzRGB", "1 2 3 10 20 30", 0, [](auto& p) { return p.rgb[0] == 10 && p.rgb[2] == 30; }, 0},
      {"xyzRGBI", "1 2 3 10 20 30 40", 8, [](auto& p) { return p.rgb[3] == 40; }, 0},
      {"xyzH", "1 2 3 \"0A141E", 0, [](auto& p) { return p.rgb[0] == 10 && p.rgb[1] == 20 && p.rgb[2] == 30; }, 0},
      {"xyzJ", "1 2 3 FFFFFF", 0, [](auto& p) { return p.intensity == 255; }, 0},
      {"xyza", "1 2 3 -12.4", 0, [](auto& p) { return p.scan_angle_rank == -12; }, 0},
      {"xyza", "1 2 3 300", 0, [](auto& p) { return p.scan_angle_rank == 127; }, 1},
      {"xyza", "1 2 3 -300", 0, [](auto& p) { return p.scan_angle_rank == -128; }, 1},
      {"xyza", "1 2 3 30", 6, [](auto& p) { return p.extended_scan_angle == 5000; }, 0},
      {"xyzrn", "1 2 3 2 3", 0, [](auto& p) { return p.return_number == 2 && p.number_of_returns == 3; }, 0},
      {"xyzrn", "1 2 3 9 12", 6,
       [](auto& p) { return p.extended_return_number == 9 && p.extended_number_of_returns == 12; }, 0},
      {"xyzrn", "1 2 3 9 12", 0, [](auto& p) { return p.return_number == 7 && p.number_of_returns == 7; }, 2},
      {"xyzhkg", "1 2 3 1 0 1", 0,
       [](auto& p) { return p.withheld_flag && !p.keypoint_flag && p.synthetic_flag; }, 0},
      {"xyzol", "1 2 3 1 2", 0,
       [](auto& p) { return (p.extended_classification_flags & 8) && p.extended_scanner_channel == 2; }, 0},
      {"xyzE", "1 2 3 3", 0, [](auto& p) { return p.return_number == 2 && p.number_of_returns == 2; }, 0},
      {"xyzE", "1 2 3 7", 0, [](auto& p) { return p.return_number == 2 && p.number_of_returns == 3; }, 1},
      {"xyzc", "1 2 3 40", 6,
       [](auto& p) { return p.extended_classification == 40 && p.classification == 0; }, 0},
      {"xyzc", "1 2 3 40", 0, [](auto& p) { return p.classification == 31; }, 1},
      {"xyzc", "1 2 3 -1", 0, [](auto& p) { return p.classification == 0; }, 1},
      {"xyzu", "1 2 3 300", 0, [](auto& p) { return p.user_data == 255; }, 1},
      {"xyzp", "1 2 3 70000", 0, [](auto& p) { return p.point_source_ID == 65535; }, 1},
      {"xyzed", "1 2 3 1 1", 0, [](auto& p) { return p.edge_of_flight_line && p.scan_direction_flag; }, 0},
      {"sxyz", "abc 1 2 3", 0, [](auto&) { return true; }, 0},
  };
  for (const Case& c : cases) {
    // The letters alone can call for the extended fields: xyzol is opened as type 0 here, yet its
    // check reads the extended flags and scanner channel.
    TextRead r(std::string(c.line) + "\n", c.letters, c.type);
    ASSERT_TRUE(r.ok) << c.letters << " " << c.line;
    ASSERT_TRUE(r->read_point()) << c.letters;
    EXPECT_NEAR(r->point.get_x(), 1, 1e-9) << c.letters;
    // Checking x and z around the tested column also shows that no column was lost or shifted, as
    // in sxyz, where the leading word has to be passed over.
    EXPECT_NEAR(r->point.get_z(), 3, 1e-9) << c.letters;
    EXPECT_TRUE(c.check(r->point)) << c.letters << " " << c.line << " type " << int(c.type);
    EXPECT_EQ(r.sink.warnings.size(), c.warnings) << c.letters << " " << c.line;
  }
  // The point format follows the letters, or the requested type.
  struct {
    const char* letters;
    uint8_t type;
    int format, length, minor;
  } formats[] = {{"xyz", 0, 0, 20, 2}, {"xyzt", 0, 1, 28, 2}, {"xyzRGB", 0, 2, 26, 2}, {"xyztRGB", 0, 3, 34, 2},
                 {"xyzo", 0, 6, 30, 4}, {"xyzlRGB", 0, 7, 36, 4}, {"xyzoI", 0, 8, 38, 4}, {"xyz", 7, 7, 36, 4}};
  for (auto& f : formats) {
    // The line has eight values, enough for the longest parse string here; columns beyond the
    // letters are ignored.
    TextRead r("1 2 3 4 5 6 7 8\n", f.letters, f.type);
    ASSERT_TRUE(r.ok) << f.letters;
    EXPECT_EQ(r->header.point_data_format, f.format) << f.letters;
    EXPECT_EQ(r->header.point_data_record_length, f.length) << f.letters;
    EXPECT_EQ(r->header.version_minor, f.minor) << f.letters;
  }
  TextRead unknown("1 2 3\n", "xyzQ");
  EXPECT_FALSE(unknown.ok);
  // Type 4 is refused although the letters themselves are valid.
  TextRead refused("1 2 3\n", "xyz", 4);
  EXPECT_FALSE(refused.ok);
}

TEST(TextReader, AttributesOfEveryType) {
  // Types 1 to 10 by digit, and a thirteenth attribute by "(12)".
  auto setup = [](PointReader_txt2& r) {
    // The first argument is the data type and the order of the calls gives the index. Only index 3
    // has a scale other than 1, so its column is divided by 0.1.
    for (int t = 0; t < 10; t++) r.add_attribute(t, ("a" + std::to_string(t)).c_str(), nullptr, t == 3 ? 0.1 : 1.0);
    // Two one-byte attributes fill indexes 10 and 11, which makes the next one index 12, beyond
    // what a single digit can name.
    r.add_attribute(0, "b10"), r.add_attribute(0, "b11"), r.add_attribute(5, "b12", nullptr, 1.0, 100.0);
  };
  // Attributes 10 and 11 have no column in the parse string. They still take their bytes in the
  // record, so the length below counts them.
  TextRead r("1 2 3 300 -200 7.4 -12.34 5000000000 -3 8 -9 1.5 2.25 150\n", "xyz0123456789(12)", 0, false, 0,
             setup);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r->header.attribute_count, 13);
  EXPECT_EQ(r->header.point_data_record_length, 20 + 1 + 1 + 2 + 2 + 4 + 4 + 8 + 8 + 4 + 8 + 1 + 1 + 4);
  ASSERT_TRUE(r->read_point());
  // The tag is passed only for its type, which sets how many bytes are read. Copying is needed
  // because the attributes are packed without padding: the 4-byte attribute 4 starts at 1 + 1 + 2
  // + 2 = 6.
  auto value = [&](int k, auto tag) {
    decltype(tag) v;
    std::memcpy(&v, r->point.extra_bytes + r->header.attribute_starts[k], sizeof v);
    return v;
  };
  EXPECT_EQ(value(0, uint8_t()), 255);          // clamped
  EXPECT_EQ(value(1, int8_t()), -128);          // clamped
  EXPECT_EQ(value(2, uint16_t()), 7);
  EXPECT_EQ(value(3, int16_t()), -123);         // -12.34 / 0.1
  EXPECT_EQ(value(4, uint32_t()), 4294967295u);  // clamped
  EXPECT_EQ(value(5, int32_t()), -3);
  EXPECT_EQ(value(6, uint64_t()), 8u);
  EXPECT_EQ(value(7, int64_t()), -9);
  EXPECT_EQ(value(8, float()), 1.5f);
  EXPECT_EQ(value(9, double()), 2.25);
  EXPECT_EQ(value(12, int32_t()), 50);  // 150 less the offset 100
  // One warning for each clamped value: 300, -200 and 5000000000. Rounding -123.4 to -123 gives
  // none.
  EXPECT_EQ(r.sink.warnings.size(), 3u);
  PointReader_txt2 full;
  // 32 attributes are the limit, and a null name is accepted; the next call must return false.
  for (int i = 0; i < 32; i++) EXPECT_TRUE(full.add_attribute(0, nullptr));
  CollectingSink sink;
  full.set_message_sink(&sink);
  EXPECT_FALSE(full.add_attribute(0, nullptr));
  // The index in brackets must name an attribute that was added, and here there is none.
  TextRead no_such("1 2 3 4\n", "xyz(3)");
  EXPECT_FALSE(no_such.ok);
}

TEST(TextReader, LinesBadLongAndCompressed) {
  std::string text = "# a comment line\n1 2 3\n4 5\n7 8 9\n";
  TextRead r(text, "xyz");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(x_values(*r.reader), (std::vector<double>{1, 7}));
  // The header's count is checked after the reading, when it covers the two lines that became
  // points and not the four lines of the file.
  EXPECT_EQ(r->header.number_of_point_records, 2u);
  EXPECT_EQ(r.sink.warnings.size(), 2u);  // the comment and the short line
  EXPECT_EQ(r->header.max_z, 9);

  std::string wide = "1 2 3";
  // Padding makes the line over 100000 bytes long, far more than a usual line buffer, yet still
  // within the accepted length, so it must give a point and no warning.
  wide.append(100000, ' ');
  wide += "\n4 5 6\n";
  TextRead w(wide, "xyz");
  ASSERT_TRUE(w.ok);
  EXPECT_EQ(x_values(*w.reader), (std::vector<double>{1, 4}));
  EXPECT_TRUE(w.sink.warnings.empty());

  // A line beyond any point's length (a file without line ends) is read
  // past, not into memory, and said; the lines after it are read.
  const std::string endless(kMaxTextLine + 10, '5');
  // One overlong line stands between good lines and the other ends the file without a line end, so
  // the skipping has to stop both at a line end and at the end of the file.
  TextRead e("1 2 3\n" + endless + "\n4 5 6\n" + endless, "xyz");
  ASSERT_TRUE(e.ok);
  EXPECT_EQ(x_values(*e.reader), (std::vector<double>{1, 4}));
  const std::string long_line = "a line of '" + (e.dir / "p.txt").string() + "' is longer than " +
                                std::to_string(kMaxTextLine) + " bytes; skipped";
  EXPECT_EQ(e.sink.warnings, (std::vector<std::string>{long_line, long_line}));

  std::string name = fixtures::write(r.dir, "c.txt", "10 20 30\n11 21 31\n");
  ASSERT_EQ(testkit::run({"gzip", "-k", name}).exitCode, 0);
  PointReader_txt2 gz;
  ASSERT_TRUE(gz.open((name + ".gz").c_str(), 0, "xyz"));
  // The compressed file gives the same points as the text it was made from.
  EXPECT_EQ(x_values(gz), (std::vector<double>{10, 11}));
}

// Lines that do not fit: the first five are named without their line end,
// with their file, the rest counted in one line at the end of the reading;
// with a pre-scan (populate) each is said once, not by both passes.
TEST(TextReader, UnfitLinesAreNamedFirstThenCounted) {
  std::string text = "1 2 3\r\n";
  // The carriage return must not show up in the messages: the expected texts below have none.
  for (int i = 0; i < 20; ++i) text += "bad " + std::to_string(i) + "\r\n";
  text += "4 5 6\n";
  for (bool populate : {false, true}) {
    SCOPED_TRACE(populate);
    TextRead r(text, "xyz", 0, populate);
    ASSERT_TRUE(r.ok);
    // The point after the bad lines is still read, so the limit on messages does not limit how
    // many lines may be skipped.
    EXPECT_EQ(x_values(*r.reader), (std::vector<double>{1, 4}));
    const std::string file = (r.dir / "p.txt").string();
    std::vector<std::string> expected;
    for (int i = 0; i < 5; ++i)
      expected.push_back("line 'bad " + std::to_string(i) + "' of '" + file +
                         "' does not fit the parse string 'xyz'; skipped");
    // 20 bad lines less the 5 that are named leaves 15 for the closing line.
    expected.push_back("15 more lines of '" + file + "' do not fit the parse string 'xyz'; skipped");
    EXPECT_EQ(r.sink.warnings, expected);
  }
}

// A file that grows while it is read (it is where the reader's own messages
// go) is read as it was when it was opened: the reading ends.
TEST(TextReader, AFileWrittenWhileReadIsReadAsItWasWhenOpened) {
  // Each message is appended to the very file being read. An appended line does not fit the parse
  // string either, so a reader that followed the growing file would warn about its own warning and
  // never finish.
  struct AppendingSink : CollectingSink {
    std::string file;
    void message(MessageKind kind, const char* text) override {
      // Recorded first, so the guard below counts this message too.
      CollectingSink::message(kind, text);
      if (warnings.size() + errors.size() > 200) return;   // an endless reading still ends the test
      std::FILE* f = std::fopen(file.c_str(), "a");
      std::fprintf(f, "WARNING: %s\n", text);
      std::fclose(f);
    }
  };
  for (bool populate : {false, true}) {
    SCOPED_TRACE(populate);
    testkit::TempDir dir;
    AppendingSink sink;
    // Two of the four lines do not fit. That is fewer than the five that are named one by one, so
    // no closing count is expected.
    sink.file = fixtures::write(dir, "log.txt", "x y z\n1 2 3\nbad\n4 5 6\n");
    PointReader_txt2 reader;
    reader.set_message_sink(&sink);
    ASSERT_TRUE(reader.open(sink.file.c_str(), 0, "xyz", 0, populate));
    EXPECT_EQ(x_values(reader), (std::vector<double>{1, 4}));
    std::vector<std::string> expected;
    for (const char* line : {"x y z", "bad"})
      expected.push_back(std::string("line '") + line + "' of '" + sink.file + "' does not fit the parse string 'xyz'; skipped");
    EXPECT_EQ(sink.warnings, expected);
    // The appended lines add nothing to the count, with or without the pre-scan.
    EXPECT_EQ(reader.header.number_of_point_records, 2u);
  }
}

TEST(TextReader, PopulatedHeaderEqualsAFullRead) {
  // The extended run uses type 6 and so takes its counts from the larger header fields;
  // point_count and points_by_return give both layouts the same form.
  for (bool extended : {false, true}) {
    std::string text;
    for (int i = 0; i < 50; i++)
      text += std::to_string(1000 + i * 0.5) + " " + std::to_string(-i * 2.25) + " " + std::to_string(i % 7) + " " +
              std::to_string(1 + i % 3) + " " + std::to_string(i * 3) + "\n";
    // Must be left out of the count by the pre-scan as well as by the reading.
    text += "bad line\n";
    auto setup = [](PointReader_txt2& r) { r.add_attribute(5, "v"); };
    // Both readers get the same text and attribute and differ only in the populate flag.
    TextRead populated(text, "xyzr0", extended ? 6 : 0, true, 0, setup);
    TextRead plain(text, "xyzr0", extended ? 6 : 0, false, 0, setup);
    ASSERT_TRUE(populated.ok && plain.ok);
    LasFileHeader& h = populated->header;
    EXPECT_EQ(h.version_minor, extended ? 4 : 2);
    EXPECT_EQ(h.point_count(), 50u);
    // The plain reader's header is complete only after all its points were read. The populated one
    // has not read a point yet, so its values can come only from the open.
    x_values(*plain.reader);
    LasFileHeader& g = plain->header;
    EXPECT_EQ(g.point_count(), 50u);
    // The return numbers cycle through 1, 2 and 3 over 50 points, which gives 17, 17 and 16.
    for (int r = 0; r < 3; r++) EXPECT_EQ(h.points_by_return(r), g.points_by_return(r)) << r;
    EXPECT_EQ(h.min_x, g.min_x);
    EXPECT_EQ(h.max_y, g.max_y);
    EXPECT_EQ(h.max_z, g.max_z);
    // The maximum occupies 8 bytes although the attribute itself has 4, so both the comparison and
    // the copy below use the full width.
    EXPECT_EQ(std::memcmp(h.attribute_descriptors[0].max, g.attribute_descriptors[0].max, 8), 0);
    int64_t max_value;
    std::memcpy(&max_value, h.attribute_descriptors[0].max, 8);
    // The last value is 49 x 3 = 147.
    EXPECT_EQ(max_value, 147);
    // The pre-scan must leave the reader at the first point, so that a full reading still follows.
    EXPECT_EQ(x_values(*populated.reader).size(), 50u);
  }
}

TEST(TextReader, PresetsAndSeekingBack) {
  // The point list: its count line, the record of its settings.
  TextRead list("3\n1 2 3 100\n4 5 6 200\n7 8 9 300\n", "xyzi", 0, false, 0,
                [](PointReader_txt2& r) { r.set_point_list_preset(); });
  ASSERT_TRUE(list.ok);
  EXPECT_EQ(list->header.number_of_point_records, 3u);
  const LasVlr* record = find_record(list->header, 2000);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->record_length_after_header, 32);
  fixtures::Bytes expected;
  // 4 + 4 + 8 + 16 = 32 bytes: the offset and multiplier for the intensity, a gap, and the parse
  // string padded to 16.
  expected.le(2048.0f).le(1.0f).zeros(8).text("xyzi", 16);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(record->data), 32), expected.data);
  ASSERT_TRUE(list->read_point());
  // 100 x 1 + 2048 = 2148, from the two numbers stored in the record.
  EXPECT_EQ(list->point.intensity, 2148);
  // Positions count from 0, so 2 is the third point. The count line at the top is not a point and
  // must not shift this.
  ASSERT_TRUE(list->seek(2));
  ASSERT_TRUE(list->read_point());
  EXPECT_EQ(list->point.get_x(), 7);
  ASSERT_TRUE(list->seek(0));  // back: the count line is skipped again
  ASSERT_TRUE(list->read_point());
  EXPECT_EQ(list->point.get_x(), 1);

  // The scanner grid: size, position, transformation, and its record.
  std::string grid = "2\n1\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n1 0 0 0\n0 1 0 0\n0 0 1 0\n100 200 300 1\n1 2 3 0.5\n4 5 6 0.25\n";
  // The text starts with 2 columns and 1 row, then has four lines of three numbers and four of
  // four numbers before the points begin.
  TextRead scan(grid, "xyzi", 0, false, 0, [](PointReader_txt2& r) { r.set_grid_preset(); });
  ASSERT_TRUE(scan.ok);
  EXPECT_EQ(scan->header.number_of_point_records, 2u);
  record = find_record(scan->header, 2001);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->record_length_after_header, 272);
  int64_t columns;
  // The column count is a 64-bit integer at byte 32 of the record, copied out because the data is
  // a plain byte array.
  std::memcpy(&columns, record->data + 32, 8);
  EXPECT_EQ(columns, 2);
  // The matrix is kept with three numbers to a row, without the fourth column of the text, so the
  // last row, 100 200 300, fills indexes 9 to 11.
  EXPECT_EQ(scan->transformation[9], 100);
  EXPECT_EQ(scan->transformation[11], 300);
  ASSERT_TRUE(scan->read_point());
  EXPECT_EQ(scan->point.intensity, 2048);  // 0.5 x 4095, rounded
}

// The pre-scan says what it counted (notes, no warnings); a grid whose
// columns times rows no count can hold is refused, scanned or not.
TEST(TextReader, ThePreScanSaysWhatItCounted) {
  // The eight header lines that follow the two sizes, then two points. The cases put different
  // sizes in front of it.
  const std::string rest = "0 0 0\n1 0 0\n0 1 0\n0 0 1\n1 0 0 0\n0 1 0 0\n0 0 1 0\n0 0 0 1\n1 2 3 0.5\n4 5 6 0.25\n";
  auto list = [](PointReader_txt2& r) { r.set_point_list_preset(); };
  auto grid = [](PointReader_txt2& r) { r.set_grid_preset(); };
  const struct {
    const char* what;
    std::string text;
    bool populate;
    std::function<void(PointReader_txt2&)> setup;
    std::vector<std::string> notes;   // empty: the open fails with `error`
    const char* error;
  } cases[] = {
      {"plain", "1 2 3 9\n4 5 6 9\n", true, {}, {"holds 2 points"}, ""},
      {"point list", "7\n1 2 3 4\n4 5 6 7\n", true, list, {"names 7 points in its count line", "holds 2 points"}, ""},
      {"grid", "2\n1\n" + rest, true, grid, {"a grid of 2 columns and 1 rows: 2 points", "holds 2 points"}, ""},
      {"not scanned", "2\n1\n" + rest, false, grid, {}, nullptr},
      {"huge grid", "4294967296\n4294967296\n" + rest, true, grid, {}, "no count can hold"},
      {"huge grid, not scanned", "4294967296\n4294967296\n" + rest, false, grid, {}, "no count can hold"},
      {"negative rows", "2\n-1\n" + rest, false, grid, {}, "no count can hold"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TextRead read(c.text, "xyzi", 0, c.populate, 0, c.setup);
    EXPECT_TRUE(read.sink.warnings.empty()) << testing::PrintToString(read.sink.warnings);
    // Only a non-empty text here expects a refusal. The case that is not scanned leaves it null:
    // it must open, and without notes, since nothing was counted. For the huge grid the product is
    // 2^64, which 64-bit arithmetic would wrap to 0, so the sizes have to be checked before they
    // are multiplied.
    if (c.error && *c.error) {
      EXPECT_FALSE(read.ok);
      EXPECT_EQ(read.sink.errors.size(), 1u) << testing::PrintToString(read.sink.errors);
      EXPECT_NE(testing::PrintToString(read.sink.errors).find(c.error), std::string::npos);
      continue;
    }
    EXPECT_TRUE(read.ok) << testing::PrintToString(read.sink.errors);
    EXPECT_EQ(read.sink.notes.size(), c.notes.size()) << testing::PrintToString(read.sink.notes);
    // A failed size check above does not stop the test, so the loop is bounded by the shorter
    // list. For the point list the notes give both numbers, 7 from the count line and 2 from the
    // scan, and the mismatch is no warning.
    for (size_t i = 0; i < std::min(c.notes.size(), read.sink.notes.size()); ++i)
      EXPECT_NE(read.sink.notes[i].find(c.notes[i]), std::string::npos) << read.sink.notes[i];
  }
}

TEST(TextReader, OpenerAppliesOneMatrixPerFileAndReadsStandardInput) {
  testkit::TempDir dir;
  // The shift in x sits in the last matrix row, so two files that differ only there give different
  // positions for the same point.
  auto grid = [](int tx) {
    return "1\n1\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n1 0 0 0\n0 1 0 0\n0 0 1 0\n" + std::to_string(tx) +
           " 0 0 1\n500001 2 3 0.5\n";
  };
  std::string a = fixtures::write(dir, "a.pts", grid(100)), b = fixtures::write(dir, "b.pts", grid(1000));
  PointReaderFactory factory;
  factory.add_name(a.c_str(), false);
  factory.add_name(b.c_str(), false);
  factory.text_mode_3 = true;
  factory.set_parse_string("xyzi");
  // 500001 + 100 = 500101 and 500001 + 1000 = 501001. If the first file's matrix were still in
  // force for the second, the result would be 501101.
  for (double expected : {500101.0, 501001.0}) {
    std::unique_ptr<PointReader> reader(factory.open());
    ASSERT_TRUE(reader);
    ASSERT_TRUE(reader->read_point());
    EXPECT_NEAR(reader->point.get_x(), expected, 0.01);
  }
  ASSERT_TRUE(factory.transform);
  // One operation after two files: the second matrix takes the place of the first and is not added
  // to it.
  EXPECT_EQ(factory.transform->operation_count(), 1u);

  std::string in = fixtures::write(dir, "in.txt", "5 6 7\n8 9 10\n");
  // This redirects standard input for the rest of the process, not just for this test.
  ASSERT_TRUE(std::freopen(in.c_str(), "r", stdin));
  PointReaderFactory from_stdin;
  from_stdin.text_input = true;
  // The factory has no file name here; the two flags tell it to read standard input, and to read
  // it as text.
  from_stdin.stdin_pending = true;
  std::unique_ptr<PointReader> reader(from_stdin.open());
  ASSERT_TRUE(reader);
  // With no parse string set, the three columns are taken as x, y and z.
  EXPECT_EQ(x_values(*reader), (std::vector<double>{5, 8}));
  EXPECT_EQ(reader->header.file_creation_year, 2019);
}
