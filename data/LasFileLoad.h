// The loader of one LAS or LAZ file: reads its header and its points into a
// TVennikData on a pool task, thinning to the configured maximum, stopping
// early for a preview, settling the colour depth on the first points, and
// reporting the kept points block by block. A full read is split into runs
// of whole blocks that the shared worker pool decodes side by side, each on
// its own library handle. The data is changed only on the GUI thread, by the
// steps that report it. Alongside, the suite's file-information tool lists
// the file's variable-length records.
#pragma once

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "KqNotify.h"
#include "LasBase.h"
#include "Vennik.h"
#include "VennikData.h"

class TConsoleTask;
class QThreadPool;

// Points per block: every loader sets it to 100000.
extern std::atomic<uint32_t> iBlockSize;
// Points of a preview (settings page).
extern std::atomic<int32_t> iPreviewPntCnt;
// Keep every point regardless of the maximum (settings page).
extern std::atomic<bool> fLoadAllPoints;
// The most points kept per file (settings page).
extern std::atomic<uint64_t> iPntCntMax;
// Reads do not start the file-information tool (the information view does
// not want the record text); VlrLoadP still starts it when called.
extern std::atomic<bool> fVlrLoadSkip;

class TLasFileLoad {
 public:
  using TProc = std::function<void()>;
  using TProcBlock = std::function<void(int32_t iBlock)>;

  // Loads the library from the program folder; its failure passes out.
  TLasFileLoad();
  ~TLasFileLoad();
  TLasFileLoad(const TLasFileLoad&) = delete;
  TLasFileLoad& operator=(const TLasFileLoad&) = delete;

  int32_t BlockCnt() const { return iBlockCnt.load(); }
  TVennik& Vennik() { return *xVennik; }
  TVennikData& Vkd() { return *xVkd; }

  // One read, on a pool task (or the GUI thread). The header, block and total
  // steps run on the GUI thread; the reader is closed when the read ends.
  void ReadIncP(bool fHeaderOnlyReq, bool fPreviewReq, const TProc& procHeaderDone,
                const TProcBlock& procBlockDone, const TProc& procTotalDone);
  // The statistics of the read points, computed by the caller and installed
  // on the GUI thread.
  void PointStatCalcP();
  // GUI thread: starts the information tool for the current read, or
  // publishes its text again.
  void VlrLoadP();
  void FileOpenP(const QString& sFn);
  int64_t iHeaderReadF();
  void OnVennikError(TVennik* xSender, int32_t iError, const QString& sError);
  void OnVennikSuccess(TVennik*, const QString&) {}

  // Kept points per run of a full read, rounded to whole blocks.
  static inline std::atomic<int64_t> iRunPntCnt = 1000000;
  // The worker pool of all reads: one thread per core.
  static QThreadPool& xWorkersF();
  // Runs xProc on the GUI thread and waits; an exception passes to the caller.
  static void GuiCallP(const std::function<void()>& xProc);

  std::atomic<int32_t> iBlockCnt = 0;
  std::unique_ptr<TConsoleTask> xCtVlr;
  Tvennik_point* pPoint = nullptr;
  bool bCompressed = false;
  void* lasFileHandle = nullptr;
  bool fVlrDone = false;
  QString sVlrInfo;
  std::atomic<bool> fPreview = false;
  std::atomic<bool> fHeaderOnly = false;
  bool fHeaderUpdate = false;
  TKqNotifier<QString>* xNotiVlr;
  std::atomic<bool> fAbortLoad = false;
  TFileData xFd;
  std::atomic<TDateTime> xDtData = 0;
  // Why the last read of the file failed (GUI thread); empty when it did not.
  QString sReadError;
  // What the last open of the file found wrong with it without failing (the
  // library's warnings, bounds that are no map coordinates); empty when all
  // was well (GUI thread).
  QString sOpenWarnings;

 private:
  std::unique_ptr<TVennik> xVennik;
  std::unique_ptr<TVennikData> xVkd;
  QString sVlrCollected;
  Tvennik_header xHeaderRead = {};  // the header of the running read, until installed

  struct TRead;
  void PointsReadP(TRead& x, const TProcBlock& procBlockDone);
  void VlrEndP();
};
