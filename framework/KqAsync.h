// Deferred freeing: an object handed over here is freed later, one per
// second, the most recently added first, so that an object can hand itself
// over from inside its own event handler. GUI thread only.
#pragma once

#include <QObject>

class TFreeAsync {
 public:
  // Takes ownership of xO and starts the free timer.
  static void AddP(QObject* xO);
  // Objects waiting to be freed.
  static int iCountF();
};
