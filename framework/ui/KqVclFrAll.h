// The dockable feature frame: construction with translation and settings,
// naming after the class ("frLasNote0", "frLasNote1"), the deferred
// initialisation on a one-shot timer once the owner form is ready, showing and
// hiding into dock panels of the main window, one instance per class where a
// class wants it, and the log of create, show, hide and free.
#pragma once

#include <QPointer>
#include <QString>

#include "KqLang.h"
#include "KqVclFr.h"

class QAction;
class QDockWidget;
class QTimer;
class TKqConfList;

// The owner of frames made without one: the main window, else the application.
QObject* xMainWindowOrAppF();

class TfrKqAll : public TfrKq, public IKqLangTarget {
  Q_OBJECT
 public:
  explicit TfrKqAll(QObject* AOwner);
  ~TfrKqAll() override;
  void AfterConstruction() override;

  // Makes one frame of the class, parents it (on the docking site this makes
  // its dock panel) and, without a parent, floats its dock panel. A class
  // that wants one instance declares its own static xFrBaseF / FrBaseSetP
  // pair over a QPointer; the base stores nothing, so every call makes a frame.
  template <typename T>
  static T* xCreateOnceF(QObject* AOwner = nullptr, QWidget* xParent = nullptr);
  template <typename T>
  static T* xCreateOnceShowF(QObject* AOwner = nullptr, QWidget* xParent = nullptr) {
    T* x = xCreateOnceF<T>(AOwner, xParent);
    x->ShowP();
    return x;
  }
  template <typename T>
  static T* xInstanceMayNilF() {
    return static_cast<T*>(T::xFrBaseF());
  }
  static TfrKqAll* xFrBaseF() { return nullptr; }
  static void FrBaseSetP(TfrKqAll*) {}

  // The owner form's deferred initialisation starts a timer that waited for it.
  void TmInitEnableP();
  bool fTmInitWaitingF() const { return fTmInitWaiting; }

  // Moves the frame under a new parent, keeping its owner; on the docking
  // site (or with fCreateAsDock) the main window makes its dock panel.
  virtual void SetParent(QWidget* xParent);
  void InitP() override;
  virtual void SetCanDuplicate(bool f) { fCanDuplicate = f; }
  virtual void SetCaption(const QString& s);
  virtual void ResizeFinalP() {}
  virtual void LangTransFinalFrP();
  virtual QString sInfoF() const;
  virtual void InitDoneP();
  virtual void ShowP();
  virtual void HideP();
  virtual void ClearP() {}
  virtual bool fCanCloseF() const { return fCanClose; }
  virtual QString sClassIdF() const;
  virtual QString sHelpContextGetF() const { return QString(); }
  virtual QString sIdF() const;
  virtual void FrameDeactivateP() {}
  QString sFrKeyF() const;
  // A click into the frame makes it the main window's active frame.
  void ActivateFrameP();
  void DoHideP();

  bool CanClose() const { return fCanClose; }
  void SetCanClose(bool f);
  bool CanDuplicate() const { return fCanDuplicate; }
  bool FreeOnClose() const { return fFreeOnClose; }
  void SetFreeOnClose(bool f) { fFreeOnClose = f; }
  const QString& Caption() const { return sCaption; }
  TLangIso639 LangIso() const { return eLangIso; }
  void SetVisibleDock(bool f);
  // The dock panel that holds the frame, nil when there is none.
  QDockWidget* xDockPanelF() const;

  // IKqLangTarget
  bool fLangIsFormF() const override { return false; }
  TLangIso639 eLangF() const override { return eLangIso; }
  void LangSetP(TLangIso639 e) override { eLangIso = e; }
  void LangTransFinalP() override { LangTransFinalFrP(); }

  QAction* acFrClose;
  QTimer* tmInit;
  TKqConfList* xConf = nullptr;
  QPointer<TfrKqAll> xFrMaster;
  bool fLangCaptionDyn = false;
  bool fCreateAsDock = false;

 protected:
  // The deferred initialisation; derived frames call it first.
  virtual void tmInitTimer();
  void resizeEvent(QResizeEvent* e) override;

  bool fResizeFinalDone = false;
  bool fInSetParent = false;
  TLangIso639 eLangIso = eLi_de;
  bool fInInit = false;
  bool fCanClose = false;
  bool fCanDuplicate = false;
  bool fFreeOnClose = false;
  bool fHiding = false;
  QString sCaption;

 private:
  void acFrCloseExecute();
  void DockFloatP();
  bool fTmInitWaiting = false;
  bool fDestroying = false;
};

template <typename T>
T* TfrKqAll::xCreateOnceF(QObject* AOwner, QWidget* xParent) {
  if (!AOwner) AOwner = xMainWindowOrAppF();
  T* x = xInstanceMayNilF<T>();
  const bool fNew = !x;
  if (fNew) {
    x = xKqCreateF<T>(AOwner);
    T::FrBaseSetP(x);
  }
  if (fNew || !x->parentWidget()) x->SetParent(xParent);
  if (!xParent && fNew) x->DockFloatP();
  return x;
}
