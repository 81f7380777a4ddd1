/*
 * Adds a slider to the number edit and keeps the two in step. The slider counts whole positions
 * from 0, so a value becomes (value - dOffset) * iTbrFactor and a position is turned back the same
 * way in tbrChange. SetDecimals chooses the factor and MinMaxStoreP fits the slider's range to it.
 * Code that moves the slider blocks its signals, so only the user's moves come back as new values.
 */
#include "KqVclEditNumTbr.h"

#include <QAction>
#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QSlider>
#include <climits>
#include <cmath>

#include "KqNumbers.h"
#include "KqVclGui.h"

TfrKqEditNumTbr::TfrKqEditNumTbr(QObject* AOwner) : TfrKqEditNum(AOwner) {
  tbr = new QSlider(Qt::Horizontal, this);
  tbr->setObjectName(QStringLiteral("tbr"));
  tbr->setFocusPolicy(Qt::NoFocus);
  tbr->setTickPosition(QSlider::TicksBelow);
  auto* xLay = static_cast<QBoxLayout*>(layout());
  xLay->insertWidget(1, tbr, 1);
  connect(tbr, &QSlider::valueChanged, this, [this](int i) { EditGuardedP([this, i] { tbrChange(i); }); });
  mniCenter = xActionCreateF(al, QStringLiteral("mniCenter"), QStringLiteral("Zentrieren"), -1,
                             [this] { CenterP(); });
  ppm->addAction(mniCenter);
  lbValue->installEventFilter(this);
  FAlignBottomWidth = 130;
  iTbrFactor = 1;
  // Needs tbr, and here reaches this class's override, which the base constructor could not.
  SetDecimals(FDecimals);  // the factor of the start range
  LayoutP();
}

void TfrKqEditNumTbr::SetAlignTbr(TAlignTbr e) {
  FAlignTbr = e;
  LayoutP();
}

void TfrKqEditNumTbr::SetAlignBottomWidth(int i) {
  FAlignBottomWidth = i;
  LayoutP();
}

void TfrKqEditNumTbr::LayoutP() {
  auto* xLay = static_cast<QBoxLayout*>(layout());
  // With the default limit of 130, a width of 120 puts the slider below; at 150 it stands beside
  // an edit panel 100 wide.
  if (FAlignTbr == atBottom || (FAlignTbr == atAuto && width() < FAlignBottomWidth)) {
    xLay->setDirection(QBoxLayout::TopToBottom);
    setFixedHeight(iPpiScaleF(this, 38));
    pnlEdit->setFixedHeight(iPpiScaleF(this, 18));
    // Releases the fixed width the other branch may have set.
    pnlEdit->setMinimumWidth(0);
    pnlEdit->setMaximumWidth(QWIDGETSIZE_MAX);
  } else {
    xLay->setDirection(QBoxLayout::LeftToRight);
    setFixedHeight(iPpiScaleF(this, 18));
    pnlEdit->setFixedHeight(iPpiScaleF(this, 18));
    pnlEdit->setFixedWidth(width() * 2 / 3);
  }
}

void TfrKqEditNumTbr::resizeEvent(QResizeEvent* e) {
  TfrKqEditNum::resizeEvent(e);
  // Beside the slider the panel's width is a share of the frame's, so it must follow each resize.
  if (FAlignTbr == atAuto || FAlignTbr == atRight) LayoutP();
}

void TfrKqEditNumTbr::SetDecimals(int n) {
  TfrKqEditNum::SetDecimals(n);
  if (fFactorOff) return;
  // Uses FDecimals rather than n, since the base may have cut it.
  const double d = std::pow(10.0, FDecimals);
  iTbrFactor = d >= INT_MAX ? INT_MAX : static_cast<int>(d);
  MinMaxStoreP(FMin, FMax);
}

void TfrKqEditNumTbr::MinMaxStoreP(double dMin, double dMax) {
  TfrKqEditNum::MinMaxStoreP(dMin, dMax);
  dOffset = dMin;
  // A smaller maximum can move the slider, which must not count as an edit.
  const QSignalBlocker xBlock(tbr);
  tbr->setMinimum(0);
  // Falls back to whole units when the positions would not fit an int; the factor stays 1 until
  // SetDecimals sets it again.
  if ((dMax - dOffset) * iTbrFactor >= 2147483647.0) iTbrFactor = 1;
  tbr->setMaximum(static_cast<int>(std::ceil((dMax - dOffset) * iTbrFactor)));
  const int iFreq = std::max(1, (tbr->maximum() - tbr->minimum()) / 10);
  tbr->setTickInterval(iFreq);
  tbr->setPageStep(iFreq);
}

void TfrKqEditNumTbr::tbrChange(int iPos) {
  if (fInChange) return;
  const double dScale = std::pow(10.0, FDecimals);
  sValueTxtInt.clear();
  // With factor 100, offset -5 and two decimals, position 250 gives 2.5 - 5 = -2.5. Rounding to
  // the decimals removes binary remainders.
  dValueNew = std::round((iPos / double(iTbrFactor) + dOffset) * dScale) / dScale;
  ChangedP();
}

void TfrKqEditNumTbr::DoChangeP() {
  TfrKqEditNum::DoChangeP();
  // Runs after the base call because OnChangeNum may have changed the value there.
  const double d = std::round((dValueNew - dOffset) * iTbrFactor);
  const QSignalBlocker xBlock(tbr);
  tbr->setValue(static_cast<int>(std::clamp(d, -2147483647.0, 2147483647.0)));
}

void TfrKqEditNumTbr::CenterP() {
  sValueTxtInt.clear();
  dValueNew = FMin + (FMax - FMin) / 2;
  ChangedP();
}

bool TfrKqEditNumTbr::eventFilter(QObject* xObj, QEvent* e) {
  if (xObj == lbValue && e->type() == QEvent::MouseButtonDblClick) EditGuardedP([this] { CenterP(); });
  return TfrKqEditNum::eventFilter(xObj, e);
}
