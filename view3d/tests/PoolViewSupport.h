// A pool-bound view in a window, demo clouds written as LAZ files, and the
// waits for the pool's notices.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>
#include <QVBoxLayout>
#include <string>

#include "DemoCloud.h"
#include "KqDates.h"
#include "LasFilePool.h"
#include "LasGL3dViewPool.h"
#include "LasViewFileLas.h"
#include "TestKit.h"
#include "ViewTestSupport.h"

struct TPoolView {
  testkit::TempDir xDir;
  std::unique_ptr<QWidget> xTop;
  TfrLasGL3dViewPool* v = nullptr;
  int iBlocks = 0, iData = 0, iRemoved = 0;
  TKqNotifier<TLasFileNotiBlock>::TProcRef xBlockProc;
  TKqNotifier<TLasFileLoad*>::TProcRef xDataProc, xRemoveProc;

  explicit TPoolView(QSize xSize = {1000, 700}) {
    xViewAppF();
    GlDriverKeepP();
    xTop = std::make_unique<QWidget>();
    xTop->resize(xSize);
    v = xKqCreateF<TfrLasGL3dViewPool>(xTop.get());
    (new QVBoxLayout(xTop.get()))->addWidget(v);
    v->show();
    xTop->show();
    fUsePreview = false;
    xBlockProc = TKqNotifier<TLasFileNotiBlock>::xProcF([this](const TLasFileNotiBlock&) { ++iBlocks; });
    xDataProc = TKqNotifier<TLasFileLoad*>::xProcF([this](TLasFileLoad* const&) { ++iData; });
    xRemoveProc = TKqNotifier<TLasFileLoad*>::xProcF([this](TLasFileLoad* const&) { ++iRemoved; });
    xNotiPoolBlock->AddP(xBlockProc);
    xNotiPoolData->AddP(xDataProc);
    xNotiPoolRemove->AddP(xRemoveProc);
    QCoreApplication::processEvents();
  }
  ~TPoolView() {
    xTop.reset();
    TLasPool::FreeP();
  }
  // A demo cloud of n points (point format 3: colours, classes, intensities) as a LAZ file.
  TFileData xFdF(const std::string& sName, uint64_t n) {
    DemoCloudOptions o;
    o.points = n;
    o.point_format = 3;
    o.compressed = true;
    const std::string sPath = (xDir / sName).string();
    if (!QFileInfo::exists(QString::fromStdString(sPath)) && !write_demo_cloud(sPath, o)) throw std::runtime_error("demo cloud");
    TFileData x;
    x.sFnFull = QString::fromStdString(sPath);
    x.sFn = QString::fromStdString(sName);
    const QFileInfo xFi(x.sFnFull);
    x.iSize = xFi.size();
    x.xDt = xDateTimeFromQtF(xFi.lastModified());
    x.fSelected = true;
    return x;
  }
  // Runs the message loop until fDone holds (at most a minute).
  template <typename F>
  bool fWaitF(F fDone) {
    QDeadlineTimer xDl(60000);
    while (!fDone() && !xDl.hasExpired()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      QThread::msleep(1);
    }
    return fDone();
  }
};
