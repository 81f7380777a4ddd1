// Files for the raster and shapefile layers of the tests: shapefiles written
// byte by byte from records, images written by Qt, and the file record the
// shell would hand the view.
#pragma once

#include <QFileInfo>
#include <QImage>
#include <QString>
#include <array>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "KqDates.h"
#include "LasBase.h"

// One shape record: its parts' start indexes and its points (x, y, z).
struct TShpRec {
  std::vector<int32_t> aiParts{0};
  std::vector<std::array<double, 3>> axPnt;
};

// A .shp file of poly records (types 3, 5, 13, 15); Z types carry the points' z and m 0.
inline void ShpWriteP(const std::string& sPath, int32_t iType, const std::vector<TShpRec>& axRec) {
  const bool fZ = iType == 13 || iType == 15;
  std::string s;
  auto be = [&](int32_t i) {
    const uint32_t u = uint32_t(i);
    for (int k = 3; k >= 0; --k) s += char(u >> (8 * k));
  };
  auto le = [&](int32_t i) { s.append(reinterpret_cast<const char*>(&i), 4); };
  auto f64 = [&](double d) { s.append(reinterpret_cast<const char*>(&d), 8); };
  double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
  for (const TShpRec& r : axRec)
    for (const auto& p : r.axPnt)
      for (int a = 0; a < 3; ++a) lo[a] = std::min(lo[a], p[size_t(a)]), hi[a] = std::max(hi[a], p[size_t(a)]);
  if (!fZ) lo[2] = hi[2] = 0;
  std::string sRecs;
  int iNo = 0;
  for (const TShpRec& r : axRec) {
    s.clear();
    le(iType);
    double rlo[2] = {1e300, 1e300}, rhi[2] = {-1e300, -1e300};
    for (const auto& p : r.axPnt)
      for (int a = 0; a < 2; ++a) rlo[a] = std::min(rlo[a], p[size_t(a)]), rhi[a] = std::max(rhi[a], p[size_t(a)]);
    for (double d : {rlo[0], rlo[1], rhi[0], rhi[1]}) f64(d);
    le(int32_t(r.aiParts.size()));
    le(int32_t(r.axPnt.size()));
    for (int32_t i : r.aiParts) le(i);
    for (const auto& p : r.axPnt) f64(p[0]), f64(p[1]);
    if (fZ) {
      double zl = 1e300, zh = -1e300;
      for (const auto& p : r.axPnt) zl = std::min(zl, p[2]), zh = std::max(zh, p[2]);
      f64(zl), f64(zh);
      for (const auto& p : r.axPnt) f64(p[2]);
      f64(0), f64(0);
      for (size_t i = 0; i < r.axPnt.size(); ++i) f64(0);
    }
    const std::string sContent = s;
    s.clear();
    be(++iNo);
    be(int32_t(sContent.size() / 2));
    sRecs += s + sContent;
  }
  s.clear();
  be(9994);
  s += std::string(20, '\0');
  be(int32_t((100 + sRecs.size()) / 2));
  le(1000);
  le(iType);
  for (double d : {lo[0], lo[1], hi[0], hi[1], lo[2], hi[2], 0.0, 0.0}) f64(d);
  std::ofstream(sPath, std::ios::binary) << s << sRecs;
}

// The record the shell hands the view for a file: selected, with its size.
inline TFileData xFdOfF(const QString& sPath) {
  TFileData x;
  x.sFnFull = sPath;
  x.sFn = QFileInfo(sPath).fileName();
  x.iSize = QFileInfo(sPath).size();
  x.xDt = xDateTimeFromQtF(QFileInfo(sPath).lastModified());
  x.fSelected = true;
  return x;
}

// A w x h image: a blue-to-green ramp with a red frame.
inline QImage xRampImageF(int w, int h) {
  QImage x(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int i = 0; i < w; ++i)
      x.setPixel(i, y, (i < 2 || y < 2 || i >= w - 2 || y >= h - 2) ? qRgb(220, 30, 30)
                                                                    : qRgb(20, 255 * i / w, 255 - 255 * y / h));
  return x;
}
