// The dock site: zones of an arrangement, layout files across a restart,
// damaged files, docking into tabs and stepping from panel to panel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QSize>
#include <QTest>

#include "KqDockUtils.h"
#include "KqExceptions.h"
#include "TestKit.h"

namespace {

QApplication& xAppF() {
  static int iArgc = 1;
  static char sArg0[] = "kqdocking_tests";
  static char* asArgv[] = {sArg0, nullptr};
  static QApplication* xApp = new QApplication(iArgc, asArgv);
  return *xApp;
}

// A main window with a site and panels A..D, each holding an edit.
struct TWindow {
  QApplication& xApp = xAppF();
  QMainWindow xMain;
  TKqDockSite* xSite = new TKqDockSite(&xMain);
  std::map<QString, TKqDockPanel*> xPanels;

  TWindow() {
    xMain.resize(800, 600);
    for (const char* s : {"A", "B", "C", "D"}) {
      auto* xPanel = new TKqDockPanel(xSite, QStringLiteral("pnl") + s);
      xPanel->SetCaption(s);
      xPanel->setWidget(new QLineEdit(s));
      xPanels[s] = xPanel;
    }
  }
  TKqDockPanel* operator[](const char* s) { return xPanels.at(s); }
  // A | (B over C), with D as a tab behind A.
  void ArrangeP() {
    xMain.addDockWidget(Qt::LeftDockWidgetArea, (*this)["A"]);
    xMain.splitDockWidget((*this)["A"], (*this)["B"], Qt::Horizontal);
    xMain.splitDockWidget((*this)["B"], (*this)["C"], Qt::Vertical);
    xMain.tabifyDockWidget((*this)["A"], (*this)["D"]);
    for (auto& [s, x] : xPanels) x->show();
    (*this)["A"]->raise();
  }
  void ShowP() {
    xMain.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&xMain));
    QTest::qWait(50);
  }
  QStringList asZonesF() const { return xDockZoneListF(xSite).asText; }
};

const QStringList asArranged = {"<Horizontal Split>, Space", "<Tabs>", "'A'", "'D'",
                                "<Verical Split>",           "'B'",    "'C'"};

TEST(KqDockSite, ZoneListFollowsTheArrangement) {
  TWindow w;
  EXPECT_EQ(w.asZonesF(), QStringList{"<Empty>, Space"});
  w.ArrangeP();
  w.ShowP();
  EXPECT_EQ(w.asZonesF(), asArranged);
  const TKqDockZoneList xList = xDockZoneListF(w.xSite);
  EXPECT_EQ(xList.axZones[1]->SelectedPage()->Panel(), w["A"]);

  // A closed panel leaves the tree; a lone panel is a zone of its own.
  w["C"]->CloseP();
  QTest::qWait(20);
  EXPECT_EQ(w.asZonesF(), (QStringList{"<Horizontal Split>, Space", "<Tabs>", "'A'", "'D'", "'B'"}));
}

TEST(KqDockSite, NewPanelsGoIntoTheFirstTabGroup) {
  TWindow w;
  w.ArrangeP();
  w.ShowP();
  auto* xNew = new TKqDockPanel(w.xSite, QStringLiteral("pnlE"));
  xNew->SetCaption(QStringLiteral("E"));
  xNew->setWidget(new QLineEdit);
  ASSERT_TRUE(fDockIntoFirstTabsF(xNew, w.xSite));
  QTest::qWait(20);
  EXPECT_EQ(xNew->ClientKind(), dkDocument);
  EXPECT_TRUE(w.xMain.tabifiedDockWidgets(xNew).contains(w["A"]));

  // Without a tab group there is nothing to dock into.
  TWindow w2;
  w2.xMain.addDockWidget(Qt::LeftDockWidgetArea, w2["A"]);
  w2["A"]->show();
  w2.ShowP();
  EXPECT_FALSE(fDockIntoFirstTabsF(w2["B"], w2.xSite));
  EXPECT_TRUE(w2["B"]->isHidden());
  // The space zone of a site takes a panel beside its first one, as a tab.
  w2.xSite->DockIntoSpaceP(w2["B"]);
  QTest::qWait(20);
  EXPECT_EQ(w2.asZonesF(), (QStringList{"<Tabs>, Space", "'A'", "'B'"}));
}

TEST(KqDockSite, LayoutSurvivesARestart) {
  testkit::TempDir xDir;
  const QString sFn = QString::fromStdString((xDir / "layout_current.lay").string());
  QRect xFloatRect;
  {
    TWindow w;
    w.ArrangeP();
    w.ShowP();
    DockPanelFloatP(w["C"]->widget(), QRect(300, 200, 240, 180));
    QTest::qWait(50);
    ASSERT_TRUE(w["C"]->Floating());
    xFloatRect = w["C"]->geometry();
    w.xSite->LayoutSaveToFileP(sFn);
  }
  // The next start builds every panel as a tab of the space zone first.
  TWindow w;
  for (const char* s : {"A", "B", "C", "D"}) w.xSite->DockIntoSpaceP(w[s]);
  w.ShowP();
  EXPECT_EQ(w.asZonesF(), (QStringList{"<Tabs>, Space", "'A'", "'B'", "'C'", "'D'"}));
  w.xSite->LayoutLoadFromFileP(sFn);
  QTest::qWait(50);
  EXPECT_EQ(w.asZonesF(), (QStringList{"<Horizontal Split>, Space", "<Tabs>", "'A'", "'D'", "'B'"}));
  EXPECT_TRUE(w["C"]->Floating());
  EXPECT_EQ(w["C"]->geometry().size(), xFloatRect.size());
}

// A frame with docked panels of its own inside panel A: its arrangement goes
// into the window's layout file and comes back from it.
TEST(KqDockSite, NestedSitesKeepTheirArrangement) {
  testkit::TempDir xDir;
  const QString sFn = QString::fromStdString((xDir / "layout_current.lay").string());
  struct TInner {
    QMainWindow* xWin;
    TKqDockSite* xSite;
    TKqDockPanel *xX, *xY;
    explicit TInner(TWindow& w) {
      xWin = new QMainWindow(nullptr);
      xWin->setObjectName(QStringLiteral("dockInner"));
      w["A"]->setWidget(xWin);
      xSite = new TKqDockSite(xWin);
      xX = new TKqDockPanel(xSite, QStringLiteral("pnlX"));
      xY = new TKqDockPanel(xSite, QStringLiteral("pnlY"));
      for (TKqDockPanel* x : {xX, xY}) {
        x->SetCaption(x->objectName().mid(3));
        x->setWidget(new QLineEdit(x->objectName()));
        xSite->DockIntoSpaceP(x);
      }
    }
    QStringList asZonesF() const { return xDockZoneListF(xSite).asText; }
  };
  const QStringList asTabs = {"<Tabs>, Space", "'X'", "'Y'"};
  QStringList asSplit;
  {
    TWindow w;
    w.ArrangeP();
    TInner xIn(w);
    xIn.xWin->splitDockWidget(xIn.xX, xIn.xY, Qt::Horizontal);
    w.ShowP();
    asSplit = xIn.asZonesF();
    ASSERT_NE(asSplit, asTabs);
    w.xSite->LayoutSaveToFileP(sFn);
  }
  for (bool fDamaged : {false, true}) {
    if (fDamaged) {  // a damaged nested line leaves the inner site as it is
      std::string s = testkit::readFile(sFn.toStdString());
      s[s.rfind(' ') + 8] ^= 0x04;
      testkit::writeFile(sFn.toStdString(), s);
    }
    TWindow w;
    w.ArrangeP();
    TInner xIn(w);
    w.ShowP();
    ASSERT_EQ(xIn.asZonesF(), asTabs);
    w.xSite->LayoutLoadFromFileP(sFn);
    QTest::qWait(50);
    EXPECT_EQ(xIn.asZonesF(), fDamaged ? asTabs : asSplit) << fDamaged;
    EXPECT_EQ(w.asZonesF(), asArranged);
  }
}

// A layout says the size of the window it was made in; what the window's
// owner gives for a save is what a save writes (asked at the save), and
// applying it brings it back; an older layout, without the size, still reads.
TEST(KqDockSite, LayoutGivenForASaveIsWrittenAndComesBack) {
  testkit::TempDir xDir;
  const QString sFn = QString::fromStdString((xDir / "layout_current.lay").string());
  TWindow w;
  w.ArrangeP();
  w.ShowP();
  const QByteArray xArranged = w.xSite->xLayoutF();
  const QSize xWindowThen = w.xMain.size();
  EXPECT_TRUE(xArranged.contains("\nwindow 800 " + QByteArray::number(xWindowThen.height()) + '\n'))
      << xArranged.toStdString();

  // squeezed for a while: B goes into A's tabs; the save writes what the owner gives
  QByteArray xGiven = xArranged;
  w.xSite->SavedLayoutSetP([&xGiven] { return xGiven; });
  w.xMain.tabifyDockWidget(w["A"], w["B"]);
  QTest::qWait(50);
  ASSERT_NE(w.asZonesF(), asArranged);
  w.xSite->LayoutSaveToFileP(sFn);
  EXPECT_EQ(QByteArray::fromStdString(testkit::readFile(sFn.toStdString())), xArranged);
  // the owner gives nothing: the shown one
  xGiven.clear();
  EXPECT_NE(w.xSite->xLayoutF(), xArranged);
  EXPECT_EQ(w.xSite->xLayoutF(), w.xSite->xShownLayoutF());
  w.xSite->SavedLayoutSetP({});
  {
    TWindow w2;
    for (const char* s : {"A", "B", "C", "D"}) w2.xSite->DockIntoSpaceP(w2[s]);
    w2.ShowP();
    w2.xSite->LayoutLoadFromFileP(sFn);
    QTest::qWait(50);
    EXPECT_EQ(w2.asZonesF(), asArranged);
    // what was read, and the size of the window it was written in
    EXPECT_EQ(w2.xSite->xAppliedF(), xArranged);
    EXPECT_EQ(w2.xSite->xLayoutWindowF(), xWindowThen);
    // a file written before the size was: not known
    QByteArray xOlder = xArranged;
    xOlder.replace("window " + QByteArray::number(xWindowThen.width()) + ' ' +
                       QByteArray::number(xWindowThen.height()) + '\n',
                   "width 800\n");
    ASSERT_NE(xOlder, xArranged);
    w2.xSite->LayoutApplyP(xOlder, sFn);
    EXPECT_FALSE(w2.xSite->xLayoutWindowF().isValid());
    EXPECT_EQ(w2.xSite->xAppliedF(), xOlder);
  }
  // applied, it shows again
  w.xSite->LayoutApplyP(xArranged, sFn);
  QTest::qWait(50);
  EXPECT_EQ(w.asZonesF(), asArranged);
}

TEST(KqDockSite, DamagedLayoutLeavesTheArrangement) {
  testkit::TempDir xDir;
  const QString sFn = QString::fromStdString((xDir / "layout.lay").string());
  TWindow w;
  w.ArrangeP();
  w.ShowP();
  w.xSite->LayoutSaveToFileP(sFn);
  std::string sData = testkit::readFile(sFn.toStdString());
  const QStringList asBefore = w.asZonesF();

  std::string sDamaged = sData;
  sDamaged[sDamaged.size() / 2 + 40] ^= 0x04;
  for (const std::string& sBad : {sDamaged, sData.substr(0, sData.size() / 2), std::string("junk")}) {
    testkit::writeFile(sFn.toStdString(), sBad);
    EXPECT_THROW(w.xSite->LayoutLoadFromFileP(sFn), EDockLayout);
    EXPECT_EQ(w.asZonesF(), asBefore);
  }
  EXPECT_THROW(w.xSite->LayoutLoadFromFileP(sFn + "-missing"), EDockLayout);
  // A folder that cannot take the file: the error names it.
  EXPECT_THROW(w.xSite->LayoutSaveToFileP(sFn + "/x/y.lay"), EDockLayout);
}

// A layout whose check sum holds but whose window state names a dock area
// the window has not is damaged as well: it is refused, with
// a copy kept, and the arrangement stays; the window never reads it.
TEST(KqDockSite, StateNamingAnAreaTheWindowHasNotIsRefused) {
  testkit::TempDir xDir;
  const QString sFn = QString::fromStdString((xDir / "layout.lay").string());
  TWindow w;
  w.ArrangeP();
  w.ShowP();
  w.xSite->LayoutSaveToFileP(sFn);
  const QList<QByteArray> axSaved = QByteArray::fromStdString(testkit::readFile(sFn.toStdString())).split('\n');
  const QByteArray xState = QByteArray::fromBase64(axSaved[2]);
  // the state: version marker and version (two 32-bit integers), the dock
  // areas' marker (a byte), their count and the first one's number
  ASSERT_EQ(xState.mid(8, 9).toHex(), "fd0000000100000000") << "a window of one dock area";
  const QStringList asBefore = w.asZonesF();
  for (const QByteArray& xArea : {QByteArray::fromHex("02000000"), QByteArray::fromHex("00000004"),
                                  QByteArray::fromHex("ffffffff")}) {
    QByteArray x = xState;
    x.replace(13, 4, xArea);
    QList<QByteArray> axLines = axSaved;
    axLines[2] = x.toBase64();
    axLines[1] = QCryptographicHash::hash(axLines[2], QCryptographicHash::Sha256).toHex();
    testkit::writeFile(sFn.toStdString(), axLines.join('\n').toStdString());
    QFile::remove(sFn + ".damaged");
    EXPECT_THROW(w.xSite->LayoutLoadFromFileP(sFn), EDockLayout) << xArea.toHex().constData();
    EXPECT_EQ(w.asZonesF(), asBefore);
    EXPECT_TRUE(QFile::exists(sFn + ".damaged"));
  }
}

// A damaged layout file whose copy cannot be written (a file-size limit below
// its size) is not written over: the next save goes to a new file the error names.
TEST(KqDockSite, ADamagedLayoutWhoseCopyFailsIsNotWrittenOver) {
  testkit::TempDir xDir;
  const QString sFn = QString::fromStdString((xDir / "layout.lay").string()),
                sInstead = QString::fromStdString((xDir / "layout-1.lay").string());
  const std::string sBad = "junk" + std::string(20000, 'j');
  testkit::writeFile(sFn.toStdString(), sBad);
  TWindow w;
  w.ArrangeP();
  w.ShowP();
  const int iCode = testkit::runInChild(
      [&] {
        try {
          w.xSite->LayoutLoadFromFileP(sFn);
          return 2;
        } catch (const EDockLayout& e) {
          if (!QString::fromUtf8(e.what()).contains(sInstead)) return 3;
        }
        w.xSite->LayoutSaveToFileP(sFn);
        return 0;
      },
      {.fileSize = 8192, .quiet = true});
  EXPECT_EQ(iCode, 0);
  EXPECT_TRUE(testkit::readFile(sFn.toStdString()) == sBad) << "the damaged layout was written over";
  EXPECT_FALSE(QFile::exists(sFn + ".damaged"));
  EXPECT_TRUE(QFile::exists(sInstead));
}

TEST(KqDockSite, StepWrapsAndSkipsClosedPanels) {
  TWindow w;
  w.ArrangeP();
  w.ShowP();
  // Zones in order: split, tabs, A, D, split, B, C.
  auto asStepsF = [&](int iCnt, bool fBackward) {
    QStringList as;
    for (int i = 0; i < iCnt; ++i) as << xDockPanelStepF(w.xSite, fBackward)->Caption();
    return as;
  };
  w["B"]->widget()->setFocus();
  EXPECT_EQ(asStepsF(4, false), (QStringList{"C", "A", "D", "B"}));
  EXPECT_EQ(w.xMain.focusWidget(), w["B"]->widget());
  EXPECT_EQ(asStepsF(3, true), (QStringList{"D", "A", "C"}));

  // A tab behind another comes to the front when stepped to.
  w["D"]->widget()->setFocus();
  w["A"]->raise();
  EXPECT_EQ(xDockPanelStepF(w.xSite, true)->Caption(), "A");
  EXPECT_EQ(xDockPanelStepF(w.xSite, false)->Caption(), "D");
  EXPECT_FALSE(w["D"]->visibleRegion().isEmpty());

  w["B"]->CloseP();
  QTest::qWait(20);
  w["C"]->widget()->setFocus();
  EXPECT_EQ(asStepsF(4, false), (QStringList{"A", "D", "C", "A"}));
}

TEST(KqDockSite, StepOnAnEmptySiteIsAnError) {
  TWindow w;
  w.ShowP();
  EXPECT_THROW(xDockPanelStepF(w.xSite, false), EOwnUnexpected);
}

}  // namespace
