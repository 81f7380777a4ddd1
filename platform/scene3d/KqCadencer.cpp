/*
 * Turns a repeating timer into progress calls, measuring the real time passed, so a late tick
 * reports a longer step.
 */
#include "KqCadencer.h"

TKqCadencer::TKqCadencer(QObject* xParent) : QObject(xParent) {
  xTimer.setInterval(16);
  connect(&xTimer, &QTimer::timeout, this, [this] {
    const double t = double(xClock.nsecsElapsed()) * 1e-9;
    const double d = t - dLast;
    dLast = t;
    if (OnProgress) OnProgress(d, t);
  });
}

void TKqCadencer::EnabledSetP(bool f) {
  if (f == fEnabledF()) return;
  if (f) {
    xClock.start();
    // Reset together with the clock; a value kept from an earlier run would make the first step
    // negative.
    dLast = 0;
    xTimer.start();
  } else {
    xTimer.stop();
  }
}
