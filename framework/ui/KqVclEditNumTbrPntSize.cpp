/*
 * Puts a dot into the edit panel whose size follows the value. A mouse press stores direction and
 * step count, the click then steps the value, and each change repaints the dot.
 */
#include "KqVclEditNumTbrPntSize.h"

#include <QBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "KqNumbers.h"
#include "KqPaintBox.h"
#include "KqVclGui.h"

TfrKqEditNumTbrPntSize::TfrKqEditNumTbrPntSize(QObject* AOwner) : TfrKqEditNumTbr(AOwner) {
  pbx = new TKqPaintBox(pnlEdit, QStringLiteral("pbx"));
  pbx->setFixedSize(18, 18);
  static_cast<QBoxLayout*>(pnlEdit->layout())->insertWidget(1, pbx);
  pbx->OnPaint = [this](QPainter& p) { ColorSwatchDrawP(p, pbx->rect(), FColorPoint, iDotPercentF()); };
  // OnClick gets no event, so the modifiers are kept from the press.
  pbx->OnMouseDown = [this](QMouseEvent* e) {
    fDown = e->modifiers().testFlag(Qt::ShiftModifier);
    bPbxStep = e->modifiers().testFlag(Qt::ControlModifier) ? 1 : 2;
  };
  pbx->OnClick = [this] {
    StepP(fDown, bPbxStep);
    pbx->update();
  };
}

void TfrKqEditNumTbrPntSize::InitP() {
  TfrKqEditNumTbr::InitP();
  FColorPoint = xRgbF(176, 176, 176);
  // Lets clicking go round: from the maximum the next upward click goes to the minimum.
  FWrapMinMax = true;
  bPbxStep = 2;
}

void TfrKqEditNumTbrPntSize::SetColorPoint(TColor c) {
  FColorPoint = c;
  pbx->update();
}

int TfrKqEditNumTbrPntSize::iDotPercentF() const {
  const double dRange = std::abs(FMax - FMin);
  if (dRange == 0) return 100;
  // Maps the range to 30 to 100 per cent, so the smallest value still shows a dot. With a range of
  // 1 to 21, value 11 gives 70 / 20 * 10 + 30 = 65.
  return static_cast<int>(Round(70 / dRange * (ValueInt() - FMin))) + 30;
}

void TfrKqEditNumTbrPntSize::DoChangeP() {
  TfrKqEditNumTbr::DoChangeP();
  if (pbx) pbx->update();
}
