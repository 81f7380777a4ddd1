/*
 * Holds a number in dValueNew and shows it as formatted text in the edit box inherited from the
 * text frame. Typing, arrow keys, the wheel and the two buttons change dValueNew and then call
 * ChangedP. DoValidateP limits the value to FMin and FMax, and DoChangeP lets the handler adjust
 * it and writes the text. Code that sets dValueNew directly clears sValueTxtInt first, because
 * DoValidateP would otherwise read that text back over the new number.
 */
#include "KqVclEditNum.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "KqConsole.h"
#include "KqGui.h"
#include "KqNumbers.h"
#include "KqPaintBox.h"

TScaleStep xScaleStepF(double dMin, double dMax, int iStepsMin, int iStepsMax) {
  const double dRange = dMax - dMin;
  // a range that is no number or has no end (a damaged file's bounds) has no scale either
  if (!(dRange >= 0.0001) || !std::isfinite(dRange)) return {1, 0};
  const double dExponent = std::trunc(std::log10(dRange));
  // the power in single precision, as the fields always took it; from 1e38 on
  // it has no single-precision value and is taken in double
  const float fPower = std::pow(10.0f, static_cast<float>(dExponent));
  double dStep = (std::isfinite(fPower) ? static_cast<double>(fPower) : std::pow(10.0, dExponent)) / 100;
  while (dRange / dStep > iStepsMax) dStep *= 2;
  while (iStepsMin > dRange / dStep) dStep /= 2;
  // Two places more than the step needs: step 0.01 gives 2 + 2 = 4, step 10 gives -1 + 2 = 1. The
  // 1e-9 keeps a logarithm a hair above a whole number from adding a place.
  return {dStep, std::max(0, static_cast<int>(std::ceil(-std::log10(dStep) - 1e-9)) + 2)};
}

double dStepAmountF(double dStep, Qt::KeyboardModifiers eMods) {
  const bool fShift = eMods.testFlag(Qt::ShiftModifier), fCtrl = eMods.testFlag(Qt::ControlModifier);
  if (fShift && fCtrl) return dStep / 100;
  if (fShift) return dStep / 10;
  if (fCtrl) return dStep * 10;
  return dStep;
}

TfrKqEditNum::TfrKqEditNum(QObject* AOwner) : TfrKqEditTxt(AOwner) {
  edValue->setAlignment(Qt::AlignRight);
  pnlUpDown = new QWidget(pnlEdit);
  pnlUpDown->setObjectName(QStringLiteral("pnlUpDown"));
  pnlUpDown->setFixedWidth(25);
  auto* xLay = new QVBoxLayout(pnlUpDown);
  xLay->setContentsMargins(0, 0, 0, 0);
  xLay->setSpacing(0);
  pbxUp = new TKqPaintBox(pnlUpDown, QStringLiteral("pbxUp"));
  pbxDn = new TKqPaintBox(pnlUpDown, QStringLiteral("pbxDn"));
  xLay->addWidget(pbxUp);
  xLay->addWidget(pbxDn);
  pnlEdit->layout()->addWidget(pnlUpDown);
  pnlUpDown->installEventFilter(this);

  tmRepeat = new QTimer(this);
  tmRepeat->setObjectName(QStringLiteral("tmRepeat"));
  tmRepeat->setInterval(300);
  connect(tmRepeat, &QTimer::timeout, this, [this] { EditGuardedP([this] { tmRepeatTimer(); }); });

  // The returned painter holds a reference to the polygon, so it draws the points pnlUpDownResize
  // stores later. The argument must therefore be a member, not a temporary.
  auto paintF = [](const QPolygon& x) {
    return [&x](QPainter& p) {
      p.setPen(xQColorF(clGrayText));
      p.setBrush(xQColorF(clGrayText));
      p.drawPolygon(x);
    };
  };
  pbxUp->OnPaint = paintF(xAopUp);
  pbxDn->OnPaint = paintF(xAopDn);
  pbxUp->OnClick = [this] { StepByP(FStep); };
  pbxDn->OnClick = [this] { StepByP(-FStep); };
  pbxUp->OnMouseDown = [this](QMouseEvent* e) { ButtonDownP(1, e->modifiers()); };
  pbxDn->OnMouseDown = [this](QMouseEvent* e) { ButtonDownP(-1, e->modifiers()); };
  pbxUp->OnMouseUp = pbxDn->OnMouseUp = [this](QMouseEvent*) { tmRepeat->stop(); };

  FStep = 1;
  FDecimals = 0;
  // The range replaces the two values above by step 10 and one decimal. Virtual calls in a
  // constructor stay in this class, so a derived frame has to repeat its own part of the range
  // setup.
  MinMaxSetP(0, 1000, 0);
}

int TfrKqEditNum::ValueInt() const {
  return static_cast<int>(Round(dValueNew));
}

void TfrKqEditNum::SetValueNum(double d) {
  if (fInChange) return;
  if (d == dValueNew && !std::isnan(d)) return;
  sValueTxtInt.clear();
  dValueNew = d;
  ChangedP();
}

void TfrKqEditNum::SetDecimals(int n) {
  FDecimals = std::min(n, iDecimalsMaxF());
  ChangedP();
}

void TfrKqEditNum::MinMaxStoreP(double dMin, double dMax) {
  FMin = dMin;
  FMax = dMax;
}

void TfrKqEditNum::MinMaxSetP(double dMin, double dMax, double dBorderPerCent) {
  if (dMin > dMax) std::swap(dMin, dMax);
  {
    const QScopedValueRollback xGuard(fInChange, true);
    // A range of 0 to 100 with 10 per cent becomes -10 to 110, and the step is derived from the
    // widened range.
    const double dBorder = (dMax - dMin) / 100 * dBorderPerCent;
    if (!FStepManual) {
      const TScaleStep x = xScaleStepF(dMin - dBorder, dMax + dBorder, 40, 1000);
      FStep = x.dStep;
      SetDecimals(x.iDecimals);  // no chain while the guard is set
    }
    MinMaxStoreP(dMin - dBorder, dMax + dBorder);
  }
  ChangedP();
}

double TfrKqEditNum::dReadF(const QString& s) const {
  try {
    return dStrToFloatLooseF(s, FDecimals > 0);
  } catch (const EConvertError&) {
    // Unreadable text keeps the present value, so a typing error does not reset the number.
    return dValueNew;
  }
}

void TfrKqEditNum::DoValidateP() {
  // Pending text wins over the number; the range limit comes after both.
  if (!sValueTxtInt.isEmpty()) dValueNew = dReadF(sValueTxtInt);
  dValueNew = std::min(std::max(dValueNew, FMin), FMax);
  TfrKqEdit::DoValidateP();
}

void TfrKqEditNum::DoChangeP() {
  // The handler gets the value by reference after DoValidateP's limit, and what it leaves there is
  // what the box shows.
  if (OnChangeNum) OnChangeNum(this, dValueNew);
  const QString s = sFloatThousandsF(dValueNew, FDecimals);
  // Known before the box takes it: a resize its text change sets off shows this value.
  sValueFull = sEditValueTxt = s;
  edValue->setText(s);
  if (fPopupCloseOnChange) PopupCloseP();
}

void TfrKqEditNum::EditCommitP() {
  QString s = edValue->text().trimmed();
  // An EAbort from the handler leaves here before the value is touched.
  if (OnChangeFixNum) OnChangeFixNum(this, s);
  sValueTxtInt.clear();
  dValueNew = dReadF(s);
  ChangedP();
}

void TfrKqEditNum::StepByP(double d) {
  if (fInChange) return;
  sValueTxtInt.clear();
  dValueNew += d;
  ChangedP();
}

void TfrKqEditNum::StepUpP(int iSteps) {
  sValueTxtInt.clear();
  // Wrapping starts only from exactly FMax. With a range of 0 to 10, two steps of 1 from 9 give
  // 11, which DoValidateP cuts to 10; the next call goes to FMin.
  if (dValueNew != FMax)
    dValueNew += iSteps * FStep;
  else if (FWrapMinMax)
    dValueNew = FMin;
  ChangedP();
}

void TfrKqEditNum::StepDnP(int iSteps) {
  sValueTxtInt.clear();
  if (dValueNew != FMin)
    dValueNew -= iSteps * FStep;
  else if (FWrapMinMax)
    dValueNew = FMax;
  ChangedP();
}

void TfrKqEditNum::StepP(bool fDown, int iSteps) {
  if (fDown)
    StepDnP(iSteps);
  else
    StepUpP(iSteps);
}

void TfrKqEditNum::EditWidthAutoP() {
  const int iDigits = static_cast<int>(QString::number(Round(FMax)).size());
  // The extra character is the decimal sign: a maximum of 1000 with one decimal gives 4 + 2 = 6.
  EditWidthFixP(iDigits + (FDecimals > 0 ? FDecimals + 1 : 0));
}

bool TfrKqEditNum::fEditKeyF(QKeyEvent* e) {
  if (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) {
    const double d = dStepAmountF(FStep, e->modifiers());
    EditGuardedP([&] { StepByP(e->key() == Qt::Key_Up ? d : -d); });
    return true;
  }
  return TfrKqEditTxt::fEditKeyF(e);
}

void TfrKqEditNum::wheelEvent(QWheelEvent* e) {
  const double d = dStepAmountF(FStep, e->modifiers());
  EditGuardedP([&] { StepByP(e->angleDelta().y() < 0 ? -d : d); });
  e->accept();
}

void TfrKqEditNum::ButtonDownP(double dSign, Qt::KeyboardModifiers eMods) {
  // The modifiers of the press set the step for the whole hold.
  dStepAuto = dSign * dStepAmountF(FStep, eMods);
  // The last hold may have left a short interval, so each press starts again at 200 ms.
  tmRepeat->setInterval(200);
  tmRepeat->start();
}

void TfrKqEditNum::tmRepeatTimer() {
  StepByP(dStepAuto);
  // The interval falls from 200 in steps of 20 to 60, then 40, where it stays.
  if (tmRepeat->interval() > 50) tmRepeat->setInterval(tmRepeat->interval() - 20);
}

bool TfrKqEditNum::eventFilter(QObject* xObj, QEvent* e) {
  if (xObj == pnlUpDown && e->type() == QEvent::Resize) pnlUpDownResize();
  return TfrKqEditTxt::eventFilter(xObj, e);
}

void TfrKqEditNum::pnlUpDownResize() {
  const int w = pnlUpDown->width(), h = pnlUpDown->height() / 2;
  pbxUp->setFixedHeight(h);
  // The lower button gets the odd pixel: a height of 25 splits into 12 and 13.
  const int m = (w - h) / 2, hDn = pnlUpDown->height() - h;
  xAopUp = QPolygon({QPoint(m, h - 2), QPoint(w / 2, 1), QPoint(w - m - 1, h - 2)});
  xAopDn = QPolygon({QPoint(m, 2), QPoint(w / 2, hDn - 2), QPoint(w - m - 1, 2)});
  pbxUp->update();
  pbxDn->update();
}
