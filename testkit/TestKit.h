// Small helpers shared by the test programs: running a program with captured
// output, temporary folders and whole-file reads and writes.
#pragma once

#include <filesystem>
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
};

// Runs argv[0] (looked up in PATH when it has no slash) with the given
// arguments and collects both output streams without risk of deadlock.
RunResult run(const std::vector<std::string>& argv, const RunOptions& options = {});

// The output of the sqlite3 program for the SQL on the database file, without
// its trailing line feeds; a failing run throws std::runtime_error with its
// error output.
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

 private:
  std::filesystem::path path_;
};

void writeFile(const std::filesystem::path& file, std::string_view data);
std::string readFile(const std::filesystem::path& file);

}  // namespace testkit
