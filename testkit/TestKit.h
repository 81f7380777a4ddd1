// Small helpers shared by the test programs: running a program with captured
// output, work in a child under resource limits, temporary folders and
// whole-file reads and writes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace testkit {

struct RunResult {
  int exitCode = -1;   // exit status, or 128 + signal number when killed
  std::string out;     // everything written to standard output
  std::string err;     // everything written to standard error
};

struct RunOptions {
  std::string stdinData;            // fed to standard input, then closed
  bool closeStdin = true;           // false: standard input is /dev/null
  std::filesystem::path workDir;    // empty: inherit
  std::vector<std::string> extraEnv;  // "NAME=value" added to the environment
  // Above 0: files the program writes may grow to this many bytes (rounded
  // down to 512), and a write beyond fails with EFBIG instead of a signal.
  int64_t fileSizeLimit = 0;
};

// Runs argv[0] (looked up in PATH when it has no slash) with the given
// arguments and collects both output streams without risk of deadlock.
RunResult run(const std::vector<std::string>& argv, const RunOptions& options = {});

// The RunOptions::extraEnv entries that preload library (LD_PRELOAD) into the
// program run() starts; the sanitizers are told to accept a library loaded
// before them.
std::vector<std::string> preloadEnv(const std::string& library);

// Limits of a child made by runInChild (0: none).
struct ChildLimits {
  int64_t fileSize = 0;  // bytes a file may grow to; a write beyond fails with EFBIG
  int64_t addressSpace = 0;  // bytes of address space the child may map beyond what it has
  bool quiet = false;  // standard error goes to /dev/null
};

// Runs work in a forked copy of this process under the limits and returns
// its result as exit code (128 + signal number when it was killed, for
// example after an allocation the limit refused; kChildThrew when the work
// threw, after the exception was named on standard error).
inline constexpr int kChildThrew = 125;
int runInChild(const std::function<int()>& work, const ChildLimits& limits);

// The output of the sqlite3 program for the SQL on the database file, without
// its trailing line feeds; a lock another connection holds is waited for (up
// to a minute); a failing run throws std::runtime_error with its error output.
std::string sqlite3(const std::string& file, const std::string& sql);

// A fresh folder below the system's temporary folder, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }
  // The names of the entries in the folder, sorted.
  std::vector<std::string> names() const;

 private:
  std::filesystem::path path_;
};

// A process of its own that takes the exclusive lock (flock) of the file,
// made when missing, and holds it until the object ends; pid() is -1 when it
// could not take it.
class LockHolder {
 public:
  explicit LockHolder(const std::string& file);
  ~LockHolder();
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;
  int pid() const { return pid_; }
  // Ends the process (killed without a word), and with it the lock.
  void end();

 private:
  int pid_ = -1;
};

void writeFile(const std::filesystem::path& file, std::string_view data);
std::string readFile(const std::filesystem::path& file);

}  // namespace testkit
