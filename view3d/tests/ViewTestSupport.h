// The 3D view's test pieces: the application, a view whose loads are
// recorded, a host stand-in and loaders filled with points in memory.
#pragma once

#include <dlfcn.h>

#include <QApplication>
#include <QStringList>
#include <QVBoxLayout>
#include <functional>
#include <memory>
#include <vector>

#include "KqVclFr.h"
#include "LasFileLoad.h"
#include "LasGL3dView.h"
#include "LasViewFileLas.h"
#include "LasViewHost.h"

inline QApplication& xViewAppF() {
  static int iArgc = 1;
  static char sName[] = "view3d_tests";
  static char* asArgv[] = {sName, nullptr};
  static QApplication* xApp = new QApplication(iArgc, asArgv);
  return *xApp;
}

// The GL vendor library unloads the software driver at exit, before the
// leak check: the driver's state of a context that lived until then would
// count as leaked from unknown code. Keeps both mapped for the whole run.
inline void GlDriverKeepP() {
  static const bool fDone = [] {
    for (const char* s : {"libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"}) dlopen(s, RTLD_NOW | RTLD_NODELETE);
    return true;
  }();
  (void)fDone;
}

// The host of the tests: records what the view asks of the shell.
struct TTestHost : ILasViewHost {
  TTestHost() { LasViewHostSetP(this); }
  ~TTestHost() override { LasViewHostSetP(nullptr); }
  void ProjChangedP(bool) override { ++iProjChanged; }
  void BigFileWarnP(const TVennikData&) override { ++iBigFileWarn; }
  void InfoP(const QString& s, TLogType, int) override { asInfo << s; }
  int iProjChanged = 0, iBigFileWarn = 0;
  QStringList asInfo;
};

// A view whose loads are recorded instead of asking a pool.
class TfrTestView : public TfrLasGL3dView {
 public:
  using TfrLasGL3dView::TfrLasGL3dView;
  void LoadLazThisP(const TFileData& xFd) override { asLoads << xFd.sFn; }
  void LoadLazFullNowP() override { asLoads << QStringLiteral("all"); }
  void LoadLazFullThisP(TLasViewFile* x) override { asLoads << QStringLiteral("full ") + x->xFileData.sFn; }
  QStringList asLoads;
};

// A test view shown in a new window (owned by xTop), 1000 x 700 unless given.
inline TfrTestView* xTestViewInWindowF(std::unique_ptr<QWidget>& xTop, int iWidth = 1000, int iHeight = 700) {
  xViewAppF();
  xTop = std::make_unique<QWidget>();
  xTop->resize(iWidth, iHeight);
  auto* v = xKqCreateF<TfrTestView>(xTop.get());
  (new QVBoxLayout(xTop.get()))->addWidget(v);
  v->show();
  xTop->show();
  QCoreApplication::processEvents();
  return v;
}

struct TPntSpec {
  int32_t X, Y, Z;
  uint8_t bClass = 0, bIntensity = 0;
  TColor32 xColor = 0;
};

// A loader holding the points in memory, with scale 0.01 and the given offset.
inline std::unique_ptr<TLasFileLoad> xLflF(const QString& sFn, const std::vector<TPntSpec>& axPnt,
                                           double dOffset = 0, bool fSelected = true) {
  auto x = std::make_unique<TLasFileLoad>();
  x->xFd.sFn = sFn;
  x->xFd.sFnFull = QStringLiteral("/data/") + sFn;
  x->xFd.fSelected = fSelected;
  TVennikData& v = x->Vkd();
  Tvennik_header& h = v.xHeader;
  h.x_scale_factor = h.y_scale_factor = h.z_scale_factor = 0.01;
  h.x_offset = h.y_offset = h.z_offset = dOffset;
  v.xPoints = TLasPntArray(int64_t(axPnt.size()));
  double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
  for (size_t i = 0; i < axPnt.size(); ++i) {
    TLasPnt& p = v.xPoints[int64_t(i)];
    p.X = axPnt[i].X;
    p.Y = axPnt[i].Y;
    p.Z = axPnt[i].Z;
    p.bClassification = axPnt[i].bClass;
    p.bIntensity = axPnt[i].bIntensity;
    p.xColor32 = axPnt[i].xColor;
    const int32_t r[3] = {p.X, p.Y, p.Z};
    for (int a = 0; a < 3; ++a) {
      lo[a] = std::min(lo[a], r[a] * 0.01 + dOffset);
      hi[a] = std::max(hi[a], r[a] * 0.01 + dOffset);
    }
  }
  h.min_x = lo[0], h.min_y = lo[1], h.min_z = lo[2];
  h.max_x = hi[0], h.max_y = hi[1], h.max_z = hi[2];
  h.number_of_point_records = uint32_t(axPnt.size());
  return x;
}

// Hands a loader to the view through the header notice (axLfl keeps it) and
// returns the layer the view made of it.
inline TLasViewFileLas* xLayerOfF(TfrTestView* v, std::vector<std::unique_ptr<TLasFileLoad>>& axLfl,
                                  std::unique_ptr<TLasFileLoad> x) {
  axLfl.push_back(std::move(x));
  v->FileLazHeaderDataGotP(axLfl.back().get());
  return v->xListLasViewFile->xLvfF(axLfl.back().get());
}

// n points on a line: x = 100 i, y = 50 i, z = 10 i (raw), classes cycling.
inline std::vector<TPntSpec> axLineF(int n) {
  std::vector<TPntSpec> a;
  for (int i = 0; i < n; ++i) a.push_back({100 * i, 50 * i, 10 * i, uint8_t(i % 5), 0, 0});
  return a;
}
