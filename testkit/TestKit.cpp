/*
 * Starts programs and forked children for the tests and turns how they end into plain values.
 * run() spawns a program on three pipes and serves them all from one poll loop; sqlite3() is built
 * on it. runInChild() and LockHolder fork instead, the first to run a function under resource
 * limits, the second to keep a file lock in another process. run() and runInChild() both wait for
 * their child and share one convention for its exit code. The remaining helpers cover temporary
 * folders, whole files and preload variables.
 */
#include "TestKit.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>

extern char** environ;

namespace testkit {
namespace {

// Leaves -1 behind, so a second call does nothing and the poll loop in run() can tell which pipes
// are still open.
void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

std::string sqlite3(const std::string& file, const std::string& sql) {
  // The program under test may be reading the same file on a worker of its
  // own just then: wait for its lock, as its own connections do.
  const RunResult r = run({"sqlite3", "-cmd", ".timeout 60000", file, sql});
  if (r.exitCode != 0) throw std::runtime_error("sqlite3: " + r.err);
  std::string s = r.out;
  while (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

RunResult run(const std::vector<std::string>& argv, const RunOptions& options) {
  if (argv.empty()) throw std::invalid_argument("testkit::run: no program");
  // Calls itself once more through a shell, with the limit cleared to end the recursion. The
  // second "sh" becomes $0, so "$@" is exactly argv, and exec keeps the process, so the exit
  // status is the program's own. A limit of 1000 gives 1 block, 512 bytes.
  if (options.fileSizeLimit > 0) {
    // The shell sets the limit (in blocks of 512 bytes) and the ignored
    // signal, both of which the program inherits.
    std::vector<std::string> limited = {
        "sh", "-c", "trap '' XFSZ; ulimit -f " + std::to_string(options.fileSizeLimit / 512) + "; exec \"$@\"",
        "sh"};
    limited.insert(limited.end(), argv.begin(), argv.end());
    RunOptions rest = options;
    rest.fileSizeLimit = 0;
    return run(limited, rest);
  }
  int inPipe[2] = {-1, -1}, outPipe[2] = {-1, -1}, errPipe[2] = {-1, -1};
  // Close-on-exec keeps our pipe ends out of the program; the dup2 copies on 0, 1 and 2 lose the
  // flag. A program that inherited the write end of its own input would never see end of file
  // there.
  if (::pipe2(inPipe, O_CLOEXEC) != 0 || ::pipe2(outPipe, O_CLOEXEC) != 0 ||
      ::pipe2(errPipe, O_CLOEXEC) != 0)
    throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (options.closeStdin) {
    posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  }
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
  if (!options.workDir.empty())
    posix_spawn_file_actions_addchdir_np(&actions, options.workDir.c_str());

  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // An entry of extraEnv takes the place of the inherited one of its name.
  std::vector<std::string> envStore;
  for (char** e = environ; *e; ++e) {
    const std::string_view entry(*e);
    // The name keeps its '=', so an extra "PATH=x" replaces "PATH=/bin" but not "PATHS=y".
    const std::string_view name = entry.substr(0, entry.find('=') + 1);
    const bool replaced = std::any_of(options.extraEnv.begin(), options.extraEnv.end(),
                                      [&](const std::string& extra) { return extra.compare(0, name.size(), name) == 0; });
    if (!replaced) envStore.emplace_back(entry);
  }
  for (const auto& e : options.extraEnv) envStore.push_back(e);
  std::vector<char*> env;
  // Pointers are taken only once envStore is complete, since a growing vector moves its strings.
  for (auto& e : envStore) env.push_back(e.data());
  env.push_back(nullptr);

  pid_t pid = -1;
  // Returns the error number itself, hence strerror(rc) below and not errno.
  int rc = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  // Our copies of the child's ends must go: while we held a write end, reading that pipe would
  // never meet end of file and the loop below would not finish.
  closeFd(inPipe[0]);
  closeFd(outPipe[1]);
  closeFd(errPipe[1]);
  if (rc != 0) {
    closeFd(inPipe[1]);
    closeFd(outPipe[0]);
    closeFd(errPipe[0]);
    throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(rc));
  }

  // Standard input is fed while output is drained, so a program that writes a
  // lot before it reads can never block us.
  signal(SIGPIPE, SIG_IGN);
  size_t fed = 0;
  // With nothing to send, closing the write end now gives a reading program end of file at once.
  if (!options.closeStdin || options.stdinData.empty()) closeFd(inPipe[1]);
  // A blocking write larger than the free space in the pipe would stall here while the output
  // pipes fill up.
  if (inPipe[1] >= 0) ::fcntl(inPipe[1], F_SETFL, O_NONBLOCK);

  RunResult result;
  char buf[65536];
  while (outPipe[0] >= 0 || errPipe[0] >= 0) {
    pollfd fds[3];
    int n = 0;
    // The array holds only the open pipes, so positions shift between rounds; -1 marks a pipe not
    // polled in this one.
    int idxOut = -1, idxErr = -1, idxIn = -1;
    if (outPipe[0] >= 0) { idxOut = n; fds[n++] = {outPipe[0], POLLIN, 0}; }
    if (errPipe[0] >= 0) { idxErr = n; fds[n++] = {errPipe[0], POLLIN, 0}; }
    if (inPipe[1] >= 0) { idxIn = n; fds[n++] = {inPipe[1], POLLOUT, 0}; }
    if (::poll(fds, n, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    auto drain = [&](int idx, int& fd, std::string& into) {
      // A hang-up counts as readable, because the last bytes and then the end of file still have
      // to be read.
      if (idx < 0 || !(fds[idx].revents & (POLLIN | POLLHUP | POLLERR))) return;
      ssize_t got = ::read(fd, buf, sizeof buf);
      if (got > 0) into.append(buf, static_cast<size_t>(got));
      else if (got == 0 || errno != EINTR) closeFd(fd);
    };
    drain(idxOut, outPipe[0], result.out);
    drain(idxErr, errPipe[0], result.err);
    if (idxIn >= 0 && (fds[idxIn].revents & (POLLOUT | POLLERR | POLLHUP))) {
      // A write may take only part: of 100000 bytes, a first write of 65536 leaves 34464 to send
      // from offset 65536.
      ssize_t put = ::write(inPipe[1], options.stdinData.data() + fed, options.stdinData.size() - fed);
      if (put > 0) fed += static_cast<size_t>(put);
      // A program that stops reading early causes EPIPE, which ends the feeding but not the
      // collecting of its output.
      if (put < 0 && errno != EAGAIN && errno != EINTR) closeFd(inPipe[1]);
      if (fed == options.stdinData.size()) closeFd(inPipe[1]);
    }
  }
  closeFd(inPipe[1]);

  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  else if (WIFSIGNALED(status)) result.exitCode = 128 + WTERMSIG(status);
  return result;
}

int runInChild(const std::function<int()>& work, const ChildLimits& limits) {
  // Text still buffered at the fork would be copied and written by both processes.
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  if (pid == 0) {
    if (limits.quiet) {
      int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 2);
    }
    if (limits.fileSize > 0) {
      ::signal(SIGXFSZ, SIG_IGN);
      rlimit l{rlim_t(limits.fileSize), rlim_t(limits.fileSize)};
      ::setrlimit(RLIMIT_FSIZE, &l);
    }
    if (limits.addressSpace > 0) {
      // What the child has mapped so far (a sanitizer's reserved shadow
      // included), plus the allowance.
      std::ifstream status("/proc/self/status");
      std::string line;
      long long kb = 0;
      while (std::getline(status, line))
        if (line.rfind("VmSize:", 0) == 0) kb = std::atoll(line.c_str() + 7);
      // The limit counts the whole address space: 20000 kB in use and an allowance of 1048576 give
      // 20480000 + 1048576 = 21528576 bytes.
      rlim_t bytes = rlim_t(kb) * 1024 + rlim_t(limits.addressSpace);
      rlimit l{bytes, bytes};
      ::setrlimit(RLIMIT_AS, &l);
    }
    // The child is a copy of the whole test program: whatever way the work
    // ends, the child ends here and never goes back into the caller's test.
    int code = kChildThrew;
    try {
      code = work();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "runInChild: the work threw %s\n", e.what());
    } catch (...) {
      std::fputs("runInChild: the work threw\n", stderr);
    }
    // _exit() skips exit handlers and static destructors, and also the flushing of stdio, which is
    // therefore done by hand.
    std::fflush(nullptr);
    ::_exit(code);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Only the low eight bits of the work's result arrive: 256 comes back as 0.
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tavtest-XXXXXX").string();
  // mkdtemp() replaces the X's in place, so pattern holds the real name afterwards.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // The overload with an error code keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::vector<std::string> TempDir::names() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

void writeFile(const std::filesystem::path& file, std::string_view data) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + file.string());
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
}

std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The child reports one byte through the pipe, so the constructor returns only after the lock has
// been taken or refused.
LockHolder::LockHolder(const std::string& file) {
  int fds[2];
  if (::pipe(fds) != 0) return;
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT, 0644);
    const char c = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
    (void)!::write(fds[1], &c, 1);
    for (;;) ::pause();
  }
  ::close(fds[1]);
  // Stays 'n' when the fork failed or the child died before writing, as the read then finds end of
  // file.
  char c = 'n';
  if (pid > 0) (void)!::read(fds[0], &c, 1);
  ::close(fds[0]);
  pid_ = pid;
  if (c != 'y') end();
}

LockHolder::~LockHolder() {
  end();
}

// The wait makes sure the process is gone, and its lock with it, on return; resetting pid_ makes a
// repeated call harmless.
void LockHolder::end() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

std::vector<std::string> preloadEnv(const std::string& library) {
  const char* asan = std::getenv("ASAN_OPTIONS");
  // run() replaces the inherited ASAN_OPTIONS, so its settings are carried over: "detect_leaks=0"
  // becomes "detect_leaks=0:verify_asan_link_order=0".
  std::string options = asan && *asan ? std::string(asan) + ":" : std::string();
  return {"LD_PRELOAD=" + library, "ASAN_OPTIONS=" + options + "verify_asan_link_order=0"};
}

}  // namespace testkit
