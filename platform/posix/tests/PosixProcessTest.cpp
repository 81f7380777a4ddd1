/*
 * Runs real child processes through ChildProcess and checks what the parent sees of them: output,
 * input, exit codes, signals, stops, leftover descriptors and the figures in /proc. A SpawnRequest
 * starts either a helper program that is given a list of steps or a /bin/sh script, both with
 * piped streams. start() fills the ChildPipes, the test talks to the child through them, and
 * wait(), running() or terminate() notices the end before an exit code is checked. Where a test
 * depends on progress in the other process, it polls with eventually() or waits on a pipe.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "PosixPipe.h"
#include "PosixProcess.h"
#include "ProcStat.h"
#include "TestKit.h"

using namespace posixplat;
namespace fs = std::filesystem;

namespace {

// Looks beside the running test binary, so the tests work from any current folder.
std::string childProgram() {
  return (fs::read_symlink("/proc/self/exe").parent_path() / "tavchild").string();
}

SpawnRequest childRequest(std::vector<std::string> steps) {
  SpawnRequest r;
  r.program = childProgram();
  r.argv = {r.program};
  r.argv.insert(r.argv.end(), steps.begin(), steps.end());
  r.pipes = true;
  return r;
}

// Arguments appended to argv after the script become $0, $1 and so on inside it.
SpawnRequest shellRequest(const std::string& script) {
  SpawnRequest r;
  r.program = "/bin/sh";
  r.argv = {"sh", "-c", script};
  r.pipes = true;
  return r;
}

// The iterator's own descriptor is counted too, so a result is meaningful only in comparison with
// another call.
size_t openFdCount() {
  size_t n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

// Reads one descriptor to its end.
std::string readToEnd(int fd) {
  std::string all;
  char buf[65536];
  // Stops at end of file and on an error alike. The end comes once every copy of the write end is
  // closed, so a child that stays alive with its output open keeps this waiting.
  for (ssize_t n; (n = readSome(fd, buf, sizeof buf)) > 0;) all.append(buf, static_cast<size_t>(n));
  return all;
}

// Gives the state letter from /proc, such as 'T' for stopped or 'Z' for ended but not reaped, and
// '?' once the process is gone.
char procState(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The program name stands in parentheses and may itself contain ')', so the last one counts: "12
  // (a) b) S 1" gives 'S'.
  const size_t close = text.rfind(')');
  return close == std::string::npos ? '?' : text[close + 2];
}

// Polls until the condition holds or 30 seconds are over: generous, so that
// a loaded machine cannot fail a test that waits for an event.
template <class F>
bool eventually(F cond) {
  for (int i = 0; i < 6000; ++i) {
    if (cond()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // One more look, for an event that came during the last sleep.
  return cond();
}

// The destructor closes the parent's pipe ends first; the child member is destroyed after that,
// also when an ASSERT leaves the test early.
struct Started {
  ChildProcess child;
  ChildPipes pipes;
  ~Started() {
    closeFd(pipes.in);
    closeFd(pipes.out);
    closeFd(pipes.err);
  }
};

}  // namespace

TEST(PosixProcess, MergedStreamsArriveInWriteOrderWithExitCode) {
  Started s;
  SpawnRequest r = childRequest({"out", "one", "err", "two", "out", "three", "exit", "7"});
  // Both streams share one pipe, which keeps their common order; two pipes could not show that
  // "two" came between "one" and "three".
  r.stderrToStdout = true;
  ASSERT_EQ(s.child.start(r, s.pipes), 0);
  EXPECT_EQ(s.pipes.err, -1);
  EXPECT_EQ(readToEnd(s.pipes.out), "one\ntwo\nthree\n");
  ASSERT_TRUE(s.child.wait());
  EXPECT_EQ(s.child.exitCode(), 7);
  EXPECT_FALSE(s.child.running());
}

// The size is far beyond what a pipe holds, so a child whose output is not drained blocks. Reading
// both streams in turn keeps it moving whichever one it is writing.
TEST(PosixProcess, TenMegabytesOnBothStreamsWithoutDeadlock) {
  Started s;
  const long size = 10L * 1024 * 1024;
  ASSERT_EQ(
      s.child.start(childRequest({"outn", std::to_string(size), "errn", std::to_string(size)}), s.pipes), 0);
  closeFd(s.pipes.in);
  size_t got[2] = {0, 0};
  int fds[2] = {s.pipes.out, s.pipes.err};
  std::vector<char> buf(1 << 16);
  while (fds[0] >= 0 || fds[1] >= 0) {
    for (int i = 0; i < 2; ++i) {
      if (fds[i] < 0 || !waitReadable(fds[i], 10)) continue;
      const ssize_t n = readSome(fds[i], buf.data(), buf.size());
      if (n <= 0)
        fds[i] = -1;
      else
        got[i] += static_cast<size_t>(n);
    }
  }
  EXPECT_EQ(got[0], static_cast<size_t>(size));
  EXPECT_EQ(got[1], static_cast<size_t>(size));
  ASSERT_TRUE(s.child.wait());
  EXPECT_EQ(s.child.exitCode(), 0);
}

TEST(PosixProcess, StandardInputReachesTheChildAndPeekCountsWaitingBytes) {
  Started s;
  ASSERT_EQ(s.child.start(childRequest({"cat"}), s.pipes), 0);
  EXPECT_EQ(bytesAvailable(s.pipes.out), 0);
  ASSERT_EQ(writeAll(s.pipes.in, "hello", 5), 0);
  ASSERT_TRUE(eventually([&] { return bytesAvailable(s.pipes.out) == 5; }));
  // Ends the child's input so that it finishes; otherwise readToEnd would wait forever.
  closeFd(s.pipes.in);
  EXPECT_EQ(readToEnd(s.pipes.out), "hello");
  EXPECT_EQ(bytesAvailable(s.pipes.out), 0);  // at end of file
  EXPECT_EQ(bytesAvailable(-1), 0);
  ASSERT_TRUE(s.child.wait());
}

TEST(PosixProcess, WritingToAnEndedChildGivesEpipeNotASignal) {
  Started s;
  ASSERT_EQ(s.child.start(childRequest({"exit", "0"}), s.pipes), 0);
  // With the child gone nothing holds the read end, so the write must fail. SIGPIPE's default
  // action would end the whole test program.
  ASSERT_TRUE(s.child.wait());
  std::string big(1 << 20, 'x');
  EXPECT_EQ(writeAll(s.pipes.in, big.data(), big.size()), EPIPE);
}

TEST(PosixProcess, ExitCodesAndSignals) {
  struct Case {
    std::vector<std::string> steps;
    int code;
  } cases[] = {{{"exit", "0"}, 0}, {{"exit", "3"}, 3}, {{"exit", "255"}, 255}};
  for (const Case& c : cases) {
    Started s;
    ASSERT_EQ(s.child.start(childRequest(c.steps), s.pipes), 0);
    // Polling running() is enough to collect the child: no wait() is called, yet its /proc entry
    // must be gone.
    ASSERT_TRUE(eventually([&] { return !s.child.running(); }));
    EXPECT_EQ(s.child.exitCode(), c.code);
    EXPECT_FALSE(fs::exists("/proc/" + std::to_string(s.child.pid())));  // reaped
  }
  Started s;
  ASSERT_EQ(s.child.start(shellRequest("kill -9 $$"), s.pipes), 0);
  ASSERT_TRUE(s.child.wait());
  // Death by a signal is reported as the shell does it, 128 plus the signal number: 137 here.
  EXPECT_EQ(s.child.exitCode(), 128 + 9);
}

TEST(PosixProcess, WorkingFolderEnvironmentAndArgumentsWithBlanks) {
  testkit::TempDir dir;
  Started s;
  SpawnRequest r = shellRequest("pwd; echo \"$FOO\"; echo \"$1\"");
  // "sh" becomes $0 and "a b" becomes $1, which must arrive as one argument.
  r.argv.insert(r.argv.end(), {"sh", "a b"});
  r.workDir = dir.path().string();
  r.env = {"FOO=bar baz", "PATH=/usr/bin:/bin"};
  ASSERT_EQ(s.child.start(r, s.pipes), 0);
  // The temporary folder may be reached through a link, while pwd can print the resolved path.
  EXPECT_EQ(readToEnd(s.pipes.out), fs::canonical(dir.path()).string() + "\nbar baz\na b\n");
  s.child.wait();
}

TEST(PosixProcess, FailedStartLeavesNoDescriptorAndNoChild) {
  const size_t before = openFdCount();
  {
    Started s;
    SpawnRequest r = childRequest({});
    r.program = r.argv[0] = "/nonexistent/tool";
    EXPECT_EQ(s.child.start(r, s.pipes), ENOENT);
    EXPECT_EQ(s.pipes.in, -1);
    EXPECT_EQ(s.pipes.out, -1);
    EXPECT_FALSE(s.child.running());
    r.program = "no-such-tool-anywhere";
    EXPECT_EQ(s.child.start(r, s.pipes), ENOENT);
    r.program = "/bin/sh";
    // Here the program exists and the folder does not, so the start has to fail for the folder
    // alone.
    r.workDir = "/nonexistent/folder";
    EXPECT_NE(s.child.start(r, s.pipes), 0);
  }
  EXPECT_EQ(openFdCount(), before);
}

TEST(PosixProcess, ManyRunsLeakNoDescriptor) {
  const size_t before = openFdCount();
  for (int i = 0; i < 20; ++i) {
    Started s;
    ASSERT_EQ(s.child.start(childRequest({"out", "x"}), s.pipes), 0);
    readToEnd(s.pipes.out);
    s.child.wait();
  }
  EXPECT_EQ(openFdCount(), before);
}

TEST(PosixProcess, ChildSeesOnlyItsStandardStreamsWithoutInheritance) {
  int keep[2];
  ASSERT_EQ(pipe(keep), 0);  // inheritable on purpose
  for (bool inherit : {true, false}) {
    Started s;
    SpawnRequest r = shellRequest("ls /proc/$$/fd");
    r.inheritFds = inherit;
    ASSERT_EQ(s.child.start(r, s.pipes), 0);
    const std::string fds = readToEnd(s.pipes.out);
    s.child.wait();
    // The added line breaks make the match cover a whole line: descriptor 5 is not found in 15 or
    // 50.
    const bool seen = ("\n" + fds).find("\n" + std::to_string(keep[0]) + "\n") != std::string::npos;
    EXPECT_EQ(seen, inherit) << fds;
  }
  close(keep[0]);
  close(keep[1]);
}

TEST(PosixProcess, TerminateEndsTheWholeGroupEvenWhenTermIsIgnored) {
  Started s;
  // An ignored signal stays ignored in programs the shell starts, so sleep ignores TERM as well
  // and only KILL ends the two. The script prints the pid of sleep, the grandchild.
  ASSERT_EQ(s.child.start(shellRequest("trap '' TERM; sleep 30 & echo $!; wait"), s.pipes), 0);
  ASSERT_TRUE(waitReadable(s.pipes.out, 60000));
  char buf[64] = {};
  ASSERT_GT(readSome(s.pipes.out, buf, sizeof buf - 1), 0);
  const pid_t grandchild = std::atoi(buf);
  ASSERT_TRUE(processAlive(grandchild));
  const pid_t pid = s.child.pid();
  EXPECT_TRUE(s.child.terminate(50));
  EXPECT_FALSE(s.child.running());
  EXPECT_EQ(s.child.exitCode(), 128 + 9);
  EXPECT_FALSE(fs::exists("/proc/" + std::to_string(pid)));
  // The grandchild is not ours to reap and may vanish a little later than the shell, hence the
  // polling.
  EXPECT_TRUE(eventually([&] { return !processAlive(grandchild); }));
  EXPECT_FALSE(s.child.terminate());  // ended already: nothing to do
}

TEST(PosixProcess, DestroyingARunningChildEndsAndReapsIt) {
  pid_t pid;
  {
    Started s;
    ASSERT_EQ(s.child.start(childRequest({"sleep", "30000"}), s.pipes), 0);
    pid = s.child.pid();
  }
  // A child that ended but was not reaped would still have its entry. There is no polling, so the
  // destructor itself must finish both.
  EXPECT_FALSE(fs::exists("/proc/" + std::to_string(pid)));
}

// Both calls return the count from before the call: suspends give 0 and 1, resumes give 2, 1 and
// 0. The process runs again when the count drops to zero.
TEST(PosixProcess, SuspendAndResumeCountLikeAThread) {
  Started s;
  ASSERT_EQ(s.child.start(childRequest({"spin", "20000"}), s.pipes), 0);
  const pid_t pid = s.child.pid();
  EXPECT_EQ(s.child.suspend(), 0);
  EXPECT_EQ(s.child.suspend(), 1);
  ASSERT_TRUE(eventually([&] { return procState(pid) == 'T'; }));
  EXPECT_EQ(s.child.resume(), 2);
  // Gives a wrongly continued child time to leave the stopped state.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(procState(pid), 'T');  // one suspend still counts
  EXPECT_EQ(s.child.resume(), 1);
  EXPECT_TRUE(eventually([&] { return procState(pid) != 'T'; }));
  EXPECT_EQ(s.child.resume(), 0);  // not suspended: nothing happens
  EXPECT_TRUE(s.child.terminate());
  EXPECT_EQ(s.child.suspend(), -1);
}

TEST(PosixProcess, StartStoppedWaitsForResume) {
  Started s;
  SpawnRequest r = childRequest({"out", "go"});
  r.startStopped = true;
  ASSERT_EQ(s.child.start(r, s.pipes), 0);
  // Checked without polling: start() must not return before the child is stopped.
  EXPECT_EQ(procState(s.child.pid()), 'T');
  EXPECT_FALSE(waitReadable(s.pipes.out, 100));
  // A stopped start counts as one suspend, so a single resume sets it going.
  EXPECT_EQ(s.child.resume(), 1);
  EXPECT_EQ(readToEnd(s.pipes.out), "go\n");
  EXPECT_TRUE(s.child.wait());
  EXPECT_EQ(s.child.exitCode(), 0);

  // A failed start must still be reported with its reason when startStopped is set.
  Started t;
  r.program = r.argv[0] = "no-such-tool-anywhere";
  EXPECT_EQ(t.child.start(r, t.pipes), ENOENT);
  EXPECT_EQ(t.pipes.out, -1);
}

// The helper's two waits hold it still while the parent measures: "go" lets it use processor time,
// "end" lets it finish. The "exit 4" after it keeps the shell as a separate parent process with an
// exit code of its own.
TEST(ProcStat, TimesMemoryAndLifeOfAProcessTree) {
  Started s;
  // The shell waits while its child works: the work counts for the shell.
  // The child uses a fixed amount of processor time between two lines of
  // input, however long a loaded machine makes that take.
  ASSERT_EQ(s.child.start(shellRequest(childProgram() + " pid wait cpu 300 out spun wait; exit 4"), s.pipes),
            0);
  const pid_t pid = s.child.pid();
  ASSERT_TRUE(waitReadable(s.pipes.out, 60000));
  char line[64];
  ASSERT_GT(readSome(s.pipes.out, line, sizeof line), 0);  // the child's pid
  EXPECT_TRUE(processAlive(pid));
  CpuTimes t0, t1;
  ASSERT_EQ(readCpuTimes(pid, t0), 0);
  ASSERT_EQ(writeAll(s.pipes.in, "go\n", 3), 0);
  ASSERT_TRUE(waitReadable(s.pipes.out, 60000));
  ASSERT_GT(readSome(s.pipes.out, line, sizeof line), 0);  // "spun": the time is used
  ASSERT_EQ(readCpuTimes(pid, t1), 0);
  EXPECT_GT(t1.user + t1.kernel, t0.user + t0.kernel + 1000000);  // more than 0.1 s
  int64_t rss = 0;
  ASSERT_EQ(readResidentBytes(pid, rss), 0);
  EXPECT_GT(rss, 100 * 1024);
  ASSERT_EQ(writeAll(s.pipes.in, "end\n", 4), 0);
  // An ended, not yet reaped child counts as ended; so does a reaped one.
  EXPECT_TRUE(eventually([&] { return procState(pid) == 'Z'; }));
  // The process still has a /proc entry here, so the mere existence of that entry does not make it
  // alive.
  EXPECT_FALSE(processAlive(pid));
  EXPECT_TRUE(s.child.wait());
  EXPECT_EQ(s.child.exitCode(), 4);
  EXPECT_FALSE(processAlive(pid));
  EXPECT_NE(readCpuTimes(pid, t0), 0);
  EXPECT_NE(readResidentBytes(pid, rss), 0);
  EXPECT_FALSE(processAlive(0));
}
