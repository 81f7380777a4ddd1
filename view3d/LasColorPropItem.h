// The editor of one colourizer item inside the colourizer list: input mode
// and range, colour source, colour map, merge, opacity, the four modifier
// lines and the colour table. It writes the item only in GuiToDataP and
// reads it only in DataToGuiP; every change goes up to the list.
#pragma once

#include <QString>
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
  // The line's modifier: the last one of the line's kind in the item that
  // the item frame shows, looked up at each use (items and their modifiers
  // belong to the layer's colourizer and may go at any time); none without.
  TLasColorModifier* LasColorModifier() const { return xLcmF ? xLcmF() : nullptr; }
  // Takes the modifier's kind.
  void SetLasColorModifier(TLasColorModifier* x);
  // Takes the modifier's kind, ticks the line and shows its text.
  void LasColorModifierSetP(TLasColorModifier* x);
  void ResetP();
  // Parses the text into the line's modifier and shows the result.
  void DoOkP();
  bool fOk = true;
  std::function<void()> OnChangeUp;
  std::function<TLasColorModifier*()> xLcmF;  // set by the item frame

  QCheckBox* cbxActive;
  QLineEdit* edModMap;
  QLabel* pbxCheck;
  QLabel* lbHint;

 private:
  void ColorP(const QColor& c);
  TLasColorMod eLcm = lcmBright;
  // The text as the item last took it: the edit's end (also when its window
  // loses the focus) is a change only with another text.
  QString sTaken;
};

class TfrLasColorPropItem : public TfrKqVclLitem {
  Q_OBJECT
 public:
  explicit TfrLasColorPropItem(QObject* AOwner);
  void InitP() override;
  void ResetP();
  // xLciIn is the item at this frame's position in the colourizer that the list shows.
  void DataToGuiP(TLasColorizerItem* xLciIn);
  void GuiToDataP(TLasColorizerItem* xLciOut);
  // The input range texts from the item (a prepare sets its bounds).
  void RangeShowP(const TLasColorizerItem* x);
  QString sInfoF() const override;
  // The item shown: the one at this frame's position in the colourizer that
  // the list shows, looked up at each use, so that the frame never holds an
  // item that went (a layer freed, the colourizer reloaded or shortened);
  // none when the list shows no colourizer.
  TLasColorizerItem* xLci() const;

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

 private:
  TfrLasColorPropList* xFrPropListF() const;
  void OnChange();
  void VisibilityP();
  void ModeChangeP();
  void btnColorMapClick();
  // A bound's text as last shown, and whether the user had set it.
  struct TBoundShown {
    QString sText;
    double dValue = 0;
    bool fSet = false;
  };
  static void BoundToDataP(const QLineEdit* ed, const TBoundShown& xShown, double dNone, double& d, bool& fSet);
  bool fInDataToGui = false;
  bool fInDataToGuiInt = false;
  TBoundShown xLowerShown, xUpperShown;
};
