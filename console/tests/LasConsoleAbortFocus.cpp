// Abort through the keys of a real window: F5 on three lines, two end,
// Shift+Escape while the third runs, Yes. The two that ended keep the
// result sh gives them, in their line marks and their panes alike.
#include <gtest/gtest.h>

#include <QAction>
#include <QTest>

#include "ConsoleRig.h"
#include "ShTwin.h"

namespace {

TEST(ConsoleAbortKeys, ShiftEscapeEndsOnlyTheRunStillGoing) {
  const QStringList xLines = {"quistal -i a.laz -o one.laz", "quistor -i a.laz -o two.laz",
                              "dunmere -i a.laz -o three.laz -sleep 30000"};
  TConsoleRig x;
  x.xOwner.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&x.xOwner));
  x.xHost.fAskAbort = true;
  x.TextSetP(xLines.join(u'\n') + u'\n');
  ASSERT_TRUE(x.fWaitF([&] { return !x.fr->tmInit->isActive(); }));
  x.fr->textConsole->setFocus();
  QTest::keyClick(x.fr->textConsole, Qt::Key_F5);
  ASSERT_TRUE(x.fWaitF([&] {
    return x.xItemF(0)->eLrisState == lrisDone && x.xItemF(1)->eLrisState == lrisDone &&
           x.iStampF("start", "dunmere") > 0;
  }));
  ASSERT_EQ(x.xItemF(2)->eLrisState, lrisRunning);
  int iAsked = 0;
  ModalAnswerP([&](QDialog* xDlg) {
    ++iAsked;
    xDlg->findChild<QPushButton*>("Yes")->click();
  });
  x.fr->textConsole->CaretSetP(2, 0);
  QTest::keyClick(x.fr->textConsole, Qt::Key_Escape, Qt::ShiftModifier);
  ASSERT_TRUE(x.fWaitDoneF(20000));
  EXPECT_EQ(iAsked, 1);

  // sh runs the two lines that ended in a twin folder: its exit status and
  // files are what the console shows for them.
  const QString sTwin = x.sFolder + "sh/";
  shtwin::FolderFillP(sTwin);
  for (int i = 0; i < 2; ++i) {
    const shtwin::TShRun xSh = shtwin::xShRunF(sTwin, xLines[i], sTwin + "script.sh");
    ASSERT_TRUE(xSh.fFinished) << i;
    const TLasRunItmRes eSh = xSh.iExit == 0 ? lrirOk : lrirErr;
    EXPECT_EQ(x.xItemF(i)->eLrirRes, eSh) << i;
    const QString sOut = i == 0 ? "one.laz" : "two.laz";
    EXPECT_EQ(shtwin::xTreeF(sTwin).value(sOut), shtwin::xTreeF(x.sFolder).value(sOut)) << i;
  }
  EXPECT_EQ(x.xItemF(2)->eLrirRes, lrirErr);
  EXPECT_EQ(x.iStampF("end", "dunmere"), -1);  // killed
  // marks and panes agree with the results
  for (int i = 0; i < 3; ++i) {
    const TLasRunItem* xLri = x.xItemF(i);
    ASSERT_TRUE(xLri->xFrOut) << i;
    EXPECT_EQ(x.fr->textConsole->iMarkF(i), xLri->eLrirRes == lrirOk ? 41 : 42) << i;
    EXPECT_EQ(xLri->xFrOut->textRes->palette().color(QPalette::Base),
              TfrLasConsoleRes::xResColorF(xLri->eLrirRes))
        << i;
  }
  EXPECT_TRUE(x.fr->grab().save(QCoreApplication::applicationDirPath() + "/console_abort.png"));
}

}  // namespace
