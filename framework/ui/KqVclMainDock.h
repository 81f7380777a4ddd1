// The docking main window: every feature frame lives in a dock panel named
// "pnl" + the frame's id; the arrangement is read from "layout_current.lay"
// at the start (unless "nolayout") and written there at every close, empty
// panels left out. Ctrl+Tab and Ctrl+Shift+Tab step from panel to panel.
#pragma once

#include <QPointer>

#include "KqDockPanel.h"
#include "KqLang.h"
#include "KqVclMain.h"

class QFileDialog;
class TKqDockSite;

class TfmKqMainDock : public TfmKqMain {
  Q_OBJECT
 public:
  explicit TfmKqMainDock(QObject* AOwner);
  // Loads the current layout once the frames exist.
  void AfterConstruction() override;
  void InitP() override;

  // Makes the frame's dock panel in the space zone; the frame moves into it.
  TKqDockPanel* xDockPanelNewF(TfrKqAll* xFr);
  // Docks the panel into the first tab zone, else into the space zone.
  void DockPanelInitP(TKqDockPanel* xDp);
  // sFn relative to the layout folder; a missing file is a warning, a damaged
  // one an error, and the arrangement stays as it is; whether it was loaded.
  virtual bool DockLoadFrom(const QString& sFn);
  // Frees the empty panels, then writes the layout; failures are raised.
  // While another instance owns the data folder (TKqDataLock) no layout is
  // written into it: false then (logged), true when written.
  bool DockSaveAs(const QString& sFn);
  // Copies one layout file of the folder over another, under the same rule.
  bool DockCopyP(const QString& sFrom, const QString& sTo);

  // IKqMainUi
  QWidget* xDockSiteF() override;
  QDockWidget* xDockPanelMakeF(TfrKqAll* xFr) override;
  void DockPanelShowP(QDockWidget* xPanel) override;

  TKqDockSite* xDockSite;
  // Nil once freed for being empty.
  QPointer<TKqDockPanel> pnlLog, pnlMain;
  QAction *acDockSave, *acDockLoad, *acDockDefault;
  QString sFnDockDefault;

 protected:
  // Called when an empty dock panel is shown.
  virtual void DockHookP() {}
  void KeyShortPressP(int iKey, Qt::KeyboardModifiers eShift) override;
  // Makes the writes of the program's end, once, before the window closes;
  // false keeps the window (the user goes back to the program).
  void closeEvent(QCloseEvent* e) override;
  // The writes themselves: here the layout, a failure logged.
  virtual bool fExitWritesDoneF();
  void OnDockPanelShow(TKqDockPanel* xPanel);

  QString sDirDock, sFnDockCurrent;

 private:
  QString sDockFileF(const QString& sFn) const;
  bool fDockWriteAllowedF(const QString& sFull) const;
  QString sDockDialogFileF(bool fSave);
};

// True, with the frame, when the control's first child is a framework frame.
bool fDockPanelFrameF(QWidget* xControl, TfrKqAll*& xFr);
