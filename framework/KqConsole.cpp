/*
 * Brings log lines from all threads to the sink xKqLogSink, and reports exceptions through the
 * same path. LogP holds lines in a mutex-guarded buffer while there is no sink; later it
 * dispatches directly on the GUI thread, and another thread blocks until the application's thread
 * has done it. The first GUI-thread line after a sink is set sends the held entries ahead of
 * itself, oldest first. The GUI thread is the one that first called xStateF, so that call must not
 * come from a worker.
 */
#include "KqConsole.h"

#include <QCoreApplication>
#include <QMutex>
#include <QSysInfo>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "KqComponent.h"
#include "KqDates.h"
#include "KqStrings.h"
#include "KqWindows.h"

std::atomic<bool> fDebugMode{false};
std::function<void(QObject* xSender)> xOnApplicationException;

// Indexed by TLogType in LogDispatchP, so the order must follow that enum.
const std::array<const char*, 6> asLogTypeCaption = {"", "DB", "   ", "[A]", "Warnung", "Fehler"};

namespace {

// The pending buffer, made at the program's start by the unit's start below
// (or by an earlier first log call), together with the start-up line.
struct TLogState {
  // Guards xPending and fFreed; xGuiThread is set once at construction and read without it.
  QMutex xMutex;
  QList<TKqLogData> xPending;
  bool fFreed = false;
  std::thread::id xGuiThread = std::this_thread::get_id();
};

TLogState& xStateF() {
  // Never deleted, so a log call from a later static destructor still finds a valid mutex. Nothing
  // called in this initialiser may log through LogP: that would enter xStateF again before x is
  // set, hence the direct append of the start-up line.
  static TLogState* x = [] {
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    auto* xNew = new TLogState;
    const QString sOs = QSysInfo::prettyProductName() + QStringLiteral(" (") + QSysInfo::kernelType() + u' ' +
                        QSysInfo::kernelVersion() + u')';
    xNew->xPending.append({sFormatSafeF(QStringLiteral("Startup V%s at %s on [%s]"),
                                        {sVersionF(), sDateTimeToStrSafeF(Now(), QString()), sOs}),
                           ltInfo,
                           Now(),
                           {},
                           nullptr});
    fDebugMode = fParamSwitchF(QStringLiteral("debug5"));
    return xNew;
  }();
  return *x;
}

// The unit's start and end: at the program's end the pending buffer goes;
// entries held then are lost.
struct TUnitEnd {
  TUnitEnd() { xStateF(); }
  ~TUnitEnd() {
    TLogState& x = xStateF();
    QMutexLocker xLock(&x.xMutex);
    // From here on PendingAddP drops entries instead of filling a buffer nobody will read.
    x.fFreed = true;
    x.xPending.clear();
  }
} xUnitEnd;

void PendingAddP(const QString& sIn, TLogType eLt, TLogOptionSet seLos, QObject* xParam) {
  TLogState& x = xStateF();
  QMutexLocker xLock(&x.xMutex);
  if (!x.fFreed) x.xPending.append({sIn, eLt, Now(), seLos, xParam});
}

// Takes the oldest held entry; false when none is left.
bool fPendingTakeF(TKqLogData& xOut) {
  TLogState& x = xStateF();
  QMutexLocker xLock(&x.xMutex);
  if (x.xPending.isEmpty()) return false;
  // The entry leaves the buffer under the lock, but the sink runs after its release: a DoLogP that
  // logs again would otherwise block on this non-recursive mutex.
  xOut = x.xPending.takeFirst();
  return true;
}

bool fInLogFailure = false;  // GUI thread only: a failing sink must not recurse

void LogOnGuiThreadP(const QString& sIn, TLogType eLt, TLogOptionSet seLos, QObject* xParam) {
  try {
    TKqLogData xHeld;
    // Held entries go straight to the sink, so held warnings do not appear on the main form. If
    // DoLogP throws, the entry taken is gone and the rest wait for the next call.
    while (xKqLogSink && fPendingTakeF(xHeld))
      xKqLogSink->DoLogP(xHeld.sLog, xHeld.eLt, xHeld.seLos, xHeld.xParam);
    LogDispatchP(sIn, eLt, seLos, xParam);
  } catch (...) {
    if (fDebugMode && !fInLogFailure) {
      // LogExceptionP comes back into this function through LogP; with the flag set, a second
      // failure ends there. Outside debug mode the first one is already dropped silently.
      fInLogFailure = true;
      LogExceptionP(QStringLiteral("Log"), ltError);
      fInLogFailure = false;
    }
  }
}

}  // namespace

bool fGuiThreadF() {
  return std::this_thread::get_id() == xStateF().xGuiThread;
}

QString TKqInstance::sDlgAboutTextF() const {
  QString s = QStringLiteral("© ") + sCompany + u'\n' + sTitle;
  if (!sWww.isEmpty()) s += u'\n' + sWww;
  return s;
}

TKqInstance& xKqInstanceF() {
  static TKqInstance x;
  return x;
}

QString sVersionF() {
  return TKqWindows::sVersionNumberAsStringF();
}

TLogType eLogTypeOfCharF(QChar c) {
  // The position in acLogTypeChar is the TLogType value; an unknown character counts as ltInfo.
  for (size_t i = 0; i < acLogTypeChar.size(); ++i)
    if (acLogTypeChar[i] == c) return static_cast<TLogType>(i);
  return ltInfo;
}

void LogP(const QString& sIn, TLogType eLt, TLogOptionSet seLos, QObject* xParam) {
  if (eLt == ltDebug && !fDebugMode) return;
  if (!xKqLogSink) {
    PendingAddP(sIn, eLt, seLos, xParam);
    return;
  }
  if (fGuiThreadF()) {
    LogOnGuiThreadP(sIn, eLt, seLos, xParam);
    return;
  }
  QCoreApplication* xApp = QCoreApplication::instance();
  const QString sT = QStringLiteral("[T]") + sIn;
  if (!xApp) {  // no event loop to hand over to: hold the entry
    PendingAddP(sT, eLt, seLos, xParam);
    return;
  }
  // The lambda refers to this call's locals, so the caller has to wait for it. The GUI thread must
  // therefore not wait for a thread that may be logging, or both stand still.
  QMetaObject::invokeMethod(
      xApp,
      [&] {
        try {
          LogDispatchP(sT, eLt, seLos, xParam);
        } catch (...) {
        }
      },
      Qt::BlockingQueuedConnection);
}

void LogDispatchP(const QString& sIn, TLogType eLt, TLogOptionSet seLos, QObject* xParam) {
  // Asked again because the sink may have gone between LogP's test and the run of the queued call.
  if (!xKqLogSink) return;
  xKqLogSink->DoLogP(sIn, eLt, seLos, xParam);
  if ((eLt == ltWarning || eLt == ltError) && xKqMainForm) {
    // The sink already has the line, so a failure to show it on the main form is not treated as a
    // failed log call.
    try {
      xKqMainForm->InfoP(sTranslateF(QString::fromUtf8(asLogTypeCaption[eLt])) + QStringLiteral(": ") + sIn,
                         eLt, 30, false);
    } catch (...) {
    }
  }
}

void LogExceptionP(const QString& sContext, TLogType eLt, TLogOptionSet seLos) {
  // Works only inside a catch block; elsewhere there is no current exception and nothing is
  // logged. Without a sink the exception is not held either.
  const std::exception_ptr xEx = std::current_exception();
  if (!xEx || !xKqLogSink) return;
  try {
    std::rethrow_exception(xEx);
  } catch (const EAbort&) {
  } catch (Exception& e) {
    // Changes the exception object itself: when it is rethrown and logged again further out, the
    // contexts add up, as in "Form: Load: text".
    e.SetMessage(sContext + QStringLiteral(": ") + e.Message());
    LogP(e.Message(), eLt, seLos);
    if (seLos.Contains(loStack) && !e.StackTrace().isEmpty())
      LogP(QStringLiteral("Stack: ") + e.StackTrace(), ltInfo);
  } catch (const std::exception& e) {
    LogP(sContext + QStringLiteral(": ") + QString::fromUtf8(e.what()), eLt, seLos);
  } catch (...) {
  }
}

void LogActionP(const QObject* xAction) {
  // A negative Tag keeps an action out of the log; an unset one reads as 0 and is logged. An
  // action named "btnOkay" gives "Exec[Okay]".
  if (xAction && iTagF(xAction) >= 0) LogP(QStringLiteral("Exec[") + sCompInfoF(xAction) + u']', ltAction);
}

void LogECP(const QObject* xComp, const QString& sPre2) {
  LogExceptionP(sCompInfoF(xComp) + u':' + sPre2, ltError);
}

QList<TKqLogData> xLogPendingF() {
  TLogState& x = xStateF();
  QMutexLocker xLock(&x.xMutex);
  // A copy made under the lock; the entries stay held and still reach the sink later.
  return x.xPending;
}

void AssertP(bool fCondition, const QString& sText, bool fPrefix) {
  if (fCondition) return;
  if (!fPrefix) throw EOwnUnexpected(sText);
  // EOwnGeneral translates its message: the parts are translated here, the
  // whole then passes unchanged
  throw EOwnUnexpected(QStringLiteral("%s: %s"),
                       {sTranslateF(QStringLiteral("Unerwarteter Programmzustand")), sTranslateF(sText)});
}

void AssertAssignedP(const void* xRef, const QString& sContext) {
  // Context "Load" gives "Object unassigned. (Load)", without the translated prefix.
  AssertP(xRef != nullptr,
          QStringLiteral("Object unassigned.") + (sContext.isEmpty() ? QString() : " (" + sContext + u')'),
          false);
}

bool fAssignedLogF(const void* xRef, const QString& sContext, TLogType eLt) {
  if (xRef) return true;
  LogP(QStringLiteral("Unassigned") + sAppendIfF(QStringLiteral(": "), sContext), eLt);
  return false;
}

void ApplicationHandleExceptionP(QObject* xSender) {
  // A handler that is set replaces the logging below entirely.
  if (xOnApplicationException) {
    xOnApplicationException(xSender);
    return;
  }
  LogExceptionP(xSender ? sCompInfoF(xSender) : QStringLiteral("App"), ltError);
}
