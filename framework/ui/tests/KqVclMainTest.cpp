// The exception policy of the main window and the component ids.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <atomic>

#include "KqMainTestSupport.h"
#include "KqVclDlgAbout.h"
#include "KqVclMsg.h"

namespace {

// The application's end waits for the pool's tasks and serves them meanwhile:
// a task that logs after the event loop ended (a log line from a task waits
// for the GUI thread) lets the program end. Run in a child of its own: the
// child makes the framework's application object, the parent waits with a
// deadline.
TEST(KqApplication, EndServesATaskThatLogsAfterTheLoop) {
  if (qEnvironmentVariableIsSet("TAV_APP_END_CHILD")) {
    TKqApplication* xApp = &xMainAppF();
    auto* xSink = new TRecordingSink;
    std::atomic<bool> fLoopDone{false};
    QThreadPool::globalInstance()->start([&fLoopDone] {
      while (!fLoopDone) QThread::msleep(1);
      LogP(QStringLiteral("task after the loop"), ltError);
    });
    QTimer::singleShot(0, xApp, &QCoreApplication::quit);
    xApp->exec();
    fLoopDone = true;
    QThread::msleep(20);  // the task hands its line over before the end starts
    delete xApp;
    // The end of the program's run is what is tested: nothing after it.
    std::_Exit(xSink->xTexts().contains(QStringLiteral("[T]task after the loop")) ? 0 : 3);
  }
  xUiAppF();
  QProcess xChild;
  QProcessEnvironment xEnv = QProcessEnvironment::systemEnvironment();
  xEnv.insert(QStringLiteral("TAV_APP_END_CHILD"), QStringLiteral("1"));
  xChild.setProcessEnvironment(xEnv);
  xChild.setProcessChannelMode(QProcess::ForwardedChannels);
  xChild.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--gtest_filter=KqApplication.EndServesATaskThatLogsAfterTheLoop")});
  ASSERT_TRUE(xChild.waitForStarted());
  const bool fEnded = xChild.waitForFinished(120000);
  if (!fEnded) xChild.kill(), xChild.waitForFinished();
  ASSERT_TRUE(fEnded) << "the program did not end";
  EXPECT_EQ(xChild.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(xChild.exitCode(), 0);
}

TEST(KqExceptionPolicy, ModeDecidesWhatOpensABox) {
  const auto xAbort = std::make_exception_ptr(EAbort());
  const auto xDialog = std::make_exception_ptr(EOwnDialog(QStringLiteral("d")));
  const auto xNonFatal = std::make_exception_ptr(EOwnNonFatal(QStringLiteral("n")));
  const auto xStd = std::make_exception_ptr(std::runtime_error("s"));
  struct TCase {
    TExceptionMode eMode;
    bool fDebug, fNoDebug;
    std::array<bool, 4> afShow;  // abort, dialog, non-fatal, standard
  };
  for (const TCase& c : {
           TCase{emNone, false, false, {false, false, false, false}},
           TCase{emDlgOnly, false, false, {false, true, false, false}},
           TCase{emAllButAbort, false, false, {false, true, true, true}},
           TCase{emAll, false, false, {true, true, true, true}},
           // Debug mode shows all but the silent abort, unless switched off.
           TCase{emNone, true, false, {false, true, true, true}},
           TCase{emAll, true, false, {false, true, true, true}},
           TCase{emDlgOnly, true, true, {false, true, false, false}},
       }) {
    fNoDebugExceptions = c.fNoDebug;
    int i = 0;
    for (const auto& x : {xAbort, xDialog, xNonFatal, xStd})
      EXPECT_EQ(fExceptionShowF(c.eMode, x, c.fDebug), c.afShow[i++]) << int(c.eMode) << " " << i;
  }
  fNoDebugExceptions = false;
}

// An exception leaving a slot reaches the log and the status line; only the
// dialog kind opens a message box, the silent abort leaves no trace.
TEST(KqExceptionPolicy, ExceptionInASlot) {
  xMainAppF();
  TRecordingSink xSink(true);
  QStringList asBoxes;
  const auto xBoxOld = xExceptionMessageBoxP;
  xExceptionMessageBoxP = [&](const QString& s) { asBoxes << s; };
  xOnApplicationException = [](QObject*) { ApplicationExceptionP(emDlgOnly); };

  QObject xReceiver;
  std::function<void()> xThrow;
  // A slot called by the event loop.
  auto ClickP = [&] {
    QMetaObject::invokeMethod(
        &xReceiver, [&] { xThrow(); }, Qt::QueuedConnection);
    WaitMsP(20);
  };

  xThrow = [] { throw EOwnNonFatal(QStringLiteral("nicht schlimm")); };
  ClickP();
  EXPECT_TRUE(xSink.xTexts().contains("App: nicht schlimm")) << xSink.xTexts().join('|').toStdString();
  ASSERT_EQ(xSink.xStatus.size(), 1);
  EXPECT_TRUE(xSink.xStatus[0].endsWith("App: nicht schlimm"));
  EXPECT_TRUE(asBoxes.isEmpty());

  xThrow = [] { throw EOwnDialog(QStringLiteral("bitte lesen")); };
  ClickP();
  EXPECT_EQ(asBoxes, QStringList{"bitte lesen"});

  xSink.xEntries.clear();
  xThrow = [] { throw EAbort(); };
  ClickP();
  EXPECT_TRUE(xSink.xEntries.isEmpty());
  EXPECT_EQ(asBoxes.size(), 1);

  // A box that fails itself is swallowed.
  xExceptionMessageBoxP = [](const QString&) { throw EOwnNonFatal(QStringLiteral("box")); };
  xThrow = [] { throw EOwnDialog(QStringLiteral("x")); };
  ClickP();
  xExceptionMessageBoxP = xBoxOld;
  xOnApplicationException = nullptr;
}

TEST(KqVclDlgAbout, ShowsTheAboutTextAndClosesWithEscape) {
  xMainAppF();
  TTestConfWriter xConf;
  std::unique_ptr<TfmKqVclDlgAbout> xDlg(xKqCreateF<TfmKqVclDlgAbout>(nullptr));
  EXPECT_EQ(xDlg->objectName(), "fmDlgAbout");
  EXPECT_TRUE(xDlg->xmmo->toPlainText().startsWith(xKqInstanceF().sDlgAboutTextF()));
  EXPECT_TRUE(xDlg->xmmo->toPlainText().endsWith("\n\nVersion " + sVersionF()));
  EXPECT_FALSE(xDlg->btnModalCancel->isVisibleTo(xDlg.get()));
  QTimer::singleShot(50, xDlg.get(), [&] {
    QKeyEvent xEsc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(xDlg.get(), &xEsc);
  });
  EXPECT_NO_THROW(xDlg->ShowModalP());
  EXPECT_EQ(xDlg->ModalResult(), mrOk);
}

class TLasFiles : public QObject {
  Q_OBJECT
  using QObject::QObject;
};

TEST(KqComponentIds, LookupIgnoresCaseAndFallsBackWithoutDigits) {
  QObject xRoot;
  xRoot.setObjectName("root");
  auto* xFiles = new TLasFiles(new QObject(&xRoot));
  EXPECT_EQ(sIdOfF(xFiles), "TLasFiles");
  EXPECT_EQ(xCompByIdF(&xRoot, "tlasfiles"), xFiles);
  EXPECT_EQ(xCompByIdF(&xRoot, "TLasFiles2"), xFiles);
  EXPECT_EQ(xCompByIdF(&xRoot, "TLasNotes"), nullptr);
}

}  // namespace

#include "KqVclMainTest.moc"
