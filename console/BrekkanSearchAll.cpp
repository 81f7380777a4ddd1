/*
 * Counts a text in one README after another on a pool thread and brings the result back to the
 * object's thread through a queued call. Task and object share a state block: its generation
 * number tells a task that it is outdated, its running count tells the destructor when no task
 * uses the object any more.
 */
#include "BrekkanSearchAll.h"

#include <QFile>
#include <QThreadPool>
#include <condition_variable>
#include <mutex>

#include "InputFileRead.h"
#include "KqStrings.h"
#include "TextEditor.h"

// iRunning is read and changed under xLock, and xDone reports its decrease. iGen is atomic, so a
// task can test it before each file without the lock.
struct TBrekkanSearchAll::TState {
  std::atomic<quint64> iGen{0};
  std::mutex xLock;
  std::condition_variable xDone;
  int iRunning = 0;
};

QString sBrekkanReadmeF(const QString& sDir, const QString& sBrekkan) {
  return sDir + sBrekkan + QStringLiteral("_README.md");
}

TBrekkanSearchAll::TBrekkanSearchAll(QObject* xOwner) : QObject(xOwner), xState(std::make_shared<TState>()) {}

TBrekkanSearchAll::~TBrekkanSearchAll() {
  // Comes before the wait, so that a running task stops at its next file instead of reading all
  // the rest.
  CancelP();
  std::unique_lock xLock(xState->xLock);
  xState->xDone.wait(xLock, [this] { return xState->iRunning == 0; });
}

void TBrekkanSearchAll::CancelP() { ++xState->iGen; }

bool TBrekkanSearchAll::fRunningF() const {
  std::lock_guard xLock(xState->xLock);
  return xState->iRunning > 0;
}

quint64 TBrekkanSearchAll::iGenerationF() const { return xState->iGen; }

TListBrekkanSearch TBrekkanSearchAll::xSearchF(const QStringList& asBrekkan, const QString& sDir,
                                               const QString& sSearch, Qt::CaseSensitivity eCs,
                                               const std::function<bool()>& fCancel, QStringList* asErr) {
  TListBrekkanSearch x;
  for (const QString& sBrekkan : asBrekkan) {
    if (fCancel && fCancel()) break;
    // Through the one opening: a FIFO or a device is refused at once.
    const QString sFn = sBrekkanReadmeF(sDir, sBrekkan);
    const posixplat::InputFileContent xFile = posixplat::read_input_file(QFile::encodeName(sFn).constData());
    if (!xFile.read()) {
      if (asErr) asErr->append(xFile.absent ? sFileNotFoundTextF(sFn) : QString::fromStdString(xFile.error));
      continue;
    }
    const int n = int(TTextSearch::xHitsF(QString::fromStdString(xFile.data), sSearch, eCs).size());
    if (n > 0) x.append({sBrekkan, n});
  }
  return x;
}

void TBrekkanSearchAll::StartP(const QStringList& asBrekkan, const QString& sDir, const QString& sSearch,
                               Qt::CaseSensitivity eCs) {
  const quint64 iGen = ++xState->iGen;
  {
    // Counted before the task is queued; otherwise the destructor could find zero while a task is
    // still to start.
    std::lock_guard xLock(xState->xLock);
    ++xState->iRunning;
  }
  std::shared_ptr<TState> xSt = xState;
  QThreadPool::globalInstance()->start([this, xSt, iGen, asBrekkan, sDir, sSearch, eCs] {
    QStringList asErr;
    const TListBrekkanSearch xHits =
        xSearchF(asBrekkan, sDir, sSearch, eCs, [&] { return xSt->iGen != iGen; }, &asErr);
    // the object waits in its destructor until the task ends, so it lives here
    if (xSt->iGen == iGen)
      QMetaObject::invokeMethod(
          this,
          [this, xSt, iGen, xHits, asErr] {
            // Tested again on delivery, because a new search or a cancel may come after the call
            // was queued.
            if (xSt->iGen == iGen && OnDone) OnDone(xHits, asErr);
          },
          Qt::QueuedConnection);
    // The count drops last, after the final use of this, since the destructor may go on as soon as
    // it reaches zero.
    std::lock_guard xLock(xSt->xLock);
    --xSt->iRunning;
    xSt->xDone.notify_all();
  });
}
