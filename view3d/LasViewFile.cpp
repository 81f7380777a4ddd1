/*
 * Keeps the layers of a 3D view: their place in the scene, the exchange of their properties with
 * the panels, and the list that adds, selects, orders and removes them. The list owns its layers,
 * and a layer's destructor takes it out of the list, so deleting one is how it is removed. List
 * changes flow on to the view, the property panel, the stored views and a listener. Property
 * changes run over the chosen layers inside BatchP, which puts off recolouring to the end. Once
 * fDestroying is set, these notifications stop.
 */
#include "LasViewFile.h"

#include <QPainter>
#include <QScopedValueRollback>
#include <algorithm>

#include "KqExceptions.h"
#include "KqFormat.h"
#include "LasFileLoad.h"
#include "LasGL3dControl.h"
#include "LasGL3dProp.h"
#include "LasGL3dView.h"
#include "LasSceneVector.h"
#include "LasViewFileBmp.h"
#include "LasViewFileLas.h"
#include "LasViewFileShp.h"
#include "LasViewStore.h"
#include "LasViewHost.h"
#include "KqStrings.h"

// ---------------------------------------------------------------- layer

TLasViewFile::TLasViewFile(TfrLasGL3dView* xViewIn, const TFileData& xFd) : xFileData(xFd), xView(xViewIn) {}

// The scene pointers are cleared before RemoveP because that calls back into the view, and methods
// here test them for null. The derived part is already gone at this point, so virtual calls
// resolve to this class.
TLasViewFile::~TLasViewFile() {
  LvfLogP(QStringLiteral("3d view file free"), ltDebug);
  delete xFileCenter;  // the border box and every other object of the layer lie below it
  xFileCenter = nullptr;
  xBorder = nullptr;
  xView->xListLasViewFile->RemoveP(this);
  xView->frProp->FileListRemoveP(this);
}

void TLasViewFile::SceneObjectsMakeP() {
  xFileCenter = new TKqDummyCube(xView->cubeData);
  xFileCenter->sName = QStringLiteral("FileCenter");
  // Placed right after creation; the border created below it hangs on this object.
  FileCenterSetP(false);
  xFileCenter->CubeSizeSetP(1);
  xFileCenter->EdgeColorSetP({1, 1, 0, 1});
  xFileCenter->fPickable = false;
  xFileCenter->MoveFirstP();
  xBorder = new TKqDummyCube(xFileCenter);
  xBorder->sName = QStringLiteral("Border");
  xBorder->EdgeColorSetP({0.5f, 0.5f, 0.5f, 1});
  xBorder->fPickable = true;
}

void TLasViewFile::SetSelected(bool f) {
  fSelected = f;
  // The border may not exist yet, or no longer; the flag is kept either way.
  if (xBorder)
    xBorder->EdgeColorSetP(f ? TKqColor4f{230 / 255.f, 230 / 255.f, 250 / 255.f, 1} : TKqColor4f{0.5f, 0.5f, 0.5f, 1});
  if (f) LvfLogP(QStringLiteral("select item"), ltDebug);
}

void TLasViewFile::SetMultiSel(bool f) {
  fMultiSel = f;
  if (xFileCenter) xFileCenter->fVisible = f;
  xView->ProjChangedNotifyP();
}

QString TLasViewFile::sVectorF(const TKqVec3d& xIn, QChar cSep, bool) const {
  return sVectorDigitsF(xIn, cSep);
}

QString TLasViewFile::sInfoPosF() const {
  return xView ? sVectorF(WorldPos(), u'|', true) : QString();
}

// The base layer has nothing to rebuild and just logs.
void TLasViewFile::DataRefreshP() {
  LvfLogP(QStringLiteral("data refresh"), ltInfo);
}

void TLasViewFile::DrawIconP(QPainter* xC, int iLeft, int iTop, int iWidth, int iHeight) const {
  xC->fillRect(iLeft, iTop, iWidth, iHeight, Qt::black);
}

void TLasViewFile::LvfLogP(const QString& sText, TLogType eLt) const {
  LogP(sInfoF() + QStringLiteral(" ") + sText, eLt);
}

void TLasViewFile::BoundingBoxP(bool fVisible) {
  if (xBorder) xBorder->EdgesDrawnSetP(fVisible);
}

// Without a view or its control panel the box counts as wanted.
bool TLasViewFile::fBoundingBoxWantedF() const {
  return !xView || !xView->frControl || xView->frControl->cbxBoundingBox->isChecked();
}

// Places the layer either on its own centre or in register with the first layer. It is centred
// when the view asks for it, when the caller forces it, or when the list holds fewer than two
// layers and there is nothing to align with.
void TLasViewFile::FileCenterSetP(bool fCenterForce) {
  if (!xFileCenter) return;
  TListLasViewFile& xList = *xView->xListLasViewFile;
  if (xView->frControl->cbxViewCentered->isChecked() || xList.iCountF() < 2 || fCenterForce) {
    FileCenterPositionSetP(xCenterF());
    return;
  }
  TLasViewFile* xFirst = xList[0];
  // The own offset cancels out in xVecThis2WorldF, so equal file coordinates meet in the scene.
  // With the first layer at 0 and offset 500, a layer with offset 520 goes to 20, and coordinate
  // 530 is shown at 30 in both. For the first layer itself the position does not change.
  FileCenterPositionSetP(xFirst->FileCenter()->xPositionF() - xFirst->xOffsetF() + xOffsetF());
}

void TLasViewFile::FileCenterPositionSetP(const TKqVec3d& v) {
  xFileCenter->PositionSetP(v);
  // Moving a layer changes what the camera has to cover.
  xView->CamRangeSetP();
}

// The sender's address decides which way data flows: a panel writes into the layer and the other
// panel is refreshed from it, while the layer as sender refreshes the panel. An unknown sender is
// logged, yet the layer is still applied.
void TLasViewFile::PropChangeP(const void* xSender, bool fMapReset) {
  // Must come first: a null sender would otherwise match a colour window that does not exist.
  if (!xSender) return;
  auto* xLas = dynamic_cast<TLasViewFileLas*>(this);
  if (xSender == xView->frProp) {
    // The layer has to take the panel's values before the colour window is filled from it.
    xView->frProp->GuiToColorP(this);
    if (xLas && xLas->xLcF() && xView->frProp->frLasColorPropList) xView->frProp->frLasColorPropList->DataToGuiP(xLas->xLcF());
  } else if (xSender == xView->frProp->frLasColorPropList) {
    if (xLas && xLas->xLcF()) xView->frProp->frLasColorPropList->GuiToDataP(xLas->xLcF());
    xView->frProp->ColorToGuiP(this, false);
  } else if (xSender == this) {
    // the panel and the colouring window show the selected layer, no other
    if (xView->xListLasViewFile->LvfSelected() == this) xView->frProp->ColorToGuiP(this, true);
  } else {
    LvfLogP(QStringLiteral("UNEXPECTED CALL"), ltError);
  }
  // The map is reset before PropApplyP, so that applying works from the reset state.
  if (xLas && fMapReset && xLas->xLcF()) xLas->xLcF()->LcMapResetP();
  PropApplyP();
  xView->ProjChangedNotifyP();
}

// Inverse of xVecThis2WorldF. With offset 500, file centre 20 and cube 3, coordinate 530 is shown
// at 530 - 500 + 20 + 3 = 53, and 53 + 500 - 20 - 3 leads back to 530.
TKqVec3d TLasViewFile::xVecWorld2ThisF(const TKqVec3d& v) const {
  return v + xOffsetF() - xFileCenter->xPositionF() - xView->cubeData->xPositionF();
}

TKqVec3d TLasViewFile::xVecThis2WorldF(const TKqVec3d& v) const {
  return v - xOffsetF() + xFileCenter->xPositionF() + xView->cubeData->xPositionF();
}

// Leaves out the file centre's position, unlike xVecThis2WorldF; xVectorRelPosF is its inverse.
TKqVec3d TLasViewFile::xVectorPosRelF(const TKqVec3d& xRel) const {
  return xView->cubeData->xPositionF() + (xRel - xOffsetF());
}

TKqVec3d TLasViewFile::xVectorRelPosF(const TKqVec3d& xShown) const {
  return xShown - xView->cubeData->xPositionF() + xOffsetF();
}

// ---------------------------------------------------------------- list

TListLasViewFile::~TListLasViewFile() {
  FreeAllP();
}

void TListLasViewFile::FreeAllP() {
  // Set before the first delete, so that removing the layers neither selects neighbours nor
  // notifies the view.
  fDestroying = true;
  while (!axItems.empty()) delete axItems.back();  // the destructor removes the layer from the list
}

int TListLasViewFile::iIndexOfF(const TLasViewFile* x) const {
  const auto it = std::find(axItems.begin(), axItems.end(), x);
  return it == axItems.end() ? -1 : int(it - axItems.begin());
}

void TListLasViewFile::NotifyP(TViewChangeSubject e, bool fValue, const TFileData& xFd) const {
  if (xView->xNoti3dView) xView->xNoti3dView->NotifyP(T3dViewChange(e, fValue, xFd));
}

void TListLasViewFile::CountChangedP() const {
  xView->frControl->cbxViewCentered->setEnabled(iCountF() > 1);
  xView->CamRangeSetP();  // the camera's range follows the layers, whichever came last
}

void TListLasViewFile::AddP(TLasViewFile* x) {
  // a file a stored view waits for is no change, nor a reason to move the view's camera
  const QScopedValueRollback<bool> xQuiet(
      xView->fViewStoreLoading,
      xView->fViewStoreLoading ||
          (xView->xListViewStore && xView->xListViewStore->fComesAsStoredF(x->xFileData.sFnFull)));
  // The layer must be in the list before the notifications and before the count below, which makes
  // a first layer the selected one.
  axItems.push_back(x);
  xView->LayersChangedNotifyP();
  if (x->xFileData.fSelected || x->Selected() || iCountF() < 2) {
    SetLvfSelected(x);
    xView->CamResetOrSelectedP(true);
  }
  // Still runs under xQuiet, whose old value returns when the method ends.
  if (xView->xListViewStore) xView->xListViewStore->LayerAddedP(x);
  NotifyP(vcsFileAdd, false, x->xFileData);
  CountChangedP();
}

void TListLasViewFile::RemoveP(TLasViewFile* x) {
  const int i = iIndexOfF(x);
  // A layer whose constructor threw was never listed, yet its base destructor still arrives here.
  if (i < 0) return;
  // Erasing first makes index i name the next layer. Of A, B, C, removing B (1) selects C, and
  // removing C (2) is cut to 1 and selects B. It also keeps SetLvfSelected from touching the layer
  // being destroyed.
  axItems.erase(axItems.begin() + i);
  // The selected layer going: its neighbour (the next, else the one before)
  // is selected, as the layer panel highlights it, so that one stays selected.
  if (x == xLvfSelected)
    SetLvfSelected(fDestroying || axItems.empty() ? nullptr : axItems[size_t(std::min(i, iCountF() - 1))]);
  if (!fDestroying) {
    xView->LayersChangedNotifyP();
    NotifyP(vcsFileRemoved, false, x->xFileData);
    CountChangedP();
  }
}

void TListLasViewFile::SetLvfSelected(TLasViewFile* x) {
  if (x == xLvfSelected) return;
  // Stored before the layers and the view are told, so that callbacks reading the selection see
  // the new one.
  xLvfSelected = x;
  for (TLasViewFile* l : axItems) l->SetSelected(l == x);
  if (fDestroying) return;
  xView->LvfSelectedChangedP();
  xView->LayersChangedNotifyP();  // the project stores which layer is selected
}

// Throws EAbort when nothing is selected, so a caller gets null only during destruction.
// fLvfSelectedF is the way to ask without an exception.
TLasViewFile* TListLasViewFile::GetLvfSelected() const {
  if (!xLvfSelected) {
    if (fDestroying) return nullptr;
    LogP(QStringLiteral("3d view no file active"), ltInfo);
    throw EAbort();
  }
  return xLvfSelected;
}

TLasViewFileLas* TListLasViewFile::GetLvfSelectedLas() const {
  auto* x = dynamic_cast<TLasViewFileLas*>(xLvfSelected);
  // Thrown also when the selected layer is of another kind than LAS.
  if (!x && !fDestroying) throw EAbort();
  return x;
}

bool TListLasViewFile::fLvfSelectedF(TLasViewFile*& x) const {
  x = xLvfSelected;
  return x != nullptr;
}

bool TListLasViewFile::fLvfSelectedLasF(TLasViewFileLas*& x) const {
  x = dynamic_cast<TLasViewFileLas*>(xLvfSelected);
  return x != nullptr;
}

void TListLasViewFile::SetMultiple(bool f) {
  // Must precede LayersTrimP, which does nothing while fMultiple is true.
  fMultiple = f;
  LayersTrimP(1);
  // a layer still being read when "Mehrere" ends does not come beside the one kept
  if (!f && xLvfSelected) sFnWanted = xLvfSelected->xFileData.sFnFull;
  TfrLasGL3dProp* xProp = xView->frProp;
  xProp->MultipleFilesSetP(f);
  // File sync and multiple files exclude each other, so switching to multiple turns sync off and
  // tells the user.
  if (f && xProp->cbxFileSync->isChecked()) {
    xProp->cbxFileSync->setChecked(false);
    xView->SyncChangedP();
    xLasViewHostF().InfoP(sTranslateF(QStringLiteral("Mehrfach Dateiauswahl: Sync wurde deaktiviert.")), ltInfo, 20);
  }
  xProp->pnlViewMulti->setVisible(f);
  TLasViewFile* xSel = xLvfSelected;
  NotifyP(vcsMulti, f, xSel ? xSel->xFileData : TFileData());
  xView->ProjChangedNotifyP();
}

TLasViewFileLas* TListLasViewFile::xLvfF(const TLasFileLoad* xLfl) const {
  for (TLasViewFile* x : axItems)
    if (auto* l = dynamic_cast<TLasViewFileLas*>(x); l && l->Lfl() == xLfl) return l;
  return nullptr;
}

TLasViewFileLas* TListLasViewFile::xLvfGetF(const TLasFileLoad* xLfl) const {
  TLasViewFileLas* x = xLvfF(xLfl);
  if (!x) throw EOwnUnexpected(QStringLiteral("view item not found, file=") + (xLfl ? xLfl->xFd.sFn : QString()));
  return x;
}

TLasViewFile* TListLasViewFile::xLvfByNameF(const QString& sFnFull) const {
  for (TLasViewFile* x : axItems)
    if (x->xFileData.sFnFull == sFnFull) return x;
  return nullptr;
}

// Each delete takes the layer out of the list, so the next lookup finds another layer of the same
// load or ends the loop.
void TListLasViewFile::FileRemoveP(const TLasFileLoad* xLfl) {
  while (TLasViewFileLas* x = xLvfF(xLfl)) delete x;
}

// A LAS layer with the same full path is updated in place and keeps its position in the list.
// Otherwise a new layer is made, but only if the file is the selected one under sync or is marked
// to show now; a load meeting neither condition is dropped silently.
void TListLasViewFile::LasAddOrUpdateP(TLasFileLoad* xLfl) {
  if (auto* l = dynamic_cast<TLasViewFileLas*>(xLvfByNameF(xLfl->xFd.sFnFull))) {
    LogP(sFormatSafeF(QStringLiteral("3d file[%s] update"), {xLfl->xFd.sInfoFullF()}), ltInfo);
    // The new load has to be in place before the header data is set from it.
    l->LflSetP(xLfl);
    l->HeaderDataSetP();
    // After a pure header update the point groups stay.
    if (!xLfl->fHeaderUpdate) l->PointGroupsClearP();
    return;
  }
  if (!fMultiple && !sFnWanted.isEmpty() && sFnWanted != xLfl->xFd.sFnFull) {
    LogP(sFormatSafeF(QStringLiteral("3d file[%s] not added: another file was asked for since"), {xLfl->xFd.sFn}),
         ltInfo);
    return;
  }
  if ((xLfl->xFd.fSelected && xView->frProp->cbxFileSync->isChecked()) || xLfl->xFd.fShowNow) {
    LogP(sFormatSafeF(QStringLiteral("3d file[%s] add"), {xLfl->xFd.sInfoFullF()}), ltInfo);
    AddP(new TLasViewFileLas(xView, xLfl));
  }
}

void TListLasViewFile::RasterAddP(const TFileData& xFd) {
  LogP(sFormatSafeF(QStringLiteral("3d file[%s] add raster"), {xFd.sFn}), ltInfo);
  AddP(new TLasViewFileBmp(xView, xFd));
}

void TListLasViewFile::VectorAddP(const TFileData& xFd) {
  LogP(sFormatSafeF(QStringLiteral("3d file[%s] add vector"), {xFd.sFn}), ltInfo);
  TLasViewFileShp* x = nullptr;
  try {
    // A constructor that throws leaves no layer behind, so the user is informed and the list stays
    // as it was.
    x = new TLasViewFileShp(xView, xFd);
  } catch (const std::exception& e) {
    xLasViewHostF().InfoP(xFd.sFn + QStringLiteral(": ") + QString::fromUtf8(e.what()), ltError, 20);
    LogExceptionP(QStringLiteral("3d shape load"), ltError);
    return;
  }
  AddP(x);
}

// With A, B, C, B selected and iKeep 1, first A goes, then C. The front is taken just when the
// selected layer alone is left, as with iKeep 0.
void TListLasViewFile::LayersTrimP(int iKeep) {
  if (fMultiple) return;
  // The oldest go first; the selected layer is the last to go, so that the
  // one the user chose stays.
  while (iCountF() > iKeep) {
    const auto it = std::find_if(axItems.begin(), axItems.end(), [this](TLasViewFile* x) { return x != xLvfSelected; });
    delete (it != axItems.end() ? *it : axItems.front());  // the layer leaves the list itself
  }
}

void TListLasViewFile::OrderByP(const QStringList& asFnFull) {
  const auto iRankF = [&](const TLasViewFile* x) {
    const qsizetype i = asFnFull.indexOf(x->xFileData.sFnFull);
    // Layers not named rank behind the named ones, and the stable sort keeps their order among
    // themselves: a, x, b ordered by the names b, a becomes b, a, x.
    return i < 0 ? asFnFull.size() : i;
  };
  std::stable_sort(axItems.begin(), axItems.end(), [&](TLasViewFile* a, TLasViewFile* b) { return iRankF(a) < iRankF(b); });
  // The panel's list has to follow the same order.
  xView->frProp->FileOrderP(axItems);
}

void TListLasViewFile::SelectByPickP(const TKqSceneObject* xObj) {
  if (!xObj) return;
  for (TLasViewFile* x : axItems)
    if (x->fOwnsSceneObjectF(xObj)) {
      LogP(sFormatSafeF(QStringLiteral("3d view[%s] select by pick"), {x->xFileData.sFn}), ltDebug);
      SetLvfSelected(x);
      return;
    }
}

// proc may delete the layer it is handed, but not one still ahead, whose pointer stays in the
// copy.
void TListLasViewFile::IterateAllP(const std::function<void(TLasViewFile*)>& proc) const {
  const auto ax = axItems;  // a layer may go while the list is walked
  for (TLasViewFile* x : ax) proc(x);
}

void TListLasViewFile::IterateAllLasP(const std::function<void(TLasViewFileLas*)>& proc) const {
  IterateAllP([&](TLasViewFile* x) {
    if (auto* l = dynamic_cast<TLasViewFileLas*>(x)) proc(l);
  });
}

void TListLasViewFile::IterateMultiSelP(const std::function<void(TLasViewFile*)>& proc) const {
  // Without any multi-selected layer the selected one stands in; with none selected either,
  // GetLvfSelected throws EAbort.
  if (iFileMultiCntF() == 0) return proc(GetLvfSelected());
  IterateAllP([&](TLasViewFile* x) {
    if (x->MultiSel()) proc(x);
  });
}

void TListLasViewFile::IteratePropSelP(const std::function<void(TLasViewFile*)>& proc) const {
  // Same fallback as in IterateMultiSelP, decided by the property selection instead.
  if (std::none_of(axItems.begin(), axItems.end(), [](TLasViewFile* x) { return x->PropSel(); }))
    return proc(GetLvfSelected());
  IterateAllP([&](TLasViewFile* x) {
    if (x->PropSel()) proc(x);
  });
}

int TListLasViewFile::iFileMultiCntF() const {
  return int(std::count_if(axItems.begin(), axItems.end(), [](TLasViewFile* x) { return x->MultiSel(); }));
}

void TListLasViewFile::MinMaxGetP(TKqVec3d& xMin, TKqVec3d& xMax) const {
  xMin = xMax = {};
  // The first layer sets the bounds outright, as the zero start would otherwise stretch the box to
  // the origin. An empty list yields two zero vectors.
  bool fFirst = true;
  for (TLasViewFile* x : axItems) {
    // The conversion just shifts, so a layer's minimum stays its minimum.
    const TKqVec3d a = x->xVecThis2WorldF(x->xDataMinF()), b = x->xVecThis2WorldF(x->xDataMaxF());
    for (int i = 0; i < 3; ++i) {
      xMin[i] = fFirst ? a[i] : std::min(xMin[i], a[i]);
      xMax[i] = fFirst ? b[i] : std::max(xMax[i], b[i]);
    }
    fFirst = false;
  }
}

void TListLasViewFile::FileCenterAllSetP(bool fCenterForce) {
  for (TLasViewFile* x : axItems) x->FileCenterSetP(fCenterForce);
}

void TListLasViewFile::BoundingBoxAllP(bool fVisible) {
  for (TLasViewFile* x : axItems) x->BoundingBoxP(fVisible);
}

void TListLasViewFile::DataRefreshAllP() {
  LogP(QStringLiteral("3d rebuild all data"), ltDebug);
  IterateAllP([](TLasViewFile* x) { x->DataRefreshP(); });
}

void TListLasViewFile::PointsColorSetAllP() {
  LogP(QStringLiteral("3d recolor all data"), ltDebug);
  IterateAllLasP([](TLasViewFileLas* x) { x->PropApplyP(); });
}

// Collects recolouring: layers whose fPointsColorNeed is set while proc runs get a single
// PropApplyP afterwards. Batches must not be nested, since an inner one clears the need marks and
// ends the outer one's preparation.
void TListLasViewFile::BatchP(const std::function<void()>& proc) {
  IterateAllLasP([](TLasViewFileLas* x) { x->fPointsColorNeed = false; });
  fPointsColorPrepare = true;
  try {
    proc();
  } catch (...) {
    // The flag must not outlive a failed proc, for instance an EAbort for want of a selection; the
    // closing recolour pass is then skipped.
    fPointsColorPrepare = false;
    throw;
  }
  // Cleared before the pass below, so that PropApplyP no longer runs in the preparing state.
  fPointsColorPrepare = false;
  IterateAllLasP([](TLasViewFileLas* x) {
    if (x->fPointsColorNeed) x->PropApplyP();
  });
}

// Layers other than LAS are passed over. With no layer to work on, EAbort leaves before the
// project is notified.
void TListLasViewFile::LasViewColorModePropSetP(TLasViewColorMode e) {
  BatchP([&] {
    IteratePropSelP([&](TLasViewFile* x) {
      if (auto* l = dynamic_cast<TLasViewFileLas*>(x)) l->SetLasViewColorMode(e);
    });
  });
  xView->ProjChangedNotifyP();
}

void TListLasViewFile::PropChangeAllP(const void* xSender, bool fMapReset) {
  BatchP([&] {
    IteratePropSelP([&](TLasViewFile* x) { x->PropChangeP(xSender, fMapReset); });
    xView->ProjChangedNotifyP();
  });
}

// Gives empty file data instead of throwing when nothing is selected.
TFileData TListLasViewFile::xFdSelectedF() const {
  return xLvfSelected ? xLvfSelected->xFileData : TFileData();
}

// The zero vector stands for an empty list.
TKqVec3d TListLasViewFile::xFirstCenterF() const {
  return axItems.empty() ? TKqVec3d() : axItems.front()->FileCenter()->xPositionF();
}
