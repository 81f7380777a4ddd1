/*
 * Lays out the caption and edit panel and runs the change chain that edit frames share. A new text
 * is stored in sValueTxtInt, then ChangedP validates and raises the change events while fInChange
 * blocks a second run. Handlers get the text from the virtual GetValueText, and what they make of
 * it goes back to sValueTxtInt, so a descendant that keeps its value elsewhere must read it back
 * from there. Popup hosts are found through the component owner.
 */
#include "KqVclEdit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopedValueRollback>

#include "KqComponent.h"
#include "KqExceptions.h"
#include "KqNumbers.h"

TfrKqEdit::TfrKqEdit(QObject* AOwner) : TfrKq(AOwner) {
  resize(168, 20);
  auto* xLay = new QVBoxLayout(this);
  xLay->setContentsMargins(0, 0, 0, 0);
  xLay->setSpacing(0);
  pnlEdit = new QWidget(this);
  pnlEdit->setObjectName(QStringLiteral("pnlEdit"));
  auto* xEditLay = new QHBoxLayout(pnlEdit);
  xEditLay->setContentsMargins(0, 0, 0, 0);
  xEditLay->setSpacing(2);
  lbValue = new QLabel(QStringLiteral("Titel"), pnlEdit);
  lbValue->setObjectName(QStringLiteral("lbValue"));
  xEditLay->addWidget(lbValue);
  xLay->addWidget(pnlEdit);
  xLay->addStretch();
  pnlEdit->installEventFilter(this);
}

void TfrKqEdit::InitP() {
  TfrKq::InitP();
  SetWidthCaptionPerCent(33);
}

bool TfrKqEdit::eventFilter(QObject* xObj, QEvent* e) {
  if (xObj == pnlEdit && e->type() == QEvent::Resize) pnlEditResize();
  return TfrKq::eventFilter(xObj, e);
}

// A panel 168 wide at 33 per cent gives 55.44, so a caption of 55 pixels. With a fixed caption
// width the label keeps the width it last had.
void TfrKqEdit::pnlEditResize() {
  if (!fWidthCaptionFix)
    lbValue->setFixedWidth(static_cast<int>(Round(pnlEdit->width() / 100.0 * bWidthCaptionPerCent)));
}

QString TfrKqEdit::Caption() const {
  return lbValue->text();
}

void TfrKqEdit::SetCaption(const QString& s) {
  lbValue->setText(s);
  // A non-empty caption shows the label again even after SetCaptionHide(true); an empty one leaves
  // its visibility as it is.
  if (!s.isEmpty()) SetCaptionHide(false);
}

void TfrKqEdit::SetCaptionHide(bool f) {
  fCaptionHide = f;
  lbValue->setVisible(!f);
}

void TfrKqEdit::SetWidthCaptionPerCent(int i) {
  bWidthCaptionPerCent = i;
  pnlEditResize();
}

void TfrKqEdit::SetWidthCaptionFix(bool f) {
  fWidthCaptionFix = f;
  pnlEditResize();
}

void TfrKqEdit::SetValueText(const QString& s) {
  if (fInChange || s == sValueTxtInt) return;
  sValueTxtInt = s;
  ChangedP();
}

void TfrKqEdit::ChangedP() {
  if (fInChange) return;
  // The rollback resets fInChange even when a handler throws; otherwise the frame would ignore all
  // later changes.
  const QScopedValueRollback xGuard(fInChange, true);
  DoValidateP();
  DoChangeP();
}

// After one LockP, the first call takes the count from 1 to 0 without running the chain; a further
// call runs it.
void TfrKqEdit::UnlockP() {
  if (iLockCnt > 0)
    --iLockCnt;
  else
    ChangedP();
}

void TfrKqEdit::TextEventP(const TOnChangeText& xEvent) {
  if (!xEvent) return;
  QString s = GetValueText();
  const QString sBefore = s;
  xEvent(this, s);
  // Written directly, because SetValueText ignores calls while the chain runs.
  if (s != sBefore) sValueTxtInt = s;
}

void TfrKqEdit::DoChangeP() {
  if (OnChange) OnChange(this);
  TextEventP(OnChangeText);
  // Closing comes last, after both change events have run.
  if (fPopupCloseOnChange) PopupCloseP();
}

void TfrKqEdit::DoValidateP() {
  TextEventP(OnValidate);
}

bool TfrKqEdit::fInPopupF() const {
  return dynamic_cast<IKqPopupHost*>(xComponentOwnerF(this)) != nullptr;
}

void TfrKqEdit::PopupCloseP() {
  if (auto* x = dynamic_cast<IKqPopupHost*>(xComponentOwnerF(this))) x->HideP(false);
}

IKqPopupHost* TfrKqEdit::xPopupF() const {
  auto* x = dynamic_cast<IKqPopupHost*>(xComponentOwnerF(this));
  if (!x) throw EOwnUnexpected(QStringLiteral("No popup edit"));
  return x;
}
