// What the framework's forms and frames need of the docking main window. The
// main window (xKqMainForm) implements this next to IKqMainForm.
#pragma once

class QDockWidget;
class QWidget;
class TfrKqAll;

class IKqMainUi {
 public:
  virtual ~IKqMainUi() = default;
  // The main window runs (its deferred initialisation is done).
  virtual bool fMainRunningF() const = 0;
  // The docking site that frames are parented to.
  virtual QWidget* xDockSiteF() = 0;
  // Moves the frame into a new dock panel named "pnl" + its id.
  virtual QDockWidget* xDockPanelMakeF(TfrKqAll* xFr) = 0;
  // Docks a panel that is not on the site into the site's space zone and shows it.
  virtual void DockPanelShowP(QDockWidget* xPanel) = 0;
  // The active frame: set by a click into a frame, cleared when it hides.
  virtual void FrameActiveSetP(TfrKqAll* xFr) = 0;
  virtual void FrameActiveClearP(TfrKqAll* xFr) = 0;
};

// The main window's interface; nil while there is no main window.
IKqMainUi* xKqMainUiF();
