// The data grid on a real window system: a popup editor takes the typing
// while the grid keeps its edit state, and the search window never takes the
// focus from the grid.
#include <gtest/gtest.h>

#include <QTest>

#include "KqUiTestSupport.h"
#include "KqVclGridDb.h"
#include "KqVclPe.h"
#include "KqVclSearchInc.h"
#include "TestKit.h"

namespace {

// Grid over two rows in a window that really has the focus. xForm is declared after the data
// objects, so it and its child grid are destroyed before them.
struct TFocusGrid {
  bool fApp = (xUiAppF(), true);
  testkit::TempDir xDir;
  TSqlConnection xConn;
  TSqlTable xTb;
  TDataSource xDs;
  QWidget xForm;
  TKqVclGridDb* dgd;
  TFocusGrid() {
    xConn.SetDatabaseName(QString::fromStdString((xDir / "focus.db3").string()));
    xConn.ExecSql(
        "CREATE TABLE People(Name VARCHAR(30), City VARCHAR(30));"
        "INSERT INTO People VALUES ('Maier','Köln'),('Müller','Bremen')");
    xTb.SetConnection(&xConn);
    xTb.TableName = "People";
    xDs.SetDataSet(&xTb);
    xForm.resize(400, 200);
    dgd = new TKqVclGridDb(&xForm);
    dgd->setGeometry(0, 0, 400, 200);
    dgd->SetDataSource(&xDs);
    xTb.Open();
    xForm.show();
    xForm.activateWindow();
    // Keyboard focus is given to widgets of the active window, so setFocus() has to wait for this.
    // EXPECT is used because the ASSERT macros return from the function and do not compile in a
    // constructor.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&xForm));
    dgd->setFocus();
    QTest::qWait(20);
  }
};

TEST(KqVclGridDbFocus, PopupEditorWritesOnReturnAndKeepsTheEditState) {
  ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs an X server: run it under xvfb-run";
  TFocusGrid g;
  g.dgd->SetSelectedIndex(1);
  // The first key opens the popup and is also its first character: "B" plus the "onn" typed later
  // gives "Bonn".
  QTest::keyClicks(g.dgd, "B");
  auto* x = qobject_cast<TfrKqPeTxt*>(TPopupList::xInstF().value("frKqPeTxt").data());
  ASSERT_NE(x, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(x));
  QTest::qWait(30);
  EXPECT_EQ(QApplication::focusWidget(), x->ed);
  QTest::keyClicks(QApplication::focusWidget(), "onn");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(g.xTb.FieldByName("City")->AsString(), QStringLiteral("Bonn"));
  // Return writes the value into the field but does not post the record.
  EXPECT_EQ(g.xTb.State(), dsEdit);
  // A second edit: the focus in the popup leaves the record in edit state.
  QTest::keyClick(g.dgd, Qt::Key_F2);
  QTest::qWait(30);
  EXPECT_EQ(QApplication::focusWidget(), x->ed);
  EXPECT_EQ(g.xTb.State(), dsEdit);
  QTest::keyClicks(QApplication::focusWidget(), "xx");
  // Escape throws away "xx" alone; the earlier "Bonn", still unposted, stays in the field and the
  // record stays in edit state until Post().
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_EQ(g.xTb.FieldByName("City")->AsString(), QStringLiteral("Bonn"));
  EXPECT_EQ(g.xTb.State(), dsEdit);
  g.xTb.Post();
}

TEST(KqVclGridDbFocus, SearchWindowNeverTakesTheFocus) {
  ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs an X server: run it under xvfb-run";
  TFocusGrid g;
  // Without an editor on this column, typed keys go to the incremental search.
  g.dgd->Column(0)->EditParam.EditMode = TEditMode::emNone;
  g.dgd->SetSelectedIndex(0);
  QTest::keyClicks(g.dgd, "M");
  EXPECT_EQ(g.xTb.FieldByName("Name")->AsString(), QStringLiteral("Maier"));
  // The umlaut is sent as a hand-built event that carries its text. It extends the search from "M"
  // to "Mü" and moves from Maier to Müller.
  QKeyEvent xUmlaut(QEvent::KeyPress, Qt::Key_Udiaeresis, Qt::NoModifier, QString::fromUtf8("ü"));
  QApplication::sendEvent(g.dgd, &xUmlaut);
  EXPECT_EQ(g.xTb.FieldByName("Name")->AsString(), QStringLiteral("Müller"));
  QTest::keyClicks(g.dgd, "x");
  TfmSearchIncView* xWin = TfmSearchIncView::xInstF();
  // No name begins with "Müx", so the "x" is refused and the search text stays "Mü".
  EXPECT_EQ(xWin->lbValue->text(), QStringLiteral("Mü"));
  EXPECT_TRUE(xWin->isVisible());
  QTest::qWait(50);
  EXPECT_EQ(QApplication::activeWindow(), &g.xForm);
  EXPECT_EQ(QApplication::focusWidget(), g.dgd);
  // The window closes by itself with no further key, and the search text is cleared with it, so
  // the next key starts a new search.
  EXPECT_TRUE(QTest::qWaitFor([xWin] { return !xWin->isVisible(); }, 5000));
  EXPECT_TRUE(xWin->sSearch.isEmpty());
}

}  // namespace
