// The dataset's states, navigation, Locate, sorting, record filter, bookmarks,
// master-detail and the table model.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QLocale>
#include <functional>
#include <random>

#include "DatasetTestSupport.h"
#include "KqSqlDates.h"
#include "KqSqlFold.h"

namespace {

// An open table on a fresh database. PeopleP gives person i (from 0) the Id i + 1, City0 or City1
// in turn, Age 20 + i and Active for odd i; Born stays null. As a member of the derived struct,
// xTb is destroyed before the connection it uses.
struct TPeople : TDbFile {
  TSqlTable xTb;
  explicit TPeople(const QStringList& asNames = {"Maier", "Müller", "Schmidt", "Öztürk", "adler"}) {
    PeopleP(asNames);
    xTb.SetConnection(&xConn);
    xTb.TableName = QStringLiteral("People");
    xTb.Open();
  }
  TField* Name() { return xTb.FieldByName(QStringLiteral("Name")); }
};

// Runs one table through a chain of steps; each starts in the state the previous one left, so
// steps cannot be reordered or dropped singly.
TEST(DataSet, StatesFollowTheOperations) {
  TPeople x;
  struct TStep {
    const char* sStep;
    std::function<void(TSqlTable&)> xDo;
    TDataSetState eState;
    // Stored records; a record being inserted counts in iRows but not here, hence 5 and 6 during
    // the insert.
    int iRecords;
    int iRows;  // rows a grid shows
  };
  const std::vector<TStep> xSteps = {
      {"edit", [](TSqlTable& t) { t.Edit(); }, dsEdit, 5, 5},
      {"cancel edit",
       [](TSqlTable& t) {
         // The table opened on its first record, so the name that must come back is Maier.
         t.FieldByName("Name")->SetAsString("X");
         t.Cancel();
         EXPECT_EQ(t.FieldByName("Name")->AsString(), QStringLiteral("Maier"));
       },
       dsBrowse, 5, 5},
      {"insert", [](TSqlTable& t) { t.Insert(); }, dsInsert, 5, 6},
      {"post without the required name",
       [](TSqlTable& t) {
         try {
           t.Post();
           ADD_FAILURE() << "no error";
         } catch (const EDatabaseError& e) {
           // Code 0 rather than an SQLite result code: the missing value is reported as the
           // dataset's own error, and the record stays in insert state for the next step.
           EXPECT_EQ(e.ErrorCode(), 0);
           EXPECT_TRUE(e.Message().contains("Name"));
         }
       },
       dsInsert, 5, 6},
      {"post",
       [](TSqlTable& t) {
         t.FieldByName("Name")->SetAsString("Neu");
         t.Post();
         // The five people hold ids 1 to 5, so a larger one shows that the id assigned by the
         // database reached the field.
         EXPECT_GT(t.FieldByName("Id")->AsInteger(), 5);  // read back: the id shows
       },
       dsBrowse, 6, 6},
      {"append and cancel",
       [](TSqlTable& t) {
         t.Append();
         // Six stored records plus the new one at the end.
         EXPECT_EQ(t.RecNo(), 7);
         t.Cancel();
       },
       dsBrowse, 6, 6},
      {"edit, then move: posts", [](TSqlTable& t) {
         t.First();
         t.Edit();
         t.FieldByName("Age")->SetAsInteger(99);
         // Moving away is what posts. Coming back with First reads the stored value, and since the
         // table is in rowid order the changed age does not shift the record.
         t.Next();
         t.First();
         EXPECT_EQ(t.FieldByName("Age")->AsInteger(), 99);
       },
       dsBrowse, 6, 6},
      {"insert unmodified, check browse mode: cancels",
       [](TSqlTable& t) {
         // Nothing was entered, so leaving insert state drops the record instead of failing on the
         // required name; the count stays 6.
         t.Insert();
         t.CheckBrowseMode();
       },
       dsBrowse, 6, 6},
      {"delete", [](TSqlTable& t) { t.Delete(); }, dsBrowse, 5, 5},
      {"close", [](TSqlTable& t) { t.Close(); }, dsInactive, 0, 0},
      {"edit when closed",
       [](TSqlTable& t) { EXPECT_THROW(t.Edit(), EDatabaseError); },
       dsInactive, 0, 0},
  };
  for (const TStep& s : xSteps) {
    SCOPED_TRACE(s.sStep);
    s.xDo(x.xTb);
    EXPECT_EQ(x.xTb.State(), s.eState);
    EXPECT_EQ(x.xTb.RecordCount(), s.iRecords);
    EXPECT_EQ(x.xTb.iRowCountF(), s.iRows);
  }
}

TEST(DataSet, NavigationAndEventsInOrder) {
  TPeople x;
  QStringList as;
  x.xTb.BeforeScroll = [&as](TDataSet*) { as << "before"; };
  x.xTb.AfterScroll = [&as](TDataSet* d) { as << QString::number(d->RecNo()); };
  EXPECT_TRUE(x.xTb.Bof());
  x.xTb.Next();
  x.xTb.Last();
  EXPECT_TRUE(x.xTb.Eof());
  x.xTb.Next();  // at the end: no move, no events
  // The result is the distance really moved: from record 5 back to 1 is -4, although -10 was asked
  // for.
  EXPECT_EQ(x.xTb.MoveBy(-10), -4);
  EXPECT_TRUE(x.xTb.Bof());
  x.xTb.SetRecNo(3);
  // Four moves give four pairs of events. The Next at the end adds none, and AfterScroll already
  // sees the new record number.
  EXPECT_EQ(as.join(' '), QStringLiteral("before 2 before 5 before 1 before 3"));
  EXPECT_EQ(x.Name()->AsString(), QStringLiteral("Schmidt"));
}

TEST(DataSet, LocateIgnoresCaseOverUnicodeAndTakesPartialKeys) {
  TPeople x;
  struct TCase {
    const char* sKey;
    TLocateOptions se;
    const char* sFound;  // nullptr: not found, record unchanged
  };
  // Without options the whole text must match exactly, so "Mai" fails. The partial option alone
  // still respects case: "Mü" is found and "mü" is not.
  const TCase aCases[] = {
      {"mü", {loCaseInsensitive, loPartialKey}, "Müller"},
      {"MÜLLER", {loCaseInsensitive}, "Müller"},
      {"Mü", {loPartialKey}, "Müller"},
      {"mü", {loPartialKey}, nullptr},
      {"öz", {loCaseInsensitive, loPartialKey}, "Öztürk"},
      {"ADLER", {loCaseInsensitive}, "adler"},
      {"Mai", {}, nullptr},
      {"Maier", {}, "Maier"},
  };
  for (const TCase& c : aCases) {
    SCOPED_TRACE(c.sKey);
    // Starts each search from Schmidt, so that a failed one can be told from a move.
    x.xTb.SetRecNo(3);
    // The field is called Name; the lower-case spelling checks that field lookup ignores case as
    // well.
    EXPECT_EQ(x.xTb.Locate("name", QString::fromUtf8(c.sKey), c.se), c.sFound != nullptr);
    EXPECT_EQ(x.Name()->AsString(), c.sFound ? QString::fromUtf8(c.sFound) : QStringLiteral("Schmidt"));
  }
  // Schmidt is person 2 and so 22 years old. Both keys must fit the same record, and a missing
  // value for the second key is an error rather than a wildcard.
  EXPECT_TRUE(x.xTb.Locate("Name;Age", QVariantList{"Schmidt", 22}, {}));
  EXPECT_FALSE(x.xTb.Locate("Name;Age", QVariantList{"Schmidt", 23}, {}));
  EXPECT_THROW(x.xTb.Locate("Name;Age", QVariantList{"Schmidt"}, {}), EDatabaseError);
}

TEST(DataSet, SortsTextsIgnoringCaseAndUmlautsAndKeepsBookmarks) {
  // Muller comes last and has the same sort key as Müller, which makes the order of equal keys
  // visible.
  TPeople x({"Maier", "Müller", "Schmidt", "Öztürk", "adler", "Muller"});
  ASSERT_TRUE(x.xTb.Locate("Name", "Müller", {}));
  const TBookmark iMueller = x.xTb.Bookmark();
  x.xTb.SortByP("Name", true);
  EXPECT_EQ(x.Name()->AsString(), QStringLiteral("Müller"));  // stays current
  EXPECT_EQ(sNamesF(x.xTb), QStringLiteral("adler,Maier,Müller,Muller,Öztürk,Schmidt"));
  // Descending applies to the name alone; the tie is still broken by ascending rowid, so Müller
  // (2) stays before Muller (6).
  x.xTb.SortByP("Name", false);
  // equal keys keep the order the rows were added
  EXPECT_EQ(sNamesF(x.xTb), QStringLiteral("Schmidt,Öztürk,Müller,Muller,Maier,adler"));
  // Ages run from 20 to 25 in the order of adding, so this is the reverse of that order.
  x.xTb.SortByP("Age", false);
  EXPECT_EQ(sNamesF(x.xTb), QStringLiteral("Muller,adler,Öztürk,Schmidt,Müller,Maier"));
  x.xTb.First();
  x.xTb.GotoBookmark(iMueller);
  EXPECT_EQ(x.Name()->AsString(), QStringLiteral("Müller"));
  // An empty field name removes the sort. The rows return to rowid order, where Müller is record
  // 2.
  x.xTb.SortByP("", true);
  EXPECT_EQ(x.Name()->AsString(), QStringLiteral("Müller"));
  EXPECT_EQ(x.xTb.RecNo(), 2);
  x.xTb.Refresh();
  EXPECT_TRUE(x.xTb.BookmarkValid(iMueller));
  EXPECT_EQ(x.xTb.RecNo(), 2);
  // Index order ignores case too.
  x.xTb.Close();
  // A plain member, so setting it relists nothing by itself; the table is closed and opened to
  // apply it. City0 holds adler, Maier and Schmidt, City1 the other three.
  x.xTb.IndexFieldNames = "City;Name";
  x.xTb.Open();
  EXPECT_EQ(sNamesF(x.xTb), QStringLiteral("adler,Maier,Schmidt,Müller,Muller,Öztürk"));
}

TEST(DataSet, RecordFilterRunsOncePerRowAndHidesRows) {
  TPeople x;
  int iCalls = 0;
  x.xTb.OnFilterRecord = [&iCalls](TDataSet* d, bool& f) {
    ++iCalls;
    f = d->FieldByName("Active")->AsBoolean();
  };
  ASSERT_TRUE(x.xTb.Locate("Name", "Müller", {}));
  const TBookmark iMueller = x.xTb.Bookmark();
  x.xTb.SetFiltered(true);
  // One call for each of the five rows while listing.
  EXPECT_EQ(iCalls, 5);
  EXPECT_EQ(sNamesF(x.xTb), QStringLiteral("Müller,Öztürk"));
  EXPECT_TRUE(x.xTb.BookmarkValid(iMueller));
  // Maier is still in the table and the SQL finds him, but his id is missing from the filtered
  // list, so iLocateF skips him.
  EXPECT_FALSE(x.xTb.Locate("Name", "Maier", {}));  // filtered out
  x.xTb.SetFiltered(false);
  EXPECT_EQ(x.xTb.RecordCount(), 5);
  // The record current under the filter stays current when the hidden rows return.
  EXPECT_EQ(x.Name()->AsString(), QStringLiteral("Müller"));
}

// Moves a master over keys a, b and c and checks the detail after each move. Neither table has a
// primary key, so rows are addressed by their implicit rowid.
TEST(DataSet, DetailFollowsItsMaster) {
  TDbFile x;
  x.xConn.Connect();
  x.xConn.ExecSql(
      "CREATE TABLE Map(Map VARCHAR(50)); CREATE TABLE Item(Map VARCHAR(50), Item INTEGER NOT NULL);"
      "INSERT INTO Map VALUES ('b'),('a'),('c');"
      "INSERT INTO Item VALUES ('a',3),('b',1),('a',1),('a',2)");
  TSqlTable xMap, xItem;
  TDataSource xDsMap;
  xMap.SetConnection(&x.xConn);
  xMap.TableName = "Map";
  xMap.IndexFieldNames = "Map";
  xDsMap.SetDataSet(&xMap);
  xItem.SetConnection(&x.xConn);
  xItem.TableName = "Item";
  // LinkedFields stays empty, so the first index field, Map, is linked to the master, and Item
  // orders the rows within one key.
  xItem.IndexFieldNames = "Map;Item";
  xItem.MasterFields = "Map";
  xItem.SetMasterSource(&xDsMap);
  xMap.Open();
  xItem.Open();
  EXPECT_EQ(sNamesF(xItem, "Item"), QStringLiteral("1,2,3"));
  xMap.Next();
  EXPECT_EQ(sNamesF(xItem, "Item"), QStringLiteral("1"));
  xMap.Next();
  EXPECT_TRUE(xItem.IsEmpty());
  // A new detail record takes the master's key.
  xItem.Insert();
  // Filled by NewRecordInitP before any value was entered.
  EXPECT_EQ(xItem.FieldByName("Map")->AsString(), QStringLiteral("c"));
  xItem.FieldByName("Item")->SetAsInteger(7);
  xItem.Post();
  // Leaving c and returning relists the detail both times, so the 7 at the end was read from the
  // table under key c.
  xMap.First();
  EXPECT_EQ(xItem.RecordCount(), 3);
  xMap.Last();
  EXPECT_EQ(sNamesF(xItem, "Item"), QStringLiteral("7"));
  // A closed master supplies a null link value, which equals no row.
  xMap.Close();
  EXPECT_TRUE(xItem.IsEmpty());
}

TEST(DataSet, ModelFollowsEveryChangeAndReadsWithoutMoving) {
  TPeople x;
  TDataSetModel xModel(&x.xTb);
  // Checks the model's signals and indexes after each change and aborts on the first
  // inconsistency, so many steps below need no expectation of their own.
  QAbstractItemModelTester xTester(&xModel, QAbstractItemModelTester::FailureReportingMode::Fatal);
  auto fRowsOkF = [&] { return xModel.rowCount() == x.xTb.iRowCountF(); };
  EXPECT_EQ(xModel.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Name"));

  x.Name()->SetDisplayLabel("Nachname");
  x.xTb.FieldsChangedP();
  EXPECT_EQ(xModel.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Nachname"));
  // Model rows count from 0 and RecNo from 1: row 3 is the fourth person. Column 1 is Name, after
  // Id.
  EXPECT_EQ(xModel.data(xModel.index(3, 1), Qt::DisplayRole).toString(), QStringLiteral("Öztürk"));
  EXPECT_EQ(x.xTb.RecNo(), 1);  // reading did not move
  x.xTb.SetRecNo(2);
  // Inserts before record 2, so the new row takes model row 1 and Müller moves to row 2. Unposted
  // values must show in the model too.
  x.xTb.Insert();
  EXPECT_EQ(xModel.rowCount(), 6);
  x.Name()->SetAsString("Zander");
  EXPECT_EQ(xModel.data(xModel.index(1, 1), Qt::DisplayRole).toString(), QStringLiteral("Zander"));
  EXPECT_EQ(xModel.data(xModel.index(2, 1), Qt::DisplayRole).toString(), QStringLiteral("Müller"));
  x.xTb.Post();
  EXPECT_TRUE(fRowsOkF());
  x.xTb.Edit();
  x.Name()->SetAsString("Zorn");
  // Asks for the current row instead of assuming one, as posting may place the new record
  // elsewhere.
  EXPECT_EQ(xModel.data(xModel.index(x.xTb.iRowCurrentF(), 1), Qt::DisplayRole).toString(), QStringLiteral("Zorn"));
  x.xTb.Cancel();
  x.xTb.Insert();
  x.xTb.Cancel();
  x.xTb.Delete();
  // The cancelled insert changes nothing and the delete removes one of six.
  EXPECT_EQ(xModel.rowCount(), 5);
  x.xTb.SortByP("Name", true);
  EXPECT_EQ(xModel.data(xModel.index(0, 1), Qt::DisplayRole).toString(), QStringLiteral("adler"));
  x.xTb.OnFilterRecord = [](TDataSet* d, bool& f) { f = d->FieldByName("Name")->AsString().startsWith('M'); };
  x.xTb.SetFiltered(true);
  EXPECT_EQ(xModel.rowCount(), 2);
  // Lifting the filter, moving and deleting all happen while the controls are off; on enabling,
  // the model must catch up in one go. Five records less the deleted one leave four.
  x.xTb.DisableControls();
  x.xTb.SetFiltered(false);
  x.xTb.Last();
  x.xTb.Delete();
  x.xTb.EnableControls();
  EXPECT_TRUE(fRowsOkF());
  EXPECT_EQ(xModel.rowCount(), 4);
  EXPECT_EQ(xModel.data(xModel.index(0, 5), Qt::DisplayRole).toString(), QString());  // no date yet
  x.xTb.Close();
  EXPECT_EQ(xModel.rowCount(), 0);
}

TEST(DataSet, QueryReadsAnySqlAndStaysReadOnly) {
  TPeople x;
  TSqlQuery q;
  q.SetConnection(&x.xConn);
  // Twice, N and F are expressions, for which SQLite reports no declared type; the checks below
  // still expect integer and float fields.
  q.SQL = "SELECT Name, Age * 2 AS Twice, count(*) OVER () AS N, 1.5 AS F FROM People WHERE Age > ?";
  q.Params = {21};
  q.Open();
  // Ages 22, 23 and 24 are above 21.
  EXPECT_EQ(q.RecordCount(), 3);
  EXPECT_EQ(q.FieldByName("Name")->DataType(), ftString);
  EXPECT_EQ(q.FieldByName("Twice")->DataType(), ftInteger);
  EXPECT_EQ(q.FieldByName("F")->DataType(), ftFloat);
  EXPECT_THROW(q.Edit(), EDatabaseError);
  EXPECT_TRUE(q.Locate("Name", "öZ", {loCaseInsensitive, loPartialKey}));
  q.SortByP("Name", true);
  EXPECT_EQ(sNamesF(q), QStringLiteral("adler,Öztürk,Schmidt"));
  // Reading all names moves through the records, but sNamesF returns to its bookmark, so the
  // located record is current again.
  EXPECT_EQ(q.FieldByName("Name")->AsString(), QStringLiteral("Öztürk"));
  q.Close();
  q.SQL = "UPDATE People SET Age = Age + 1 WHERE Age >= ?";
  // Params still holds 21, and ages 21 to 24 fit ">=", so four rows change.
  EXPECT_EQ(q.ExecSql(), 4);
}

// Applies the same random edits to the list and to a plain vector and compares them. The fixed
// seed makes a failure repeatable. 2000 inserts and 4000 removals leave 18000 entries, so the
// positions read at the end exist.
TEST(RowIdList, InsertAndRemoveAnywhereLikeAVector) {
  TRowIdList xList;
  std::vector<qint64> xRef;
  std::mt19937 xRnd(7);
  for (int i = 0; i < 20000; ++i) {
    xList.Append(i);
    xRef.push_back(i);
  }
  for (int i = 0; i < 6000; ++i) {
    // One more than the size allows inserting at the very end; a removal wraps that value back to
    // an existing position.
    const int iPos = static_cast<int>(xRnd() % (xRef.size() + 1));
    if (i % 3 == 0) {
      // Ids from 100000 up cannot collide with the first 20000, so each id is unique and iIndexOfF
      // has a single right answer.
      xList.Insert(iPos, 100000 + i);
      xRef.insert(xRef.begin() + iPos, 100000 + i);
    } else if (!xRef.empty()) {
      const int iDel = iPos % static_cast<int>(xRef.size());
      xList.RemoveAt(iDel);
      xRef.erase(xRef.begin() + iDel);
    }
  }
  ASSERT_EQ(xList.iCountF(), static_cast<int>(xRef.size()));
  EXPECT_EQ(xList.xAllF(), xRef);
  EXPECT_EQ(xList.At(1234), xRef[1234]);
  EXPECT_EQ(xList.iIndexOfF(xRef[9999]), 9999);
  EXPECT_EQ(xList.iIndexOfF(-5), -1);
}

TEST(TextFold, MatchesAndSortKeys) {
  struct TCase {
    const char* sText;
    const char* sKey;
    int iFlags;
    bool fMatch;
  };
  const TCase aCases[] = {
      {"Müller", "mü", tmCaseInsensitive | tmPartial, true},  {"Maier", "mü", tmCaseInsensitive | tmPartial, false},
      {"MÜLLER", "müller", tmCaseInsensitive, true},         {"Müller", "müller", 0, false},
      {"xxaBxx", "Ab", tmCaseInsensitive | tmContains, true}, {"xxaBxx", "Ab", tmContains, false},
      {"Lübeck", "LÜB", tmCaseInsensitive | tmContains, true}, {"Bremen", "üb", tmCaseInsensitive | tmContains, false},
      {"KELVIN", "\u212a", tmCaseInsensitive | tmContains, true},  // the Kelvin sign folds to k
  };
  for (const TCase& c : aCases) {
    const QString sText = QString::fromUtf8(c.sText), sKey = QString::fromUtf8(c.sKey);
    // The single call and the prepared matcher must agree on each case, so both run on the same
    // row.
    EXPECT_EQ(fTextMatchF(sText, sKey, c.iFlags), c.fMatch) << c.sText << " / " << c.sKey;
    EXPECT_EQ(TTextMatcher(sKey, c.iFlags).fMatchF(sText), c.fMatch) << c.sText << " / " << c.sKey;
  }
  // Sort keys lose umlauts as well as case, which is why Müller and Muller tie when sorted.
  EXPECT_EQ(sSortKeyF(QString::fromUtf8("Öztürk")), QStringLiteral("ozturk"));
  EXPECT_EQ(sSortKeyF(QStringLiteral("ABC")), QStringLiteral("abc"));
}

}  // namespace

namespace {

// Checks parsing of stored texts, their display and the way back. 15:09:26.535 is 54000000 +
// 540000 + 26535 = 54566535 ms; a date alone means midnight, ".5" means 500 ms, and spaces around
// the text are accepted. A month 13, an hour 25 or a trailing letter rejects the whole text.
TEST(SqlDates, StoredFormsReadAndShowAsTheSystemWould) {
  struct TCase {
    const char* s;
    bool fOk;
    int iMsOfDay;  // -1: not checked
  };
  const TCase aCases[] = {
      {"2026-03-14 15:09:26.535", true, 54566535}, {"2026-03-14", true, 0},
      {"2026-03-14T15:09", true, 54540000},        {" 2026-03-14 15:09:26 ", true, 54566000},
      {"00:01:02.5", true, 62500},                 {"2026-13-01", false, -1},
      {"25:00", false, -1},                        {"gestern", false, -1},
      {"2026-03-14 15:09:26.5x", false, -1},
  };
  for (const TCase& c : aCases) {
    QDate xDate;
    QTime xTime;
    EXPECT_EQ(fSqlDateTimePartsF(QString::fromUtf8(c.s), xDate, xTime), c.fOk) << c.s;
    if (c.fOk && c.iMsOfDay >= 0) EXPECT_EQ(xTime.msecsSinceStartOfDay(), c.iMsOfDay) << c.s;
  }
  const QDateTime x(QDate(2026, 3, 14), QTime(15, 9, 26, 535));
  // The expected text is built with the same system locale, so the test does not depend on the
  // machine's settings.
  EXPECT_EQ(sSqlDateTimeDisplayF("2026-03-14 15:09:26.535"), QLocale::system().toString(x, QLocale::ShortFormat));
  EXPECT_EQ(sSqlDateTimeDisplayF("00:01:02.500"), QStringLiteral("00:01:02"));
  TDateTime dt = 0;
  ASSERT_TRUE(fSqlDateTimeParseF("2026-03-14 15:09:26.535", dt));
  // Passing through TDateTime must keep the milliseconds.
  EXPECT_EQ(sSqlDateTimeF(dt), QStringLiteral("2026-03-14 15:09:26.535"));
}

}  // namespace
