/*
 * Reads memory figures, the processor count and the user name from the system on each call;
 * nothing is kept between calls here. A source that can't be read yields a fallback instead of an
 * error: zeros for the physical memory sizes, 1 for the processors.
 */
#include "KqSystemTools.h"

#include <sys/resource.h>
#include <unistd.h>

#include <QFile>

#include "KqStrings.h"

QString TKqSystemTools::sCurrentUserF() {
  return sWinUserNameF().left(128);
}

TMemoryStatus TKqSystemTools::xMemoryStatusF() {
  TMemoryStatus x;
  QFile xF(QStringLiteral("/proc/meminfo"));
  if (!xF.open(QIODevice::ReadOnly | QIODevice::Text)) return x;
  uint64_t iTotal = 0, iAvail = 0, iSwapTotal = 0, iSwapFree = 0;
  for (const QByteArray& xLine : xF.readAll().split('\n')) {
    const QList<QByteArray> xParts = xLine.simplified().split(' ');
    if (xParts.size() < 2) continue;
    const uint64_t iKb = xParts.at(1).toULongLong() * 1024;
    if (xParts.at(0) == "MemTotal:")
      iTotal = iKb;
    else if (xParts.at(0) == "MemAvailable:")
      iAvail = iKb;
    else if (xParts.at(0) == "SwapTotal:")
      iSwapTotal = iKb;
    else if (xParts.at(0) == "SwapFree:")
      iSwapFree = iKb;
  }
  x.dwTotalPhys = iTotal;
  x.dwAvailPhys = std::min(iAvail, iTotal);
  x.dwTotalPageFile = iTotal + iSwapTotal;
  x.dwAvailPageFile = x.dwAvailPhys + iSwapFree;
  // Whole per cent, rounded down: 8000 total with 3000 available gives 62. The cap on dwAvailPhys
  // above keeps the unsigned subtraction from wrapping.
  if (iTotal > 0) x.dwMemoryLoad = static_cast<uint32_t>((iTotal - x.dwAvailPhys) * 100 / iTotal);
  rlimit xLim{};
  // Without a limit on the address space, 2^47 bytes (128 TiB) stand in for it.
  x.dwTotalVirtual = getrlimit(RLIMIT_AS, &xLim) == 0 && xLim.rlim_cur != RLIM_INFINITY
                         ? static_cast<uint64_t>(xLim.rlim_cur)
                         : (uint64_t{1} << 47);
  x.dwAvailVirtual = x.dwTotalVirtual;
  return x;
}

uint8_t TKqSystemTools::bMemoryInUsePcF() {
  return static_cast<uint8_t>(std::min<uint32_t>(100, xMemoryStatusF().dwMemoryLoad));
}

int iCpuCoreCountF() {
  const long n = sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? static_cast<int>(n) : 1;
}
