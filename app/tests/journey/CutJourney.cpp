// The cut through the cloud as a user makes it: the demo file drawn in the 3D
// view, seen from above, the control panel's "Y" cut chosen with the mouse;
// the cut's tool bar stays where it was when its details open, so a second
// click hits the axis it aims at.
// With "Nur Schnittfläche anzeigen" ticked (its state at start) the whole
// cloud stays with the cut plane drawn through it; unticked only a slab along
// the cut plane is drawn: a narrow band across the cloud.
#include <QCheckBox>
#include <QScrollArea>
#include <QToolBar>

#include "KqStrings.h"
#include "LasGL3dControl.h"
#include "LasGL3dViewPool.h"
#include "LasViewFileLas.h"
#include "MainTavenor.h"
#include "TavenorJourney.h"

namespace {

using namespace journey;

// Where the drawn points lie in a picture of the viewer: the bounding rows and
// columns of the pixels that are not black, and their number.
struct TSpread {
  int iPixels = 0;
  int iRows = 0, iCols = 0;
};

TSpread xSpreadF(const QImage& x) {
  TSpread s;
  int iTop = x.height(), iBottom = -1, iLeft = x.width(), iRight = -1;
  for (int y = 0; y < x.height(); ++y) {
    const QRgb* p = reinterpret_cast<const QRgb*>(x.constScanLine(y));
    for (int i = 0; i < x.width(); ++i)
      if (qRed(p[i]) + qGreen(p[i]) + qBlue(p[i]) > 60) {
        ++s.iPixels;
        iTop = std::min(iTop, y), iBottom = std::max(iBottom, y);
        iLeft = std::min(iLeft, i), iRight = std::max(iRight, i);
      }
  }
  if (iBottom >= 0) s.iRows = iBottom - iTop + 1, s.iCols = iRight - iLeft + 1;
  return s;
}

TEST(CutJourney, AYCutShowsOnlyItsSlabAndTheTestPlaneTheWholeCloud) {
  TfmMainTavenor& xMain = xStartF();
  TfrLasGL3dViewPool* v = xMain.frLasGL3dView;
  ASSERT_TRUE(v);
  TLasViewFileLas* l = nullptr;
  ASSERT_TRUE(fWaitF([&] {
    return v->xListLasViewFile->fLvfSelectedLasF(l) && !l->xListPgF().axItems.empty() &&
           l->xVkdF().xPoints.iCountF() >= 300000;
  }));
  TfrLasGL3dControl* c = v->frControl;
  ASSERT_TRUE(c->pnlExpert->isVisible()) << "the demo starts in expert mode";

  // Only the points: the border box and the axes switched off, then the view from above.
  for (QCheckBox* x : {c->cbxBoundingBox, c->cbxShowAxis}) {
    ClickP(x, QPoint(8, x->height() / 2));  // on the box: a short caption leaves the middle empty
    ASSERT_TRUE(fWaitF([x] { return !x->isChecked(); }));
  }
  ActionClickP(c->acViewTop);
  PumpP(600);  // the deferred repaint
  TSpread xAll;
  ASSERT_TRUE(fWaitF([&] {
    xAll = xSpreadF(ScreenOfF(v->view));
    return xAll.iPixels > 2000;
  }));
  // The demo area is 120 m by 150 m: from above the cloud is about as tall as wide.
  EXPECT_GT(xAll.iRows, xAll.iCols / 2) << xAll.iRows << " x " << xAll.iCols;
  ShotP("1_top");

  // The cut through Y, with the mouse on the cut's tool bar: the buttons are
  // clicked where they stood before the first click (opening the details must
  // not move the bar under the mouse).
  const TKqVec3d xCam = v->cam->xPositionF();
  const auto xAtF = [c](QAction* a) {
    QWidget* b = c->tbrCut->widgetForAction(a);
    return b ? b->mapToGlobal(b->rect().center()) : QPoint();
  };
  const QPoint xAtX = xAtF(c->acCutX), xAtY = xAtF(c->acCutY);
  ASSERT_FALSE(xAtX.isNull() || xAtY.isNull()) << "the cut's axes have no buttons";
  // the status line names the axis, in the program's language
  const auto sCutF = [](const char* sAxis) {
    return sTranslateF(QStringLiteral("Schnitt in %s-Achse")).replace(QStringLiteral("%s"), QLatin1String(sAxis));
  };
  const auto CutAtP = [&](const QPoint& xAt, QAction* a, const QString& sStatus) {
    ClickP(&xMain, xMain.mapFromGlobal(xAt));
    EXPECT_TRUE(fWaitF([&] { return a->isChecked() && c->pnlCutDetail->isVisible(); })) << sStatus.toStdString();
    EXPECT_TRUE(fWaitF([&] { return sStatusF() == sStatus; })) << sStatusF().toStdString();
  };
  CutAtP(xAtY, c->acCutY, sCutF("Y"));
  ASSERT_TRUE(c->acCutY->isChecked());
  CutAtP(xAtX, c->acCutX, sCutF("X"));
  CutAtP(xAtY, c->acCutY, sCutF("Y"));
  ASSERT_TRUE(c->acCutY->isChecked());
  EXPECT_TRUE(c->cbxCutTestPlane->isChecked());
  PumpP(600);
  // The test plane: no clipping, the whole cloud stays.
  TSpread xPlane;
  EXPECT_TRUE(fWaitF([&] {
    xPlane = xSpreadF(ScreenOfF(v->view));
    return xPlane.iRows > xAll.iCols / 2 && xPlane.iPixels >= xAll.iPixels * 8 / 10;
  })) << xPlane.iRows << " rows, " << xPlane.iPixels << " pixels";
  ShotP("2_test_plane");

  // Unticked: only the slab of 5 m along the plane through the cloud's middle. The
  // panel is short on the demo's screen: scrolled to the box first, as a user does.
  SightP(c->cbxCutTestPlane);
  ClickP(c->cbxCutTestPlane);
  ASSERT_TRUE(fWaitF([c] { return !c->cbxCutTestPlane->isChecked(); }));
  TSpread xSlab;
  EXPECT_TRUE(fWaitF([&] {
    xSlab = xSpreadF(ScreenOfF(v->view));
    return xSlab.iPixels > 0 && xSlab.iPixels < xAll.iPixels / 4 && xSlab.iRows < xAll.iRows / 5;
  })) << xSlab.iRows << " rows, " << xSlab.iPixels << " pixels of " << xAll.iPixels;
  // A band right across the cloud, not a few stray points.
  EXPECT_GT(xSlab.iCols, xAll.iCols * 8 / 10) << xSlab.iCols << " of " << xAll.iCols;
  EXPECT_GT(xSlab.iPixels, 200);
  // Neither the cut nor its check box moved the camera.
  EXPECT_EQ(v->cam->xPositionF(), xCam);
  ShotP("3_slab");

  // Ticked again: the whole cloud is back; the cut off: no plane, the whole cloud.
  ClickP(c->cbxCutTestPlane);
  EXPECT_TRUE(fWaitF([&] { return xSpreadF(ScreenOfF(v->view)).iRows > xAll.iCols / 2; }));
  ActionClickP(c->acCutOff);
  EXPECT_TRUE(fWaitF([&] {
    const TSpread s = xSpreadF(ScreenOfF(v->view));
    return s.iRows == xAll.iRows && s.iCols == xAll.iCols;
  }));
  ShotP("4_cut_off");
}

}  // namespace
