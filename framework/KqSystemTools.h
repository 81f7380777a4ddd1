// The current user, the memory status and the processor count.
#pragma once

#include <QString>
#include <cstdint>

// The memory status in the layout the program has always read; sizes in bytes.
struct TMemoryStatus {
  uint32_t dwLength = sizeof(TMemoryStatus);
  uint32_t dwMemoryLoad = 0;  // per cent of physical memory in use
  uint64_t dwTotalPhys = 0, dwAvailPhys = 0;
  uint64_t dwTotalPageFile = 0, dwAvailPageFile = 0;
  uint64_t dwTotalVirtual = 0, dwAvailVirtual = 0;
};

class TKqSystemTools {
 public:
  static QString sCurrentUserF();
  // From /proc/meminfo: physical memory, swap (as the page file), and the
  // address space limit as virtual memory.
  static TMemoryStatus xMemoryStatusF();
  // Per cent of physical memory in use (total minus available), 0..100.
  static uint8_t bMemoryInUsePcF();
};

// The number of processors online, as the system reports it (at least 1).
int iCpuCoreCountF();
