// A save at any moment writes what the user has: saved as soon as a project
// opens, before the layer its stored view names has come, the project keeps
// that layer and its colouring.
#include <QApplication>
#include <QFile>
#include <QLineEdit>

#include "JourneySteps.h"
#include "KqProjStore.h"
#include "KqVclProj.h"
#include "KqVclProjJson.h"
#include "LasGL3dProp.h"
#include "LasGL3dViewPool.h"
#include "LasViewFile.h"
#include "MainTavenor.h"
#include "TavenorJourney.h"

namespace {

using namespace journey;

// The stored views of a project file: each view's name, layers and selected
// layer, as the 3D view's part holds them (null when there is none).
TKqJson xViewsF(const QString& sFn) {
  QFile f(sFn);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const TKqJson x = TKqJson::parse(f.readAll().toStdString(), nullptr, false);
  if (!x.is_object()) return {};
  for (const auto& [sKey, xPart] : x.items()) {
    if (!xPart.is_object() || !xPart.contains("ViewList")) continue;
    TKqJson xViews = TKqJson::array();
    for (const TKqJson& xView : xPart["ViewList"])
      xViews.push_back({{"Name", xView.value("Name", "")},
                        {"Files", xView.value("Files", TKqJson::array())},
                        {"Selected", xView.value("Selected", "")}});
    return {{"ViewAct", xPart.value("ViewAct", "")}, {"ViewList", xViews}};
  }
  return {};
}

TEST(SaveAtOnce, ASaveAsTheProjectOpensKeepsItsLayers) {
  TfmMainTavenor& xMain = xStartF();
  TfrLasGL3dViewPool* v = xMain.frLasGL3dView;
  TfrLasGL3dProp* p = v->frProp;
  TKqProjStore* xStore = xMain.frKqProj->xStore;
  const QString sF1 = QStringLiteral("terrain_f1.las");
  ASSERT_TRUE(fWaitF([&] { return fLayersSettledF(v, {sF1}); })) << asLayersF(p).join(u',').toStdString();

  // the layer coloured by height, saved as a project of its own
  ClickP(p->rbtColorZ, QPoint(8, p->rbtColorZ->height() / 2));
  ASSERT_TRUE(fWaitF([&] { return p->rbtColorZ->isChecked(); }));
  ProjectSaveAsP(xMain, QStringLiteral("height"));
  if (HasFatalFailure()) return;
  const QString sFn = xDemoF().sDir + QStringLiteral("/height.quelt");
  const TKqJson xSaved = xViewsF(sFn);
  ASSERT_FALSE(xSaved.is_null());
  const std::string sSaved = xSaved.dump(1);
  ASSERT_NE(sSaved.find("terrain_f1.las"), std::string::npos) << sSaved;
  ASSERT_NE(sSaved.find("\"Color\""), std::string::npos) << sSaved;

  // Opened from the menu and saved with Ctrl+S at once. Whether the layer's
  // read came first is the machine's; the save that came before it is the
  // case looked at.
  const auto iNo = AnswerQuestionsP(QStringLiteral("No"));  // nothing to save on leaving a saved project
  int iSaves = 0;
  bool fLayerAtSave = true;
  const auto xOnSaved = xStore->OnSaved;
  xStore->OnSaved = [&](const QString& s) {
    if (s == sFn) {
      ++iSaves;
      fLayerAtSave = v->xListLasViewFile->iCountF() > 0;
    }
    if (xOnSaved) xOnSaved(s);
  };
  int iTries = 0;
  while (fLayerAtSave && ++iTries <= 5) {
    ProjectOpenP(xMain, xDemoF().sProject);
    if (HasFatalFailure()) break;
    ASSERT_TRUE(fWaitF([&] { return fLayersSettledF(v, {sF1}); }));
    OnModalP([sFn](QWidget* xDlg) {
      auto* ed = xDlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_TRUE(ed);
      ClickP(ed);
      KeyP(sFn.left(1));
      TypeP(sFn.mid(1));
      ASSERT_TRUE(fWaitF([&] { return ed->text() == sFn; }, 20000)) << ed->text().toStdString();
      if (QApplication::activePopupWidget()) KeyP(QStringLiteral("Escape"));
      KeyP(QStringLiteral("Return"));
    });
    const int iSavesBefore = iSaves;
    MenuP({xMain.mniFile->title().remove(u'&'), xMain.frKqProj->acProjOpen->text().remove(u'&')});
    if (HasFatalFailure()) break;
    KeyP(QStringLiteral("Ctrl+S"));
    EXPECT_TRUE(fWaitF([&] { return iSaves > iSavesBefore; })) << "Ctrl+S saved nothing";
    EXPECT_TRUE(fWaitF([&] { return fLayersSettledF(v, {sF1}) && !xStore->Loading(); }))
        << asLayersF(p).join(u',').toStdString();
    if (HasFailure()) break;
  }
  xStore->OnSaved = xOnSaved;
  ASSERT_FALSE(fLayerAtSave) << "in " << iTries << " tries the layer always came before the save";
  // what the file holds is the view as the user had it: the layer, its colour, selected
  EXPECT_EQ(xViewsF(sFn).dump(1), sSaved);
  ShotP(QStringLiteral("saved_at_once"));
}

}  // namespace
