/*
 * Samples one process per timer tick and turns the difference between two samples into a load
 * figure. StartP creates the timer and takes the first sample, which serves as reference only;
 * later ticks compute load and idle time against the stored references, report, and then move the
 * references on. State changes pass through StateChangeP, which calls the callback first and, in a
 * final state, then stops the watch. Failed reads leave by exception and are caught in TickP.
 */
#include "KqTask.h"

#include <cerrno>
#include <chrono>
#include <cmath>

#include "KqAsync.h"
#include "KqConsole.h"
#include "KqFormat.h"
#include "KqNumbers.h"
#include "KqWindows.h"
#include "ProcStat.h"

const std::array<const char*, 7> asPidWatchState = {"Unknown", "Running",     "Warning", "Error",
                                                    "Timeout", "IdleTimeout", "Succeed"};

namespace {

qint64 iTickMsF() {
  using namespace std::chrono;
  // The added 1 keeps the tick from being 0, which iTickRef uses for "no sample yet".
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() + 1;
}

// The framework's API error for a failed platform call.
void ApiErrorP(const QString& sContext, int iErr) {
  // fWinApiOkOrLogF takes the error from errno and throws, so nothing after a call of ApiErrorP
  // runs.
  errno = iErr;
  TKqWindows::fWinApiOkOrLogF(sContext, false);
}

}  // namespace

bool fPidWatchFinalF(TPidWatchState e) {
  return e == pwsError || e == pwsTimeoutTotal || e == pwsTimeoutIdle || e == pwsSucceed;
}

TPidWatchData TPidWatchData::Create(const QString& sContext, quint32 iPid, quint32 iIntervalMs,
                                    TDateTime xTimeoutTotal, TDateTime xTimeoutIdle, quint8 bIdleLevel) {
  return TPidWatchData{sContext, iPid, iIntervalMs, xTimeoutTotal, xTimeoutIdle, bIdleLevel};
}

QString TPidWatchData::sContextF() const {
  return sContext.isEmpty() ? QString::number(iPid) : sContext;
}

TKqPidWatch::TKqPidWatch(const TPidWatchData& xData, TPidWatchStateProc xState)
    : xState(std::move(xState)), xData(xData) {}

TKqPidWatch::~TKqPidWatch() = default;

TKqPidWatch* TKqPidWatch::xWatchF(const TPidWatchData& xData, TPidWatchStateProc xState) {
  auto* x = new TKqPidWatch(xData, std::move(xState));
  x->StartP();
  return x;
}

void TKqPidWatch::StartP() {
  xDtStart = xDtIdleStart = Now();
  fIsIdle = false;
  if (!posixplat::processExists(static_cast<pid_t>(xData.iPid))) {
    StateChangeP(pwsError, QStringLiteral("Invalid PID[%1]").arg(xData.iPid));
    return;
  }
  xTm = std::make_unique<QTimer>();
  xTm->setInterval(std::max<int>(xData.iIntervalMs == 0 ? 500 : static_cast<int>(xData.iIntervalMs), 3));
  connect(xTm.get(), &QTimer::timeout, this, &TKqPidWatch::TickP);
  xTm->start();
  TickP();
}

void TKqPidWatch::ReportP() {
  // An exception from the callback ends here, so TickP still moves its references on.
  try {
    if (xState) xState(this);
  } catch (...) {
    LogExceptionP(QStringLiteral("PidWatch"), ltError);
  }
}

void TKqPidWatch::StateChangeP(TPidWatchState eState, const QString& sText) {
  sErrorLast = sText;
  ePidWatchState = eState;
  ReportP();
  if (fPidWatchFinalF(eState)) WatchKillP();
}

void TKqPidWatch::WatchKillP() {
  if (fInFree) return;
  fInFree = true;
  if (xTm) xTm->stop();
  // TickP or the callback may still be running in this object, so it is queued for freeing, not
  // deleted here.
  TFreeAsync::AddP(this);
}

bool TKqPidWatch::fSampleF(qint64& iUser, qint64& iKernel) {
  const auto pid = static_cast<pid_t>(xData.iPid);
  if (!posixplat::processAlive(pid)) {
    StateChangeP(pwsSucceed);
    return false;
  }
  posixplat::CpuTimes t;
  if (const int iErr = posixplat::readCpuTimes(pid, t)) ApiErrorP(QStringLiteral("Gpt"), iErr);
  iUser = t.user;
  iKernel = t.kernel;
  // A process that has used no measurable processor time yet (a sleeping
  // one) gives a usable sample: its load is 0.
  if (const int iErr = posixplat::readResidentBytes(pid, iMemBytes)) {
    // Cleared first because ApiErrorP throws; otherwise sInfoF could show a size that no longer
    // holds.
    iMemBytes = 0;
    ApiErrorP(QStringLiteral("Mem"), iErr);
  }
  return true;
}

void TKqPidWatch::TickP() {
  if (fInFree) return;
  try {
    if (xData.xTimeoutTotal != 0 && Now() > xDtStart + xData.xTimeoutTotal) {
      StateChangeP(pwsTimeoutTotal);
      return;
    }
    qint64 iUser = 0, iKernel = 0;
    if (!fSampleF(iUser, iKernel)) return;
    const qint64 iTick = iTickMsF();
    if (iTickRef == 0) {
      iTickRef = iTick;
      iUserTimeRef = iUser;
      iKernelTimeRef = iKernel;
      fActivity = false;
      StateChangeP(pwsRunning);
      return;
    }
    // Two samples within one millisecond (a late timer catching up) give no
    // load figure; the next tick measures again.
    if (iTick == iTickRef) return;
    // 100-ns units of processor time per elapsed millisecond: 10000 is
    // one processor fully busy.
    const double dDelta = static_cast<double>((iKernel + iUser) - (iKernelTimeRef + iUserTimeRef));
    // Example: 2,500,000 units in 500 ms are 5000 per millisecond; divided by 100 that is 50 per
    // cent. Two busy processors would give 200 and are cut to 100; a sum below the reference gives
    // 0.
    dCpuLoadPc = std::clamp(dDelta / static_cast<double>(iTick - iTickRef) / 100.0, 0.0, 100.0);
    iCpuLoadPc = static_cast<int>(std::lround(dCpuLoadPc));
    if (xData.bIdleLevel != 0 && xData.xTimeoutIdle != 0) {
      const TDateTime xNow = Now();
      // The rounded load is compared: with level 1, a load of 1.4 still counts as idle. The first
      // idle sample only sets the start, so a time-out needs at least two in a row.
      if (iCpuLoadPc > xData.bIdleLevel || fActivity) {
        fIsIdle = false;
        xDtIdleTime = 0;
      } else if (fIsIdle) {
        xDtIdleTime = xNow - xDtIdleStart;
      } else {
        fIsIdle = true;
        xDtIdleStart = xNow;
        xDtIdleTime = 0;
      }
    }
    fActivity = false;
    if (xDtIdleTime > xData.xTimeoutIdle)
      StateChangeP(pwsTimeoutIdle);
    else
      ReportP();
    // Reached only after a complete sample; after a failed read the old references stay, and the
    // next load averages over the longer span.
    iTickRef = iTick;
    iUserTimeRef = iUser;
    iKernelTimeRef = iKernel;
  } catch (...) {
    // A failed read ends this tick without a change of state; the next tick
    // tries again.
    ApplicationHandleExceptionP(this);
  }
}

QString TKqPidWatch::sInfoF() const {
  const char* sState = asPidWatchState[ePidWatchState];
  if (fPidWatchFinalF(ePidWatchState)) return QString::fromLatin1(sState);
  return sFormatSafeF(
      QStringLiteral("%s: CPU:%.1f%% [Duration: %s, RAM:%s]...%s"),
      {xData.sContext, dCpuLoadPc, sDurationF(Now() - xDtStart), sByteSizeF(iMemBytes, false), sState});
}
