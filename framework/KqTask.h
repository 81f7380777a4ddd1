// TKqPidWatch: watches one running process on a timer of the GUI thread. It
// measures the processor load and resident memory of the process (with its
// descendants), notices its end, enforces a total and an idle time-out and
// reports every sample to one callback. In a final state it stops its timer
// and frees itself later, so its owner never frees it while it reports.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>

#include "KqDates.h"

enum TPidWatchState {
  pwsUnknown,
  pwsRunning,
  pwsWarning,
  pwsError,
  pwsTimeoutTotal,
  pwsTimeoutIdle,
  pwsSucceed
};
extern const std::array<const char*, 7> asPidWatchState;  // "Unknown" ... "Succeed"
bool fPidWatchFinalF(TPidWatchState e);

struct TPidWatchData {
  QString sContext;             // label for the info text
  quint32 iPid = 0;             // the process
  quint32 iIntervalMs = 0;      // sampling interval; 0: 500 ms
  TDateTime xTimeoutTotal = 0;  // longest run from the start; 0: no limit
  TDateTime xTimeoutIdle = 0;   // longest idle stretch; 0: no idle watch
  quint8 bIdleLevel = 0;        // load at or below which a sample is idle; 0: no idle watch

  static TPidWatchData Create(const QString& sContext, quint32 iPid, quint32 iIntervalMs,
                              TDateTime xTimeoutTotal, TDateTime xTimeoutIdle, quint8 bIdleLevel);
  // sContext, or the process id when it is empty.
  QString sContextF() const;
};

class TKqPidWatch : public QObject {
  Q_OBJECT

 public:
  using TPidWatchStateProc = std::function<void(TKqPidWatch*)>;

  // Creates a watchdog, starts it and returns it. The callback may already
  // have been called, even with a final state, when this returns.
  static TKqPidWatch* xWatchF(const TPidWatchData& xData, TPidWatchStateProc xState);
  ~TKqPidWatch() override;

  // The state's name in a final state, else load, duration, memory and state.
  QString sInfoF() const;
  // Once only: stops the timer and hands the watchdog to the deferred free.
  void WatchKillP();
  // The watched process showed signs of life other than processor time (its
  // output arrived): the current sample does not count as idle.
  void ActivityP() { fActivity = true; }

  std::unique_ptr<QTimer> xTm;
  TDateTime xDtStart = 0;
  TDateTime xDtIdleStart = 0;
  bool fIsIdle = false;
  TPidWatchStateProc xState;
  qint64 iTickRef = 0;                          // ms tick of the previous sample; 0 before the first
  qint64 iUserTimeRef = 0, iKernelTimeRef = 0;  // 100-ns units at the previous sample
  bool fInFree = false;
  int64_t iMemBytes = 0;  // resident bytes of the last sample
  int iCpuLoadPc = 0;     // processor load of the last sample in per cent of one processor, 0..100
  double dCpuLoadPc = 0;  // the same, unrounded, for the info text
  QString sErrorLast;
  TPidWatchState ePidWatchState = pwsUnknown;
  TPidWatchData xData;
  TDateTime xDtIdleTime = 0;
  bool fActivity = false;

 private:
  TKqPidWatch(const TPidWatchData& xData, TPidWatchStateProc xState);
  void StartP();
  void ReportP();
  void StateChangeP(TPidWatchState eState, const QString& sText = {});
  bool fSampleF(qint64& iUser, qint64& iKernel);
  void TickP();
};
