// The dataset helpers and the Variant helpers.
#include <gtest/gtest.h>

#include <QLabel>

#include "KqDb.h"
#include "KqUiTestSupport.h"
#include "KqVariants.h"
#include "KqVclMsg.h"
#include "TestKit.h"

namespace {

// Each test gets its own database file in a temporary folder, with the table open on its first
// record. Members are destroyed in reverse order, so the table goes before its connection and the
// connection before the folder that holds the file.
struct TDb {
  testkit::TempDir xDir;
  TSqlConnection xConn;
  TSqlTable xTb;
  TDb() {
    xConn.SetDatabaseName(QString::fromStdString((xDir / "db.db3").string()));
    // K holds 1 twice, so the first field alone does not identify a record. The second row has
    // NULL in F and the third has NULL in L, for the cases without a value.
    xConn.ExecSql(
        "CREATE TABLE T(K INTEGER, A VARCHAR(40), B VARCHAR(40), F REAL, L BOOLEAN);"
        "INSERT INTO T VALUES (1,'ab','cd',1.23456789,1),(1,'x','xxaBxx',NULL,0),(2,'y','z',2,NULL)");
    xTb.setObjectName("tbTable");
    xTb.SetConnection(&xConn);
    xTb.TableName = "T";
    xTb.Open();
  }
};

// Has to be set up before the call that opens the dialog, since that call waits for the answer.
void AnswerP(int iResult) {
  ModalAnswerP([iResult](QDialog* x) { x->done(iResult); });
}

TEST(KqVariants, VarToStrAndCopy) {
  EXPECT_EQ(sVarToStrF(QVariantList{1, 2, 3}, 0), QStringLiteral("1;2;3"));
  // A count of 0 takes the whole list, 2 only the first two values, and the cut list keeps its
  // trailing separator.
  EXPECT_EQ(sVarToStrF(QVariantList{1, 2, 3}, 2), QStringLiteral("1;2;"));
  // An invalid value leaves an empty place, so the values after it keep their position.
  EXPECT_EQ(sVarToStrF(QVariantList{1, QVariant(), "a"}, 0), QStringLiteral("1;;a"));
  EXPECT_EQ(sVarToStrF(QVariant(), 0), QString());
  EXPECT_EQ(sVarToStrF(5, 0), QStringLiteral("5"));
  EXPECT_THROW(sVarToStrF(QVariantList{QVariantList{1}, 2}, 0), EOwnUnexpected);
  QVariant x = 7;
  VarCopySafeP(x, QStringLiteral("s"));
  EXPECT_EQ(x, QVariant(QStringLiteral("s")));
}

TEST(KqDb, RecordTextAndFieldValues) {
  TDb x;
  TSqlQuery q;
  q.SetConnection(&x.xConn);
  q.SQL = "SELECT 'ab' AS A, 'cd' AS B";
  q.Open();
  EXPECT_EQ(sRecordTextF(&q, 0, ", "), QStringLiteral("ab, cd"));
  EXPECT_EQ(sRecordTextF(&q, 1, ", "), QStringLiteral("ab"));
  // Field values as the grid and the iteration read them.
  TField* F = x.xTb.FieldByName("F");
  TField* L = x.xTb.FieldByName("L");
  TField* K = x.xTb.FieldByName("K");
  EXPECT_TRUE(fFieldAsBoolF(L));
  EXPECT_TRUE(fFieldAsBoolF(K));
  F->DisplayFormat = "0.00";
  // The value comes rounded, 1.23456789 as 1.234568; the display format 0.00 does not cut it to
  // 1.23.
  EXPECT_DOUBLE_EQ(xFieldDisplayValueF(F).toDouble(), 1.234568);
  EXPECT_EQ(xFieldDisplayValueF(x.xTb.FieldByName("A")), QVariant(QStringLiteral("ab")));
  x.xTb.Last();
  EXPECT_FALSE(fFieldAsBoolF(L));  // null
  // A count beyond the fields is capped: 99 gives the five columns of T.
  EXPECT_EQ(xFieldsToVariantsF(&x.xTb, 99, true).toList().size(), 5);
  // Index 4 is L, NULL in the last record. With the flag it becomes an empty string, without it
  // the value stays invalid.
  EXPECT_EQ(xFieldsToVariantsF(&x.xTb, 5, true).toList()[4], QVariant(QString()));
  EXPECT_FALSE(xFieldsToVariantsF(&x.xTb, 5, false).toList()[4].isValid());
}

TEST(KqDb, TextFilterOverAllFields) {
  TDb x;
  // The match ignores case and may lie anywhere in a field: ab is found in A of the first row,
  // xxaBxx in B of the second.
  DataSetTextFilterP(&x.xTb, "Ab");
  EXPECT_TRUE(x.xTb.Filtered());
  EXPECT_EQ(x.xTb.RecordCount(), 2);  // "ab" and "xxaBxx"
  EXPECT_EQ(xDataSetExtF(&x.xTb)->sFilterAct, QStringLiteral("Ab"));
  DataSetTextFilterP(&x.xTb, "zz");
  EXPECT_EQ(x.xTb.RecordCount(), 0);
  DataSetTextFilterP(&x.xTb, "");
  EXPECT_FALSE(x.xTb.Filtered());
  EXPECT_EQ(x.xTb.RecordCount(), 3);
}

TEST(KqDb, RefreshFindsTheRecordByItsKeyFields) {
  TDb x;

  x.xTb.Next();  // (1, 'x')
  // The first two records both have K = 1, so a search by one field stops at the first and the
  // position on x is lost.
  DataSetRefreshP(&x.xTb);
  EXPECT_EQ(x.xTb.FieldByName("A")->AsString(), QStringLiteral("ab"));  // by the first field only
  x.xTb.Next();
  // With two key fields the search is for K = 1 and A = x, which fits the second record alone.
  xDataSetExtF(&x.xTb)->iKeyCount = 2;
  DataSetRefreshP(&x.xTb);
  EXPECT_EQ(x.xTb.FieldByName("A")->AsString(), QStringLiteral("x"));
  // A refresh of a closed dataset opens it.
  x.xTb.Close();
  DataSetRefreshP(&x.xTb);
  EXPECT_TRUE(x.xTb.Active());
}

TEST(KqDb, LocateFailsWithAStatedMessage) {
  TDb x;
  TRecordingSink xSink;
  try {
    // The fifth argument makes a miss raise an exception; the sixth, used below, makes it a logged
    // warning with a false result.
    fDataSetLocateF(&x.xTb, "A", "none", {}, true, false);
    ADD_FAILURE() << "no error";
  } catch (const EOwnGeneral& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Locate fail: [none] not found in [Table.A]"));
  }
  // Both values occur, but y stands beside K = 2: they have to match within one record.
  EXPECT_FALSE(fDataSetLocateF(&x.xTb, "A;K", QVariantList{"y", 1}, {}, false, true));
  ASSERT_FALSE(xSink.xEntries.isEmpty());
  EXPECT_EQ(xSink.xEntries.last().sText, QStringLiteral("Locate fail: [y;1] not found in [Table.A;K]"));
  EXPECT_EQ(xSink.xEntries.last().eLt, ltWarning);
  EXPECT_TRUE(fTableLocateF(&x.xTb, "A", "Y", {loCaseInsensitive}, true, false));
  EXPECT_EQ(x.xTb.RecNo(), 3);
}

TEST(KqDb, AppendCopyAndExtensionGoesWithItsDataset) {
  TDb x;
  RecordAppendCopyP(&x.xTb);
  EXPECT_EQ(x.xTb.State(), dsInsert);
  EXPECT_EQ(x.xTb.FieldByName("B")->AsString(), QStringLiteral("cd"));
  x.xTb.Post();
  EXPECT_EQ(x.xTb.RecordCount(), 4);
  auto* xOther = new TSqlQuery;
  xDataSetExtF(xOther)->sFilterAct = "alt";
  delete xOther;
  auto* xNew = new TSqlQuery;
  // The new query may get the address just freed, so an extension that outlived its dataset could
  // turn up here with the old filter text.
  EXPECT_TRUE(xDataSetExtF(xNew)->sFilterAct.isEmpty());
  delete xNew;
}

TEST(KqDb, DeleteAllAsksAndRunsInOneTransaction) {
  xUiAppF();
  TDb x;
  TSqlTable xEmpty;
  x.xConn.ExecSql("CREATE TABLE E(A TEXT)");
  xEmpty.SetConnection(&x.xConn);
  xEmpty.TableName = "E";
  EXPECT_FALSE(fTableDeleteAllF(&xEmpty));  // no question
  QString sAsked;
  // The question is read inside the handler, while the dialog is still open. The cast needs the
  // dialog to be a TMessageForm2.
  ModalAnswerP([&sAsked](QDialog* d) {
    sAsked = static_cast<TMessageForm2*>(d)->xMessage->text();
    d->done(mrNo);
  });
  EXPECT_THROW(fTableDeleteAllF(&x.xTb), EAbort);
  EXPECT_TRUE(sAsked.startsWith(QStringLiteral("Dieser Datensatz enthält 3 Detailwerte.")));
  EXPECT_EQ(x.xTb.RecordCount(), 3);
  // The edit is left unposted, so the deletion has to cope with a dataset in edit state.
  x.xTb.Edit();
  x.xTb.FieldByName("A")->SetAsString("changed");
  AnswerP(mrYes);
  EXPECT_TRUE(fTableDeleteAllF(&x.xTb));
  EXPECT_TRUE(x.xTb.IsEmpty());
  EXPECT_FALSE(x.xConn.InTransaction());
  // A separate query counts in the database itself, as an empty xTb alone would not prove that the
  // rows are gone.
  TSqlQuery q;
  q.SetConnection(&x.xConn);
  q.SQL = "SELECT count(*) AS N FROM T";
  q.Open();
  EXPECT_EQ(q.FieldByName("N")->AsInteger(), 0);
}

TEST(KqDb, OpenLogsAndAbortsAndDataSourceChecks) {
  TDb x;
  TRecordingSink xSink;
  TSqlTable xBad;
  xBad.setObjectName("tbBad");
  xBad.SetConnection(&x.xConn);
  xBad.TableName = "Missing";
  EXPECT_FALSE(fOpenF(&xBad));
  ASSERT_FALSE(xSink.xEntries.isEmpty());
  EXPECT_TRUE(xSink.xEntries.last().sText.contains("Open")) << xSink.xEntries.last().sText.toStdString();
  EXPECT_THROW(OpenOrAbortP(&xBad), EAbort);
  TDataSource xSrc;
  EXPECT_FALSE(fDataSourceHasDataSetF(&xSrc));
  EXPECT_THROW(DataSourceCheckP(&xSrc), EAbort);
  xSrc.SetDataSet(&x.xTb);
  EXPECT_TRUE(fDataSourceHasDataSetF(&xSrc));
  EXPECT_TRUE(fReopenF(&x.xTb));
}

}  // namespace
