#include "TavenorJourney.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#include <sanitizer/lsan_interface.h>
#endif

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <QXmlStreamReader>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "ApplicationSetup.h"
#include "KqVclFrLogTxt.h"
#include "KqVclMain.h"
#include "KqVclTextEditor.h"
#include "MainTavenor.h"
#include "Settings.h"
#include "TestKit.h"

// X's headers last: their macros clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#undef None
#undef KeyPress
#undef KeyRelease

#if defined(__SANITIZE_ADDRESS__)
// The journeys check for leaks themselves as they end (LeakCheckP).
extern "C" const char* __lsan_default_options() { return "leak_check_at_exit=0"; }
#endif

namespace journey {
namespace {

const char* const csRestartEnv = "TAV_JOURNEY_RESTART";
// The exit code of a process whose tests passed but whose leak check could not
// run (see LeakCheckP); ctest shows such a journey as skipped.
constexpr int ciLeakCheckerFailed = TAV_LEAK_CHECKER_FAILED;
// The size of the X server as "<width>x<height>"; a restarted program inherits it.
const char* const csScreenEnv = "TAV_JOURNEY_SCREEN";

QString sExeF() { return QFile::symLinkTarget(QStringLiteral("/proc/self/exe")); }
// Where a second start marks its progress, beside its test reports.
QString sProgressFileF() { return xDemoF().sDir + QStringLiteral("/restart_progress"); }
QString sBinDirF() { return QFileInfo(sExeF()).absolutePath(); }

// --- the X server of this test ----------------------------------------------
pid_t iXvfbPid = 0;
Display* xDpy = nullptr;

void XvfbStopP() {
  if (xDpy) XCloseDisplay(xDpy);
  xDpy = nullptr;
  if (iXvfbPid > 0) {
    kill(iXvfbPid, SIGTERM);
    waitpid(iXvfbPid, nullptr, 0);
    iXvfbPid = 0;
  }
}

// Starts Xvfb on a free display and returns its name (":N").
QString sXvfbStartF() {
  const QSize xSize = ScreenSizeF();
  const std::string sScreen = std::to_string(xSize.width()) + 'x' + std::to_string(xSize.height()) + "x24";
  int aiPipe[2];
  if (pipe(aiPipe) != 0) return {};
  const pid_t iPid = fork();
  if (iPid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    close(aiPipe[0]);
    const std::string sFd = std::to_string(aiPipe[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", sFd.c_str(), "-screen", "0", sScreen.c_str(), "-nolisten", "tcp",
           "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(aiPipe[1]);
  if (iPid < 0) return {};
  iXvfbPid = iPid;
  std::string sNum;
  char c;
  while (read(aiPipe[0], &c, 1) == 1 && c != '\n') sNum += c;
  close(aiPipe[0]);
  if (sNum.empty()) return {};
  return QStringLiteral(":") + QString::fromStdString(sNum);
}

// --- events seen by the application -----------------------------------------
class TInputCounter : public QObject {
 public:
  int iMouseDown = 0, iMouseUp = 0, iKeyDown = 0, iKeyUp = 0;
  bool eventFilter(QObject* xObj, QEvent* e) override {
    // each event of the X server is counted once, at the window (QWindow) it
    // reaches first; a widget that takes the event keeps it from its top-level widget
    if (xObj->isWindowType()) {
      if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) ++iMouseDown;
      if (e->type() == QEvent::MouseButtonRelease) ++iMouseUp;
      if (e->type() == QEvent::KeyPress) ++iKeyDown;
      if (e->type() == QEvent::KeyRelease) ++iKeyUp;
    }
    return false;
  }
};
TInputCounter* xCounter = nullptr;
// What OnModalP was given before the start.
std::vector<std::function<void(QWidget*)>> axModalEarly;

// --- the program ------------------------------------------------------------
TKqApplication* xApp = nullptr;
QStringList asArgv;
std::vector<QByteArray> axArgv;
std::vector<char*> apArgv;
int iArgc = 0;

// Every library loaded so far stays mapped to the end: the leak checker names
// the library of an allocation by its mapping, and one that the application's
// end unloads (the GL driver) would leave frames that no suppression matches.
void KeepLibrariesP() {
  dl_iterate_phdr(
      [](dl_phdr_info* x, size_t, void*) {
        if (x->dlpi_name && *x->dlpi_name) dlopen(x->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
}

// The threads of this process other than the calling one, by name.
QStringList asOtherThreadsF() {
  QStringList as;
  const QString sSelf = QString::number(gettid());
  for (const QFileInfo& x : QDir(QStringLiteral("/proc/self/task")).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    if (x.fileName() == sSelf) continue;
    QFile f(x.filePath() + QStringLiteral("/comm"));
    as << (f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()).trimmed() : QStringLiteral("?")) +
              u'(' + x.fileName() + u')';
  }
  return as;
}

#if defined(__SANITIZE_ADDRESS__)
// Set while the leak check runs: a fatal error there ends the process.
bool fLeakCheckRuns = false;
// While the check runs, the sanitizer's standard error goes to this file
// (handed on to the real one afterwards): what it wrote tells the checker's
// own failure from a fatal error it found.
int iLeakTextFd = -1, iStderrFd = -1;

// Hands what the check wrote on to the real standard error; its text.
std::string sLeakTextHandOnF() {
  std::string s;
  if (iLeakTextFd < 0) return s;
  std::fflush(stderr);
  ::dup2(iStderrFd, 2);
  ::close(iStderrFd);
  char a[4096];
  ::lseek(iLeakTextFd, 0, SEEK_SET);
  for (ssize_t n; (n = ::read(iLeakTextFd, a, sizeof a)) > 0;) {
    s.append(a, size_t(n));
    if (::write(2, a, size_t(n)) != n) break;
  }
  ::close(iLeakTextFd);
  iLeakTextFd = iStderrFd = -1;
  return s;
}

void LeakCheckerFailedP() {
  if (!fLeakCheckRuns) return;
  const ::testing::UnitTest* x = ::testing::UnitTest::GetInstance();
  const int iCode = iLeakCheckDeathCodeF(sLeakTextHandOnF(), x->Passed() && x->successful_test_count() > 0);
  std::fputs(iCode == ciLeakCheckerFailed
                 ? "The leak checker itself failed (see above): this process was not checked for leaks.\n"
                 : "The leak check ended in a fatal error (see above).\n",
             stderr);
  std::fflush(nullptr);
  _exit(iCode);
}

// The leak check as the journey ends (not in the sanitizer's exit handler,
// which this program turns off). Now and then the checker's tracer, which
// stops every thread to read its stack, crashed ("Tracer caught signal 11")
// in a process whose only other thread was Qt's idle D-Bus thread, after its
// test had passed; its cause lies in the checker. Leaks found fail the test;
// the checker's own failure ends the process with ciLeakCheckerFailed when the
// tests passed, which the journeys report as not checked instead of failed;
// any other fatal error there fails the process.
void LeakCheckP() {
  __sanitizer_set_death_callback(LeakCheckerFailedP);
  char sTemplate[] = "/tmp/journey-leak-check-XXXXXX";
  std::fflush(stderr);
  iLeakTextFd = ::mkstemp(sTemplate);
  if (iLeakTextFd >= 0) {
    ::unlink(sTemplate);
    iStderrFd = ::dup(2);
    ::dup2(iLeakTextFd, 2);
  }
  fLeakCheckRuns = true;
  const int iLeaks = __lsan_do_recoverable_leak_check();
  fLeakCheckRuns = false;
  sLeakTextHandOnF();
  if (iLeaks) ADD_FAILURE() << "the leak checker found leaks: its report is above";
}
#else
void LeakCheckP() {}
#endif

class TJourneyEnvironment : public ::testing::Environment {
 public:
  void TearDown() override {
    // As the program's main() ends: the event loop's end (what waits for aboutToQuit
    // runs), the window and its frames (and with them the pool's reads) and the
    // read workers, then the application object, which ends its own threads (the X
    // connection's reader, the thread pool, the GL driver's) while the X server is
    // still there. A thread left running at exit races the leak checker, which
    // stops every thread to read its stack: one that ends meanwhile can crash it.
    if (xApp) {
      QTimer::singleShot(0, xApp, [] { QCoreApplication::exit(0); });
      xApp->exec();
      ApplicationEndP();
      KeepLibrariesP();
      delete xApp;
      xApp = nullptr;
      delete xCounter;
      xCounter = nullptr;
      // Qt's D-Bus thread ends only with Qt's own statics
      QStringList asLeft;
      if (!fWaitF([&] {
            asLeft = asOtherThreadsF().filter(QRegularExpression(QStringLiteral("^(?!QDBusConnection\\()")));
            return asLeft.isEmpty();
          }, 60000))
        ADD_FAILURE() << "threads left running at exit: " << asLeft.join(u' ').toStdString();
    }
    XvfbStopP();
    LeakCheckP();
  }
};
::testing::Environment* const xEnv = ::testing::AddGlobalTestEnvironment(new TJourneyEnvironment);

void XFlushWaitP() {
  XSync(xDpy, False);
  QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Waits until the application saw the releases. An input the program never
// received fails the test; one whose press closed its window (a key that ends
// a dialog) may leave its release unseen.
void WaitSeenP(const int& iUp, const int& iDown, int iUpBefore, int iDownBefore, int iCount, const char* sWhat) {
  if (!fWaitF([&] { return iUp >= iUpBefore + iCount; }, 10000) && iDown < iDownBefore + iCount)
    ADD_FAILURE() << sWhat << " never reached the program (" << iDown - iDownBefore << " of " << iCount << " seen)";
  PumpP(30);
}

KeyCode iScratchKeyF(KeySym iSym) {
  int iMin, iMax;
  XDisplayKeycodes(xDpy, &iMin, &iMax);
  KeySym aSyms[2] = {iSym, iSym};
  XChangeKeyboardMapping(xDpy, iMax - 1, 2, aSyms, 1);
  XSync(xDpy, False);
  return KeyCode(iMax - 1);
}

void KeySymP(KeySym iSym, unsigned iMods) {
  KeyCode iCode = XKeysymToKeycode(xDpy, iSym);
  bool fShift = iMods & 1;
  if (iCode == 0) {
    iCode = iScratchKeyF(iSym);
  } else if (XkbKeycodeToKeysym(xDpy, iCode, 0, 0) != iSym && XkbKeycodeToKeysym(xDpy, iCode, 0, 1) == iSym) {
    fShift = true;
  }
  const KeyCode iShift = XKeysymToKeycode(xDpy, XK_Shift_L), iCtrl = XKeysymToKeycode(xDpy, XK_Control_L),
                iAlt = XKeysymToKeycode(xDpy, XK_Alt_L);
  const int iBefore = xCounter->iKeyUp, iDownBefore = xCounter->iKeyDown;
  if (iMods & 2) XTestFakeKeyEvent(xDpy, iCtrl, True, CurrentTime);
  if (iMods & 4) XTestFakeKeyEvent(xDpy, iAlt, True, CurrentTime);
  if (fShift) XTestFakeKeyEvent(xDpy, iShift, True, CurrentTime);
  XTestFakeKeyEvent(xDpy, iCode, True, CurrentTime);
  XTestFakeKeyEvent(xDpy, iCode, False, CurrentTime);
  if (fShift) XTestFakeKeyEvent(xDpy, iShift, False, CurrentTime);
  if (iMods & 4) XTestFakeKeyEvent(xDpy, iAlt, False, CurrentTime);
  if (iMods & 2) XTestFakeKeyEvent(xDpy, iCtrl, False, CurrentTime);
  XFlushWaitP();
  WaitSeenP(xCounter->iKeyUp, xCounter->iKeyDown, iBefore, iDownBefore, 1, "a key");
}

QString sPlainF(QString s) {
  s.remove(u'&');
  const int i = s.indexOf(u'\t');
  return i >= 0 ? s.left(i) : s;
}

QWidget* xTopFocusF() {
  if (QWidget* x = QApplication::activePopupWidget()) return x;
  if (QWidget* x = QApplication::activeModalWidget()) return x;
  if (QWidget* x = QApplication::activeWindow()) return x;
  return fmMainTavenor.data();
}

}  // namespace

// --- the demo folder ----------------------------------------------------------
const TDemo& xDemoF() {
  static TDemo x = [] {
    TDemo d;
    const QByteArray sRestart = qgetenv(csRestartEnv);
    if (!sRestart.isEmpty()) {
      d.sDir = QString::fromLocal8Bit(sRestart);
    } else {
      static testkit::TempDir xTmp;
      d.sDir = QString::fromStdString((xTmp / "demo").string());
      // One template per build, written by scripts/demo.sh under a lock (tests run side by side);
      // each test takes a copy of its own, the large tool programs as hard links.
      const QString sJourney = sBinDirF() + QStringLiteral("/journey");
      QDir().mkpath(sJourney);
      QProcess xP;
      xP.setProcessChannelMode(QProcess::MergedChannels);
      xP.start(QStringLiteral("bash"),
               {QStringLiteral(TAV_SOURCE_DIR "/scripts/demo-copy.sh"), sJourney, d.sDir, sBinDirF()});
      if (!xP.waitForFinished(600000) || xP.exitCode() != 0)
        ADD_FAILURE() << "demo folder not written: " << xP.readAll().toStdString();
    }
    d.sHome = d.sDir + QStringLiteral("/home");
    d.sData = d.sHome + QStringLiteral("/Documents/Corvanel/tavenor/");
    d.sTools = d.sDir + QStringLiteral("/brekkans");
    d.sProject = d.sDir + QStringLiteral("/demo.quelt");
    return d;
  }();
  return x;
}

void ScreenSizeSetP(QSize xSize) {
  qputenv(csScreenEnv, QByteArray::number(xSize.width()) + 'x' + QByteArray::number(xSize.height()));
}

QSize ScreenSizeF() {
  const QList<QByteArray> as = qgetenv(csScreenEnv).split('x');
  const int w = as.size() == 2 ? as[0].toInt() : 0, h = as.size() == 2 ? as[1].toInt() : 0;
  return w > 0 && h > 0 ? QSize(w, h) : QSize(1600, 1000);
}

TfmMainTavenor& xStartF(const QStringList& asArgs) {
  if (fmMainTavenor) return *fmMainTavenor;
  const TDemo& d = xDemoF();
  const QString sDisplay = sXvfbStartF();
  if (sDisplay.isEmpty()) {
    ADD_FAILURE() << "no X server";
    std::abort();
  }
  qputenv("DISPLAY", sDisplay.toLocal8Bit());
  qputenv("QT_QPA_PLATFORM", "xcb");
  qputenv("LIBGL_ALWAYS_SOFTWARE", "1");
  qputenv("HOME", d.sHome.toLocal8Bit());
  qunsetenv("XDG_CONFIG_HOME");
  qunsetenv("XDG_DOCUMENTS_DIR");
  qputenv("XDG_DATA_DIRS", (d.sDir + QStringLiteral("/public")).toLocal8Bit());
  qputenv("PATH", (d.sTools + u':' + qEnvironmentVariable("PATH")).toLocal8Bit());
  xDpy = XOpenDisplay(sDisplay.toLocal8Bit().constData());
  if (!xDpy) {
    ADD_FAILURE() << "cannot open the X display " << sDisplay.toStdString();
    std::abort();
  }

  asArgv = QStringList{sExeF()} +
           (asArgs.isEmpty() ? QStringList{QStringLiteral("/user_private"), d.sProject} : asArgs);
  for (const QString& s : asArgv) axArgv.push_back(s.toLocal8Bit());
  for (QByteArray& s : axArgv) apArgv.push_back(s.data());
  apArgv.push_back(nullptr);
  iArgc = int(axArgv.size());
  xApp = new TKqApplication(iArgc, apArgv.data());
  QCoreApplication::setApplicationVersion(QStringLiteral(TAVENOR_VERSION));
  xCounter = new TInputCounter;
  xApp->installEventFilter(xCounter);
  for (auto& xDo : axModalEarly) OnModalP(std::move(xDo));
  axModalEarly.clear();

  ApplicationSetupP();
  if (!fmMainTavenor) {
    ADD_FAILURE() << "the set-up made no main window";
    std::abort();
  }
  fmMainTavenor->show();
  if (!fWaitF([] { return fmMainTavenor && fmMainTavenor->MainState() == msRunning; }, 120000))
    ADD_FAILURE() << "the main window did not come up";
  fWaitF([] { return fmMainTavenor->isVisible() && fmMainTavenor->windowHandle() &&
                     fmMainTavenor->windowHandle()->isExposed(); }, 30000);
  PumpP(300);
  return *fmMainTavenor;
}

// --- waiting --------------------------------------------------------------------
bool fWaitF(const std::function<bool()>& xCond, int iMsDeadline) {
  QElapsedTimer xT;
  xT.start();
  while (!xCond()) {
    if (xT.elapsed() > iMsDeadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    usleep(3000);
  }
  return true;
}

void PumpP(int iMs) {
  QElapsedTimer xT;
  xT.start();
  while (xT.elapsed() < iMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    usleep(2000);
  }
}

bool fSteadyF(QWidget* xW, int iMsDeadline) {
  QRect xLast;
  int iSame = 0;
  return fWaitF([&] {
    PumpP(100);
    const QRect x = xW->isVisible() ? QRect(xW->mapToGlobal(QPoint(0, 0)), xW->size()) : QRect();
    iSame = x.isValid() && x == xLast ? iSame + 1 : 0;
    xLast = x;
    return iSame >= 3;
  }, iMsDeadline);
}

// --- finding ----------------------------------------------------------------------
QObject* xObjectF(const QString& sName) {
  for (QWidget* xTop : QApplication::topLevelWidgets()) {
    if (xTop->objectName() == sName) return xTop;
    if (QObject* x = xTop->findChild<QObject*>(sName)) return x;
  }
  if (xApp)
    if (QObject* x = xApp->findChild<QObject*>(sName)) return x;
  return nullptr;
}

QWidget* xWidgetF(const QString& sName) { return qobject_cast<QWidget*>(xObjectF(sName)); }

// --- input --------------------------------------------------------------------------
void MoveToP(QPoint xGlobal) {
  XTestFakeMotionEvent(xDpy, -1, xGlobal.x(), xGlobal.y(), CurrentTime);
  XFlushWaitP();
  PumpP(30);
}

void WindowSizeP(QWidget* xTop, QSize x) {
  XResizeWindow(xDpy, Window(xTop->winId()), unsigned(x.width()), unsigned(x.height()));
  XFlushWaitP();
  if (!fWaitF([&] { return xTop->size() == x; }, 60000))
    ADD_FAILURE() << "the window is " << xTop->width() << " x " << xTop->height() << ", not " << x.width() << " x "
                  << x.height();
}

namespace {
QPoint xGlobalOfF(QWidget* xW, QPoint xAt) {
  if (xAt.x() < 0 || xAt.y() < 0) xAt = xW->rect().center();
  return xW->mapToGlobal(xAt);
}
}  // namespace

void ClickP(QWidget* xW, QPoint xAt, Qt::MouseButton eButton) {
  ASSERT_TRUE(xW) << "no widget to click";
  MoveToP(xGlobalOfF(xW, xAt));
  const unsigned iButton = eButton == Qt::RightButton ? 3 : eButton == Qt::MiddleButton ? 2 : 1;
  const int iBefore = xCounter->iMouseUp, iDownBefore = xCounter->iMouseDown;
  XTestFakeButtonEvent(xDpy, iButton, True, CurrentTime);
  XTestFakeButtonEvent(xDpy, iButton, False, CurrentTime);
  XFlushWaitP();
  WaitSeenP(xCounter->iMouseUp, xCounter->iMouseDown, iBefore, iDownBefore, 1, "a click");
}

namespace {
// Scrolls xScroll so that xW shows whole, or from its top left corner when it
// is larger than the scrolled part. (QScrollArea::ensureWidgetVisible brings
// only a widget's cursor rectangle into sight: of an item view, its current row.)
void ScrollToP(QScrollArea* xScroll, QWidget* xW) {
  if (!xScroll->widget() || !xScroll->widget()->isAncestorOf(xW)) return;
  const QRect r(xW->mapTo(xScroll->widget(), QPoint(0, 0)), xW->size());
  const QSize xShown = xScroll->viewport()->size();
  const auto ScrollP = [](QScrollBar* xBar, int iFrom, int iLength, int iShown) {
    int i = xBar->value();
    if (iFrom + iLength > i + iShown) i = iFrom + iLength - iShown;
    if (iFrom < i) i = iFrom;
    xBar->setValue(i);
  };
  ScrollP(xScroll->horizontalScrollBar(), r.x(), r.width(), xShown.width());
  ScrollP(xScroll->verticalScrollBar(), r.y(), r.height(), xShown.height());
}
}  // namespace

bool fSightF(QWidget* xW) {
  // a panel just brought forward lays its rows out anew a moment later, which
  // moves the widget again: it is in sight once it stays there, whole unless
  // it is larger than a scrolled part that shows it
  for (int i = 0; i < 5; ++i) {
    bool fLarger = false;
    for (QWidget* y = xW->parentWidget(); y; y = y->parentWidget())
      if (auto* xScroll = qobject_cast<QScrollArea*>(y)) {
        ScrollToP(xScroll, xW);
        const QSize xShown = xScroll->viewport()->size();
        fLarger = fLarger || xW->width() > xShown.width() || xW->height() > xShown.height();
      }
    if (!fSteadyF(xW)) continue;
    const QRect r = xW->visibleRegion().boundingRect();
    if (r == xW->rect() || (fLarger && !r.isEmpty())) return true;
  }
  return false;
}

void SightP(QWidget* xW) {
  if (!fSightF(xW)) ADD_FAILURE() << xW->objectName().toStdString() << " does not stay in sight";
}

void DoubleClickP(QWidget* xW, QPoint xAt) {
  ASSERT_TRUE(xW) << "no widget to double-click";
  MoveToP(xGlobalOfF(xW, xAt));
  const int iBefore = xCounter->iMouseUp, iDownBefore = xCounter->iMouseDown;
  for (int i = 0; i < 2; ++i) {
    XTestFakeButtonEvent(xDpy, 1, True, CurrentTime);
    XTestFakeButtonEvent(xDpy, 1, False, CurrentTime);
  }
  XFlushWaitP();
  WaitSeenP(xCounter->iMouseUp, xCounter->iMouseDown, iBefore, iDownBefore, 2, "a double click");
}

void WheelP(QWidget* xW, QPoint xAt, int iNotches) {
  ASSERT_TRUE(xW) << "no widget to turn the wheel over";
  MoveToP(xGlobalOfF(xW, xAt));
  // buttons 4 and 5 are the wheel's notches away from and towards the user
  const unsigned iButton = iNotches > 0 ? 4 : 5;
  for (int i = 0; i < std::abs(iNotches); ++i) {
    XTestFakeButtonEvent(xDpy, iButton, True, CurrentTime);
    XTestFakeButtonEvent(xDpy, iButton, False, CurrentTime);
    XFlushWaitP();
    PumpP(50);
  }
}

void DragP(QWidget* xW, QPoint xFrom, QPoint xTo) {
  ASSERT_TRUE(xW) << "no widget to drag in";
  MoveToP(xW->mapToGlobal(xFrom));
  const int iBefore = xCounter->iMouseUp, iDownBefore = xCounter->iMouseDown;
  XTestFakeButtonEvent(xDpy, 1, True, CurrentTime);
  XFlushWaitP();
  PumpP(50);
  const int iSteps = 10;
  for (int i = 1; i <= iSteps; ++i) {
    const QPoint x = xFrom + (xTo - xFrom) * i / iSteps;
    MoveToP(xW->mapToGlobal(x));
  }
  XTestFakeButtonEvent(xDpy, 1, False, CurrentTime);
  XFlushWaitP();
  WaitSeenP(xCounter->iMouseUp, xCounter->iMouseDown, iBefore, iDownBefore, 1, "a drag");
}

void KeyP(const QString& sKey) {
  if (QWidget* xTop = xTopFocusF(); xTop && !QApplication::activePopupWidget() && xTop->windowHandle()) {
    // without a window manager the keyboard follows the window the program activates
    XSetInputFocus(xDpy, Window(xTop->winId()), RevertToParent, CurrentTime);
  }
  QStringList as = sKey.split(u'+');
  if (sKey.endsWith(QStringLiteral("++"))) {
    as = sKey.left(sKey.size() - 2).split(u'+');
    as << QStringLiteral("+");
  }
  const QString sMain = as.takeLast();
  unsigned iMods = 0;
  for (const QString& s : as) {
    if (s.compare(QStringLiteral("Shift"), Qt::CaseInsensitive) == 0) iMods |= 1;
    if (s.compare(QStringLiteral("Ctrl"), Qt::CaseInsensitive) == 0) iMods |= 2;
    if (s.compare(QStringLiteral("Alt"), Qt::CaseInsensitive) == 0) iMods |= 4;
  }
  static const QHash<QString, KeySym> axNames = {
      {QStringLiteral("Return"), XK_Return}, {QStringLiteral("Enter"), XK_Return},
      {QStringLiteral("Esc"), XK_Escape},    {QStringLiteral("Escape"), XK_Escape},
      {QStringLiteral("Space"), XK_space},   {QStringLiteral("Tab"), XK_Tab},
      {QStringLiteral("Backspace"), XK_BackSpace}, {QStringLiteral("Del"), XK_Delete},
      {QStringLiteral("Delete"), XK_Delete}, {QStringLiteral("Up"), XK_Up},
      {QStringLiteral("Down"), XK_Down},     {QStringLiteral("Left"), XK_Left},
      {QStringLiteral("Right"), XK_Right},   {QStringLiteral("Home"), XK_Home},
      {QStringLiteral("End"), XK_End},       {QStringLiteral("PgUp"), XK_Page_Up},
      {QStringLiteral("PgDown"), XK_Page_Down}};
  KeySym iSym = axNames.value(sMain, 0);
  if (!iSym) {
    if (sMain.size() == 1) {
      const char32_t c = sMain.at(0).unicode();
      iSym = c < 0x100 ? KeySym(c) : KeySym(0x01000000 | c);
      // a capital letter is typed with Shift; after Ctrl or Alt it names the key, as Qt writes it ("Ctrl+A")
      if (sMain.at(0).isUpper() && c < 0x80) {
        if (iMods & 6)
          iSym = KeySym(sMain.at(0).toLower().unicode());
        else
          iMods |= 1;
      }
    } else {
      iSym = XStringToKeysym(sMain.toLatin1().constData());
    }
  }
  ASSERT_NE(iSym, KeySym(0)) << "unknown key " << sKey.toStdString();
  KeySymP(iSym, iMods);
}

void TypeP(const QString& sText) {
  for (const QChar c : sText) {
    if (c == u'\n') {
      KeyP(QStringLiteral("Return"));
      continue;
    }
    const char32_t u = c.unicode();
    KeySymP(u < 0x100 ? KeySym(u) : KeySym(0x01000000 | u), 0);
  }
}

void MenuP(const QStringList& asPath) {
  ASSERT_FALSE(asPath.isEmpty());
  QMenuBar* xBar = fmMainTavenor ? fmMainTavenor->findChild<QMenuBar*>() : nullptr;
  ASSERT_TRUE(xBar) << "no menu bar";
  QAction* xTop = nullptr;
  for (QAction* a : xBar->actions())
    if (sPlainF(a->text()) == asPath.first()) xTop = a;
  ASSERT_TRUE(xTop) << "no menu " << asPath.first().toStdString();
  ClickP(xBar, xBar->actionGeometry(xTop).center());
  QMenu* xMenu = xTop->menu();
  for (int i = 1; i < asPath.size(); ++i) {
    ASSERT_TRUE(xMenu && fWaitF([&] { return xMenu->isVisible(); }, 10000))
        << "menu not open at " << asPath[i - 1].toStdString();
    QAction* xAc = nullptr;
    for (QAction* a : xMenu->actions())
      if (sPlainF(a->text()) == asPath[i]) xAc = a;
    ASSERT_TRUE(xAc) << "no entry " << asPath[i].toStdString();
    ClickP(xMenu, xMenu->actionGeometry(xAc).center());
    xMenu = xAc->menu();
  }
}

void ActionClickP(QAction* xAc) {
  ASSERT_TRUE(xAc);
  for (QObject* x : xAc->associatedObjects()) {
    auto* xW = qobject_cast<QWidget*>(x);
    if (!xW || !xW->isVisible()) continue;
    if (auto* xM = qobject_cast<QMenu*>(xW)) {
      ClickP(xM, xM->actionGeometry(xAc).center());
      return;
    }
    if (qobject_cast<QToolButton*>(xW) || qobject_cast<QAbstractButton*>(xW)) {
      ClickP(xW);
      return;
    }
  }
  FAIL() << "no visible button or menu entry of " << xAc->objectName().toStdString();
}

// --- modal dialogs --------------------------------------------------------------------
void OnModalP(std::function<void(QWidget*)> xDo) {
  if (!xApp) {  // before the start: once the application is there
    axModalEarly.push_back(std::move(xDo));
    return;
  }
  auto* xT = new QTimer(xApp);
  xT->setInterval(50);
  QObject::connect(xT, &QTimer::timeout, xT, [xT, xDo] {
    QWidget* xDlg = QApplication::activeModalWidget();
    if (!xDlg || !xDlg->isVisible() || !xDlg->windowHandle() || !xDlg->windowHandle()->isExposed()) return;
    xT->stop();
    xT->deleteLater();
    PumpP(100);
    xDo(xDlg);
  });
  xT->start();
}

QWidget* xButtonF(QWidget* xDlg, const QString& sText) {
  if (!xDlg) return nullptr;
  for (QAbstractButton* x : xDlg->findChildren<QAbstractButton*>())
    if (x->isVisible() && sPlainF(x->text()) == sText) return x;
  return nullptr;
}

// --- the screen ----------------------------------------------------------------------
QImage ScreenF() {
  QCoreApplication::processEvents();
  return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

QImage ScreenOfF(QWidget* xW) {
  if (!xW) return {};
  const QPoint x = xW->mapToGlobal(QPoint(0, 0));
  return ScreenF().copy(QRect(x, xW->size()));
}

QString ShotP(const QString& sName) {
  const QString sDir = sBinDirF() + QStringLiteral("/journey/");
  QDir().mkpath(sDir);
  const auto* xInfo = ::testing::UnitTest::GetInstance()->current_test_info();
  const QString sTest = xInfo ? QString::fromUtf8(xInfo->test_suite_name()) + u'_' + QString::fromUtf8(xInfo->name())
                              : QStringLiteral("journey");
  // a parameterised test's name holds slashes
  const QString sFn = sDir + QString(sTest).replace(u'/', u'_') + u'_' + sName + QStringLiteral(".png");
  EXPECT_TRUE(ScreenF().save(sFn)) << sFn.toStdString();
  return sFn;
}

int iColourCountF(const QImage& x, int iMinPixels, const QList<QRgb>& axIgnore) {
  QHash<QRgb, int> axCount;
  const QImage xImg = x.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < xImg.height(); ++y) {
    const auto* p = reinterpret_cast<const QRgb*>(xImg.constScanLine(y));
    for (int i = 0; i < xImg.width(); ++i) ++axCount[p[i] | 0xFF000000u];
  }
  int iN = 0;
  for (auto it = axCount.cbegin(); it != axCount.cend(); ++it)
    if (it.value() >= iMinPixels && !axIgnore.contains(it.key())) ++iN;
  return iN;
}

QString sStatusF() { return fmMainTavenor && fmMainTavenor->xlbInfo ? fmMainTavenor->xlbInfo->text() : QString(); }

void SettingsPageP(QWidget* tsh) {
  MenuP({fmMainTavenor->mniFile->title().remove(u'&'), fmMainTavenor->mniSettings->text().remove(u'&')});
  ASSERT_TRUE(fWaitF([] { return frSettings && frSettings->isVisible(); }));
  QTabWidget* pc = frSettings->pc;
  const int iPage = pc->indexOf(tsh);
  ASSERT_GE(iPage, 0);
  ClickP(pc->tabBar(), pc->tabBar()->tabRect(iPage).center());
  ASSERT_TRUE(fWaitF([&] { return pc->currentIndex() == iPage; }));
}

void PanelToFrontP(QMainWindow* xWin, QDockWidget* x) {
  if (!x->visibleRegion().isEmpty()) return;
  for (QTabBar* xBar : xWin->findChildren<QTabBar*>(Qt::FindDirectChildrenOnly))
    for (int i = 0; i < xBar->count(); ++i)
      if (xBar->isVisible() && xBar->tabText(i) == x->windowTitle()) ClickP(xBar, xBar->tabRect(i).center());
  ASSERT_TRUE(fWaitF([x] { return !x->visibleRegion().isEmpty(); }, 10000)) << x->objectName().toStdString();
}

bool fStatusCleanF() {
  const QString s = sStatusF();
  return !s.contains(QStringLiteral("Warnung")) && !s.contains(QStringLiteral("Warning")) &&
         !s.contains(QStringLiteral("Fehler")) && !s.contains(QStringLiteral("Error"));
}

QString sLogF() {
  if (!xKqLogView) return {};
  QString s = xKqLogView->xmmoPre->toPlainText();
  if (xKqLogView->text) s += u'\n' + xKqLogView->text->toPlainText();
  return s;
}

// --- a second start ---------------------------------------------------------------------
void CloseP() {
  if (!fmMainTavenor) return;
  fmMainTavenor->close();
  fWaitF([] { return !fmMainTavenor || !fmMainTavenor->isVisible(); }, 60000);
  // as main() does once the event loop ended: the window and its frames go, writing what they keep
  PumpP(200);
  ApplicationEndP();
  PumpP(200);
}

int iRestartF(const char* sTest, int iMsDeadline) {
  // gtest also ends with 0 when its filter matches no test or the test skipped:
  // its report must show the one test run to its end.
  static int iRun = 0;
  const QString sReport = xDemoF().sDir + QStringLiteral("/restart%1.xml").arg(++iRun);
  QFile::remove(sReport);
  QFile::remove(sProgressFileF());
  QProcess xP;
  QProcessEnvironment xE = QProcessEnvironment::systemEnvironment();
  xE.insert(QString::fromLatin1(csRestartEnv), xDemoF().sDir);
  xP.setProcessEnvironment(xE);
  xP.setProcessChannelMode(QProcess::ForwardedChannels);
  xP.start(sExeF(), {QStringLiteral("--gtest_filter=") + QString::fromLatin1(sTest),
                     QStringLiteral("--gtest_output=xml:") + sReport});
  if (!xP.waitForStarted(iMsDeadline)) {
    // not the program's fault: the test program itself is gone (rebuilt meanwhile?)
    ADD_FAILURE() << "the test program could not be started again (" << sExeF().toStdString() << ": "
                  << xP.errorString().toStdString() << ")";
    return -3;
  }
  // The deadline is one without progress: each ProgressP() there begins it again.
  const QString sProgress = sProgressFileF();
  qint64 iSeen = -1;
  QElapsedTimer xQuiet;
  xQuiet.start();
  while (!xP.waitForFinished(1000)) {
    const qint64 iNow = QFileInfo(sProgress).size();
    if (iNow != iSeen) {
      iSeen = iNow;
      xQuiet.restart();
    } else if (xQuiet.elapsed() > iMsDeadline) {
      ADD_FAILURE() << "the second start did not end, and made no progress within " << iMsDeadline / 1000 << " s";
      xP.kill();
      xP.waitForFinished();
      return -1;
    }
  }
  if (xP.exitStatus() != QProcess::NormalExit) return 128;
  if (xP.exitCode() == ciLeakCheckerFailed) {
    // its tests passed, its leaks are unknown: this test is not checked, not passed
    [sTest] {
      GTEST_SKIP() << sTest
                   << " passed; the leak checker itself failed there, so it was not checked for leaks";
    }();
    return 0;
  }
  if (xP.exitCode() != 0) return xP.exitCode();
  QFile f(sReport);
  if (!f.open(QIODevice::ReadOnly)) {
    ADD_FAILURE() << "the second start wrote no test report";
    return -2;
  }
  QXmlStreamReader xXml(&f);
  QStringList asRun;
  while (!xXml.atEnd()) {
    xXml.readNext();
    if (xXml.isStartElement() && xXml.name() == QLatin1String("testcase") &&
        xXml.attributes().value(QLatin1String("result")) == QLatin1String("completed"))
      asRun << xXml.attributes().value(QLatin1String("classname")).toString() + u'.' +
                   xXml.attributes().value(QLatin1String("name")).toString();
    if (xXml.isStartElement() && xXml.name() == QLatin1String("failure")) return 1;  // failed (its output above)
  }
  if (asRun != QStringList{QString::fromLatin1(sTest)}) {
    ADD_FAILURE() << "the second start ran [" << asRun.join(u' ').toStdString() << "] to its end, not " << sTest;
    return -2;
  }
  return 0;
}

bool fRestartedF() { return !qEnvironmentVariableIsEmpty(csRestartEnv); }

bool fRestartSuiteF() {
  const ::testing::TestInfo* x = ::testing::UnitTest::GetInstance()->current_test_info();
  return x && std::string_view(x->test_suite_name()).ends_with("Restarted");
}

void ProgressP() {
  QFile f(sProgressFileF());
  if (f.open(QIODevice::Append)) f.write(".");
}

int iLeakCheckDeathCodeF(const std::string& sText, bool fPassed) {
  return fPassed && sText.find("Tracer caught signal") != std::string::npos ? ciLeakCheckerFailed : 1;
}

}  // namespace journey
