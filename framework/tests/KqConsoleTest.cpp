/*
 * These tests follow log entries from LogP to a sink, and cover the exceptions, assertions and
 * instance record beside it. Without a sink, entries wait in the list returned by xLogPendingF(),
 * and the first new entry that passes the debug filter delivers them ahead of itself. That list
 * and fDebugMode are shared by the whole program, so the tests compare against earlier counts and
 * put the mode back. A TRecordingSink receives entries for as long as it lives and keeps them for
 * checking.
 */
#include <gtest/gtest.h>

#include <QObject>
#include <atomic>
#include <thread>

#include "KqComponent.h"
#include "KqConsole.h"
#include "KqTestSupport.h"

namespace {

// The destructor restores the mode even when a failed ASSERT leaves the test early, so later tests
// are not affected.
struct DebugModeGuard {
  explicit DebugModeGuard(bool f) : fOld(fDebugMode) { fDebugMode = f; }
  ~DebugModeGuard() { fDebugMode = fOld; }
  bool fOld;
};

TEST(KqLog, HeldEntriesReachTheSinkInOrderBeforeTheFirstNewEntry) {
  DebugModeGuard xDbg(false);
  // Entries from earlier tests may still be waiting, so the counts below are relative to this one.
  const qsizetype iHeldBefore = xLogPendingF().size();
  LogP(QStringLiteral("held 1"), ltInfo);
  LogP(QStringLiteral("dropped"), ltDebug);
  LogP(QStringLiteral("held 2"), ltWarning, {loOnce});
  // Three calls add two entries: the debug one is dropped when it is logged, not later at
  // delivery.
  ASSERT_EQ(xLogPendingF().size(), iHeldBefore + 2);
  // until the first sink takes them, the start-up line is the first held entry
  // (earlier tests of this program may have delivered it already)
  const bool fFresh = !TRecordingSink::fEverInstalled;
  if (fFresh) {
    EXPECT_TRUE(xLogPendingF().first().sLog.startsWith(QStringLiteral("Startup V")));
  }

  TRecordingSink xSink(true, true);
  EXPECT_TRUE(xSink.xEntries.isEmpty()) << "setting a sink does not flush by itself";
  LogP(QStringLiteral("also dropped"), ltDebug);
  EXPECT_TRUE(xSink.xEntries.isEmpty()) << "a dropped entry does not flush either";
  LogP(QStringLiteral("new"), ltWarning);

  const QStringList xTexts = xSink.xTexts();
  // The earlier entries, the two held here and the new one make iHeldBefore + 3.
  ASSERT_EQ(xTexts.size(), iHeldBefore + 3);
  if (fFresh) {
    EXPECT_TRUE(xTexts.first().startsWith(QStringLiteral("Startup V")));
  }
  EXPECT_EQ(xTexts.mid(xTexts.size() - 3), (QStringList{"held 1", "held 2", "new"}));
  // The last entry but one is "held 2". Its type and its options must survive the wait.
  EXPECT_TRUE(xSink.xEntries.at(xTexts.size() - 2).seLos.Contains(loOnce));
  EXPECT_EQ(xSink.xEntries.at(xTexts.size() - 2).eLt, ltWarning);
  // the held warning never reaches the status line, the new one does for 30 s
  EXPECT_EQ(xSink.xStatus, QStringList{"Warnung: new"});
  EXPECT_EQ(xSink.dLastDuration, 30);
  EXPECT_TRUE(xLogPendingF().isEmpty());
}

TEST(KqLog, DebugEntriesOnlyInDebugMode) {
  TRecordingSink xSink;
  {
    DebugModeGuard xDbg(false);
    LogP(QStringLiteral("d"), ltDebug);
  }
  EXPECT_TRUE(xSink.xEntries.isEmpty());
  DebugModeGuard xDbg(true);
  LogP(QStringLiteral("d"), ltDebug);
  EXPECT_EQ(xSink.xTexts(), QStringList{"d"});
}

TEST(KqLog, InfoIsNotEchoedToTheStatusLineButErrorsAre) {
  TRecordingSink xSink(true);
  LogP(QStringLiteral("i"), ltInfo);
  LogP(QStringLiteral("e"), ltError);
  EXPECT_EQ(xSink.xStatus, QStringList{"Fehler: e"});
}

TEST(KqLog, AFailingSinkNeverRaisesNorRecurses) {
  TRecordingSink xSink;
  xSink.fThrow = true;
  // Both modes are tried, so a failing sink must not raise from LogP whether or not debug entries
  // pass.
  for (bool fDbg : {false, true}) {
    DebugModeGuard xDbg(fDbg);
    EXPECT_NO_THROW(LogP(QStringLiteral("x"), ltError));
  }
}

TEST(KqLog, WorkerThreadEntriesArriveOnTheGuiThreadWithPrefix) {
  QCoreApplication& xApp = xTestAppF();
  (void)xApp;
  TRecordingSink xSink(true);
  // The worker's LogP returns only after this thread has handled the entry. Joining before
  // processing events would leave both threads waiting for each other.
  std::atomic<bool> fDone{false};
  std::thread xWorker([&] {
    LogP(QStringLiteral("from worker"), ltWarning);
    fDone = true;  // LogP returned: the entry has been delivered
  });
  while (!fDone) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  xWorker.join();
  EXPECT_EQ(xSink.xTexts(), QStringList{"[T]from worker"});
  EXPECT_EQ(xSink.xStatus, QStringList{"Warnung: [T]from worker"});
}

TEST(KqLog, LogExceptionPutsTheContextInFrontAndLogsTheStack) {
  TRecordingSink xSink;
  try {
    try {
      Exception e(QStringLiteral("x"));
      e.SetStackTrace(QStringLiteral("at f"));
      throw e;
    } catch (...) {
      // LogExceptionP changes the exception in flight, so the bare rethrow below carries "Load: x"
      // to the outer handler.
      LogExceptionP(QStringLiteral("Load"), ltError, {loStack});
      throw;
    }
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Load: x")) << "a handler further up sees the context too";
  }
  ASSERT_EQ(xSink.xEntries.size(), 2);
  EXPECT_EQ(xSink.xEntries.at(0).sText, QStringLiteral("Load: x"));
  EXPECT_EQ(xSink.xEntries.at(0).eLt, ltError);
  // loStack adds a second entry for the stack, always as ltInfo here although the exception itself
  // was logged as an error.
  EXPECT_EQ(xSink.xEntries.at(1).sText, QStringLiteral("Stack: at f"));
  EXPECT_EQ(xSink.xEntries.at(1).eLt, ltInfo);
}

TEST(KqLog, LogExceptionIgnoresAbortAndTheMissingSink) {
  {
    TRecordingSink xSink;
    try {
      throw EAbort();
    } catch (...) {
      LogExceptionP(QStringLiteral("Ctx"), ltError);
    }
    EXPECT_TRUE(xSink.xEntries.isEmpty());
  }
  // Unlike LogP, LogExceptionP without a sink holds nothing back and leaves the message without
  // the context.
  const qsizetype iHeld = xLogPendingF().size();
  try {
    throw EOwnGeneral(QStringLiteral("m"));
  } catch (EOwnGeneral& e) {
    LogExceptionP(QStringLiteral("Ctx"), ltError);
    EXPECT_EQ(e.Message(), QStringLiteral("m"));
  }
  EXPECT_EQ(xLogPendingF().size(), iHeld);
}

TEST(KqLog, AssertionsRaiseTheUnexpectedError) {
  EXPECT_NO_THROW(AssertP(true, QStringLiteral("x"), true));
  try {
    AssertP(false, QStringLiteral("x"), true);
    // Reached only if nothing was raised, which would otherwise pass unnoticed.
    FAIL();
  } catch (const EOwnUnexpected& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Unerwarteter Programmzustand: x"));
  }
  try {
    AssertAssignedP(nullptr, QString());
    FAIL();
  } catch (const EOwnUnexpected& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Object unassigned."));
  }
  try {
    // A context is added in brackets; the empty one above leaves the bare message.
    AssertAssignedP(nullptr, QStringLiteral("ctx"));
    FAIL();
  } catch (const EOwnGeneral& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Object unassigned. (ctx)"));
  }
}

TEST(KqLog, AssignedLogAndActionLog) {
  TRecordingSink xSink;
  int i = 0;
  EXPECT_TRUE(fAssignedLogF(&i, QStringLiteral("c"), ltWarning));
  EXPECT_FALSE(fAssignedLogF(nullptr, QStringLiteral("c"), ltWarning));
  EXPECT_FALSE(fAssignedLogF(nullptr, QString(), ltInfo));
  QObject xAct;
  // The log drops the leading "ac" of the object name, giving Exec[Save].
  xAct.setObjectName(QStringLiteral("acSave"));
  LogActionP(&xAct);
  // A tag of -1 keeps an action out of the log, so the second call adds no entry.
  TagSetP(&xAct, -1);
  LogActionP(&xAct);
  EXPECT_EQ(xSink.xTexts(), (QStringList{"Unassigned: c", "Unassigned", "Exec[Save]"}));
  EXPECT_EQ(xSink.xEntries.last().eLt, ltAction);
}

TEST(KqLog, LogTypeLetters) {
  EXPECT_EQ(eLogTypeOfCharF(u'W'), ltWarning);
  // An unknown letter falls back to ltInfo.
  EXPECT_EQ(eLogTypeOfCharF(u'?'), ltInfo);
  for (TLogType e : {ltDebug, ltSql, ltInfo, ltAction, ltWarning, ltError})
    EXPECT_EQ(eLogTypeOfCharF(acLogTypeChar[e]), e);
}

TEST(KqException, FormattedMessagesNeverRaiseTwice) {
  EXPECT_EQ(EOwnNonFatal(QStringLiteral("a %s b %d"), {"x", 3}).Message(), QStringLiteral("a x b 3"));
  // A text given for %d cannot be formatted. The message then keeps the raw format and adds a
  // note, so the original error is not replaced by a formatting one.
  EXPECT_EQ(EOwnDialog(QStringLiteral("a %d"), {"x"}).Message(),
            QStringLiteral("a %d (Format 'a %d' invalid or incompatible with argument)"));
}

TEST(KqInstance, DefaultsAndAboutText) {
  // A fresh record is used, as the shared one may have been changed elsewhere.
  TKqInstance x;
  EXPECT_EQ(x.sCompany, QStringLiteral("Halvorent"));
  EXPECT_EQ(x.sProject, QStringLiteral("test"));
  EXPECT_EQ(x.sTitle, QStringLiteral("test"));
  EXPECT_TRUE(x.sWww.isEmpty());
  // Each call returns the same object, so a change made through the reference is seen by later
  // callers.
  EXPECT_EQ(&xKqInstanceF(), &xKqInstanceF());
  EXPECT_TRUE(x.sDlgAboutTextF().contains(QStringLiteral("Halvorent")));
}

}  // namespace
