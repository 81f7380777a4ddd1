#include "PosixProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <thread>

#include "PosixPipe.h"

extern char** environ;

namespace posixplat {

namespace {

std::vector<char*> cStrings(const std::vector<std::string>& v) {
  std::vector<char*> out;
  out.reserve(v.size() + 1);
  for (const std::string& s : v) out.push_back(const_cast<char*>(s.c_str()));
  out.push_back(nullptr);
  return out;
}

// Owns the spawn attributes and file actions for the duration of a start.
struct SpawnSetup {
  posix_spawnattr_t attr;
  posix_spawn_file_actions_t actions;
  SpawnSetup() {
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_init(&actions);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
};

// The file a program name stands for: a name with a slash as it is, else
// the first executable file of that name in PATH; empty when there is none.
std::string resolveProgram(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  for (;;) {
    const size_t end = dirs.find(':', start);
    std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const std::string file = (dir.empty() ? std::string(".") : dir) + "/" + name;
    if (access(file.c_str(), X_OK) == 0) return file;
    if (end == std::string::npos) return {};
    start = end + 1;
  }
}

void closeAll(PipeEnds& p) {
  closeFd(p.readFd);
  closeFd(p.writeFd);
}

}  // namespace

ChildProcess::~ChildProcess() {
  if (running()) terminate();
}

int ChildProcess::start(const SpawnRequest& request, ChildPipes& pipes) {
  if (running()) terminate();
  pipes = ChildPipes{};
  if (request.argv.empty() || request.program.empty()) return EINVAL;

  PipeEnds in, out, err;
  const int outTo = request.outTo;
  const int errTo = request.stderrToStdout ? SpawnRequest::toOutPipe : request.errTo;
  int rc = 0;
  if (request.pipes) {
    rc = makePipe(in);
    if (rc == 0) rc = makePipe(out);
    if (rc == 0 && (outTo == SpawnRequest::toErrPipe || errTo == SpawnRequest::toErrPipe)) rc = makePipe(err);
  }

  SpawnSetup setup;
  short flags = POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
  posix_spawnattr_setpgroup(&setup.attr, 0);
  // The child starts with default signal handling and an empty mask, whatever
  // the parent has set up for itself.
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&setup.attr, &all);
  posix_spawnattr_setsigmask(&setup.attr, &none);
  posix_spawnattr_setflags(&setup.attr, flags);

  if (rc == 0 && request.pipes) {
    posix_spawn_file_actions_adddup2(&setup.actions, in.readFd, 0);
    auto fdOf = [&](int to) {
      return to == SpawnRequest::toOutPipe ? out.writeFd : to == SpawnRequest::toErrPipe ? err.writeFd : to;
    };
    posix_spawn_file_actions_adddup2(&setup.actions, fdOf(outTo), 1);
    posix_spawn_file_actions_adddup2(&setup.actions, fdOf(errTo), 2);
  }
  if (rc == 0 && !request.inheritFds) posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);
  if (rc == 0 && !request.workDir.empty())
    posix_spawn_file_actions_addchdir_np(&setup.actions, request.workDir.c_str());

  // A start that must not run the program yet goes through a shell that
  // stops itself before it turns into the program.
  std::string program = request.program;
  std::vector<std::string> args = request.argv;
  if (rc == 0 && request.startStopped) {
    const std::string file = resolveProgram(request.program);
    if (file.empty()) rc = ENOENT;
    program = "/bin/sh";
    args = {"sh", "-c", "kill -STOP $$ && exec \"$0\" \"$@\"", file};
    args.insert(args.end(), request.argv.begin() + 1, request.argv.end());
  }

  pid_t pid = -1;
  if (rc == 0) {
    std::vector<char*> argv = cStrings(args);
    std::vector<char*> envStore;
    char** envp = environ;
    if (!request.env.empty()) {
      envStore = cStrings(request.env);
      envp = envStore.data();
    }
    if (program.find('/') == std::string::npos)
      rc = posix_spawnp(&pid, program.c_str(), &setup.actions, &setup.attr, argv.data(), envp);
    else
      rc = posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attr, argv.data(), envp);
  }

  // The child's ends are closed in the parent whether or not the start worked.
  closeFd(in.readFd);
  closeFd(out.writeFd);
  closeFd(err.writeFd);
  if (rc != 0) {
    closeAll(in);
    closeAll(out);
    closeAll(err);
    return rc;
  }

  pid_ = pid;
  running_ = true;
  exitCode_ = -1;
  termSignal_ = 0;
  suspendCount_ = 0;
  if (request.nice != 0) setpriority(PRIO_PROCESS, static_cast<id_t>(pid), request.nice);
  if (request.startStopped) {
    int status = 0;
    pid_t r;
    do {
      r = waitpid(pid, &status, WUNTRACED);
    } while (r < 0 && errno == EINTR);
    if (r == pid && WIFSTOPPED(status))
      suspendCount_ = 1;
    else if (r == pid)
      reaped(status);
  }
  pipes.in = in.writeFd;
  pipes.out = out.readFd;
  pipes.err = err.readFd;
  return 0;
}

void ChildProcess::reaped(int status) {
  running_ = false;
  suspendCount_ = 0;
  if (WIFEXITED(status))
    exitCode_ = WEXITSTATUS(status);
  else if (WIFSIGNALED(status)) {
    termSignal_ = WTERMSIG(status);
    exitCode_ = 128 + termSignal_;
  } else
    exitCode_ = -1;
}

bool ChildProcess::running() {
  if (!running_) return false;
  int status = 0;
  pid_t r;
  do {
    r = waitpid(pid_, &status, WNOHANG);
  } while (r < 0 && errno == EINTR);
  if (r == pid_) {
    reaped(status);
  } else if (r < 0) {
    // Reaped elsewhere (ECHILD): the child is gone and its status unknown.
    running_ = false;
    exitCode_ = -1;
  }
  return running_;
}

bool ChildProcess::wait() {
  if (!running_) return false;
  int status = 0;
  pid_t r;
  do {
    r = waitpid(pid_, &status, 0);
  } while (r < 0 && errno == EINTR);
  if (r != pid_) {
    running_ = false;
    return false;
  }
  reaped(status);
  return true;
}

bool ChildProcess::terminate(int graceMs) {
  if (!running()) return false;
  kill(-pid_, SIGTERM);
  kill(-pid_, SIGCONT);
  // Wait for the leader to end without reaping it: while it is a zombie its
  // group id cannot be taken by another process, so the SIGKILL below reaches
  // only what is left of this group.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
  for (;;) {
    siginfo_t info{};
    const int r = waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT);
    if (r == 0 && info.si_pid == pid_) break;
    if (r < 0 && errno != EINTR) break;
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  kill(-pid_, SIGKILL);
  wait();
  return true;
}

int ChildProcess::suspend() {
  if (!running()) return -1;
  if (kill(-pid_, SIGSTOP) != 0) return -1;
  return suspendCount_++;
}

int ChildProcess::resume() {
  if (!running()) return -1;
  const int before = suspendCount_;
  if (suspendCount_ > 0 && --suspendCount_ == 0 && kill(-pid_, SIGCONT) != 0) return -1;
  return before;
}

}  // namespace posixplat
