// Running commands from the console with the stand-in tools: the order of
// runs by their start and end stamps, shell lines waiting for running
// tools, sequential mode, the one notice per finished batch, the question
// before running everything, abort, failed exits and time-outs, and a
// screenshot of finished panes.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QSplitter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>

#include "ConsoleRig.h"
#include "KqConsoleWrap.h"
#include "KqVclRunTask.h"
#include "TestKit.h"

namespace {

QString sPaneTextF(const TLasRunItem* x) { return x && x->xFrOut ? x->xFrOut->textRes->toPlainText() : QString(); }

TEST(ConsoleRun, AReaderWaitsForItsWriterUnrelatedLinesStartAtOnce) {
  const struct {
    const char *sWriter, *sReader;
  } axCases[] = {
      {"dunmere64 -i a.laz -o x.laz -sleep 1000", "quistal -i x.laz"},
      {"dunmere64 -i a.laz -odir out -sleep 1000", "quistal -i out/a.laz"},
      {"dunmere64 -i a.laz -o out/x.laz -sleep 1000", "quistal -i out/*.laz"},
  };
  for (const auto& c : axCases) {
    TConsoleRig x;
    QDir(x.sFolder).mkpath("out");
    x.TextSetP(QString::fromLatin1(c.sWriter) + "\n" + c.sReader + "\nquistor -i a.laz\n");
    x.fr->acExecAll->trigger();
    ASSERT_TRUE(x.fWaitDoneF()) << c.sReader;
    const qint64 iWriterEnd = x.iStampF("end", "dunmere64");
    ASSERT_GT(iWriterEnd, 0) << c.sReader;
    EXPECT_GE(x.iStampF("start", "quistal"), iWriterEnd) << c.sReader;
    // The unrelated line started in the writer's pass.
    EXPECT_LT(x.iStampF("start", "quistor"), iWriterEnd) << c.sReader;
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(x.xItemF(i)->eLrisState, lrisDone) << c.sReader << i;
      EXPECT_EQ(x.xItemF(i)->eLrirRes, lrirOk) << c.sReader << i << sPaneTextF(x.xItemF(i)).toStdString();
    }
    EXPECT_EQ(x.iNotified, 1);
    // Each run ran in the file list's folder.
    EXPECT_TRUE(QFile::exists(x.sFolder + (QString::fromLatin1(c.sReader).contains("out") ? "out/" : "") +
                              (QString::fromLatin1(c.sWriter).contains("odir") ? "a.laz" : "x.laz")));
  }
}

TEST(ConsoleRun, AShellLineBelowARunningToolWaits) {
  TConsoleRig x;
  x.TextSetP("quistal -i a.laz -o made.laz -sleep 800\nls made.laz > seen.txt\n");
  x.fr->acExecAll->trigger();
  ASSERT_TRUE(x.fWaitDoneF());
  QFile f(x.sFolder + "seen.txt");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll().trimmed(), "made.laz");
  EXPECT_EQ(x.xItemF(1)->eLrirRes, lrirOk);
}

TEST(ConsoleRun, ParallelAndSequentialRunsNotifyOnceEach) {
  for (const bool fSequential : {false, true}) {
    TConsoleRig x;
    x.fr->acSequential->setChecked(fSequential);
    // Side by side the first run must outlast the starts of the others, even on a busy machine.
    const QString s = QString::number(fSequential ? 300 : 5000);
    x.TextSetP("quistal -i a.laz -sleep " + s + "\n# a comment\nquistor -i a.laz -sleep " + s + "\ndunmere -i a.laz -sleep " + s +
               "\n");
    x.fr->acExecAll->trigger();
    ASSERT_TRUE(x.fWaitDoneF());
    const QStringList xTools = {"quistal", "quistor", "dunmere"};
    for (int i = 0; i + 1 < xTools.size(); ++i) {
      const qint64 iEnd = x.iStampF("end", xTools[i]), iNextStart = x.iStampF("start", xTools[i + 1]);
      ASSERT_GT(iEnd, 0);
      ASSERT_GT(iNextStart, 0);
      if (fSequential) EXPECT_GE(iNextStart, iEnd) << xTools[i].toStdString();
      else EXPECT_LT(iNextStart, iEnd) << xTools[i].toStdString();
    }
    EXPECT_EQ(x.iNotified, 1) << fSequential;
    EXPECT_EQ(x.xItemF(1)->eLrisState, lrisNew);  // the comment is never marked
  }
}

// Thirty lines run at once: their panes are made and their runs started
// over several turns of the event loop (here one pane or one start a turn),
// so that the window answers in between; the panes stand in the lines'
// order, also where a reader waits for its writer, and every run ends in
// its own pane.
TEST(ConsoleRun, ThirtyRunsStartOverSeveralTurnsWithPanesInLineOrder) {
  constexpr int iLines = 30, iWriter = 5;
  TConsoleRig x;
  x.fr->fAskPriorExecAll = false;
  x.fr->iRunPassShareMs = 0;
  QString sText;
  for (int i = 0; i < iLines; ++i)
    sText += i == iWriter       ? QStringLiteral("dunmere64 -i a.laz -o x.laz -sleep 300\n")
             : i == iWriter + 1 ? QStringLiteral("quistal -i x.laz -print run%1\n").arg(i)
                                : QStringLiteral("quistal -i a.laz -print run%1\n").arg(i);
  x.TextSetP(sText);
  // The runs started when an event posted at the first start comes through.
  int iStarts = 0, iStartsSeen = -1;
  x.fr->xRunPlanAdjust = [&](TLriRunPlan&) {
    if (iStarts++ == 0) QTimer::singleShot(0, x.fr, [&] { iStartsSeen = iStarts; });
  };
  x.fr->acExecAll->trigger();
  EXPECT_EQ(x.fr->PanesF().size(), 1);  // the key's own turn made one
  ASSERT_TRUE(x.fWaitDoneF());
  EXPECT_EQ(iStarts, iLines);
  EXPECT_GE(iStartsSeen, 1);
  EXPECT_LE(iStartsSeen, 3);
  const QList<TfrLasConsoleRes*> xPanes = x.fr->PanesF();
  ASSERT_EQ(xPanes.size(), iLines);
  for (int i = 0; i < iLines; ++i) {
    TLasRunItem* xLri = x.xItemF(i);
    ASSERT_TRUE(xLri) << i;
    EXPECT_EQ(xPanes[i]->xLriObj, xLri) << i;
    EXPECT_EQ(xLri->xFrOut, xPanes[i]) << i;
    EXPECT_EQ(xLri->eLrisState, lrisDone) << i;
    EXPECT_EQ(xLri->eLrirRes, lrirOk) << i << sPaneTextF(xLri).toStdString();
    if (i != iWriter) {
      EXPECT_TRUE(sPaneTextF(xLri).contains(QStringLiteral("run%1").arg(i))) << i;
    }
  }
  EXPECT_EQ(x.iNotified, 1);
}

// Commands aborted before their panes were made end red in panes of their
// own all the same, as a started one does.
TEST(ConsoleRun, CommandsAbortedBeforeTheirPanesGetThem) {
  TConsoleRig x;
  x.fr->iRunPassShareMs = 0;
  x.TextSetP("quistal -i a.laz -sleep 30000\nquistor -i a.laz\ndunmere -i a.laz\n");
  // the frame's deferred start (catalogue, highlighter) reads the lines anew: it goes first
  ASSERT_TRUE(x.fWaitF([&] { return !x.fr->tmInit->isActive(); }));
  x.fr->RunRangeP(0, 2);
  ASSERT_EQ(x.fr->PanesF().size(), 1);
  x.fr->acExecAbort->trigger();
  ASSERT_TRUE(x.fWaitDoneF());
  const QList<TfrLasConsoleRes*> xPanes = x.fr->PanesF();
  ASSERT_EQ(xPanes.size(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(x.xItemF(i)->xFrOut, xPanes[i]) << i;
    EXPECT_EQ(x.xItemF(i)->eLrisState, lrisDone) << i;
    EXPECT_EQ(x.xItemF(i)->eLrirRes, lrirErr) << i;
  }
  EXPECT_EQ(x.iStampF("start", "quistal"), -1);  // aborted before its start
}

TEST(ConsoleRun, RunningEverythingAsksOnceAfterTheBoxIsTicked) {
  TConsoleRig x;
  x.TextSetP("quistal -i a.laz\nquistal -i a.laz -v\nquistor -i a.laz\ndunmere -i a.laz\ntool64 -i a.laz\n"
             "quistal64 -i a.laz\n# not counted\n");
  int iAsked = 0;
  QString sQuestion;
  ModalAnswerP([&](QDialog* xDlg) {
    ++iAsked;
    for (QLabel* xLbl : xDlg->findChildren<QLabel*>())
      if (xLbl->text().startsWith("Alle")) sQuestion = xLbl->text();
    xDlg->findChild<QCheckBox*>()->setChecked(true);
    xDlg->findChild<QPushButton*>("Yes")->click();
  });
  x.fr->acExecAll->trigger();
  ASSERT_TRUE(x.fWaitDoneF());
  EXPECT_EQ(iAsked, 1);
  EXPECT_EQ(sQuestion, "Alle [6] Kommandos ausführen?");
  EXPECT_FALSE(x.fr->fAskPriorExecAll);
  x.fr->acExecAll->trigger();
  ASSERT_TRUE(x.fWaitDoneF());
  EXPECT_EQ(iAsked, 1);
  EXPECT_EQ(x.iNotified, 2);
}

TEST(ConsoleRun, AbortEndsTheRunsOfTheBatchWithAnErrorAndLeavesOtherLines) {
  TConsoleRig x;
  x.TextSetP("quistal -i a.laz -sleep 30000\n# comment\nquistor -i a.laz -sleep 30000\ndunmere -i a.laz\n");
  x.fr->textConsole->CaretSetP(2, 0);
  x.fr->RunRangeP(0, 2);
  ASSERT_TRUE(x.fWaitF([&] { return x.fr->RunStackF().size() == 2 && x.iStampF("start", "quistor") > 0; }));
  EXPECT_TRUE(x.fr->acExecAbort->isEnabled());
  // Asked once while the setting is on; ticking the box switches it off.
  x.xHost.fAskAbort = true;
  int iAsked = 0;
  ModalAnswerP([&](QDialog* xDlg) {
    ++iAsked;
    xDlg->findChild<QCheckBox*>()->setChecked(true);
    xDlg->findChild<QPushButton*>("Yes")->click();
  });
  x.fr->acExecAbort->trigger();
  ASSERT_TRUE(x.fWaitDoneF(20000));
  EXPECT_EQ(iAsked, 1);
  EXPECT_FALSE(x.xHost.fAskAbort);
  for (int i : {0, 2}) {
    EXPECT_EQ(x.xItemF(i)->eLrisState, lrisDone) << i;
    EXPECT_EQ(x.xItemF(i)->eLrirRes, lrirErr) << i;
    EXPECT_EQ(x.fr->textConsole->iMarkF(i), 42) << i;
  }
  // the comment and the line that was not run stay as they were
  for (int i : {1, 3}) {
    EXPECT_EQ(x.xItemF(i)->eLrisState, lrisNew) << i;
    EXPECT_EQ(x.fr->textConsole->iMarkF(i), -1) << i;
  }
  EXPECT_EQ(x.iNotified, 1);
  EXPECT_EQ(x.iStampF("end", "quistal"), -1);  // killed before its end
  EXPECT_FALSE(x.fr->acExecAbort->isEnabled());
}

// Answers each modal dialog that shows while it lives, and counts them.
struct TModalAnswers {
  explicit TModalAnswers(std::function<void(QDialog*)> x) : xAnswer(std::move(x)) {
    xTm.setInterval(10);
    QObject::connect(&xTm, &QTimer::timeout, [this] {
      auto* xDlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!xDlg || !xDlg->isVisible() || xDlg == xAnswering) return;
      xAnswering = xDlg;
      ++iAsked;
      xAnswer(xDlg);
      xAnswering = nullptr;
    });
    xTm.start();
  }
  std::function<void(QDialog*)> xAnswer;
  QTimer xTm;
  QDialog* xAnswering = nullptr;
  int iAsked = 0;
};

// Thirty lines, Shift+Escape while they start: one question for the batch;
// while it is open nothing starts and a run that ends keeps its result; its
// Yes ends every run still waiting or running. The line marks and the
// panes' colours say the same.
TEST(ConsoleRun, OneQuestionAbortsTheWholeBatchAndEndedRunsKeepTheirResult) {
  constexpr int iLines = 30;
  TConsoleRig x;
  x.fr->fAskPriorExecAll = false;
  x.fr->iRunPassShareMs = 0;  // one start a turn: the question comes while most still wait
  x.xHost.fAskAbort = true;
  QString sText = QStringLiteral("quistor -i a.laz -print quick\n");
  for (int i = 1; i < iLines; ++i)
    sText += QStringLiteral("quistal -i a.laz -sleep 30000 -print run%1\n").arg(i);
  x.TextSetP(sText);
  ASSERT_TRUE(x.fWaitF([&] { return !x.fr->tmInit->isActive(); }));
  int iStarts = 0, iPasses = 0;
  x.fr->xRunPlanAdjust = [&](TLriRunPlan&) { ++iStarts; };
  QObject::connect(x.fr->tmRunList, &QTimer::timeout, x.fr, [&] { ++iPasses; });
  x.fr->acExecAll->trigger();
  ASSERT_TRUE(x.fWaitF([&] { return iStarts >= 3; }));
  int iStartsAsked = -1, iStartsAnswered = -1;
  TModalAnswers xAnswers([&](QDialog* xDlg) {
    iStartsAsked = iStarts;
    // Scheduler passes and the quick run's end go by while the question is open.
    const int iPassesAsked = iPasses;
    EXPECT_TRUE(x.fWaitF([&] { return iPasses >= iPassesAsked + 3 && x.xItemF(0)->eLrisState == lrisDone; }));
    iStartsAnswered = iStarts;
    xDlg->findChild<QPushButton*>("Yes")->click();
  });
  x.fr->acExecAbort->trigger();
  ASSERT_TRUE(x.fWaitDoneF(30000));
  EXPECT_EQ(xAnswers.iAsked, 1);
  EXPECT_LT(iStartsAsked, iLines);
  EXPECT_EQ(iStartsAnswered, iStartsAsked);
  EXPECT_EQ(iStarts, iStartsAsked);
  EXPECT_TRUE(x.xHost.fAskAbort);
  const QList<TfrLasConsoleRes*> xPanes = x.fr->PanesF();
  ASSERT_EQ(xPanes.size(), iLines);
  for (int i = 0; i < iLines; ++i) {
    const TLasRunItem* xLri = x.xItemF(i);
    const TLasRunItmRes eWant = i == 0 ? lrirOk : lrirErr;
    EXPECT_EQ(xLri->eLrisState, lrisDone) << i;
    EXPECT_EQ(xLri->eLrirRes, eWant) << i;
    EXPECT_EQ(x.fr->textConsole->iMarkF(i), i == 0 ? 41 : 42) << i;
    ASSERT_EQ(xLri->xFrOut, xPanes[i]) << i;
    EXPECT_EQ(xPanes[i]->textRes->palette().color(QPalette::Base), TfrLasConsoleRes::xResColorF(eWant)) << i;
  }
  EXPECT_TRUE(sPaneTextF(x.xItemF(0)).contains("quick"));
  EXPECT_EQ(x.iStampF("end", "quistal"), -1);  // every sleeper killed
  EXPECT_EQ(x.iNotified, 1);
}

TEST(ConsoleRun, FailedExitsTimeOutsAndBadCommandsEndRed) {
  TConsoleRig x;
  x.TextSetP("quistal -i a.laz -exit 3\n\nquistor -i a.laz -sleep 30000\n\nno_such_program_x -y\n\n# comment\n");
  x.fr->xRunPlanAdjust = [](TLriRunPlan& xPlan) {
    if (xPlan.sLineRun.contains("-sleep")) xPlan.iIdleTimeoutS = 1;
  };
  QString sMessage;
  ModalAnswerP([&](QDialog* xDlg) {
    for (QLabel* xLbl : xDlg->findChildren<QLabel*>())
      if (xLbl->text().contains("Befehlszeile")) sMessage = xLbl->text();
    xDlg->findChild<QPushButton*>("OK")->click();
  });
  x.fr->RunRangeP(0, 4);
  ASSERT_TRUE(x.fWaitDoneF());
  for (int i : {0, 2, 4}) {
    EXPECT_EQ(x.xItemF(i)->eLrisState, lrisDone) << i;
    EXPECT_EQ(x.xItemF(i)->eLrirRes, lrirErr) << i;
  }
  EXPECT_TRUE(sPaneTextF(x.xItemF(2)).contains("Prozess beendet [IdleTimeout]")) << sPaneTextF(x.xItemF(2)).toStdString();
  EXPECT_TRUE(sMessage.contains("no_such_program_x -y")) << sMessage.toStdString();
  // A comment line alone marks nothing.
  x.fr->RunRangeP(6, 6);
  EXPECT_EQ(x.fr->LrtRunState(), lrtDone);
  EXPECT_EQ(x.xItemF(6)->eLrisState, lrisNew);
  // The next project starts without the red panes of this one.
  ASSERT_FALSE(x.fr->PanesF().isEmpty());
  x.fr->ProjResetP();
  EXPECT_TRUE(x.fr->PanesF().isEmpty());
}

// Every failed run says how it ended, in its pane, the log and its row of the
// run statistics: an exit status, a signal from outside, error output with
// exit 0; a good run keeps an empty note and its status in the pane's hint.
TEST(ConsoleRun, AFailedRunShowsHowItEndedInThePaneTheLogAndItsRow) {
  TRecordingSink xSink;
  TConsoleRig x;
  x.TextSetP("quistal -i a.laz -exit 3\nquistor -i a.laz -sleep 30000\ndunmere -i a.laz -stderr ERROR:full\n"
             "quistal -i a.laz\n");
  x.fr->RunRangeP(0, 3);
  ASSERT_TRUE(x.fWaitF([&] { return x.iStampF("start", "quistor") > 0 && x.xItemF(1)->xVrt; }));
  const pid_t iPid = pid_t(x.xItemF(1)->xVrt->xCp->xPo->ProcessID());
  ASSERT_GT(iPid, 0);
  ASSERT_EQ(::kill(iPid, SIGKILL), 0);
  ASSERT_TRUE(x.fWaitDoneF());
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(x.fWaitF([&] { return !x.xItemF(i)->xFrOut->fAppendPendingF(); }));
  const struct {
    const char *sLastLine, *sNote;
    TLasRunItmRes eRes;
  } axCases[] = {{"Exitcode 3", "Exitcode 3", lrirErr},
                 {"Beendet durch Signal 9 (Killed)", "Beendet durch Signal 9 (Killed)", lrirErr},
                 {"Fehlerausgabe, Exitcode 0", "Fehlerausgabe, Exitcode 0", lrirErr},
                 {"", "", lrirOk}};
  QStringList asNotes;
  for (int i = 0; i < 4; ++i) {
    const TfrLasConsoleRes* xPane = x.xItemF(i)->xFrOut;
    const QString sText = xPane->textRes->toPlainText();
    EXPECT_EQ(x.xItemF(i)->eLrirRes, axCases[i].eRes) << i;
    if (*axCases[i].sLastLine) EXPECT_EQ(sText.split(u'\n').last(), QString::fromUtf8(axCases[i].sLastLine)) << sText.toStdString();
    else EXPECT_FALSE(sText.contains("Exitcode")) << sText.toStdString();
    asNotes << QString::fromUtf8(axCases[i].sNote);
  }
  EXPECT_TRUE(x.xItemF(3)->xFrOut->xlbDuration->toolTip().endsWith("\nExitcode 0"))
      << x.xItemF(3)->xFrOut->xlbDuration->toolTip().toStdString();
  EXPECT_EQ(QString::fromStdString(testkit::sqlite3((x.sFolder + "user/tavenor.db3").toStdString(),
                                                    "SELECT group_concat(Brekkan || '=' || ifnull(Note, ''), '|') "
                                                    "FROM (SELECT * FROM ExecStat ORDER BY Id)")),
            "quistal=" + asNotes[0] + "|quistor=" + asNotes[1] + "|dunmere=" + asNotes[2] + "|quistal=");
  // The log says which runs failed and how.
  QStringList asEnds;
  for (const QString& s : xSink.xTexts())
    if (s.startsWith("cmd done [") || s.startsWith("cmd failed [")) asEnds << s;
  auto sEndOfF = [&](const QString& sTool) {
    for (const QString& s : asEnds)
      if (s.contains("] " + sTool)) return s;
    return QString();
  };
  EXPECT_TRUE(sEndOfF("quistal -i a.laz -exit 3").startsWith("cmd failed [")) << asEnds.join('\n').toStdString();
  EXPECT_TRUE(sEndOfF("quistal -i a.laz -exit 3").contains("],state=3 (")) << asEnds.join('\n').toStdString();
  EXPECT_TRUE(sEndOfF("quistor").startsWith("cmd failed [")) << asEnds.join('\n').toStdString();
  EXPECT_TRUE(sEndOfF("quistor").contains("state=137 signal=9 (Killed)")) << asEnds.join('\n').toStdString();
  EXPECT_TRUE(sEndOfF("dunmere").startsWith("cmd done [")) << asEnds.join('\n').toStdString();
}

// A command that cannot start ends its run at once: when the message box
// comes, the console is idle (stop button off), the pane is red with the
// reason and the exit code, and the duration is that of the attempt.
TEST(ConsoleRun, AFailedStartEndsTheRunAtOnce) {
  TConsoleRig x;
  x.TextSetP("nosuchtool -v\n");
  struct {
    bool fSeen = false, fAbortOn = true, fRunning = true;
    TLasRunItmState eState = lrisNew;
    QString sPane, sDuration;
  } xAtBox;
  ModalAnswerP([&](QDialog* xDlg) {
    xAtBox.fSeen = true;
    xAtBox.fAbortOn = x.fr->acExecAbort->isEnabled();
    xAtBox.fRunning = x.fr->LrtRunState() == lrtRunning;
    xAtBox.eState = x.xItemF(0)->eLrisState;
    xAtBox.sPane = sPaneTextF(x.xItemF(0));
    xAtBox.sDuration = x.xItemF(0)->xFrOut->xlbDuration->text();
    EXPECT_TRUE(x.xOwner.grab().save(QCoreApplication::applicationDirPath() + "/console_failed_start.png"));
    xDlg->reject();
  });
  x.fr->textConsole->CaretSetP(0, 0);
  x.fr->acExecLine->trigger();
  ASSERT_TRUE(x.fWaitF([&] { return xAtBox.fSeen; }));
  EXPECT_FALSE(xAtBox.fAbortOn);
  EXPECT_FALSE(xAtBox.fRunning);
  EXPECT_EQ(xAtBox.eState, lrisDone);
  EXPECT_TRUE(xAtBox.sPane.contains("nosuchtool -v") && xAtBox.sPane.contains("Exitcode 127"))
      << xAtBox.sPane.toStdString();
  // the reason in words, not its number
  EXPECT_TRUE(xAtBox.sPane.contains(QString::fromLocal8Bit(std::strerror(ENOENT)))) << xAtBox.sPane.toStdString();
  // The attempt took moments: "0.012 sec.", never hours.
  EXPECT_TRUE(xAtBox.sDuration.endsWith(" sec.")) << xAtBox.sDuration.toStdString();
  ASSERT_TRUE(x.fWaitDoneF());
  EXPECT_EQ(x.xItemF(0)->eLrirRes, lrirErr);
}

TEST(ConsoleRun, InternalCommandsAndVariables) {
  TConsoleRig x;
  QDir(x.sFolder).mkpath("sub");
  x.xHost.sProj = "Dämme Nord";
  x.TextSetP("set IN=a.laz\nquistal -i %in% -print seen\ncd sub\n");
  x.fr->acExecAll->trigger();
  ASSERT_TRUE(x.fWaitDoneF());
  EXPECT_EQ(x.xItemF(1)->eLrirRes, lrirOk);
  // Verbose is on: " -v" was added, the variable replaced.
  EXPECT_EQ(x.xItemF(1)->xFrOut->edCmd->text(), "quistal -i a.laz -print seen -v");
  EXPECT_EQ(x.xHost.sDir, x.sFolder + "sub/");
  // The tool list's history took the tool.
  EXPECT_EQ(x.xHost.xToolHist, QStringList({"quistal"}));
  // The run statistics name the open project.
  EXPECT_EQ(testkit::sqlite3((x.sFolder + "user/tavenor.db3").toStdString(),
                             "SELECT group_concat(Brekkan || '@' || Project, '|') FROM ExecStat"),
            "quistal@Dämme Nord");
}

TEST(ConsoleRun, PinnedPanesSelectionsAndDeletedLines) {
  TConsoleRig x;
  x.TextSetP("quistal -i a.laz -print one\nquistor -i a.laz -print two\nquistal -i a.laz -sleep 30000\n");
  // A selection that ends at the start of a line leaves that line out.
  QTextCursor c(x.fr->textConsole->document());
  c.setPosition(x.fr->textConsole->document()->findBlockByNumber(2).position(), QTextCursor::KeepAnchor);
  x.fr->textConsole->setTextCursor(c);
  x.fr->acExecSel->trigger();
  ASSERT_TRUE(x.fWaitDoneF());
  EXPECT_EQ(x.xItemF(2)->eLrisState, lrisNew);
  ASSERT_EQ(x.fr->PanesF().size(), 2);
  // Running a line again whose pane is pinned leaves that pane with its output.
  TfrLasConsoleRes* xPinned = x.xItemF(0)->xFrOut;
  xPinned->acPin->trigger();
  x.fr->RunRangeP(0, 0);
  ASSERT_TRUE(x.fWaitDoneF());
  QCoreApplication::processEvents();
  ASSERT_EQ(x.fr->PanesF().size(), 2);  // the other line's pane went
  EXPECT_EQ(x.fr->PanesF().first(), xPinned);
  EXPECT_EQ(xPinned->xLriObj, nullptr);
  EXPECT_TRUE(xPinned->textRes->toPlainText().contains("one"));
  EXPECT_NE(x.xItemF(0)->xFrOut, xPinned);
  EXPECT_EQ(x.iNotified, 2);
  // Deleting the text of a running line ends its run; its pane stays.
  x.fr->RunRangeP(2, 2);
  ASSERT_TRUE(x.fWaitF([&] { return x.iStampF("start", "quistal") > 0 && x.fr->RunStackF().size() == 1; }));
  TfrLasConsoleRes* xPane = x.xItemF(2)->xFrOut;
  QTextCursor d(x.fr->textConsole->document()->findBlockByNumber(2));
  d.select(QTextCursor::BlockUnderCursor);
  d.removeSelectedText();
  ASSERT_TRUE(x.fWaitDoneF(20000));
  EXPECT_EQ(x.fr->xListLri->size(), 2);
  EXPECT_TRUE(x.fr->PanesF().contains(xPane));
  EXPECT_EQ(xPane->xLriObj, nullptr);
  EXPECT_EQ(x.iNotified, 3);
}

TEST(ConsoleRun, ScreenshotOfFinishedPanes) {
  TConsoleRig x;
  x.TextSetP("quistal -i a.laz -print \"all points read\" -lines 3\n"
             "quistor -i a.laz -print \"Warning: no projection given\"\n"
             "dunmere -i missing.laz\n");
  x.fr->acExecAll->trigger();
  ASSERT_TRUE(x.fWaitDoneF());
  EXPECT_EQ(x.xItemF(0)->eLrirRes, lrirOk);
  EXPECT_EQ(x.xItemF(1)->eLrirRes, lrirWarn);
  EXPECT_EQ(x.xItemF(2)->eLrirRes, lrirErr);
  ASSERT_EQ(x.fr->PanesF().size(), 3);
  EXPECT_EQ(x.fr->textConsole->iMarkF(0), 41);
  EXPECT_EQ(x.fr->textConsole->iMarkF(1), 43);
  EXPECT_EQ(x.fr->textConsole->iMarkF(2), 42);
  x.fr->textConsole->setFocus();
  x.fr->textConsole->CaretSetP(0, 4);
  QCoreApplication::processEvents();
  EXPECT_TRUE(x.fr->grab().save(QCoreApplication::applicationDirPath() + "/console_runs.png"));
}

}  // namespace
