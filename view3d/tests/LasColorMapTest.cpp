/*
 * Tests the colour-map frame against a real user database: looking maps up by name, editing,
 * renaming and saving them, choosing one for a colourizer item, and the layout in narrow and wide
 * panels. Each test starts with a TMapsDb, which creates the database in a temporary folder, waits
 * for it and opens the single frame instance on it. Maps are handed out as pointers into the
 * frame's cache, so many checks compare addresses: a save must reload the same object, because
 * colourizer items go on holding it. Completion callbacks are counted to see who is told about a
 * pick or a save.
 */
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QThread>

#include "../../framework/ui/tests/KqUiTestSupport.h"
#include "DataUser.h"
#include "ColorButton.h"
#include "KqEditColor.h"
#include "KqVclPopupEditTxtDb.h"
#include "KqVclEditNum.h"
#include "KqVclEditTxt.h"
#include "KqVclGridDb.h"
#include "LasColorMap.h"
#include "LasColorPropItem.h"
#include "LasColorPropList.h"
#include "TestKit.h"

namespace {

// A user database created with its seed maps, and the colour-map frame over it.
struct TMapsDb {
  // Declared first and so destroyed last: the folder has to outlive xDm, whose database file lies
  // in it.
  testkit::TempDir xDir;
  QString sFile = QString::fromStdString((xDir / "tavenor.db3").string());
  std::unique_ptr<TdmUser> xDm;
  TfrLasColorMap* xFr = nullptr;
  TMapsDb() {
    xUiAppF();
    // Set before TdmUser is constructed, so that it works on this test's file.
    TdmUser::xDbFileF = [this] { return sFile; };
    xDm = std::make_unique<TdmUser>();
    bool fUp = false;
    const auto xProc = TKqNotifier<bool>::xProcF([&fUp](const bool& f) { fUp = f; });
    xDm->xNoti->AddP(xProc);
    QDeadlineTimer xDeadline(10000);
    // No event loop runs inside a test, so events are pumped by hand until the notifier reports
    // true or ten seconds have passed.
    while (!fUp && !xDeadline.hasExpired()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      QThread::msleep(1);
    }
    // xProc refers to the local fUp, so it must be removed before the constructor returns.
    xDm->xNoti->RemoveP(xProc);
    // The hook has to be in place before xInstF creates the frame that works on this database.
    TfrLasColorMap::xDmF = [this] { return xDm.get(); };
    xFr = TfrLasColorMap::xInstF();
  }
  ~TMapsDb() {
    // The frame goes while xDm still exists, since members are destroyed after this body. The
    // static hooks are cleared next because they capture this fixture.
    TfrLasColorMap::InstFreeP();
    TfrLasColorMap::xDmF = nullptr;
    TdmUser::xDbFileF = nullptr;
  }
  void EditorOnP(const QString& sName) {
    // Moves the table to the named row, which LoadCurrentP then takes into the editor. A failed
    // ASSERT leaves this helper only, not the calling test.
    ASSERT_TRUE(xDm->tbColorMap->Locate("ColorMap", sName, {}));
    xFr->LoadCurrentP();
  }
};

TEST(LasColorMap, MapsByNameFromTheUserDatabase) {
  TMapsDb x;
  ASSERT_EQ(TfrLasColorMap::xInstF(), x.xFr);
  TColorMap32List* xHeight = x.xFr->xCmlByNameF(QStringLiteral("Height"));
  EXPECT_EQ(xHeight->sName, "Height");
  EXPECT_GT(xHeight->size(), 1);
  EXPECT_EQ(x.xFr->xCmlByNameF(QStringLiteral("HEIGHT")), xHeight);  // cached, any case
  TColorMap32List* xRainbow = x.xFr->xCmlByNameF(QStringLiteral("Rainbow"));
  // An unknown name falls back to the map called Rainbow, the very same object.
  EXPECT_EQ(x.xFr->xCmlByNameF(QStringLiteral("No such map")), xRainbow);
  // Without "Rainbow" the default map, which is never cached.
  x.xDm->ZConnection1->ExecSql(QStringLiteral("DELETE FROM \"ColorMap\" WHERE \"ColorMap\"='Rainbow'"), {});
  x.xDm->tbColorMap->Refresh();
  // A new instance starts with an empty cache; the old one would still answer with the deleted
  // Rainbow.
  TfrLasColorMap::InstFreeP();
  x.xFr = TfrLasColorMap::xInstF();
  EXPECT_EQ(x.xFr->xCmlByNameF(QStringLiteral("Other")), &TColorMap32List::xDefaultF());
  x.xDm->ZConnection1->ExecSql(QStringLiteral("UPDATE \"ColorMap\" SET \"ColorMap\"='Rainbow' WHERE \"ColorMap\"='Height'"), {});
  x.xDm->tbColorMap->Refresh();
  // The name that got the default map a moment ago now gets the new Rainbow, so the earlier
  // fallback was not remembered for it.
  EXPECT_EQ(x.xFr->xCmlByNameF(QStringLiteral("Other"))->sName, "Rainbow");
}

TEST(LasColorMap, SavingSwitchesSubscribedItemsOnce) {
  TMapsDb x;
  int iDone = 0;
  {
    TLasColorizer xLc;
    xLc.CountSetP(1);
    x.xFr->MapPickedP(&xLc[0], lcCoordZ, QStringLiteral("Height"), [&] { ++iDone; });
    // Picking twice for one item runs both callbacks at once, giving 2, but must leave a single
    // subscription: the save below adds 1, not 2.
    x.xFr->MapPickedP(&xLc[0], lcCoordZ, QStringLiteral("Height"), [&] { ++iDone; });
    EXPECT_EQ(iDone, 2);
    TColorMap32List* xBefore = xLc[0].xListColorMap;
    x.EditorOnP(QStringLiteral("Height"));
    auto* xFirst = static_cast<TfrKqVclColorMapLitem*>(x.xFr->xFrCm->Item(0));
    xFirst->frColor->SetValueColor32(0xFF123456);
    EXPECT_TRUE(x.xFr->xFrCm->fChanged);
    x.xFr->SaveP();
    EXPECT_EQ(iDone, 3);  // one refresh for the one item
    EXPECT_EQ(xLc[0].xListColorMap, xBefore);  // reloaded in place
    EXPECT_EQ(xLc[0].xListColorMap->first().xC32, 0xFF123456u);
    // The item has to be prepared again, since what it derived from the old colours no longer
    // fits.
    EXPECT_FALSE(xLc[0].fPrepared);
  }
  // The item is gone: a save reaches nobody.
  x.xFr->SaveP();
  EXPECT_EQ(iDone, 3);
}

// A new name in the editor renames the map: its entries go with it, a
// colourizer holding it keeps the object, and the map is found by its new name.
TEST(LasColorMap, ANewNameInTheEditorRenamesTheMapWithItsEntries) {
  TMapsDb x;
  TLasColorizer xLc;
  xLc.CountSetP(1);
  x.xFr->MapPickedP(&xLc[0], lcCoordZ, QStringLiteral("Height"), {});
  TColorMap32List* xHeld = xLc[0].xListColorMap;
  x.EditorOnP(QStringLiteral("Height"));
  x.xFr->xFrCm->frEditName->SetValueText(QStringLiteral("Relief"));
  x.xFr->SaveP();
  EXPECT_FALSE(x.xFr->xFrCm->fChanged);
  // Asks the database file itself, not the frame. Entries left under the old name would add a
  // second "Height n" group to the answer, so "Relief 5" proves that all five moved.
  EXPECT_EQ(testkit::sqlite3(x.sFile.toStdString(),
                             "SELECT group_concat(ColorMap||' '||n, ', ') FROM "
                             "(SELECT ColorMap, count(*) AS n FROM ColorMapItem "
                             "WHERE ColorMap IN ('Height','Relief') GROUP BY ColorMap)"),
            "Relief 5");
  EXPECT_EQ(testkit::sqlite3(x.sFile.toStdString(), "SELECT count(*) FROM ColorMap WHERE ColorMap='Height'"), "0");
  EXPECT_EQ(xLc[0].xListColorMap, xHeld);
  EXPECT_EQ(xHeld->sName, "Relief");
  // The cache must follow the rename as well; otherwise this lookup would build a second object
  // beside the one the colourizer holds.
  EXPECT_EQ(x.xFr->xCmlByNameF(QStringLiteral("Relief")), xHeld);
  EXPECT_EQ(xHeld->size(), 5);
}

TEST(LasColorMap, PendingChangesAskBeforeAnotherMap) {
  TMapsDb x;
  x.EditorOnP(QStringLiteral("Height"));
  EXPECT_FALSE(x.xFr->xFrCm->fChanged);
  static_cast<TfrKqVclColorMapLitem*>(x.xFr->xFrCm->Item(0))->edDesc->setText(QStringLiteral("geändert"));
  // Reports the edit to the list, so that the editor has a pending change to ask about.
  x.xFr->xFrCm->ListItemChangedP(nullptr);
  // The answer is arranged beforehand because the question is modal and blocks inside the next
  // EditorOnP.
  ModalAnswerP([](QDialog* d) { d->findChild<QPushButton*>(QStringLiteral("No"))->click(); });
  x.EditorOnP(QStringLiteral("Intens"));
  EXPECT_EQ(x.xFr->xFrCm->frEditName->ValueText(), "Intens");
  x.xFr->xCmlByNameF(QStringLiteral("Height"));
  // After "No" the discarded text must not have reached the map that others use.
  EXPECT_NE(x.xFr->xCmlByNameF(QStringLiteral("Height"))->first().sDesc, "geändert");

  QWidget xHost;
  auto* xLay = new QVBoxLayout(&xHost);
  x.xFr->setParent(&xHost);
  xLay->addWidget(x.xFr);
  xHost.resize(760, 420);
  x.EditorOnP(QStringLiteral("PointClass"));
  x.xFr->ShowP();
  xHost.show();
  QApplication::processEvents();
  EXPECT_TRUE(xHost.grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/colour_maps.png")));
  // A Qt parent deletes its children, and xHost is destroyed before the fixture. Taking the frame
  // out leaves it for InstFreeP to free.
  x.xFr->setParent(nullptr);
}

// In the file list's narrow panel the frame keeps the grid's columns, the
// editor's captions and whole entry lines, and scrolls sideways to them; in the
// room below the 3D view (where the program opens it, 950 pixels wide) all of it shows at once.
TEST(LasColorMap, ColumnsCaptionsAndEntryLinesStayWholeInANarrowPanel) {
  TMapsDb x;
  QWidget xHost;
  auto* xLay = new QVBoxLayout(&xHost);
  xLay->setContentsMargins(0, 0, 0, 0);
  x.xFr->setParent(&xHost);
  xLay->addWidget(x.xFr);
  x.EditorOnP(QStringLiteral("PointClass"));
  x.xFr->ShowP();
  xHost.show();
  auto* sbx = x.xFr->findChild<QScrollArea*>(QStringLiteral("sbxMain"));
  ASSERT_TRUE(sbx);
  TfrKqVclColorMapList* xEd = x.xFr->xFrCm;
  ASSERT_GT(xEd->Count(), 5);
  // The required width comes from the editor's own font, so the check holds whatever font the
  // machine uses.
  const int iLine = TfrKqVclColorMapLitem::iLineWidthMinF(xEd->fontMetrics());
  for (const QSize xSize : {QSize(250, 700), QSize(950, 330)}) {
    xHost.resize(xSize);
    // One layout pass can post events for the next, so several rounds are run until the sizes
    // settle.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    const QString sAt = QStringLiteral("%1x%2").arg(xSize.width()).arg(xSize.height());
    EXPECT_EQ(asCutCaptionsF(x.xFr), QStringList()) << sAt.toStdString();
    for (int i = 0; i < xEd->Count(); ++i)
      EXPECT_GE(xEd->Item(i)->width(), iLine) << sAt.toStdString() << " " << i;
    // the grid's shown columns hold their titles, side by side in the grid
    TKqVclGridDb* g = x.xFr->dgd;
    const QFontMetrics xFm = g->horizontalHeader()->fontMetrics();
    int iShown = 0;
    for (int i = 0; i < g->ColumnCount(); ++i) {
      if (g->isColumnHidden(i)) continue;
      iShown += g->columnWidth(i);
      // The title's text width plus 8 pixels is the least a column may have.
      EXPECT_GE(g->columnWidth(i), xFm.horizontalAdvance(g->Column(i)->sTitleF()) + 8)
          << sAt.toStdString() << " " << g->Column(i)->sTitleF().toStdString();
    }
    // The columns must also fit together, so the grid itself needs no sideways scrolling even at
    // 250 pixels.
    EXPECT_GE(g->viewport()->width(), iShown) << sAt.toStdString();
    // narrow: the frame scrolls to the editor; wide: no scrolling
    EXPECT_EQ(sbx->horizontalScrollBar()->maximum() > 0, xSize.width() < 500)
        << sAt.toStdString() << " " << sbx->widget()->minimumSizeHint().width();
    EXPECT_TRUE(xHost.grab().save(QCoreApplication::applicationDirPath() +
                                  QStringLiteral("/colour_maps_%1.png").arg(xSize.width())));
  }
  x.xFr->setParent(nullptr);
}

TEST(LasColorMap, TheChooserPicksInTheLookupPopupAndForgetsAGoneItem) {
  TMapsDb x;
  QWidget xForm;
  auto* xBtn = new TColorButton(&xForm);
  xForm.show();
  const auto xPopupF = [] {
    // Looked up by name at each call; the result is null when the popup is absent or of another
    // class.
    return qobject_cast<TfrKqPopupEditTxtDb*>(TPopupList::xInstF().value("frKqPopupEditTxtDb").data());
  };
  int iDone = 0;
  {
    TLasColorizer xLc;
    xLc.CountSetP(1);
    x.xFr->ColorMapChooseP(xBtn, lcIntensity, &xLc[0], [&] { ++iDone; });
    TfrKqPopupEditTxtDb* xPop = xPopupF();
    ASSERT_NE(xPop, nullptr);
    ASSERT_TRUE(xPop->isVisible());
    EXPECT_EQ(xPop->dgd->ColumnCount(), 2);  // name and description
    // Part of the name in lower case is enough: Enter completes it to "Intens", closes the popup
    // and runs the callback.
    xPop->edValue->setText(QStringLiteral("inten"));
    QKeyEvent xEnter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(xPop->edValue, &xEnter);
    EXPECT_FALSE(xPop->isVisible());
    EXPECT_EQ(iDone, 1);
    ASSERT_NE(xLc[0].xListColorMap, nullptr);
    EXPECT_EQ(xLc[0].xListColorMap->sName, QStringLiteral("Intens"));
    xPop->edValue->clear();
    // Opened again, then the item goes before the popup ends: nothing is picked.
    x.xFr->ColorMapChooseP(xBtn, lcIntensity, &xLc[0], [&] { ++iDone; });
  }
  QKeyEvent xEnter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  // The colourizer died with the block above, so Enter now confirms a choice whose item is gone.
  // The count stays at 1 and the dead item must not be touched.
  QCoreApplication::sendEvent(xPopupF()->edValue, &xEnter);
  EXPECT_EQ(iDone, 1);
}

TEST(LasColorMap, AFailedSaveKeepsTheEditorsChangesAndTheCachedMap) {
  TMapsDb x;
  TColorMap32List* xCached = x.xFr->xCmlByNameF(QStringLiteral("Height"));
  const TColor32 xBefore = xCached->first().xC32;
  // The trigger makes SQLite abort each update of a ColorMap row, so the save fails inside the
  // database, not in the editor.
  x.xDm->ZConnection1->ExecSql(
      QStringLiteral("CREATE TRIGGER ro BEFORE UPDATE ON \"ColorMap\" BEGIN SELECT RAISE(ABORT, 'read only'); END"),
      {});
  x.EditorOnP(QStringLiteral("Height"));
  static_cast<TfrKqVclColorMapLitem*>(x.xFr->xFrCm->Item(0))->frColor->SetValueColor32(0xFF123456);
  int iErrors = 0;
  // The handler is global and the replacement refers to the local iErrors, so the old one is put
  // back right after the save.
  const auto xOld = xOnApplicationException;
  xOnApplicationException = [&iErrors](QObject*) { ++iErrors; };
  x.xFr->SaveP();
  xOnApplicationException = xOld;
  EXPECT_EQ(iErrors, 1);
  EXPECT_TRUE(x.xFr->xFrCm->fChanged);  // asked again on the next hide
  EXPECT_EQ(x.xFr->xCmlByNameF(QStringLiteral("Height")), xCached);
  // The cache may take the new colour only once the database has accepted it.
  EXPECT_EQ(xCached->first().xC32, xBefore);
  x.xDm->ZConnection1->ExecSql(QStringLiteral("DROP TRIGGER ro"), {});
}


// A map chosen through item frame 2 of a two-item colourizer; then a layer whose
// colourizer has one item is shown (frame 2 goes) and the map is saved: the
// choice ended with its frame, nothing reaches the frame that is gone.
TEST(LasColorMap, AChoiceEndsWithItsItemFrame) {
  TMapsDb x;
  // Counts the calls and never runs the function it is given, so the count is the only trace a
  // frame leaves here.
  struct TLayers : ILasColorLayers {
    int iApplied = 0;
    void ColorChangeApplyP(const std::function<void(TLasColorizer&)>&) override { ++iApplied; }
    void ColorModeSetP(TLasViewColorMode) override {}
    void AlphaBoxSetP(bool) override {}
  } xLayers;
  const auto xProvideP = [&x](TLasColorizer& c) {
    c.OnColorMapByName = [&x](TLasColorizerItem*, const QString& sName, TColorMap32List*& xCml) {
      // Maps come from the frame's own cache, so the items hold the same objects that SaveP
      // reloads.
      xCml = x.xFr->xCmlByNameF(sName);
    };
  };
  TLasColorizer xTwo, xOne;
  xProvideP(xTwo);
  xProvideP(xOne);
  xTwo.ResetP(lcCoordZ);
  xTwo.CountSetP(2);
  xTwo[1].ResetP(lcIntensity);
  xTwo[1].eLci = lciMap;
  xOne.ResetP(lcClass);
  QWidget xForm;
  auto* xLay = new QVBoxLayout(&xForm);
  auto* xList = new TfrLasColorPropList(&xForm);
  xList->AfterConstruction();
  xList->xFrLasGL3dProp = &xLayers;
  xLay->addWidget(xList);
  xForm.resize(520, 700);
  xForm.show();
  // The frame is lost in two ways: first by showing a colourizer with one item, then by deleting
  // the item.
  for (bool fDelete : {false, true}) {
    xList->DataToGuiP(&xTwo);
    ASSERT_EQ(xList->Count(), 2);
    auto* xIt = static_cast<TfrLasColorPropItem*>(xList->Item(1));
    ASSERT_TRUE(xIt->btnColorMap->isVisible());
    xIt->btnColorMap->click();
    auto* xPop = qobject_cast<TfrKqPopupEditTxtDb*>(TPopupList::xInstF().value("frKqPopupEditTxtDb").data());
    ASSERT_NE(xPop, nullptr);
    xPop->edValue->setText(QStringLiteral("Height"));
    QKeyEvent xEnter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(xPop->edValue, &xEnter);
    xPop->edValue->clear();
    ASSERT_EQ(xTwo[1].xListColorMap->sName, "Height") << fDelete;
    const int iApplied = xLayers.iApplied;
    if (fDelete) {
      xList->SetFrLitem(xIt);
      xList->acDeleteExecute();
    } else {
      xList->DataToGuiP(&xOne);
    }
    ASSERT_EQ(xList->Count(), 1);
    // Lets work that was put off until the frame is gone finish, so that it falls before the count
    // taken next.
    QApplication::processEvents();
    const int iAfterDrop = xLayers.iApplied;
    // Dropping the frame may itself apply one change, as a deletion does; that must not be
    // mistaken for the saved map's callback.
    EXPECT_LE(iAfterDrop - iApplied, 1);
    x.EditorOnP(QStringLiteral("Height"));
    // Each round uses its own colour, so the second save has a real change to write over the first
    // round's 0xFF445566.
    static_cast<TfrKqVclColorMapLitem*>(x.xFr->xFrCm->Item(0))->frColor->SetValueColor32(fDelete ? 0xFF112233 : 0xFF445566);
    x.xFr->SaveP();
    QApplication::processEvents();
    EXPECT_EQ(xLayers.iApplied, iAfterDrop) << fDelete;  // the frame's completion never ran
    if (fDelete) xTwo.CountSetP(2), xTwo[1].ResetP(lcIntensity), xTwo[1].eLci = lciMap;
  }
}

}  // namespace
