/*
 * Builds the main window's dock site with its main and log panels, wraps feature frames in dock
 * panels and keeps the arrangement in layout files. The constructor makes only the site, panels
 * and actions; InitP fills in the layout folder and file names, so it must run before a layout is
 * loaded or saved. The current layout is read in AfterConstruction and written from closeEvent
 * through fExitWritesDoneF. Writing needs the consent of fDockWriteAllowedF, reading does not.
 */
#include "KqVclMainDock.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

#include "KqConsole.h"
#include "KqDataLock.h"
#include "KqDockUtils.h"
#include "KqExceptions.h"
#include "KqIOUtils.h"
#include "KqOwnFileRead.h"
#include "KqSafeFile.h"
#include "KqStrings.h"
#include "KqVclGui.h"

// xFr is cleared first, so it is null whenever the result is false, also for a null control. For a
// widget that is no dock panel only a direct child counts, not a deeper one.
bool fDockPanelFrameF(QWidget* xControl, TfrKqAll*& xFr) {
  xFr = nullptr;
  if (auto* xPanel = qobject_cast<TKqDockPanel*>(xControl))
    xFr = qobject_cast<TfrKqAll*>(xPanel->xControlF());
  else if (xControl)
    xFr = qobject_cast<TfrKqAll*>(xControl->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
  return xFr != nullptr;
}

TfmKqMainDock::TfmKqMainDock(QObject* AOwner) : TfmKqMain(AOwner) {
  xDockSite = new TKqDockSite(this);
  pnlMain = new TKqDockPanel(xDockSite, QStringLiteral("pnlMain"));
  pnlMain->SetCaption(QStringLiteral("Haupt"));
  pnlLog = new TKqDockPanel(xDockSite, QStringLiteral("pnlLog"));
  pnlLog->SetCaption(QStringLiteral("Protokoll"));
  xDockSite->DockIntoSpaceP(pnlMain);
  splitDockWidget(pnlMain, pnlLog, Qt::Vertical);
  pnlLog->show();
  // The signal also comes when the panel is hidden, hence the test of fVisible. pnlMain is tested
  // because DockSaveAs can free it. Exceptions end here, since Qt does not support throwing out of
  // a slot.
  connect(pnlMain, &QDockWidget::visibilityChanged, this, [this](bool fVisible) {
    try {
      if (fVisible && pnlMain) OnDockPanelShow(pnlMain);
    } catch (...) {
      ApplicationHandleExceptionP(pnlMain);
    }
  });

  acDockSave = xActionCreateF(al, QStringLiteral("acDockSave"),
                              QStringLiteral("Fensteranordnung speichern..."), -1, [this] {
                                // A cancelled dialog gives an empty name. DockSaveAs returns false
                                // only for a refused folder, which the message explains; a failed
                                // write raises instead.
                                const QString sFn = sDockDialogFileF(true);
                                if (!sFn.isEmpty() && !DockSaveAs(sFn))
                                  InfoP(
                                      sFormatSafeF(sTranslateF(QStringLiteral(
                                                       "Fensteranordnung nicht gespeichert: der Ordner [%s] "
                                                       "gehört einem anderen laufenden Programm.")),
                                                   {sDirDock}),
                                      ltWarning, 20, false);
                              });
  acDockLoad = xActionCreateF(al, QStringLiteral("acDockLoad"), QStringLiteral("Fensteranordnung laden..."),
                              -1, [this] {
                                const QString sFn = sDockDialogFileF(false);
                                if (!sFn.isEmpty()) DockLoadFrom(sFn);
                              });
  // The name is read when the action runs, so InitP may fill sFnDockDefault after this
  // constructor.
  acDockDefault =
      xActionCreateF(al, QStringLiteral("acDockDefault"), QStringLiteral("Fensteranordnung zurücksetzen"), -1,
                     [this] { DockLoadFrom(sFnDockDefault); });
  for (QAction* x : {acDockSave, acDockLoad, acDockDefault}) x->setToolTip(x->text());
}

void TfmKqMainDock::InitP() {
  xKqLogHost = pnlLog;
  TfmKqMain::InitP();
  sFnDockCurrent = QStringLiteral("layout_current.lay");
  sFnDockDefault = QStringLiteral("layout_default.lay");
  sDirDock = QFileInfo(sDataFileF(sFnDockDefault)).absolutePath() + u'/';
  // A function-local static is initialized once per process, so a second InitP does not register
  // the handler again.
  static const bool fLangHandler = [] {
    TKqLang::ClassHandlerAddP("TKqDockPanel", [](TKqLang& xLang, QObject* xComp) {
      auto* xPanel = qobject_cast<TKqDockPanel*>(xComp);
      TfrKqAll* xFr = nullptr;
      if (!xPanel || fDockPanelFrameF(xPanel, xFr)) return true;
      QString sText = xPanel->Caption(), sHint = xPanel->Hint();
      xLang.TransCompTxtP(xPanel, sText, sHint);
      xPanel->SetCaption(sText);
      xPanel->SetHint(sHint);
      return true;
    });
    return true;
  }();
  Q_UNUSED(fLangHandler);
  for (QAction* x : {acDockSave, acDockLoad, acDockDefault}) x->setIcon({});
  QDir().mkpath(sDirDock);
}

void TfmKqMainDock::AfterConstruction() {
  TfmKqMain::AfterConstruction();
  // The switch skips only the reading; closing still saves, so the arrangement of such a run
  // replaces the stored one where writing is allowed.
  if (fParamSwitchF(QStringLiteral("nolayout")))
    LogP(QStringLiteral("layout: skip load"), ltWarning);
  else
    DockLoadFrom(sFnDockCurrent);
}

void TfmKqMainDock::closeEvent(QCloseEvent* e) {
  // The writes come before the inherited close handling. fExitWritesDoneF returns true here even
  // after a failed or refused save, so only an override can keep the window open.
  if (!fExitWritesDoneF()) {
    e->ignore();
    return;
  }
  TfmKqMain::closeEvent(e);
}

bool TfmKqMainDock::fExitWritesDoneF() {
  try {
    DockSaveAs(sFnDockCurrent);
  } catch (...) {
    LogExceptionP(QStringLiteral("layout"), ltError);
  }
  return true;
}

QWidget* TfmKqMainDock::xDockSiteF() {
  return xDockSite;
}

QDockWidget* TfmKqMainDock::xDockPanelMakeF(TfrKqAll* xFr) {
  return xDockPanelNewF(xFr);
}

TKqDockPanel* TfmKqMainDock::xDockPanelNewF(TfrKqAll* xFr) {
  AssertAssignedP(xFr, QStringLiteral("layout"));
  // The first two characters of the frame's object name give way to "pnl": "frAbc" becomes
  // "pnlAbc".
  auto* xPanel = new TKqDockPanel(xDockSite, QStringLiteral("pnl") + xFr->objectName().mid(2));
  xPanel->SetCaption(xFr->Caption());
  xPanel->setWidget(xFr);
  xFr->show();
  xDockSite->DockIntoSpaceP(xPanel);
  return xPanel;
}

void TfmKqMainDock::DockPanelInitP(TKqDockPanel* xDp) {
  xDp->SetClientKind(dkDocument);
  if (!fDockIntoFirstTabsF(xDp, xDockSite)) xDockSite->DockIntoSpaceP(xDp);
  xDp->show();
}

void TfmKqMainDock::DockPanelShowP(QDockWidget* xPanel) {
  auto* xDp = qobject_cast<TKqDockPanel*>(xPanel);
  // A panel that neither floats nor belongs to a dock area has no place to appear in, so it is
  // docked first.
  if (xDp && !xDp->isFloating() && dockWidgetArea(xDp) == Qt::NoDockWidgetArea)
    xDockSite->DockIntoSpaceP(xDp);
  xPanel->show();
  xPanel->raise();
}

void TfmKqMainDock::OnDockPanelShow(TKqDockPanel* xPanel) {
  TfrKqAll* xFr = nullptr;
  if (xPanel->fEmptyF()) {
    DockHookP();
  } else if (fDockPanelFrameF(xPanel, xFr)) {
    LogP(QStringLiteral("tab panel show [") + xFr->sInfoF() + u']', ltDebug);
    xFr->ShowP();
  }
}

// Names picked in a file dialog are absolute and pass unchanged; a bare "layout_current.lay" lands
// in sDirDock, which ends in a slash for this.
QString TfmKqMainDock::sDockFileF(const QString& sFn) const {
  return QDir::isAbsolutePath(sFn) ? sFn : sDirDock + sFn;
}

bool TfmKqMainDock::DockLoadFrom(const QString& sFn) {
  const QString sFull = sDockFileF(sFn);
  if (!QFileInfo(sFull).isFile()) {
    LogP(sFormatSafeF(QStringLiteral("layout: file [%s] not found"), {sFull}), ltWarning);
    return false;
  }
  LogP(sFormatSafeF(QStringLiteral("layout: load [%s]"), {sFull}), ltInfo);
  try {
    xDockSite->LayoutLoadFromFileP(sFull);
    return true;
  } catch (...) {
    LogExceptionP(QStringLiteral("dock"), ltError);
    return false;
  }
}

// The layout folder is the data folder's; another instance of the program
// that owns it (TKqDataLock) keeps its layouts there.
bool TfmKqMainDock::fDockWriteAllowedF(const QString& sFull) const {
  // What counts is the folder directly holding the file, so a layout can be saved elsewhere while
  // another instance owns the data. Comparing QDir objects, not strings, keeps the slash at the
  // end of sDirDock from mattering.
  if (TKqDataLock::fOwnerF() || QFileInfo(sFull).absoluteDir() != QDir(sDirDock)) return true;
  LogP(sFormatSafeF(QStringLiteral("layout: [%s] not written: the data folder belongs to another instance"),
                    {sFull}),
       ltInfo);
  return false;
}

bool TfmKqMainDock::DockSaveAs(const QString& sFn) {
  const QString sFull = sDockFileF(sFn);
  // Asked before any panel is freed, so a refusal leaves the window as it was.
  if (!fDockWriteAllowedF(sFull)) return false;
  for (TKqDockPanel* xPanel : xDockSite->xPanelsF()) {
    if (!xPanel->fEmptyF()) continue;
    LogP(sFormatSafeF(QStringLiteral("layout: remove panel [%s] due empty"), {xPanel->objectName()}),
         ltDebug);
    // pnlMain and pnlLog are not spared when empty; their QPointers then turn null.
    xDockSite->PanelFreeP(xPanel);
  }
  LogP(sFormatSafeF(QStringLiteral("layout: save to [%s]"), {sFull}), ltDebug);
  xDockSite->LayoutSaveToFileP(sFull);
  return true;
}

bool TfmKqMainDock::DockCopyP(const QString& sFrom, const QString& sTo) {
  const QString sFull = sDockFileF(sTo);
  // Only the target needs consent. The source is read completely before the target is written, so
  // a failed read raises with the target unchanged.
  if (!fDockWriteAllowedF(sFull)) return false;
  const TKqOwnFileRead x = xOwnFileReadF(sDockFileF(sFrom));
  if (!x.fReadF())
    throw EOwnNonFatal(QStringLiteral("layout: [%s] not read: %s"),
                       {sDockFileF(sFrom), x.fAbsent ? QStringLiteral("no such file") : x.sWhy});
  TKqSafeFile::WriteAllP(sFull, x.xData);
  return true;
}

QString TfmKqMainDock::sDockDialogFileF(bool fSave) {
  QAction* xAc = fSave ? acDockSave : acDockLoad;
  const QString sFilter = QStringLiteral("*.lay");
  return fSave ? QFileDialog::getSaveFileName(this, xAc->text(), sDataDirF(), sFilter)
               : QFileDialog::getOpenFileName(this, xAc->text(), sDataDirF(), sFilter);
}

void TfmKqMainDock::KeyShortPressP(int iKey, Qt::KeyboardModifiers eShift) {
  TfmKqMain::KeyShortPressP(iKey, eShift);
  const bool fCtrl = eShift & Qt::ControlModifier;
  if (!fCtrl || (iKey != Qt::Key_Tab && iKey != Qt::Key_Backtab)) return;
  // Qt usually reports Shift+Tab as Key_Backtab, but Key_Tab with Shift held counts as backward
  // too.
  const bool fBackward = iKey == Qt::Key_Backtab || (eShift & Qt::ShiftModifier);
  TfrKqAll* xFr = nullptr;
  if (TKqDockPanel* xPanel = xDockPanelStepF(xDockSite, fBackward); xPanel && fDockPanelFrameF(xPanel, xFr))
    xFr->ActivateFrameP();
}
