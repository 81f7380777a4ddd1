// The project file's readers, through the project store's own open with the
// 3D view's stored views taking part: each input is read as a project file,
// by the information view, as the automatic save beside a sound project file
// (the user answers its question by the input's length) and as an automatic
// save opened by its name. A damaged file ends the open with the store's
// error; nothing but an error may come of any input.
//
// With PROJ_FUZZ_SEEDS=<folder> the program first writes projects there as
// the store saves them (as corpus/proj_fuzz/ was made; the layers need the
// compression library beside the program, as in the test build's bin/).
#include <fcntl.h>
#include <sys/stat.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "FuzzQuietLog.h"
#include "FuzzScratch.h"
#include "FuzzWidgetsApp.h"
#include "KqProjStore.h"
#include "LasFileLoad.h"
#include "LasGL3dView.h"
#include "LasViewFile.h"
#include "LasViewHost.h"
#include "LasViewStore.h"

namespace {

// The view without the point pool: the files its stored views name are asked
// for and never come.
class TfrView : public TfrLasGL3dView {
 public:
  using TfrLasGL3dView::TfrLasGL3dView;
  void LoadLazThisP(const TFileData&) override {}
  void LoadLazFullNowP() override {}
  void LoadLazFullThisP(TLasViewFile*) override {}
};

// The program's window as far as the project file reaches: the 3D view
// under the root the store walks, and the store.
struct TWindow {
  QWidget xRoot;
  TfrLasGL3dView* xView = nullptr;
  TKqProjStore xStore;
  TKqProjTwins::TAnswer eAnswer = TKqProjTwins::anYes;
  TWindow() {
    xView = xKqCreateF<TfrView>(&xRoot);
    xView->setObjectName(QStringLiteral("fr3dView"));
    xView->xListViewStore->xProjStore = &xStore;
    xStore.fSecondary = true;
    xStore.xRootsF = [this] { return QList<QObject*>{&xRoot}; };
    xStore.xAskF = [this](const QString&) { return eAnswer; };
  }
};

TWindow& xWindowF() {
  static TWindow* x = new TWindow;
  return *x;
}

QString sPathF(const char* s) {
  return QString::fromStdString(fuzzkit::scratch().path(s));
}

// What the folder holds goes before each read: copies of damaged files,
// recovery copies and automatic saves of the read before.
void DirEmptyP() {
  QDir xDir(QString::fromStdString(fuzzkit::scratch().path("")));
  for (const QString& s : xDir.entryList(QDir::Files | QDir::Hidden | QDir::System)) xDir.remove(s);
}

void PutP(const char* sName, const uint8_t* xData, size_t iSize) {
  fuzzkit::scratch().put(sName, xData, iSize);
}

// The file is made older than what is written after it.
void AgeP(const QString& sFn) {
  struct timespec aTs[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 60, 0}};
  ::utimensat(AT_FDCWD, QFile::encodeName(sFn).constData(), aTs, 0);
}

void OpenP(TWindow& w, const QString& sFn) {
  try {
    w.xStore.OpenP(sFn, false);
  } catch (...) {
  }
  w.xStore.SetProjFile({});
}

// A layer of three points, as a read hands it to the view.
std::vector<std::unique_ptr<TLasFileLoad>> axLoads;
void LayerAddP(TWindow& w, const QString& sFnFull, double dOffset) {
  auto x = std::make_unique<TLasFileLoad>();
  x->xFd.sFn = QFileInfo(sFnFull).fileName();
  x->xFd.sFnFull = sFnFull;
  x->xFd.fSelected = true;
  x->xFd.fShowNow = true;
  TVennikData& v = x->Vkd();
  v.xHeader.x_scale_factor = v.xHeader.y_scale_factor = v.xHeader.z_scale_factor = 0.01;
  v.xHeader.x_offset = v.xHeader.y_offset = v.xHeader.z_offset = dOffset;
  v.xPoints = TLasPntArray(3);
  for (int i = 0; i < 3; ++i) {
    v.xPoints[i].X = 100 * i;
    v.xPoints[i].Y = 50 * i;
    v.xPoints[i].Z = 10 * i;
    v.xPoints[i].bClassification = uint8_t(i + 1);
  }
  v.xHeader.min_x = v.xHeader.min_y = v.xHeader.min_z = dOffset;
  v.xHeader.max_x = dOffset + 2;
  v.xHeader.max_y = dOffset + 1;
  v.xHeader.max_z = dOffset + 0.2;
  v.xHeader.number_of_point_records = 3;
  axLoads.push_back(std::move(x));
  w.xView->FileLazHeaderDataGotP(axLoads.back().get());
}

void CopyP(const QString& sFrom, const std::string& sTo) {
  QFile::remove(QString::fromStdString(sTo));
  QFile::copy(sFrom, QString::fromStdString(sTo));
}

// Projects as the store saves them: an empty one, one with stored views of
// layers, its automatic save, and damaged ones made of them.
void SeedsWriteP(const std::string& sDir) {
  TWindow& w = xWindowF();
  const QString sFn = sPathF("p.quelt");
  w.xStore.NewP(sFn);
  CopyP(sFn, sDir + "/empty.quelt");
  // what the user does once the open has settled is a change of the project
  while (w.xStore.Loading()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  TListViewStore& s = *w.xView->xListViewStore;
  LayerAddP(w, sPathF("data/a.las"), 0);
  s.SetP(QStringLiteral("eins"), true);
  s.SetP(QStringLiteral("zwei"), true);
  w.xView->xListLasViewFile->SetMultiple(true);
  LayerAddP(w, sPathF("data/b.las"), 100);
  LayerAddP(w, QStringLiteral("/elsewhere/c.las"), 200);
  w.xStore.SaveDoP(true);
  CopyP(sFn, sDir + "/views.quelt");
  AgeP(sFn);
  s.SetP(QStringLiteral("drei"), true);
  w.xStore.ProjChangedP(false);
  w.xStore.AutoSaveP();
  CopyP(sPathF("p.auto.quelt"), sDir + "/views.auto.quelt");
  // damaged: cut short, and an automatic save whose version entry holds a text
  QFile xIn(sPathF("p.auto.quelt"));
  xIn.open(QIODevice::ReadOnly);
  const QByteArray xTwin = xIn.readAll();
  QFile xCut(QString::fromStdString(sDir + "/cut.quelt"));
  xCut.open(QIODevice::WriteOnly);
  xCut.write(xTwin.left(xTwin.size() / 2));
  QByteArray xVersion = xTwin;
  xVersion.replace("\"Exists\": true", "\"Exists\": \"ja\"");
  QFile xBad(QString::fromStdString(sDir + "/version_text.auto.quelt"));
  xBad.open(QIODevice::WriteOnly);
  xBad.write(xVersion);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* xData, size_t iSize);

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // the program's folders (the default project's among them) in the scratch folder
  const std::string sHome = fuzzkit::scratch().path("home");
  std::filesystem::create_directories(sHome);
  setenv("HOME", sHome.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (sHome + "/config").c_str(), 1);
  setenv("XDG_DATA_HOME", (sHome + "/data").c_str(), 1);
  fuzzkit::WidgetsAppP();
  fuzzkit::QuietLogP();
  static ILasViewHost xHost;
  LasViewHostSetP(&xHost);
  if (const char* s = std::getenv("PROJ_FUZZ_SEEDS")) SeedsWriteP(s);
  // once before the fuzzing: what the first read starts for good (fonts) is no leak of an input
  const char sFirst[] =
      R"({"3dView":{"ViewList":[{"Name":"a","Files":[{"Filename":"a.las"}]}],"ViewAct":"a"}})";
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(sFirst), sizeof sFirst - 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* xData, size_t iSize) {
  TWindow& w = xWindowF();
  const QString sFn = sPathF("p.quelt"), sTwin = sPathF("p.auto.quelt");
  // as the project file
  DirEmptyP();
  PutP("p.quelt", xData, iSize);
  OpenP(w, sFn);
  // as the information view reads it
  DirEmptyP();
  PutP("p.quelt", xData, iSize);
  (void)w.xStore.sProjInfoGetF(sFn);
  w.xStore.SetProjFile({});
  // as the automatic save beside a sound project file, newer than it
  DirEmptyP();
  PutP("p.quelt", reinterpret_cast<const uint8_t*>("{}"), 2);
  AgeP(sFn);
  PutP("p.auto.quelt", xData, iSize);
  w.eAnswer = TKqProjTwins::TAnswer(iSize % 3);
  OpenP(w, sFn);
  // as an automatic save opened by its name, without its project file
  DirEmptyP();
  PutP("p.auto.quelt", xData, iSize);
  OpenP(w, sTwin);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return 0;
}
