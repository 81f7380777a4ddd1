#include "LasGL3dControl.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "KqNumbers.h"
#include "LasGL3dView.h"
#include "LasSceneVector.h"
#include "LasViewFileLas.h"

namespace {

QAction* xActionF(QWidget* xOwner, const QString& sCaption, bool fCheckable = false) {
  auto* x = new QAction(sCaption, xOwner);
  x->setToolTip(sCaption);
  x->setCheckable(fCheckable);
  return x;
}

}  // namespace

TfrLasGL3dControl::TfrLasGL3dControl(TfrLasGL3dView* xViewIn) : QWidget(xViewIn), xView(xViewIn) {
  acViewLock = xActionF(this, QStringLiteral("Ansicht sperren"), true);
  acRangeSelSizeLock = xActionF(this, QStringLiteral("Größe sperren"), true);
  acScreenShot = xActionF(this, QStringLiteral("Bildschirmfoto"));
  acViewReset = xActionF(this, QStringLiteral("Ansicht zurücksetzen"));
  acViewTop = xActionF(this, QStringLiteral("Ansicht von oben"));
  acViewFront = xActionF(this, QStringLiteral("Ansicht von vorn"));
  connect(acScreenShot, &QAction::triggered, this,
          [this] { QApplication::clipboard()->setImage(xView->view->xSnapshotF()); });
  connect(acViewReset, &QAction::triggered, this, [this] {
    try {
      xView->ResetViewP();
    } catch (const std::exception&) {
    }
  });
  connect(acViewTop, &QAction::triggered, this, [this] {
    try {
      xView->ResetViewToP(2);
    } catch (const std::exception&) {
    }
  });
  connect(acViewFront, &QAction::triggered, this, [this] {
    try {
      xView->ResetViewToP(1);
    } catch (const std::exception&) {
    }
  });
  auto* xLay = new QVBoxLayout(this);
  auto* btnLock = new QToolButton(this);
  btnLock->setDefaultAction(acViewLock);
  btnLock->setToolButtonStyle(Qt::ToolButtonTextOnly);
  xLay->addWidget(btnLock);
  cbxViewCentered = new QCheckBox(QStringLiteral("Zentriert"), this);
  cbxViewCentered->setEnabled(false);
  cbxPickInfo = new QCheckBox(QStringLiteral("Punktinfo"), this);
  cbxRangeSelViewOnly = new QCheckBox(QStringLiteral("Nur Auswahl zeigen"), this);
  lbPickInfoHint = new QLabel(this);
  lbCam = new QLabel(this);
  lbCam->setTextInteractionFlags(Qt::TextSelectableByMouse);
  for (QWidget* x : {static_cast<QWidget*>(cbxViewCentered), static_cast<QWidget*>(cbxPickInfo),
                     static_cast<QWidget*>(cbxRangeSelViewOnly), static_cast<QWidget*>(lbPickInfoHint),
                     static_cast<QWidget*>(lbCam)})
    xLay->addWidget(x);
  xLay->addStretch();
}

void TfrLasGL3dControl::RangeEqualSetP(double dMin, double dMax, int iSteps) {
  dPosRangeMin = dMin;
  dPosRangeMax = dMax;
  iPosRangeSteps = iSteps;
}

void TfrLasGL3dControl::ControlUpdateCamP() {
  const TKqCamera* c = xView->cam;
  lbCam->setText(QStringLiteral("Kamera ") + sVectorToStrF(c->xPositionF()) + QStringLiteral("\nBrennweite ") +
                 sFloatDigitsF(c->dFocalLength, 4) + QStringLiteral("\nSkalierung ") + sFloatDigitsF(c->dSceneScale, 4) +
                 QStringLiteral("\nSichttiefe ") + sFloatDigitsF(c->dDepthOfView, 4));
}

void TfrLasGL3dControl::PosInfoPntAssignP(TLasViewFileLas* x) {
  const int64_t n = x->LpaNear().iCountF();
  lbPickInfoHint->setText((n >= 100 ? QStringLiteral("++") : QString::number(n)) + QStringLiteral(" Punkte"));
}

void TfrLasGL3dControl::PickRadiusStepP(int iDir) {
  dPickInfoRadius = iDir > 0 ? dPickInfoRadius * 1.1 : dPickInfoRadius / 1.1;
}
