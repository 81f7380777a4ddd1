// Vector helpers of the 3D view: vector texts, axis letters, colours, boxes
// and the sizing of outline cubes.
#pragma once

#include <QChar>
#include <QString>
#include <array>
#include <cstdint>

#include "KqSceneMath.h"

class TKqDummyCube;

enum TVectorPart : uint8_t { vpX, vpY, vpZ, vpW, vpNone = 255 };

// "[x|y|z]" with 3 decimals and thousands separators: (1234.5, 0, -2.25) gives "[1,234.500|0.000|-2.250]".
QString sVectorToStrF(const TKqVec3d& v);
// The text of sVectorToStrF back to a vector; EConvertError on bad text.
TKqVec3d xStrToVectorF(const QString& s);
// False for an empty or unreadable text (v stays); else v is set.
bool fStrToVectorF(const QString& s, TKqVec3d& v);
// "[x<sep>y<sep>z]" with two significant digits each.
QString sVectorDigitsF(const TKqVec3d& v, QChar cSep);
// X, Y, Z, V (any case) to vpX, vpY, vpZ, vpW; anything else vpNone.
TVectorPart eVectorPartOfCharF(QChar c);
// "X", "Y", "Z", "W" (any case); anything else vpW.
TVectorPart eVectorPartOfStrF(const QString& s);
// An ARGB colour as components 0..1.
TKqColor4f xColor32ToVectorF(uint32_t c);
// p lies within the axis-aligned extent of the eight corners, bounds included.
bool fVectorInBoxF(const TKqVec3d& p, const std::array<TKqVec3d, 8>& axCorners);
TKqVec3d xVectorMidF(const TKqVec3d& a, const TKqVec3d& b);
// A component that is 0 or not finite counts as 1 (a flat axis, one point, a damaged header).
TKqVec3d xExtentSaneF(const TKqVec3d& v);
// Sizes a cube to span v.x × v.y × v.z: cube size v.x, scale (1, v.y / v.x, v.z / v.x).
void DummySizeSetP(TKqDummyCube* x, const TKqVec3d& v);
