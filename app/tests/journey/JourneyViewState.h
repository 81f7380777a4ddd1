// What the window shows of the files and the 3D view, read for checks that
// any journey may make after any step: which file each part names, whether
// the layer panel agrees with the drawn layer, and the whole state a project
// stores of the 3D view (to compare before a save and after an open).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "KqSo.h"

class QWidget;
class TfmMainTavenor;
class TfrLasGL3dViewPool;

namespace journey {

// The file each part of the window names (full names; empty where that part
// shows none; a text in "<...>" where it shows something broken).
struct TShownFiles {
  QString sFileList;   // the file list's selected file
  QString sFileInfo;   // File information's name line
  QString sLayer;      // the 3D view's selected layer
  QString sColouring;  // the layer whose colourizer the colouring window shows
  bool fSync = true;   // the layer panel's "Sync": the layer follows the file list
  bool fLasLayer = false;  // the selected layer is a point file's
  bool fColouringMade = false;  // the colouring window exists
};
TShownFiles xShownFilesF(TfmMainTavenor& xMain);
// Empty when the parts agree; else a line naming what each shows. The file
// information names the file list's file; with "Sync" on, so does the
// selected layer; an existing colouring window shows the selected point
// layer, and nothing for a raster or shapefile layer or without a layer.
QString sShownDisagreeF(const TShownFiles& x);

// The full name of the layer whose colourizer the colouring window shows,
// checked frame by frame: empty when it shows none or is not made yet; a text
// in "<...>" when it shows something broken.
QString sColouringShownF(TfrLasGL3dViewPool* v);
// The same with the file's name alone.
QString sColouringNameF(TfrLasGL3dViewPool* v);

// Empty when the layer panel shows the selected point layer's colour mode
// (the checked mode button is the mode its colourizer draws with); else why not.
QString sPanelModeMismatchF(TfrLasGL3dViewPool* v);

// Every control below xRoot that the user can set and reaches, as "path =
// value" (the path of object names, or class and index where a widget has
// no name): check boxes, radio and tool buttons that check, spin boxes,
// combo boxes, line edits (read-only ones marked so), sliders. What the
// window shows, read from the widgets. Hidden ones count on a page behind a
// tab and within axHiddenKept; those within xLeftOut are left out.
QStringList asControlsShownF(const QWidget* xRoot, const QWidget* xLeftOut = nullptr,
                             const QList<const QWidget*>& axHiddenKept = {});

// The controls of the 3D control panel (the camera's fields among them), the
// layer panel with the stored views' name and list, and the colouring
// window (while it is open), as asControlsShownF reads them; the hidden
// panels kept and left out are listed in the code.
QStringList asViewControlsShownF(TfrLasGL3dViewPool* v);
// What the colouring window's entries there begin with.
inline const QString sColouringPrefix = QStringLiteral("colouring window: ");
// Leaves the colouring window's entries out of both lists when one of them
// has none (the window was open at one end only).
void ColouringBothOrNoneP(QStringList& asA, QStringList& asB);

// The camera as the scene holds it: eye, view direction, up, focal length,
// depth of view and scale, to the last digit (the project keeps them so).
QString sCameraShownF(TfrLasGL3dViewPool* v);

// What a project stores of the 3D view, as comparable texts: what the window
// shows (the panels' controls, the layer list, the scene's camera) and what
// the store writes of each layer.
struct TViewState {
  QStringList asShown;    // the 3D controls, the layer panel and the colouring window
  QString sCamera;        // the scene's camera
  QStringList asLayers;   // per layer: full name, kind, flags, colourizer (point layers)
  QString sSelected;      // the selected layer's full name
  bool fMultiple = false;
  QString sControl;       // camera and panel state
  QStringList asViews;    // the stored views' names
  QString sViewAct;       // the active one
};
TViewState xViewStateF(TfrLasGL3dViewPool* v);
// Empty when equal; else the first differences, one per line.
QString sViewStateDiffF(const TViewState& a, const TViewState& b);

// The stored views of a project file: each view's name, "Mehrere", layers and
// selected layer, as the 3D view's part holds them, and the active view's
// name (null when there is none).
TKqJson xStoredViewsF(const QString& sFn);

}  // namespace journey
