// What the application's set-up does for the framework, in its order: the
// identity record first, then the data-folder choice with the user database,
// then the main window with its log sink.
#include <gtest/gtest.h>

#include <QDir>

#include "KqConsole.h"
#include "KqIOUtils.h"
#include "KqTestSupport.h"
#include "TestKit.h"

namespace {

// The identity record is filled before the location is selected, because the folder looked into is
// built from it: sCompany and sProject give Documents/Corvanel/tavenor below the home folder.
void ApplicationSetupStandInP() {
  TKqInstance& x = xKqInstanceF();
  x.sCompany = QStringLiteral("Corvanel");
  x.sProject = QStringLiteral("tavenor");
  x.sTitle = QStringLiteral("tavenor");
  x.sWww = QStringLiteral("https://tavenor.invalid");
  UserFilesLocSelectP(QStringLiteral("tavenor.db3"));
}

TEST(KqAppSetup, IdentityDataFolderAndLogSinkInOrder) {
  testkit::TempDir xDir;
  const QByteArray xOldHome = qgetenv("HOME"), xOldCfg = qgetenv("XDG_CONFIG_HOME");
  // HOME and XDG_CONFIG_HOME point into the temporary directory, so the test meets only the
  // folders it makes itself.
  qputenv("HOME", QByteArray::fromStdString(xDir.path().string()));
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((xDir / ".config").string()));
  const TKqInstance xOld = xKqInstanceF();
  const TUserFilesLoc eOld = eUserFilesLocF();
  // Starting from uflPublic makes the later move to uflUser a real change, which the log line then
  // shows.
  UserFilesLocSetP(uflPublic);
  std::filesystem::create_directories(xDir / "Documents/Corvanel/tavenor");
  // An empty database file is enough, since its presence decides and not its content.
  testkit::writeFile(xDir / "Documents/Corvanel/tavenor/tavenor.db3", "");

  ApplicationSetupStandInP();
  EXPECT_EQ(eUserFilesLocF(), uflUser);
  EXPECT_EQ(sDataFileF("tavenor.ini"),
            QString::fromStdString((xDir / "Documents/Corvanel/tavenor/tavenor.ini").string()));
  {
    // The sink comes after the set-up, so the switch message was held and arrives ahead of
    // "ready".
    TRecordingSink xMainWindow(true, true);
    LogP("ready", ltInfo);
    EXPECT_TRUE(xMainWindow.xTexts().contains("Switch from [public] to [user] data dir"));
    EXPECT_EQ(xMainWindow.xTexts().last(), "ready");
  }

  xKqInstanceF() = xOld;
  UserFilesLocSetP(eOld);
  qputenv("HOME", xOldHome);
  qputenv("XDG_CONFIG_HOME", xOldCfg);
}

TEST(KqAppSetup, SearchPathEntriesCompareWhole) {
  EXPECT_TRUE(fSearchPathHoldsF("/usr/bin:/opt/tools", "/opt/tools"));
  // "/opt/tools" is a prefix of "/opt/tools2", so a plain substring search would wrongly match.
  EXPECT_FALSE(fSearchPathHoldsF("/usr/bin:/opt/tools2", "/opt/tools"));
  EXPECT_FALSE(fSearchPathHoldsF("/usr/bin:/OPT/tools", "/opt/tools"));
}

}  // namespace
