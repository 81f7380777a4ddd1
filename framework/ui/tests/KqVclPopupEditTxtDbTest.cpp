// The lookup popup: the upper-cased filter over the grid's columns, Return
// accepts, and the dataset's record filter comes back however it ends.
#include <gtest/gtest.h>

#include <QKeyEvent>

#include "KqUiTestSupport.h"
#include "KqVclPopupEditTxtDb.h"
#include "TestKit.h"

namespace {

TEST(KqVclPopupEditTxtDb, FiltersOverTheColumnsAndGivesTheFilterBack) {
  xUiAppF();
  testkit::TempDir xDir;
  TSqlConnection xConn;
  xConn.SetDatabaseName(QString::fromStdString((xDir / "lookup.db3").string()));
  xConn.ExecSql("CREATE TABLE Map(Name VARCHAR(20)); INSERT INTO Map VALUES ('ABC'),('xAb'),('zzz'),('Höhe')");
  TSqlTable xTb;
  xTb.SetConnection(&xConn);
  xTb.TableName = "Map";
  int iOwnCalls = 0;
  xTb.OnFilterRecord = [&iOwnCalls](TDataSet*, bool& f) { ++iOwnCalls, f = true; };
  QWidget xForm;
  auto* edCaller = new QLineEdit(&xForm);
  xForm.show();
  QString sPicked;
  for (int iEnd = 0; iEnd < 2; ++iEnd) {  // accepted, then cancelled
    TfrKqPopup::fPopupF<TfrKqPopupEditTxtDb, TfrKqPopupEditTxtDb>(
        edCaller, [&xTb](TfrKqPopup* x) { static_cast<TfrKqPopupEditTxtDb*>(x)->xDs = &xTb; },
        [&](TfrKqPopup*) { sPicked = xTb.FieldByName("Name")->AsString(); }, false, QString());
    auto* x = qobject_cast<TfrKqPopupEditTxtDb*>(TPopupList::xInstF().value("frKqPopupEditTxtDb").data());
    ASSERT_NE(x, nullptr);
    x->edValue->setText("ab");
    EXPECT_EQ(x->sFilterStr, QStringLiteral("AB"));
    EXPECT_EQ(xTb.RecordCount(), 2);  // "ABC" and "xAb"
    QKeyEvent xDown(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(x->edValue, &xDown);
    EXPECT_EQ(xTb.FieldByName("Name")->AsString(), QStringLiteral("xAb"));
    QKeyEvent xEnd(QEvent::KeyPress, iEnd == 0 ? Qt::Key_Return : Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(x->edValue, &xEnd);
    EXPECT_FALSE(x->isVisible());
    EXPECT_EQ(sPicked, QStringLiteral("xAb"));
    iOwnCalls = 0;
    xTb.Refresh();
    EXPECT_EQ(iOwnCalls, 4);  // the dataset's own filter is back
    x->edValue->clear();
  }
}

}  // namespace
