// The program's end through the window's close: the exit's writes (project,
// settings, layout) are made once each; when they fail, the user's answer
// rules: back to the program, retry, save the project elsewhere, or quit
// without saving, after which nothing more is written, also not by the
// frames that end later. The full disk is a file-size
// limit on the test's own process; the kernel counts the files put in place.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QCheckBox>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QTimer>
#include <csignal>

#include "KqConfIni.h"
#include "KqConfList.h"
#include "KqProjNew.h"
#include "KqProjStore.h"
#include "KqVclProj.h"
#include "TavenorTestSupport.h"

namespace {

// Files may grow to iBytes from now on (-1: as far as the system lets them).
void FileSizeLimitP(rlim_t iBytes) {
  rlimit x{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &x), 0);
  x.rlim_cur = iBytes == rlim_t(-1) ? x.rlim_max : iBytes;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &x), 0);
}

// Every file put in place in a folder (renamed into it, as each finished
// write is), counted by name.
class TPlacedFiles {
 public:
  explicit TPlacedFiles(const QString& sDir) : iFd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    EXPECT_GE(::inotify_add_watch(iFd, QFile::encodeName(sDir).constData(), IN_MOVED_TO), 0);
  }
  ~TPlacedFiles() { ::close(iFd); }
  // The counts since the last call.
  QMap<QString, int> xTakeF() {
    QMap<QString, int> x;
    alignas(inotify_event) char a[65536];
    for (ssize_t n; (n = ::read(iFd, a, sizeof a)) > 0;)
      for (const char* p = a; p < a + n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(p);
        if (e->len > 0) ++x[QString::fromLocal8Bit(e->name)];
        p += sizeof(inotify_event) + e->len;
      }
    return x;
  }

 private:
  int iFd;
};

// A frame of the window with a setting of its own: it stores it when it ends,
// as every frame does.
struct TfrProbe : public TfrKqAll {
  using TfrKqAll::TfrKqAll;
  void InitP() override {
    TfrKqAll::InitP();
    cbxProbe = new QCheckBox(this);
    cbxProbe->setObjectName(QStringLiteral("cbxProbe"));
    xConf->AddP(cbxProbe, QString(), QString(), ctIni);
  }
  QCheckBox* cbxProbe = nullptr;
};

// Calls xAnswer with the next modal window (a dialog or a form shown modally).
void OnModalP(const std::function<void(QWidget*)>& xAnswer) {
  auto* xTimer = new QTimer(qApp);
  xTimer->setInterval(10);
  QObject::connect(xTimer, &QTimer::timeout, xTimer, [xTimer, xAnswer] {
    QWidget* x = QApplication::activeModalWidget();
    if (!x || !x->isVisible()) return;
    xTimer->stop();
    xTimer->deleteLater();
    xAnswer(x);
  });
  xTimer->start();
}

TEST(MainTavenorExit, TheWritesAreMadeOnceAndEachAnswerToTheirFailureIsHonoured) {
  TfmMainTavenor& xMain = xShellF();
  // the start has opened its project (and written it) before the exit is tried
  ASSERT_TRUE(fWaitForF([&] {
    return !xMain.frKqProj->xStore->ProjFile().isEmpty() && !xMain.frKqProj->xStore->Loading();
  }));
  const QString sLayout = QStringLiteral("layout_current.lay"), sIni = QStringLiteral("tavenor.ini");
  ASSERT_EQ(QFileInfo(sDataFileF(sLayout)).absolutePath() + u'/', sDataDirF());
  TPlacedFiles xPlaced(sDataDirF());
  auto sIniTextF = [&] {
    QFile f(sDataDirF() + sIni);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  };
  std::signal(SIGXFSZ, SIG_IGN);
  QStringList asSeen;  // the answers given, in order
  auto ExitDlgAnswerP = [&](QWidget* x, const char* sButton, bool fRoom) {
    ASSERT_EQ(x->objectName(), "fmExitWrites");
    if (asSeen.isEmpty()) {
      const QString sText = x->findChild<QLabel*>(QStringLiteral("lbText"))->text();
      EXPECT_TRUE(sText.contains(sDataDirF() + sLayout)) << sText.toStdString();
      EXPECT_TRUE(sText.contains(sDataDirF() + sIni)) << sText.toStdString();
    }
    asSeen << QString::fromLatin1(sButton);
    if (fRoom) FileSizeLimitP(rlim_t(-1));  // the disk has room again: nothing may use it now
    auto* xBtn = x->findChild<QPushButton*>(QString::fromLatin1(sButton));
    ASSERT_TRUE(xBtn) << sButton;
    xBtn->click();
  };

  // Back to the program: the window stays and nothing is written.
  FileSizeLimitP(64);
  xPlaced.xTakeF();
  OnModalP([&](QWidget* x) { ExitDlgAnswerP(x, "Back", true); });
  EXPECT_FALSE(xMain.close());
  EXPECT_EQ(asSeen, QStringList{"Back"});
  EXPECT_TRUE(xMain.isVisible());
  const QMap<QString, int> xBack = xPlaced.xTakeF();
  EXPECT_EQ(xBack, (QMap<QString, int>{})) << xBack.keys().join(u' ').toStdString();

  // Retry on a full disk asks again; saving the project elsewhere, cancelled,
  // asks again; quitting without saving closes, and nothing more is written
  // although the disk has room by then: neither at the close nor when the
  // frames end, each storing its settings (a changed one here).
  auto* xProbe = xKqCreateF<TfrProbe>(&xMain);
  FileSizeLimitP(64);
  asSeen.clear();
  OnModalP([&](QWidget* x) {
    ExitDlgAnswerP(x, "Retry", false);
    OnModalP([&](QWidget* x2) {
      ExitDlgAnswerP(x2, "SaveElsewhere", false);
      OnModalP([&](QWidget* x3) {
        EXPECT_TRUE(qobject_cast<TfmProjNew*>(x3)) << x3->objectName().toStdString();
        asSeen << QStringLiteral("cancel ") + x3->objectName();
        x3->close();
        OnModalP([&](QWidget* x4) { ExitDlgAnswerP(x4, "Quit", true); });
      });
    });
  });
  EXPECT_TRUE(xMain.close());
  ASSERT_EQ(asSeen.size(), 4) << asSeen.join(u'|').toStdString();
  EXPECT_EQ(asSeen[3], "Quit");
  EXPECT_FALSE(xMain.isVisible());
  QCoreApplication::processEvents();
  xProbe->cbxProbe->setChecked(true);
  delete xProbe;
  EXPECT_EQ(xPlaced.xTakeF(), (QMap<QString, int>{})) << "written after quitting without saving";
  EXPECT_FALSE(sIniTextF().contains("cbxProbe")) << "the frame's setting written";

  // With room the exit of the next run asks nothing and writes the settings
  // and the layout once each; the settings hold every frame's, also of one
  // that ends after the window, which then writes nothing more.
  TKqConfManager::ConfWriterSetP(ctIni, std::make_shared<TKqConfReadWriteIni>());
  xProbe = xKqCreateF<TfrProbe>(&xMain);
  xProbe->cbxProbe->setChecked(true);
  xMain.show();
  ASSERT_TRUE(fWaitForF([&] { return xMain.isVisible(); }));
  xPlaced.xTakeF();
  OnModalP([&](QWidget* x) {
    ADD_FAILURE() << "asked: " << x->objectName().toStdString();
    x->close();
  });
  EXPECT_TRUE(xMain.close());
  xProbe->cbxProbe->setChecked(false);
  const QString sProbe = xProbe->xConf->Section();
  delete xProbe;
  const QMap<QString, int> xAfter = xPlaced.xTakeF();
  EXPECT_EQ(xAfter.value(sIni), 1);
  EXPECT_EQ(xAfter.value(sLayout), 1);
  for (auto it = xAfter.cbegin(); it != xAfter.cend(); ++it)
    EXPECT_EQ(it.value(), 1) << it.key().toStdString();  // the project's twin, when changed
  EXPECT_TRUE(sIniTextF().contains(u'[' + sProbe + QStringLiteral("]\ncbxProbe=1\n")))
      << sIniTextF().toStdString();
  TKqConfManager::ConfWriterSetP(ctIni,
                                 std::make_shared<TKqConfReadWriteIni>());  // the tests after this run on
}

}  // namespace
