// Steps of the file list, the layer panel and the project menu that several
// journeys take, each as a user takes it (pointer and keys through the X
// server), waiting for its outcome.
#pragma once

#include <QModelIndex>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <memory>

#include "KqRes.h"

class QDockWidget;
class TfmMainTavenor;
class TfrLasFiles;
class TfrLasGL3dProp;
class TfrLasGL3dViewPool;
class TKqVclGridDb;

namespace journey {

// The row of the file list that names sName (a short name), invalid when none.
QModelIndex xFileRowF(TfrLasFiles* fr, const QString& sName);
// Where the "3D" button of that row is (list view coordinates); (-1, -1) when it has none.
QPoint xButton3dF(TfrLasFiles* fr, const QModelIndex& xRow);
// The file list shown and listing the demo folder; then a click on the file's name.
void FileClickP(TfmMainTavenor& xMain, const QString& sName);
// A click on the "3D" button of the file's row (shown in "Mehrere" mode).
void FileShow3dP(TfmMainTavenor& xMain, const QString& sName);

// The centre of the cell of the grid's row iRow whose column shows field sField
// (viewport coordinates); (-1, -1) when no column shows it.
QPoint xCellF(TKqVclGridDb* g, int iRow, const QString& sField);

// The files the layer panel lists, in its order (short names).
QStringList asLayersF(const TfrLasGL3dProp* p);
// The layers are exactly these (short names, in order) and every point layer is read whole.
bool fLayersSettledF(TfrLasGL3dViewPool* v, const QStringList& asNames);
// Selects the layer by a click on its name in the layer panel.
void LayerClickP(TfrLasGL3dProp* p, const QString& sFn);
// The user mode, chosen by a click on the settings page's "Bedienung" page;
// returns once the program is in it.
void UserModeBySettingsP(TLasUserMode e);
void SimpleModeBySettingsP();
// Closes the panel by its title bar's close button.
void PanelCloseP(QDockWidget* x);
// Ticks or unticks "Mehrere" by a click; a question the untick asks is answered by the caller.
void MultipleClickP(TfrLasGL3dProp* p);
// The demo's terrain_f1.las read, "Mehrere" ticked and sSecond shown beside it
// by its "3D" button; returns once both layers are read.
void TwoLayersP(TfmMainTavenor& xMain, const QString& sSecond);

// The console brought forward by a click on its tool button; returns once its
// editor shows.
void ConsoleToFrontP(TfmMainTavenor& xMain);

// Answers every question of the program (Yes / No / Cancel) that shows from
// now on with the button of that name; counts the answers.
std::shared_ptr<int> AnswerQuestionsP(const QString& sButton);
// The same with the buttons in turn; after the last one, the questions are
// left to the user, or with fLastRepeats answered with the last one.
std::shared_ptr<int> AnswerQuestionsP(const QStringList& asButtons, bool fLastRepeats = false);
// File > "Projekt speichern unter...": the name typed; returns once the file is written.
void ProjectSaveAsP(TfmMainTavenor& xMain, const QString& sName);
// File > "Projekt speichern unter..." with the name typed, which the program
// refuses: the refusal's text (its picture taken as sShot) once its OK and the
// dialog's Cancel are clicked and no dialog is left; empty, a failure added,
// when that did not come.
QString ProjectSaveAsRefusedF(TfmMainTavenor& xMain, const QString& sName, const QString& sShot);
// File > "Projekt öffnen...": the file's whole name typed; returns once the
// open ran, while what it started is still under way.
void ProjectOpenMenuP(TfmMainTavenor& xMain, const QString& sFn);
// The same; returns once it is open (and its 3D view has read the files it selected).
void ProjectOpenP(TfmMainTavenor& xMain, const QString& sFn);

}  // namespace journey
