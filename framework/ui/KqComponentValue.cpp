/*
 * Reads the value of a component as text and sets it again from such a text, so that settings can
 * be stored for many kinds of widgets. sGetF and SetP first offer the component to a user hook and
 * then try the known classes one after the other; the first match decides. The two chains must
 * stay in step, since what one writes the other has to parse. Windows have their own small format
 * of position and state parts, which sFormGetF writes and FormSetP reads.
 */
#include "KqComponentValue.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextEdit>
#include <memory>

#include "KqConsole.h"
#include "KqGui.h"
#include "KqNumbers.h"
#include "KqRadioGroup.h"
#include "KqStrings.h"
#include "KqVclGui.h"
#include "KqVclTextEditor.h"

namespace {

QString sBoolF(bool f) {
  return QString::fromLatin1(asBoolChar[f ? 1 : 0]);
}

void WarnP(const QString& sPattern, std::initializer_list<TFmtArg> args) {
  LogP(sFormatSafeF(sPattern, args), ltWarning);
}

// A dialog embedded in another widget is no window and so does not count as a form.
bool fIsFormF(const QObject* x) {
  const auto* w = qobject_cast<const QWidget*>(x);
  return w && w->isWindow() && (x->inherits("TfmKq") || x->inherits("QDialog") || x->inherits("QMainWindow"));
}

// The two Qt classes are compared by exact name: with inherits, every widget would pass as a
// QWidget and unsupported ones would no longer be reported.
bool fIsPanelF(const QObject* x) {
  const char* s = x->metaObject()->className();
  return x->inherits("TfrKq") || qstrcmp(s, "QWidget") == 0 || qstrcmp(s, "QFrame") == 0;
}

// An index text for list boxes and index combo boxes.
void IndexSetP(QObject* xComp, const QString& sValue, int iCount, const std::function<void(int)>& xSet,
               const char* sNotNumeric) {
  // A text that is no number is reported only if the caller gives a message for it, otherwise it
  // is ignored silently.
  bool fOk = false;
  const int i = sValue.trimmed().toInt(&fOk);
  if (!fOk) {
    if (sNotNumeric) WarnP(QString::fromLatin1(sNotNumeric), {xComp->objectName(), sValue});
    return;
  }
  // With three items, "2" is set, while "3" and "-1" only give a warning and leave the selection
  // as it was.
  if (i >= 0 && i < iCount)
    xSet(i);
  else
    WarnP(QStringLiteral("load[%s]: idx [%s] out of range"), {xComp->objectName(), sValue});
}

// A maximized, minimized or full-screen window gives the rectangle it returns to, so its normal
// size is not lost when it is stored in such a state.
QRect xFormRectF(const QWidget* x) {
  return x->isMaximized() || x->isMinimized() || x->isFullScreen() ? x->normalGeometry() : x->geometry();
}

QString sFormGetF(const QWidget* x, const QString& sOpt) {
  QString s;
  if (sOpt.contains(u's')) {
    const QRect r = xFormRectF(x);
    // Right and bottom are x plus width and y plus height, one more than QRect::right() and
    // bottom() give. FormSetP takes plain differences, so x 10 and width 100 are stored as 10 and
    // 110 and give 100 again.
    s += u's' + sRectToStrF(TRect{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()});
  }
  if (sOpt.contains(u'w')) {
    const Qt::WindowStates e = x->windowState();
    const int i = e.testFlag(Qt::WindowMinimized) ? 1 : (e.testFlag(Qt::WindowMaximized) ? 2 : 0);
    s += QStringLiteral("w(") + QString::number(i) + u')';
  }
  return s;
}

// The stored state: the number written by sFormGetF, or a state word.
Qt::WindowState eFormStateF(const QString& s) {
  bool fOk = false;
  const int i = s.toInt(&fOk);
  if (!fOk) return eWindowStateFromTextF(s);
  return i == 1 ? Qt::WindowMinimized : (i == 2 ? Qt::WindowMaximized : Qt::WindowNoState);
}

void FormSetP(QWidget* x, const QString& sValue) {
  QString s = sValue.trimmed();
  // Takes one part per round, a letter with its value in parentheses. For "w(2)" the closing one
  // is at index 3, the inner text is "2" and nothing is left over.
  while (!s.isEmpty()) {
    const QChar c = s.at(0);
    const qsizetype iClose = s.indexOf(u')');
    // An unreadable part ends the work, but parts before it have already been applied.
    if ((c != u's' && c != u'w') || s.size() < 2 || s.at(1) != u'(' || iClose < 0) {
      WarnP(QStringLiteral("fm val mismatch: %s"), {s});
      return;
    }
    const QString sInner = s.mid(2, iClose - 2);
    s = s.mid(iClose + 1).trimmed();
    if (c == u'w') {
      x->setWindowState(eFormStateF(sInner));
      continue;
    }
    const TRect r = xStrToRectF(sInner);
    // A window of fixed size is only moved; the stored size is ignored, as it may come from a
    // different layout of the window.
    const bool fFixed =
        x->minimumSize() == x->maximumSize() || (x->windowFlags() & Qt::MSWindowsFixedSizeDialogHint);
    QRect g;
    if (fFixed) {
      g = QRect(r.Left, r.Top, x->width(), x->height());
    } else {
      const QSize xMin = x->minimumSize();
      // A stored size below the minimum is raised to it, or to 320 by 200 where no minimum is set:
      // a width of 100 then becomes 320.
      g = QRect(r.Left, r.Top, std::max(r.Right - r.Left, xMin.width() > 0 ? xMin.width() : 320),
                std::max(r.Bottom - r.Top, xMin.height() > 0 ? xMin.height() : 200));
    }
    // The stored place may lie on a screen that is gone or smaller now. Only windows that can be
    // resized are also fitted to the screen size.
    g = xRectKeepVisibleF(fFixed ? g : xRectFitScreenF(g));
    if (fFixed)
      x->move(g.topLeft());
    else
      x->setGeometry(g);
  }
}

}  // namespace

TComponentValue* TComponentValue::xInstF() {
  // Created on the first call and owned here until the program ends; callers must not delete it.
  static const std::unique_ptr<TComponentValue> x = std::make_unique<TComponentValue>();
  return x.get();
}

QString TComponentValue::sGetF(QObject* xComp, const QString& sOpt) {
  if (!xComp) return QString();
  // The hook comes before all built-in classes, so it can replace their handling. Its text counts
  // only if it sets fHandled.
  if (OnUserGet) {
    bool fHandled = false;
    QString s;
    OnUserGet(xComp, s, sOpt, fHandled);
    if (fHandled) return s;
  }
  if (auto* x = qobject_cast<QAction*>(xComp)) return sBoolF(x->isChecked());
  // A text editor keeps its font size; its text is the frame's content, never a setting.
  if (auto* x = qobject_cast<TKqTextEditor*>(xComp)) return x->sComponentValueGetF(sOpt);
  // Recognized by class name and read through a property, so this code needs no declaration of the
  // class.
  if (xComp->inherits("TfrKqEdit")) return xComp->property("ValueText").toString();
  if (auto* x = qobject_cast<QLineEdit*>(xComp))
    return x->echoMode() == QLineEdit::Password ? sScrambleF(x->text()) : x->text();
  if (auto* x = qobject_cast<QCheckBox*>(xComp)) return sBoolF(x->isChecked());
  if (auto* x = qobject_cast<QRadioButton*>(xComp)) return sBoolF(x->isChecked());
  if (auto* x = qobject_cast<TKqRadioGroup*>(xComp)) return QString::number(x->ItemIndex());
  if (auto* x = qobject_cast<QListWidget*>(xComp)) return QString::number(x->currentRow());
  if (auto* x = qobject_cast<QComboBox*>(xComp)) {
    // A list-only combo box without a selection gives an empty text.
    if (sOpt == QStringLiteral("txt"))
      return x->isEditable() ? x->currentText()
                             : (x->currentIndex() >= 0 ? x->itemText(x->currentIndex()) : QString());
    if (sOpt == QStringLiteral("idx")) return QString::number(x->currentIndex());
    WarnP(QStringLiteral("get[%s]: invalid option"), {xComp->objectName()});
    return QString();
  }
  if (auto* x = qobject_cast<QPlainTextEdit*>(xComp)) return x->toPlainText();
  if (auto* x = qobject_cast<QTextEdit*>(xComp)) return x->toPlainText();
  if (auto* x = qobject_cast<QSpinBox*>(xComp)) return QString::number(x->value());
  if (fIsFormF(xComp)) return sFormGetF(static_cast<QWidget*>(xComp), sOpt);
  // Plain containers have no value of their own and give an empty text without the warning below.
  if (fIsPanelF(xComp)) return QString();
  WarnP(QStringLiteral("Unsupported config item [%s, %s]"), {xComp->objectName(), sOpt});
  return QString();
}

// Counterpart of sGetF with the same order of classes. A component that matches no branch is left
// alone without a warning.
void TComponentValue::SetP(QObject* xComp, const QString& sValue, const QString& sOpt) {
  if (!xComp) return;
  if (OnUserSet) {
    bool fHandled = false;
    OnUserSet(xComp, sValue, sOpt, fHandled);
    if (fHandled) return;
  }
  // Anything but the exact text for true, an empty value included, switches a check box, radio
  // button or action off.
  const bool fOne = sValue == QLatin1String(asBoolChar[1]);
  bool fOk = false;
  if (auto* x = qobject_cast<QAction*>(xComp)) {
    x->setChecked(fOne);
  } else if (auto* x = qobject_cast<TKqTextEditor*>(xComp)) {
    x->ComponentValueSetP(sValue, sOpt);
  } else if (xComp->inherits("TfrKqEdit")) {
    xComp->setProperty("ValueText", sValue);
  } else if (auto* x = qobject_cast<QLineEdit*>(xComp)) {
    // Undoes the scrambling that sGetF applies to password fields; the echo mode must therefore be
    // the same when storing and loading.
    x->setText(x->echoMode() == QLineEdit::Password ? sUnscrambleF(sValue) : sValue);
  } else if (auto* x = qobject_cast<QCheckBox*>(xComp)) {
    x->setChecked(fOne);
  } else if (auto* x = qobject_cast<QRadioButton*>(xComp)) {
    x->setChecked(fOne);
  } else if (auto* x = qobject_cast<TKqRadioGroup*>(xComp)) {
    // A text that is no number keeps the current choice.
    if (const int i = sValue.trimmed().toInt(&fOk); fOk) x->SetItemIndex(i);
  } else if (auto* x = qobject_cast<QListWidget*>(xComp)) {
    IndexSetP(
        xComp, sValue, x->count(), [x](int i) { x->setCurrentRow(i); }, nullptr);
  } else if (auto* x = qobject_cast<QComboBox*>(xComp)) {
    // In a list-only box the text must match an item including its case; if none does, findText
    // gives -1 and the selection is cleared.
    if (sOpt == QStringLiteral("txt")) {
      if (x->isEditable())
        x->setEditText(sValue);
      else
        x->setCurrentIndex(x->findText(sValue, Qt::MatchFixedString | Qt::MatchCaseSensitive));
    } else if (sOpt == QStringLiteral("idx")) {
      IndexSetP(
          xComp, sValue, x->count(), [x](int i) { x->setCurrentIndex(i); }, "load[%s]: idx [%s] not numeric");
    } else {
      WarnP(QStringLiteral("load[%s]: invalid option"), {xComp->objectName()});
    }
  } else if (auto* x = qobject_cast<QPlainTextEdit*>(xComp)) {
    x->setPlainText(sValue);
  } else if (auto* x = qobject_cast<QTextEdit*>(xComp)) {
    x->setPlainText(sValue);
  } else if (auto* x = qobject_cast<QSpinBox*>(xComp)) {
    // QSpinBox itself limits the number to its range, so a stored value outside it ends at the
    // nearest bound.
    if (const int i = sValue.trimmed().toInt(&fOk); fOk) x->setValue(i);
  } else if (fIsFormF(xComp)) {
    FormSetP(static_cast<QWidget*>(xComp), sValue);
  }
}
