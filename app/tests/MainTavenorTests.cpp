// The main window as the program's set-up makes it, offscreen: creation
// order, frames and hosts, the file list's selection reaching the pool and
// the information view, the version-check timing, the big-file warning, the
// search path, the history bar, the context help, and a frame that fails.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTextCursor>
#include <QLabel>
#include <QApplication>
#include <QMainWindow>
#include <cstdlib>
#include <functional>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QAbstractButton>
#include <QTest>

#include "DataArgumentCache.h"
#include "DataMain.h"
#include "DataUser.h"
#include "DemoCloud.h"
#include "KqComponent.h"
#include "KqConfList.h"
#include "KqDockSite.h"
#include "KqProjStore.h"
#include "KqRadioGroup.h"
#include "KqRes.h"
#include "KqVclTextEditor.h"
#include "LasConsole.h"
#include "LasFiles.h"
#include "LasGL3dViewPool.h"
#include "LasNote.h"
#include "QuistalView.h"
#include "Settings.h"
#include "TavenorTestSupport.h"
#include "ViewRoom.h"

namespace {

TEST(MainTavenor, SetUpMakesModulesAndWindowInOrderWithEveryLandedFrame) {
  TfmMainTavenor& xMain = xShellF();
  QStringList asOrder;
  for (QObject* x : xComponentsF(QCoreApplication::instance()))
    for (const char* sClass : {"TfmRes", "Tdm", "TdmUser", "TdmArgumentCache", "TfmMainTavenor"})
      if (QString::fromLatin1(x->metaObject()->className()) == QLatin1String(sClass)) asOrder << sClass;
  EXPECT_EQ(asOrder, (QStringList{"TfmRes", "Tdm", "TdmUser", "TdmArgumentCache", "TfmMainTavenor"}));
  EXPECT_EQ(xKqInstanceF().sCompany, "Corvanel");
  EXPECT_EQ(xKqInstanceF().sProject, "tavenor");
  EXPECT_EQ(xKqMainForm, static_cast<IKqMainForm*>(&xMain));
  ASSERT_TRUE(xKqLang);
  EXPECT_EQ(xKqLang->aiImgLang[eLi_de], 105);
  EXPECT_EQ(xKqLang->aiImgLang[eLi_pt], 221);
  EXPECT_EQ(xKqLang->aiImgLang[eLi_fr], -1);

  // the frames, each in its dock panel, and the hosts the view and the console ask
  ASSERT_TRUE(frSettings);
  for (QWidget* x : std::initializer_list<QWidget*>{frSettings, xMain.frLasFiles, xMain.frQuistalView,
                                                    xMain.frLasNote, xMain.frLasGL3dView}) {
    ASSERT_TRUE(x);
    auto* xFr = qobject_cast<TfrKqAll*>(x);
    ASSERT_TRUE(xFr->xDockPanelF()) << x->objectName().toStdString();
    EXPECT_EQ(xFr->xDockPanelF()->objectName(), "pnl" + x->objectName().mid(2));
  }
  EXPECT_EQ(xMain.frLasNote->objectName(), "frLasNote0");
  EXPECT_EQ(xMain.frLasGL3dView->objectName(), "fr3dView");
  EXPECT_EQ(&xLasViewHostF(), static_cast<ILasViewHost*>(&xMain));
  EXPECT_EQ(&xLasConsoleHostF(), static_cast<ILasConsoleHost*>(&xMain));
  EXPECT_EQ(xLasViewHostF().iPntShowMaxF(), uint64_t(frSettings->udViewPntCntTotal->value()) * 1000);

  // the INI file of the data folder is the one writer of every storage kind
  xMain.xConf->SaveP();
  EXPECT_TRUE(QFileInfo::exists(sDataDirF() + "tavenor.ini"));
  EXPECT_FALSE(QFileInfo::exists(sProgramDirF() + "tavenor.ini"));
  EXPECT_EQ(TKqConfManager::xConfWriterF(ctDbLocal).sConfGetF("frSettings", "cbxAskUserMode", "x"), "0");
}

TEST(MainTavenor, SelectionReachesTheInformationViewAndThePoolOnlyWhenTheViewDoesNotTakeIt) {
  TfmMainTavenor& xMain = xShellF();
  testkit::TempDir xDir;
  DemoCloudOptions o;
  o.points = 2000;
  write_demo_cloud((xDir / "a.las").string(), o);
  testkit::writeFile(xDir / "b.txt", "some text\n");
  struct TReq {
    QString sFn;
    bool fHeaderOnly, fPreview;
  };
  QList<TReq> axReq;
  // the list shows an empty folder: only the notices below reach the main window
  testkit::TempDir xEmpty;
  xMain.frLasFiles->SetDirectory(QString::fromStdString(xEmpty.path().string()));
  WaitMsP(300);
  const auto xOld = xMain.xPoolGetP;
  xMain.xPoolGetP = [&](const TFileData& xFd, bool fHeaderOnly, bool fPreview) {
    axReq.append({xFd.sFn, fHeaderOnly, fPreview});
  };
  TFileData xFd;
  xFd.sFn = "a.las";
  xFd.sFnFull = QString::fromStdString((xDir / "a.las").string());
  xFd.fSelected = true;
  xMain.frLasFiles->xNotiFile->NotifyP(xFd);
  EXPECT_TRUE(axReq.isEmpty()) << "the 3D view loads a LAS file itself";
  EXPECT_TRUE(fWaitForF([&] { return xMain.frQuistalView->frEditFilename->text() == xFd.sFnFull; }));

  TFileData xTxt = xFd;
  xTxt.sFn = "b.txt";
  xTxt.sFnFull = QString::fromStdString((xDir / "b.txt").string());
  xTxt.fSelected = false;
  xMain.frLasFiles->xNotiFile->NotifyP(xTxt);
  EXPECT_TRUE(axReq.isEmpty()) << "neither preloading nor a marked selection: "
                               << (axReq.isEmpty() ? std::string() : axReq[0].sFn.toStdString());
  xTxt.fSelected = true;
  xMain.frLasFiles->xNotiFile->NotifyP(xTxt);
  EXPECT_TRUE(fWaitForF([&] { return xMain.frQuistalView->frEditFilename->text() == xTxt.sFnFull; }));
  ASSERT_EQ(axReq.size(), 1);
  EXPECT_TRUE(axReq[0].fHeaderOnly);
  frSettings->cbxViewPreloadOnSelect->setChecked(true);
  frSettings->cbxViewUsePreview->setChecked(true);
  xMain.frLasFiles->xNotiFile->NotifyP(xTxt);
  frSettings->cbxViewPreloadOnSelect->setChecked(false);
  frSettings->cbxViewUsePreview->setChecked(false);
  ASSERT_EQ(axReq.size(), 2);
  EXPECT_FALSE(axReq[1].fHeaderOnly);
  EXPECT_TRUE(axReq[1].fPreview);
  xMain.xPoolGetP = xOld;
  fWaitForF([&] { return !xMain.frQuistalView->fPreviewBusyF(); });
}

TEST(MainTavenor, VersionCheckRunsEveryTwelfthActionAndActionsPushTheTimerBack) {
  TfmMainTavenor& xMain = xShellF();
  // the count starts anew from a multiple of twelve
  while (xMain.ActionCnt() % 12 != 0) xMain.acToolbarShow->trigger();
  const int iChecks = xMain.VersionCheckCnt();
  ASSERT_TRUE(xMain.tmVersionCheck->isActive());
  xMain.tmVersionCheck->start(20000);
  WaitMsP(300);
  for (int i = 1; i <= 24; ++i) {
    xMain.acToolbarShow->trigger();
    EXPECT_EQ(xMain.VersionCheckCnt(), iChecks + i / 12) << "action " << i;
  }
  EXPECT_GT(xMain.tmVersionCheck->remainingTime(), 19500) << "each action restarts the countdown";
  xMain.ProjChangedP(false);
  EXPECT_GT(xMain.tmVersionCheck->remainingTime(), 19500);

  // the timer fires once and stays off; later actions do not start it again
  xMain.tmVersionCheck->setInterval(1);
  xMain.tmVersionCheck->start();
  ASSERT_TRUE(fWaitForF([&] { return !xMain.tmVersionCheck->isActive(); }, 5000));
  EXPECT_EQ(xMain.VersionCheckCnt(), iChecks + 3);
  xMain.acToolbarShow->trigger();
  EXPECT_FALSE(xMain.tmVersionCheck->isActive());
  xMain.tmVersionCheck->setInterval(20000);
}

TEST(MainTavenor, BigFileWarningOncePerRunFromFiveMillionPoints) {
  TfmMainTavenor& xMain = xShellF();
  int iBoxes = 0;
  QTimer xAnswer;
  xAnswer.setInterval(10);
  QObject::connect(&xAnswer, &QTimer::timeout, [&] {
    if (auto* xDlg = qobject_cast<QDialog*>(QApplication::activeModalWidget()); xDlg && xDlg->isVisible()) {
      ++iBoxes;
      xDlg->accept();
    }
  });
  xAnswer.start();
  ASSERT_FALSE(xMain.BigFileWarnDone());
  xMain.BigFileWarnCntP(4999999);
  EXPECT_EQ(iBoxes, 0);
  EXPECT_FALSE(xMain.BigFileWarnDone());
  xMain.BigFileWarnCntP(5000000);
  EXPECT_EQ(iBoxes, 1);
  EXPECT_TRUE(xMain.BigFileWarnDone());
  xMain.BigFileWarnCntP(9000000);
  EXPECT_EQ(iBoxes, 1) << "a second big file in the same run";
}

TEST(MainTavenor, ToolsFolderGoesInFrontOfThePathOnce) {
  xShellF();
  testkit::TempDir xDir;
  const QString sDir = QString::fromStdString(xDir.path().string());
  const QByteArray xOld = qgetenv("PATH");
  qputenv("PATH", "/usr/bin:/bin");
  TfmMainTavenor::SearchPathPrependP(sDir + '/');
  const QString sOnce = qEnvironmentVariable("PATH");
  EXPECT_EQ(sOnce, sDir + "/:/usr/bin:/bin");
  TfmMainTavenor::SearchPathPrependP(sDir);
  TfmMainTavenor::SearchPathPrependP(sDir + '/');
  EXPECT_EQ(qEnvironmentVariable("PATH"), sOnce);
  qputenv("PATH", xOld);
}

TEST(MainTavenor, ProjectHistoryBarHiddenAtZeroElseOneButtonPerEntry) {
  TfmMainTavenor& xMain = xShellF();
  ASSERT_TRUE(xMain.frKqProj);
  const QStringList asOld = xMain.frKqProj->xStore->Hist();
  // the history lists files that are there
  testkit::TempDir xDir;
  const QString sDir = QString::fromStdString(xDir.path().string());
  std::filesystem::create_directories(xDir / "a");
  std::filesystem::create_directories(xDir / "b");
  testkit::writeFile(xDir / "a" / "survey_north.quelt", "{}");
  testkit::writeFile(xDir / "b" / "a_rather_long_project_name.quelt", "{}");
  xMain.frKqProj->xStore->SetHist(
      {sDir + "/a/survey_north.quelt", sDir + "/b/a_rather_long_project_name.quelt"});
  frSettings->udProjHistTbrCnt->setValue(0);
  xMain.HistBarUpdateP();
  EXPECT_FALSE(xMain.lbHistT->isVisibleTo(xMain.pnlHist));
  EXPECT_FALSE(xMain.tbrProjHist->isVisibleTo(xMain.pnlHist));
  frSettings->udProjHistTbrCnt->setValue(5);
  xMain.HistBarUpdateP();
  EXPECT_TRUE(xMain.lbHistT->isVisibleTo(xMain.pnlHist));
  const QList<QToolButton*> axBtn = xMain.tbrProjHist->findChildren<QToolButton*>(QRegularExpression("^xbtnProjHist"));
  ASSERT_EQ(axBtn.size(), 2);
  EXPECT_EQ(axBtn[0]->text(), "survey_north");
  EXPECT_EQ(axBtn[1]->text(), "a_rather_lon...");
  EXPECT_EQ(axBtn[1]->toolTip(), sDir + "/b/a_rather_long_project_name.quelt");
  EXPECT_EQ(iTagF(axBtn[1]), 1);
  // One entry fewer: the button left over is hidden, not left showing the file that went.
  xMain.frKqProj->xStore->HistRemoveP(sDir + "/a/survey_north.quelt");
  EXPECT_EQ(axBtn[0]->text(), "a_rather_lon...");
  EXPECT_FALSE(axBtn[1]->isVisibleTo(xMain.pnlHist));
  xMain.frKqProj->xStore->SetHist(asOld);
}

TEST(MainTavenor, ContextHelpFindsTheToolOfTheActiveFrame) {
  TfmMainTavenor& xMain = xShellF();
  ASSERT_TRUE(fWaitForF([] { return dm && dm->ZConnection1->Connected(); }))
      << sLogViewTextF().right(3000).toStdString();
  dmArgumentCache->RefreshFullP();
  TfrQuistalView* xFr = xMain.frQuistalView;
  xMain.SetFrameActive(xFr);
  xFr->textInfo->setPlainText("quistal64;-i");
  QTextCursor c = xFr->textInfo->textCursor();
  c.setPosition(1);
  xFr->textInfo->setTextCursor(c);
  xMain.acHelp->trigger();
  EXPECT_TRUE(sLogViewTextF().contains("help: [quistal] [")) << sLogViewTextF().right(600).toStdString();
  xFr->textInfo->setPlainText("nosuchtool");
  xMain.acHelp->trigger();
  EXPECT_TRUE(xMain.xlbInfo->text().contains("[nosuchtool]")) << xMain.xlbInfo->text().toStdString();
  xMain.SetFrameActive(nullptr);
}

TEST(MainTavenor, StatusLineTurnsSalmonForWarningsAndCopiesOnClick) {
  TfmMainTavenor& xMain = xShellF();
  xMain.InfoP("Achtung", ltWarning, 0.0, false);
  EXPECT_EQ(xMain.pnlSbr->palette().color(QPalette::Window), QColor(250, 128, 114));
  xMain.InfoP("Alles gut", ltInfo, 0.0, false);
  EXPECT_NE(xMain.pnlSbr->palette().color(QPalette::Window), QColor(250, 128, 114));
  QMouseEvent xClick(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
  QApplication::sendEvent(xMain.xlbInfo, &xClick);
  EXPECT_EQ(QApplication::clipboard()->text(), "Alles gut");
  EXPECT_TRUE(xMain.xlbInfo->text().startsWith("Alles gut (")) << xMain.xlbInfo->text().toStdString();
}

// An error in the status line stays in front of the hints set after it (the
// console's "Strg-Return ..." at a run's end) while its display time runs;
// then the hints show again. Warnings and errors replace each other.
TEST(MainTavenor, AHintNeverCoversAnErrorWhileItShows) {
  TfmMainTavenor& xMain = xShellF();
  ASSERT_TRUE(xMain.frLasConsole);
  const QColor xSalmon(250, 128, 114);
  LogP("Laufstatistik kann nicht gespeichert werden: database or disk is full", ltError);
  ASSERT_TRUE(xMain.xlbInfo->text().contains("database or disk is full")) << xMain.xlbInfo->text().toStdString();
  for (const TLasRunTotalState e : {lrtRunning, lrtDone}) xMain.frLasConsole->SetLrtRunState(e);
  EXPECT_TRUE(xMain.xlbInfo->text().contains("database or disk is full")) << xMain.xlbInfo->text().toStdString();
  xMain.InfoP("Eingabehilfe", ltInfo, 10, false);
  EXPECT_TRUE(xMain.xlbInfo->text().contains("database or disk is full")) << xMain.xlbInfo->text().toStdString();
  EXPECT_EQ(xMain.pnlSbr->palette().color(QPalette::Window), xSalmon);
  EXPECT_TRUE(xMain.grab().save(QCoreApplication::applicationDirPath() + "/main_status_error_kept.png"));
  xMain.InfoP("Achtung: neuer", ltWarning, 10, false);
  EXPECT_EQ(xMain.xlbInfo->text(), "Achtung: neuer");
  // what answers the user's next press shows over the warning, a hint after it not
  for (const QEvent::Type e : {QEvent::MouseButtonPress, QEvent::KeyPress}) {
    xMain.InfoP("Achtung: neuer", ltWarning, 10, false);
    xMain.InfoP("Eingabehilfe", ltInfo, 10, false);
    EXPECT_EQ(xMain.xlbInfo->text(), "Achtung: neuer");
    if (e == QEvent::MouseButtonPress) {
      QMouseEvent xPress(e, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(xMain.frLasConsole, &xPress);
    } else {
      QKeyEvent xPress(e, Qt::Key_Plus, Qt::NoModifier, QStringLiteral("+"));
      QCoreApplication::sendEvent(xMain.frLasConsole, &xPress);
    }
    xMain.InfoP("Ansicht [v1] existiert bereits.", ltInfo, 10, false);
    EXPECT_EQ(xMain.xlbInfo->text(), "Ansicht [v1] existiert bereits.") << int(e);
  }
  // The display time ends as the countdown ends it: the next hint shows.
  xMain.InfoOffP();
  xMain.frLasConsole->SetLrtRunState(lrtRunning);
  EXPECT_TRUE(xMain.xlbInfo->text().contains("Shift-Escape")) << xMain.xlbInfo->text().toStdString();
  EXPECT_NE(xMain.pnlSbr->palette().color(QPalette::Window), xSalmon);
  xMain.frLasConsole->SetLrtRunState(lrtDone);
  xMain.InfoOffP();
}

// A frame whose creation fails is logged with its context and the start goes on.
// A panel whose minimum size is negative makes Qt warn on every layout pass.
TEST(MainTavenor, NoDockPanelHasANegativeMinimumSize) {
  TfmMainTavenor& xMain = xShellF();
  const QList<QDockWidget*> axPanels = xMain.findChildren<QDockWidget*>();
  ASSERT_GT(axPanels.size(), 5);
  for (QDockWidget* x : axPanels) {
    ASSERT_TRUE(x->layout());
    const QSize xMin = x->layout()->totalMinimumSize();
    EXPECT_GE(xMin.width(), 0) << x->objectName().toStdString();
    EXPECT_GE(xMin.height(), 0) << x->objectName().toStdString();
  }
}

// The window made smaller and large again, as a user drags its corner: the
// panels beside, above and below the 3D view gave way in the smaller window
// (the window's layout, or the room made for the viewer), and in the large one
// the viewer is as wide and as high as before, whichever tab of the group below
// the 3D view was chosen in the large window; one chosen in the small window
// stays in front.
TEST(MainTavenor, ViewerHasItsSizeBackWhenTheWindowGrowsAgain) {
  TfmMainTavenor& xMain = xShellF();
  auto* xRoom = xMain.findChild<TViewRoom*>(QStringLiteral("xViewRoom"));
  ASSERT_TRUE(xRoom);
  QWidget* xViewer = xMain.frLasGL3dView->pnlMain;
  auto* xConsole = qobject_cast<QDockWidget*>(xMain.frLasConsole->xDockPanelF());
  ASSERT_TRUE(xConsole);
  const QList<QDockWidget*> axGroup = QList<QDockWidget*>{xConsole} + xMain.tabifiedDockWidgets(xConsole);
  ASSERT_GE(axGroup.size(), 3) << "the panels below the 3D view share their place as tabs";
  const auto fFrontF = [&](QDockWidget* x) { return xMain.rect().intersects(x->geometry()); };
  const QSize xSizeWas = xMain.size();
  // the window laid out at its size (its layout requests handled), as the room looks at it
  const auto fSettledF = [&](QSize x) {
    QCoreApplication::sendPostedEvents();
    return xMain.size() == x;
  };
  // a window lower, one narrower, one both; the tabs as they are, or others chosen; and one
  // that passed through 150 sizes after the small one, as a drag of its corner does
  struct TCase {
    int iTab;
    QSize xSmall;
    int iPassed;
  };
  QList<TCase> axCases;
  for (const int iTab : {0, 1, 2})
    for (const QSize xSmall : {QSize(1600, 700), QSize(1250, 1000), QSize(1100, 720)}) axCases.append({iTab, xSmall, 0});
  axCases.append({1, QSize(1024, 700), 150});
  for (const auto& [iTab, xSmall, iPassed] : axCases) {
      const std::string sCase = std::to_string(xSmall.width()) + " x " + std::to_string(xSmall.height()) +
                                (iTab ? ", tab " + axGroup[iTab]->objectName().toStdString() + " chosen" : "") +
                                (iPassed ? ", then " + std::to_string(iPassed) + " sizes" : "");
      xMain.resize(1600, 1000);
      ASSERT_TRUE(fWaitForF([&] { return fSettledF({1600, 1000}); }));
      // the room looks at each size as it does once the window's size settled
      ASSERT_TRUE(xRoom->fEnsureF());
      axGroup[iTab]->raise();
      ASSERT_TRUE(fWaitForF([&] { return fSettledF({1600, 1000}) && fFrontF(axGroup[iTab]); })) << sCase;
      const QSize xLarge = xViewer->size();
      xMain.resize(xSmall);
      ASSERT_TRUE(fWaitForF([&] { return fSettledF(xSmall); }));
      ASSERT_TRUE(xRoom->fEnsureF());
      ASSERT_NE(xViewer->size(), xLarge) << sCase;
      // another tab chosen in the small window
      QDockWidget* xChosen = axGroup[(iTab + 1) % axGroup.size()];
      xChosen->raise();
      ASSERT_TRUE(fWaitForF([&] { return fFrontF(xChosen); })) << sCase;
      for (int i = 0; i < iPassed; ++i) {
        const QSize x(xSmall.width() + i, xSmall.height() + i % 3);
        xMain.resize(x);
        ASSERT_TRUE(fWaitForF([&] { return fSettledF(x); }));
        xRoom->fEnsureF();
      }
      xMain.resize(1600, 1000);
      const auto fNearF = [&] {
        return std::abs(xViewer->width() - xLarge.width()) <= 4 && std::abs(xViewer->height() - xLarge.height()) <= 4;
      };
      fWaitForF(fNearF);
      EXPECT_TRUE(fNearF()) << "after " << sCase << " the viewer is " << xViewer->width() << " x "
                            << xViewer->height() << " instead of " << xLarge.width() << " x " << xLarge.height();
      EXPECT_TRUE(fFrontF(xChosen)) << sCase << ": " << xChosen->objectName().toStdString()
                                    << " chosen in the small window went behind";
      // what a save writes: the large window's arrangement
      EXPECT_TRUE(xMain.xDockSite->xLayoutF().contains("\nwindow 1600 1000\n")) << sCase;
  }
  axGroup[0]->raise();
  xMain.resize(xSizeWas);
}

// Whose arrangement it is, for the 3D view's room and for the project: the
// user's once a press on a panel's title bar or on a separator and its release
// left panels in other places (the project is changed then, and only then);
// not when the program moves a panel while a click inside a panel's content
// or on a tab is handled.
TEST(MainTavenor, ArrangementIsTheUsersOnlyWhenATitleBarOrASeparatorMovedPanels) {
  TfmMainTavenor& xMain = xShellF();
  TKqDockSite* s = xMain.xDockSite;
  TKqProjStore* xStore = xMain.frKqProj->xStore;
  const QString sProjWas = xStore->ProjFile();
  auto* xRoom = xMain.findChild<TViewRoom*>(QStringLiteral("xViewRoom"));
  ASSERT_TRUE(xRoom);
  auto* xPanel = qobject_cast<QDockWidget*>(xMain.frQuistalView->xDockPanelF());
  auto* xFiles = qobject_cast<QDockWidget*>(xMain.frLasFiles->xDockPanelF());
  ASSERT_TRUE(xPanel && xFiles && xPanel->isVisible() && xFiles->isVisible());
  // a window wide enough for the panels beside each other: the room moves none of them
  const QSize xSizeWas = xMain.size();
  xMain.resize(1600, 1000);
  const QByteArray xWas = s->xLayoutF();
  int iUsers = 0;
  const QMetaObject::Connection xCount = QObject::connect(xRoom, &TViewRoom::UserArranged, [&iUsers] { ++iUsers; });
  const auto xMouseP = [](QWidget* w, QEvent::Type e, QPoint xAt) {
    QMouseEvent x(e, xAt, w->mapToGlobal(xAt), Qt::LeftButton,
                  e == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &x);
  };
  // the separator right of the file list, at its middle
  const auto xSeparatorF = [&] {
    QPoint x = xFiles->geometry().center();
    x.setX(xFiles->geometry().right() + 2);
    return x;
  };
  struct TCase {
    const char* sWhat;
    std::function<void()> xDoP;
    bool fUsers;
  };
  const TCase axCases[] = {
      {"a click in the file list while the program floats a panel",
       [&] {
         const QPoint xAt = xFiles->widget()->rect().center();
         xMouseP(xFiles->widget(), QEvent::MouseButtonPress, xAt);
         xPanel->setFloating(true);
         xMouseP(xFiles->widget(), QEvent::MouseButtonRelease, xAt);
       },
       false},
      {"a click on a tab while the program floats a panel",
       [&] {
         QTabBar* xBar = nullptr;
         for (QTabBar* x : xMain.findChildren<QTabBar*>(Qt::FindDirectChildrenOnly))
           if (x->isVisible() && x->count() > 1) xBar = x;
         ASSERT_TRUE(xBar);
         const QPoint xAt = xBar->tabRect(xBar->count() - 1).center();
         xMouseP(xBar, QEvent::MouseButtonPress, xAt);
         xPanel->setFloating(true);
         xMouseP(xBar, QEvent::MouseButtonRelease, xAt);
       },
       false},
      {"a double click on a panel's title bar",
       [&] {
         const QPoint xAt(12, 6);
         xMouseP(xPanel, QEvent::MouseButtonPress, xAt);
         xMouseP(xPanel, QEvent::MouseButtonRelease, xAt);
         xMouseP(xPanel, QEvent::MouseButtonPress, xAt);
         xMouseP(xPanel, QEvent::MouseButtonDblClick, xAt);
         xMouseP(xPanel, QEvent::MouseButtonRelease, xAt);
       },
       true},
      {"a separator dragged",
       [&] {
         const QPoint xAt = xSeparatorF();
         xMouseP(&xMain, QEvent::MouseButtonPress, xAt);
         xMouseP(&xMain, QEvent::MouseMove, xAt + QPoint(20, 0));
         xMouseP(&xMain, QEvent::MouseMove, xAt + QPoint(40, 0));
         // the window moves the separator once the moves are handled
         const int iWas = xFiles->width();
         fWaitForF([&] { return xFiles->width() != iWas; });
         xMouseP(&xMain, QEvent::MouseButtonRelease, xAt + QPoint(40, 0));
       },
       true},
  };
  for (const TCase& c : axCases) {
    s->LayoutApplyP(xWas, QStringLiteral("test"));
    xRoom->ArrangedP();
    ASSERT_TRUE(fWaitForF([&] { return !xPanel->isFloating() && xPanel->isVisible(); })) << c.sWhat;
    const int iFilesWidth = xFiles->width();
    const bool fFloatingWas = xPanel->isFloating();
    // a project open, none being read (a read takes no change; a click in the
    // file list may have begun one for the file information)
    ASSERT_TRUE(fWaitForF([&] { return !xStore->Loading(); })) << c.sWhat;
    xStore->SetProjFile(QDir::tempPath() + QStringLiteral("/arranged.quelt"));
    xStore->SetProjChanged(false);
    iUsers = 0;
    c.xDoP();
    // the room looks once the release is handled: after it, what was posted now
    bool fLooked = false;
    QTimer::singleShot(0, &xMain, [&fLooked] { fLooked = true; });
    ASSERT_TRUE(fWaitForF([&] { return fLooked; })) << c.sWhat;
    // the gesture did what it says
    EXPECT_TRUE(xPanel->isFloating() != fFloatingWas || xFiles->width() != iFilesWidth) << c.sWhat;
    EXPECT_EQ(iUsers, c.fUsers ? 1 : 0) << c.sWhat;
    EXPECT_EQ(xStore->ProjChanged(), c.fUsers) << c.sWhat;
  }
  xStore->SetProjChanged(false);
  xStore->SetProjFile(sProjWas);
  s->LayoutApplyP(xWas, QStringLiteral("test"));
  QObject::disconnect(xCount);
  xMain.resize(xSizeWas);
  xRoom->ArrangedP();
}

// The viewer keeps less than its share only where the user dragged a separator
// to leave it less: an arrangement of the user's that left it less otherwise
// (a panel closed by its button, which the window lays out anew) gives it its
// share back, and so does the same window size brought back later.
TEST(MainTavenor, OnlyASeparatorLetGoLeavesTheViewerLessThanItsShare) {
  TfmMainTavenor& xMain = xShellF();
  auto* xRoom = xMain.findChild<TViewRoom*>(QStringLiteral("xViewRoom"));
  ASSERT_TRUE(xRoom);
  TfrLasGL3dViewPool* v = xMain.frLasGL3dView;
  auto* xFiles = qobject_cast<QDockWidget*>(xMain.frLasFiles->xDockPanelF());
  ASSERT_TRUE(xFiles && xFiles->isVisible());
  const QSize xSizeWas = xMain.size();
  const QByteArray xWas = xMain.xDockSite->xLayoutF();
  const auto fSettledF = [&](QSize x) {
    QCoreApplication::sendPostedEvents();
    return xMain.size() == x;
  };
  const auto xMouseP = [](QWidget* w, QEvent::Type e, QPoint xAt) {
    QMouseEvent x(e, xAt, w->mapToGlobal(xAt), Qt::LeftButton,
                  e == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &x);
  };
  xMain.resize(1600, 1000);
  ASSERT_TRUE(fWaitForF([&] { return fSettledF({1600, 1000}); }));
  ASSERT_TRUE(xRoom->fEnsureF());
  const int iShare = xRoom->iViewerNeedF();
  ASSERT_GE(xRoom->iViewerWidthF(), iShare);
  // the 3D view's own panels take the viewer's width, as a panel closed lets the window do;
  // the user's arrangement then (the room is told as by the close button)
  const auto xSqueezeP = [&] {
    v->dock3dView->resizeDocks({v->pnlControl, v->pnlMain}, {v->pnlControl->width() + v->pnlMain->width() / 2,
                                                             v->pnlMain->width() / 2},
                               Qt::Horizontal);
    v->dock3dView->layout()->activate();
  };
  xSqueezeP();
  ASSERT_LT(xRoom->iViewerWidthF(), iShare);
  xRoom->UserArrangedP();
  EXPECT_TRUE(xRoom->fEnsureF());
  EXPECT_GE(xRoom->iViewerWidthF(), iShare) << "a panel closed by its button";

  // a separator dragged to leave the viewer less: that stays, also when the size comes back
  QPoint xAt = xFiles->geometry().center();
  xAt.setX(xFiles->geometry().right() + 2);
  const int iFilesWas = xFiles->width();
  xMouseP(&xMain, QEvent::MouseButtonPress, xAt);
  xMouseP(&xMain, QEvent::MouseMove, xAt + QPoint(20, 0));
  xMouseP(&xMain, QEvent::MouseMove, xAt + QPoint(400, 0));
  fWaitForF([&] { return xFiles->width() > iFilesWas + 100; });
  xMouseP(&xMain, QEvent::MouseButtonRelease, xAt + QPoint(400, 0));
  bool fLooked = false;
  QTimer::singleShot(0, &xMain, [&fLooked] { fLooked = true; });
  ASSERT_TRUE(fWaitForF([&] { return fLooked; }));
  const int iLeft = xRoom->iViewerWidthF();
  ASSERT_LT(iLeft, iShare) << "the separator was not dragged far enough";
  xRoom->fEnsureF();
  EXPECT_NEAR(xRoom->iViewerWidthF(), iLeft, 4) << "a separator let go";
  xMain.resize(1300, 900);
  ASSERT_TRUE(fWaitForF([&] { return fSettledF({1300, 900}); }));
  xRoom->fEnsureF();
  xMain.resize(1600, 1000);
  ASSERT_TRUE(fWaitForF([&] { return fSettledF({1600, 1000}); }));
  xRoom->fEnsureF();
  fWaitForF([&] { return std::abs(xRoom->iViewerWidthF() - iLeft) <= 4; });
  EXPECT_NEAR(xRoom->iViewerWidthF(), iLeft, 4) << "the size of the separator's drag again";
  xMain.xDockSite->LayoutApplyP(xWas, QStringLiteral("test"));
  xMain.resize(xSizeWas);
  xRoom->ArrangedP();
}

// The window at that size (its layout requests handled) and the room's look at it.
void RoomSizeP(QMainWindow& xMain, TViewRoom* xRoom, QSize x) {
  xMain.resize(x);
  ASSERT_TRUE(fWaitForF([&] {
    QCoreApplication::sendPostedEvents();
    return xMain.size() == x;
  }));
  xRoom->fEnsureF();
}

// An arrangement the user makes in a window smaller than the largest it had
// (the records of larger windows kept) stays as the window grows a little,
// and is what a save there writes, so the next start has it: the record of
// the larger window does not come back over it.
TEST(MainTavenor, AnArrangementMadeInASmallerWindowStaysAsItGrowsAndIsSaved) {
  TfmMainTavenor& xMain = xShellF();
  auto* xRoom = xMain.findChild<TViewRoom*>(QStringLiteral("xViewRoom"));
  ASSERT_TRUE(xRoom);
  auto* xPanel = qobject_cast<QDockWidget*>(xMain.frQuistalView->xDockPanelF());
  auto* xFiles = qobject_cast<QDockWidget*>(xMain.frLasFiles->xDockPanelF());
  ASSERT_TRUE(xPanel && xFiles && xPanel->isVisible() && !xPanel->isFloating());
  const QSize xSizeWas = xMain.size();
  const QByteArray xWas = xMain.xDockSite->xLayoutF();
  const auto fSizeP = [&](QSize x) { RoomSizeP(xMain, xRoom, x); };
  const auto fTabbedF = [&] { return xMain.tabifiedDockWidgets(xFiles).contains(xPanel); };
  // the user's arrangement in the large window
  xRoom->ArrangedP();
  fSizeP({1400, 900});
  xRoom->UserArrangedP();
  xRoom->fEnsureF();
  ASSERT_FALSE(fTabbedF());
  // and another in a smaller one: a panel moved into the tabs of the file list
  fSizeP({1100, 750});
  xMain.tabifyDockWidget(xFiles, xPanel);
  xMain.layout()->activate();
  xRoom->UserArrangedP();
  xRoom->fEnsureF();
  ASSERT_TRUE(fTabbedF());
  for (const QSize x : {QSize(1103, 753), QSize(1103, 750), QSize(1100, 750)}) {
    const std::string sCase = "grown to " + std::to_string(x.width()) + " x " + std::to_string(x.height());
    fSizeP(x);
    EXPECT_TRUE(fTabbedF()) << sCase << ": the larger window's arrangement came back";
    const QByteArray xSaved = xMain.xDockSite->xLayoutF();
    EXPECT_TRUE(xSaved.contains(QStringLiteral("\nwindow %1 %2\n").arg(x.width()).arg(x.height()).toUtf8()))
        << sCase << ": a save writes " << xSaved.mid(xSaved.indexOf("\nwindow "), 22).toStdString();
  }
  // read back as the next start reads it: the user's arrangement
  const QByteArray xSaved = xMain.xDockSite->xLayoutF();
  xMain.xDockSite->LayoutApplyP(xWas, QStringLiteral("test"));
  xRoom->ArrangedP(true);
  ASSERT_FALSE(fTabbedF());
  xMain.xDockSite->LayoutApplyP(xSaved, QStringLiteral("test"));
  xRoom->ArrangedP(true);
  xRoom->fEnsureF();
  EXPECT_TRUE(fTabbedF()) << "the arrangement saved";
  xMain.xDockSite->LayoutApplyP(xWas, QStringLiteral("test"));
  xMain.resize(xSizeWas);
  xRoom->ArrangedP();
}

// The user mode switched on the settings page, the settings closed by their
// close button after each switch, and the window made small and large again,
// in the orders the walks took: at 1024 x 700 the viewer has its share of
// the width in every mode.
TEST(MainTavenor, UserModesSwitchedInASmallWindowLeaveTheViewerItsShare) {
  TfmMainTavenor& xMain = xShellF();
  auto* xRoom = xMain.findChild<TViewRoom*>(QStringLiteral("xViewRoom"));
  ASSERT_TRUE(xRoom && frSettings);
  TfrLasGL3dViewPool* v = xMain.frLasGL3dView;
  QDockWidget* xSettings = frSettings->xDockPanelF();
  ASSERT_TRUE(xSettings);
  const QSize xSizeWas = xMain.size();
  const QSize xSmall(1024, 700), xLarge(1600, 1000);
  const auto SizeP = [&](QSize x) { RoomSizeP(xMain, xRoom, x); };
  const auto ModeP = [&](TLasUserMode e) {
    xMain.acSettings->trigger();
    ASSERT_TRUE(fWaitForF([&] { return xSettings->isVisible(); }));
    frSettings->rgpUserMode->SetItemIndex(e);
    emit frSettings->rgpUserMode->Click();
    ASSERT_TRUE(fWaitForF([&] { return frSettings->LasUserMode() == e; }));
    WaitMsP(300);
    if (!xSettings->isHidden()) {
      auto* b = xSettings->findChild<QAbstractButton*>(QStringLiteral("qt_dockwidget_closebutton"));
      ASSERT_TRUE(b && b->isVisible());
      QTest::mouseClick(b, Qt::LeftButton);
      ASSERT_TRUE(fWaitForF([&] { return xSettings->isHidden(); }));
    }
    WaitMsP(300);
  };
  const auto sViewF = [&] {
    return std::to_string(xRoom->iViewerWidthF()) + " px of " + std::to_string(xMain.width()) + " (controls at " +
           std::to_string(v->pnlControl->x()) + ", " + std::to_string(v->pnlControl->width()) + " px, layers at " +
           std::to_string(v->pnlProp->x()) + ", " + std::to_string(v->pnlProp->width()) + " px)";
  };
  // S, E: the mode; s, l: the small or the large window; d: dragged from the large to the small one
  for (const std::string sSteps : {"sSES", "lSsESE", "lSdESE", "lEsSlEsS"}) {
    SizeP(xLarge);
    ModeP(lumExpert);
    for (const char c : sSteps) {
      if (c == 's' || c == 'l') SizeP(c == 's' ? xSmall : xLarge);
      if (c == 'd')
        for (int i = 110; i >= 0; --i) SizeP(QSize(xSmall.width() + i * 5, xSmall.height() + i * 3));
      if (c == 'S' || c == 'E') ModeP(c == 'S' ? lumSimple : lumExpert);
      if (::testing::Test::HasFatalFailure()) return;
      if (xMain.size() != xSmall) continue;
      fWaitForF([&] { return xRoom->iViewerWidthF() >= xRoom->iViewerNeedF(); });
      EXPECT_GE(xRoom->iViewerWidthF(), xRoom->iViewerNeedF()) << sSteps << ", at " << c << ": the viewer has " << sViewF();
    }
  }
  SizeP(xSizeWas);
  ModeP(lumExpert);
  xRoom->ArrangedP();
}

// An arrangement that leaves the 3D view no more than its least width (its
// control and layer panels held wide by what they show, as a layout brought
// back from another mode gives it): the viewer keeps a place in the window, and
// the room gives it its share of the large window's width.
TEST(MainTavenor, AViewerSqueezedOutByItsSidePanelsGetsItsShareBack) {
  TfmMainTavenor& xMain = xShellF();
  auto* xRoom = xMain.findChild<TViewRoom*>(QStringLiteral("xViewRoom"));
  ASSERT_TRUE(xRoom);
  TfrLasGL3dViewPool* v = xMain.frLasGL3dView;
  auto* xOuter = qobject_cast<QDockWidget*>(v->xDockPanelF());
  auto* xFiles = qobject_cast<QDockWidget*>(xMain.frLasFiles->xDockPanelF());
  ASSERT_TRUE(xOuter && xFiles && xOuter->isVisible() && !xOuter->isFloating());
  const QSize xSizeWas = xMain.size();
  RoomSizeP(xMain, xRoom, QSize(1600, 1000));
  // the side panels as wide as a row of map coordinates holds them
  for (QDockWidget* x : {static_cast<QDockWidget*>(v->pnlControl), static_cast<QDockWidget*>(v->pnlProp)}) {
    x->show();
    x->setMinimumWidth(300);
  }
  const auto sViewerF = [&] {
    const QRect r = v->pnlMain->geometry();
    return std::to_string(r.width()) + " px at " + std::to_string(r.x()) + ", " + std::to_string(r.y()) +
           " in a 3D view of " + std::to_string(v->dock3dView->width()) + " px";
  };
  xMain.resizeDocks({xFiles, xOuter}, {xMain.width(), 1}, Qt::Horizontal);
  v->dock3dView->resizeDocks({v->pnlControl, v->pnlMain, v->pnlProp}, {xMain.width(), 1, xMain.width()}, Qt::Horizontal);
  xMain.layout()->activate();
  v->dock3dView->layout()->activate();
  EXPECT_TRUE(v->dock3dView->rect().intersects(v->pnlMain->geometry())) << "the viewer went out of the window: " << sViewerF();
  xRoom->fEnsureF();
  EXPECT_TRUE(v->dock3dView->rect().contains(v->pnlMain->geometry())) << sViewerF();
  EXPECT_GE(v->pnlMain->width(), xMain.width() * 40 / 100) << sViewerF();
  for (QDockWidget* x : {static_cast<QDockWidget*>(v->pnlControl), static_cast<QDockWidget*>(v->pnlProp)})
    x->setMinimumWidth(0);
  RoomSizeP(xMain, xRoom, xSizeWas);
  xRoom->ArrangedP();
}

TEST(MainTavenorDeathTest, FailingSettingsFrameIsLoggedAndTheStartGoesOn) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        xMainAppF();
        TKqConfManager::ConfWriterSetP(ctIni, std::make_shared<TKqConfReadWriteIni>());
        TfmMainTavenor::xFrameCreateHook = [](const QString& sName) {
          if (sName == "frSettings") throw EOwnGeneral(QStringLiteral("Testfehler"));
        };
        auto* x = xKqCreateF<TfmMainTavenor>(QCoreApplication::instance());
        x->show();
        const bool fRunning = fWaitForF([x] { return x->MainState() == msRunning; });
        const QString sLog = sLogViewTextF();
        const bool fOk = fRunning && !frSettings && x->frLasFiles && x->frQuistalView && x->frLasNote &&
                         x->frLasGL3dView && sLog.contains("C:Settings");
        fprintf(stderr, "%s\n", fOk ? "started without settings" : qPrintable(sLog.right(2000)));
        fflush(stderr);
        std::_Exit(fOk ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "started without settings");
}

}  // namespace
