#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>

#include "KqDataLock.h"
#include "ProcessTestSupport.h"
#include "TestKit.h"
#include "dprocess.h"

namespace {

// A process of its own that takes the lock file's lock and holds it until it
// is killed; -1 when it could not take it.
pid_t iHolderF(const std::string& sFn) {
  int aiPipe[2];
  if (::pipe(aiPipe) != 0) return -1;
  const pid_t iPid = ::fork();
  if (iPid == 0) {
    const int iFd = ::open(sFn.c_str(), O_RDWR | O_CREAT, 0644);
    const char c = iFd >= 0 && ::flock(iFd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
    (void)!::write(aiPipe[1], &c, 1);
    for (;;) ::pause();
  }
  ::close(aiPipe[1]);
  char c = 'n';
  (void)!::read(aiPipe[0], &c, 1);
  ::close(aiPipe[0]);
  if (c == 'y') return iPid;
  ::kill(iPid, SIGKILL);
  ::waitpid(iPid, nullptr, 0);
  return -1;
}

void KillP(pid_t iPid) {
  ::kill(iPid, SIGKILL);
  ::waitpid(iPid, nullptr, 0);
}

}  // namespace

// The folder another process holds is not owned; once that process has gone,
// killed without a word, the folder is free again. A program started while
// this process holds the lock does not keep it once this process lets go.
TEST(KqDataLock, AHeldFolderIsAGuestsAndAKilledHolderLeavesNoLock) {
  xTestAppF();
  testkit::TempDir xDir;
  const QString sDir = QString::fromStdString(xDir.path().string());
  const std::string sLock = (xDir.path() / "app.lock").string();

  const pid_t iHolder = iHolderF(sLock);
  ASSERT_GT(iHolder, 0);
  EXPECT_FALSE(TKqDataLock::fAcquireF(sDir, "app"));
  EXPECT_FALSE(TKqDataLock::fOwnerF());
  KillP(iHolder);
  EXPECT_TRUE(TKqDataLock::fAcquireF(sDir, "app"));
  EXPECT_TRUE(TKqDataLock::fOwnerF());
  EXPECT_EQ(iHolderF(sLock), -1) << "this process holds it now";

  TProcess xChild;
  xChild.SetCommandLine(sTestChildF() + " sleep 30000");
  xChild.Execute();
  TKqDataLock::ReleaseP();
  const pid_t iNext = iHolderF(sLock);
  EXPECT_GT(iNext, 0) << "the started program kept the lock";
  if (iNext > 0) KillP(iNext);
  xChild.Terminate(1);
}
