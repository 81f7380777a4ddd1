/*
 * Ties the 3D view to the shared file pool: load requests go out as asynchronous calls, and the
 * results come back as notices. InitP makes the pool, then registers one handler for each kind of
 * notice. The header and removal notices change the layer list itself, while the block, data,
 * statistics and total notices look up the file's layer and pass the step on to it. A notice for a
 * file that has no layer in this view is dropped.
 */
#include "LasGL3dViewPool.h"

#include <QAction>
#include <QMenu>

#include "LasFilePool.h"
#include "LasViewFileLas.h"

struct TfrLasGL3dViewPool::TObservers {
  using TLoadProc = TKqNotifier<TLasFileLoad*>::TProcRef;
  // The handles are kept because RemoveP needs the same ones that AddP was given.
  TLoadProc xHeader, xData, xStat, xTotal, xRemove;
  TKqNotifier<TLasFileNotiBlock>::TProcRef xBlock;
  ~TObservers() {
    // The pool may have gone first (its notifiers with it).
    if (xNotiPoolHeader) xNotiPoolHeader->RemoveP(xHeader);
    if (xNotiPoolBlock) xNotiPoolBlock->RemoveP(xBlock);
    if (xNotiPoolData) xNotiPoolData->RemoveP(xData);
    if (xNotiPoolStat) xNotiPoolStat->RemoveP(xStat);
    if (xNotiPoolTotal) xNotiPoolTotal->RemoveP(xTotal);
    if (xNotiPoolRemove) xNotiPoolRemove->RemoveP(xRemove);
  }
};

TfrLasGL3dViewPool::TfrLasGL3dViewPool(QObject* AOwner) : TfrLasGL3dView(AOwner) {
  cam->dFocalLength = 1;
  cam->PositionSetP({2222, 2222, 2222});
  GLLight->PositionSetP({66, 66, 66});
  acFileCacheClearAll = new QAction(QStringLiteral("Alle Daten neu laden"), this);
  acFileCacheClearAll->setObjectName(QStringLiteral("acFileCacheClearAll"));
  acFileCacheClearAll->setToolTip(QStringLiteral("Alle Daten neu laden"));
  connect(acFileCacheClearAll, &QAction::triggered, this, [this] { acFileCacheClearAllExecute(); });
  ppm->addAction(acFileCacheClearAll);
}

// Defined here, where TObservers is a complete type, as the unique_ptr requires. Members of this
// class go before the base class does, so the handlers are unregistered while xListLasViewFile,
// which they use, still exists.
TfrLasGL3dViewPool::~TfrLasGL3dViewPool() = default;

void TfrLasGL3dViewPool::InitP() {
  TfrLasGL3dView::InitP();
  // Has to run before the AddP calls below, which use the notifier pointers without a null check.
  TLasPool::xInstF();  // makes the pool and its notifiers
  using TLoad = TKqNotifier<TLasFileLoad*>;
  auto xLasOfF = [this](TLasFileLoad* x) { return xListLasViewFile->xLvfF(x); };
  xObservers = std::make_unique<TObservers>();
  TObservers& o = *xObservers;
  o.xHeader = TLoad::xProcF([this](TLasFileLoad* const& x) { FileLazHeaderDataGotP(x); });
  o.xBlock = TKqNotifier<TLasFileNotiBlock>::xProcF([this](const TLasFileNotiBlock& x) { FileLazBlockGotP(x.xLfl, x.iBlock); });
  o.xData = TLoad::xProcF([xLasOfF](TLasFileLoad* const& x) {
    if (TLasViewFileLas* l = xLasOfF(x)) l->DataDoneP();
  });
  o.xStat = TLoad::xProcF([xLasOfF](TLasFileLoad* const& x) {
    if (TLasViewFileLas* l = xLasOfF(x)) l->StatDoneP();
  });
  o.xTotal = TLoad::xProcF([xLasOfF](TLasFileLoad* const& x) {
    if (TLasViewFileLas* l = xLasOfF(x)) l->TotalDoneP();
  });
  o.xRemove = TLoad::xProcF([this](TLasFileLoad* const& x) { xListLasViewFile->FileRemoveP(x); });
  xNotiPoolHeader->AddP(o.xHeader);
  xNotiPoolBlock->AddP(o.xBlock);
  xNotiPoolData->AddP(o.xData);
  xNotiPoolStat->AddP(o.xStat);
  xNotiPoolTotal->AddP(o.xTotal);
  xNotiPoolRemove->AddP(o.xRemove);
}

bool TfrLasGL3dViewPool::FileLazBlockGotP(TLasFileLoad* xLfl, int32_t iBlock) {
  TLasViewFileLas* l = xListLasViewFile->xLvfF(xLfl);
  if (!l) return false;
  l->PointsAddP(iBlock);
  return true;
}

void TfrLasGL3dViewPool::LoadLazThisP(const TFileData& xFd) {
  TLasPool::xInstF().PoolAsyncDataGetP(xFd, false, fUsePreview);
}

// The same request as in LoadLazThisP, but with false in place of fUsePreview, so the preview
// setting has no effect here.
void TfrLasGL3dViewPool::LoadLazFullThisP(TLasViewFile* xLvf) {
  TLasPool::xInstF().PoolAsyncDataGetP(xLvf->xFileData, false, false);
}

void TfrLasGL3dViewPool::LoadLazFullNowP() {
  xListLasViewFile->IterateAllP([](TLasViewFile* x) { TLasPool::xInstF().PoolAsyncDataGetP(x->xFileData, false, false); });
}

void TfrLasGL3dViewPool::acFileCacheClearAllExecute() {
  TLasPool::xInstF().ClearAllP();
}
