// The form base of the framework: construction with translation and the
// restore of position, size and window state; the deferred initialisation
// 100 ms after construction, which then starts the deferred initialisation
// of the frames the form owns; modal showing that ends in the silent abort
// unless confirmed; the settings saved at close. Make forms with xKqCreateF.
#pragma once

#include <QCoreApplication>
#include <QMainWindow>
#include <QString>

#include "KqLang.h"
#include "KqVclFr.h"

class QEventLoop;
class QTimer;
class TKqConfList;

enum TInitState : quint8 { isCreate, isInit, isDone, isFree };

// The widget classes the translator handles in its own way (tab texts); once,
// before the first form or frame is translated.
void KqLangWidgetsInstallP();

class TfmKq : public QMainWindow, public IKqLangTarget {
  Q_OBJECT
 public:
  explicit TfmKq(QObject* AOwner);
  // CreateNamed: the form gets sName as its Name right after its design.
  TfmKq(QObject* AOwner, const QString& sName);
  ~TfmKq() override;
  virtual void AfterConstruction();

  // Creates the form with the application as owner when xForm is empty and
  // keeps it hidden; false when it already exists.
  template <typename T>
  static bool fCreateF(T*& xForm) {
    if (xForm) return false;
    xForm = xKqCreateF<T>(QCoreApplication::instance());
    xForm->hide();
    return true;
  }

  // Shows the form modally; raises EAbort unless it ended with mrOk.
  void ShowModalP();
  int ModalResult() const { return iModalResult; }
  // A non-zero result ends a modal showing.
  void SetModalResult(int i);
  TInitState InitState() const { return eInitState; }

  bool fLangTransDoF() const override { return true; }
  void LangTransFinalP() override {}
  virtual void InitP();
  virtual void ShowP();

  // IKqLangTarget
  bool fLangIsFormF() const override { return true; }
  TLangIso639 eLangF() const override { return eLangIso; }
  void LangSetP(TLangIso639 e) override { eLangIso = e; }

  QObject* al;
  QTimer* tmInit;
  TKqConfList* xConf = nullptr;

 protected:
  // The deferred initialisation; derived forms call it first.
  virtual void tmInitTimer();
  void closeEvent(QCloseEvent* e) override;  // FormClose
  void showEvent(QShowEvent* e) override;    // FormShow
  void ConfSaveLoggedP();

  bool fConfSaved = false;
  TInitState eInitState = isCreate;
  TLangIso639 eLangIso = eLi_de;
  bool fFormConfSkip = false;

 private:
  QString sNameCreate;
  int iModalResult = 0;
  QEventLoop* xModalLoop = nullptr;  // while shown modally
};
