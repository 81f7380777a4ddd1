// The observer list: a publisher owns one notifier per kind of event and
// calls NotifyP; every registered subscriber receives the value. GUI thread
// only, no locks.
#pragma once

#include <QList>
#include <QObject>
#include <array>
#include <cstring>
#include <functional>
#include <memory>

#include "KqConsole.h"

template <typename T>
class TKqNotifier : public QObject {
 public:
  using TProc = std::function<void(const T&)>;
  // A callable with an identity: registered once, removed by the same handle.
  using TProcRef = std::shared_ptr<const TProc>;
  static TProcRef xProcF(TProc xFn) { return std::make_shared<const TProc>(std::move(xFn)); }

  // Owned and freed by xOwner. A notifier created locked still notifies: the
  // lock count is bookkeeping for its publisher.
  explicit TKqNotifier(QObject* xOwner, bool fLocked = false) : QObject(xOwner) {
    if (fLocked) LockP();
  }

  void AddP(const TProcRef& xProc) {
    if (xProc) addP({xProc.get(), {}}, [xProc](const T& x) { (*xProc)(x); });
  }
  void RemoveP(const TProcRef& xProc) { removeP({xProc.get(), {}}); }
  // A method of a subscriber object; the pair (object, method) is its identity.
  template <typename O, typename M>
  void AddP(O* xObj, M xMethod) {
    addP(keyF(xObj, xMethod), [xObj, xMethod](const T& x) { (xObj->*xMethod)(x); });
  }
  template <typename O, typename M>
  void RemoveP(O* xObj, M xMethod) {
    removeP(keyF(xObj, xMethod));
  }

  // Calls every subscriber in registration order, on the caller's thread. A
  // subscriber that raises goes to the application's exception handler with
  // the notifier as sender, and the others are still called.
  void NotifyP(const T& xData) {
    for (qsizetype i = 0; i < xObservers.size(); ++i) {
      const TProc xFn = xObservers.at(i).xFn;  // a subscriber may remove itself
      try {
        xFn(xData);
      } catch (...) {
        try {
          ApplicationHandleExceptionP(this);
        } catch (...) {
        }
      }
    }
  }

  void LockP() { ++iLock; }
  void UnlockP() {
    if (iLock > 0) --iLock;
  }
  bool fIsLockedF() const { return iLock > 0; }
  bool fActive = true;
  qsizetype iCountF() const { return xObservers.size(); }

 private:
  struct TKey {
    const void* xObj;
    std::array<unsigned char, 2 * sizeof(void*)> aMethod;
    bool operator==(const TKey& o) const { return xObj == o.xObj && aMethod == o.aMethod; }
  };
  struct TObserver {
    TKey xKey;
    TProc xFn;
  };
  template <typename O, typename M>
  static TKey keyF(O* xObj, M xMethod) {
    static_assert(sizeof(M) <= 2 * sizeof(void*), "method pointer too large");
    TKey x{xObj, {}};
    std::memcpy(x.aMethod.data(), &xMethod, sizeof(M));
    return x;
  }
  void addP(const TKey& xKey, TProc xFn) {
    for (const TObserver& o : xObservers)
      if (o.xKey == xKey) return;
    xObservers.append({xKey, std::move(xFn)});
  }
  void removeP(const TKey& xKey) {
    for (qsizetype i = 0; i < xObservers.size(); ++i)
      if (xObservers.at(i).xKey == xKey) {
        xObservers.removeAt(i);
        return;
      }
  }

  int iLock = 0;
  QList<TObserver> xObservers;
};
