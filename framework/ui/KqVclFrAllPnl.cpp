/*
 * Builds the title bar and the split client and bottom area in the constructor, where derived
 * frames then add their controls. InitP takes over a title set by the design and shows the panels
 * that have content; AfterConstruction settles the toolbar last. SetCaption keeps label and stored
 * caption equal.
 */
#include "KqVclFrAllPnl.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "KqGui.h"

namespace {

// Marks a title the design left untouched: InitP takes the label's text as caption when it differs
// from this.
const QString sTitlePlaceholder = QStringLiteral("Title");

QWidget* xPanelF(QWidget* xParent, const char* sName) {
  auto* x = new QWidget(xParent);
  x->setObjectName(QString::fromLatin1(sName));
  return x;
}

// Counts direct child widgets, hidden ones included; layouts alone do not count.
bool fHoldsControlsF(const QWidget* x) {
  return !x->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty();
}

}  // namespace

TfrKqAllPnl::TfrKqAllPnl(QObject* AOwner) : TfrKqAll(AOwner) {
  resize(695, 461);
  auto* xLay = new QVBoxLayout(this);
  xLay->setContentsMargins(0, 0, 0, 0);
  xLay->setSpacing(0);

  pnlTop = xPanelF(this, "pnlTop");
  pnlTop->setFixedHeight(22);
  auto* xTopLay = new QHBoxLayout(pnlTop);
  xTopLay->setContentsMargins(0, 0, 0, 0);
  pnlTopLeft = xPanelF(pnlTop, "pnlTopLeft");
  auto* xTopLeftLay = new QHBoxLayout(pnlTopLeft);
  xTopLeftLay->setContentsMargins(2, 0, 0, 0);
  xlbTitle = new QLabel(sTitlePlaceholder, pnlTopLeft);
  xlbTitle->setObjectName(QStringLiteral("xlbTitle"));
  QFont xFont = xlbTitle->font();
  xFont.setBold(true);
  xlbTitle->setFont(xFont);
  QPalette xPal = xlbTitle->palette();
  xPal.setColor(QPalette::WindowText, xQColorF(clHighlight));
  xlbTitle->setPalette(xPal);
  tbrTopLeft = new QToolBar(pnlTopLeft);
  tbrTopLeft->setObjectName(QStringLiteral("tbrTopLeft"));
  tbrTopLeft->setIconSize(QSize(16, 16));
  tbrTopLeft->addAction(acFrClose);
  // The toolbar makes the button itself, so it has to be fetched after the action was added.
  btnFrClose = qobject_cast<QToolButton*>(tbrTopLeft->widgetForAction(acFrClose));
  btnFrClose->setObjectName(QStringLiteral("btnFrClose"));
  xTopLeftLay->addWidget(xlbTitle);
  xTopLeftLay->addWidget(tbrTopLeft);
  xTopLay->addWidget(pnlTopLeft);
  xTopLay->addStretch();
  xLay->addWidget(pnlTop);

  spDetail = new QSplitter(Qt::Vertical, this);
  spDetail->setObjectName(QStringLiteral("spDetail"));
  spDetail->setHandleWidth(5);
  spDetail->setChildrenCollapsible(false);
  pnlCli = xPanelF(spDetail, "pnlCli");
  pnlBtm = xPanelF(spDetail, "pnlBtm");
  pnlBtm->resize(pnlBtm->width(), 41);
  spDetail->addWidget(pnlCli);
  spDetail->addWidget(pnlBtm);
  // Extra height goes to pnlCli; pnlBtm has no stretch of its own.
  spDetail->setStretchFactor(0, 1);
  spDetail->setSizes({400, 41});
  xLay->addWidget(spDetail, 1);

  mniFrClose = acFrClose;
  ppm->addAction(mniFrClose);
}

void TfrKqAllPnl::InitP() {
  // Before the base InitP, so the caption is in place when that translates the frame.
  if (xlbTitle->text() != sTitlePlaceholder) SetCaption(xlbTitle->text());
  TfrKqAll::InitP();
  pnlTop->setVisible(fHoldsControlsF(pnlTop));
  pnlBtm->setVisible(fHoldsControlsF(pnlBtm));
  // Handle 1 lies between the two panels. isHidden is asked because isVisible would still be false
  // for a panel whose frame is not shown yet. Controls added to pnlBtm after InitP do not bring it
  // back.
  spDetail->handle(1)->setVisible(!pnlBtm->isHidden() && fSpBtmShow);
}

void TfrKqAllPnl::AfterConstruction() {
  TfrKqAll::AfterConstruction();
  // With closing disabled and acFrClose as the sole action the count is 1 and the toolbar
  // disappears; a second action keeps it.
  tbrTopLeft->setVisible(acFrClose->isVisible() || tbrTopLeft->actions().size() > 1);
}

void TfrKqAllPnl::SetCaption(const QString& s) {
  TfrKqAll::SetCaption(s);
  if (xlbTitle->text() != s) xlbTitle->setText(s);
}
