// The track-bar number edit for a point size, with a dot that shows the size
// and steps the value when clicked (Shift: down; Ctrl: one step, else two).
#pragma once

#include "KqGui.h"
#include "KqVclEditNumTbr.h"

class TfrKqEditNumTbrPntSize : public TfrKqEditNumTbr {
  Q_OBJECT
 public:
  explicit TfrKqEditNumTbrPntSize(QObject* AOwner);
  void InitP() override;
  void DoChangeP() override;
  TColor ColorPoint() const { return FColorPoint; }
  void SetColorPoint(TColor c);
  // The dot's radius in per cent of half the smaller box side.
  int iDotPercentF() const;

  TKqPaintBox* pbx = nullptr;

 protected:
  bool fDown = false;
  quint8 bPbxStep = 2;
  TColor FColorPoint = xRgbF(176, 176, 176);
};
