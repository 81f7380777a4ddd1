// The layers of the 3D view: a layer owns a file's scene objects below the
// view's data cube; the list holds them, the selection, the multiple-files
// mode and the batched recolouring, and publishes the view's change notices.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

#include "KqConsole.h"
#include "KqScene3d.h"
#include "LasBase.h"

class QPainter;
class TfrLasGL3dView;
class TLasFileLoad;
class TLasViewFileLas;

enum TLasViewFileType : uint8_t { lvftNone, lvftLaz, lvftBmp, lvftShp };

struct TVecDecimals {
  uint8_t X = 0, Y = 0, Z = 0;
};

class TLasViewFile {
 public:
  TLasViewFile(TfrLasGL3dView* xViewIn, const TFileData& xFd);
  virtual ~TLasViewFile();
  TLasViewFile(const TLasViewFile&) = delete;
  TLasViewFile& operator=(const TLasViewFile&) = delete;

  bool fMark = false;
  TLasViewFileType eLasViewFileType = lvftNone;
  TVecDecimals xVecDecimals;
  TFileData xFileData;

  TfrLasGL3dView* xViewF() const { return xView; }
  TKqDummyCube* FileCenter() const { return xFileCenter; }
  TKqDummyCube* xBorderF() const { return xBorder; }
  bool Selected() const { return fSelected; }
  virtual void SetSelected(bool f);
  bool MultiSel() const { return fMultiSel; }
  void SetMultiSel(bool f);
  bool PropSel() const { return fPropSel; }
  void SetPropSel(bool f) { fPropSel = f; }

  virtual bool fOwnsSceneObjectF(const TKqSceneObject* xObj) const { return xObj && xObj == xBorder; }
  virtual QString sVectorF(const TKqVec3d& xIn, QChar cSep, bool fThousands) const;
  virtual void PropApplyP() = 0;
  QString sInfoPosF() const;
  virtual void DataRefreshP();
  virtual TKqVec3d xRangeF() const = 0;
  virtual TKqVec3d xOffsetF() const = 0;
  virtual TKqVec3d xScaleF() const = 0;
  virtual TKqVec3d xCenterF() const = 0;
  virtual TKqVec3d xDataMinF() const = 0;
  virtual TKqVec3d xDataMaxF() const = 0;
  virtual void DrawIconP(QPainter* xC, int iLeft, int iTop, int iWidth, int iHeight) const;

  QString sInfoF() const { return QStringLiteral("3d view[") + xFileData.sFn + QStringLiteral("]"); }
  void LvfLogP(const QString& sText, TLogType eLt) const;
  void BoundingBoxP(bool fVisible);
  // Whether the control panel's "Umrandung" asks for the border boxes.
  bool fBoundingBoxWantedF() const;
  void FileCenterSetP(bool fCenterForce);
  void FileCenterPositionSetP(const TKqVec3d& v);  // moves the layer; the camera's range follows
  // A property change from the layer panel, its colour list or a layer.
  void PropChangeP(const void* xSender, bool fMapReset);
  TKqVec3d xVecWorld2ThisF(const TKqVec3d& v) const;
  TKqVec3d xVecThis2WorldF(const TKqVec3d& v) const;
  TKqVec3d xVectorPosRelF(const TKqVec3d& xRel) const;
  // The centre position whose xVectorPosRelF is xShown: what the position field sets.
  TKqVec3d xVectorRelPosF(const TKqVec3d& xShown) const;
  TKqVec3d WorldPos() const { return xVecThis2WorldF({}); }

 protected:
  // The centre object below the data cube (first child) and the border box below it.
  void SceneObjectsMakeP();
  TfrLasGL3dView* xView;
  TKqDummyCube* xFileCenter = nullptr;
  TKqDummyCube* xBorder = nullptr;
  bool fSelected = false;
  bool fMultiSel = false;
  bool fPropSel = false;
};

class TListLasViewFile {
 public:
  explicit TListLasViewFile(TfrLasGL3dView* xViewIn) : xView(xViewIn) {}
  ~TListLasViewFile();
  // Frees every layer, the last first (the view going).
  void FreeAllP();
  TListLasViewFile(const TListLasViewFile&) = delete;
  TListLasViewFile& operator=(const TListLasViewFile&) = delete;

  bool fPointsColorPrepare = false;
  bool fDestroying = false;

  int iCountF() const { return int(axItems.size()); }
  TLasViewFile* operator[](int i) const { return axItems[size_t(i)]; }
  int iIndexOfF(const TLasViewFile* x) const;

  // Takes the layer and runs the addition rules.
  void AddP(TLasViewFile* x);
  // Called by a layer's destructor.
  void RemoveP(TLasViewFile* x);

  TLasViewFile* LvfSelected() const { return xLvfSelected; }
  void SetLvfSelected(TLasViewFile* x);
  // The selected layer; without one logs "3d view no file active" and raises EAbort.
  TLasViewFile* GetLvfSelected() const;
  // The selected LAS layer; else EAbort (nullptr while the view goes).
  TLasViewFileLas* GetLvfSelectedLas() const;
  bool fLvfSelectedF(TLasViewFile*& x) const;
  bool fLvfSelectedLasF(TLasViewFileLas*& x) const;

  bool Multiple() const { return fMultiple; }
  void SetMultiple(bool f);

  TLasViewFileLas* xLvfF(const TLasFileLoad* xLfl) const;
  TLasViewFileLas* xLvfGetF(const TLasFileLoad* xLfl) const;
  TLasViewFile* xLvfByNameF(const QString& sFnFull) const;
  void FileRemoveP(const TLasFileLoad* xLfl);
  // Without "Mehrere" the last file asked for is the one to show: a read
  // asked for before it adds no layer when it arrives.
  void SetFnWanted(const QString& sFnFull) { sFnWanted = sFnFull; }
  const QString& FnWanted() const { return sFnWanted; }
  void LasAddOrUpdateP(TLasFileLoad* xLfl);
  // A raster / shapefile layer for the file; a shapefile the reader refuses
  // gets its error in the status line and no layer.
  void RasterAddP(const TFileData& xFd);
  void VectorAddP(const TFileData& xFd);
  void LayersTrimP(int iKeep);
  void SelectByPickP(const TKqSceneObject* xObj);
  // The layers (and the layer panel's rows) in the order of these full
  // names; layers of other names keep their order after them.
  void OrderByP(const QStringList& asFnFull);

  void IterateAllP(const std::function<void(TLasViewFile*)>& proc) const;
  void IterateAllLasP(const std::function<void(TLasViewFileLas*)>& proc) const;
  void IterateMultiSelP(const std::function<void(TLasViewFile*)>& proc) const;
  void IteratePropSelP(const std::function<void(TLasViewFile*)>& proc) const;
  int iFileMultiCntF() const;
  void MinMaxGetP(TKqVec3d& xMin, TKqVec3d& xMax) const;
  void FileCenterAllSetP(bool fCenterForce);
  void BoundingBoxAllP(bool fVisible);
  void DataRefreshAllP();
  void PointsColorSetAllP();
  void LasViewColorModePropSetP(TLasViewColorMode e);
  void PropChangeAllP(const void* xSender, bool fMapReset);
  TFileData xFdSelectedF() const;
  TKqVec3d xFirstCenterF() const;

 private:
  // Runs proc with recolouring deferred, then recolours every marked LAS layer once.
  void BatchP(const std::function<void()>& proc);
  void NotifyP(TViewChangeSubject e, bool fValue, const TFileData& xFd) const;
  void CountChangedP() const;
  TfrLasGL3dView* xView;
  std::vector<TLasViewFile*> axItems;
  TLasViewFile* xLvfSelected = nullptr;
  bool fMultiple = false;
  QString sFnWanted;
};
