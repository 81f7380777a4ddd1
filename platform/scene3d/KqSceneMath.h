// Vector and matrix types of the scene graph: double precision for
// transforms and scene coordinates, single precision for vertex data.
//
// Matrices are 4 x 4, column-major (m[col * 4 + row]) and act on column
// vectors, the layout OpenGL takes.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <type_traits>

// Three floats, nothing else: the layout of every plain three-float vector of
// the program, so vertex arrays can be handed over as they are.
struct TKqVec3f {
  float x = 0, y = 0, z = 0;
};
static_assert(sizeof(TKqVec3f) == 12 && std::is_standard_layout_v<TKqVec3f> &&
              std::is_trivially_copyable_v<TKqVec3f>);

struct TKqVec3d {
  double x = 0, y = 0, z = 0;

  TKqVec3d() = default;
  constexpr TKqVec3d(double ax, double ay, double az) : x(ax), y(ay), z(az) {}
  explicit TKqVec3d(const TKqVec3f& v) : x(v.x), y(v.y), z(v.z) {}

  TKqVec3f xFloatF() const { return {float(x), float(y), float(z)}; }
  double operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }
  double& operator[](int i) { return i == 0 ? x : i == 1 ? y : z; }

  TKqVec3d operator+(const TKqVec3d& b) const { return {x + b.x, y + b.y, z + b.z}; }
  TKqVec3d operator-(const TKqVec3d& b) const { return {x - b.x, y - b.y, z - b.z}; }
  TKqVec3d operator-() const { return {-x, -y, -z}; }
  TKqVec3d operator*(double s) const { return {x * s, y * s, z * s}; }
  TKqVec3d& operator+=(const TKqVec3d& b) { return *this = *this + b; }
  TKqVec3d& operator-=(const TKqVec3d& b) { return *this = *this - b; }
  bool operator==(const TKqVec3d&) const = default;

  double dDotF(const TKqVec3d& b) const { return x * b.x + y * b.y + z * b.z; }
  TKqVec3d xCrossF(const TKqVec3d& b) const {
    return {y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x};
  }
  double dLengthF() const { return std::sqrt(dDotF(*this)); }
  // The unit vector, or the zero vector for a vector of no length.
  TKqVec3d xNormalF() const;
};

// A plane a·x + b·y + c·z + d = 0, or any four doubles.
struct TKqVec4d {
  double x = 0, y = 0, z = 0, w = 0;
};

// A colour with components 0..1.
struct TKqColor4f {
  float r = 0, g = 0, b = 0, a = 1;
  bool operator==(const TKqColor4f&) const = default;
};

// A point colour as it goes to the graphics card: four bytes.
struct TKqRgba8 {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  bool operator==(const TKqRgba8&) const = default;
};
static_assert(sizeof(TKqRgba8) == 4);

// An ARGB colour (alpha in the top byte) as four bytes.
TKqRgba8 xRgba8OfColor32F(std::uint32_t c);

struct TKqMat4d {
  std::array<double, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  double operator()(int row, int col) const { return m[col * 4 + row]; }
  double& operator()(int row, int col) { return m[col * 4 + row]; }

  TKqMat4d operator*(const TKqMat4d& b) const;
  TKqVec3d xPointF(const TKqVec3d& p) const;   // with translation and the division by w
  TKqVec3d xVectorF(const TKqVec3d& v) const;  // without translation
  // The inverse; the identity for a matrix that has none.
  TKqMat4d xInverseF() const;
  TKqVec3d xColumnF(int col) const { return {m[col * 4], m[col * 4 + 1], m[col * 4 + 2]}; }

  static TKqMat4d xTranslationF(const TKqVec3d& t);
  // Columns x, y, z scaled and moved to t: the local matrix of a scene object.
  static TKqMat4d xFrameF(const TKqVec3d& x, const TKqVec3d& y, const TKqVec3d& z, const TKqVec3d& t);
  // Rotation by dDegrees about the unit axis (right-handed).
  static TKqMat4d xRotationF(const TKqVec3d& axis, double dDegrees);
  static TKqMat4d xOrthoF(double l, double r, double b, double t, double n, double f);
};

// A vector with every component finite.
bool fFiniteF(const TKqVec3d& v);
