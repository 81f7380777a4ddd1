/*
 * Edits a vector through three number frames, one per axis. A change on an axis runs AxisChangeP,
 * which gathers all three numbers into FGLCoordinates3 and reports them; SetValueCoordinates goes
 * the other way. Both directions depend on fInChange, which silences the axes while the frame
 * itself sets them. The frame stays disabled until InitP has set ranges and handlers.
 */
#include "KqVclEditVector.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "KqExceptions.h"
#include "KqVclEditNum.h"

TfrKqEditVector::TfrKqEditVector(QObject* AOwner) : TfrKq(AOwner) {
  auto* xLay = new QVBoxLayout(this);
  xLay->setContentsMargins(0, 0, 0, 0);
  xLay->setSpacing(1);
  shTop = new QWidget(this);
  shTop->setObjectName(QStringLiteral("shTop"));
  shTop->setFixedHeight(4);
  shTop->setAutoFillBackground(true);
  QPalette xPal = shTop->palette();
  xPal.setColor(QPalette::Window, Qt::gray);
  shTop->setPalette(xPal);
  pnlCaption = new QWidget(this);
  pnlCaption->setObjectName(QStringLiteral("pnlCaption"));
  auto* xCapLay = new QHBoxLayout(pnlCaption);
  xCapLay->setContentsMargins(0, 0, 0, 0);
  lbCaption = new QLabel(pnlCaption);
  lbCaption->setObjectName(QStringLiteral("lbCaption"));
  xbtnCenter = new QPushButton(QStringLiteral(">0<"), pnlCaption);
  xbtnCenter->setObjectName(QStringLiteral("xbtnCenter"));
  xCapLay->addWidget(lbCaption, 1);
  xCapLay->addWidget(xbtnCenter);
  xLay->addWidget(shTop);
  xLay->addWidget(pnlCaption);
  const char* asNames[] = {"frX", "frY", "frZ"};
  TfrKqEditNum** axFr[] = {&frX, &frY, &frZ};
  for (int i = 0; i < 3; ++i) {
    *axFr[i] = xKqCreateF<TfrKqEditNum>(this);
    (*axFr[i])->setObjectName(QString::fromLatin1(asNames[i]));
    (*axFr[i])->SetCaption(QString(QChar(u'x' + i)));
    (*axFr[i])->setEnabled(false);
    xLay->addWidget(*axFr[i]);
  }
  setEnabled(false);
}

void TfrKqEditVector::InitP(TEditVectorType eEvt, int iDecimals, double dUserMin, double dUserMax,
                            double dUserStep) {
  TfrKq::InitP();
  setEnabled(true);
  // This type ignores the arguments passed in and uses the fixed values below.
  if (eEvt == evtNormal) {
    iDecimals = 5;
    dUserMin = -1;
    dUserMax = 1;
    dUserStep = 0.01;
  }
  // On a repeated call the axis handlers are already connected, and changing the range would
  // report half-finished coordinates.
  fInChange = true;
  for (TfrKqEditNum* x : {frX, frY, frZ}) {
    x->setEnabled(true);
    // Must come before the next two lines, since it derives decimals and step from the range: -1
    // to 1 would give 4 decimals, where evtNormal wants 5.
    x->MinMaxSetP(dUserMin, dUserMax, 0);
    x->SetDecimals(iDecimals);
    x->SetStep(dUserStep);
    x->OnChangeNum = [this](QObject*, double&) { AxisChangeP(); };
    x->OnChangeFixNum = [this](QObject* xSender, QString& s) { PasteSplitP(xSender, s); };
  }
  fInChange = false;
}

QString TfrKqEditVector::Caption() const {
  return lbCaption->text();
}

void TfrKqEditVector::SetCaption(const QString& s) {
  lbCaption->setText(s);
}

void TfrKqEditVector::AxisChangeP() {
  if (fInChange) return;
  FGLCoordinates3 = {frX->ValueNum(), frY->ValueNum(), frZ->ValueNum()};
  if (OnChangeCoordinates) OnChangeCoordinates(this, FGLCoordinates3);
}

void TfrKqEditVector::SetValueCoordinates(const TAffineVector& x) {
  if (x == FGLCoordinates3) return;
  FGLCoordinates3 = x;
  // Without the guard, setting frX would run AxisChangeP with the old y and z and overwrite the
  // vector just stored. One report follows at the end instead.
  fInChange = true;
  frX->SetValueNum(x[0]);
  frY->SetValueNum(x[1]);
  frZ->SetValueNum(x[2]);
  fInChange = false;
  if (OnChangeCoordinates) OnChangeCoordinates(this, FGLCoordinates3);
}

void TfrKqEditVector::PasteSplitP(QObject* xSender, QString& sText) {
  QString s = sText;
  while (s.contains(QStringLiteral("  "))) s.replace(QStringLiteral("  "), QStringLiteral(" "));
  const QStringList xParts = s.split(u' ');
  // Three numbers fill all axes whichever box received them. Two fill x and y, except in the z
  // box. Other counts return and let the normal commit read the text.
  if (xParts.size() != 3 && (xParts.size() != 2 || xSender == frZ)) return;
  TfrKqEditNum* const axFr[] = {frX, frY, frZ};
  for (qsizetype i = 0; i < xParts.size(); ++i) {
    axFr[i]->edValue->setText(xParts[i]);
    // This calls PasteSplitP again for the axis, but a single part has no space, so the inner call
    // returns at once.
    axFr[i]->EditCommitP();
  }
  throw EAbort();  // the commit in progress ends here
}

void TfrKqEditVector::RangeEqualSetP(double dMin, double dMax, int iBorderPerCent) {
  // For an axis without StepManual this also derives step and decimals anew, replacing those from
  // InitP.
  for (TfrKqEditNum* x : {frX, frY, frZ}) x->MinMaxSetP(dMin, dMax, iBorderPerCent);
}

void TfrKqEditVector::RangeSetP(const std::array<double, 3>& xVMin, const std::array<double, 3>& xVMax,
                                int iBorderPerCent) {
  TfrKqEditNum* const axFr[] = {frX, frY, frZ};
  // Each axis gets its own border, as the per cent value applies to that axis's range.
  for (size_t i = 0; i < 3; ++i) axFr[i]->MinMaxSetP(xVMin[i], xVMax[i], iBorderPerCent);
}
