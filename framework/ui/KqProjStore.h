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
#include "KqSo.h"

class IZidIvij;

class TKqProjStore : public QObject {
  Q_OBJECT
 public:
  enum TAnswer : quint8 { anYes, anNo, anCancel };

  explicit TKqProjStore(QObject* xParent = nullptr);

  // What one decision about a project's automatic save rests on, read once.
  // What the project file holds now.
  enum TProjHolds : quint8 { phReadable, phDamaged, phMissing };
  // Whose the automatic save is: none lies there; it holds what this window
  // wrote or read there last; another running instance writes it; another
  // instance that has ended left it; a file the store did not write for this
  // project lies under its name (a user's: it lacks the store's mark).
  enum TTwinWhose : quint8 { twNone, twOurs, twLive, twEnded, twForeign };
  // When the decision is made.
  enum TTwinEvent : quint8 {
    teOpenNewer,  // an open found it newer than the project file and asked whether to load it
    teOpenOlder,  // an open found it, not newer than the project file; nobody was asked
    teSaved,      // this window wrote its project file
    teDropped,    // "No" to "Save?" of this window's project
    teAutoSave,   // an automatic save is about to write it
  };
  struct TTwinFacts {
    TProjHolds eProj = phReadable;
    TTwinWhose eWhose = twNone;
    TTwinEvent eEvent = teSaved;
    // teOpenNewer: the user's answer to "load it?"
    TAnswer eAnswer = anCancel;
    // teOpenNewer: the default project, which opens whatever the answer
    bool fMustOpen = false;
    // teSaved, teDropped: the open this close is part of loads it next
    bool fOpenLoadsIt = false;
    // teSaved: the project file, read back, holds what was written
    bool fWrittenHolds = false;
  };
  // What becomes of the automatic save.
  enum TTwinDo : quint8 {
    tdKeep,       // it stays as it is
    tdKeepNewer,  // it stays, newer than the project file just written: the next open offers it
    tdAside,      // it is moved aside into a recovery copy, named on the status line
    tdGo,         // it is deleted: what it held is in the project file just written and read back
    tdWrite,      // the automatic save writes it
  };
  struct TTwinOutcome {
    TTwinDo eTwin = tdKeep;
    // the open loads the automatic save (else the project file)
    bool fLoadTwin = false;
    // the open does not take place
    bool fAbort = false;
    bool operator==(const TTwinOutcome&) const = default;
  };
  // The one rule for every automatic save: nothing that holds work is ever
  // deleted, except after this window saved its own project and the file read
  // back holds what the automatic save held.
  static TTwinOutcome xTwinDecideF(const TTwinFacts& x);
  // Why a project file name is refused ("….auto" is the automatic saves'
  // name, "….auto.<date>" the recovery copies'); empty when it may be a project.
  static QString sNameRefusedF(const QString& sFn);

  // The twin of "a.quelt" is "a.auto.quelt".
  static QString sAutoFileF(const QString& sFn);
  static bool fIsAutoFileF(const QString& sFn);
  static QString sRegularFileF(const QString& sFnAuto);
  // Why a project file cannot be opened now ("die Datei existiert nicht",
  // translated); empty when it is a file.
  static QString sMissingWhyF(const QString& sFn);
  // The user's message for a project file that cannot be opened now, with
  // the file and the reason; empty when it is a file.
  static QString sNotOpenableF(const QString& sFn);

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
  // The files named as recovery copies of a project's automatic saves that
  // could not stay in place ("a.auto.20261217-153000-123.quelt"), the newest
  // first; all are kept. An open of the project with no automatic save of its
  // own offers the newest that is newer than the project file and carries
  // the store's mark for the project; it is taken back as the automatic save
  // on Yes only, and made no newer than the project file on No.
  static QStringList asRecoveryF(const QString& sFn);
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
  // The store deleted a file (an automatic save no longer wanted; its full name).
  std::function<void(const QString& sFn)> OnRemoved;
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
  // What a file was like when this store last read or wrote it.
  struct TStamp {
    bool fExists = false;
    qint64 iSize = 0, iMtimeNs = 0;
    quint64 iInode = 0;
    bool operator==(const TStamp&) const = default;
  };
  static TStamp xStampF(const QString& sFn);
  static TStamp xTwinVersionF(const QString& sTwin, const TKqJson& xDoc, const TStamp& xNow);
  // The process a twin names as its writer ("host, pid"), for the user.
  static QString sTwinWriterF(const QByteArray& xData);

  QString sProjFile, sProjName, sProjLast;
  // The project file as read or written last, and which file that was.
  QString sStampFile;
  TStamp xStamp;
  bool fTwinNewer = false;
  // The twin this instance wrote or read last, and a hash of what it held.
  QString sTwinHadFile;
  QByteArray xTwinHad;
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
  // Decides about a project's automatic save and carries it out, under the
  // folder's lock, with the automatic save read once; xTwinSeen, when given,
  // is what the question was about (changed since: another's).
  TTwinOutcome TwinDecideDoP(const QString& sTwin, TTwinFacts x, const QByteArray* xTwinSeen = nullptr);
  // Whose an automatic save (or recovery copy) sTwin of project sProj is.
  TTwinWhose eTwinWhoseF(const QString& sTwin, const QString& sProj, const QByteArray& xData, bool fExists) const;
  // Moves it aside into a recovery copy; with fNotNewer the copy is not
  // offered again (the user declined it). Gives the copy, empty when it stays.
  QString TwinAsideP(const QString& sTwin, bool fNotNewer) const;
  static void DateBackP(const QString& sCopy, const QString& sProj);
  // What the project file holds now.
  static TProjHolds eProjHoldsF(const QString& sFn);
  void TwinKeepNewerP(const QString& sTwin) const;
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
};
