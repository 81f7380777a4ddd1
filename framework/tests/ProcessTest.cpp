/*
 * Tests TProcess and its pipe streams, mostly by running real children, and the quoting and
 * splitting of command lines without a start. A typical run sets options, program and parameters,
 * calls Execute, reads the output to its end and then waits for the exit code. Where handles
 * matter, the open descriptors are counted before the component exists and again after its scope
 * has closed, so its destructor is part of what is tested.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "ProcessTestSupport.h"
#include "TestKit.h"
#include "KqCmdLine.h"
#include "dprocess.h"

namespace {

// Collects output until Read returns zero or less, which for a pipe means that its writers have
// closed it. It therefore blocks as long as the child keeps its output open.
QByteArray xReadAllF(TInputPipeStream* x) {
  QByteArray all;
  char buf[4096];
  for (qint64 n; (n = x->Read(buf, sizeof buf)) > 0;) all.append(buf, n);
  return all;
}

}  // namespace

TEST(Process, CommandLineIsSplitIntoProgramAndParameters) {
  struct Case {
    QString sLine;
    QString sExe;
    QStringList xParams;
  } cases[] = {
      {R"("C:\Program Files\x.exe" -a 'b c')", R"(C:\Program Files\x.exe)", {"-a", "b c"}},
      {" \ttool\r\n-i  a.laz\t", "tool", {"-i", "a.laz"}},
      // Empty quotes are an empty word, as for the shell.
      {R"(tool -m "it's" 'say "hi"' "" x)", "tool", {"-m", "it's", R"(say "hi")", "", "x"}},
      // Words are read as the shell reads them: quoted pieces join the text
      // beside them, '\'' writes a single quote; a backslash before a
      // character the shell takes as it is stays (a direct line refuses it).
      {R"(tool a"b c"d)", "tool", {"ab cd"}},
      {R"(tool 'it'\''s a$(x)' "a \"b\" \$c \d" out\a.laz a\ b)", "tool",
       {"it's a$(x)", R"(a "b" $c \d)", R"(out\a.laz)", "a b"}},
  };
  for (const Case& c : cases) {
    TProcess x;
    x.SetCommandLine(c.sLine);
    EXPECT_EQ(x.Executable(), c.sExe) << c.sLine.toStdString();
    EXPECT_EQ(x.Parameters(), c.xParams) << c.sLine.toStdString();
  }
}

TEST(Process, QuotedNamesReachTheShellAndTheSplitterAsTheyAre) {
  testkit::TempDir xDir;
  const QString sDir = QString::fromStdString(xDir.path().string());
  const QStringList xNames = {"plain_1.las", "a b.las", "a$(touch X).las", "a`touch X`.las", "t>v.las",
                              "a;touch X.las", "a|b&c.las", "it's.las", "q\" -o \"inj.las", "-rf.las", "*.las",
                              "a\\b.las", "%in% ü.las", "~x.las", "'"};
  for (const QString& sName : xNames) {
    SCOPED_TRACE(sName.toStdString());
    const QString sArg = sShellFileArgF(sName);
    // A name that starts like an option is given as a path.
    const QString sExpect = sName.startsWith(u'-') ? "./" + sName : sName;
    // Each quoted name is read twice, by the program's own splitter and below by a real shell, and
    // both must give back the same single word.
    EXPECT_EQ(xCommandLineSplitF("tool " + sArg), QStringList({"tool", sExpect})) << sArg.toStdString();
    TProcess x;
    x.SetOptions({poUsePipes, poStderrToOutPut});
    x.SetCurrentDirectory(sDir);
    x.SetExecutable("/bin/sh");
    // printf repeats its format for each argument, so a name that fell apart into two words would
    // show a second bar in the output.
    x.SetParameters({"-c", "printf '%s|' " + sArg});
    x.Execute();
    // The output is read before the wait: a child that fills the pipe could not end while nobody
    // reads.
    EXPECT_EQ(QString::fromUtf8(xReadAllF(x.Output())), sExpect + u'|');
    EXPECT_TRUE(x.WaitOnExit());
  }
  // Nothing ran: the shell made no file.
  EXPECT_TRUE(QDir(sDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
  EXPECT_EQ(sShellQuoteF("a.las"), "a.las");
  // No command line holds a line break or another control character.
  for (const QString& s : {QString("a\nb.las"), QString("a\rb"), QString("a\tb"), QString("a\u2028b"), QString()})
    EXPECT_TRUE(sShellFileArgF(s).isEmpty()) << s.toStdString();
}

TEST(Process, LineFromProgramAndParametersQuotesPiecesWithBlanks) {
  TProcess x;
  x.SetExecutable("a b.exe");
  x.SetParameters({"x y", "z", R"(say "hi" now)"});
  // The third parameter has blanks too, but it already contains double quotes and is written
  // without further ones.
  EXPECT_EQ(x.sCommandLineF(), R"("a b.exe" "x y" z say "hi" now)");
  x.SetCommandLine("tool -v");
  EXPECT_EQ(x.sCommandLineF(), "tool -v");
}

TEST(Process, OptionsDropWhatContradicts) {
  TProcess x;
  // Of each contradicting pair one option stays: poNewConsole wins over poNoConsole, and
  // poRunSuspended over poWaitOnExit.
  x.SetOptions({poNewConsole, poNoConsole, poRunSuspended, poWaitOnExit, poUsePipes});
  EXPECT_EQ(x.Options(), TProcessOptions({poNewConsole, poRunSuspended, poUsePipes}));
}

TEST(Process, JoinedStreamsExitCodeAndInfo) {
  const size_t iFdBefore = iOpenFdCountF();
  {
    TProcess x;
    x.SetOptions({poUsePipes, poStderrToOutPut});
    x.SetExecutable(sTestChildF());
    // The sleep at the start keeps the child alive while the checks for the running state are
    // made.
    x.SetParameters({"sleep", "100", "out", "a", "err", "b", "out", "c", "exit", "9"});
    x.Execute();
    EXPECT_EQ(x.Stderr(), nullptr);
    EXPECT_TRUE(x.Running());
    EXPECT_TRUE(x.Active());
    // While the child runs, ExitCode reads 0 just as after a good end; ExitStatus tells the two
    // apart with STILL_ACTIVE.
    EXPECT_EQ(x.ExitCode(), 0u);
    EXPECT_EQ(x.ExitStatus(), STILL_ACTIVE);
    EXPECT_TRUE(x.sInfoF().startsWith("proc[running][")) << x.sInfoF().toStdString();
    EXPECT_EQ(xReadAllF(x.Output()), "a\nb\nc\n");
    EXPECT_TRUE(x.WaitOnExit());
    EXPECT_FALSE(x.Running());
    EXPECT_EQ(x.ExitCode(), 9u);
    EXPECT_EQ(x.ProcessID(), x.ThreadID());
    EXPECT_TRUE(x.sInfoF().startsWith("proc[idle][")) << x.sInfoF().toStdString();
    EXPECT_FALSE(x.Terminate(3));  // ended: nothing changes
    EXPECT_EQ(x.ExitCode(), 9u);

    // A second run on the same component frees the first run's streams.
    x.SetParameters({"cat"});
    x.Execute();
    ASSERT_NE(x.Input(), nullptr);
    EXPECT_EQ(x.Input()->Write("ping", 4), 4);
    // Closing the pipe gives the child its end of input. With the pipe left open, a child that
    // copies until then would not finish, and the read below would wait for it.
    x.CloseInput();
    EXPECT_EQ(xReadAllF(x.Output()), "ping");
    EXPECT_TRUE(x.WaitOnExit());
    EXPECT_EQ(x.ExitCode(), 0u);
  }
  EXPECT_EQ(iOpenFdCountF(), iFdBefore);
}

TEST(Process, TerminateTakesTheGivenExitCode) {
  TProcess x;
  x.SetOptions({poUsePipes});
  x.SetCommandLine(sTestChildF() + " sleep 30000");
  x.SetActive(true);
  EXPECT_TRUE(x.Running());
  // Both calls return the suspend count from before the call: 0 for a running process, then 1 for
  // the one just suspended.
  EXPECT_EQ(x.Suspend(), 0);
  EXPECT_EQ(x.Resume(), 1);
  EXPECT_TRUE(x.Terminate(17));
  EXPECT_FALSE(x.Running());
  EXPECT_EQ(x.ExitCode(), 17u);
  // A killed child that nobody has waited for keeps its /proc entry as a zombie, so the missing
  // entry shows that Terminate also collected it.
  EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(x.ProcessID())));
}

TEST(Process, StartFailuresRaiseAndLeakNothing) {
  const size_t iFdBefore = iOpenFdCountF();
  {
    TProcess x;
    x.SetOptions({poUsePipes});
    try {
      x.Execute();
      FAIL();
    } catch (const EProcess& e) {
      EXPECT_EQ(e.Message(), "Cannot execute empty command-line");
    }
    // The same component is used again after the failed start, which must not have left it in a
    // running state.
    x.SetCommandLine("/nonexistent/tool -x");
    try {
      x.Execute();
      FAIL();
    } catch (const EProcess& e) {
      // the system's reason in words
      EXPECT_EQ(e.Message(), "Failed to execute /nonexistent/tool -x : " + QString::fromLocal8Bit(std::strerror(ENOENT)));
    }
    EXPECT_FALSE(x.Running());
    // Pipes were asked for, but a failed start must leave no stream behind; the descriptor count
    // below checks the same for the handles.
    EXPECT_EQ(x.Output(), nullptr);
  }
  EXPECT_EQ(iOpenFdCountF(), iFdBefore);
}

TEST(Process, InputPipeSeeksOnlyForwardByReading) {
  TProcess x;
  x.SetOptions({poUsePipes});
  x.SetExecutable(sTestChildF());
  x.SetParameters({"outn", "400"});
  x.Execute();
  TInputPipeStream* xOut = x.Output();
  // A pipe has no random access, so skipping means reading and dropping bytes. Relative to the
  // start, 350 is reached from 300 by dropping 50 more; a target behind the current position
  // raises EPipeSeek.
  EXPECT_EQ(xOut->Seek(300, soCurrent), 300);
  EXPECT_EQ(xOut->Position(), 300);
  EXPECT_EQ(xOut->Seek(350, soBeginning), 350);
  EXPECT_THROW(xOut->Seek(-1, soCurrent), EPipeSeek);
  EXPECT_THROW(xOut->Seek(10, soBeginning), EPipeSeek);
  try {
    xOut->Seek(0, soEnd);
    FAIL();
  } catch (const EPipeSeek& e) {
    EXPECT_EQ(e.Message(), "Cannot seek on pipes");
  }
  char c = 0;
  EXPECT_EQ(xOut->Read(&c, 1), 1);
  // The child writes the alphabet over and over, so the byte at offset 350 is letter number 350 %
  // 26 = 12 counted from a, which is m.
  EXPECT_EQ(c, 'a' + 350 % 26);
  // Of 400 bytes, 350 were skipped and one was read, which leaves 49.
  EXPECT_EQ(xReadAllF(xOut).size(), 49);
  EXPECT_EQ(xOut->NumBytesAvailable(), 0);

  try {
    xOut->Write("x", 1);
    FAIL();
  } catch (const EStreamError& e) {
    EXPECT_EQ(e.Message(), "Cannot write to this stream, not implemented");
  }
  // Each stream works in one direction only: the child's input cannot be read, as its output
  // cannot be written above.
  EXPECT_THROW(x.Input()->Read(&c, 1), EStreamError);
  try {
    x.Input()->Seek(0, soBeginning);
    FAIL();
  } catch (const EStreamError& e) {
    EXPECT_EQ(e.Message(), "Invalid seek in TProcess");
  }
  EXPECT_TRUE(x.WaitOnExit());
}
