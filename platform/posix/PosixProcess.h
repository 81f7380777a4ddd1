// One child process on POSIX: started with posix_spawn as the leader of its
// own process group, optionally with pipes for its standard streams. The
// group is what is suspended, resumed and killed, so that the children of a
// shell follow it. An ended child is always reaped; a child still running
// when the object goes is ended and reaped too, so no zombie is left.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace posixplat {

struct SpawnRequest {
  std::string program;            // file to run; without a slash it is searched in PATH
  std::vector<std::string> argv;  // the child's argument vector, argv[0] included
  std::string workDir;            // empty: the parent's current folder
  std::vector<std::string> env;   // "NAME=value" entries; empty: the parent's environment
  bool pipes = false;             // pipes for standard input, output and error
  bool stderrToStdout = false;    // with pipes: standard error goes into the output pipe
  // With pipes: where the child's standard output and error go, the output
  // pipe, the error pipe or a descriptor of the caller's (a file the child
  // writes itself). Two streams sent to one place share one descriptor, so
  // what the child writes there keeps its order.
  static constexpr int toOutPipe = -1, toErrPipe = -2;
  int outTo = toOutPipe, errTo = toErrPipe;
  bool inheritFds = true;         // false: the child gets only its standard streams
  bool startStopped = false;      // the program is not run before the first resume
  int nice = 0;                   // scheduling niceness; a refused raise is ignored
};

// The parent's ends of the pipes; the caller owns and closes them.
struct ChildPipes {
  int in = -1;   // the parent writes the child's standard input
  int out = -1;  // the parent reads the child's standard output
  int err = -1;  // the parent reads the child's standard error; -1 when no stream goes there
};

class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts the child. A child of an earlier start that still runs is ended
  // first. Returns 0 or the errno value of the failure; on failure nothing is
  // left open and pipes stays empty.
  int start(const SpawnRequest& request, ChildPipes& pipes);

  pid_t pid() const { return pid_; }
  // True while the child has not ended; an ended child is reaped here.
  bool running();
  // Waits for the end without limit; false when there is no child to wait for.
  bool wait();
  // The exit status of the ended child, 128 + the signal number when a signal
  // ended it; -1 before the end.
  int exitCode() const { return exitCode_; }
  // The signal that ended the child; 0 when it exited by itself or still runs.
  int termSignal() const { return termSignal_; }

  // Ends the running child and its group: SIGTERM (with SIGCONT so that a
  // stopped group sees it), up to graceMs for the child to end, then SIGKILL
  // for whatever of the group remains; the child is reaped. False when the
  // child was not running.
  bool terminate(int graceMs = 200);

  // Stop and continue the group. Like a thread's suspend count: every suspend
  // counts up, a resume counts down and continues the group at zero. The
  // result is the count before the call, -1 when there is no running child.
  int suspend();
  int resume();

 private:
  void reaped(int status);

  pid_t pid_ = -1;
  bool running_ = false;
  int exitCode_ = -1;
  int termSignal_ = 0;
  int suspendCount_ = 0;
};

}  // namespace posixplat
