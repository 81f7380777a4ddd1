// The orthogonal camera: where it looks from and at, how much of the scene a
// viewer of a given size shows, and the conversions between viewer pixels
// and scene coordinates that navigation, picking and the mouse readout use.
//
// One formula gives the extent: a viewer shows kPixelsPerUnit × focal length
// × scene scale pixels per scene unit (a product of 0 or less, or one that is
// not finite, counts as 1), its width W pixels showing W / that many units.
// Pixel coordinates are those of the viewer widget: origin top left, y down.
#pragma once

#include "KqSceneObject.h"

class TKqScene;

class TKqCamera : public TKqSceneObject {
 public:
  using TKqSceneObject::TKqSceneObject;

  static constexpr double kPixelsPerUnit = 25;

  double dFocalLength = 50;
  double dSceneScale = 1;
  // Visible depth: from dNearPlaneBias to dDepthOfView scene units in front of the eye.
  double dDepthOfView = 100;
  double dNearPlaneBias = 1;

  // The node the camera looks at; nullptr: it looks along its direction.
  TKqSceneObject* xTargetF() const;
  void TargetSetP(TKqSceneObject* x) { iTarget = x ? x->iIdF() : 0; }

  double dPixelsPerUnitF() const;
  // Eye, unit view direction, and the unit screen axes (right, up) in scene
  // coordinates. Up is the camera's up as far as it is perpendicular to the
  // view direction.
  TKqVec3d xEyeF() const { return xAbsolutePositionF(); }
  TKqVec3d xViewDirectionF() const;
  TKqVec3d xScreenRightF() const;
  TKqVec3d xScreenUpF() const;
  // The point the view is centred on: the target, or the eye without one.
  TKqVec3d xViewCentreF() const;

  TKqMat4d xViewMatrixF() const;
  TKqMat4d xProjectionMatrixF(int iWidth, int iHeight) const;

  // The scene point under pixel (x, y) on the plane through the view centre
  // that faces the camera.
  TKqVec3d xScreenToWorldF(double x, double y, int iWidth, int iHeight) const;
  // The pixel (x, y) of a scene point; z is its distance in front of the eye.
  TKqVec3d xWorldToScreenF(const TKqVec3d& p, int iWidth, int iHeight) const;
  // A screen move of (dx right, dy up) pixels as a scene vector in the
  // screen plane: (dx · right + dy · up) × dRatio.
  TKqVec3d xScreenDeltaToVectorF(double dx, double dy, double dRatio) const;
  // The ray of pixel (x, y): from the eye plane along the view direction.
  void PickRayP(double x, double y, int iWidth, int iHeight, TKqVec3d& xOrigin, TKqVec3d& xDir) const;

  // Moves the camera around its target, keeping the distance: dTurn degrees
  // about the camera's up vector, dPitch degrees about the screen's right
  // axis (positive: down). The view never tips over the up axis.
  void MoveAroundTargetP(double dPitch, double dTurn);
  // Turns a node about its own origin so that it moves on the screen as the
  // scene does when the camera moves around its target by the same angles
  // (roll: about the view direction). Exact for nodes whose parent has a
  // uniform scale.
  void RotateObjectP(TKqSceneObject* xObj, double dPitch, double dTurn, double dRoll) const;

 private:
  TKqVec3d xUpAbsoluteF() const;
  std::uint64_t iTarget = 0;
};

// The node whose box the ray of pixel (x, y) meets first within the visible
// depth: visible (with every node above it), pickable, with an extent;
// nullptr when there is none.
TKqSceneObject* xPickObjectF(const TKqScene& xScene, const TKqCamera& xCam, double x, double y, int iWidth,
                             int iHeight);
