/*
 * Answers requests for point files from one shared list, so that a repeated request can often be
 * served from memory. PoolAsyncDataGetP chooses between removing, reading, queueing and replaying.
 * A read is a worker task that sends header, blocks, data, statistics and total; a full replay
 * sends the same sequence from the held points. After a read, ReadEndP is posted to the pool's
 * context object and puts the newest queued request through PoolAsyncDataGetP again. xList and
 * xReadStack have no lock and belong to the GUI thread, while the flags shared with tasks are
 * atomic.
 */
#include "LasFilePool.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QRunnable>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <optional>

#include "KqConsole.h"
#include "KqExceptions.h"
#include "KqFormat.h"
#include "KqIOUtils.h"
#include "KqStrings.h"
#include "KqSystemTools.h"

// The notifiers exist from the pool's constructor to its destructor and are null outside that
// time, so xInstF has to run before a receiver connects to one.
TKqNotifier<TLasFileLoad*>* xNotiPoolRemove = nullptr;
TKqNotifier<TLasFileLoad*>* xNotiPoolHeader = nullptr;
TKqNotifier<TLasFileNotiBlock>* xNotiPoolBlock = nullptr;
TKqNotifier<TLasFileLoad*>* xNotiPoolData = nullptr;
TKqNotifier<TLasFileLoad*>* xNotiPoolStat = nullptr;
TKqNotifier<TLasFileLoad*>* xNotiPoolTotal = nullptr;
TKqNotifier<TLasFileLoad*>* xNotiPoolFailed = nullptr;
std::atomic<bool> fUsePreview = false;

namespace {
std::unique_ptr<TLasPool> xPoolInst;
// Read tasks not yet ended; the pool's end waits for them with the GUI running.
std::atomic<int> iTasksLive = 0;

template <typename T>
TKqNotifier<T>* xNotifierNewF(const char* sName) {
  auto* x = new TKqNotifier<T>(nullptr);
  x->setObjectName(QString::fromLatin1(sName));
  return x;
}

// Qt keeps override cursors on a stack, so a call with true needs its own call with false. Without
// a GUI application object nothing happens.
void CursorWaitP(bool fOn) {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  if (fOn)
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QGuiApplication::restoreOverrideCursor();
}

// The points a read of the header keeps.
int64_t iKeptPointsF(const Tvennik_header& x) {
  const int64_t iTotal = x.extended_number_of_point_records != 0
                             ? static_cast<int64_t>(x.extended_number_of_point_records)
                             : static_cast<int64_t>(x.number_of_point_records);
  const uint64_t iMax = iPntCntMax;
  if (fLoadAllPoints || iMax == 0 || static_cast<uint64_t>(iTotal) <= iMax) return iTotal;
  // Thinning keeps every m-th point, with both divisions rounded up: 25 points and a limit of 10
  // give m = 3 and (25 + 2) / 3 = 9 kept points, which never exceeds the limit.
  const int64_t m = static_cast<int64_t>((static_cast<uint64_t>(iTotal) + iMax - 1) / iMax);
  return (iTotal + m - 1) / m;
}
// The text of the exception being handled; empty for an abort or one without text.
QString sReadErrorF() {
  // Rethrows the current exception to sort it by type, so this may be called only inside a catch
  // block; elsewhere the bare throw ends the program. EAbort is caught ahead of Exception so that
  // an abort gives the empty text.
  try {
    throw;
  } catch (const EAbort&) {
  } catch (const Exception& e) {
    return e.Message();
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
  }
  return QString();
}
}  // namespace

// --- pool file ---

TLasPoolFile::TLasPoolFile(TLasPool* xPoolIn)
    : xPool(xPoolIn), xLasFileLoad(std::make_unique<TLasFileLoad>()) {}

TLasPoolFile::~TLasPoolFile() {
  fInDestroy = true;
  xLasFileLoad->fAbortLoad = true;
}

// Counts the reserved capacity, not the points filled so far, because the reserve is what occupies
// memory.
int64_t TLasPoolFile::iBytesHeldF() const {
  return xLasFileLoad->Vkd().xPoints.iCapacityF() * TLasPool::ciPointBytes;
}

// Tells whether the held data is too old or too small for the request. Points read as a preview
// satisfy a preview or header request but not a full one; a header alone satisfies only a header
// request.
bool TLasPoolFile::fLoadNeededF(bool fHeaderOnlyReq, bool fPreviewReq) {
  TLasFileLoad& l = *xLasFileLoad;
  if (l.xDtData == 0) return true;
  TKqFile xK = l.xFd.xKqFileF();
  if (xK.fFileChangedF(false, false)) return true;
  // A header-only request needs no points: the preview's points stay.
  if (l.fPreview && !fPreviewReq && !fHeaderOnlyReq) {
    LogP(sFormatSafeF(QStringLiteral("pool[%s] full load after preview request"), {l.xFd.sFn}), ltInfo);
    return true;
  }
  if (l.fHeaderOnly && !fHeaderOnlyReq) {
    LogP(sFormatSafeF(QStringLiteral("pool[%s] full load request"), {l.xFd.sFn}), ltInfo);
    return true;
  }
  return false;
}

// Starts the read and returns at once. The caller must have checked fInProgress, and the file must
// already be owned by a shared pointer, since the task takes its own reference through
// shared_from_this. If the file is missing on disk, no state changes.
void TLasPoolFile::DoAsyncFileReadP(bool fHeaderOnly, bool fPreview) {
  TLasFileLoad& l = *xLasFileLoad;
  if (!fFileExistsLogF(l.xFd.sFnFull, QString())) return;
  fInProgress = true;
  LogP(sFormatSafeF(QStringLiteral("● pool[%s] read thread[%s]"),
                    {l.xFd.sFn, fHeaderOnly ? "header" : (fPreview ? "preview" : "full")}),
       ltInfo);
  // Counted before the start, so that the pool's end also waits for a task still in the queue.
  ++iTasksLive;
  QRunnable* xRun = QRunnable::create([xSelf = shared_from_this(), fHeaderOnly, fPreview]() mutable {
    // From here on the task can no longer be taken back from the worker queue.
    xSelf->xTask = nullptr;
    TLasFileLoad& l = *xSelf->xLasFileLoad;
    TLasPool* xP = xSelf->xPool;
    TLasPoolFile* f = xSelf.get();
    try {
      l.ReadIncP(
          fHeaderOnly, fPreview,
          [&] {
            l.sReadError.clear();
            if (f->fInDestroy) return;
            // Other files are cleared before the header goes out, when the point count is known.
            xP->MemoryCleanupP(f);
            xNotiPoolHeader->NotifyP(&l);
          },
          [&](int32_t i) {
            if (f->fInDestroy) return;
            xP->MemInUseUpdateP();
            xNotiPoolBlock->NotifyP({&l, i});
          },
          [&] {
            if (!f->fInDestroy) xNotiPoolData->NotifyP(&l);
          });
      // The statistics are computed here on the worker; only the notices about them go through
      // GuiCallP.
      l.PointStatCalcP();
      TLasFileLoad::GuiCallP([&] {
        if (!f->fInDestroy) xNotiPoolStat->NotifyP(&l);
      });
      TLasFileLoad::GuiCallP([&] {
        LogP(sFormatSafeF(QStringLiteral("✔[%s]"), {l.xFd.sFn}), ltInfo);
        xP->MemInUseUpdateP();
        if (!f->fInDestroy) xNotiPoolTotal->NotifyP(&l);
      });
    } catch (...) {
      // An abort gives an empty text and therefore sends no failure notice.
      const QString sWhy = sReadErrorF();
      LogExceptionP(QStringLiteral("pool read"), ltError);
      // the views of the file hear why it shows nothing
      if (!sWhy.isEmpty()) {
        // An exception from a receiver must not leave the task, or the steps below would be
        // skipped: the file would stay in progress and the pool's end would wait forever.
        try {
          TLasFileLoad::GuiCallP([&] {
            l.sReadError = sWhy;
            if (!f->fInDestroy && xNotiPoolFailed) xNotiPoolFailed->NotifyP(&l);
          });
        } catch (...) {
          LogExceptionP(QStringLiteral("pool read failed"), ltError);
        }
      }
    }
    // Must be cleared before ReadEndP runs, or the waiting request would find a read in progress
    // and be queued again.
    f->fInProgress = false;
    // The pool file is let go on the GUI thread, after the waiting request is served.
    const QString sFnFull = l.xFd.sFnFull;
    // The posted call takes over the task's reference, so the file may be gone as soon as this is
    // posted; nothing after it touches f or l.
    QMetaObject::invokeMethod(
        xP->xContextF(),
        [xP, sFnFull, xKeep = std::move(xSelf)] {
          if (!xKeep->fInDestroy) xP->ReadEndP(sFnFull);
        },
        Qt::QueuedConnection);
    // Comes last because the pool's destructor frees the context object once this count is 0.
    --iTasksLive;
  });
  // Stored before the start: a task that ran first would clear xTask, and a late store would then
  // leave a pointer to a finished task.
  xTask = xRun;
  TLasFileLoad::xWorkersF().start(xRun);
}

// --- pool ---

TLasPool& TLasPool::xInstF() {
  // Built on first use, with plain new because the constructor is private.
  if (!xPoolInst) xPoolInst.reset(new TLasPool);
  return *xPoolInst;
}

void TLasPool::FreeP() {
  xPoolInst.reset();
}

TLasPool::TLasPool() : xCtx(std::make_unique<QObject>()) {
  fUsePreview = true;
  xNotiPoolRemove = xNotifierNewF<TLasFileLoad*>("pool.remove");
  xNotiPoolHeader = xNotifierNewF<TLasFileLoad*>("pool.header");
  xNotiPoolBlock = xNotifierNewF<TLasFileNotiBlock>("pool.block");
  xNotiPoolData = xNotifierNewF<TLasFileLoad*>("pool.data");
  xNotiPoolStat = xNotifierNewF<TLasFileLoad*>("pool.stat");
  xNotiPoolTotal = xNotifierNewF<TLasFileLoad*>("pool.total");
  xNotiPoolFailed = xNotifierNewF<TLasFileLoad*>("pool.failed");
  const TMemoryStatus x = TKqSystemTools::xMemoryStatusF();
  iMemTotal = static_cast<int64_t>(x.dwTotalPhys);
  iMemBudget = iMemTotal / 2;
  bMemInUse = static_cast<uint8_t>(x.dwMemoryLoad);
}

TLasPool::~TLasPool() {
  fInDestroy = true;
  // The flags are set while the list still owns the files. Files with a task survive the clearing
  // below through the task's reference, and the task sees the flags.
  for (const auto& f : xList) {
    f->fInDestroy = true;
    f->xLasFileLoad->fAbortLoad = true;
  }
  xList.clear();
  xReadStack.clear();
  // Running reads stop at their next point; their steps still reach the GUI.
  if (QCoreApplication::instance())
    while (iTasksLive > 0) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  xCtx.reset();  // drops the pool files still waiting to be let go
  // Deleted after the wait, since the steps of a running read use the notifiers. The block
  // notifier has another type and cannot be in this list.
  for (auto** x :
       {&xNotiPoolRemove, &xNotiPoolHeader, &xNotiPoolData, &xNotiPoolStat, &xNotiPoolTotal, &xNotiPoolFailed}) {
    delete *x;
    *x = nullptr;
  }
  delete xNotiPoolBlock;
  xNotiPoolBlock = nullptr;
}

// Finds a file by its exact full path, which is the pool's key: a new entry is added only when
// this search fails. Returns -1 and a null xFile if there is none.
int TLasPool::iFileIndexF(const QString& sFnFull, TLasPoolFile*& xFile) const {
  for (size_t i = 0; i < xList.size(); ++i)
    if (xList[i]->xLasFileLoad->xFd.sFnFull == sFnFull) {
      xFile = xList[i].get();
      return static_cast<int>(i);
    }
  xFile = nullptr;
  return -1;
}

void TLasPool::MemInUseUpdateP() {
  bMemInUse = TKqSystemTools::bMemoryInUsePcF();
}

void TLasPool::PoolAsyncDataGetP(const TFileData& xFd, bool fHeaderOnly, bool fPreview) {
  if (!fLasLazFileF(xFd.sFnFull)) return;
  LogP(sFormatSafeF(QStringLiteral("pool[%s] data request%s[%s]"),
                    {xFd.sInfoFullF(), fHeaderOnly ? "[hdr]" : "", fPreview ? "preview" : "full"}),
       ltInfo);
  TLasPoolFile* f = nullptr;
  const int i = iFileIndexF(xFd.sFnFull, f);
  if (xFd.fRemoved && f) {
    if (f->fInProgress) {
      // A task that has not started does not run.
      if (QRunnable* t = f->xTask.exchange(nullptr); t && TLasFileLoad::xWorkersF().tryTake(t)) {
        // tryTake hands the task back to the caller, so it is deleted here; that also drops its
        // reference to the file. As its lambda never runs, the flag and the count are put right by
        // hand.
        delete t;
        f->fInProgress = false;
        --iTasksLive;
      }
      LogP(sFormatSafeF(QStringLiteral("pool[%s] skip remove while read"), {xFd.sFn}), ltInfo);
    } else {
      RemoveAtP(i);
    }
    return;
  }
  if (!f) {
    if (!fFileExistsLogF(xFd.sFnFull, QString())) return;
    auto x = std::make_shared<TLasPoolFile>(this);
    x->xLasFileLoad->xFd = xFd;
    xList.push_back(x);
    f = x.get();
  } else {
    // Only these three request flags are taken over; the rest of the pool's own record stays as it
    // is.
    TFileData& xMine = f->xLasFileLoad->xFd;
    xMine.fSelected = xFd.fSelected;
    xMine.fShowNow = xFd.fShowNow;
    xMine.fForceReload = xFd.fForceReload;
  }
  if (xFd.fForceReload || f->fLoadNeededF(fHeaderOnly, fPreview)) {
    // A file the 3D view shows is read whole: its header alone would take the
    // points from the layer (a stored view recalled, the file changed on disk).
    if (fHeaderOnly && f->iUseCnt > 0) {
      LogP(sFormatSafeF(QStringLiteral("pool[%s] shown: read whole"), {xFd.sFn}), ltInfo);
      fHeaderOnly = false;
    }
    if (f->fInProgress) {
      LogP(sFormatSafeF(QStringLiteral("● pool[%s] stack add"), {xFd.sInfoFullF()}), ltInfo);
      xReadStack.push_back({xFd, fHeaderOnly, fPreview});
    } else {
      f->DoAsyncFileReadP(fHeaderOnly, fPreview);
    }
    return;
  }
  // The replay needs the owning shared pointer, as it holds the file only weakly between its
  // turns.
  for (const auto& x : xList)
    if (x.get() == f) ReplayP(x, fHeaderOnly);
}

void TLasPool::ReadEndP(const QString& sFnFull) {
  std::optional<TLasFileStackItem> xNewest;
  for (auto it = xReadStack.begin(); it != xReadStack.end();) {
    if (it->xFd.sFnFull == sFnFull) {
      // Requests are appended, so the last match is the newest. With A header, B, A full queued,
      // the end of A's read serves A full and leaves B waiting.
      xNewest = *it;
      it = xReadStack.erase(it);
    } else {
      ++it;
    }
  }
  // Called after the loop because it may append to xReadStack, which would invalidate the
  // iterator.
  if (xNewest) PoolAsyncDataGetP(xNewest->xFd, xNewest->fHeaderOnly, xNewest->fPreview);
}

void TLasPool::ReplayP(const std::shared_ptr<TLasPoolFile>& xFile, bool fHeaderOnly) {
  TLasFileLoad& l = *xFile->xLasFileLoad;
  LogP(sFormatSafeF(QStringLiteral("● pool[%s] cache load"), {l.xFd.sFn}), ltInfo);
  CursorWaitP(true);
  l.fHeaderUpdate = fHeaderOnly;
  try {
    xNotiPoolHeader->NotifyP(&l);
  } catch (...) {
    LogExceptionP(QStringLiteral("pool"), ltError);
  }
  if (fHeaderOnly) {
    CursorWaitP(false);
    return;
  }
  ReplayBlockP(xFile, 0);
}

// One block per turn of the message loop, so that the view draws as they come.
void TLasPool::ReplayBlockP(const std::weak_ptr<TLasPoolFile>& xWeak, int32_t iBlock) {
  // The weak pointer lets a removed file end its replay instead of being kept alive by the timer.
  // With two blocks, turns 0 and 1 send them and turn 2 sends data, statistics and total.
  const std::shared_ptr<TLasPoolFile> xFile = xWeak.lock();
  if (!xFile || xFile->fInDestroy) {
    CursorWaitP(false);
    return;
  }
  TLasFileLoad& l = *xFile->xLasFileLoad;
  try {
    if (iBlock < l.BlockCnt()) {
      xNotiPoolBlock->NotifyP({&l, iBlock});
      // The timer is bound to xCtx, so it does not fire once the pool has dropped its context.
      QTimer::singleShot(0, xCtx.get(), [this, xWeak, iBlock] { ReplayBlockP(xWeak, iBlock + 1); });
      return;
    }
    xNotiPoolData->NotifyP(&l);
    // A receiver may have removed the file during the previous notice, so the flag is tested
    // again.
    if (!xFile->fInDestroy) xNotiPoolStat->NotifyP(&l);
    if (!xFile->fInDestroy) xNotiPoolTotal->NotifyP(&l);
  } catch (...) {
    LogExceptionP(QStringLiteral("pool"), ltError);
  }
  CursorWaitP(false);
}

void TLasPool::ClearFileP(const TFileData& xFd) {
  TLasPoolFile* f = nullptr;
  const int i = iFileIndexF(xFd.sFnFull, f);
  if (i < 0) {
    LogP(sFormatSafeF(QStringLiteral("pool[%s] file not found to remove"), {xFd.sFn}), ltDebug);
    return;
  }
  RemoveAtP(i);
}

void TLasPool::ClearAllP() {
  for (int i = static_cast<int>(xList.size()) - 1; i >= 0; --i) RemoveAtP(i);
}

void TLasPool::RemoveAtP(int i) {
  // This copy keeps the file alive past the erase, because the receivers of the remove notice
  // still get its loader.
  const std::shared_ptr<TLasPoolFile> f = xList[static_cast<size_t>(i)];
  LogP(sFormatSafeF(QStringLiteral("pool[%s] file remove"), {f->xLasFileLoad->xFd.sFn}), ltDebug);
  xList.erase(xList.begin() + i);
  // A file being read stops at its next point and is let go when its task ends.
  f->fInDestroy = true;
  f->xLasFileLoad->fAbortLoad = true;
  try {
    if (!fInDestroy) xNotiPoolRemove->NotifyP(f->xLasFileLoad.get());
  } catch (...) {
    LogExceptionP(QStringLiteral("pool file remove"), ltError);
  }
}

// Clears one other file per turn and measures again, until the new points fit both the budget and
// the free memory. With no other file holding points it returns even if they do not fit, and the
// read goes on.
void TLasPool::MemoryCleanupP(TLasPoolFile* xFile) {
  TLasFileLoad& l = *xFile->xLasFileLoad;
  const int64_t iRequired = l.fHeaderOnly ? 0 : iKeptPointsF(l.Vkd().xHeader) * ciPointBytes;
  for (;;) {
    MemInUseUpdateP();
    int64_t iHeld = 0;
    std::vector<TLasPoolFile*> axOthers;
    for (const auto& f : xList)
      if (f.get() != xFile && f->iBytesHeldF() > 0) {
        iHeld += f->iBytesHeldF();
        axOthers.push_back(f.get());
      }
    const int64_t iAvail = static_cast<int64_t>(TKqSystemTools::xMemoryStatusF().dwAvailPhys);
    if (axOthers.empty() || (iHeld + iRequired <= iMemBudget && iRequired <= iAvail)) return;
    LogP(sFormatSafeF(QStringLiteral("mem req[%d], mem avail[%d] > cleanup"),
                      {iRequired, std::min(iAvail, iMemBudget - iHeld)}),
         ltDebug);
    // Files the 3D view shows go last; then never read, then the oldest read.
    const auto xOldest =
        std::min_element(axOthers.begin(), axOthers.end(), [](TLasPoolFile* a, TLasPoolFile* b) {
          // The shown flag is compared first and false sorts below true, so an unshown file dated
          // 45000 goes before a shown one dated 44000.
          return std::make_pair(a->iUseCnt > 0, a->xLasFileLoad->xDtData.load()) <
                 std::make_pair(b->iUseCnt > 0, b->xLasFileLoad->xDtData.load());
        });
    ClearFileP((*xOldest)->xLasFileLoad->xFd);
  }
}

void TLasPool::ViewNotifyReceiverP(const T3dViewChange& x3vc) {
  if (x3vc.eVcs != vcsFileAdd && x3vc.eVcs != vcsFileRemoved) return;
  TLasPoolFile* f = nullptr;
  if (iFileIndexF(x3vc.xFd.sFnFull, f) < 0) return;
  // The count steers two decisions: MemoryCleanupP spares files in use as long as it can, and
  // PoolAsyncDataGetP turns a header read of them into a whole one.
  f->iUseCnt += x3vc.eVcs == vcsFileAdd ? 1 : -1;
}
