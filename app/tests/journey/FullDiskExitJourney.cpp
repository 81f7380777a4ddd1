// The disk is full when the user ends the program: a note typed, then
// File > Exit. The writes that fail (the project's automatic save, the
// settings) are shown and the window stays; back in the program nothing is
// lost, and once there is room the same exit writes everything and closes.
// The full disk is a file-size limit on the program's process, which needs
// no mount.
#include <sys/resource.h>

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <csignal>

#include "KqProjStore.h"
#include "KqStrings.h"
#include "KqVclProjJson.h"
#include "KqVclTextEditor.h"
#include "LasNote.h"
#include "MainTavenor.h"
#include "TavenorJourney.h"

namespace {

using namespace journey;

const QString csNote = QStringLiteral("journey note on a full disk 66");

// Files may grow to iBytes from now on (-1: as far as the system lets them).
void FileSizeLimitP(rlim_t iBytes) {
  rlimit x{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &x), 0);
  x.rlim_cur = iBytes == rlim_t(-1) ? x.rlim_max : iBytes;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &x), 0);
}

TEST(FullDiskExit, TheFailureIsShownAndNothingIsLost) {
  const TDemo& d = xDemoF();
  const QString sTwin = d.sDir + QStringLiteral("/demo.auto.quelt"),
                sIni = d.sData + QStringLiteral("tavenor.ini");
  TfmMainTavenor& xMain = xStartF();
  TKqProjStore* s = xMain.frKqProj->xStore;
  ASSERT_TRUE(fWaitF([&] { return s->ProjFile() == d.sProject && !s->Loading(); }));

  ClickP(xMain.frLasNote->textNote->viewport());
  TypeP(csNote);
  ASSERT_TRUE(fWaitF([&] { return xMain.frLasNote->textNote->toPlainText().contains(csNote); }));
  ASSERT_TRUE(fWaitF([&] { return s->ProjChanged(); }));
  // the project as written holds every part (the note alone is 30 bytes)
  ASSERT_GT(QFileInfo(sIni).size(), 64);

  // The disk fills up; File > Exit.
  std::signal(SIGXFSZ, SIG_IGN);
  FileSizeLimitP(64);
  QString sShown;
  bool fWindowStayed = false;
  OnModalP([&](QWidget* xDlg) {
    if (auto* x = xDlg->findChild<QLabel*>(QStringLiteral("lbText"))) sShown = x->text();
    fWindowStayed = xMain.isVisible();
    FileSizeLimitP(rlim_t(-1));  // room for the picture only
    ShotP("exit_failed");
    FileSizeLimitP(64);
    ClickP(xDlg->findChild<QPushButton*>(QStringLiteral("Back")));
  });
  MenuP({xMain.mniFile->title().remove(u'&'), xMain.acExit->text().remove(u'&')});
  ASSERT_FALSE(sShown.isEmpty()) << "no message at the exit";
  // each failed write with its file, in the language shown
  const QStringList asLines = sShown.split(u'\n');
  auto fLineF = [&](const char* sWhat, const QString& sFile) {
    for (const QString& sLine : asLines)
      if (sLine.startsWith(sTranslateF(QString::fromUtf8(sWhat)) + QStringLiteral(": ")) &&
          sLine.contains(sFile))
        return true;
    return false;
  };
  EXPECT_TRUE(fLineF("Projekt", sTwin)) << sShown.toStdString();
  EXPECT_TRUE(fLineF("Einstellungen", sIni)) << sShown.toStdString();
  EXPECT_TRUE(fWindowStayed);

  // Back in the program: the window, the note and the changed mark are there.
  PumpP(300);
  EXPECT_TRUE(xMain.isVisible());
  EXPECT_TRUE(xMain.frLasNote->textNote->toPlainText().contains(csNote));
  EXPECT_TRUE(s->ProjChanged());
  EXPECT_EQ(s->ProjFile(), d.sProject);
  EXPECT_FALSE(QFileInfo::exists(sTwin));

  // Room again: the same exit writes the note into the automatic save and
  // the settings, and closes.
  FileSizeLimitP(rlim_t(-1));
  ShotP("back_in_the_program");
  OnModalP([](QWidget* xDlg) {
    ADD_FAILURE() << "asked again";
    ClickP(xDlg->findChild<QPushButton*>(QStringLiteral("Quit")));
  });
  MenuP({xMain.mniFile->title().remove(u'&'), xMain.acExit->text().remove(u'&')});
  ASSERT_TRUE(fWaitF([&] { return !xMain.isVisible(); }));
  QFile xTwin(sTwin);
  ASSERT_TRUE(xTwin.open(QIODevice::ReadOnly));
  EXPECT_TRUE(xTwin.readAll().contains(csNote.toUtf8()));
  QFile xIni(sIni);
  ASSERT_TRUE(xIni.open(QIODevice::ReadOnly));
  // the project reopened next is demo itself; its open offers the automatic save
  const QByteArray xIniText = xIni.readAll();
  EXPECT_TRUE(xIniText.contains("demo.quelt"));
  EXPECT_FALSE(xIniText.contains("demo.auto.quelt"));
  CloseP();
}

}  // namespace
