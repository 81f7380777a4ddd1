// The one opening of every file the launcher reads: regular files only,
// never the process's own output, read up to their size at opening.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>

#include "ByteInput.h"
#include "FifoRescue.h"
#include "InputFile.h"
#include "PointReader_las.h"
#include "ReaderSupport.h"
#include "TestKit.h"

namespace {

std::string stream_bytes(std::FILE* f) {
  std::string s;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
  return s;
}

// Standard output or error pointed at a file for as long as the object lives.
class StreamOnFile {
 public:
  StreamOnFile(int stream, const std::string& file) : stream_(stream), saved_(::dup(stream)) {
    std::fflush(nullptr);
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0644);
    ::dup2(fd, stream);
    ::close(fd);
  }
  ~StreamOnFile() {
    std::fflush(nullptr);
    ::dup2(saved_, stream_);
    ::close(saved_);
  }

 private:
  int stream_, saved_;
};

// A file that grows after the opening ends where it ended then; the stream
// seeks within that size.
TEST(InputFile, ReadsUpToTheSizeAtOpening) {
  testkit::TempDir dir;
  const std::string name = (dir / "growing.txt").string();
  testkit::writeFile(name, "1 2 3\n");
  CollectingSink sink;
  int64_t size = -1;
  std::FILE* f = fopen_input_file(name.c_str(), &sink, &size);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(size, 6);
  std::FILE* more = std::fopen(name.c_str(), "a");
  std::fputs("4 5 6\n", more);
  std::fclose(more);
  EXPECT_EQ(stream_bytes(f), "1 2 3\n");
  ASSERT_EQ(std::fseek(f, -2, SEEK_END), 0);
  EXPECT_EQ(std::ftell(f), 4);
  EXPECT_EQ(stream_bytes(f), "3\n");
  std::fclose(f);
  EXPECT_TRUE(sink.errors.empty());
}

// Refused at once with a message naming the file: what is no regular file
// (a FIFO with or without a writer must not hold the opening) and the file
// the process writes its standard output or error into.
TEST(InputFile, RefusesWhatIsNoRegularFileAndItsOwnOutput) {
  testkit::TempDir dir;
  const std::string fifo = (dir / "fifo.las").string(), log = (dir / "log.txt").string(),
                    out = (dir / "out.txt").string();
  testkit::makeFifo(fifo);
  testkit::writeFile(log, "a.txt\n");
  testkit::writeFile(out, "a.txt\n");
  struct Case {
    std::string name, said;
  } cases[] = {
      {fifo, "'" + fifo + "' is not a regular file"},
      {dir.path().string(), "'" + dir.path().string() + "' is not a regular file"},
      {"/dev/null", "'/dev/null' is not a regular file"},
      {log, "'" + log + "' is where this program writes its standard error: it is not read"},
      {"/dev/stderr", "'/dev/stderr' is where this program writes its standard error: it is not read"},
      {out, "'" + out + "' is where this program writes its standard output: it is not read"},
      {(dir / "nothere.txt").string(), "cannot open '" + (dir / "nothere.txt").string() + "'"},
  };
  testkit::FifoRescue rescue(fifo, true);
  StreamOnFile error_to_log(STDERR_FILENO, log);
  StreamOnFile output_to_out(STDOUT_FILENO, out);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CollectingSink sink;
    std::FILE* f = fopen_input_file(c.name.c_str(), &sink);
    EXPECT_EQ(f, nullptr);
    if (f) std::fclose(f);
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].rfind(c.said, 0), 0u) << sink.errors[0];
  }
  EXPECT_FALSE(rescue.rescued()) << "the opening waited for a writer of the FIFO";
}

// The LAS reader opened by its name, as the merging and neighbour readers
// open each of their files, goes through the same opening.
TEST(InputFile, TheLasReaderOpenedByNameIsOpenedTheSameWay) {
  testkit::TempDir dir;
  const std::string fifo = (dir / "fifo.las").string(), log = (dir / "log.las").string();
  testkit::makeFifo(fifo);
  testkit::writeFile(log, "");
  testkit::FifoRescue rescue(fifo, true);
  StreamOnFile error_to_log(STDERR_FILENO, log);
  const std::pair<std::string, std::string> cases[] = {
      {fifo, "is not a regular file"}, {log, "is where this program writes its standard error"}};
  for (const auto& [name, said] : cases) {
    SCOPED_TRACE(name);
    CollectingSink sink;
    PointReader_las reader;
    reader.set_message_sink(&sink);
    EXPECT_FALSE(reader.open_file(name.c_str(), 65536, 0, 0xFFFFFFFF));
    ASSERT_FALSE(sink.errors.empty());
    EXPECT_NE(sink.errors[0].find(said), std::string::npos) << sink.errors[0];
  }
  EXPECT_FALSE(rescue.rescued()) << "the LAS reader waited for a writer of the FIFO";
}

// The LAS reader reads a file it opened by name through its descriptor:
// single bytes and small reads from the window, a read of a window or more
// straight into the caller's buffer, seeks from the start and the end; all
// within the size at opening, however the file grows meanwhile.
TEST(InputFile, TheDescriptorInputReadsWithinTheSizeAtOpening) {
  testkit::TempDir dir;
  const std::string name = (dir / "data.bin").string();
  std::string bytes(20000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7 + i / 251);
  testkit::writeFile(name, bytes);
  CollectingSink sink;
  int64_t size = 0;
  const int fd = open_input_file(name.c_str(), &size, &sink);
  ASSERT_GE(fd, 0);
  ByteInput_descriptor in(fd, size, 4096);
  std::FILE* more = std::fopen(name.c_str(), "a");
  std::fputs("grown", more);
  std::fclose(more);
  auto got = [](uint32_t n, ByteInput& input) {
    std::string s(n, '\0');
    s.resize(input.get_some(s.data(), n));
    return s;
  };
  EXPECT_EQ(in.get_byte(), uint8_t(bytes[0]));
  EXPECT_EQ(got(10, in), bytes.substr(1, 10));
  EXPECT_EQ(got(9000, in), bytes.substr(11, 9000));   // past the window, straight
  EXPECT_EQ(in.tell(), 9011);
  ASSERT_TRUE(in.seek(4095));
  EXPECT_EQ(got(3, in), bytes.substr(4095, 3));
  ASSERT_TRUE(in.skip_bytes(100));
  EXPECT_EQ(in.tell(), 4198);
  ASSERT_TRUE(in.seek_end(5));
  EXPECT_EQ(got(100, in), bytes.substr(19995));       // ends at the size at opening
  EXPECT_THROW(in.get_byte(), EndOfData);
  ASSERT_TRUE(in.seek(19990));
  char eleven[11];
  EXPECT_THROW(in.get_bytes(eleven, 11), EndOfData) << "only ten bytes are left";
}

}  // namespace
