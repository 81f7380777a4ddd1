// The number edit frame: a floating-point value with a range, a step and
// decimals that follow from the range, up/down buttons with an accelerating
// repeat, arrow keys and the mouse wheel.
#pragma once

#include <QPolygon>
#include <functional>

#include "KqVclEditTxt.h"

class QTimer;
class TKqPaintBox;

// The step and decimals of a range.
struct TScaleStep {
  double dStep = 1;
  int iDecimals = 0;
};
TScaleStep xScaleStepF(double dMin, double dMax, int iStepsMin, int iStepsMax);

// The step of one key, wheel notch or button press: Shift divides it by 10,
// Shift+Ctrl by 100, Ctrl multiplies it by 10.
double dStepAmountF(double dStep, Qt::KeyboardModifiers eMods);

using TOnChangeNum = std::function<void(QObject* Sender, double& dValue)>;

class TfrKqEditNum : public TfrKqEditTxt {
  Q_OBJECT
 public:
  explicit TfrKqEditNum(QObject* AOwner);

  double ValueNum() const { return dValueNew; }
  void SetValueNum(double d);
  int ValueInt() const;
  double Step() const { return FStep; }
  void SetStep(double d) { FStep = d; }
  int Decimals() const { return FDecimals; }
  virtual void SetDecimals(int n);
  double Min() const { return FMin; }
  double Max() const { return FMax; }
  bool StepManual() const { return FStepManual; }
  void SetStepManual(bool f) { FStepManual = f; }
  bool WrapMinMax() const { return FWrapMinMax; }
  void SetWrapMinMax(bool f) { FWrapMinMax = f; }
  TOnChangeNum OnChangeNum;
  // Sees the committed text first; may change it or end the commit with EAbort.
  TOnChangeText OnChangeFixNum;

  // Sets the range grown by dBorderPerCent of it on both sides.
  void MinMaxSetP(double dMin, double dMax, double dBorderPerCent);
  void StepUpP(int iSteps);
  void StepDnP(int iSteps);
  void StepP(bool fDown, int iSteps);
  double dRangeF() const { return FMax - FMin; }
  void EditWidthAutoP();

  void DoValidateP() override;
  void DoChangeP() override;
  void EditCommitP() override;
  virtual int iDecimalsMaxF() const { return 10; }
  virtual void MinMaxStoreP(double dMin, double dMax);

  QWidget* pnlUpDown = nullptr;
  TKqPaintBox* pbxUp;
  TKqPaintBox* pbxDn;
  QTimer* tmRepeat;
  double dStepAuto = 0;

 protected:
  bool fEditKeyF(QKeyEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  bool eventFilter(QObject* xObj, QEvent* e) override;
  // The value as the reader gives it; the old value when the text is no number.
  double dReadF(const QString& s) const;
  void StepByP(double d);

  double FMin = 0, FMax = 1000, FStep = 1;
  int FDecimals = 0;
  bool FStepManual = false;
  bool FWrapMinMax = false;
  double dValueNew = 0;
  QPolygon xAopUp, xAopDn;

 private:
  void pnlUpDownResize();
  void ButtonDownP(double dSign, Qt::KeyboardModifiers eMods);
  void tmRepeatTimer();
};
