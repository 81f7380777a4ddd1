// Drives time-based changes of a scene: while enabled, calls its progress
// handler about every frame (16 ms) with the time since the last call and
// the time since it was enabled, in seconds.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>

class TKqCadencer : public QObject {
 public:
  explicit TKqCadencer(QObject* xParent = nullptr);

  bool fEnabledF() const { return xTimer.isActive(); }
  void EnabledSetP(bool f);
  std::function<void(double dDelta, double dTime)> OnProgress;

 private:
  QTimer xTimer;
  QElapsedTimer xClock;
  double dLast = 0;
};
