// The stand-in tools as the console and the launcher see them: files read and
// written, output shapes, exit codes, the order log and the record listing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "FifoRescue.h"
#include "LasBuilder.h"
#include "TestKit.h"

namespace fs = std::filesystem;
using lastest::BuilderPoint;
using lastest::BuilderRecord;
using lastest::LasBuilder;

namespace {

std::string tool(const std::string& name) { return std::string(TAV_BREKKANS_DIR) + "/" + name; }

struct Case {
  const char* what;
  std::vector<std::string> args;  // after the tool; "@" is replaced by the temp folder
  std::string stdinData;
  int exitCode;
  std::string out;  // expected standard output (substring)
  std::string err;  // expected standard error (substring)
  std::vector<std::string> written;  // files expected in the temp folder afterwards
};

TEST(Standin, Behaviours) {
  const std::vector<Case> cases = {
      {"missing input", {"-i", "@/none.laz"}, "", 1, "", "ERROR: cannot open '@/none.laz': No such file or directory\n", {}},
      {"wildcard without match", {"-i", "@/*.las"}, "", 1, "", "ERROR: cannot open '@/*.las': no file matches it\n", {}},
      {"folder as input", {"-i", "@/out"}, "", 1, "", "ERROR: cannot open '@/out': it is not a regular file\n", {}},
      {"copy to -o", {"-i", "@/a.laz", "-o", "@/b.laz"}, "", 0, "", "", {"b.laz"}},
      {"own wildcard to -odir", {"-i", "@/*.laz", "-odir", "@/out"}, "", 0, "", "", {"out/a.laz", "out/c.laz"}},
      {"verbose line per input", {"-i", "@/a.laz", "@/c.laz", "-v"}, "", 0, "processing '@/c.laz'", "", {}},
      {"lines end in CR LF", {"-lines", "2"}, "", 0, "line 1\r\nline 2\r\n", "", {}},
      {"bytes", {"-bytes", "5"}, "", 0, "xxxxx", "", {}},
      {"progress with bare CR", {"-progress"}, "", 0, "25%\r50%\r", "", {}},
      {"print and stderr", {"-print", "hello", "-stderr", "oops"}, "", 0, "hello\n", "oops\n", {}},
      {"stdin echo", {"-stdin"}, "one\ntwo\n", 0, "one\ntwo\n", "", {}},
      {"exit code", {"-exit", "3"}, "", 3, "", "", {}},
      {"sleep then write", {"-sleep", "50", "-i", "@/a.laz", "-o", "@/slept.laz"}, "", 0, "", "", {"slept.laz"}},
      {"brackets are part of a name", {"-i", "@/c[1].laz", "-o", "@/d.laz"}, "", 0, "", "", {"d.laz"}},
      {"list file to -odir", {"-lof", "@/list.txt", "-odir", "@/out"}, "", 0, "", "", {"out/a.laz", "out/c[1].laz"}},
      {"list file names the inputs", {"-lof", "@/list.txt", "-v"}, "", 0, "processing '@/c[1].laz' (2 bytes)", "", {}},
      {"missing list file", {"-lof", "@/nolist.txt"}, "", 1, "", "@/nolist.txt", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testkit::TempDir dir;
    testkit::writeFile(dir / "a.laz", "AAAA");
    testkit::writeFile(dir / "c.laz", "CC");
    testkit::writeFile(dir / "c[1].laz", "C1");
    fs::create_directory(dir / "out");
    auto subst = [&](std::string s) {
      for (size_t p; (p = s.find('@')) != std::string::npos;) s.replace(p, 1, dir.path().string());
      return s;
    };
    testkit::writeFile(dir / "list.txt", subst("@/a.laz\n@/c[1].laz\n"));
    std::vector<std::string> argv{tool("quistal")};
    for (const auto& a : c.args) argv.push_back(subst(a));
    testkit::RunOptions opt;
    opt.stdinData = c.stdinData;
    const auto r = testkit::run(argv, opt);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_NE(r.out.find(subst(c.out)), std::string::npos) << r.out;
    EXPECT_NE(r.err.find(subst(c.err)), std::string::npos) << r.err;
    for (const auto& f : c.written) EXPECT_TRUE(fs::is_regular_file(dir / f)) << f;
    if (c.what == std::string("copy to -o")) {
      EXPECT_EQ(testkit::readFile(dir / "b.laz"), "AAAA");
    }
    for (const auto& e : fs::directory_iterator(dir.path()))
      EXPECT_EQ(e.path().string().find(".part"), std::string::npos) << "temporary left: " << e.path();
  }
}

// Started with a standard stream closed, a stand-in reads its input and
// writes its output as with all three open: an input that took the closed
// number would be refused as the file the program's messages go to. What it
// prints goes where the streams still open point.
TEST(Standin, ClosedStandardStreams) {
  testkit::TempDir dir;
  testkit::writeFile(dir / "a.laz", "AAAA");
  testkit::RunOptions inDir;
  inDir.workDir = dir.path();
  struct Closed {
    const char* redirect;
    std::string out, err;
  } cases[] = {
      {"2>&-", "hello\n", ""},
      {">&-", "", "oops\n"},
      {"<&- >&- 2>&-", "", ""},
  };
  for (const Closed& c : cases) {
    SCOPED_TRACE(c.redirect);
    fs::remove(dir / "b.laz");
    const auto r = testkit::run(
        {"sh", "-c", std::string("exec \"$0\" -i a.laz -o b.laz -print hello -stderr oops ") + c.redirect,
         tool("quistal")},
        inDir);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(testkit::readFile(dir / "b.laz"), "AAAA");
  }
}

TEST(Standin, FolderHoldsToolsReadmesAndCatalogue) {
  for (const char* name : {"quistal", "quistal64", "dunmere64", "tool64", "quistor", "dunmere", "markest",
                           "quistal_README.md", "quistor_README.md", "dunmere_README.md", "brekkans.db3"})
    EXPECT_TRUE(fs::is_regular_file(tool(name))) << name;
  EXPECT_FALSE(fs::exists(tool("tool_README.md")));
  const auto r = testkit::run({"sqlite3", tool("brekkans.db3"), "select count(*) from Argument"});
  EXPECT_EQ(r.out, "20\n");
}

TEST(Standin, LogOrdersStartAndEndAndKeepsTheArguments) {
  testkit::TempDir dir;
  testkit::RunOptions opt;
  opt.extraEnv = {"TAV_STANDIN_LOG=" + (dir / "log").string()};
  testkit::run({tool("dunmere64"), "-exit", "0"}, opt);
  testkit::run({tool("quistor")}, opt);
  testkit::run({tool("quistal"), "-print", "a b\\c\nd"}, opt);
  const std::string log = testkit::readFile(dir / "log");
  // Every argument as it arrived, one line each.
  EXPECT_NE(log.find(" -exit\n"), std::string::npos) << log;
  EXPECT_NE(log.find(" a b\\\\c\\nd\n"), std::string::npos) << log;
  const auto s1 = log.find("start dunmere64 "), e1 = log.find("end dunmere64 "), s2 = log.find("start quistor ");
  ASSERT_NE(s1, std::string::npos) << log;
  ASSERT_NE(e1, std::string::npos) << log;
  ASSERT_NE(s2, std::string::npos) << log;
  EXPECT_LT(s1, e1);
  EXPECT_LT(e1, s2);
}

TEST(Standin, ListsRecordsBetweenMarkers) {
  testkit::TempDir dir;
  LasBuilder b(2, 0);
  BuilderRecord rec("projection", 2112, "PROJCS[\"x\"]");
  rec.description = "coordinate system";
  b.add_vlr(rec);
  b.add_point(BuilderPoint{});
  testkit::writeFile(dir / "a.las", b.build());
  const auto r = testkit::run({tool("quistal64"), "-i", (dir / "a.las").string(), "-nc"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto first = r.out.find("variable length header record");
  const auto rid = r.out.find("2112");
  const auto second = r.out.find("reporting minimum and maximum");
  ASSERT_NE(first, std::string::npos) << r.out;
  EXPECT_LT(first, rid);
  EXPECT_LT(rid, second);
  EXPECT_NE(r.out.find("'projection'"), std::string::npos);
}

// The count listed is the one the library reads: a LAS 1.4 format's 64-bit
// count (its legacy count is 0), and for a file that holds fewer points than
// its header says, the points it holds.
TEST(Standin, ListsTheCountThatIsRead) {
  testkit::TempDir dir;
  LasBuilder extended(4, 6);
  LasBuilder cut(2, 1);
  cut.legacy_point_count = 4294967295u;
  for (LasBuilder* b : {&extended, &cut})
    for (int i = 0; i < 3; ++i) b->add_point(BuilderPoint{});
  testkit::writeFile(dir / "extended.las", extended.build());
  testkit::writeFile(dir / "cut.las", cut.build());
  for (const char* name : {"extended.las", "cut.las"}) {
    SCOPED_TRACE(name);
    const auto r = testkit::run({tool("quistal64"), "-i", (dir / name).string(), "-nc"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("  number of point records:    3\n"), std::string::npos) << r.out;
  }
}

// Each record is counted against the records the file has; a file without
// records lists none.
TEST(Standin, RecordNumbersMatchTheFile) {
  testkit::TempDir dir;
  for (int n : {0, 1, 2}) {
    SCOPED_TRACE(n);
    LasBuilder b(2, 0);
    for (int i = 0; i < n; ++i) b.add_vlr(BuilderRecord("projection", uint16_t(2112 + i), "x"));
    b.add_point(BuilderPoint{});
    const auto file = dir / ("v" + std::to_string(n) + ".las");
    testkit::writeFile(file, b.build());
    const auto r = testkit::run({tool("quistal64"), "-i", file.string(), "-nc"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    size_t count = 0;
    for (size_t p = r.out.find("variable length header record"); p != std::string::npos;
         p = r.out.find("variable length header record", p + 1))
      ++count;
    EXPECT_EQ(count, size_t(n)) << r.out;
    for (int i = 1; i <= n; ++i)
      EXPECT_NE(r.out.find("variable length header record " + std::to_string(i) + " of " + std::to_string(n) + ":"),
                std::string::npos)
          << r.out;
  }
}

// What a descriptor holds within a generous deadline, once want bytes came.
std::string readWithin(int fd, size_t want) {
  std::string got;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (got.size() < want && std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    char buf[256];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) got.append(buf, size_t(n));
  }
  return got;
}

// An output named by -o that is no plain file is written in place: a FIFO
// and a terminal (both made here) stay what they are and get the bytes, a
// symbolic link stays and the file it names gets them; nothing is left
// beside them.
TEST(Standin, OutputToADeviceFifoOrLinkIsWrittenInPlace) {
  testkit::TempDir dir;
  testkit::writeFile(dir / "a.laz", "AAAA");
  const std::string in = (dir / "a.laz").string();

  const std::string fifo = (dir / "out.fifo").string();
  testkit::makeFifo(fifo);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  auto r = testkit::run({tool("quistal64"), "-i", in, "-o", fifo});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(readWithin(reader, 4), "AAAA");
  ::close(reader);
  struct stat st {};
  ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO was replaced";

  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const std::string terminal = ::ptsname(master);
  const int held = ::open(terminal.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  termios raw{};
  ::tcgetattr(held, &raw);
  ::cfmakeraw(&raw);
  ::tcsetattr(held, TCSANOW, &raw);
  r = testkit::run({tool("quistal64"), "-i", in, "-o", terminal});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(readWithin(master, 4), "AAAA");
  ASSERT_EQ(::lstat(terminal.c_str(), &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode)) << "the terminal was replaced";
  ::close(held);
  ::close(master);

  testkit::writeFile(dir / "real.laz", "old");
  fs::create_symlink("real.laz", dir / "link.laz");
  r = testkit::run({tool("quistal64"), "-i", in, "-o", (dir / "link.laz").string()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(fs::is_symlink(dir / "link.laz")) << "the link was replaced";
  EXPECT_EQ(testkit::readFile(dir / "real.laz"), "AAAA");

  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.laz", "link.laz", "out.fifo", "real.laz"}));
}

// The point library's messages name the file they are about: a binary point
// file with a wrong header, the lines of a text file that do not fit (each
// said once, also where the header is gathered before the points are read).
TEST(Standin, PointLibraryMessagesNameTheirFile) {
  testkit::TempDir dir;
  std::string bin(56, '\0');
  bin[0] = 60;  // the header size, which is 56
  testkit::writeFile(dir / "bad.bin", bin);
  testkit::writeFile(dir / "unfit.txt", "x y z\n1 2 3\n4 5 6\n");
  const std::string bad = (dir / "bad.bin").string(), unfit = (dir / "unfit.txt").string();
  auto r = testkit::run({tool("quistal64"), "-i", bad, "-nc"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("binary point header size of '" + bad + "' is 60 instead of 56"), std::string::npos) << r.err;
  r = testkit::run({tool("quistal64"), "-i", unfit, "-nc"});
  const std::string said = "line 'x y z' of '" + unfit + "' does not fit the parse string";
  const size_t at = r.err.find(said);
  ASSERT_NE(at, std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("line 'x y z'", at + said.size()), std::string::npos) << "said twice: " << r.err;
}

}  // namespace
