#include "LasGL3dControlData.h"

namespace {

bool fBoolF(const TKqJson& x, const char* sKey) {
  const auto it = x.find(sKey);
  return it != x.end() && it->is_boolean() && it->get<bool>();
}

float dNumF(const TKqJson& x, const char* sKey) {
  const auto it = x.find(sKey);
  return it != x.end() && it->is_number() ? it->get<float>() : 0.f;
}

QString sStrF(const TKqJson& x, const char* sKey) {
  const auto it = x.find(sKey);
  return it != x.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

}  // namespace

QString sVectorPartF(TVectorPart e) {
  switch (e) {
    case vpX:
      return QStringLiteral("X");
    case vpY:
      return QStringLiteral("Y");
    case vpZ:
      return QStringLiteral("Z");
    default:
      return QStringLiteral("W");
  }
}

void TLasGL3dControlData::JsonLoadP(const TKqJson* xSo) {
  if (!xSo || !xSo->is_object()) return;
  const TKqJson& x = *xSo;
  fBoundingBox = fBoolF(x, "BoundingBox");
  fViewCentered = fBoolF(x, "ViewCentered");
  fShowAxis = fBoolF(x, "ShowAxis");
  fRangeSel = fBoolF(x, "RangeSel");
  fStrToVectorF(sStrF(x, "CamPos"), xCamPos);
  fStrToVectorF(sStrF(x, "VPos"), xVPos);
  fStrToVectorF(sStrF(x, "SelDim"), xSelDim);
  dCutPitchAngle = dNumF(x, "CutPitchAngle");
  dCutTurnAngle = dNumF(x, "CutTurnAngle");
  dCutWidth = dNumF(x, "CutWidth");
  fCutTestPlane = fBoolF(x, "CutTestPlane");
  dCamSceneScale = dNumF(x, "CamSceneScale");
  dCamFocalLength = dNumF(x, "CamFocalLength");
  dCamDephtOfView = dNumF(x, "CamDephtOfView");
  dCamScaleZ = dNumF(x, "CamScaleZ");
  eVpCutDirection = eVectorPartOfStrF(sStrF(x, "CutDirection"));
}

void TLasGL3dControlData::JsonSaveP(TKqJson& xSo) const {
  xSo["BoundingBox"] = fBoundingBox;
  xSo["ViewCentered"] = fViewCentered;
  xSo["ShowAxis"] = fShowAxis;
  xSo["RangeSel"] = fRangeSel;
  xSo["CamPos"] = sVectorToStrF(xCamPos).toStdString();
  xSo["VPos"] = sVectorToStrF(xVPos).toStdString();
  xSo["SelDim"] = sVectorToStrF(xSelDim).toStdString();
  xSo["CutPitchAngle"] = double(dCutPitchAngle);
  xSo["CutTurnAngle"] = double(dCutTurnAngle);
  xSo["CutWidth"] = double(dCutWidth);
  xSo["CutTestPlane"] = fCutTestPlane;
  xSo["CamSceneScale"] = double(dCamSceneScale);
  xSo["CamFocalLength"] = double(dCamFocalLength);
  xSo["CamDephtOfView"] = double(dCamDephtOfView);
  xSo["CamScaleZ"] = double(dCamScaleZ);
  xSo["CutDirection"] = sVectorPartF(eVpCutDirection).toStdString();
}
