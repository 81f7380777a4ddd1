// What reaches the database file: failed posts, partial updates, vanished
// rows, transactions, bad files, a killed writer and files of the sqlite3
// program.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDateTime>
#include <QFile>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <set>
#include <thread>

#include "DatasetTestSupport.h"

namespace {

// The tests change rows through TSqlTable and TSqlConnection and then ask Sqlite3F for the same
// rows, so that an expectation sees what the file holds and not what the table object remembers.
// TPeopleTable gives several of them a filled People table with a unique index on Name, and xTb
// open on its first row. Because xTb is a member of the derived struct, it is destroyed before the
// connection in the base, so an edit still pending there has a database to go to.
struct TPeopleTable : TDbFile {
  TSqlTable xTb;
  TPeopleTable() {
    PeopleP();
    xConn.ExecSql("CREATE UNIQUE INDEX PeopleName ON People(Name)");
    xTb.SetConnection(&xConn);
    xTb.TableName = "People";
    xTb.Open();
  }
};

TEST(SqlFile, FailedPostKeepsTheEditAndTellsWhy) {
  TPeopleTable x;
  struct TCase {
    const char* sCase;
    std::function<void(TSqlTable&)> xSet;
    // 0 stands for an error that carries no SQLite result code, as for the empty and the overlong
    // name; the duplicate gets its code from the unique index.
    int iCode;
  };
  const TCase aCases[] = {
      {"unique name", [](TSqlTable& t) { t.FieldByName("Name")->SetAsString("Schmidt"); }, SQLITE_CONSTRAINT_UNIQUE},
      {"empty required", [](TSqlTable& t) { t.FieldByName("Name")->SetAsString(""); }, 0},
      {"text over its size", [](TSqlTable& t) { t.FieldByName("Name")->SetAsString(QString(31, 'x')); }, 0},
  };
  for (const TCase& c : aCases) {
    SCOPED_TRACE(c.sCase);
    x.xTb.First();
    x.xTb.Edit();
    // A valid change beside the bad one: the checks after Post show that the whole edit survives,
    // not just the refused field.
    x.xTb.FieldByName("City")->SetAsString("Neustadt");
    c.xSet(x.xTb);
    const QString sName = x.xTb.FieldByName("Name")->AsString();
    try {
      x.xTb.Post();
      ADD_FAILURE() << "posted";
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(e.ErrorCode(), c.iCode) << e.Message().toStdString();
    }
    EXPECT_EQ(x.xTb.State(), dsEdit);
    EXPECT_EQ(x.xTb.FieldByName("Name")->AsString(), sName);
    EXPECT_EQ(x.xTb.FieldByName("City")->AsString(), QStringLiteral("Neustadt"));
    // Drops the refused edit, so that the next case starts from the stored row without one
    // pending.
    x.xTb.Cancel();
  }
  // A value of the wrong kind is refused at once; the field keeps its value.
  x.xTb.Edit();
  try {
    x.xTb.FieldByName("Age")->SetAsString("zwanzig");
    ADD_FAILURE() << "assigned";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.ErrorCode(), 0);
  }
  EXPECT_EQ(x.xTb.FieldByName("Age")->AsInteger(), 20);
  x.xTb.Cancel();
  // City0 is the stored value: none of the three refused posts let its valid "Neustadt" through to
  // the file.
  EXPECT_EQ(x.Sqlite3F("SELECT City FROM People WHERE Id=1"), "City0");
}

TEST(SqlFile, UpdateWritesOnlyChangedColumnsAndFindsVanishedRows) {
  TPeopleTable x;
  TSqlConnection xOther;
  xOther.SetDatabaseName(x.sFile);
  // Changes the row behind the back of xTb, which is already open. A Post that wrote all columns
  // would put the old City0 back; the expected "Anderswo/41" needs an update of Age alone.
  xOther.ExecSql("UPDATE People SET City='Anderswo' WHERE Id=1");
  x.xTb.Edit();
  x.xTb.FieldByName("Age")->SetAsInteger(41);
  x.xTb.Post();
  EXPECT_EQ(x.Sqlite3F("SELECT City || '/' || Age FROM People WHERE Id=1"), "Anderswo/41");
  EXPECT_EQ(x.xTb.FieldByName("City")->AsString(), QStringLiteral("Anderswo"));  // read back
  // With the row gone the update finds nothing to change. Post has to report that as
  // SQLITE_NOTFOUND instead of passing for a success, and the edit stays open.
  xOther.ExecSql("DELETE FROM People WHERE Id=1");
  x.xTb.Edit();
  x.xTb.FieldByName("Age")->SetAsInteger(42);
  try {
    x.xTb.Post();
    ADD_FAILURE() << "posted";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.ErrorCode(), SQLITE_NOTFOUND);
  }
  EXPECT_EQ(x.xTb.State(), dsEdit);
}

TEST(SqlFile, ClosingPostsAPendingEditAndPostsNestInTransactions) {
  TPeopleTable x;
  x.xTb.Edit();
  x.xTb.FieldByName("Age")->SetAsInteger(77);
  x.xTb.Close();
  EXPECT_EQ(x.Sqlite3F("SELECT Age FROM People WHERE Id=1"), "77");
  {
    // A table of its own in an inner scope, so that its destructor, without a Close, has to post
    // the 78.
    TSqlTable xTb;
    xTb.SetConnection(&x.xConn);
    xTb.TableName = "People";
    xTb.Open();
    xTb.Edit();
    xTb.FieldByName("Age")->SetAsInteger(78);
  }  // freed with a pending edit
  EXPECT_EQ(x.Sqlite3F("SELECT Age FROM People WHERE Id=1"), "78");
  x.xTb.Open();
  // Inside an open transaction a failed post rolls back only itself.
  x.xConn.StartTransaction();
  x.xTb.Append();
  x.xTb.FieldByName("Name")->SetAsString("Erster");
  x.xTb.Post();
  x.xTb.Append();
  x.xTb.FieldByName("Name")->SetAsString("Erster");
  // The second "Erster" breaks the unique index. Had the failure ended the whole transaction,
  // InTransaction would be false and the count after Commit 0; the expected 1 is the first post,
  // still alive.
  EXPECT_THROW(x.xTb.Post(), EDatabaseError);
  x.xTb.Cancel();
  EXPECT_TRUE(x.xConn.InTransaction());
  x.xConn.Commit();
  EXPECT_EQ(x.Sqlite3F("SELECT count(*) FROM People WHERE Name='Erster'"), "1");
  // A rolled back transaction takes its posts with it.
  x.xConn.StartTransaction();
  x.xTb.Append();
  x.xTb.FieldByName("Name")->SetAsString("Zweiter");
  x.xTb.Post();
  x.xConn.Rollback();
  EXPECT_EQ(x.Sqlite3F("SELECT count(*) FROM People WHERE Name='Zweiter'"), "0");
}

// A connection that goes before its tables: each pending edit is posted while
// the database is still there; one the database refuses is given up (its
// error logged), and the tables after it still post theirs.
TEST(SqlFile, AConnectionGoingFirstPostsItsTablesEditsAndGivesUpOnlyARefusedOne) {
  TPeopleTable x;
  x.xTb.Close();
  // On the heap, so that it can be deleted while the two tables declared after it still exist.
  auto* xConn = new TSqlConnection;
  xConn->SetDatabaseName(x.sFile);
  TSqlTable xRefused, xGood;
  for (TSqlTable* t : {&xRefused, &xGood}) {
    t->SetConnection(xConn);
    t->TableName = "People";
    t->Open();
  }
  xRefused.Edit();
  xRefused.FieldByName("Name")->SetAsString("Schmidt");  // taken: the unique index refuses it
  // Moves to another row than xRefused edits (the one named adler), so that the two edits do not
  // touch each other.
  xGood.Last();
  xGood.Edit();
  xGood.FieldByName("Age")->SetAsInteger(55);
  // The refused post must not escape as an exception here: one leaving a destructor that is
  // noexcept, as destructors are by default, ends the program.
  delete xConn;
  EXPECT_FALSE(xRefused.Active());
  EXPECT_FALSE(xGood.Active());
  EXPECT_EQ(x.Sqlite3F("SELECT Name FROM People WHERE Id=1"), "Maier");
  EXPECT_EQ(x.Sqlite3F("SELECT Age FROM People WHERE Name='adler'"), "55");
}  // the tables end after their connection

TEST(SqlFile, BadFilesGiveAnErrorNamingTheFile) {
  testkit::TempDir xDir;
  const QStringList asDamaged = asDamagedDbsF(xDir);
  const QString &sText = asDamaged[0], &sCut = asDamaged[1];
  // Returns the message of the error, or an empty string when nothing was raised, which then fails
  // the contains checks.
  auto sErrorF = [](const QString& sFile, const QString& sTable) {
    try {
      TSqlConnection c;
      c.SetDatabaseName(sFile);
      TSqlTable t;
      t.SetConnection(&c);
      t.TableName = sTable;
      t.Open();
      // Goes on to the last row, so that damage which opening the table does not meet can still
      // raise the error.
      t.Last();
    } catch (const EDatabaseError& e) {
      return e.Message();
    }
    return QString();
  };
  EXPECT_TRUE(sErrorF(sText, "T").contains(sText));
  EXPECT_TRUE(sErrorF(sCut, "T").contains(sCut));
  const QString sGood = QString::fromStdString((xDir / "good.db3").string());
  TSqlConnection c;
  c.SetDatabaseName(sGood);
  c.ExecSql("CREATE TABLE T(A TEXT)");
  const QString sMissing = sErrorF(sGood, "Nowhere");
  EXPECT_TRUE(sMissing.contains("Nowhere") && sMissing.contains(sGood)) << sMissing.toStdString();
}

// A child posts records, printing each id once Post returned, and is killed.
TEST(SqlFile, KilledWriterLeavesAWholeFileWithEveryPrintedRecord) {
  // The file stays beside the test program.
  const std::string sDb = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "dataset_crash.db3").string();
  // Leftovers of an earlier run: an existing Log table would make the CREATE TABLE fail, and an
  // old journal or WAL does not belong to the new file.
  for (const char* s : {"", "-journal", "-wal"}) std::filesystem::remove(sDb + s);
  {
    // Closed again before the fork, since an SQLite connection must not be carried into a child
    // process.
    TSqlConnection c;
    c.SetDatabaseName(QString::fromStdString(sDb));
    c.ExecSql("CREATE TABLE Log(Id INTEGER PRIMARY KEY, Note VARCHAR(50) NOT NULL, At DATETIME)");
  }
  int aiPipe[2];
  ASSERT_EQ(pipe(aiPipe), 0);
  const pid_t iPid = fork();
  ASSERT_GE(iPid, 0);
  if (iPid == 0) {
    close(aiPipe[0]);
    TSqlConnection c;
    c.SetDatabaseName(QString::fromStdString(sDb));
    TSqlTable t;
    t.SetConnection(&c);
    t.TableName = "Log";
    t.Open();
    // Has no end of its own: the child runs until it is killed or cannot write to the pipe, so the
    // kill can fall at any point of a post.
    for (int i = 0;; ++i) {
      t.Append();
      t.FieldByName("Note")->SetAsString(QStringLiteral("Eintrag %1").arg(i));
      t.FieldByName("At")->SetAsDateTime(Now());
      t.Post();
      const std::string s = std::to_string(t.FieldByName("Id")->AsLargeInt()) + "\n";
      // _exit leaves without running destructors or exit handlers, and keeps the child from going
      // on into the parent's part of the test.
      if (write(aiPipe[1], s.data(), s.size()) < 0) _exit(1);
    }
  }
  // While the parent held the write end too, read would never report the end of the pipe, and a
  // child that died early would leave the loop below waiting forever.
  close(aiPipe[1]);
  std::string sIds;
  char ac[256];
  while (std::count(sIds.begin(), sIds.end(), '\n') < 40) {
    const ssize_t n = read(aiPipe[0], ac, sizeof ac);
    if (n <= 0) break;
    sIds.append(ac, static_cast<size_t>(n));
  }
  kill(iPid, SIGKILL);
  // Waits until the child is really gone, and its file locks with it, before the file is checked.
  waitpid(iPid, nullptr, 0);
  close(aiPipe[0]);
  // A read may stop inside a line: "1\n2\n3" becomes "1\n2\n". Without any newline npos + 1 wraps
  // to 0 and the text is emptied.
  sIds.erase(sIds.find_last_of('\n') + 1);  // only whole lines were printed
  TDbFile xCheck;
  xCheck.sFile = QString::fromStdString(sDb);
  EXPECT_EQ(xCheck.Sqlite3F("PRAGMA integrity_check"), "ok");
  // The added space ends the last id too, so that the loop below finds it: "1 2 3 " gives 1, 2 and
  // 3.
  const std::string sStored = xCheck.Sqlite3F("SELECT group_concat(Id, ' ') FROM Log") + " ";
  std::set<std::string> xStored;
  for (size_t i = 0, j; (j = sStored.find(' ', i)) != std::string::npos; i = j + 1) xStored.insert(sStored.substr(i, j - i));
  int iPrinted = 0;
  for (size_t i = 0, j; (j = sIds.find('\n', i)) != std::string::npos; i = j + 1, ++iPrinted)
    EXPECT_TRUE(xStored.count(sIds.substr(i, j - i))) << "lost id " << sIds.substr(i, j - i);
  // Keeps the test from passing with nothing to compare when the child ended early.
  EXPECT_GE(iPrinted, 40);
}

// Tables made by the sqlite3 program open with their kinds and sizes; rows we
// write read there as ISO dates, 0/1 and UTF-8.
TEST(SqlFile, SchemaOfTheSqlite3ProgramAndOurRowsReadBoth) {
  TDbFile x;
  const std::string sSchema =
      "CREATE TABLE ColorMap(ColorMap VARCHAR(50), Description VARCHAR(255), ColorMode INTEGER,"
      " CreatedAt DATETIME NOT NULL, CreatedBy VARCHAR(50) NOT NULL, ChangedAt DATETIME, ChangedBy VARCHAR(50),"
      " RangeMin INTEGER, RangeMax INTEGER, UseCnt INTEGER, LastUsedAt DATETIME);"
      "CREATE TABLE ExecStat(Id INTEGER PRIMARY KEY AUTOINCREMENT, CreatedAt DATETIME, CreatedBy VARCHAR(50) NOT NULL,"
      " Project TEXT, Brekkan VARCHAR(50) NOT NULL, DataFile TEXT, DataSizeMb INTEGER, Arguments TEXT,"
      " DurationHhmmss DATETIME, Note TEXT);"
      "CREATE TABLE Brekkan(Brekkan VARCHAR(50), \"Order\" INTEGER, \"Desc\" VARCHAR(255), Active BOOLEAN,"
      " Ratio REAL, Tags VARCHAR);";
  ASSERT_EQ(x.Sqlite3F(sSchema), "");
  x.xConn.Connect();
  struct TKind {
    const char* sTable;
    const char* sField;
    TFieldType eType;
    int iSize;
    bool fRequired;
  };
  // NOT NULL makes a field required, but the INTEGER PRIMARY KEY is not, as SQLite assigns it.
  // TEXT becomes a memo without a size, and a VARCHAR without a length gets size 20. Order is an
  // SQL keyword, so opening Brekkan also tries such a column name.
  const TKind aKinds[] = {
      {"ColorMap", "ColorMap", ftString, 50, false},   {"ColorMap", "CreatedAt", ftDateTime, 0, true},
      {"ColorMap", "CreatedBy", ftString, 50, true},   {"ColorMap", "ColorMode", ftInteger, 0, false},
      {"ExecStat", "Id", ftInteger, 0, false},         {"ExecStat", "Project", ftMemo, 0, false},
      {"ExecStat", "DurationHhmmss", ftDateTime, 0, false}, {"Brekkan", "Order", ftInteger, 0, false},
      {"Brekkan", "Active", ftBoolean, 0, false},      {"Brekkan", "Ratio", ftFloat, 0, false},
      {"Brekkan", "Tags", ftString, 20, false},
  };
  for (const TKind& k : aKinds) {
    TSqlTable t;
    t.SetConnection(&x.xConn);
    t.TableName = k.sTable;
    t.Open();
    TField* f = t.FieldByName(k.sField);
    EXPECT_EQ(f->DataType(), k.eType) << k.sField;
    EXPECT_EQ(f->Size(), k.iSize) << k.sField;
    EXPECT_EQ(f->Required, k.fRequired) << k.sField;
  }
  TSqlTable t;
  t.SetConnection(&x.xConn);
  t.TableName = "ExecStat";
  t.Open();
  t.Append();
  const QDateTime xAt(QDate(2026, 3, 14), QTime(15, 9, 26, 535));
  t.FieldByName("CreatedAt")->SetAsVariant(xAt);
  t.FieldByName("CreatedBy")->SetAsString("jörg");
  t.FieldByName("Brekkan")->SetAsString("Straßenzüge ✓");
  t.FieldByName("DurationHhmmss")->SetAsDateTime(dSecondsToDtF(62.5));
  t.Post();
  EXPECT_EQ(t.FieldByName("Id")->AsInteger(), 1);
  // 62.5 seconds are stored as a time without a date, 00:01:02.500. SQLite's own time() and date()
  // have to understand both texts; time() drops the fraction.
  EXPECT_EQ(x.Sqlite3F("SELECT CreatedAt, Brekkan, DurationHhmmss, time(DurationHhmmss), date(CreatedAt) FROM ExecStat"),
            "2026-03-14 15:09:26.535|Straßenzüge ✓|00:01:02.500|00:01:02|2026-03-14");
  EXPECT_EQ(t.FieldByName("CreatedAt")->AsVariant().toDateTime(), xAt);
  EXPECT_NEAR(t.FieldByName("DurationHhmmss")->AsDateTime() * 86400, 62.5, 1e-6);
  TSqlTable b;
  b.SetConnection(&x.xConn);
  b.TableName = "Brekkan";
  b.Open();
  b.Append();
  b.FieldByName("Brekkan")->SetAsString("a");
  b.FieldByName("Active")->SetAsBoolean(true);
  b.FieldByName("Order")->SetAsString("12");
  b.Post();
  b.Append();
  b.FieldByName("Brekkan")->SetAsString("b");
  b.FieldByName("Active")->SetAsString("False");
  b.Post();
  // The first row gives 1 and 12, joined to "112"; the second gives 0 and no Order. Without ifnull
  // the null would make its whole text null, and group_concat would skip the row.
  EXPECT_EQ(x.Sqlite3F("SELECT group_concat(Active || ifnull(\"Order\", ''), ',') FROM Brekkan"), "112,0");
  EXPECT_EQ(b.FieldByName("Active")->DisplayText(), QStringLiteral("False"));
}

// The sqlite3 program the tests read and write the program's databases with
// waits while one of the program's connections reads (a worker loading the
// run history, say), rather than failing at once with "database is locked".
TEST(SqlFile, TheSqlite3ProgramOfTheTestsWaitsForAReadersLock) {
  TDbFile x;
  x.PeopleP();
  // Leaves xDb as the connection whose lock the writer meets.
  x.xConn.Disconnect();
  sqlite3* xDb = nullptr;
  ASSERT_EQ(sqlite3_open(x.sFile.toUtf8().constData(), &xDb), SQLITE_OK);
  // BEGIN alone takes no lock; the SELECT takes the shared one, and the open transaction keeps it
  // until the COMMIT in the reader thread.
  ASSERT_EQ(sqlite3_exec(xDb, "BEGIN; SELECT count(*) FROM People;", nullptr, nullptr, nullptr), SQLITE_OK);
  // The read ends once the writer has its journal and waits to commit, or
  // once the writer has given up.
  std::atomic<bool> fWriterDone{false};
  const std::filesystem::path xJournal = x.xDir / "test.db3-journal";
  std::thread xReader([&] {
    while (!fWriterDone && !std::filesystem::exists(xJournal)) usleep(2000);
    sqlite3_exec(xDb, "COMMIT", nullptr, nullptr, nullptr);
  });
  std::string sError;
  try {
    testkit::sqlite3(x.sFile.toStdString(), "INSERT INTO People(Name) VALUES ('Neu')");
  } catch (const std::exception& e) {
    // Kept for later instead of leaving the test here: destroying a std::thread that was not
    // joined ends the program.
    sError = e.what();
  }
  // Has to come before join: a writer that failed without making a journal would otherwise leave
  // the reader looping forever.
  fWriterDone = true;
  xReader.join();
  sqlite3_close(xDb);
  EXPECT_EQ(sError, "");
  // The five rows of PeopleP and the one the waiting writer added.
  EXPECT_EQ(x.Sqlite3F("SELECT count(*) FROM People"), "6");
}

}  // namespace
