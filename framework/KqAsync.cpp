/*
 * Keeps one list of objects for the whole program and deletes its last entry at each tick of a
 * one-second timer, which stops once the list is empty.
 */
#include "KqAsync.h"

#include <QList>
#include <QPointer>
#include <QTimer>

#include "KqConsole.h"

namespace {

// The free list and its timer, created on first use, living to the program's end.
class TFreeAsyncService {
 public:
  TFreeAsyncService() {
    xTimer.setInterval(1000);
    QObject::connect(&xTimer, &QTimer::timeout, [this] { TickP(); });
  }
  ~TFreeAsyncService() {
    for (const QPointer<QObject>& x : xList) delete x.data();
  }
  void AddP(QObject* xO) {
    xList.append(xO);
    // Starting a running timer begins its second anew.
    xTimer.start();
  }
  void TickP() {
    if (xList.isEmpty()) {
      LogP(QStringLiteral("FreeAsync fail"), ltWarning);
    } else {
      // Off the list before the delete, since a destructor may hand over further objects.
      const QPointer<QObject> x = xList.takeLast();
      delete x.data();
    }
    if (xList.isEmpty()) xTimer.stop();
  }
  QList<QPointer<QObject>> xList;
  QTimer xTimer;
};

TFreeAsyncService& xServiceF() {
  static TFreeAsyncService x;
  return x;
}

}  // namespace

void TFreeAsync::AddP(QObject* xO) {
  if (xO) xServiceF().AddP(xO);
}

int TFreeAsync::iCountF() {
  return static_cast<int>(xServiceF().xList.size());
}
