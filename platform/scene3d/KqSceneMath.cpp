/*
 * Implements the larger vector and matrix operations of the scene graph. A new matrix starts as
 * the identity, so the builders fill in only the elements that differ from it. Degenerate input
 * gives a fixed result instead of an error: xNormalF returns the zero vector and xInverseF the
 * identity, and callers that care must test for that.
 */
#include "KqSceneMath.h"

#include <numbers>

TKqVec3d TKqVec3d::xNormalF() const {
  const double d = dLengthF();
  // Written as !(d > 0) so that a NaN length is caught along with zero; an infinite length would
  // scale the vector to nothing useful.
  if (!(d > 0) || !std::isfinite(d)) return {};
  return *this * (1.0 / d);
}

TKqRgba8 xRgba8OfColor32F(std::uint32_t c) {
  // The casts keep the low byte of each shift: 0xFF102030 gives r 16, g 32, b 48, a 255.
  return {std::uint8_t(c >> 16), std::uint8_t(c >> 8), std::uint8_t(c), std::uint8_t(c >> 24)};
}

TKqMat4d TKqMat4d::operator*(const TKqMat4d& b) const {
  TKqMat4d r;
  for (int col = 0; col < 4; ++col)
    for (int row = 0; row < 4; ++row) {
      double s = 0;
      // With column vectors the product applies b first, then this matrix.
      for (int k = 0; k < 4; ++k) s += (*this)(row, k) * b(k, col);
      r(row, col) = s;
    }
  return r;
}

TKqVec3d TKqMat4d::xPointF(const TKqVec3d& p) const {
  const auto& a = *this;
  TKqVec3d r{a(0, 0) * p.x + a(0, 1) * p.y + a(0, 2) * p.z + a(0, 3),
             a(1, 0) * p.x + a(1, 1) * p.y + a(1, 2) * p.z + a(1, 3),
             a(2, 0) * p.x + a(2, 1) * p.y + a(2, 2) * p.z + a(2, 3)};
  const double w = a(3, 0) * p.x + a(3, 1) * p.y + a(3, 2) * p.z + a(3, 3);
  return (w != 0 && w != 1) ? r * (1.0 / w) : r;
}

TKqVec3d TKqMat4d::xVectorF(const TKqVec3d& v) const {
  const auto& a = *this;
  return {a(0, 0) * v.x + a(0, 1) * v.y + a(0, 2) * v.z, a(1, 0) * v.x + a(1, 1) * v.y + a(1, 2) * v.z,
          a(2, 0) * v.x + a(2, 1) * v.y + a(2, 2) * v.z};
}

TKqMat4d TKqMat4d::xInverseF() const {
  // Gauss-Jordan elimination with partial pivoting.
  double a[4][8];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      // The left half starts as the matrix, the right half as the identity; the steps that turn
      // the left into the identity turn the right into the inverse.
      a[r][c] = (*this)(r, c);
      a[r][c + 4] = r == c ? 1 : 0;
    }
  for (int c = 0; c < 4; ++c) {
    int piv = c;
    for (int r = c + 1; r < 4; ++r)
      if (std::abs(a[r][c]) > std::abs(a[piv][c])) piv = r;
    // Even the largest pivot is practically zero or NaN: no inverse, so the default matrix, the
    // identity, goes back.
    if (!(std::abs(a[piv][c]) > 1e-300)) return {};
    if (piv != c)
      for (int k = 0; k < 8; ++k) std::swap(a[c][k], a[piv][k]);
    const double inv = 1.0 / a[c][c];
    for (int k = 0; k < 8; ++k) a[c][k] *= inv;
    for (int r = 0; r < 4; ++r) {
      if (r == c || a[r][c] == 0) continue;
      // Kept aside because the loop below overwrites a[r][c] while the factor is still needed.
      const double f = a[r][c];
      for (int k = 0; k < 8; ++k) a[r][k] -= f * a[c][k];
    }
  }
  TKqMat4d res;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) res(r, c) = a[r][c + 4];
  return res;
}

TKqMat4d TKqMat4d::xTranslationF(const TKqVec3d& t) {
  TKqMat4d r;
  r(0, 3) = t.x;
  r(1, 3) = t.y;
  r(2, 3) = t.z;
  return r;
}

TKqMat4d TKqMat4d::xFrameF(const TKqVec3d& x, const TKqVec3d& y, const TKqVec3d& z, const TKqVec3d& t) {
  TKqMat4d r;
  const TKqVec3d cols[4] = {x, y, z, t};
  for (int c = 0; c < 4; ++c) {
    // Only the three upper rows are set; the bottom row stays 0, 0, 0, 1.
    r(0, c) = cols[c].x;
    r(1, c) = cols[c].y;
    r(2, c) = cols[c].z;
  }
  return r;
}

TKqMat4d TKqMat4d::xRotationF(const TKqVec3d& axis, double dDegrees) {
  const TKqVec3d u = axis.xNormalF();
  // Example: 90 degrees about z gives c = 0, s = 1, so r(1, 0) = 1 and r(0, 1) = -1: x turns into
  // y.
  const double a = dDegrees * std::numbers::pi / 180.0;
  const double c = std::cos(a), s = std::sin(a), t = 1 - c;
  TKqMat4d r;
  r(0, 0) = t * u.x * u.x + c;
  r(0, 1) = t * u.x * u.y - s * u.z;
  r(0, 2) = t * u.x * u.z + s * u.y;
  r(1, 0) = t * u.x * u.y + s * u.z;
  r(1, 1) = t * u.y * u.y + c;
  r(1, 2) = t * u.y * u.z - s * u.x;
  r(2, 0) = t * u.x * u.z - s * u.y;
  r(2, 1) = t * u.y * u.z + s * u.x;
  r(2, 2) = t * u.z * u.z + c;
  return r;
}

TKqMat4d TKqMat4d::xOrthoF(double l, double r, double b, double t, double n, double f) {
  TKqMat4d o;
  // Maps the box to -1..1 on each axis, so opposite sides must differ. Example: l = 0, r = 200
  // gives factor 0.01 and offset -1, so x = 200 lands at 1.
  o(0, 0) = 2 / (r - l);
  o(1, 1) = 2 / (t - b);
  o(2, 2) = -2 / (f - n);
  o(0, 3) = -(r + l) / (r - l);
  o(1, 3) = -(t + b) / (t - b);
  o(2, 3) = -(f + n) / (f - n);
  return o;
}

bool fFiniteF(const TKqVec3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
