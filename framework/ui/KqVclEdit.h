// The base of all edit frames: a caption label left of an edit panel, the
// value held as text, and one change chain (validate, then the change
// events) that is never re-entered. An edit frame can live in a popup frame
// and close it on change.
#pragma once

#include <QString>
#include <functional>

#include "KqVclFr.h"

class QLabel;

// What a hosted edit frame offers to hear of its popup's accepted end.
class IPopupEdit {
 public:
  virtual ~IPopupEdit() = default;
  virtual void PopupExitP() = 0;
};

// The frame that hosts edit frames as a popup: ends with acceptance or cancel.
class IKqPopupHost {
 public:
  virtual ~IKqPopupHost() = default;
  virtual void HideP(bool fCancel) = 0;
};

// A handler may change the value text.
using TOnChangeText = std::function<void(QObject* Sender, QString& sValue)>;

class TfrKqEdit : public TfrKq, public IPopupEdit {
  Q_OBJECT
  Q_PROPERTY(QString ValueText READ ValueText WRITE SetValueText)
 public:
  explicit TfrKqEdit(QObject* AOwner);
  void InitP() override;

  QString ValueText() const { return GetValueText(); }
  // Ignored while a change chain runs; a new text runs the chain.
  void SetValueText(const QString& s);
  QString Caption() const;
  void SetCaption(const QString& s);
  bool CaptionHide() const { return fCaptionHide; }
  void SetCaptionHide(bool f);
  int WidthCaptionPerCent() const { return bWidthCaptionPerCent; }
  void SetWidthCaptionPerCent(int i);
  bool WidthCaptionFix() const { return fWidthCaptionFix; }
  void SetWidthCaptionFix(bool f);
  bool InChange() const { return fInChange; }

  // Validate, then the change events; does nothing inside a running chain.
  void ChangedP();
  void LockP() { ++iLockCnt; }
  // Counts down; on an unlocked frame runs the change chain.
  void UnlockP();
  bool fLockedF() const { return iLockCnt > 0; }
  bool fInPopupF() const;
  void PopupCloseP();
  // The popup that owns the frame; EOwnUnexpected "No popup edit" without one.
  IKqPopupHost* xPopupF() const;

  virtual QString GetValueText() const = 0;
  virtual void DoChangeP();
  virtual void DoValidateP();
  void PopupExitP() override {}

  QWidget* pnlEdit = nullptr;
  QLabel* lbValue = nullptr;
  bool fPopupCloseOnChange = false;
  std::function<void(QObject* Sender)> OnChange;
  TOnChangeText OnChangeText;
  TOnChangeText OnValidate;

 protected:
  bool eventFilter(QObject* xObj, QEvent* e) override;
  virtual void pnlEditResize();
  // Runs a user event with the value text and keeps what it made of it.
  void TextEventP(const TOnChangeText& xEvent);

  int iLockCnt = 0;
  QString sValueTxtInt;
  bool fInChange = false;

 private:
  int bWidthCaptionPerCent = 33;
  bool fWidthCaptionFix = false;
  bool fCaptionHide = false;
};
