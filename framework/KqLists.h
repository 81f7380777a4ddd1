// Lists with callback iteration and add-if-absent, and a ring of the newest
// values. Plain containers without locks.
#pragma once

#include <QList>
#include <functional>
#include <memory>
#include <vector>

// Items compare with their operator== (object pointers by identity).
template <typename T>
class TListIt : public QList<T> {
 public:
  using QList<T>::QList;

  void IterateP(const std::function<void(const T&)>& xProc) const {
    for (const T& x : *this) xProc(x);
  }
  bool fIterateTillTrueF(const std::function<bool(const T&)>& xFunc) const {
    for (const T& x : *this)
      if (xFunc(x)) return true;
    return false;
  }
  bool fIterateReverseTillTrueF(const std::function<bool(const T&)>& xFunc) const {
    for (qsizetype i = this->size() - 1; i >= 0; --i)
      if (xFunc(this->at(i))) return true;
    return false;
  }
  // From the end backwards: the items up to and including the first one equal
  // to xStartBefore are passed over, the items in front of it are offered to
  // the function until it returns true. False when no item equals xStartBefore.
  bool fIterateReverseBeforeThisTillTrueF(const T& xStartBefore,
                                          const std::function<bool(const T&)>& xFunc) const {
    qsizetype i = this->size() - 1;
    while (i >= 0 && !(this->at(i) == xStartBefore)) --i;
    for (--i; i >= 0; --i)
      if (xFunc(this->at(i))) return true;
    return false;
  }
  // Appends the item unless an equal one is there; true when appended.
  bool fAddUniqueF(const T& xItm) {
    if (this->contains(xItm)) return false;
    this->append(xItm);
    return true;
  }
};

// A list that owns its objects.
template <typename T>
class TObjectListIt {
 public:
  TObjectListIt() = default;
  TObjectListIt(const TObjectListIt&) = delete;
  TObjectListIt& operator=(const TObjectListIt&) = delete;

  // Takes the object when it is not in the list yet (true); otherwise the
  // caller keeps it (false).
  bool fAddUniqueF(std::unique_ptr<T>& xItm) {
    for (const auto& x : xItems)
      if (x.get() == xItm.get()) return false;
    xItems.push_back(std::move(xItm));
    return true;
  }
  void IterateP(const std::function<void(T&)>& xProc) const {
    for (const auto& x : xItems) xProc(*x);
  }
  qsizetype Count() const { return static_cast<qsizetype>(xItems.size()); }
  T& Items(qsizetype i) const { return *xItems.at(static_cast<size_t>(i)); }
  void Clear() { xItems.clear(); }

 private:
  std::vector<std::unique_ptr<T>> xItems;
};

// A fixed number of slots holding the newest values.
template <typename T>
class TArrayRing {
 public:
  TArrayRing(unsigned iSize, const T& xClear) : xClearValue(xClear), data(std::max(1u, iSize)) { Clear(); }
  void Clear() { std::fill(data.begin(), data.end(), xClearValue); }
  void Add(const T& xItem) {
    data[iPos] = xItem;
    iPos = (iPos + 1) % Size();
  }
  // The value written iOffs additions before the newest one (modulo the size).
  T Get(unsigned iOffs) const {
    const unsigned n = iPos == 0 ? Size() - 1 : iPos - 1;
    const unsigned k = iOffs % Size();
    return data[k > n ? n - k + Size() : n - k];
  }
  unsigned Size() const { return static_cast<unsigned>(data.size()); }

 private:
  T xClearValue;
  unsigned iPos = 0;
  std::vector<T> data;
};
