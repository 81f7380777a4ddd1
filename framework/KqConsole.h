// The base of the framework: the instance record, the one log routine with
// its pending buffer and thread hand-off, the exception logger and the
// assertion routines. String, number and date routines: KqStrings.h,
// KqNumbers.h, KqDates.h; exception classes: KqExceptions.h.
#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <atomic>
#include <functional>

#include "KqExceptions.h"
#include "KqInstance.h"
#include "KqSet.h"

class TKqInstance {
 public:
  virtual ~TKqInstance() = default;
  QString sCompany = QStringLiteral("Halvorent");
  QString sProject = QStringLiteral("test");  // also the base of the INI file name
  QString sTitle = QStringLiteral("test");
  QString sWww;
  // The company, title and web address for the about dialog.
  virtual QString sDlgAboutTextF() const;
};

// The one identity record, created on first use.
TKqInstance& xKqInstanceF();
// The running program's version ("1.2.3", or "NO VERSION").
QString sVersionF();

enum TLogType : quint8 { ltDebug, ltSql, ltInfo, ltAction, ltWarning, ltError };
constexpr std::array<QChar, 6> acLogTypeChar = {u'.', u'S', u' ', u'A', u'W', u'E'};
// German source texts, translated on use.
extern const std::array<const char*, 6> asLogTypeCaption;
// Info normally, debug when the caller is asked to be quiet: [fQuiet].
constexpr std::array<TLogType, 2> aeLogTypeQuiet = {ltInfo, ltDebug};
// The type of a log letter; ltInfo for a letter that is not in the table.
TLogType eLogTypeOfCharF(QChar c);

enum TLogOption : quint8 { loOnce, loStart, loEnd, loStack };
using TLogOptionSet = TSet<TLogOption>;

// One entry held back while no sink exists.
struct TKqLogData {
  QString sLog;
  TLogType eLt = ltInfo;
  double xDt = 0;  // TDateTime of the LogP call
  TLogOptionSet seLos;
  QObject* xParam = nullptr;  // passed through, not owned
};

// A log sink: the log view or the log file.
class IKqLog {
 public:
  virtual ~IKqLog() = default;
  virtual void DoLogP(const QString& sIn, TLogType eLt, TLogOptionSet seLos, QObject* xParam) = 0;
  virtual void LogShowP() = 0;
};

// Set from the switch "debug5" at start; while false, ltDebug entries are dropped.
extern std::atomic<bool> fDebugMode;

// Whether the caller runs on the GUI thread (the program's main thread).
bool fGuiThreadF();

// The only way to log. Never raises on the GUI thread. On another thread the
// entry is handed to the GUI thread, and the caller waits until it is delivered.
void LogP(const QString& sIn, TLogType eLt, TLogOptionSet seLos = {}, QObject* xParam = nullptr);
// Hands one entry to the sink and echoes warnings and errors to the status line.
void LogDispatchP(const QString& sIn, TLogType eLt, TLogOptionSet seLos = {}, QObject* xParam = nullptr);
// Inside a catch block: logs the exception being handled with the context in
// front and stores that text as its message. Ignores EAbort; never raises.
void LogExceptionP(const QString& sContext, TLogType eLt, TLogOptionSet seLos = {});
// Logs "Exec[" + the action's short name + "]" unless its Tag is negative.
void LogActionP(const QObject* xAction);
// LogExceptionP with the component's short name and ":" + sPre2 as context.
void LogECP(const QObject* xComp, const QString& sPre2);

// The entries held since the start (oldest first); for the log sinks' tests
// and for diagnostics.
QList<TKqLogData> xLogPendingF();

// Raises EOwnUnexpected with the text (with "Unerwarteter Programmzustand: "
// in front when fPrefix is set) unless the condition holds.
void AssertP(bool fCondition, const QString& sText, bool fPrefix);
void AssertAssignedP(const void* xRef, const QString& sContext);
// True when assigned; else logs "Unassigned[: context]" and returns false.
bool fAssignedLogF(const void* xRef, const QString& sContext, TLogType eLt);

// Where a subscriber's or timer's exception goes, with the sender: the main
// window installs its policy here; without one the exception is logged.
// Called inside a catch block.
extern std::function<void(QObject* xSender)> xOnApplicationException;
void ApplicationHandleExceptionP(QObject* xSender);
