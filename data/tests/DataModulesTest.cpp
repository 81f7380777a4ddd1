// The data modules: the user database created with its seed maps, the colour
// map round trip, deleting a map with its entries, the SQL routines, the
// catalogue's connect and stamps, and a killed map save.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QLabel>
#include <QRegularExpression>
#include <QThread>

#include "../../framework/ui/tests/KqUiTestSupport.h"
#include "DataMain.h"
#include "DataUser.h"
#include "KqDbError.h"
#include "KqVclMsg.h"
#include "LasBase.h"
#include "TestKit.h"

namespace {

// Gets the path and not the module's connection, so the checks read what has reached the file
// rather than what the module still holds in its buffers or in an open transaction.
std::string sSqlite3F(const QString& sFile, const std::string& sSql) {
  return testkit::sqlite3(sFile.toStdString(), sSql);
}

// Waits for the deferred connect of a module.
template <typename T>
void ConnectedWaitP(T& xDm) {
  // The callback writes into this local, and the loop runs the event queue because the connect is
  // started from there. It gives up after 10 seconds, so a module that never connects fails the
  // test instead of hanging it.
  bool fUp = false;
  const auto xProc = TKqNotifier<bool>::xProcF([&fUp](const bool& f) { fUp = f; });
  xDm.xNoti->AddP(xProc);
  QDeadlineTimer xDeadline(10000);
  while (!fUp && !xDeadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  // Removed before the assertion, because ASSERT_TRUE returns from the function on failure and the
  // callback holds a reference to the local fUp. That return ends this helper alone; the calling
  // test goes on.
  xDm.xNoti->RemoveP(xProc);
  ASSERT_TRUE(fUp);
}

// A connected user module over a database in a fresh folder. The member order matters: sFile is
// built from xDir, and xDm, declared last, is destroyed first, before the folder object. The path
// hook is static and captures this, so one instance at a time can be in use and it must stay where
// it was built.
struct TUserDb {
  testkit::TempDir xDir;
  // The folder "sub" does not exist yet, so creating the database includes creating its folder.
  QString sFile = QString::fromStdString((xDir / "sub" / "tavenor.db3").string());
  std::unique_ptr<TdmUser> xDm;
  // xBefore prepares the folder before the module looks for its file.
  explicit TUserDb(const std::function<void(const QString& sFile)>& xBefore = {}) {
    xUiAppF();
    if (xBefore) xBefore(sFile);
    // Set before the module is built, since the module asks the hook for its file when it
    // connects.
    TdmUser::xDbFileF = [this] { return sFile; };
    xDm = std::make_unique<TdmUser>();
    ConnectedWaitP(*xDm);
    xDm->tbColorMap->Open();
  }
  // The body runs before the members are destroyed, so the static hook is cleared while sFile,
  // which it returns, still exists.
  ~TUserDb() { TdmUser::xDbFileF = nullptr; }
  // ColorMapLoadP loads the map of the table's current row, hence the Locate first. The check is
  // an EXPECT because ASSERT_TRUE cannot be used in a function that returns a value; after a
  // failed Locate the load still runs.
  TColorMap32List xLoadF(const QString& sName) {
    EXPECT_TRUE(xDm->tbColorMap->Locate("ColorMap", sName, {}));
    TColorMap32List x;
    xDm->ColorMapLoadP(x);
    return x;
  }
};

// The files in the database's folder; its write-ahead log ("-wal", "-shm"),
// there while it is open, left out.
QStringList xFilesBesideF(const QString& sFile) {
  QStringList x = QDir(QFileInfo(sFile).absolutePath()).entryList(QDir::Files);
  // Just the two log names are dropped. Anything else left beside the database, such as a
  // temporary file from creating it, stays in the list and fails the comparison.
  x.removeIf([&](const QString& s) {
    return s == QFileInfo(sFile).fileName() + "-wal" || s == QFileInfo(sFile).fileName() + "-shm";
  });
  return x;
}

}  // namespace

TEST(DataUser, MissingDatabaseIsCreatedWithTheSeedMapsReadableBySqlite3) {
  TRecordingSink xSink;
  TUserDb x;
  EXPECT_EQ(xFilesBesideF(x.sFile), QStringList{"tavenor.db3"});
  // The inner SELECT does the sorting, since group_concat promises no order of its own.
  EXPECT_EQ(sSqlite3F(x.sFile,
                      "SELECT group_concat(ColorMap, ',') FROM (SELECT ColorMap FROM ColorMap ORDER BY 1)"),
            "Height,Intens,PointClass,Rainbow,Ret,ScanAngle,Source,User,X-Coord,Y-Coord");
  // Every colour mode but the constant and the file's own colours has its map.
  LvcmIterateP([&](TLasViewColorMode e) {
    // Eleven modes less these two leave nine maps to find; the tenth seed map, Rainbow, belongs to
    // no mode. The lookup goes by the mode's name, so renaming a mode without its seed map fails
    // here.
    if (e == lcConstant || e == lcRgb) return;
    EXPECT_TRUE(x.xDm->tbColorMap->Locate("ColorMap", QString::fromLatin1(asLasViewColorModeNames[e]), {}))
        << asLasViewColorModeNames[e];
  });
  // Lowest item, highest item and number of entries: 22 entries span 0 to 255, so most class
  // values have no entry of their own and depend on the map's mode.
  EXPECT_EQ(sSqlite3F(x.sFile,
                      "SELECT min(Item)||' '||max(Item)||' '||count(*) FROM ColorMapItem "
                      "WHERE ColorMap='PointClass'"),
            "0 255 22");
  EXPECT_EQ(sSqlite3F(x.sFile, "SELECT Description FROM ColorMapItem WHERE ColorMap='PointClass' AND Item=2"),
            "Ground");
  // The stamp is text with milliseconds, in the form "2021-03-04 05:06:07.000".
  const QString sAt = QString::fromStdString(sSqlite3F(x.sFile, "SELECT CreatedAt FROM ColorMap LIMIT 1"));
  EXPECT_TRUE(
      QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}$").match(sAt).hasMatch())
      << sAt.toStdString();
  // A loaded seed map colours its range.
  TColorMap32List xMap = x.xLoadF("PointClass");
  EXPECT_EQ(xMap.eColorMapMode, cmmFloor);
  EXPECT_EQ(xMap.xMapiF(2).sDesc, QStringLiteral("Ground"));
  EXPECT_EQ(xMap.xMapiF(200).sDesc, QStringLiteral("User definable"));
}

// A database file of 0 bytes (a copy that went wrong) gets its schema and
// seed maps as a missing one does, and keeps its mode.
TEST(DataUser, AnEmptyDatabaseFileGetsItsSchemaAndKeepsItsMode) {
  TRecordingSink xSink;
  TUserDb x([](const QString& sFile) {
    // QFile::open does not create folders, so the one for the database has to be made first.
    QDir().mkpath(QFileInfo(sFile).absolutePath());
    QFile f(sFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // A new file under the common umask 022 gets 0644. With 0640 a database that was replaced by a
    // new file, instead of being filled in place, shows up in the mode check below.
    std::filesystem::permissions(sFile.toStdString(), std::filesystem::perms(0640));
  });
  EXPECT_EQ(sSqlite3F(x.sFile, "SELECT count(*) FROM ColorMap"), "10");
  // The 0 shows that the table exists and is empty; without the table the query would fail instead
  // of giving a count.
  EXPECT_EQ(sSqlite3F(x.sFile, "SELECT count(*) FROM ExecStat"), "0");
  EXPECT_EQ(std::filesystem::status(x.sFile.toStdString()).permissions(), std::filesystem::perms(0640));
  EXPECT_EQ(xFilesBesideF(x.sFile), QStringList{"tavenor.db3"});
}

TEST(DataUser, MapRoundTripRoundsValuesKeepsColoursAndClampsTheMode) {
  TUserDb x;
  TColorMap32List xMap;
  xMap.sName = "Test";
  xMap.sDesc = "Probe";
  xMap.eColorMapMode = cmmBlend;
  const TColor32 xRed = xColor32F(0xFF, 0xFF, 0, 0);
  TColor32 xC = xRed;
  // The increment comes before the use, so the five entries get xRed + 1 to xRed + 5. The values
  // probe the rounding to whole items: 0.4 gives 0, 0.6 gives 1, and halves go to the even
  // neighbour, so 1.5 and 2.5 both give 2. Two entries of one map may therefore share an item.
  for (double d : {0.4, 0.6, 1.5, 2.5, 1000000.0}) xMap.append({d, ++xC, "e"});
  // The insert state tells ColorMapSaveP to store a new map. In browse state it looks for a stored
  // map of that name and raises if there is none.
  x.xDm->tbColorMap->Append();
  x.xDm->ColorMapSaveP(xMap);
  EXPECT_EQ(sSqlite3F(x.sFile,
                      "SELECT group_concat(Item, ' ') FROM (SELECT Item FROM ColorMapItem "
                      "WHERE ColorMap='Test' ORDER BY rowid)"),
            "0 1 2 2 1000000");
  // Alpha FF makes the stored number negative.
  EXPECT_EQ(sSqlite3F(x.sFile, "SELECT count(*) FROM ColorMapItem WHERE ColorMap='Test' AND Color32<0"), "5");
  TColorMap32List xBack = x.xLoadF("Test");
  EXPECT_EQ(xBack.sName, "Test");
  EXPECT_EQ(xBack.sDesc, "Probe");
  EXPECT_EQ(xBack.eColorMapMode, cmmBlend);
  ASSERT_EQ(xBack.size(), 5);
  EXPECT_EQ(xBack[4].dVal, 1000000.0);
  // The colour went through a negative number in the file and has to come back as the same
  // unsigned value.
  EXPECT_EQ(xBack[4].xC32, xRed + 5);

  // Saving again replaces the entries; the browsing table locates the map.
  xMap.resize(2);
  x.xDm->ColorMapSaveP(xMap);
  EXPECT_EQ(sSqlite3F(x.sFile, "SELECT count(*) FROM ColorMapItem WHERE ColorMap='Test'"), "2");
  EXPECT_EQ(sSqlite3F(x.sFile, "SELECT count(*) FROM ColorMap WHERE ColorMap='Test'"), "1");

  // Stored modes outside the known range go to its nearest end: 7 loads as cmmCeil and -1 as
  // cmmLinear, while 2 is in range and loads as cmmFloor.
  for (auto [iStored, eMode] : {std::pair{7, cmmCeil}, {-1, cmmLinear}, {2, cmmFloor}}) {
    sSqlite3F(x.sFile, "UPDATE ColorMap SET ColorMode=" + std::to_string(iStored) + " WHERE ColorMap='Test'");
    // The UPDATE went past the table, whose buffered row would still carry the old mode.
    x.xDm->tbColorMap->Refresh();
    EXPECT_EQ(x.xLoadF("Test").eColorMapMode, eMode) << iStored;
  }
}

TEST(DataUser, SavingAnUnknownNameWhileBrowsingRaisesAndWritesNothing) {
  TUserDb x;
  // Count and sum together serve as a fingerprint of the entries: a lost or added row changes the
  // count, a changed item the sum. The same query is run again after each refused save.
  const std::string sBefore = sSqlite3F(x.sFile, "SELECT count(*)||' '||total(Item) FROM ColorMapItem");
  TColorMap32List xMap;
  xMap.sName = "Nirgends";
  xMap.append({1, 0, ""});
  try {
    x.xDm->ColorMapSaveP(xMap);
    FAIL() << "saved";
  } catch (const Exception& e) {
    EXPECT_TRUE(e.Message().contains("Locate fail: [Nirgends]")) << e.Message().toStdString();
  }
  EXPECT_EQ(sSqlite3F(x.sFile, "SELECT count(*)||' '||total(Item) FROM ColorMapItem"), sBefore);
  EXPECT_EQ(x.xDm->tbColorMap->State(), dsBrowse);
  // A new map whose row is refused leaves the tables as stored.
  xMap.sName = QString(51, 'n');
  // From the insert state the save does not look the name up but posts a new row, so the 51
  // character name reaches the post and is refused there.
  x.xDm->tbColorMap->Append();
  EXPECT_THROW(x.xDm->ColorMapSaveP(xMap), EDatabaseError);
  EXPECT_EQ(x.xDm->tbColorMap->State(), dsBrowse);
  // The ten seed maps; the refused row must be gone from the table's buffer as well as from the
  // file.
  EXPECT_EQ(x.xDm->tbColorMap->RecordCount(), 10);
  EXPECT_EQ(sSqlite3F(x.sFile, "SELECT count(*)||' '||total(Item) FROM ColorMapItem"), sBefore);
}

TEST(DataUser, AnEntryTheDatabaseRefusesRollsTheWholeSaveBack) {
  TUserDb x;
  const std::string sBefore = sSqlite3F(x.sFile, "SELECT count(*)||' '||total(Item) FROM ColorMapItem");
  ASSERT_TRUE(x.xDm->tbColorMap->Locate("ColorMap", "Height", {}));
  TColorMap32List xMap = x.xLoadF("Height");
  // Entries are written in list order, so the refused one comes after the others have already been
  // inserted.
  xMap.append({9999, 0, "neu"});
  // The trigger fires for item 9999 alone and lets the other entries through. RAISE(ABORT) undoes
  // just the failing statement and leaves the transaction open, so the entries stored before it
  // vanish only if the save itself rolls back.
  sSqlite3F(x.sFile, "CREATE TRIGGER ro BEFORE INSERT ON ColorMapItem WHEN NEW.Item=9999 "
                     "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  try {
    x.xDm->ColorMapSaveP(xMap);
    FAIL() << "saved";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("ColorMap save: Failure on 1 items"));
  }
  EXPECT_EQ(sSqlite3F(x.sFile, "SELECT count(*)||' '||total(Item) FROM ColorMapItem"), sBefore);
  EXPECT_EQ(x.xDm->tbColorMap->State(), dsBrowse);
}

TEST(DataUser, DeletingAMapAsksNamingItsEntriesAndTakesThemAlong) {
  TUserDb x;
  TColorMap32List xMap;
  xMap.sName = "Drei";
  for (int i = 0; i < 3; ++i) xMap.append({static_cast<double>(i), 0, ""});
  x.xDm->tbColorMap->Append();
  x.xDm->ColorMapSaveP(xMap);
  ASSERT_TRUE(x.xDm->tbColorMap->Locate("ColorMap", "Drei", {}));
  // No comes first, because the map has to survive that round for Yes to have something to delete.
  for (int iAnswer : {mrNo, mrYes}) {
    QString sAsked;
    // The answer is set up before Delete, which does not return until the dialog is closed. The
    // cast relies on the question being shown in a TMessageForm2.
    ModalAnswerP([&sAsked, iAnswer](QDialog* d) {
      sAsked = static_cast<TMessageForm2*>(d)->xMessage->text();
      d->done(iAnswer);
    });
    try {
      x.xDm->tbColorMap->Delete();
    } catch (const EAbort&) {
    }
    EXPECT_TRUE(sAsked.startsWith("Dieser Datensatz enthält 3 Detailwerte.")) << sAsked.toStdString();
    const std::string sLeft = sSqlite3F(x.sFile,
                                        "SELECT (SELECT count(*) FROM ColorMap WHERE ColorMap='Drei')||' '||"
                                        "(SELECT count(*) FROM ColorMapItem WHERE ColorMap='Drei')");
    EXPECT_EQ(sLeft, iAnswer == mrYes ? "0 0" : "1 3");
  }
  EXPECT_EQ(sSqlite3F(x.sFile, "SELECT count(*) FROM ColorMap"), "10");
}

// A map renamed, as the grid posts it and as the editor saves it, takes its
// entries along; a rename that fails anywhere leaves map and entries as stored.
TEST(DataUser, ARenamedMapTakesItsEntriesAlongInOneTransaction) {
  TUserDb x;
  // Gives the number of map rows and of entry rows under a name, so "1 5" is a map with five
  // entries and "0 0" a name that is gone from both tables.
  const auto sCountsF = [&x](const std::string& sName) {
    return sSqlite3F(x.sFile, "SELECT (SELECT count(*) FROM ColorMap WHERE ColorMap='" + sName + "')||' '||" +
                                  "(SELECT count(*) FROM ColorMapItem WHERE ColorMap='" + sName + "')");
  };
  ASSERT_EQ(sCountsF("Height"), "1 5");
  TSqlTable* t = x.xDm->tbColorMap;
  // the grid's way: the name field changed and posted
  ASSERT_TRUE(t->Locate("ColorMap", "Height", {}));
  t->Edit();
  t->FieldByName("ColorMap")->SetAsString("Hoehe");
  t->Post();
  EXPECT_EQ(sCountsF("Height"), "0 0");
  EXPECT_EQ(sCountsF("Hoehe"), "1 5");
  // the editor's way: saved under a new name, the stored one named
  TColorMap32List xMap = x.xLoadF("Hoehe");
  xMap.sName = "Relief";
  xMap.append({2000, 0, "neu"});
  // The second argument is the name the map is stored under. The row found by it gets the new
  // name, and the five entries plus the one appended above make the six expected below.
  x.xDm->ColorMapSaveP(xMap, "Hoehe");
  EXPECT_EQ(sCountsF("Hoehe"), "0 0");
  EXPECT_EQ(sCountsF("Relief"), "1 6");
  EXPECT_EQ(sSqlite3F(x.sFile, "SELECT count(*) FROM ColorMap"), "10");
  // refused: the name of another map, and an entry that may not move
  const std::string sAll = sSqlite3F(x.sFile, "SELECT group_concat(ColorMap||Item, ' ') FROM ColorMapItem");
  ASSERT_TRUE(t->Locate("ColorMap", "Relief", {}));
  t->Edit();
  t->FieldByName("ColorMap")->SetAsString("Rainbow");
  // Rainbow is taken by a seed map, and map names are unique.
  EXPECT_THROW(t->Post(), EDatabaseError);
  t->Cancel();
  // The trigger stops just the entry with item 2000, the one appended above. The rename of the map
  // and the move of its other entries have to be undone with it, which the comparison with sAll
  // proves entry by entry.
  sSqlite3F(x.sFile, "CREATE TRIGGER ro BEFORE UPDATE ON ColorMapItem WHEN old.Item=2000 "
                     "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  t->Refresh();
  ASSERT_TRUE(t->Locate("ColorMap", "Relief", {}));
  t->Edit();
  t->FieldByName("ColorMap")->SetAsString("Gelaende");
  EXPECT_THROW(t->Post(), EDatabaseError);
  t->Cancel();
  EXPECT_EQ(sCountsF("Relief"), "1 6");
  EXPECT_EQ(sCountsF("Gelaende"), "0 0");
  EXPECT_EQ(sSqlite3F(x.sFile, "SELECT group_concat(ColorMap||Item, ' ') FROM ColorMapItem"), sAll);
}

TEST(DataUser, RunStatisticsShowMemosAndTheDuration) {
  TUserDb x;
  sSqlite3F(x.sFile,
            "INSERT INTO ExecStat (CreatedBy, Brekkan, Arguments, DurationHhmmss) VALUES "
            "('u', 'tool', '-i a.las', '00:00:12.345'), ('u', 'tool', NULL, '01:02:03.000')");
  TSqlTable* t = x.xDm->tbExecStat;
  t->Open();
  EXPECT_EQ(t->FieldByName("Arguments")->DisplayText(), "-i a.las");
  EXPECT_EQ(t->FieldByName("DurationHhmmss")->DisplayText(), "0:00:12.345");
  t->Next();
  // The display drops the leading zero of the hour and a fraction of zero: "01:02:03.000" shows as
  // "1:02:03", while the row before keeps its ".345".
  EXPECT_EQ(t->FieldByName("DurationHhmmss")->DisplayText(), "1:02:03");
}

TEST(DataModules, SqlRoutinesReportRowCountsAndMissingStatements) {
  TRecordingSink xSink;
  TUserDb x;
  TSqlQuery* q = x.xDm->xqryWork;
  // The last argument is the number of rows expected to change. The blanks around the statement
  // are there to show that the query keeps it trimmed.
  EXPECT_TRUE(fQryExecSqlF(q, "  UPDATE ColorMap SET UseCnt=1 WHERE ColorMap='Rainbow' ", false, 1));
  EXPECT_EQ(q->SQL, "UPDATE ColorMap SET UseCnt=1 WHERE ColorMap='Rainbow'");
  EXPECT_FALSE(fQryExecSqlF(q, "UPDATE ColorMap SET UseCnt=1 WHERE ColorMap='Keine'", false, 1));
  EXPECT_TRUE(xSink.xTexts().join('\n').contains("0 Zeilen betroffen (1 erwartet)"))
      << xSink.xTexts().join('\n').toStdString();
  // The same miss as above: with false it is logged and reported by the result, with true it
  // raises.
  EXPECT_THROW(fQryExecSqlF(q, "UPDATE ColorMap SET UseCnt=1 WHERE ColorMap='Keine'", true, 1), EOwnGeneral);
  EXPECT_TRUE(x.xDm->fWorkExecSqlF("UPDATE ColorMap SET UseCnt=2", true));
  EXPECT_EQ(x.xDm->iWorkOpenSqlF("SELECT * FROM ColorMapItem WHERE ColorMap='Ret'", true), 9);
  // With false a failed statement gives 0, the same as a query without rows, so a caller that must
  // tell them apart has to pass true.
  EXPECT_EQ(x.xDm->iWorkOpenSqlF("SELECT * FROM Nowhere", false), 0);
  EXPECT_THROW(x.xDm->iWorkOpenSqlF("SELECT * FROM Nowhere", true), EDatabaseError);

  TSqlQuery xEmpty;
  xEmpty.SetConnection(x.xDm->ZConnection1);
  try {
    fQryExecSqlF(&xEmpty, "   ", true, -1);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_TRUE(e.Message().contains("No sql given")) << e.Message().toStdString();
  }
  // A post the layer refuses keeps the edit; a database refusal cancels it.
  TSqlTable* t = x.xDm->tbColorMap;
  t->Append();
  EXPECT_FALSE(fDataSetPostF(t, true));  // ColorMap name missing: the layer's own check
  EXPECT_EQ(t->State(), dsInsert);
  t->FieldByName("ColorMap")->SetAsString("Rainbow");  // not unique
  EXPECT_THROW(fDataSetPostF(t, true), EDatabaseError);
  EXPECT_EQ(t->State(), dsBrowse);
  EXPECT_FALSE(fDataSetPostF(t, true));  // nothing to post
}

TEST(DataMain, CatalogueConnectsStampsAndListsToolArgumentsByName) {
  xUiAppF();
  testkit::TempDir xDir;
  QString sFile;
  // Captures sFile by reference, so each later assignment to it changes the path that the next
  // InitP of the same module sees.
  Tdm::xDbFileF = [&sFile] { return sFile; };
  Tdm xDm;
  // An empty path only logs; a missing file raises.
  {
    TRecordingSink xSink;
    fDebugMode = true;
    xDm.InitP();
    fDebugMode = false;
    EXPECT_TRUE(xSink.xTexts().contains("DB connect without DB set. Skip."));
  }
  sFile = QString::fromStdString((xDir / "brekkans.db3").string());
  try {
    xDm.InitP();
    FAIL();
  } catch (const EOwnGeneral& e) {
    EXPECT_EQ(e.Message(), "DB [" + sFile + "] does not exist");
  }
  {
    // This module raises on a missing file instead of creating it, so the test builds the file
    // from the schema. The block closes the helper connection before the module connects.
    TSqlConnection c;
    c.SetDatabaseName(sFile);
    c.ExecSql(TdmBaseZeos::sSchemaSqlF("brekkans.sql"));
  }
  bool fUp = false;
  const auto xProc = TKqNotifier<bool>::xProcF([&fUp](const bool& f) { fUp = f; });
  xDm.xNoti->AddP(xProc);
  // Called directly, the connect reports before InitP returns, so the flag can be checked without
  // running the event loop. The callback has to be added first.
  xDm.InitP();
  EXPECT_TRUE(fUp);
  EXPECT_EQ(xDm.iOrderBrekkan, -1);

  for (const char* sName : {"zeta", "Alpha", "mitte"}) {
    xDm.tbArgument->Open();
    xDm.tbArgument->Append();
    xDm.tbArgument->FieldByName("Name")->SetAsString(sName);
    xDm.tbArgument->FieldByName("Default")->SetAsBoolean(true);
    xDm.tbArgument->Post();
  }
  // Each item is id, name and the flag stored as 1. The ids count up from 1 in the order of
  // posting, which the loop over 1, 2 and 3 further down relies on. Default is an SQL keyword and
  // needs the quotes.
  EXPECT_EQ(sSqlite3F(sFile, "SELECT group_concat(ArgumentId||Name||\"Default\", ',') FROM Argument"),
            "1zeta1,2Alpha1,3mitte1");
  EXPECT_FALSE(xDm.tbArgument->FieldByName("CreatedBy")->AsString().isEmpty());
  // An insert fills the created stamp and leaves the changed one null; the edit below is what sets
  // it.
  EXPECT_TRUE(xDm.tbArgument->FieldByName("ChangedAt")->IsNull());
  EXPECT_EQ(xDm.tbArgument->FieldByName("ArgumentId")->DisplayLabel(), "ID");
  xDm.tbArgument->Edit();
  xDm.tbArgument->FieldByName("Desc")->SetAsString("d");
  xDm.tbArgument->Post();
  EXPECT_FALSE(xDm.tbArgument->FieldByName("ChangedAt")->IsNull());

  // The tool's arguments follow the tool; the whole list sorts by the argument's name.
  xDm.tbBrekkan->Open();
  xDm.tbBrekkan->Append();
  xDm.tbBrekkan->FieldByName("Brekkan")->SetAsString("ostvale");
  xDm.tbBrekkan->Post();
  xDm.tbBrekkanArgument->Open();
  for (int iId : {1, 2, 3}) {
    // Only ArgumentId is set; the tool's name comes from the current row of tbBrekkan, as the
    // query below shows.
    xDm.tbBrekkanArgument->Append();
    xDm.tbBrekkanArgument->FieldByName("ArgumentId")->SetAsInteger(iId);
    xDm.tbBrekkanArgument->Post();
  }
  EXPECT_EQ(sSqlite3F(sFile, "SELECT group_concat(Brekkan, ',') FROM BrekkanArgument"),
            "ostvale,ostvale,ostvale");
  TSqlQuery* q = xDm.tbBrekkanArgumentAll;
  q->Open();
  QStringList as;
  for (q->First(); !q->Eof(); q->Next()) as << q->FieldByName("Name")->AsString();
  // By id the order would be zeta, Alpha, mitte, so this result can only come from sorting by
  // name.
  EXPECT_EQ(as, (QStringList{"Alpha", "mitte", "zeta"}));

  // A text longer than its column is refused, never cut.
  xDm.tbBrekkan->Edit();
  xDm.tbBrekkan->FieldByName("Brekkan")->SetAsString(QString(51, 'x'));
  EXPECT_THROW(xDm.tbBrekkan->Post(), EDatabaseError);
  xDm.tbBrekkan->Cancel();

  // Set by hand, so that the false below must come from the disconnect's own notification.
  fUp = true;
  xDm.ZConnection1->Disconnect();
  EXPECT_FALSE(fUp);
  // fUp is declared after xDm and is destroyed before it, so the callback has to be off before the
  // module's destructor runs.
  xDm.xNoti->RemoveP(xProc);
  Tdm::xDbFileF = nullptr;
}

// A child saves two versions of a map in turn and is killed: the file holds
// one whole version.
TEST(DataUser, KilledSaveLeavesTheOldOrTheNewMap) {
  xUiAppF();
  testkit::TempDir xDir;
  const QString sFile = QString::fromStdString((xDir / "tavenor.db3").string());
  // The file exists before the fork, and the parent builds no module of its own: an SQLite
  // connection must not be carried across fork().
  TdmUser::DbCreateP(sFile);
  int aiPipe[2];
  ASSERT_EQ(pipe(aiPipe), 0);
  const pid_t iPid = fork();
  ASSERT_GE(iPid, 0);
  if (iPid == 0) {
    close(aiPipe[0]);
    TdmUser::xDbFileF = [sFile] { return sFile; };
    TdmUser xDm;
    // Stops the timer of the deferred connect, as the next line connects directly.
    xDm.tmDbInit->stop();
    xDm.InitP();
    xDm.tbColorMap->Open();
    xDm.tbColorMap->Locate("ColorMap", "Rainbow", {});
    // Runs until the process is killed, so the child does not return into the test runner. Even
    // rounds store description "0" with 20 entries of colour 0, odd rounds "1" with 30 entries of
    // colour 1.
    for (int i = 0;; ++i) {
      TColorMap32List xMap;
      xMap.sName = "Rainbow";
      xMap.sDesc = QString::number(i % 2);
      for (int k = 0; k < 20 + 10 * (i % 2); ++k)
        xMap.append({static_cast<double>(k), static_cast<TColor32>(i % 2), ""});
      xDm.ColorMapSaveP(xMap);
      // One byte reports one finished save. _exit leaves without running the exit handlers
      // inherited from the parent.
      if (write(aiPipe[1], "x", 1) < 0) _exit(1);
    }
  }
  // While the parent holds the write end too, read would never report the end of the pipe, and a
  // child that died early would block the loop below.
  close(aiPipe[1]);
  char ac[64];
  // One read can deliver several bytes, so they are added up. After 15 saves the seed map is
  // certainly replaced, and the kill falls at an arbitrary point of the child's saving.
  for (int iSaved = 0; iSaved < 15;) {
    const ssize_t n = read(aiPipe[0], ac, sizeof ac);
    if (n <= 0) break;
    iSaved += static_cast<int>(n);
  }
  kill(iPid, SIGKILL);
  // Waits until the child is really gone, so that nothing writes to the file while it is checked.
  waitpid(iPid, nullptr, 0);
  close(aiPipe[0]);
  EXPECT_EQ(sSqlite3F(sFile, "PRAGMA integrity_check"), "ok");
  const std::string s =
      sSqlite3F(sFile,
                "SELECT m.Description||' '||count(i.Item)||' '||total(i.Color32) FROM ColorMap m "
                "JOIN ColorMapItem i USING (ColorMap) WHERE m.ColorMap='Rainbow'");
  // Description, entry count and colour sum must belong to the same round; a mixture such as "1 20
  // 0.0" would mean a half-stored save.
  EXPECT_TRUE(s == "0 20 0.0" || s == "1 30 30.0") << s;
}
