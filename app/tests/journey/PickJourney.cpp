// Picking points as a user does: the demo project shows terrain_f1.las (about
// 480,000 m east, 5,420,000 m north, centimetre scale); "Info" ticked, a
// click on the drawn cloud lists the points near the pointer. Every listed
// coordinate is the file's own record to the centimetre, read back through
// the program's point reader.
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <algorithm>
#include <map>
#include <tuple>

#include "KqIOUtils.h"
#include "LasGL3dControl.h"
#include "LasGL3dViewPool.h"
#include "LasViewFileLas.h"
#include "MainTavenor.h"
#include "TavenorJourney.h"
#include "Vennik.h"

namespace {

using namespace journey;

using TRaw = std::tuple<int32_t, int32_t, int32_t>;

// Every record of the file by its raw coordinates: the reader's real-world coordinates.
std::map<TRaw, std::array<double, 3>> xRecordsF(const QString& sFn) {
  std::map<TRaw, std::array<double, 3>> x;
  TVennik xV;
  xV.InitP(sProgramDirF());
  bool fCompressed = false;
  Tvennik_header h{};
  if (!xV.OpenReader(sFn, fCompressed, h)) return x;
  const Tvennik_point* p = xV.GetPointPtr();
  for (int64_t i = 0, n = xV.GetPointCount(); i < n && xV.ReadPoint(); ++i) {
    std::array<double, 3> ad{};
    xV.GetCoordinates(ad.data());
    x[{p->X, p->Y, p->Z}] = ad;
  }
  xV.CloseReader();
  return x;
}

// "5,420,057.99" -> 5420057.99
double dShownF(QString s) {
  bool fOk = false;
  const double d = s.remove(u',').toDouble(&fOk);
  return fOk ? d : -1;
}

TEST(PickJourney, TheListedCoordinatesAreTheFileRecords) {
  TfmMainTavenor& xMain = xStartF();
  ASSERT_TRUE(fWaitF([&] { return xMain.frLasGL3dView; }));
  TfrLasGL3dViewPool* v = xMain.frLasGL3dView;
  TLasViewFileLas* l = nullptr;
  ASSERT_TRUE(fWaitF([&] {
    return v->xListLasViewFile->fLvfSelectedLasF(l) && l->xVkdF().sFn == "terrain_f1.las" &&
           l->xVkdF().iPointDataCntF() == 300000 && !l->xListPgF().axItems.empty();
  }));
  const auto xRecords = xRecordsF(xDemoF().sDir + "/terrain_f1.las");
  ASSERT_EQ(xRecords.size(), 300000u) << "every record read back, each at a place of its own";

  TfrLasGL3dControl* c = v->frControl;
  ClickP(c->cbxPickInfo, QPoint(8, c->cbxPickInfo->height() / 2));
  ASSERT_TRUE(fWaitF([c] { return c->cbxPickInfo->isChecked(); }));
  PumpP(300);

  // A click on a drawn point near the middle of the view (a few are tried:
  // the first may lie on the border box or the axes).
  const QImage xView = ScreenOfF(v->view);
  QList<QPoint> axLit;
  for (int y = 0; y < xView.height(); y += 3)
    for (int x = 0; x < xView.width(); x += 3)
      if (qGray(xView.pixel(x, y)) > 40) axLit << QPoint(x, y);
  const QPoint xMid(xView.width() / 2, xView.height() / 2);
  std::sort(axLit.begin(), axLit.end(),
            [&](QPoint a, QPoint b) { return (a - xMid).manhattanLength() < (b - xMid).manhattanLength(); });
  ASSERT_FALSE(axLit.isEmpty()) << "nothing drawn: " << ShotP("nothing_drawn").toStdString();
  bool fListed = false;
  for (int iTry = 0; iTry < 10 && iTry * 97 < axLit.size() && !fListed; ++iTry) {
    ClickP(v->view, axLit[iTry * 97]);
    fListed = fWaitF([&] { return c->xclPickInfo->isVisible() && c->xclPickInfo->count() > 0; }, 5000);
  }
  ASSERT_TRUE(fListed) << "no click listed a point: readout " << c->edInfoTop->text().toStdString() << ", "
                       << l->LpaNear().iCountF() << " near, list " << c->xclPickInfo->count() << " rows "
                       << c->xclPickInfo->isVisible() << ", " << ShotP("no_list").toStdString();
  PumpP(300);

  // What each row shows, against the record of the file that row stands for.
  const int n = c->xclPickInfo->count();
  ASSERT_EQ(n, int(l->LpaNear().iCountF()));
  int iFar = 0;
  for (int i = 0; i < n; ++i) {
    const QStringList as = c->asPickInfoItemF(i);
    ASSERT_EQ(as.size(), 3);
    const TLasPnt& p = l->LpaNear()[i];
    const auto it = xRecords.find({p.X, p.Y, p.Z});
    ASSERT_NE(it, xRecords.end()) << "row " << i << " is no record of the file";
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(dShownF(as[k]), it->second[size_t(k)], 0.005)
          << "row " << i << " axis " << k << ": " << as[k].toStdString();
      EXPECT_TRUE(as[k].contains(QRegularExpression("\\.\\d\\d$")))
          << "the file's centimetres: " << as[k].toStdString();
    }
    iFar += it->second[1] > 5e6;
  }
  EXPECT_EQ(iFar, n) << "the demo's north values lie beyond 5 million metres";

  // The readout under the pointer writes the same precision.
  EXPECT_TRUE(
      v->sVecRealCoordLast.contains(QRegularExpression("^\\d+\\.\\d\\d\\|\\d+\\.\\d\\d\\|-?\\d+\\.\\d\\d$")))
      << v->sVecRealCoordLast.toStdString();
  ShotP("pick_list");
}

}  // namespace
