#include <gtest/gtest.h>

#include <QPointer>

#include "KqTask.h"
#include "ProcessTestSupport.h"
#include "dprocess.h"

namespace {

// A running test child with the given steps.
struct TChild {
  TProcess xPo;
  explicit TChild(const QStringList& xSteps) {
    xTestAppF();
    xPo.SetExecutable(sTestChildF());
    xPo.SetParameters(xSteps);
    xPo.Execute();
  }
  quint32 iPid() const { return xPo.ProcessID(); }
};

// Watches until a final state and records what was reported.
struct TWatchRun {
  QList<TPidWatchState> xStates;
  int iMaxLoad = 0;
  QString sInfoLast;
  std::function<void(TKqPidWatch*)> xExtra;
  TKqPidWatch* xW = nullptr;

  void RunP(const TPidWatchData& xData, int iMaxMs = 10000) {
    xW = TKqPidWatch::xWatchF(xData, [this](TKqPidWatch* x) {
      xStates << x->ePidWatchState;
      iMaxLoad = std::max(iMaxLoad, x->iCpuLoadPc);
      sInfoLast = x->sInfoF();
      if (xExtra) xExtra(x);
    });
    fSpinUntilF([&] { return !xStates.isEmpty() && fPidWatchFinalF(xStates.back()); }, iMaxMs);
  }
  TPidWatchState eLast() const { return xStates.isEmpty() ? pwsUnknown : xStates.back(); }
};

}  // namespace

TEST(PidWatch, UnknownProcessIsAnErrorAtOnceWithoutTimer) {
  xTestAppF();
  TWatchRun r;
  const quint32 iNoPid = 999999999;
  TKqPidWatch* x = TKqPidWatch::xWatchF(TPidWatchData::Create("", iNoPid, 0, 0, 0, 0), [&](TKqPidWatch* w) {
    r.xStates << w->ePidWatchState;
    r.sInfoLast = w->sErrorLast;
  });
  EXPECT_EQ(r.xStates, QList<TPidWatchState>{pwsError});
  EXPECT_EQ(r.sInfoLast, "Invalid PID[999999999]");
  EXPECT_EQ(x->xTm, nullptr);
  EXPECT_TRUE(x->fInFree);
  EXPECT_EQ(x->sInfoF(), "Error");
  EXPECT_EQ(x->xData.sContextF(), "999999999");
  QPointer<TKqPidWatch> xGuard(x);
  EXPECT_TRUE(fSpinUntilF([&] { return xGuard.isNull(); }, 3000));  // it frees itself
}

TEST(PidWatch, EndTimeoutsAndIdleWatch) {
  const TDateTime xSec = dSecondsToDtF(1);
  struct Case {
    const char* sName;
    QStringList xSteps;
    TDateTime xTotal, xIdle;
    quint8 bIdleLevel;
    bool fActivity;  // output activity reported on every sample
    TPidWatchState eEnd;
  } cases[] = {
      {"ends", {"sleep", "300"}, 0, 0, 0, false, pwsSucceed},
      {"total", {"sleep", "30000"}, 0.4 * xSec, 0, 0, false, pwsTimeoutTotal},
      // A sleeping child uses no processor time at all and counts as idle.
      {"idle", {"sleep", "30000"}, 5 * xSec, 0.4 * xSec, 5, false, pwsTimeoutIdle},
      // Idle means a load at or below the level in every sample for the whole
      // idle time. At the console's level of 5 %, a spinning child is never
      // idle for two seconds on end, even on two cores shared with many: the
      // scheduler lets each runnable process run many times in that span.
      {"busy", {"spin", "30000"}, 3.0 * xSec, 2.0 * xSec, 5, false, pwsTimeoutTotal},
      {"talking", {"sleep", "30000"}, 1.0 * xSec, 0.3 * xSec, 5, true, pwsTimeoutTotal},
      {"no idle level", {"sleep", "30000"}, 1.0 * xSec, 0.3 * xSec, 0, false, pwsTimeoutTotal},
      {"no idle time-out", {"sleep", "30000"}, 1.0 * xSec, 0, 5, false, pwsTimeoutTotal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sName);
    TChild xChild(c.xSteps);
    TWatchRun r;
    if (c.fActivity) r.xExtra = [](TKqPidWatch* x) { x->ActivityP(); };
    QElapsedTimer xT;
    xT.start();
    r.RunP(TPidWatchData::Create("ctx", xChild.iPid(), 50, c.xTotal, c.xIdle, c.bIdleLevel));
    EXPECT_EQ(r.eLast(), c.eEnd);
    EXPECT_EQ(r.xStates.value(0), pwsRunning);
    EXPECT_EQ(r.xStates.count(c.eEnd), 1);
    const double dMinMs = (c.eEnd == pwsTimeoutTotal  ? c.xTotal
                           : c.eEnd == pwsTimeoutIdle ? c.xIdle
                                                      : 0) /
                          xSec * 1000;
    EXPECT_GE(xT.elapsed(), dMinMs - 1);
    if (QStringLiteral("busy") == c.sName) {
      EXPECT_GT(r.iMaxLoad, c.bIdleLevel);
    }
    EXPECT_EQ(r.sInfoLast, QString::fromLatin1(asPidWatchState[c.eEnd]));
  }
}

TEST(PidWatch, InfoTextIntervalAndFailingCallback) {
  TChild xChild({"spin", "30000"});
  TWatchRun r;
  int iCalls = 0;
  r.xExtra = [&](TKqPidWatch* x) {
    ++iCalls;
    if (iCalls == 3) r.sInfoLast = x->sInfoF();
    if (iCalls == 3) x->WatchKillP();
    if (iCalls == 2) throw Exception(QStringLiteral("boom"));  // logged, the watch goes on
  };
  TRecordingSink xSink;
  TKqPidWatch* x = TKqPidWatch::xWatchF(TPidWatchData::Create("run", xChild.iPid(), 1, 0, 0, 0),
                                        [&](TKqPidWatch* w) { r.xExtra(w); });
  EXPECT_EQ(x->xTm->interval(), 3);
  fSpinUntilF([&] { return iCalls >= 3; });
  EXPECT_EQ(iCalls, 3);
  EXPECT_TRUE(r.sInfoLast.startsWith("run: CPU:")) << r.sInfoLast.toStdString();
  EXPECT_TRUE(r.sInfoLast.contains("% [Duration: ")) << r.sInfoLast.toStdString();
  EXPECT_TRUE(r.sInfoLast.endsWith("]...Running")) << r.sInfoLast.toStdString();
  EXPECT_TRUE(xSink.xTexts().contains("PidWatch: boom")) << xSink.xTexts().join('|').toStdString();

  TKqPidWatch* y = TKqPidWatch::xWatchF(TPidWatchData::Create("", xChild.iPid(), 0, 0, 0, 0), {});
  EXPECT_EQ(y->xTm->interval(), 500);
  y->WatchKillP();
  xChild.xPo.Terminate(1);
}
