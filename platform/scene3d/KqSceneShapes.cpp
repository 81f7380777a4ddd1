/*
 * Turns each shape's parameters into vertices for drawing and a box for its local extent. The
 * geometry setters store a value and call GeomChangedP, while a plane's image has a version
 * counter of its own. MeshBuildP picks the primitive and appends positions, with colours for cube
 * and grid lines and normals for surfaces. It expects an empty mesh, since the plane's texture
 * coordinates and the polygon's trimming count from the first vertex. Polygons go through the GLU
 * tessellator, and image files through Qt with libtiff as fallback.
 */
#include "KqSceneShapes.h"

#include <GL/glu.h>

#include <tiffio.h>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <numbers>
#include <stdexcept>

#include "InputFileRead.h"

namespace {

// Clamping comes before scaling, so 1.5 gives 255 and -0.2 gives 0 instead of wrapping in the
// byte; 0.5 gives 127.5, which rounds to 128.
TKqRgba8 xRgba8OfColorF(const TKqColor4f& c) {
  auto b = [](float v) { return std::uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

// Adds two vertices and two colours, so both lists stay equally long; the mesh must be kpLines for
// each pair to stand alone as a segment.
void LineAddP(TKqMesh& m, const TKqVec3d& a, const TKqVec3d& b, TKqRgba8 c) {
  m.axPos.push_back(a.xFloatF());
  m.axPos.push_back(b.xFloatF());
  m.axColor.push_back(c);
  m.axColor.push_back(c);
}

// All three corners get the same normal, which shades the triangle flat. The caller orders a, b, c
// counter-clockwise seen from n.
void TriangleAddP(TKqMesh& m, const TKqVec3d& a, const TKqVec3d& b, const TKqVec3d& c, const TKqVec3d& n) {
  for (const TKqVec3d* p : {&a, &b, &c}) {
    m.axPos.push_back(p->xFloatF());
    m.axNormal.push_back(n.xFloatF());
  }
}

// Two triangles of the quad a b c d (counter-clockwise seen from n).
void QuadAddP(TKqMesh& m, const TKqVec3d& a, const TKqVec3d& b, const TKqVec3d& c, const TKqVec3d& d,
              const TKqVec3d& n) {
  TriangleAddP(m, a, b, c, n);
  TriangleAddP(m, a, c, d, n);
}

// The box around a list of nodes; false for an empty list.
bool fNodesExtentF(const std::vector<TKqVec3d>& a, TKqVec3d& xMin, TKqVec3d& xMax) {
  if (a.empty()) return false;
  // Starting from the first node, not from zero, keeps the origin out of the box when the nodes
  // lie away from it.
  xMin = xMax = a[0];
  for (const auto& v : a)
    for (int i = 0; i < 3; ++i) {
      xMin[i] = std::min(xMin[i], v[i]);
      xMax[i] = std::max(xMax[i], v[i]);
    }
  return true;
}

}  // namespace

// ---- dummy cube

void TKqDummyCube::CubeSizeSetP(double d) {
  dCubeSize = d;
  GeomChangedP();
}

void TKqDummyCube::EdgesDrawnSetP(bool f) {
  fEdgesDrawn = f;
  GeomChangedP();
}

void TKqDummyCube::EdgeColorSetP(const TKqColor4f& c) {
  xEdgeColor = c;
  GeomChangedP();
}

void TKqDummyCube::ShowAxesSetP(bool f) {
  fShowAxes = f;
  GeomChangedP();
}

bool TKqDummyCube::fLocalExtentF(TKqVec3d& xMin, TKqVec3d& xMax) const {
  // The absolute value keeps xMin below xMax for a negative size.
  const double h = std::abs(dCubeSize) / 2;
  xMin = {-h, -h, -h};
  xMax = {h, h, h};
  return true;
}

void TKqDummyCube::MeshBuildP(TKqMesh& m) const {
  m.ePrimitive = kpLines;
  if (fEdgesDrawn) {
    const double h = dCubeSize / 2;
    const TKqRgba8 c = xRgba8OfColorF(xEdgeColor);
    // Bits 0, 1 and 2 of the corner number choose the sign of x, y and z: corner 5 (binary 101) is
    // {h, -h, h}. Taking only bits not yet set visits an edge once, which makes 12 edges and 24
    // vertices.
    auto corner = [h](int i) { return TKqVec3d{i & 1 ? h : -h, i & 2 ? h : -h, i & 4 ? h : -h}; };
    // Every pair of corners that differs in one coordinate is an edge.
    for (int i = 0; i < 8; ++i)
      for (int bit : {1, 2, 4})
        if (!(i & bit)) LineAddP(m, corner(i), corner(i | bit), c);
  }
  if (fShowAxes) {
    LineAddP(m, {}, {dCubeSize, 0, 0}, {255, 0, 0, 255});
    LineAddP(m, {}, {0, dCubeSize, 0}, {0, 255, 0, 255});
    LineAddP(m, {}, {0, 0, dCubeSize}, {0, 0, 255, 255});
  }
}

// ---- grid

void TKqXyzGrid::SamplingSetP(int iAxis, const TKqSampling& s) {
  // An axis outside 0 to 2 is moved to the nearest one, so -1 sets x and 7 sets z.
  axSampling[std::clamp(iAxis, 0, 2)] = s;
  GeomChangedP();
}

bool TKqXyzGrid::fLocalExtentF(TKqVec3d& xMin, TKqVec3d& xMax) const {
  xMin = {axSampling[0].dMin, axSampling[1].dMin, 0};
  xMax = {axSampling[0].dMax, axSampling[1].dMax, 0};
  return true;
}

void TKqXyzGrid::MeshBuildP(TKqMesh& m) const {
  m.ePrimitive = kpLines;
  const TKqSampling& sx = axSampling[0];
  const TKqSampling& sy = axSampling[1];
  // A step that would give more lines than a screen can show draws the
  // range's border lines only.
  constexpr double kLinesMax = 100000;
  // Gives the number of whole steps, or -1 for a range that can't be stepped: a step of zero or
  // less, a reversed range, or too many lines. The small addend rescues quotients that rounding
  // left just short: 0.3 / 0.1 comes out slightly below 3 and would otherwise lose its last line.
  auto steps = [&](const TKqSampling& s) {
    const double n = (s.dMax - s.dMin) / s.dStep;
    return s.dStep > 0 && std::isfinite(n) && n >= 0 && n <= kLinesMax ? long(std::floor(n + 1e-9)) : -1L;
  };
  auto lines = [&](const TKqSampling& s, auto add) {
    const long n = steps(s);
    if (n < 0) {
      add(s.dMin);
      add(s.dMax);
      return;
    }
    // Each position is computed from dMin, so rounding errors don't add up. A range of -10 to 10
    // with step 3 gives 6 steps and 7 lines, the last at 8; the upper border gets a line only when
    // the step divides the range.
    for (long i = 0; i <= n; ++i) add(s.dMin + double(i) * s.dStep);
  };
  const TKqRgba8 c = xRgba8OfColorF(xLineColor);
  // An x line spans the whole y range and the other way round, so both samplings shape every line.
  lines(sx, [&](double x) { LineAddP(m, {x, sy.dMin, 0}, {x, sy.dMax, 0}, c); });
  lines(sy, [&](double y) { LineAddP(m, {sx.dMin, y, 0}, {sx.dMax, y, 0}, c); });
}

// ---- nodes, lines

void TKqNodesObject::NodeAddP(const TKqVec3d& v) {
  axNodes.push_back(v);
  GeomChangedP();
}

void TKqNodesObject::NodesClearP() {
  axNodes.clear();
  GeomChangedP();
}

bool TKqNodesObject::fLocalExtentF(TKqVec3d& xMin, TKqVec3d& xMax) const {
  // With no nodes this returns false and leaves xMin and xMax untouched.
  return fNodesExtentF(axNodes, xMin, xMax);
}

void TKqLines::MeshBuildP(TKqMesh& m) const {
  // In a strip each node is stored once: n nodes make n - 1 segments.
  m.ePrimitive = kpLineStrip;
  for (const auto& v : xNodesF()) m.axPos.push_back(v.xFloatF());
}

// ---- polygon

namespace {

// What the callbacks need while one polygon is split; it reaches them as the pointer given to
// gluTessBeginPolygon. A deque keeps the addresses of its elements when it grows at the end,
// whereas a vector could move them while the tessellator still holds pointers to them.
struct TTessState {
  TKqMesh* xMesh;
  TKqVec3d xNormal;
  std::deque<TKqVec3d> axExtra;  // vertices the tessellator made at crossings (stable addresses)
};

// pVertex is the data pointer given to gluTessVertex or returned by TessCombineP, so both must
// point to a TKqVec3d.
void GLAPIENTRY TessVertexP(void* pVertex, void* pState) {
  auto* s = static_cast<TTessState*>(pState);
  const auto* v = static_cast<const TKqVec3d*>(pVertex);
  s->xMesh->axPos.push_back(v->xFloatF());
  s->xMesh->axNormal.push_back(s->xNormal.xFloatF());
}

// Called where edges cross or vertices coincide; the new point must stay alive until the polygon
// is finished.
void GLAPIENTRY TessCombineP(GLdouble coords[3], void*[4], GLfloat[4], void** ppOut, void* pState) {
  auto* s = static_cast<TTessState*>(pState);
  s->axExtra.push_back({coords[0], coords[1], coords[2]});
  *ppOut = &s->axExtra.back();
}

// With an edge-flag callback the tessellator hands out single triangles only.
void GLAPIENTRY TessEdgeFlagP(GLboolean) {}
void GLAPIENTRY TessBeginP(GLenum) {}
void GLAPIENTRY TessEndP() {}

}  // namespace

void TKqPolygon::MeshBuildP(TKqMesh& m) const {
  m.ePrimitive = kpTriangles;
  const std::vector<TKqVec3d>& axNodes = xNodesF();
  if (axNodes.size() < 3) return;
  // Newell's normal: the facing of the outline, whatever its shape.
  TKqVec3d n;
  // The sum runs over all edges, with the modulo closing the outline from last node to first. For
  // the unit square (0,0), (1,0), (1,1), (0,1) only the third edge counts: (1 - 0) * (1 + 1) = 2,
  // so n is {0, 0, 2}, and its length is twice the area.
  for (size_t i = 0; i < axNodes.size(); ++i) {
    const TKqVec3d& a = axNodes[i];
    const TKqVec3d& b = axNodes[(i + 1) % axNodes.size()];
    n += TKqVec3d{(a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y)};
  }
  n = n.xNormalF();
  if (n == TKqVec3d{}) return;  // all nodes on one line: nothing to fill
  TTessState s{&m, n, {}};
  GLUtesselator* t = gluNewTess();
  if (!t) return;
  gluTessCallback(t, GLU_TESS_BEGIN, reinterpret_cast<_GLUfuncptr>(&TessBeginP));
  gluTessCallback(t, GLU_TESS_END, reinterpret_cast<_GLUfuncptr>(&TessEndP));
  gluTessCallback(t, GLU_TESS_EDGE_FLAG, reinterpret_cast<_GLUfuncptr>(&TessEdgeFlagP));
  gluTessCallback(t, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(&TessVertexP));
  gluTessCallback(t, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(&TessCombineP));
  // Under the odd rule a region enclosed twice stays empty, such as the middle of a five-pointed
  // star drawn in one stroke.
  gluTessProperty(t, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
  // With the normal given, the tessellator doesn't work out its own, and the triangles turn
  // counter-clockwise around the same n that is stored for lighting.
  gluTessNormal(t, n.x, n.y, n.z);
  // The callbacks get pointers into this copy, so it must neither grow nor go away before
  // gluTessEndPolygon returns.
  std::vector<TKqVec3d> a = axNodes;  // the tessellator wants writable coordinates
  gluTessBeginPolygon(t, &s);
  gluTessBeginContour(t);
  for (auto& v : a) gluTessVertex(t, &v.x, &v);
  gluTessEndContour(t);
  gluTessEndPolygon(t);
  gluDeleteTess(t);
  // A failed run can leave a partial triangle.
  m.axPos.resize(m.axPos.size() / 3 * 3);
  m.axNormal.resize(m.axPos.size());
}

// ---- plane

void TKqPlane::SizeSetP(double dW, double dH) {
  dWidth = dW;
  dHeight = dH;
  GeomChangedP();
}

void TKqPlane::ImageSetP(const QImage& img) {
  xImage = img;
  // Only the version moves, because the vertices and texture coordinates don't depend on the
  // image.
  ++iImageVersion;
}

namespace {

// A TIFF held in memory, as the TIFF library reads it.
struct TTiffBytes {
  const QByteArray& x;
  toff_t iAt = 0;
};

// Returns fewer bytes than asked near the end and 0 beyond it: with 10 bytes, a read of 8 at
// offset 6 gives 4.
tsize_t TiffReadF(thandle_t h, tdata_t p, tsize_t n) {
  auto& b = *static_cast<TTiffBytes*>(h);
  const toff_t iSize = toff_t(b.x.size());
  const tsize_t iTake = b.iAt >= iSize ? 0 : tsize_t(std::min<toff_t>(toff_t(n), iSize - b.iAt));
  std::memcpy(p, b.x.constData() + b.iAt, size_t(iTake));
  b.iAt += toff_t(iTake);
  return iTake;
}

tsize_t TiffWriteF(thandle_t, tdata_t, tsize_t) { return -1; }

// At 100, a SEEK_CUR of -8 arrives as a huge unsigned number, and the sum wraps round to 92.
toff_t TiffSeekF(thandle_t h, toff_t iOff, int iWhence) {
  auto& b = *static_cast<TTiffBytes*>(h);
  const toff_t iBase = iWhence == SEEK_CUR ? b.iAt : iWhence == SEEK_END ? toff_t(b.x.size()) : 0;
  b.iAt = iBase + iOff;  // offsets are unsigned: a step back wraps as intended
  return b.iAt;
}

int TiffCloseF(thandle_t) { return 0; }

toff_t TiffSizeF(thandle_t h) { return toff_t(static_cast<TTiffBytes*>(h)->x.size()); }

// Returning 1 lets libtiff read directly from the byte array. The array stays the caller's, so
// unmapping has nothing to free.
int TiffMapF(thandle_t h, tdata_t* p, toff_t* iSize) {
  auto& b = *static_cast<TTiffBytes*>(h);
  *p = const_cast<char*>(b.x.constData());
  *iSize = toff_t(b.x.size());
  return 1;
}

void TiffUnmapP(thandle_t, tdata_t, toff_t) {}

// Qt's TIFF plugin reads grey and palette images by scanlines, which libtiff
// refuses for tiled files (as GIS tools often write them); its RGBA reader
// takes every layout. Null when the bytes are no TIFF or too large to hold.
QImage xTiffRgbaF(const QByteArray& xBytes) {
  TIFFSetWarningHandler(nullptr);
  TTiffBytes b{xBytes};
  TIFF* t = TIFFClientOpen("image", "r", &b, TiffReadF, TiffWriteF, TiffSeekF, TiffCloseF, TiffSizeF, TiffMapF,
                           TiffUnmapP);
  if (!t) return {};
  uint32_t iW = 0, iH = 0;
  TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &iW);
  TIFFGetField(t, TIFFTAG_IMAGELENGTH, &iH);
  QImage x;
  const uint64_t iBytes = uint64_t(iW) * iH * 4;
  // The allocation limit is in megabytes. At four bytes a pixel, 10000 x 5000 needs 200,000,000
  // bytes, about 191 MB.
  if (iW > 0 && iH > 0 && iBytes <= uint64_t(QImageReader::allocationLimit()) * 1024 * 1024) {
    // Rows of this format have four bytes a pixel and no padding, so libtiff can fill the image as
    // one block of iW * iH words.
    x = QImage(int(iW), int(iH), QImage::Format_ARGB32);
    // ABGR words from libtiff; the picture's top row first.
    if (x.isNull() || !TIFFReadRGBAImageOriented(t, iW, iH, reinterpret_cast<uint32_t*>(x.bits()), ORIENTATION_TOPLEFT, 0))
      x = QImage();
    else
      x = x.rgbSwapped();
  }
  TIFFClose(t);
  return x;
}

}  // namespace

void TKqPlane::ImageLoadFromFileP(const QString& sFn) {
  // Read through the one opening: a FIFO or a device is refused at once.
  const posixplat::InputFileContent xFile = posixplat::read_input_file(QFile::encodeName(sFn).constData());
  if (!xFile.read()) {
    ImageSetP({});
    throw std::runtime_error(xFile.error);
  }
  // fromRawData doesn't copy: xFile must outlive xBytes and the buffer and reader on top of it.
  const QByteArray xBytes = QByteArray::fromRawData(xFile.data.data(), qsizetype(xFile.data.size()));
  QBuffer xBuf;
  xBuf.setData(xBytes);
  xBuf.open(QIODevice::ReadOnly);
  QImageReader r(&xBuf);
  const bool fTiff = r.format() == "tiff";  // asked before reading: a failed read leaves the buffer elsewhere
  QImage img;
  // libtiff is tried only after Qt has failed on a TIFF. If that fails too, the old image is
  // dropped before the throw, and the message is Qt's.
  if (!r.read(&img) && (!fTiff || (img = xTiffRgbaF(xBytes)).isNull())) {
    ImageSetP({});
    throw std::runtime_error((sFn + ": " + r.errorString()).toStdString());
  }
  ImageSetP(img);
}

bool TKqPlane::fLocalExtentF(TKqVec3d& xMin, TKqVec3d& xMax) const {
  xMin = {-std::abs(dWidth) / 2, -std::abs(dHeight) / 2, 0};
  xMax = {std::abs(dWidth) / 2, std::abs(dHeight) / 2, 0};
  return true;
}

void TKqPlane::MeshBuildP(TKqMesh& m) const {
  m.ePrimitive = kpTriangles;
  const double w = dWidth / 2, h = dHeight / 2;
  QuadAddP(m, {-w, -h, 0}, {w, -h, 0}, {w, h, 0}, {-w, h, 0}, {0, 0, 1});
  // Image row 0 is the top of the picture and goes to the top edge.
  m.adUv = {0, 1, 1, 1, 1, 0, 0, 1, 1, 0, 0, 0};
}

// ---- cube

void TKqCube::SizeSetP(const TKqVec3d& v) {
  xSize = v;
  GeomChangedP();
}

void TKqCube::PartsSetP(unsigned i) {
  // Unknown bits are dropped: 65 becomes 1, the front face alone.
  iParts = i & kcpAll;
  GeomChangedP();
}

bool TKqCube::fLocalExtentF(TKqVec3d& xMin, TKqVec3d& xMax) const {
  xMax = {std::abs(xSize.x) / 2, std::abs(xSize.y) / 2, std::abs(xSize.z) / 2};
  xMin = -xMax;
  return true;
}

void TKqCube::MeshBuildP(TKqMesh& m) const {
  m.ePrimitive = kpTriangles;
  // The corners of each face below are listed counter-clockwise seen from outside, in line with
  // the normal at the end.
  const double x = xSize.x / 2, y = xSize.y / 2, z = xSize.z / 2;
  if (iParts & kcpFront) QuadAddP(m, {-x, -y, z}, {x, -y, z}, {x, y, z}, {-x, y, z}, {0, 0, 1});
  if (iParts & kcpBack) QuadAddP(m, {x, -y, -z}, {-x, -y, -z}, {-x, y, -z}, {x, y, -z}, {0, 0, -1});
  if (iParts & kcpLeft) QuadAddP(m, {x, -y, z}, {x, -y, -z}, {x, y, -z}, {x, y, z}, {1, 0, 0});
  if (iParts & kcpRight) QuadAddP(m, {-x, -y, -z}, {-x, -y, z}, {-x, y, z}, {-x, y, -z}, {-1, 0, 0});
  if (iParts & kcpTop) QuadAddP(m, {-x, y, z}, {x, y, z}, {x, y, -z}, {-x, y, -z}, {0, 1, 0});
  if (iParts & kcpBottom) QuadAddP(m, {-x, -y, -z}, {x, -y, -z}, {x, -y, z}, {-x, -y, z}, {0, -1, 0});
}

// ---- sphere

void TKqSphere::RadiusSetP(double d) {
  dRadius = d;
  GeomChangedP();
}

bool TKqSphere::fLocalExtentF(TKqVec3d& xMin, TKqVec3d& xMax) const {
  const double r = std::abs(dRadius);
  xMin = {-r, -r, -r};
  xMax = {r, r, r};
  return true;
}

void TKqSphere::MeshBuildP(TKqMesh& m) const {
  m.ePrimitive = kpTriangles;
  constexpr int kSlices = 24, kStacks = 16;
  // A point of the unit sphere with its poles on the z axis: stack 0 is the south pole, stack 16
  // the north pole. One slice is 15 degrees, one stack 11.25.
  auto unit = [](int slice, int stack) {
    const double th = 2 * std::numbers::pi * slice / kSlices;
    const double ph = std::numbers::pi * stack / kStacks - std::numbers::pi / 2;
    return TKqVec3d{std::cos(ph) * std::cos(th), std::cos(ph) * std::sin(th), std::sin(ph)};
  };
  for (int j = 0; j < kStacks; ++j)
    for (int i = 0; i < kSlices; ++i) {
      const TKqVec3d a = unit(i, j), b = unit(i + 1, j), c = unit(i + 1, j + 1), d = unit(i, j + 1);
      // The unit vector serves as normal as well, so shading is smooth across the facets. The mesh
      // has 24 * 16 * 6 = 2304 vertices; in the first and last stack one triangle of each pair
      // shrinks to practically nothing at the pole.
      for (const auto& tri : {std::array{a, b, c}, std::array{a, c, d}})
        for (const auto& v : tri) {
          m.axPos.push_back((v * dRadius).xFloatF());
          m.axNormal.push_back(v.xFloatF());
        }
    }
}
