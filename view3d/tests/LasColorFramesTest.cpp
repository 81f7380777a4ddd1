#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QSet>
#include <QMenu>
#include <QMouseEvent>
#include <QToolBar>
#include <QVBoxLayout>

#include "../../framework/ui/tests/KqUiTestSupport.h"
#include "ColorButton.h"
#include "KqEditColor.h"
#include "KqVclEditNumTbr.h"
#include "LasColorArray.h"
#include "LasColorFiles.h"
#include "LasColorPropItem.h"
#include "LasColorPropList.h"
#include "TestKit.h"

namespace {

TColorMap32List& xMapF() {
  static TColorMap32List x = [] {
    TColorMap32List m;
    m.sName = QStringLiteral("Rainbow");
    const TColor32 ax[] = {0xFF0000FF, 0xFF00FFFF, 0xFF00FF00, 0xFFFFFF00, 0xFFFF0000};
    for (int i = 0; i < 5; ++i) m.append({i * 63.75, ax[i], QStringLiteral("Stufe %1").arg(i)});
    return m;
  }();
  return x;
}

void ProviderSetP(TLasColorizer& xLc) {
  xLc.OnColorMapByName = [](TLasColorizerItem*, const QString&, TColorMap32List*& x) { x = &xMapF(); };
}

// The layer panel's part: one layer whose colourizer takes the editor's content.
struct TLayersStandIn : ILasColorLayers {
  TLasColorizer xLayer;
  int iApplied = 0;
  QList<TLasViewColorMode> aeModes;
  QList<bool> afAlpha;
  TLayersStandIn() { ProviderSetP(xLayer); }
  void ColorChangeApplyP(const std::function<void(TLasColorizer&)>& xGuiToData) override {
    ++iApplied;
    xGuiToData(xLayer);
  }
  void ColorModeSetP(TLasViewColorMode e) override { aeModes << e; }
  void AlphaBoxSetP(bool f) override { afAlpha << f; }
};

// A three-item colourizer: height from the map, intensity brightened, a constant averaged in.
void ThreeItemsP(TLasColorizer& xLc) {
  ProviderSetP(xLc);
  xLc.ResetP(lcCoordZ);
  xLc.CountSetP(3);
  xLc[1].ResetP(lcIntensity);
  xLc[1].xLcmAddF(lcmBright)->sModMap = QStringLiteral("0-255=60-200");
  xLc[2].ResetP(lcConstant);
  xLc[2].eLci = lciConstant;
  xLc[2].eLcc = lccColorAverage;
  xLc[2].xC32Const = 0xFF808080;
  xLc.LcPrepareP();
}

struct TFrames {
  testkit::TempDir xDir;
  TLayersStandIn xLayers;
  TLasColorizer xLc;
  TfrLasColorPropList* xFr = nullptr;
  explicit TFrames(QWidget* xParent = nullptr) {
    xUiAppF();
    ThreeItemsP(xLc);
    xFr = ListF(xParent);
  }
  ~TFrames() { delete xFr; }
  TfrLasColorPropList* ListF(QWidget* xParent) {
    auto* x = new TfrLasColorPropList(xParent);
    x->sDataDirF = [this] { return QString::fromStdString(xDir.path().string()) + QLatin1Char('/'); };
    x->AfterConstruction();
    x->xFrLasGL3dProp = &xLayers;
    x->DataToGuiP(&xLc);
    return x;
  }
  TfrLasColorPropItem* ItemF(int i) const { return static_cast<TfrLasColorPropItem*>(xFr->Item(i)); }
};

TEST(LasColorFrames, ListShowsTheChainAndLayersTakeIt) {
  xUiAppF();
  QWidget xHost;
  xHost.resize(560, 900);
  auto* xLay = new QVBoxLayout(&xHost);
  TFrames x(&xHost);
  xLay->addWidget(x.xFr);
  ASSERT_EQ(x.xFr->Count(), 3);
  EXPECT_TRUE(x.ItemF(1)->axFrMod[lcmBright]->cbxActive->isChecked());
  EXPECT_EQ(x.ItemF(1)->axFrMod[lcmBright]->edModMap->text(), "0-255=60-200");
  EXPECT_FALSE(x.ItemF(0)->cbxActive->isVisibleTo(x.ItemF(0)));  // the base item has no Active box
  // A layer holding the same chain takes everything the editor shows; bounds
  // left as shown keep their whole value (the text has 6 significant digits),
  // the map comes by the chooser.
  x.xLayers.xLayer.AssignP(&x.xLc);
  x.xFr->DoOnChangeP();
  EXPECT_EQ(x.xLayers.iApplied, 1);
  TKqJson xShown = x.xLc.xJsonSaveF(), xTaken = x.xLayers.xLayer.xJsonSaveF();
  EXPECT_EQ(xTaken.dump(), xShown.dump());
  // The base item's mode box sets the layers' mode; a later item's is an item change.
  x.ItemF(0)->cbxValueIn->setCurrentIndex(lcClass);
  emit x.ItemF(0)->cbxValueIn->activated(lcClass);
  EXPECT_EQ(x.xLayers.aeModes, QList<TLasViewColorMode>{lcClass});
  x.ItemF(1)->cbxValueIn->setCurrentIndex(lcUserData);
  emit x.ItemF(1)->cbxValueIn->activated(lcUserData);
  EXPECT_EQ(x.xLayers.xLayer[1].eLvcm, lcUserData);
  x.xFr->cbxAlpha->click();
  EXPECT_EQ(x.xLayers.afAlpha, QList<bool>{true});
  // Adding an item appends a constant item that takes the previous colour.
  x.xFr->acAddExecute();
  ASSERT_EQ(x.xLc.iCountF(), 4);
  EXPECT_EQ(x.xLc[3].eLvcm, lcConstant);
  EXPECT_EQ(x.xLc[3].eLci, lciPrevious);
  EXPECT_EQ(x.xLc[3].xC32Const, 0xFFFF0000u);
  EXPECT_EQ(x.xLayers.xLayer.iCountF(), 4);
  x.xFr->SetCount(3);
  x.xLc.CountSetP(3);
  x.xFr->DataToGuiP(&x.xLc);
  x.xFr->SetFrLitem(x.ItemF(0));
  xHost.show();
  QApplication::processEvents();
  EXPECT_TRUE(xHost.grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/colour_list.png")));
}

TEST(LasColorFrames, ItemFieldsBetweenFrameAndItem) {
  TFrames x;
  TfrLasColorPropItem* xIt = x.ItemF(0);
  TLasColorizerItem& xLci = x.xLc[0];
  xLci.fAlpha = true;
  for (auto [iPerCent, iAlpha] : {std::pair{100, 255}, {50, 127}, {30, 76}}) {
    xIt->xFrAlpha->SetValueNum(iPerCent);
    xIt->GuiToDataP(&xLci);
    EXPECT_EQ(xLci.bAlpha, iAlpha) << iPerCent;
  }
  xLci.bAlpha = 128;
  xIt->DataToGuiP(&xLci);
  EXPECT_EQ(xIt->xFrAlpha->ValueInt(), 50);
  // A lower bound that is no number stores the "none" value and shows empty.
  xIt->edInLower->setText(QStringLiteral("abc"));
  xIt->GuiToDataP(&xLci);
  EXPECT_EQ(xLci.dInLower, -2147483647);
  xIt->DataToGuiP(&xLci);
  EXPECT_EQ(xIt->edInLower->text(), "");
  // RGB with a single colour keeps the colour edit hidden; Const shows it.
  xLci.eLvcm = lcRgb;
  xLci.eLci = lciConstant;
  xIt->DataToGuiP(&xLci);
  EXPECT_TRUE(xIt->rbtColorConst->isChecked());
  EXPECT_FALSE(xIt->frKqEditColorPt->isVisibleTo(xIt));
  xLci.eLvcm = lcConstant;
  xIt->DataToGuiP(&xLci);
  EXPECT_TRUE(xIt->frKqEditColorPt->isVisibleTo(xIt));
  EXPECT_EQ(xIt->frKqEditColorPt->ValueColor32() & 0xFFFFFF, 0xFF0000u);
  // A faulty modifier text shows the warning and switches the table off.
  TfrLasColorModLine* xLine = x.ItemF(1)->axFrMod[lcmBright];
  xLine->edModMap->setText(QStringLiteral("1=300"));
  xLine->DoOkP();
  EXPECT_FALSE(xLine->fOk);
  EXPECT_TRUE(xLine->pbxCheck->isVisibleTo(xLine));
  EXPECT_EQ(xLine->pbxCheck->toolTip(), "term[1]: output 1st value[300] is out of valid range [0..255]");
  // The splitter under the colour table sets the table's height by dragging.
  const int iH = xIt->frLca->height();
  const auto xMouseP = [xIt](QEvent::Type e, int iY) {
    QMouseEvent xEv(e, QPointF(2, 2), QPointF(2, iY), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(xIt->spColorMapList, &xEv);
  };
  xMouseP(QEvent::MouseButtonPress, 100);
  xMouseP(QEvent::MouseMove, 140);
  xMouseP(QEvent::MouseButtonRelease, 140);
  EXPECT_EQ(xIt->frLca->minimumHeight(), std::max(60, iH + 40));
}

// Z / intensity / class (the last on a map) on the layer's colourizer, which the
// frames show; maps come by name from xThreeMaps.
QHash<QString, std::shared_ptr<TColorMap32List>> xThreeMaps;
void ThreeItemsShownP(TFrames& x) {
  TLasColorizer& xLc = x.xLayers.xLayer;
  xLc.OnColorMapByName = [](TLasColorizerItem*, const QString& sName, TColorMap32List*& xCml) {
    auto& p = xThreeMaps[sName];
    if (!p) {
      p = std::make_shared<TColorMap32List>(xMapF());
      p->sName = sName;
    }
    xCml = p.get();
  };
  xLc.ResetP(lcCoordZ);
  xLc.CountSetP(3);
  xLc[1].ResetP(lcIntensity);
  xLc[2].ResetP(lcClass);
  xLc[2].eLci = lciMap;
  xLc[2].eLcc = lccColorMax;
  x.xFr->DataToGuiP(&xLc);
}

// After deleting the middle of Z / intensity / class, the remaining frames show and
// write their own items: the class frame keeps the class item with its own map.
TEST(LasColorFrames, DeletingAMiddleItemKeepsEveryFrameOnItsOwnItem) {
  TFrames x;
  TLasColorizer& xLc = x.xLayers.xLayer;
  ThreeItemsShownP(x);
  ASSERT_EQ(x.xFr->Count(), 3);
  TLasColorizerItem* xClass = &xLc[2];
  x.xFr->SetFrLitem(x.ItemF(1));
  x.xFr->acDeleteExecute();
  QApplication::processEvents();  // the change is applied once the frame is gone
  EXPECT_GE(x.xLayers.iApplied, 1);
  ASSERT_EQ(x.xFr->Count(), 2);
  ASSERT_EQ(xLc.iCountF(), 2);
  EXPECT_EQ(&xLc[1], xClass);
  EXPECT_EQ(xLc[1].iListIdx, 1);
  EXPECT_EQ(xLc[1].eLvcm, lcClass);
  EXPECT_EQ(xLc[1].eLcc, lccColorMax);
  EXPECT_EQ(xLc[1].xListColorMap->sName, "PointClass");
  for (int i = 0; i < 2; ++i) EXPECT_EQ(x.ItemF(i)->xLci(), &xLc[i]) << i;
  // The frames draw their own items: each colour-map button shows its item's map,
  // from the map's first colour (blue) on, in its steps.
  x.xFr->resize(520, 700);
  const QImage xAll = x.xFr->grab().toImage();
  ASSERT_FALSE(xAll.isNull());
  for (int i = 0; i < 2; ++i) {
    const QImage xBtn = x.ItemF(i)->btnColorMap->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QSet<QRgb> axColours;
    for (int y = 0; y < xBtn.height(); ++y)
      for (int k = 0; k < xBtn.width(); ++k) axColours.insert(xBtn.pixel(k, y));
    EXPECT_TRUE(axColours.contains(qRgb(0, 0, 255))) << i;
    EXPECT_GE(axColours.size(), 8) << i;
  }
  // A further edit in the class frame reaches the class item.
  x.ItemF(1)->cbxPrecise->click();
  EXPECT_TRUE(xLc[1].fPrecise);
  EXPECT_EQ(xLc[1].xListColorMap->sName, "PointClass");
  xThreeMaps.clear();
}

// Z / intensity / class: the class frame moved up and down again carries its
// item along; each frame keeps showing and writing its own item with its own
// map, and the layer takes the new order. The base item stays first.
TEST(LasColorFrames, MovingAnItemKeepsEveryFrameOnItsOwnItem) {
  TFrames x;
  TLasColorizer& xLc = x.xLayers.xLayer;
  ThreeItemsShownP(x);
  ASSERT_EQ(x.xFr->Count(), 3);
  TLasColorizerItem *xZ = &xLc[0], *xIntensity = &xLc[1], *xClass = &xLc[2];
  // What may move: not the base item, nothing above it.
  const struct {
    int iFrame;
    bool fUp, fDown;
  } axEnabled[] = {{0, false, false}, {1, false, true}, {2, true, false}};
  for (const auto& e : axEnabled) {
    x.xFr->SetFrLitem(x.ItemF(e.iFrame));
    EXPECT_EQ(x.xFr->acMoveUp->isEnabled(), e.fUp) << e.iFrame;
    EXPECT_EQ(x.xFr->acMoveDown->isEnabled(), e.fDown) << e.iFrame;
  }
  x.xFr->SetFrLitem(x.ItemF(1));
  x.xFr->acMoveUpExecute();  // past the actions: still refused
  QApplication::processEvents();
  ASSERT_EQ(&xLc[0], xZ);
  EXPECT_EQ(x.ItemF(0)->xLci(), xZ);

  x.xFr->SetFrLitem(x.ItemF(2));
  x.xFr->acMoveUp->trigger();
  QApplication::processEvents();  // the change is applied once the frame has moved
  const int iApplied = x.xLayers.iApplied;
  EXPECT_GE(iApplied, 1);
  ASSERT_EQ(xLc.iCountF(), 3);
  const TLasColorizerItem* axOrder[] = {xZ, xClass, xIntensity};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(&xLc[i], axOrder[i]) << i;
    EXPECT_EQ(xLc[i].iListIdx, i) << i;
    EXPECT_EQ(x.ItemF(i)->xLci(), axOrder[i]) << i;
  }
  EXPECT_EQ(x.ItemF(1)->cbxValueIn->currentIndex(), int(lcClass));
  EXPECT_EQ(xLc[1].eLvcm, lcClass);
  EXPECT_EQ(xLc[1].eLcc, lccColorMax);
  EXPECT_EQ(xLc[1].xListColorMap->sName, "PointClass");
  EXPECT_EQ(xLc[2].eLvcm, lcIntensity);
  EXPECT_EQ(xLc[2].xListColorMap->sName, "Intens");
  // the frames draw their items, colour-map buttons included
  x.xFr->resize(520, 700);
  EXPECT_FALSE(x.xFr->grab().isNull());
  // an edit in the moved frame reaches the class item
  x.ItemF(1)->cbxPrecise->click();
  EXPECT_TRUE(xClass->fPrecise);
  EXPECT_FALSE(xIntensity->fPrecise);

  x.xFr->acMoveDown->trigger();
  QApplication::processEvents();
  EXPECT_EQ(&xLc[1], xIntensity);
  EXPECT_EQ(&xLc[2], xClass);
  EXPECT_EQ(x.ItemF(2)->xLci(), xClass);
  EXPECT_EQ(xLc[2].xListColorMap->sName, "PointClass");
  EXPECT_TRUE(xLc[2].fPrecise);
  xThreeMaps.clear();
}

TEST(LasColorFrames, ColourTableEntries) {
  xUiAppF();
  TLasColorArray axTable;
  for (TLasColorEntry& e : axTable) e.C32P(0xFF102030);
  auto* x = xKqCreateF<TfrKqLasColorArray>(nullptr);
  int iChanges = 0;
  x->OnChanged = [&](QObject*) { ++iChanges; };
  x->DataSetP(&axTable);
  EXPECT_FALSE(x->Modified());
  x->clArray->setCurrentRow(0);
  x->acExclusive->trigger();
  EXPECT_TRUE(x->Exclusive());
  EXPECT_EQ(std::count_if(axTable.begin(), axTable.end(), [](const TLasColorEntry& e) { return e.fActive; }), 1);
  EXPECT_TRUE(axTable[0].fActive);
  x->clArray->setCurrentRow(7);
  QKeyEvent xKey(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"));
  QApplication::sendEvent(x->clArray, &xKey);
  EXPECT_TRUE(axTable[7].fActive);
  EXPECT_FALSE(axTable[0].fActive);
  QKeyEvent xZero(QEvent::KeyPress, Qt::Key_0, Qt::NoModifier, QStringLiteral("0"));
  QApplication::sendEvent(x->clArray, &xZero);
  EXPECT_FALSE(axTable[7].fActive);
  x->acCheckAll->trigger();
  EXPECT_FALSE(x->Exclusive());
  EXPECT_TRUE(std::all_of(axTable.begin(), axTable.end(), [](const TLasColorEntry& e) { return e.fActive; }));
  EXPECT_TRUE(x->Modified());
  EXPECT_EQ(iChanges, 4);
  delete x;
}

TEST(LasColorFrames, ExportImportAndFavourites) {
  TFrames x;
  const QString sDir = x.xFr->sDataDirF();
  x.xFr->ColorExportToP(sDir + "a.lcc");
  TLasColorizer xOther;
  ProviderSetP(xOther);
  xOther.ResetP(lcClass);
  const std::string sThree = x.xLc.xJsonSaveF().dump();
  x.xFr->FavoriteSaveP();  // three items as #1
  x.xFr->DataToGuiP(&xOther);
  x.xFr->FavoriteSaveP();  // one item as #2
  x.xFr->FavoriteSaveP();  // #3
  EXPECT_EQ(x.xFr->aiFavorite, (QList<int>{1, 2, 3}));
  EXPECT_TRUE(x.xFr->mniFavorite->menuAction()->isVisible());
  x.xFr->FavoriteLoadP(2);
  x.xFr->FavoriteDelP();
  EXPECT_EQ(xFavoriteNumbersF(sDir), (QList<int>{1, 3}));
  EXPECT_EQ(x.xFr->findChild<QAction*>(QStringLiteral("btnFav2")), nullptr);
  // A new frame finds #1 and #3; #1 loads its own file.
  TfrLasColorPropList* xNew = x.ListF(nullptr);
  EXPECT_EQ(xNew->aiFavorite, (QList<int>{1, 3}));
  xNew->findChild<QAction*>(QStringLiteral("btnFav1"))->trigger();
  EXPECT_EQ(x.xLc.xJsonSaveF().dump(), sThree);
  EXPECT_EQ(xNew->Count(), 3);
  delete xNew;
  x.xFr->FavoriteSaveP();
  EXPECT_EQ(xFavoriteNumbersF(sDir), (QList<int>{1, 2, 3}));
  // A bad file changes neither the colourizer nor the frame.
  testkit::writeFile(x.xDir / "bad.lcc", R"({"PointSize": 1, "ItemCount": 2, "I1": {}})");
  const int iApplied = x.xLayers.iApplied;
  EXPECT_THROW(x.xFr->ColorImportFromP(sDir + "bad.lcc"), Exception);
  EXPECT_EQ(x.xLc.xJsonSaveF().dump(), sThree);
  EXPECT_EQ(x.xLayers.iApplied, iApplied);
  x.xFr->ColorImportFromP(sDir + "a.lcc");
  EXPECT_EQ(x.xLc.xJsonSaveF().dump(), sThree);
}

}  // namespace
