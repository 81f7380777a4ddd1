// A double-precision 3-vector: real-world coordinates as the user reads them.
#pragma once

struct TVector3d {
  double X = 0;
  double Y = 0;
  double Z = 0;

  double& operator[](int i) { return i == 0 ? X : i == 1 ? Y : Z; }
  double operator[](int i) const { return i == 0 ? X : i == 1 ? Y : Z; }
  bool operator==(const TVector3d&) const = default;
};
