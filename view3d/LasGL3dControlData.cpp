/*
 * Turns the 3D control panel's state record into one flat JSON object and back. Loading goes
 * through small readers that take a value only when its JSON type fits, so a stored view with
 * missing or odd entries still loads. Saving writes the same keys that loading looks up, so a key
 * renamed on one side must be renamed on the other.
 */
#include "LasGL3dControlData.h"

#include <QStringList>

#include "KqNumbers.h"

namespace {

// A value of another type, such as the number 1, reads as false.
bool fBoolF(const TKqJson& x, const char* sKey) {
  const auto it = x.find(sKey);
  return it != x.end() && it->is_boolean() && it->get<bool>();
}

double dNumF(const TKqJson& x, const char* sKey) {
  const auto it = x.find(sKey);
  return it != x.end() && it->is_number() ? it->get<double>() : 0.;
}

// A vector text as the view store writes it, each part with the fewest
// decimals (at least 3) that read back as the same number.
QString sVectorExactF(const TKqVec3d& v) {
  QStringList as;
  for (int i = 0; i < 3; ++i) {
    QString s;
    // Takes the shortest text that parses back to the same double: 0.5 stops at n = 3, while
    // 0.12345 fails with 3 and 4 decimals and stops at 5. If no round matches, the text with 17
    // decimals stays.
    for (int n = 3; n <= 17; ++n) {
      s = sFloatThousandsF(v[i], n);
      double d = 0;
      if (fTryStrToFloatF(s, d) && d == v[i]) break;
    }
    as << s;
  }
  return u'[' + as.join(u'|') + u']';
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
  // Only the camera position takes the exact form; the other two vectors take the common vector
  // text.
  xSo["CamPos"] = sVectorExactF(xCamPos).toStdString();
  xSo["VPos"] = sVectorToStrF(xVPos).toStdString();
  xSo["SelDim"] = sVectorToStrF(xSelDim).toStdString();
  xSo["CutPitchAngle"] = dCutPitchAngle;
  xSo["CutTurnAngle"] = dCutTurnAngle;
  xSo["CutWidth"] = dCutWidth;
  xSo["CutTestPlane"] = fCutTestPlane;
  xSo["CamSceneScale"] = dCamSceneScale;
  xSo["CamFocalLength"] = dCamFocalLength;
  xSo["CamDephtOfView"] = dCamDephtOfView;
  xSo["CamScaleZ"] = dCamScaleZ;
  xSo["CutDirection"] = sVectorPartF(eVpCutDirection).toStdString();
}
