// A random walk through tavenor: the paths nobody listed. The walk draws user
// actions from a table (each: a name, a weight, whether it can run now, and
// what it does through the real window), one per step from a generator seeded
// with the walk's seed and the step's number, and after every step checks
// what the window shows:
// - no red message (a warning or an error in the log, or a message box);
// - the selected file, the file information, the selected layer and the
//   colouring window name the same file;
// - every layer is coloured by the colourizer of its mode, and the layer
//   panel shows the selected layer's mode;
// - a project opened after the walk saved it shows the layers, colourizers
//   and camera saved;
// - the console is idle when no run is active, and every run ends;
// - the pick list is not replaced by turning the wheel.
// A crash or a sanitizer report ends the program's process: its exit code
// fails the walk. Every failure names the seed and the steps that led to it.
//
// Each stretch of the walk up to a restart runs in a process of its own (the
// program starts once per process); what the walk knows goes from one
// stretch to the next in "walk.json" beside the demo folder.
//
// By hand: TAV_WALK_SEED=<n> TAV_WALK_STEPS=<n> tavenor_journey_tests
//   --gtest_filter=RandomWalk.WalkOfTheEnvironment
#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <cstdio>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "KqConsole.h"
#include "KqInstance.h"
#include "KqLang.h"
#include "KqProjStore.h"
#include "KqSceneCamera.h"
#include "KqSo.h"
#include "KqVclProjJson.h"
#include "JourneySteps.h"
#include "JourneyViewState.h"
#include "KqVclTextEditor.h"
#include "KqRadioGroup.h"
#include "KqVclEditNum.h"
#include "KqVclEditNumTbr.h"
#include "KqVclEditVector.h"
#include "LasColorPropItem.h"
#include "LasColorPropList.h"
#include "LasColorizer.h"
#include "LasConsole.h"
#include "LasConsoleRes.h"
#include "LasFilePool.h"
#include "LasFiles.h"
#include "LasGL3dControl.h"
#include "LasGL3dProp.h"
#include "LasGL3dViewPool.h"
#include "LasRunItem.h"
#include "LasViewFile.h"
#include "LasViewFileLas.h"
#include "LasViewStore.h"
#include "ListLri.h"
#include "MainTavenor.h"
#include "ManyViewsProject.h"
#include "QuistalView.h"
#include "Settings.h"
#include "TavenorJourney.h"

// A namespace of its own: the journeys are compiled in batches.
namespace walk {
namespace {

using namespace journey;
using TJson = nlohmann::ordered_json;

// ---------------------------------------------------------------- the walk's record

struct TWalkState {
  quint32 iSeed = 0;
  int iSteps = 0;
  int iNext = 0;         // the next step's number
  QStringList asDone;    // "<number> <action>[: detail]"
  QString sFailure;      // the first broken promise, empty while none
  QString sSavedFile;    // the project file the walk saved last
  TJson xSaved;          // what the window showed when it was saved
  TJson xSavedViews;     // the stored views the walk knew then, by name
  int iStretches = 0;
  // per action: how often drawn, and how often it could not do what it drew
  std::map<std::string, std::array<int, 2>> axCounts;
};

// Beside the demo folder, out of the file list's sight.
QString sStateFileF() { return QFileInfo(xDemoF().sDir).absolutePath() + QStringLiteral("/walk.json"); }

// Whether the state was written to sFile (any thread).
bool fStateWriteF(const TWalkState& s, const QString& sFile) {
  TJson x;
  x["Seed"] = s.iSeed;
  x["Steps"] = s.iSteps;
  x["Next"] = s.iNext;
  x["Done"] = TJson::array();
  for (const QString& sDone : s.asDone) x["Done"].push_back(sDone.toStdString());
  x["Failure"] = s.sFailure.toStdString();
  x["SavedFile"] = s.sSavedFile.toStdString();
  x["Saved"] = s.xSaved;
  x["SavedViews"] = s.xSavedViews;
  x["Stretches"] = s.iStretches;
  x["Counts"] = TJson::object();
  for (const auto& [sName, ai] : s.axCounts) x["Counts"][sName] = {ai[0], ai[1]};
  QFile f(sFile);
  const QByteArray xText = QByteArray::fromStdString(x.dump(1));
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(xText) == xText.size() && f.flush();
}

void StateWriteP(const TWalkState& s) {
  ASSERT_TRUE(fStateWriteF(s, sStateFileF()));
}

TWalkState xStateReadF() {
  TWalkState s;
  QFile f(sStateFileF());
  if (!f.open(QIODevice::ReadOnly)) return s;
  const TJson x = TJson::parse(f.readAll().toStdString(), nullptr, false);
  if (!x.is_object()) return s;
  s.iSeed = x.value("Seed", 0u);
  s.iSteps = x.value("Steps", 0);
  s.iNext = x.value("Next", 0);
  for (const auto& d : x.value("Done", TJson::array())) s.asDone << QString::fromStdString(d.get<std::string>());
  s.sFailure = QString::fromStdString(x.value("Failure", std::string()));
  s.sSavedFile = QString::fromStdString(x.value("SavedFile", std::string()));
  s.xSaved = x.value("Saved", TJson());
  s.xSavedViews = x.value("SavedViews", TJson::object());
  s.iStretches = x.value("Stretches", 0);
  const TJson xCounts = x.value("Counts", TJson::object());
  for (const auto& [sName, y] : xCounts.items()) s.axCounts[sName] = {y.at(0).get<int>(), y.at(1).get<int>()};
  return s;
}

// The report of a failure: the seed, the steps up to it, what broke.
QString sReportF(const TWalkState& s) {
  return QStringLiteral("random walk, seed %1 (TAV_WALK_SEED=%1 TAV_WALK_STEPS=%2), failed at step %3:\n%4\nsteps:\n  %5")
      .arg(s.iSeed)
      .arg(s.iSteps)
      .arg(s.iNext)
      .arg(s.sFailure, s.asDone.join(QStringLiteral("\n  ")));
}

// Per action: drawn, done, not done; then the actions drawn and never done.
QString sCountsF(const TWalkState& s) {
  QStringList as, asNever;
  for (const auto& [sName, ai] : s.axCounts) {
    as << QStringLiteral("%1: drawn %2, done %3, not done %4")
              .arg(QString::fromStdString(sName))
              .arg(ai[0])
              .arg(ai[0] - ai[1])
              .arg(ai[1]);
    if (ai[0] > 0 && ai[1] == ai[0]) asNever << QString::fromStdString(sName);
  }
  QString sOut = QStringLiteral("actions:\n  ") + as.join(QStringLiteral("\n  "));
  if (!asNever.isEmpty())
    sOut += QStringLiteral("\ndrawn but never done: ") + asNever.join(QStringLiteral(", "));
  return sOut;
}

// ---------------------------------------------------------------- the log's red lines

// Sits in front of the log view: the warnings and errors logged, each once.
class TLogTee : public IKqLog {
 public:
  IKqLog* xNext = nullptr;
  QStringList asRed;
  QStringList asLast;  // the last lines, for a report
  int iNearGaveUp = 0; // point searches that gave up (too many points near the pick)
  QStringList asSaved; // the project files the store wrote
  void DoLogP(const QString& sIn, TLogType eLt, TLogOptionSet seLos, QObject* xParam) override {
    if (eLt == ltWarning || eLt == ltError) asRed << sIn;
    if (sIn.contains(QLatin1String("too much points nearby"))) ++iNearGaveUp;
    static const QRegularExpression xSaved(QStringLiteral("^save proj to \\[(.*)\\]$"));
    if (const QRegularExpressionMatch m = xSaved.match(sIn); m.hasMatch()) asSaved << m.captured(1);
    asLast << sIn;
    if (asLast.size() > 12) asLast.removeFirst();
    if (xNext) xNext->DoLogP(sIn, eLt, seLos, xParam);
  }
  void LogShowP() override {
    if (xNext) xNext->LogShowP();
  }
  void InstallP() {
    if (xKqLogSink == this) return;
    xNext = xKqLogSink;
    xKqLogSink = this;
  }
  void RemoveP() {
    if (xKqLogSink == this) xKqLogSink = xNext;
  }
};

// ---------------------------------------------------------------- what the window shows

bool fPointFileF(const QString& sFn) {
  const QString s = sFn.toLower();
  return s.endsWith(QStringLiteral(".las")) || s.endsWith(QStringLiteral(".laz"));
}
bool fVisualF(const QString& sFn) { return fPointFileF(sFn) || sFn.toLower().endsWith(QStringLiteral(".shp")); }

QStringList asLayersF(TfrLasGL3dViewPool* v) {
  QStringList as;
  v->xListLasViewFile->IterateAllP([&](TLasViewFile* l) { as << l->xFileData.sFn; });
  return as;
}

QString sLayerSelF(TfrLasGL3dViewPool* v) {
  const TLasViewFile* l = v->xListLasViewFile->LvfSelected();
  return l ? l->xFileData.sFn : QString();
}


// The layers, their colourizers and the camera, as the walk compares them
// after a save and an open.
TJson xViewShownF(TfmMainTavenor& xMain) {
  TfrLasGL3dViewPool* v = xMain.frLasGL3dView;
  TJson x;
  x["Layers"] = TJson::array();
  v->xListLasViewFile->IterateAllP([&](TLasViewFile* l) {
    TJson y;
    y["File"] = l->xFileData.sFn.toStdString();
    if (auto* xLas = dynamic_cast<TLasViewFileLas*>(l)) {
      y["Mode"] = int(xLas->LasViewColorMode());
      if (xLas->xLcF()) y["Colourizer"] = xLas->xLcF()->xJsonSaveF();
    }
    x["Layers"].push_back(y);
  });
  x["Selected"] = sLayerSelF(v).toStdString();
  // the panels show fewer controls in the simple mode, a setting of the program's, not the project's
  x["Expert"] = !frSettings || frSettings->LasUserMode() == lumExpert;
  // What the panels show and where the scene's camera is, read from the
  // window: a setting the store never writes differs here.
  // The colouring window's controls apart: whether it is open is the user's, not the project's, so
  // they are compared only where it is open after the save and after the open.
  x["Controls"] = TJson::array();
  x["Colouring"] = TJson::array();
  // Left out: the mode buttons without a point layer selected, which stand for no layer's mode
  // then, and the layer pages without any layer selected (the page of the last layer stays).
  TLasViewFileLas* xLas = nullptr;
  const bool fLasSel = v->xListLasViewFile->fLvfSelectedLasF(xLas);
  const bool fLayerSel = v->xListLasViewFile->LvfSelected() != nullptr;
  for (const QString& sControl : asViewControlsShownF(v)) {
    if ((!fLasSel && sControl.contains(QStringLiteral("/tshLaz/rbtColor"))) ||
        (!fLayerSel && (sControl.contains(QStringLiteral("/tshLaz/")) || sControl.contains(QStringLiteral("/tshShp/")))))
      continue;
    x[sControl.startsWith(sColouringPrefix) ? "Colouring" : "Controls"].push_back(sControl.toStdString());
  }
  x["SceneCamera"] = sCameraShownF(v).toStdString();
  TJson xCam;
  v->frControl->LasGL3dData().JsonSaveP(xCam);
  x["Camera"] = xCam;
  return x;
}

// The first difference of two views shown, or empty. The user mode is the
// program's: the simple mode shows one layer of the stored view and no cut, the
// expert mode all of it, so a view saved in one mode and opened in the other is
// shown otherwise (what is stored is the same, which the journeys of stored
// views check).
QString sViewDiffF(const TJson& xWas, const TJson& xNow) {
  if (xWas.value("Expert", true) != xNow.value("Expert", true)) return {};
  for (const char* sKey : {"Layers", "Selected", "Camera", "SceneCamera", "Controls", "Colouring"}) {
    if (!xWas.contains(sKey) || !xNow.contains(sKey)) continue;
    if (xWas[sKey] == xNow[sKey]) continue;
    if (std::string(sKey) == "Colouring" && (xWas[sKey].empty() || xNow[sKey].empty())) continue;
    if (std::string(sKey) == "Controls" || std::string(sKey) == "Colouring") {
      // the controls that differ, not the whole panel
      QStringList as;
      for (const auto& x : xWas[sKey])
        if (std::find(xNow[sKey].begin(), xNow[sKey].end(), x) == xNow[sKey].end())
          as << QStringLiteral("  saved: ") + QString::fromStdString(x.get<std::string>());
      for (const auto& x : xNow[sKey])
        if (std::find(xWas[sKey].begin(), xWas[sKey].end(), x) == xWas[sKey].end())
          as << QStringLiteral("  opened: ") + QString::fromStdString(x.get<std::string>());
      return QString::fromLatin1(sKey) + QStringLiteral(" differ:\n") + as.join(u'\n');
    }
    return QStringLiteral("%1 saved: %2\n  %1 opened: %3")
          .arg(QString::fromLatin1(sKey), QString::fromStdString(xWas[sKey].dump()),
               QString::fromStdString(xNow[sKey].dump()));
  }
  return {};
}

// The lines of the console with a run item, and whether any runs.
bool fConsoleRunningF(TfrLasConsole* fr) {
  bool f = false;
  for (int i = 0; i < fr->textConsole->LineCount(); ++i) {
    TLasRunItem* x = nullptr;
    if (fr->xListLri->fLasRunItemOfLineF(i, x) && x &&
        (x->eLrisState == lrisRunNow || x->eLrisState == lrisRunning))
      f = true;
  }
  return f;
}

// The pixels the points themselves light: brighter than the dark background,
// and not part of a line of the frames the scene draws (the layers' boxes, plain
// and selected, the file centres, the box around all, the axes, the grid). A
// frame's line is one pixel wide: a pixel of a frame's colour with one to three
// neighbours of its colour lies on such a line; points of those colours (pure
// red, green or blue ones) fill areas or stand alone.
int iPointPixelsF(const QImage& xIn) {
  static const QRgb axFrames[] = {qRgb(128, 128, 128), qRgb(230, 230, 250), qRgb(255, 255, 0), qRgb(204, 127, 50),
                                  qRgb(255, 0, 0),     qRgb(0, 255, 0),     qRgb(0, 0, 255),   qRgb(109, 109, 109)};
  const auto fNearF = [](QRgb c, QRgb f) {
    return std::abs(qRed(c) - qRed(f)) <= 2 && std::abs(qGreen(c) - qGreen(f)) <= 2 && std::abs(qBlue(c) - qBlue(f)) <= 2;
  };
  const QImage x = xIn.convertToFormat(QImage::Format_RGB32);
  int n = 0;
  for (int y = 0; y < x.height(); ++y)
    for (int i = 0; i < x.width(); ++i) {
      const QRgb c = x.pixel(i, y);
      if (qGray(c) <= 40) continue;
      const QRgb* f = std::find_if(std::begin(axFrames), std::end(axFrames), [&](QRgb g) { return fNearF(c, g); });
      if (f == std::end(axFrames)) {
        ++n;
        continue;
      }
      int iSame = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if ((dx || dy) && x.rect().contains(i + dx, y + dy) && fNearF(x.pixel(i + dx, y + dy), *f)) ++iSame;
      if (iSame == 0 || iSame > 3) ++n;
    }
  return n;
}

// Whether the layer's points must show: no cut or exclusive range hides any, and its
// box lies whole between the camera's near and far planes, its middle on the view.
bool fLayerInSightF(TfrLasGL3dViewPool* v, TLasViewFileLas* l) {
  TfrLasGL3dControl* c = v->frControl;
  if (!c->acCutOff->isChecked() || (c->cbxRangeSel->isChecked() && c->cbxRangeSelViewOnly->isChecked())) return false;
  const TKqCamera* xCam = v->cam;
  const int iW = v->view->width(), iH = v->view->height();
  TKqVec3d xMid{};
  for (const TKqVec3d& p : l->xBorderF()->axBoxCornersAbsoluteF()) {
    const TKqVec3d s = xCam->xWorldToScreenF(p, iW, iH);
    if (!(s.z > xCam->dNearPlaneBias && s.z < xCam->dDepthOfView)) return false;
    xMid = xMid + p * (1.0 / 8);
  }
  const TKqVec3d s = xCam->xWorldToScreenF(xMid, iW, iH);
  return s.x >= 0 && s.x < iW && s.y >= 0 && s.y < iH;
}

// Every pick row's three texts, in order.
QStringList asPickRowsF(TfrLasGL3dControl* c) {
  QStringList as;
  for (int i = 0; i < c->xclPickInfo->count(); ++i) as << c->asPickInfoItemF(i).join(u' ');
  return as;
}

// ---------------------------------------------------------------- projects of many stored views

// A project's stored views (its 3D view's list) as its file holds them; null where it cannot be read.
TJson xViewListF(const QString& sFn) {
  QFile f(sFn);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const TJson x = TJson::parse(f.readAll().toStdString(), nullptr, false);
  const auto it = x.is_object() ? x.find("3dView") : x.end();
  return it != x.end() && it->is_object() ? it->value("ViewList", TJson()) : TJson();
}

// What a warning of stored views left unread names: how many of how many; -1 where it is none.
struct TUnread {
  long long iUnread = -1, iAll = -1;
};
TUnread xUnreadF(const QString& sText) {
  // "(3dView.ViewList): 18,000 of 20,000 not read", in either language, the thousands marked or not
  static const QRegularExpression x(QStringLiteral("\\(3dView\\.ViewList\\): ([0-9.,]+) \\S+ ([0-9.,]+) "));
  QRegularExpressionMatch m = x.match(sText);
  if (!m.hasMatch()) return {};
  const auto iF = [&](int i) { return m.captured(i).remove(u'.').remove(u',').toLongLong(); };
  return {iF(1), iF(2)};
}

// ---------------------------------------------------------------- the walker

class TWalker {
 public:
  TWalker(TfmMainTavenor& xMainIn, TWalkState& xStateIn) : xMain(xMainIn), s(xStateIn) {}

  TfmMainTavenor& xMain;
  TWalkState& s;
  TLogTee xTee;
  std::mt19937 xRnd;
  QString sDetail;          // what the step did, for the record
  QStringList asBroken;     // what the step broke
  QString sAnswer;          // the answer to the question the step expects; empty: none expected
  bool fNotDone = false;    // the step could not do what it drew
  int iMessagesAllowed = 0; // message boxes the step expects (a command that cannot start)
  QString sRedAllowed;      // red messages the step expects name this
  // Sync leads from the file list to the 3D view only: a layer chosen in the
  // view (a click in the layer list, a pick) leaves the file list where it
  // was, so the two differ until the list selects another file. This is the
  // file the list selected when the view chose.
  QString sViewChoseOver;
  void ViewChoseP() {
    const TLasFile* x = xMain.frLasFiles ? xMain.frLasFiles->LasFileSel() : nullptr;
    sViewChoseOver = x ? x->xFileData.sFn : QString();
  }
  QStringList asMessages;   // message boxes seen
  QPoint xPickAt{-1, -1};   // where the last pick was (the view's coordinates)
  QStringList asPickRows;   // what it listed
  std::map<QString, TJson> axViews;  // the stored views of this project, by name
  QString sOpenedFile;      // a project the step opened
  bool fRestart = false;    // the step quits: the stretch ends
  // A step of many pieces (a drag through many sizes) says after each that it
  // goes on: its deadline starts anew, so that it catches a piece that hangs,
  // not a slow machine.
  std::function<void()> ProgressP = [] {};
  QTimer* xDialogs = nullptr;
  QList<QPointer<QWidget>> axAnswering;  // the dialogs being answered
  std::function<void(QWidget*)> xDialogDo;  // a file dialog's handling, set by the step

  TfrLasGL3dViewPool* v() const { return xMain.frLasGL3dView; }
  TfrLasGL3dProp* p() const { return xMain.frLasGL3dView->frProp; }
  TfrLasGL3dControl* c() const { return xMain.frLasGL3dView->frControl; }
  bool fExpertF() const { return frSettings && frSettings->LasUserMode() == lumExpert; }
  int iRndF(int n) { return n <= 1 ? 0 : int(xRnd() % quint32(n)); }
  // The step could not do what it drew: counted, and said in its record.
  void NotDoneP(const QString& sWhy) {
    fNotDone = true;
    sDetail += QStringLiteral(" (not done: %1)").arg(sWhy);
  }

  // Answers every dialog the program opens while the walk runs.
  void DialogsWatchP() {
    xDialogs = new QTimer(qApp);
    xDialogs->setInterval(60);
    QObject::connect(xDialogs, &QTimer::timeout, xDialogs, [this] {
      QWidget* xDlg = QApplication::activeModalWidget();
      if (!xDlg || !xDlg->isVisible() || !xDlg->windowHandle() || !xDlg->windowHandle()->isExposed()) return;
      // a dialog is answered once; one its answer opens (a question over it) gets its own turn
      for (const QPointer<QWidget>& x : axAnswering)
        if (x == xDlg) return;
      axAnswering << xDlg;
      // answered from a timer of its own: a timer does not fire again while its own
      // handler runs, and the answer may wait in the loop of the dialog it opens
      QTimer::singleShot(0, xDialogs, [this, xDlg = QPointer<QWidget>(xDlg)] {
        PumpP(100);
        if (xDlg) DialogAnswerP(xDlg);
        axAnswering.removeAll(nullptr);
        axAnswering.removeAll(xDlg);
      });
    });
    xDialogs->start();
  }

  void DialogAnswerP(QWidget* xDlg) {
    if (xDialogDo) {
      const auto xDo = std::move(xDialogDo);
      xDialogDo = nullptr;
      xDo(xDlg);
      return;
    }
    QWidget* xYes = xDlg->findChild<QWidget*>(QStringLiteral("Yes"));
    QWidget* xNo = xDlg->findChild<QWidget*>(QStringLiteral("No"));
    QWidget* xOk = xDlg->findChild<QWidget*>(QStringLiteral("OK"));
    auto* xMsg = xDlg->findChild<QLabel*>(QStringLiteral("Message"));
    const QString sMsg = xMsg ? xMsg->text() : QString::fromLatin1(xDlg->metaObject()->className());
    if (xYes && xNo) {
      // a question the step does not expect is a fault; it is answered "No" to go on
      if (sAnswer.isEmpty()) asBroken << QStringLiteral("an unexpected question: ") + sMsg;
      sDetail += QStringLiteral(" [asked \"%1\": %2]").arg(sMsg.left(80), sAnswer.isEmpty() ? QStringLiteral("No") : sAnswer);
      ClickP(sAnswer == QStringLiteral("Yes") ? xYes : xNo);
      return;
    }
    // a message the user is told: a fault unless the step expects one
    asMessages << sMsg;
    if (asMessages.size() > iMessagesAllowed) asBroken << QStringLiteral("a message box: ") + sMsg;
    if (xOk) {
      ClickP(xOk);
    } else if (auto* xBtn = xDlg->findChild<QAbstractButton*>()) {
      ClickP(xBtn);
    } else {
      xDlg->close();
    }
  }

  // Waits until nothing changes any more: no project loads, the pool reads
  // nothing, the layers are read, the file information and the console have
  // settled.
  bool fSettleF(int iMs = 120000) {
    QString sLast;
    int iSame = 0;
    const bool f = fWaitF([&] {
      if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) {
        iSame = 0;
        return false;
      }
      QString sNow;
      if (xMain.frKqProj && xMain.frKqProj->xStore->Loading()) sNow += QStringLiteral("loading ");
      if (xMain.frQuistalView && xMain.frQuistalView->fPreviewBusyF()) sNow += QStringLiteral("preview ");
      // a read the pool has queued or runs: its layer comes when it ends, which
      // on a busy machine can take longer than the quiet spell below
      const TLasPool& xPool = TLasPool::xInstF();
      bool fReading = !xPool.xReadStack.empty();
      for (const auto& x : xPool.xList) fReading = fReading || x->fInProgress || x->xTask;
      if (fReading) sNow += QStringLiteral("reading ");
      v()->xListLasViewFile->IterateAllP([&](TLasViewFile* l) {
        sNow += l->xFileData.sFn;
        if (auto* x = dynamic_cast<TLasViewFileLas*>(l)) {
          sNow += QString::number(x->xVkdF().xPoints.iCountF());
          // the point statistics come after the points, and may colour them anew
          if (!x->xVkdF().fPointStatDone) sNow += QStringLiteral(" loading");
        }
        sNow += u' ';
      });
      sNow += sLayerSelF(v());
      if (xMain.frLasFiles && xMain.frLasFiles->LasFileSel()) sNow += xMain.frLasFiles->LasFileSel()->xFileData.sFn;
      if (xMain.frQuistalView) sNow += xMain.frQuistalView->frEditFilename->text();
      if (sNow == sLast && !sNow.contains(QStringLiteral("loading ")) && !sNow.contains(QStringLiteral("preview ")) &&
          !sNow.contains(QStringLiteral("reading ")))
        ++iSame;
      else
        iSame = 0;
      sLast = sNow;
      PumpP(150);
      return iSame >= 4;
    }, iMs);
    PumpP(200);
    return f;
  }

  // ---- the promises checked after every step
  void CheckP() {
    xTee.InstallP();
    for (const QString& sRed : xTee.asRed) {
      // an automatic save the user declined is set aside and named, one an
      // instance gone left stays beside a save and is offered at the next
      // open: warnings that say where work is kept, in either language
      static const QRegularExpression xAside(QStringLiteral(
          "^(The automatic save|Die automatische Speicherung) \\[.*\\] ((is now in|liegt jetzt in) \\[.*\\]\\.|"
          "stays: it holds changes this window did not have and is offered at the next open\\.|"
          "bleibt: sie enthält Änderungen, die dieses Fenster nicht hatte, und wird beim nächsten Öffnen angeboten\\.)$"));
      if (xAside.match(sRed).hasMatch()) continue;
      if (fUnreadOfOpenProjectF(sRed)) continue;
      if (sRedAllowed.isEmpty() || !sRed.contains(sRedAllowed)) asBroken << QStringLiteral("a red message: ") + sRed;
    }
    xTee.asRed.clear();
    TfrLasGL3dViewPool* xV = v();
    // the file, its information, the layer and the colouring window
    const TLasFile* xSel = xMain.frLasFiles ? xMain.frLasFiles->LasFileSel() : nullptr;
    const QString sSel = xSel ? xSel->xFileData.sFn : QString();
    if (xSel && xMain.frQuistalView) {
      const QString sInfo = QFileInfo(xMain.frQuistalView->frEditFilename->text()).fileName();
      if (sInfo != sSel)
        asBroken << QStringLiteral("the file list selects [%1], the file information shows [%2]").arg(sSel, sInfo);
    }
    const QString sLayer = sLayerSelF(xV);
    if (sSel != sViewChoseOver) sViewChoseOver.clear();
    if (xSel && fVisualF(sSel) && p()->cbxFileSync->isChecked() && sViewChoseOver.isEmpty() && sLayer != sSel)
      asBroken << QStringLiteral("the file list selects [%1], the 3D view's selected layer is [%2] (layers %3)")
                      .arg(sSel, sLayer, asLayersF(xV).join(u','));
    if (p()->xFmColorEx && p()->xFmColorEx->isVisible()) {
      const QString sShown = sColouringNameF(xV);
      if (!sShown.isEmpty() && sShown != sLayer)
        asBroken << QStringLiteral("the colouring window shows [%1], the selected layer is [%2]").arg(sShown, sLayer);
      if (fPointFileF(sLayer) && sShown.isEmpty())
        asBroken << QStringLiteral("the colouring window is empty, the selected layer is [%1]").arg(sLayer);
      if (!sShown.isEmpty() && !sShown.startsWith(u'<') && !p()->xFmColorEx->windowTitle().contains(sShown))
        asBroken << QStringLiteral("the colouring window shows [%1] under the title [%2]")
                        .arg(sShown, p()->xFmColorEx->windowTitle());
    }
    // every layer coloured by the colourizer of its mode; the panel shows the selected one's mode
    xV->xListLasViewFile->IterateAllLasP([&](TLasViewFileLas* l) {
      if (l->xLcF() != l->xLcOfModeF(l->LasViewColorMode()))
        asBroken << QStringLiteral("layer [%1] is coloured by another colourizer than its mode %2")
                        .arg(l->xFileData.sFn)
                        .arg(int(l->LasViewColorMode()));
    });
    TLasViewFileLas* xLas = nullptr;
    if (xV->xListLasViewFile->fLvfSelectedLasF(xLas)) {
      const TLasViewColorMode e = xLas->LasViewColorMode();
      QRadioButton* rbt = p()->arbtMode[size_t(e)];
      if (rbt && !rbt->isChecked()) {
        QString sChecked;
        for (QRadioButton* r : p()->arbtMode)
          if (r && r->isChecked()) sChecked = r->text();
        asBroken << QStringLiteral("layer [%1] is coloured by mode \"%2\", its panel shows \"%3\"")
                        .arg(xLas->xFileData.sFn, rbt->text(), sChecked);
      }
    }
    // whenever layers exist one is selected, and the layer panel highlights it
    if (xV->xListLasViewFile->iCountF() > 0) {
      TLasViewFile* xLvf = xV->xListLasViewFile->LvfSelected();
      TLasViewFile* xLit = p()->xLvfOfRowF(p()->xlbxFiles->currentRow());
      if (!xLvf)
        asBroken << QStringLiteral("layers %1 and none selected").arg(asLayersF(xV).join(u','));
      else if (xLit != xLvf)
        asBroken << QStringLiteral("layer [%1] selected, the layer panel highlights [%2]")
                        .arg(xLvf->xFileData.sFn, xLit ? xLit->xFileData.sFn : QStringLiteral("none"));
    }
    // a selected point layer read whole is drawn
    if (xV->xListLasViewFile->fLvfSelectedLasF(xLas) && xLas->xVkdF().fPointsDone &&
        xLas->xVkdF().iPointDataCntF() > 0 && xLas->xListPgF().axItems.empty())
      asBroken << QStringLiteral("layer [%1] is read whole and shows no points").arg(xLas->xFileData.sFn);
    // and the view shows them where nothing hides them: pixels of the points' own on the screen
    if (xV->xListLasViewFile->fLvfSelectedLasF(xLas) && xLas->xVkdF().fPointsDone && xLas->xVkdF().iPointDataCntF() > 0 &&
        xV->view->isVisible() && !xV->view->visibleRegion().isEmpty() && xV->view->width() > 50 &&
        xV->view->height() > 50 && fLayerInSightF(xV, xLas) && iPointPixelsF(ScreenOfF(xV->view)) < 20)
      asBroken << QStringLiteral("layer [%1] is selected, in the camera's sight, and the view shows none of its points")
                      .arg(xLas->xFileData.sFn);
    // every file the list shows is there
    if (TfrLasFiles* fr = xMain.frLasFiles)
      for (const QString& sFn : asFilesF(false))
        if (!QFileInfo::exists(fr->Directory() + sFn))
          asBroken << QStringLiteral("the file list shows [%1], which is not in %2").arg(sFn, fr->Directory());
    // the console idle unless a run is active
    if (TfrLasConsole* fr = xMain.frLasConsole) {
      const bool fRun = fConsoleRunningF(fr);
      if (!fRun && (fr->LrtRunState() != lrtDone || fr->acExecAbort->isEnabled()))
        asBroken << QStringLiteral("no command runs, but the console's run state is %1 and its stop button %2")
                        .arg(int(fr->LrtRunState()))
                        .arg(fr->acExecAbort->isEnabled() ? QStringLiteral("on") : QStringLiteral("off"));
    }
    // a project the walk saved opens as saved
    if (!sOpenedFile.isEmpty() && sOpenedFile == s.sSavedFile && !s.xSaved.is_null()) {
      const QString sDiff = sViewDiffF(s.xSaved, xViewShownF(xMain));
      if (!sDiff.isEmpty())
        asBroken << QStringLiteral("[%1] opened is not what was saved:\n  %2").arg(QFileInfo(sOpenedFile).fileName(), sDiff);
    }
    RoomCheckP();
  }

  // ---- the 3D view's room: the viewer keeps 40 % of the window's width and
  // height; a window size the window had brings back the viewer it had there,
  // where the same panels are shown in a dock area of the same size
  struct TViewerAt {
    QSize xViewer;
    QStringList asShown;  // the panels shown, in the window and in the 3D view
    QSize xDocks;         // the room the window's panels share
    bool fHeld = false;   // a panel beside the viewer is held at its least width by what it shows
  };
  std::map<std::pair<int, int>, TViewerAt> axViewerAt;  // by the window's size
  QSize xCheckedAt;                                      // the window's size at the last check
  // Whether the 3D view is docked in the window and shown (the room is for it then).
  bool fViewerDockedF() const {
    const QDockWidget* x = v()->xDockPanelF();
    return x && !x->isHidden() && !x->isFloating() && v()->view->isVisible();
  }
  bool fViewerRoomF() const {
    return v()->view->width() * 100 >= xMain.width() * 40 && v()->view->height() * 100 >= xMain.height() * 40;
  }
  QString sViewerF() const {
    return QStringLiteral("the viewer is %1 x %2 in a window of %3 x %4")
        .arg(v()->view->width())
        .arg(v()->view->height())
        .arg(xMain.width())
        .arg(xMain.height());
  }
  TViewerAt xViewerNowF() const {
    TViewerAt x{v()->view->size(), {}, {}};
    QRect rDocks;
    for (QMainWindow* w : {static_cast<QMainWindow*>(&xMain), v()->dock3dView})
      for (QDockWidget* y : w->findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly)) {
        if (y->isHidden()) continue;
        x.asShown << y->objectName() + (y->isFloating() ? QStringLiteral(" floating") : QString());
        if (w == &xMain && !y->isFloating() && xMain.rect().intersects(y->geometry())) rDocks |= y->geometry();
      }
    x.fHeld = !asHeldBesideF().isEmpty();
    x.asShown.sort();
    x.xDocks = rDocks.size();
    return x;
  }
  // The panels beside the viewer (in the window's row of the 3D view, and in
  // the 3D view's row of the viewer) that are held at their least width by
  // what they show.
  QStringList asHeldBesideF() const {
    QStringList as;
    QDockWidget* xOuter = v()->xDockPanelF();
    for (QMainWindow* w : {static_cast<QMainWindow*>(&xMain), v()->dock3dView}) {
      QDockWidget* xCentre = w == &xMain ? xOuter : v()->pnlMain;
      if (!xCentre) continue;
      const QRect rC = xCentre->geometry();
      for (QDockWidget* y : w->findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly)) {
        const QRect r = y->geometry();
        if (y == xCentre || y->isHidden() || y->isFloating() || !w->rect().intersects(r) || r.bottom() < rC.top() ||
            r.top() > rC.bottom())
          continue;
        const int iLeast = std::max(y->minimumWidth(), y->minimumSizeHint().width());
        if (y->width() <= iLeast + 2)
          as << QStringLiteral("%1 (%2 px, least %3)").arg(y->objectName()).arg(y->width()).arg(iLeast);
      }
    }
    return as;
  }
  void RoomCheckP() {
    sRoomNote.clear();
    if (!fViewerDockedF()) {
      xCheckedAt = QSize();
      return;
    }
    if (!fViewerRoomF()) asBroken << sViewerF() + QStringLiteral(": less than 40 % of its width or height");
    const TViewerAt xNow = xViewerNowF();
    const std::pair<int, int> xAt(xMain.width(), xMain.height());
    // a size the window had, the same panels shown: the viewer as it was there. Where a
    // panel beside it is held at its least width by what it shows, the viewer takes what
    // is left: its width then at least its share (40 % and 16 px) or what it had, its height the same
    if (const auto it = axViewerAt.find(xAt); xMain.size() != xCheckedAt && it != axViewerAt.end() &&
                                              it->second.asShown == xNow.asShown && it->second.xDocks == xNow.xDocks) {
      const QSize xWas = it->second.xViewer;
      const int iLess = xWas.width() - xNow.xViewer.width();
      const QString sAgain = sViewerF() + QStringLiteral(" again; it was %1 x %2 there, with the same panels shown")
                                              .arg(xWas.width())
                                              .arg(xWas.height());
      if (std::abs(xWas.height() - xNow.xViewer.height()) > 4) {
        asBroken << sAgain;
      } else if (std::abs(iLess) > 4 && !xNow.fHeld && !it->second.fHeld) {
        asBroken << sAgain;
      } else if (iLess > 4) {
        const int iShare = (xMain.width() * 40 + 99) / 100 + 16;
        if (xNow.xViewer.width() < std::min(iShare, xWas.width()) - 4)
          asBroken << sAgain + QStringLiteral(", and below its share of %1 px").arg(iShare);
        else
          sRoomNote = QStringLiteral("room: the viewer %1 px narrower than before here (a panel held by what it "
                                     "shows: %2): its width checked against its share only")
                          .arg(iLess)
                          .arg(asHeldBesideF().join(QStringLiteral(", ")));
      } else if (std::abs(iLess) > 4) {
        sRoomNote = QStringLiteral("room: the viewer %1 px wider than before here (a panel was held then)").arg(-iLess);
      }
    }
    axViewerAt[xAt] = xNow;
    xCheckedAt = xMain.size();
  }
  QString sRoomNote;  // what the room check could not check, and why

  // ---- helpers of the actions
  void PanelFrontP(TfrKqAll* xFr) {
    QDockWidget* x = xFr ? xFr->xDockPanelF() : nullptr;
    if (!x) return;
    if (x->isHidden()) x->show();
    x->raise();
    PumpP(200);
  }
  // A panel of the 3D view brought to the front as a user does: the tab it lies
  // behind clicked, unless another window covers the tab (the step is not done then).
  bool fViewPanelFrontF(QDockWidget* x) {
    if (!x->visibleRegion().isEmpty()) return true;
    QMainWindow* xWin = v()->dock3dView;
    for (QTabBar* xBar : xWin->findChildren<QTabBar*>(Qt::FindDirectChildrenOnly))
      for (int i = 0; i < xBar->count(); ++i) {
        if (!xBar->isVisible() || xBar->tabText(i) != x->windowTitle()) continue;
        const QPoint xAt = xBar->tabRect(i).center();
        if (!fReachableF(xBar, xAt)) {
          NotDoneP(QStringLiteral("the tab of \"%1\" covered by %2").arg(x->windowTitle(), sCoverF(xBar, xAt)));
          return false;
        }
        sDetail += QStringLiteral(" [tab \"%1\" clicked]").arg(x->windowTitle());
        ClickP(xBar, xAt);
        if (!fWaitF([x] { return !x->visibleRegion().isEmpty(); }, 10000)) {
          asBroken << QStringLiteral("the tab of \"%1\" clicked, the panel stays behind").arg(x->windowTitle());
          return false;
        }
        PumpP(100);
        return true;
      }
    NotDoneP(QStringLiteral("\"%1\" out of sight, and no tab of it").arg(x->windowTitle()));
    return false;
  }
  // The row of the layer list, in sight and reachable; its point, or (-1, -1) with the step not done.
  QPoint xLayerRowAtF(int i) {
    QListWidget* xList = p()->xlbxFiles;
    if (!fViewPanelFrontF(v()->pnlProp)) return {-1, -1};
    SightP(xList);
    xList->scrollToItem(xList->item(i));
    PumpP(100);
    const QRect r = xList->visualItemRect(xList->item(i));
    const QPoint xAt(r.left() + 60, r.center().y());
    if (!xList->viewport()->rect().contains(xAt) || !fReachableF(xList->viewport(), xAt)) {
      NotDoneP(QStringLiteral("the layer's row covered by ") + sCoverF(xList->viewport(), xAt));
      return {-1, -1};
    }
    return xAt;
  }
  // The stored views as the project file holds them: a save updates the active one.
  void ViewsSavedP() {
    if (auto it = axViews.find(v()->xListViewStore->sViewStore); it != axViews.end()) it->second = xViewNowF();
    s.xSavedViews = TJson::object();
    for (const auto& [sName, x] : axViews) s.xSavedViews[sName.toStdString()] = x;
  }
  // A project opened: its stored views are those the walk saved with it, or none it knows.
  void ViewsOpenedP() {
    axViews.clear();
    if (sOpenedFile.isEmpty() || sOpenedFile != s.sSavedFile) return;
    for (const auto& [sName, x] : s.xSavedViews.items()) axViews[QString::fromStdString(sName)] = x;
  }
  // The stored views the walk may recall: any but the active one.
  bool fRecallableF() const {
    for (const auto& [sName, x] : axViews)
      if (sName != v()->xListViewStore->sViewStore) return true;
    return false;
  }

  // Whether a click there reaches the widget: no other window (the colouring window) lies over it.
  // What lies at that point of the widget instead of it, for a record.
  static QString sCoverF(QWidget* x, QPoint xAt) {
    QWidget* y = QApplication::widgetAt(x->mapToGlobal(xAt));
    if (!y) return QStringLiteral("nothing there");
    return QStringLiteral("%1 %2 in %3")
        .arg(QString::fromLatin1(y->metaObject()->className()), y->objectName(),
             y->window() ? y->window()->objectName() : QString());
  }
  static bool fReachableF(QWidget* x, QPoint xAt) {
    QWidget* y = QApplication::widgetAt(x->mapToGlobal(xAt));
    return y && (y == x || x->isAncestorOf(y));
  }
  // Clicks the box, scrolled into sight, unless another window covers it (said in the step's record).
  bool fCheckClickF(QCheckBox* x) {
    SightP(x);
    const QPoint xAt(8, x->height() / 2);
    if (!fReachableF(x, xAt)) {
      NotDoneP(QStringLiteral("\"%1\" covered by %2").arg(x->text(), sCoverF(x, xAt)));
      return false;
    }
    ClickP(x, xAt);
    return true;
  }
  // A tool button of an action, scrolled into sight.
  QWidget* xButtonOfF(QToolBar* xBar, QAction* a) {
    QWidget* b = xBar->widgetForAction(a);
    return b && b->isVisible() && fSightF(b) ? b : nullptr;
  }
  // The settings page closed by its panel's close button, as a user does.
  void SettingsCloseP() {
    QDockWidget* x = frSettings ? frSettings->xDockPanelF() : nullptr;
    if (!x || x->isHidden()) return;
    auto* b = x->findChild<QAbstractButton*>(QStringLiteral("qt_dockwidget_closebutton"));
    if (!b || !b->isVisible() || !fReachableF(b, b->rect().center())) return;
    ClickP(b);
    fWaitF([&] { return x->isHidden(); }, 10000);
  }
  // The history bar's buttons the pointer reaches, of projects that are there.
  QList<QToolButton*> axHistButtonsF() {
    QList<QToolButton*> ax;
    if (!xMain.tbrProjHist->isVisible()) return ax;
    for (QAction* a : xMain.tbrProjHist->actions())
      if (auto* b = qobject_cast<QToolButton*>(xMain.tbrProjHist->widgetForAction(a));
          b && a->isVisible() && b->isVisible() && QFile::exists(b->toolTip()) &&
          fReachableF(b, b->rect().center()))
        ax << b;
    return ax;
  }
  // The file's row, the file list raised and the row scrolled into sight.
  QModelIndex xRowShownF(const QString& sName) {
    PanelFrontP(xMain.frLasFiles);
    const QModelIndex xRow = xFileRowF(xMain.frLasFiles, sName);
    if (xRow.isValid()) xMain.frLasFiles->ListView()->scrollTo(xRow);
    PumpP(100);
    return xRow;
  }
  QStringList asFilesF(bool fVisualOnly) {
    QStringList as;
    const QAbstractItemModel* xM = xMain.frLasFiles->ListView()->model();
    for (int i = 0; i < xM->rowCount(); ++i) {
      const QString sFn = xM->index(i, 0).data().toString();
      if (sFn.isEmpty() || sFn.endsWith(u'/') || sFn == QStringLiteral("..")) continue;
      if (!fVisualOnly || fVisualF(sFn)) as << sFn;
    }
    return as;
  }
  // The camera and layers shown, as a stored view holds them.
  TJson xViewNowF() {
    const TJson xNow = xViewShownF(xMain);
    TJson xLayers = TJson::array();
    for (const auto& y : xNow["Layers"]) xLayers.push_back(y["File"]);
    return TJson{{"Camera", xNow["Camera"]}, {"Layers", xLayers}};
  }
  // Another view becomes active: the one active before keeps what is shown now.
  void ViewLeaveP() {
    if (auto it = axViews.find(v()->xListViewStore->sViewStore); it != axViews.end()) it->second = xViewNowF();
  }
  // The line typed into the console and run, as a user does; the step is not done
  // where another window (the colouring window) covers the button or the editor.
  void ConsoleLineRunP(const QString& sLine) {
    TfrLasConsole* fr = xMain.frLasConsole;
    QWidget* b = xMain.btnConsole;
    if (!fReachableF(b, b->rect().center()))
      return NotDoneP(QStringLiteral("the console's button covered by ") + sCoverF(b, b->rect().center()));
    ClickP(b);
    ASSERT_TRUE(fWaitF([&] { return fr->textConsole->isVisible() && !fr->textConsole->visibleRegion().isEmpty(); }));
    QWidget* xEd = fr->textConsole->viewport();
    if (!fReachableF(xEd, xEd->rect().center()))
      return NotDoneP(QStringLiteral("the console covered by ") + sCoverF(xEd, xEd->rect().center()));
    ClickP(xEd);
    // the lines before cleared; the input assistant, when it opens, goes first
    for (int i = 0; i < 3 && !fr->textConsole->toPlainText().isEmpty(); ++i) {
      if (fr->PopupShowing() || QApplication::activePopupWidget()) KeyP(QStringLiteral("Escape"));
      ClickP(fr->textConsole->viewport());
      KeyP(QStringLiteral("Ctrl+Home"));
      KeyP(QStringLiteral("Ctrl+Shift+End"));
      KeyP(QStringLiteral("Delete"));
      PumpP(200);
    }
    ASSERT_TRUE(fr->textConsole->toPlainText().isEmpty()) << fr->textConsole->toPlainText().toStdString();
    TypeP(sLine);
    if (QApplication::activePopupWidget()) KeyP(QStringLiteral("Escape"));
    PumpP(200);
    if (fr->PopupShowing()) KeyP(QStringLiteral("Escape"));
    KeyP(QStringLiteral("Ctrl+Return"));
    // every run ends
    TLasRunItem* x = nullptr;
    if (!fWaitF([&] { return fr->xListLri->fLasRunItemOfLineF(0, x) && x && x->eLrisState == lrisDone; }, 60000))
      asBroken << QStringLiteral("the run of \"%1\" has not ended after a minute (state %2)")
                      .arg(sLine)
                      .arg(x ? int(x->eLrisState) : -1);
    fWaitF([&] { return fr->LrtRunState() == lrtDone; }, 10000);
    PumpP(300);
  }
  // A warning that a project's stored views were left unread, of the project open:
  // the number of views it names is that the project's file holds.
  bool fUnreadOfOpenProjectF(const QString& sRed) {
    const TUnread x = xUnreadF(sRed);
    return x.iAll >= 0 && x.iAll == iStoredViewsF(xMain.frKqProj->xStore->ProjFile());
  }
  // The stored views a project file holds (its 3D view's list), -1 where it cannot be read;
  // a file asked for again unchanged is not read again.
  long long iStoredViewsF(const QString& sFn) {
    const QFileInfo xFi(sFn);
    const QString sKey = QStringLiteral("%1 %2 %3").arg(sFn).arg(xFi.size()).arg(xFi.lastModified().toMSecsSinceEpoch());
    if (sKey != sCountedKey) {
      sCountedKey = sKey;
      const TJson x = xViewListF(sFn);
      iCounted = x.is_array() ? (long long)x.size() : -1;
    }
    return iCounted;
  }
  QString sCountedKey;
  long long iCounted = -1;

  void ProjectOpenP(const QString& sFn, int iMs = 60000) {
    xDialogDo = [sFn](QWidget* xDlg) {
      auto* ed = xDlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_TRUE(ed) << "no file name edit in " << xDlg->metaObject()->className();
      ClickP(ed);
      KeyP(sFn.left(1));
      TypeP(sFn.mid(1));
      ASSERT_TRUE(fWaitF([&] { return ed->text() == sFn; }, 20000)) << ed->text().toStdString();
      if (QApplication::activePopupWidget()) KeyP(QStringLiteral("Escape"));
      KeyP(QStringLiteral("Return"));
    };
    sAnswer = QStringLiteral("No");  // the changes of the project before are not saved
    MenuP({xMain.mniFile->title().remove(u'&'), xMain.frKqProj->acProjOpen->text().remove(u'&')});
    if (!fWaitF(
            [&] { return xMain.frKqProj->xStore->ProjFile() == sFn && !xMain.frKqProj->xStore->Loading(); },
            iMs))
      asBroken << QStringLiteral("project %1 chosen to open, after %4 s the project is %2 (loading: %3)")
                      .arg(sFn, xMain.frKqProj->xStore->ProjFile())
                      .arg(xMain.frKqProj->xStore->Loading())
                      .arg(iMs / 1000);
    sOpenedFile = xMain.frKqProj->xStore->ProjFile();
    ViewsOpenedP();
  }
  // The project of the history bar's button b opened, its changes before not saved.
  void HistOpenP(QToolButton* b, int iMs = 60000) {
    const QString sFn = b->toolTip();
    sAnswer = QStringLiteral("No");
    ClickP(b);
    TKqProjStore* xStore = xMain.frKqProj->xStore;
    if (!fWaitF([&] { return xStore->ProjFile() == sFn && !xStore->Loading(); }, iMs))
      asBroken << QStringLiteral("the history bar's [%1] clicked, the project is [%2]").arg(sFn, xStore->ProjFile());
    sOpenedFile = xStore->ProjFile();
    ViewsOpenedP();
  }

  // A project of 20,000 stored views made elsewhere, copied into the folder and
  // opened as a user opens a project (the menu), saved, and opened again (the
  // history bar where it shows, else the menu). Each open ends within the
  // step's deadline (reading every view held the window for minutes), which
  // each piece (an open, the save, the comparison) renews; the log and the
  // status line say how many views it left unread, and the window shows the
  // project: its active view and that view's file. The save keeps every view,
  // those left unread as they came.
  void ManyViewsP() {
    constexpr long long nViews = 20000;
    const QString sMade = QFileInfo(xDemoF().sDir).absolutePath() + QStringLiteral("/views20000.quelt");
    const QString sFn = xDemoF().sDir + QStringLiteral("/views_%1.quelt").arg(s.iNext);
    sDetail = QFileInfo(sFn).fileName();
    ASSERT_TRUE(testkit::fManyViewsProjectWrittenF(xDemoF().sProject.toStdString(), sMade.toStdString(),
                                                   size_t(nViews), "terrain_f1.las"));
    QFile::remove(sFn);
    ASSERT_TRUE(QFile::copy(sMade, sFn));
    // every status text on the way
    QStringList asStatus;
    QTimer tmStatus;
    QObject::connect(&tmStatus, &QTimer::timeout, [&] {
      const QString x = sStatusF();
      if (!x.isEmpty() && !asStatus.contains(x)) asStatus << x;
    });
    tmStatus.start(50);
    // the open waits for its end as long as it takes: a hang is the step's deadline's to report
    constexpr int iLong = 24 * 3600 * 1000;
    qsizetype iRedBefore = xTee.asRed.size();
    ProjectOpenP(sFn, iLong);
    if (!asBroken.isEmpty()) return;
    const long long iUnread = iUnreadSaidF(iRedBefore, asStatus, nViews, QStringLiteral("opened"));
    ManyViewsShownCheckP(sFn);
    if (!asBroken.isEmpty()) return;
    sDetail += QStringLiteral(", %1 views unread").arg(iUnread);
    ProgressP();

    // saved: every view there, those not read as they came
    const qsizetype iSavesBefore = xTee.asSaved.size();
    MenuP({xMain.mniFile->title().remove(u'&'), xMain.frKqProj->acProjSave->text().remove(u'&')});
    if (!fWaitF([&] { return xTee.asSaved.mid(iSavesBefore).contains(sFn) && !xMain.frKqProj->xStore->ProjChanged(); },
                iLong))
      return void(asBroken << QStringLiteral("saved, the store did not write [%1]").arg(sFn));
    ProgressP();
    const TJson xCame = testkit::xManyViewsF(size_t(nViews), "terrain_f1.las"), xSaved = xViewListF(sFn);
    std::map<std::string, const TJson*> axCame;
    for (const TJson& x : xCame) axCame[x.value("Name", std::string())] = &x;
    std::map<std::string, int> aiSaved;
    long long iAsCame = 0;
    for (const TJson& x : xSaved) {
      const std::string sName = x.is_object() ? x.value("Name", std::string()) : std::string();
      ++aiSaved[sName];
      if (const auto it = axCame.find(sName); it != axCame.end() && *it->second == x) ++iAsCame;
    }
    const bool fEveryOnce = aiSaved.size() == axCame.size() &&
                            std::all_of(aiSaved.begin(), aiSaved.end(), [&](const auto& y) {
                              return y.second == 1 && axCame.count(y.first) == 1;
                            });
    if (!fEveryOnce || iAsCame < iUnread)
      asBroken << QStringLiteral("saved: %1 views in the file (%2 names, each once: %3), %4 as they came; %5 came, %6 "
                                 "of them unread")
                      .arg(xSaved.size())
                      .arg(aiSaved.size())
                      .arg(fEveryOnce ? QStringLiteral("yes") : QStringLiteral("no"))
                      .arg(iAsCame)
                      .arg(xCame.size())
                      .arg(iUnread);
    s.sSavedFile = sFn;
    s.xSaved = xViewShownF(xMain);
    ViewsSavedP();

    // and opened again: as saved (checked after the step), the same views unread
    ProgressP();
    iRedBefore = xTee.asRed.size();
    asStatus.clear();
    QToolButton* xHist = nullptr;
    for (QToolButton* b : axHistButtonsF())
      if (b->toolTip() == sFn) xHist = b;
    if (xHist) {
      sDetail += QStringLiteral(", opened again from the history bar");
      HistOpenP(xHist, iLong);
    } else {
      sDetail += QStringLiteral(", opened again by the menu");
      ProjectOpenP(sFn, iLong);
    }
    if (!asBroken.isEmpty()) return;
    const long long iAgain = iUnreadSaidF(iRedBefore, asStatus, nViews, QStringLiteral("opened again"));
    if (iAgain != iUnread)
      asBroken << QStringLiteral("opened again: %1 views unread, %2 at the first open").arg(iAgain).arg(iUnread);
    ManyViewsShownCheckP(sFn);
  }
  // The views an open left unread, as the log said it after its line iRedBefore, which the
  // status line showed: of all the project holds, all but those the window lists. -1 where
  // it said none.
  long long iUnreadSaidF(qsizetype iRedBefore, const QStringList& asStatus, long long nAll, const QString& sOpen) {
    TUnread x;
    QString sSaid;
    for (qsizetype i = iRedBefore; i < xTee.asRed.size(); ++i)
      if (const TUnread y = xUnreadF(xTee.asRed[i]); y.iAll >= 0) x = y, sSaid = xTee.asRed[i];
    if (x.iAll < 0) {
      asBroken << QStringLiteral("%1: the log says nothing of stored views left unread").arg(sOpen);
      return -1;
    }
    if (std::none_of(asStatus.begin(), asStatus.end(), [&](const QString& y) { return y.contains(sSaid); }))
      asBroken << QStringLiteral("%1: the log says \"%2\", the status line did not (it showed: %3)")
                      .arg(sOpen, sSaid, asStatus.join(QStringLiteral(" | ")));
    const long long iListed = v()->xListViewStore->iCountF();
    if (x.iAll != nAll || x.iUnread <= 0 || x.iUnread + iListed != nAll)
      asBroken << QStringLiteral("%1: \"%2\" said of %3 views, the window lists %4").arg(sOpen, sSaid).arg(nAll).arg(iListed);
    return x.iUnread;
  }
  // The window shows the project of many views: its name, its active view, that view's one file.
  void ManyViewsShownCheckP(const QString& sFn) {
    fSettleF();
    const QString sName = u'[' + QFileInfo(sFn).completeBaseName() + u']';
    if (!xMain.windowTitle().contains(sName))
      asBroken << QStringLiteral("%1 opened, the window's title is \"%2\"").arg(sName, xMain.windowTitle());
    if (v()->xListViewStore->sViewStore != QStringLiteral("view 7"))
      asBroken << QStringLiteral("%1 opened, its view 7 active, the active view is [%2]").arg(sName, v()->xListViewStore->sViewStore);
    if (asLayersF(v()) != QStringList{QStringLiteral("terrain_f1.las")})
      asBroken << QStringLiteral("%1 opened, its active view of terrain_f1.las, the layers are %2")
                      .arg(sName, asLayersF(v()).join(u','));
  }
};

// ---------------------------------------------------------------- the actions

struct TAction {
  const char* sName;
  int iWeight;
  std::function<bool(TWalker&)> fCan;
  std::function<void(TWalker&)> Do;
  // Drawn in the walks of seeds from this one on: an action added later leaves the walks
  // of the seeds before it as they were, so that their fixed cases walk the road that
  // found what they found.
  quint32 iSeedsFrom = 0;
};
// The seeds whose walks draw the actions of this round and after.
constexpr quint32 ciSeedsNew = 100000;

const std::vector<TAction>& axActionsF() {
  static const std::vector<TAction> ax = {
      {"select a file", 12, [](TWalker& w) { return w.xMain.frLasFiles && !w.asFilesF(false).isEmpty(); },
       [](TWalker& w) {
         // mostly point files and the shapefile, now and then another file of the folder
         const QStringList as = w.asFilesF(w.iRndF(4) != 0);
         const QString sFn = as.at(w.iRndF(int(as.size())));
         w.sDetail = sFn;
         QListView* xList = w.xMain.frLasFiles->ListView();
         const QModelIndex xRow = w.xRowShownF(sFn);
         ASSERT_TRUE(xRow.isValid());
         const QRect r = xList->visualRect(xRow);
         ClickP(xList->viewport(), QPoint(r.left() + 20, r.center().y()));
       }},
      {"tick or untick Mehrere", 4, [](TWalker& w) { return w.p()->cbxMultipleFiles->isVisible(); },
       [](TWalker& w) {
         const bool fOn = w.p()->cbxMultipleFiles->isChecked();
         w.sDetail = fOn ? QStringLiteral("off") : QStringLiteral("on");
         w.sAnswer = QStringLiteral("Yes");  // only the selected layer stays
         if (!w.fViewPanelFrontF(w.v()->pnlProp) || !w.fCheckClickF(w.p()->cbxMultipleFiles)) return;
         if (!fWaitF([&] { return w.p()->cbxMultipleFiles->isChecked() != fOn; }, 20000))
           w.asBroken << QStringLiteral("Mehrere clicked, it is still %1").arg(fOn ? "on" : "off");
       }},
      {"add a layer", 5,
       [](TWalker& w) {
         return w.p()->cbxMultipleFiles->isChecked() && w.v()->xListLasViewFile->iCountF() < 4 &&
                w.asFilesF(true).size() > w.v()->xListLasViewFile->iCountF();
       },
       [](TWalker& w) {
         QStringList as = w.asFilesF(true);
         for (const QString& s : asLayersF(w.v())) as.removeAll(s);
         if (as.isEmpty()) return w.NotDoneP(QStringLiteral("every file shown already"));
         const QString sFn = as.at(w.iRndF(int(as.size())));
         w.sDetail = sFn;
         const QModelIndex xRow = w.xRowShownF(sFn);
         ASSERT_TRUE(xRow.isValid());
         ASSERT_TRUE(fWaitF([&] {
           return xRow.data(TLasFileModel::ciRoleButtons).toInt() & TLasFileModel::ibViewFile3d;
         }));
         ClickP(w.xMain.frLasFiles->ListView()->viewport(), xButton3dF(w.xMain.frLasFiles, xRow));
       }},
      {"remove a layer", 3, [](TWalker& w) { return w.p()->xlbxFiles->isVisible() && w.p()->xlbxFiles->count() >= 2; },
       [](TWalker& w) {
         QListWidget* xList = w.p()->xlbxFiles;
         const int i = w.iRndF(xList->count());
         w.sDetail = xList->item(i)->text().mid(2);
         TLasViewFile* xGone = w.p()->xLvfOfRowF(i);
         const int nBefore = w.v()->xListLasViewFile->iCountF();
         const QPoint xAt = w.xLayerRowAtF(i);
         if (xAt.x() < 0) return;
         ClickP(xList->viewport(), xAt);
         ClickP(xList->viewport(), xAt, Qt::RightButton);
         ASSERT_TRUE(fWaitF([&] { return w.p()->ppmFile->isVisible(); }, 10000)) << "no layer menu";
         w.sAnswer = QStringLiteral("Yes");
         ActionClickP(w.p()->acFileRemoveThis);
         // chosen in the view: the layer clicked, then the one that follows the removed
         w.ViewChoseP();
         // the layer goes, and only it
         bool fThere = true;
         fWaitF([&] {
           fThere = false;
           w.v()->xListLasViewFile->IterateAllP([&](TLasViewFile* l) { fThere = fThere || l == xGone; });
           return !fThere;
         }, 20000);
         if (fThere || w.v()->xListLasViewFile->iCountF() != nBefore - 1)
           w.asBroken << QStringLiteral("layer [%1] removed, the layers are %2")
                             .arg(w.sDetail, asLayersF(w.v()).join(u','));
       }},
      {"select a layer", 3, [](TWalker& w) { return w.p()->xlbxFiles->isVisible() && w.p()->xlbxFiles->count() >= 2; },
       [](TWalker& w) {
         QListWidget* xList = w.p()->xlbxFiles;
         const int i = w.iRndF(xList->count());
         w.sDetail = xList->item(i)->text().mid(2);
         TLasViewFile* xWant = w.p()->xLvfOfRowF(i);
         const QPoint xAt = w.xLayerRowAtF(i);
         if (xAt.x() < 0) return;
         ClickP(xList->viewport(), xAt);
         w.ViewChoseP();
         if (!fWaitF([&] { return w.v()->xListLasViewFile->LvfSelected() == xWant; }, 20000))
           w.asBroken << QStringLiteral("layer [%1] clicked, the selected layer is [%2]").arg(w.sDetail, sLayerSelF(w.v()));
       }},
      {"switch the colour mode", 8,
       [](TWalker& w) {
         TLasViewFileLas* l = nullptr;
         return w.v()->xListLasViewFile->fLvfSelectedLasF(l) && w.p()->rbtColorClassify->isVisible();
       },
       [](TWalker& w) {
         // a button the pointer reaches: shown, and no other window (the colouring window) over it
         if (!w.fViewPanelFrontF(w.v()->pnlProp)) return;
         QList<QRadioButton*> ax;
         for (QRadioButton* r : w.p()->arbtMode)
           if (r && r != w.p()->xrbtOther && r->isVisible() && r->isEnabled() && !ax.contains(r)) {
             SightP(r);
             if (TWalker::fReachableF(r, QPoint(8, r->height() / 2))) ax << r;
           }
         if (ax.isEmpty()) {
           QRadioButton* r = w.p()->rbtColorClassify;
           return w.NotDoneP(QStringLiteral("no mode button shown and uncovered; over the first is ") +
                             TWalker::sCoverF(r, QPoint(8, r->height() / 2)));
         }
         QRadioButton* r = ax.at(w.iRndF(int(ax.size())));
         w.sDetail = r->text();
         SightP(r);
         ClickP(r, QPoint(8, r->height() / 2));
       }},
      {"type or wheel the position", 4,
       [](TWalker& w) { return w.c()->frEditVPos->isVisible() && w.v()->xListLasViewFile->LvfSelected(); },
       [](TWalker& w) {
         if (!w.fViewPanelFrontF(w.v()->pnlControl)) return;
         TfrKqEditVector* e = w.c()->frEditVPos;
         TfrKqEditNum* const axAxis[] = {e->frX, e->frY, e->frZ};
         const int iAxis = w.iRndF(3);
         TfrKqEditNum* x = axAxis[iAxis];
         SightP(x->edValue);
         const QPoint xAt = x->edValue->rect().center();
         if (!TWalker::fReachableF(x->edValue, xAt)) return w.NotDoneP(QStringLiteral("covered by another window"));
         TLasViewFile* l = w.v()->xListLasViewFile->LvfSelected();
         const double dBefore = x->ValueNum(), dCentre = l->FileCenter()->xPositionF()[iAxis];
         const QString sAxis = QStringLiteral("xyz").mid(iAxis, 1);
         if (w.iRndF(2) == 0) {
           const double d = dBefore + (w.iRndF(2) ? 1 : -1) * (1 + w.iRndF(20));
           w.sDetail = QStringLiteral("%1 typed %2").arg(sAxis).arg(d, 0, 'f', 1);
           ClickP(x->edValue, xAt);
           KeyP(QStringLiteral("Ctrl+a"));
           TypeP(QString::number(d, 'f', 1));
           KeyP(QStringLiteral("Return"));
         } else {
           w.sDetail = QStringLiteral("%1 wheeled").arg(sAxis);
           WheelP(x->edValue, xAt, w.iRndF(2) ? 1 : -1);
         }
         PumpP(300);
         // the layer moves by what the field moved, no more
         if (w.v()->xListLasViewFile->LvfSelected() == l &&
             std::abs((l->FileCenter()->xPositionF()[iAxis] - dCentre) - (x->ValueNum() - dBefore)) > 0.05)
           w.asBroken << QStringLiteral("position %1: the field moved by %2, the layer by %3")
                             .arg(sAxis)
                             .arg(x->ValueNum() - dBefore)
                             .arg(l->FileCenter()->xPositionF()[iAxis] - dCentre);
       }},
      {"draw the shapefile otherwise", 3, [](TWalker& w) { return w.p()->rbtShpLine->isVisible(); },
       [](TWalker& w) {
         if (!w.fViewPanelFrontF(w.v()->pnlProp)) return;
         QList<QAbstractButton*> ax;
         for (QAbstractButton* b : {static_cast<QAbstractButton*>(w.p()->rbtShpLine), static_cast<QAbstractButton*>(w.p()->rbtShpArea),
                                    static_cast<QAbstractButton*>(w.p()->rbtShpWall), static_cast<QAbstractButton*>(w.p()->cbxShpFlat)}) {
           SightP(b);
           if (b->isVisible() && b->isEnabled() && TWalker::fReachableF(b, QPoint(8, b->height() / 2))) ax << b;
         }
         if (ax.isEmpty()) return w.NotDoneP(QStringLiteral("no drawing button shown and uncovered"));
         QAbstractButton* b = ax.at(w.iRndF(int(ax.size())));
         w.sDetail = b->text();
         SightP(b);
         ClickP(b, QPoint(8, b->height() / 2));
       }},
      {"type colour bounds", 3,
       [](TWalker& w) {
         TLasViewFileLas* l = nullptr;
         return w.p()->xFmColorEx && w.p()->xFmColorEx->isVisible() && w.p()->frLasColorPropList->Count() > 0 &&
                w.v()->xListLasViewFile->fLvfSelectedLasF(l) && l->LasViewColorMode() == lcCoordZ;
       },
       [](TWalker& w) {
         auto* f = static_cast<TfrLasColorPropItem*>(w.p()->frLasColorPropList->Item(0));
         TLasViewFileLas* l = nullptr;
         w.v()->xListLasViewFile->fLvfSelectedLasF(l);
         const Tvennik_header& h = l->xVkdF().xHeader;
         const double lo = h.min_z / h.z_scale_factor, hi = h.max_z / h.z_scale_factor;
         const int a = int(lo + (hi - lo) * (1 + w.iRndF(4)) / 10), b = int(lo + (hi - lo) * (6 + w.iRndF(4)) / 10);
         w.sDetail = QStringLiteral("%1 - %2").arg(a).arg(b);
         for (const auto& [ed, i] : {std::pair{f->edInLower, a}, std::pair{f->edInUpper, b}}) {
           SightP(ed);
           if (!TWalker::fReachableF(ed, ed->rect().center()))
             return w.NotDoneP(QStringLiteral("covered by another window"));
           ClickP(ed);
           KeyP(QStringLiteral("Ctrl+a"));
           TypeP(QString::number(i));
           KeyP(QStringLiteral("Return"));
           PumpP(300);
         }
         f = static_cast<TfrLasColorPropItem*>(w.p()->frLasColorPropList->Item(0));
         const QString sRange = QStringLiteral("%1 - %2").arg(a).arg(b);
         if (f->edValueInRange->text() != sRange)
           w.asBroken << QStringLiteral("colour bounds %1 typed, the window shows %2").arg(sRange, f->edValueInRange->text());
       }},
      {"cut", 5, [](TWalker& w) { return w.c()->pnlExpert->isVisible(); },
       [](TWalker& w) {
         QAction* const axCut[] = {w.c()->acCutOff, w.c()->acCutX, w.c()->acCutY, w.c()->acCutZ};
         QAction* a = axCut[w.iRndF(4)];
         w.sDetail = a->text();
         if (!w.fViewPanelFrontF(w.v()->pnlControl)) return;
         QWidget* b = w.xButtonOfF(w.c()->tbrCut, a);
         if (!b) return w.NotDoneP(QStringLiteral("its button out of sight"));
         // the colouring window may lie over it: a click there would be another window's
         if (!TWalker::fReachableF(b, b->rect().center()))
           return w.NotDoneP(QStringLiteral("its button covered by ") + TWalker::sCoverF(b, b->rect().center()));
         ClickP(b);
       }},
      {"pick", 5,
       [](TWalker& w) {
         TLasViewFileLas* l = nullptr;
         return w.v()->xListLasViewFile->fLvfSelectedLasF(l) && w.v()->view->isVisible();
       },
       [](TWalker& w) {
         TfrLasGL3dControl* c = w.c();
         if (!c->cbxPickInfo->isChecked()) {
           if (!w.fViewPanelFrontF(w.v()->pnlControl) || !w.fCheckClickF(c->cbxPickInfo)) return;
           if (!fWaitF([&] { return c->cbxPickInfo->isChecked(); }, 10000))
             return void(w.asBroken << QStringLiteral("Info clicked, it is still unticked"));
         }
         const QImage x = ScreenOfF(w.v()->view);
         QList<QPoint> axLit;
         for (int y = 0; y < x.height(); y += 5)
           for (int i = 0; i < x.width(); i += 5)
             if (qGray(x.pixel(i, y)) > 40) axLit << QPoint(i, y);
         if (axLit.isEmpty()) return w.NotDoneP(QStringLiteral("nothing drawn"));
         // a point no other window covers (the colouring window may lie over the view)
         w.xPickAt = axLit.at(w.iRndF(int(axLit.size())));
         for (int i = 0; i < 20 && !TWalker::fReachableF(w.v()->view, w.xPickAt); ++i)
           w.xPickAt = axLit.at(w.iRndF(int(axLit.size())));
         if (!TWalker::fReachableF(w.v()->view, w.xPickAt)) {
           w.xPickAt = {-1, -1};
           return w.NotDoneP(QStringLiteral("the view covered by another window"));
         }
         w.sDetail = QStringLiteral("at %1,%2").arg(w.xPickAt.x()).arg(w.xPickAt.y());
         const int iGaveUpBefore = w.xTee.iNearGaveUp;
         ClickP(w.v()->view, w.xPickAt);
         w.ViewChoseP();
         // the pick lists the points near it, or its search ends with none (a click
         // on the box or the axes), or gives up (too many points near it); a click
         // on a layer without points (a shapefile drawn as an area) chooses that
         // layer and searches nothing
         TLasViewFileLas* l = nullptr;
         const auto fNoPointsChosenF = [&] {
           const TLasViewFile* x = w.v()->xListLasViewFile->LvfSelected();
           return x && !dynamic_cast<const TLasViewFileLas*>(x);
         };
         if (!fWaitF(
                 [&] {
                   return c->xclPickInfo->count() > 0 || w.xTee.iNearGaveUp > iGaveUpBefore || fNoPointsChosenF() ||
                          (w.v()->xListLasViewFile->fLvfSelectedLasF(l) && !l->fNearSearchRunningF());
                 },
                 20000))
           w.asBroken
               << QStringLiteral("the pick %1 listed nothing and its search has not ended").arg(w.sDetail);
         if (w.xTee.iNearGaveUp > iGaveUpBefore) w.sDetail += QStringLiteral(", its search gave up");
         if (fNoPointsChosenF())
           w.sDetail += QStringLiteral(", chose %1 (no points to search)").arg(w.v()->xListLasViewFile->LvfSelected()->xFileData.sFn);
         PumpP(300);
         w.asPickRows = asPickRowsF(c);
         w.sDetail += QStringLiteral(", %1 listed").arg(w.asPickRows.size());
       }},
      {"turn the wheel", 4,
       [](TWalker& w) {
         return w.c()->cbxPickInfo->isChecked() && w.xPickAt.x() >= 0 && w.v()->view->isVisible() &&
                !w.asPickRows.isEmpty() && asPickRowsF(w.c()) == w.asPickRows;
       },
       [](TWalker& w) {
         const int n = (w.iRndF(2) ? 1 : -1) * (1 + w.iRndF(3));
         w.sDetail = QStringLiteral("%1 notches").arg(n);
         // the pointer where the last pick was: what it lists there, the wheel keeps
         MoveToP(w.v()->view->mapToGlobal(w.xPickAt));
         TLasViewFileLas* l = nullptr;
         const auto fSearchingF = [&] { return w.v()->xListLasViewFile->fLvfSelectedLasF(l) && l->fNearSearchRunningF(); };
         fWaitF([&] { return !fSearchingF(); }, 10000);
         PumpP(300);
         const QStringList asBefore = asPickRowsF(w.c());
         WheelP(w.v()->view, w.xPickAt, n);
         PumpP(500);
         fWaitF([&] { return !fSearchingF(); }, 10000);
         w.sDetail += QStringLiteral(", %1 listed").arg(asBefore.size());
         // zooming is no pick: the list stays
         if (asPickRowsF(w.c()) != asBefore)
           w.asBroken << QStringLiteral("turning the wheel replaced the pick list (%1 rows before, %2 after)")
                             .arg(asBefore.size())
                             .arg(w.c()->xclPickInfo->count());
       }},
      {"store a view", 3, [](TWalker& w) { return w.p()->cbxViewStore->isVisible() && w.axViews.size() < 4; },
       [](TWalker& w) {
         TfrLasGL3dProp* p = w.p();
         if (!w.fViewPanelFrontF(w.v()->pnlProp)) return;
         if (!p->cbxViewStore->isChecked()) {
           if (!w.fCheckClickF(p->cbxViewStore)) return;
           ASSERT_TRUE(fWaitF([&] { return p->edViewName->isVisible(); }, 10000));
         }
         const QString sName = QStringLiteral("w%1").arg(w.s.iNext);
         w.sDetail = sName;
         // typed only into the name's field: keys that land elsewhere (the file list's filter) do harm
         SightP(p->edViewName);
         QWidget* b = p->tbrView->widgetForAction(p->acViewAdd);
         ASSERT_TRUE(b);
         for (QWidget* x : {static_cast<QWidget*>(p->edViewName), b})
           if (!x->isVisible() || !TWalker::fReachableF(x, x->rect().center()))
             return w.NotDoneP(QStringLiteral("%1 covered by %2").arg(x->objectName(), TWalker::sCoverF(x, x->rect().center())));
         w.ViewLeaveP();
         ClickP(p->edViewName);
         KeyP(QStringLiteral("Ctrl+A"));
         TypeP(sName);
         ClickP(b);
         PumpP(300);
         if (!w.v()->xListViewStore->xGetF(sName))
           w.asBroken << QStringLiteral("view %1 typed and added, the views are %2")
                             .arg(sName, w.v()->xListViewStore->asNamesF().join(u','));
         // the camera, with the layers it was stored over
         w.axViews[sName] = w.xViewNowF();
       }},
      {"recall a view", 3,
       [](TWalker& w) { return w.fRecallableF() && w.p()->edViewName->isVisible(); },
       [](TWalker& w) {
         // the active view goes along with what the user changes since: recalling it compares
         // nothing, so another one is drawn
         std::vector<std::map<QString, TJson>::iterator> aIt;
         for (auto it = w.axViews.begin(); it != w.axViews.end(); ++it)
           if (w.v()->xListViewStore->sViewStore != it->first) aIt.push_back(it);
         if (aIt.empty()) return w.NotDoneP(QStringLiteral("no view but the active one"));
         const auto it = aIt.at(size_t(w.iRndF(int(aIt.size()))));
         w.sDetail = it->first;
         TfrLasGL3dProp* p = w.p();
         if (!w.fViewPanelFrontF(w.v()->pnlProp)) return;
         SightP(p->edViewName);
         if (!TWalker::fReachableF(p->edViewName, p->edViewName->rect().center()))
           return w.NotDoneP(QStringLiteral("the name's field covered by ") +
                             TWalker::sCoverF(p->edViewName, p->edViewName->rect().center()));
         w.ViewLeaveP();
         ClickP(p->edViewName);
         KeyP(QStringLiteral("Ctrl+A"));
         TypeP(it->first);
         KeyP(QStringLiteral("Return"));
         // a view of more than one file chooses its layer in the view: the file
         // list stays where it was (Sync leads from a list of one file only)
         if (it->second["Layers"].size() > 1) w.ViewChoseP();
         PumpP(500);
         w.fSettleF();
         // over other layers a view may fit itself to them: the camera is compared over the same
         const TJson xShown = xViewShownF(w.xMain);
         TJson xLayers = TJson::array();
         for (const auto& y : xShown["Layers"]) xLayers.push_back(y["File"]);
         if (w.v()->xListViewStore->sViewStore != it->first)
           w.asBroken << QStringLiteral("view %1 recalled, the active view is [%2]")
                             .arg(it->first, w.v()->xListViewStore->sViewStore);
         if (xLayers != it->second["Layers"]) {
           w.sDetail += QStringLiteral(" (over other layers)");
           return;
         }
         const TJson xNow = xShown["Camera"];
         if (xNow != it->second["Camera"])
           w.asBroken << QStringLiteral("view %1 recalled shows the camera %2, stored was %3")
                             .arg(it->first, QString::fromStdString(xNow.dump()),
                                  QString::fromStdString(it->second["Camera"].dump()));
       }},
      {"open the colouring window", 3,
       [](TWalker& w) {
         return w.p()->btnColorExtended->isVisible() && !(w.p()->xFmColorEx && w.p()->xFmColorEx->isVisible());
       },
       [](TWalker& w) {
         QWidget* b = w.p()->btnColorExtended;
         if (!w.fViewPanelFrontF(w.v()->pnlProp)) return;
         SightP(b);
         if (!TWalker::fReachableF(b, b->rect().center()))
           return w.NotDoneP(QStringLiteral("its button covered by ") + TWalker::sCoverF(b, b->rect().center()));
         ClickP(b);
         if (!fWaitF([&] { return w.p()->xFmColorEx && w.p()->xFmColorEx->isVisible(); }, 20000))
           w.asBroken << QStringLiteral("the colouring window did not open");
         PumpP(300);
       }},
      {"close the colouring window", 2,
       [](TWalker& w) { return w.p()->xFmColorEx && w.p()->xFmColorEx->isVisible(); },
       [](TWalker& w) {
         w.p()->xFmColorEx->close();
         PumpP(200);
       }},
      // by the tool bar's button where it shows (always in the simple mode), else on the settings page
      {"switch the user mode", 3, [](TWalker&) { return frSettings != nullptr; },
       [](TWalker& w) {
         const TLasUserMode e = frSettings->LasUserMode();
         w.sDetail = e == lumExpert ? QStringLiteral("to simple") : QStringLiteral("to expert");
         w.sAnswer = QStringLiteral("Yes");
         const bool fSettings = !w.xMain.acExpertMode->isVisible() || w.iRndF(2) == 0;
         if (fSettings) {
           w.sDetail += QStringLiteral(" on the settings page");
           SettingsPageP(frSettings->tshOperation);
           const QList<QRadioButton*> axMode = frSettings->rgpUserMode->findChildren<QRadioButton*>();
           ASSERT_EQ(axMode.size(), 2);
           QRadioButton* r = axMode[e == lumExpert ? lumSimple : lumExpert];
           ASSERT_TRUE(fWaitF([&] { return r->isVisible(); }, 10000));
           if (!TWalker::fReachableF(r, QPoint(8, r->height() / 2))) return w.NotDoneP(QStringLiteral("its button covered"));
           ClickP(r, QPoint(8, r->height() / 2));
         } else {
           ActionClickP(w.xMain.acExpertMode);
         }
         if (!fWaitF([&] { return frSettings->LasUserMode() != e; }, 20000))
           w.asBroken << QStringLiteral("the user mode stayed %1").arg(e == lumExpert ? "expert" : "simple");
         PumpP(500);
         if (fSettings) w.SettingsCloseP();
       }},
      {"tick or untick Sync", 3, [](TWalker& w) { return w.p()->cbxFileSync->isVisible(); },
       [](TWalker& w) {
         QCheckBox* x = w.p()->cbxFileSync;
         const bool fOn = x->isChecked();
         w.sDetail = fOn ? QStringLiteral("off") : QStringLiteral("on");
         if (!w.fViewPanelFrontF(w.v()->pnlProp) || !w.fCheckClickF(x)) return;
         if (!fWaitF([&] { return x->isChecked() != fOn; }, 10000)) w.asBroken << QStringLiteral("Sync did not turn");
       }},
      {"type or wheel a camera field", 4,
       [](TWalker& w) { return w.c()->pnlCamera->isVisible() && w.v()->xListLasViewFile->LvfSelected(); },
       [](TWalker& w) {
         TfrLasGL3dControl* c = w.c();
         const std::pair<const char*, TfrKqEditNum*> axAll[] = {
             {"zoom", c->xFrCamSceneScale},      {"focal length", c->xFrCamFocalLength},
             {"depth", c->xFrCamDephtOfView},    {"camera x", c->frEditCamPos->frX},
             {"camera y", c->frEditCamPos->frY}, {"camera z", c->frEditCamPos->frZ}};
         if (!w.fViewPanelFrontF(w.v()->pnlControl)) return;
         std::vector<std::pair<const char*, TfrKqEditNum*>> ax;
         for (const auto& y : axAll) {
           if (!y.second || !y.second->edValue->isVisible() || !y.second->edValue->isEnabled()) continue;
           SightP(y.second->edValue);
           if (TWalker::fReachableF(y.second->edValue, y.second->edValue->rect().center())) ax.push_back(y);
         }
         if (ax.empty()) return w.NotDoneP(QStringLiteral("no camera field shown and uncovered"));
         const auto [sName, x] = ax.at(size_t(w.iRndF(int(ax.size()))));
         SightP(x->edValue);
         const QPoint xAt = x->edValue->rect().center();
         const double dBefore = x->ValueNum();
         const QString sCamBefore = sCameraShownF(w.v());
         const bool fTyped = w.iRndF(2) == 0;
         double d = 0;
         if (fTyped) {
           // the position a few units on, the others by a factor
           const bool fPos = QString::fromLatin1(sName).startsWith(QStringLiteral("camera"));
           d = fPos ? dBefore + (w.iRndF(2) ? 1 : -1) * (1 + w.iRndF(20))
                    : dBefore * (0.5 + 0.1 * (1 + w.iRndF(10)));
           d = std::clamp(d, x->Min(), x->Max());
           const QString sTyped = QString::number(d, 'f', std::max(1, x->Decimals()));
           d = sTyped.toDouble();
           w.sDetail = QStringLiteral("%1 typed %2 (was %3)").arg(QString::fromLatin1(sName), sTyped).arg(dBefore);
           ClickP(x->edValue, xAt);
           KeyP(QStringLiteral("Ctrl+a"));
           TypeP(sTyped);
           KeyP(QStringLiteral("Return"));
         } else {
           const int n = w.iRndF(2) ? 1 : -1;
           w.sDetail = QStringLiteral("%1 wheeled %2 (was %3)").arg(QString::fromLatin1(sName)).arg(n).arg(dBefore);
           WheelP(x->edValue, xAt, n);
         }
         PumpP(300);
         w.fSettleF();
         const double dNow = x->ValueNum();
         const double dEps = std::max(1e-9, std::pow(10.0, -x->Decimals()));
         if (fTyped && std::abs(dNow - d) > dEps)
           w.asBroken << QStringLiteral("camera field %1: typed %2, it shows %3").arg(QString::fromLatin1(sName)).arg(d).arg(dNow);
         // the scene's camera follows the field
         if (std::abs(dNow - dBefore) > dEps && sCameraShownF(w.v()) == sCamBefore)
           w.asBroken << QStringLiteral("camera field %1 went from %2 to %3, the scene's camera stayed %4")
                             .arg(QString::fromLatin1(sName))
                             .arg(dBefore)
                             .arg(dNow)
                             .arg(sCamBefore);
       }},
      {"open a project from the history bar", 2, [](TWalker& w) { return !w.axHistButtonsF().isEmpty(); },
       [](TWalker& w) {
         const QList<QToolButton*> ax = w.axHistButtonsF();
         if (ax.isEmpty()) return w.NotDoneP(QStringLiteral("no button left"));
         QToolButton* b = ax.at(w.iRndF(int(ax.size())));
         w.sDetail = QFileInfo(b->toolTip()).fileName();
         w.HistOpenP(b);
       }},
      {"turn automatic saving on or off", 1, [](TWalker&) { return frSettings != nullptr; },
       [](TWalker& w) {
         SettingsPageP(frSettings->tshGeneral);
         QCheckBox* x = frSettings->cbxProjAutoSave;
         const bool fOn = x->isChecked();
         w.sDetail = fOn ? QStringLiteral("off") : QStringLiteral("on");
         if (w.fCheckClickF(x) && !fWaitF([&] { return x->isChecked() != fOn; }, 10000))
           w.asBroken << QStringLiteral("automatic saving did not turn");
         w.SettingsCloseP();
       }},
      {"change the screen size", 1, [](TWalker&) { return true; },
       [](TWalker& w) {
         const QSize x = w.xMain.width() > 1300 ? QSize(1024, 700) : QSize(1600, 1000);
         w.sDetail = QStringLiteral("%1 x %2").arg(x.width()).arg(x.height());
         if (w.xMain.isMaximized() || w.xMain.isFullScreen()) w.xMain.showNormal();
         // now and then by a drag of the window's corner: through sizes on the
         // way, each taken before the next (the room ends as it does at once).
         // Eight to 32 of them: on a busy machine a size takes seconds (a drag
         // through hundreds is a journey of its own)
         if (w.iRndF(3) == 0) {
           const QSize xFrom = w.xMain.size();
           const int n = 8 + w.iRndF(25);
           w.sDetail += QStringLiteral(", dragged through %1 sizes").arg(n);
           for (int i = 1; i <= n && !::testing::Test::HasFailure(); ++i) {
             WindowSizeP(&w.xMain, {xFrom.width() + (x.width() - xFrom.width()) * i / (n + 1),
                                    xFrom.height() + (x.height() - xFrom.height()) * i / (n + 1) + i % 3});
             w.ProgressP();
           }
         }
         w.xMain.resize(x);
         if (!fWaitF([&] { return w.xMain.size() == x; }, 20000))
           w.asBroken << QStringLiteral("the window is %1 x %2, not %3 x %4")
                             .arg(w.xMain.width())
                             .arg(w.xMain.height())
                             .arg(x.width())
                             .arg(x.height());
         // the viewer has its room once the panels have their places
         if (w.fViewerDockedF() && !fWaitF([&] { return w.fViewerRoomF(); }, 20000))
           w.asBroken << w.sViewerF() + QStringLiteral(": it has not its room after 20 s");
         PumpP(500);
       }},
      {"switch the language", 2, [](TWalker&) { return true; },
       [](TWalker& w) {
         QMenu* xLang = w.xMain.mniLang;
         QAction* xTo = nullptr;
         for (QAction* a : xLang->actions())
           if (a->objectName() == (xKqLang->LangIsoApplication() == eLi_de ? QStringLiteral("acLangen")
                                                                            : QStringLiteral("acLangde")))
             xTo = a;
         QStringList asHave;
         for (QAction* a : xLang->actions()) asHave << a->objectName();
         ASSERT_TRUE(xTo) << "no language to switch to from " << int(xKqLang->LangIsoApplication()) << " in "
                          << asHave.join(u' ').toStdString();
         w.sDetail = xTo->objectName();
         MenuP({w.xMain.mniFile->title().remove(u'&'), xLang->title().remove(u'&'), xTo->text().remove(u'&')});
         PumpP(500);
       }},
      {"save the project", 3,
       [](TWalker& w) { return !w.xMain.frKqProj->xStore->ProjFile().isEmpty(); },
       [](TWalker& w) {
         MenuP({w.xMain.mniFile->title().remove(u'&'), w.xMain.frKqProj->acProjSave->text().remove(u'&')});
         if (!fWaitF([&] { return !w.xMain.frKqProj->xStore->ProjChanged(); }, 20000))
           w.asBroken << QStringLiteral("project %1 saved, it still has unsaved changes")
                             .arg(w.xMain.frKqProj->xStore->ProjFile());
         PumpP(300);
         w.s.sSavedFile = w.xMain.frKqProj->xStore->ProjFile();
         w.s.xSaved = xViewShownF(w.xMain);
         w.ViewsSavedP();
         w.sDetail = QFileInfo(w.s.sSavedFile).fileName();
       }},
      {"save the project as walk", 2, [](TWalker&) { return true; },
       [](TWalker& w) {
         // the whole name: the dialog starts in the folder of the project open, which may be another
         const QString sFn = xDemoF().sDir + QStringLiteral("/walk.quelt");
         w.xDialogDo = [sFn](QWidget* xDlg) {
           auto* ed = xDlg->findChild<QLineEdit*>(QStringLiteral("edFilename"));
           ASSERT_TRUE(ed) << "no name edit in " << xDlg->metaObject()->className();
           ClickP(ed);
           KeyP(QStringLiteral("Ctrl+A"));
           TypeP(sFn);
           QWidget* xOk = xDlg->findChild<QWidget*>(QStringLiteral("btnModalOk"));
           ASSERT_TRUE(xOk);
           ClickP(xOk);
         };
         w.sAnswer = QStringLiteral("Yes");  // over the walk's project of before
         MenuP({w.xMain.mniFile->title().remove(u'&'), w.xMain.frKqProj->acProjSaveAs->text().remove(u'&')});
         if (!fWaitF([&] { return w.xMain.frKqProj->xStore->ProjFile() == sFn && !w.xMain.frKqProj->xStore->ProjChanged(); },
                     20000)) {
           w.asBroken << QStringLiteral("saved as [%1], the project is [%2]%3")
                             .arg(sFn, w.xMain.frKqProj->xStore->ProjFile(),
                                  w.xMain.frKqProj->xStore->ProjChanged() ? QStringLiteral(", changed") : QString());
           return;
         }
         PumpP(300);
         w.s.sSavedFile = w.xMain.frKqProj->xStore->ProjFile();
         w.s.xSaved = xViewShownF(w.xMain);
         w.ViewsSavedP();
       }},
      {"open a project", 3, [](TWalker&) { return true; },
       [](TWalker& w) {
         QStringList as = {xDemoF().sProject};
         if (QFile::exists(xDemoF().sDir + QStringLiteral("/walk.quelt"))) as << xDemoF().sDir + QStringLiteral("/walk.quelt");
         const QString sFn = as.at(w.iRndF(int(as.size())));
         w.sDetail = QFileInfo(sFn).fileName();
         w.ProjectOpenP(sFn);
       }},
      {"close the project", 1, [](TWalker&) { return true; },
       [](TWalker& w) {
         w.sAnswer = QStringLiteral("No");
         MenuP({w.xMain.mniFile->title().remove(u'&'), w.xMain.frKqProj->acProjClose->text().remove(u'&')});
         if (!fWaitF([&] { return !w.xMain.frKqProj->xStore->Loading(); }, 30000))
           w.asBroken << QStringLiteral("the project closed, the next is still loading after 30 s");
         w.axViews.clear();
       }},
      {"run a command that cannot start", 2, [](TWalker& w) { return w.xMain.btnConsole->isVisible(); },
       [](TWalker& w) {
         w.iMessagesAllowed = 1;  // the console may say so in a box, and in red
         w.sRedAllowed = QStringLiteral("nosuchtool");
         w.ConsoleLineRunP(QStringLiteral("nosuchtool -v"));
       }},
      {"run a tool", 2, [](TWalker& w) { return w.xMain.btnConsole->isVisible(); },
       [](TWalker& w) {
         w.ConsoleLineRunP(QStringLiteral("quistal -i terrain_f1.las"));
         if (w.fNotDone) return;
         TLasRunItem* x = nullptr;
         if (w.xMain.frLasConsole->xListLri->fLasRunItemOfLineF(0, x) && x && x->eLrisState == lrisDone &&
             x->eLrirRes != lrirOk)
           w.asBroken << QStringLiteral("the tool's run ended with result %1").arg(int(x->eLrirRes));
       }},
      {"quit and restart", 1, [](TWalker&) { return true; },
       [](TWalker& w) {
         w.fRestart = true;
       }},
      {"open a project of 20,000 stored views copied in", 1, [](TWalker&) { return true; },
       [](TWalker& w) { w.ManyViewsP(); }, ciSeedsNew},
  };
  return ax;
}

// A step ends by its deadline. Past it the walk fails, naming the step and
// what it waited for (a dialog nobody answers, a window that stopped
// answering, the step's own wait), and the program's process ends: the walk
// reports it with its seed instead of hanging. A timer of the window notes
// what the step waits for; a thread of its own watches the time, so a window
// that answers no more is caught too. TAV_WALK_STEP_SEC sets another deadline.
class TStepDeadline {
 public:
  const int iStepSec =
      qEnvironmentVariableIsSet("TAV_WALK_STEP_SEC") ? qEnvironmentVariableIntValue("TAV_WALK_STEP_SEC") : 360;
  explicit TStepDeadline(const TWalker& w) : w(w), sFile(sStateFileF()) {
    tmLook = new QTimer(qApp);
    tmLook->setInterval(250);
    QObject::connect(tmLook, &QTimer::timeout, tmLook, [this] { LookP(); });
    xThread = std::thread([this] { WatchP(); });
  }
  ~TStepDeadline() {
    {
      const std::lock_guard xLock(xMutex);
      fEnd = true;
    }
    xWake.notify_all();
    xThread.join();
    delete tmLook;
  }
  // The step begins; s is the walk as it stands before it.
  void StartP(const TWalkState& s, const QString& sStep) {
    {
      const std::lock_guard xLock(xMutex);
      xBefore = s;
      this->sStep = sStep;
      xDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(iStepSec);
      fArmed = true;
    }
    LookP();
    tmLook->start();
  }
  void EndP() {
    tmLook->stop();
    const std::lock_guard xLock(xMutex);
    fArmed = false;
  }
  // The step goes on (a piece of it ended): its deadline starts anew.
  void RenewP() {
    const std::lock_guard xLock(xMutex);
    xDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(iStepSec);
  }

 private:
  // What the step waits for now (the window's thread).
  void LookP() {
    QString sWait = QStringLiteral("the step's own wait (no dialog open)");
    if (QWidget* x = QApplication::activeModalWidget())
      sWait = QStringLiteral("an answer to the dialog \"%1\" (%2 %3)")
                  .arg(x->windowTitle(), QString::fromLatin1(x->metaObject()->className()), x->objectName());
    else if (QWidget* y = QApplication::activePopupWidget())
      sWait = QStringLiteral("the popup %1 %2 to close").arg(QString::fromLatin1(y->metaObject()->className()), y->objectName());
    const std::lock_guard xLock(xMutex);
    sWaitFor = sWait + QStringLiteral("; the step so far:") + (w.sDetail.isEmpty() ? QStringLiteral(" -") : w.sDetail);
    xLooked = std::chrono::steady_clock::now();
  }
  void WatchP() {
    std::unique_lock xLock(xMutex);
    while (!fEnd) {
      xWake.wait_for(xLock, std::chrono::seconds(1));
      const auto xNow = std::chrono::steady_clock::now();
      if (fEnd || !fArmed || xNow < xDeadline) continue;
      TWalkState s = xBefore;
      const auto iDeaf = std::chrono::duration_cast<std::chrono::seconds>(xNow - xLooked).count();
      s.sFailure = QStringLiteral("step %1 did not end within %2 s; it waited for %3%4")
                       .arg(sStep)
                       .arg(iStepSec)
                       .arg(sWaitFor, iDeaf > 5 ? QStringLiteral(" (the window has not answered for %1 s)").arg(iDeaf)
                                                : QString());
      s.asDone << sStep + QStringLiteral(" (did not end)");
      std::fprintf(stderr, "%s\n", qPrintable(s.sFailure));
      fStateWriteF(s, sFile);
      std::fflush(stderr);
      std::_Exit(3);
    }
  }
  const TWalker& w;
  const QString sFile;
  QTimer* tmLook;
  std::thread xThread;
  std::mutex xMutex;
  std::condition_variable xWake;
  bool fEnd = false, fArmed = false;
  TWalkState xBefore;
  QString sStep, sWaitFor;
  std::chrono::steady_clock::time_point xDeadline, xLooked;
};

// One stretch of the walk: the program started (a restart answers the
// question of the automatic save "No": the project saved last opens), steps
// until a restart, the end or a failure.
void StretchP() {
  TWalkState s = xStateReadF();
  ASSERT_GT(s.iSteps, 0) << "no walk to go on with";
  ++s.iStretches;
  const bool fAfterRestart = s.iNext > 0;
  if (fAfterRestart) {
    // the question of the automatic save at the start: no, the saved project
    OnModalP([](QWidget* xDlg) {
      if (QWidget* x = xDlg->findChild<QWidget*>(QStringLiteral("No")))
        ClickP(x);
      else if (QWidget* y = xDlg->findChild<QWidget*>(QStringLiteral("OK")))
        ClickP(y);
    });
  }
  TfmMainTavenor& xMain = xStartF();
  TWalker w(xMain, s);
  w.xTee.InstallP();
  w.DialogsWatchP();
  ASSERT_TRUE(xMain.frLasGL3dView && xMain.frLasFiles && xMain.frLasConsole && xMain.frQuistalView);
  fWaitF([&] { return xMain.frLasFiles->FileCount() >= 5; });
  w.fSettleF();
  // the stored views are walked as the program comes: points read when a file is shown, not on its selection
  EXPECT_FALSE(frSettings->cbxViewPreloadOnSelect->isChecked());
  if (fAfterRestart) {
    w.sOpenedFile = xMain.frKqProj->xStore->ProjFile();
    w.ViewsOpenedP();
    w.CheckP();
    if (!w.asBroken.isEmpty())
      s.sFailure = QStringLiteral("after the restart:\n") + w.asBroken.join(u'\n') + QStringLiteral("\nscreen: ") +
                   ShotP(QStringLiteral("restart%1").arg(s.iNext));
  }
  const auto& axActions = axActionsF();
  TStepDeadline xDeadline(w);
  w.ProgressP = [&] { xDeadline.RenewP(); };
  while (w.asBroken.isEmpty() && s.iNext < s.iSteps && !::testing::Test::HasFailure()) {
    w.xRnd.seed(s.iSeed * 1000003u + quint32(s.iNext));
    std::vector<const TAction*> axCan;
    int iTotal = 0;
    for (const TAction& a : axActions)
      if (s.iSeed >= a.iSeedsFrom && a.fCan(w)) axCan.push_back(&a), iTotal += a.iWeight;
    ASSERT_GT(iTotal, 0);
    int iPick = w.iRndF(iTotal);
    const TAction* xA = axCan.back();
    for (const TAction* a : axCan) {
      if (iPick < a->iWeight) {
        xA = a;
        break;
      }
      iPick -= a->iWeight;
    }
    w.sDetail.clear();
    w.fNotDone = false;
    w.sAnswer.clear();
    w.iMessagesAllowed = 0;
    w.sRedAllowed.clear();
    w.asMessages.clear();
    w.sOpenedFile.clear();
    std::fprintf(stderr, "walk %u step %d: %s\n", s.iSeed, s.iNext, xA->sName);
    QElapsedTimer xT;
    xT.start();
    xDeadline.StartP(s, QStringLiteral("%1 (%2)").arg(s.iNext).arg(QString::fromLatin1(xA->sName)));
    const auto xStepEnd = qScopeGuard([&] { xDeadline.EndP(); });
    // a step that does not end, for the deadline's own test: the window stops answering
    if (qEnvironmentVariableIsSet("TAV_WALK_HANG_AT") && qEnvironmentVariableIntValue("TAV_WALK_HANG_AT") == s.iNext)
      std::this_thread::sleep_for(std::chrono::seconds(xDeadline.iStepSec + 30));
    // a step of pieces that together take longer than the deadline, each less, for its own test
    if (qEnvironmentVariableIsSet("TAV_WALK_SLOW_AT") && qEnvironmentVariableIntValue("TAV_WALK_SLOW_AT") == s.iNext)
      for (int i = 0; i < 4; ++i) {
        PumpP(xDeadline.iStepSec * 1000 * 2 / 3);
        w.ProgressP();
      }
    xA->Do(w);
    const bool fSettled = w.fRestart || w.fSettleF();
    auto& aiCount = s.axCounts[xA->sName];
    ++aiCount[0];
    if (w.fNotDone) ++aiCount[1];
    s.asDone << QStringLiteral("%1 %2%3 (%4 s)")
                    .arg(s.iNext)
                    .arg(QString::fromLatin1(xA->sName), w.sDetail.isEmpty() ? QString() : QStringLiteral(": ") + w.sDetail)
                    .arg(double(xT.elapsed()) / 1000, 0, 'f', 1);
    if (::testing::Test::HasFailure()) {
      s.sFailure = QStringLiteral("the step could not be done (see the test's failure above)\nscreen: ") +
                   ShotP(QStringLiteral("step%1").arg(s.iNext));
      break;
    }
    if (w.fRestart) {
      ++s.iNext;
      w.xTee.RemoveP();
      w.xDialogs->stop();
      MenuP({xMain.mniFile->title().remove(u'&'), xMain.mniExit->text().remove(u'&')});
      CloseP();
      StateWriteP(s);
      return;
    }
    if (!fSettled) w.asBroken << QStringLiteral("the window did not settle within two minutes");
    w.CheckP();
    if (!w.sRoomNote.isEmpty()) s.asDone.last() += QStringLiteral(" [%1]").arg(w.sRoomNote);
    if (!w.asBroken.isEmpty()) {
      s.sFailure = w.asBroken.join(u'\n') + QStringLiteral("\nthe log's last lines:\n    ") +
                   w.xTee.asLast.join(QStringLiteral("\n    ")) + QStringLiteral("\nscreen: ") +
                   ShotP(QStringLiteral("step%1").arg(s.iNext));
      break;
    }
    ++s.iNext;
  }
  w.xTee.RemoveP();
  w.xDialogs->stop();
  StateWriteP(s);
}

// Walks iSteps steps from the seed: every stretch in a process of its own.
void WalkP(quint32 iSeed, int iSteps) {
  xDemoF();
  TWalkState s;
  s.iSeed = iSeed;
  s.iSteps = iSteps;
  StateWriteP(s);
  for (int iStretch = 0; iStretch <= iSteps; ++iStretch) {
    const int iNextBefore = xStateReadF().iNext;
    const int iRc = iRestartF("RandomWalkRestarted.Stretch", 600000 + 60000 * iSteps);
    s = xStateReadF();
    if (iRc != 0 && s.sFailure.isEmpty())
      s.sFailure = QStringLiteral("the program's process ended with %1 (a crash or a sanitizer report: see its output above)").arg(iRc);
    if (!s.sFailure.isEmpty()) {
      ADD_FAILURE() << sReportF(s).toStdString() << "\n" << sCountsF(s).toStdString();
      return;
    }
    if (s.iNext >= iSteps) break;
    ASSERT_GT(s.iNext, iNextBefore) << "a stretch of the walk took no step";
  }
  EXPECT_EQ(s.iNext, iSteps);
  std::printf("random walk, seed %u: %d steps in %d stretches, nothing broken:\n  %s\n%s\n", iSeed, s.iNext,
              s.iStretches, qPrintable(s.asDone.join(QStringLiteral("\n  "))), qPrintable(sCountsF(s)));
}

TEST(RandomWalkRestarted, Stretch) {
  JOURNEY_RESTART_ONLY();
  StretchP();
}

// One stretch of a walk of seed 7 and iSteps steps, its deadline iStepSec and
// step 1 made to take its time as sStep1Env says (TAV_WALK_HANG_AT,
// TAV_WALK_SLOW_AT); the walk as it stands after it, and the exit code.
TWalkState xDeadlineWalkF(int iSteps, int iStepSec, const char* sStep1Env, int& iRc) {
  xDemoF();
  TWalkState s;
  s.iSeed = 7;
  s.iSteps = iSteps;
  StateWriteP(s);
  qputenv("TAV_WALK_STEP_SEC", QByteArray::number(iStepSec));
  qputenv(sStep1Env, "1");
  iRc = iRestartF("RandomWalkRestarted.Stretch", 600000);
  qunsetenv("TAV_WALK_STEP_SEC");
  qunsetenv(sStep1Env);
  return xStateReadF();
}

// A step that does not end by its deadline (here: the window stops answering
// at step 1) fails the walk, saying which step and what it waited for.
TEST(RandomWalk, AStepPastItsDeadlineFailsTheWalkSayingWhatItWaitedFor) {
  int iRc = 0;
  const TWalkState s = xDeadlineWalkF(3, 20, "TAV_WALK_HANG_AT", iRc);
  EXPECT_NE(iRc, 0);
  EXPECT_EQ(s.iNext, 1);
  EXPECT_TRUE(s.sFailure.startsWith(QStringLiteral("step 1 (")) && s.sFailure.contains(QStringLiteral("did not end within 20 s")) &&
              s.sFailure.contains(QStringLiteral("the window has not answered for")))
      << s.sFailure.toStdString();
}

// A step of pieces that together take longer than its deadline, each piece
// less (a drag through many sizes on a busy machine), ends: the deadline
// catches a piece that hangs, not a slow machine.
TEST(RandomWalk, AStepThatGoesOnPastItsDeadlineIsNotCutShort) {
  int iRc = 0;
  const TWalkState s = xDeadlineWalkF(2, 15, "TAV_WALK_SLOW_AT", iRc);
  EXPECT_EQ(iRc, 0) << s.sFailure.toStdString();
  EXPECT_TRUE(s.sFailure.isEmpty()) << s.sFailure.toStdString();
  EXPECT_EQ(s.iNext, 2) << s.asDone.join(u'\n').toStdString();
}

// Each seed whose walk once found a fault, to the step that found it or a little beyond; a
// failure of one of them is that fault come back. CI walks all but the long ones (over 80
// steps: their faults have unit tests of their own), which walk with TAV_WALK_LONG=1.
struct TFixedWalk {
  quint32 iSeed;
  int iSteps;
  const char* sFound;
  bool fLong = false;
};
// as the test list names it
void PrintTo(const TFixedWalk& x, std::ostream* os) { *os << "seed " << x.iSeed << ", " << x.iSteps << " steps"; }
class RandomWalkFixed : public ::testing::TestWithParam<TFixedWalk> {};
TEST_P(RandomWalkFixed, FindsNothing) {
  if (GetParam().fLong && qEnvironmentVariableIsEmpty("TAV_WALK_LONG"))
    GTEST_SKIP() << "a long walk (" << GetParam().iSteps << " steps): it walks with TAV_WALK_LONG=1";
  SCOPED_TRACE(std::string("this walk found once, at ") + GetParam().sFound);
  WalkP(GetParam().iSeed, GetParam().iSteps);
}
INSTANTIATE_TEST_SUITE_P(
    Seeds, RandomWalkFixed,
    ::testing::Values(
        TFixedWalk{2, 60,
                   "step 47: the colouring window kept the LAS layer when the shapefile layer was selected"},
        TFixedWalk{
            6301, 60,
            "step 22: a saved project opened with layers coloured by another mode's colourizer, then in "
            "the mode their file had last"},
        TFixedWalk{202, 66,
                   "step 65: after a restart the file list and the layer disagreed (Sync stayed off)"},
        TFixedWalk{402, 18, "step 17: a recalled view of one file left the file list on another file"},
        TFixedWalk{402, 102, "step 101: a view saved with Mehrere over one file opened without it, Sync on",
                   true},
        TFixedWalk{201, 81, "step 80: point sources opened coloured over 0 - 65535, saved over 1 - 3", true},
        TFixedWalk{901, 117,
                   "step 116: a depth of view saved over other layers opened cut to the range of those read",
                   true},
        TFixedWalk{201, 365,
                   "step 364: a recalled view of the one file the list had selected showed no layer", true},
        TFixedWalk{51002, 61,
                   "step 60: a project saved with Sync off, its layer another file than the list's, opened "
                   "with Sync "
                   "on and the list and the layer apart"},
        TFixedWalk{90001, 86,
                   "step 85: a project saved with Mehrere and Sync ticked opened with Sync unticked", true},
        TFixedWalk{
            50015, 56,
            "step 55: a layer removed in the layer panel, the next layer selected in its place, was reported "
            "as the file list and the layer apart (Sync on)"},
        TFixedWalk{50010, 115,
                   "step 114: the layer list cut by its scroll area was not brought into sight by the walk",
                   true},
        TFixedWalk{50022, 17,
                   "step 16: back in the expert mode with Sync ticked, the file list stayed on the file chosen "
                   "in the simple mode while the view showed another"},
        TFixedWalk{50012, 76,
                   "step 75: after the user mode was switched on the settings page in the small window, the "
                   "viewer kept a third of the window's width when it grew"},
        TFixedWalk{50014, 108,
                   "step 95: after single colour was chosen in a wide layer panel, its colour row held the "
                   "panel at the width it had there, and the viewer kept less than 40 % of the small window",
                   true},
        TFixedWalk{50018, 80,
                   "step 78: grown back to 1600 x 1000 after user-mode switches on the settings page in the "
                   "small window, the viewer kept the width a record brought back had left it (632 px); and at "
                   "step 75: a project saved in the simple mode over a file of the held view that came anew "
                   "there opened with that file 10 m apart from where it was shown (its stored place)"},
        TFixedWalk{50019, 52,
                   "step 51: a recalled view of two files chose its layer in the view, the file list stayed "
                   "on another file (Sync on), and the walk took it for the list and the layer apart"},
        TFixedWalk{50031, 37,
                   "step 36: the settings opened in the small window after a project was closed went into the "
                   "tabs of the outermost column behind the file list, out of reach"},
        TFixedWalk{100158, 10,
                   "step 3, a walk drawn for it: a project of 20,000 stored views copied in, opened, saved and "
                   "opened again (with every view read it named none unread; with the views' history filled one "
                   "at a time as well, the window stopped answering)"},
        TFixedWalk{50023, 83,
                   "step 82: the settings closed by their close button in the small window, the viewer kept "
                   "the width it had at that moment as its target",
                   true},
        TFixedWalk{50020, 135,
                   "step 134: the settings closed by their close button in the small window, the viewer kept "
                   "the width it had at that moment as its target",
                   true},
        TFixedWalk{
            91002, 170,
            "step 169: a view's name typed after a click into its field went into the console, whose input "
            "assistant took the keyboard back as it closed",
            true},
        TFixedWalk{50042, 87,
                   "step 86: a project saved in the simple mode showing a file its view does not hold opened "
                   "with that file in the colour mode it was given after the save (Return, not RGB)",
                   true},
        TFixedWalk{50045, 101,
                   "step 82: the cut's button clicked where the colouring window covered it opened an export "
                   "dialog, and the walk waited for ever",
                   true},
        TFixedWalk{50047, 170,
                   "step 169: after Simple, Expert and Simple again at 1024 x 700 the viewer kept 167 px of the "
                   "width, the 3D controls and the layers side by side",
                   true},
        TFixedWalk{50060, 65,
                   "step 64: a pick over the shapefile drawn as an area chose its layer and searched nothing; the "
                   "walk waited for a search of points that never came"},
        TFixedWalk{50062, 133,
                   "step 132: a pick over the shapefile drawn as an area, as seed 50060 at step 64", true},
        TFixedWalk{50063, 110,
                   "step 109: the simple mode chosen in the large window after the project was closed brought "
                   "back the expert arrangement, the 3D view at its least width; its side panels held wide by "
                   "map coordinates laid the viewer out to nothing, off the window, where the room could not "
                   "find it (207 px of 1600 by its stale size)",
                   true}),
    [](const ::testing::TestParamInfo<TFixedWalk>& x) {
      return "seed" + std::to_string(x.param.iSeed) + "_" + std::to_string(x.param.iSteps) + "steps";
    });

// A walk of the seed and length of the environment (TAV_WALK_SEED, TAV_WALK_STEPS).
TEST(RandomWalk, WalkOfTheEnvironment) {
  if (qEnvironmentVariableIsEmpty("TAV_WALK_SEED")) GTEST_SKIP() << "walks only when TAV_WALK_SEED is set";
  const int iSteps = qEnvironmentVariableIsEmpty("TAV_WALK_STEPS") ? 500 : qEnvironmentVariableIntValue("TAV_WALK_STEPS");
  WalkP(quint32(qEnvironmentVariableIntValue("TAV_WALK_SEED")), iSteps);
}

}  // namespace
}  // namespace walk
