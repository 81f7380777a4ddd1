// The pool-bound view with the real pool on small LAZ files: a selected file
// appears block by block, a cached file is rebuilt without a read, clearing
// the pool removes the layers, and the view's observers end with it.
#include <gtest/gtest.h>

#include <QCheckBox>

#include "KqTestSupport.h"
#include "LasGL3dProp.h"
#include "PoolViewSupport.h"

namespace {

struct LasGL3dViewPool : ::testing::Test {
  TRecordingSink xSink;
  TTestHost xHost;
  TPoolView p;
};

TEST_F(LasGL3dViewPool, SelectedFileAppearsBlockByBlockAndReplaysFromTheCache) {
  const TFileData a = p.xFdF("a.laz", 150000), b = p.xFdF("b.laz", 2000);
  ASSERT_TRUE(p.v->fFileSelectLoadF(a));
  ASSERT_TRUE(p.fWaitF([&] { return p.iData == 1; }));
  TLasViewFileLas* l = dynamic_cast<TLasViewFileLas*>(p.v->xListLasViewFile->LvfSelected());
  ASSERT_NE(l, nullptr);
  ASSERT_EQ(l->xListPgF().axItems.size(), 2u);
  EXPECT_EQ(l->xListPgF().axItems[0]->xGPoints->iCountF(), 100000u);
  EXPECT_EQ(l->xListPgF().axItems[1]->xGPoints->iCountF(), 50000u);
  EXPECT_EQ(l->LasViewColorMode(), lcRgb);
  TLasFileLoad* xLfl = l->Lfl();
  const TLasPntArray xPoints = xLfl->Vkd().xPoints;
  // Another file: the first layer goes; selecting the first again replays it without a read.
  ASSERT_TRUE(p.v->fFileSelectLoadF(b));
  ASSERT_TRUE(p.fWaitF([&] { return p.iData == 2; }));
  EXPECT_EQ(p.v->xListLasViewFile->iCountF(), 1);
  EXPECT_EQ(p.v->xListLasViewFile->LvfSelected()->xFileData.sFn, "b.laz");
  const int iBlocks = p.iBlocks;
  ASSERT_TRUE(p.v->fFileSelectLoadF(a));
  ASSERT_TRUE(p.fWaitF([&] { return p.iData == 3; }));
  l = p.v->xListLasViewFile->GetLvfSelectedLas();
  EXPECT_EQ(l->Lfl(), xLfl);
  EXPECT_TRUE(l->xVkdF().xPoints.fSameF(xPoints));
  EXPECT_EQ(p.iBlocks - iBlocks, 2);
  EXPECT_EQ(l->xListPgF().axItems.size(), 2u);
  // A block of a file without a layer is refused.
  auto xOther = std::make_unique<TLasFileLoad>();
  EXPECT_FALSE(p.v->FileLazBlockGotP(xOther.get(), 0));
  // "Alle Daten neu laden" removes every file of the pool and so every layer.
  p.v->acFileCacheClearAll->trigger();
  EXPECT_EQ(p.v->xListLasViewFile->iCountF(), 0);
  EXPECT_EQ(p.v->acFileCacheClearAll->text(), "Alle Daten neu laden");
}

// Without "Mehrere" the file asked for last is the one shown, whichever read
// ends first: the read of a file left before it came adds no layer.
TEST_F(LasGL3dViewPool, AReadOfAFileLeftBeforeItCameAddsNoLayer) {
  const TFileData a = p.xFdF("a.laz", 150000), b = p.xFdF("b.laz", 2000);
  ASSERT_TRUE(p.v->fFileSelectLoadF(a));
  ASSERT_TRUE(p.v->fFileSelectLoadF(b));
  ASSERT_TRUE(p.fWaitF([&] { return p.iData == 2; }));
  ASSERT_EQ(p.v->xListLasViewFile->iCountF(), 1);
  EXPECT_EQ(p.v->xListLasViewFile->LvfSelected()->xFileData.sFn, "b.laz");
  // With "Mehrere" every file asked for comes.
  p.v->xListLasViewFile->SetMultiple(true);
  TFileData c = p.xFdF("c.laz", 150000), d = p.xFdF("d.laz", 2000);
  c.fShowNow = d.fShowNow = true;
  ASSERT_TRUE(p.v->fFileSelectLoadF(c));
  ASSERT_TRUE(p.v->fFileSelectLoadF(d));
  ASSERT_TRUE(p.fWaitF([&] { return p.iData == 4; }));
  EXPECT_EQ(p.v->xListLasViewFile->iCountF(), 3);
  // Ending "Mehrere" keeps the selected layer; a file still being read does not come beside it.
  TFileData e = p.xFdF("e.laz", 150000);
  e.fShowNow = true;
  p.v->xListLasViewFile->SetLvfSelected(p.v->xListLasViewFile->xLvfByNameF(d.sFnFull));
  ASSERT_TRUE(p.v->fFileSelectLoadF(e));
  p.v->xListLasViewFile->SetMultiple(false);
  ASSERT_TRUE(p.fWaitF([&] { return p.iData == 5; }));
  ASSERT_EQ(p.v->xListLasViewFile->iCountF(), 1);
  EXPECT_EQ(p.v->xListLasViewFile->LvfSelected()->xFileData.sFn, "d.laz");
}

// The simple mode ends "Mehrere" and turns Sync on: the one layer left is the
// file list's file, not the layer selected while Sync was off, however long its read takes.
TEST_F(LasGL3dViewPool, TheSimpleModeShowsTheListsFileAfterMehrereWithSyncOff) {
  const TFileData a = p.xFdF("a.laz", 2000), b = p.xFdF("b.laz", 150000);
  ASSERT_TRUE(p.v->fFileSelectLoadF(a));
  ASSERT_TRUE(p.fWaitF([&] { return p.iData == 1; }));
  p.v->frProp->cbxMultipleFiles->setChecked(true);
  p.v->xListLasViewFile->SetMultiple(true);
  ASSERT_FALSE(p.v->frProp->cbxFileSync->isChecked());
  // The list selects b; with Sync off the layer stays a.
  EXPECT_FALSE(p.v->fFileSelectLoadF(b));
  EXPECT_EQ(p.v->xListLasViewFile->LvfSelected()->xFileData.sFn, "a.laz");
  // As the file list does: Sync turned on tells the view the list's file again.
  const auto xList = TKqNotifier<T3dViewChange>::xProcF([&](const T3dViewChange& x) {
    if (x.eVcs == vcsFileSync && x.fValue) p.v->fFileSelectLoadF(b);
  });
  p.v->xNoti3dView->AddP(xList);
  p.v->frProp->UserModeChangeP(lumSimple, false);
  ASSERT_TRUE(p.fWaitF([&] { return p.iData == 2; }));
  EXPECT_TRUE(p.v->frProp->cbxFileSync->isChecked());
  EXPECT_FALSE(p.v->xListLasViewFile->Multiple());
  ASSERT_EQ(p.v->xListLasViewFile->iCountF(), 1);
  EXPECT_EQ(p.v->xListLasViewFile->LvfSelected()->xFileData.sFn, "b.laz");
}

// "Mehrere" unticked by hand while Sync is on and the list's file is still
// being read: that file, not the layer selected before it, is the one left.
TEST_F(LasGL3dViewPool, LeavingMehrereWithSyncOnShowsTheListsFileStillBeingRead) {
  const TFileData a = p.xFdF("a.laz", 2000), b = p.xFdF("b.laz", 150000);
  ASSERT_TRUE(p.v->fFileSelectLoadF(a));
  ASSERT_TRUE(p.fWaitF([&] { return p.iData == 1; }));
  TfrLasGL3dProp* x = p.v->frProp;
  x->cbxMultipleFiles->setChecked(true);
  p.v->xListLasViewFile->SetMultiple(true);
  x->cbxFileSync->setChecked(true);  // ticked again by hand
  p.v->SyncChangedP();
  const auto xList = TKqNotifier<T3dViewChange>::xProcF([&](const T3dViewChange& c) {
    if (c.eVcs == vcsFileSync && c.fValue) p.v->fFileSelectLoadF(b);
  });
  p.v->xNoti3dView->AddP(xList);
  ASSERT_TRUE(p.v->fFileSelectLoadF(b));  // the list selects b
  x->cbxMultipleFiles->setChecked(false);
  x->cbxMultipleFilesClick();
  ASSERT_TRUE(p.fWaitF([&] { return p.iData == 2; }));
  ASSERT_TRUE(p.fWaitF([&] { return p.v->xListLasViewFile->iCountF() == 1 && p.v->xListLasViewFile->LvfSelected(); }));
  EXPECT_EQ(p.v->xListLasViewFile->LvfSelected()->xFileData.sFn, "b.laz");
  EXPECT_TRUE(x->cbxFileSync->isChecked());
}

TEST_F(LasGL3dViewPool, FullLoadsAskForAllPointsAndObserversEndWithTheView) {
  iPreviewPntCnt = 500;
  fUsePreview = true;
  const TFileData a = p.xFdF("c.laz", 3000);
  ASSERT_TRUE(p.v->fFileSelectLoadF(a));
  ASSERT_TRUE(p.fWaitF([&] { return p.iData == 1; }));
  TLasViewFileLas* l = p.v->xListLasViewFile->GetLvfSelectedLas();
  EXPECT_TRUE(l->Lfl()->fPreview);
  EXPECT_LT(l->xVkdF().iPointDataCntF(), 3000);
  p.v->LoadLazFullThisP(l);
  ASSERT_TRUE(p.fWaitF([&] { return p.iData == 2; }));
  l = p.v->xListLasViewFile->GetLvfSelectedLas();
  EXPECT_FALSE(l->Lfl()->fPreview);
  EXPECT_EQ(l->xVkdF().iPointDataCntF(), 3000);
  iPreviewPntCnt = 1000000;
  // The view goes first; the pool's later notices reach no observer of it.
  p.xTop.reset();
  TLasPool::xInstF().ClearAllP();
  EXPECT_EQ(p.iRemoved, 1);
}

}  // namespace
