// Shared pieces of the visual layer's tests: the application object, the
// recording log sink of the framework tests, a helper that answers the next
// modal dialog, a finder of cut captions, and what a saved picture shows.
#pragma once

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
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

// The cells a data grid shows whose text its column cuts, as "title: text":
// what a picture of a grid must not show after its columns took their
// optimal widths (the view draws a cell's text with a margin on each side).
template <typename TGrid>
QStringList asCutCellsF(TGrid* xGrid) {
  QStringList as;
  const QAbstractItemModel* xModel = xGrid->model();
  const QFontMetrics xFm = xGrid->fontMetrics();
  const int iMargins = 2 * (xGrid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, xGrid) + 1);
  const QRect xShown = xGrid->viewport()->rect();
  for (int i = 0; i < xGrid->ColumnCount(); ++i) {
    auto* x = xGrid->Column(i);
    if (!x->Visible || x->fIsBoolF() || xGrid->isColumnHidden(x->Index())) continue;
    for (int r = 0; r < xModel->rowCount(); ++r) {
      const QModelIndex xCell = xModel->index(r, x->Index());
      if (!xGrid->visualRect(xCell).intersects(xShown)) continue;
      const QString sText = xCell.data(Qt::DisplayRole).toString();
      if (xFm.horizontalAdvance(sText) + iMargins > xGrid->columnWidth(x->Index()))
        as << x->sTitleF() + ": " + sText;
    }
  }
  return as;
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

// --- pictures --------------------------------------------------------------

// The widget as a picture saved beside the test program, read back from the
// file: a null image when it was not written.
inline QImage xShotSavedF(QWidget* x, const QString& sFile) {
  QCoreApplication::processEvents();
  const QString sFn = QCoreApplication::applicationDirPath() + u'/' + sFile;
  if (!x->grab().save(sFn)) return {};
  return QImage(sFn).convertToFormat(QImage::Format_RGB32);
}

// Where xW lies in the picture of xRoot.
inline QRect xRectInF(QWidget* xW, QWidget* xRoot) {
  return QRect(xW->mapTo(xRoot, QPoint(0, 0)), xW->size());
}

// Whether two colours are alike (each channel within iTol).
inline bool fColourNearF(QRgb a, QRgb b, int iTol = 24) {
  return std::abs(qRed(a) - qRed(b)) <= iTol && std::abs(qGreen(a) - qGreen(b)) <= iTol &&
         std::abs(qBlue(a) - qBlue(b)) <= iTol;
}

// The pixels of the part r of a picture alike to xColour.
inline int iPixelsOfF(const QImage& x, QRect r, QRgb xColour, int iTol = 24) {
  int n = 0;
  r &= x.rect();
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int i = r.left(); i <= r.right(); ++i) n += fColourNearF(x.pixel(i, y), xColour, iTol);
  return n;
}

// The ground of the part r of a picture: its most common colour.
inline QRgb xGroundF(const QImage& x, QRect r) {
  QHash<QRgb, int> xCount;
  r &= x.rect();
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int i = r.left(); i <= r.right(); ++i) ++xCount[x.pixel(i, y)];
  QRgb xGround = 0;
  int iMost = -1;
  for (auto it = xCount.cbegin(); it != xCount.cend(); ++it)
    if (it.value() > iMost) iMost = it.value(), xGround = it.key();
  return xGround;
}

// The bands of rows of the part r whose pixels fInkF counts, at least
// iMinHigh rows high, each as the part of r it covers. A row inked over most
// of its width is a rule or a filled row, no band of its own.
template <typename F>
QList<QRect> axBandsF(const QImage& x, QRect r, F fInkF, int iMinHigh = 4) {
  QList<QRect> ax;
  r &= x.rect();
  int iHigh = 0;
  for (int y = r.top(); y <= r.bottom() + 1; ++y) {
    int iInk = 0;
    if (y <= r.bottom())
      for (int i = r.left(); i <= r.right(); ++i) iInk += fInkF(x.pixel(i, y));
    if (iInk > 0 && iInk < r.width() * 3 / 4) {
      ++iHigh;
      continue;
    }
    if (iHigh >= iMinHigh) ax << QRect(r.left(), y - iHigh, r.width(), iHigh);
    iHigh = 0;
  }
  return ax;
}

// The lines of writing in the part r of a picture: bands of rows holding
// ink, pixels much lighter or darker than the part's ground.
inline QList<QRect> axTextLinesF(const QImage& x, QRect r, int iMinHigh = 4) {
  const int iGround = qGray(xGroundF(x, r));
  return axBandsF(
      x, r, [iGround](QRgb c) { return std::abs(qGray(c) - iGround) > 60; }, iMinHigh);
}
inline int iTextLinesF(const QImage& x, QRect r, int iMinHigh = 4) {
  return int(axTextLinesF(x, r, iMinHigh).size());
}

// The bands of rows of the part r that show xColour over a stretch of at
// least iMinPixels pixels per row (filled rows count too).
inline int iColourBandsF(const QImage& x, QRect r, QRgb xColour, int iMinPixels = 20) {
  r &= x.rect();
  int iBands = 0;
  bool fIn = false;
  for (int y = r.top(); y <= r.bottom(); ++y) {
    int n = 0;
    for (int i = r.left(); i <= r.right(); ++i) n += fColourNearF(x.pixel(i, y), xColour, 8);
    const bool f = n >= iMinPixels;
    iBands += f && !fIn;
    fIn = f;
  }
  return iBands;
}
