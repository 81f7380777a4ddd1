/*
 * Builds the frameless mode dialog and passes each choice straight to the settings page, keeping
 * no copy of its own. The constructor only creates the controls; InitP then fills them from
 * frSettings, so the settings page has to exist by then. A mode button stores the mode, sets the
 * modal result and closes the window, in that order. Without a settings page nothing is stored,
 * but the mode buttons still end the dialog.
 */
#include "UserModeSelect.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "KqComponent.h"
#include "KqConsole.h"
#include "KqRes.h"
#include "KqVclEditBtnRow.h"
#include "KqVclGui.h"
#include "KqVclMsg.h"
#include "Settings.h"

TfmUserModeSelect* fmUserModeSelect = nullptr;

namespace {

QLabel* xLbCentredF(QWidget* xParent, const char* sName, const QString& s, int iPointSize) {
  auto* x = new QLabel(s, xParent);
  x->setObjectName(QString::fromLatin1(sName));
  x->setAlignment(Qt::AlignCenter);
  QFont xFont = x->font();
  xFont.setPointSize(iPointSize);
  x->setFont(xFont);
  return x;
}

}  // namespace

TfmUserModeSelect::TfmUserModeSelect(QObject* AOwner) : TfmKq(AOwner) {
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  setFixedSize(483, 316);
  auto* xCli = new QWidget(this);
  xCli->setObjectName(QStringLiteral("pnlCli"));
  xCli->setAutoFillBackground(true);
  setCentralWidget(xCli);
  auto* xLay = new QVBoxLayout(xCli);
  xLay->setContentsMargins(16, 12, 16, 12);

  lbUserModeT = xLbCentredF(xCli, "lbUserModeT", QStringLiteral("Bitte Benutzermodus wählen:"), 12);
  lbTavenor = xLbCentredF(xCli, "lbTavenor", QStringLiteral("tavenor"), 18);
  QFont xFont = lbTavenor->font();
  xFont.setBold(true);
  lbTavenor->setFont(xFont);
  xLay->addWidget(lbUserModeT);
  xLay->addWidget(lbTavenor);

  auto xBtnF = [this, xCli](const char* sName, const char* sCaption, int iTag, int iImg) {
    auto* x = new QPushButton(QString::fromUtf8(sCaption), xCli);
    x->setObjectName(QString::fromLatin1(sName));
    // The tag carries the mode: btnUserModeClick reads it back, so both buttons share one handler.
    TagSetP(x, iTag);
    if (fmRes) x->setIcon(fmRes->iml32->xIconF(iImg));
    x->setIconSize(QSize(32, 32));
    x->setMinimumSize(160, 56);
    x->setFocusPolicy(Qt::StrongFocus);
    // The filter sees a key press before the button does, which lets eventFilter turn Enter into a
    // click.
    x->installEventFilter(this);
    // Exceptions are caught here because Qt does not support them leaving a slot and passing
    // through its event loop.
    connect(x, &QPushButton::clicked, this, [this, x] {
      try {
        btnUserModeClick(x);
      } catch (...) {
        ApplicationHandleExceptionP(x);
      }
    });
    return x;
  };
  btnUserModeSimple = xBtnF("btnUserModeSimple", "Einfach", lumSimple, imgUserSimple);
  btnUserModeExpert = xBtnF("btnUserModeExpert", "Experte", lumExpert, imgUserExpert);
  auto* xBtns = new QHBoxLayout;
  xBtns->addStretch();
  xBtns->addWidget(btnUserModeSimple);
  xBtns->addSpacing(24);
  xBtns->addWidget(btnUserModeExpert);
  xBtns->addStretch();
  xLay->addSpacing(8);
  xLay->addLayout(xBtns);
  xLay->addSpacing(8);

  cbxRememberChoice = new QCheckBox(QStringLiteral("Nicht mehr fragen"), xCli);
  cbxRememberChoice->setObjectName(QStringLiteral("cbxRememberChoice"));
  // Uses clicked, not toggled: setChecked in InitP does not emit it, so filling the box writes
  // nothing back.
  connect(cbxRememberChoice, &QCheckBox::clicked, this, [this] { cbxRememberChoiceClick(); });
  auto* xRemember = new QHBoxLayout;
  xRemember->addStretch();
  xRemember->addWidget(cbxRememberChoice);
  xRemember->addStretch();
  xLay->addLayout(xRemember);
  xLay->addStretch();

  frLang = xKqCreateF<TfrKqEditBtnRow>(xCli);
  frLang->setObjectName(QStringLiteral("frLang"));
  frLang->setFixedHeight(30);
  // the row's buttons keep a gap each beyond the shared width
  auto* xLangRow = new QHBoxLayout;
  xLangRow->setContentsMargins(0, 0, 12, 0);
  xLangRow->addWidget(frLang);
  xLay->addLayout(xLangRow);
  setTabOrder(btnUserModeSimple, btnUserModeExpert);
  setTabOrder(btnUserModeExpert, cbxRememberChoice);
}

void TfmUserModeSelect::InitP() {
  TfmKq::InitP();
  if (!frSettings) return;
  frLang->InitBtnP(frSettings->axLang);
  frLang->SetItemIndex(frSettings->frLang->ItemIndex());
  // Set after SetItemIndex, so taking over the page's language cannot come back through this
  // handler.
  frLang->OnChange = [this](QObject*) {
    if (frSettings) frSettings->frLang->SetValueText(QString::number(frLang->ItemIndex()));
  };
  // The two boxes are opposites: asking switched on in the settings shows here as not ticked.
  cbxRememberChoice->setChecked(!frSettings->cbxAskUserMode->isChecked());
  frSettings->FrLangChange(frLang->ItemIndex());
}

void TfmUserModeSelect::btnUserModeClick(QPushButton* xBtn) {
  // Any tag other than lumSimple counts as expert.
  if (frSettings) frSettings->UserModeSetP(iTagF(xBtn) == lumSimple ? lumSimple : lumExpert);
  // Has to come before close, since closeEvent refuses every close while the result is not mrOk.
  SetModalResult(mrOk);
  if (isVisible()) close();
}

void TfmUserModeSelect::cbxRememberChoiceClick() {
  if (frSettings) frSettings->cbxAskUserMode->setChecked(!cbxRememberChoice->isChecked());
}

void TfmUserModeSelect::closeEvent(QCloseEvent* e) {
  if (ModalResult() != mrOk) {
    e->ignore();
    return;
  }
  TfmKq::closeEvent(e);
}

void TfmUserModeSelect::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) return;  // no way out but a mode
  TfmKq::keyPressEvent(e);
}

void TfmUserModeSelect::showEvent(QShowEvent* e) {
  TfmKq::showEvent(e);
  // Centres the dialog on the main window: at 483 x 316 its own centre is (241, 157), so a main
  // window centred at (960, 540) puts the top left corner at (719, 383).
  if (const QWidget* xMain = xMainWindowF(); xMain && xMain != this)
    move(xMain->geometry().center() - rect().center());
  (frSettings && frSettings->LasUserMode() == lumSimple ? btnUserModeSimple : btnUserModeExpert)->setFocus();
}

bool TfmUserModeSelect::eventFilter(QObject* xObj, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    const int iKey = static_cast<QKeyEvent*>(e)->key();
    if ((iKey == Qt::Key_Return || iKey == Qt::Key_Enter) && (xObj == btnUserModeSimple || xObj == btnUserModeExpert)) {
      // Goes through the clicked signal, so the keyboard takes the same path as the mouse;
      // returning true then keeps the key from being handled again.
      static_cast<QPushButton*>(xObj)->click();
      return true;
    }
  }
  return TfmKq::eventFilter(xObj, e);
}
