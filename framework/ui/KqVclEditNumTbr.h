// The number edit with a track bar beside or below it.
#pragma once

#include "KqVclEditNum.h"

class QSlider;

// atAuto chooses between the other two by comparing the frame's width with FAlignBottomWidth.
enum TAlignTbr : quint8 { atAuto, atBottom, atRight };

class TfrKqEditNumTbr : public TfrKqEditNum {
  Q_OBJECT
 public:
  explicit TfrKqEditNumTbr(QObject* AOwner);
  TAlignTbr AlignTbr() const { return FAlignTbr; }
  void SetAlignTbr(TAlignTbr e);
  int AlignBottomWidth() const { return FAlignBottomWidth; }
  void SetAlignBottomWidth(int i);
  bool FactorOff() const { return fFactorOff; }
  // While set, SetDecimals leaves the slider's factor alone; the present factor is not
  // recalculated here.
  void SetFactorOff(bool f) { fFactorOff = f; }
  int TbrFactor() const { return iTbrFactor; }

  void SetDecimals(int n) override;
  void MinMaxStoreP(double dMin, double dMax) override;
  void DoChangeP() override;
  // The middle of the range.
  void CenterP();

  QSlider* tbr;
  QAction* mniCenter;

 protected:
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* xObj, QEvent* e) override;
  void LayoutP();

  // The value at slider position 0, which is the lower end of the range.
  double dOffset = 0;
  // Slider positions per unit of the value, normally 10 to the power of FDecimals.
  int iTbrFactor = 1;
  TAlignTbr FAlignTbr = atAuto;
  int FAlignBottomWidth = 130;
  bool fFactorOff = false;

 private:
  void tbrChange(int iPos);
};
