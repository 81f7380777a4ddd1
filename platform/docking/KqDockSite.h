// The dock site of a main window: its panels, the zone tree of the docked
// ones, docking into a zone, and layout files.
//
// The main window has no central widget: the docked panels share all of it.
// The site itself is a hidden child widget of the main window, so that a
// control can be handed to the site as its parent.
// A layout file holds the window's saved dock state (also of floating panels)
// with a check sum, so a damaged file is refused as a whole; after it, one
// line per site nested inside the window's panels (a frame with docked panels
// of its own), by the name of its window, each with its own check sum.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSize>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <stdexcept>

#include "KqDockPanel.h"
#include "KqDockZone.h"

class QMainWindow;

// A layout file that cannot be read or written.
class EDockLayout : public std::runtime_error {
 public:
  explicit EDockLayout(const QString& sMsg) : std::runtime_error(sMsg.toStdString()) {}
};

class TKqDockSite : public QWidget {
  Q_OBJECT
 public:
  // The site of the main window, owned by it.
  explicit TKqDockSite(QMainWindow* xMain);

  QMainWindow* xMainF() const { return xMain; }
  // Every panel of the site, docked, floating or closed, in creation order.
  QList<TKqDockPanel*> xPanelsF() const;
  int PanelCount() const { return int(xPanelsF().size()); }
  TKqDockPanel* Panel(int i) const { return xPanelsF().value(i); }

  // A fresh snapshot of the zones of the docked, open panels. The root zone is
  // the space zone (resize kind zrkSpace); its zones stay valid while the
  // returned pointer lives, the panels as long as they exist.
  std::shared_ptr<TKqDockZone> xRootZoneF() const;

  // Docks the panel into the zone with client alignment: into the tab group
  // of the zone's first panel, or as the first panel of an empty site. A
  // floating panel comes back into the window. The panel is shown.
  void DockControlP(TKqDockPanel* xPanel, const TKqDockZone* xZone);
  // The same into the space zone.
  void DockIntoSpaceP(TKqDockPanel* xPanel);

  // Takes the panel out of the window without keeping its place for a later
  // return (the saved state forgets it), and frees it.
  void PanelFreeP(TKqDockPanel* xPanel);

  // The dock state of the window (panels by name; also floating ones).
  QByteArray xLayoutStateF() const;
  // The sites inside this window's panels whose windows have a name.
  QList<TKqDockSite*> xNestedF() const;
  // Writes the layout file through a temporary file and a rename (into the
  // new file named when it was found damaged and no copy of it could be
  // kept); raises EDockLayout when it cannot be written.
  void LayoutSaveToFileP(const QString& sFn) const;
  // Reads a layout file and applies it; raises EDockLayout for a file that
  // cannot be read, is damaged or does not fit, leaving the arrangement as it was.
  void LayoutLoadFromFileP(const QString& sFn);
  // The size of the window the last layout read was written in (program's and
  // user's alike); invalid when its file does not say.
  QSize xLayoutWindowF() const { return xLayoutWindow; }

  // The layout as its file holds it: the one the window's owner gives for a
  // save (SavedLayoutSetP), else the arrangement shown. It says the size of
  // the window it was made in.
  QByteArray xLayoutF() const;
  // The arrangement shown, as xLayoutF gives it when nothing is kept in its place.
  QByteArray xShownLayoutF() const;
  // Applies a layout as xLayoutF gives it (sFn names it in errors), as
  // LayoutLoadFromFileP does.
  void LayoutApplyP(const QByteArray& xContent, const QString& sFn);
  // The layout the last LayoutApplyP applied, as it was given.
  const QByteArray& xAppliedF() const { return xApplied; }
  // What a save writes in place of the arrangement shown (a layout as
  // xLayoutF gives it; empty: the shown one), asked at each save; none: the shown one.
  void SavedLayoutSetP(std::function<QByteArray()> x) { xSavedLayoutF = std::move(x); }

 private:
  QMainWindow* xMain;
  QSize xLayoutWindow;
  std::function<QByteArray()> xSavedLayoutF;
  QByteArray xApplied;
  // Damaged layout files that may not be written over, and the new file that
  // takes the layout saved in their place.
  QHash<QString, QString> xInstead;
};
