// The framework's main window: its start-up states, the log sink, the
// application-wide exception policy (applied to every event by the
// application object), the status-message countdown, the language menu, the
// active and the exclusive frame, and the component ids with the lookup by id.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QString>
#include <exception>
#include <functional>

#include "KqConsole.h"
#include "KqDates.h"
#include "KqMainUi.h"
#include "KqVclForm.h"
#include "KqVclFrAll.h"

class QAction;
class QLineEdit;
class QMenu;
class TfmKqVclDlgAbout;
class TfrKqLogTxt;

enum TMainState : quint8 { msCreate, msInit, msTimer, msRunning, msClose, msDestroy };

// Which exceptions the application's handler shows in a message box.
enum TExceptionMode : quint8 { emNone, emDlgOnly, emAllButAbort, emAll };

// The window that receives the log view: the docking main window's log
// panel, else nil (then the hidden form "fmLog" is made and becomes it).
extern QPointer<QWidget> xKqLogHost;
// The log view the main window made, nil with the log file or before.
extern QPointer<TfrKqLogTxt> xKqLogView;

// Keeps debug mode from showing every exception in a message box; written by
// the settings page's check box "NoDebugExceptions".
extern bool fNoDebugExceptions;
// Shows an error message with an OK button; the framework's message box by
// default, replaceable for tests.
extern std::function<void(const QString& sMsg)> xExceptionMessageBoxP;

// A frame's id is its Name without "fr", the main window's its Name without
// "fm" and "Main"; any other component's its class name.
QString sIdOfF(const QObject* xObj);
// The first component below xRoot (itself included, depth-first by owner)
// whose id equals sId without regard to case; failing that, the same for sId
// without its trailing digits; else null.
QObject* xCompByIdF(QObject* xRoot, const QString& sId);

// Whether the exception (of the catch block being handled) opens a message box.
bool fExceptionShowF(TExceptionMode eMode, const std::exception_ptr& xEx, bool fDebug);
// The policy for the exception being handled: logged at level error with the
// context "App", shown by the mode's rule. Never raises.
void ApplicationExceptionP(TExceptionMode eMode);

// The application object: an exception that leaves an event handler goes to
// the framework's exception handling and never into Qt. It ends only when the
// tasks of the global thread pool have ended, serving what they hand to this
// thread meanwhile (a log line from a task waits until this thread wrote it).
class TKqApplication : public QApplication {
  Q_OBJECT
 public:
  // Takes every paste of the program's text fields through kqpaste.
  TKqApplication(int& argc, char** argv);
  ~TKqApplication() override;
  bool notify(QObject* xReceiver, QEvent* xEvent) override;
};

class TfmKqMain : public TfmKq, public IKqMainForm, public IKqMainUi {
  Q_OBJECT
 public:
  explicit TfmKqMain(QObject* AOwner);
  ~TfmKqMain() override;
  void InitP() override;
  void LangTransFinalP() override;

  TMainState MainState() const { return eMainState; }
  virtual void SetMainState(TMainState e) { eMainState = e; }
  TfrKqAll* FrameActive() const { return xFrFrameActive; }
  virtual void SetFrameActive(TfrKqAll* xFr);
  TfrKqAll* FrameExclusive() const { return xFrFrameExclusive; }
  void FrameShowExclusiveP(TfrKqAll* xFr);
  // The exclusive frame of the class, made (once) when it is of another class.
  template <typename T>
  T* xFrameShowExclusiveF() {
    if (auto* x = qobject_cast<T*>(xFrFrameExclusive.data())) {
      if (!x->isVisible()) x->ShowP();
      return x;
    }
    if (xFrFrameExclusive) xFrFrameExclusive->DoHideP();
    T* x = TfrKqAll::xCreateOnceShowF<T>();
    xFrFrameExclusive = x;
    return x;
  }
  void FrameExclusiveClearP() { xFrFrameExclusive = nullptr; }
  void FrameDestroyInfoP(TfrKqAll* xFr);

  // "Tavenor" for fmMainTavenor.
  virtual QString sIdF() const;
  virtual QObject* xCompByIdF(const QString& sId);

  // Shows nothing here; counts the display time down and calls InfoOffP.
  // Every status text passes this: a hint (below ltWarning) never covers a
  // warning or an error while its display time runs (see fInfoCoveredF).
  void InfoP(const QString& sTxt, TLogType eLt, double dDurationSec, bool fDoUpdateNow) override;
  virtual void InfoOffP();
  // A text of level eLt would cover a warning or an error still in its
  // display time, and the user has not pressed a key or a mouse button since
  // it came: it is not shown. A warning outranks a plain hint, but not the
  // answer to what the user did after it. Overrides of InfoP ask first.
  bool fInfoCoveredF(TLogType eLt) const;
  // The level of the status text shown (ltInfo when none is).
  TLogType eInfoLtF() const { return eInfoLt; }
  void InfoLogP(const QString& sTxt, int iDurationSec);

  // IKqMainUi
  bool fMainRunningF() const override { return eMainState == msRunning; }
  QWidget* xDockSiteF() override { return nullptr; }
  QDockWidget* xDockPanelMakeF(TfrKqAll*) override { return nullptr; }
  void DockPanelShowP(QDockWidget* xPanel) override;
  void FrameActiveSetP(TfrKqAll* xFr) override { SetFrameActive(xFr); }
  void FrameActiveClearP(TfrKqAll* xFr) override;

  QAction *acLog, *acExit, *acTextReload, *acSettings, *acAbout;
  QMenu *mniFile, *mniLang, *mniHelp;
  QAction *mniTextReload, *mniLog, *mniSettings, *mniExit, *mniAbout;
  QTimer* tmInfoOff;
  TLogType eInfoLt = ltInfo;
  QWidget* pnlHidden;
  QLineEdit* edZoom;
  QMenu* ppmZoom;

 protected:
  void tmInitTimer() override;
  virtual void InitOnTimerP();
  // A key released within half a second after it went down.
  virtual void KeyShortPressP(int iKey, Qt::KeyboardModifiers eShift);
  virtual void LogCreateP();
  // Hooks of the application's main window.
  virtual void acSettingsExecute() {}
  virtual void acLangExecute() {}
  // A language action with its Tag (1 for the first language) was chosen.
  virtual void LangSelectP(int iTag) { Q_UNUSED(iTag); }
  virtual void edZoomChange() {}
  virtual void mniZoomClick(int iTag) { Q_UNUSED(iTag); }
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* xWatched, QEvent* xEvent) override;

  TExceptionMode eExceptionMode = emDlgOnly;
  TDateTime xDtKeyDown = 0;
  // Key and mouse button presses counted, and their count when the warning
  // or error shown came (see fInfoCoveredF).
  qint64 iUserInputs = 0, iUserInputsAtAlert = 0;

 private:
  void LangMenuBuildP();
  void tmInfoOffTimer();
  TMainState eMainState = msCreate;
  QPointer<TfrKqAll> xFrFrameActive, xFrFrameExclusive;
  TfmKqVclDlgAbout* xDlgAbout = nullptr;
};
