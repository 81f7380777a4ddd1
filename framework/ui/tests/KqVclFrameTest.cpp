/*
 * Tests the life cycle of frames and forms: naming, delayed initialisation, show and hide,
 * docking, closing, modal results and stored geometry. A fake main window records the docking
 * calls it gets, and small frame and form classes supply just what a test needs. The fixture gives
 * each test its own ini file as settings writer and a sink that collects log entries. Most checks
 * compare the sink's texts or the file's content, so the order of steps within a test matters.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

#include "KqComponent.h"
#include "KqConfIni.h"
#include "KqConfList.h"
#include "KqIniFile.h"
#include "KqMainUi.h"
#include "KqUiTestSupport.h"
#include "KqVclDlg.h"
#include "KqVclFrAllPnl.h"
#include "KqVclMsg.h"
#include "TestKit.h"

namespace {

// A main window that records what the frames ask of it.
class TfmFakeMain : public QMainWindow, public IKqMainForm, public IKqMainUi {
 public:
  // Registers itself as the global main form, and the destructor clears the pointer again. Two of
  // these must not live at the same time: the second would replace the first, and the death of
  // either would leave none registered.
  TfmFakeMain() {
    xSite = new QWidget(this);
    xSite->setObjectName("xSite");
    setCentralWidget(xSite);
    xKqMainForm = this;
  }
  ~TfmFakeMain() override { xKqMainForm = nullptr; }
  void InfoP(const QString&, TLogType, double, bool) override {}
  bool fMainRunningF() const override { return fRunning; }
  QWidget* xDockSiteF() override { return xSite; }
  // setWidget() makes the frame a child of the new panel. The name follows the frame's id, so
  // frame "LasNote0" gets panel "pnlLasNote0"; xCalls keeps the calls in order for the docking
  // test.
  QDockWidget* xDockPanelMakeF(TfrKqAll* xFr) override {
    auto* x = new QDockWidget(this);
    x->setObjectName("pnl" + xFr->sIdF());
    x->setWidget(xFr);
    xCalls << "make " + x->objectName();
    return x;
  }
  void DockPanelShowP(QDockWidget* x) override {
    addDockWidget(Qt::LeftDockWidgetArea, x);
    x->show();
    xCalls << "show " + x->objectName();
  }
  void FrameActiveSetP(TfrKqAll* x) override { xCalls << "active " + x->objectName(); }
  void FrameActiveClearP(TfrKqAll* x) override { xCalls << "inactive " + x->objectName(); }
  QWidget* xSite;
  bool fRunning = true;
  QStringList xCalls;
};

class TfrLasNote : public TfrKqAll {
  Q_OBJECT
 public:
  explicit TfrLasNote(QObject* AOwner) : TfrKqAll(AOwner) {
    cbxKeep = new QCheckBox(this);
    cbxKeep->setObjectName("cbxKeep");
  }
  // The base class runs first, then the check box is tied to the ini settings. It is stored under
  // the section "frLasNote" and the key "cbxKeep", where the tests read it back.
  void InitP() override {
    TfrKqAll::InitP();
    SetCaption("Notiz");
    xConf->AddP(cbxKeep, "", "", ctIni);
  }
  QCheckBox* cbxKeep;
};

// A frame class that keeps one instance.
class TfrOnce : public TfrKqAll {
  Q_OBJECT
 public:
  using TfrKqAll::TfrKqAll;
  static TfrOnce* xFrBaseF() { return xBase; }
  static void FrBaseSetP(TfrOnce* x) { xBase = x; }
  // A QPointer turns null when the frame is deleted, so after a delete xInstanceMayNilF() gives
  // nullptr and not a dangling pointer.
  static inline QPointer<TfrOnce> xBase;
};

// Both frames are made inside the constructor, before the form is initialised, and so have to wait
// for it. fr2 is moved onto the central panel, fr1 stays directly under the form, which covers
// both places.
class TfmNotes : public TfmKq {
  Q_OBJECT
 public:
  explicit TfmNotes(QObject* AOwner) : TfmKq(AOwner) {
    auto* xPnl = new QWidget(this);
    setCentralWidget(xPnl);
    fr1 = xKqCreateF<TfrLasNote>(this);
    fr2 = xKqCreateF<TfrLasNote>(this);
    fr2->SetParent(xPnl);
  }
  TfrLasNote *fr1, *fr2;
};

class TfrTitled : public TfrKqAllPnl {
  Q_OBJECT
 public:
  // fBottom chooses the panel that gets the button. The base class hides a panel without content,
  // so this decides whether pnlBtm shows up.
  explicit TfrTitled(QObject* AOwner, bool fBottom = false) : TfrKqAllPnl(AOwner) {
    xlbTitle->setText("Punktwolke");
    auto* xBtn = new QPushButton("Laden", fBottom ? pnlBtm : pnlCli);
    xBtn->setObjectName("btnLoad");
    fSpBtmShow = true;
  }
};

class TfmOkDlg : public TfmKqVclDlg {
  Q_OBJECT
 public:
  using TfmKqVclDlg::TfmKqVclDlg;
};

class KqVclFrameTest : public ::testing::Test {
 protected:
  // The writer must be in place before a test makes a frame or form, because these read their
  // stored values from it. The sink is cleared last, so tests start with an empty log.
  void SetUp() override {
    xUiAppF();
    fDebugMode = true;
    sIni = QString::fromStdString((xDir.path() / "t.ini").string());
    TKqConfManager::ConfWriterSetP(ctIni, std::make_shared<TKqConfReadWriteIni>(sIni));
    TKqConfManager::xConfWriterF(ctIni).sConfGetF("open", "now", "");  // its log entry comes now
    xSink.xEntries.clear();
  }
  void TearDown() override {
    fDebugMode = false;
    TKqConfManager::ConfWriterSetP(ctIni, nullptr);
  }
  // Runs the event loop until the condition holds (at most 30 s).
  static bool fWaitF(const std::function<bool()>& f) {
    QElapsedTimer t;
    t.start();
    while (!f() && t.elapsed() < 30000) QTest::qWait(5);
    // Asks once more after the loop, so a condition that came true during the last wait still
    // counts as met.
    return f();
  }
  testkit::TempDir xDir;
  QString sIni;
  TRecordingSink xSink;
};

TEST_F(KqVclFrameTest, FramesAreNamedAfterTheirClass) {
  QWidget xOwner;
  auto* a = xKqCreateF<TfrLasNote>(&xOwner);
  auto* b = xKqCreateF<TfrLasNote>(&xOwner);
  EXPECT_EQ(a->objectName(), "frLasNote0");
  EXPECT_EQ(b->objectName(), "frLasNote1");
  EXPECT_EQ(a->sIdF(), "LasNote0");
  EXPECT_EQ(a->sClassIdF(), "LasNote");
  EXPECT_EQ(a->xConf->Section(), "frLasNote");  // the design name, the same for every instance
  EXPECT_TRUE(a->isHidden());
  EXPECT_TRUE(a->CanClose());
  EXPECT_TRUE(a->FreeOnClose());
  EXPECT_EQ(xSink.xTexts(), QStringList({"create [LasNote]", "create [LasNote]"}));

  // Names are counted per owner, and a child of another type takes a name too: the label holds
  // "frLasNote0", so the first frame here gets number 1.
  QWidget xOwner2;
  QLabel xTaken(&xOwner2);
  xTaken.setObjectName("frLasNote0");
  EXPECT_EQ(xKqCreateF<TfrLasNote>(&xOwner2)->objectName(), "frLasNote1");
}

TEST_F(KqVclFrameTest, DeferredInitialisationRunsFormFirstThenItsFrames) {
  TfmFakeMain xMain;
  xSink.xEntries.clear();
  auto* fm = xKqCreateF<TfmNotes>(&xMain);
  EXPECT_EQ(fm->objectName(), "fmNotes");
  EXPECT_EQ(fm->InitState(), isInit);
  EXPECT_TRUE(fm->tmInit->isActive());
  // frames made inside the form's constructor wait for the form
  EXPECT_FALSE(fm->fr1->tmInit->isActive());
  EXPECT_TRUE(fm->fr1->fTmInitWaitingF());
  // LasNote0 is the last of the three to be initialised; once its entry is there, the order of the
  // whole chain can be compared.
  ASSERT_TRUE(fWaitF([&] { return xSink.xTexts().contains("fr.TmInit[LasNote0]"); }));
  QStringList xTimers;
  for (const QString& s : xSink.xTexts())
    if (s.contains("TmInit")) xTimers << s;
  EXPECT_EQ(xTimers, QStringList({"FM.TmInit[Notes]", "fr.TmInit[LasNote1]", "fr.TmInit[LasNote0]"}));
  EXPECT_EQ(fm->InitState(), isDone);

  // after the form is done, or under an owner that is no form, the timer starts at once
  auto* fr3 = xKqCreateF<TfrLasNote>(fm);
  EXPECT_TRUE(fr3->tmInit->isActive());
  QWidget xPlain;
  EXPECT_TRUE(xKqCreateF<TfrLasNote>(&xPlain)->tmInit->isActive());

  // a form made while the main window still starts waits for it
  xMain.fRunning = false;
  auto* fm2 = xKqCreateF<TfmNotes>(&xMain);
  EXPECT_FALSE(fm2->tmInit->isActive());
  delete fm2;
  delete fm;
}

TEST_F(KqVclFrameTest, ShowHideAndFreeAreLoggedOnceAndSaveTheSettings) {
  QWidget xOwner;
  auto* fr = xKqCreateF<TfrLasNote>(&xOwner);
  xSink.xEntries.clear();
  fr->ShowP();
  EXPECT_FALSE(fr->isHidden());
  fr->cbxKeep->setChecked(true);
  fr->HideP();
  // Read through a separate TKqIniFile, so the value has reached the file and is not just held by
  // the writer.
  EXPECT_EQ(TKqIniFile(sIni).ReadString("frLasNote", "cbxKeep", ""), "1");
  delete fr;
  // The delete after HideP() adds "free" but no second "Hide": a frame already hidden is not
  // hidden again.
  EXPECT_EQ(xSink.xTexts(), QStringList({"Show [Notiz(Notiz)]", "Hide [frLasNote0]", "free [frLasNote0]"}));

  // the stored value comes back in the next frame of the class
  auto* fr2 = xKqCreateF<TfrLasNote>(&xOwner);
  EXPECT_TRUE(fr2->cbxKeep->isChecked());

  // destroyed without a hide: the hide runs once, without its log entry
  xSink.xEntries.clear();
  fr2->cbxKeep->setChecked(false);
  delete fr2;
  EXPECT_EQ(xSink.xTexts(), QStringList({"free [frLasNote0]"}));
  // The new value "0" is in the file although HideP() was never called here, which shows that the
  // destructor ran the hide and its saving.
  EXPECT_EQ(TKqIniFile(sIni).ReadString("frLasNote", "cbxKeep", ""), "0");
}

TEST_F(KqVclFrameTest, OneInstancePerClassWhereTheClassKeepsIt) {
  QWidget xOwner;
  auto* a = TfrKqAll::xCreateOnceF<TfrLasNote>(&xOwner);
  auto* b = TfrKqAll::xCreateOnceF<TfrLasNote>(&xOwner);
  // TfrLasNote has no xFrBaseF() and FrBaseSetP(), so xCreateOnceF() makes a new frame each time;
  // TfrOnce has them and gets its existing one back.
  EXPECT_NE(a, b);
  auto* c = TfrKqAll::xCreateOnceF<TfrOnce>(&xOwner);
  EXPECT_EQ(TfrKqAll::xCreateOnceF<TfrOnce>(&xOwner), c);
  EXPECT_EQ(TfrKqAll::xInstanceMayNilF<TfrOnce>(), c);
  delete c;
  EXPECT_EQ(TfrKqAll::xInstanceMayNilF<TfrOnce>(), nullptr);
  auto* d = TfrKqAll::xCreateOnceShowF<TfrOnce>(&xOwner);
  EXPECT_NE(d, nullptr);
  // TfrOnce sets no caption, so both places in the entry are empty.
  EXPECT_TRUE(xSink.xTexts().contains("Show [()]"));
}

TEST_F(KqVclFrameTest, FramesDockIntoPanelsOfTheMainWindow) {
  TfmFakeMain xMain;
  xMain.show();
  auto* fr = xKqCreateF<TfrLasNote>(&xMain);
  // Given the dock site as parent, the frame asks the main window for a panel and ends up inside
  // that.
  fr->SetParent(xMain.xDockSiteF());
  QDockWidget* xPanel = fr->xDockPanelF();
  ASSERT_NE(xPanel, nullptr);
  EXPECT_EQ(xPanel->objectName(), "pnlLasNote0");
  // The Qt parent is now the dock panel, so the owner has to be kept apart from it.
  EXPECT_EQ(xComponentOwnerF(fr), &xMain);  // the owner stays
  fr->ShowP();
  EXPECT_EQ(xPanel->windowTitle(), "Notiz");
  EXPECT_TRUE(xPanel->isVisible());
  fr->SetCaption("Neu");
  EXPECT_EQ(xPanel->windowTitle(), "Neu");
  QTest::mouseClick(fr->cbxKeep, Qt::LeftButton);
  fr->HideP();
  EXPECT_FALSE(xPanel->isVisible());
  // The click into the frame accounts for the "active" call and HideP() for the "inactive" one;
  // the caption change in between makes no call.
  EXPECT_EQ(xMain.xCalls, QStringList({"make pnlLasNote0", "show pnlLasNote0", "active frLasNote0",
                                       "inactive frLasNote0"}));

  // made once without a parent: its panel floats beside the main window
  auto* xFloat = xKqCreateF<TfrLasNote>(&xMain);
  // Has to be set before SetParent(): the flag makes a null parent mean a panel of its own.
  xFloat->fCreateAsDock = true;
  xFloat->SetParent(nullptr);
  ASSERT_NE(xFloat->xDockPanelF(), nullptr);
}

TEST_F(KqVclFrameTest, CloseActionHidesAndFreesLater) {
  QWidget xOwner;
  // A QPointer, because the frame is deleted later from the event loop: it is still alive right
  // after trigger(), as the next checks need, and the pointer then turns null by itself.
  QPointer<TfrLasNote> fr = xKqCreateF<TfrLasNote>(&xOwner);
  fr->acFrClose->trigger();
  EXPECT_TRUE(fr->isHidden());
  EXPECT_EQ(fr->parentWidget(), nullptr);
  EXPECT_TRUE(xSink.xTexts().contains("Exec[FrClose]"));
  ASSERT_TRUE(fWaitF([&] { return fr.isNull(); }));
}

TEST_F(KqVclFrameTest, TitledFrameTakesItsCaptionAndShowsOnlyPanelsInUse) {
  QWidget xOwner;
  auto* fr = xKqCreateF<TfrTitled>(&xOwner);
  // The caption was never set; it comes from the title label that the constructor filled.
  // SetCaption() below works the other way and changes the label.
  EXPECT_EQ(fr->Caption(), "Punktwolke");
  EXPECT_FALSE(fr->pnlTop->isHidden());
  EXPECT_TRUE(fr->pnlBtm->isHidden());
  EXPECT_FALSE(fr->tbrTopLeft->isHidden());
  fr->SetCaption("Andere");
  EXPECT_EQ(fr->xlbTitle->text(), "Andere");
  auto* frBtm = xKqCreateF<TfrTitled>(&xOwner, true);
  EXPECT_FALSE(frBtm->pnlBtm->isHidden());
  frBtm->SetCanClose(false);
  EXPECT_FALSE(frBtm->acFrClose->isVisible());
}

TEST_F(KqVclFrameTest, ModalDialogEndsSilentlyUnlessConfirmed) {
  auto* fm = xKqCreateF<TfmOkDlg>(&xUiAppF(), "fmAsk");
  EXPECT_EQ(fm->objectName(), "fmAsk");
  EXPECT_EQ(fm->acModalOk->property("ImageIndex").toInt(), 129);
  // Queues the answer before ShowModalP() blocks; the timer then fires inside the dialog's own
  // event loop. The visibility check skips the answer if the dialog is not up.
  auto answerF = [fm](const std::function<void()>& f) {
    QTimer::singleShot(0, fm, [fm, f] {
      if (fm->isVisible()) f();
    });
  };
  answerF([fm] { fm->btnModalCancel->click(); });
  // Cancel and closing the window both leave by EAbort, so code after ShowModalP() runs just when
  // the dialog was confirmed.
  EXPECT_THROW(fm->ShowModalP(), EAbort);
  answerF([fm] { fm->close(); });
  EXPECT_THROW(fm->ShowModalP(), EAbort);
  answerF([fm] { QTest::keyClick(fm, Qt::Key_Return); });
  EXPECT_NO_THROW(fm->ShowModalP());
  EXPECT_EQ(fm->ModalResult(), mrOk);
  EXPECT_TRUE(xSink.xTexts().contains("Exec[ModalOk]"));
  delete fm;
}

TEST_F(KqVclFrameTest, FormGeometryIsRestoredAtConstructionAndSavedAtClose) {
  auto* fm = xKqCreateF<TfmOkDlg>(&xUiAppF());
  fm->show();
  fm->setGeometry(60, 70, 500, 300);
  fm->close();
  const QString sStored = TKqIniFile(sIni).ReadString("fmOkDlg", "fmOkDlg", "");
  // The stored values are left, top, right and bottom, not width and height: 60 + 500 = 560 and 70
  // + 300 = 370.
  EXPECT_EQ(sStored, "s(60,70,560,370)w(0)");
  delete fm;
  auto* fm2 = xKqCreateF<TfmOkDlg>(&xUiAppF());
  EXPECT_EQ(fm2->geometry(), QRect(60, 70, 500, 300));
  // a failing save at destruction is logged, never raised
  TKqConfManager::ConfWriterSetP(ctIni, nullptr);
  xSink.xEntries.clear();
  fm2->show();
  // Destroying the visible form tries to save without a writer. The error must end in the log,
  // since an exception leaving a destructor would end the program.
  delete fm2;
  ASSERT_EQ(xSink.xEntries.size(), 1);
  EXPECT_EQ(xSink.xEntries[0].eLt, ltError);
  EXPECT_TRUE(xSink.xEntries[0].sText.startsWith("[fmOkDlg] close")) << xSink.xEntries[0].sText.toStdString();
}

}  // namespace

#include "KqVclFrameTest.moc"
