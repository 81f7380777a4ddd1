// The text edit frame: a labelled edit box; a long value can be shown
// shortened around a delimiter while the box does not have the focus.
#pragma once

#include "KqVclEdit.h"

class QLineEdit;

class TfrKqEditTxt : public TfrKqEdit {
  Q_OBJECT
 public:
  explicit TfrKqEditTxt(QObject* AOwner);
  // The edit box gets the width of iChars digits and the label the rest.
  void EditWidthFixP(int iChars);
  bool DisplayPreSuf() const { return fDisplayPreSuf; }
  void SetDisplayPreSuf(bool f);

  QString GetValueText() const override;
  void DoChangeP() override;
  // Takes the edit box text as the value.
  virtual void EditCommitP();
  // Commits when the edit box text changed since editing began.
  virtual void ChangeByEditP();

  QLineEdit* edValue = nullptr;
  QString sValueFull;
  QString sEditValueTxt;
  QString sSufDelimiter;

 protected:
  bool eventFilter(QObject* xObj, QEvent* e) override;
  void pnlEditResize() override;
  // Handles a key of the edit box; true when it was consumed.
  virtual bool fEditKeyF(QKeyEvent* e);
  // Runs an edit-box handler; a silent abort ends it quietly.
  void EditGuardedP(const std::function<void()>& f);
  void DisplayP();

  bool fDisplayPreSuf = false;
  bool fEditWidthFix = false;
};
