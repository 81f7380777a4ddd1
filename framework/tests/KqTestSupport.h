// Shared pieces of the framework tests: a recording log sink and status line,
// and the application object for tests that need an event loop.
#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <ostream>

#include "KqConsole.h"

// Readable QString values in test failures.
inline void PrintTo(const QString& s, std::ostream* os) {
  *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& x, std::ostream* os) {
  *os << '[' << x.join(QStringLiteral("|")).toStdString() << ']';
}

struct TLogEntry {
  QString sText;
  TLogType eLt;
  TLogOptionSet seLos;
};

// Installs itself as the log sink (and, when asked, as the main window's
// status line) for its lifetime. Unless fKeepHeld is set, entries held from
// earlier are delivered and forgotten first, so that a test sees its own.
class TRecordingSink : public IKqLog, public IKqMainForm {
 public:
  explicit TRecordingSink(bool fStatusLine = false, bool fKeepHeld = false) {
    fEverInstalled = true;
    xKqLogSink = this;
    if (!fKeepHeld) {
      LogP(QStringLiteral("test sink"), ltInfo);
      xEntries.clear();
    }
    if (fStatusLine) xKqMainForm = this;
  }
  ~TRecordingSink() override {
    xKqLogSink = nullptr;
    xKqMainForm = nullptr;
  }
  void DoLogP(const QString& sIn, TLogType eLt, TLogOptionSet seLos, QObject*) override {
    if (fThrow) throw Exception(QStringLiteral("sink broken"));
    xEntries.append({sIn, eLt, seLos});
  }
  void LogShowP() override {}
  void InfoP(const QString& sText, TLogType, double dDurationSec, bool) override {
    xStatus.append(sText);
    dLastDuration = dDurationSec;
  }
  QStringList xTexts() const {
    QStringList x;
    for (const TLogEntry& e : xEntries) x << e.sText;
    return x;
  }
  QList<TLogEntry> xEntries;
  QStringList xStatus;
  double dLastDuration = 0;
  bool fThrow = false;
  // Whether any test of this program has installed a sink yet.
  static inline bool fEverInstalled = false;
};

// The one application object of the test program, created on first use.
inline QCoreApplication& xTestAppF() {
  static int argc = 1;
  static char sName[] = "framework_tests";
  static char* argv[] = {sName, nullptr};
  if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
  return *QCoreApplication::instance();
}
