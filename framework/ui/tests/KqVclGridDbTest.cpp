// The data grid on small tables: the read-only rule, keys that start edits
// and toggle Booleans, deletes, lookup widths, hints, iteration, clipboard,
// widths, title-click sorting and the text search.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QPainter>
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>

#include "KqUiTestSupport.h"
#include "KqVclGridDb.h"
#include "KqVclMsg.h"
#include "KqVclPe.h"
#include "KqVclSearchInc.h"
#include "TestKit.h"

namespace {

// Runs the data grid against a real table in a temporary database file. The fixture links
// connection, table, data source and grid, opens the table and shows the form; a test then sends
// key or mouse events, or calls the grid directly, and reads the outcome from the table's fields
// and state. An accepted edit stays pending in the table until Post or Cancel, so tests end their
// edits before they go on. The edit state, the admin flag and the list of popups are global and
// outlive a grid, which is why the destructor resets them.
struct TGridDb {
  // Members are destroyed in reverse order: the form with its grid first, then data source, table
  // and connection, and the directory last, when the database file in it is no longer in use.
  testkit::TempDir xDir;
  TSqlConnection xConn;
  TSqlTable xTb;
  TDataSource xDs;
  QWidget xForm;
  TKqVclGridDb* dgd;
  TGridDb() {
    xUiAppF();
    xConn.SetDatabaseName(QString::fromStdString((xDir / "grid.db3").string()));
    // The tests count on this order and these values: columns 0 to 3 are Name, City, Age and
    // Active, the first record is Maier, and Active is true for Maier and Schmidt only.
    xConn.ExecSql(
        "CREATE TABLE People(Name VARCHAR(30), City VARCHAR(30), Age INTEGER, Active BOOLEAN);"
        "INSERT INTO People VALUES ('Maier','Köln',31,1),('Müller','Bremen',45,0),('Schmidt','Essen',28,1),"
        "('Öztürk','Mainz',52,0)");
    xTb.setObjectName("tbPeople");
    xTb.SetConnection(&xConn);
    xTb.TableName = "People";
    xDs.SetDataSet(&xTb);
    xForm.setObjectName("fmGrid");
    xForm.resize(420, 220);
    dgd = new TKqVclGridDb(&xForm);
    dgd->setObjectName("dgdPeople");
    // No automatic widths by default, so that a test that measures columns chooses the mode
    // itself.
    dgd->ColWidthAuto = TColWidthAuto::cwNone;
    dgd->setGeometry(0, 0, 420, 220);
    // The source is linked while the table is still closed; opening it then gives the grid its
    // columns.
    dgd->SetDataSource(&xDs);
    xTb.Open();
    xForm.show();
    QCoreApplication::processEvents();
  }
  ~TGridDb() {
    eGridEditState = 0;
    fGridAdminMode = false;
    fGridEditModeRequired = false;
    // The popup belongs to the shared list and not to this grid, so one left open would still be
    // visible in the next test.
    if (auto x = TPopupList::xInstF().value("frKqPeTxt")) x->hide();
  }
  // sendEvent delivers the press directly and returns when it is handled, so no window focus is
  // needed and the result can be checked on the next line. Key code and typed text are separate: a
  // printable key needs sText as well.
  void KeyP(int iKey, Qt::KeyboardModifiers eMod = Qt::NoModifier, const QString& sText = QString()) {
    QKeyEvent e(QEvent::KeyPress, iKey, eMod, sText);
    QCoreApplication::sendEvent(dgd, &e);
  }
  // Null when no popup of this name has been made yet, because qobject_cast passes null through.
  TfrKqPeTxt* xTxtPopupF() { return qobject_cast<TfrKqPeTxt*>(TPopupList::xInstF().value("frKqPeTxt").data()); }
};

TEST(KqVclGridDb, ReadOnlyRuleOverEditStatesAndAdmin) {
  struct TCase {
    bool fRequired;
    quint8 eState;
    bool fAdmin;
    TEditAble eAble;
    bool fReadOnly;
  };
  using E = TEditAble;
  // With edit mode required, eaEdit is read-only in state 0 and writable in 1 and 2, while
  // eaAlways ignores the state. eaAdmin needs the admin flag even in state 2. Without the
  // requirement eaEdit is writable in state 0, and eaNever stays read-only even with the admin
  // flag on.
  const TCase aCases[] = {
      {true, 0, false, E::eaEdit, true},   {true, 0, false, E::eaAlways, false}, {true, 1, false, E::eaEdit, false},
      {true, 2, false, E::eaEdit, false},  {true, 2, false, E::eaAdmin, true},   {true, 2, true, E::eaAdmin, false},
      {false, 0, false, E::eaEdit, false}, {false, 0, false, E::eaNever, true},  {false, 0, true, E::eaNever, true},
  };
  for (const TCase& c : aCases) {
    fGridEditModeRequired = c.fRequired;
    eGridEditState = c.eState;
    fGridAdminMode = c.fAdmin;
    TEditParam x;
    x.EditAble = c.eAble;
    EXPECT_EQ(x.readonly(), c.fReadOnly) << c.fRequired << int(c.eState) << c.fAdmin << int(c.eAble);
  }
  // The globals still hold the last case, with the admin flag on and no edit mode required, and
  // even so emNone alone makes the column read-only.
  TEditParam xNone;
  xNone.EditMode = TEditMode::emNone;
  EXPECT_TRUE(xNone.readonly());
  fGridAdminMode = false;
  fGridEditModeRequired = true;
  eGridEditState = 1;
  EXPECT_TRUE(fEditPossibleF());
  eGridEditState = 2;
  EXPECT_FALSE(fEditPossibleF());  // the "admin" level edits but is not edit mode
  // This test has no fixture whose destructor would reset the globals, so it does so itself.
  fGridEditModeRequired = false;
  eGridEditState = 0;
}

TEST(KqVclGridDb, KeysStartEditsAndToggleBooleans) {
  TGridDb g;
  g.dgd->SetSelectedIndex(0);
  // A typed letter opens the popup with that letter in place of the old value, so "Maier" becomes
  // "A".
  g.KeyP(Qt::Key_A, Qt::NoModifier, "A");
  // An ASSERT, because the lines below dereference the popup.
  ASSERT_NE(g.xTxtPopupF(), nullptr);
  EXPECT_TRUE(g.xTxtPopupF()->isVisible());
  EXPECT_EQ(g.xTxtPopupF()->ed->text(), QStringLiteral("A"));
  g.xTxtPopupF()->HideP(true);  // Escape: nothing written
  EXPECT_EQ(g.xTb.FieldByName("Name")->AsString(), QStringLiteral("Maier"));
  // The comma is not taken as text: it opens the popup with the field's whole value, as F2 does
  // below.
  g.KeyP(Qt::Key_Comma, Qt::NoModifier, ",");
  EXPECT_EQ(g.xTxtPopupF()->ed->text(), QStringLiteral("Maier"));
  g.xTxtPopupF()->ed->setText("Meier");
  g.xTxtPopupF()->HideP(false);  // accepted: written, not posted
  EXPECT_EQ(g.xTb.State(), dsEdit);
  EXPECT_EQ(g.xTb.FieldByName("Name")->AsString(), QStringLiteral("Meier"));
  EXPECT_FALSE(g.dgd->fEditPopup);
  // Ends the pending edit, so that the steps below start from a posted "Meier".
  g.xTb.Post();
  g.KeyP(Qt::Key_F2);
  EXPECT_EQ(g.xTxtPopupF()->ed->text(), QStringLiteral("Meier"));
  g.xTxtPopupF()->HideP(true);
  g.KeyP(Qt::Key_Delete);
  EXPECT_TRUE(g.xTxtPopupF()->isVisible());
  g.xTxtPopupF()->HideP(true);
  // Booleans toggle in place: space negates, "1" on True changes nothing.
  g.dgd->SetSelectedIndex(3);
  // Active is True for this record, so one negation must give False; the toggle leaves the table
  // in edit state.
  g.KeyP(Qt::Key_Space, Qt::NoModifier, " ");
  EXPECT_FALSE(g.xTb.FieldByName("Active")->AsBoolean());
  EXPECT_EQ(g.xTb.State(), dsEdit);
  g.xTb.Post();
  g.KeyP(Qt::Key_1, Qt::NoModifier, "1");
  EXPECT_TRUE(g.xTb.FieldByName("Active")->AsBoolean());
  g.xTb.Post();
  // The record is already True here. dsBrowse proves that no edit was even begun, which the
  // field's value alone could not show.
  g.KeyP(Qt::Key_1, Qt::NoModifier, "1");
  EXPECT_EQ(g.xTb.State(), dsBrowse);
  g.KeyP(Qt::Key_0, Qt::NoModifier, "0");
  EXPECT_FALSE(g.xTb.FieldByName("Active")->AsBoolean());
  g.xTb.Cancel();
}

TEST(KqVclGridDb, CtrlDeleteDeletesAtOnceOnlyWithDeleteInternal) {
  TGridDb g;
  g.dgd->DeleteInternal = false;
  g.KeyP(Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(g.xTb.RecordCount(), 4);
  g.dgd->DeleteInternal = true;
  // No answer to a message box is prepared, so the delete has to go through without a question.
  // Maier is gone and the next record, Müller, becomes the current one.
  g.KeyP(Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(g.xTb.RecordCount(), 3);
  EXPECT_EQ(g.xTb.FieldByName("Name")->AsString(), QStringLiteral("Müller"));
  g.KeyP(Qt::Key_Insert, Qt::ControlModifier);
  EXPECT_EQ(g.xTb.State(), dsInsert);
  // Drops the new record, which was never filled.
  g.xTb.Cancel();
}

TEST(KqVclGridDb, LookupEditorTakesListWidths) {
  TGridDb g;
  TSqlTable xLookup;
  xLookup.SetConnection(&g.xConn);
  g.xConn.ExecSql("CREATE TABLE City(Name VARCHAR(30), Id INTEGER); INSERT INTO City VALUES ('Köln',1),('Bremen',2)");
  xLookup.TableName = "City";
  TColumnEx* xCol = g.dgd->Column(1);
  xCol->EditParam.EditMode = TEditMode::emListDbGrid;
  xCol->EditParam.ListFields = "Name;Id";
  // One width for two fields: the first column takes 150, the second has no entry and gets 64.
  // Together they make the 214 that the popup's width is checked against.
  xCol->EditParam.ListWidths = "150";
  // The value of this field is what the editor writes into the grid's City column.
  xCol->EditParam.KeyField = "Name";
  xCol->EditParam.Lookupsource = &xLookup;
  g.dgd->SetSelectedIndex(1);
  g.KeyP(Qt::Key_F2);
  auto* x = qobject_cast<TfrKqPeDbList*>(TPopupList::xInstF().value("frKqPeDbList").data());
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->dgd->Column(0)->Width, 150);
  EXPECT_EQ(x->dgd->Column(1)->Width, 64);
  EXPECT_EQ(x->width(), 214 + x->iWidthOffs);
  // Typing filters; one record left is taken on leaving.
  x->ed->setText("brem");
  // setText sends no key event, so a release of the last letter is sent by hand to start the
  // filter. "brem" finds "Bremen", so case does not count.
  QKeyEvent e(QEvent::KeyRelease, Qt::Key_M, Qt::NoModifier, "m");
  QCoreApplication::sendEvent(x->ed, &e);
  EXPECT_EQ(xLookup.RecordCount(), 1);
  // No row was picked: with a single record left, closing without cancel takes that one, and City
  // changes from Köln to Bremen.
  x->HideP(false);
  EXPECT_EQ(g.xTb.FieldByName("City")->AsString(), QStringLiteral("Bremen"));
  g.xTb.Cancel();
}

TEST(KqVclGridDb, HintsForTruncatedTexts) {
  TGridDb g;
  THintGrid& h = *g.dgd->xHintGrid();
  const QFontMetrics xFm(g.dgd->font());
  QString sLong = "W";
  while (xFm.horizontalAdvance(sLong) < 300) sLong += u'W';
  // Shifts the right edge so that the cell is about 100 pixels wide whatever the column has: for a
  // column of 160 the edge moves by -60.
  const QRect xCell = g.dgd->visualRect(g.dgd->xModelF()->index(0, 0)).adjusted(0, 0, 100 - g.dgd->columnWidth(0), 0);
  h.AddP(xFm, xCell, sLong);
  ASSERT_EQ(h.xValuesF().size(), 1);
  EXPECT_EQ(h.xValuesF()[0].iWidth, 200);
  // Same cell as before. A hint that stayed would show the old long text over a cell that now
  // fits.
  h.AddP(xFm, xCell, "ab");  // fits: the cell's hint goes
  EXPECT_TRUE(h.xValuesF().isEmpty());
}

TEST(KqVclGridDb, IterationStopsOrGoesOnWithTheSummary) {
  TGridDb g;
  g.dgd->SetOptions({dgIndicator, dgTitles, dgMultiSelect});
  g.dgd->selectionModel()->select(
      QItemSelection(g.dgd->xModelF()->index(0, 0), g.dgd->xModelF()->index(2, 3)),
      QItemSelectionModel::Select | QItemSelectionModel::Rows);
  EXPECT_EQ(g.dgd->iSelectedCountF(), 3);
  QStringList asSeen;
  // Fails on the second call, counted by the length of asSeen, so clearing the list arms the
  // failure again. Returning false lets the iteration go on.
  auto xFunc = [&]() -> bool {
    asSeen << g.xTb.FieldByName("Name")->AsString();
    if (asSeen.size() == 2) throw Exception("kaputt");
    return false;
  };
  QString sBox;
  // Must be set up before the call below, which returns only after its modal box is closed.
  ModalAnswerP([&sBox](QDialog* d) {
    sBox = static_cast<TMessageForm2*>(d)->xMessage->text();
    d->done(mrOk);
  });
  // Without ioErrorLogOnly the first error ends the loop: Maier succeeds, Müller fails and Schmidt
  // is not visited, hence one and one in the text.
  g.dgd->IterateSelectedErrorLogP(xFunc, nullptr, false, {});
  EXPECT_EQ(asSeen.join(','), QStringLiteral("Maier,Müller"));
  EXPECT_EQ(sBox, QStringLiteral("1 Datensätze OK\r1 Datensätze fehlgeschlagen"));
  asSeen.clear();
  int iOk = -1, iFail = -1;
  // With ioErrorLogOnly the loop passes the failure and reaches all three rows, so Maier and
  // Schmidt count as done and Müller as failed. The callback receives the counts; the -1 values
  // would remain if it were not called.
  g.dgd->IterateSelectedErrorLogP(xFunc, [&](int a, int b) { iOk = a, iFail = b; }, false, {ioErrorLogOnly});
  EXPECT_EQ(asSeen.size(), 3);
  EXPECT_EQ(iOk, 2);
  EXPECT_EQ(iFail, 1);
  EXPECT_EQ(g.xTb.RecNo(), 1);  // back where it was
  // One selected row: the current record, not the selected one.
  g.dgd->clearSelection();
  // select() does not move the current index, so the table stays on Maier while Schmidt is
  // selected, and the result shows which of the two was used.
  g.dgd->selectionModel()->select(g.dgd->xModelF()->index(2, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
  asSeen.clear();
  // The comma operator appends the name and then returns false.
  g.dgd->IterateSelectedP([&] { return asSeen << g.xTb.FieldByName("Name")->AsString(), false; },
                          {ioSelectionCurrentRecIfEmpty});
  EXPECT_EQ(asSeen, QStringList{"Maier"});
}

TEST(KqVclGridDb, ClipboardLines) {
  TGridDb g;
  g.dgd->SetOptions({dgIndicator, dgTitles, dgMultiSelect});
  g.dgd->selectionModel()->select(QItemSelection(g.dgd->xModelF()->index(0, 0), g.dgd->xModelF()->index(1, 3)),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
  g.dgd->ClipboardCopySelectedP();
  // Each line, the last included, ends with a line break, and Booleans are written as words.
  EXPECT_EQ(QGuiApplication::clipboard()->text(),
            QStringLiteral("Maier\tKöln\t31\tTrue\r\nMüller\tBremen\t45\tFalse\r\n"));
  g.xTb.Edit();
  g.xTb.FieldByName("Name")->SetAsString("Ma\"ier");
  g.xTb.Post();
  g.dgd->fClipQuote = true;
  g.dgd->ClipboardCopyRowP();
  // A single row has no line break at its end. With quoting on, each value is enclosed and a quote
  // inside is doubled, so Ma"ier becomes "Ma""ier".
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("\"Ma\"\"ier\"\t\"Köln\"\t\"31\"\t\"True\""));
  g.dgd->fClipQuote = false;
  g.dgd->ClipboardCopyAllP();
  // One line break for each of the four records, though only two rows were selected above.
  EXPECT_EQ(QGuiApplication::clipboard()->text().count("\r\n"), 4);
  g.dgd->SetSelectedIndex(1);
  g.KeyP(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Köln"));
  QGuiApplication::clipboard()->setText("Bonn");
  g.KeyP(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(g.xTb.FieldByName("City")->AsString(), QStringLiteral("Bonn"));
  g.xTb.Cancel();
}

TEST(KqVclGridDb, WidthsSortingAndSearch) {
  TGridDb g;
  // A fixed scroll bar width makes the sums below independent of the platform's style. It is a
  // global, so it is set back to -1 afterwards.
  iGridScrollBarWidth = 17;
  g.dgd->resize(410, 200);
  g.dgd->ColWidthSetP(TColWidthAuto::cwSameWidth);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(g.dgd->Column(i)->Width, 93);
  // 11 + 17 + 8 leaves 374 of the 410 pixels; shared by four columns that is 93 each with 2 left
  // over, so the total is 408.
  EXPECT_EQ(g.dgd->iColumnWidthAllF(), 11 + 17 + 8 + 4 * 93);
  iGridScrollBarWidth = -1;
  // The first title click sorts descending; a click ending a drag does not sort.
  g.dgd->fTitleClickFlag = true;
  g.dgd->TitleClickP(0);
  EXPECT_EQ(g.xTb.SortField(), QStringLiteral("Name"));
  EXPECT_FALSE(g.xTb.SortAscending());
  // The flag is still set from the first click: TitleClickP does not clear it, and the same title
  // now turns the order round.
  g.dgd->TitleClickP(0);
  EXPECT_TRUE(g.xTb.SortAscending());
  g.dgd->fTitleClickFlag = false;
  g.dgd->TitleClickP(2);
  EXPECT_EQ(g.xTb.SortField(), QStringLiteral("Name"));
  // Removes the sorting, so that the search below runs through the records in their table order.
  g.xTb.SortByP("", true);
  // The search goes on in the next record after the last column.
  g.dgd->SetSelectedIndex(3);
  // Column 3 is the last one, so the search leaves the first record without looking at its Name,
  // which also holds "mai". The next hit is "Mainz" in column 1 of the fourth record.
  EXPECT_TRUE(g.dgd->fSearchF("mai", false, false, true));
  EXPECT_EQ(g.xTb.FieldByName("Name")->AsString(), QStringLiteral("Öztürk"));  // "Mainz"
  EXPECT_EQ(g.dgd->SelectedIndex(), 1);
  // A search without a hit returns false and leaves the current record where it was.
  EXPECT_FALSE(g.dgd->fSearchF("zzz", true, false, true));
  EXPECT_EQ(g.xTb.FieldByName("Name")->AsString(), QStringLiteral("Öztürk"));
}

TEST(KqVclGridDb, MadeColumnsAreNeverNarrowerThanTheirTitles) {
  TGridDb g;
  // The two columns are opposites: a long title over values of two characters, and a short title
  // over a number.
  g.xConn.ExecSql("CREATE TABLE Runs(DurationHhmmss VARCHAR(2), Id INTEGER)");
  TSqlTable xTb;
  xTb.SetConnection(&g.xConn);
  xTb.TableName = "Runs";
  TDataSource xDs;
  xDs.SetDataSet(&xTb);
  auto* dgd = new TKqVclGridDb(&g.xForm);
  dgd->ColWidthAuto = TColWidthAuto::cwNone;
  dgd->setGeometry(0, 0, 420, 220);
  dgd->SetDataSource(&xDs);
  xTb.Open();
  QCoreApplication::processEvents();
  ASSERT_EQ(dgd->ColumnCount(), 2);
  // Measured in the header's own font, which need not be that of the cells.
  const int iTitle = dgd->horizontalHeader()->fontMetrics().horizontalAdvance(QStringLiteral("DurationHhmmss"));
  EXPECT_GT(dgd->Column(0)->Width, iTitle);
  EXPECT_GT(dgd->columnWidth(0), iTitle);
  // a column whose values want more than its title keeps that width
  EXPECT_GE(dgd->Column(1)->Width, 15 * dgd->fontMetrics().averageCharWidth() + 8);
  // The grid is a child of the fixture's form and would outlive the local table and source, so it
  // is unlinked and deleted before they go.
  dgd->SetDataSource(nullptr);
  delete dgd;
}

TEST(KqVclGridDb, ColumnMoveAskedAndScrollNotices) {
  TGridDb g;
  QHeaderView* h = g.dgd->horizontalHeader();
  std::vector<std::pair<int, int>> axAsked;
  bool fAllow = false;
  // Origin, destination and permission come by reference: the handler can refuse the move or send
  // it elsewhere by changing iDest.
  g.dgd->BeforeColumnMove = [&](TKqVclGridDb*, int& iOrigin, int& iDest, QPoint, bool& fCanMove) {
    axAsked.emplace_back(iOrigin, iDest);
    fCanMove = fAllow;
    if (fAllow) iDest = 1;
  };
  h->moveSection(0, 3);
  EXPECT_EQ(h->logicalIndex(0), 0);  // refused: back in place
  fAllow = true;
  h->moveSection(0, 3);
  EXPECT_EQ(h->logicalIndex(1), 0);  // sent to the destination the handler chose
  // Exactly two questions for two moves: neither putting the column back nor sending it on to
  // position 1 asks the handler again.
  EXPECT_EQ(axAsked, (std::vector<std::pair<int, int>>{{0, 3}, {0, 3}}));
  int iH = 0, iV = 0;
  g.dgd->OnHScroll = [&iH](QObject*) { ++iH; };
  g.dgd->OnVScroll = [&iV](QObject*) { ++iV; };
  // Qt reports a triggered step even when the bar has no room to scroll, so the grid's size does
  // not matter here.
  g.dgd->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  g.dgd->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(iH, 1);
  EXPECT_EQ(iV, 1);
}

// The title menu is made when the grid is loaded, so it and every entry carry
// the grid's name (a menu made before the name was set carries none); of a
// second grid's menu exactly the entry whose name the owner already has is
// left out.
TEST(KqVclGridDb, TitleMenuNamedAfterTheGridAndItsOwner) {
  TGridDb g;
  ASSERT_NE(g.dgd->xTitleMenuF(), nullptr);
  EXPECT_EQ(g.dgd->xTitleMenuF()->objectName(), QStringLiteral("ppmdgdPeople"));
  // the entries' own parts, after "mni" and the grid's name
  const auto asTagsF = [](TKqVclGridDb* dgd) {
    QStringList as;
    const QString sPrefix = QStringLiteral("mni") + dgd->objectName();
    for (QAction* x : dgd->xTitleMenuF()->actions()) {
      EXPECT_TRUE(x->objectName().startsWith(sPrefix) && x->objectName().size() > sPrefix.size())
          << x->objectName().toStdString();
      as << x->objectName().mid(sPrefix.size());
    }
    return as;
  };
  const QStringList asTags = asTagsF(g.dgd);
  ASSERT_TRUE(asTags.contains("ColWidthSet"));
  // With a single entry, leaving one out would give an empty menu and the comparison below would
  // prove little.
  ASSERT_GE(asTags.size(), 2);
  // Takes the entry's name within the form before the second menu is made; a later object would
  // come too late to keep the entry out.
  auto* xTaken = new QObject(&g.xForm);
  xTaken->setObjectName("mnidgdTwoColWidthSet");
  auto* dgd2 = new TKqVclGridDb(&g.xForm);
  dgd2->setObjectName("dgdTwo");
  // The menu takes the name the grid has at this moment, so setObjectName has to come first.
  dgd2->Loaded();
  EXPECT_EQ(dgd2->xTitleMenuF()->objectName(), QStringLiteral("ppmdgdTwo"));
  QStringList asExpected = asTags;
  asExpected.removeAll("ColWidthSet");
  // Compares order as well as content.
  EXPECT_EQ(asTagsF(dgd2), asExpected);
  // A right click on the title row opens the title menu.
  QHeaderView* h = g.dgd->horizontalHeader();
  const QPoint xAt(h->sectionViewportPosition(0) + 5, h->height() / 2);
  // The position is in the coordinates of the header's viewport, and the event goes to that
  // viewport, the widget under the mouse in a scrolling view.
  QContextMenuEvent e(QContextMenuEvent::Mouse, xAt, h->viewport()->mapToGlobal(xAt));
  QCoreApplication::sendEvent(h->viewport(), &e);
  EXPECT_TRUE(QTest::qWaitFor([&g] { return g.dgd->xTitleMenuF()->isVisible(); }, 5000));
  g.dgd->xTitleMenuF()->hide();
}

// A click that a Boolean toggle takes is not a cell click: neither the
// platform's click nor OnCellClick run; a click on a text cell is one.
TEST(KqVclGridDb, ClickTakenByTheBooleanToggleIsNoCellClick) {
  TGridDb g;
  int iClicked = 0, iCellClick = 0;
  QObject::connect(g.dgd, &QAbstractItemView::clicked, g.dgd, [&iClicked] { ++iClicked; });
  g.dgd->OnCellClick = [&iCellClick](TKqVclGridDb*, TColumnEx*) { ++iCellClick; };
  const QModelIndex xActive = g.dgd->xModelF()->index(0, 3);
  // The toggle is proved by True turning into False, so the start value must hold.
  ASSERT_TRUE(g.xTb.FieldByName("Active")->AsBoolean());
  QTest::mouseClick(g.dgd->viewport(), Qt::LeftButton, {}, g.dgd->visualRect(xActive).center());
  EXPECT_FALSE(g.xTb.FieldByName("Active")->AsBoolean());
  EXPECT_EQ(iClicked, 0);
  EXPECT_EQ(iCellClick, 0);
  g.xTb.Cancel();
  QTest::qWait(QApplication::doubleClickInterval() + 100);  // a second click, not a double click
  QTest::mouseClick(g.dgd->viewport(), Qt::LeftButton, {}, g.dgd->visualRect(g.dgd->xModelF()->index(0, 0)).center());
  EXPECT_EQ(iClicked, 1);
  EXPECT_EQ(iCellClick, 1);
}

TEST(KqVclGridDb, DemoScreenshot) {
  TGridDb g;
  fGridEditModeRequired = true;
  eGridEditState = 1;
  g.dgd->Column(0)->EditParam.EditMode = TEditMode::emNone;
  g.dgd->Column(1)->EditParam.EditAble = TEditAble::eaEdit;
  g.dgd->ColumnColorUpdateP();
  g.dgd->ColWidthOptimalP(true);
  GridTitlesFitP(g.dgd);
  g.dgd->setFocus();
  g.dgd->SetSelectedIndex(1);
  QCoreApplication::processEvents();
  // The search window of the read-only name column, then an open text popup.
  g.dgd->SetSelectedIndex(0);
  // Key code 0 leaves only the text to go by. The letters go to the search window because the
  // column is read-only, and they add up there.
  for (const char* s : {"M", "ü"}) g.KeyP(0, Qt::NoModifier, QString::fromUtf8(s));
  EXPECT_EQ(TfmSearchIncView::xInstF()->lbValue->text(), QStringLiteral("Mü"));
  g.dgd->SetSelectedIndex(1);
  g.KeyP(Qt::Key_F2);
  // The second pass handles events that were posted during the first, before anything is grabbed.
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  // The extra 60 pixels make room for the search window, drawn 10 pixels below the form.
  QPixmap xShot(g.xForm.size() + QSize(0, 60));
  xShot.fill(Qt::white);
  QPainter xP(&xShot);
  xP.drawPixmap(0, 0, g.xForm.grab());
  // The popup is a window of its own and missing from the form's picture, so it is drawn at its
  // screen position mapped into the form.
  if (auto* x = g.xTxtPopupF()) xP.drawPixmap(g.xForm.mapFromGlobal(x->pos()), x->grab());
  xP.drawPixmap(0, g.xForm.height() + 10, TfmSearchIncView::xInstF()->grab());
  xP.end();
  EXPECT_TRUE(xShot.save(QCoreApplication::applicationDirPath() + "/datagrid_demo.png"));
  // What the picture shows: every cell's text whole in its optimal width,
  // the search window's typed text and the popup over the grid.
  EXPECT_EQ(asCutCellsF(g.dgd), QStringList());
  ASSERT_NE(g.xTxtPopupF(), nullptr);
  EXPECT_TRUE(g.xTxtPopupF()->isVisible());
}

}  // namespace
