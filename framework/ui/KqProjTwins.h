// The project store's automatic saves: what one decision about a project's
// automatic save rests on, the one rule that decides it, the carrying out of
// a decision under the folder's lock, and the reads and names of automatic
// saves and recovery copies. TKqProjStore builds on it.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <string>
#include <utility>

#include "KqOwnFileRead.h"
#include "KqSo.h"

class TKqProjTwins {
 public:
  enum TAnswer : quint8 { anYes, anNo, anCancel };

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
    teClosed,     // the close inside an open saved the very project the open reads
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
    // teOpenNewer: what is offered is a recovery copy (the project has no automatic save of its own)
    bool fRecovery = false;
    // teAutoSave: changes were made since the last automatic save
    bool fChangesDue = false;
    // teAutoSave: this window has a state its project file lacks (written
    // into the automatic save, or taken from it at the open)
    bool fStateUnsaved = false;
    // teAutoSave: the automatic save is newer than the project file
    bool fTwinNewerThanFile = false;
    // teClosed: the automatic save the open chose still holds what the open read from it
    bool fChosenStillHolds = false;
  };
  // What becomes of the automatic save.
  enum TTwinDo : quint8 {
    tdKeep,       // it stays as it is
    tdKeepNewer,  // it stays, newer than the project file just written: the next open offers it
    tdAside,      // it is moved aside into a recovery copy, named on the status line
    tdGo,         // it is deleted: what it held is in the project file just written and read back
    tdWrite,      // the automatic save writes it
    tdHolds,      // it holds what this window has: nothing to write
    tdTakeBack,   // a recovery copy taken back into the automatic save's place (Yes to it)
    tdDateBack,   // a recovery copy declined: made no newer than the project file, not offered again
  };
  struct TTwinOutcome {
    TTwinDo eTwin = tdKeep;
    // the open loads the automatic save (else the project file)
    bool fLoadTwin = false;
    // the open does not take place
    bool fAbort = false;
    // teClosed: the open loads what the close wrote (else the file it chose)
    bool fLoadWritten = false;
    bool operator==(const TTwinOutcome&) const = default;
  };
  // The one rule for every automatic save and recovery copy: nothing that
  // holds work is ever deleted, except after this window saved its own
  // project and the file read back holds what the automatic save held; the
  // user's answer is followed; the work typed stays in a file the program
  // offers or names.
  static TTwinOutcome xTwinDecideF(const TTwinFacts& x);
  // Why a project file name is refused ("….auto" is the automatic saves'
  // name, "….auto.<date>" the recovery copies'); empty when it may be a project.
  static QString sNameRefusedF(const QString& sFn);

  // The twin of "a.quelt" is "a.auto.quelt".
  static QString sAutoFileF(const QString& sFn);
  static bool fIsAutoFileF(const QString& sFn);
  static QString sRegularFileF(const QString& sFnAuto);
  // The files named as recovery copies of a project's automatic saves that
  // could not stay in place ("a.auto.20261217-153000-123.quelt"), the newest
  // first; all are kept. An open of the project with no automatic save of its
  // own offers the newest that is newer than the project file and carries
  // the store's mark for the project; it is taken back as the automatic save
  // on Yes only, and made no newer than the project file on No.
  static QStringList asRecoveryF(const QString& sFn);
  // The most a project file, automatic save or recovery copy may hold. One
  // larger is not read (parsed, it would hold the window for many seconds):
  // it stays as it is, the open refused with the reason. Far above what the
  // program writes itself (a project of 2,000 stored views of one file each
  // takes about 3 MB).
  static constexpr qint64 ciProjBytesMax = 64 * 1024 * 1024;
  // Why sFn is not read, in the user's language; empty when it is within ciProjBytesMax.
  static QString sSizeWhyF(const QString& sFn);
  // What sFn holds, read through the one opening up to ciProjBytesMax; a
  // larger file is not read, and sWhy says why.
  static TKqOwnFileRead xProjFileReadF(const QString& sFn);
  // The store deleted a file (an automatic save no longer wanted; its full name).
  std::function<void(const QString& sFn)> OnRemoved;

 protected:
  TKqProjTwins() = default;
  ~TKqProjTwins() = default;
  TKqProjTwins(const TKqProjTwins&) = delete;
  TKqProjTwins& operator=(const TKqProjTwins&) = delete;

  // The member of a twin that names the process that wrote it; no component's.
  static constexpr const char* sTwinWriter = "AutoSavedBy";
  static std::string sHostF();
  // This process, as a twin names its writer (taken again in a forked child).
  static const std::string& sSelfF();
  static QString sFmtTrF(const char* sPattern, const QString& sArg);
  static QByteArray xHashF(QByteArrayView x);
  static QByteArray xFileHashF(const QString& sFn);
  // Whether what a file holds is an automatic save this store wrote for the
  // project sProj: its writer entry names the project's file. One written
  // before the entry named it counts only under the automatic save's own name
  // (fOldForm); a file without the entry is a user's, whatever its name.
  static bool fStoreMarkF(const QByteArray& xData, const QString& sProj, bool fOldForm);
  // Whether a twin is there and what it holds, read once.
  static std::pair<bool, QByteArray> xTwinReadF(const QString& sTwin);

  // Instances decide about an automatic save and write or delete it one at a
  // time, so that what one decided still holds when it acts: a lock on the
  // folder (the project file is replaced by each save, the folder stays).
  // Waits a moment for another instance's write; after that it is not held.
  // Where the file system gives no locks (ENOLCK, ENOSYS, EOPNOTSUPP, EINVAL)
  // or the folder cannot be opened for one, nobody can hold it: the store goes
  // on without it and says so once.
  class TTwinLock {
   public:
    explicit TTwinLock(const QString& sTwin);
    ~TTwinLock();
    TTwinLock(const TTwinLock&) = delete;
    TTwinLock& operator=(const TTwinLock&) = delete;
    // Held by this instance, or no lock can be had there: no other instance holds it.
    bool fHeld = false;

   private:
    void WithoutP(const QString& sDir, int iErr);
    int iFd = -1;
  };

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

  // The twin this instance wrote or read last, and a hash of what it held.
  QString sTwinHadFile;
  QByteArray xTwinHad;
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
  void TwinKeepNewerP(const QString& sTwin) const;

  // The store's part: the history forgets an automatic save that is decided
  // about, and the project file the window has now.
  virtual void TwinForgetP(const QString& sTwin) = 0;
  virtual const QString& TwinProjFileF() const = 0;
};
