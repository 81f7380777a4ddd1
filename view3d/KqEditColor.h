// Edit frames for 32-bit ARGB colours: the base with the colour value, the
// colour button that opens the small picker in a popup, the small picker
// (wheel and alpha track bar) and the large one (hue/saturation field with
// R, G, B, H, S, L edits); and the placeholder that a frame made at run time
// replaces.
#pragma once

#include <functional>

#include "Color32.h"
#include "KqVclEdit.h"

class QLabel;
class QPushButton;
class QSlider;
class TColorButton;
class TKqColorField;
class TfrKqEditNumTbr;

using TOnEditChangeColor = std::function<void(QObject* Sender, TColor32& xCl32)>;

// A colour with alpha dropped, as a widget colour.
QColor xQColorOfF(TColor32 c);

class TfrKqEditColor : public TfrKqEdit {
  Q_OBJECT
 public:
  explicit TfrKqEditColor(QObject* AOwner) : TfrKqEdit(AOwner) {}

  TColor32 ValueColor32() const { return xValueColor32; }
  // Nothing during a change or for the same value; else the change chain.
  virtual void SetValueColor32(TColor32 c);
  // Eight upper-case hex digits.
  QString GetValueText() const override;
  void DoChangeP() override;
  TOnEditChangeColor OnChangeColor;

 protected:
  TColor32 xValueColor32 = 0;
};

class TfrKqEditColorPopup : public TfrKqEditColor {
  Q_OBJECT
 public:
  explicit TfrKqEditColorPopup(QObject* AOwner);
  void InitP() override;
  void DoChangeP() override;
  // Opens the small picker at the button.
  void PopupP();

  bool AlphaEnabled = false;
  TColorButton* xBtn;
};

class TfrKqEditColorMini : public TfrKqEditColor {
  Q_OBJECT
 public:
  explicit TfrKqEditColorMini(QObject* AOwner);
  void InitP() override;
  void DoChangeP() override;
  bool AlphaEnabled() const;
  void SetAlphaEnabled(bool f);
  // Opens the large picker at the extend button.
  void ExtendP();

  TKqColorField* ColorPickerGTK;
  QSlider* tbrAlpha;
  TColorButton* btnClose;
  QPushButton* btnExtend;
  bool fExtendedShow = true;

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void enterEvent(QEnterEvent* e) override;

 private:
  void PickerChangeP();
};

class TfrKqEditColorMaxi : public TfrKqEditColor {
  Q_OBJECT
 public:
  explicit TfrKqEditColorMaxi(QObject* AOwner);
  void InitP() override;
  void DoChangeP() override;

  TKqColorField* ColorPickerHS;
  QWidget* pnlNum;
  TColorButton* btnClose = nullptr;
  TfrKqEditNumTbr *xFrR = nullptr, *xFrG = nullptr, *xFrB = nullptr;
  TfrKqEditNumTbr *xFrH = nullptr, *xFrS = nullptr, *xFrL = nullptr;

 private:
  void RgbChangeP();
  void HslChangeP();
  bool fInShow = false;
};

// A design-time stand-in for a frame made at run time.
class TfrKqAPlace : public TfrKq {
  Q_OBJECT
 public:
  explicit TfrKqAPlace(QObject* AOwner);
  // A frame of class T in this placeholder's parent, in its place (its
  // alignment in the parent's layout, or its bounds); the placeholder hides.
  template <typename T>
  T* xFrameAssignF() {
    T* x = xKqCreateF<T>(parentWidget());
    PlaceP(x);
    return x;
  }
  QLabel* lbTargetClass;

 private:
  void PlaceP(QWidget* x);
};
