/*
 * Checks the writing side of the point library: copying a cloud, building one from nothing,
 * refusing what it cannot do, and failing without harm to an existing file. A writer handle takes
 * its header and other settings first, then vennik_open_writer, then the points, then
 * vennik_close_writer, which is when the file appears under its name. Copied and built clouds are
 * read back with the launcher's reader, so an error that the library's own reading would hide
 * still shows. Tests that kill a writer or restrict its process do so in a child.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "DemoCloud.h"
#include "LasRecordIds.h"
#include "PointReader_las.h"
#include "TestKit.h"
#include "VennikLibrary.h"

namespace {

// Gives the first record that matches both user ID and record number, or null. The pointer leads
// into the header's own array, so it must not outlive the reader that holds the header.
const LasVlr* find_vlr(const LasFileHeader& h, const char* user_id, uint16_t record_id) {
  for (uint32_t i = 0; i < h.number_of_variable_length_records; i++)
    if (las_user_id_is(h.vlrs[i].user_id, user_id) && h.vlrs[i].record_id == record_id) return &h.vlrs[i];
  return nullptr;
}

// A copy written through the writing entry points (header, geo keys, a
// record, every point with its inventory) reads back equal through the
// launcher's reader, as LAS and as LAZ.
TEST(VennikWrite, CopyReadsBackEqual) {
  testkit::TempDir dir;
  VennikLibrary& lib = VennikLibrary::get();
  for (uint8_t format : {1, 6}) {
    DemoCloudOptions options;
    options.points = 30000;
    options.point_format = format;
    options.extra_bytes = format == 6 ? 4 : 0;
    const std::string source = (dir / "source.las").string();
    ASSERT_TRUE(write_demo_cloud(source, options));
    const std::vector<std::string> expected = launcher_points(source);

    for (int32_t compress : {0, 1}) {
      SCOPED_TRACE(std::to_string(format) + (compress ? " laz" : " las"));
      const std::string copy =
          (dir / ("copy" + std::to_string(format) + (compress ? ".laz" : ".las"))).string();
      VennikHandleRef in, out;
      int32_t compressed = 0;
      Tvennik_header* header = nullptr;
      Tvennik_point* point = nullptr;
      ASSERT_EQ(lib.vennik_open_reader(in.h, source.c_str(), &compressed), 0) << in.error();
      lib.vennik_get_header_pointer(in.h, &header);
      lib.vennik_get_point_pointer(in.h, &point);

      const vennik_geokey keys[] = {{1024, 0, 1, 1}, {3072, 0, 1, 25832}};
      const double doubles[] = {1.5, -2.25};
      // Passed below with sizeof, which counts the closing zero: 18 bytes for 17 characters. The
      // text read back is compared as a C string.
      const char ascii[] = "ETRS89 / UTM 32N|";
      const uint8_t payload[] = {1, 2, 3, 4, 5};
      // Header, keys, records and options all have to be on the handle before vennik_open_writer
      // is called.
      ASSERT_EQ(lib.vennik_set_header(out.h, header), 0) << out.error();
      ASSERT_EQ(lib.vennik_set_geokeys(out.h, 2, keys), 0) << out.error();
      ASSERT_EQ(lib.vennik_set_geodouble_params(out.h, 2, doubles), 0);
      ASSERT_EQ(lib.vennik_set_geoascii_params(out.h, sizeof ascii, ascii), 0);
      ASSERT_EQ(lib.vennik_add_vlr(out.h, "owner", 7, sizeof payload, "five bytes", payload), 0);
      // A record without payload may pass null with length 0. It is removed again and must not
      // reach the copy.
      ASSERT_EQ(lib.vennik_add_vlr(out.h, "dropped", 8, 0, "", nullptr), 0);
      ASSERT_EQ(lib.vennik_remove_vlr(out.h, "dropped", 8), 0);
      ASSERT_EQ(lib.vennik_request_native_extension(out.h, 1), 0);
      // Asking for no index succeeds; asking for one is refused, as UnsupportedAndMisuse shows.
      ASSERT_EQ(lib.vennik_create_spatial_index(out.h, 0, 0), 0);
      ASSERT_EQ(lib.vennik_open_writer(out.h, copy.c_str(), compress), 0) << out.error();
      EXPECT_FALSE(std::filesystem::exists(copy)) << "the file appears only when closed";
      while (lib.vennik_read_point(in.h) == 0) {
        // Takes the reader's point over into the writer's own. The inventory and the write both
        // work on that one, so this call has to come first.
        ASSERT_EQ(lib.vennik_set_point(out.h, point), 0) << out.error();
        ASSERT_EQ(lib.vennik_update_inventory(out.h), 0);
        ASSERT_EQ(lib.vennik_write_point(out.h), 0) << out.error();
      }
      int64_t written = 0;
      // On a writing handle this is the number of points written, available before closing.
      ASSERT_EQ(lib.vennik_get_point_count(out.h, &written), 0);
      EXPECT_EQ(written, 30000);
      ASSERT_EQ(lib.vennik_close_writer(out.h), 0) << out.error();

      EXPECT_EQ(launcher_points(copy), expected);
      PointReader_las back, original;
      ASSERT_TRUE(back.open_file(copy.c_str()));
      ASSERT_TRUE(original.open_file(source.c_str()));
      EXPECT_EQ(back.header.point_count(), 30000u);
      EXPECT_EQ(back.header.point_data_format, format);
      EXPECT_EQ(back.header.max_x, original.header.max_x);
      EXPECT_EQ(back.header.min_z, original.header.min_z);
      EXPECT_EQ(back.header.x_offset, original.header.x_offset);
      EXPECT_EQ(back.header.version_minor, original.header.version_minor);
      EXPECT_EQ(std::string(back.header.generating_software), "libVennik64");
      ASSERT_NE(back.header.geotiff_directory, nullptr);
      EXPECT_EQ(back.header.geotiff_directory->number_of_keys, 2);
      EXPECT_EQ(back.header.geotiff_keys[1].value_offset, 25832);
      ASSERT_NE(back.header.geotiff_doubles, nullptr);
      EXPECT_EQ(back.header.geotiff_doubles[1], -2.25);
      ASSERT_NE(back.header.geotiff_ascii, nullptr);
      EXPECT_STREQ(back.header.geotiff_ascii, ascii);
      const LasVlr* owner = find_vlr(back.header, "owner", 7);
      ASSERT_NE(owner, nullptr);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(owner->data), 5), std::string("\1\2\3\4\5"));
      EXPECT_EQ(find_vlr(back.header, "dropped", 8), nullptr);
    }
  }
}

// Attributes, real coordinates and automatic offsets: a file built from
// nothing but the entry points.
TEST(VennikWrite, AttributesAndRealCoordinates) {
  testkit::TempDir dir;
  VennikLibrary& lib = VennikLibrary::get();
  const std::string path = (dir / "made.laz").string();
  VennikHandleRef out;
  Tvennik_header h{};
  h.version_major = 1;
  h.version_minor = 4;
  h.point_data_format = 7;
  h.point_data_record_length = 36;
  h.x_scale_factor = h.z_scale_factor = 0.01;
  h.y_scale_factor = 0.001;
  h.min_x = 631000, h.max_x = 632000, h.min_y = 5.7e6, h.max_y = 5.701e6, h.min_z = -5, h.max_z = 300;
  ASSERT_EQ(lib.vennik_set_header(out.h, &h), 0);
  // 5.7e9 exceeds the largest 32-bit integer, 2147483647, while x would fit: 632000 / 0.01 is
  // 63200000. No point exists yet, so vennik_auto_offset has only the bounds set above to choose
  // an offset from.
  EXPECT_NE(lib.vennik_check_for_integer_overflow(out.h), 0) << "5.7e6 / 0.001 does not fit 32 bits";
  ASSERT_EQ(lib.vennik_auto_offset(out.h), 0);
  EXPECT_EQ(lib.vennik_check_for_integer_overflow(out.h), 0) << out.error();
  // Type 3 takes two bytes per point, so the record grows from 36 to 38. The refused type 11
  // leaves no trace: the file ends up with one attribute.
  ASSERT_EQ(lib.vennik_add_attribute(out.h, 3, "height", "above ground", 0.01, 0), 0);
  EXPECT_NE(lib.vennik_add_attribute(out.h, 11, "vector", "", 1, 0), 0);
  ASSERT_EQ(lib.vennik_open_writer(out.h, path.c_str(), 1), 0) << out.error();
  Tvennik_point* current = nullptr;
  lib.vennik_get_point_pointer(out.h, &current);
  ASSERT_EQ(+current->num_extra_bytes, 2);
  Tvennik_point p{};
  uint16_t height = 0;
  // p refers to the local variable, so a new value in height changes the extra bytes that the next
  // vennik_set_point takes over.
  p.extra_bytes = reinterpret_cast<uint8_t*>(&height);
  p.num_extra_bytes = 2;
  for (int i = 0; i < 100; i++) {
    p.rgb[0] = uint16_t(i * 600);
    p.extended_classification = uint8_t(i);
    // Return 1 of 1: the low four bits are the return, the high four the number of returns.
    p.bitblock4 = 0x11;
    height = uint16_t(i * 3);
    const double xyz[3] = {631000.25 + i, 5700000.5 + i, 10.75};
    ASSERT_EQ(lib.vennik_set_point(out.h, &p), 0);
    // vennik_set_point brings p's X, Y and Z, which are zero, so the real coordinates must be set
    // after it, and the inventory taken after both.
    ASSERT_EQ(lib.vennik_set_coordinates(out.h, xyz), 0) << out.error();
    double back[3];
    ASSERT_EQ(lib.vennik_get_coordinates(out.h, back), 0);
    EXPECT_DOUBLE_EQ(back[0], xyz[0]);
    ASSERT_EQ(lib.vennik_update_inventory(out.h), 0);
    ASSERT_EQ(lib.vennik_write_point(out.h), 0);
  }
  ASSERT_EQ(lib.vennik_close_writer(out.h), 0) << out.error();

  PointReader_las reader;
  ASSERT_TRUE(reader.open_file(path.c_str()));
  ASSERT_EQ(reader.header.attribute_count, 1);
  EXPECT_STREQ(reader.header.attribute_descriptors[0].name, "height");
  EXPECT_EQ(reader.header.attribute_descriptors[0].scale[0], 0.01);
  EXPECT_EQ(reader.header.point_data_record_length, 38);
  EXPECT_NE(reader.header.x_offset, 0);
  EXPECT_EQ(reader.npoints, 100);
  for (int i = 0; i < 100; i++) {
    ASSERT_TRUE(reader.read_point());
    // The tolerance is far below the scales 0.01 and 0.001, so a value off by one step fails.
    EXPECT_NEAR(reader.point.get_x(), 631000.25 + i, 1e-6);
    EXPECT_NEAR(reader.point.get_y(), 5700000.5 + i, 1e-6);
    EXPECT_EQ(reader.point.extended_classification, i);
    EXPECT_EQ(reader.point.rgb[0], i * 600);
    uint16_t stored;
    std::memcpy(&stored, reader.point.extra_bytes, 2);
    EXPECT_EQ(stored, i * 3);
  }
  // The header was given 632000; the inventory replaced it with the largest x written, 631000.25 +
  // 99.
  EXPECT_EQ(reader.header.max_x, 631099.25);
}

// A LAS 1.2 header of point format 1 for the writer.
Tvennik_header small_header() {
  // The braces zero the rest, such as bounds, offsets and pointers. 28 bytes is exactly a format 1
  // record, without room for extra bytes.
  Tvennik_header header{};
  header.version_major = 1;
  header.version_minor = 2;
  header.point_data_format = 1;
  header.point_data_record_length = 28;
  header.x_scale_factor = header.y_scale_factor = header.z_scale_factor = 0.01;
  return header;
}

// What the point library cannot do fails with its text; misuse fails with
// a text and loses nothing; a discarded writer leaves no file.
TEST(VennikWrite, UnsupportedAndMisuse) {
  testkit::TempDir dir;
  VennikLibrary& lib = VennikLibrary::get();
  VennikHandleRef h;
  // The calls run in order while the array is filled, all on one handle. The handle keeps the text
  // of its latest call only, so the texts here serve as labels, and three of the calls are
  // repeated below to compare theirs.
  struct Case {
    const char* text;
    int32_t result;
  } cases[] = {
      {"vennik_create_spatial_index: not supported", lib.vennik_create_spatial_index(h.h, 1, 0)},
      {"vennik_write_indexed_point: not supported", lib.vennik_write_indexed_point(h.h)},
      {"vennik_request_compatibility_mode: not supported", lib.vennik_request_compatibility_mode(h.h, 1)},
      {"vennik_open_writer: no header was set", lib.vennik_open_writer(h.h, (dir / "x.las").c_str(), 0)},
      {"vennik_write_point: no writer is open", lib.vennik_write_point(h.h)},
      {"vennik_close_reader: no reader is open", lib.vennik_close_reader(h.h)},
  };
  for (const Case& c : cases) {
    EXPECT_NE(c.result, 0) << c.text;
  }
  // Each text is the text of its own call.
  EXPECT_NE(lib.vennik_create_spatial_index(h.h, 0, 1), 0);
  EXPECT_EQ(h.error(), "vennik_create_spatial_index: not supported");
  EXPECT_NE(lib.vennik_write_indexed_point(h.h), 0);
  EXPECT_EQ(h.error(), "vennik_write_indexed_point: not supported");
  EXPECT_NE(lib.vennik_request_compatibility_mode(h.h, 1), 0);
  EXPECT_EQ(h.error(), "vennik_request_compatibility_mode: not supported");
  // Switching the mode off is allowed, and the success clears the earlier text.
  EXPECT_EQ(lib.vennik_request_compatibility_mode(h.h, 0), 0);
  EXPECT_EQ(h.error(), "");

  // Null is refused by the result alone, as there is no handle to ask for a text.
  EXPECT_NE(lib.vennik_read_point(nullptr), 0);
  EXPECT_NE(lib.vennik_destroy(nullptr), 0);
  EXPECT_NE(lib.vennik_create(nullptr), 0);

  Tvennik_header header = small_header();
  // vennik_set_header accepts the short length; it is refused when the writer is opened. The same
  // handle then works with a corrected header.
  header.point_data_record_length = 20;
  ASSERT_EQ(lib.vennik_set_header(h.h, &header), 0);
  EXPECT_NE(lib.vennik_open_writer(h.h, (dir / "short.las").c_str(), 0), 0);
  EXPECT_EQ(h.error(), "vennik_open_writer: point format 1 needs at least 28 bytes per point, not 20");
  header.point_data_record_length = 28;
  const std::string path = (dir / "discarded.las").string();
  testkit::writeFile(path, "the old file");
  ASSERT_EQ(lib.vennik_set_header(h.h, &header), 0);
  ASSERT_EQ(lib.vennik_open_writer(h.h, path.c_str(), 0), 0) << h.error();
  ASSERT_EQ(lib.vennik_write_point(h.h), 0);
  int32_t compressed = 0;
  // A handle with an open writer refuses to open a reader. vennik_clean then drops the writer, and
  // the old file keeps its contents.
  EXPECT_NE(lib.vennik_open_reader(h.h, path.c_str(), &compressed), 0);
  ASSERT_EQ(lib.vennik_clean(h.h), 0);
  EXPECT_EQ(testkit::readFile(path), "the old file");
  // The one entry is discarded.las: neither x.las nor short.las was created, and no temporary is
  // left.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// A writer killed in the middle leaves the old file as it was and nothing
// beside it (its temporary had no name yet); the file written next keeps
// the permissions it had. A read-only file is not replaced.
TEST(VennikWrite, KilledWriteAndReadOnlyTarget) {
  testkit::TempDir dir;
  VennikLibrary& lib = VennikLibrary::get();
  const std::string path = (dir / "kept.las").string();
  testkit::writeFile(path, "the old file");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);

  // Through this pipe the child reports that its writer is open and has taken 20000 points, so the
  // kill hits an unfinished write.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    // The child leaves through _exit, so it neither runs the remaining tests nor destroys the
    // parent's objects, such as dir. Codes 2, 3 and 4 tell which step failed.
    VennikHandleRef out;
    const Tvennik_header header = small_header();
    if (lib.vennik_set_header(out.h, &header) != 0 || lib.vennik_open_writer(out.h, path.c_str(), 1) != 0)
      ::_exit(2);
    for (int i = 0; i < 20000; i++)
      if (lib.vennik_write_point(out.h) != 0) ::_exit(3);
    // Writing; the parent kills it now.
    if (::write(ready[1], "w", 1) != 1) ::_exit(4);
    // Keeps the writer open until the kill. SIGKILL cannot be caught, so no destructor runs.
    for (;;) ::pause();
  }
  ::close(ready[1]);
  // With the parent's writing end closed, the read returns 0 if the child exits early, instead of
  // blocking for good.
  char byte = 0;
  const ssize_t got = ::read(ready[0], &byte, 1);
  ::close(ready[0]);
  ::kill(child, SIGKILL);
  int status = 0;
  // Reaps the child before the read's result is checked, so the message there can show its status.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_EQ(got, 1) << "the writer did not start, status " << status;
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(testkit::readFile(path), "the old file");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"kept.las"}) << "the killed writer left something behind";

  {
    VennikHandleRef out;
    const Tvennik_header header = small_header();
    ASSERT_EQ(lib.vennik_set_header(out.h, &header), 0);
    ASSERT_EQ(lib.vennik_open_writer(out.h, path.c_str(), 1), 0) << out.error();
    for (int i = 0; i < 10; i++) ASSERT_EQ(lib.vennik_write_point(out.h), 0) << out.error();
    ASSERT_EQ(lib.vennik_close_writer(out.h), 0) << out.error();
  }
  EXPECT_EQ(dir.names(), std::vector<std::string>{"kept.las"});
  EXPECT_EQ(read_all_points(path).size(), 10u);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask drops the file type and keeps the permission bits, which must still be those set
  // before the first write.
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  const std::string locked = (dir / "locked.las").string();
  testkit::writeFile(locked, "read-only");
  ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
  VennikHandleRef out;
  const Tvennik_header header = small_header();
  ASSERT_EQ(lib.vennik_set_header(out.h, &header), 0);
  EXPECT_NE(lib.vennik_open_writer(out.h, locked.c_str(), 0), 0);
  EXPECT_EQ(out.error(), "vennik_open_writer: cannot replace '" + locked + "': the file is read-only");
  EXPECT_EQ(testkit::readFile(locked), "read-only");
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"kept.las", "locked.las"}));
}

// A write that fails says why and names the file: a disk that is full (a
// file size limit here) and a file the user may not write.
TEST(VennikWrite, AFailedWriteSaysWhyAndNamesTheFile) {
  testkit::TempDir dir;
  // Lets the other user of the last part reach the file, but not add entries beside it.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  const std::string full = (dir / "full.laz").string();
  const std::string why = (dir / "why.txt").string();
  for (int32_t compress : {1, 0}) {
    SCOPED_TRACE(compress);
    testkit::ChildLimits limits;
    // The limit holds for a whole process, hence the child. Uncompressed, 200000 points of 28
    // bytes take 5600000 bytes, far above 8192; the scattered values below keep the compressed
    // cloud from fitting.
    limits.fileSize = 8192;
    const int code = testkit::runInChild(
        [&] {
          VennikLibrary& lib = VennikLibrary::get();
          VennikHandleRef out;
          const Tvennik_header header = small_header();
          if (lib.vennik_set_header(out.h, &header) != 0 || lib.vennik_open_writer(out.h, full.c_str(), compress) != 0)
            return 2;
          Tvennik_point* point = nullptr;
          lib.vennik_get_point_pointer(out.h, &point);
          uint32_t r = 1;  // values that do not compress to nothing
          for (int i = 0; i < 200000; i++) {
            // Unsigned arithmetic wraps, so the sequence is the same on each run. The first r is
            // 1015568748, giving X 568748, Y 967065 and Z 60.
            r = r * 1664525u + 1013904223u;
            point->X = int32_t(r % 1000000);
            point->Y = int32_t((r >> 8) % 1000000);
            point->Z = int32_t(r >> 24);
            // Output may be buffered, so the failure can show at a later write or only at close,
            // and both ways save the text. It goes through a file because the parent cannot see
            // the child's memory. Returning 0 means the text was saved.
            if (lib.vennik_write_point(out.h) != 0) {
              testkit::writeFile(why, out.error());
              return 0;
            }
          }
          testkit::writeFile(why, lib.vennik_close_writer(out.h) != 0 ? out.error() : "written whole");
          return 0;
        },
        limits);
    ASSERT_EQ(code, 0);
    const std::string said = testkit::readFile(why);
    // EFBIG is the system's error for passing the size limit. A cloud "written whole" would fail
    // here too.
    EXPECT_NE(said.find("'" + full + "': the output failed: " + std::strerror(EFBIG)), std::string::npos) << said;
    EXPECT_FALSE(std::filesystem::exists(full));
  }

  // A file of the super-user with write bits: another user may not write it.
  const std::string theirs = (dir / "theirs.las").string();
  testkit::writeFile(theirs, "not mine");
  ASSERT_EQ(::chmod(theirs.c_str(), 0644), 0);
  const int code = testkit::runInChild(
      [&] {
        // The super-user may write whatever the mode bits say, so the child gives up that right
        // first, which it cannot take back. Codes 2 to 5 tell which step went wrong.
        if (::getuid() == 0 && ::setuid(65534) != 0) return 2;
        VennikLibrary& lib = VennikLibrary::get();
        VennikHandleRef out;
        const Tvennik_header header = small_header();
        if (lib.vennik_set_header(out.h, &header) != 0) return 3;
        if (lib.vennik_open_writer(out.h, theirs.c_str(), 0) == 0) return 4;
        return out.error() == "vennik_open_writer: cannot replace '" + theirs + "': " + std::strerror(EACCES) ? 0 : 5;
      },
      {});
  EXPECT_EQ(code, 0);
  EXPECT_EQ(testkit::readFile(theirs), "not mine");
}

}  // namespace
