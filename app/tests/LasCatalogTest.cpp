/*
 * Runs the catalogue on four demo clouds and one text file and checks the images, the counters and
 * the state of the actions. A test builds its own TCatalogRig, starts a run through the start
 * action and turns the event loop until no run is in progress. Aborting and hiding are checked
 * without a turn of the loop in between, so they have to take effect at once.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>

#include "KqRadioGroup.h"
#include "LasCatalogSupport.h"
#include "LasViewFileLas.h"

namespace {

class LasCatalogTest : public ::testing::Test {
 protected:
  // Declared first because members are built in this order: the application object has to exist
  // before a test creates widgets.
  QApplication& xApp = xUiAppF();
  TAppTestConf xConf;
  TRecordingSink xSink{true};
};

TEST_F(LasCatalogTest, OneImagePerCloudInTheChosenFormat) {
  TCatalogRig x;
  EXPECT_EQ(x.fr->Caption(), QStringLiteral("Katalog"));
  EXPECT_EQ(x.fr->iProjOrderF(), 6);
  ASSERT_TRUE(x.fRunF());
  EXPECT_EQ(x.asOutF(), (QStringList{"demo_f1.png", "demo_f3.png", "demo_f6.png", "demo_f8.png"}));
  EXPECT_EQ(x.fr->iWrittenF(), 4);
  EXPECT_EQ(x.fr->iSkippedF(), 1);  // readme.txt
  EXPECT_TRUE(xSink.xStatus.contains(QStringLiteral("Katalog: 4 Bilder geschrieben, 1 übersprungen")));
  EXPECT_FALSE(x.fr->pbr->isVisible());
  EXPECT_TRUE(x.fr->acStart->isEnabled());
  EXPECT_FALSE(x.fr->acAbort->isEnabled());
  EXPECT_FALSE(QImage(TCatalogRig::sQF(x.xOut / "demo_f3.png")).isNull());

  x.fr->rgpFormatOut->SetItemIndex(1);
  ASSERT_TRUE(x.fRunF());
  EXPECT_TRUE(x.asOutF().contains(QStringLiteral("demo_f8.jpg")));
  EXPECT_EQ(x.asOutF().filter(QStringLiteral(".jpg")).size(), 4);
}

TEST_F(LasCatalogTest, AbortedRunStartsAgainAndHidingAborts) {
  TCatalogRig x;
  x.fr->acStart->trigger();
  ASSERT_TRUE(x.fr->fInProgressF());
  EXPECT_TRUE(x.fr->pbr->isVisible());
  x.fr->acAbort->trigger();  // before the first file is complete
  EXPECT_FALSE(x.fr->fInProgressF());
  EXPECT_LT(x.fr->iWrittenF(), 4);
  ASSERT_TRUE(x.fRunF());
  EXPECT_EQ(x.fr->iWrittenF(), 4);

  x.fr->acStart->trigger();
  x.fr->HideP();
  EXPECT_FALSE(x.fr->fInProgressF());
  EXPECT_FALSE(x.fr->acAbort->isEnabled());
}

TEST_F(LasCatalogTest, FileThatNeverCompletesIsSkippedAfterTheWait) {
  TCatalogRig x;
  x.fr->iWaitMs = 1;  // no load completes within a millisecond and a turn of the loop
  ASSERT_TRUE(x.fRunF());
  // The five files are each counted once, however the timing falls. The text file accounts for one
  // skip, so a second one is a cloud that ran out of time.
  EXPECT_EQ(x.fr->iWrittenF() + x.fr->iSkippedF(), 5);
  EXPECT_GT(x.fr->iSkippedF(), 1);
}

// Another read of the file ending before the view's own read brought its layer
// takes no picture of the empty view: the picture waits for the layer.
TEST_F(LasCatalogTest, AReadEndingBeforeTheViewShowsTheFileTakesNoPicture) {
  TCatalogRig x;
  x.fr->acStart->trigger();
  ASSERT_TRUE(x.fr->fInProgressF());
  TLasFileLoad xOther;
  // Stands in for a foreign read of the very file the view is waiting for; with an empty name the
  // notification would concern no file.
  xOther.xFd.sFnFull = x.fr3dView->xListLasViewFile->FnWanted();
  ASSERT_FALSE(xOther.xFd.sFnFull.isEmpty());
  xNotiPoolTotal->NotifyP(&xOther);
  QCoreApplication::processEvents();
  const auto* l = dynamic_cast<const TLasViewFileLas*>(x.fr3dView->xListLasViewFile->xLvfByNameF(xOther.xFd.sFnFull));
  EXPECT_TRUE(x.fr->iWrittenF() == 0 || (l && l->fAllBlocksDrawnF())) << "a picture of a view without the file";
  ASSERT_TRUE(fWaitForF([&] { return !x.fr->fInProgressF(); }, 120000));
  EXPECT_EQ(x.fr->iWrittenF(), 4);
}

TEST_F(LasCatalogTest, OneOfLasAndLazStaysTicked) {
  TCatalogRig x;
  x.fr->xcbxLAS->setChecked(false);
  // Unticking the last ticked box ticks the other one again.
  x.fr->xcbxLAZ->setChecked(false);
  EXPECT_TRUE(x.fr->xcbxLAS->isChecked());
  EXPECT_FALSE(x.fr->xcbxLAZ->isChecked());
}

TEST_F(LasCatalogTest, Picture) {
  TfmRes xRes(nullptr);
  // Points to a local object, so it is cleared before that ends; the inner block destroys the rig
  // while it is still set.
  fmRes = &xRes;
  {
    TCatalogRig x;
    // Without a parent the frame is a window of its own, hidden until shown again, and the rig's
    // top widget no longer deletes it: the test does.
    x.fr->setParent(nullptr);
    x.fr->resize(420, 360);
    x.fr->show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(QImage(sScreenshotP(x.fr, QStringLiteral("catalog"))).isNull());
    delete x.fr;
  }
  fmRes = nullptr;
}

}  // namespace
