// A set of enumeration values, one bit per ordinal (the ordinals stay below 64).
#pragma once

#include <cstdint>
#include <initializer_list>

// Ordinals 0 and 3 give iBits 1 + 8 = 9, so tests, changes and comparison are plain integer
// operations.
template <typename E>
class TSet {
 public:
  constexpr TSet() = default;
  constexpr TSet(std::initializer_list<E> xItems) {
    for (E e : xItems) iBits |= bit(e);
  }
  constexpr bool Contains(E e) const { return (iBits & bit(e)) != 0; }
  constexpr bool IsEmpty() const { return iBits == 0; }
  // Returns the set itself, so calls can be chained; including a value twice changes nothing.
  constexpr TSet& Include(E e) {
    iBits |= bit(e);
    return *this;
  }
  constexpr TSet& Exclude(E e) {
    iBits &= ~bit(e);
    return *this;
  }
  constexpr uint64_t Bits() const { return iBits; }
  constexpr bool operator==(const TSet&) const = default;

 private:
  // The 1 is 64 bits wide before the shift, as an int could not reach the upper ordinals. Shifting
  // by 64 or more is undefined.
  static constexpr uint64_t bit(E e) { return uint64_t{1} << static_cast<unsigned>(e); }
  uint64_t iBits = 0;
};
