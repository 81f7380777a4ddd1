#pragma once
// Rigid turns within a coordinate plane and similarity transformations.
#include "TransformOperation.h"

// Angles of the turn options are in degrees.
constexpr double kTurnAngleUnit = 3.14159265358979323846 / 180.0;
// Angles of the similarity options are in arc seconds.
constexpr double kSimilarityAngleUnit = 3.14159265358979323846 / (180.0 * 3600.0);
// The scale value of the seven-parameter similarity is in parts per million.
constexpr double kSimilarityScaleUnit = 1e-6;

// Turns the point about a centre within the plane of two axes (0 x, 1 y, 2 z).
class TurnOperation final : public TransformOperation {
 public:
  TurnOperation(int first_axis, int second_axis, double angle, double centre1, double centre2);
  const char* name() const override;
  int write_option_text(char* buffer, std::size_t size) const override;
  void transform(PointRecord& point) override;

 private:
  int first_axis_, second_axis_;
  double angle_, centre1_, centre2_, cos_, sin_;
};

// Seven-parameter similarity with small rotation angles.
class Similarity3dOperation final : public TransformOperation {
 public:
  // tx ty tz rx ry rz s
  explicit Similarity3dOperation(const double values[7]);
  const char* name() const override { return "-similarity_3d"; }
  int write_option_text(char* buffer, std::size_t size) const override;
  void transform(PointRecord& point) override;

 private:
  double values_[7];
  double rx_, ry_, rz_, m_;
};

// Four-parameter similarity in the XY plane: scale, angle, tx, ty.
class Similarity2dOperation final : public TransformOperation {
 public:
  explicit Similarity2dOperation(const double values[4]);
  const char* name() const override { return "-similarity_2d"; }
  int write_option_text(char* buffer, std::size_t size) const override;
  void transform(PointRecord& point) override;

 private:
  double scale_, angle_, cos_, sin_, tx_, ty_;
};
