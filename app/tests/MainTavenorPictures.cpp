// Pictures of the main window in both user modes with a demo cloud loaded,
// drawn by the real 3D view (run under an X server):
// tavenor_expert.png and tavenor_simple.png beside the test program.
#include <gtest/gtest.h>

#include <QToolBar>
#include <QToolButton>

#include "DemoCloud.h"
#include "KqRadioGroup.h"
#include "LasFiles.h"
#include "Settings.h"
#include "TavenorTestSupport.h"

namespace {

TEST(MainTavenorPictures, BothUserModesWithADemoCloud) {
  TfmMainTavenor& xMain = xShellF();
  testkit::TempDir xDir;
  for (auto [sName, iFormat] : {std::pair{"hillside_f1.las", 1}, std::pair{"hillside_f3.laz", 3}}) {
    DemoCloudOptions o;
    o.points = 150000;
    o.point_format = uint8_t(iFormat);
    o.seed = 11;
    o.compressed = std::string(sName).ends_with(".laz");
    write_demo_cloud((xDir / sName).string(), o);
  }
  const QString sDir = QString::fromStdString(xDir.path().string()) + '/';
  // the information view runs the stand-in of the file-information tool
  TfmMainTavenor::SearchPathPrependP(QCoreApplication::applicationDirPath() + "/brekkans");
  xMain.frLasFiles->SetDirectory(sDir);
  ASSERT_TRUE(fWaitForF([&] { return xMain.frLasFiles->FileCount() >= 2; }));
  ASSERT_TRUE(xMain.frLasFiles->fFileSelectByNameF(sDir + "hillside_f1.las"));
  ASSERT_TRUE(fWaitForF([] { return sLogViewTextF().contains("✔[hillside_f1.las]"); }, 60000));
  WaitMsP(1500);
  const QString sExpert = QCoreApplication::applicationDirPath() + "/tavenor_expert.png";
  ASSERT_TRUE(xMain.grab().save(sExpert));

  frSettings->rgpUserMode->SetItemIndex(lumSimple);
  emit frSettings->rgpUserMode->Click();
  WaitMsP(200);
  EXPECT_FALSE(xMain.btnConsole->isVisible());
  EXPECT_TRUE(xMain.btnIntroVideo->isVisible());
  EXPECT_FALSE(frSettings->isVisible()) << "the simple arrangement shows files, 3D view, information and notes";
  WaitMsP(1500);
  const QString sSimple = QCoreApplication::applicationDirPath() + "/tavenor_simple.png";
  ASSERT_TRUE(xMain.grab().save(sSimple));
  frSettings->rgpUserMode->SetItemIndex(lumExpert);
  emit frSettings->rgpUserMode->Click();
}

}  // namespace
