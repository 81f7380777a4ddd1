// The demo project as a user opens it: the folder's files are listed, the
// current file is drawn in the 3D view, and a click on another file in the
// list shows that file there in its place.
#include <QListView>

#include "LasColorMap.h"
#include "LasFiles.h"
#include "LasGL3dViewPool.h"
#include "LasViewFile.h"
#include "LasViewFileLas.h"
#include "MainTavenor.h"
#include "TavenorJourney.h"

namespace {

using namespace journey;

// The 3D view's layer of that file once its points are read, else null.
TLasViewFileLas* xLayerReadF(TfrLasGL3dViewPool* v, const QString& sFn) {
  TLasViewFileLas* l = nullptr;
  if (!v->xListLasViewFile->fLvfSelectedLasF(l) || !l || !l->xFileData.sFn.endsWith(sFn)) return nullptr;
  return l->xVkdF().iPointDataCntF() == 300000 ? l : nullptr;
}

// The view draws the cloud's points in their class colours (the demo starts in
// that mode): ground and vegetation each cover a good part of the picture. The
// border box and the axes have colours of their own.
bool fCloudDrawnF(TfrLasGL3dViewPool* v, QString& sWhy) {
  const QImage x = ScreenOfF(v->view);
  TColorMap32List* xMap = TfrLasColorMap::xInstF()->xCmlByNameF(QStringLiteral("PointClass"));
  if (!xMap) {
    sWhy = QStringLiteral("no class colours");
    return false;
  }
  sWhy.clear();
  for (int iClass : {2, 5}) {
    const TColor32 c = xMap->xMapF(iClass);
    int n = 0;
    for (int y = 0; y < x.height(); ++y)
      for (int i = 0; i < x.width(); ++i) {
        const QRgb p = x.pixel(i, y);
        n += std::abs(qRed(p) - bRedF(c)) <= 6 && std::abs(qGreen(p) - bGreenF(c)) <= 6 && std::abs(qBlue(p) - bBlueF(c)) <= 6;
      }
    sWhy += QStringLiteral("class %1: %2 pixels; ").arg(iClass).arg(n);
    if (n < 1000) return false;
  }
  return true;
}

TEST(StartJourney, DemoProjectShowsItsFilesAndAClickShowsAnother) {
  TfmMainTavenor& xMain = xStartF();
  TfrLasFiles* fr = xMain.frLasFiles;
  ASSERT_TRUE(fr);
  ASSERT_TRUE(fWaitF([&] { return fr->FileCount() >= 5; })) << fr->FileCount();
  ASSERT_TRUE(fWaitF([&] { return fr->LasFileSel() && fr->LasFileSel()->xFileData.sFn.endsWith("terrain_f1.las"); }));
  TfrLasGL3dViewPool* v = xMain.frLasGL3dView;
  ASSERT_TRUE(v);
  ASSERT_TRUE(fWaitF([&] { return xLayerReadF(v, "terrain_f1.las"); }));
  QString sWhy;
  EXPECT_TRUE(fWaitF([&] { return fCloudDrawnF(v, sWhy); })) << sWhy.toStdString();
  ShotP("f1_start");

  // the other file's row, clicked as a user does
  QListView* xList = fr->ListView();
  QModelIndex xRow;
  for (int i = 0; i < xList->model()->rowCount(); ++i) {
    const QModelIndex x = xList->model()->index(i, 0);
    if (x.data().toString().contains("terrain_f6.laz")) xRow = x;
  }
  ASSERT_TRUE(xRow.isValid());
  xList->scrollTo(xRow);
  ClickP(xList->viewport(), xList->visualRect(xRow).center());
  EXPECT_TRUE(fWaitF([&] { return fr->LasFileSel() && fr->LasFileSel()->xFileData.sFn.endsWith("terrain_f6.laz"); }));
  EXPECT_TRUE(fWaitF([] { return sLogF().contains("terrain_f6.laz"); }));
  // the other file takes the view's place: its layer alone, drawn
  ASSERT_TRUE(fWaitF([&] { return xLayerReadF(v, "terrain_f6.laz") && v->xListLasViewFile->iCountF() == 1; }))
      << v->xListLasViewFile->iCountF() << " layers";
  EXPECT_TRUE(fWaitF([&] { return fCloudDrawnF(v, sWhy); })) << sWhy.toStdString();
  PumpP(500);
  ShotP("f6_selected");
}

}  // namespace

