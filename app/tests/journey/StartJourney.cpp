// The demo project as a user opens it: the folder's files are listed, the
// current file is drawn in the 3D view, and a click on another file in the
// list shows that file.
#include <QListView>

#include "LasFiles.h"
#include "MainTavenor.h"
#include "TavenorJourney.h"

namespace {

using namespace journey;

TEST(StartJourney, DemoProjectShowsItsFilesAndAClickShowsAnother) {
  TfmMainTavenor& xMain = xStartF();
  TfrLasFiles* fr = xMain.frLasFiles;
  ASSERT_TRUE(fr);
  ASSERT_TRUE(fWaitF([&] { return fr->FileCount() >= 5; })) << fr->FileCount();
  ASSERT_TRUE(fWaitF([&] { return fr->LasFileSel() && fr->LasFileSel()->xFileData.sFn.endsWith("terrain_f1.las"); }));

  // the other file's row, clicked as a user does
  QListView* xList = fr->ListView();
  QModelIndex xRow;
  for (int i = 0; i < xList->model()->rowCount(); ++i) {
    const QModelIndex x = xList->model()->index(i, 0);
    if (x.data().toString().contains("terrain_f6.laz")) xRow = x;
  }
  ASSERT_TRUE(xRow.isValid());
  xList->scrollTo(xRow);
  ClickP(xList->viewport(), xList->visualRect(xRow).center());
  EXPECT_TRUE(fWaitF([&] { return fr->LasFileSel() && fr->LasFileSel()->xFileData.sFn.endsWith("terrain_f6.laz"); }));
  EXPECT_TRUE(fWaitF([] { return sLogF().contains("terrain_f6.laz"); }));
  PumpP(1500);
  ShotP("f6_selected");
}

}  // namespace

