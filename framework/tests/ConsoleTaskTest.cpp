/*
 * Runs TConsoleTask against real child processes and checks what reaches the caller: decoded text,
 * exit codes and signals, log lines, redirect files and the processes left behind. Many runs go
 * through TRun, whose callbacks gather text and counts, and whose RunP sets a command, starts it
 * and waits. The child is either a helper program steered by words on its command line or, for
 * indirect runs, a shell line. Tests that act on a live child call the task's own RunP and then
 * KillP, WaitP or an event loop spin. The last tests cover the command table of TMsDosInfo and its
 * translation.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <csignal>

#include "KqConsoleWrap.h"
#include "KqLangTextfile.h"
#include "ProcessTestSupport.h"
#include "TestKit.h"

namespace {

// A task with recording callbacks.
struct TRun {
  TConsoleTask xT;
  // The text adds up over the runs of one TRun, so a second run is compared with the sum or after
  // a clear.
  QString sOut, sErr;
  int iStarts = 0, iEnds = 0, iProgress = 0;

  // The callbacks hold this, so a TRun must stay where it was built.
  TRun() {
    xTestAppF();
    xT.sContext = "test";
    xT.PrepareP([this](TConsoleTask*) { ++iStarts; }, [this](TConsoleTask*) { ++iEnds; },
                [this](TConsoleTask*) { ++iProgress; },
                [this](TConsoleTask*, const QString& s) { sOut += s; },
                [this](TConsoleTask*, const QString& s) { sErr += s; });
  }
  // Runs the command to its end.
  void RunP(const QString& sCmd, bool fIndirect = false) {
    xT.SetIndirect(fIndirect);
    xT.SetCommand(sCmd);
    xT.RunP();
    xT.WaitP();
  }
};

// The helper carries out its words in order: "out a" writes the line a to standard output, "err b"
// the line b to standard error, "sleep 200" waits 200 ms and "exit 3" ends with that code.
QString sChildF(const QString& sSteps) {
  return sTestChildF() + u' ' + sSteps;
}

// The last log line that holds sPart.
QString sLineWithF(const QStringList& x, const QString& sPart) {
  for (auto it = x.rbegin(); it != x.rend(); ++it)
    if (it->contains(sPart)) return *it;
  return {};
}

}  // namespace

TEST(ConsoleTask, DirectRunDeliversBothStreamsAndTheExitCode) {
  TRecordingSink xSink;
  xTestAppF();
  // Counted after xTestAppF, so that descriptors it may open do not look like a leak; the inner
  // block ends the task before the second count.
  const size_t iFdBefore = iOpenFdCountF();
  {
    TRun r;
    r.xT.iStatusIntervalMs = 50;
    r.RunP(sChildF("out a err b sleep 200 out c exit 3"));
    EXPECT_EQ(r.sOut, "a\nc\n");
    EXPECT_EQ(r.sErr, "b\n");
    EXPECT_EQ(r.iStarts, 1);
    EXPECT_EQ(r.iEnds, 1);
    EXPECT_GE(r.iProgress, 1);
    EXPECT_EQ(r.xT.ExitCode(), 3u);
    EXPECT_EQ(r.xT.eConsoleTaskState, ctsDone);
    EXPECT_GT(r.xT.xTimeDuration, 0);
    // the watchdog saw the end; the status says it failed
    const QString sDone = sLineWithF(xSink.xTexts(), "cmd failed [");
    EXPECT_TRUE(sDone.contains("] with [Succeed],state=3 (")) << sDone.toStdString();
    EXPECT_EQ(r.xT.sExitTextF(), "Exitcode 3");
    EXPECT_FALSE(sLineWithF(xSink.xTexts(), "cmd start [[test] ").isEmpty());

    // A done task runs again with the same callbacks.
    r.RunP(sChildF("out again"));
    EXPECT_EQ(r.sOut, "a\nc\nagain\n");
    EXPECT_EQ(r.iEnds, 2);
    EXPECT_EQ(r.xT.ExitCode(), 0u);
    EXPECT_TRUE(sLineWithF(xSink.xTexts(), "cmd ").startsWith("cmd done [")) << sLineWithF(xSink.xTexts(), "cmd ").toStdString();
  }
  EXPECT_EQ(iOpenFdCountF(), iFdBefore);
}

// Nothing is started here: SetCommand alone splits the line and fills the file names. In "tool
// 2>&1 > o.txt" errors join the output while it still goes to the callbacks, then the output moves
// to o.txt, so sFileErr stays empty. Turned round, "> out.txt 2>&1" gives both the file.
TEST(ConsoleTask, CommandTakesTheRedirectOff) {
  struct Case {
    QString sCmd;
    QString sExe;
    QStringList xParams;
    QString sFileOut, sFileErr;
  } cases[] = {
      {"tool -i a.laz > out.txt", "tool", {"-i", "a.laz"}, "out.txt", ""},
      {"tool -i a.laz > out.txt 2>&1", "tool", {"-i", "a.laz"}, "out.txt", "out.txt"},
      {"tool -i a.laz >out.txt", "tool", {"-i", "a.laz"}, "out.txt", ""},
      {"tool > \"my out.txt\"", "tool", {}, "my out.txt", ""},
      {"tool -f 'a>b' > o.txt", "tool", {"-f", "a>b"}, "o.txt", ""},
      {"tool -i a.laz 2>&1", "tool", {"-i", "a.laz"}, "", ""},
      {"tool 1>&2", "tool", {}, "", ""},
      // Applied left to right, as the shell does.
      {"tool 2>&1 > o.txt", "tool", {}, "o.txt", ""},
      {"tool 2> e.txt 1>&2", "tool", {}, "e.txt", "e.txt"},
      {"tool >> log.txt", "tool", {}, "log.txt", ""},
      {"tool -f a\\>b", "tool", {"-f", "a>b"}, "", ""},
      {"tool -i a.laz", "tool", {"-i", "a.laz"}, "", ""},
      // Only outside quotes: a ">" or "2>&1" in a quoted name is part of it.
      {"tool -i 't>v.las' 'x 2>&1'", "tool", {"-i", "t>v.las", "x 2>&1"}, "", ""},
      {"tool -i 'it'\\''s>v.las'", "tool", {"-i", "it's>v.las"}, "", ""},
      {"tool -i \"a>b\" \"2>&1\" > o.txt", "tool", {"-i", "a>b", "2>&1"}, "o.txt", ""},
      // The file is one word; what follows stays with the command.
      {"tool -i a.laz > out.txt -v", "tool", {"-i", "a.laz", "-v"}, "out.txt", ""},
      {"tool > 'my out.txt' 2>&1 -v", "tool", {"-v"}, "my out.txt", "my out.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sCmd.toStdString());
    TConsoleTask x;
    x.SetCommand(c.sCmd);
    EXPECT_EQ(x.xPo->Executable(), c.sExe);
    EXPECT_EQ(x.xPo->Parameters(), c.xParams);
    EXPECT_EQ(x.sFileOut, c.sFileOut);
    EXPECT_EQ(x.sFileErr, c.sFileErr);
    EXPECT_EQ(x.fStdOutToFile, !c.sFileOut.isEmpty());
    EXPECT_EQ(x.fErrOutToFile, !c.sFileErr.isEmpty());
  }
}

// The child writes its redirect files itself: two streams sent to one file
// share one descriptor and keep the order written; only what is not
// redirected reaches the callbacks; a missing folder fails the start, as
// in the shell.
TEST(ConsoleTask, RedirectFilesAreWrittenByTheChildInTheOrderWritten) {
  testkit::TempDir xDir;
  const QString sDir = QString::fromStdString(xDir.path().string());
  const struct {
    const char* sRedirects;
    const char* sFile;  // the content of o.txt
    const char* sOut;
    const char* sErr;
  } axCases[] = {
      {"> o.txt 2>&1", "O1\nE1\nO2\nE2\nO3\n", "", ""},
      {"2> o.txt 1>&2", "O1\nE1\nO2\nE2\nO3\n", "", ""},
      {"> o.txt", "O1\nO2\nO3\n", "", "E1\nE2\n"},
      {"2>&1 > o.txt", "O1\nO2\nO3\n", "E1\nE2\n", ""},
      {"2>&1", nullptr, "O1\nE1\nO2\nE2\nO3\n", ""},
      {"1>&2", nullptr, "", "O1\nE1\nO2\nE2\nO3\n"},
  };
  for (const auto& c : axCases) {
    SCOPED_TRACE(c.sRedirects);
    // A file left by the row before would spoil the rows that expect none.
    QFile::remove(sDir + "/o.txt");
    TRun r;
    r.xT.xPo->SetCurrentDirectory(sDir);
    r.RunP(sChildF("out O1 err E1 out O2 err E2 out O3 ") + c.sRedirects);
    EXPECT_EQ(r.xT.ExitCode(), 0u);
    EXPECT_EQ(r.sOut, c.sOut);
    // For "2>&1 > o.txt" the errors took over the output's pipe before it was redirected, so E1
    // and E2 arrive in sOut.
    EXPECT_EQ(r.sErr, c.sErr);
    EXPECT_EQ(QFile::exists(sDir + "/o.txt"), c.sFile != nullptr);
    if (c.sFile) {
      EXPECT_EQ(testkit::readFile(xDir / "o.txt"), c.sFile);
    }
  }
  TRun r;
  r.xT.xPo->SetCurrentDirectory(sDir);
  r.xT.SetCommand(sChildF("out a") + " > sub/o.txt");
  try {
    r.xT.RunP();
    ADD_FAILURE() << "a redirect into a missing folder started";
  } catch (const EProcess& e) {
    EXPECT_TRUE(e.Message().contains("No such file or directory")) << e.Message().toStdString();
  }
  EXPECT_EQ(r.xT.eConsoleTaskState, ctsNew);
  EXPECT_FALSE(QFileInfo::exists(sDir + "/sub"));
}

TEST(ConsoleTask, IndirectRunThroughTheShell) {
  TRun r;
  r.RunP("echo hi; echo bad >&2; exit 4", true);
  EXPECT_EQ(r.sOut, "hi\n");
  EXPECT_EQ(r.sErr, "bad\n");
  EXPECT_TRUE(r.xT.IndirectError());
  EXPECT_EQ(r.xT.ExitCode(), 4u);
  EXPECT_TRUE(r.xT.sInfoF().startsWith("[test] [I]echo hi;")) << r.xT.sInfoF().toStdString();
  r.RunP("printf 'a b' | wc -c", true);
  // sOut still begins with the hi of the first run, and some wc programs pad the number; trimming
  // and taking the last character leaves the 3 for the bytes of "a b".
  EXPECT_EQ(r.sOut.trimmed().right(1), "3");
  EXPECT_FALSE(r.xT.IndirectError());
  EXPECT_EQ(r.xT.ExitCode(), 0u);
  // The line is the shell's whole, its redirects included.
  testkit::TempDir xDir;
  r.xT.xPo->SetCurrentDirectory(QString::fromStdString(xDir.path().string()));
  r.RunP("echo \"$HOME\" > \"$PWD/o.txt\"", true);
  EXPECT_EQ(r.xT.ExitCode(), 0u);
  EXPECT_EQ(testkit::readFile(xDir / "o.txt"), qgetenv("HOME").toStdString() + "\n");
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString((xDir / "$PWD").string())));
}

// Each row sets a total and an idle limit and names the one that must strike. The silent child
// passes 0.4 s idle long before 10 s in total; the loop prints about every 50 ms, so 1.5 s of
// silence does not come and the total of 2.5 s ends it; the last row has idle 0 and must still end
// by its total limit of 0.5 s.
TEST(ConsoleTask, TimeoutsKillTheRunWithExitCodeOne) {
  const TDateTime xSec = dSecondsToDtF(1);
  struct Case {
    QString sCmd;
    TDateTime xTotal, xIdle;
    const char* sState;
  } cases[] = {
      // Sleeping without a sound: idle.
      {sChildF("sleep 30000"), 10 * xSec, 0.4 * xSec, "IdleTimeout"},
      // Hardly any processor time, but steady output (read every 500 ms): not idle.
      {"while :; do echo x; sleep 0.05; done", 2.5 * xSec, 1.5 * xSec, "Timeout"},
      // A shell whose child ignores the polite end: the whole tree goes.
      {"trap '' TERM; sleep 30 & echo $!; wait", 0.5 * xSec, 0, "Timeout"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sCmd.toStdString());
    TRecordingSink xSink;
    TRun r;
    r.xT.iStatusIntervalMs = 50;
    r.xT.xTimeoutTotal = c.xTotal;
    r.xT.xTimeoutIdle = c.xIdle;
    QElapsedTimer xT;
    xT.start();
    r.RunP(c.sCmd, !c.sCmd.startsWith(sTestChildF()));
    EXPECT_LT(xT.elapsed(), 20000);  // long before the child's 30 s
    EXPECT_EQ(r.xT.ExitCode(), 1u);
    EXPECT_EQ(r.iEnds, 1);
    const QString sDone = sLineWithF(xSink.xTexts(), "cmd failed [");
    EXPECT_TRUE(sDone.contains(QStringLiteral("] with [%1],state=1 (").arg(c.sState))) << sDone.toStdString();
    const pid_t iPid = static_cast<pid_t>(r.xT.xPo->ProcessID());
    // An ended child that nobody has waited for keeps its /proc entry, so this also shows that it
    // was reaped.
    EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(iPid)));
    if (c.sCmd.contains("trap")) {
      const QString sGrandchild = r.sOut.trimmed();
      ASSERT_FALSE(sGrandchild.isEmpty());
      // The sleep is not the task's own child, so its end may show a little later. A Z after the
      // bracketed name in stat marks a process that has ended but is not yet collected, which
      // counts as gone.
      EXPECT_TRUE(fSpinUntilF(
          [&] {
            return !std::filesystem::exists("/proc/" + sGrandchild.toStdString() + "/stat") ||
                   testkit::readFile("/proc/" + sGrandchild.toStdString() + "/stat").find(") Z") !=
                       std::string::npos;
          },
          3000));
    }
  }
}

// How a run ended, as the user reads it: a signal of its own (from outside
// here) with its name, a status, a shell's status for a command a signal ended.
TEST(ConsoleTask, TheEndTextNamesTheStatusOrTheSignal) {
  TRecordingSink xSink;
  {
    TRun r;
    r.xT.SetCommand(sChildF("sleep 30000"));
    r.xT.RunP();
    // Sent past the task, so that it looks like a signal from outside and not like KillP.
    ASSERT_EQ(::kill(pid_t(r.xT.xPo->ProcessID()), SIGTERM), 0);
    r.xT.WaitP();
    EXPECT_EQ(r.xT.ExitSignal(), SIGTERM);
    // As in a shell, a signal shows as 128 plus its number: 128 + 15 = 143.
    EXPECT_EQ(r.xT.ExitCode(), 128u + SIGTERM);
    EXPECT_EQ(r.xT.sExitTextF(), "Beendet durch Signal 15 (Terminated)");
    const QString sEnd = sLineWithF(xSink.xTexts(), "cmd failed [");
    EXPECT_TRUE(sEnd.contains(",state=143 signal=15 (Terminated) (")) << sEnd.toStdString();
  }
  const struct {
    // 141 is 128 + 13, the number of SIGPIPE, hence the name in brackets; 4 is below that range
    // and stays bare.
    const char *sLine, *sText;
  } axCases[] = {{"exit 4", "Exitcode 4"}, {"exit 141", "Exitcode 141 (Broken pipe)"}, {"true", "Exitcode 0"}};
  for (const auto& c : axCases) {
    TRun r;
    r.RunP(QString::fromLatin1(c.sLine), true);
    EXPECT_EQ(r.xT.ExitSignal(), 0) << c.sLine;
    EXPECT_EQ(r.xT.sExitTextF(), c.sText) << c.sLine;
  }
}

TEST(ConsoleTask, KillAndDestroyEndTheRun) {
  TRecordingSink xSink;
  TRun r;
  r.xT.SetCommand(sChildF("sleep 30000"));
  r.xT.RunP();
  r.xT.RunP();  // running already: only logged
  EXPECT_FALSE(sLineWithF(xSink.xTexts(), "] is active already").isEmpty());
  const pid_t iPid = static_cast<pid_t>(r.xT.xPo->ProcessID());
  r.xT.KillP(5);
  EXPECT_EQ(r.xT.ExitCode(), 5u);
  EXPECT_EQ(r.iEnds, 1);
  EXPECT_TRUE(sLineWithF(xSink.xTexts(), "cmd failed [").contains("with [kill],state=5"));
  EXPECT_EQ(r.xT.ExitSignal(), 0);  // ended by the task, not by a signal of its own
  EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(iPid)));
  r.xT.KillP(6);  // done already: nothing happens
  EXPECT_EQ(r.iEnds, 1);

  // These live outside the block because the end callback runs while the task is being destroyed,
  // when its code can still be read but not afterwards.
  int iEnds = 0;
  quint32 iCode = 0;
  pid_t iPid2;
  {
    TConsoleTask x;
    x.PrepareP({}, [&](TConsoleTask* t) { ++iEnds, iCode = t->ExitCode(); }, {}, {}, {});
    x.SetCommand(sChildF("sleep 30000"));
    x.RunP();
    iPid2 = static_cast<pid_t>(x.xPo->ProcessID());
  }
  EXPECT_EQ(iEnds, 1);
  EXPECT_EQ(iCode, 1u);
  EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(iPid2)));

  // A task told so frees itself after its end callback.
  QPointer<TConsoleTask> xSelf(new TConsoleTask);
  // The task deletes itself, so the test must not; QPointer turns null when that happens.
  xSelf->fFreeOnDone = true;
  xSelf->SetCommand(sChildF("out x"));
  xSelf->RunP();
  EXPECT_TRUE(fSpinUntilF([&] { return xSelf.isNull(); }));
}

TEST(ConsoleTask, TextIsDecodedWholeEvenWhenReadsSplitCharacters) {
  TRun r;
  r.xT.eEncOut = ceUtf8;
  // Each group is 2 + 3 + 4 = 9 bytes, 180000 in all, more than a Linux pipe holds by default, so
  // it arrives in several reads that can end inside a character. The raw bytes 61 ff 00 62 follow.
  r.RunP(sChildF("utf8 20000 raw 61ff0062"));
  QString sWant;
  for (int i = 0; i < 20000; ++i) sWant += QStringLiteral("ä€😀");
  sWant += QStringLiteral("a\uFFFDb");  // an invalid byte is replaced, a zero byte left out
  EXPECT_EQ(r.sOut.size(), sWant.size());
  EXPECT_TRUE(r.sOut == sWant);
  EXPECT_EQ(r.xT.ExitCode(), 0u);

  // UTF-16: an odd last byte is a code unit with a zero high byte.
  r.sOut.clear();
  r.xT.eEncOut = ceWide;
  // Low byte first: 41 00 is A, e4 20 is U+20E4 and the lone 43 becomes C.
  r.RunP(sChildF("raw 4100e42043"));
  EXPECT_EQ(r.sOut, QStringLiteral("A\u20e4C"));
}

TEST(ConsoleTask, SendProgressAndParameters) {
  TRun r;
  r.xT.SetCommand(sChildF("cat"));
  r.xT.RunP();
  r.xT.PipeSendP(QStringLiteral("grüß"));
  EXPECT_TRUE(fSpinUntilF([&] { return r.sOut == QStringLiteral("grüß\n"); }));
  r.xT.KillP(0);

  TConsoleTask x;
  x.xTimeGuess = 0;
  x.xTimeoutTotal = 0;
  EXPECT_EQ(x.bProgressF(), 0);
  x.xTimeGuess = dSecondsToDtF(60);
  x.xTimeStart = Now() - dSecondsToDtF(30);
  EXPECT_EQ(x.bProgressF(), 50);
  x.xTimeStart = Now() - dSecondsToDtF(120);
  // 120 s of a guessed 60 s would be 200 percent and is held at 100.
  EXPECT_EQ(x.bProgressF(), 100);
  x.xTimeGuess = 0;
  x.xTimeoutTotal = dSecondsToDtF(240);
  EXPECT_EQ(x.bProgressF(), 50);

  x.SetCommand("quistal64 -i a.laz b.laz -o x.txt");
  // The name matches in either case, and its value runs over several words up to the next option.
  EXPECT_EQ(x.sParamByNameF("-I"), "a.laz b.laz");
  EXPECT_EQ(x.sParamByNameF("-o"), "x.txt");
  EXPECT_EQ(x.sParamByNameF("-x"), "");
}

TEST(ConsoleTask, PausedReadingHoldsTheChildWhichIsNotIdle) {
  TRun r;
  r.xT.iStatusIntervalMs = 50;
  // The pause below lasts 1.5 s, three times this limit, so an idle check that ignored it would
  // end the run.
  r.xT.xTimeoutIdle = dSecondsToDtF(0.5);
  // Six million characters do not fit in the pipe, so the child blocks in its write while reading
  // is paused.
  r.xT.SetCommand(sChildF("outn 6000000 out end"));
  r.xT.RunP();
  r.xT.SetReadPaused(true);
  // The child fills the pipe and waits; nothing is read, and it is not idle.
  fSpinUntilF([] { return false; }, 1500);
  EXPECT_EQ(r.xT.eConsoleTaskState, ctsRunning);
  EXPECT_TRUE(r.sOut.isEmpty());
  r.xT.SetReadPaused(false);
  r.xT.WaitP();
  EXPECT_EQ(r.sOut.size(), 6000000 + 4);
  EXPECT_TRUE(r.sOut.endsWith("end\n"));
  EXPECT_EQ(r.xT.ExitCode(), 0u);
  // Typed input is a sign of life too.
  r.xT.SetCommand(sChildF("cat"));
  r.xT.RunP();
  r.xT.PipeWriteP(QStringLiteral("ab"));
  EXPECT_TRUE(r.xT.xWatch && r.xT.xWatch->fActivity);
  r.xT.KillP(0);
}

TEST(ConsoleTask, FailedStartRaisesAndLeavesTheTaskNew) {
  xTestAppF();
  const size_t iFdBefore = iOpenFdCountF();
  {
    TRun r;
    r.xT.SetCommand("/nonexistent/tool -x");
    EXPECT_THROW(r.xT.RunP(), EProcess);
    EXPECT_EQ(r.xT.eConsoleTaskState, ctsNew);
    EXPECT_EQ(r.iStarts, 0);
    r.xT.WaitP();  // nothing started: returns at once
  }
  EXPECT_EQ(iOpenFdCountF(), iFdBefore);
}

TEST(MsDosInfo, CommandWordsAndDescriptions) {
  TMsDosCmd e;
  // The first word decides, in either case of letters; what follows it is ignored.
  EXPECT_TRUE(TMsDosInfo::fIsDosCmdF("Copy a b"));
  EXPECT_TRUE(TMsDosInfo::fDosCmdF("cd", e));
  EXPECT_EQ(e, mdcCd);
  EXPECT_TRUE(TMsDosInfo::fDosCmdF("SET x=1", e));
  EXPECT_EQ(e, mdcSet);
  EXPECT_TRUE(TMsDosInfo::fDosCmdF("wmic", e));
  EXPECT_EQ(e, mdcWmic);
  // Pins the enum's numbering: an entry put in before mdcWmic would shift it.
  EXPECT_EQ(static_cast<int>(mdcWmic), 83);
  EXPECT_FALSE(TMsDosInfo::fIsDosCmdF("ls -l"));
  EXPECT_FALSE(TMsDosInfo::fIsDosCmdF(""));
  EXPECT_EQ(TMsDosInfo::sDosCmdDescF("ren"), "");
  EXPECT_EQ(TMsDosInfo::sDosCmdDescF("rename x y"), "Benennt Dateien um");
  EXPECT_EQ(TMsDosInfo::sDosCmdDescF("nothing"), "");
  EXPECT_EQ(TMsDosInfo::sMsDosCmdDescF(mdcXcopy), "Kopiert mehrfach Dateien");
}

TEST(MsDosInfo, DescriptionsFollowALanguageSwitch) {
  // Asked once in German first, so that a text kept from the first call would show up after the
  // switch.
  EXPECT_EQ(TMsDosInfo::sDosCmdDescF("rename"), "Benennt Dateien um");
  testkit::TempDir xDir;
  testkit::writeFile(xDir / "t.lng", "de;en\nBenennt Dateien um;Renames files\n");
  TKqLangTextfile xLang(QString::fromStdString((xDir / "t.lng").string()));
  xLang.SetLangIsoApplication(eLi_en);
  // xLang is local and xKqLang global, so the old pointer goes back before the check and before
  // xLang ends.
  TKqLang* xOld = xKqLang;
  xKqLang = &xLang;
  const QString sDesc = TMsDosInfo::sDosCmdDescF("rename");
  xKqLang = xOld;
  EXPECT_EQ(sDesc, "Renames files");
}
