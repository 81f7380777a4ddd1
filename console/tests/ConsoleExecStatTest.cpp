// The record of tool runs: rows read back with sqlite3 after real stand-in
// runs, input sizes, the argument value history and its load from the rows
// of the last days.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <atomic>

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

// While it lives, every database opened goes through a shim over the
// system's file layer that counts the syncs (the waits for the disk).
class TSyncCounter {
 public:
  static inline std::atomic<int> iSyncs{0};
  TSyncCounter() {
    xBase = sqlite3_vfs_find(nullptr);
    xVfs = *xBase;
    xVfs.zName = "tav_sync_count";
    xVfs.szOsFile = int(sizeof(TFile)) + xBase->szOsFile;
    xVfs.pAppData = xBase;
    xVfs.xOpen = &OpenF;
    sqlite3_vfs_register(&xVfs, 1);
  }
  ~TSyncCounter() {
    sqlite3_vfs_unregister(&xVfs);
    sqlite3_vfs_register(xBase, 1);
  }

 private:
  struct TFile {
    sqlite3_file xHead;
    sqlite3_file* xReal;
  };
  static sqlite3_file* RealF(sqlite3_file* x) { return reinterpret_cast<TFile*>(x)->xReal; }
  static int OpenF(sqlite3_vfs* xV, sqlite3_filename sName, sqlite3_file* xF, int iFlags, int* piOut) {
    auto* xBaseVfs = static_cast<sqlite3_vfs*>(xV->pAppData);
    auto* x = reinterpret_cast<TFile*>(xF);
    x->xReal = reinterpret_cast<sqlite3_file*>(x + 1);
    const int rc = xBaseVfs->xOpen(xBaseVfs, sName, x->xReal, iFlags, piOut);
    x->xHead.pMethods = x->xReal->pMethods ? &xIo : nullptr;
    return rc;
  }
  static inline const sqlite3_io_methods xIo = {
      3,
      [](sqlite3_file* f) { return RealF(f)->pMethods->xClose(RealF(f)); },
      [](sqlite3_file* f, void* p, int n, sqlite3_int64 o) { return RealF(f)->pMethods->xRead(RealF(f), p, n, o); },
      [](sqlite3_file* f, const void* p, int n, sqlite3_int64 o) {
        return RealF(f)->pMethods->xWrite(RealF(f), p, n, o);
      },
      [](sqlite3_file* f, sqlite3_int64 n) { return RealF(f)->pMethods->xTruncate(RealF(f), n); },
      [](sqlite3_file* f, int i) {
        ++iSyncs;
        return RealF(f)->pMethods->xSync(RealF(f), i);
      },
      [](sqlite3_file* f, sqlite3_int64* p) { return RealF(f)->pMethods->xFileSize(RealF(f), p); },
      [](sqlite3_file* f, int i) { return RealF(f)->pMethods->xLock(RealF(f), i); },
      [](sqlite3_file* f, int i) { return RealF(f)->pMethods->xUnlock(RealF(f), i); },
      [](sqlite3_file* f, int* p) { return RealF(f)->pMethods->xCheckReservedLock(RealF(f), p); },
      [](sqlite3_file* f, int i, void* p) { return RealF(f)->pMethods->xFileControl(RealF(f), i, p); },
      [](sqlite3_file* f) { return RealF(f)->pMethods->xSectorSize(RealF(f)); },
      [](sqlite3_file* f) { return RealF(f)->pMethods->xDeviceCharacteristics(RealF(f)); },
      [](sqlite3_file* f, int i, int n, int b, void volatile** p) {
        return RealF(f)->pMethods->xShmMap(RealF(f), i, n, b, p);
      },
      [](sqlite3_file* f, int o, int n, int fl) { return RealF(f)->pMethods->xShmLock(RealF(f), o, n, fl); },
      [](sqlite3_file* f) { RealF(f)->pMethods->xShmBarrier(RealF(f)); },
      [](sqlite3_file* f, int i) { return RealF(f)->pMethods->xShmUnmap(RealF(f), i); },
      [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return RealF(f)->pMethods->xFetch(RealF(f), o, n, p); },
      [](sqlite3_file* f, sqlite3_int64 o, void* p) { return RealF(f)->pMethods->xUnfetch(RealF(f), o, p); },
  };
  sqlite3_vfs* xBase = nullptr;
  sqlite3_vfs xVfs{};
};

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

// F5 on thirty tool lines: every start and end is recorded on the GUI thread
// without one wait for the disk, and the files as a kill of the program at
// that moment leaves them hold every row, complete.
TEST(ConsoleExecStat, ThirtyRunsWaitForNoDiskAndSurviveAKill) {
  TSyncCounter xCount;
  {
    TExecStatRig x;
    x.RunP("quistal -i a.laz");  // the database is open from here on
    for (int i = 0; i < 30; ++i) x.xLines.xSl.append(QStringLiteral("quistal -i t%1.laz -o o%1.laz").arg(i));
    x.xList.MatchFullP();
    std::vector<std::unique_ptr<TConsoleTask>> xTasks;
    std::vector<TLasRunItem*> xItems;
    for (int i = 1; i <= 30; ++i) {
      TLasRunItem* xLri = nullptr;
      ASSERT_TRUE(x.xList.fLasRunItemOfLineF(i, xLri));
      xItems.push_back(xLri);
      xTasks.push_back(std::make_unique<TConsoleTask>());
      xTasks.back()->SetCommand(x.xLines.xSl.at(i));
    }
    const int iSyncsBefore = TSyncCounter::iSyncs;
    for (size_t i = 0; i < 30; ++i) x.xEs->ExecStatInsertP(xTasks[i].get(), xItems[i]);
    for (size_t i = 0; i < 30; ++i) {
      xTasks[i]->xTimeDuration = 1.0 / 86400;
      x.xEs->ExecStatDoneP(xTasks[i].get(), xItems[i]);
    }
    EXPECT_EQ(TSyncCounter::iSyncs - iSyncsBefore, 0);
    // What the files hold now, before the program closes the database. This
    // half passes with or without the write-ahead log (without it, every row
    // is in the main file already): it guards that no row is held back in
    // memory, not the log itself, which the count of waits above guards.
    const QString sKilled = x.sFolder + "/killed/";
    QDir().mkpath(sKilled);
    for (const QString& s : {QStringLiteral(""), QStringLiteral("-wal")}) {
      if (QFile::exists(x.sDb + s)) {
        ASSERT_TRUE(QFile::copy(x.sDb + s, sKilled + "tavenor.db3" + s));
      }
    }
    EXPECT_EQ(sSqlite3F(sKilled + "tavenor.db3", "SELECT count(*), count(DurationHhmmss), min(DataFile) FROM ExecStat "
                                                  "WHERE DataFile LIKE 't%'"),
              "30|30|t0.laz");
  }
}

// Rows an earlier start left without an end (the program was killed during
// the runs) read "not ended" from the next start on; ended rows, rows with a
// note and the rows of the runs of this start keep what they hold.
TEST(ConsoleExecStat, RunsAnEarlierStartLeftOpenAreMarkedNotEnded) {
  TExecStatRig x;
  sSqlite3F(x.sDb,
            "INSERT INTO ExecStat (CreatedAt, CreatedBy, Brekkan, Arguments, DurationHhmmss, Note) VALUES "
            "(datetime('now','localtime','-1 hour'), 'u', 'quistal', '-i ended.laz', '00:00:01', NULL),"
            "(datetime('now','localtime','-1 hour'), 'u', 'quistal', '-i open.laz', NULL, NULL),"
            "(datetime('now','localtime','-1 hour'), 'u', 'quistal', '-i empty.laz', '', ''),"
            "(datetime('now','localtime','-1 hour'), 'u', 'quistal', '-i noted.laz', NULL, 'Exitcode 3');");
  // A run of this start that is still going: its input is there, so the tool
  // sleeps (with it missing the tool ends at once, often before the watch
  // first looks, and the run is over when the rows are read).
  FileWriteP(x.sFolder + "/a.laz", 1);
  x.xLines.xSl = {QStringLiteral("quistal -i a.laz -sleep 600000")};
  x.xList.MatchFullP();
  TLasRunItem* xLri = nullptr;
  ASSERT_TRUE(x.xList.fLasRunItemOfLineF(0, xLri));
  TConsoleTask xTask;
  xTask.SetCommand(x.xLines.xSl.at(0));
  xTask.xPo->SetCurrentDirectory(x.sFolder);
  xTask.PrepareP([&](TConsoleTask* t) { x.xEs->ExecStatInsertP(t, xLri); },
                 [&](TConsoleTask* t) { x.xEs->ExecStatDoneP(t, xLri); }, {}, {}, {});
  xTask.RunP();
  ASSERT_GT(xTask.iTag, 0);
  x.xEs->HistLoadP(1);
  const std::string sNotes = "SELECT group_concat(Arguments || '=' || ifnull(Note, '-'), '|') FROM "
                             "(SELECT * FROM ExecStat ORDER BY Id)";
  EXPECT_EQ(sSqlite3F(x.sDb, sNotes),
            "-i ended.laz=-|-i open.laz=Lauf nicht beendet|-i empty.laz=Lauf nicht beendet|"
            "-i noted.laz=Exitcode 3|-i a.laz -sleep 600000=-");
  xTask.KillP(1);
  // the history's reader is done before its database goes
  QDeadlineTimer xDeadline(120000);
  while (!x.xEs->fHistUpdateDone() && !xDeadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_TRUE(x.xEs->fHistUpdateDone());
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
