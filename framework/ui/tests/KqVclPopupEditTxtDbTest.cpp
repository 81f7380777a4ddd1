// The lookup popup: the upper-cased filter over the grid's columns, Return
// accepts, and the dataset's record filter comes back however it ends; its
// grid picks rows and edits none.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QKeyEvent>
#include <QTest>

#include "KqUiTestSupport.h"
#include "KqVclPopupEditTxtDb.h"
#include "TestKit.h"

#include <tuple>

namespace {

// The loop opens the popup twice over the same table, once ended by Return and once by Escape.
// Both ends have to hand the dataset back its own record filter, or the caller would go on seeing
// the rows narrowed by the popup.
TEST(KqVclPopupEditTxtDb, FiltersOverTheColumnsAndGivesTheFilterBack) {
  xUiAppF();
  testkit::TempDir xDir;
  TSqlConnection xConn;
  xConn.SetDatabaseName(QString::fromStdString((xDir / "lookup.db3").string()));
  // "ab" fits two of the four rows, and only when case is ignored: "ABC" at its start and "xAb" in
  // its middle. "zzz" and "Höhe" drop out.
  xConn.ExecSql("CREATE TABLE Map(Name VARCHAR(20)); INSERT INTO Map VALUES ('ABC'),('xAb'),('zzz'),('Höhe')");
  TSqlTable xTb;
  xTb.SetConnection(&xConn);
  xTb.TableName = "Map";
  int iOwnCalls = 0;
  // Lets every row through and counts its calls, so the count tells whether this handler or the
  // popup's filter is the one in force.
  xTb.OnFilterRecord = [&iOwnCalls](TDataSet*, bool& f) { ++iOwnCalls, f = true; };
  QWidget xForm;
  auto* edCaller = new QLineEdit(&xForm);
  xForm.show();
  QString sPicked;
  for (int iEnd = 0; iEnd < 2; ++iEnd) {  // accepted, then cancelled
    // The popup is its own edit frame, so the class is given twice and the key in the list is just
    // the class name without its T, with an empty suffix. The first callback hands over the
    // dataset, the second runs when the popup is accepted.
    TfrKqPopup::fPopupF<TfrKqPopupEditTxtDb, TfrKqPopupEditTxtDb>(
        edCaller, [&xTb](TfrKqPopup* x) { static_cast<TfrKqPopupEditTxtDb*>(x)->xDs = &xTb; },
        [&](TfrKqPopup*) { sPicked = xTb.FieldByName("Name")->AsString(); }, false, QString());
    auto* x = qobject_cast<TfrKqPopupEditTxtDb*>(TPopupList::xInstF().value("frKqPopupEditTxtDb").data());
    ASSERT_NE(x, nullptr);
    x->edValue->setText("ab");
    EXPECT_EQ(x->sFilterStr, QStringLiteral("AB"));
    EXPECT_EQ(xTb.RecordCount(), 2);  // "ABC" and "xAb"
    // The key goes to the edit field, yet it is the dataset's cursor that moves, from "ABC" to
    // "xAb" within the filtered rows.
    QKeyEvent xDown(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(x->edValue, &xDown);
    EXPECT_EQ(xTb.FieldByName("Name")->AsString(), QStringLiteral("xAb"));
    QKeyEvent xEnd(QEvent::KeyPress, iEnd == 0 ? Qt::Key_Return : Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(x->edValue, &xEnd);
    EXPECT_FALSE(x->isVisible());
    EXPECT_EQ(sPicked, QStringLiteral("xAb"));
    // Opening and filtering may have called the handler already, so the count starts anew: a
    // refresh over four rows then gives exactly 4 calls.
    iOwnCalls = 0;
    xTb.Refresh();
    EXPECT_EQ(iOwnCalls, 4);  // the dataset's own filter is back
    // The popup is kept under its key and used again. QLineEdit sends no textChanged for a text it
    // already holds, so a leftover "ab" could keep the next round from filtering.
    x->edValue->clear();
  }
}

// A double click on a row picks that row; double clicks, keys and Return in
// the grid, in every column, leave the table as it was.
TEST(KqVclPopupEditTxtDb, TheGridPicksOnADoubleClickAndEditsNothing) {
  xUiAppF();
  testkit::TempDir xDir;
  const std::string sDb = (xDir / "lookup.db3").string();
  TSqlConnection xConn;
  xConn.SetDatabaseName(QString::fromStdString(sDb));
  xConn.ExecSql("CREATE TABLE Map(Name VARCHAR(20), Descr VARCHAR(20), Flag BOOLEAN);"
                "INSERT INTO Map VALUES ('MyMap','one',0),('Other','two',1),('Third','three',0)");
  TSqlTable xTb;
  xTb.SetConnection(&xConn);
  xTb.TableName = "Map";
  // Joins all rows into one string, "MyMapone0 Othertwo1 Thirdthree0", so that one comparison
  // covers every column of the table.
  const std::string sBefore = testkit::sqlite3(sDb, "SELECT group_concat(Name||Descr||Flag, ' ') FROM Map");
  QWidget xForm;
  auto* edCaller = new QLineEdit(&xForm);
  xForm.show();
  QString sPicked;
  int iPicked = 0;
  const auto xOpenF = [&] {
    TfrKqPopup::fPopupF<TfrKqPopupEditTxtDb, TfrKqPopupEditTxtDb>(
        edCaller, [&xTb](TfrKqPopup* x) { static_cast<TfrKqPopupEditTxtDb*>(x)->xDs = &xTb; },
        [&](TfrKqPopup*) { ++iPicked, sPicked = xTb.FieldByName("Name")->AsString(); }, false, QString());
    auto* x = qobject_cast<TfrKqPopupEditTxtDb*>(TPopupList::xInstF().value("frKqPopupEditTxtDb").data());
    // The clicks below need a grid that is laid out on screen, so a popup that never gets exposed
    // counts as not opened. The cast gives both returns the same type, as the lambda's deduced
    // return type demands.
    if (x && !QTest::qWaitForWindowExposed(x)) return static_cast<TfrKqPopupEditTxtDb*>(nullptr);
    return x;
  };
  for (int iCol = 0; iCol < 3; ++iCol) {
    TfrKqPopupEditTxtDb* x = xOpenF();
    ASSERT_NE(x, nullptr);
    TKqVclGridDb* g = x->dgd;
    ASSERT_TRUE(g->model() && g->model()->rowCount() == 3);
    // Rows count from 0, so row 1 is "Other". visualRect answers in viewport coordinates, which is
    // why the clicks go to the viewport and not to the grid.
    const QPoint xAt = g->visualRect(g->model()->index(1, iCol)).center();
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, xAt);
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, xAt);
    QCoreApplication::processEvents();
    EXPECT_FALSE(x->isVisible()) << iCol;
    // Each column picks twice, by double click and later by Return, so the count here is 1, 3 and
    // 5 for columns 0, 1 and 2.
    EXPECT_EQ(iPicked, 2 * iCol + 1);  // (the Return below picks too)
    EXPECT_EQ(sPicked, QStringLiteral("Other")) << iCol;
    // opened again: a letter, a space (a Boolean's toggle), Delete, paste, cut,
    // delete and insert keys, then Return in the grid
    x = xOpenF();
    // Gives Ctrl+V something to write; with an empty clipboard a paste would leave the table alone
    // in any case.
    QGuiApplication::clipboard()->setText(QStringLiteral("Pasted"));
    g->setFocus();
    g->SetSelectedIndex(iCol);
    for (const auto& [iKey, eMod, sText] : std::initializer_list<std::tuple<int, Qt::KeyboardModifiers, QString>>{
             {Qt::Key_Z, Qt::NoModifier, "Z"},
             {Qt::Key_Space, Qt::NoModifier, " "},
             {Qt::Key_Delete, Qt::NoModifier, ""},
             {Qt::Key_V, Qt::ControlModifier, ""},
             {Qt::Key_X, Qt::ControlModifier, ""},
             {Qt::Key_Delete, Qt::ControlModifier, ""},
             {Qt::Key_Insert, Qt::ControlModifier, ""}}) {
      QKeyEvent xKey(QEvent::KeyPress, iKey, eMod, sText);
      QCoreApplication::sendEvent(g, &xKey);
    }
    QKeyEvent xReturn(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(g, &xReturn);
    QCoreApplication::processEvents();
    EXPECT_FALSE(x->isVisible()) << iCol;
    // An edit begun but not posted would not show in the database file, so the state is checked as
    // well as the stored rows.
    EXPECT_EQ(xTb.State(), dsBrowse) << iCol;
    EXPECT_EQ(testkit::sqlite3(sDb, "SELECT group_concat(Name||Descr||Flag, ' ') FROM Map"), sBefore) << iCol;
  }
}

}  // namespace
