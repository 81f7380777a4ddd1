// What the user sets in the 3D view is what the view keeps, shows and saves:
// a position typed or wheeled, custom colour bounds, a shapefile's drawing;
// and every such change marks the project changed, while opening it marks
// nothing.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>

#include "JourneySteps.h"
#include "KqProjStore.h"
#include "KqVclEditNum.h"
#include "KqVclEditNumTbr.h"
#include "KqVclEditVector.h"
#include "KqVclProjJson.h"
#include "LasColorPropItem.h"
#include "LasColorPropList.h"
#include "LasGL3dControl.h"
#include "LasGL3dProp.h"
#include "LasGL3dViewPool.h"
#include "LasViewFile.h"
#include "LasViewFileLas.h"
#include "LasViewFileShp.h"
#include "MainTavenor.h"
#include "TavenorJourney.h"

namespace {

using namespace journey;

// The layer the demo project shows once open; the waits compare the view's layers with it by file
// name alone.
const QString csF1 = QStringLiteral("terrain_f1.las");

// The view's pixels that are not near black: the points (axes and box off) cover thousands.
int iLitF(TfrLasGL3dViewPool* v) {
  const QImage x = ScreenOfF(v->view);
  int n = 0;
  for (int y = 0; y < x.height(); ++y)
    for (int i = 0; i < x.width(); ++i) {
      const QRgb p = x.pixel(i, y);
      // The three channels are summed, 0 to 765, and must exceed 60: grey (20, 20, 20) sums to
      // exactly 60 and stays out, (21, 20, 20) counts.
      n += qRed(p) + qGreen(p) + qBlue(p) > 60;
    }
  return n;
}

// The demo project opened and settled: the file read whole, the open's own changes over.
TfrLasGL3dViewPool* xSettledF(TfmMainTavenor& xMain) {
  TfrLasGL3dViewPool* v = xMain.frLasGL3dView;
  // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that returns
  // a value; after a timeout the failure is recorded and the test goes on with the view.
  EXPECT_TRUE(fWaitF([&] { return fLayersSettledF(v, {csF1}) && !xMain.frKqProj->xStore->Loading(); }));
  PumpP(500);
  return v;
}

// Axes and border off, so that the view shows the points alone on black.
void PointsAloneP(TfrLasGL3dViewPool* v) {
  PanelToFrontP(v->dock3dView, v->pnlControl);
  // Each click toggles, so both boxes must be ticked on entry; a second call in the same test
  // would switch them on again and fail the check below.
  for (QCheckBox* x : {v->frControl->cbxShowAxis, v->frControl->cbxBoundingBox}) {
    SightP(x);
    // Near the left edge, where the box itself sits: the middle of a wide check box can lie right
    // of its label, where a click does nothing.
    ClickP(x, QPoint(8, x->height() / 2));
    EXPECT_FALSE(x->isChecked());
  }
  PumpP(500);
}

// Types the text into the edit, whole, and ends it with the key.
void TypeIntoP(QLineEdit* ed, const QString& s, const QString& sEnd = QStringLiteral("Return")) {
  SightP(ed);
  ClickP(ed);
  // Selects the old text, so that the typed one replaces it instead of being inserted into it.
  KeyP(QStringLiteral("Ctrl+a"));
  TypeP(s);
  KeyP(sEnd);
  PumpP(300);
}

// True only when the store's flag and the title's " *" are both there; false therefore means that
// at least one is absent, not necessarily both.
bool fChangedF(TfmMainTavenor& xMain) {
  return xMain.frKqProj->xStore->ProjChanged() && xMain.windowTitle().endsWith(QStringLiteral(" *"));
}

// A failed wait ends only this helper. A test that must not go on without the save has to ask
// HasFatalFailure() afterwards.
void SaveP(TfmMainTavenor& xMain) {
  ActionClickP(xMain.frKqProj->acProjSave);
  ASSERT_TRUE(fWaitF([&] { return !xMain.frKqProj->xStore->ProjChanged(); }));
}

// Needs a selected layer, so call it only once the layers have settled.
TKqVec3d xCentreF(TfrLasGL3dViewPool* v) {
  return v->xListLasViewFile->LvfSelected()->FileCenter()->xPositionF();
}

TEST(KeptValues, ATypedPositionMovesTheCloudThereAndTheOldValueBack) {
  TfmMainTavenor& xMain = xStartF();
  TfrLasGL3dViewPool* v = xSettledF(xMain);
  EXPECT_FALSE(fChangedF(xMain)) << "opening changes nothing: " << xMain.windowTitle().toStdString();
  PointsAloneP(v);
  // The yardstick for the later pictures: after each move at least a third of these pixels must
  // still be lit, which leaves room for a changed perspective but not for an empty view.
  const int iLit = iLitF(v);
  ASSERT_GT(iLit, 2000);
  // Starts from an unchanged project, so that the mark awaited below comes from the typed position
  // and not from the clicks on the axes and border boxes.
  SaveP(xMain);
  TfrKqEditVector* e = v->frControl->frEditVPos;
  const TKqVec3d p0 = xCentreF(v);
  const double z0 = e->frZ->ValueNum();
  // One decimal is typed, hence the tolerance of 0.05: with z0 = 12.34 the text is "2.3" instead
  // of 2.34, which is 0.04 off.
  TypeIntoP(e->frZ->edValue, QString::number(z0 - 10, 'f', 1));
  EXPECT_NEAR(xCentreF(v).z, p0.z - 10, 0.05);
  EXPECT_NEAR(e->frZ->ValueNum(), z0 - 10, 0.05);
  EXPECT_GT(iLitF(v), iLit / 3) << "the cloud left the view";
  ShotP(QStringLiteral("typed_position"));
  EXPECT_TRUE(fWaitF([&] { return fChangedF(xMain); })) << xMain.windowTitle().toStdString();
  TypeIntoP(e->frZ->edValue, QString::number(z0, 'f', 1));
  EXPECT_NEAR(xCentreF(v).z, p0.z, 0.05);
  // A wheel notch over the x field: one step.
  const double x0 = e->frX->ValueNum();
  SightP(e->frX->edValue);
  WheelP(e->frX->edValue, e->frX->edValue->rect().center(), 1);
  PumpP(300);
  // Compares the two movements, not the two values, so the field and the cloud's centre may differ
  // by a constant offset.
  EXPECT_NEAR(xCentreF(v).x - p0.x, e->frX->ValueNum() - x0, 0.05);
  // Without this a wheel notch that did nothing would pass the line above as 0 = 0.
  EXPECT_NE(e->frX->ValueNum(), x0);
  EXPECT_GT(iLitF(v), iLit / 3) << "the cloud left the view";
  // Saved and opened again: the view shows the cloud where it was left.
  const TKqVec3d p1 = xCentreF(v);
  ProjectSaveAsP(xMain, QStringLiteral("lage"));
  if (HasFatalFailure()) return;
  // The demo project was last saved before the moves, so opening it in between puts the old
  // position back; the one checked below has to come from the newly saved file.
  ProjectOpenP(xMain, xDemoF().sProject);
  if (HasFatalFailure()) return;
  ProjectOpenP(xMain, xDemoF().sDir + QStringLiteral("/lage.quelt"));
  if (HasFatalFailure()) return;
  ASSERT_TRUE(fWaitF([&] { return fLayersSettledF(v, {csF1}); }));
  PumpP(500);
  const TKqVec3d p2 = xCentreF(v);
  // The length of the difference covers all three axes at once.
  EXPECT_NEAR((p2 - p1).dLengthF(), 0, 0.05);
  EXPECT_GT(iLitF(v), iLit / 3) << "the project opens to an empty view";
}

TEST(KeptValues, ChangesOfWhatTheProjectStoresMarkIt) {
  TfmMainTavenor& xMain = xStartF();
  TfrLasGL3dViewPool* v = xSettledF(xMain);
  EXPECT_FALSE(fChangedF(xMain)) << "opening changes nothing: " << xMain.windowTitle().toStdString();
  TfrLasGL3dProp* p = v->frProp;
  const QPoint xMid = v->view->rect().center();
  const struct {
    const char* sWhat;
    std::function<void()> xDo;
  } axSteps[] = {
      {"colour mode",
       [&] {
         PanelToFrontP(v->dock3dView, v->pnlProp);
         ClickP(p->rbtColorClassify, QPoint(8, p->rbtColorClassify->height() / 2));
       }},
      {"rotation", [&] { DragP(v->view, xMid, xMid + QPoint(60, 20)); }},
      {"zoom", [&] { WheelP(v->view, xMid, 2); }},
  };
  // A save before each step clears the mark, so every step has to set it anew and a failure names
  // the step at fault.
  for (const auto& k : axSteps) {
    SaveP(xMain);
    if (HasFatalFailure()) return;
    k.xDo();
    EXPECT_TRUE(fWaitF([&] { return fChangedF(xMain); }))
        << k.sWhat << ": " << xMain.windowTitle().toStdString();
  }
  // The save key, shown beside "Save project" in the File menu and on no other entry, saves it.
  ASSERT_TRUE(fChangedF(xMain));
  KeyP(QStringLiteral("Ctrl+s"));
  EXPECT_TRUE(fWaitF([&] { return !xMain.frKqProj->xStore->ProjChanged() && !xMain.windowTitle().endsWith(u'*'); }))
      << "Ctrl+S left the project unsaved: " << xMain.windowTitle().toStdString();
}

TEST(KeptValues, TypedColourBoundsStayAndColourTheCloud) {
  TfmMainTavenor& xMain = xStartF();
  TfrLasGL3dViewPool* v = xSettledF(xMain);
  TfrLasGL3dProp* p = v->frProp;
  PointsAloneP(v);
  PanelToFrontP(v->dock3dView, v->pnlProp);
  ClickP(p->rbtColorZ, QPoint(8, p->rbtColorZ->height() / 2));
  ASSERT_TRUE(fWaitF([&] { return p->rbtColorZ->isChecked(); }));
  PumpP(500);
  // Taken with the height colours already on, so that the later difference comes from the bounds
  // and mapping, not from the change of mode.
  const QImage xBefore = ScreenOfF(v->view);
  ClickP(p->btnColorExtended);
  ASSERT_TRUE(fWaitF([&] { return p->xFmColorEx && p->xFmColorEx->isVisible() && p->frLasColorPropList->Count() > 0; }));
  // Fetches the first entry anew at each use instead of keeping a pointer while modes and files
  // change. The list must not be empty, and the cast is unchecked.
  const auto xItemF = [&] { return static_cast<TfrLasColorPropItem*>(p->frLasColorPropList->Item(0)); };
  const QString sData = xItemF()->edValueInRange->text();
  EXPECT_NE(sData, QStringLiteral("0 - 0"));
  // The same bounds are entered under both mappings; the picture compared below shows the second,
  // interpolated one.
  for (QRadioButton* rbt : {xItemF()->rbtMapDirect, xItemF()->rbtMapInterpolate}) {
    ClickP(rbt, QPoint(8, rbt->height() / 2));
    TypeIntoP(xItemF()->edInLower, QStringLiteral("24000"));
    TypeIntoP(xItemF()->edInUpper, QStringLiteral("27000"), QStringLiteral("Tab"));
    PumpP(500);
    EXPECT_EQ(xItemF()->edInLower->text() + u'|' + xItemF()->edInUpper->text(), QStringLiteral("24000|27000"))
        << rbt->text().toStdString();
    EXPECT_EQ(xItemF()->edValueInRange->text(), QStringLiteral("24000 - 27000"));
  }
  const QImage xAfter = ScreenOfF(v->view);
  int iDiff = 0;
  // Each differing pixel adds 1. Both pictures must have the same size, as the loops run over the
  // later one only.
  for (int y = 0; y < xAfter.height(); ++y)
    for (int x = 0; x < xAfter.width(); ++x) iDiff += xAfter.pixel(x, y) != xBefore.pixel(x, y);
  EXPECT_GT(iDiff, 2000) << "the colours did not change";
  ShotP(QStringLiteral("custom_colour_bounds"));
  // Another file while the window is open: its range, not "0 - 0".
  FileClickP(xMain, QStringLiteral("terrain_f3.laz"));
  if (HasFatalFailure()) return;
  ASSERT_TRUE(fWaitF([&] { return fLayersSettledF(v, {QStringLiteral("terrain_f3.laz")}); }));
  PumpP(500);
  // Guards the lookup of entry 0 in the next line, since the new file may have changed the list.
  ASSERT_GT(p->frLasColorPropList->Count(), 0);
  EXPECT_NE(xItemF()->edValueInRange->text(), QStringLiteral("0 - 0")) << xItemF()->cbxValueIn->currentText().toStdString();
}

TEST(KeptValues, AShapefileDrawnAsWallOpensAsWall) {
  TfmMainTavenor& xMain = xStartF();
  TfrLasGL3dViewPool* v = xSettledF(xMain);
  TfrLasGL3dProp* p = v->frProp;
  // Answers any question with "No" and counts it; the count is checked at the very end.
  const auto iNo = AnswerQuestionsP(QStringLiteral("No"));
  FileClickP(xMain, QStringLiteral("contours.shp"));
  if (HasFatalFailure()) return;
  ASSERT_TRUE(fWaitF([&] { return fLayersSettledF(v, {QStringLiteral("contours.shp")}); }));
  PanelToFrontP(v->dock3dView, v->pnlProp);
  ASSERT_TRUE(fWaitF([&] { return p->rbtShpWall->isVisible(); }));
  ClickP(p->rbtShpWall, QPoint(8, p->rbtShpWall->height() / 2));
  ClickP(p->cbxShpFlat, QPoint(8, p->cbxShpFlat->height() / 2));
  TypeIntoP(p->frKqEditNumShpSize->edValue, QStringLiteral("9"));
  auto* s = dynamic_cast<TLasViewFileShp*>(v->xListLasViewFile->LvfSelected());
  ASSERT_TRUE(s);
  // Waits for the layer itself, not just the panel, to hold all three settings before they are
  // saved.
  ASSERT_TRUE(fWaitF([&] { return s->eLasShpDraw == lsdWall && s->fFlat && s->iShpSize == 9; }));
  ProjectSaveAsP(xMain, QStringLiteral("wand"));
  if (HasFatalFailure()) return;
  ProjectOpenP(xMain, xDemoF().sProject);
  if (HasFatalFailure()) return;
  // Back at the point file, the shapefile's layer is no longer shown, so its settings have to be
  // read from the project opened next.
  ASSERT_TRUE(fWaitF([&] { return fLayersSettledF(v, {csF1}); }));
  ProjectOpenP(xMain, xDemoF().sDir + QStringLiteral("/wand.quelt"));
  if (HasFatalFailure()) return;
  ASSERT_TRUE(fWaitF([&] { return fLayersSettledF(v, {QStringLiteral("contours.shp")}); }));
  PumpP(500);
  // Looked up again because the earlier pointer belongs to the layer from before the projects were
  // switched.
  s = dynamic_cast<TLasViewFileShp*>(v->xListLasViewFile->LvfSelected());
  ASSERT_TRUE(s);
  EXPECT_EQ(s->eLasShpDraw, lsdWall);
  EXPECT_TRUE(s->fFlat);
  EXPECT_EQ(s->iShpSize, 9);
  // The layer was checked above; these three check that the panel's controls show the same values.
  EXPECT_TRUE(p->rbtShpWall->isChecked());
  EXPECT_TRUE(p->cbxShpFlat->isChecked());
  EXPECT_EQ(p->frKqEditNumShpSize->ValueInt(), 9);
  ShotP(QStringLiteral("shapefile_wall_reopened"));
  // Each project was left in a saved state, so opening the next one must not have asked anything.
  EXPECT_EQ(*iNo, 0);
}

}  // namespace
