/*
 * Builds the modal dialog's panels and ties its two buttons to actions. A click triggers the
 * action, which sets the modal result, and later changes of the action are copied back to its
 * button. Code that wants to rename, disable or hide OK or Cancel should therefore work on
 * acModalOk and acModalCancel, not on the buttons. InitP supplies the icons after construction.
 */
#include "KqVclDlg.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "KqRes.h"
#include "KqVclGui.h"
#include "KqVclMsg.h"

namespace {

// Only the text is taken over at once; icon, enabled and visible state reach the button with the
// action's next changed signal, such as the one setIcon raises in InitP. The button is the context
// of that connection, so the connection ends with the button.
QPushButton* xActionButtonF(QWidget* xParent, const char* sName, QAction* xAction) {
  auto* x = new QPushButton(xAction->text(), xParent);
  x->setObjectName(QString::fromLatin1(sName));
  x->setIconSize(QSize(16, 16));
  QObject::connect(x, &QPushButton::clicked, xAction, &QAction::trigger);
  QObject::connect(xAction, &QAction::changed, x, [x, xAction] {
    x->setText(xAction->text());
    x->setIcon(xAction->icon());
    x->setEnabled(xAction->isEnabled());
    x->setVisible(xAction->isVisible());
  });
  return x;
}

}  // namespace

TfmKqVclDlg::TfmKqVclDlg(QObject* AOwner) : TfmKqVclDlg(AOwner, QString()) {}

TfmKqVclDlg::TfmKqVclDlg(QObject* AOwner, const QString& sName) : TfmKq(AOwner, sName) {
  resize(494, 275);
  auto* xCentral = new QWidget(this);
  xCentral->setObjectName(QStringLiteral("xCentral"));
  setCentralWidget(xCentral);
  auto* xLay = new QVBoxLayout(xCentral);
  xLay->setContentsMargins(0, 0, 0, 0);
  pnlCli = new QWidget(xCentral);
  pnlCli->setObjectName(QStringLiteral("pnlCli"));
  pnlBtm = new QWidget(xCentral);
  pnlBtm->setObjectName(QStringLiteral("pnlBtm"));
  pnlBtm->setFixedHeight(31);
  xLay->addWidget(pnlCli, 1);
  xLay->addWidget(pnlBtm);

  acModalOk = xActionCreateF(al, QStringLiteral("acModalOk"), QStringLiteral("Ok"), -1,
                             [this] { SetModalResult(mrOk); });
  acModalCancel = xActionCreateF(al, QStringLiteral("acModalCancel"), QStringLiteral("Abbruch"), -1,
                                 [this] { SetModalResult(mrCancel); });
  auto* xBtnLay = new QHBoxLayout(pnlBtm);
  xBtnLay->setContentsMargins(4, 2, 4, 2);
  xBtnLay->addStretch();
  btnModalOk = xActionButtonF(pnlBtm, "btnModalOk", acModalOk);
  btnModalOk->setDefault(true);
  btnModalCancel = xActionButtonF(pnlBtm, "btnModalCancel", acModalCancel);
  xBtnLay->addWidget(btnModalOk);
  xBtnLay->addWidget(btnModalCancel);
}

void TfmKqVclDlg::InitP() {
  TfmKq::InitP();
  acModalOk->setProperty("ImageIndex", static_cast<int>(imgOk));
  acModalOk->setIcon(xImageF(imgOk));
  acModalCancel->setProperty("ImageIndex", static_cast<int>(imgCancel));
  acModalCancel->setIcon(xImageF(imgCancel));
}

void TfmKqVclDlg::showEvent(QShowEvent* e) {
  TfmKq::showEvent(e);
  // A main window 1000 wide at x = 100 puts a 494 wide dialog at 100 + 253 = 353. Without a main
  // window, or when this dialog is the main window, the position is left alone.
  if (const QWidget* xMain = xMainWindowF(); xMain && xMain != this) {
    const QRect g = xMain->frameGeometry();
    move(g.x() + (g.width() - width()) / 2, g.y() + (g.height() - height()) / 2);
  }
}

void TfmKqVclDlg::keyPressEvent(QKeyEvent* e) {
  // While OK is disabled the key goes on to the base class and does not accept the dialog.
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && acModalOk->isEnabled()) {
    acModalOk->trigger();
    return;
  }
  TfmKq::keyPressEvent(e);
}
