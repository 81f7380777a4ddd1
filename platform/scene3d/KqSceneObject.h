// The node of the scene graph: place, orientation and scale relative to its
// parent, visibility, picking, material, and the children it owns.
//
// A node is created below its parent and owned by it; deleting a node
// detaches it from its parent and deletes everything below it. The local
// matrix is T(position) · R · S(scale), R having the columns left (up × direction),
// up and direction. Everything here is plain C++: nodes describe what the
// renderer draws and what picking tests, without any graphics call.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "KqSceneMath.h"

class TKqScene;

enum TKqBlending { kbOpaque, kbTransparency };

struct TKqMaterialSide {
  TKqColor4f xAmbient{0.2f, 0.2f, 0.2f, 1};
  TKqColor4f xDiffuse{0.8f, 0.8f, 0.8f, 1};
  TKqColor4f xEmission{0, 0, 0, 1};
  TKqColor4f xSpecular{0, 0, 0, 1};
  float dShininess = 0;
};

struct TKqMaterial {
  TKqMaterialSide xFront, xBack;
  TKqBlending eBlending = kbOpaque;
  bool fDepthTest = true;
  bool fDepthWrite = true;
  bool fFaceCulling = true;  // back faces are not drawn
};

// Geometry of a node in its own coordinates, as the renderer uploads it.
enum TKqPrimitive { kpLines, kpLineStrip, kpTriangles };
struct TKqMesh {
  TKqPrimitive ePrimitive = kpTriangles;
  std::vector<TKqVec3f> axPos;
  std::vector<TKqVec3f> axNormal;   // triangles: one per vertex
  std::vector<TKqRgba8> axColor;    // lines: one per vertex, or empty for the node's line colour
  std::vector<float> adUv;          // textured triangles: two per vertex
};

// How a node is drawn.
enum TKqDrawKind {
  kdkNone,     // nothing of its own
  kdkLines,    // unlit lines of a colour and a width
  kdkSurface,  // lit triangles with the node's material
  kdkPoints,   // a points node (TKqPoints)
};

class TKqSceneObject {
 public:
  explicit TKqSceneObject(TKqSceneObject* xParent);
  virtual ~TKqSceneObject();
  TKqSceneObject(const TKqSceneObject&) = delete;
  TKqSceneObject& operator=(const TKqSceneObject&) = delete;

  QString sName;

  TKqScene* xSceneF() const { return xScene; }
  TKqSceneObject* xParentF() const { return xParent; }
  const std::vector<TKqSceneObject*>& xChildrenF() const { return axChildren; }
  int iIndexF() const;
  // Moves the node among its siblings; an index past the end makes it the
  // last (drawn last), below 0 the first.
  void IndexSetP(int i);
  void MoveFirstP() { IndexSetP(0); }
  void ChildrenDeleteP();
  // A number that no other node of the program ever has.
  std::uint64_t iIdF() const { return iId; }

  // Place, orientation (direction and up, in the parent's coordinates) and scale.
  const TKqVec3d& xPositionF() const { return xPosition; }
  void PositionSetP(const TKqVec3d& v) { xPosition = v; }
  void MoveP(const TKqVec3d& v) { xPosition += v; }
  const TKqVec3d& xScaleF() const { return xScale; }
  void ScaleSetP(const TKqVec3d& v) { xScale = v; }
  const TKqVec3d& xDirectionF() const { return xDirection; }
  const TKqVec3d& xUpF() const { return xUp; }
  // Sets the direction and makes up perpendicular to it.
  void DirectionSetP(const TKqVec3d& v);
  // Sets up, made perpendicular to the direction (an up along the direction
  // turns the direction away instead).
  void UpSetP(const TKqVec3d& v);
  TKqVec3d xLeftF() const { return xUp.xCrossF(xDirection); }

  // Relative turns in degrees: pitch about left, turn about up, roll about
  // direction. The angle properties hold the sum of the turns since the last
  // reset; setting one turns by the difference.
  void PitchP(double dDeg);
  void TurnP(double dDeg);
  void RollP(double dDeg);
  double dPitchAngleF() const { return dPitch; }
  double dTurnAngleF() const { return dTurn; }
  double dRollAngleF() const { return dRoll; }
  void PitchAngleSetP(double dDeg) { PitchP(dDeg - dPitch); }
  void TurnAngleSetP(double dDeg) { TurnP(dDeg - dTurn); }
  void RollAngleSetP(double dDeg) { RollP(dDeg - dRoll); }
  // Direction (0, 0, 1), up (0, 1, 0), all angles 0.
  void ResetRotationsP();

  TKqMat4d xLocalMatrixF() const;
  TKqMat4d xAbsoluteMatrixF() const;
  TKqVec3d xAbsolutePositionF() const { return xAbsoluteMatrixF().xPointF({}); }
  TKqVec3d xLocalToAbsoluteF(const TKqVec3d& p) const { return xAbsoluteMatrixF().xPointF(p); }
  TKqVec3d xAbsoluteToLocalF(const TKqVec3d& p) const { return xAbsoluteMatrixF().xInverseF().xPointF(p); }

  // Hidden nodes are neither drawn nor picked, nor anything below them.
  bool fVisible = true;
  // Takes part in picking (and has an extent).
  bool fPickable = true;
  TKqMaterial xMaterial;

  // The box the node covers in its own coordinates; false when it has none
  // (then it is not picked).
  virtual bool fLocalExtentF(TKqVec3d& xMin, TKqVec3d& xMax) const;
  // Picking tests this node's box.
  virtual bool fPickedByBoxF() const { return fPickable; }
  // The eight corners of that box in scene coordinates (all zero without one).
  std::array<TKqVec3d, 8> axBoxCornersAbsoluteF() const;

  // Drawing: what the renderer asks of a node.
  virtual TKqDrawKind eDrawKindF() const { return kdkNone; }
  virtual void MeshBuildP(TKqMesh&) const {}
  // Drawn in the pass of blended nodes.
  virtual bool fBlendedF() const { return xMaterial.eBlending != kbOpaque; }
  // Counts changes of the geometry; the renderer rebuilds when it moves.
  std::uint64_t iGeomVersionF() const { return iGeomVersion; }

 protected:
  void GeomChangedP() { ++iGeomVersion; }

 private:
  void RotateP(const TKqVec3d& axis, double dDeg);

  TKqScene* xScene;
  TKqSceneObject* xParent;
  std::vector<TKqSceneObject*> axChildren;
  std::uint64_t iId;
  std::uint64_t iGeomVersion = 1;
  TKqVec3d xPosition;
  TKqVec3d xScale{1, 1, 1};
  TKqVec3d xDirection{0, 0, 1};
  TKqVec3d xUp{0, 1, 0};
  double dPitch = 0, dTurn = 0, dRoll = 0;

  friend class TKqScene;
  explicit TKqSceneObject(TKqScene* xRootOf);
};
