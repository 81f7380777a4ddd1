// The project frame in a main window: the menu, the history and the last
// project across a restart, the start, and the changed mark.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "KqMainTestSupport.h"
#include "KqProjNew.h"
#include "KqRes.h"
#include "KqVclMsg.h"
#include "KqVclProjJson.h"

namespace {

struct TStart {
  std::unique_ptr<TfmKqMain> xMain;
  TfrKqProjJson* xFr;
  TStart() {
    xMain.reset(xKqCreateF<TfmKqMain>(QCoreApplication::instance()));
    xFr = xKqCreateF<TfrKqProjJson>(xMain.get());
    xFr->MenuAssignP(xMain->mniFile);
    WaitMsP(300);  // the deferred start
  }
  QStringList asMenuF() const {
    QStringList as;
    for (QAction* x : xMain->mniFile->actions())
      as << (x->menu() ? x->menu()->objectName() : x->objectName());
    return as;
  }
};

TEST(KqVclProj, MenuHistoryAndTheLastProjectAcrossARestart) {
  xMainAppF();
  TRecordingSink xSink;
  TTestConfWriter xConf;
  const QString sA = sDataDirF() + "a.quelt", sB = sDataDirF() + "b.quelt";
  testkit::writeFile(sA.toStdString(), "{}");
  testkit::writeFile(sB.toStdString(), "{}");
  {
    TStart x;
    // Nothing to reopen: a fresh default project.
    EXPECT_EQ(x.xFr->xStore->ProjFile(), sDataDirF() + "default.quelt");
    EXPECT_EQ(x.asMenuF().mid(0, 7), (QStringList{"mniProjNew", "mniProjOpen", "mniProjHist", "mniProjSave",
                                                  "mniProjSaveAs", "mniProjClose", "mniLang"}));
    x.xFr->xStore->HistClearP();
    EXPECT_FALSE(x.xFr->xMnuAncor->isEnabled());
    EXPECT_TRUE(x.xFr->xMnuAncor->actions().isEmpty());

    x.xFr->OpenP(sA, true);
    x.xFr->OpenP(sB, true);
    EXPECT_EQ(x.xFr->xStore->Hist(), (QStringList{sA, sDataDirF() + "default.quelt"}));
    EXPECT_TRUE(x.xFr->xMnuAncor->isEnabled());
    QStringList asEntries;
    for (QAction* xAc : x.xFr->xMnuAncor->actions()) asEntries << xAc->objectName();
    EXPECT_EQ(asEntries, (QStringList{"xmniHist0", "xmniHist1", "xmniHistClear"}));
    EXPECT_EQ(x.xFr->edProjLast->text(), sB);
    EXPECT_EQ(x.xMain->windowTitle(), xKqInstanceF().sTitle + " [b]");
    WaitMsP(250);
    x.xFr->ProjChangedP(false);
    EXPECT_TRUE(x.xMain->windowTitle().endsWith(" *"));
    EXPECT_EQ(x.xFr->acProjSave->property("ImageIndex").toInt(), int(imgProjSaveAs));
    x.xFr->acProjSave->trigger();
    EXPECT_EQ(x.xFr->acProjSave->property("ImageIndex").toInt(), int(imgProjSave));
  }
  // The next start reopens the last project with the history kept.
  TStart x;
  EXPECT_EQ(x.xFr->xStore->ProjFile(), sB);
  EXPECT_EQ(x.xFr->xStore->Hist().value(0), sA);

  for (const QString& s : QDir(sDataDirF()).entryList({"*.quelt"}, QDir::Files))
    QFile::remove(sDataDirF() + s);
}

// A project on a share that is not mounted at the next start keeps its
// place in the history: the menu shows it greyed with the reason, choosing it
// says why, and the start after that, with the share back, opens it from there.
TEST(KqVclProj, AProjectAwayAcrossARestartStaysInTheHistory) {
  xMainAppF();
  TRecordingSink xSink;
  TTestConfWriter xConf;
  const QString sA = sDataDirF() + "share/a.quelt", sB = sDataDirF() + "b.quelt";
  ASSERT_TRUE(QDir().mkpath(sDataDirF() + "share"));
  testkit::writeFile(sA.toStdString(), "{}");
  testkit::writeFile(sB.toStdString(), "{}");
  auto xEntryF = [](const TStart& x, const QString& sFn) -> QAction* {
    for (QAction* xAc : x.xFr->xMnuAncor->actions())
      if (xAc->text().startsWith(sFn)) return xAc;
    return nullptr;
  };
  {
    TStart x;
    x.xFr->OpenP(sA, true);
    x.xFr->OpenP(sB, true);
    ASSERT_EQ(x.xFr->xStore->Hist().value(0), sA);
  }
  // unmounted while the program was not running
  ASSERT_TRUE(QDir().rename(sDataDirF() + "share", sDataDirF() + "share.off"));
  {
    TStart x;
    ASSERT_EQ(x.xFr->xStore->ProjFile(), sB);
    ASSERT_EQ(x.xFr->xStore->Hist().value(0), sA);
    emit x.xFr->xMnuAncor->aboutToShow();
    QAction* xAc = xEntryF(x, sA);
    ASSERT_TRUE(xAc);
    EXPECT_EQ(xAc->text(), sA + " (die Datei existiert nicht)");
    EXPECT_TRUE(xAc->font().italic());
    EXPECT_TRUE(xAc->isEnabled());
    EXPECT_ANY_THROW(x.xFr->HistOpenIdxP(0));
    EXPECT_EQ(x.xFr->xStore->ProjFile(), sB);
    EXPECT_EQ(x.xFr->xStore->Hist().value(0), sA);
  }
  ASSERT_TRUE(QDir().rename(sDataDirF() + "share.off", sDataDirF() + "share"));
  {
    TStart x;
    ASSERT_EQ(x.xFr->xStore->Hist().value(0), sA);
    emit x.xFr->xMnuAncor->aboutToShow();
    QAction* xAc = xEntryF(x, sA);
    ASSERT_TRUE(xAc);
    EXPECT_EQ(xAc->text(), sA);
    EXPECT_FALSE(xAc->font().italic());
    xAc->trigger();
    EXPECT_EQ(x.xFr->xStore->ProjFile(), sA);
  }
  QDir(sDataDirF() + "share").removeRecursively();
  for (const QString& s : QDir(sDataDirF()).entryList({"*.quelt"}, QDir::Files))
    QFile::remove(sDataDirF() + s);
}

// The new-project dialog asks before the project file (with its extension)
// is written over.
// The exit's "save elsewhere" after a write into the project's folder failed:
// the name offered, and a plain name typed, lie in the data folder, not in the
// folder that failed; a project in the data folder goes to the home folder.
TEST(KqVclProj, ASaveElsewhereDoesNotGoIntoTheFolderThatFailed) {
  xMainAppF();
  TRecordingSink xSink;
  TTestConfWriter xConf;
  TStart x;
  const QString sFailing = sDataDirF() + "failing/";
  QDir().mkpath(sFailing);
  testkit::writeFile((sFailing + "p.quelt").toStdString(), "{}");
  x.xFr->OpenP(sFailing + "p.quelt", true);
  auto AskP = [&](const QString& sDirNot, const QString& sType) {
    QString sOffered;
    // the dialog is a modal form, not a QDialog: answered once it shows
    QTimer::singleShot(10, [&] {
      if (!QTest::qWaitFor([] { return QApplication::activeModalWidget(); }, 30000)) {
        ADD_FAILURE() << "the name dialog did not come";
        return;
      }
      QWidget* xDlg = QApplication::activeModalWidget();
      auto* ed = xDlg->findChild<QLineEdit*>("edFilename");
      sOffered = ed->text();
      if (!sType.isEmpty()) ed->setText(sType);
      xDlg->findChild<QAbstractButton*>("btnModalOk")->click();
    });
    const QString sFn = x.xFr->sNewFileAskF(sDirNot);
    return QStringList{sOffered, sFn};
  };
  EXPECT_EQ(AskP({}, "q"), (QStringList{"p", sFailing + "q"})) << "a save as starts in the project's folder";
  EXPECT_EQ(AskP(sFailing, "q"), (QStringList{sDataDirF() + "p", sDataDirF() + "q"}));
  EXPECT_EQ(AskP(QDir::cleanPath(sFailing), "r").value(1), sDataDirF() + "r");
  x.xFr->xStore->SaveAsP(sDataDirF() + "p.quelt");
  EXPECT_EQ(AskP(sDataDirF(), "q").value(1), QDir::homePath() + "/q");
  QDir(sFailing).removeRecursively();
  for (const QString& s : QDir(sDataDirF()).entryList({"*.quelt"}, QDir::Files)) QFile::remove(sDataDirF() + s);
}

TEST(KqVclProj, NewProjectDialogAsksBeforeOverwriting) {
  xMainAppF();
  TRecordingSink xSink;
  TTestConfWriter xConf;
  std::unique_ptr<TfmProjNew> xDlg(xKqCreateF<TfmProjNew>(nullptr));
  xDlg->sInitialDir = sDataDirF();
  EXPECT_EQ(xDlg->edFilename->text(), "neu");
  EXPECT_EQ(xDlg->FileName(), sDataDirF() + "neu");
  xDlg->edFilename->setText("  ");
  EXPECT_FALSE(xDlg->acModalOk->isEnabled());

  const QString sFn = sDataDirF() + "da.quelt";
  testkit::writeFile(sFn.toStdString(), "{}");
  xDlg->edFilename->setText("da");
  QStringList asQuestions;
  auto AnswerP = [&](const char* sButton) {
    ModalAnswerP([&asQuestions, sButton](QDialog* x) {
      asQuestions << qobject_cast<TMessageForm2*>(x)->xMessage->text();
      x->findChild<QPushButton*>(sButton)->click();
    });
  };
  AnswerP("No");
  xDlg->acModalOk->trigger();
  EXPECT_EQ(xDlg->ModalResult(), mrNone);
  ASSERT_EQ(asQuestions.size(), 1);
  EXPECT_TRUE(asQuestions[0].contains(sFn));
  AnswerP("Yes");
  xDlg->acModalOk->trigger();
  EXPECT_EQ(xDlg->ModalResult(), mrOk);
  QFile::remove(sFn);
}

}  // namespace
