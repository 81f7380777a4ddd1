// The editor of one colourizer item inside the colourizer list: input mode
// and range, colour source, colour map, merge, opacity, the four modifier
// lines and the colour table. It writes the item only in GuiToDataP and
// reads it only in DataToGuiP; every change goes up to the list.
#pragma once

#include <array>

#include "KqVclList.h"
#include "LasColorizer.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class TColorButton;
class TfrKqEditColorPopup;
class TfrKqEditNumTbr;
class TfrKqLasColorArray;
class TfrLasColorPropList;

// One modifier: a check box with the kind's name, the map text and a syntax check.
class TfrLasColorModLine : public TfrKq {
  Q_OBJECT
 public:
  explicit TfrLasColorModLine(QObject* AOwner);
  TLasColorMod LasColorMod() const { return eLcm; }
  void SetLasColorMod(TLasColorMod e);
  TLasColorModifier* LasColorModifier() const { return xLcm; }
  void SetLasColorModifier(TLasColorModifier* x);
  // Binds the modifier, ticks the line and shows its text.
  void LasColorModifierSetP(TLasColorModifier* x);
  void ResetP();
  // Parses the text into the bound modifier and shows the result.
  void DoOkP();
  bool fOk = true;
  std::function<void()> OnChangeUp;

  QCheckBox* cbxActive;
  QLineEdit* edModMap;
  QLabel* pbxCheck;
  QLabel* lbHint;

 private:
  void ColorP(const QColor& c);
  TLasColorMod eLcm = lcmBright;
  TLasColorModifier* xLcm = nullptr;
};

class TfrLasColorPropItem : public TfrKqVclLitem {
  Q_OBJECT
 public:
  explicit TfrLasColorPropItem(QObject* AOwner);
  void InitP() override;
  void ResetP();
  void DataToGuiP(TLasColorizerItem* xLciIn);
  void GuiToDataP(TLasColorizerItem* xLciOut);
  QString sInfoF() const override { return xLci ? xLci->sInfoF() : QString(); }

  QWidget *pnlInput, *pnfMode, *pnlRbtDetail, *pnlColorMap, *pnlMod, *pnlColorMapList;
  QWidget* spColorMapList;  // drags the colour table's height
  QLabel *lbValueIn, *lbInputT, *lbColorMap, *lbHintColor;
  QComboBox *cbxValueIn, *cbxLasColorCombine;
  QLineEdit *edValueInRange, *edInLower, *edInUpper;
  QCheckBox *cbxPrecise, *cbxActive;
  QRadioButton *rbtColorPrevious, *rbtColorConst, *rbtColorMap, *rbtMapDirect, *rbtMapInterpolate;
  TfrKqEditColorPopup* frKqEditColorPt;
  TColorButton* btnColorMap;
  TfrKqEditNumTbr* xFrAlpha = nullptr;
  std::array<TfrLasColorModLine*, iLasColorModCount> axFrMod = {};
  TfrKqLasColorArray* frLca = nullptr;
  TLasColorizerItem* xLci = nullptr;

 private:
  TfrLasColorPropList* xFrPropListF() const;
  void OnChange();
  void VisibilityP();
  void ModeChangeP();
  void btnColorMapClick();
  bool fInDataToGui = false;
  bool fInDataToGuiInt = false;
};
