// The project store's own files through the real window: a recovery copy's
// name given by the user is refused with a word, and a copy made outside
// under such a name stays the user's project; a damaged default project whose
// copy cannot be written stays as it was while the work goes to a new file
// the message names; an automatic save that cannot be loaded leaves the
// project file open and says why.
#include <sys/resource.h>

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <csignal>

#include "JourneySteps.h"
#include "KqProjStore.h"
#include "KqStrings.h"
#include "KqVclProj.h"
#include "KqVclTextEditor.h"
#include "LasNote.h"
#include "MainTavenor.h"
#include "TavenorJourney.h"

namespace storemarks {

using namespace journey;

QByteArray xFileBytesF(const QString& sFn) {
  QFile f(sFn);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void FileSetP(const QString& sFn, const QByteArray& x, int iSecsAfter = 0) {
  QFile f(sFn);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(f.write(x), x.size());
  if (iSecsAfter) f.setFileTime(QDateTime::currentDateTime().addSecs(iSecsAfter), QFileDevice::FileModificationTime);
}

const QString& sCopyF() {
  static const QString s = xDemoF().sDir + QStringLiteral("demo.auto.20261218-040000-000.quelt");
  return s;
}

// File > Save as under a recovery copy's name: refused with a word, nothing
// written. A copy of the project made outside under that name, newer than
// the project file: the next start opens demo.quelt without a question and
// without renaming it.
TEST(StoreMarksJourney, ARecoveryCopysNameIsRefusedAndACopyMadeOutsideStaysTheUsersFile) {
  TfmMainTavenor& xMain = xStartF();
  TKqProjStore* s = xMain.frKqProj->xStore;
  ASSERT_TRUE(fWaitF([&] { return s->ProjFile() == xDemoF().sProject && !s->Loading(); }));
  ClickP(xMain.frLasNote->textNote->viewport());
  TypeP(QStringLiteral(" typed 104"));
  ASSERT_TRUE(fWaitF([&] { return s->ProjChanged(); }));
  const QString sSaid = ProjectSaveAsRefusedF(xMain, QStringLiteral("demo.auto.20261218-040000-000"),
                                              QStringLiteral("recovery_name_refused"));
  ASSERT_FALSE(sSaid.isEmpty());
  EXPECT_TRUE(sSaid.contains(QStringLiteral("demo.auto.20261218-040000-000"))) << sSaid.toStdString();
  EXPECT_FALSE(QFileInfo::exists(sCopyF()));
  EXPECT_EQ(s->ProjFile(), xDemoF().sProject);
  KeyP(QStringLiteral("Ctrl+S"));
  ASSERT_TRUE(fWaitF([&] { return !s->ProjChanged(); }));
  CloseP();
  // made outside the program: a copy of the project under a recovery copy's name, newer than it
  FileSetP(sCopyF(), xFileBytesF(xDemoF().sProject), 120);
  EXPECT_EQ(iRestartF("StoreMarksJourneyRestarted.NextStartLeavesTheCopyMadeOutsideAsItIs"), 0);
}

TEST(StoreMarksJourneyRestarted, NextStartLeavesTheCopyMadeOutsideAsItIs) {
  JOURNEY_RESTART_ONLY();
  const QByteArray xCopy = xFileBytesF(sCopyF());
  ASSERT_FALSE(xCopy.isEmpty());
  TfmMainTavenor& xMain = xStartF();
  TKqProjStore* s = xMain.frKqProj->xStore;
  ASSERT_TRUE(fWaitF([&] { return s->ProjFile() == xDemoF().sProject && !s->Loading(); }))
      << s->ProjFile().toStdString();
  EXPECT_FALSE(QApplication::activeModalWidget()) << "a question about the user's file";
  EXPECT_EQ(xFileBytesF(sCopyF()), xCopy);
  EXPECT_FALSE(QFileInfo::exists(TKqProjStore::sAutoFileF(xDemoF().sProject))) << "taken for an automatic save";
  EXPECT_TRUE(xMain.windowTitle().endsWith(QStringLiteral("[demo]"))) << xMain.windowTitle().toStdString();
  ShotP(QStringLiteral("copy_made_outside_left_alone"));
  CloseP();
  EXPECT_EQ(xFileBytesF(sCopyF()), xCopy);
}

// Writes past a size fail (a nearly full disk) while it lives; the tests run
// as root, whom no folder's mode keeps out.
class TWritesBounded {
 public:
  explicit TWritesBounded(rlim_t iBytes) {
    ::getrlimit(RLIMIT_FSIZE, &xWas);
    xSigWas = std::signal(SIGXFSZ, SIG_IGN);
    const rlimit x{iBytes, xWas.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &x);
  }
  ~TWritesBounded() {
    ::setrlimit(RLIMIT_FSIZE, &xWas);
    std::signal(SIGXFSZ, xSigWas);
  }
  TWritesBounded(const TWritesBounded&) = delete;
  TWritesBounded& operator=(const TWritesBounded&) = delete;

 private:
  rlimit xWas{};
  void (*xSigWas)(int) = SIG_DFL;
};

// A damaged default project of 200 KB whose copy cannot be written: File >
// Close project leaves it as it was, opens a new file beside it and names it;
// what is typed and saved goes there.
TEST(StoreMarksJourney, ADamagedDefaultProjectWhoseCopyFailsStaysAndTheWorkGoesToANewFile) {
  TfmMainTavenor& xMain = xStartF();
  TKqProjStore* s = xMain.frKqProj->xStore;
  ASSERT_TRUE(fWaitF([&] { return s->ProjFile() == xDemoF().sProject && !s->Loading(); }));
  const QString sDefault = xDemoF().sData + QStringLiteral("default.quelt"),
                sInstead = xDemoF().sData + QStringLiteral("default-1.quelt");
  const QByteArray xBroken = R"({"LasNote":{"Text":")" + QByteArray(200000, 'n') + R"(", "cut)";
  FileSetP(sDefault, xBroken);
  {
    const TWritesBounded xLimit(100000);
    MenuP({xMain.mniFile->title().remove(u'&'), xMain.frKqProj->acProjClose->text().remove(u'&')});
    ASSERT_TRUE(fWaitF([&] { return s->ProjFile() == sInstead && !s->Loading(); })) << s->ProjFile().toStdString();
  }
  EXPECT_TRUE(fWaitF([&] { return sStatusF().contains(sInstead + u']'); })) << sStatusF().left(2000).toStdString();
  EXPECT_TRUE(xFileBytesF(sDefault) == xBroken) << "the damaged default project was written over";
  EXPECT_FALSE(QFileInfo::exists(sDefault + QStringLiteral(".damaged")));
  ShotP(QStringLiteral("damaged_default_stays"));
  const QString sNote = QStringLiteral("typed beside the damaged default 104");
  ClickP(xMain.frLasNote->textNote->viewport());
  TypeP(sNote);
  ASSERT_TRUE(fWaitF([&] { return s->ProjChanged(); }));
  KeyP(QStringLiteral("Ctrl+S"));
  EXPECT_TRUE(fWaitF([&] { return xFileBytesF(sInstead).contains(sNote.toUtf8()); })) << "not saved";
  EXPECT_TRUE(xFileBytesF(sDefault) == xBroken);
}

// An automatic save whose version entry holds values of other types,
// answered Yes at the start: the project file opens, the status line says
// why in the program's words, and the automatic save stays as it is.
TEST(StoreMarksJourney, AnAutomaticSaveWithOddTypesOpensTheProjectFileAndSaysWhy) {
  const QString sTwin = TKqProjStore::sAutoFileF(xDemoF().sProject);
  QByteArray xTwin = xFileBytesF(xDemoF().sProject);
  const qsizetype iOpen = xTwin.indexOf('{');
  ASSERT_GE(iOpen, 0);
  xTwin.insert(iOpen + 1, R"("AutoSavedBy":{"Host":"gone","Pid":1,"Process":"","Project":"demo.quelt",)"
                          R"("ProjVersion":{"Exists":"yes","Size":"big","MtimeNs":[],"Inode":{}}},)");
  FileSetP(sTwin, xTwin, 120);
  bool fAsked = false;
  OnModalP([&](QWidget* xDlg) {
    fAsked = true;
    ClickP(xDlg->findChild<QWidget*>(QStringLiteral("Yes")));
  });
  TfmMainTavenor& xMain = xStartF();
  TKqProjStore* s = xMain.frKqProj->xStore;
  ASSERT_TRUE(fWaitF([&] { return s->ProjFile() == xDemoF().sProject && !s->Loading(); }))
      << s->ProjFile().toStdString();
  EXPECT_TRUE(fAsked);
  const QString sWhy = sFormatSafeF(
      sTranslateF(QStringLiteral("Die automatische Speicherung [%s] ist beschädigt: ihr Versionseintrag enthält Werte, "
                                 "die dieses Programm nicht schreibt.")),
      {sTwin});
  EXPECT_TRUE(fWaitF([&] { return sStatusF().contains(sWhy); })) << sStatusF().left(2000).toStdString();
  EXPECT_FALSE(sStatusF().contains(QStringLiteral("type must be"))) << sStatusF().left(2000).toStdString();
  EXPECT_TRUE(xMain.windowTitle().endsWith(QStringLiteral("[demo]"))) << xMain.windowTitle().toStdString();
  EXPECT_EQ(xFileBytesF(sTwin), xTwin);
  ShotP(QStringLiteral("odd_automatic_save_project_opened"));
}

}  // namespace storemarks
