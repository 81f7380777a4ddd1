// A dock panel: one QDockWidget of a dock site, holding one control.
#pragma once

#include <QDockWidget>

class TKqDockSite;

// What a panel holds: tool panels and documents (only stored; both dock alike).
enum TKqDockClientKind : quint8 { dkTool, dkDocument };

class TKqDockPanel : public QDockWidget {
  Q_OBJECT
 public:
  // A panel of the site, named sName; not docked until the site docks it.
  TKqDockPanel(TKqDockSite* xSite, const QString& sName);

  TKqDockSite* Site() const { return xSite; }
  QString Caption() const { return windowTitle(); }
  void SetCaption(const QString& s) { setWindowTitle(s); }
  QString Hint() const { return toolTip(); }
  void SetHint(const QString& s) { setToolTip(s); }
  TKqDockClientKind ClientKind() const { return eClientKind; }
  void SetClientKind(TKqDockClientKind e) { eClientKind = e; }
  // Not closed: docked (also behind another tab) or floating.
  bool PanelVisible() const { return !isHidden(); }
  void SetPanelVisible(bool f) { setVisible(f); }
  bool Floating() const { return isFloating(); }
  // The first child control (the content), null for an empty panel.
  QWidget* xControlF() const { return widget(); }
  bool fEmptyF() const { return widget() == nullptr; }
  // Closes (hides) the panel; it keeps its place for a later show.
  void CloseP() { close(); }
  // Brings the panel to the front (its tab too) and focuses its content (an
  // empty panel itself).
  void ActivateP();
  // Floats the panel at the rectangle (screen coordinates) and shows it.
  void ManualFloatP(const QRect& xRect);

 private:
  TKqDockSite* xSite;
  TKqDockClientKind eClientKind = dkTool;
};
