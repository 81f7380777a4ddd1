// Shared pieces of the visual layer's tests: the application object, the
// recording log sink of the framework tests, and a helper that answers the
// next modal dialog.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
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
