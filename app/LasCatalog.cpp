/*
 * Runs through the file list and writes a picture of the 3D view for each LAS or LAZ file.
 * acStartExecute fills the queue, and NextP takes one file, hands it to the view and the pool, and
 * returns. PoolTotalP, called when the pool has read a file, has the snapshot taken and calls
 * NextP again; the timer tmWait does the same for a file that takes too long. sWaitFn names the
 * file being waited for and is empty between files. Every run finishes in EndP, which also drops
 * the subscription to the pool.
 */
#include "LasCatalog.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "KqConsole.h"
#include "KqFormat.h"
#include "KqInstance.h"
#include "KqRadioGroup.h"
#include "KqSafeFile.h"
#include "KqStrings.h"
#include "KqVclGui.h"
#include "LasFilePool.h"
#include "LasFiles.h"
#include "LasGL3dProp.h"
#include "LasGL3dView.h"
#include "LasViewFile.h"
#include "LasViewFileLas.h"

namespace {

QCheckBox* xCbxF(QWidget* xParent, const char* sName, const char* sCaption, bool fOn) {
  auto* x = new QCheckBox(QString::fromUtf8(sCaption), xParent);
  x->setObjectName(QString::fromLatin1(sName));
  x->setChecked(fOn);
  return x;
}

// A button that triggers the action and follows its enabled state and icon. Its object name
// replaces the action's two-letter prefix: "acStart" gives "btnStart".
QPushButton* xBtnF(QWidget* xParent, QAction* xAc) {
  auto* x = new QPushButton(xAc->text(), xParent);
  x->setObjectName(QStringLiteral("btn") + xAc->objectName().mid(2));
  QObject::connect(x, &QPushButton::clicked, xAc, &QAction::trigger);
  QObject::connect(xAc, &QAction::changed, x, [x, xAc] {
    x->setEnabled(xAc->isEnabled());
    x->setIcon(xAc->icon());
  });
  return x;
}

void StatusP(const QString& s, TLogType eLt) {
  if (xKqMainForm) xKqMainForm->InfoP(s, eLt, 0, true);
  LogP(s, eLt);
}

}  // namespace

TfrLasCatalog::TfrLasCatalog(QObject* AOwner) : TfrKqAll(AOwner) {
  resize(460, 330);
  acStart = xActionCreateF(al, QStringLiteral("acStart"), QStringLiteral("Start"), imgRun, [this] { acStartExecute(); });
  acAbort = xActionCreateF(al, QStringLiteral("acAbort"), QStringLiteral("Abbruch"), imgCancel,
                           [this] { acAbortExecute(); });
  acAbort->setEnabled(false);
  tmWait = new QTimer(this);
  tmWait->setObjectName(QStringLiteral("tmWait"));
  tmWait->setSingleShot(true);
  // The file did not finish within iWaitMs: it counts as skipped and the run goes on. Clearing
  // sWaitFn first makes a late notice for this file go unheeded.
  connect(tmWait, &QTimer::timeout, this, [this] {
    StatusP(sFormatSafeF(sTranslateF(QStringLiteral("Katalog: [%s] nicht vollständig geladen")), {sWaitFn}),
            ltWarning);
    sWaitFn.clear();
    ++iSkipped;
    NextP();
  });

  auto* xLay = new QVBoxLayout(this);
  lbHint = new QLabel(QStringLiteral("Übersichtsbilder aller LAS/LAZ Dateien im aktuellen Projekt erstellen"), this);
  lbHint->setObjectName(QStringLiteral("lbHint"));
  lbHint->setWordWrap(true);
  xLay->addWidget(lbHint);

  auto* xTypes = new QHBoxLayout;
  xcbxLAZ = xCbxF(this, "xcbxLAZ", "LAZ", true);
  xcbxLAS = xCbxF(this, "xcbxLAS", "LAS", true);
  // one of the two stays ticked
  connect(xcbxLAZ, &QCheckBox::toggled, this, [this](bool f) {
    if (!f) xcbxLAS->setChecked(true);
  });
  connect(xcbxLAS, &QCheckBox::toggled, this, [this](bool f) {
    if (!f) xcbxLAZ->setChecked(true);
  });
  xTypes->addWidget(xcbxLAZ);
  xTypes->addWidget(xcbxLAS);
  xTypes->addStretch();
  xLay->addLayout(xTypes);
  cbxSubdirInclude = xCbxF(this, "cbxSubdirInclude", "Unterverzeichnisse einschließen", false);
  cbxLockView = xCbxF(this, "cbxLockView", "Ansicht fixieren", false);
  cbxLoadAllPoints = xCbxF(this, "cbxLoadAllPoints", "Alle Punkte laden", false);
  for (QWidget* x : {cbxSubdirInclude, cbxLockView, cbxLoadAllPoints}) xLay->addWidget(x);

  auto* xForm = new QFormLayout;
  auto* xDirRow = new QHBoxLayout;
  edDirOut = new QLineEdit(this);
  edDirOut->setObjectName(QStringLiteral("edDirOut"));
  btnDirOut = new QPushButton(QStringLiteral("..."), this);
  btnDirOut->setObjectName(QStringLiteral("btnDirOut"));
  btnDirOut->setFixedWidth(28);
  xDirRow->addWidget(edDirOut);
  xDirRow->addWidget(btnDirOut);
  xForm->addRow(new QLabel(QStringLiteral("Ausgabeverzeichnis:"), this), xDirRow);
  xLay->addLayout(xForm);
  cbxSubdirCreate = xCbxF(this, "cbxSubdirCreate", "Relative Verzeichnisstruktur erstellen", false);
  xLay->addWidget(cbxSubdirCreate);
  rgpFormatOut = new TKqRadioGroup(this);
  rgpFormatOut->setObjectName(QStringLiteral("rgpFormatOut"));
  rgpFormatOut->setTitle(QStringLiteral("Dateiformat:"));
  rgpFormatOut->SetItems({QStringLiteral("png"), QStringLiteral("jpg")});
  rgpFormatOut->SetItemIndex(0);
  xLay->addWidget(rgpFormatOut);

  auto* xRun = new QHBoxLayout;
  btnStart = xBtnF(this, acStart);
  btnAbort = xBtnF(this, acAbort);
  // acAbort was disabled before this button was connected to it, so the button has not seen that
  // change and is set by hand.
  btnAbort->setEnabled(false);
  pbr = new QProgressBar(this);
  pbr->setObjectName(QStringLiteral("pbr"));
  pbr->setVisible(false);
  xRun->addWidget(btnStart);
  xRun->addWidget(btnAbort);
  xRun->addWidget(pbr, 1);
  xLay->addLayout(xRun);
  xLay->addStretch();
}

// The notifier holds a callback into this object, which must not outlive it when the catalogue
// goes during a run.
TfrLasCatalog::~TfrLasCatalog() {
  if (xNotiPoolTotal) xNotiPoolTotal->RemoveP(this, &TfrLasCatalog::PoolTotalP);
}

// xBase is a QPointer and becomes null when the catalogue is destroyed, so the next call makes a
// new one.
TfrLasCatalog* TfrLasCatalog::xInstF() {
  if (!xBase) xBase = xKqCreateF<TfrLasCatalog>(QCoreApplication::instance());
  return xBase;
}

void TfrLasCatalog::InitP() {
  TfrKqAll::InitP();
  SetCaption(QStringLiteral("Katalog"));
  SetFreeOnClose(false);
}

// Hiding the frame ends a run in progress; acAbort is enabled only while one is going.
void TfrLasCatalog::HideP() {
  TfrKqAll::HideP();
  if (acAbort->isEnabled()) acAbort->trigger();
}

// Needs both the file list and the 3D view and gives up with a warning if either is not found. The
// queue is filled once here, so later changes to the file list do not affect the run.
void TfrLasCatalog::acStartExecute() {
  if (fInProgress) return;
  QWidget* xMain = xMainWindowF();
  if (!frFiles && xMain) frFiles = xMain->findChild<TfrLasFiles*>();
  if (!fr3dView && xMain) fr3dView = xMain->findChild<TfrLasGL3dView*>();
  if (!frFiles || !fr3dView) {
    StatusP(sTranslateF(QStringLiteral("Katalog: Dateiliste und 3D Ansicht werden benötigt")), ltWarning);
    return;
  }
  fAbort = false;
  iWritten = iSkipped = 0;
  xQueue.clear();
  iNext = 0;
  // Paired with the RemoveP in EndP; the fInProgress check at the top keeps a second start from
  // subscribing twice.
  if (xNotiPoolTotal) xNotiPoolTotal->AddP(this, &TfrLasCatalog::PoolTotalP);
  fInProgress = true;
  acStart->setEnabled(false);
  acAbort->setEnabled(true);
  pbr->setVisible(true);
  try {
    // one file at a time, the view following the selection
    if (TfrLasGL3dProp* xProp = fr3dView->frProp) {
      if (xProp->cbxMultipleFiles->isChecked()) {
        xProp->cbxMultipleFiles->setChecked(false);
        fr3dView->xListLasViewFile->SetMultiple(false);
      }
      if (!xProp->cbxFileSync->isChecked()) {
        xProp->cbxFileSync->setChecked(true);
        fr3dView->SyncChangedP();
      }
    }
    frFiles->IterateFilesP(
        [this](TLasFile* x) {
          // Folders are neither queued nor counted as skipped.
          if (x->fDirectory) return;
          if (fLasLazFileF(x->xFileData.sFnFull))
            xQueue.append(x->xFileData);
          else
            ++iSkipped;  // the pool reads only LAS and LAZ files
        },
        cbxSubdirInclude->isChecked(), false);
    // A QProgressBar with the range 0 to 0 shows an endless busy display, so an empty queue still
    // gets a maximum of 1.
    pbr->setRange(0, std::max<int>(1, static_cast<int>(xQueue.size())));
    pbr->setValue(0);
  } catch (...) {
    // Without this an exception would leave the run marked as in progress and acStart disabled.
    EndP();
    throw;
  }
  NextP();
}

void TfrLasCatalog::acAbortExecute() {
  fAbort = true;
  if (fInProgress) EndP();  // between files: the file being loaded gives no image
}

// The single step of the run: it starts one file and returns to the event loop, or ends the run on
// abort, at the end of the queue or when the view is gone.
void TfrLasCatalog::NextP() {
  if (!fInProgress) return;
  if (fAbort || iNext >= xQueue.size() || !fr3dView) {
    EndP();
    return;
  }
  // iNext is still the number of files dealt with so far; it moves on in the next statement.
  pbr->setValue(static_cast<int>(iNext));
  TFileData xFd = xQueue.at(iNext++);
  xFd.fSelected = true;
  // Name and timer are set before the load calls, so a notice that arrives while they run already
  // finds its file expected.
  sWaitFn = xFd.sFnFull;
  tmWait->start(iWaitMs);
  try {
    fr3dView->fFileSelectLoadF(xFd);
    // the whole data, so that a file the pool or the view holds already is
    // replayed to its end and reports "pool.total" as a fresh read does
    TLasPool::xInstF().PoolAsyncDataGetP(xFd, false, !cbxLoadAllPoints->isChecked());
  } catch (...) {
    EndP();
    throw;
  }
}

// Notices for files other than the awaited one are ignored, as the pool also reports reads that
// the catalogue did not ask for.
void TfrLasCatalog::PoolTotalP(TLasFileLoad* const& xLfl) {
  if (!fInProgress || !xLfl || sWaitFn.isEmpty() || xLfl->xFd.sFnFull != sWaitFn) return;
  // the view takes the points in its own handler of this notice: draw after it
  const TFileData xFd = xLfl->xFd;
  // The file data is copied because xLfl may be gone when the call runs. The state is checked
  // again for the same reason: an abort, the timer or an earlier notice for this file may have
  // come first, and each of them clears sWaitFn.
  QTimer::singleShot(0, this, [this, xFd] {
    if (!fInProgress || sWaitFn != xFd.sFnFull || !fr3dView) return;
    // A picture of the whole layer only: when this read ended before the view's own one
    // brought the layer, that read's end comes next (or the wait ends it).
    const auto* l = dynamic_cast<const TLasViewFileLas*>(fr3dView->xListLasViewFile->xLvfByNameF(xFd.sFnFull));
    // Returning here leaves tmWait running and sWaitFn set, so a later notice can still finish the
    // file.
    if (!l || !l->fAllBlocksDrawnF()) return;
    tmWait->stop();
    sWaitFn.clear();
    SnapshotP(xFd);
    NextP();
  });
}

// Without an output folder the bare name is used, relative to the working directory. Only the last
// extension is replaced: "a.b.las" becomes "a.b.png".
void TfrLasCatalog::SnapshotP(const TFileData& xFd) {
  if (!fr3dView || !fr3dView->view) return;
  const QString sFormat = rgpFormatOut->ItemIndex() == 1 ? QStringLiteral("jpg") : QStringLiteral("png");
  const QFileInfo xFi(xFd.sFn);
  const QString sName = xFi.completeBaseName() + u'.' + sFormat;
  const QString sDir = edDirOut->text().trimmed();
  const QString sFn = sDir.isEmpty() ? sName : QDir(sDir).filePath(sName);
  const QImage xImg = fr3dView->view->xSnapshotF();
  TKqSafeFile xFile(sFn);
  // The picture counts as written only after commit succeeds; a null image or a failure in any
  // step counts the file as skipped.
  if (!xImg.isNull() && xFile.open(QIODevice::WriteOnly) && xImg.save(&xFile, sFormat.toLatin1().constData()) &&
      xFile.commit()) {
    ++iWritten;
    LogP(sFormatSafeF(QStringLiteral("Katalog: [%s]"), {sFn}), ltInfo);
    return;
  }
  ++iSkipped;
  StatusP(sFormatSafeF(sTranslateF(QStringLiteral("Katalog: Bild [%s] nicht gespeichert")), {sFn}), ltWarning);
}

void TfrLasCatalog::EndP() {
  // Remembered before the flag is cleared, so that the summary is reported once even if EndP is
  // called again after the run has ended.
  const bool fWasRunning = fInProgress;
  tmWait->stop();
  sWaitFn.clear();
  pbr->setValue(pbr->maximum());
  fInProgress = false;
  acStart->setEnabled(true);
  acAbort->setEnabled(false);
  pbr->setVisible(false);
  if (xNotiPoolTotal) xNotiPoolTotal->RemoveP(this, &TfrLasCatalog::PoolTotalP);
  if (fWasRunning)
    StatusP(sFormatSafeF(sTranslateF(QStringLiteral("Katalog: %d Bilder geschrieben, %d übersprungen")),
                         {iWritten, iSkipped}),
            ltInfo);
}
