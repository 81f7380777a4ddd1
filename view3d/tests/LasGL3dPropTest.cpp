// The layer panel offscreen: the list's flags, clicks and keys, the
// exclusive rule, moving and removing with questions, the colour-mode cycle
// and lock, the reference and next layers, leaving multiple files; and the
// raster and shapefile layers: thinning, flat drawing, walls, raster sizes,
// the size limit, refused files, and whole shapefiles and GeoTIFF grids.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QVBoxLayout>

#include "../../framework/ui/tests/KqUiTestSupport.h"
#include "ColorButton.h"
#include "KqDockPanel.h"
#include "KqEditColor.h"
#include "KqInstance.h"
#include "KqLang.h"
#include "KqVclEditNumTbr.h"
#include "KqVclEditNumTbrPntSize.h"
#include "KqVclGui.h"
#include "KqVclHist.h"
#include "KqVclMsg.h"
#include "LasColorPropItem.h"
#include "LasColorPropList.h"
#include "LasGL3dControl.h"
#include "LasGL3dProp.h"
#include "LasViewFileBmp.h"
#include "LasViewFileLas.h"
#include "LasViewFileShp.h"
#include "LasViewStore.h"
#include "OverlayTestSupport.h"
#include "TestKit.h"
#include "ViewTestSupport.h"

namespace {

// The host of these tests: a settable raster limit and the two questions' settings;
// the files the file list is asked to select.
struct TPropHost : TTestHost {
  int iRasterMbMaxF() const override { return iRasterMb; }
  bool fFileSelectF(const QString& sFnFull) override {
    asSelect << sFnFull;
    return true;
  }
  int iRasterMb = 100;
  QStringList asSelect;
};

class LasGL3dProp : public ::testing::Test {
 protected:
  void SetUp() override {
    v = xTestViewInWindowF(xTop);
    p = v->frProp;
  }
  void TearDown() override {
    xTop.reset();
    axLfl.clear();
  }
  TLasViewFileLas* xLayerF(const QString& sFn, int n = 5) {
    auto x = xLflF(sFn, axLineF(n));
    x->xFd.fShowNow = true;
    return xLayerOfF(v, axLfl, std::move(x));
  }
  // Three layers side by side; the last one selected.
  void ThreeLayersP() {
    v->xListLasViewFile->SetMultiple(true);
    for (const char* s : {"a.las", "b.las", "c.las"}) xLayerF(QString::fromLatin1(s));
  }
  QStringList asTextsF() const {
    QStringList x;
    for (int i = 0; i < p->xlbxFiles->count(); ++i) x << p->xlbxFiles->item(i)->text();
    return x;
  }
  void MouseP(QEvent::Type e, QPoint xPt) {
    QMouseEvent m(e, xPt, p->xlbxFiles->viewport()->mapToGlobal(xPt), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(p->xlbxFiles->viewport(), &m);
  }
  // A click at x on the given row's item.
  void ClickP(int iRow, int x) {
    const QRect r = p->xlbxFiles->visualItemRect(p->xlbxFiles->item(iRow));
    const QPoint xPt(x, r.center().y());
    MouseP(QEvent::MouseButtonPress, xPt);
    MouseP(QEvent::MouseButtonRelease, xPt);
  }
  QString sDir() const { return QString::fromStdString(xDir.path().string()) + u'/'; }

  TRecordingSink xSink;
  TPropHost xHost;
  testkit::TempDir xDir;
  std::unique_ptr<QWidget> xTop;
  TfrTestView* v = nullptr;
  TfrLasGL3dProp* p = nullptr;
  std::vector<std::unique_ptr<TLasFileLoad>> axLfl;
};

// Answers the next question with the button of that name, after noting its text.
void AnswerP(const char* sButton, QString* sQuestion = nullptr, bool fDontAskAgain = false) {
  ModalAnswerP([=](QDialog* d) {
    if (sQuestion) *sQuestion = static_cast<TMessageForm2*>(d)->xMessage->text();
    if (auto* x = d->findChild<QCheckBox*>(QStringLiteral("cbxAskAgain"))) x->setChecked(fDontAskAgain);
    d->findChild<QPushButton*>(QString::fromLatin1(sButton))->click();
  });
}

TEST_F(LasGL3dProp, ListShowsBothFlagsAndClicksSpaceAndDoubleClicksToggleThem) {
  ThreeLayersP();
  TLasViewFile* a = p->xLvfOfRowF(0);
  a->SetPropSel(false);
  p->FileSetP(a);
  EXPECT_EQ(asTextsF(), QStringList({"10a.las", "10b.las", "10c.las"}));
  EXPECT_EQ(p->lbFilesT->text(), "3 Dateien");
  // A click without moving toggles the flag of its column on the selected item.
  p->xlbxFiles->setCurrentRow(0);
  ClickP(0, 5);
  EXPECT_EQ(asTextsF()[0], "00a.las");
  EXPECT_FALSE(a->MultiSel());
  EXPECT_FALSE(a->FileCenter()->fVisible);
  const int w = iPpiScaleF(p->xlbxFiles, 18);
  ClickP(0, w + 5);
  EXPECT_EQ(asTextsF()[0], "01a.las");
  EXPECT_TRUE(a->PropSel());
  ClickP(0, 2 * w + 20);  // on the name: nothing
  EXPECT_EQ(asTextsF()[0], "01a.las");
  MouseP(QEvent::MouseButtonPress, {5, 5});
  MouseP(QEvent::MouseButtonRelease, {6, 5});  // moved: no toggle
  EXPECT_EQ(asTextsF()[0], "01a.las");
  QKeyEvent k(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
  QCoreApplication::sendEvent(p->xlbxFiles, &k);
  EXPECT_EQ(asTextsF()[0], "11a.las");
  // Exclusive: only the selected layer stays shown, and clicks no longer toggle.
  p->xlbxFiles->setCurrentRow(1);
  p->acFileShowExclusive->trigger();
  EXPECT_EQ(asTextsF(), QStringList({"01a.las", "10b.las", "00c.las"}));
  EXPECT_EQ(v->xListLasViewFile->iFileMultiCntF(), 1);
  ClickP(1, 5);
  EXPECT_EQ(asTextsF()[1], "10b.las");
  p->acFileShowExclusive->trigger();
  p->acFileSelAll->trigger();
  EXPECT_EQ(v->xListLasViewFile->iFileMultiCntF(), 3);
  // A double click on the first column is the exclusive rule too.
  p->xlbxFiles->setCurrentRow(2);
  MouseP(QEvent::MouseButtonDblClick, {5, 5});
  EXPECT_EQ(v->xListLasViewFile->iFileMultiCntF(), 1);
  EXPECT_TRUE(p->xLvfOfRowF(2)->MultiSel());
  p->acFileSelNone->trigger();
  EXPECT_EQ(v->xListLasViewFile->iFileMultiCntF(), 0);
  // Moves stay within the list; the moved item stays selected.
  p->acMoveUp->trigger();
  p->acMoveUp->trigger();
  p->acMoveUp->trigger();
  EXPECT_EQ(p->xlbxFiles->currentRow(), 0);
  EXPECT_EQ(asTextsF()[0].mid(2), "c.las");
  p->acMoveDown->trigger();
  EXPECT_EQ(asTextsF(), QStringList({"01a.las", "00c.las", "00b.las"}));
  // A click on an item selects its layer in the view.
  p->xlbxFiles->setCurrentRow(0);
  p->ListClickP();
  EXPECT_EQ(v->xListLasViewFile->LvfSelected(), a);
}

// Up and down in the panel order the layers themselves, as a project stores them.
TEST_F(LasGL3dProp, MovingALayerOrdersTheLayersAsTheProjectStoresThem) {
  ThreeLayersP();
  TLasViewFile *a = p->xLvfOfRowF(0), *b = p->xLvfOfRowF(1), *c = p->xLvfOfRowF(2);
  p->xlbxFiles->setCurrentRow(2);
  p->acMoveUp->trigger();
  p->acMoveUp->trigger();
  p->acMoveUp->trigger();  // at the top already: nothing
  const auto axLayersF = [&] {
    std::vector<TLasViewFile*> ax;
    v->xListLasViewFile->IterateAllP([&](TLasViewFile* x) { ax.push_back(x); });
    return ax;
  };
  EXPECT_EQ(axLayersF(), (std::vector<TLasViewFile*>{c, a, b}));
  EXPECT_EQ(p->xLvfOfRowF(0), c);
  EXPECT_EQ(p->xlbxFiles->currentRow(), 0);
  TKqJson xProj = TKqJson::object();
  v->ProjSaveP(xProj);
  const TKqJson& xFiles = xProj["ViewList"][0]["Files"];
  ASSERT_EQ(xFiles.size(), 3u);
  EXPECT_EQ(QString::fromStdString(xFiles[0]["Filename"].get<std::string>()), c->xFileData.sFnFull);
  p->acMoveDown->trigger();
  EXPECT_EQ(axLayersF(), (std::vector<TLasViewFile*>{a, c, b}));
}

TEST_F(LasGL3dProp, ReferenceAndNextLayersFollowTheListInMultipleFilesOnly) {
  ThreeLayersP();
  TLasViewFile *a = p->xLvfOfRowF(0), *b = p->xLvfOfRowF(1), *c = p->xLvfOfRowF(2);
  p->xlbxFiles->setCurrentRow(1);
  EXPECT_EQ(p->xLvfRefF(), a);
  EXPECT_EQ(p->xLvfNextF(a), b);
  EXPECT_EQ(p->xLvfNextF(c), nullptr);
  p->xlbxFiles->setCurrentRow(0);
  EXPECT_EQ(p->xLvfRefF(), nullptr);
  p->MultipleFilesSetP(false);
  p->xlbxFiles->setCurrentRow(1);
  EXPECT_EQ(p->xLvfRefF(), nullptr);
  EXPECT_EQ(p->xLvfNextF(a), nullptr);
}

TEST_F(LasGL3dProp, ColourKeyCyclesSkippingADisabledPointSourceAndTheLockForcesTheMode) {
  TLasViewFileLas* l = xLayerF("a.las");
  l->xVkdF().xHeader.point_data_format = 3;  // with colours
  l->PointsAddP(0);
  p->rbtColorScanAngle->click();
  EXPECT_EQ(l->LasViewColorMode(), lcScanAngle);
  p->rbtColorPntSrc->setEnabled(false);
  QKeyEvent k(QEvent::KeyPress, Qt::Key_C, Qt::NoModifier, QStringLiteral("c"));
  QCoreApplication::sendEvent(p->rbtColorScanAngle, &k);
  EXPECT_TRUE(p->rbtColorUserData->isChecked());
  EXPECT_EQ(l->LasViewColorMode(), lcUserData);
  p->rbtColorModeKeyPress(Qt::Key_C);
  EXPECT_EQ(l->LasViewColorMode(), lcConstant);
  EXPECT_TRUE(p->frKqEditColorPt->isVisibleTo(p));
  p->rbtColorModeKeyPress(Qt::Key_C);
  EXPECT_EQ(l->LasViewColorMode(), lcRgb);
  EXPECT_FALSE(p->btnColorMap->isVisibleTo(p));
  p->rbtColorModeKeyPress(Qt::Key_C);
  EXPECT_EQ(l->LasViewColorMode(), lcClass);
  EXPECT_TRUE(p->btnColorMap->isVisibleTo(p));
  // A file without colours is not offered "RGB Wert": the cycle passes over it.
  l->xVkdF().xHeader.point_data_format = 1;
  p->rbtColorConstant->click();
  EXPECT_FALSE(p->rbtColorByRgb->isEnabled());
  p->rbtColorModeKeyPress(Qt::Key_C);
  EXPECT_EQ(l->LasViewColorMode(), lcClass);
  // Locked on intensity, a layer shown in RGB takes intensity on its base item.
  p->rbtColorIntensity->click();
  p->acColorModeLock->trigger();
  EXPECT_TRUE(p->acColorModeLock->isChecked());
  TLasViewFileLas* m = xLayerF("b.las");
  m->ColorModeSetP(lcRgb, true);
  ASSERT_EQ(m->xLcF()->xLciBaseF().eLvcm, lcRgb);
  p->ColorToGuiP(m, false);
  EXPECT_EQ(m->xLcF()->xLciBaseF().eLvcm, lcIntensity);
  EXPECT_EQ(p->ColorModeCurrent(), lcIntensity);
}

TEST_F(LasGL3dProp, PanelSettingsReachTheLayersTakingPart) {
  TLasViewFileLas* l = xLayerF("a.las");
  l->PointsAddP(0);
  p->frKqEditNumTbrPntSize->SetValueNum(4);
  EXPECT_EQ(l->xLcF()->bPntSize, 4);
  p->cbxAlpha->click();
  EXPECT_TRUE(l->xLcF()->fAlpha);
  EXPECT_TRUE(l->xLcF()->xLciBaseF().fAlpha);
  // Showing the layer puts its values back without writing them again.
  l->xLcF()->bPntSize = 7;
  p->ColorToGuiP(l, false);
  EXPECT_EQ(p->frKqEditNumTbrPntSize->ValueInt(), 7);
  // The load-all button shows a preview in salmon.
  p->DataLoadAllStateP(true);
  EXPECT_EQ(p->btnDataLoadAll->Color(), QColor(250, 128, 114));
  p->acDataLoadAll->trigger();
  EXPECT_NE(p->btnDataLoadAll->Color(), QColor(250, 128, 114));
  EXPECT_EQ(v->asLoads.back(), "all");
  // The extended colouring window holds the list frame of the selected layer's colourizer.
  p->btnColorExtended->click();
  ASSERT_NE(p->xFmColorEx, nullptr);
  EXPECT_EQ(p->xFmColorEx->objectName(), "fmColorEx");
  EXPECT_TRUE(p->xFmColorEx->windowTitle().startsWith("Einfärbung"));
  EXPECT_EQ(p->frLasColorPropList->xLc, l->xLcF());
  // At its first size the window shows its whole tool bar (nothing behind the
  // overflow arrow) and every caption whole, the comparison's line too.
  TfrLasColorPropList* xList = p->frLasColorPropList;
  xList->cbxColorRefCalc->click();
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  for (QAction* a : xList->tbr->actions())
    if (a->isVisible() && !a->isSeparator()) {
      EXPECT_TRUE(xList->tbr->widgetForAction(a) && xList->tbr->widgetForAction(a)->isVisible())
          << a->text().toStdString();
    }
  EXPECT_EQ(asCutCaptionsF(p->xFmColorEx), QStringList());
  EXPECT_TRUE(p->xFmColorEx->grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/colour_window.png")));
  xList->cbxColorRefCalc->click();
  p->xFmColorEx->hide();
}

// The single-colour row (and the shapefile page's colour and size rows) give their
// caption a share of the row's width. Laid out in a wide panel, that share must not
// become the panel's least width: the panel narrows again to what its other rows
// need, and the colour row stays legible there.
TEST_F(LasGL3dProp, TheColourRowsLetAPanelOnceWideNarrowAgain) {
  TLasViewFileLas* l = xLayerF("a.las");
  l->xVkdF().xHeader.point_data_format = 3;
  l->PointsAddP(0);
  const auto xSettleP = [] {
    for (int i = 0; i < 8; ++i) QApplication::processEvents();
  };
  xSettleP();
  const int iLeast = p->minimumSizeHint().width();  // what the rows need without the colour row
  v->dock3dView->resizeDocks({v->pnlProp}, {600}, Qt::Horizontal);
  xSettleP();
  p->rbtColorConstant->click();
  xSettleP();
  for (QWidget* xPage : {p->tshShp, p->tshBmp, p->tshLaz}) {  // each page laid out wide once
    p->pc->setCurrentWidget(xPage);
    xSettleP();
  }
  ASSERT_TRUE(p->frKqEditColorPt->isVisible());
  ASSERT_GT(p->frKqEditColorPt->width(), 400) << "the row was never laid out wide";
  // what the panel's layouts take as each row's least width: within the 240 px the view
  // gives the panel at its start
  for (TfrKqEdit* x :
       std::initializer_list<TfrKqEdit*>{p->frKqEditColorPt, p->frKqEditColorShp, p->frKqEditNumShpSize}) {
    QLayout* xLay = x->parentWidget()->layout();
    EXPECT_LE(xLay->itemAt(xLay->indexOf(x))->minimumSize().width(), 240 - 4)
        << x->objectName().toStdString();
  }
  EXPECT_LE(p->minimumSizeHint().width(), iLeast);
  // Narrowed as far as it goes in the small window, the row shows its caption whole
  // beside a swatch of its colour, neither over the other.
  xTop->resize(1024, 700);
  v->dock3dView->resizeDocks({v->pnlProp}, {1}, Qt::Horizontal);
  xSettleP();
  TfrKqEditColorPopup* x = p->frKqEditColorPt;
  EXPECT_LE(v->pnlProp->width(), iLeast + 20);  // its rows and the scroll bar
  const QRect rCaption(x->lbValue->mapTo(x, QPoint()), x->lbValue->size());
  const QRect rSwatch(x->xBtn->mapTo(x, QPoint()), x->xBtn->size());
  EXPECT_GE(rCaption.width(), x->lbValue->fontMetrics().horizontalAdvance(x->Caption()));
  EXPECT_FALSE(rCaption.intersects(rSwatch));
  EXPECT_GE(rSwatch.width(), 24);
  EXPECT_LE(rSwatch.right(), x->width() - 1);
  const QImage xShot = v->pnlProp->grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_TRUE(
      xShot.save(QCoreApplication::applicationDirPath() + QStringLiteral("/layer_panel_single_colour.png")));
  // the swatch shows the row's red across most of its width
  const QRect rShot(x->xBtn->mapTo(v->pnlProp, QPoint()), x->xBtn->size());
  int iRed = 0;
  for (int i = rShot.left(); i <= rShot.right(); ++i)
    if (xShot.pixel(i, rShot.center().y()) == qRgb(255, 0, 0)) ++iRed;
  EXPECT_GE(iRed, rShot.width() / 2);
}

// A translator into English for two texts of the extended colouring window.
struct TLangEnSome : TKqLang {
  TLangEnSome() {
    eLangIso = eLangIsoNew = eLi_en;
    eLangIsoTo = eLi_en;
  }
  QString sTxtCompF(const QString& s, const QObject*) override {
    if (s == QStringLiteral("Einfärbung")) return QStringLiteral("Colouring");
    if (s == QStringLiteral("Vergleichen")) return QStringLiteral("Compare");
    return s;
  }
};

// The colouring window shows a layer's colourizer; when that layer goes (removed,
// or trimmed away by the simple mode) the window lets go of it and shows the
// layer selected then, and paints in between.
TEST_F(LasGL3dProp, TheColouringWindowLetsGoOfALayerThatGoes) {
  ThreeLayersP();
  TLasViewFileLas *a = v->xListLasViewFile->xLvfF(axLfl[0].get()),
                  *b = v->xListLasViewFile->xLvfF(axLfl[1].get()),
                  *c = v->xListLasViewFile->xLvfF(axLfl[2].get());
  // every layer with a second item that draws its colour map
  for (TLasViewFileLas* l : {a, b, c}) {
    l->xLcF()->CountSetP(2);
    (*l->xLcF())[1].ResetP(lcClass);
    (*l->xLcF())[1].eLci = lciMap;
  }
  p->ColorToGuiP(c, true);
  p->btnColorExtended->click();
  TfrLasColorPropList* xList = p->frLasColorPropList;
  ASSERT_EQ(xList->xLc, c->xLcF());
  ASSERT_EQ(xList->Count(), 2);
  EXPECT_FALSE(p->xFmColorEx->grab().isNull());
  const auto fShowsF = [&](TLasViewFileLas* l) {
    if (xList->xLc != l->xLcF() || xList->Count() != 2) return false;
    for (int i = 0; i < 2; ++i)
      if (static_cast<TfrLasColorPropItem*>(xList->Item(i))->xLci() != &(*l->xLcF())[i]) return false;
    return true;
  };
  ASSERT_TRUE(fShowsF(c));

  delete c;  // as "Datei entfernen" does: its neighbour is selected and shown
  EXPECT_TRUE(fShowsF(b));
  EXPECT_FALSE(p->xFmColorEx->grab().isNull());
  v->xListLasViewFile->SetLvfSelected(a);
  EXPECT_TRUE(fShowsF(a));
  EXPECT_TRUE(xList->pnlCli->isEnabled());
  EXPECT_FALSE(p->xFmColorEx->grab().isNull());

  // the simple mode keeps the selected layer, which the window goes on showing
  p->UserModeChangeP(lumSimple, false);
  ASSERT_EQ(v->xListLasViewFile->iCountF(), 1);
  EXPECT_EQ((*v->xListLasViewFile)[0], a);
  EXPECT_TRUE(fShowsF(a));
  EXPECT_FALSE(p->xFmColorEx->grab().isNull());
  p->xFmColorEx->hide();
}

// A shapefile layer has no colourizer: selecting it empties the colouring
// window, which shows the point layer again when that is selected.
TEST_F(LasGL3dProp, TheColouringWindowShowsNoneForALayerWithoutAColourizer) {
  v->xListLasViewFile->SetMultiple(true);
  TLasViewFileLas* a = xLayerF("a.las");
  TShpRec r;
  r.axPnt = {{{0, 0, 0}}, {{1, 1, 0}}};
  ShpWriteP((xDir / "lines.shp").string(), 3, {r});
  TFileData xFd = xFdOfF(sDir() + "lines.shp");
  xFd.fShowNow = true;  // beside the layer shown, as its 3D button adds it
  v->fFileSelectLoadF(xFd);
  TLasViewFile* s = nullptr;
  v->xListLasViewFile->IterateAllP([&](TLasViewFile* x) {
    if (dynamic_cast<TLasViewFileShp*>(x)) s = x;
  });
  ASSERT_NE(s, nullptr);
  v->xListLasViewFile->SetLvfSelected(a);
  p->btnColorExtended->click();
  TfrLasColorPropList* xList = p->frLasColorPropList;
  ASSERT_EQ(xList->xLc, a->xLcF());
  v->xListLasViewFile->SetLvfSelected(s);
  EXPECT_EQ(xList->xLc, nullptr);
  EXPECT_EQ(xList->Count(), 0);
  EXPECT_EQ(p->xFmColorEx->windowTitle(), "Einfärbung");  // no file named
  v->xListLasViewFile->SetLvfSelected(a);
  EXPECT_EQ(xList->xLc, a->xLcF());
  p->xFmColorEx->hide();
}

// The colouring window shows the input range its mode colours over as soon as
// the mode is chosen: the layer's raw heights for Height, the table's range otherwise.
TEST_F(LasGL3dProp, TheColouringWindowShowsTheInputRangeOfTheChosenMode) {
  TLasViewFileLas* a = xLayerF("a.las", 5);  // raw heights 0 to 40
  p->btnColorExtended->click();
  TfrLasColorPropList* xList = p->frLasColorPropList;
  const struct {
    QRadioButton* rbt;
    const char* sRange;
  } axCases[] = {{p->rbtColorZ, "0 - 40"}, {p->rbtColorIntensity, "0 - 255"}, {p->rbtColorReturn, "0 - 16"}, {p->rbtColorZ, "0 - 40"}};
  for (const auto& x : axCases) {
    x.rbt->click();
    ASSERT_EQ(xList->xLc, a->xLcF()) << x.sRange;
    ASSERT_GE(xList->Count(), 1);
    auto* f = static_cast<TfrLasColorPropItem*>(xList->Item(0));
    EXPECT_EQ(f->edValueInRange->text(), x.sRange);
    EXPECT_EQ(f->edInLower->text() + " - " + f->edInUpper->text(), x.sRange);
  }
  QCoreApplication::processEvents();
  const QDir xDir(QCoreApplication::applicationDirPath());
  EXPECT_TRUE(p->xFmColorEx->grab().save(xDir.filePath(QStringLiteral("view3d_colouring_height_range.png"))));
  p->xFmColorEx->hide();
}

// Bounds typed in the colouring window stay, in 1:1 and Interpolation alike,
// and the layer is coloured over them; an emptied bound is the data's again.
// An item not coloured yet shows its data's range, and a stored view brings
// the typed bounds back.
TEST_F(LasGL3dProp, TypedColourBoundsStayAndColourTheLayer) {
  TLasViewFileLas* a = xLayerF("a.las", 5);  // raw heights 0 to 40
  p->btnColorExtended->click();
  p->rbtColorZ->click();
  auto* f = static_cast<TfrLasColorPropItem*>(p->frLasColorPropList->Item(0));
  const auto xTypeP = [](QLineEdit* x, const char* s) {
    x->setText(QString::fromLatin1(s));
    emit x->editingFinished();
  };
  const auto xColourF = [&](int iZ) {
    TLasPnt x;
    x.Z = iZ;
    return a->xLcF()->xColorOfPointF(x);
  };
  for (QRadioButton* rbt : {f->rbtMapDirect, f->rbtMapInterpolate}) {
    rbt->click();
    xTypeP(f->edInLower, "10");
    xTypeP(f->edInUpper, "20");
    EXPECT_EQ(f->edInLower->text() + " | " + f->edInUpper->text() + " | " + f->edValueInRange->text(), "10 | 20 | 10 - 20");
    const TLasColorizerItem& x = (*a->xLcF())[0];
    EXPECT_EQ(x.dInLower, 10);
    EXPECT_EQ(x.dInUpper, 20);
    // at and below the lower bound one colour, at and above the upper another
    EXPECT_EQ(xColourF(0), xColourF(10));
    EXPECT_EQ(xColourF(20), xColourF(40));
    EXPECT_NE(xColourF(10), xColourF(20));
  }
  xTypeP(f->edInLower, "");
  EXPECT_EQ(f->edValueInRange->text(), "0 - 20");
  EXPECT_NE(xColourF(0), xColourF(10));
  // A stored view keeps the bound typed; the layer set otherwise takes it back.
  TKqJson xProj = TKqJson::object();
  v->ProjSaveP(xProj);
  xTypeP(f->edInUpper, "30");
  v->fProjLoadF(TKqJson::parse(xProj.dump()));
  EXPECT_EQ((*a->xLcF())[0].dInUpper, 20);
  f = static_cast<TfrLasColorPropItem*>(p->frLasColorPropList->Item(0));
  EXPECT_EQ(f->edValueInRange->text(), "0 - 20");
  // Another layer's height colouring, never prepared, shows that layer's heights.
  v->xListLasViewFile->SetMultiple(true);
  TLasViewFileLas* b = xLayerF("b.las", 9);  // raw heights 0 to 80
  p->frLasColorPropList->DataToGuiP(b->xLcOfModeF(lcCoordZ));
  f = static_cast<TfrLasColorPropItem*>(p->frLasColorPropList->Item(0));
  EXPECT_EQ(f->edValueInRange->text(), "0 - 80");
  p->xFmColorEx->hide();
}

// The range of point sources comes with the point statistics, read after the
// points: when they come, the layer is coloured over the sources it holds.
TEST_F(LasGL3dProp, PointSourcesAreColouredOverTheirRangeOnceTheStatisticsCome) {
  TLasViewFileLas* a = xLayerF("a.las", 5);
  TVennikData& xVkd = a->xVkdF();
  ASSERT_FALSE(xVkd.fPointStatDone);
  p->btnColorExtended->click();
  p->rbtColorPntSrc->click();
  ASSERT_EQ(a->LasViewColorMode(), lcPntSrc);
  auto* f = static_cast<TfrLasColorPropItem*>(p->frLasColorPropList->Item(0));
  EXPECT_EQ(f->edValueInRange->text(), "0 - 65535");
  xVkd.xPointStat.iPointSourceMin = 1;
  xVkd.xPointStat.iPointSourceMax = 3;
  xVkd.fPointStatDone = true;
  a->StatDoneP();
  EXPECT_EQ((*a->xLcF())[0].dInLower, 1);
  EXPECT_EQ((*a->xLcF())[0].dInUpper, 3);
  EXPECT_EQ(f->edValueInRange->text(), "1 - 3");
  p->xFmColorEx->hide();
}

TEST_F(LasGL3dProp, TheExtendedColouringWindowIsTranslatedWhenMade) {
  xLayerF("a.las");
  TLangEnSome xLang;
  TKqLang* xOld = xKqLang;
  xKqLang = &xLang;
  p->btnColorExtended->click();
  xKqLang = xOld;
  ASSERT_NE(p->xFmColorEx, nullptr);
  EXPECT_TRUE(p->xFmColorEx->windowTitle().startsWith("Colouring")) << p->xFmColorEx->windowTitle().toStdString();
  EXPECT_EQ(p->frLasColorPropList->cbxColorRefCalc->text(), "Compare");
  p->xFmColorEx->hide();
}

TEST_F(LasGL3dProp, RemovalAsksOnceOrForAllFlaggedLayersAndKeepsADontAskAgain) {
  ThreeLayersP();
  QString sQuestion;
  p->xlbxFiles->setCurrentRow(2);
  AnswerP("No", &sQuestion);
  p->acFileRemoveThis->trigger();
  EXPECT_EQ(sQuestion, "Datei aus Ansicht entfernen?");
  EXPECT_EQ(v->xListLasViewFile->iCountF(), 3);
  // Two flagged layers: one question with the count, both go, the unflagged one stays.
  p->FlagSetP(0, 0, false);
  AnswerP("Yes", &sQuestion);
  p->acFileRemoveSel->trigger();
  EXPECT_EQ(sQuestion, "[2] Dateien aus Ansicht entfernen?");
  EXPECT_EQ(asTextsF(), QStringList({"00a.las"}));
  EXPECT_EQ(v->xListLasViewFile->iCountF(), 1);
  EXPECT_EQ(p->lbFilesT->text(), "Dateien");
  // One flagged layer: "Dateien entfernen" is "Datei entfernen"; "don't ask again" sticks.
  xLayerF("d.las");
  p->FlagSetP(0, 0, false);
  p->xlbxFiles->setCurrentRow(1);
  AnswerP("Yes", &sQuestion, true);
  p->acFileRemoveSel->trigger();
  EXPECT_EQ(sQuestion, "Datei aus Ansicht entfernen?");
  EXPECT_EQ(asTextsF(), QStringList({"00a.las"}));
  EXPECT_FALSE(xHost.fAsk3dViewRemoveF());
  p->xlbxFiles->setCurrentRow(0);
  p->acFileRemoveThis->trigger();  // no question now
  EXPECT_EQ(v->xListLasViewFile->iCountF(), 0);
  p->acFileRemoveThis->trigger();  // nothing left: nothing happens
}

// Whenever layers are shown one is selected and the panel highlights it: the
// selected layer going hands the selection to the neighbour the panel moves
// to (whose mode the buttons then show and set), a layer arriving beside
// leaves it where it is, and the project stores the selection so kept.
TEST_F(LasGL3dProp, RemovingTheSelectedLayerSelectsTheNeighbourThePanelHighlights) {
  ThreeLayersP();
  TListLasViewFile& l = *v->xListLasViewFile;
  TLasViewFileLas* a = l.xLvfF(axLfl[0].get());
  TLasViewFileLas* b = l.xLvfF(axLfl[1].get());
  TLasViewFileLas* c = l.xLvfF(axLfl[2].get());
  const auto xHighlightedF = [&] { return p->xLvfOfRowF(p->xlbxFiles->currentRow()); };
  c->SetLasViewColorMode(lcClass);
  l.SetLvfSelected(b);
  p->rbtColorIntensity->click();
  ASSERT_EQ(b->LasViewColorMode(), lcIntensity);
  xHost.Ask3dViewRemoveSetP(false);
  // A layer coming beside the selected one does not take the highlight.
  auto xD = xLflF(QStringLiteral("d.las"), axLineF(5), 0, false);
  xD->xFd.fShowNow = true;
  TLasViewFileLas* d = xLayerOfF(v, axLfl, std::move(xD));
  ASSERT_TRUE(d);
  EXPECT_EQ(l.LvfSelected(), b);
  EXPECT_EQ(xHighlightedF(), b);
  const struct {
    TLasViewFile* xGoes;
    TLasViewFile* xNext;  // the one below, else the one above
  } axCases[] = {{b, c}, {d, c}, {c, a}, {a, nullptr}};
  for (const auto& k : axCases) {
    l.SetLvfSelected(k.xGoes);
    const QString sGoes = k.xGoes->xFileData.sFn;
    p->acFileRemoveThis->trigger();
    ASSERT_EQ(l.iIndexOfF(k.xGoes), -1) << sGoes.toStdString();
    EXPECT_EQ(l.LvfSelected(), k.xNext) << sGoes.toStdString();
    EXPECT_EQ(xHighlightedF(), k.xNext) << sGoes.toStdString();
    if (k.xNext != c) continue;
    EXPECT_TRUE(p->rbtColorClassify->isChecked()) << sGoes.toStdString();
    if (k.xGoes == b) {
      // The mode buttons act on the layer now selected; the project stores it as selected.
      p->rbtColorReturn->click();
      EXPECT_EQ(c->LasViewColorMode(), lcReturn);
      c->SetLasViewColorMode(lcClass);
      TKqJson xProj = TKqJson::object();
      v->ProjSaveP(xProj);
      QStringList asSelected;
      for (const TKqJson& f : xProj["ViewList"][0]["Files"])
        if (f["Selected"].get<bool>()) asSelected << QString::fromStdString(f["Filename"].get<std::string>());
      EXPECT_EQ(asSelected, QStringList({c->xFileData.sFnFull}));
    }
  }
  EXPECT_EQ(p->xlbxFiles->count(), 0);
}

// Leaving "Mehrere" asks; the one layer kept follows the file list again, which selects it.
TEST_F(LasGL3dProp, LeavingMultipleFilesAsksAndNoKeepsItOn) {
  ThreeLayersP();
  ASSERT_TRUE(p->cbxMultipleFiles->isChecked());
  ASSERT_FALSE(p->cbxFileSync->isChecked());  // multiple files turned it off
  TLasViewFile* b = (*v->xListLasViewFile)[1];
  v->xListLasViewFile->SetLvfSelected(b);
  QString sQuestion;
  AnswerP("No", &sQuestion);
  p->cbxMultipleFiles->click();
  EXPECT_EQ(sQuestion, "\"Mehrere Dateien\" Ansicht beenden?");
  EXPECT_TRUE(p->cbxMultipleFiles->isChecked());
  EXPECT_TRUE(v->xListLasViewFile->Multiple());
  EXPECT_EQ(v->xListLasViewFile->iCountF(), 3);
  EXPECT_FALSE(p->cbxFileSync->isChecked());
  EXPECT_TRUE(xHost.asSelect.isEmpty());
  AnswerP("Yes");
  p->cbxMultipleFiles->click();
  EXPECT_FALSE(v->xListLasViewFile->Multiple());
  ASSERT_EQ(v->xListLasViewFile->iCountF(), 1);
  EXPECT_EQ((*v->xListLasViewFile)[0], b);
  EXPECT_EQ(xHost.asSelect, QStringList({b->xFileData.sFnFull}));
  EXPECT_TRUE(p->cbxFileSync->isChecked());
  // With one layer there is nothing to ask.
  p->cbxMultipleFiles->click();
  p->cbxMultipleFiles->click();
  EXPECT_FALSE(v->xListLasViewFile->Multiple());
}

// Saved before the layers its stored view names have come (the project just
// opened, their files still being read), a project keeps them: in their
// places, with their colouring and the selected one. A layer that came is
// saved as it is; without "Mehrere" only the file asked for last still comes.
TEST_F(LasGL3dProp, ASaveBeforeTheStoredLayersCameKeepsThem) {
  ThreeLayersP();
  auto* b = dynamic_cast<TLasViewFileLas*>(p->xLvfOfRowF(1));
  ASSERT_TRUE(b);
  v->xListLasViewFile->SetLvfSelected(b);
  b->SetLasViewColorMode(lcClass);
  const auto xSavedF = [&] {
    TKqJson x = TKqJson::object();
    v->ProjSaveP(x);
    return x["ViewList"][0];
  };
  const auto asNamesF = [](const TKqJson& xView) {
    QStringList as;
    for (const TKqJson& f : xView["Files"]) as << QString::fromStdString(f["Filename"].get<std::string>());
    return as;
  };
  TKqJson xProj = TKqJson::object();
  v->ProjSaveP(xProj);
  const TKqJson xView = xProj["ViewList"][0];
  const QStringList asStored = asNamesF(xView);
  ASSERT_EQ(asStored.size(), 3);
  ASSERT_TRUE(asStored[1].endsWith("b.las")) << asStored.join(u',').toStdString();
  // opened again: the layers go and the view asks for its files
  v->ProjResetP();
  v->fProjLoadF(TKqJson::parse(xProj.dump()));
  ASSERT_EQ(v->xListLasViewFile->iCountF(), 0);
  TKqJson xSaved = xSavedF();
  EXPECT_EQ(xSaved["Files"], xView["Files"]);
  EXPECT_EQ(xSaved["Selected"], xView["Selected"]);
  // the last one comes first: the others still wait, in their places
  xLayerF("c.las");
  xSaved = xSavedF();
  EXPECT_EQ(asNamesF(xSaved), asStored);
  EXPECT_EQ(xSaved["Files"][0], xView["Files"][0]);
  EXPECT_EQ(xSaved["Files"][1], xView["Files"][1]);
  EXPECT_EQ(xSaved["Selected"], asStored[1].toStdString());
  EXPECT_FALSE(xSaved["Files"][2]["Selected"].get<bool>());
  // "Mehrere" ended: the layer kept is the view, nothing else comes
  v->xListLasViewFile->SetMultiple(false);
  EXPECT_EQ(asNamesF(xSavedF()), QStringList({asStored[2]}));
}

// The simple mode shows "Ansichten" off and keeps what the project holds: a
// switch of modes changes nothing the project stores, and the expert mode
// shows the project's value again. So does a project opened in the simple mode.
TEST_F(LasGL3dProp, TheModesKeepWhetherTheProjectShowsItsViews) {
  const auto fStoredF = [&] {
    TKqJson x = TKqJson::object();
    v->ProjSaveP(x);
    return x.value("ViewsShown", false);
  };
  p->cbxViewStore->click();
  ASSERT_TRUE(p->cbxViewStore->isChecked());
  ASSERT_TRUE(fStoredF());
  for (const bool fShown : {true, false, true}) {
    SCOPED_TRACE(fShown);
    p->UserModeChangeP(lumSimple, false);
    EXPECT_FALSE(p->cbxViewStore->isChecked());
    EXPECT_FALSE(p->pnlViewStore->isVisibleTo(p));
    v->fProjLoadF(TKqJson{{"ViewsShown", fShown}});
    EXPECT_FALSE(p->cbxViewStore->isChecked());
    EXPECT_EQ(fStoredF(), fShown);
    p->UserModeChangeP(lumExpert, true);
    EXPECT_EQ(p->cbxViewStore->isChecked(), fShown);
    EXPECT_EQ(p->pnlViewStore->isVisibleTo(p), fShown);
    EXPECT_EQ(fStoredF(), fShown);
  }
}

TEST_F(LasGL3dProp, StoredViewNamesFollowTheViewsAndTheNameEditStepsAndPicks) {
  xLayerF("a.las");
  p->cbxViewStore->click();
  EXPECT_TRUE(p->pnlViewStore->isVisibleTo(p));
  for (const char* s : {"Nord", "Süd"}) {
    p->edViewName->setText(QString::fromUtf8(s));
    p->acViewAdd->trigger();
  }
  TfrKqHist* h = p->xViewStoreHistF(true);
  EXPECT_GE(h->iIndexOfF("Nord"), 0);
  EXPECT_GE(h->iIndexOfF("Süd"), 0);
  EXPECT_EQ(v->xListViewStore->iCountF(), 2);
  EXPECT_EQ(p->edViewName->text(), "Süd");
  // Adding a name already listed changes nothing and says so; Up steps back, Return on a listed name picks
  // it.
  p->edViewName->setText("Nord");
  const int iMarks = xHost.iProjChanged;
  p->acViewAdd->trigger();
  EXPECT_EQ(v->xListViewStore->sViewStore, "Süd");
  EXPECT_EQ(v->xListViewStore->iCountF(), 2);
  EXPECT_EQ(xHost.iProjChanged, iMarks);
  EXPECT_EQ(xHost.asInfo.value(xHost.asInfo.size() - 1), "Ansicht [Nord] existiert bereits.");
  QKeyEvent k(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
  QCoreApplication::sendEvent(p->edViewName, &k);
  EXPECT_EQ(v->xListViewStore->sViewStore, "Nord");
  p->edViewName->setText("Süd");
  QKeyEvent r(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(p->edViewName, &r);
  EXPECT_EQ(v->xListViewStore->sViewStore, "Süd");
  // Picking in the popup switches; deleting removes the name from the popup.
  h->OnSelectValue(h, "Nord");
  EXPECT_EQ(v->xListViewStore->sViewStore, "Nord");
  p->acViewDelete->trigger();
  EXPECT_LT(h->iIndexOfF("Nord"), 0);
  EXPECT_EQ(v->xListViewStore->xGetF("Nord"), nullptr);
  EXPECT_EQ(p->edViewName->text(), "Süd");
}

// ---------------------------------------------------------------- shapefiles

TEST_F(LasGL3dProp, ShapefileThinsRecordsAndVerticesByTheLimit) {
  // 25,000 two-point lines: every second record is drawn.
  std::vector<TShpRec> axRec(25000);
  for (int i = 0; i < 25000; ++i) axRec[size_t(i)].axPnt = {{{double(i), 0, 0}}, {{double(i), 1, 0}}};
  ShpWriteP((xDir / "many.shp").string(), 3, axRec);
  ASSERT_FALSE(v->fFileSelectLoadF(xFdOfF(sDir() + "many.shp")));
  auto* s = dynamic_cast<TLasViewFileShp*>(v->xListLasViewFile->LvfSelected());
  ASSERT_NE(s, nullptr);
  std::vector<double> adX;
  for (TKqSceneObject* x : s->FileCenter()->xChildrenF())
    if (auto* l = dynamic_cast<TKqLines*>(x)) adX.push_back(l->xNodesF()[0].x + 12499.5);
  ASSERT_EQ(adX.size(), 12500u);
  EXPECT_EQ(adX[0], 0);
  EXPECT_EQ(adX[1], 2);
  EXPECT_EQ(adX[2], 4);
  EXPECT_EQ(adX.back(), 24998);
  // One part of 35,000 vertices (after a short part): vertices 0, 3, 6 … of the part.
  TShpRec r;
  r.aiParts = {0, 2};
  r.axPnt = {{{-1, -1, 0}}, {{-1, -2, 0}}};
  for (int i = 0; i < 35000; ++i) r.axPnt.push_back({{double(i), 0, 0}});
  ShpWriteP((xDir / "long.shp").string(), 3, {r});
  v->fFileSelectLoadF(xFdOfF(sDir() + "long.shp"));
  s = dynamic_cast<TLasViewFileShp*>(v->xListLasViewFile->LvfSelected());
  ASSERT_NE(s, nullptr);
  std::vector<const TKqLines*> axLines;
  for (TKqSceneObject* x : s->FileCenter()->xChildrenF())
    if (auto* l = dynamic_cast<TKqLines*>(x)) axLines.push_back(l);
  ASSERT_EQ(axLines.size(), 2u);
  EXPECT_EQ(axLines[0]->xNodesF().size(), 2u);
  const auto& axN = axLines[1]->xNodesF();
  ASSERT_EQ(axN.size(), 11667u);
  const double x0 = axN[0].x;
  for (size_t i : {size_t(1), size_t(2), size_t(11666)}) EXPECT_EQ(axN[i].x - x0, 3.0 * i);
  EXPECT_EQ(s->iShpSize, 3);
  EXPECT_EQ(axLines[1]->dLineWidth, 3);
}

// How a shapefile layer is drawn goes into the project with it and comes back
// on opening, also into the panel; a view stored before it was kept leaves
// the layer's own.
TEST_F(LasGL3dProp, AShapefileLayerIsDrawnAsStored) {
  TShpRec r;
  r.axPnt = {{{10, 20, 100}}, {{14, 23, 110}}, {{20, 20, 90}}};
  ShpWriteP((xDir / "z.shp").string(), 15, {r});
  v->fFileSelectLoadF(xFdOfF(sDir() + "z.shp"));
  auto* s = dynamic_cast<TLasViewFileShp*>(v->xListLasViewFile->LvfSelected());
  ASSERT_NE(s, nullptr);
  const auto sLookF = [](const TLasViewFileShp* x) {
    return QStringLiteral("%1 %2 %3 %4").arg(int(x->eLasShpDraw)).arg(x->xColor32, 0, 16).arg(x->iShpSize).arg(x->fFlat);
  };
  const auto sPanelF = [&] {
    const int i = p->rbtShpLine->isChecked() ? 0 : p->rbtShpArea->isChecked() ? 1 : p->rbtShpWall->isChecked() ? 2 : -1;
    return QStringLiteral("%1 %2 %3 %4")
        .arg(i)
        .arg(p->frKqEditColorShp->ValueColor32(), 0, 16)
        .arg(p->frKqEditNumShpSize->ValueInt())
        .arg(p->cbxShpFlat->isChecked());
  };
  p->frKqEditColorShp->SetValueColor32(0xFF00FF00);
  p->frKqEditNumShpSize->SetValueNum(7);
  p->rbtShpWall->click();
  p->cbxShpFlat->click();
  const QString sStored = sLookF(s);
  ASSERT_EQ(sStored, "2 ff00ff00 7 1");
  TKqJson xProj = TKqJson::object();
  v->ProjSaveP(xProj);
  const TKqJson& xFile = xProj["ViewList"][0]["Files"][0];
  EXPECT_EQ(xFile.value("Shape", TKqJson()), TKqJson({{"Draw", "Wall"}, {"Color", 0xFF00FF00u}, {"Size", 7}, {"Flat", true}}));
  // Drawn otherwise, then the project opened again.
  p->rbtShpLine->click();
  p->cbxShpFlat->click();
  v->fProjLoadF(TKqJson::parse(xProj.dump()));
  EXPECT_EQ(sLookF(s), sStored);
  EXPECT_EQ(sPanelF(), sStored);
  // Written before the look was kept: the layer keeps its own.
  TKqJson xOld = TKqJson::parse(xProj.dump());
  xOld["ViewList"][0]["Files"][0].erase("Shape");
  xOld["ViewList"][0]["Name"] = "old";
  xOld["ViewAct"] = "old";
  p->rbtShpArea->click();
  const QString sOwn = sLookF(s);
  v->fProjLoadF(xOld);
  EXPECT_EQ(sLookF(s), sOwn);
}

TEST_F(LasGL3dProp, ShapeZIsRelativeToTheHeaderUnlessFlatOrMissingAndWallsSkipEqualVertices) {
  TShpRec r;
  r.axPnt = {{{10, 20, 100}}, {{10, 20, 100}}, {{14, 23, 110}}, {{20, 20, 90}}};
  ShpWriteP((xDir / "z.shp").string(), 15, {r});
  ShpWriteP((xDir / "flat.shp").string(), 5, {r});
  v->fFileSelectLoadF(xFdOfF(sDir() + "z.shp"));
  auto* s = dynamic_cast<TLasViewFileShp*>(v->xListLasViewFile->LvfSelected());
  ASSERT_NE(s, nullptr);
  auto axZF = [&] {
    std::vector<double> a;
    for (TKqSceneObject* x : s->FileCenter()->xChildrenF())
      if (auto* n = dynamic_cast<TKqNodesObject*>(x))
        for (const TKqVec3d& q : n->xNodesF()) a.push_back(q.z);
    return a;
  };
  EXPECT_EQ(axZF(), std::vector<double>({0, 0, 10, -10}));  // the header's Z offset is 100
  // Settings of the panel: flat areas in the panel's colour.
  p->ColorToGuiP(s, false);
  EXPECT_TRUE(p->rbtShpLine->isChecked());
  p->frKqEditColorShp->SetValueColor32(0xFF00FF00);
  p->rbtShpArea->click();
  p->cbxShpFlat->click();
  EXPECT_EQ(s->eLasShpDraw, lsdArea);
  EXPECT_TRUE(s->fFlat);
  EXPECT_EQ(s->xColor32, 0xFF00FF00u);
  EXPECT_EQ(axZF(), std::vector<double>(4, 0.0));
  auto* xPoly = dynamic_cast<TKqPolygon*>(s->FileCenter()->xChildrenF()[0]);
  ASSERT_NE(xPoly, nullptr);
  EXPECT_FLOAT_EQ(xPoly->xMaterial.xFront.xDiffuse.g, 1.f);
  // Walls: the segment between the two equal vertices gets none.
  p->rbtShpWall->click();
  std::vector<const TKqPlane*> axWalls;
  for (TKqSceneObject* x : s->FileCenter()->xChildrenF())
    if (auto* w = dynamic_cast<TKqPlane*>(x)) axWalls.push_back(w);
  ASSERT_EQ(axWalls.size(), 2u);
  EXPECT_DOUBLE_EQ(axWalls[0]->dWidthF(), 5);  // (10,20) to (14,23)
  EXPECT_DOUBLE_EQ(axWalls[0]->dHeightF(), 3);
  EXPECT_NEAR(axWalls[0]->xDirectionF().dDotF({4, 3, 0}), 0, 1e-12);
  EXPECT_NEAR(axWalls[0]->xDirectionF().z, 0, 1e-12);
  // A file without Z draws at 0 as well.
  p->xlbxFiles->clear();
  v->fFileSelectLoadF(xFdOfF(sDir() + "flat.shp"));
  s = dynamic_cast<TLasViewFileShp*>(v->xListLasViewFile->LvfSelected());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(axZF(), std::vector<double>(4, 0.0));
}

TEST_F(LasGL3dProp, RefusedShapefileReportsInTheStatusLineAndMakesNoLayer) {
  testkit::writeFile(xDir.path() / "bad.shp", std::string(100, 'x'));
  EXPECT_FALSE(v->fFileSelectLoadF(xFdOfF(sDir() + "bad.shp")));
  EXPECT_EQ(v->xListLasViewFile->iCountF(), 0);
  EXPECT_EQ(p->xlbxFiles->count(), 0);
  ASSERT_FALSE(xHost.asInfo.isEmpty());
  EXPECT_TRUE(xHost.asInfo.back().startsWith("bad.shp: ")) << xHost.asInfo.back().toStdString();
}

// A record that claims more than the file holds (its length 0x7FFFFFF0
// words): the layer shows every record, and the status line names the file
// as damaged.
TEST_F(LasGL3dProp, ADamagedShapefileShowsWhatCanBeReadAndIsNamedInTheStatusLine) {
  std::vector<TShpRec> axRec(50);
  for (int i = 0; i < 50; ++i) axRec[size_t(i)].axPnt = {{{double(i), 0, 0}}, {{double(i), 1, 0}}};
  ShpWriteP((xDir / "claim.shp").string(), 3, axRec);
  std::string sBytes = testkit::readFile(xDir.path() / "claim.shp");
  sBytes.replace(104, 4, std::string("\x7F\xFF\xFF\xF0", 4));  // the first record's length, big-endian
  testkit::writeFile(xDir.path() / "claim.shp", sBytes);
  EXPECT_FALSE(v->fFileSelectLoadF(xFdOfF(sDir() + "claim.shp")));
  auto* s = dynamic_cast<TLasViewFileShp*>(v->xListLasViewFile->LvfSelected());
  ASSERT_NE(s, nullptr);
  int iLines = 0;
  for (TKqSceneObject* x : s->FileCenter()->xChildrenF()) iLines += dynamic_cast<TKqLines*>(x) != nullptr;
  EXPECT_EQ(iLines, 50);
  ASSERT_FALSE(xHost.asInfo.isEmpty());
  EXPECT_TRUE(xHost.asInfo.back().startsWith("Datei [claim.shp] ist beschädigt: [Rec.1],Pos[100[0x64]]: "))
      << xHost.asInfo.join('\n').toStdString();
}

// ---------------------------------------------------------------- rasters

TEST_F(LasGL3dProp, RasterPlaneFollowsTheRasterSizeAndTheLimitShowsThePlaceholder) {
  ASSERT_TRUE(xRampImageF(40, 20).save(sDir() + "r.png"));
  TFileData xFd = xFdOfF(sDir() + "r.png");
  EXPECT_FALSE(v->fFileSelectLoadF(xFd));
  auto* b = dynamic_cast<TLasViewFileBmp*>(v->xListLasViewFile->LvfSelected());
  ASSERT_NE(b, nullptr);
  EXPECT_FALSE(b->fDummyF());
  EXPECT_EQ(b->xRangeF(), TKqVec3d(40, 20, 1));
  EXPECT_EQ(b->xDataMinF(), TKqVec3d(-20, -10, 1));
  EXPECT_EQ(p->pc->currentWidget(), p->tshBmp);
  EXPECT_EQ(p->frRasterSize->ValueInt(), 1);
  p->frRasterSize->SetValueNum(3);
  EXPECT_EQ(b->xRasterF()->dWidthF(), 120);
  EXPECT_EQ(b->xRasterF()->dHeightF(), 60);
  const double dMax = v->frControl->dDepthOfViewMax;
  b->SetRasterSize(3);  // unchanged: nothing
  EXPECT_EQ(v->frControl->dDepthOfViewMax, dMax);
  // Reloaded with the same name: the same layer, the image read again at one unit per pixel.
  ASSERT_TRUE(xRampImageF(30, 30).save(sDir() + "r.png"));
  xFd = xFdOfF(sDir() + "r.png");
  xFd.fForceReload = true;
  v->fFileSelectLoadF(xFd);
  EXPECT_EQ(v->xListLasViewFile->iCountF(), 1);
  EXPECT_EQ(v->xListLasViewFile->LvfSelected(), b);
  EXPECT_EQ(b->xRangeF(), TKqVec3d(30, 30, 1));
  // 150 MB against a limit of 100 MB, and a file that is no image: the placeholder.
  const QImage xDummy(TLasViewFileBmp::sDummyFileF());
  ASSERT_FALSE(xDummy.isNull());
  struct TCase {
    int64_t iSize;
    const char* sFile;
  } const axCases[] = {{150000000, "r.png"}, {-1, "no.png"}};
  testkit::writeFile(xDir.path() / "no.png", "no image");
  for (const TCase& c : axCases) {
    TFileData x = xFdOfF(sDir() + c.sFile);
    if (c.iSize >= 0) x.iSize = c.iSize;
    x.fForceReload = true;
    v->xListLasViewFile->LayersTrimP(0);
    v->fFileSelectLoadF(x);
    auto* d = dynamic_cast<TLasViewFileBmp*>(v->xListLasViewFile->LvfSelected());
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->fDummyF()) << c.sFile;
    EXPECT_EQ(d->xRangeF(), TKqVec3d(xDummy.width(), xDummy.height(), 1));
  }
  // Just below the limit the file's own image is read (the limit is in millions of bytes).
  xHost.iRasterMb = 1;
  xFd.iSize = 999999;
  v->xListLasViewFile->LayersTrimP(0);
  v->fFileSelectLoadF(xFd);
  EXPECT_FALSE(dynamic_cast<TLasViewFileBmp*>(v->xListLasViewFile->LvfSelected())->fDummyF());
}

// ---------------------------------------------------------------- whole files

// A GeoTIFF of one 8-bit grey band in one uncompressed strip, with the
// model's pixel scale, tie point and key directory, written tag by tag.
std::string sGeoTiffGreyF(int iW, int iH, const std::vector<uint8_t>& aiPix, double dLeft, double dTop,
                          double dCell) {
  std::string s;
  auto u16 = [&](uint16_t i) { s.append(reinterpret_cast<const char*>(&i), 2); };
  auto u32 = [&](uint32_t i) { s.append(reinterpret_cast<const char*>(&i), 4); };
  auto f64 = [&](double d) { s.append(reinterpret_cast<const char*>(&d), 8); };
  const uint32_t iEntries = 13, iExtra = 8 + 2 + 12 * iEntries + 4;
  const uint32_t iScale = iExtra, iTie = iScale + 24, iKeys = iTie + 48, iData = iKeys + 24;
  s += "II";
  u16(42);
  u32(8);
  u16(uint16_t(iEntries));
  auto entry = [&](uint16_t iTag, uint16_t iType, uint32_t iCount, uint32_t iValue) {
    u16(iTag), u16(iType), u32(iCount), u32(iValue);
  };
  const uint16_t SHORT = 3, LONG = 4, DOUBLE = 12;
  entry(256, SHORT, 1, uint32_t(iW));           // image width
  entry(257, SHORT, 1, uint32_t(iH));           // image length
  entry(258, SHORT, 1, 8);                      // bits per sample
  entry(259, SHORT, 1, 1);                      // no compression
  entry(262, SHORT, 1, 1);                      // black is zero
  entry(273, LONG, 1, iData);                   // strip offsets
  entry(277, SHORT, 1, 1);                      // samples per pixel
  entry(278, SHORT, 1, uint32_t(iH));           // rows per strip
  entry(279, LONG, 1, uint32_t(aiPix.size()));  // strip byte counts
  entry(284, SHORT, 1, 1);                      // planar configuration: contiguous
  entry(33550, DOUBLE, 3, iScale);              // model pixel scale
  entry(33922, DOUBLE, 6, iTie);                // model tie point
  entry(34735, SHORT, 12, iKeys);               // geo key directory
  u32(0);                                       // no next directory
  for (double d : {dCell, dCell, 0.0}) f64(d);
  for (double d : {0.0, 0.0, 0.0, dLeft, dTop, 0.0}) f64(d);
  // Version 1.1.0 with two keys: a projected model, pixels as areas.
  for (uint16_t i : {1, 1, 0, 2, 1024, 0, 1, 1, 1025, 0, 1, 1}) u16(i);
  s.append(reinterpret_cast<const char*>(aiPix.data()), aiPix.size());
  return s;
}

TEST_F(LasGL3dProp, ShapefilesAndGeoTiffLoadAsLayers) {
  TShpRec xLine1, xLine2, xArea, xFlat;
  xLine1.axPnt = {{100, 200, 10}, {110, 205, 12}, {120, 200, 14}};
  xLine2.axPnt = {{100, 210, 20}, {130, 210, 20}};
  // The outer ring clockwise, the hole counter-clockwise.
  xArea.aiParts = {0, 5};
  xArea.axPnt = {{0, 0, 5}, {0, 10, 6}, {10, 10, 6}, {10, 0, 5}, {0, 0, 5},
                 {2, 2, 5}, {4, 2, 5},  {4, 4, 5},   {2, 2, 5}};
  xFlat.axPnt = {{0, 0, 0}, {3, 4, 0}, {6, 0, 0}};
  // Each set twice: written here, and by an outside GIS tool (GDAL's ogr2ogr)
  // from the same geometry as text.
  struct TCase {
    const char* sName;
    int32_t iType;
    std::vector<TShpRec> axRec;
    const char* sToolType;
    const char* sWkt;
    TShpType eType;
    size_t iObjects;
    TKqVec3d xRange;
  } const axCases[] = {
      {"lines", 13, {xLine1, xLine2}, "LINESTRING25D",
       "1,\"LINESTRING Z (100 200 10,110 205 12,120 200 14)\"\n2,\"LINESTRING Z (100 210 20,130 210 20)\"\n",
       shtPolyLineZ, 2, {30, 10, 10}},
      {"areas", 15, {xArea}, "POLYGON25D",
       "1,\"POLYGON Z ((0 0 5,0 10 6,10 10 6,10 0 5,0 0 5),(2 2 5,4 2 5,4 4 5,2 2 5))\"\n", shtPolygonZ, 2,
       {10, 10, 1}},
      {"flat", 3, {xFlat}, "LINESTRING", "1,\"LINESTRING (0 0,3 4,6 0)\"\n", shtPolyLine, 1, {6, 4, 0}}};
  v->xListLasViewFile->SetMultiple(true);
  const auto xLoadF = [&](const std::string& sFile) {
    TFileData x = xFdOfF(QString::fromStdString(sFile));
    x.fShowNow = true;
    v->fFileSelectLoadF(x);
    return v->xListLasViewFile->xLvfByNameF(x.sFnFull);
  };
  for (const TCase& c : axCases) {
    const std::string sOurs = (xDir.path() / (std::string(c.sName) + ".shp")).string();
    ShpWriteP(sOurs, c.iType, c.axRec);
    const std::string sCsv = (xDir.path() / (std::string(c.sName) + ".csv")).string();
    const std::string sTools = (xDir.path() / (std::string(c.sName) + "_tool.shp")).string();
    testkit::writeFile(sCsv, std::string("id,WKT\n") + c.sWkt);
    const auto r = testkit::run({"ogr2ogr", "-f", "ESRI Shapefile", "-nlt", c.sToolType, sTools, sCsv, "-oo",
                                 "GEOM_POSSIBLE_NAMES=WKT", "-oo", "KEEP_GEOM_COLUMNS=NO"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const std::string& sShp : {sOurs, sTools}) {
      SCOPED_TRACE(sShp);
      auto* s = dynamic_cast<TLasViewFileShp*>(xLoadF(sShp));
      ASSERT_NE(s, nullptr);
      EXPECT_EQ(s->xShpF().xLasShpHdr.eShapeType, c.eType);
      size_t n = 0;
      for (TKqSceneObject* o : s->FileCenter()->xChildrenF()) n += dynamic_cast<TKqLines*>(o) != nullptr;
      EXPECT_EQ(n, c.iObjects);
      for (int a = 0; a < 3; ++a) EXPECT_DOUBLE_EQ(s->xRangeF()[a], c.xRange[a]) << "axis " << a;
    }
  }
  // A 4 x 3 grid: a GeoTIFF written here with its corner at (1000, 2030) and
  // cells of 10, and the tool's GeoTIFFs of it in the layouts it offers (one
  // strip, tiles, compressed).
  const std::vector<uint8_t> aiGrid = {0, 40, 80, 120, 160, 200, 240, 255, 10, 20, 30, 40};
  std::vector<std::string> asTif = {(xDir.path() / "grid.tif").string()};
  testkit::writeFile(asTif[0], sGeoTiffGreyF(4, 3, aiGrid, 1000, 2030, 10));
  testkit::writeFile(xDir.path() / "grid.asc",
                     "ncols 4\nnrows 3\nxllcorner 1000\nyllcorner 2000\ncellsize 10\n"
                     "0 40 80 120\n160 200 240 255\n10 20 30 40\n");
  const std::vector<std::vector<std::string>> aasLayouts = {
      {}, {"-co", "TILED=YES", "-co", "BLOCKXSIZE=16", "-co", "BLOCKYSIZE=16"}, {"-co", "COMPRESS=LZW"},
      {"-co", "COMPRESS=DEFLATE"}};
  for (size_t i = 0; i < aasLayouts.size(); ++i) {
    asTif.push_back((xDir.path() / ("grid_tool" + std::to_string(i) + ".tif")).string());
    std::vector<std::string> asArgs = {"gdal_translate", "-q", "-of", "GTiff", "-ot", "Byte"};
    asArgs.insert(asArgs.end(), aasLayouts[i].begin(), aasLayouts[i].end());
    asArgs.insert(asArgs.end(), {(xDir.path() / "grid.asc").string(), asTif.back()});
    const auto r = testkit::run(asArgs);
    ASSERT_EQ(r.exitCode, 0) << r.err;
  }
  for (const std::string& sTif : asTif) {
    SCOPED_TRACE(sTif);
    auto* b = dynamic_cast<TLasViewFileBmp*>(xLoadF(sTif));
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->fDummyF());
    EXPECT_EQ(b->xRangeF(), TKqVec3d(4, 3, 1));
    for (int iRow = 0; iRow < 3; ++iRow)
      for (int iCol = 0; iCol < 4; ++iCol)
        EXPECT_EQ(qGray(b->xRasterF()->xImageF().pixel(iCol, iRow)), aiGrid[size_t(iRow * 4 + iCol)]);
  }
  EXPECT_EQ(v->xListLasViewFile->iCountF(), 2 * 3 + int(asTif.size()));
}

}  // namespace
