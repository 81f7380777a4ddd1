// The adjustable state of the 3D control panel as one record: camera, view
// switches, layer position, range selection and cut; kept by stored views
// as one flat JSON object.
#pragma once

#include "KqSceneMath.h"
#include "KqSo.h"
#include "LasSceneVector.h"

struct TLasGL3dControlData {
  TKqVec3d xCamPos;
  bool fBoundingBox = false;
  bool fViewCentered = false;
  bool fDataGrid = false;  // never filled, applied or stored
  bool fShowAxis = false;
  bool fRangeSel = false;
  TKqVec3d xVPos;
  TKqVec3d xSelDim;
  double dCutPitchAngle = 0;
  double dCutTurnAngle = 0;
  double dCutWidth = 0;
  bool fCutTestPlane = false;
  double dCamSceneScale = 0;
  double dCamFocalLength = 0;
  double dCamDephtOfView = 0;
  double dCamScaleZ = 0;
  TVectorPart eVpCutDirection = vpW;

  // The numbers are kept as the panel holds them (doubles), the camera
  // position to the last digit: an opened view is the one saved, and its
  // fields show what they showed.
  // A null object does nothing; missing values read as false and 0, an
  // unreadable vector text leaves that vector, an unknown cut direction is off.
  void JsonLoadP(const TKqJson* xSo);
  void JsonSaveP(TKqJson& xSo) const;
};

// "X", "Y", "Z" or "W" (off).
QString sVectorPartF(TVectorPart e);
