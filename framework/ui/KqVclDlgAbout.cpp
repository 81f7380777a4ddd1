/*
 * Shows the about text and the version in a read-only field that fills the client panel, with
 * Cancel hidden.
 */
#include "KqVclDlgAbout.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "KqConsole.h"
#include "KqStrings.h"
#include "KqVclMsg.h"

TfmKqVclDlgAbout::TfmKqVclDlgAbout(QObject* AOwner) : TfmKqVclDlg(AOwner, QStringLiteral("fmDlgAbout")) {
  resize(314, 171);
  setWindowTitle(QStringLiteral("Über..."));
  xmmo = new QPlainTextEdit(pnlCli);
  xmmo->setObjectName(QStringLiteral("xmmo"));
  xmmo->setReadOnly(true);
  xmmo->setFrameShape(QFrame::NoFrame);
  auto* xLayout = new QVBoxLayout(pnlCli);
  xLayout->setContentsMargins(0, 0, 0, 0);
  xLayout->addWidget(xmmo);
}

void TfmKqVclDlgAbout::InitP() {
  setObjectName(QStringLiteral("fmDlgAbout"));
  TfmKqVclDlg::InitP();
  // The action is hidden, not btnModalCancel: the button copies the action's visibility on every
  // change, so a button hidden directly would reappear with the next one.
  acModalCancel->setVisible(false);
  xmmo->setPlainText(xKqInstanceF().sDlgAboutTextF() + QStringLiteral("\n\n") +
                     sTranslateF(QStringLiteral("Version")) + u' ' + sVersionF());
}

void TfmKqVclDlgAbout::keyPressEvent(QKeyEvent* e) {
  // Handled ahead of the base class, so Escape also ends with mrOk, and Enter does so even while
  // acModalOk is disabled.
  if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    SetModalResult(mrOk);
    return;
  }
  TfmKqVclDlg::keyPressEvent(e);
}
