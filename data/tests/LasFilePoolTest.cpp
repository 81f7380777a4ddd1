// The file pool on small files read on its tasks: the order of notifications
// for reads and replays, waiting requests, removal during a read, clearing,
// view counts and eviction under a small memory budget.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>

#include "KqDates.h"
#include "KqTestSupport.h"
#include "LasFilePool.h"
#include "LoadTestSupport.h"
#include "TestKit.h"

namespace {

// Records what the pool publishes: every handler appends "event:file" to asEvents, so a test can
// compare whole sequences. The pool is one shared instance, so the destructor frees it and puts
// the global point limits back for the next test.
struct TPool {
  testkit::TempDir xDir;
  TLasPool& xP = TLasPool::xInstF();
  QStringList asEvents;
  std::vector<std::shared_ptr<const std::function<void(TLasFileLoad* const&)>>> axProcs;
  TKqNotifier<TLasFileNotiBlock>::TProcRef xBlockProc;

  TPool() {
    xTestAppF();
    // The lambda keeps sWhat as a bare pointer, so the names passed in must outlive the handlers;
    // the string literals below do.
    auto xOn = [this](const char* sWhat) {
      return TKqNotifier<TLasFileLoad*>::xProcF([this, sWhat](TLasFileLoad* const& l) {
        asEvents << QString::fromLatin1(sWhat) + ':' + l->xFd.sFn;
      });
    };
    const std::pair<TKqNotifier<TLasFileLoad*>*, const char*> ax[] = {{xNotiPoolRemove, "remove"},
                                                                      {xNotiPoolHeader, "header"},
                                                                      {xNotiPoolData, "data"},
                                                                      {xNotiPoolStat, "stat"},
                                                                      {xNotiPoolTotal, "total"}};
    for (const auto& [xN, s] : ax) {
      axProcs.push_back(xOn(s));
      xN->AddP(axProcs.back());
    }
    // Blocks come with their own notification type, which carries the block index, so they cannot
    // join the table above.
    xBlockProc = TKqNotifier<TLasFileNotiBlock>::xProcF([this](const TLasFileNotiBlock& x) {
      asEvents << QStringLiteral("block%1:%2").arg(x.iBlock).arg(x.xLfl->xFd.sFn);
    });
    xNotiPoolBlock->AddP(xBlockProc);
  }
  ~TPool() {
    TLasPool::FreeP();
    iPreviewPntCnt = 1000000;
    iPntCntMax = 0;
  }
  TFileData xFdF(const std::string& sName, int n = 0) {
    // With n = 0 nothing is written, which lets a test name a file that does not exist; its size
    // is then 0.
    if (n > 0) testkit::writeFile(xDir / sName, sLasF(n));
    TFileData x;
    x.sFnFull = QString::fromStdString((xDir / sName).string());
    x.sFn = QString::fromStdString(sName);
    const QFileInfo xFi(x.sFnFull);
    x.iSize = xFi.size();
    x.xDt = xDateTimeFromQtF(xFi.lastModified());
    return x;
  }
  // Runs the message loop until the count of events holding sEvent reaches n.
  void WaitP(const QString& sEvent, int n = 1) {
    // The deadline turns an event that never comes into a failed assertion rather than a hanging
    // test.
    QDeadlineTimer xDeadline(60000);
    while (asEvents.count(sEvent) < n && !xDeadline.hasExpired()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      QThread::msleep(1);
    }
    // A fatal assertion leaves only this helper; the calling test goes on with its next line.
    ASSERT_GE(asEvents.count(sEvent), n) << asEvents.join(' ').toStdString();
  }
  void IdleP() {
    QDeadlineTimer xDeadline(60000);
    auto fBusyF = [&] {
      for (const auto& f : xP.xList)
        if (f->fInProgress) return true;
      return false;
    };
    while (fBusyF() && !xDeadline.hasExpired()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      QThread::msleep(1);
    }
    // Notifications may still be queued when the last read ends, so the loop gets some more turns
    // to deliver them.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  // Gives null for a file the pool does not hold. The tests use the result unchecked, so the file
  // must still be in the list.
  TLasFileLoad* xLoadF(const TFileData& x) {
    TLasPoolFile* f = nullptr;
    xP.iFileIndexF(x.sFnFull, f);
    return f ? f->xLasFileLoad.get() : nullptr;
  }
};

// Three blocks for 250000 points hold only while the block size lies between 83334 and 124999
// points: 125000 would give two blocks, 83333 four.
const QStringList asFull = {"header:a.las", "block0:a.las", "block1:a.las", "block2:a.las",
                            "data:a.las",   "stat:a.las",   "total:a.las"};

}  // namespace

TEST(LasFilePool, ReadsAndReplaysInTheirOrders) {
  TPool x;
  const TFileData a = x.xFdF("a.las", 250000);
  x.xP.PoolAsyncDataGetP(a, false, false);
  x.WaitP("total:a.las");
  EXPECT_EQ(x.asEvents, asFull);
  EXPECT_EQ(x.xLoadF(a)->Vkd().iPointDataCntF(), 250000);
  EXPECT_TRUE(x.xLoadF(a)->Vkd().fPointStatDone);

  // The cache replays everything, the blocks one per turn of the loop.
  x.asEvents.clear();
  x.xP.PoolAsyncDataGetP(a, false, false);
  // Checked before the loop turns again: the header and the first block of a replay are published
  // inside the call itself, and the rest needs WaitP.
  EXPECT_EQ(x.asEvents, (QStringList{"header:a.las", "block0:a.las"}));
  x.WaitP("total:a.las");
  EXPECT_EQ(x.asEvents, asFull);
  EXPECT_FALSE(x.xLoadF(a)->fHeaderUpdate);

  // A header-only request replays the header alone.
  x.asEvents.clear();
  x.xP.PoolAsyncDataGetP(a, true, false);
  EXPECT_EQ(x.asEvents, QStringList{"header:a.las"});
  // The flag tells the two replays apart: false after the full one above, true after this one.
  EXPECT_TRUE(x.xLoadF(a)->fHeaderUpdate);

  // A header-only read: header, stat, total.
  x.asEvents.clear();
  const TFileData b = x.xFdF("b.las", 10);
  x.xP.PoolAsyncDataGetP(b, true, false);
  x.WaitP("total:b.las");
  // No block and no data event appear, since no points were read, yet stat and total still close
  // the sequence.
  EXPECT_EQ(x.asEvents, (QStringList{"header:b.las", "stat:b.las", "total:b.las"}));
  // Not LAS, or missing: nothing.
  x.asEvents.clear();
  x.xP.PoolAsyncDataGetP(x.xFdF("c.txt"), false, false);
  x.xP.PoolAsyncDataGetP(x.xFdF("none.las"), false, false);
  EXPECT_EQ(x.xP.xList.size(), 2u);
}

TEST(LasFilePool, PreviewThenFullAndTheNewestWaitingRequest) {
  TPool x;
  TRecordingSink xSink;
  // Far below 250000 points, so the first request really ends as a preview, and its 1000 points
  // fit in one block.
  iPreviewPntCnt = 1000;
  const TFileData a = x.xFdF("a.las", 250000);
  x.xP.PoolAsyncDataGetP(a, false, true);
  // Two requests during the read wait; only the newest (a full read) is served.
  TFileData xForce = a;
  xForce.fForceReload = true;
  // The message loop does not turn between these requests, so the pool still counts the first read
  // as running and has to queue both.
  x.xP.PoolAsyncDataGetP(xForce, false, true);
  x.xP.PoolAsyncDataGetP(xForce, false, false);
  EXPECT_EQ(xSink.xTexts().filter("stack add").size(), 2);
  // the user has nothing to do about a waiting request: the log notes it, no warning
  for (const TLogEntry& e : xSink.xEntries) EXPECT_LT(e.eLt, ltWarning) << e.sText.toStdString();
  x.WaitP("total:a.las", 2);
  // Waiting until the pool is idle gives a wrongly served third read the time to show up in the
  // exact count below.
  x.IdleP();
  EXPECT_EQ(x.asEvents.count("total:a.las"), 2);
  EXPECT_EQ(x.asEvents.mid(0, 4), (QStringList{"header:a.las", "block0:a.las", "data:a.las", "stat:a.las"}));
  // Index 4 holds the preview's own total. The full read follows from index 5, so 5 + 7 = 12
  // events come in all.
  EXPECT_EQ(x.asEvents.mid(4 + 1), asFull);
  EXPECT_TRUE(x.xP.xReadStack.empty());
  EXPECT_FALSE(x.xLoadF(a)->fPreview);
  // The served request asked for a forced reload; the flag must not stay on the cached file.
  EXPECT_FALSE(x.xLoadF(a)->xFd.fForceReload);

  // A preview read, then a full request reads the whole file.
  TFileData b = x.xFdF("b.las", 5000);
  x.xP.PoolAsyncDataGetP(b, false, true);
  x.WaitP("total:b.las");
  EXPECT_TRUE(x.xLoadF(b)->fPreview);
  EXPECT_EQ(x.xLoadF(b)->Vkd().iPointDataCntF(), 1000);
  // Not forced: the cached preview alone must make the pool read again, because 1000 of 5000
  // points do not answer a full request.
  x.xP.PoolAsyncDataGetP(b, false, false);
  EXPECT_TRUE(xSink.xTexts().contains("pool[b.las] full load after preview request"));
  x.WaitP("total:b.las", 2);
  EXPECT_EQ(x.xLoadF(b)->Vkd().iPointDataCntF(), 5000);
}

TEST(LasFilePool, RemovalDuringAReadStopsItAndPublishesNothingMore) {
  TPool x;
  TRecordingSink xSink;
  const TFileData a = x.xFdF("a.las", 250000);
  // A request to remove a file whose read waits or runs keeps the file.
  x.xP.PoolAsyncDataGetP(a, false, false);
  TFileData xDel = a;
  xDel.fRemoved = true;
  x.xP.PoolAsyncDataGetP(xDel, false, false);
  EXPECT_EQ(x.xP.xList.size(), 1u);
  EXPECT_TRUE(xSink.xTexts().contains("pool[a.las] skip remove while read"));
  // The first read must end here, or the forced request below would only wait behind it.
  x.IdleP();

  // Removed once its header is out: the read stops, its task ends, and
  // nothing more is published for it.
  TFileData xForce = a;
  xForce.fForceReload = true;
  x.asEvents.clear();
  // The first read has already logged its end mark, so the end of the second shows only as a rise
  // above this count.
  const qsizetype iEnded = xSink.xTexts().filter("✔[a.las]").size();
  x.xP.PoolAsyncDataGetP(xForce, false, false);
  x.WaitP("header:a.las");
  x.xP.ClearFileP(a);
  // The list is empty at once, although the reading task may still be running.
  EXPECT_TRUE(x.xP.xList.empty());
  QDeadlineTimer xDeadline(60000);
  // A removed file publishes nothing to wait for, so the log is the only sign that its task has
  // ended.
  while (xSink.xTexts().filter("✔[a.las]").size() == iEnded && !xDeadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(1);
  }
  for (int i = 0; i < 50; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  // Blocks may have come between the header and the removal, so the comparison starts at the
  // removal, which must be the last event.
  EXPECT_EQ(x.asEvents.mid(x.asEvents.indexOf("remove:a.las")), QStringList{"remove:a.las"});
  EXPECT_EQ(x.asEvents.count("total:a.las"), 0);
  fDebugMode = true;
  x.xP.ClearFileP(a);
  // Switched off again so that debug mode does not reach the next test.
  fDebugMode = false;
  EXPECT_TRUE(xSink.xTexts().contains("pool[a.las] file not found to remove"));
}

TEST(LasFilePool, ClearAllRemovesTheLastFirstAndViewCountsFollowTheView) {
  TPool x;
  QList<TFileData> ax;
  for (const char* s : {"a.las", "b.las", "c.las"}) {
    ax << x.xFdF(s, 100);
    x.xP.PoolAsyncDataGetP(ax.last(), true, false);
  }
  x.WaitP("total:c.las");
  // The three reads need not end in the order of their requests, so the total of c.las alone does
  // not prove the others done.
  x.IdleP();
  x.xP.ViewNotifyReceiverP({vcsFileAdd, true, ax[1]});
  x.xP.ViewNotifyReceiverP({vcsFileAdd, true, ax[1]});
  // Two adds and one removal leave a count of 1. The add for a file outside the pool and the sync
  // for a.las must change no count.
  x.xP.ViewNotifyReceiverP({vcsFileRemoved, true, ax[1]});
  x.xP.ViewNotifyReceiverP({vcsFileAdd, true, x.xFdF("none.las")});
  x.xP.ViewNotifyReceiverP({vcsFileSync, true, ax[0]});
  EXPECT_EQ(x.xP.xList[0]->iUseCnt, 0);
  EXPECT_EQ(x.xP.xList[1]->iUseCnt, 1);
  x.asEvents.clear();
  x.xP.ClearAllP();
  // The removals are published inside the call, without a turn of the loop, and b.las goes too
  // although its view count is 1.
  EXPECT_EQ(x.asEvents, (QStringList{"remove:c.las", "remove:b.las", "remove:a.las"}));
}

TEST(LasFilePool, ASmallBudgetClearsTheOldestFileNotShown) {
  TPool x;
  // Room for two files of 20000 points. The 1000 bytes to spare are less than a third file needs,
  // so each further load must evict one.
  x.xP.iMemBudget = 2 * 20000 * TLasPool::ciPointBytes + 1000;
  QList<TFileData> ax;
  for (const char* s : {"a.las", "b.las", "c.las", "d.las"}) ax << x.xFdF(s, 20000);
  for (int i = 0; i < 2; ++i) {
    x.xP.PoolAsyncDataGetP(ax[i], false, false);
    // Loading one after the other settles which file is older.
    x.WaitP("total:" + ax[i].sFn);
  }
  EXPECT_EQ(x.asEvents.filter("remove").size(), 0);
  // The view count now protects a.las, which as the oldest would otherwise be the first to go.
  x.xP.ViewNotifyReceiverP({vcsFileAdd, true, ax[0]});  // a is shown
  x.asEvents.clear();
  x.xP.PoolAsyncDataGetP(ax[2], false, false);
  // Room is made before the new header is published, hence the removal comes first in the events.
  x.WaitP("total:c.las");
  // b goes before c's header, a stays.
  EXPECT_EQ(x.asEvents.mid(0, 2), (QStringList{"remove:b.las", "header:c.las"}));
  x.asEvents.clear();
  // The pool now holds a.las and c.las; only c.las is not shown, so it has to make way.
  x.xP.PoolAsyncDataGetP(ax[3], false, false);
  x.WaitP("total:d.las");
  EXPECT_EQ(x.asEvents.mid(0, 2), (QStringList{"remove:c.las", "header:d.las"}));
  ASSERT_EQ(x.xP.xList.size(), 2u);
  EXPECT_EQ(x.xP.xList[0]->xLasFileLoad->xFd.sFn, "a.las");
}
