// A choice shown as a row of buttons; the chosen one stands on a highlighted
// rounded marker. The value text is the chosen index.
#pragma once

#include <QList>
#include <functional>

#include "KqVclEdit.h"

class QPushButton;

struct TItemBtn {
  QString sBtn;
  QString sHint;
  int iImg = -1;  // picture of the resource form's 16-pixel list; negative for none
};

// How a frame sits in its parent: with alNone, alLeft or alRight the row
// takes its natural width; otherwise the buttons share the panel's width.
enum TAlign : quint8 { alNone, alTop, alBottom, alLeft, alRight, alClient };

class TfrKqEditBtnRow : public TfrKqEdit {
  Q_OBJECT
 public:
  explicit TfrKqEditBtnRow(QObject* AOwner);
  void InitP() override;
  void InitBtnP(const QList<TItemBtn>& aItemBtn);
  int ItemIndex() const { return iItemIndex; }
  void SetItemIndex(int v);
  int ButtonWidth() const { return iButtonWidth; }
  void SetButtonWidth(int i);
  void DoSetButtonWidthP();
  void ForEachBtnDoP(const std::function<void(QPushButton*)>& xProc);
  QString GetValueText() const override;
  void DoChangeP() override;

  TAlign Align = alTop;
  // The buttons keep their natural widths and wrap into further lines at the
  // frame's width; the frame takes the height of its lines.
  bool fWrap = false;
  QWidget* xShp = nullptr;

 protected:
  void pnlEditResize() override;

 private:
  void MarkerPlaceP();
  QList<QPushButton*> xButtons;
  int iItemIndex = -1;
  int iButtonWidth = 0;
};
