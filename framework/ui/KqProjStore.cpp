#include "KqProjStore.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QWidget>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "KqComponent.h"
#include "KqConsole.h"
#include "KqExceptions.h"
#include "KqFormat.h"
#include "KqIOUtils.h"
#include "KqLang.h"
#include "KqNumbers.h"
#include "KqOwnFileRead.h"
#include "KqRes.h"
#include "KqSafeFile.h"
#include "KqSo.h"
#include "KqStrings.h"
#include "KqVclGui.h"
#include "KqVclMain.h"
#include "KqVclProjJson.h"

namespace {

// One spelling per file, so that the history lists each file once.
QString sHistKeyF(const QString& sFn) {
  return QDir::cleanPath(QFileInfo(sFn).absoluteFilePath());
}

}  // namespace

TKqProjStore::TKqProjStore(QObject* xParent) : QObject(xParent) {
  setObjectName(QStringLiteral("KqProjStore"));
  xTmLoadDone.setSingleShot(true);
  xTmLoadDone.setInterval(200);
  connect(&xTmLoadDone, &QTimer::timeout, this, [this] {
    // at most about 30 s for the reads the open started
    if (xLoadSettledF && !xLoadSettledF() && ++iLoadDoneWaits < 150) {
      xTmLoadDone.start();
      return;
    }
    LoadEndP();
  });
  xTmAutoSave.setInterval(10000);
  connect(&xTmAutoSave, &QTimer::timeout, this, [this] {
    try {
      AutoSaveTickP();
    } catch (...) {
      ApplicationHandleExceptionP(&xTmAutoSave);
    }
  });
}

void TKqProjStore::AutoSaveTickP() {
  if (Now() - xDtSavedLast <= iAutoSaveMin / 1440.0) return;
  try {
    AutoSaveP();
  } catch (...) {
    xDtSavedLast = Now();  // a save that failed is tried again a period later, not at every tick
    throw;
  }
}

QString TKqProjStore::sMissingWhyF(const QString& sFn) {
  const QFileInfo xFi(sFn);
  if (xFi.isFile()) return {};
  return sTranslateF(!xFi.exists() ? QStringLiteral("die Datei existiert nicht")
                     : xFi.isDir() ? QStringLiteral("es ist ein Ordner")
                                   : QStringLiteral("es ist keine gewöhnliche Datei"));
}

QString TKqProjStore::sTooLargeMsgF(const QString& sFn) {
  const QString sWhy = sSizeWhyF(sFn);
  if (sWhy.isEmpty()) return {};
  return sFormatSafeF(sTranslateF(QStringLiteral("Projekt [%s] wird nicht geöffnet (%s), die Datei bleibt, wie sie ist.")),
                      {sFn, sWhy});
}

QString TKqProjStore::sNotOpenableF(const QString& sFn) {
  const QString sWhy = sMissingWhyF(sFn);
  if (sWhy.isEmpty()) return {};
  return sFormatSafeF(sTranslateF(QStringLiteral("Projekt [%s] kann nicht geöffnet werden: %s")),
                      {sFn, sWhy});
}


// State

void TKqProjStore::SetProjFile(const QString& sFn) {
  sProjFile = sFn;
  fTwinNewer = false;
  sProjName = sFn.isEmpty() ? QString() : QFileInfo(sFn).completeBaseName();
  CaptionShowP();
}

void TKqProjStore::SetProjChanged(bool f) {
  // a change made while the user's input is handled is the user's: the open ends
  if (f && fLoading && fInputInLoad) LoadEndP();
  const bool fNew = f && !fLoading && !sProjFile.isEmpty();
  fAutoSaveDue = fNew;
  if (fNew == fProjChanged) return;
  fProjChanged = fNew;
  if (OnProjChanged) OnProjChanged(fNew);
  CaptionShowP();
}

// The caption names the project; " *" says that its file lacks the user's work.
void TKqProjStore::CaptionShowP() const {
  QWidget* xMain = xMainWindowF();
  if (!xMain || fSecondary) return;
  xMain->setWindowTitle(xKqInstanceF().sTitle + QStringLiteral(" [") + sProjName + u']' +
                        (fProjChanged && !sProjFile.isEmpty() ? QStringLiteral(" *") : QString()));
}


void TKqProjStore::StampTakeP() {
  sStampFile = sProjFile;
  xStamp = xStampF(sProjFile);
}


TKqProjStore::TProjHolds TKqProjStore::eProjHoldsF(const QString& sFn) {
  if (!QFileInfo(sFn).isFile()) return phMissing;
  try {
    xDocReadF(sFn, false);
    return phReadable;
  } catch (const Exception&) {
    return phDamaged;
  }
}


void TKqProjStore::SetAutoSave(bool f) {
  if (f)
    xTmAutoSave.start();
  else
    xTmAutoSave.stop();
}

void TKqProjStore::SetHist(const QStringList& as) {
  asHist = as;
  HistChangedP();
}

// The history holds each file once (its newest line), by its absolute name.
// A file that is away (an unmounted share, a USB disk) keeps its line: it is
// shown as missing and opens again once it is back.
void TKqProjStore::HistChangedP() {
  QStringList as;
  for (const QString& s : std::as_const(asHist)) {
    const QString sKey = sHistKeyF(s);
    if (!as.contains(sKey)) as << sKey;
  }
  asHist = as;
  if (OnHistChanged) OnHistChanged();
}

void TKqProjStore::SetHistCntMax(int iCnt) {
  if (asHist.size() > iCnt) asHist.resize(std::max(0, iCnt));
  HistChangedP();
}

void TKqProjStore::ConfSaveP() const {
  if (OnConfSave) OnConfSave();
}

// Opening, closing, saving

// The questions of one start (or one Close project) are asked once each.
struct TKqProjStore::TOneStart {
  explicit TOneStart(TKqProjStore& x) : xStore(x) { ++xStore.iOneStart; }
  ~TOneStart() {
    if (--xStore.iOneStart == 0) xStore.xAnswered.clear();
  }
  TOneStart(const TOneStart&) = delete;
  TOneStart& operator=(const TOneStart&) = delete;
  TKqProjStore& xStore;
};

void TKqProjStore::StartP(const QStringList& asArgs) {
  const TOneStart xOne(*this);
  if (fParamSwitchInF(asArgs, QStringLiteral("noproject"))) {
    LogP(QStringLiteral("project load last skip"), ltWarning);
    return;
  }
  // A project named at the start that cannot be opened is reported with the
  // reason; the start goes on as if it had not been named.
  auto fOpenableF = [](const QString& sFn) {
    const QString sMsg = sNotOpenableF(sFn);
    if (sMsg.isEmpty()) return true;
    LogP(sMsg, ltError);
    if (xKqMainForm) xKqMainForm->InfoP(sMsg, ltError, 30, false);
    return false;
  };
  // The project open before (at the last exit, or named earlier on the
  // command line) and one whose open was cancelled or failed stay within
  // reach in the history.
  QString sWas, sTried;
  try {
    bool fOpened = false;
    for (const QString& sArg : asArgs) {
      if (!sArg.endsWith(sProjExt, Qt::CaseInsensitive) || !fOpenableF(sArg)) continue;
      sWas = sRegularFileF(sProjFile.isEmpty() ? sProjLast.trimmed() : sProjFile);
      sTried = sArg;
      OpenP(sArg, false);
      fOpened = true;
      if (!sWas.isEmpty() && sHistKeyF(sWas) != sHistKeyF(sRegularFileF(sProjFile))) {
        HistAddP(sWas);
        ConfSaveP();
      }
      sWas.clear();
      sTried.clear();
    }
    if (!fOpened && !fProjLastIgnore) {
      if (!sProjLast.trimmed().isEmpty() && !fOpenableF(sProjLast.trimmed())) throw EAbort();
      sTried = sProjLast.trimmed();
      OpenP(sProjLast, false);
    }
  } catch (...) {
    // A project that does not open leaves the default project, which is
    // never written over when it exists.
    DefaultOpenP();
    for (const QString& s : {sWas, sTried})
      if (!s.isEmpty() && sHistKeyF(sRegularFileF(s)) != sHistKeyF(sProjFile)) HistAddP(sRegularFileF(s));
    ConfSaveP();
  }
}

void TKqProjStore::OpenP(const QString& sFnIn, bool fCloseCurrent) {
  OpenP(sFnIn, fCloseCurrent, false);
}

void TKqProjStore::OpenP(const QString& sFnIn, bool fCloseCurrent, bool fMustOpen) {
  QString sFn = sFnIn.trimmed();
  if (sFn.isEmpty()) throw EAbort();
  FileExistsCheckP(sFn, {});
  LogP(sFormatSafeF(QStringLiteral("● proj [%s] open"), {sFn}), ltInfo);
  // the file the project is read from: its own, or its twin
  QString sRead;
  // A file in the automatic saves' name form is its project, in the state it
  // holds, only when this store wrote it for that project; any other is a
  // project of its own.
  bool fTwinByName = false;
  if (fIsAutoFileF(sFn)) {
    const TKqOwnFileRead x = xProjFileReadF(sFn);
    fTwinByName = x.fReadF() && fStoreMarkF(x.xData, sRegularFileF(sFn), true);
  }
  if (fTwinByName) {
    sRead = sFn;
    sFn = sRegularFileF(sFn);
  }
  // A project file too large to be read is not opened, nor is its automatic
  // save in its place (a save would write over the file): it stays as it is,
  // and the project open now stays open.
  if (const QString sMsg = sTooLargeMsgF(sFn); !sMsg.isEmpty()) {
    LogP(sMsg, ltError);
    throw EAbort();
  }
  const QString sTwin = sAutoFileF(sFn);
  // The project file, read once: what it holds decides with the rest. A
  // damaged one keeps a copy beside it.
  TKqJson xProjDoc;
  QByteArray xProjData;
  TStamp xFileStamp = xStampF(sFn);  // before the read: a write meanwhile counts as someone else's
  TTwinFacts xFacts;
  std::exception_ptr xProjFailure;
  try {
    xProjDoc = xDocReadF(sFn, sRead.isEmpty(), &xProjData);
  } catch (...) {
    xProjFailure = std::current_exception();
    xFacts.eProj = QFileInfo(sFn).isFile() ? phDamaged : phMissing;
  }
  // The twin found beside it, read once (what the question is about is what
  // a Yes loads): what becomes of it once the open has its project (after the
  // close: nothing moves before what was open was saved or asked about), when
  // it is still what it was here. With no twin, the newest recovery copy this
  // store made of the project, newer than its file, is offered as its twin is;
  // it is taken back into the twin's place only on Yes.
  std::optional<TTwinFacts> xTwinFacts;
  QByteArray xTwinSeen, xTwinData;
  QString sTwinWhy, sOffer;
  bool fTwinTaken = false;
  if (!fTwinByName) {
    TKqOwnFileRead xOffer = xProjFileReadF(sTwin);
    if (!xOffer.fAbsent) {
      sOffer = sTwin;
    } else {
      for (const QString& sCopy : asRecoveryF(sFn)) {
        if (!TKqIOUtils::fFileIsNewerF(sFn, sCopy)) continue;
        xOffer = xProjFileReadF(sCopy);
        if (xOffer.fReadF() && fStoreMarkF(xOffer.xData, sFn, false)) {
          sOffer = sCopy;
          break;
        }
      }
    }
    if (!sOffer.isEmpty()) {
      xTwinData = std::move(xOffer.xData);
      sTwinWhy = xOffer.sWhy;
    }
  }
  if (!sOffer.isEmpty()) {
    xTwinSeen = xHashF(xTwinData);
    xFacts.eWhose = eTwinWhoseF(sOffer, sFn, xTwinData, true);
    xFacts.fMustOpen = fMustOpen;
    if (xFacts.eWhose == twForeign) {
      xFacts.eEvent = teOpenOlder;
      LogP(sFormatSafeF(sTranslateF(QStringLiteral("[%s] ist keine automatische Speicherung des Projekts [%s] (%s) und "
                                                   "bleibt, wie sie ist.")),
                        {sOffer, sFn,
                         sTwinWhy.isEmpty() ? sTranslateF(QStringLiteral("die Kennung des Programms fehlt")) : sTwinWhy}),
           ltWarning);
    } else if (TKqIOUtils::fFileIsNewerF(sFn, sOffer)) {
      xFacts.eEvent = teOpenNewer;
      const QString sQuestion =
          sFmtTrF("Es existiert eine neuere automatische Speicherung des Projekts [%s]",
                  QFileInfo(sFn).completeBaseName()) +
          (sOffer == sTwin ? QString() : QStringLiteral(" (") + QFileInfo(sOffer).fileName() + u')') +
          QStringLiteral("\r\r") + sTranslateF(QStringLiteral("Soll diese Datei geladen werden?"));
      // one start (or Close project) asks about one automatic save once, however many opens it tries
      const QString sAskedKey = sOffer + QString::fromLatin1(xTwinSeen.toHex());
      if (const auto it = xAnswered.constFind(sAskedKey); iOneStart > 0 && it != xAnswered.cend()) {
        xFacts.eAnswer = *it;
      } else {
        xFacts.eAnswer = xAskF ? xAskF(sQuestion) : anCancel;
        if (iOneStart > 0) xAnswered.insert(sAskedKey, xFacts.eAnswer);
      }
    } else {
      xFacts.eEvent = teOpenOlder;
    }
    xFacts.fRecovery = sOffer != sTwin;
    const TTwinOutcome xDo = xTwinDecideF(xFacts);
    if (xDo.fAbort) throw EAbort();
    // a recovery copy is taken back only now that the user said Yes
    if (xDo.eTwin == tdTakeBack && QFile::rename(sOffer, sTwin)) {
      LogP(sFormatSafeF(QStringLiteral("automatic save [%s] taken back from [%s]"), {sTwin, sOffer}), ltInfo);
      sOffer = sTwin;
    }
    if (xDo.eTwin == tdDateBack) DateBackP(sOffer, sFn);
    fTwinTaken = xDo.fLoadTwin;
    if (fTwinTaken) sRead = sOffer;
    if (xDo.eTwin != tdKeep && xDo.eTwin != tdTakeBack && xDo.eTwin != tdDateBack) xTwinFacts = xFacts;
    if (!xDo.fLoadTwin && xFacts.eEvent == teOpenNewer && xFacts.eAnswer == anCancel)
      LogP(sFormatSafeF(QStringLiteral("automatic save [%s] kept: not taken now"), {sOffer}), ltInfo);
  }
  // A file that cannot be opened is refused before the project open now is
  // closed: the user goes on in it, and its work is saved or asked about.
  // What was checked is what is loaded. An automatic save that cannot be
  // loaded leaves the project file, when it is sound, and says why.
  TKqJson xDoc;
  QByteArray xReadData;
  try {
    if (!sRead.isEmpty()) {
      try {
        if (fTwinTaken) {
          xDoc = xDocParseF(sRead, xTwinData, sTwinWhy, true);
          xReadData = xTwinData;
        } else {
          xDoc = xDocReadF(sRead, true, &xReadData);
        }
        // The version of the project file the twin was made from: a save
        // over a file changed since asks. A twin written before it was
        // recorded: the file as it is now.
        xFileStamp = xTwinVersionF(sRead, xDoc, xFileStamp);
      } catch (const Exception& e) {
        if (xProjFailure) throw;
        LogP(e.Message() + u' ' +
                 sFormatSafeF(sTranslateF(QStringLiteral("Das Projekt wird aus [%s] geöffnet, [%s] bleibt, wie sie ist.")),
                              {sFn, sRead}),
             ltError);
        if (xKqMainForm) xKqMainForm->InfoP(e.Message(), ltError, 30, false);
        xDoc = std::move(xProjDoc);
        xReadData = xProjData;
        sRead.clear();
        fTwinTaken = false;
        xTwinFacts.reset();
      }
    } else if (xProjFailure) {
      std::rethrow_exception(xProjFailure);
    } else {
      xDoc = std::move(xProjDoc);
      xReadData = xProjData;
    }
  } catch (...) {
    LogExceptionP(QStringLiteral("load"), ltError);
    throw EAbort();
  }
  const TWritten xWritten = fCloseCurrent ? CloseP(sRead) : TWritten();
  // The close saved the very project opened: what it wrote is its latest
  // state, unless the twin chosen still holds what was read from it.
  TTwinFacts xClosed;
  xClosed.eEvent = teClosed;
  xClosed.fOpenLoadsIt = !sRead.isEmpty();
  xClosed.fChosenStillHolds = xClosed.fOpenLoadsIt && xFileHashF(sRead) == xHashF(xReadData);
  if (!xWritten.sFile.isEmpty() && sHistKeyF(xWritten.sFile) == sHistKeyF(sFn) &&
      xTwinDecideF(xClosed).fLoadWritten) {
    xDoc = TKqSo::xParseF(xWritten.xData);
    xReadData = xWritten.xData;
    xFileStamp = xStampF(sFn);
    sRead.clear();
  }
  SetProjFile(sFn);
  sStampFile = sFn;
  xStamp = xFileStamp;
  fLoading = true;
  try {
    // nothing of the project before stays: what the file holds lands on a clean state
    DoResetP();
    DoLoadP(std::move(xDoc), false);
  } catch (...) {
    LogExceptionP(QStringLiteral("load"), ltError);
    SetProjFile({});
    fLoading = false;
    // As at the start, the default project takes what the user does next
    // (the default project's own open leaves that to DefaultOpenP).
    if (!fMustOpen) DefaultOpenP();
    throw EAbort();
  }
  fTwinNewer = !sRead.isEmpty();
  if (fTwinNewer) {
    // what the twin held is this instance's now
    sTwinHadFile = sRead;
    xTwinHad = xHashF(xReadData);
  }
  if (xTwinFacts) TwinDecideDoP(sTwin, *xTwinFacts, &xTwinSeen);
  SettleStartP();
  sProjLast = sProjFile;
  HistRemoveP(sProjFile);
  ConfSaveP();
  LogP(sFormatSafeF(QStringLiteral("proj [%s] ready"), {sProjFile}), ltInfo);
}

// What the load started settles before changes count as the user's; what
// the user does from now on is a change of the project all the same.
void TKqProjStore::SettleStartP() {
  fLoading = true;
  iLoadDoneWaits = 0;
  xTmLoadDone.start();
  if (QCoreApplication* xApp = QCoreApplication::instance()) xApp->installEventFilter(this);
}

void TKqProjStore::LoadEndP() {
  xTmLoadDone.stop();
  if (QCoreApplication* xApp = QCoreApplication::instance()) xApp->removeEventFilter(this);
  fLoading = false;
  // the state taken from the twin is not in the project file
  SetProjChanged(fTwinNewer);
  fAutoSaveDue = false;
}

bool TKqProjStore::eventFilter(QObject* xWatched, QEvent* xEvent) {
  switch (xEvent->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
      if (fLoading && !fInputInLoad && xWatched->isWidgetType()) {
        fInputInLoad = true;
        // what the input changes reaches SetProjChanged while it is handled
        QMetaObject::invokeMethod(
            this, [this] { fInputInLoad = false; }, Qt::QueuedConnection);
      }
      break;
    default:
      break;
  }
  return QObject::eventFilter(xWatched, xEvent);
}

void TKqProjStore::CloseP() {
  CloseP({});
}

TKqProjStore::TWritten TKqProjStore::CloseP(const QString& sOpenLoads) {
  if (sProjFile.isEmpty()) return {};
  LogP(sFormatSafeF(QStringLiteral("proj [%s] close"), {sProjName}), ltInfo);
  TWritten xWritten = SaveAskP(sOpenLoads);
  // what the twin holds (if it stays) is no longer what this window has
  sTwinHadFile.clear();
  xTwinHad.clear();
  HistAddP(sProjFile);
  SetProjFile({});
  DoCloseP();
  return xWritten;
}

void TKqProjStore::NewP(const QString& sName, bool fOverwrite) {
  NewP(sName, fOverwrite, false);
}

void TKqProjStore::NewP(const QString& sName, bool fOverwrite, bool fMustOpen) {
  if (const QString sWhy = sNameRefusedF(sName); !sWhy.isEmpty()) throw EOwnNonFatal(QStringLiteral("%s"), {sWhy});
  QString sFn = TKqIOUtils::sEnsureFileExtF(sName, sProjExt);
  if (!sFn.contains(u'/')) sFn = sDataDirF() + sFn;
  LogP(sFormatSafeF(QStringLiteral("proj [%s] new"), {sFn}), ltInfo);
  if (!fOverwrite && QFileInfo(sFn).isFile()) {
    DoResetP();
    OpenP(sFn, false, fMustOpen);
    return;
  }
  SetProjFile(sFn);
  // a file there by the time it is written is another's: the save asks
  sStampFile = sFn;
  xStamp = {};
  if (fOverwrite) StampTakeP();
  DoNewP();
  OpenP(sFn, false, fMustOpen);
}

void TKqProjStore::CloseToDefaultP() {
  CloseP();
  DefaultOpenP();
}

// The default project always opens: Cancel to its newer automatic save opens
// its file and leaves the automatic save; a damaged one is set aside (its
// copy beside it) and a fresh one made; where none can be written, the
// window keeps a project without a file, whose changes stay marked and whose
// save says why.
void TKqProjStore::DefaultOpenP() {
  const TOneStart xOne(*this);
  const QString sFn = sDataDirF() + QStringLiteral("default") + sProjExt;
  auto fDoneF = [](const std::function<void()>& xDo) {
    try {
      xDo();
      return true;
    } catch (...) {
      LogExceptionP(QStringLiteral("default proj"), ltError);
      return false;
    }
  };
  bool fOpened = fDoneF([&] { NewP(sFn, false, true); });
  // written meanwhile by another (the new one not written over it): opened as it is
  if (!fOpened && eProjHoldsF(sFn) == phReadable) fOpened = fDoneF([&] { OpenP(sFn, false, true); });
  // Damaged: written over only once its copy reads back whole; otherwise it
  // stays as it is, and a new file beside it takes the work.
  QString sTo = sFn;
  if (!fOpened && eProjHoldsF(sFn) == phDamaged) {
    const TKqOwnFileRead xRead = xProjFileReadF(sFn);
    TKqSafeFile::TDamaged xDamaged = TKqSafeFile::xDamagedF(sFn, xRead.fReadF() ? &xRead.xData : nullptr);
    // one too large to be read is not copied either: why
    if (!xRead.fReadF() && !xRead.sWhy.isEmpty()) xDamaged.sCopyError = xRead.sWhy;
    if (!xDamaged.fMayOverwrite) sTo = xDamaged.sInstead;
    if (!sTo.isEmpty() && fDoneF([&] {
          SetProjFile(sTo);
          sStampFile.clear();  // written fresh over what could not be read, without a question
          DoNewP();
          OpenP(sTo, false, true);
        })) {
      if (xDamaged.fMayOverwrite)
        LogP(sFormatSafeF(sTranslateF(QStringLiteral(
                              "Das Standardprojekt [%s] war beschädigt (eine Kopie liegt in [%s]), ein neues wurde "
                              "angelegt.")),
                          {sFn, xDamaged.sCopy}),
             ltWarning);
      else
        LogP(sFormatSafeF(sTranslateF(QStringLiteral(
                              "Das Standardprojekt [%s] ist beschädigt, und keine Kopie davon konnte geschrieben werden "
                              "(%s): es bleibt, wie es ist. Die Arbeit geht in [%s].")),
                          {sFn, xDamaged.sCopyError, sTo}),
             ltError);
      fOpened = true;
    }
  }
  if (fOpened) return;
  // No file can be written: the window keeps the project without one (never
  // the damaged file that may not be written over).
  // What the reset starts is no change of the user's: the window starts
  // unchanged, as after an open.
  fLoading = true;
  SetProjFile(sTo.isEmpty() ? sFn : sTo);
  StampTakeP();  // one written there later by another is not written over without a question
  DoResetP();
  fTwinNewer = false;
  SettleStartP();
  LogP(sFmtTrF("Das Standardprojekt [%s] kann nicht geschrieben werden. Änderungen bleiben markiert, bis sie "
               "gespeichert sind (Speichern unter…).",
               sProjFile),
       ltError);
}

void TKqProjStore::SaveAskP() {
  SaveAskP({});
}

TKqProjStore::TWritten TKqProjStore::SaveAskP(const QString& sOpenLoads) {
  if (!fProjChanged && !fTwinNewer) return {};
  switch (xAskF ? xAskF(sFmtTrF("Projekt [%s] wurde geändert. Speichern?", sProjName)) : anCancel) {
    case anYes:
      return SaveDoP(true, sOpenLoads);
    case anNo: {
      // the changes thrown away are not offered again at the next open; they
      // are kept aside all the same, or stay where nothing else holds them
      TTwinFacts x;
      x.eEvent = teDropped;
      x.eProj = eProjHoldsF(sProjFile);
      x.fOpenLoadsIt = !sOpenLoads.isEmpty() && sHistKeyF(sOpenLoads) == sHistKeyF(sAutoFileF(sProjFile));
      TwinDecideDoP(sAutoFileF(sProjFile), x);
      fTwinNewer = false;
      return {};
    }
    case anCancel:
      throw EAbort();
    default:
      throw EOwnUnexpected(QStringLiteral("sca"));
  }
}

void TKqProjStore::SaveDoP(bool fDropTwin) {
  SaveDoP(fDropTwin, {});
}

TKqProjStore::TWritten TKqProjStore::SaveDoP(bool fDropTwin, const QString& sOpenLoads) {
  if (sProjFile.isEmpty()) return {};
  // Another instance or program wrote the file since this one read or wrote
  // it: overwriting it without a word would lose what it wrote.
  if (const TStamp xNow = xStampF(sProjFile); sStampFile == sProjFile && xNow.fExists && xNow != xStamp) {
    const QString sQuestion =
        sFmtTrF("Projekt [%s] wurde seit dem Laden außerhalb dieses Fensters geändert.", sProjName) +
        QStringLiteral("\r\r") + sTranslateF(QStringLiteral("Trotzdem überschreiben?"));
    if ((xAskF ? xAskF(sQuestion) : anCancel) != anYes) {
      LogP(sFormatSafeF(QStringLiteral("save proj [%s] declined: changed on disk"), {sProjFile}), ltInfo);
      throw EAbort();
    }
  }
  const TWritten xWritten{sProjFile, DoSaveP(sProjFile)};
  StampTakeP();
  SetProjChanged(false);
  xDtSavedLast = Now();
  // the project file holds the latest state: its twin is no longer wanted
  // when it holds nothing else
  if (fDropTwin) {
    fTwinNewer = false;
    TTwinFacts x;
    x.eEvent = teSaved;
    const QString sTwin = sAutoFileF(sProjFile);
    x.fOpenLoadsIt = !sOpenLoads.isEmpty() && sHistKeyF(sOpenLoads) == sHistKeyF(sTwin);
    x.fWrittenHolds = xFileHashF(sProjFile) == xHashF(xWritten.xData);
    TwinDecideDoP(sTwin, x);
  }
  ConfSaveP();
  if (OnSaved) OnSaved(sProjFile);
  return xWritten;
}

void TKqProjStore::AutoSaveP() {
  if (sProjFile.isEmpty()) return;
  // the twin is written; the project keeps its file, name, history and mark
  const QString sTwin = sAutoFileF(sProjFile);
  // Nothing new since the last automatic save: written again only when the
  // twin no longer holds it (another instance deleted or replaced it) or is
  // no longer newer than the project file (another saved it since), which
  // the next open would take for an older twin and delete.
  const TTwinLock xLock(sTwin);
  const auto [fExists, xData] = xTwinReadF(sTwin);
  TTwinFacts xFacts;
  xFacts.eEvent = teAutoSave;
  xFacts.eWhose = !xLock.fHeld ? twLive : eTwinWhoseF(sTwin, sProjFile, xData, fExists);
  xFacts.fChangesDue = fAutoSaveDue;
  xFacts.fStateUnsaved = fTwinNewer;
  xFacts.fTwinNewerThanFile = fExists && TKqIOUtils::fFileIsNewerF(sProjFile, sTwin);
  const TTwinDo eDo = xTwinDecideF(xFacts).eTwin;
  if (eDo == tdHolds) return;
  if (eDo != tdWrite) {
    xDtSavedLast = Now();  // said once a period, not at every tick
    if (xFacts.eWhose == twLive)
      throw EOwnNonFatal(
          QStringLiteral("%s"),
          {sFormatSafeF(sTranslateF(QStringLiteral("Die automatische Speicherung [%s] schreibt eine andere "
                                                   "laufende Instanz (%s) und wird nicht überschrieben.")),
                        {sTwin, sTwinWriterF(xData)})});
    throw EOwnNonFatal(QStringLiteral("%s"),
                       {sFmtTrF("Die automatische Speicherung [%s] enthält Änderungen, die dieses Fenster nicht "
                                "hat, und wird nicht überschrieben.",
                                sTwin)});
  }
  const QByteArray xWritten = DoSaveP(sTwin);
  sTwinHadFile = sTwin;
  xTwinHad = xHashF(xWritten);
  fTwinNewer = true;
  fAutoSaveDue = false;
  xDtSavedLast = Now();
  ConfSaveP();
  if (OnSaved) OnSaved(sTwin);
}

void TKqProjStore::SaveAsP(const QString& sName) {
  if (const QString sWhy = sNameRefusedF(sName); !sWhy.isEmpty()) throw EOwnNonFatal(QStringLiteral("%s"), {sWhy});
  QString sFn = TKqIOUtils::sEnsureFileExtF(sName.trimmed(), sProjExt);
  if (!sFn.contains(u'/')) sFn = sDirAbsToProjF({}) + sFn;
  const QString sOld = sProjFile;
  const bool fTwinNewerOld = fTwinNewer;
  SetProjFile(sFn);
  try {
    SaveDoP(true);
  } catch (...) {
    // nothing was saved: the project is the one it was, changed as it was
    SetProjFile(sOld);
    fTwinNewer = fTwinNewerOld;
    throw;
  }
  sProjLast = sFn;
  if (!sOld.isEmpty() && sOld.compare(sFn, Qt::CaseInsensitive) != 0) HistAddP(sOld);
  ConfSaveP();
}

void TKqProjStore::ProjChangedP(bool fAutoSaveNow) {
  const bool fWas = fAutoSaveDue;
  SetProjChanged(true);
  if (!fWas && fAutoSaveDue && AutoSave() && fAutoSaveNow) AutoSaveP();
}

QString TKqProjStore::sProjInfoGetF(const QString& sFn) {
  LogP(sFormatSafeF(QStringLiteral("proj [%s] info get"), {sFn}), ltDebug);
  if (!QFileInfo::exists(sFn)) return {};  // gone meanwhile: nothing to show
  QString sResult;
  sProjInfo.clear();
  SetProjFile(sFn);
  fLoading = true;
  try {
    DoLoadP(xDocReadF(sFn, false), true);
    sResult = sProjInfo;
  } catch (const Exception& e) {
    sResult = e.Message();
    LogExceptionP(QStringLiteral("load"), ltError);
    SetProjFile({});
  } catch (const std::exception& e) {
    sResult = QString::fromUtf8(e.what());
    LogExceptionP(QStringLiteral("load"), ltError);
    SetProjFile({});
  }
  fLoading = false;
  return sResult;
}

// History

void TKqProjStore::HistAddP(const QString& sFnIn) {
  const QString sFn = sFnIn.isEmpty() ? sProjFile : sFnIn;
  if (!QFileInfo(sFn).isFile()) return;
  asHist.prepend(sFn);  // older lines of the file go
  HistChangedP();
}

void TKqProjStore::HistRemoveP(const QString& sFn) {
  asHist.removeAll(sHistKeyF(sFn));
  HistChangedP();
}

void TKqProjStore::HistOpenIdxP(int iIdx) {
  if (iIdx < 0 || iIdx >= asHist.size()) return;
  const QString sFn = asHist[iIdx];
  // Away for now: the line stays, the user learns why it does not open.
  if (const QString sMsg = sNotOpenableF(sFn); !sMsg.isEmpty()) {
    if (OnHistChanged) OnHistChanged();  // shown as missing from now on
    throw EOwnNonFatal(QStringLiteral("%s"), {sMsg});
  }
  OpenP(sFn, true);
}

void TKqProjStore::HistClearP() {
  SetHist({});
}

// Paths relative to the project

QString TKqProjStore::sDirFnRelToProjF(const QString& sDirFn) const {
  return TKqIOUtils::sPrefixStripF(sDirAbsToProjF({}), sDirFn);
}

QString TKqProjStore::sFnAbsToProjF(const QString& sFn) const {
  if (sFn.isEmpty() || QDir::isAbsolutePath(sFn)) return sFn;
  return sDirAbsToProjF({}) + sFn;
}

QString TKqProjStore::sDirAbsToProjF(const QString& sDir) const {
  if (QDir::isAbsolutePath(sDir)) return sDir;
  QString sBase = QFileInfo(sProjFile).absolutePath();
  if (!sBase.endsWith(u'/')) sBase += u'/';
  return sDir.isEmpty() ? sBase : TKqPath::sCombineF(sBase, sDir);
}

// The document

QList<QObject*> TKqProjStore::xRootListF() const {
  if (xRootsF) return xRootsF();
  if (TKqLang::xRootsF) return TKqLang::xRootsF();
  return {QCoreApplication::instance()};
}

void TKqProjStore::WalkP(const std::function<void(QObject*, IZidIvij*)>& xProc) const {
  std::function<void(QObject*)> xWalk = [&](QObject* x) {
    if (auto* xIntf = dynamic_cast<IZidIvij*>(x)) xProc(x, xIntf);
    for (QObject* xChild : xComponentsF(x)) xWalk(xChild);
  };
  for (QObject* xRoot : xRootListF()) xWalk(xRoot);
}

TKqJson& TKqProjStore::xJsonNewF(const QObject* xObj) {
  if (!xProj.is_object()) xProj = TKqJson::object();
  TKqJson& x = xProj[sIdOfF(xObj).toStdString()];
  x = TKqJson::object();
  return x;
}

void TKqProjStore::DoNewP() {
  xProj = TKqJson::object();
  DoResetP();
  if (OnNew) OnNew();
  SaveDoP(true);
}

void TKqProjStore::DoResetP() {
  SetProjChanged(false);
  LogP(QStringLiteral("reset proj"), ltInfo);
  WalkP([](QObject* x, IZidIvij* xIntf) {
    try {
      xIntf->ProjResetP();
    } catch (...) {
      LogExceptionP(sFormatSafeF(QStringLiteral("proj reset [%s]"), {sCompInfoF(x)}), ltError);
    }
  });
}

void TKqProjStore::DoLoadP(TKqJson xDoc, bool fInfoOnlyIn) {
  xProj = std::move(xDoc);
  fInfoOnly = fInfoOnlyIn;
  if (OnLoad) OnLoad();
  LoadPassesP();
}

// A project file that cannot be read, is empty or is no JSON object is
// damaged: the read fails with the file and the reason, so that nothing is
// loaded from it and nothing saved over it. A real open keeps a copy of it
// beside it first.
TKqJson TKqProjStore::xDocReadF(const QString& sFn, bool fKeepCopy, QByteArray* xDataOut) {
  // a file gone meanwhile holds no project: nothing is loaded as if it did
  if (const QString sMsg = sNotOpenableF(sFn); !sMsg.isEmpty()) throw EOwnNonFatal(QStringLiteral("%s"), {sMsg});
  if (const QString sMsg = sTooLargeMsgF(sFn); !sMsg.isEmpty()) throw EOwnNonFatal(QStringLiteral("%s"), {sMsg});
  const TKqOwnFileRead x = xProjFileReadF(sFn);
  TKqJson xDoc = xDocParseF(sFn, x.xData, x.sWhy, fKeepCopy);
  if (xDataOut) *xDataOut = x.xData;
  return xDoc;
}

TKqJson TKqProjStore::xDocParseF(const QString& sFn, const QByteArray& xData, const QString& sReadError,
                                 bool fKeepCopy) {
  TKqJson xDoc = TKqJson::object();
  QString sWhy = sReadError;
  if (sWhy.isEmpty() && xData.isEmpty()) sWhy = sTranslateF(QStringLiteral("die Datei ist leer"));
  if (sWhy.isEmpty()) {
    try {
      xDoc = TKqSo::xParseF(xData);
      if (!xDoc.is_object()) sWhy = sTranslateF(QStringLiteral("kein JSON-Objekt"));
    } catch (const TKqJson::parse_error& e) {
      sWhy = sFormatSafeF(sTranslateF(QStringLiteral("JSON-Fehler bei Byte %d")), {qint64(e.byte)});
    }
  }
  if (!sWhy.isEmpty()) {
    QString sMsg = sFormatSafeF(sTranslateF(QStringLiteral("Projekt [%s] ist beschädigt: %s.")), {sFn, sWhy});
    if (fKeepCopy && !xData.isEmpty()) {
      const TKqSafeFile::TDamaged x = TKqSafeFile::xDamagedF(sFn, &xData);
      sMsg += u' ' + (x.fMayOverwrite ? sFmtTrF("Eine Kopie liegt in [%s].", x.sCopy)
                                      : sFmtTrF("Keine Kopie davon konnte geschrieben werden: %s.", x.sCopyError));
    }
    throw EOwnNonFatal(QStringLiteral("%s"), {sMsg});
  }
  return xDoc;
}

void TKqProjStore::LoadPassesP() {
  const TKqJson* xDoc = xProj.is_object() ? &xProj : nullptr;
  QWidget* xMain = xMainWindowF();
  for (int iPass = 0, iOrderMax = 0; iPass <= iOrderMax; ++iPass) {
    TKqSo::CurrentSetP(xDoc);
    TKqSo::IterateObjectP([&](const TKqJson& xValue, const QString& sName) {
      if (xValue.is_null() || (xValue.is_object() && xValue.empty()) ||
          (xValue.is_string() && xValue.get<std::string>().empty()) || sName == QLatin1String(sTwinWriter))
        return;
      QObject* xComp = nullptr;
      for (QObject* xRoot : xRootListF())
        if ((xComp = xCompByIdF(xRoot, sName))) break;
      if (!xComp) {
        LogP(sFormatSafeF(QStringLiteral("component [%s] not found"), {sName}), ltInfo);
        return;
      }
      auto* xIntf = dynamic_cast<IZidIvij*>(xComp);
      if (!xIntf) {
        LogP(sFormatSafeF(QStringLiteral("component [%s] has no project interface"),
                          {QString::fromLatin1(xComp->metaObject()->className())}),
             ltInfo);
        return;
      }
      const int iOrder = xIntf->iProjOrderF();
      iOrderMax = std::max(iOrderMax, iOrder);
      if (iOrder != iPass) return;
      if (fInfoOnly) {
        const QString sInfo = xIntf->sProjInfoF(xValue);
        if (sInfo.isEmpty()) return;
        const QString sSep = sProjInfo.isEmpty() ? QString() : QStringLiteral("\r\n");
        sProjInfo = xComp == xMain ? sInfo + sSep + sProjInfo : sProjInfo + sSep + sInfo;
        return;
      }
      try {
        xIntf->fProjLoadF(xValue);
      } catch (...) {
        LogExceptionP(sFormatSafeF(QStringLiteral("proj load [%s]"), {sCompInfoF(xComp)}), ltError);
      }
      TKqSo::CurrentSetP(xDoc);
    });
  }
  TKqSo::CurrentSetP(xDoc);
}

QByteArray TKqProjStore::DoSaveP(const QString& sFn) {
  xProj = TKqJson::object();
  if (OnSave) OnSave();
  WalkP([this](QObject* x, IZidIvij* xIntf) {
    TKqJson& xJson = xJsonNewF(x);
    try {
      xIntf->ProjSaveP(xJson);
    } catch (...) {
      LogExceptionP(sFormatSafeF(QStringLiteral("proj save [%s]"), {sCompInfoF(x)}), ltError);
    }
  });
  if (sFn != sProjFile) {
    // the mark that makes it this store's automatic save of this project
    xProj[sTwinWriter] = {{"Host", sHostF()},
                          {"Pid", int64_t(::getpid())},
                          {"Process", sSelfF()},
                          {"Project", QFileInfo(sProjFile).fileName().toStdString()}};
    // the version of the project file this state was made from: loaded
    // later over a file changed since, a save asks first
    if (sStampFile == sProjFile)
      xProj[sTwinWriter]["ProjVersion"] = {{"Exists", xStamp.fExists},
                                           {"Size", int64_t(xStamp.iSize)},
                                           {"MtimeNs", int64_t(xStamp.iMtimeNs)},
                                           {"Inode", uint64_t(xStamp.iInode)}};
  }
  LogP(sFormatSafeF(QStringLiteral("save proj to [%s]"), {sFn}), ltInfo);
  return WriteDocP(sFn);
}

QByteArray TKqProjStore::WriteDocP(const QString& sFn) const {
  const std::string sText = xProj.dump(2, ' ', true);
  const QByteArray xText(sText.data(), qsizetype(sText.size()));
  TKqSafeFile::WriteAllP(sFn, xText);
  // written all the same, nothing of the work lost; but an open refuses it, which is said now
  if (xText.size() > ciProjBytesMax)
    LogP(sFormatSafeF(sTranslateF(QStringLiteral("Projekt [%s] hält %s Bytes, mehr als ein Projekt halten darf (%s): "
                                                 "so wird es nicht wieder geöffnet.")),
                      {sFn, sFloatThousandsF(double(xText.size()), 0), sFloatThousandsF(double(ciProjBytesMax), 0)}),
         ltWarning);
  return xText;
}

void TKqProjStore::DoCloseP() {
  try {
    if (OnClose) OnClose();
    fDirSetCurrentF(sDataDirF());
  } catch (...) {
    LogExceptionP(QStringLiteral("close proj"), ltError);
  }
}
