// A save at any moment writes what the user has: saved as soon as a project
// opens, before the layer its stored view names has come, the project keeps
// that layer and its colouring.
#include <QFile>
#include <QRadioButton>
#include <QSemaphore>
#include <QThreadPool>

#include "JourneySteps.h"
#include "JourneyViewState.h"
#include "KqProjStore.h"
#include "KqVclProj.h"
#include "KqVclProjJson.h"
#include "LasFileLoad.h"
#include "LasGL3dProp.h"
#include "LasGL3dViewPool.h"
#include "LasViewFile.h"
#include "MainTavenor.h"
#include "TavenorJourney.h"
#include "TestKit.h"

namespace {

using namespace journey;

const QString csName = QStringLiteral("height");

QString sProjF() {
  return xDemoF().sDir + u'/' + csName + QStringLiteral(".quelt");
}

// What the project's views were when saved with their layers there.
QString sExpectedF() {
  return sProjF() + QStringLiteral(".expected");
}

// Holds every worker of the file reads until it goes: a read asked for
// meanwhile waits, as a read of a big file on a slow disk does.
class TReadsHeld {
 public:
  TReadsHeld() : n(TLasFileLoad::xWorkersF().maxThreadCount()) {
    for (int i = 0; i < n; ++i)
      TLasFileLoad::xWorkersF().start([this] {
        xBusy.release();
        xGo.acquire();
      });
    xBusy.acquire(n);
  }
  ~TReadsHeld() { ReleaseP(); }
  void ReleaseP() {
    xGo.release(n);
    n = 0;
  }

 private:
  int n;
  QSemaphore xBusy, xGo;
};

TEST(SaveAtOnce, ASaveAsTheProjectOpensKeepsItsLayers) {
  TfmMainTavenor& xMain = xStartF();
  TfrLasGL3dViewPool* v = xMain.frLasGL3dView;
  TfrLasGL3dProp* p = v->frProp;
  ASSERT_TRUE(fWaitF([&] { return fLayersSettledF(v, {QStringLiteral("terrain_f1.las")}); }))
      << asLayersF(p).join(u',').toStdString();
  // the layer coloured by height, saved as a project of its own
  ClickP(p->rbtColorZ, QPoint(8, p->rbtColorZ->height() / 2));
  ASSERT_TRUE(fWaitF([&] { return p->rbtColorZ->isChecked(); }));
  ProjectSaveAsP(xMain, csName);
  if (HasFatalFailure()) return;
  const std::string sSaved = xStoredViewsF(sProjF()).dump(1);
  ASSERT_NE(sSaved.find("terrain_f1.las"), std::string::npos) << sSaved;
  ASSERT_NE(sSaved.find("\"Height\""), std::string::npos) << sSaved;
  testkit::writeFile(sExpectedF().toStdString(), sSaved);
  CloseP();
  EXPECT_EQ(iRestartF("SaveAtOnceRestarted.NextStartSavesAtOnce"), 0);
}

// The next start opens the project while its layer's file is still being
// read, and Ctrl+S saves it at once.
TEST(SaveAtOnceRestarted, NextStartSavesAtOnce) {
  JOURNEY_RESTART_ONLY();
  const std::string sSaved = testkit::readFile(sExpectedF().toStdString());
  TReadsHeld xHeld;
  TfmMainTavenor& xMain = xStartF({QStringLiteral("/user_private"), sProjF()});
  TfrLasGL3dViewPool* v = xMain.frLasGL3dView;
  TKqProjStore* xStore = xMain.frKqProj->xStore;
  ASSERT_TRUE(fWaitF([&] { return xStore->ProjFile() == sProjF(); }));
  ASSERT_EQ(v->xListLasViewFile->iCountF(), 0) << "the layer came although its read was held";
  int iSaves = 0;
  const auto xOnSaved = xStore->OnSaved;
  xStore->OnSaved = [&](const QString& s) {
    if (s == sProjF()) ++iSaves;
    if (xOnSaved) xOnSaved(s);
  };
  KeyP(QStringLiteral("Ctrl+S"));
  EXPECT_TRUE(fWaitF([&] { return iSaves > 0; })) << "Ctrl+S saved nothing";
  xStore->OnSaved = xOnSaved;
  EXPECT_EQ(v->xListLasViewFile->iCountF(), 0);
  // what the file holds is the view as the user has it: the layer, its colour, selected
  EXPECT_EQ(xStoredViewsF(sProjF()).dump(1), sSaved);
  xHeld.ReleaseP();
  EXPECT_TRUE(fWaitF([&] { return fLayersSettledF(v, {QStringLiteral("terrain_f1.las")}); }))
      << asLayersF(v->frProp).join(u',').toStdString();
  ShotP(QStringLiteral("saved_at_once"));
}

}  // namespace
