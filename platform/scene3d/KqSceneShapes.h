// The shapes of the scene graph: dummy cube, grid, lines, polygon, plane,
// cube with chosen faces and sphere.
#pragma once

#include <QImage>
#include <QString>
#include <vector>

#include "KqSceneObject.h"

// An invisible box that carries children; its edges and axes can be drawn.
class TKqDummyCube : public TKqSceneObject {
 public:
  using TKqSceneObject::TKqSceneObject;

  double dCubeSizeF() const { return dCubeSize; }
  void CubeSizeSetP(double d);
  // The edges are drawn (else the cube only carries its children).
  bool fEdgesDrawnF() const { return fEdgesDrawn; }
  void EdgesDrawnSetP(bool f);
  const TKqColor4f& xEdgeColorF() const { return xEdgeColor; }
  void EdgeColorSetP(const TKqColor4f& c);
  // Lines from the centre along the three axes, red, green and blue, as long
  // as the cube size.
  bool fShowAxesF() const { return fShowAxes; }
  void ShowAxesSetP(bool f);

  bool fLocalExtentF(TKqVec3d& xMin, TKqVec3d& xMax) const override;
  // Only a cube whose edges are drawn is picked.
  bool fPickedByBoxF() const override { return fPickable && fEdgesDrawn; }
  TKqDrawKind eDrawKindF() const override { return fEdgesDrawn || fShowAxes ? kdkLines : kdkNone; }
  void MeshBuildP(TKqMesh& m) const override;

 private:
  double dCubeSize = 1;
  bool fEdgesDrawn = false;
  bool fShowAxes = false;
  TKqColor4f xEdgeColor{1, 1, 1, 1};
};

// A step range of a grid axis.
struct TKqSampling {
  double dMin = -10, dMax = 10, dStep = 1;
};

// Grid lines in the x-y plane, one at every step of the x and y ranges.
class TKqXyzGrid : public TKqSceneObject {
 public:
  using TKqSceneObject::TKqSceneObject;

  const TKqSampling& xXSamplingF() const { return axSampling[0]; }
  const TKqSampling& xYSamplingF() const { return axSampling[1]; }
  const TKqSampling& xZSamplingF() const { return axSampling[2]; }
  void SamplingSetP(int iAxis, const TKqSampling& s);
  TKqColor4f xLineColor{0.5f, 0.5f, 0.5f, 1};

  bool fLocalExtentF(TKqVec3d& xMin, TKqVec3d& xMax) const override;
  TKqDrawKind eDrawKindF() const override { return kdkLines; }
  void MeshBuildP(TKqMesh& m) const override;

 private:
  TKqSampling axSampling[3];
};

// A node drawn through a list of points (its nodes).
class TKqNodesObject : public TKqSceneObject {
 public:
  using TKqSceneObject::TKqSceneObject;

  const std::vector<TKqVec3d>& xNodesF() const { return axNodes; }
  void NodeAddP(const TKqVec3d& v);
  void NodesClearP();

  bool fLocalExtentF(TKqVec3d& xMin, TKqVec3d& xMax) const override;

 private:
  std::vector<TKqVec3d> axNodes;
};

// A line through its nodes, one segment from each node to the next.
class TKqLines : public TKqNodesObject {
 public:
  using TKqNodesObject::TKqNodesObject;

  double dLineWidth = 1;  // in pixels
  TKqColor4f xLineColor{1, 1, 1, 1};
  bool fAntialiased = false;

  TKqDrawKind eDrawKindF() const override { return kdkLines; }
  void MeshBuildP(TKqMesh& m) const override;
  bool fBlendedF() const override { return fAntialiased || TKqSceneObject::fBlendedF(); }
};

// A filled polygon through its nodes (any shape, also concave), in the
// node's material; split into triangles by the tessellator.
class TKqPolygon : public TKqNodesObject {
 public:
  using TKqNodesObject::TKqNodesObject;

  TKqDrawKind eDrawKindF() const override { return kdkSurface; }
  void MeshBuildP(TKqMesh& m) const override;
};

// A rectangle in the x-y plane around the centre, facing the direction;
// with a texture, the image covers it (upright when up is the plane's y).
class TKqPlane : public TKqSceneObject {
 public:
  using TKqSceneObject::TKqSceneObject;

  double dWidthF() const { return dWidth; }
  double dHeightF() const { return dHeight; }
  void SizeSetP(double dW, double dH);

  // The texture image; a null image draws the material.
  const QImage& xImageF() const { return xImage; }
  void ImageSetP(const QImage& img);
  // Loads the texture image; raises std::runtime_error with the reason when
  // the file cannot be read (the image is then empty).
  void ImageLoadFromFileP(const QString& sFn);
  bool fTextureEnabled = false;
  std::uint64_t iImageVersionF() const { return iImageVersion; }

  bool fLocalExtentF(TKqVec3d& xMin, TKqVec3d& xMax) const override;
  TKqDrawKind eDrawKindF() const override { return kdkSurface; }
  void MeshBuildP(TKqMesh& m) const override;

 private:
  double dWidth = 1, dHeight = 1;
  QImage xImage;
  std::uint64_t iImageVersion = 1;
};

// A box of width (x), height (y) and depth (z) of which only the chosen
// faces are drawn.
enum TKqCubePart : unsigned {
  kcpFront = 1,    // +z
  kcpBack = 2,     // -z
  kcpLeft = 4,     // +x
  kcpRight = 8,    // -x
  kcpTop = 16,     // +y
  kcpBottom = 32,  // -y
  kcpAll = 63
};

class TKqCube : public TKqSceneObject {
 public:
  using TKqSceneObject::TKqSceneObject;

  const TKqVec3d& xSizeF() const { return xSize; }
  void SizeSetP(const TKqVec3d& v);
  unsigned iPartsF() const { return iParts; }
  void PartsSetP(unsigned i);

  bool fLocalExtentF(TKqVec3d& xMin, TKqVec3d& xMax) const override;
  TKqDrawKind eDrawKindF() const override { return kdkSurface; }
  void MeshBuildP(TKqMesh& m) const override;

 private:
  TKqVec3d xSize{1, 1, 1};
  unsigned iParts = kcpAll;
};

class TKqSphere : public TKqSceneObject {
 public:
  using TKqSceneObject::TKqSceneObject;

  double dRadiusF() const { return dRadius; }
  void RadiusSetP(double d);

  bool fLocalExtentF(TKqVec3d& xMin, TKqVec3d& xMax) const override;
  TKqDrawKind eDrawKindF() const override { return kdkSurface; }
  void MeshBuildP(TKqMesh& m) const override;

 private:
  double dRadius = 0.5;
};
