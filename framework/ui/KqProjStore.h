// The project store without its widgets: the project file and its document,
// opening, saving, closing, the automatic-save twin, the history of project
// files and the changed mark. The project frame puts actions, menus and
// settings around it; the questions and the frame walks reach it as hooks.
//
// A project file is one JSON object with a member per component that takes
// part (IZidIvij), named by the component's id. Everything runs on the GUI
// thread.
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>

#include "KqDates.h"
#include "KqProjTwins.h"
#include "KqSo.h"

class IZidIvij;

class TKqProjStore : public QObject, public TKqProjTwins {
  Q_OBJECT
 public:
  explicit TKqProjStore(QObject* xParent = nullptr);

  // Why a project file cannot be opened now ("die Datei existiert nicht",
  // translated); empty when it is a file.
  static QString sMissingWhyF(const QString& sFn);
  // The user's message for a project file that cannot be opened now, with
  // the file and the reason; empty when it is a file.
  static QString sNotOpenableF(const QString& sFn);
  // The user's message for a project file too large to be read (ciProjBytesMax),
  // naming it and the bound; empty when it is not.
  static QString sTooLargeMsgF(const QString& sFn);

  // The current project file ("" for none) and its name without folder and extension.
  const QString& ProjFile() const { return sProjFile; }
  void SetProjFile(const QString& sFn);
  const QString& ProjName() const { return sProjName; }
  // Whether the project file lacks the user's work; an automatic save into
  // the twin leaves it so. The caption shows it as " *".
  bool ProjChanged() const { return fProjChanged; }
  // Set only while no load runs and a project file is set.
  void SetProjChanged(bool f);
  bool Loading() const { return fLoading; }
  bool InfoOnly() const { return fInfoOnly; }
  // The automatic-save twin holds a later state than the project file (written
  // by an automatic save, or taken at the open). The twin is a backup: the
  // project keeps its own file, name and place in the history.
  bool TwinNewer() const { return fTwinNewer; }
  bool AutoSave() const { return xTmAutoSave.isActive(); }
  void SetAutoSave(bool f);
  // The history of project files, the newest first, each file once. A file
  // that is away keeps its line (sMissingWhyF tells the views why it is
  // missing); only the user's removal and an open of a twin drop one.
  const QStringList& Hist() const { return asHist; }
  void SetHist(const QStringList& as);
  // Trims the history to that many lines.
  void SetHistCntMax(int iCnt);
  // The last project file, reopened at the next start.
  const QString& ProjLast() const { return sProjLast; }
  void SetProjLast(const QString& s) { sProjLast = s; }

  // The deferred start: with "noproject" nothing; else the project files named
  // on the command line, else the last project; a failure leaves the
  // "default" project in the data folder (a fresh one when there is none).
  void StartP(const QStringList& asArgs);
  void OpenP(const QString& sFnIn, bool fCloseCurrent);
  void CloseP();
  // A new project file written empty and opened. With fOverwrite false an
  // existing file is opened instead of being written empty.
  void NewP(const QString& sName, bool fOverwrite = true);
  // Closes the project and starts the "default" project.
  void CloseToDefaultP();
  // "Save?" for a changed project; No throws the changes away: the twin
  // they are in is moved aside into a recovery copy (it stays where the
  // project file holds nothing readable, or another instance writes it).
  void SaveAskP();
  // Writes the project file; with fDropTwin its automatic-save twin goes
  // when the file read back holds what it held (xTwinDecideF). A
  // project file changed on disk since it was read or written here is
  // overwritten only when the user says so.
  void SaveDoP(bool fDropTwin);
  // Writes the changes not yet in the twin into it, marked as this process's;
  // a twin another running instance wrote is not overwritten.
  void AutoSaveP();
  // The automatic-save timer's tick: a save once a period; one that fails is
  // tried again a period later.
  void AutoSaveTickP();
  // Saves under a new name; the old file goes into the history. A save that
  // fails leaves the project's name, file and mark as they were.
  void SaveAsP(const QString& sFn);
  void ProjChangedP(bool fAutoSaveNow);
  // The information texts of the components' parts of a project file.
  QString sProjInfoGetF(const QString& sFn);

  void HistAddP(const QString& sFn = {});
  void HistRemoveP(const QString& sFn);
  void HistOpenIdxP(int iIdx);
  void HistClearP();

  QString sDirFnRelToProjF(const QString& sDirFn) const;
  QString sFnAbsToProjF(const QString& sFn) const;
  QString sDirAbsToProjF(const QString& sDir) const;

  // The settings page's values: minutes between automatic saves, and whether
  // a start ignores the last project.
  int iAutoSaveMin = 10;
  bool fProjLastIgnore = false;
  // Collected by information-only loads.
  QString sProjInfo;
  // A second store that never touches the main window's caption.
  bool fSecondary = false;
  // The project document.
  TKqJson xProj;

  // Yes / No / Cancel questions; without one, every question is cancelled.
  std::function<TAnswer(const QString& sQuestion)> xAskF;
  // The roots of the components that take part; TKqLang::xRootsF or the application.
  std::function<QList<QObject*>()> xRootsF;
  std::function<void()> OnNew, OnLoad, OnSave, OnClose, OnHistChanged;
  // The history or the last project changed and the settings should be saved.
  std::function<void()> OnConfSave;
  std::function<void(bool fChanged)> OnProjChanged;
  // The project file was written (its full name).
  std::function<void(const QString& sFn)> OnSaved;
  // Whether what the open started (reads of the files it selected) has
  // settled; until then changes count as part of the open. None: settled
  // 200 ms after the load. A change made while a click, wheel turn or key of
  // the user is handled ends the open at once: what the user does is a
  // change; input that changes nothing leaves the open to settle.
  std::function<bool()> xLoadSettledF;

 protected:
  virtual void DoNewP();
  virtual void DoResetP();
  // Loads the document read from a project file or its twin.
  virtual void DoLoadP(TKqJson xDoc, bool fInfoOnlyIn);
  // Writes the document into sFn (the project file or its twin) and gives
  // what was written.
  virtual QByteArray DoSaveP(const QString& sFn);
  virtual void DoCloseP();
  // A new empty object in the document under the component's id.
  TKqJson& xJsonNewF(const QObject* xObj);

 private:
  QString sProjFile, sProjName, sProjLast;
  // The project file as read or written last, and which file that was.
  QString sStampFile;
  TStamp xStamp;
  bool fTwinNewer = false;
  QStringList asHist;
  bool fProjChanged = false, fLoading = false, fInfoOnly = false;
  // Changes not yet in the twin.
  bool fAutoSaveDue = false;
  // A user's input is being handled while the open settles.
  bool fInputInLoad = false;
  TDateTime xDtSavedLast = 0;
  QTimer xTmLoadDone, xTmAutoSave;
  // Within one start or Close project: the answers given about automatic
  // saves (by file and content), so that no open asks twice.
  struct TOneStart;
  int iOneStart = 0;
  QHash<QString, TAnswer> xAnswered;
  int iLoadDoneWaits = 0;

  bool eventFilter(QObject* xWatched, QEvent* xEvent) override;
  void SettleStartP();
  void LoadEndP();
  void CaptionShowP() const;
  void StampTakeP();
  // What the project file holds now.
  static TProjHolds eProjHoldsF(const QString& sFn);
  // The document a project file holds; a damaged or missing one raises
  // EOwnNonFatal with the file and the reason (and, with fKeepCopy, a copy of
  // a damaged one kept beside it). xDataOut: what was read from it, when given.
  static TKqJson xDocReadF(const QString& sFn, bool fKeepCopy, QByteArray* xDataOut = nullptr);
  // The same for what was read from it already (sReadError: why it could not be read).
  static TKqJson xDocParseF(const QString& sFn, const QByteArray& xData, const QString& sReadError, bool fKeepCopy);
  // Opens the "default" project; it always ends with a project: Cancel to its
  // newer automatic save opens its file and leaves the automatic save.
  void DefaultOpenP();
  // An open or a new project; fMustOpen: the default project's, which opens
  // whatever the answer about its automatic save and, failing, falls back to
  // nothing (DefaultOpenP goes on by itself).
  void OpenP(const QString& sFnIn, bool fCloseCurrent, bool fMustOpen);
  void NewP(const QString& sName, bool fOverwrite, bool fMustOpen);
  // What a save of the project file wrote, and where; empty where none wrote.
  struct TWritten {
    QString sFile;
    QByteArray xData;
  };
  // The close and its save as part of an open that loads sOpenLoads next;
  // they give what the save wrote.
  TWritten CloseP(const QString& sOpenLoads);
  TWritten SaveAskP(const QString& sOpenLoads);
  TWritten SaveDoP(bool fDropTwin, const QString& sOpenLoads);
  QList<QObject*> xRootListF() const;
  void WalkP(const std::function<void(QObject*, IZidIvij*)>& xProc) const;
  void LoadPassesP();
  QByteArray WriteDocP(const QString& sFn) const;
  void ConfSaveP() const;
  void HistChangedP();
  void TwinForgetP(const QString& sTwin) override { HistRemoveP(sTwin); }
  const QString& TwinProjFileF() const override { return sProjFile; }
};
