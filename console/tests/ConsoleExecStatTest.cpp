// The record of tool runs: rows read back with sqlite3 after real stand-in
// runs, input sizes, the argument value history and its load from the rows
// of the last days.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>

#include "ConsoleExecStat.h"
#include "ConsoleTestSupport.h"
#include "DataUser.h"
#include "KqConsoleWrap.h"
#include "ListLri.h"

namespace {

std::string sSqlite3F(const QString& sFile, const std::string& sSql) {
  return testkit::sqlite3(sFile.toStdString(), sSql);
}

void FileWriteP(const QString& sFile, qint64 iBytes) {
  QFile xF(sFile);
  ASSERT_TRUE(xF.open(QIODevice::WriteOnly));
  ASSERT_TRUE(xF.resize(iBytes));
}

struct TExecStatRig {
  TSampleCatalogue xCat;
  testkit::TempDir xDir;
  QString sFolder = QString::fromStdString(xDir.path().string());
  QString sDb = sFolder + QStringLiteral("/user/tavenor.db3");
  std::unique_ptr<TdmUser> xDm;
  std::unique_ptr<TConsoleExecStat> xEs;
  TLriStringLines xLines;
  TListLri xList{&xLines, xCat.xCache.get()};

  TExecStatRig() {
    qputenv("PATH", (sBrekkansDirF() + u':' + qEnvironmentVariable("PATH")).toLocal8Bit());
    TdmUser::xDbFileF = [this] { return sDb; };
    xDm = std::make_unique<TdmUser>();
    xDm->tmDbInit->stop();
    xDm->InitP();
    xEs = std::make_unique<TConsoleExecStat>(xDm.get());
    xEs->xFolderF = [this] { return sFolder; };
    xEs->xProjectF = [] { return QStringLiteral("Proj"); };
  }
  ~TExecStatRig() {
    xEs.reset();
    xDm.reset();
    TdmUser::xDbFileF = nullptr;
  }

  // Runs the single line as the console does: the row at the start, its
  // completion at the end.
  void RunP(const QString& sLine, bool fThroughShell = false) {
    xLines.xSl = {sLine};
    xList.MatchFullP();
    TLasRunItem* xLri = nullptr;
    ASSERT_TRUE(xList.fLasRunItemOfLineF(0, xLri));
    const TLriRunPlan xPlan = xLri->xRunPlanF({sFolder, false, {}});
    TConsoleTask xTask;
    xTask.SetIndirect(xPlan.fIndirect || fThroughShell);
    xTask.SetCommand(xPlan.sLineRun);
    xTask.xPo->SetCurrentDirectory(sFolder);
    xTask.PrepareP([&](TConsoleTask* x) { xEs->ExecStatInsertP(x, xLri); },
                   [&](TConsoleTask* x) { xEs->ExecStatDoneP(x, xLri); }, {}, {}, {});
    xTask.RunP();
    xTask.WaitP();
  }
  std::string sRowsF(const std::string& sCols) {
    return sSqlite3F(sDb, "SELECT group_concat(" + sCols + ", '|') FROM (SELECT * FROM ExecStat ORDER BY Id)");
  }
};

TEST(ConsoleExecStat, ToolRunsMakeCompletedRowsShellLinesNone) {
  TExecStatRig x;
  FileWriteP(x.sFolder + "/a.laz", 3 * 1048576);
  FileWriteP(x.sFolder + "/b.laz", 1048576 + 1000);
  x.RunP("quistal -i *.laz -sleep 300");
  x.RunP("echo hello");
  x.RunP("dunmere64 -o x.laz");
  x.RunP("quistal -i *.laz -sleep 300");
  EXPECT_EQ(x.sRowsF("Brekkan||','||DataFile||','||DataSizeMb||','||Arguments||','||Project||','||(Note IS NULL OR Note='')"),
            "quistal,*.laz,4,-i *.laz -sleep 300,Proj,1|dunmere64,,0,-o x.laz,Proj,1|quistal,*.laz,4,-i *.laz -sleep 300,Proj,1");
  // Every row has its start, its user and its own duration (the sleeping runs at least 0.3 s).
  EXPECT_EQ(sSqlite3F(x.sDb, "SELECT count(*) FROM ExecStat WHERE CreatedAt IS NOT NULL AND CreatedBy<>'' "
                               "AND DurationHhmmss IS NOT NULL"),
            "3");
  EXPECT_EQ(sSqlite3F(x.sDb, "SELECT count(*) FROM ExecStat WHERE Brekkan='quistal' "
                             "AND DurationHhmmss >= '00:00:00.3'"),
            "2");
  EXPECT_EQ(x.xEs->xSlArgHist(), QStringList({"i0=*.laz;", "sleep0=300;", "o0=x.laz;"}));
}

// The size counts every input, however the line names them; the data file is the first.
TEST(ConsoleExecStat, TheSizeCountsEveryInput) {
  TExecStatRig x;
  FileWriteP(x.sFolder + "/big.laz", 2 * 1048576 + 1048576 / 2);
  FileWriteP(x.sFolder + "/small.laz", 1048576 + 1048576 / 4);
  FileWriteP(x.sFolder + "/with blank.laz", 3 * 1048576);
  x.RunP("quistal -i big.laz small.laz");
  x.RunP("quistal -i big.laz -i small.laz");
  x.RunP("quistal -i big.laz \"with blank.laz\"");
  x.RunP("quistal -i big.laz *.laz");
  EXPECT_EQ(x.sRowsF("DataFile||','||DataSizeMb"), "big.laz,4|big.laz,4|big.laz,6|big.laz,7");
}

TEST(ConsoleExecStat, AToolLineRunThroughTheShellKeepsItsProgram) {
  TExecStatRig x;
  x.RunP("quistal -i a.laz | cat", true);
  EXPECT_EQ(x.sRowsF("Brekkan||','||Arguments"), "quistal,-i a.laz | cat");
  // Run directly the line is refused before its start: no row.
  EXPECT_THROW(x.RunP("quistal -i b.laz | cat"), EProcess);
  EXPECT_EQ(x.sRowsF("Brekkan||','||Arguments"), "quistal,-i a.laz | cat");
}

// A row that cannot be written leaves the older ones alone and is shown in
// the status line, with the reason, not only in the log.
TEST(ConsoleExecStat, AFailedInsertLeavesOlderRowsAloneAndIsShown) {
  TExecStatRig x;
  TRecordingSink xSink(true);
  x.RunP("quistal -i a.laz");
  EXPECT_TRUE(xSink.xStatus.isEmpty()) << xSink.xStatus.join('\n').toStdString();
  const std::string sFirst = x.sRowsF("DataFile||','||DurationHhmmss");
  sSqlite3F(x.sDb, "CREATE TRIGGER NoInsert BEFORE INSERT ON ExecStat BEGIN SELECT RAISE(ABORT, 'locked'); END;");
  x.RunP("quistal -i b.laz -sleep 200");
  EXPECT_EQ(x.sRowsF("DataFile||','||DurationHhmmss"), sFirst);
  // what the user reads last in the status line says what failed and why
  ASSERT_FALSE(xSink.xStatus.isEmpty());
  EXPECT_TRUE(xSink.xStatus.last().contains("Laufstatistik kann nicht gespeichert werden: "))
      << xSink.xStatus.last().toStdString();
  EXPECT_TRUE(xSink.xStatus.last().contains("locked")) << xSink.xStatus.last().toStdString();
}

TEST(ConsoleExecStat, InputSizes) {
  testkit::TempDir xDir;
  const QString s = QString::fromStdString(xDir.path().string());
  QDir(s).mkpath("sub/deeper");
  FileWriteP(s + "/a.las", 1048576);
  FileWriteP(s + "/b.laz", 1048576 / 2 + 1);
  FileWriteP(s + "/sub/c.las", 5 * 1048576);
  FileWriteP(s + "/sub/deeper/d.las", 7 * 1048576);
  const struct {
    const char* sFiles;
    qint64 iMb;
  } axCases[] = {{"", 0},         {"a.las", 1},          {"*.la?", 2},    {"a.las  b.laz", 2}, {"sub", 0},
                 {"sub/*", 5},    {"missing.las", 0},    {"*", 2},        {"sub/c.las a.las", 6}};
  for (const auto& c : axCases) EXPECT_EQ(TConsoleExecStat::iFileSizeMbF(c.sFiles, s), c.iMb) << c.sFiles;
  EXPECT_EQ(TConsoleExecStat::iFileSizeMbF(s + "/sub/c.las", "/nowhere"), 5);
}

TEST(ConsoleExecStat, ValueHistory) {
  QStringList xSl;
  TConsoleExecStat::ArgValueHistAddP(xSl, "-i a.laz -o b.laz");
  EXPECT_EQ(xSl, QStringList({"i0=a.laz;", "o0=b.laz;"}));
  TConsoleExecStat::ArgValueHistAddP(xSl, "-i a.laz");
  TConsoleExecStat::ArgValueHistAddP(xSl, "lead  -I c.laz  d.laz -scale -0.5 2 -v");
  EXPECT_EQ(xSl, QStringList({"i0=a.laz;c.laz;", "o0=b.laz;", "I1=d.laz;", "scale0=-0.5;", "scale1=2;"}));
  // A quoted value is one value, kept as written; one with the list's ";"
  // is left out and its place still counts.
  QStringList xQuoted;
  TConsoleExecStat::ArgValueHistAddP(xQuoted, "-i \"my file.las\" 'b  c.laz' -o 'x;y.laz' last.laz");
  EXPECT_EQ(xQuoted, QStringList({"i0=\"my file.las\";", "i1='b  c.laz';", "o1=last.laz;"}));
  // An entry takes no values once it holds 200 characters.
  QStringList xLong;
  for (int i = 0; i < 60; ++i) TConsoleExecStat::ArgValueHistAddP(xLong, QStringLiteral("-i f%1.laz").arg(i, 2, 10, QChar('0')));
  const QString s = xLong.at(0).section('=', 1);
  EXPECT_GE(s.size(), 200);
  EXPECT_LT(s.size(), 200 + 9);
  EXPECT_TRUE(s.endsWith(";"));
}

TEST(ConsoleExecStat, HistoryLoadsTheRowsOfTheLastDaysNewestFirst) {
  TExecStatRig x;
  sSqlite3F(x.sDb,
            "INSERT INTO ExecStat (CreatedAt, CreatedBy, Brekkan, Arguments) VALUES "
            "(datetime('now','localtime','-1 day'), 'u', 'quistal', '-i yesterday.laz'),"
            "(datetime('now','localtime'), 'u', 'quistal', '-i today.laz'),"
            "(datetime('now','localtime','-800 days'), 'u', 'quistal', '-i old.laz -o old.laz');");
  x.xEs->HistLoadP(1);
  // A run while the list loads lands after the loaded values.
  x.RunP("quistal -i now.laz");
  QDeadlineTimer xDeadline(20000);
  while (!x.xEs->fHistUpdateDone() && !xDeadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  ASSERT_TRUE(x.xEs->fHistUpdateDone());
  // The run's own row may or may not be among those the load read.
  const QStringList xHist = x.xEs->xSlArgHist();
  EXPECT_TRUE(xHist == QStringList({"i0=today.laz;yesterday.laz;now.laz;"}) ||
              xHist == QStringList({"i0=now.laz;today.laz;yesterday.laz;"}))
      << xHist.join(' ').toStdString();
  x.RunP("quistal -i later.laz");
  EXPECT_TRUE(x.xEs->xSlArgHist().value(0).endsWith("later.laz;"));

  TExecStatRig xBroken;
  QFile::remove(xBroken.sDb);
  QFile xF(xBroken.sDb);
  ASSERT_TRUE(xF.open(QIODevice::WriteOnly));
  xF.write("no database at all, just text");
  xF.close();
  xBroken.xEs->HistLoadP(730);
  xDeadline = QDeadlineTimer(20000);
  while (!xBroken.xEs->fHistUpdateDone() && !xDeadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_TRUE(xBroken.xEs->fHistUpdateDone());
  EXPECT_TRUE(xBroken.xEs->xSlArgHist().isEmpty());
}

}  // namespace
