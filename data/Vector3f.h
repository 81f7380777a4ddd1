// A single-precision 3-vector: point positions, extents and scale factors.
#pragma once

struct TVector3f {
  float X = 0;
  float Y = 0;
  float Z = 0;

  float& operator[](int i) { return i == 0 ? X : i == 1 ? Y : Z; }
  float operator[](int i) const { return i == 0 ? X : i == 1 ? Y : Z; }
  bool operator==(const TVector3f&) const = default;
};
