/*
 * Prints the raw X, Y and Z of a range of points as text. DataSetP stores the data set and adapts
 * the limits of the two line boxes, while the text itself changes only when the action or a caller
 * runs DataShowP. The data set is borrowed and must stay alive while it is set here.
 */
#include "LasDataView.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "KqStrings.h"
#include "VennikData.h"

TfrLasDataView::TfrLasDataView(QObject* AOwner) : TfrKqAll(AOwner) {
  auto* xLay = new QVBoxLayout(this);
  xLay->setContentsMargins(0, 0, 0, 0);
  auto* xRow = new QHBoxLayout;
  edStart = new QSpinBox(this);
  edStart->setObjectName(QStringLiteral("edStart"));
  edStart->setRange(1, 1000);
  edStart->setValue(1);
  edEnd = new QSpinBox(this);
  edEnd->setObjectName(QStringLiteral("edEnd"));
  edEnd->setRange(1, 1000);
  edEnd->setValue(1000);
  acDataShow = new QAction(sTranslateF(QStringLiteral("Daten anzeigen")), this);
  auto* xBtn = new QToolButton(this);
  xBtn->setDefaultAction(acDataShow);
  xRow->addWidget(edStart);
  xRow->addWidget(edEnd);
  xRow->addWidget(xBtn);
  xRow->addStretch(1);
  mmoData = new QPlainTextEdit(this);
  mmoData->setObjectName(QStringLiteral("mmoData"));
  mmoData->setReadOnly(true);
  xLay->addLayout(xRow);
  xLay->addWidget(mmoData, 1);
  connect(acDataShow, &QAction::triggered, this, [this] { DataShowP(); });
}

void TfrLasDataView::DataSetP(TVennikData* x) {
  xVkd = x;
  // The limit never falls below 1000, so 250 points still give 1000; the upper bound keeps the
  // count within a spin box's int.
  const int iMax = static_cast<int>(std::clamp<int64_t>(x ? x->iPointDataCntF() : 0, 1000, INT32_MAX));
  edStart->setMaximum(iMax);
  edEnd->setMaximum(iMax);
}

void TfrLasDataView::DataShowP() {
  mmoData->clear();
  if (!xVkd) return;
  const int64_t iCnt = xVkd->iPointDataCntF();
  QString s;
  // Raw coordinates are whole numbers of up to 32 bits: printed as integers,
  // as a single float would round them above 2^24.
  for (int64_t i = edStart->value() - 1; i < std::min<int64_t>(edEnd->value(), iCnt); ++i) {
    const TLasPnt& p = xVkd->xPoints[i];
    s += QStringLiteral("[%1|%2|%3]\r").arg(p.X).arg(p.Y).arg(p.Z);
  }
  mmoData->setPlainText(s);
}
