// The process-wide cache of loaded point files. A request either replays
// what the pool holds or reads the file on a pool task; every result reaches
// the GUI thread through seven notifiers. Before a read's header is published
// the oldest other files are cleared until the new points fit the memory
// budget. Requests arriving while their file is read wait, and the newest of
// them is served when the read ends. A pool file outlives its task.
#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <memory>
#include <vector>

#include "KqNotify.h"
#include "LasBase.h"
#include "LasFileLoad.h"

class QRunnable;
class TLasPool;

struct TLasFileNotiBlock {
  TLasFileNotiBlock(TLasFileLoad* xLflIn, int32_t iBlockIn) : xLfl(xLflIn), iBlock(iBlockIn) {}
  TLasFileLoad* xLfl;
  int32_t iBlock;  // 0-based
};

extern TKqNotifier<TLasFileLoad*>* xNotiPoolRemove;
extern TKqNotifier<TLasFileLoad*>* xNotiPoolHeader;
extern TKqNotifier<TLasFileNotiBlock>* xNotiPoolBlock;
extern TKqNotifier<TLasFileLoad*>* xNotiPoolData;
extern TKqNotifier<TLasFileLoad*>* xNotiPoolStat;
extern TKqNotifier<TLasFileLoad*>* xNotiPoolTotal;
// A read failed; its loader's sReadError says why.
extern TKqNotifier<TLasFileLoad*>* xNotiPoolFailed;
// The 3D view asks for previews first (settings page).
extern std::atomic<bool> fUsePreview;

class TLasPoolFile : public std::enable_shared_from_this<TLasPoolFile> {
 public:
  explicit TLasPoolFile(TLasPool* xPoolIn);
  ~TLasPoolFile();

  int32_t iUseCnt = 0;
  std::atomic<bool> fInDestroy = false;
  TLasPool* xPool;
  std::atomic<QRunnable*> xTask = nullptr;  // the read task while it waits to start
  std::atomic<bool> fInProgress = false;
  std::unique_ptr<TLasFileLoad> xLasFileLoad;

  bool fLoadNeededF(bool fHeaderOnlyReq, bool fPreviewReq);
  void DoAsyncFileReadP(bool fHeaderOnly, bool fPreview);
  // Bytes its points hold.
  int64_t iBytesHeldF() const;
};

struct TLasFileStackItem {
  TFileData xFd;
  bool fHeaderOnly = false;
  bool fPreview = false;
};

class TLasPool {
 public:
  static TLasPool& xInstF();
  // Ends the singleton: aborts the reads and frees every file (without
  // remove notifications); the GUI keeps running while reads stop.
  static void FreeP();
  ~TLasPool();

  void PoolAsyncDataGetP(const TFileData& xFd, bool fHeaderOnly, bool fPreview);
  void ClearFileP(const TFileData& xFd);
  // Every file, the last one first.
  void ClearAllP();
  void ViewNotifyReceiverP(const T3dViewChange& x3vc);
  uint8_t MemInUse() const { return bMemInUse; }

  std::atomic<bool> fInDestroy = false;
  uint8_t bMemInUse = 0;
  int64_t iMemTotal = 0;
  // The points of all files stay within this many bytes (half the memory).
  int64_t iMemBudget = 0;
  std::vector<std::shared_ptr<TLasPoolFile>> xList;
  std::vector<TLasFileStackItem> xReadStack;
  // Bytes per kept point.
  static constexpr int64_t ciPointBytes = sizeof(TLasPnt);

  int iFileIndexF(const QString& sFnFull, TLasPoolFile*& xFile) const;
  void MemInUseUpdateP();
  void MemoryCleanupP(TLasPoolFile* xFile);
  // The read of the file ended: the newest waiting request for it is served.
  void ReadEndP(const QString& sFnFull);
  QObject* xContextF() const { return xCtx.get(); }

 private:
  TLasPool();
  void RemoveAtP(int i);
  void ReplayP(const std::shared_ptr<TLasPoolFile>& xFile, bool fHeaderOnly);
  void ReplayBlockP(const std::weak_ptr<TLasPoolFile>& xFile, int32_t iBlock);
  std::unique_ptr<QObject> xCtx;  // context of the calls posted to the GUI thread
};
