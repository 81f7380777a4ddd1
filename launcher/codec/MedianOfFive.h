// Running median of the last five values, kept sorted with a flag that says
// which end the next value replaces.
#pragma once

#include <cstdint>

class MedianOfFive {
 public:
  MedianOfFive() { init(); }
  void init() {
    m[0] = m[1] = m[2] = m[3] = m[4] = 0;
    high = true;
  }
  int32_t get() const { return m[2]; }
  // The value that leaves is the largest while high is set and the smallest otherwise, whatever
  // its age. Adding 5, 7 and 6 to a fresh object gives {0,0,0,0,5}, {0,0,0,5,7} and {0,0,5,6,7},
  // so get() then returns 5.
  void add(int32_t x) {
    if (high) {
      if (x < m[2]) {
        m[4] = m[3];
        m[3] = m[2];
        if (x < m[0]) {
          m[2] = m[1];
          m[1] = m[0];
          m[0] = x;
        } else if (x < m[1]) {
          m[2] = m[1];
          m[1] = x;
        } else {
          m[2] = x;
        }
      } else {
        if (x < m[3]) {
          m[4] = m[3];
          m[3] = x;
        } else {
          m[4] = x;
        }
        // The flag turns when the new value lands in the half that lost one; otherwise the same
        // end is replaced again.
        high = false;
      }
    } else {
      if (m[2] < x) {
        m[0] = m[1];
        m[1] = m[2];
        if (m[4] < x) {
          m[2] = m[3];
          m[3] = m[4];
          m[4] = x;
        } else if (m[3] < x) {
          m[2] = m[3];
          m[3] = x;
        } else {
          m[2] = x;
        }
      } else {
        if (m[1] < x) {
          m[0] = m[1];
          m[1] = x;
        } else {
          m[0] = x;
        }
        high = true;
      }
    }
  }

 private:
  int32_t m[5];
  bool high;
};
