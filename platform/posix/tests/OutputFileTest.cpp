#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <filesystem>
#include <functional>
#include <thread>

#include "FifoRescue.h"
#include "OutputFile.h"
#include "TestKit.h"

using posixplat::OutputFile;
namespace fs = std::filesystem;

namespace {

mode_t modeOf(const fs::path& p) {
  struct stat st {};
  ::lstat(p.c_str(), &st);
  return st.st_mode;
}

mode_t currentUmask() {
  mode_t m = ::umask(0);
  ::umask(m);
  return m;
}

// The names in the folder, sorted.
std::vector<std::string> namesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

bool write(const std::string& target, const std::string& text, std::string* error = nullptr) {
  OutputFile out;
  bool ok = out.open(target) && std::fputs(text.c_str(), out.stream()) >= 0 && out.commit();
  if (error) *error = out.error();
  return ok;
}

}  // namespace

// How each kind of target is treated when it is replaced.
TEST(OutputFile, ReplacesOnlyWhatTheUserMeant) {
  testkit::TempDir dir;
  const fs::path d = dir.path();
  struct Case {
    const char* name;
    std::function<void()> setUp;
    const char* target;
    std::function<void()> check;
  };
  const Case cases[] = {
      {"new file", [] {}, "new.txt",
       [&] {
         EXPECT_EQ(testkit::readFile(d / "new.txt"), "data");
         EXPECT_EQ(modeOf(d / "new.txt") & 07777, 0666 & ~currentUmask());
       }},
      {"private file keeps its mode",
       [&] {
         testkit::writeFile(d / "private.txt", "old");
         fs::permissions(d / "private.txt", fs::perms(0600));
       },
       "private.txt",
       [&] {
         EXPECT_EQ(testkit::readFile(d / "private.txt"), "data");
         EXPECT_EQ(modeOf(d / "private.txt") & 07777, 0600u);
       }},
      {"link stays, its file is replaced",
       [&] {
         fs::create_directory(d / "real");
         testkit::writeFile(d / "real/file.txt", "old");
         fs::create_symlink("real/file.txt", d / "link.txt");
       },
       "link.txt",
       [&] {
         EXPECT_TRUE(S_ISLNK(modeOf(d / "link.txt")));
         EXPECT_EQ(testkit::readFile(d / "real/file.txt"), "data");
       }},
      {"dangling link gets its file",
       [&] { fs::create_symlink("made.txt", d / "dangling.txt"); }, "dangling.txt",
       [&] {
         EXPECT_TRUE(S_ISLNK(modeOf(d / "dangling.txt")));
         EXPECT_EQ(testkit::readFile(d / "made.txt"), "data");
       }},
      {"device is written, not replaced", [] {}, "/dev/null",
       [] { EXPECT_TRUE(S_ISCHR(modeOf("/dev/null"))); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.setUp();
    std::string target = c.target[0] == '/' ? std::string(c.target) : (d / c.target).string();
    std::string error;
    ASSERT_TRUE(write(target, "data", &error)) << error;
    c.check();
  }
  // No temporary is left anywhere.
  EXPECT_EQ(namesIn(d), (std::vector<std::string>{"dangling.txt", "link.txt", "made.txt", "new.txt",
                                                  "private.txt", "real"}));
  EXPECT_EQ(namesIn(d / "real"), std::vector<std::string>{"file.txt"});
}

TEST(OutputFile, FifoIsWrittenDirectly) {
  testkit::TempDir dir;
  const fs::path fifo = dir / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string got;
  std::thread reader([&] { got = testkit::readFile(fifo); });
  EXPECT_TRUE(write(fifo.string(), "through the pipe"));
  reader.join();
  EXPECT_EQ(got, "through the pipe");
  EXPECT_TRUE(S_ISFIFO(modeOf(fifo)));
}

// For callers that must not block: a FIFO without a reader is refused at
// once, one with a reader is written.
TEST(OutputFile, FifoWithoutReaderIsRefusedWhenWaitingIsNotAllowed) {
  testkit::TempDir dir;
  const fs::path fifo = dir / "pipe";
  testkit::makeFifo(fifo);
  {
    testkit::FifoRescue rescue(fifo, false);
    OutputFile out;
    EXPECT_FALSE(out.open(fifo.string(), "wb", OutputFile::Wait::Never));
    EXPECT_FALSE(rescue.rescued());
    EXPECT_EQ(out.error(), "cannot open '" + fifo.string() + "': it is a FIFO that no program reads");
  }
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  OutputFile out;
  ASSERT_TRUE(out.open(fifo.string(), "wb", OutputFile::Wait::Never));
  std::fputs("through", out.stream());
  EXPECT_TRUE(out.commit());
  char buffer[16] = {};
  EXPECT_EQ(::read(reader, buffer, sizeof buffer), 7);
  EXPECT_STREQ(buffer, "through");
  ::close(reader);
}

// Appending adds in place; a read-only file is refused.
TEST(OutputFile, AppendAddsToWhatIsThere) {
  testkit::TempDir dir;
  const fs::path file = dir / "log.txt";
  testkit::writeFile(file, "old\n");
  OutputFile out;
  ASSERT_TRUE(out.open(file.string(), "ab"));
  std::fputs("new\n", out.stream());
  EXPECT_TRUE(out.commit());
  EXPECT_EQ(testkit::readFile(file), "old\nnew\n");
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"log.txt"});
  fs::permissions(file, fs::perms::owner_read);
  EXPECT_FALSE(out.open(file.string(), "ab"));
  EXPECT_EQ(out.error(), "cannot append to '" + file.string() + "': the file is read-only");
  EXPECT_EQ(testkit::readFile(file), "old\nnew\n");
}

// /dev/stdout names whatever standard output is, here a file: that very
// file gets the data, it is not replaced by another one.
TEST(OutputFile, StandardOutputIsWrittenWhereItPoints) {
  testkit::TempDir dir;
  const fs::path out = dir / "redirected.txt";
  testkit::writeFile(out, "");
  struct stat before {};
  ::stat(out.c_str(), &before);
  int code = testkit::runInChild(
      [&] {
        int fd = ::open(out.c_str(), O_WRONLY);
        if (fd < 0 || ::dup2(fd, 1) != 1) return 2;
        return write("/dev/stdout", "to standard output") ? 0 : 3;
      },
      {});
  EXPECT_EQ(code, 0);
  struct stat after {};
  ::stat(out.c_str(), &after);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(testkit::readFile(out), "to standard output");
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"redirected.txt"});
}

// Targets that must not be replaced are refused at open and stay as they were.
TEST(OutputFile, RefusesReadOnlyFilesAndFolders) {
  testkit::TempDir dir;
  testkit::writeFile(dir / "locked.txt", "old");
  fs::permissions(dir / "locked.txt", fs::perms(0444));
  fs::create_directory(dir / "folder");
  struct Case {
    std::string target, error;
  } cases[] = {
      {(dir / "locked.txt").string(), "cannot replace '" + (dir / "locked.txt").string() + "': the file is read-only"},
      {(dir / "folder").string(), "cannot open '" + (dir / "folder").string() + "': Is a directory"},
      {(dir / "none/x.txt").string(), "cannot create a temporary file for '" + (dir / "none/x.txt").string() +
                                          "': No such file or directory"},
  };
  for (const Case& c : cases) {
    OutputFile out;
    EXPECT_FALSE(out.open(c.target));
    EXPECT_EQ(out.error(), c.error);
    EXPECT_EQ(out.stream(), nullptr);
  }
  EXPECT_EQ(testkit::readFile(dir / "locked.txt"), "old");
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"folder", "locked.txt"}));
}

// Files named like the writer's temporaries are the user's: pieces cut from
// the file, a copy kept by hand. No write touches them: not one that
// replaces, appends or is dropped, nor one after a writer was killed in the
// middle. Until commit the data has no name: the folder shows nothing of a
// write that is not done, and a killed writer leaves nothing behind.
TEST(OutputFile, FilesNamedLikeItsTemporariesAreLeftAlone) {
  testkit::TempDir dir;
  const std::string target = (dir / "x.las").string();
  testkit::writeFile(target, "old");
  const std::vector<std::string> users = {"x.las.part-000000", "x.las.part-000001", "x.las.part-backup",
                                          "x.las.part-Ab12Cd"};
  for (const std::string& name : users) testkit::writeFile(dir / name, "user's " + name);
  ASSERT_EQ(::symlink("x.las", (dir / "x.las.part-Link00").c_str()), 0);
  std::vector<std::string> expected = users;
  expected.push_back("x.las");
  expected.push_back("x.las.part-Link00");
  std::sort(expected.begin(), expected.end());

  // Killed in the middle of a write.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    OutputFile out;
    if (!out.open(target)) ::_exit(2);
    std::fputs("half", out.stream());
    std::fflush(out.stream());
    if (::write(ready[1], "\n", 1) != 1) ::_exit(3);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char c = 0;
  EXPECT_EQ(::read(ready[0], &c, 1), 1);
  ::close(ready[0]);
  EXPECT_EQ(namesIn(dir.path()), expected);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  EXPECT_EQ(namesIn(dir.path()), expected);

  {
    OutputFile dropped;
    ASSERT_TRUE(dropped.open(target));
    std::fputs("dropped", dropped.stream());
    EXPECT_EQ(namesIn(dir.path()), expected);
  }
  OutputFile open;
  ASSERT_TRUE(open.open(target));
  std::fputs("replaced", open.stream());
  ASSERT_TRUE(write(target, "first"));
  {
    OutputFile appended;
    ASSERT_TRUE(appended.open(target, "ab"));
    std::fputs(" appended", appended.stream());
    ASSERT_TRUE(appended.commit());
  }
  EXPECT_EQ(testkit::readFile(target), "first appended");
  ASSERT_TRUE(open.commit());
  EXPECT_EQ(testkit::readFile(target), "replaced");

  EXPECT_EQ(namesIn(dir.path()), expected);
  for (const std::string& name : users) EXPECT_EQ(testkit::readFile(dir / name), "user's " + name);
}

// An output that goes back to fill in a header is refused at once, naming
// the file, when the target cannot seek: a FIFO (with or without a reader,
// also behind a link), a socket, a terminal. A device that seeks is written.
TEST(OutputFile, SeekingOutputsRefuseTargetsThatCannotSeek) {
  testkit::TempDir dir;
  const fs::path fifo = dir / "g.shp";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_symlink("g.shp", dir / "link.shp");
  const fs::path socket = dir / "s.las";
  {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
  }
  // A terminal of its own: the far side of a new pseudo-terminal.
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const fs::path terminal = dir / "tty.las";
  fs::create_symlink(::ptsname(master), terminal);

  struct Case {
    fs::path target;
    std::string error;
  } cases[] = {
      {fifo, "cannot write '" + fifo.string() + "': it is a FIFO, and this file is written with seeks"},
      {dir / "link.shp", "cannot write '" + (dir / "link.shp").string() + "': it is a FIFO, and this file is written with seeks"},
      {socket, "cannot write '" + socket.string() + "': it is a socket, and this file is written with seeks"},
      {terminal, "cannot write '" + terminal.string() + "': it is a device that cannot seek, and this file is written with seeks"},
  };
  {
    // Refused without waiting for a reader.
    testkit::FifoRescue rescue(fifo, false);
    for (const Case& c : cases) {
      OutputFile out;
      EXPECT_FALSE(out.open(c.target.string(), "wb", OutputFile::Wait::ForReader, OutputFile::Seeks::Yes));
      EXPECT_EQ(out.error(), c.error);
      EXPECT_EQ(out.stream(), nullptr);
    }
    EXPECT_FALSE(rescue.rescued());
  }
  ::close(master);

  // Written as before where seeking works.
  testkit::writeFile(dir / "old.las", "old");
  OutputFile file;
  ASSERT_TRUE(file.open((dir / "old.las").string(), "wb", OutputFile::Wait::ForReader, OutputFile::Seeks::Yes));
  std::fputs("new", file.stream());
  ASSERT_TRUE(file.commit());
  EXPECT_EQ(testkit::readFile(dir / "old.las"), "new");
}

// A full device and a file-size limit: the commit fails with the reason and
// the old file stays.
TEST(OutputFile, WriteErrorsFailTheCommit) {
  std::string error;
  EXPECT_FALSE(write("/dev/full", "data", &error));
  EXPECT_EQ(error, "cannot write '/dev/full': No space left on device");
  // More than the stream's buffer: the write itself fails, and its reason
  // is the one reported.
  {
    OutputFile out;
    ASSERT_TRUE(out.open("/dev/full"));
    EXPECT_EQ(std::fputs(std::string(100000, 'x').c_str(), out.stream()), EOF);
    EXPECT_FALSE(out.commit());
    EXPECT_EQ(out.error(), "cannot write '/dev/full': No space left on device");
  }

  testkit::TempDir dir;
  const std::string target = (dir / "big.bin").string();
  testkit::writeFile(target, "old");
  testkit::ChildLimits limits;
  limits.fileSize = 4096;
  int code = testkit::runInChild(
      [&] {
        OutputFile out;
        if (!out.open(target)) return 2;
        std::string block(1000, 'x');
        for (int i = 0; i < 10; i++) std::fputs(block.c_str(), out.stream());
        if (out.commit()) return 3;
        return out.error() == "cannot write '" + target + "': File too large" ? 0 : 4;
      },
      limits);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(testkit::readFile(target), "old");
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"big.bin"});
}
