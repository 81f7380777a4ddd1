// The tool console as a user meets it on the demo project: nothing of the
// input assistant shows at start and no highlighter is missing; a tool's name
// typed in the editor brings the assistant, Enter takes its entry, Ctrl+Return
// runs the line, the result pane shows the run and the assistant is gone.
#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QTimer>
#include <csignal>

#include "JourneySteps.h"
#include "KqProjStore.h"
#include "KqProjTextLimit.h"
#include "KqVclMain.h"
#include "KqVclProj.h"
#include "KqVclTextEditor.h"
#include "LasFiles.h"
#include "LasConsole.h"
#include "LasConsoleRes.h"
#include "MainTavenor.h"
#include "TavenorJourney.h"

namespace {

using namespace journey;

// The popup that holds the input assistant; null before its first use.
QWidget* xAssistantF() {
  for (QWidget* x : QApplication::allWidgets())
    if (x->inherits("TfrLasConsolePopup")) return x->parentWidget();
  return nullptr;
}

// The console in front, its editor emptied by the keys a user presses; null
// when it could not be brought forward.
TfrLasConsole* xConsoleEmptyF(TfmMainTavenor& xMain) {
  ConsoleToFrontP(xMain);
  if (::testing::Test::HasFatalFailure()) return nullptr;
  TfrLasConsole* fr = xMain.frLasConsole;
  ClickP(fr->textConsole->viewport());
  KeyP("Ctrl+A");
  KeyP("Delete");
  return fr;
}

TEST(ConsoleJourney, TypeATakeTheAssistantsEntryRunAndSeeThePane) {
  TfmMainTavenor& xMain = xStartF();
  // The console is brought forward by its tool button, as a user does.
  ConsoleToFrontP(xMain);
  if (HasFatalFailure()) return;
  TfrLasConsole* fr = xMain.frLasConsole;
  PumpP(500);
  // At start: the console's highlighter loaded, the assistant not shown.
  EXPECT_FALSE(sLogF().contains("console.jhl")) << sLogF().toStdString();
  EXPECT_EQ(fr->textConsole->Highlighter()->Name(), "console");
  QWidget* xPop = xAssistantF();
  EXPECT_FALSE(xPop && xPop->isVisible());
  ShotP("start");

  ClickP(fr->textConsole->viewport());
  KeyP("Ctrl+A");
  KeyP("Delete");
  TypeP("quis");
  ASSERT_TRUE(fWaitF([&] { return fr->PopupShowing(); }, 20000));
  xPop = xAssistantF();
  ASSERT_TRUE(xPop);
  EXPECT_TRUE(fWaitF([&] { return xPop->isVisible(); }));
  PumpP(300);
  ShotP("assistant");
  KeyP("Return");
  ASSERT_TRUE(fWaitF([&] { return fr->textConsole->toPlainText().startsWith("quistal"); }, 20000))
      << fr->textConsole->toPlainText().toStdString();
  // Enter took the entry: no new line.
  EXPECT_EQ(fr->textConsole->LineCount(), 1);
  TypeP(" -i terrain_f1.las");
  KeyP("Ctrl+Return");
  TLasRunItem* x = nullptr;
  ASSERT_TRUE(fWaitF([&] {
    return fr->xListLri->fLasRunItemOfLineF(0, x) && x->eLrisState == lrisDone && x->xFrOut &&
           x->xFrOut->isVisible();
  }));
  EXPECT_EQ(x->eLrirRes, lrirOk) << x->xFrOut->textRes->toPlainText().toStdString();
  EXPECT_FALSE(x->xFrOut->textRes->toPlainText().trimmed().isEmpty());
  PumpP(500);
  // The run closed the assistant.
  EXPECT_FALSE(xPop->isVisible());
  ShotP("pane");
}

// On a shell line the assistant names the program after "!C"; Tab with the
// assistant open leaves the word typed as it is (it never becomes "!C"), and
// the assistant's status line has a glyph for each of its signs.
TEST(ConsoleJourney, TabOnAShellLineKeepsTheWordTyped) {
  TfrLasConsole* fr = xConsoleEmptyF(xStartF());
  if (!fr) return;
  const QString sLine = "!C printf '[%s]' \"a";
  TypeP(sLine);
  ASSERT_TRUE(fWaitF([&] { return fr->textConsole->toPlainText() == sLine; }, 20000))
      << fr->textConsole->toPlainText().toStdString();
  KeyP("Ctrl+J");
  ASSERT_TRUE(fWaitF([&] { return fr->PopupShowing() && xAssistantF() && xAssistantF()->isVisible(); }, 20000));
  auto* xInfo = xAssistantF()->findChild<QLabel*>(QStringLiteral("xlbInfo"));
  ASSERT_TRUE(xInfo);
  const QFontMetrics xFm(xInfo->font());
  for (const char32_t c : xInfo->text().toUcs4()) EXPECT_TRUE(xFm.inFontUcs4(c)) << "U+" << std::hex << unsigned(c);
  PumpP(300);
  ShotP("shell_line_assistant");
  KeyP("Tab");
  PumpP(500);
  EXPECT_EQ(fr->textConsole->toPlainText(), sLine);
  ShotP("shell_line_tab");
}

// A command that cannot start: when the message box comes, the run has
// ended (stop button off, the item done and red, the reason and exit code in
// the pane, the duration of the attempt). The program ignores SIGPIPE, so
// that a pipe whose reader has gone never ends it.
TEST(ConsoleJourney, ACommandThatCannotStartEndsItsRunAtOnce) {
  std::signal(SIGPIPE, SIG_DFL);  // as a shell starts the program
  TfmMainTavenor& xMain = xStartF();
  struct sigaction xPipe {};
  ASSERT_EQ(sigaction(SIGPIPE, nullptr, &xPipe), 0);
  EXPECT_EQ(xPipe.sa_handler, SIG_IGN);
  TfrLasConsole* fr = xConsoleEmptyF(xMain);
  if (!fr) return;
  TypeP("nosuchtool -v");
  PumpP(300);
  // The box is looked at and closed from the event loop it runs.
  struct {
    bool fSeen = false, fAbortOn = true;
    TLasRunItmState eState = lrisNew;
    QString sPane, sDuration, sBox;
  } xAtBox;
  QTimer xWatch;
  QObject::connect(&xWatch, &QTimer::timeout, [&] {
    auto* xDlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!xDlg || xAtBox.fSeen) return;
    xAtBox.fSeen = true;
    xAtBox.fAbortOn = fr->acExecAbort->isEnabled();
    TLasRunItem* x = nullptr;
    if (fr->xListLri->fLasRunItemOfLineF(0, x)) {
      xAtBox.eState = x->eLrisState;
      if (x->xFrOut) {
        xAtBox.sPane = x->xFrOut->textRes->toPlainText();
        xAtBox.sDuration = x->xFrOut->xlbDuration->text();
      }
    }
    for (QLabel* xLbl : xDlg->findChildren<QLabel*>()) xAtBox.sBox += xLbl->text();
    ShotP("failed_start_box");
    xDlg->reject();
  });
  xWatch.start(50);
  KeyP("Ctrl+Return");
  ASSERT_TRUE(fWaitF([&] { return xAtBox.fSeen; }, 20000));
  xWatch.stop();
  EXPECT_FALSE(xAtBox.fAbortOn);
  EXPECT_EQ(xAtBox.eState, lrisDone);
  EXPECT_TRUE(xAtBox.sPane.contains("nosuchtool -v") && xAtBox.sPane.contains("127")) << xAtBox.sPane.toStdString();
  EXPECT_TRUE(xAtBox.sDuration.endsWith(" sec.")) << xAtBox.sDuration.toStdString();
  EXPECT_TRUE(xAtBox.sBox.contains("nosuchtool -v")) << xAtBox.sBox.toStdString();
  PumpP(300);
  EXPECT_FALSE(fr->acExecAbort->isEnabled());
  ShotP("failed_start");
}

// A project whose console lines are too large to edit: "In Konsole einfügen"
// of the file list and "Clear all" of the editor's menu change nothing and say so; Ctrl+S writes the lines
// unchanged, and the project opened again has them kept as before.
TEST(ConsoleJourney, InsertingIntoKeptLinesAddsNothingAndTheSaveKeepsThem) {
  TfmMainTavenor& xMain = xStartF();
  TKqProjStore* xStore = xMain.frKqProj->xStore;
  TfrLasConsole* fr = xMain.frLasConsole;
  ASSERT_TRUE(fWaitF([&] { return !xStore->Loading(); }));
  // the demo project with lines beyond the editor's limit
  const std::string sKept = "quistal -i " + std::string(size_t(projtext::ciLineMax), 'b') + "\n# end";
  const QString sFn = xDemoF().sDir + QStringLiteral("/kept.quelt");
  const std::string sPart = sIdOfF(fr).toStdString();  // the console's part of the project file
  auto xFileF = [&] {
    QFile f(sFn);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return TKqJson::parse(f.readAll().toStdString(), nullptr, false);
  };
  {
    QFile fIn(xDemoF().sProject);
    ASSERT_TRUE(fIn.open(QIODevice::ReadOnly));
    TKqJson x = TKqJson::parse(fIn.readAll().toStdString());
    x[sPart]["Console"] = sKept;
    QFile fOut(sFn);
    ASSERT_TRUE(fOut.open(QIODevice::WriteOnly));
    fOut.write(QByteArray::fromStdString(x.dump(2)));
  }
  ProjectOpenP(xMain, sFn);
  if (HasFatalFailure()) return;
  const QString sShown = fr->textConsole->toPlainText();
  ASSERT_TRUE(sShown.startsWith(QStringLiteral("# ")) && fr->textConsole->isReadOnly()) << sShown.toStdString();
  ASSERT_FALSE(xStore->ProjChanged());

  FileClickP(xMain, QStringLiteral("terrain_f1.las"));
  if (HasFatalFailure()) return;
  QListView* xList = xMain.frLasFiles->ListView();
  ClickP(xList->viewport(), xList->visualRect(xList->currentIndex()).center(), Qt::RightButton);
  ASSERT_TRUE(fWaitF([&] {
    for (QObject* x : xMain.frLasFiles->acToConsole->associatedObjects())
      if (qobject_cast<QMenu*>(x) && static_cast<QMenu*>(x)->isVisible()) return true;
    return false;
  })) << "no menu";
  ActionClickP(xMain.frLasFiles->acToConsole);
  EXPECT_TRUE(fWaitF([] {
    const QString s = sStatusF();
    return s.contains(QStringLiteral("nichts eingefügt")) || s.contains(QStringLiteral("nothing was inserted"));
  })) << sStatusF().toStdString();
  ShotP(QStringLiteral("inserted_into_kept_lines"));
  // (the console brought forward for the insert may mark the project for its page: the
  // console's text marks nothing, see Console.WritersRefuseKeptLinesAndSaySo)
  EXPECT_EQ(fr->textConsole->toPlainText(), sShown);

  // the editor's own "Clear all" (its right-click menu) clears nothing either, and says so
  QWidget* xEd = fr->textConsole->viewport();
  ClickP(xEd, xEd->rect().center(), Qt::RightButton);
  ASSERT_TRUE(fWaitF([&] { return fr->textConsole->xPpm->isVisible(); })) << "no menu";
  QAction* acClear = nullptr;
  for (QAction* a : fr->textConsole->xPpm->actions())
    if (a->text() == QStringLiteral("Alles löschen") || a->text() == QStringLiteral("Clear all")) acClear = a;
  ASSERT_TRUE(acClear) << "no \"Clear all\" in the menu";
  ActionClickP(acClear);
  EXPECT_TRUE(fWaitF([] {
    const QString s = sStatusF();
    return s.contains(QStringLiteral("nichts gelöscht")) || s.contains(QStringLiteral("nothing was cleared"));
  })) << sStatusF().toStdString();
  ShotP(QStringLiteral("cleared_kept_lines"));
  EXPECT_EQ(fr->textConsole->toPlainText(), sShown);

  KeyP(QStringLiteral("Ctrl+S"));
  EXPECT_TRUE(fWaitF([&] { return xFileF().value(sPart, TKqJson::object()).contains("ConHeight"); }));
  EXPECT_TRUE(xFileF()[sPart]["Console"] == sKept) << "the save changed the kept lines";
  // opened again (after another project): kept as they were
  ProjectOpenP(xMain, xDemoF().sProject);
  if (HasFatalFailure()) return;
  ProjectOpenP(xMain, sFn);
  if (HasFatalFailure()) return;
  EXPECT_EQ(fr->textConsole->toPlainText(), sShown);
  EXPECT_TRUE(fr->textConsole->isReadOnly());
}

}  // namespace
