// Shared pieces of the visual layer's tests: the application object, the
// recording log sink of the framework tests, a helper that answers the next
// modal dialog, and a finder of cut captions.
#pragma once

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <algorithm>
#include <QTimer>
#include <functional>

#include "../../tests/KqTestSupport.h"

// The one application object of the test program, created on first use.
inline QApplication& xUiAppF() {
  static int argc = 1;
  static char sName[] = "frameworkui_tests";
  static char* argv[] = {sName, nullptr};
  if (!QCoreApplication::instance()) new QApplication(argc, argv);
  return *qobject_cast<QApplication*>(QCoreApplication::instance());
}

// Calls xAnswer with the next modal dialog as soon as it is shown.
inline void ModalAnswerP(const std::function<void(QDialog*)>& xAnswer) {
  auto* xTimer = new QTimer(&xUiAppF());
  xTimer->setInterval(10);
  QObject::connect(xTimer, &QTimer::timeout, xTimer, [xTimer, xAnswer] {
    auto* xDlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!xDlg || !xDlg->isVisible()) return;
    xTimer->stop();
    xTimer->deleteLater();
    xAnswer(xDlg);
  });
  xTimer->start();
}

// For pictures: widens the data grid's columns whose title the fitted
// widths cut off (the widths follow the cell texts only).
template <typename TGrid>
void GridTitlesFitP(TGrid* xGrid) {
  const QFontMetrics xFm = xGrid->horizontalHeader()->fontMetrics();
  for (int i = 0; i < xGrid->ColumnCount(); ++i) {
    auto* x = xGrid->Column(i);
    x->Width = std::max(x->Width, xFm.horizontalAdvance(x->sTitleF()) + 12);
    xGrid->setColumnWidth(x->Index(), x->Width);
  }
}

// The captions that a user sees cut below xRoot, as "name: text": a shown
// label, button, check or radio box narrower than its text (one that wraps
// its text: lower than its lines), with a neighbour lying over its text, or
// reaching out of a widget that holds it (content of a scroll area counts as
// whole: it scrolls into view).
inline QStringList asCutCaptionsF(QWidget* xRoot) {
  QStringList as;
  for (QWidget* w : xRoot->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(xRoot)) continue;
    QString sText;
    int iNeed = 0;
    if (auto* l = qobject_cast<QLabel*>(w)) {
      if (l->text().isEmpty() || l->textFormat() == Qt::RichText) continue;
      sText = l->text();
      iNeed = l->fontMetrics().horizontalAdvance(sText) + 2 * l->margin() + l->frameWidth() * 2 + l->indent();
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
      if (b->text().isEmpty()) continue;
      sText = b->text();
      // a push button's hint holds a style's least width; its text is what counts
      iNeed = qobject_cast<QPushButton*>(b) ? b->fontMetrics().horizontalAdvance(QString(sText).remove(u'&')) + 4
                                            : b->sizeHint().width() - 2;
    } else {
      continue;
    }
    const QString sWhat = w->objectName() + QStringLiteral(": ") + sText;
    // a caption that wraps its words fills its width: cut where it is lower
    // than its lines there, or narrower than its longest word
    const bool fWraps = qobject_cast<QLabel*>(w) ? qobject_cast<QLabel*>(w)->wordWrap() : w->hasHeightForWidth();
    if (fWraps) {
      const int iHigh = w->heightForWidth(w->width());
      if (w->height() < iHigh || w->width() < w->minimumSizeHint().width()) {
        as << sWhat + QStringLiteral(" (%1 x %2 < %3 x %4)")
                          .arg(w->width())
                          .arg(w->height())
                          .arg(w->minimumSizeHint().width())
                          .arg(iHigh);
        continue;
      }
      iNeed = w->width();
    }
    if (w->width() < iNeed) {
      as << sWhat + QStringLiteral(" (%1 < %2)").arg(w->width()).arg(iNeed);
      continue;
    }
    // a shown neighbour lying over the text (a later sibling is drawn above;
    // an earlier one, such as a marker lowered behind a button, is not over it)
    const QRect rText(w->pos(), QSize(iNeed, w->height()));
    bool fCovered = false;
    const QObjectList axSib = w->parentWidget()->children();
    for (qsizetype i = axSib.indexOf(w) + 1; i < axSib.size(); ++i) {
      QObject* o = axSib[i];
      auto* n = qobject_cast<QWidget*>(o);
      if (n && n != w && !n->isWindow() && n->isVisibleTo(xRoot) && n->geometry().intersects(rText)) {
        as << sWhat + QStringLiteral(" (under %1)").arg(n->objectName());
        fCovered = true;
        break;
      }
    }
    if (fCovered) continue;
    // clipped by a holder on the way up, unless a scroll area holds it
    QRect r = w->rect();
    for (QWidget* x = w; x && x != xRoot; x = x->parentWidget()) {
      QWidget* p = x->parentWidget();
      if (!p) break;
      if (qobject_cast<QAbstractScrollArea*>(p->parentWidget()) &&
          qobject_cast<QAbstractScrollArea*>(p->parentWidget())->viewport() == p)
        break;
      r.translate(x->pos());
      const QRect rIn = r & p->rect();
      if (rIn != r) {
        as << sWhat + QStringLiteral(" (out of %1)").arg(p->objectName());
        break;
      }
    }
  }
  return as;
}
