#include "KqPaste.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

#include "KqConsole.h"
#include "KqStrings.h"

namespace kqpaste {

namespace {

void NothingPastedSayP() {
  // no semicolon in the text: the language file separates its columns by them
  const QString s = sTranslateF(QStringLiteral(
      "Die Zwischenablage enthält keinen Text (leer, oder das Programm, aus dem er kam, wurde beendet): nichts "
      "eingefügt."));
  LogP(s, ltWarning);  // a warning: the status line says it too
}

// The field a scroll area's viewport belongs to.
QWidget* xViewportOwnerF(QWidget* w) {
  auto* xArea = w ? qobject_cast<QAbstractScrollArea*>(w->parentWidget()) : nullptr;
  return xArea && xArea->viewport() == w ? xArea : nullptr;
}

class TPasteGuard : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* xObj, QEvent* e) override {
    const QEvent::Type eType = e->type();
    if (eType != QEvent::KeyPress && eType != QEvent::MouseButtonRelease && eType != QEvent::ContextMenu)
      return false;
    auto* w = qobject_cast<QWidget*>(xObj);
    if (!w) return false;
    if (eType == QEvent::KeyPress) {
      if (!static_cast<QKeyEvent*>(e)->matches(QKeySequence::Paste)) return false;
      return fPasteIntoF(w);
    }
    QWidget* xField = xFieldF(w);
    if (!xField) return false;
    if (eType == QEvent::MouseButtonRelease) {
      const auto* m = static_cast<QMouseEvent*>(e);
      if (m->button() != Qt::MiddleButton || !QGuiApplication::clipboard()->supportsSelection()) return false;
      // where the button was let go, as the field's own paste of the selection does
      const QPoint p = m->position().toPoint();
      if (auto* le = qobject_cast<QLineEdit*>(xField)) {
        le->deselect();
        le->setCursorPosition(le->cursorPositionAt(le->mapFrom(w, p)));
      } else if (auto* pe = qobject_cast<QPlainTextEdit*>(xField)) {
        pe->setTextCursor(pe->cursorForPosition(pe->viewport()->mapFrom(w, p)));
      } else if (auto* te = qobject_cast<QTextEdit*>(xField)) {
        te->setTextCursor(te->cursorForPosition(te->viewport()->mapFrom(w, p)));
      }
      return fPasteIntoF(xField, QClipboard::Selection);
    }
    // a spin box's menu is its own (its line edit's paste, read at once)
    if (xField != w && xField != xViewportOwnerF(w)) return false;
    return fMenuF(xField, static_cast<QContextMenuEvent*>(e)->globalPos());
  }

 private:
  // The field's own menu, its paste through fPasteIntoF.
  static bool fMenuF(QWidget* xField, const QPoint& xAt) {
    if (xField->contextMenuPolicy() != Qt::DefaultContextMenu) return false;
    QMenu* m = nullptr;
    if (auto* le = qobject_cast<QLineEdit*>(xField)) m = le->createStandardContextMenu();
    else if (auto* pe = qobject_cast<QPlainTextEdit*>(xField)) m = pe->createStandardContextMenu();
    else if (auto* te = qobject_cast<QTextEdit*>(xField)) m = te->createStandardContextMenu();
    if (!m) return false;
    // the text edits name their paste; the line edit's is known by its text
    const QString sLinePaste = QLineEdit::tr("&Paste");
    for (QAction* xOld : m->actions()) {
      if (xOld->objectName() != QLatin1String("edit-paste") &&
          !(xField->inherits("QLineEdit") && xOld->text().section(u'\t', 0, 0) == sLinePaste))
        continue;
      auto* xNew = new QAction(xOld->text(), m);
      xNew->setObjectName(QStringLiteral("edit-paste"));
      xNew->setShortcut(xOld->shortcut());
      xNew->setEnabled(xOld->isEnabled());
      QObject::connect(xNew, &QAction::triggered, xField, [f = QPointer<QWidget>(xField)] {
        if (f) fPasteIntoF(f);
      });
      m->insertAction(xOld, xNew);
      m->removeAction(xOld);
      delete xOld;
      break;
    }
    m->setAttribute(Qt::WA_DeleteOnClose);
    m->popup(xAt);
    return true;
  }
};

}  // namespace

std::optional<QString> xClipTextF(QClipboard::Mode eMode) {
  // Read once, and looked at again after each read: a read may serve the
  // window system's events, and the data goes with its owner.
  const QPointer<QMimeData> xData = const_cast<QMimeData*>(QGuiApplication::clipboard()->mimeData(eMode));
  if (!xData || !xData->hasText() || !xData) return std::nullopt;
  const QString s = xData->text();
  if (s.isEmpty()) return std::nullopt;
  return s;
}

QWidget* xFieldF(QWidget* w) {
  if (!w) return nullptr;
  if (QWidget* xOwner = xViewportOwnerF(w)) w = xOwner;
  if (auto* sb = qobject_cast<QAbstractSpinBox*>(w)) {
    if (sb->isReadOnly()) return nullptr;
    w = sb->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
  } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
    w = cb->lineEdit();
  }
  if (auto* le = qobject_cast<QLineEdit*>(w)) return le->isReadOnly() ? nullptr : le;
  if (auto* pe = qobject_cast<QPlainTextEdit*>(w)) return pe->isReadOnly() ? nullptr : pe;
  if (auto* te = qobject_cast<QTextEdit*>(w)) return te->isReadOnly() ? nullptr : te;
  return nullptr;
}

bool fPasteIntoF(QWidget* w, QClipboard::Mode eMode) {
  const QPointer<QWidget> xField = xFieldF(w);
  if (!xField) return false;
  const std::optional<QString> xText = xClipTextF(eMode);
  if (!xText) {
    NothingPastedSayP();
    return true;
  }
  if (!xField) return true;
  if (auto* le = qobject_cast<QLineEdit*>(xField)) {
    le->insert(*xText);
  } else if (auto* pe = qobject_cast<QPlainTextEdit*>(xField)) {
    pe->insertPlainText(*xText);
    pe->ensureCursorVisible();
  } else if (auto* te = qobject_cast<QTextEdit*>(xField)) {
    te->insertPlainText(*xText);
    te->ensureCursorVisible();
  }
  return true;
}

void GuardInstallP() {
  static QPointer<TPasteGuard> xGuard;
  if (xGuard || !qApp) return;
  xGuard = new TPasteGuard(qApp);
  qApp->installEventFilter(xGuard);
}

}  // namespace kqpaste
