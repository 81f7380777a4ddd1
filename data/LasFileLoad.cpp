#include "LasFileLoad.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QStringList>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "KqConsole.h"
#include "KqConsoleWrap.h"
#include "KqDates.h"
#include "KqFormat.h"
#include "KqIOUtils.h"
#include "KqNumbers.h"
#include "KqStrings.h"
#include "KqSystemTools.h"
#include "LasRecords.h"
#include "dprocess.h"

std::atomic<uint32_t> iBlockSize = 1000;
std::atomic<int32_t> iPreviewPntCnt = 1000000;
std::atomic<bool> fLoadAllPoints = false;
std::atomic<uint64_t> iPntCntMax = 0;
std::atomic<bool> fVlrLoadSkip = false;

namespace {
// Points read to settle the colour depth.
constexpr int64_t ciColorSample = 500;
// Information-tool runs at once, over all loaders.
std::atomic<int> iVlrRunning = 0;
}  // namespace

TLasFileLoad::TLasFileLoad()
    : xNotiVlr(new TKqNotifier<QString>(nullptr)),
      xVennik(std::make_unique<TVennik>()),
      xVkd(std::make_unique<TVennikData>()) {
  iBlockSize = 100000;
  xNotiVlr->setObjectName(QStringLiteral("vlr"));
  xVennik->OnError = [this](TVennik* x, int32_t i, const QString& s) { OnVennikError(x, i, s); };
  xVennik->OnSuccess = [this](TVennik* x, const QString& s) { OnVennikSuccess(x, s); };
  try {
    xVennik->InitP(sProgramDirF());
  } catch (...) {
    delete xNotiVlr;
    throw;
  }
}

TLasFileLoad::~TLasFileLoad() {
  if (xCtVlr) {
    xCtVlr->PrepareP({}, {}, {}, {}, {});
    if (xCtVlr->eConsoleTaskState == ctsRunning) --iVlrRunning;
    xCtVlr.reset();
  }
  delete xNotiVlr;
}

QThreadPool& TLasFileLoad::xWorkersF() {
  static QThreadPool* xPool = [] {
    auto* x = new QThreadPool;
    x->setMaxThreadCount(std::max(1, iCpuCoreCountF()));
    return x;
  }();
  return *xPool;
}

void TLasFileLoad::GuiCallP(const std::function<void()>& xProc) {
  QCoreApplication* xApp = QCoreApplication::instance();
  if (!xApp || QThread::currentThread() == xApp->thread()) {
    xProc();
    return;
  }
  std::exception_ptr xErr;
  QMetaObject::invokeMethod(
      xApp,
      [&] {
        try {
          xProc();
        } catch (...) {
          xErr = std::current_exception();
        }
      },
      Qt::BlockingQueuedConnection);
  if (xErr) std::rethrow_exception(xErr);
}

void TLasFileLoad::OnVennikError(TVennik*, int32_t iError, const QString& sError) {
  LogP(QStringLiteral("  ") + QString::number(iError) + u' ' + sError, ltError);
}

void TLasFileLoad::FileOpenP(const QString& sFn) {
  if (!fLasLazFileF(sFn)) throw EOwnNonFatal(QStringLiteral("LAS/LAZ[%s]: Invalid file extension"), {sFn});
  LogP(sFormatSafeF(QStringLiteral("LAS/LAZ[%s] open"), {sFn}), ltInfo);
  FileExistsCheckP(sFn, QString());
  const qint64 iSize = QFileInfo(sFn).size();
  if (iSize < 227)
    throw EOwnNonFatal(QStringLiteral("LAS/LAZ[%s]: Invalid file size [%s]"),
                       {sFn, sByteSizeF(iSize, false)});
  lasFileHandle = xVennik->OpenReader(sFn, bCompressed, xHeaderRead);
  if (!lasFileHandle) throw EOwnNonFatal(QStringLiteral("LAS/LAZ[%s]: Invalid file"), {sFn});
  // what the library found wrong with the file although it opened it, and
  // bounds no map has: the user reads them in the status line and the log
  QString sWarn = xVennik->sWarningF();
  if (!fBoundsMapF(xHeaderRead)) {
    if (!sWarn.isEmpty()) sWarn += QStringLiteral("; ");
    // each number whole in its shortest form: a bound of 1e300 is no row of 301 digits
    const auto sShortF = [](double a, double b, double c) {
      QStringList as;
      for (const double d : {a, b, c}) as << QString::number(d, 'g', QLocale::FloatingPointShortest);
      return as.join(u' ');
    };
    const Tvennik_header& h = xHeaderRead;
    sWarn += QStringLiteral("has bounds that are no map coordinates [") + sShortF(h.min_x, h.min_y, h.min_z) +
             QStringLiteral(" .. ") + sShortF(h.max_x, h.max_y, h.max_z) + u']';
  }
  GuiCallP([&] { sOpenWarnings = sWarn; });
  if (!sWarn.isEmpty()) LogP(sFormatSafeF(QStringLiteral("LAS/LAZ[%s]: %s"), {sFn, sWarn}), ltWarning);
  // a scale factor 0 puts every point of its axis at the offset: the header is damaged
  if (!fScaleValidF(xHeaderRead)) {
    const QString sScale = QStringLiteral("%1 %2 %3").arg(xHeaderRead.x_scale_factor).arg(xHeaderRead.y_scale_factor).arg(xHeaderRead.z_scale_factor);
    xVennik->CloseReader();
    lasFileHandle = nullptr;
    throw EOwnNonFatal(QStringLiteral("LAS/LAZ[%s]: Damaged header: scale factor 0 [%s]"), {sFn, sScale});
  }
  // records read shorter than their format's fields run into the next ones:
  // every point after the first would be drawn from the wrong bytes
  if (!fRecordLengthValidF(xHeaderRead)) {
    const QString sLen = QString::number(xHeaderRead.point_data_record_length);
    const QString sFormat = QString::number(xHeaderRead.point_data_format);
    const QString sBase = QString::number(iPointFormatSizeF(xHeaderRead.point_data_format));
    xVennik->CloseReader();
    lasFileHandle = nullptr;
    throw EOwnNonFatal(
        QStringLiteral(
            "LAS/LAZ[%s]: Damaged header: point record length %s below the %s bytes of point format %s"),
        {sFn, sLen, sBase, sFormat});
  }
}

int64_t TLasFileLoad::iHeaderReadF() {
  pPoint = xVennik->GetPointPtr();
  const int64_t iTotal = xVennik->GetPointCount();
  if (iTotal < 0)
    throw EOwnNonFatal(QStringLiteral("LAS/LAZ[%s]: Damaged header: no point count [%s]"),
                       {xFd.sFn, QString::number(iTotal)});
  LogP(sFormatSafeF(QStringLiteral("file load header[%s](%s)"), {xFd.sFn, sHeaderSummaryF(xHeaderRead)}),
       ltInfo);
  return iTotal;
}

// What one read keeps and how its runs go.
struct TLasFileLoad::TRead {
  int64_t iTotal = 0;   // points to read
  int64_t iKeep = 0;    // points kept
  int64_t iStep = 1;    // file points per kept point
  int64_t i16From = 0;  // the first file point whose kept points carry 16-bit colours
  bool fFormat6 = false;
  TLasPntArray xPts;

  // Reads the kept points iFrom to iTo - 1 from a reader standing at file
  // point k (advanced as it reads); returns the end reached (below iTo after
  // a failed read).
  int64_t iRunReadF(TVennik& xV, Tvennik_point* p, int64_t iFrom, int64_t iTo, int64_t& k,
                    const std::atomic<bool>& fAbort) {
    int64_t j = iFrom;
    for (; j < iTo; ++j) {
      const int64_t kWant = j * iStep;
      for (; k < kWant; ++k)
        if (xV.ReadPointFast() != 0) return j;
      if (xV.ReadPointFast() != 0 || fAbort.load(std::memory_order_relaxed)) return j;
      ++k;
      TLasPnt& x = xPts[j];
      x = fFormat6 ? xLasPnt6F(*p) : xLasPnt5F(*p);
      if (kWant < i16From) x.xColor32 = xColor8to32F(*p);
    }
    return j;
  }
};

void TLasFileLoad::ReadIncP(bool fHeaderOnlyReq, bool fPreviewReq, const TProc& procHeaderDone,
                            const TProcBlock& procBlockDone, const TProc& procTotalDone) {
  fVlrDone = false;
  fHeaderOnly = fHeaderOnlyReq;
  if (!fVlrLoadSkip) GuiCallP([this] { VlrLoadP(); });
  struct TCloser {
    TVennik& x;
    ~TCloser() { x.CloseReader(); }
  };
  FileOpenP(xFd.sFnFull);
  TCloser xCloser{*xVennik};
  TRead x;
  x.iTotal = iHeaderReadF();
  x.fFormat6 = xHeaderRead.point_data_format >= 6;

  // Thinning and preview.
  uint32_t iModulo = 0;
  x.iKeep = x.iTotal;
  const uint64_t iMax = iPntCntMax;
  if (!fLoadAllPoints && iMax > 0 && static_cast<uint64_t>(x.iTotal) > iMax) {
    // every iModulo-th point: at least 2 here, as the count is above the maximum
    const uint64_t m = static_cast<uint64_t>(x.iTotal) / iMax + (static_cast<uint64_t>(x.iTotal) % iMax != 0);
    iModulo = static_cast<uint32_t>(std::clamp<uint64_t>(m, 2, UINT32_MAX));
    x.iKeep = x.iTotal / iModulo + (x.iTotal % iModulo != 0);
  }
  if (!fHeaderOnlyReq) {
    const int64_t iPrev = iPreviewPntCnt;
    const int64_t r = std::llround(static_cast<double>(iPrev) * 1.2);
    fPreview = fPreviewReq && (r < 0 || r < x.iKeep);
    if (fPreview) {
      if (iModulo <= 1) {
        x.iKeep = x.iTotal = std::max<int64_t>(0, std::min(iPrev, x.iTotal));
      } else {
        x.iKeep = (iPrev / iModulo) * iModulo + 1;
        x.iTotal = std::min(x.iTotal, x.iKeep * iModulo);
        x.iKeep = std::min(x.iKeep, (x.iTotal + iModulo - 1) / iModulo);
      }
    }
  }
  x.iStep = std::max<uint32_t>(iModulo, 1);

  const Tvennik_header xHeader = xHeaderRead;
  GuiCallP([&] {
    xVkd->sFn = xFd.sFn;
    xVkd->fPointStatDone = false;
    xVkd->fPointsDone = false;
    xVkd->xPoints = TLasPntArray();
    xVkd->xHeader = xHeader;
    xVkd->StatInitP();
    if (!fHeaderOnlyReq) xVkd->iLoadModulo = iModulo;
    if (procHeaderDone) procHeaderDone();
  });
  if (!fHeaderOnlyReq) {
    PointsReadP(x, procBlockDone);
    GuiCallP([&] {
      xVkd->fPointsDone = true;
      if (procTotalDone) {
        xFd.fForceReload = false;
        procTotalDone();
      }
    });
    LogP(sFormatSafeF(QStringLiteral(".data load[%s]✔"), {xFd.sFn}), ltInfo);
  }
  xDtData = Now();
}

void TLasFileLoad::PointsReadP(TRead& x, const TProcBlock& procBlockDone) {
  x.xPts = TLasPntArray::xUnclearedF(x.iKeep);
  // The colour depth, from the first points read.
  const int64_t iSample = std::min<int64_t>(x.iKeep, ciColorSample);
  x.i16From = INT64_MAX;
  int64_t iGood = x.iTotal;
  for (int64_t k = 0; k < std::min(iSample, x.iTotal); ++k) {
    if (xVennik->ReadPointFast() != 0) {
      iGood = k;
      break;
    }
    if (fColor16BitF(*pPoint)) {
      x.i16From = k;
      break;
    }
  }
  if (x.i16From == INT64_MAX && iSample < x.iTotal && iGood == x.iTotal)
    LogP(sFormatSafeF(QStringLiteral(".data[%s] enter 8bit color mode"), {xFd.sFn}), ltInfo);
  if (iGood == x.iTotal && x.iTotal > 0 && !xVennik->SeekPoint(0)) iGood = 0;

  // Runs of whole blocks: this thread and the workers take them in order.
  const int64_t iBlock = std::max<uint32_t>(iBlockSize, 1);
  const int64_t iRunLen =
      std::max<int64_t>(1, std::llround(static_cast<double>(iRunPntCnt.load()) / iBlock)) * iBlock;
  const int64_t iRuns = iGood < x.iTotal ? 0 : (x.iKeep + iRunLen - 1) / iRunLen;
  struct TShared {
    std::mutex xMutex;
    std::condition_variable xCv;
    std::vector<int64_t> aiEnd;      // end reached per run, -1 until it is read
    std::atomic<int64_t> iNext = 1;  // run 0 is this thread's
    int iWorkers = 0;                // helpers at work
    bool fClosed = false;            // the read is over: a helper starting now does nothing
  };
  auto xS = std::make_shared<TShared>();
  xS->aiEnd.assign(static_cast<size_t>(iRuns), -1);
  const QString sDir = sProgramDirF();
  auto xRunP = [&x, xS, iRunLen, this](TVennik& xV, Tvennik_point* p, int64_t r) {
    const int64_t a = r * iRunLen, b = std::min(x.iKeep, a + iRunLen);
    int64_t iEnd = a, k = a * x.iStep;
    if (xV.SeekPoint(k)) iEnd = x.iRunReadF(xV, p, a, b, k, fAbortLoad);
    std::lock_guard xLock(xS->xMutex);
    xS->aiEnd[static_cast<size_t>(r)] = iEnd;
    xS->xCv.notify_all();
  };
  const int iHelpers = static_cast<int>(std::min<int64_t>(iRuns - 1, xWorkersF().maxThreadCount()));
  for (int i = 0; i < iHelpers; ++i) {
    // A helper reads through its own library handle. It takes runs only once
    // its file is open; one that starts late or cannot open leaves them to
    // this thread, which never waits for a run nobody took.
    xWorkersF().start([xS, sDir, xRunP, this] {
      {
        std::lock_guard xLock(xS->xMutex);
        if (xS->fClosed) return;
        ++xS->iWorkers;
      }
      try {
        TVennik xV;
        xV.OnError = [this](TVennik* v, int32_t iErr, const QString& s) { OnVennikError(v, iErr, s); };
        xV.InitP(sDir);
        bool fCompressed = false;
        Tvennik_header xH{};
        if (xV.OpenReader(xFd.sFnFull, fCompressed, xH)) {
          Tvennik_point* p = xV.GetPointPtr();
          for (int64_t r; (r = xS->iNext.fetch_add(1)) < static_cast<int64_t>(xS->aiEnd.size());)
            xRunP(xV, p, r);
          xV.CloseReader();
        }
      } catch (...) {
        LogExceptionP(QStringLiteral("read run"), ltError);
      }
      std::lock_guard xLock(xS->xMutex);
      --xS->iWorkers;
      xS->xCv.notify_all();
    });
  }

  // This thread reads too and publishes the blocks of finished runs in order.
  int64_t iPublished = 0;  // kept points published in whole blocks
  int32_t iBlocks = 0;
  int64_t iKeptEnd = -1;  // set once a run ended early
  auto xPublishP = [&](int64_t iUpTo, bool fLast) {
    while (iPublished < iUpTo && (iUpTo - iPublished >= iBlock || fLast)) {
      const int64_t n = std::min(iBlock, iUpTo - iPublished);
      const bool fPart = n < iBlock;
      LogP(sFormatSafeF(fPart ? QStringLiteral(".data[%s]block#%d.") : QStringLiteral(".data[%s]block#%d"),
                        {xFd.sFn, iBlocks + 1}),
           ltDebug);
      const int32_t iB = iBlocks;
      GuiCallP([&] {
        if (!xVkd->xPoints.fSameF(x.xPts)) xVkd->xPoints = x.xPts;
        if (procBlockDone) procBlockDone(iB);
      });
      iPublished += n;
      ++iBlocks;
    }
  };
  int64_t iDone = 0;  // runs whose points are published
  // Publishes finished runs in order; with fWait it waits for runs taken by
  // helpers (all runs are taken by then).
  auto xCollectP = [&](bool fWait) {
    std::unique_lock xLock(xS->xMutex);
    while (iKeptEnd < 0 && iDone < iRuns) {
      const int64_t iEnd = xS->aiEnd[static_cast<size_t>(iDone)];
      if (iEnd < 0) {
        if (!fWait) return;
        xS->xCv.wait(xLock);
        continue;
      }
      const int64_t b = std::min(x.iKeep, (iDone + 1) * iRunLen);
      ++iDone;
      if (iEnd < b) iKeptEnd = iEnd;
      xLock.unlock();
      xPublishP(iKeptEnd >= 0 ? iKeptEnd : iEnd, iKeptEnd >= 0 || iDone == iRuns);
      xLock.lock();
    }
  };
  // The first run is read block by block and each block is shown at once, so
  // the first points appear without waiting for a whole run.
  if (iRuns > 0) {
    const int64_t b = std::min(x.iKeep, iRunLen);
    int64_t iEnd = 0, k = 0;
    while (iEnd < b) {
      const int64_t e = std::min(b, iEnd + iBlock);
      iEnd = x.iRunReadF(*xVennik, pPoint, iEnd, e, k, fAbortLoad);
      if (iEnd < e) break;
      if (iEnd < b) xPublishP(iEnd, false);
    }
    {
      std::lock_guard xLock(xS->xMutex);
      xS->aiEnd[0] = iEnd;
    }
    xCollectP(false);
  }
  for (int64_t r = xS->iNext.fetch_add(1); r < iRuns && iKeptEnd < 0; r = xS->iNext.fetch_add(1)) {
    xRunP(*xVennik, pPoint, r);
    xCollectP(false);
  }
  if (iKeptEnd < 0) xCollectP(true);
  {
    std::unique_lock xLock(xS->xMutex);
    xS->fClosed = true;
    xS->iNext = iRuns;
    xS->xCv.wait(xLock, [&] { return xS->iWorkers == 0; });
  }
  if (iKeptEnd < 0) iKeptEnd = iGood < x.iTotal ? 0 : x.iKeep;
  xPublishP(iKeptEnd, true);
  if (iKeptEnd < x.iKeep && !fAbortLoad)
    LogP(sFormatSafeF(QStringLiteral("LAS/LAZ[%s]: point read failed after %d of %d points"),
                      {xFd.sFn, iKeptEnd, x.iKeep}),
         ltWarning);
  iBlockCnt = iBlocks;
  GuiCallP([&] {
    x.xPts.CountLowerP(iKeptEnd);
    xVkd->xPoints = x.xPts;
  });
}

void TLasFileLoad::PointStatCalcP() {
  TPointStat xStat;
  const int64_t n = xVkd->iPointDataCntF();
  if (n > 0) {
    xStat = xVkd->xCalcPointStatF(0, n - 1);
    xStat.fColor8Bit = false;
  }
  GuiCallP([&] {
    if (xVkd->fPointStatDone) return;
    if (n > 0) xVkd->xPointStat = xStat;
    xVkd->fPointStatDone = true;
    LogP(sFormatSafeF(QStringLiteral("stat[%s]✔"), {xVkd->sFn}), ltInfo);
  });
}

void TLasFileLoad::VlrLoadP() {
  if (fVlrDone) {
    if (!sVlrInfo.isEmpty()) xNotiVlr->NotifyP(sVlrInfo);
    return;
  }
  fVlrDone = true;
  sVlrCollected.clear();
  // A new read ends the run of the previous one.
  if (xCtVlr) {
    xCtVlr->PrepareP({}, {}, {}, {}, {});
    if (xCtVlr->eConsoleTaskState == ctsRunning) --iVlrRunning;
    xCtVlr.reset();
  }
  if (iVlrRunning >= std::max(1, iCpuCoreCountF())) {
    LogP(sFormatSafeF(QStringLiteral("quistal[%s] skipped: all cores busy"), {xFd.sFn}), ltDebug);
    return;
  }
  xCtVlr = std::make_unique<TConsoleTask>();
  xCtVlr->SetIndirect(false);
  xCtVlr->SetCommand(QStringLiteral("quistal64"));
  // The path is an argument of its own: no character of it is read as syntax.
  xCtVlr->xPo->SetCommandLine(QString());
  xCtVlr->xPo->SetExecutable(QStringLiteral("quistal64"));
  xCtVlr->xPo->SetParameters({QStringLiteral("-i"), xFd.sFnFull, QStringLiteral("-nc")});
  xCtVlr->sContext = QStringLiteral("info");
  auto xCollect = [this](TConsoleTask*, const QString& s) { sVlrCollected += s; };
  xCtVlr->PrepareP(
      {}, [this](TConsoleTask*) { VlrEndP(); }, {}, xCollect, xCollect);
  try {
    xCtVlr->RunP();
    ++iVlrRunning;
  } catch (...) {
    LogExceptionP(QStringLiteral("quistal"), ltError);
  }
}

void TLasFileLoad::VlrEndP() {
  --iVlrRunning;
  const qsizetype p = sVlrCollected.indexOf(QStringLiteral("variable length header record"));
  if (p < 0) return;
  const qsizetype iStart = std::max<qsizetype>(p - 1, 0);
  const QString sText = sVlrCollected.mid(iStart, 9999);
  const qsizetype q = sText.indexOf(QStringLiteral("reporting minimum and maximum"));
  sVlrInfo = q < 0 ? sText : sText.mid(p - iStart, q - (p - iStart));
  xNotiVlr->NotifyP(sVlrInfo);
}
