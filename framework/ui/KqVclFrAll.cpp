/*
 * Runs a feature frame from creation through docking, showing and hiding to its release.
 * AfterConstruction starts the frame's timer or leaves it waiting until the owner form calls
 * TmInitEnableP. SetParent has the main window build a dock panel where one is wanted, and ShowP
 * and HideP keep frame and panel in step. HideP also saves the settings, and the destructor calls
 * it for a frame not hidden before.
 */
#include "KqVclFrAll.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QTimer>

#include "KqAsync.h"
#include "KqComponent.h"
#include "KqConfList.h"
#include "KqConsole.h"
#include "KqMainUi.h"
#include "KqRes.h"
#include "KqVclForm.h"
#include "KqVclGui.h"

namespace {

// One filter for the whole application: a mouse press inside a frame
// activates the innermost frame that holds the clicked widget.
class TFrameActivator : public QObject {
 public:
  bool eventFilter(QObject* xObj, QEvent* e) override {
    if (e->type() == QEvent::MouseButtonPress && xObj->isWidgetType())
      for (QWidget* w = static_cast<QWidget*>(xObj); w; w = w->parentWidget())
        if (auto* xFr = qobject_cast<TfrKqAll*>(w)) {
          xFr->ActivateFrameP();
          break;
        }
    // The press is merely observed; returning true would keep it from the clicked widget.
    return false;
  }
};

// Called by each frame's constructor, but installs one filter. Without an application object it
// does nothing and a later call tries again.
void FrameActivatorInstallP() {
  static TFrameActivator* x = nullptr;
  if (x || !QCoreApplication::instance()) return;
  x = new TFrameActivator;
  x->setParent(QCoreApplication::instance());
  QCoreApplication::instance()->installEventFilter(x);
}

}  // namespace

QObject* xMainWindowOrAppF() {
  if (QWidget* x = xMainWindowF()) return x;
  return QCoreApplication::instance();
}

TfrKqAll::TfrKqAll(QObject* AOwner) : TfrKq(AOwner) {
  QFont xFont = font();
  xFont.setPixelSize(15);
  setFont(xFont);
  acFrClose = xActionCreateF(al, QStringLiteral("acFrClose"), QStringLiteral("Schliessen"), -1,
                             [this] { acFrCloseExecute(); });
  acFrClose->setToolTip(QStringLiteral("Schliessen"));
  tmInit = xOneShotTimerF(this, QStringLiteral("tmInit"), 50, [this] { tmInitTimer(); });
  FrameActivatorInstallP();
}

void TfrKqAll::AfterConstruction() {
  eLangIso = eLi_de;
  TfrKq::AfterConstruction();
  // Replaces the height the base took before InitP, so a size changed there counts.
  iHeightOnCreate = height();
  tmInit->stop();
  LogP(sFormatSafeF(QStringLiteral("create [%s]"), {sCompInfoF(this)}), ltInfo);
  QObject* xOwner = xComponentOwnerF(this);
  // The unique name comes after InitP, which still ran under the design name. The class name
  // without its first letter is the stem: TfrLasNote gives "frLasNote".
  setObjectName(sComponentNameUniqueF(QString::fromLatin1(metaObject()->className()).mid(1),
                                      xOwner ? xOwner : QCoreApplication::instance()));
  setVisible(false);
  InitDoneP();
  auto* xFm = qobject_cast<TfmKq*>(xOwner);
  // A form that is not isDone yet starts the timer later through TmInitEnableP; with any other
  // owner, or none, it starts now.
  if (!xFm || xFm->InitState() == isDone)
    tmInit->start();
  else
    fTmInitWaiting = true;
}

TfrKqAll::~TfrKqAll() {
  fDestroying = true;
  const bool fAppGoing = QCoreApplication::closingDown();
  try {
    if (!fAppGoing) LogP(sFormatSafeF(QStringLiteral("free [%s]"), {objectName()}), ltInfo);
    // This is TfrKqAll's own HideP, as the derived parts are already gone. A frame hidden before
    // has had its settings saved and is skipped.
    if (!fHiding) HideP();
  } catch (...) {
    LogECP(this, QStringLiteral("free"));
  }
}

void TfrKqAll::TmInitEnableP() {
  if (!fTmInitWaiting) return;
  fTmInitWaiting = false;
  tmInit->start();
}

void TfrKqAll::tmInitTimer() {
  tmInit->stop();
  LogP(sFormatSafeF(QStringLiteral("fr.TmInit[%s]"), {sCompInfoF(this)}), ltDebug);
}

void TfrKqAll::InitP() {
  fInInit = true;
  xConf = new TKqConfList(this);
  SetCanClose(true);
  // Set on each InitP, so a derived frame that wants to outlive its closing must clear it after
  // calling this one.
  fFreeOnClose = true;
  acFrClose->setProperty("ImageIndex", static_cast<int>(imgFrClose));
  KqLangWidgetsInstallP();
  if (xKqLang) xKqLang->TranslateOnInitP(this);
}

void TfrKqAll::InitDoneP() {
  fInInit = false;
}

void TfrKqAll::SetCanClose(bool f) {
  fCanClose = f;
  acFrClose->setVisible(f);
}

void TfrKqAll::SetCaption(const QString& s) {
  sCaption = s;
  // Without a panel the caption is just kept; ShowP puts it on the panel later.
  if (QDockWidget* x = xDockPanelF()) x->setWindowTitle(s);
}

void TfrKqAll::LangTransFinalFrP() {
  if (fLangCaptionDyn || !xKqLang) return;
  SetCaption(xKqLang->sTxtCompF(sCaption, this));
}

QString TfrKqAll::sInfoF() const {
  if (eLangIso == eLi_de && xKqLang) return xKqLang->sTxtDeXxF(sCaption);
  return sCaption;
}

// Drops the "fr" of the object name: "frLasNote0" gives "LasNote0", which tells instances apart.
// sClassIdF drops "Tfr" from the class name and gives "LasNote" for all of them.
QString TfrKqAll::sIdF() const {
  return objectName().mid(2);
}

QString TfrKqAll::sClassIdF() const {
  return QString::fromLatin1(metaObject()->className()).mid(3);
}

QString TfrKqAll::sFrKeyF() const {
  return sClassNameShortF(this);
}

QDockWidget* TfrKqAll::xDockPanelF() const {
  return qobject_cast<QDockWidget*>(parentWidget());
}

void TfrKqAll::SetVisibleDock(bool f) {
  if (f)
    ShowP();
  else
    HideP();
}

void TfrKqAll::SetParent(QWidget* xParent) {
  // The owner is recorded before the move, because the new Qt parent would otherwise take its
  // place.
  if (QObject* xOwner = xComponentOwnerF(this); xOwner && xOwner != xParent) ComponentOwnerSetP(this, xOwner);
  QWidget::setParent(xParent);
  if (fInSetParent || fDestroying) return;
  IKqMainUi* xMain = xKqMainUiF();
  if (!xMain || !((xParent && xParent == xMain->xDockSiteF()) || fCreateAsDock)) return;
  LogP(sFormatSafeF(QStringLiteral("insert dpanel [%s]"), {sInfoF()}), ltDebug);
  // While the panel is being made, a nested SetParent reparents and returns at the check above, so
  // no second panel is begun. The rollback clears the flag even when an exception leaves this
  // method.
  const QScopedValueRollback xGuard(fInSetParent, true);
  xMain->xDockPanelMakeF(this);
}

void TfrKqAll::DockFloatP() {
  QDockWidget* x = xDockPanelF();
  if (!x || x->isFloating()) return;
  x->setFloating(true);
  const QWidget* xMain = xMainWindowF();
  // The panel opens 40 pixels right of and below the main window: with that at (100, 50) it goes
  // to (140, 90).
  const QPoint p = xMain ? xMain->pos() + QPoint(40, 40) : QPoint(40, 40);
  x->setGeometry(QRect(p, size()));
  x->show();
}

void TfrKqAll::ShowP() {
  LogP(sFormatSafeF(QStringLiteral("Show [%s(%s)]"), {sInfoF(), sCaption}), ltInfo);
  // Cleared so that the destructor hides the frame and saves its settings again after this
  // showing.
  fHiding = false;
  show();
  QDockWidget* x = xDockPanelF();
  if (!x) return;
  x->setWindowTitle(sCaption);
  if (IKqMainUi* xMain = xKqMainUiF())
    xMain->DockPanelShowP(x);
  else
    x->show();
}

void TfrKqAll::HideP() {
  if (!fDestroying) LogP(sFormatSafeF(QStringLiteral("Hide [%s]"), {objectName()}), ltInfo);
  hide();
  fHiding = true;
  if (xConf) xConf->SaveP();
  // At application shutdown the settings are saved, but the dock panel and the main window are no
  // longer touched.
  if (QCoreApplication::closingDown()) return;
  if (QDockWidget* x = xDockPanelF()) x->close();
  if (IKqMainUi* xMain = xKqMainUiF()) xMain->FrameActiveClearP(this);
}

void TfrKqAll::acFrCloseExecute() {
  if (QDockWidget* x = xDockPanelF()) x->close();
  DoHideP();
}

void TfrKqAll::DoHideP() {
  // An exception from a derived HideP, such as a refused close, ends the method here and the frame
  // is not freed.
  HideP();
  if (!fFreeOnClose) return;
  // Unparented first, so the dock panel's end does not delete the frame too. The deletion is
  // handed on because this call can come from the frame's own close action.
  QWidget::setParent(nullptr);
  TFreeAsync::AddP(this);
}

void TfrKqAll::ActivateFrameP() {
  if (IKqMainUi* xMain = xKqMainUiF()) xMain->FrameActiveSetP(this);
}

void TfrKqAll::resizeEvent(QResizeEvent* e) {
  TfrKq::resizeEvent(e);
  // ResizeFinalP runs once, at the first resize event the frame gets while it has a parent.
  if (fResizeFinalDone || !parentWidget()) return;
  fResizeFinalDone = true;
  ResizeFinalP();
}
