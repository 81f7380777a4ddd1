// The main window's file list, run statistics, update check and the 3D
// view's full-load actions as the program's set-up makes them, offscreen.
#include <gtest/gtest.h>

#include <QAction>
#include <QDateTime>
#include <QLocale>
#include <QThread>
#include <QCheckBox>
#include <QDialog>
#include <QDockWidget>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QTimer>

#include "DataUser.h"
#include "KqConfList.h"
#include "KqDockSite.h"
#include "KqNotify.h"
#include "KqProjStore.h"
#include "KqRadioGroup.h"
#include "KqSqlConnection.h"
#include "KqVclMsg.h"
#include "LasConsole.h"
#include "LasExecStat.h"
#include "LasFiles.h"
#include "ColorButton.h"
#include "LasGL3dProp.h"
#include "LasGL3dViewPool.h"
#include "LasNote.h"
#include "Settings.h"
#include "TavenorTestSupport.h"
#include "TestKit.h"
#include "WebCheck.h"
#include "WebCheckTestSupport.h"

namespace {

// Started without a project, the list shows the data folder.
TEST(MainTavenorFiles, FirstStartListsTheDataFolder) {
  TfmMainTavenor& xMain = xShellF();
  ASSERT_TRUE(xMain.frLasFiles);
  ASSERT_TRUE(fWaitForF([&] { return !xMain.frLasFiles->xedDir->text().isEmpty(); }));
  EXPECT_EQ(xMain.frLasFiles->Directory(), sDataDirF());
  EXPECT_EQ(xMain.frLasFiles->xedDir->text(), sDataDirF());
  EXPECT_GT(xMain.frLasFiles->FileCount(), 0);
  EXPECT_TRUE(xMain.frLasFiles->acFileRefresh->isEnabled());
}

// Function > run statistics: docked into the window, over the user
// database's runs, and showing a run once the console's runs end.
TEST(MainTavenorFiles, RunStatisticsDockedOverTheUserDatabaseAndFollowingRuns) {
  TfmMainTavenor& xMain = xShellF();
  ASSERT_TRUE(dmUser);
  ASSERT_TRUE(fWaitForF([] { return dmUser->ZConnection1->Connected(); }));
  xMain.InfoOffP();
  xMain.acLasExecStat->trigger();
  QCoreApplication::processEvents();
  EXPECT_FALSE(xMain.xlbInfo->text().contains(QStringLiteral("No dataset"))) << xMain.xlbInfo->text().toStdString();
  auto* fr = TfrKqAll::xInstanceMayNilF<TfrLasExecStat>();
  ASSERT_TRUE(fr);
  EXPECT_EQ(fr->objectName(), QStringLiteral("frLasExecStat0"));
  ASSERT_TRUE(fr->xDockPanelF());
  EXPECT_FALSE(fr->xDockPanelF()->isFloating());
  EXPECT_NE(xMain.dockWidgetArea(fr->xDockPanelF()), Qt::NoDockWidgetArea);
  EXPECT_TRUE(fr->isVisible());
  ASSERT_EQ(fr->ds->DataSet(), dmUser->tbExecStat);
  EXPECT_TRUE(dmUser->tbExecStat->Active());

  const int iRows = dmUser->tbExecStat->RecordCount();
  dmUser->ZConnection1->ExecSql(QStringLiteral(
      "INSERT INTO ExecStat(CreatedAt,CreatedBy,Project,Brekkan,DataFile,DataSizeMb,Arguments,DurationHhmmss,Note) "
      "VALUES ('2026-12-15 09:00:00.000','jo','default','quistal64','a.laz',1,'-i a.laz','00:00:01.000','')"));
  ASSERT_TRUE(xMain.frLasConsole);
  xMain.frLasConsole->xNotiConsole->NotifyP(nullptr);
  EXPECT_EQ(dmUser->tbExecStat->RecordCount(), iRows + 1);

  // a second call shows the same frame
  xMain.acLasExecStat->trigger();
  EXPECT_EQ(TfrKqAll::xInstanceMayNilF<TfrLasExecStat>(), fr);
}

// "Nach Updates suchen" shows the check's text whatever the answer.
TEST(MainTavenorFiles, UpdateCheckShowsItsTextInEveryCase) {
  TfmMainTavenor& xMain = xShellF();
  ASSERT_TRUE(xCertsF().fOk);
  QCoreApplication::setApplicationVersion(QStringLiteral("1.9.0.0"));
  struct {
    const char *sRelease, *sMin, *sText;
  } const ax[] = {
      {"1.9.0", "1.0.0", "Programmversion [1.9.0] ist aktuell"},
      {"1.9.5", "1.0.0", "Neue Programmversion [1.9.5] verfügbar"},
      {"2.0.0", nullptr, "Keine Versionsinformation gefunden"},
  };
  auto& xIni = TKqConfManager::xConfWriterF(ctIni);
  for (const auto& x : ax) {
    SCOPED_TRACE(x.sRelease);
    TWebCheck::FreeP();
    TWebCheck::addCaCertificates(QSslCertificate::fromData(xCertsF().xCa));
    TTlsServer xSrv("host");
    xSrv.xBody = xDocF(x.sRelease, x.sMin);
    xIni.ConfSetSP(QStringLiteral("WebCheck"), QStringLiteral("Url"), xSrv.sUrl());
    QString sShown;
    ModalAnswerP([&](QDialog* d) {
      if (auto* xLb = d->findChild<QLabel*>(QStringLiteral("Message"))) sShown = xLb->text();
      d->accept();
    });
    xMain.acCheckForUpdate->trigger();
    ASSERT_TRUE(fWaitForF([&] { return !sShown.isEmpty(); }));
    EXPECT_TRUE(sShown.contains(QString::fromUtf8(x.sText))) << sShown.toStdString();
  }
  xIni.ConfSetSP(QStringLiteral("WebCheck"), QStringLiteral("Url"), QString());
  TWebCheck::FreeP();
}

// The view's full-load actions, F6 "Datei komplett laden" with its key, are
// offered exactly while points load as previews.
TEST(MainTavenorFiles, PreviewSettingRulesTheViewsFullLoadActions) {
  TfmMainTavenor& xMain = xShellF();
  ASSERT_TRUE(xMain.frLasGL3dView && xMain.frLasGL3dView->frProp);
  TfrLasGL3dProp* xProp = xMain.frLasGL3dView->frProp;
  for (const bool fPreview : {true, false}) {
    SCOPED_TRACE(fPreview);
    frSettings->cbxViewUsePreview->setChecked(fPreview);
    xMain.SettingsChangedP();
    EXPECT_EQ(xProp->acFileLoadAll->isVisible(), fPreview);
    EXPECT_EQ(xProp->acDataLoadAll->isVisible(), fPreview);
    EXPECT_EQ(xProp->btnDataLoadAll->isVisibleTo(xProp), fPreview);
  }
}

// A double click on a project file in the list opens that project.
TEST(MainTavenorFiles, ADoubleClickOnAProjectFileOpensIt) {
  TfmMainTavenor& xMain = xShellF();
  ASSERT_TRUE(xMain.frLasFiles && xMain.frKqProj);
  // the start's own project first
  ASSERT_TRUE(fWaitForF([&] { return !xMain.frKqProj->xStore->ProjFile().isEmpty() && !xMain.frKqProj->xStore->Loading(); }));
  testkit::TempDir xDir;
  const QString sDir = QString::fromStdString(xDir.path().string()) + u'/';
  testkit::writeFile(xDir / "other.quelt", "{}");
  testkit::writeFile(xDir / "a.txt", "text");
  TfrLasFiles* fr = xMain.frLasFiles;
  fr->SetDirectory(sDir);
  ASSERT_TRUE(fr->fFileSelectByNameF(QStringLiteral("other.quelt")));
  EXPECT_TRUE(fr->acProjOpen->isEnabled());
  fr->xDockPanelF()->show();
  fr->xDockPanelF()->raise();
  QCoreApplication::processEvents();
  // the changed start project asks whether to save it: no
  QTimer xNo;
  QObject::connect(&xNo, &QTimer::timeout, [] {
    if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()); d && d->isVisible()) d->done(mrNo);
  });
  xNo.start(20);
  const QRect r = fr->ListView()->visualRect(fr->ListView()->currentIndex());
  // a double click as the window system sends it: press, release, double click, release
  const QPoint xPt(r.left() + 10, r.center().y());
  QTest::mouseClick(fr->ListView()->viewport(), Qt::LeftButton, {}, xPt);
  QTest::mouseDClick(fr->ListView()->viewport(), Qt::LeftButton, {}, xPt);
  EXPECT_EQ(xMain.frKqProj->xStore->ProjFile(), sDir + QStringLiteral("other.quelt"));
  ASSERT_TRUE(fWaitForF([&] { return !xMain.frKqProj->xStore->Loading(); }));
  xMain.frKqProj->xStore->CloseToDefaultP();
  fr->SetDirectory(sDataDirF());
  xNo.stop();
}

// The 3D view asks the list to select a file (a recalled view of one file):
// the list selects and tells it, also when it is selected already.
TEST(MainTavenorFiles, TheViewsRequestToSelectAFileIsToldAlsoWhenSelectedAlready) {
  TfmMainTavenor& xMain = xShellF();
  TfrLasFiles* fr = xMain.frLasFiles;
  ASSERT_TRUE(fr);
  testkit::TempDir xDir;
  const QString sDir = QString::fromStdString(xDir.path().string()) + u'/';
  for (const char* s : {"a.txt", "b.txt"}) testkit::writeFile(xDir / s, "text");
  fr->SetDirectory(sDir);
  ASSERT_TRUE(fr->fFileSelectByNameF(QStringLiteral("a.txt")));
  QStringList asTold;
  const auto xSub = TKqNotifier<TFileData>::xProcF([&](const TFileData& x) { asTold << x.sFn; });
  fr->xNotiFile->AddP(xSub);
  EXPECT_TRUE(xMain.fFileSelectF(sDir + QStringLiteral("b.txt")));
  EXPECT_EQ(fr->LasFileSel()->xFileData.sFn, QStringLiteral("b.txt"));
  EXPECT_TRUE(xMain.fFileSelectF(sDir + QStringLiteral("b.txt")));
  EXPECT_EQ(asTold, QStringList({"b.txt", "b.txt"}));
  EXPECT_FALSE(xMain.fFileSelectF(sDir + QStringLiteral("none.txt")));
  fr->xNotiFile->RemoveP(xSub);
  fr->SetDirectory(sDataDirF());
}

// A project saved into the listed folder shows in the list at once, the
// selection kept.
TEST(MainTavenorFiles, AProjectSavedIntoTheListedFolderShowsAtOnce) {
  TfmMainTavenor& xMain = xShellF();
  ASSERT_TRUE(xMain.frLasFiles && xMain.frKqProj);
  ASSERT_TRUE(fWaitForF([&] { return !xMain.frKqProj->xStore->ProjFile().isEmpty() && !xMain.frKqProj->xStore->Loading(); }));
  testkit::TempDir xDir;
  const QString sDir = QString::fromStdString(xDir.path().string()) + u'/';
  testkit::writeFile(xDir / "a.txt", "text");
  TfrLasFiles* fr = xMain.frLasFiles;
  fr->SetDirectory(sDir);
  ASSERT_TRUE(fr->fFileSelectByNameF(QStringLiteral("a.txt")));
  const int iBefore = fr->FileCount();
  xMain.frKqProj->xStore->SaveAsP(sDir + QStringLiteral("saved.quelt"));
  ASSERT_TRUE(QFileInfo::exists(sDir + QStringLiteral("saved.quelt")));
  EXPECT_EQ(fr->FileCount(), iBefore + 1);
  ASSERT_TRUE(fr->LasFileSel());
  EXPECT_EQ(fr->LasFileSel()->xFileData.sFn, QStringLiteral("a.txt"));
  EXPECT_TRUE(fr->fFileSelectByNameF(QStringLiteral("saved.quelt")));
  xMain.frKqProj->xStore->CloseToDefaultP();
  fr->SetDirectory(sDataDirF());
}

// A project is created by its first save: later saves keep that moment, and
// its information shows it as a date and time of the user's locale.
TEST(MainTavenorFiles, AProjectKeepsWhenItWasCreatedAndShowsItAsADate) {
  TfmMainTavenor& xMain = xShellF();
  const TKqJson xOld = {{"Name", "old"}, {"CreatedAt", "20200102030405"}};
  xMain.ProjResetP();
  xMain.fProjLoadF(xOld);
  TKqJson x1;
  xMain.ProjSaveP(x1);
  EXPECT_EQ(x1["CreatedAt"], "20200102030405");
  // a new project: its first save, then one a second later
  xMain.ProjResetP();
  TKqJson x2, x3;
  xMain.ProjSaveP(x2);
  const QString sFirst = QString::fromStdString(x2["CreatedAt"].get<std::string>());
  EXPECT_TRUE(QDateTime::fromString(sFirst, QStringLiteral("yyyyMMddHHmmss")).isValid()) << sFirst.toStdString();
  QThread::msleep(1100);
  xMain.ProjSaveP(x3);
  EXPECT_EQ(x3["CreatedAt"], x2["CreatedAt"]);
  // shown as a date; a text of another form as it is
  const QString sInfo = xMain.sProjInfoF(xOld);
  const QString sDate =
      QLocale::system().toString(QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)), QLocale::ShortFormat);
  EXPECT_TRUE(sInfo.endsWith(QStringLiteral(": ") + sDate)) << sInfo.toStdString();
  EXPECT_TRUE(xMain.sProjInfoF({{"CreatedAt", "gestern"}}).endsWith(QStringLiteral(": gestern")));
  xMain.ProjResetP();
}

// The page a project opens with is the one its next save names, also before
// anything is clicked (a reopen, the next start): saving again keeps it.
TEST(MainTavenorFiles, AProjectsSelectedPageStaysThroughTheNextSave) {
  TfmMainTavenor& xMain = xShellF();
  QDockWidget* xPanel = xMain.frLasNote->xDockPanelF();
  ASSERT_TRUE(xPanel);
  xPanel->show();
  const std::string sPage = xPanel->objectName().toStdString();
  xMain.SetFrameActive(nullptr);  // as at a start, before the first click
  xMain.ProjResetP();
  xMain.fProjLoadF({{"SelectedPage", sPage}});
  TKqJson x;
  xMain.ProjSaveP(x);
  EXPECT_EQ(x.value("SelectedPage", std::string("(none)")), sPage);
  xMain.SetFrameActive(nullptr);
  xMain.ProjResetP();
}

// The simple mode hides the console: a save there names the page the project
// names in the expert mode (the console's), not none.
TEST(MainTavenorFiles, ASaveInTheSimpleModeKeepsTheSelectedPage) {
  TfmMainTavenor& xMain = xShellF();
  QDockWidget* xPanel = xMain.frLasConsole->xDockPanelF();
  ASSERT_TRUE(xPanel);
  xPanel->show();
  const std::string sPage = xPanel->objectName().toStdString();
  xMain.SetFrameActive(nullptr);
  xMain.ProjResetP();
  xMain.fProjLoadF({{"SelectedPage", sPage}});
  auto ModeP = [](TLasUserMode e) {
    frSettings->rgpUserMode->SetItemIndex(e);
    emit frSettings->rgpUserMode->Click();
  };
  ModeP(lumSimple);
  EXPECT_TRUE(fWaitForF([&] { return xPanel->isHidden(); }));
  TKqJson x;
  xMain.ProjSaveP(x);
  EXPECT_EQ(x.value("SelectedPage", std::string("(none)")), sPage);
  ModeP(lumExpert);
  EXPECT_TRUE(fWaitForF([&] { return !xPanel->isHidden(); }));
  xMain.SetFrameActive(nullptr);
  xMain.ProjResetP();
}

}  // namespace
