// The docking main window with stand-in frames: the layout across a restart,
// "/nolayout", a damaged layout file, Ctrl+Tab, empty panels, the exception
// policy with the status line, and a picture of the window for review.
#include <gtest/gtest.h>

#include <QDataStream>
#include <QDockWidget>
#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "FifoRescue.h"
#include "KqDataLock.h"
#include "KqDockUtils.h"
#include "KqLangTextfile.h"
#include "KqLog2File.h"
#include "KqMainTestSupport.h"
#include "KqRes.h"
#include "KqVclFrLogTxt.h"
#include "KqVclGui.h"
#include "KqVclMainDock.h"
#include "TestKit.h"

namespace {

// A feature frame with one edit.
class TfrStandIn : public TfrKqAll {
  Q_OBJECT
 public:
  explicit TfrStandIn(QObject* AOwner) : TfrKqAll(AOwner) {
    edText = new QPlainTextEdit(this);
    edText->setObjectName(QStringLiteral("edText"));
    auto* xLayout = new QVBoxLayout(this);
    xLayout->setContentsMargins(2, 2, 2, 2);
    xLayout->addWidget(edText);
  }
  QPlainTextEdit* edText;
};
class TfrLasFiles : public TfrStandIn {
  Q_OBJECT
  using TfrStandIn::TfrStandIn;
};
class TfrLasNotes : public TfrStandIn {
  Q_OBJECT
  using TfrStandIn::TfrStandIn;
};
class TfrConsole : public TfrStandIn {
  Q_OBJECT
  using TfrStandIn::TfrStandIn;
};

// The application's main window in small: three frames made in InitP, and the
// status line.
class TfmMainDemo : public TfmKqMainDock {
  Q_OBJECT
 public:
  explicit TfmMainDemo(QObject* AOwner) : TfmKqMainDock(AOwner) {
    setObjectName(QStringLiteral("fmMainDemo"));
  }
  void InitP() override {
    TfmKqMainDock::InitP();
    for (auto [xFr, sCaption, sText] :
         {std::tuple<TfrStandIn*, const char*, const char*>{xKqCreateF<TfrLasFiles>(this), "Dateien",
                                                            "halde_nord.laz\nhalde_sued.laz"},
          {xKqCreateF<TfrLasNotes>(this), "Notizen", "Messung vom Montag"},
          {xKqCreateF<TfrConsole>(this), "Konsole", "> ostvale -i halde_nord.laz"}}) {
      xFr->SetCaption(QString::fromUtf8(sCaption));
      xFr->edText->setPlainText(QString::fromUtf8(sText));
      xFr->SetParent(xDockSite);
      axFrames << xFr;
    }
  }
  // The tests read the log from their recording sink, unless asked for the real one.
  void LogCreateP() override {
    if (fRealLog) TfmKqMainDock::LogCreateP();
  }
  static inline bool fRealLog = false;
  void InfoP(const QString& sTxt, TLogType eLt, double dDurationSec, bool fDoUpdateNow) override {
    if (fInfoCoveredF(eLt)) return;
    TfmKqMainDock::InfoP(sTxt, eLt, dDurationSec, fDoUpdateNow);
    asStatus << sTxt;
  }
  void InfoOffP() override {
    TfmKqMainDock::InfoOffP();
    ++iInfoOff;
  }
  TKqDockPanel* xPanelF(const QString& sName) { return findChild<TKqDockPanel*>(sName); }
  // Takes the panel out of its tab group and docks it at the right.
  void ToTheRightP(const QString& sName) {
    TKqDockPanel* x = xPanelF(sName);
    removeDockWidget(x);
    addDockWidget(Qt::RightDockWidgetArea, x);
    x->show();
  }
  QStringList asZonesF() const { return xDockZoneListF(xDockSite).asText; }
  QList<TfrStandIn*> axFrames;
  QStringList asStatus;
  int iInfoOff = 0;
};

struct MainDock : ::testing::Test {
  TKqApplication& xApp = xMainAppF();
  TRecordingSink xSink;
  TTestConfWriter xConf;
  QString sLayout = sDataDirF() + QStringLiteral("layout_current.lay");

  MainDock() { QFile::remove(sLayout); }
  ~MainDock() override {
    MainArgsSetP({});
    QFile::remove(sLayout);
    QFile::remove(sLayout + ".damaged");
  }
  static TfmMainDemo* xOpenF() {
    auto* w = xKqCreateF<TfmMainDemo>(QCoreApplication::instance());
    w->resize(900, 600);
    w->show();
    WaitMsP(300);
    return w;
  }
  bool fLoggedF(const QString& sStart, TLogType eLt) const {
    return std::any_of(xSink.xEntries.begin(), xSink.xEntries.end(),
                       [&](const TLogEntry& e) { return e.eLt == eLt && e.sText.startsWith(sStart); });
  }
};

TEST_F(MainDock, LayoutSurvivesARestart) {
  QStringList asArranged;
  {
    std::unique_ptr<TfmMainDemo> w(xOpenF());
    EXPECT_TRUE(fLoggedF("layout: file [", ltWarning));
    ASSERT_TRUE(w->xPanelF("pnlLasFiles0") && w->xPanelF("pnlLasNotes0") && w->xPanelF("pnlConsole0"));
    EXPECT_EQ(w->axFrames[0]->parentWidget(), w->xPanelF("pnlLasFiles0"));
    // Files and notes as tabs at the right; the console floats.
    w->ToTheRightP("pnlLasFiles0");
    w->ToTheRightP("pnlLasNotes0");
    w->tabifyDockWidget(w->xPanelF("pnlLasFiles0"), w->xPanelF("pnlLasNotes0"));
    w->xPanelF("pnlLasNotes0")->raise();
    DockPanelFloatP(w->axFrames[2], QRect(w->pos() + QPoint(60, 300), QSize(400, 160)));
    WaitMsP(100);
    asArranged = w->asZonesF();
    w->close();
    EXPECT_TRUE(QFile::exists(sLayout));
  }
  ASSERT_TRUE(asArranged.contains("<Tabs>")) << asArranged.join('|').toStdString();
  std::unique_ptr<TfmMainDemo> w(xOpenF());
  EXPECT_TRUE(fLoggedF("layout: load [", ltInfo));
  EXPECT_EQ(w->asZonesF(), asArranged) << xSink.xTexts().join('\n').toStdString();
  EXPECT_TRUE(w->xPanelF("pnlConsole0")->isFloating());
  EXPECT_EQ(w->xPanelF("pnlConsole0")->size(), QSize(400, 160));
}

TEST_F(MainDock, NoLayoutAndDamagedLayoutKeepTheBuiltArrangement) {
  QStringList asBuilt;
  {
    std::unique_ptr<TfmMainDemo> w(xOpenF());
    asBuilt = w->asZonesF();
    w->ToTheRightP("pnlLasFiles0");
    WaitMsP(50);
    ASSERT_NE(w->asZonesF(), asBuilt);
    w->close();
  }
  MainArgsSetP({QStringLiteral("/nolayout")});
  {
    std::unique_ptr<TfmMainDemo> w(xOpenF());
    EXPECT_TRUE(fLoggedF("layout: skip load", ltWarning));
    EXPECT_EQ(w->asZonesF(), asBuilt);
  }
  MainArgsSetP({});
  std::string sData = testkit::readFile(sLayout.toStdString());
  sData[sData.size() / 2] ^= 0x01;
  testkit::writeFile(sLayout.toStdString(), sData);
  xSink.xEntries.clear();
  std::unique_ptr<TfmMainDemo> w(xOpenF());
  EXPECT_TRUE(fLoggedF("dock: layout file [" + sLayout + "] is damaged (kept as [" + sLayout + ".damaged])", ltError))
      << xSink.xTexts().join('\n').toStdString();
  EXPECT_EQ(w->asZonesF(), asBuilt);
  // The close writes a sound layout; the damaged one stays beside it.
  w->close();
  EXPECT_EQ(testkit::readFile((sLayout + ".damaged").toStdString()), sData);
  EXPECT_NE(testkit::readFile(sLayout.toStdString()), sData);
}

// A FIFO as the layout file: the close neither waits for a reader nor puts a
// file in its place; the failure is logged.
TEST_F(MainDock, AFifoAsLayoutDoesNotHoldUpTheClose) {
  testkit::makeFifo(sLayout.toStdString());
  std::unique_ptr<TfmMainDemo> w(xOpenF());
  testkit::FifoRescue xRescue(sLayout.toStdString(), false);
  w->close();
  EXPECT_FALSE(xRescue.rescued());
  EXPECT_TRUE(fLoggedF("layout: cannot write [" + sLayout + "]: it is a FIFO that no program reads", ltError))
      << xSink.xTexts().join('\n').toStdString();
  EXPECT_EQ(std::filesystem::status(sLayout.toStdString()).type(), std::filesystem::file_type::fifo);
}

// A full disk at close, as a file-size limit in a child: the layout saved
// before stays whole, the failure is logged and no temporary is left.
TEST_F(MainDock, AFullDiskOrAReadOnlyLayoutAtCloseKeepsTheSavedOne) {
  {
    std::unique_ptr<TfmMainDemo> w(xOpenF());
    w->close();
  }
  const std::string sSaved = testkit::readFile(sLayout.toStdString());
  ASSERT_GT(sSaved.size(), 200u);
  const QStringList asBefore = QDir(sDataDirF()).entryList(QDir::Files);
  std::unique_ptr<TfmMainDemo> w(xOpenF());
  w->ToTheRightP("pnlLasFiles0");
  WaitMsP(50);
  xSink.xEntries.clear();
  const int iCode = testkit::runInChild(
      [&] {
        w->close();
        return fLoggedF("layout: cannot write [" + sLayout + "]", ltError) ? 0 : 2;
      },
      {.fileSize = 100});
  EXPECT_EQ(iCode, 0);
  EXPECT_EQ(testkit::readFile(sLayout.toStdString()), sSaved);
  EXPECT_EQ(QDir(sDataDirF()).entryList(QDir::Files), asBefore);

  // A read-only layout is not replaced either, also for root, and keeps its mode.
  std::filesystem::permissions(sLayout.toStdString(), std::filesystem::perms(0444));
  w->close();
  EXPECT_TRUE(fLoggedF("layout: cannot write [" + sLayout + "]", ltError)) << xSink.xTexts().join('\n').toStdString();
  EXPECT_EQ(testkit::readFile(sLayout.toStdString()), sSaved);
  EXPECT_EQ(std::filesystem::status(sLayout.toStdString()).permissions(), std::filesystem::perms(0444));
}

// While another instance owns the data folder, this one writes no layout
// into it: not at its close, not a mode's layout, not a copy; a layout saved
// elsewhere is written.
TEST_F(MainDock, AGuestWritesNoLayoutIntoTheDataFolder) {
  testkit::LockHolder xOwner((sDataDirF() + QStringLiteral("maindock.lock")).toStdString());
  ASSERT_GT(xOwner.pid(), 0);
  struct TOwnerAgain {
    ~TOwnerAgain() { TKqDataLock::ReleaseP(); }
  } xAgain;
  ASSERT_FALSE(TKqDataLock::fAcquireF(sDataDirF(), QStringLiteral("maindock")));

  testkit::TempDir xElsewhere;
  const QString sElsewhere = QString::fromStdString((xElsewhere.path() / "mine.lay").string());
  const QStringList asBefore = QDir(sDataDirF()).entryList(QDir::Files);
  std::unique_ptr<TfmMainDemo> w(xOpenF());
  EXPECT_FALSE(w->DockSaveAs(QStringLiteral("layout_user_expert.lay")));
  EXPECT_TRUE(w->DockSaveAs(sElsewhere));
  EXPECT_TRUE(QFileInfo(sElsewhere).size() > 0);
  EXPECT_FALSE(w->DockCopyP(sElsewhere, QStringLiteral("layout_user_simple.lay")));
  w->close();
  EXPECT_EQ(QDir(sDataDirF()).entryList(QDir::Files), asBefore);
  EXPECT_TRUE(
      fLoggedF("layout: [" + sLayout + "] not written: the data folder belongs to another instance", ltInfo))
      << xSink.xTexts().join('\n').toStdString();
}

TEST_F(MainDock, CtrlTabStepsOverOpenPanels) {
  std::unique_ptr<TfmMainDemo> w(xOpenF());
  ASSERT_EQ(w->asZonesF(), (QStringList{"<Verical Split>, Space", "<Tabs>", "'Haupt'", "'Dateien'",
                                        "'Notizen'", "'Konsole'", "'Protokoll'"}));
  auto CtrlTabP = [&](bool fShift) {
    const Qt::KeyboardModifiers e = fShift ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier;
    const int iKey = fShift ? Qt::Key_Backtab : Qt::Key_Tab;
    QKeyEvent xDown(QEvent::KeyPress, iKey, e), xUp(QEvent::KeyRelease, iKey, e);
    QCoreApplication::sendEvent(w->focusWidget(), &xDown);
    QCoreApplication::sendEvent(w->focusWidget(), &xUp);
    TKqDockPanel* xPanel = xDockPanelOfF(w->xDockSite, w->focusWidget());
    return xPanel ? xPanel->Caption() : QString();
  };
  w->xPanelF("pnlLasFiles0")->raise();
  WaitMsP(20);
  w->axFrames[0]->edText->setFocus();
  QStringList asSteps;
  for (int i = 0; i < 5; ++i) asSteps << CtrlTabP(false);
  EXPECT_EQ(asSteps, (QStringList{"Notizen", "Konsole", "Protokoll", "Haupt", "Dateien"}));
  EXPECT_EQ(w->FrameActive(), w->axFrames[0]);
  EXPECT_EQ(CtrlTabP(true), "Haupt");
  EXPECT_EQ(CtrlTabP(true), "Protokoll");

  // A closed frame's panel is skipped.
  w->axFrames[1]->HideP();
  WaitMsP(50);
  asSteps.clear();
  for (int i = 0; i < 5; ++i) asSteps << CtrlTabP(false);
  EXPECT_EQ(asSteps, (QStringList{"Haupt", "Dateien", "Konsole", "Protokoll", "Haupt"}));
}

TEST_F(MainDock, ClosedFramesPanelIsNotSaved) {
  {
    std::unique_ptr<TfmMainDemo> w(xOpenF());
    w->axFrames[1]->acFrClose->trigger();
    WaitMsP(50);
    EXPECT_TRUE(w->xPanelF("pnlLasNotes0")->fEmptyF());
    w->close();
    EXPECT_EQ(w->xPanelF("pnlLasNotes0"), nullptr);
    EXPECT_EQ(w->xPanelF("pnlLasFiles0")->xControlF(), w->axFrames[0]);
  }
  const QByteArray xState = QByteArray::fromBase64(
      QByteArray::fromStdString(testkit::readFile(sLayout.toStdString())).split('\n')[2]);
  auto fHoldsF = [&](const QString& s) {
    QByteArray xName;
    QDataStream xOut(&xName, QIODevice::WriteOnly);
    xOut << s;
    return xState.contains(xName);
  };
  EXPECT_TRUE(fHoldsF("pnlLasFiles0"));
  EXPECT_FALSE(fHoldsF("pnlLasNotes0"));
}

TEST_F(MainDock, ExceptionsReachStatusLineAndLog) {
  std::unique_ptr<TfmMainDemo> w(xOpenF());
  xSink.xEntries.clear();
  QStringList asBoxes;
  const auto xBoxOld = xExceptionMessageBoxP;
  xExceptionMessageBoxP = [&](const QString& s) { asBoxes << s; };
  std::function<void()> xThrow;
  QAction* xAc =
      xActionCreateF(w->al, QStringLiteral("acBroken"), QStringLiteral("Kaputt"), -1, [&] { xThrow(); });

  xThrow = [] { throw EOwnNonFatal(QStringLiteral("Datei fehlt")); };
  xAc->trigger();
  EXPECT_TRUE(fLoggedF("App: Datei fehlt", ltError)) << xSink.xTexts().join('\n').toStdString();
  ASSERT_FALSE(w->asStatus.isEmpty());
  EXPECT_TRUE(w->asStatus.last().endsWith("App: Datei fehlt"));
  EXPECT_TRUE(w->tmInfoOff->isActive());
  EXPECT_TRUE(asBoxes.isEmpty());

  xThrow = [] { throw EOwnDialog(QStringLiteral("Bitte lesen")); };
  xAc->trigger();
  EXPECT_EQ(asBoxes, QStringList{"Bitte lesen"});
  xExceptionMessageBoxP = xBoxOld;

  // A hint does not cover the error while its time runs.
  w->InfoP(QStringLiteral("Hinweis"), ltInfo, 5, false);
  EXPECT_TRUE(w->asStatus.last().endsWith("App: Bitte lesen")) << w->asStatus.last().toStdString();
  w->InfoOffP();
  w->iInfoOff = 0;

  // The status countdown: nothing for an empty text or no duration.
  w->InfoP(QString(), ltInfo, 5, false);
  EXPECT_FALSE(w->tmInfoOff->isActive());
  w->InfoP(QStringLiteral("x"), ltInfo, 0, false);
  EXPECT_FALSE(w->tmInfoOff->isActive());
  w->tmInfoOff->setInterval(10);
  w->InfoP(QStringLiteral("x"), ltInfo, 2, false);
  WaitMsP(100);
  EXPECT_FALSE(w->tmInfoOff->isActive());
  EXPECT_EQ(w->iInfoOff, 1);
}

// The start-up states, and where the log goes: the view in the log panel, or
// with "/log2file" a log file and no view.
TEST_F(MainDock, StatesAndLogSink) {
  TfmMainDemo::fRealLog = true;
  {
    std::unique_ptr<TfmMainDemo> w(xKqCreateF<TfmMainDemo>(QCoreApplication::instance()));
    EXPECT_EQ(w->MainState(), msInit);
    ASSERT_TRUE(xKqLogView);
    EXPECT_EQ(xKqLogSink, xKqLogView.data());
    EXPECT_EQ(w->pnlLog->widget(), xKqLogView.data());
    WaitMsP(200);
    EXPECT_EQ(w->MainState(), msRunning);
    w->close();
    EXPECT_EQ(w->MainState(), msClose);
    EXPECT_NE(w->pnlLog, nullptr) << "a panel with the log view is not empty";
    EXPECT_EQ(w->sIdF(), "Demo");
    EXPECT_EQ(w->xCompByIdF("lasnotes0"), w->axFrames[1]);
  }
  EXPECT_FALSE(xKqLogView);
  EXPECT_EQ(xKqLogSink, nullptr);
  xKqLogSink = &xSink;
  MainArgsSetP({QStringLiteral("/log2file")});
  {
    std::unique_ptr<TfmMainDemo> w(xOpenF());
    EXPECT_FALSE(xKqLogView);
    auto* xFile = dynamic_cast<TKqLog2File*>(xKqLogSink);
    ASSERT_NE(xFile, nullptr);
    xKqLogSink = &xSink;
    QFile::remove(xFile->Filename());
    delete xFile;
  }
  TfmMainDemo::fRealLog = false;
}

// A panel of its own has its caption translated; a panel holding a frame
// takes the frame's caption and is left alone.
TEST_F(MainDock, PanelCaptionsInTheTranslation) {
  TKqLangTextfile xLang(QCoreApplication::applicationDirPath() + QStringLiteral("/tavenor.lng"));
  xLang.SetLangIsoApplication(eLi_en);
  std::unique_ptr<TfmMainDemo> w(xOpenF());
  xLang.TranslateP(w->pnlMain);
  EXPECT_EQ(w->pnlMain->Caption(), "Main");
  TKqDockPanel* xPanel = w->xPanelF("pnlLasFiles0");
  xPanel->SetCaption(QStringLiteral("Haupt"));
  xLang.TranslateP(xPanel);
  EXPECT_EQ(xPanel->Caption(), "Haupt");
}

TEST_F(MainDock, PictureOfTheDockedWindow) {
  TfmRes xRes(nullptr);
  TfmMainDemo::fRealLog = true;
  std::unique_ptr<TfmMainDemo> w(xOpenF());
  w->ToTheRightP("pnlLasFiles0");
  w->xPanelF("pnlLasNotes0")->raise();
  WaitMsP(200);
  const QImage x = w->grab().toImage();
  ASSERT_FALSE(x.isNull());
  EXPECT_TRUE(x.save(QCoreApplication::applicationDirPath() + QStringLiteral("/frameworkui_maindock.png")));
  w.reset();
  TfmMainDemo::fRealLog = false;
  xKqLogSink = &xSink;
}

}  // namespace

#include "KqVclMainDockTest.moc"
