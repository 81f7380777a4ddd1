#include "ProcStat.h"

#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace posixplat {

namespace {

std::string procPath(pid_t pid, const char* leaf) {
  return "/proc/" + std::to_string(pid) + "/" + leaf;
}

// Reads a whole small /proc file; false with errno set when it cannot.
bool slurp(const std::string& path, std::string& text) {
  FILE* f = std::fopen(path.c_str(), "re");
  if (!f) return false;
  char buf[4096];
  text.clear();
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  if (!ok) errno = EIO;
  return ok;
}

// The fields of /proc/<pid>/stat after the command name, which may itself
// hold blanks and parentheses; fields[0] is the state letter (field 3).
bool statFields(pid_t pid, std::vector<std::string>& fields) {
  std::string text;
  if (!slurp(procPath(pid, "stat"), text)) return false;
  const size_t close = text.rfind(')');
  if (close == std::string::npos) {
    errno = EINVAL;
    return false;
  }
  std::istringstream in(text.substr(close + 1));
  fields.clear();
  for (std::string f; in >> f;) fields.push_back(f);
  if (fields.size() < 15) {
    errno = EINVAL;
    return false;
  }
  return true;
}

// The living descendants of pid, found through the children lists of each of
// its threads.
std::vector<pid_t> descendants(pid_t root) {
  std::vector<pid_t> found;
  std::vector<pid_t> todo{root};
  while (!todo.empty() && found.size() < 100000) {
    const pid_t pid = todo.back();
    todo.pop_back();
    DIR* dir = opendir(procPath(pid, "task").c_str());
    if (!dir) continue;
    while (dirent* e = readdir(dir)) {
      if (e->d_name[0] == '.') continue;
      std::string text;
      if (!slurp(procPath(pid, "task/") + e->d_name + "/children", text)) continue;
      std::istringstream in(text);
      for (long child; in >> child;) {
        found.push_back(static_cast<pid_t>(child));
        todo.push_back(static_cast<pid_t>(child));
      }
    }
    closedir(dir);
  }
  return found;
}

int64_t ticksTo100ns(const std::string& field) {
  static const long ticksPerSecond = sysconf(_SC_CLK_TCK);
  return std::strtoll(field.c_str(), nullptr, 10) * (10000000 / ticksPerSecond);
}

// Adds the times of one process (fields 14 to 17: utime, stime, cutime, cstime).
bool addTimes(pid_t pid, CpuTimes& times) {
  std::vector<std::string> f;
  if (!statFields(pid, f)) return false;
  times.user += ticksTo100ns(f[11]) + ticksTo100ns(f[13]);
  times.kernel += ticksTo100ns(f[12]) + ticksTo100ns(f[14]);
  return true;
}

// VmRSS of /proc/<pid>/status in bytes; a process without it (a kernel
// thread, a zombie) counts as 0.
bool addResident(pid_t pid, int64_t& bytes) {
  std::string text;
  if (!slurp(procPath(pid, "status"), text)) return false;
  const size_t at = text.find("\nVmRSS:");
  if (at != std::string::npos) bytes += std::strtoll(text.c_str() + at + 7, nullptr, 10) * 1024;
  return true;
}

}  // namespace

bool processExists(pid_t pid) {
  std::vector<std::string> f;
  return pid > 0 && statFields(pid, f);
}

bool processAlive(pid_t pid) {
  if (pid <= 0) return false;
  std::vector<std::string> f;
  return statFields(pid, f) && f[0] != "Z" && f[0] != "X" && f[0] != "x";
}

std::string processIdentity(pid_t pid) {
  std::vector<std::string> f;
  std::string boot;
  if (pid <= 0 || !statFields(pid, f) || f.size() < 20 || f[0] == "Z" || f[0] == "X" || f[0] == "x" ||
      !slurp("/proc/sys/kernel/random/boot_id", boot))
    return {};
  while (!boot.empty() && (boot.back() == '\n' || boot.back() == ' ')) boot.pop_back();
  return boot + ":" + std::to_string(pid) + ":" + f[19];  // field 22: the start time
}

int readCpuTimes(pid_t pid, CpuTimes& times) {
  times = CpuTimes{};
  if (pid <= 0) return ESRCH;
  if (!addTimes(pid, times)) return errno;
  // A descendant may end while we look: it then simply counts no more.
  for (pid_t child : descendants(pid)) addTimes(child, times);
  return 0;
}

int readResidentBytes(pid_t pid, int64_t& bytes) {
  bytes = 0;
  if (pid <= 0) return ESRCH;
  if (!addResident(pid, bytes)) return errno;
  for (pid_t child : descendants(pid)) addResident(child, bytes);
  return 0;
}

}  // namespace posixplat
