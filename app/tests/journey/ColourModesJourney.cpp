// The colour modes of the 3D view as a user switches them: the demo project
// shows terrain_f1.las (point format 1: classes 2-7, returns 1-4, point
// sources 1-3, no colours);
// every mode's button in the layer panel is clicked, and the view shows the
// spread of that mode's value in its own colours.
#include <QCheckBox>
#include <QRadioButton>

#include "KqSceneViewer.h"
#include "LasColorMap.h"
#include "LasFiles.h"
#include "LasGL3dControl.h"
#include "LasGL3dProp.h"
#include "LasGL3dViewPool.h"
#include "LasViewFile.h"
#include "LasViewFileLas.h"
#include "MainTavenor.h"
#include "TavenorJourney.h"

namespace {

using namespace journey;

// Pixels of the picture within 6 per channel of the colour.
int iPixelsNearF(const QImage& x, QRgb c) {
  int n = 0;
  for (int y = 0; y < x.height(); ++y)
    for (int i = 0; i < x.width(); ++i) {
      const QRgb p = x.pixel(i, y);
      n += std::abs(qRed(p) - qRed(c)) <= 6 && std::abs(qGreen(p) - qGreen(c)) <= 6 && std::abs(qBlue(p) - qBlue(c)) <= 6;
    }
  return n;
}

TEST(ColourModesJourney, EveryModeShowsTheSpreadOfItsValue) {
  TfmMainTavenor& xMain = xStartF();
  TfrLasFiles* frFiles = xMain.frLasFiles;
  ASSERT_TRUE(frFiles);
  ASSERT_TRUE(fWaitF([&] { return frFiles->LasFileSel() && frFiles->LasFileSel()->xFileData.sFn.endsWith("terrain_f1.las"); }));
  ASSERT_TRUE(fWaitF([&] { return xMain.frLasGL3dView; }));
  TfrLasGL3dViewPool* frView = xMain.frLasGL3dView;
  TLasViewFileLas* xLayer = nullptr;
  ASSERT_TRUE(fWaitF([&] {
    return frView->xListLasViewFile->fLvfSelectedLasF(xLayer) && xLayer && xLayer->xVkdF().iPointDataCntF() == 300000 && !xLayer->xVkdF().sFn.isEmpty();
  }));
  // Axes and border off, so that the view shows the points alone on black.
  for (QCheckBox* x : {frView->frControl->cbxShowAxis, frView->frControl->cbxBoundingBox}) {
    ClickP(x, QPoint(8, x->height() / 2));
    EXPECT_FALSE(x->isChecked());
  }
  TfrLasGL3dProp* frProp = frView->frProp;
  PanelToFrontP(frView->dock3dView, frView->pnlProp);
  const QRgb xBlack = qRgb(0, 0, 0);

  // "RGB Wert" is not offered for a file without colours: a click changes nothing.
  ASSERT_TRUE(fWaitF([&] { return !frProp->rbtColorByRgb->isEnabled(); }));
  const TLasViewColorMode eBefore = xLayer->LasViewColorMode();
  ClickP(frProp->rbtColorByRgb, QPoint(8, frProp->rbtColorByRgb->height() / 2));
  PumpP(300);
  EXPECT_EQ(xLayer->LasViewColorMode(), eBefore);
  EXPECT_GE(iColourCountF(ScreenOfF(frView->view), 20, {xBlack}), 1) << "the cloud stays visible";

  struct TMode {
    QRadioButton* rbt;
    TLasViewColorMode e;
    const char* sShot;
    int iColoursMin, iColoursMax;
  };
  // Lower bounds from the demo cloud's values: six classes, four return
  // numbers, intensity high bytes 0-5, scan angles -6..6, user data 0-6, three
  // point sources (the scanner's runs), heights over 90 m.
  const TMode axModes[] = {
      {frProp->rbtColorClassify, lcClass, "class", 6, 12},  {frProp->rbtColorZ, lcCoordZ, "height", 30, 100000},
      {frProp->rbtColorReturn, lcReturn, "return", 4, 8},   {frProp->rbtColorIntensity, lcIntensity, "intensity", 5, 12},
      {frProp->rbtColorScanAngle, lcScanAngle, "scan_angle", 8, 40}, {frProp->rbtColorPntSrc, lcPntSrc, "point_source", 3, 6},
      {frProp->rbtColorUserData, lcUserData, "user_data", 6, 16},  {frProp->rbtColorConstant, lcConstant, "constant", 1, 1}};
  for (const TMode& m : axModes) {
    ASSERT_TRUE(m.rbt->isEnabled()) << m.sShot;
    ClickP(m.rbt, QPoint(8, m.rbt->height() / 2));  // on the button's circle
    ASSERT_TRUE(fWaitF([&] { return m.rbt->isChecked() && xLayer->LasViewColorMode() == m.e; })) << m.sShot;
    PumpP(500);
    const QImage x = ScreenOfF(frView->view);
    ShotP(QString::fromLatin1(m.sShot));
    const int n = iColourCountF(x, 20, {xBlack});
    EXPECT_GE(n, m.iColoursMin) << m.sShot;
    EXPECT_LE(n, m.iColoursMax) << m.sShot;
    if (m.e == lcClass) {
      // Every class of the cloud in its class colour.
      const TColorMap32List* xMap = TfrLasColorMap::xInstF()->xCmlByNameF(QStringLiteral("PointClass"));
      ASSERT_EQ(xMap->sName, "PointClass");
      for (int iClass = 2; iClass <= 7; ++iClass) {
        const TColor32 c = const_cast<TColorMap32List*>(xMap)->xMapF(iClass);
        EXPECT_GE(iPixelsNearF(x, qRgb(bRedF(c), bGreenF(c), bBlueF(c))), 10) << "class " << iClass;
      }
    }
    if (m.e == lcPntSrc) {
      // The first and the last source in the two ends of the source map.
      TColorMap32List* xMap = TfrLasColorMap::xInstF()->xCmlByNameF(QStringLiteral("Source"));
      ASSERT_TRUE(xMap);
      for (const double d : {xMap->dValMinF(), xMap->dValMaxF()}) {
        const TColor32 c = xMap->xMapF(d);
        EXPECT_GE(iPixelsNearF(x, qRgb(bRedF(c), bGreenF(c), bBlueF(c))), 1000) << "map colour " << std::hex << c;
      }
    }
    if (m.e == lcConstant) {
      EXPECT_GE(iPixelsNearF(x, qRgb(255, 0, 0)), 1000);
    }
  }
  EXPECT_FALSE(sLogF().contains("no color map source"));
  EXPECT_FALSE(sStatusF().contains("no color map source"));
}

}  // namespace
