// The project's automatic-save twin and the history of projects as a user
// meets them: the program starts on the twin "demo.auto.quelt" that an earlier
// run left (the project demo in the twin's state); the user saves (the regular file is written, the twin goes), closes
// the project (a fresh "default" one opens), reopens demo from the history bar
// "Letzte Projekte", then switches the language. The bar lists each project
// that is there once; the language is a setting, not a change of the project.
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QToolBar>
#include <QToolButton>

#include "JourneySteps.h"
#include "KqInstance.h"
#include "KqLang.h"
#include "KqProjStore.h"
#include "KqVclProjJson.h"
#include "KqVclTextEditor.h"
#include "LasFiles.h"
#include "LasGL3dProp.h"
#include "LasGL3dViewPool.h"
#include "LasNote.h"
#include "MainTavenor.h"
#include "Settings.h"
#include "TavenorJourney.h"

namespace {

using namespace journey;

// The texts of the menu path to an entry of the main window's menus, as shown.
QStringList asMenuPathF(QAction* x) {
  QStringList as;
  while (x) {
    as.prepend(QString(x->text()).remove(u'&'));
    QAction* xUp = nullptr;
    for (QObject* o : x->associatedObjects())
      if (auto* m = qobject_cast<QMenu*>(o)) xUp = m->menuAction();
    x = xUp;
  }
  return as;
}

// The action of the main window with this object name.
QAction* xActionF(TfmMainTavenor& xMain, const QString& sName) {
  for (QAction* x : xMain.findChildren<QAction*>())
    if (x->objectName() == sName) return x;
  return xFindF<QAction>(sName);
}

// The history bar's buttons as shown: the file each stands for.
QStringList asHistBarF(TfmMainTavenor& xMain) {
  QStringList as;
  if (!xMain.tbrProjHist->isVisible()) return as;
  for (QAction* a : xMain.tbrProjHist->actions())
    if (auto* b = qobject_cast<QToolButton*>(xMain.tbrProjHist->widgetForAction(a)); b && b->isVisible())
      as << b->toolTip();
  return as;
}

QToolButton* xHistButtonF(TfmMainTavenor& xMain, const QString& sCaption) {
  for (QAction* a : xMain.tbrProjHist->actions())
    if (auto* b = qobject_cast<QToolButton*>(xMain.tbrProjHist->widgetForAction(a));
        b && b->isVisible() && b->text() == sCaption)
      return b;
  return nullptr;
}

QByteArray xReadF(const QString& sFn) {
  QFile f(sFn);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The automatic save an instance gone left: the project with the store's mark naming it.
void MarkedTwinWriteP(const QString& sProj, const QString& sTwin) {
  QFile xIn(sProj), xOut(sTwin);
  ASSERT_TRUE(xIn.open(QIODevice::ReadOnly) && xOut.open(QIODevice::WriteOnly));
  QByteArray x = xIn.readAll();
  ASSERT_TRUE(x.startsWith('{'));
  x.insert(1, R"("AutoSavedBy": {"Host": "gone", "Pid": 0, "Process": "", "Project": ")" +
                  QFileInfo(sProj).fileName().toUtf8() + R"("},)");
  ASSERT_EQ(xOut.write(x), x.size());
}

TEST(ProjectHistoryJourney, TwinSavedClosedReopenedAndTheLanguageSwitched) {
  const TDemo& d = xDemoF();
  const QString sProj = d.sDir + "/demo.quelt", sTwin = d.sDir + "/demo.auto.quelt";
  MarkedTwinWriteP(sProj, sTwin);
  TfmMainTavenor& xMain = xStartF({"/user_private", sTwin});
  // the twin opened is the project demo in the twin's state
  ASSERT_TRUE(fWaitF([&] { return xMain.frKqProj && xMain.frKqProj->xStore->ProjFile() == sProj; }));
  TKqProjStore* s = xMain.frKqProj->xStore;
  ASSERT_TRUE(fWaitF([&] { return !s->Loading(); }));
  EXPECT_TRUE(s->TwinNewer());
  EXPECT_TRUE(xMain.windowTitle().contains("[demo]")) << xMain.windowTitle().toStdString();

  // Saved: the regular file, the twin gone.
  QAction* xSave = xActionF(xMain, "mniProjSave");
  ASSERT_TRUE(xSave);
  MenuP(asMenuPathF(xSave));
  ASSERT_TRUE(fWaitF([&] { return !s->TwinNewer(); }));
  EXPECT_EQ(s->ProjFile(), sProj);
  EXPECT_FALSE(QFile::exists(sTwin));
  EXPECT_TRUE(xMain.windowTitle().endsWith("[demo]")) << xMain.windowTitle().toStdString();

  // Closed: the default project opens, demo is the one entry of the history.
  QAction* xClose = xActionF(xMain, "mniProjClose");
  ASSERT_TRUE(xClose);
  MenuP(asMenuPathF(xClose));
  ASSERT_TRUE(fWaitF([&] { return s->ProjName() == "default" && !s->Loading(); }));
  EXPECT_EQ(s->Hist(), QStringList{sProj});
  EXPECT_TRUE(fWaitF([&] { return asHistBarF(xMain) == QStringList{sProj}; }))
      << asHistBarF(xMain).join(' ').toStdString();
  ShotP("1_closed");

  // Reopened from the bar, without a question about a twin: the bar shows the
  // default project alone, no button stays behind for demo.
  QToolButton* xDemo = xHistButtonF(xMain, "demo");
  ASSERT_TRUE(xDemo);
  ClickP(xDemo);
  ASSERT_TRUE(fWaitF([&] { return s->ProjFile() == sProj && !s->Loading(); }));
  EXPECT_FALSE(QFile::exists(sTwin));
  const QString sDefault = xMain.frKqProj->xStore->Hist().value(0);
  EXPECT_TRUE(sDefault.endsWith("/default.quelt")) << sDefault.toStdString();
  EXPECT_EQ(s->Hist().size(), 1);
  EXPECT_TRUE(fWaitF([&] { return asHistBarF(xMain) == QStringList{sDefault}; }))
      << asHistBarF(xMain).join(' ').toStdString();
  ShotP("2_reopened");

  // Another language: a setting, the project stays unchanged.
  ASSERT_FALSE(s->ProjChanged());
  const TLangIso639 eBefore = xKqLang->LangIsoApplication();
  QAction* xOther = xActionF(xMain, eBefore == eLi_de ? "acLangen" : "acLangde");
  ASSERT_TRUE(xOther);
  MenuP(asMenuPathF(xOther));
  ASSERT_TRUE(fWaitF([&] { return xKqLang->LangIsoApplication() != eBefore; }));
  PumpP(2500);  // what the switch may report a moment later
  EXPECT_FALSE(s->ProjChanged());
  EXPECT_FALSE(xMain.windowTitle().endsWith("*")) << xMain.windowTitle().toStdString();
  EXPECT_TRUE(xMain.windowTitle().endsWith("[demo]")) << xMain.windowTitle().toStdString();
  ShotP("3_language");

  // Back on the settings page, where the language is one setting among others:
  // neither opening the page nor its language button changes the project.
  SettingsPageP(frSettings->tshGeneral);
  PumpP(2500);  // what the panel's raising may report a moment later
  EXPECT_FALSE(s->ProjChanged());
  const int iBtn = int(frSettings->aiLangIso.indexOf(eBefore)) + 1;  // after "Auto"
  QList<QPushButton*> axBtn;
  frSettings->frLang->ForEachBtnDoP([&](QPushButton* b) { axBtn << b; });
  ASSERT_TRUE(iBtn > 0 && iBtn < axBtn.size());
  // the row is wider than the page: scrolled to the button first, as a user does
  SightP(axBtn[iBtn]);
  ClickP(axBtn[iBtn]);
  ASSERT_TRUE(fWaitF([&] { return xKqLang->LangIsoApplication() == eBefore; }))
      << axBtn[iBtn]->text().toStdString() << " " << axBtn[iBtn]->isVisible() << " "
      << frSettings->frLang->ItemIndex() << " " << ShotP("no_switch").toStdString();
  PumpP(2500);
  EXPECT_FALSE(s->ProjChanged());
  EXPECT_TRUE(xMain.windowTitle().endsWith("[demo]")) << xMain.windowTitle().toStdString();
  ShotP("4_language_settings");
}

// A double click on a button of the history bar opens that one project: the
// bar changes under the pointer after the first click, and the second click
// lands on whatever moved into the button.
TEST(ProjectHistoryJourney, ADoubleClickOnTheBarOpensOneProject) {
  TfmMainTavenor& xMain = xStartF();
  TKqProjStore* s = xMain.frKqProj->xStore;
  TfrLasGL3dViewPool* v = xMain.frLasGL3dView;
  ASSERT_TRUE(fWaitF([&] { return s->ProjFile() == xDemoF().sProject && !s->Loading(); }));
  ProjectSaveAsP(xMain, QStringLiteral("p_two"));
  ProjectSaveAsP(xMain, QStringLiteral("p_three"));
  const QString sTwo = xDemoF().sDir + QStringLiteral("/p_two.quelt");
  ASSERT_TRUE(fWaitF([&] { return asHistBarF(xMain) == (QStringList{sTwo, xDemoF().sProject}); }))
      << asHistBarF(xMain).join(u' ').toStdString();
  QToolButton* xTwo = xHistButtonF(xMain, QStringLiteral("p_two"));
  ASSERT_TRUE(xTwo);
  ASSERT_TRUE(fSteadyF(xTwo));
  // the project opens the log names (not the point files the projects read)
  const auto iProjOpensF = [] { return sLogF().count(QRegularExpression(QStringLiteral("proj \\[[^\\]]*\\] open"))); };
  const qsizetype iOpensBefore = iProjOpensF();
  // a question to save the project before would take the second click: there is none to answer
  ASSERT_FALSE(s->ProjChanged());
  const auto iNo = AnswerQuestionsP(QStringLiteral("No"));
  DoubleClickP(xTwo);
  ASSERT_TRUE(fWaitF([&] { return s->ProjFile() == sTwo && !s->Loading(); }))
      << s->ProjFile().toStdString() << ", questions " << *iNo << "\n"
      << sLogF().split(u'\n').filter(QStringLiteral("proj")).join(u'\n').toStdString();
  EXPECT_EQ(*iNo, 0);
  // the layer the open reads has come (which would mark the project, had the second click
  // ended the open): nothing changes the project any more
  ASSERT_TRUE(fWaitF([&] { return fLayersSettledF(v, {QStringLiteral("terrain_f1.las")}); }))
      << asLayersF(v->frProp).join(u' ').toStdString();
  ShotP("double_click");
  EXPECT_EQ(s->ProjFile(), sTwo);
  EXPECT_EQ(iProjOpensF() - iOpensBefore, 1) << sLogF().toStdString();
  // the second click changed nothing: the project opened is not marked
  EXPECT_FALSE(s->ProjChanged());
  EXPECT_FALSE(xMain.windowTitle().endsWith(u'*')) << xMain.windowTitle().toStdString();
  // a single click later opens what the button shows now
  QToolButton* xThree = xHistButtonF(xMain, QStringLiteral("p_three"));
  ASSERT_TRUE(xThree);
  ClickP(xThree);
  EXPECT_TRUE(fWaitF([&] { return s->ProjFile().endsWith(QStringLiteral("/p_three.quelt")) && !s->Loading(); }))
      << s->ProjFile().toStdString();
}

// The newer automatic save of a project refused at its open is moved aside
// into a recovery copy the status line names: the file list no longer lists
// it as the automatic save.
TEST(ProjectHistoryJourney, ARefusedAutomaticSaveLeavesTheFileList) {
  TfmMainTavenor& xMain = xStartF();
  TKqProjStore* s = xMain.frKqProj->xStore;
  ASSERT_TRUE(fWaitF([&] { return s->ProjFile() == xDemoF().sProject && !s->Loading(); }));
  ASSERT_TRUE(fWaitF([&] { return xMain.frLasFiles->FileCount() >= 5; }));
  const QString sTwin = xDemoF().sDir + QStringLiteral("/demo.auto.quelt");
  MarkedTwinWriteP(xDemoF().sProject, sTwin);
  {
    QFile f(sTwin);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QFileInfo(xDemoF().sProject).lastModified().addSecs(60),
                              QFileDevice::FileModificationTime));
  }
  const QByteArray xTwin = xReadF(sTwin);
  // the list listed again, as F5 in it does
  ClickP(xMain.frLasFiles->ListView()->viewport(), QPoint(5, 5));
  KeyP(QStringLiteral("F5"));
  ASSERT_TRUE(fWaitF([&] { return xFileRowF(xMain.frLasFiles, QStringLiteral("demo.auto.quelt")).isValid(); }));
  const auto iNo = AnswerQuestionsP(QStringLiteral("No"));
  ProjectOpenP(xMain, xDemoF().sProject);
  ASSERT_EQ(*iNo, 1);
  EXPECT_FALSE(QFile::exists(sTwin));
  const QString sCopy = TKqProjStore::asRecoveryF(xDemoF().sProject).value(0);
  EXPECT_EQ(xReadF(sCopy), xTwin);
  EXPECT_TRUE(fWaitF([&] { return sStatusF().contains(sCopy); })) << sStatusF().toStdString();
  EXPECT_TRUE(fWaitF([&] { return !xFileRowF(xMain.frLasFiles, QStringLiteral("demo.auto.quelt")).isValid(); }))
      << "the automatic save moved aside is still listed";
  PumpP(500);
  ShotP("twin_refused");
}

// The open project opened again with the automatic save it just wrote, as a
// user may: the automatic save double-clicked in the file list with Yes to
// "Save?", then File > Open of the project with Yes to the newer automatic
// save and No to "Save?". Either way the project comes up with its layers and
// the note typed (never empty), and Ctrl+S writes them into the project file.
TEST(ProjectHistoryJourney, TheOpenProjectOpenedAgainWithItsAutomaticSaveKeepsItsWork) {
  TfmMainTavenor& xMain = xStartF();
  TKqProjStore* s = xMain.frKqProj->xStore;
  const QString sProj = xDemoF().sProject, sTwin = xDemoF().sDir + QStringLiteral("/demo.auto.quelt");
  ASSERT_TRUE(fWaitF([&] { return s->ProjFile() == sProj && !s->Loading(); }));
  ASSERT_TRUE(fWaitF([&] { return xMain.frLasFiles->FileCount() >= 5; }));
  TfrLasGL3dViewPool* v = xMain.frLasGL3dView;
  ASSERT_TRUE(fWaitF([&] { return !asLayersF(v->frProp).isEmpty(); }));
  const QStringList asLayers = asLayersF(v->frProp);
  auto NoteP = [&](const QString& sText) {
    ClickP(xMain.frLasNote->textNote->viewport());
    KeyP(QStringLiteral("Ctrl+End"));
    TypeP(sText);
    ASSERT_TRUE(fWaitF([&] { return s->ProjChanged(); }));
    // the automatic-save timer writes it
    s->iAutoSaveMin = 0;
    s->SetAutoSave(true);
    ASSERT_TRUE(fWaitF([&] { return xReadF(sTwin).contains(sText.toUtf8()); })) << "no automatic save";
    s->SetAutoSave(false);
  };
  auto CameUpWithP = [&](const QString& sNote, const char* sShot) {
    ASSERT_TRUE(fWaitF([&] { return s->ProjFile() == sProj && !s->Loading(); }));
    EXPECT_TRUE(fWaitF([&] { return asLayersF(v->frProp) == asLayers; }))
        << asLayersF(v->frProp).join(u',').toStdString();
    EXPECT_TRUE(xMain.frLasNote->textNote->toPlainText().contains(sNote))
        << xMain.frLasNote->textNote->toPlainText().toStdString();
    ShotP(QString::fromLatin1(sShot));
  };

  const QString sFirst = QStringLiteral("first note 90");
  NoteP(sFirst);
  if (HasFatalFailure()) return;
  ClickP(xMain.frLasFiles->ListView()->viewport(), QPoint(5, 5));
  KeyP(QStringLiteral("F5"));  // the list listed again, the automatic save in it
  QModelIndex xRow;
  ASSERT_TRUE(fWaitF([&] { return (xRow = xFileRowF(xMain.frLasFiles, QStringLiteral("demo.auto.quelt"))).isValid(); }));
  const auto iYes = AnswerQuestionsP(QStringList{QStringLiteral("Yes")});
  DoubleClickP(xMain.frLasFiles->ListView()->viewport(), xMain.frLasFiles->ListView()->visualRect(xRow).center());
  ASSERT_TRUE(fWaitF([&] { return *iYes == 1; })) << "Save? was not asked";
  CameUpWithP(sFirst, "twin_double_clicked");
  EXPECT_TRUE(xReadF(sProj).contains(sFirst.toUtf8()));
  EXPECT_FALSE(s->ProjChanged());
  EXPECT_TRUE(xMain.windowTitle().endsWith(QStringLiteral("[demo]"))) << xMain.windowTitle().toStdString();

  const QString sSecond = QStringLiteral("second note 90");
  NoteP(sSecond);
  if (HasFatalFailure()) return;
  const auto iAnswers = AnswerQuestionsP(QStringList{QStringLiteral("Yes"), QStringLiteral("No")});
  ProjectOpenMenuP(xMain, sProj);
  ASSERT_TRUE(fWaitF([&] { return *iAnswers == 2; })) << *iAnswers;
  CameUpWithP(sSecond, "twin_taken_not_saved");
  EXPECT_TRUE(xReadF(sTwin).contains(sSecond.toUtf8())) << "the automatic save opened was dropped";
  EXPECT_TRUE(fWaitF([&] { return xMain.windowTitle().endsWith(QStringLiteral("[demo] *")); }))
      << xMain.windowTitle().toStdString();
  KeyP(QStringLiteral("Ctrl+S"));
  ASSERT_TRUE(fWaitF([&] { return xReadF(sProj).contains(sSecond.toUtf8()); })) << "not saved";
  EXPECT_TRUE(xReadF(sProj).contains(sFirst.toUtf8()));
}

// Two instances on the demo folder. The other one, a second start while this
// one runs, types a note and ends with its close button: its exit leaves the
// note in demo.auto.quelt. This one's Ctrl+S keeps that automatic save
// without a question. Reopened with "No" to loading it and "Yes" to "Save?",
// it is moved aside into a recovery copy the status line names, and stays
// there. Opened with "Yes" to loading it and "Yes" to "Save?", the window
// shows the other's note and the automatic save stays; the save after it
// asks before it goes over what this window saved.
const QString csOtherNote = QStringLiteral("the other instance's note 84");

TEST(ProjectHistoryJourney, AnotherInstancesAutomaticSaveStaysUntilTheUserSays) {
  TfmMainTavenor& xMain = xStartF();
  TKqProjStore* s = xMain.frKqProj->xStore;
  const QString sProj = xDemoF().sProject, sTwin = xDemoF().sDir + QStringLiteral("/demo.auto.quelt");
  ASSERT_TRUE(fWaitF([&] { return s->ProjFile() == sProj && !s->Loading(); }));
  ASSERT_EQ(iRestartF("ProjectHistoryJourneyRestarted.TheOtherInstanceTypesAndEnds"), 0);
  const QByteArray xTheirs = xReadF(sTwin);
  ASSERT_TRUE(xTheirs.contains(csOtherNote.toUtf8())) << "the other instance left no note";
  auto NoteP = [&](const QString& sNote) {
    ClickP(xMain.frLasNote->textNote->viewport());
    KeyP(QStringLiteral("Ctrl+End"));
    TypeP(sNote);
    ASSERT_TRUE(fWaitF([&] { return s->ProjChanged(); }));
  };

  // Ctrl+S: saved at once (a question would hold the save), the other's kept
  const QString sNote = QStringLiteral("this instance's note 84");
  NoteP(sNote);
  KeyP(QStringLiteral("Ctrl+S"));
  ASSERT_TRUE(fWaitF([&] { return xReadF(sProj).contains(sNote.toUtf8()); })) << "not saved";
  EXPECT_EQ(xReadF(sTwin), xTheirs) << "the other instance's note was deleted";

  // reopened: No to loading it, Yes to Save?
  NoteP(QStringLiteral(" and more"));
  const auto iAnswers = AnswerQuestionsP(QStringList{QStringLiteral("No"), QStringLiteral("Yes")});
  ProjectOpenMenuP(xMain, sProj);
  ASSERT_TRUE(fWaitF([&] { return *iAnswers == 2 && !s->Loading() && s->ProjFile() == sProj; })) << *iAnswers;
  QString sCopy;
  ASSERT_TRUE(fWaitF([&] {
    sCopy = TKqProjStore::asRecoveryF(sProj).value(0);
    return !sCopy.isEmpty() && sStatusF().contains(sCopy);
  })) << sStatusF().toStdString();
  PumpP(500);  // nothing deletes it a moment later
  EXPECT_EQ(xReadF(sCopy), xTheirs);
  ShotP("twin_of_another_aside");

  // the other's automatic save back in place; opened with Yes, Yes
  ASSERT_TRUE(QFile::rename(sCopy, sTwin));
  {
    QFile f(sTwin);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QFileInfo(sProj).lastModified().addSecs(60), QFileDevice::FileModificationTime));
  }
  const QString sLast = QStringLiteral(" typed last");
  NoteP(sLast);
  const auto iYes = AnswerQuestionsP(QStringList{QStringLiteral("Yes"), QStringLiteral("Yes")});
  ProjectOpenMenuP(xMain, sProj);
  ASSERT_TRUE(fWaitF([&] { return *iYes == 2 && !s->Loading() && s->ProjFile() == sProj; })) << *iYes;
  EXPECT_TRUE(fWaitF([&] { return xMain.frLasNote->textNote->toPlainText().contains(csOtherNote); }))
      << xMain.frLasNote->textNote->toPlainText().toStdString();
  EXPECT_TRUE(xReadF(sProj).contains(sLast.toUtf8()));
  EXPECT_EQ(xReadF(sTwin), xTheirs);
  EXPECT_TRUE(fWaitF([&] { return xMain.windowTitle().endsWith(QStringLiteral("[demo] *")); }))
      << xMain.windowTitle().toStdString();
  ShotP("twin_of_another_taken");
  // Ctrl+S asks before it writes the other's state over this window's save
  QString sAsked;
  OnModalP([&](QWidget* xDlg) {
    if (auto* x = xDlg->findChild<QLabel*>(QStringLiteral("Message"))) sAsked = x->text();
    ClickP(xDlg->findChild<QWidget*>(QStringLiteral("No")));
  });
  KeyP(QStringLiteral("Ctrl+S"));
  ASSERT_TRUE(fWaitF([&] { return !sAsked.isEmpty(); }));
  PumpP(300);
  EXPECT_TRUE(xReadF(sProj).contains(sLast.toUtf8())) << "written over without a question";
  EXPECT_EQ(xReadF(sTwin), xTheirs);
}

TEST(ProjectHistoryJourneyRestarted, TheOtherInstanceTypesAndEnds) {
  JOURNEY_RESTART_ONLY();
  TfmMainTavenor& xMain = xStartF();
  TKqProjStore* s = xMain.frKqProj->xStore;
  ASSERT_TRUE(fWaitF([&] { return s->ProjFile() == xDemoF().sProject && !s->Loading(); }));
  ClickP(xMain.frLasNote->textNote->viewport());
  TypeP(csOtherNote);
  ASSERT_TRUE(fWaitF([&] { return s->ProjChanged(); }));
  CloseP();
}

}  // namespace
