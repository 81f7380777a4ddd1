/*
 * Connects a line edit to the frame's text value. Focus entry records the starting text in
 * sEditValueTxt; Enter or focus loss commits only if the box differs from it. sValueFull keeps the
 * whole text, because DisplayP may put a shortened form into the box while it has no focus.
 */
#include "KqVclEditTxt.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>

#include "KqConsole.h"
#include "KqNumbers.h"

TfrKqEditTxt::TfrKqEditTxt(QObject* AOwner) : TfrKqEdit(AOwner) {
  edValue = new QLineEdit(pnlEdit);
  edValue->setObjectName(QStringLiteral("edValue"));
  edValue->setFrame(false);
  pnlEdit->layout()->addWidget(edValue);
  edValue->installEventFilter(this);
}

void TfrKqEditTxt::EditWidthFixP(int iChars) {
  // From now on pnlEditResize skips the base's sizing, which leaves the widths set here in force.
  fEditWidthFix = true;
  edValue->setFixedWidth(lbValue->fontMetrics().horizontalAdvance(QString(iChars, u'0')) + 3);
  lbValue->setMinimumWidth(0);
  lbValue->setMaximumWidth(QWIDGETSIZE_MAX);
  static_cast<QBoxLayout*>(pnlEdit->layout())->setStretchFactor(lbValue, 1);
}

void TfrKqEditTxt::pnlEditResize() {
  if (!fEditWidthFix) TfrKqEdit::pnlEditResize();
  // The shortened form depends on the width, but a box being edited must keep what the user typed.
  if (!edValue->hasFocus()) DisplayP();
}

void TfrKqEditTxt::SetDisplayPreSuf(bool f) {
  fDisplayPreSuf = f;
  DisplayP();
}

QString TfrKqEditTxt::GetValueText() const {
  // Frames that hold their value in another form leave sValueTxtInt empty, and then the box text
  // counts.
  return sValueTxtInt.isEmpty() ? edValue->text() : sValueTxtInt;
}

void TfrKqEditTxt::DoChangeP() {
  TfrKqEdit::DoChangeP();
  // Known before the box takes it: a resize its text change sets off shows this value.
  sValueFull = sValueTxtInt;
  // The new text becomes the starting point, so leaving the box does not commit it again.
  sEditValueTxt = sValueTxtInt;
  edValue->setText(sValueTxtInt);
  if (!edValue->hasFocus()) DisplayP();
}

void TfrKqEditTxt::EditCommitP() {
  SetValueText(edValue->text());
}

void TfrKqEditTxt::ChangeByEditP() {
  if (edValue->text() != sEditValueTxt) EditCommitP();
}

void TfrKqEditTxt::DisplayP() {
  if (!fDisplayPreSuf) {
    if (!sValueFull.isEmpty() && edValue->text() != sValueFull) edValue->setText(sValueFull);
    return;
  }
  const QFontMetrics xFm = lbValue->fontMetrics();
  const int iWidth = edValue->width();
  QString s = sValueFull;
  if (xFm.horizontalAdvance(sValueFull) > iWidth && !sSufDelimiter.isEmpty()) {
    const qsizetype i = sValueFull.lastIndexOf(sSufDelimiter);
    s = i >= 0 ? sValueFull.mid(i + sSufDelimiter.size()) : sValueFull;
    if (s != sValueFull) {
      s = QStringLiteral(" ... ") + s;
      // Counts how many characters of the start fit into the space left, measured in widths of X.
      // With 200 pixels, 90 taken by " ... Plan.txt" and 10 per X, a is 11, and
      // "C:/Daten/Projekte/Haus/Plan.txt" becomes "C:/Daten/Pr ... Plan.txt".
      const int a =
          static_cast<int>(Round((iWidth - xFm.horizontalAdvance(s)) / double(xFm.horizontalAdvance(u'X'))));
      if (a > 3 && a + s.size() + 2 < sValueFull.size()) s = sValueFull.left(a) + s;
    }
  }
  edValue->setText(s);
}

// Qt event handlers must not let exceptions escape, so they end here; those other than EAbort are
// reported for the edit box.
void TfrKqEditTxt::EditGuardedP(const std::function<void()>& f) {
  try {
    f();
  } catch (const EAbort&) {
  } catch (...) {
    ApplicationHandleExceptionP(edValue);
  }
}

bool TfrKqEditTxt::fEditKeyF(QKeyEvent* e) {
  const bool fCtrl = e->modifiers().testFlag(Qt::ControlModifier);
  if (fCtrl && e->key() == Qt::Key_A) {
    edValue->selectAll();
    return true;
  }
  // Without a selection the whole text is copied; with one, the line edit does its own copying.
  if (fCtrl && e->key() == Qt::Key_C && !edValue->hasSelectedText()) {
    QApplication::clipboard()->setText(edValue->text());
    return true;
  }
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    EditGuardedP([this] { ChangeByEditP(); });
    return true;
  }
  return false;
}

bool TfrKqEditTxt::eventFilter(QObject* xObj, QEvent* e) {
  if (xObj == edValue) {
    switch (e->type()) {
      case QEvent::FocusIn:
        // The full text must be back before the next line records it, or the shortened form would
        // be taken as the value.
        if (fDisplayPreSuf) edValue->setText(sValueFull);
        sEditValueTxt = edValue->text();
        break;
      case QEvent::FocusOut:
        EditGuardedP([this] {
          ChangeByEditP();
          if (fDisplayPreSuf) {
            sValueFull = edValue->text();
            DisplayP();
          }
        });
        break;
      case QEvent::KeyPress:
        if (fEditKeyF(static_cast<QKeyEvent*>(e))) return true;
        break;
      default:
        break;
    }
  }
  return TfrKqEdit::eventFilter(xObj, e);
}
