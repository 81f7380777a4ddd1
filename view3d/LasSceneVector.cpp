/*
 * Converts vectors to and from text, maps axis letters and packed colours, and does small box
 * calculations for the scene. The functions share no state. DummySizeSetP relies on xExtentSaneF
 * to replace extents it could not divide by.
 */
#include "LasSceneVector.h"

#include <algorithm>
#include <cmath>

#include "KqExceptions.h"
#include "KqNumbers.h"
#include "KqSceneShapes.h"

QString sVectorToStrF(const TKqVec3d& v) {
  return QStringLiteral("[") + sFloatThousandsF(v.x, 3) + QStringLiteral("|") + sFloatThousandsF(v.y, 3) +
         QStringLiteral("|") + sFloatThousandsF(v.z, 3) + QStringLiteral("]");
}

TKqVec3d xStrToVectorF(const QString& s) {
  const QString t = s.mid(1);
  const qsizetype i1 = t.indexOf(u'|');
  // A missing separator passes -1 on to i3, so the single test below covers each of the three.
  const qsizetype i2 = i1 < 0 ? -1 : t.indexOf(u'|', i1 + 1);
  const qsizetype i3 = i2 < 0 ? -1 : t.indexOf(u']', i2 + 1);
  if (i3 < 0) throw EConvertError(QStringLiteral("no vector: ") + s);
  return {dStrToFloatF(t.left(i1)), dStrToFloatF(t.mid(i1 + 1, i2 - i1 - 1)), dStrToFloatF(t.mid(i2 + 1, i3 - i2 - 1))};
}

bool fStrToVectorF(const QString& s, TKqVec3d& v) {
  if (s.isEmpty()) return false;
  try {
    // The assignment happens after parsing has succeeded, so a throw leaves v untouched.
    v = xStrToVectorF(s);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

QString sVectorDigitsF(const TKqVec3d& v, QChar cSep) {
  return QStringLiteral("[") + sFloatDigitsF(v.x, 2) + cSep + sFloatDigitsF(v.y, 2) + cSep + sFloatDigitsF(v.z, 2) +
         QStringLiteral("]");
}

TVectorPart eVectorPartOfCharF(QChar c) {
  switch (c.toUpper().unicode()) {
    case 'X':
      return vpX;
    case 'Y':
      return vpY;
    case 'Z':
      return vpZ;
    case 'V':
      return vpW;
    default:
      return vpNone;
  }
}

TVectorPart eVectorPartOfStrF(const QString& s) {
  // The position in this table is cast to TVectorPart, so both must keep the same order.
  static const char* as[] = {"X", "Y", "Z", "W"};
  for (int i = 0; i < 4; ++i)
    if (s.compare(QLatin1String(as[i]), Qt::CaseInsensitive) == 0) return TVectorPart(i);
  return vpW;
}

TKqColor4f xColor32ToVectorF(uint32_t c) {
  // Alpha sits in the top byte but comes last in the result: 0x80FF0000 gives (1, 0, 0, 0.502).
  return {float((c >> 16) & 0xFF) / 255.f, float((c >> 8) & 0xFF) / 255.f, float(c & 0xFF) / 255.f,
          float(c >> 24) / 255.f};
}

bool fVectorInBoxF(const TKqVec3d& p, const std::array<TKqVec3d, 8>& axCorners) {
  for (int a = 0; a < 3; ++a) {
    // The extent is taken from all corners per axis, so they may come in any order.
    double lo = axCorners[0][a], hi = lo;
    for (const TKqVec3d& c : axCorners) {
      lo = std::min(lo, c[a]);
      hi = std::max(hi, c[a]);
    }
    if (p[a] < lo || p[a] > hi) return false;
  }
  return true;
}

TKqVec3d xVectorMidF(const TKqVec3d& a, const TKqVec3d& b) {
  return (a + b) * 0.5;
}

TKqVec3d xExtentSaneF(const TKqVec3d& v) {
  TKqVec3d r = v;
  // Negative extents pass unchanged.
  for (int a = 0; a < 3; ++a)
    if (!std::isfinite(r[a]) || r[a] == 0) r[a] = 1;
  return r;
}

void DummySizeSetP(TKqDummyCube* x, const TKqVec3d& vIn) {
  const TKqVec3d v = xExtentSaneF(vIn);
  if (v.x != x->dCubeSizeF()) x->CubeSizeSetP(v.x);
  // The scale is relative to the cube size: (4, 2, 0) becomes (4, 2, 1), giving size 4 and scale
  // (1, 0.5, 0.25).
  x->ScaleSetP({1, v.y / v.x, v.z / v.x});
}
