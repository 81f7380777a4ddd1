/*
 * Runs the main window's life cycle and the application-wide services around it. An exception
 * leaving an event handler is caught in notify and handed to the framework's handling; InitP
 * installs ApplicationExceptionP there, which logs it and decides by mode whether a box opens.
 * Start-up goes from the constructor through InitP, which makes the log, to tmInitTimer, which
 * ends in the running state. An event filter on the application counts user input and detects
 * short key presses; the count decides whether a hint may replace a warning. Ids are derived from
 * object names and searched through the owner tree.
 */
#include "KqVclMain.h"

#include <QCloseEvent>
#include <QDockWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QThreadPool>
#include <QTimer>

#include "KqComponent.h"
#include "KqConsole.h"
#include "KqLang.h"
#include "KqLog2File.h"
#include "KqPaste.h"
#include "KqRes.h"
#include "KqStrings.h"
#include "KqVclDlgAbout.h"
#include "KqVclFrLogTxt.h"
#include "KqVclGui.h"
#include "KqVclMsg.h"

// Both pointers turn null by themselves when the widget is destroyed.
QPointer<QWidget> xKqLogHost;
QPointer<TfrKqLogTxt> xKqLogView;
bool fNoDebugExceptions = false;

std::function<void(const QString& sMsg)> xExceptionMessageBoxP = [](const QString& sMsg) {
  iMessageDlgF(sMsg, mtError, {mbOK}, 0);
};

// Frames lose their first two characters unchecked, so "frVi" gives "Vi"; for the main window the
// prefixes are tested one after the other. Components that fall through to the class name share
// one id per class, and a lookup finds the first.
QString sIdOfF(const QObject* xObj) {
  if (!xObj) return {};
  const QString sName = xObj->objectName();
  if (xObj->inherits("TfrKqAll")) return sName.mid(2);
  if (xObj->inherits("TfmKqMain")) {
    QString s = sName.startsWith(QStringLiteral("fm")) ? sName.mid(2) : sName;
    return s.startsWith(QStringLiteral("Main")) ? s.mid(4) : s;
  }
  return QString::fromLatin1(xObj->metaObject()->className());
}

namespace {

// Tests the object before its components, so an owner wins over anything below it with the same
// id.
QObject* xFindF(QObject* x, const QString& sId) {
  if (sIdOfF(x).compare(sId, Qt::CaseInsensitive) == 0) return x;
  for (QObject* xChild : xComponentsF(x))
    if (QObject* xFound = xFindF(xChild, sId)) return xFound;
  return nullptr;
}

}  // namespace

QObject* xCompByIdF(QObject* xRoot, const QString& sId) {
  if (!xRoot) return nullptr;
  if (QObject* x = xFindF(xRoot, sId)) return x;
  // "Hist12" is searched whole first and then as "Hist". The bound of 0x80 limits this to ASCII
  // digits, as isDigit also accepts those of other scripts. When nothing was cut off, a second
  // search would give the same result and is skipped.
  QString sBase = sId;
  while (!sBase.isEmpty() && sBase.back().isDigit() && sBase.back() < u'\x80') sBase.chop(1);
  return sBase == sId ? nullptr : xFindF(xRoot, sBase);
}

// Rethrows the exception to sort it by type; xEx must not be null.
bool fExceptionShowF(TExceptionMode eMode, const std::exception_ptr& xEx, bool fDebug) {
  bool fAbort = false, fDialog = false;
  try {
    std::rethrow_exception(xEx);
  } catch (const EAbort&) {
    fAbort = true;
  } catch (const EOwnDialog&) {
    fDialog = true;
  } catch (...) {
  }
  // Debug mode goes before the mode: even with emNone everything but an abort is shown, unless
  // fNoDebugExceptions is set.
  if (fDebug && !fNoDebugExceptions) return !fAbort;
  switch (eMode) {
    case emNone:
      return false;
    case emDlgOnly:
      return fDialog;
    case emAllButAbort:
      return !fAbort;
    case emAll:
      return true;
  }
  return false;
}

// Has to be called from within a catch block; elsewhere there is no current exception and it
// returns at once.
void ApplicationExceptionP(TExceptionMode eMode) {
  const std::exception_ptr xEx = std::current_exception();
  if (!xEx) return;
  // Stays empty for a thrown type that is neither Exception nor std::exception.
  QString sMsg;
  try {
    std::rethrow_exception(xEx);
  } catch (const Exception& e) {
    sMsg = e.Message();
  } catch (const std::exception& e) {
    sMsg = QString::fromUtf8(e.what());
  } catch (...) {
  }
  // Logged before the decision to show it, so an exception that opens no box still leaves a trace.
  LogExceptionP(QStringLiteral("App"), ltError);
  if (!fExceptionShowF(eMode, xEx, fDebugMode)) return;
  // A failure of the box itself is dropped here, since this code already runs while an exception
  // is being handled.
  try {
    xExceptionMessageBoxP(sMsg);
  } catch (...) {
  }
}

TKqApplication::TKqApplication(int& argc, char** argv) : QApplication(argc, argv) {
  // Runs in the body, when the QApplication base already exists.
  kqpaste::GuardInstallP();
}

TKqApplication::~TKqApplication() {
  // QCoreApplication's own end waits for the pool without running events: a
  // task blocked on this thread would wait for ever.
  while (!QThreadPool::globalInstance()->waitForDone(20))
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  // One more round for what the last tasks posted between the last event round and their end. User
  // input stays excluded so that no click or key starts new work now.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Qt does not support exceptions passing through its event loop, so the inner try also stops one
// raised by the handling itself. The handler is called inside the catch block because the policy
// reads the current exception. False reports the event as not handled.
bool TKqApplication::notify(QObject* xReceiver, QEvent* xEvent) {
  try {
    return QApplication::notify(xReceiver, xEvent);
  } catch (...) {
    try {
      ApplicationHandleExceptionP(xReceiver);
    } catch (...) {
    }
    return false;
  }
}

// The main window

TfmKqMain::TfmKqMain(QObject* AOwner) : TfmKq(AOwner) {
  // Set before the rest is built, so code called from here on finds the main form.
  xKqMainForm = this;
  resize(728, 526);
  auto xAction = [this](const char* sName, const char* sCaption, int iImage,
                        const std::function<void()>& xExec) {
    QAction* x = xActionCreateF(al, QString::fromLatin1(sName), QString::fromUtf8(sCaption), iImage, xExec);
    x->setToolTip(x->text());
    return x;
  };
  // The sink is tested when the action runs: it does not exist yet here, as LogCreateP is called
  // from InitP.
  acLog = xAction("acLog", "Protokoll", -1, [] {
    if (xKqLogSink) xKqLogSink->LogShowP();
  });
  acExit = xAction("acExit", "Beenden", imgFrClose, [this] { close(); });
  acTextReload = xAction("acTextReload", "Texte neu laden", -1, [] {
    if (xKqLang) xKqLang->TextReloadP();
  });
  acSettings = xAction("acSettings", "Einstellungen...", -1, [this] { acSettingsExecute(); });
  acAbout = xAction("acAbout", "Über...", -1, [this] {
    TfmKq::fCreateF(xDlgAbout);
    xDlgAbout->ShowModalP();
  });

  mniFile = menuBar()->addMenu(QStringLiteral("Datei"));
  mniFile->setObjectName(QStringLiteral("mniFile"));
  mniLang = mniFile->addMenu(QStringLiteral("Landessprache"));
  mniLang->setObjectName(QStringLiteral("mniLang"));
  connect(mniLang->menuAction(), &QAction::triggered, this, [this] { acLangExecute(); });
  mniTextReload = mniFile->addAction(acTextReload->text());
  mniLog = mniFile->addAction(acLog->text());
  mniSettings = mniFile->addAction(acSettings->text());
  mniFile->addSeparator()->setObjectName(QStringLiteral("N1"));
  mniExit = mniFile->addAction(acExit->text());
  mniHelp = menuBar()->addMenu(QStringLiteral("Hilfe"));
  mniHelp->setObjectName(QStringLiteral("mniHelp"));
  mniAbout = mniHelp->addAction(acAbout->text());
  // The menu entries run the actions (so they log and share their state).
  for (auto [xMni, sName, xAc] :
       {std::tuple{mniTextReload, "mniTextReload", acTextReload}, std::tuple{mniLog, "mniLog", acLog},
        std::tuple{mniSettings, "mniSettings", acSettings}, std::tuple{mniExit, "mniExit", acExit},
        std::tuple{mniAbout, "mniAbout", acAbout}}) {
    xMni->setObjectName(QString::fromLatin1(sName));
    // Triggering the action rather than its code means that a disabled action also stops its menu
    // entry.
    connect(xMni, &QAction::triggered, xAc, &QAction::trigger);
  }

  tmInfoOff = new QTimer(this);
  tmInfoOff->setObjectName(QStringLiteral("tmInfoOff"));
  // One tick a second: the Tag of the timer holds the seconds left, see InfoP and tmInfoOffTimer.
  tmInfoOff->setInterval(1000);
  connect(tmInfoOff, &QTimer::timeout, this, [this] { tmInfoOffTimer(); });

  pnlHidden = new QWidget(this);
  pnlHidden->setObjectName(QStringLiteral("pnlHidden"));
  pnlHidden->hide();
  // The text is given before the signal is connected, so the starting value does not run
  // edZoomChange.
  edZoom = new QLineEdit(QStringLiteral("100"), pnlHidden);
  edZoom->setObjectName(QStringLiteral("edZoom"));
  connect(edZoom, &QLineEdit::textChanged, this, [this] { edZoomChange(); });
  ppmZoom = new QMenu(this);
  ppmZoom->setObjectName(QStringLiteral("ppmZoom"));
  for (int iZoom : {100, 125, 150, 200}) {
    QAction* x = ppmZoom->addAction(QString::number(iZoom) + u'%');
    x->setObjectName(QStringLiteral("mniZoom") + QString::number(iZoom));
    TagSetP(x, iZoom);
    connect(x, &QAction::triggered, this, [this, iZoom] { mniZoomClick(iZoom); });
  }
  // On the application the filter sees the events of all widgets, which the input count and the
  // short key presses rely on.
  qApp->installEventFilter(this);
}

// The exception handler captures this window and has to go with it. It is cleared while
// xKqMainForm still tells whether this window is the current one; a later main window keeps its
// own handler.
TfmKqMain::~TfmKqMain() {
  SetMainState(msDestroy);
  qApp->removeEventFilter(this);
  if (xOnApplicationException && xKqMainForm == this) xOnApplicationException = nullptr;
  if (xKqMainForm == this) xKqMainForm = nullptr;
}

void TfmKqMain::InitP() {
  // The log comes first, so that what the following steps report has a sink.
  LogCreateP();
  eExceptionMode = emDlgOnly;
  SetMainState(msInit);
  // The mode is read when an exception occurs, so a later change of eExceptionMode takes effect
  // without installing the handler again.
  xOnApplicationException = [this](QObject*) { ApplicationExceptionP(eExceptionMode); };
  setWindowTitle(xKqInstanceF().sTitle);
  LangMenuBuildP();
  mniLang->setEnabled(true);
  mniLang->setIcon(xImageF(imgLangDe));
  acTextReload->setShortcut({});
  TfmKq::InitP();
  acLog->setIcon({});
  acTextReload->setIcon({});
  acExit->setIcon(xImageF(imgFrClose));
}

// Chooses the sink: the log file when it is wanted, and then xKqLogView stays null; otherwise a
// log view placed in the host window.
void TfmKqMain::LogCreateP() {
  if (TKqLog2File::fWantedF()) {
    xKqLogSink = new TKqLog2File(qApp);
    return;
  }
  xKqLogView = xKqCreateF<TfrKqLogTxt>(qApp);
  // Without a host a hidden form is made and becomes the host, so the code below has a window to
  // put the view in.
  if (!xKqLogHost) {
    auto* xFmLog = xKqCreateF<TfmKq>(qApp, QStringLiteral("fmLog"));
    xFmLog->setWindowTitle(QStringLiteral("Log"));
    xFmLog->hide();
    xKqLogHost = xFmLog;
  }
  // A dock panel and a main window take their content by different calls; both make the view their
  // child.
  if (auto* xPanel = qobject_cast<QDockWidget*>(xKqLogHost.data()))
    xPanel->setWidget(xKqLogView);
  else if (auto* xForm = qobject_cast<QMainWindow*>(xKqLogHost.data()))
    xForm->setCentralWidget(xKqLogView);
  xKqLogView->show();
  // Published last, when the view already sits in its window.
  xKqLogSink = xKqLogView;
}

void TfmKqMain::LangMenuBuildP() {
  if (!xKqLang) return;
  int iTag = 0;
  xKqLang->IterateLanguagesP([this, &iTag](TLangIso639 e) {
    // Copied per language because the action's lambda outlives iTag, which is local and goes on
    // counting. The first language gets 1, the second 2.
    const int iThis = ++iTag;
    QAction* x = xActionCreateF(al, QStringLiteral("acLang") + QString::fromLatin1(asLangIsoCode[e]),
                                sTranslateF(QString::fromUtf8(asLangIsoName[e])), xKqLang->aiImgLang[e],
                                [this, iThis] { LangSelectP(iThis); });
    TagSetP(x, iThis);
    mniLang->addAction(x);
  });
}

// The base translates first; then the menu icon is set to the language now in use.
void TfmKqMain::LangTransFinalP() {
  TfmKq::LangTransFinalP();
  if (xKqLang) mniLang->setIcon(xImageF(xKqLang->iLangImageIndexF()));
}

// Finishes this window and then starts the init timer of each form below it that is neither done
// nor already waiting. The walk follows ownership, not widget parents, and descends through
// components that are no forms.
void TfmKqMain::tmInitTimer() {
  try {
    TfmKq::tmInitTimer();
    SetMainState(msTimer);
    InitOnTimerP();
    std::function<void(QObject*)> xWalk = [&](QObject* xOwner) {
      for (QObject* x : xComponentsF(xOwner)) {
        auto* xFm = qobject_cast<TfmKq*>(x);
        if (xFm && xFm != this && xFm->InitState() != isDone && !xFm->tmInit->isActive())
          xFm->tmInit->start();
        xWalk(x);
      }
    };
    xWalk(this);
    if (fDebugMode && xKqLogSink) xKqLogSink->LogShowP();
  } catch (...) {
    // A failed start still ends in the running state, as fMainRunningF would otherwise stay false;
    // the exception then goes on to the application's policy.
    SetMainState(msRunning);
    throw;
  }
  SetMainState(msRunning);
}

void TfmKqMain::InitOnTimerP() {
  if (xKqLogView) xKqLogView->InitOkP();
}

void TfmKqMain::closeEvent(QCloseEvent* e) {
  // The state is set before the base handles the event, so code run by the closing can already see
  // it.
  SetMainState(msClose);
  TfmKq::closeEvent(e);
}

// Observes and leaves the decision about the event to the base. An untaken key reaches the parents
// too and may raise iUserInputs several times; that does no harm, as the count is compared for
// equality alone.
bool TfmKqMain::eventFilter(QObject* xWatched, QEvent* xEvent) {
  const QEvent::Type eType = xEvent->type();
  // what the user did: a status text that answers it may cover a warning (see fInfoCoveredF)
  if ((eType == QEvent::MouseButtonPress || eType == QEvent::KeyPress) && xWatched->isWidgetType()) ++iUserInputs;
  if ((eType == QEvent::KeyPress || eType == QEvent::KeyRelease) && xWatched->isWidgetType()) {
    // Keys of this window and of the panels floating from it, seen once at
    // the focus widget (a key not taken passes on to the parents).
    const QWidget* xWin = static_cast<QWidget*>(xWatched)->window();
    const QWidget* xReceiver = xWin->focusWidget() ? xWin->focusWidget() : xWin;
    // A window counts when it is this one or has it as its parent, such as a floating panel; other
    // dialogs with another parent are left out.
    if (xWatched == xReceiver && (xWin == this || xWin->parentWidget() == this)) {
      auto* e = static_cast<QKeyEvent*>(xEvent);
      // Auto-repeat is ignored, so holding a key does not renew its start time. One time is kept
      // for all keys, that of the latest press. TDateTime counts days: half a second is 0.5 /
      // 86400 = 5.787037e-6.
      if (eType == QEvent::KeyPress && !e->isAutoRepeat())
        xDtKeyDown = Now();
      else if (eType == QEvent::KeyRelease && !e->isAutoRepeat() && Now() - xDtKeyDown < 5.787037037037037e-6)
        KeyShortPressP(e->key(), e->modifiers());
    }
  }
  return TfmKq::eventFilter(xWatched, xEvent);
}

void TfmKqMain::KeyShortPressP(int, Qt::KeyboardModifiers) {}

namespace {
bool fAlertF(TLogType e) {
  return e == ltWarning || e == ltError;
}
}  // namespace

// All four conditions must hold. If a warning came at input count 7, a hint is held back while the
// count is 7 and passes after the next press makes it 8. A further warning or error passes
// regardless.
bool TfmKqMain::fInfoCoveredF(TLogType eLt) const {
  return !fAlertF(eLt) && fAlertF(eInfoLt) && tmInfoOff->isActive() && iUserInputs == iUserInputsAtAlert;
}

// The check comes before eInfoLt is changed, so a text held back leaves the level and countdown of
// the alert untouched.
void TfmKqMain::InfoP(const QString& sTxt, TLogType eLt, double dDurationSec, bool) {
  if (fInfoCoveredF(eLt)) return;
  eInfoLt = eLt;
  if (fAlertF(eLt)) iUserInputsAtAlert = iUserInputs;
  // Fractions are cut off: 2.7 counts as 2 seconds, and 0.5 becomes 0, which ends at the first
  // tick.
  TagSetP(tmInfoOff, int(dDurationSec));
  if (!sTxt.isEmpty() && dDurationSec > 0)
    tmInfoOff->start();
  else
    tmInfoOff->stop();
}

// Starting with a Tag of 3, the ticks leave 2, 1 and 0, and the third one calls InfoOffP.
void TfmKqMain::tmInfoOffTimer() {
  TagSetP(tmInfoOff, iTagF(tmInfoOff) - 1);
  if (iTagF(tmInfoOff) > 0) return;
  tmInfoOff->stop();
  InfoOffP();
}

// Stops the timer too, as it can be called before the time has run out. The level returns to
// ltInfo, so nothing is protected any more.
void TfmKqMain::InfoOffP() {
  tmInfoOff->stop();
  eInfoLt = ltInfo;
}

void TfmKqMain::InfoLogP(const QString& sTxt, int iDurationSec) {
  LogP(sTxt, ltInfo);
  InfoP(sTxt, ltInfo, iDurationSec, false);
}

// The previous frame is deactivated while it is still the active one. A frame without a parent is
// given this window; null leaves no frame active.
void TfmKqMain::SetFrameActive(TfrKqAll* xFr) {
  if (xFrFrameActive && xFrFrameActive != xFr) xFrFrameActive->FrameDeactivateP();
  if (xFr && !xFr->parentWidget()) xFr->SetParent(this);
  xFrFrameActive = xFr;
}

// Ignores a frame that is not the active one, so a late call cannot deactivate its successor.
void TfmKqMain::FrameActiveClearP(TfrKqAll* xFr) {
  if (xFrFrameActive == xFr) SetFrameActive(nullptr);
}

// Needs a frame, not null. The old exclusive frame is hidden before the new one is recorded and
// shown; a repeated call for the same frame just makes it active and visible again.
void TfmKqMain::FrameShowExclusiveP(TfrKqAll* xFr) {
  if (xFr != xFrFrameExclusive) {
    if (xFrFrameExclusive) xFrFrameExclusive->DoHideP();
    xFrFrameExclusive = xFr;
  }
  SetFrameActive(xFr);
  if (!xFr->isVisible()) xFr->ShowP();
}

// Forgets the frame without calling it, unlike FrameActiveClearP, which would run FrameDeactivateP
// on it.
void TfmKqMain::FrameDestroyInfoP(TfrKqAll* xFr) {
  if (xFrFrameActive == xFr) xFrFrameActive = nullptr;
  if (xFrFrameExclusive == xFr) xFrFrameExclusive = nullptr;
}

void TfmKqMain::DockPanelShowP(QDockWidget* xPanel) {
  xPanel->show();
}

QString TfmKqMain::sIdF() const {
  return ::sIdOfF(this);
}

QObject* TfmKqMain::xCompByIdF(const QString& sId) {
  // The :: is needed because the member of the same name hides the free function.
  return ::xCompByIdF(this, sId);
}
