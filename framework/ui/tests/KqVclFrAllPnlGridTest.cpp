// The grid panel frame on a small table with the info columns: the delayed
// change notice, deletes with and without the question, hiding with a failing
// post, the filter box, the info columns and the edit action.
#include <gtest/gtest.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QFile>
#include <QHeaderView>
#include <QPainter>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include "KqConfIni.h"
#include "KqConfList.h"
#include "KqRes.h"
#include "KqUiTestSupport.h"
#include "KqVclFrAllPnlGrid.h"
#include "KqVclMsg.h"
#include "TestKit.h"

namespace {

// Test bed on a fresh database file per instance. The order of the members matters: they are built
// from top to bottom and destroyed from bottom to top, so the application exists before xForm, and
// xForm goes before the table and the connection that the grid reads from.
struct TPanel {
  // The comma operator runs xUiAppF() for its effect and yields true; as the first member this
  // happens before the QWidget below is built, which Qt requires.
  bool fApp = (xUiAppF(), true);
  testkit::TempDir xDir;
  QString sFile = QString::fromStdString((xDir / "panel.db3").string());
  TSqlConnection xConn;
  TSqlTable xTb;
  QWidget xForm;
  TfrKqAllPnlGrid* fr;
  TPanel() {
    xConn.SetDatabaseName(sFile);
    // The tests count on these four rows in this order. "xxaBxx" in the first row is the target of
    // the filter test, and ColorMap, the column declared NOT NULL, is the one emptied to make a
    // post fail.
    xConn.ExecSql(
        "CREATE TABLE ColorMap(ColorMap VARCHAR(50) NOT NULL, Description VARCHAR(80), CreatedAt DATETIME,"
        " CreatedBy VARCHAR(50), ChangedAt DATETIME, ChangedBy VARCHAR(50));"
        "INSERT INTO ColorMap VALUES ('Höhe','xxaBxx','2026-01-02 10:00:00.000','jo',NULL,NULL),"
        "('Intensität','grau',NULL,'jo',NULL,NULL),('Klasse','bunt',NULL,'ux',NULL,NULL),"
        "('Rot','rot',NULL,'ux',NULL,NULL)");
    xTb.setObjectName("tbColorMap");
    xTb.SetConnection(&xConn);
    xTb.TableName = "ColorMap";
    xForm.resize(520, 260);
    fr = xKqCreateF<TfrKqAllPnlGrid>(&xForm);
    fr->setObjectName("frColorMap");
    fr->resize(520, 260);
    fr->ds->SetDataSet(&xTb);
    // Nothing here calls xTb.Open(); the tests move and edit records straight after construction,
    // so they rely on the table being open once the panel is shown.
    fr->ShowP();
    xForm.show();
    QCoreApplication::processEvents();
  }
  // Counts with the sqlite3 command line tool, a second process on the same file. It sees
  // committed rows, so a delete still inside an open transaction would not show up here. std::stoi
  // throws if the tool prints no number.
  int iRowsF() const {
    return std::stoi(testkit::run({"sqlite3", sFile.toStdString(), "SELECT count(*) FROM ColorMap"}).out);
  }
  // Both ends are zero-based and inclusive: (0, 2) marks three rows. The old selection is cleared
  // first because Select adds to it, and the Rows flag widens the cells of column 0 to whole rows.
  void SelectRowsP(int iFrom, int iTo) {
    fr->dgd->clearSelection();
    fr->dgd->selectionModel()->select(
        QItemSelection(fr->dgd->xModelF()->index(iFrom, 0), fr->dgd->xModelF()->index(iTo, 0)),
        QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
};

TEST(KqVclFrAllPnlGrid, FiveChangesGiveOneDelayedNotice) {
  TPanel p;
  int iCalls = 0;
  QElapsedTimer xSince;
  qint64 iAfterLast = -1;
  p.fr->OnChangedDelayed = [&](QObject*) { ++iCalls, iAfterLast = xSince.elapsed(); };
  // Lets a notice still pending from the set-up run out, so that after the reset just the five
  // moves below are counted.
  QTest::qWait(400);
  iCalls = 0;
  for (int i = 0; i < 5; ++i) {
    // Restarted before each move, so the value stored by the callback is the time since the last
    // move and not since the first.
    xSince.start();
    // Gives the record numbers 2, 3, 4, 2, 3: each differs from the one before, so no call is a
    // move to the same record.
    p.xTb.SetRecNo(2 + i % 3);
  }
  EXPECT_TRUE(QTest::qWaitFor([&iCalls] { return iCalls > 0; }, 5000));
  // Time for a wrong second notice to arrive; without it the count of 1 would hold simply because
  // the test looked too early.
  QTest::qWait(400);
  EXPECT_EQ(iCalls, 1);
  EXPECT_GE(iAfterLast, 299);
}

// A field's new value is no record change: typing does not restart the
// notice, a record change gives one.
TEST(KqVclFrAllPnlGrid, FieldEditsGiveNoDelayedNoticeARecordChangeOne) {
  TPanel p;
  int iCalls = 0;
  p.fr->OnChangedDelayed = [&](QObject*) { ++iCalls; };
  QTest::qWait(400);
  iCalls = 0;
  p.xTb.Edit();
  for (const char* s : {"g", "gr", "gra", "grau", "grauw"}) {
    p.xTb.FieldByName("Description")->SetAsString(QString::fromLatin1(s));
    QTest::qWait(50);
  }
  // Longer than the 400 ms that the other waits allow for a notice, so one started by the last
  // field value would have come by now.
  QTest::qWait(600);
  EXPECT_EQ(iCalls, 0) << "field edits restarted the notice";
  p.xTb.Cancel();
  // Any notice that Cancel() gives falls into this wait and is dropped by the reset; the count of
  // 1 below belongs to SetRecNo(3) alone.
  QTest::qWait(400);
  iCalls = 0;
  p.xTb.SetRecNo(3);
  EXPECT_TRUE(QTest::qWaitFor([&iCalls] { return iCalls > 0; }, 5000));
  QTest::qWait(400);
  EXPECT_EQ(iCalls, 1);
}

// "&Spaltenbreiten sichern" writes the column order and widths to the
// settings; the next start restores them when the grid is loaded.
TEST(KqVclFrAllPnlGrid, SavedColumnsComeBackAfterARestart) {
  testkit::TempDir xIniDir;
  const QString sIni = QString::fromStdString((xIniDir / "tavenor.ini").string());
  TKqConfManager::ConfWriterSetP(ctIni, std::make_shared<TKqConfReadWriteIni>(sIni));
  {
    TPanel p;
    TKqVclGridDb* g = p.fr->dgd;
    QHeaderView* h = g->horizontalHeader();
    // moveSection() takes visual positions while Index() is the logical one, hence the conversion;
    // resizeSection() below takes the logical index directly.
    h->moveSection(h->visualIndex(g->FindColumn("Description", true, false, false)->Index()), 0);
    h->resizeSection(g->FindColumn("CreatedAt", true, false, false)->Index(), 177);
    QAction* xSave = g->xTitleMenuF()->findChild<QAction*>("mnidgdConfigSave");
    ASSERT_NE(xSave, nullptr);
    // Emitted by hand so that the menu's preparation runs without a popup opening; the visibility
    // of the save item is checked after it.
    emit g->xTitleMenuF()->aboutToShow();
    EXPECT_TRUE(xSave->isVisible());
    xSave->trigger();
  }
  TKqConfManager::ConfWriterSetP(ctIni, nullptr);  // the program ends
  QFile f(sIni);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString sText = QString::fromUtf8(f.readAll());
  EXPECT_TRUE(sText.contains("[Grid]")) << sText.toStdString();
  EXPECT_TRUE(sText.contains("CreatedAt:177")) << sText.toStdString();
  TKqConfManager::ConfWriterSetP(ctIni, std::make_shared<TKqConfReadWriteIni>(sIni));  // the next start
  {
    // The new panel has a new database and a new grid, so the ini file is the one thing that can
    // carry the layout over. Description was moved to the front, which pushes ColorMap to the
    // second place.
    TPanel p;
    TKqVclGridDb* g = p.fr->dgd;
    QHeaderView* h = g->horizontalHeader();
    EXPECT_EQ(g->Column(h->logicalIndex(0))->FieldName, QStringLiteral("Description"));
    EXPECT_EQ(g->Column(h->logicalIndex(1))->FieldName, QStringLiteral("ColorMap"));
    // The width is checked twice, in the column object and in the header that draws it, since one
    // could be restored without the other.
    EXPECT_EQ(g->FindColumn("CreatedAt", true, false, false)->Width, 177);
    EXPECT_EQ(h->sectionSize(g->FindColumn("CreatedAt", true, false, false)->Index()), 177);
  }
  TKqConfManager::ConfWriterSetP(ctIni, nullptr);
}

// A right click in the body gives the grid's own menu: the record commands.
TEST(KqVclFrAllPnlGrid, RightClickInTheBodyGivesTheGridsMenu) {
  TfmRes xRes(nullptr);
  TPanel p;
  p.xForm.resize(560, 420);  // room for the whole menu in the picture
  p.fr->resize(560, 420);
  TKqVclGridDb* g = p.fr->dgd;
  EXPECT_EQ(g->xOwnMenuF(), p.fr->ppm);
  // Centre of the second row's second cell, in viewport coordinates. The event needs this point
  // and its screen position, where a menu can open.
  const QPoint xAt = g->visualRect(g->xModelF()->index(1, 1)).center();
  QContextMenuEvent e(QContextMenuEvent::Mouse, xAt, g->viewport()->mapToGlobal(xAt));
  QCoreApplication::sendEvent(g->viewport(), &e);
  ASSERT_TRUE(QTest::qWaitFor([&p] { return p.fr->ppm->isVisible(); }, 5000));
  EXPECT_FALSE(g->xTitleMenuF()->isVisible());
  QStringList asCaptions;
  for (QAction* x : p.fr->ppm->actions())
    if (x->isVisible()) asCaptions << x->text();
  EXPECT_TRUE(asCaptions.contains(QStringLiteral("Einfügen"))) << asCaptions.join('|').toStdString();
  EXPECT_TRUE(asCaptions.contains(QStringLiteral("Aktualisieren")));
  // The picture: the panel with the menu where it opened.
  QCoreApplication::processEvents();
  // The menu is a window of its own and is not part of the form's grab, so it is grabbed
  // separately and painted in at its screen position mapped back to the form.
  QPixmap xShot = p.xForm.grab();
  {
    QPainter xP(&xShot);
    xP.drawPixmap(p.xForm.mapFromGlobal(p.fr->ppm->pos()), p.fr->ppm->grab());
  }
  EXPECT_TRUE(xShot.save(QCoreApplication::applicationDirPath() + "/gridpanel_bodymenu.png"));
  p.fr->ppm->hide();
}

TEST(KqVclFrAllPnlGrid, DeletesOneAtOnceAndAsksForSeveral) {
  TPanel p;
  p.SelectRowsP(0, 0);
  // No answer is prepared here: one marked row must go without a dialog.
  p.fr->acDsDelete->trigger();
  EXPECT_EQ(p.iRowsF(), 3);
  p.SelectRowsP(0, 2);
  QString sAsked;
  // The answer has to be set up before trigger(), which does not return until the modal dialog is
  // closed.
  ModalAnswerP([&sAsked](QDialog* d) {
    sAsked = static_cast<TMessageForm2*>(d)->xMessage->text();
    d->done(mrNo);
  });
  p.fr->acDsDelete->trigger();
  EXPECT_EQ(sAsked, QStringLiteral("Alle [3] markierten Datensätze löschen?"));
  EXPECT_EQ(p.iRowsF(), 3);
  // The refused delete left three rows, so removing the first two leaves one. The check after it
  // makes sure that the delete of several rows leaves no transaction open.
  p.SelectRowsP(0, 1);
  ModalAnswerP([](QDialog* d) { d->done(mrYes); });
  p.fr->acDsDelete->trigger();
  EXPECT_EQ(p.iRowsF(), 1);
  EXPECT_FALSE(p.xConn.InTransaction());
}

TEST(KqVclFrAllPnlGrid, HidingWithAFailingPostAsks) {
  TPanel p;
  p.xTb.Edit();
  p.xTb.FieldByName("ColorMap")->SetAsString("");
  QString sAsked;
  ModalAnswerP([&sAsked](QDialog* d) {
    sAsked = static_cast<TMessageForm2*>(d)->xMessage->text();
    d->done(mrNo);
  });
  // "No" keeps the user in the frame: HideP() leaves by EAbort, the frame stays visible and the
  // record stays in edit state, so the input can still be corrected.
  EXPECT_THROW(p.fr->HideP(), EAbort);
  EXPECT_TRUE(sAsked.endsWith(QStringLiteral("\r\rTrotzdem schließen?"))) << sAsked.toStdString();
  EXPECT_TRUE(sAsked.contains("ColorMap"));
  EXPECT_TRUE(p.fr->isVisible());
  EXPECT_EQ(p.xTb.State(), dsEdit);
  // "Yes" gives up the edit: the same HideP() now returns normally, the table is back in browse
  // state and the old value "Höhe" is there again.
  ModalAnswerP([](QDialog* d) { d->done(mrYes); });
  p.fr->HideP();
  EXPECT_EQ(p.xTb.State(), dsBrowse);
  EXPECT_EQ(p.xTb.FieldByName("ColorMap")->AsString(), QStringLiteral("Höhe"));
}

TEST(KqVclFrAllPnlGrid, FilterInfoColumnsAndEditAction) {
  TPanel p;
  // The match ignores case and may lie inside the text: "Ab" finds "xxaBxx" and none of the other
  // three rows.
  p.fr->edFilter->setText("Ab");
  EXPECT_EQ(p.xTb.RecordCount(), 1);
  EXPECT_EQ(p.xTb.FieldByName("Description")->AsString(), QStringLiteral("xxaBxx"));
  p.fr->btnFilterClear->click();
  EXPECT_EQ(p.xTb.RecordCount(), 4);
  TColumnEx* xCol = p.fr->dgd->FindColumn("CreatedBy", true, false, false);
  ASSERT_NE(xCol, nullptr);
  p.fr->acToggleCrChColumns->trigger();  // checked: shown
  EXPECT_FALSE(p.fr->dgd->isColumnHidden(xCol->Index()));
  p.fr->acToggleCrChColumns->trigger();
  EXPECT_TRUE(p.fr->dgd->isColumnHidden(xCol->Index()));
  // Edit mode not required: the edit action is hidden, F9 gone, insert leaves edit mode off.
  EXPECT_FALSE(p.fr->acDsEdit->isVisible());
  EXPECT_TRUE(p.fr->acDsEdit->shortcut().isEmpty());
  p.fr->acDsEdit->trigger();
  EXPECT_EQ(eGridEditState, 0);
  p.fr->acDsInsert->trigger();
  EXPECT_EQ(p.xTb.State(), dsInsert);
  EXPECT_EQ(eGridEditState, 0);
  // Drops the empty new record, so the table is not left in insert state when the panel is
  // destroyed.
  p.xTb.Cancel();
}

TEST(KqVclFrAllPnlGrid, DemoScreenshot) {
  TfmRes xRes(nullptr);  // the tool bars show the pictures
  TPanel p;
  p.fr->SetCaption("Farbtabellen");
  p.xForm.resize(720, 220);
  p.fr->resize(720, 220);
  p.fr->acToggleCrChColumns->trigger();
  p.fr->edFilter->setText("o");
  // Runs after the info columns are shown and the filter is set, because both decide which cells
  // have to fit.
  p.fr->dgd->ColWidthOptimalP(true);
  GridTitlesFitP(p.fr->dgd);
  QCoreApplication::processEvents();
  EXPECT_TRUE(p.xForm.grab().save(QCoreApplication::applicationDirPath() + "/gridpanel_demo.png"));
  // What the picture shows: the filtered rows, each cell's text whole in
  // its optimal width.
  EXPECT_GT(p.fr->dgd->model()->rowCount(), 0);
  EXPECT_EQ(asCutCellsF(p.fr->dgd), QStringList());
}

}  // namespace
