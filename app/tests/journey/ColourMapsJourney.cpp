// The colour maps as a user opens them from the "Funktion" menu at the default
// window size, in either user mode: the panel comes up below the 3D view with
// the view's width (not in the file list's narrow column), the grid's columns
// and the map editor's captions and entry lines whole.
#include <QMenu>
#include <QTabWidget>

#include "../../../framework/ui/tests/KqUiTestSupport.h"
#include "KqDockPanel.h"
#include "KqVclGridDb.h"
#include "LasColorMap.h"
#include "LasFiles.h"
#include "KqSceneViewer.h"
#include "LasGL3dViewPool.h"
#include "MainTavenor.h"
#include "JourneySteps.h"
#include "QuistalView.h"
#include "TavenorJourney.h"

namespace {

using namespace journey;

void ColourMapsOpenAndLookP(TfmMainTavenor& xMain, const QString& sShot) {
  ASSERT_TRUE(fWaitF([&] { return xMain.frLasFiles->FileCount() >= 5; }));
  PumpP(1000);
  MenuP({xMain.mniFunction->title().remove(u'&'), xMain.acLasColorMap->text().remove(u'&')});
  TfrLasColorMap* xFr = TfrLasColorMap::xInstF();
  ASSERT_TRUE(fWaitF([&] { return xFr->isVisible(); }));
  auto* xPanel = qobject_cast<QDockWidget*>(xFr->parentWidget());
  ASSERT_TRUE(xPanel);
  // a map chosen in the grid fills the editor
  TKqVclGridDb* g = xFr->dgd;
  ASSERT_TRUE(fWaitF([&] { return g->model() && g->model()->rowCount() > 2; }));
  const QModelIndex xRow = g->model()->index(2, g->columnAt(4));  // the first shown column
  ClickP(g->viewport(), g->visualRect(xRow).center());
  ASSERT_TRUE(fWaitF([&] { return xFr->xFrCm->Count() > 1; }));
  PumpP(1000);
  ShotP(sShot);

  // beside the file list, not in its column, and as wide as its content
  QDockWidget* xFiles = xMain.frLasFiles->xDockPanelF();
  ASSERT_TRUE(xFiles);
  EXPECT_FALSE(xMain.tabifiedDockWidgets(xFiles).contains(xPanel));
  EXPECT_GE(xPanel->geometry().left(), xFiles->geometry().right());
  EXPECT_GE(xFr->width(), xFr->findChild<QWidget*>(QStringLiteral("spMain"))->minimumSizeHint().width());
  EXPECT_EQ(asCutCaptionsF(xFr), QStringList());
  EXPECT_GT(xMain.frLasGL3dView->height(), 200);
}

TEST(ColourMaps, ExpertOpensThemBelowTheViewWhole) {
  TfmMainTavenor& xMain = xStartF();
  ColourMapsOpenAndLookP(xMain, QStringLiteral("expert"));
  if (HasFatalFailure()) return;
  // the simple mode leaves the open colour maps out of its arrangement
  SimpleModeBySettingsP();
  PumpP(1500);
  if (HasFatalFailure()) return;
  ShotP(QStringLiteral("simple_after"));
  EXPECT_FALSE(TfrLasColorMap::xInstF()->isVisible());
  QDockWidget* xInfo = xMain.frQuistalView->xDockPanelF();
  ASSERT_TRUE(xInfo);
  // the file information has its room back; it gives way only to the 3D view
  EXPECT_GE(xInfo->width(), xInfo->minimumSizeHint().width());
  EXPECT_TRUE(fWaitF([&] { return xMain.frLasGL3dView->view->width() * 100 >= xMain.width() * 40; }))
      << "the 3D view is " << xMain.frLasGL3dView->view->width() << " of " << xMain.width() << " px";
}

TEST(ColourMaps, SimpleOpensThemBelowTheViewWhole) {
  TfmMainTavenor& xMain = xStartF();
  ASSERT_TRUE(fWaitF([&] { return xMain.frLasFiles->FileCount() >= 5; }));
  SimpleModeBySettingsP();
  PumpP(1500);
  if (HasFatalFailure()) return;
  ColourMapsOpenAndLookP(xMain, QStringLiteral("simple"));
}

}  // namespace
