// What /proc tells about a running process: whether it still lives, the
// processor time it and its descendants used, and their resident memory.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace posixplat {

// True while there is a process with this id, an ended one not yet reaped
// (a zombie) included.
bool processExists(pid_t pid);
// True while the process exists and has not ended (a zombie has ended).
bool processAlive(pid_t pid);

// Who a running process is: the boot's id, the process id and its start
// time, so that a process that gets the same id later (or after a restart)
// is another one. Empty when there is no such process or it has ended.
std::string processIdentity(pid_t pid);

// Processor time in 100-ns units.
struct CpuTimes {
  int64_t user = 0;
  int64_t kernel = 0;
};

// The times of the process, of its living descendants and of the children
// they have already reaped, so that the load of a tool started through a
// shell counts for the shell. Returns 0 or the errno value.
int readCpuTimes(pid_t pid, CpuTimes& times);

// Resident memory in bytes of the process and its living descendants.
// Returns 0 or the errno value.
int readResidentBytes(pid_t pid, int64_t& bytes);

}  // namespace posixplat
