// The layer of a shapefile: every part of its records as a line, a filled
// area or a row of vertical walls, thinned to about the settings' number of
// thousand records and vertices per part, with or without the Z values.
#pragma once

#include <memory>

#include "Color32.h"
#include "LasShpType.h"
#include "LasViewFile.h"

enum TLasShpDraw : uint8_t { lsdLine, lsdArea, lsdWall };

class TLasViewFileShp : public TLasViewFile {
 public:
  // Reads the whole file; raises the reader's error (nothing of the layer stays).
  TLasViewFileShp(TfrLasGL3dView* xView, const TFileData& xFd);
  ~TLasViewFileShp() override;

  TLasShpDraw eLasShpDraw = lsdLine;
  TColor32 xColor32 = 0xFFFF0000;
  int iShpSize = 3;  // line width or wall height
  bool fFlat = false;

  const TLasShp& xShpF() const { return *xShp; }
  // Deletes the layer's drawing and draws the records again.
  void DrawShpP();

  void PropApplyP() override;
  // Reads the file again; a refused file keeps the last drawing, its error goes to the status line.
  void DataRefreshP() override;
  TKqVec3d xRangeF() const override;
  TKqVec3d xOffsetF() const override;
  TKqVec3d xScaleF() const override { return {1, 1, 1}; }
  TKqVec3d xCenterF() const override { return {}; }
  TKqVec3d xDataMinF() const override;
  TKqVec3d xDataMaxF() const override;
  void DrawIconP(QPainter* xC, int iLeft, int iTop, int iWidth, int iHeight) const override;

 private:
  // A new reader with the progress notice, the file read into it.
  std::unique_ptr<TLasShp> xReadF() const;
  void ReadStateShowP() const;
  std::unique_ptr<TLasShp> xShp;
};
