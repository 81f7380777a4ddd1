/*
 * Carries a form from construction to close. The constructor only prepares; AfterConstruction then
 * names the form, runs InitP, translates and registers the settings, and may start the one-shot
 * timer whose handler releases waiting frames and sets isDone. Frames read that state to decide
 * whether to wait. A modal showing runs its own event loop, which closeEvent ends after settling
 * the result and saving the settings.
 */
#include "KqVclForm.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include "KqComponent.h"
#include "KqConfList.h"
#include "KqConsole.h"
#include "KqMainUi.h"
#include "KqVclFrAll.h"
#include "KqVclGui.h"
#include "KqVclMsg.h"

void KqLangWidgetsInstallP() {
  // The static's initialiser runs on the first call alone, so the calls made for later forms and
  // frames register nothing twice.
  static const bool fDone = [] {
    // a tab control: its hint and every tab's text and hint (the captions of its pages)
    const auto xTabs = [](TKqLang& xLang, QTabBar* xBar, QObject* xComp) {
      QString sHint = xComp->property("toolTip").toString(), sUnused = sHint;
      xLang.TransCompTxtP(xComp, sHint, sUnused);
      if (!sHint.isEmpty()) xComp->setProperty("toolTip", sHint);
      if (!xBar) return;
      for (int i = 0; i < xBar->count(); ++i) {
        QString sText = xBar->tabText(i), sTip = xBar->tabToolTip(i);
        xLang.TransCompTxtP(xComp, sText, sTip);
        xBar->setTabText(i, sText);
        xBar->setTabToolTip(i, sTip);
      }
    };
    TKqLang::ClassHandlerAddP("QTabWidget", [xTabs](TKqLang& xLang, QObject* xComp) {
      xTabs(xLang, qobject_cast<QTabWidget*>(xComp)->tabBar(), xComp);
      return true;
    });
    // a tab bar of its own (the tab bar of a tab control was handled with it)
    TKqLang::ClassHandlerAddP("QTabBar", [xTabs](TKqLang& xLang, QObject* xComp) {
      if (qobject_cast<QTabWidget*>(xComp->parent())) return true;
      xTabs(xLang, qobject_cast<QTabBar*>(xComp), xComp);
      return true;
    });
    return true;
  }();
  Q_UNUSED(fDone);
}

TfmKq::TfmKq(QObject* AOwner) : TfmKq(AOwner, QString()) {}

TfmKq::TfmKq(QObject* AOwner, const QString& sName)
    : QMainWindow(qobject_cast<QWidget*>(AOwner)), sNameCreate(sName) {
  // An owner that is no widget, such as the application, cannot be the Qt parent; the cast above
  // gives null for it and the ownership is recorded here instead.
  if (AOwner && !AOwner->isWidgetType()) ComponentOwnerSetP(this, AOwner);
  resize(724, 349);
  al = new QObject(this);
  al->setObjectName(QStringLiteral("al"));
  tmInit = xOneShotTimerF(this, QStringLiteral("tmInit"), 100, [this] { tmInitTimer(); });
}

void TfmKq::AfterConstruction() {
  // A given name wins over the design's; without either, the class name loses its first letter:
  // TfmKq becomes "fmKq".
  if (!sNameCreate.isEmpty())
    setObjectName(sNameCreate);
  else if (objectName().isEmpty())
    setObjectName(QString::fromLatin1(metaObject()->className()).mid(1));
  eInitState = isCreate;
  xConf = new TKqConfList(this);
  ActionImagesApplyP(al);
  eLangIso = eLi_de;
  InitP();
  KqLangWidgetsInstallP();
  if (xKqLang) xKqLang->TranslateOnInitP(this);
  // Comes after InitP, so a derived InitP can still set fFormConfSkip.
  if (!fFormConfSkip) xConf->AddP(this, QString(), QStringLiteral("ws"), ctDbLocal);
  IKqMainUi* xMain = xKqMainUiF();
  if (dynamic_cast<IKqMainUi*>(this) || (xMain && xMain->fMainRunningF())) tmInit->start();
}

TfmKq::~TfmKq() {
  eInitState = isFree;
  // Covers a form destroyed without an accepted close since it was last shown, or never shown at
  // all.
  if (!fConfSaved) ConfSaveLoggedP();
}

// Exceptions end in the log: one escaping from the destructor would terminate the program.
void TfmKq::ConfSaveLoggedP() {
  try {
    if (xConf) xConf->SaveP();
  } catch (...) {
    LogExceptionP(u'[' + objectName() + QStringLiteral("] close"), ltError);
  }
}

void TfmKq::InitP() {
  eInitState = isInit;
}

void TfmKq::ShowP() {
  show();
}

void TfmKq::tmInitTimer() {
  tmInit->stop();
  LogP(sFormatSafeF(QStringLiteral("FM.TmInit[%s]"), {sCompInfoF(this)}), ltDebug);
  fIterateComponentOkF(this, [](QObject* x) {
    if (auto* xFr = qobject_cast<TfrKqAll*>(x)) xFr->TmInitEnableP();
    return false;
  });
  // Frames created before this point wait for the loop above; later ones see isDone and start
  // their own timer.
  eInitState = isDone;
}

// The result is stored before close(), so closeEvent finds it set and does not turn it into
// mrCancel.
void TfmKq::SetModalResult(int i) {
  iModalResult = i;
  if (i != mrNone && xModalLoop) close();
}

void TfmKq::ShowModalP() {
  // Qt applies a changed modality only when a hidden window is shown again.
  if (isVisible()) hide();
  iModalResult = mrNone;
  const Qt::WindowModality eOld = windowModality();
  setWindowModality(Qt::ApplicationModal);
  QEventLoop xLoop;
  xModalLoop = &xLoop;
  show();
  xLoop.exec(QEventLoop::DialogExec);  // ends when the form closes
  xModalLoop = nullptr;
  setWindowModality(eOld);
  if (iModalResult != mrOk) throw EAbort();
}

void TfmKq::closeEvent(QCloseEvent* e) {
  QMainWindow::closeEvent(e);
  // A refused close keeps the modal loop running and saves nothing.
  if (!e->isAccepted()) return;
  if (xModalLoop && iModalResult == mrNone) iModalResult = mrCancel;
  if (!fConfSaved) ConfSaveLoggedP();  // saved already by a close that makes its writes itself
  fConfSaved = true;
  if (xModalLoop) xModalLoop->quit();
}

void TfmKq::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  fConfSaved = false;
}
