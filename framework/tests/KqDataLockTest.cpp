#include <gtest/gtest.h>

#include <QFile>

#include "KqDataLock.h"
#include "ProcessTestSupport.h"
#include "TestKit.h"
#include "dprocess.h"

// The folder another process holds is not owned; once that process has gone,
// killed without a word, the folder is free again. A program started while
// this process holds the lock does not keep it once this process lets go.
TEST(KqDataLock, AHeldFolderIsAGuestsAndAKilledHolderLeavesNoLock) {
  xTestAppF();
  testkit::TempDir xDir;
  const QString sDir = QString::fromStdString(xDir.path().string());
  const std::string sLock = (xDir.path() / "app.lock").string();

  testkit::LockHolder xHolder(sLock);
  ASSERT_GT(xHolder.pid(), 0);
  EXPECT_FALSE(TKqDataLock::fAcquireF(sDir, "app"));
  EXPECT_FALSE(TKqDataLock::fOwnerF());
  EXPECT_TRUE(TKqDataLock::fHeldElsewhereF());
  xHolder.end();
  EXPECT_FALSE(TKqDataLock::fHeldElsewhereF()) << "a killed holder still counts";
  EXPECT_TRUE(TKqDataLock::fAcquireF(sDir, "app"));
  EXPECT_TRUE(TKqDataLock::fOwnerF());
  EXPECT_FALSE(TKqDataLock::fHeldElsewhereF());
  EXPECT_EQ(testkit::LockHolder(sLock).pid(), -1) << "this process holds it now";

  TProcess xChild;
  xChild.SetCommandLine(sTestChildF() + " sleep 30000");
  xChild.Execute();
  TKqDataLock::ReleaseP();
  EXPECT_GT(testkit::LockHolder(sLock).pid(), 0) << "the started program kept the lock";
  xChild.Terminate(1);
}

// The owner's log starts anew the moment the lock is taken, not later when
// the log is opened: an instance that finds the folder held leaves the file
// as it is, so what it appends once the owner has the lock stays.
TEST(KqDataLock, TheOwnersLogStartsAnewWhenTheLockIsTaken) {
  xTestAppF();
  testkit::TempDir xDir;
  const QString sDir = QString::fromStdString(xDir.path().string());
  const std::filesystem::path xLog = xDir.path() / "app.log";
  const QStringList asLog{QString::fromStdString(xLog.string())};
  testkit::writeFile(xLog, "the last run\n");

  testkit::LockHolder xHolder((xDir.path() / "app.lock").string());
  ASSERT_GT(xHolder.pid(), 0);
  EXPECT_FALSE(TKqDataLock::fAcquireF(sDir, "app", asLog));
  EXPECT_EQ(testkit::readFile(xLog), "the last run\n") << "a guest emptied the owner's log";
  xHolder.end();

  EXPECT_TRUE(TKqDataLock::fAcquireF(sDir, "app", asLog));
  EXPECT_EQ(testkit::readFile(xLog), "");
  TKqDataLock::ReleaseP();
  // a log not there yet is not made
  std::filesystem::remove(xLog);
  EXPECT_TRUE(TKqDataLock::fAcquireF(sDir, "app", asLog));
  EXPECT_FALSE(std::filesystem::exists(xLog));
  TKqDataLock::ReleaseP();
}
