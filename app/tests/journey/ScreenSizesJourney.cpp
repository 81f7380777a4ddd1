// The program on screens of several sizes as a user meets it: the demo
// project opened at 1024 x 700, 1280 x 800, 1600 x 1000 and 1920 x 1080, and
// once after the arrangement of a run on another screen size was saved. The
// main window, the colouring window and every page of the settings are
// photographed; on each, no caption or number is cut or lies under another.
#include <QCheckBox>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QMainWindow>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <functional>
#include <cstdio>
#include <cstdlib>

#include "../../../framework/ui/tests/KqUiTestSupport.h"
#include "JourneySteps.h"
#include "KqDockPanel.h"
#include "KqDockSite.h"
#include "KqSceneViewer.h"
#include "LasColorPropItem.h"
#include "LasColorPropList.h"
#include "ArgumentSelect.h"
#include "BrekkanList.h"
#include "LasConsole.h"
#include "LasViewFileLas.h"
#include "LasFiles.h"
#include "LasGL3dControl.h"
#include "LasGL3dProp.h"
#include "LasGL3dViewPool.h"
#include "MainTavenor.h"
#include "Settings.h"
#include "TavenorJourney.h"

namespace {

using namespace journey;

// The numbers a user cannot read whole below xRoot, as "name: text": a shown
// line edit narrower than its text, or one that a holder on the way up cuts
// at its side (up to a scroll area, whose content scrolls into view).
QStringList asCutNumbersF(QWidget* xRoot) {
  QStringList as;
  for (QLineEdit* x : xRoot->findChildren<QLineEdit*>()) {
    static const QRegularExpression xNumber(QStringLiteral("^[-+]?[0-9][0-9.,' ]*$"));
    if (!x->isVisibleTo(xRoot) || !xNumber.match(x->text().trimmed()).hasMatch() || x->hasFocus()) continue;
    const QString sWhat = x->objectName() + QStringLiteral(": ") + x->text();
    QStyleOptionFrame o;
    o.initFrom(x);
    const QRect r = x->style()->subElementRect(QStyle::SE_LineEditContents, &o, x);
    const int iNeed = x->fontMetrics().horizontalAdvance(x->text()) + 4;
    if (r.width() < iNeed) {
      as << sWhat + QStringLiteral(" (%1 < %2)").arg(r.width()).arg(iNeed);
      continue;
    }
    QRect rIn(x->mapTo(xRoot, QPoint(0, 0)), x->size());
    for (QWidget* p = x->parentWidget(); p && p != xRoot; p = p->parentWidget()) {
      // as for captions: content of a scroll area counts as whole (it scrolls into view)
      if (auto* a = qobject_cast<QAbstractScrollArea*>(p->parentWidget()); a && a->viewport() == p) break;
      const QRect rP(p->mapTo(xRoot, QPoint(0, 0)), p->size());
      if (rIn.left() < rP.left() || rIn.right() > rP.right()) {
        as << sWhat + QStringLiteral(" (out of %1)").arg(p->objectName());
        break;
      }
    }
  }
  return as;
}

// The dock panels of a window that show on its screen (tabs behind the front
// one lie outside the window), each with what is cut in it.
QStringList asCutInPanelsF(QMainWindow* xWin) {
  QStringList as;
  for (QDockWidget* x : xWin->findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!x->isVisible() || !x->widget() || !xWin->rect().intersects(x->geometry())) continue;
    // a panel holding a window of its own (the 3D view) is looked over panel by panel there
    if (x->widget()->findChildren<QMainWindow*>().isEmpty())
      for (const QString& s : asCutCaptionsF(x->widget()) + asCutNumbersF(x->widget()))
        as << x->objectName() + QStringLiteral(" > ") + s;
    if (!xWin->rect().contains(x->geometry()))
      as << x->objectName() + QStringLiteral(" reaches out of the window");
    if (x->width() < x->minimumSizeHint().width() || x->height() < x->minimumSizeHint().height())
      as << x->objectName() + QStringLiteral(" below its content's least size");
  }
  return as;
}

// The contrast of the text in a picture against its background (the most
// frequent colour): the ratio of their relative luminances, 1 to 21.
double dContrastF(const QImage& xImg) {
  QHash<QRgb, int> axCount;
  for (int y = 0; y < xImg.height(); ++y)
    for (int x = 0; x < xImg.width(); ++x) ++axCount[xImg.pixel(x, y) | 0xFF000000u];
  QRgb xBack = 0;
  for (auto it = axCount.cbegin(); it != axCount.cend(); ++it)
    if (it.value() > axCount.value(xBack)) xBack = it.key();
  auto dLumF = [](QRgb c) {
    auto d = [](int v) {
      const double x = v / 255.0;
      return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * d(qRed(c)) + 0.7152 * d(qGreen(c)) + 0.0722 * d(qBlue(c));
  };
  const double dBack = dLumF(xBack);
  double dBest = 1;
  for (auto it = axCount.cbegin(); it != axCount.cend(); ++it) {
    const double d = dLumF(it.key());
    dBest = std::max(dBest, (std::max(d, dBack) + 0.05) / (std::min(d, dBack) + 0.05));
  }
  return dBest;
}

// The window whole on the screen and nothing cut in its panels.
void MainWholeP(TfmMainTavenor& xMain, const char* sWhen) {
  TfrLasGL3dViewPool* v = xMain.frLasGL3dView;
  const auto axSideF = [&] {
    QList<QScrollArea*> ax;
    for (QWidget* x : {v->frControl->pnlScroll, static_cast<QWidget*>(v->frProp)})
      ax << qobject_cast<QScrollArea*>(x->parentWidget()->parentWidget());
    return ax;
  };
  // the panels settle in their places first, and the scroll boxes of the side
  // panels take their widths (a while, on a busy machine: each is laid out
  // when its turn comes)
  fWaitF([&] {
    const QList<QScrollArea*> axSide = axSideF();
    return v->view->width() * 100 >= xMain.width() * 40 && v->view->height() * 100 >= xMain.height() * 40 &&
           asCutInPanelsF(&xMain).isEmpty() && asCutInPanelsF(v->dock3dView).isEmpty() &&
           std::none_of(axSide.cbegin(), axSide.cend(),
                        [](QScrollArea* a) { return !a || a->horizontalScrollBar()->isVisible(); });
  });
  const QRect rScreen(QPoint(0, 0), ScreenSizeF());
  EXPECT_TRUE(rScreen.contains(xMain.frameGeometry()))
      << sWhen << ": " << xMain.frameGeometry().width() << " x " << xMain.frameGeometry().height();
  EXPECT_EQ(asCutInPanelsF(&xMain), QStringList()) << sWhen;
  EXPECT_EQ(asCutInPanelsF(xMain.frLasGL3dView->dock3dView), QStringList()) << sWhen;
  // the 3D view is what the window is for: the viewer keeps 40 % of its width and of its height
  EXPECT_GE(v->view->width() * 100, xMain.width() * 40)
      << sWhen << ": the 3D view is " << v->view->width() << " of " << xMain.width() << " px wide";
  EXPECT_GE(v->view->height() * 100, xMain.height() * 40)
      << sWhen << ": the 3D view is " << v->view->height() << " of " << xMain.height() << " px high";
  // the 3D view's side panels hold their numbers and rows whole: no sideways scrolling
  for (QScrollArea* a : axSideF()) {
    ASSERT_TRUE(a) << "a side panel of the 3D view without its scroll box";
    EXPECT_FALSE(a->horizontalScrollBar()->isVisible()) << sWhen << ": " << a->widget()->objectName().toStdString();
  }
}

// The tests here start the program on screens of their own sizes, each start in
// a process of its own: an X server and an application started in this process
// would stay with it (the next test in the same process would meet the program
// on the screen before, its clicks sent to another). Each test leaves the screen
// size and the data folder of the demo as it found them, so that the next test
// meets the program as a first start.
class TOwnScreens {
 public:
  TOwnScreens() : xSizeWas(ScreenSizeF()) {
    fHomeWas = QFileInfo::exists(xDemoF().sHome);
    if (fHomeWas) {
      EXPECT_EQ(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), xDemoF().sHome, sKeptF()}), 0);
    }
  }
  ~TOwnScreens() {
    ScreenSizeSetP(xSizeWas);
    QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), xDemoF().sHome});
    if (fHomeWas) {
      EXPECT_EQ(QProcess::execute(QStringLiteral("mv"), {sKeptF(), xDemoF().sHome}), 0);
    }
  }
  // The named test started on a screen of that size, waited for up to
  // iMsDeadline; its exit code.
  int iStartF(QSize xSize, const char* sTest, int iMsDeadline = 400000) {
    ScreenSizeSetP(xSize);
    return iRestartF(sTest, iMsDeadline);
  }

 private:
  // beside the demo folder, out of the file list's sight
  static QString sKeptF() { return QFileInfo(xDemoF().sDir).absolutePath() + QStringLiteral("/home.before"); }
  QSize xSizeWas;
  bool fHomeWas = false;
};

// The screen's size, to tell the photographs of one test on several screens apart.
QString sScreenF() { return QStringLiteral("%1x%2_").arg(ScreenSizeF().width()).arg(ScreenSizeF().height()); }

// The demo project as a user looks at it on this screen: the main window, the
// cut switched on once, the colouring window with a second colourizer item,
// and every page of the settings, each photographed and looked over.
void LookEverywhereP(TfmMainTavenor& xMain) {
  ASSERT_TRUE(fWaitF([&] { return xMain.frLasFiles->FileCount() >= 5; }));
  ASSERT_TRUE(fWaitF([] { return sLogF().contains(QStringLiteral("file information [")); }));
  TfrLasGL3dViewPool* v = xMain.frLasGL3dView;
  TLasViewFileLas* l = nullptr;
  ASSERT_TRUE(fWaitF([&] { return v->xListLasViewFile->fLvfSelectedLasF(l) && l->xLcF(); }));
  PumpP(1500);
  ShotP(sScreenF() + "1_main");
  MainWholeP(xMain, "start");

  // the cut, once: its details open in the control panel
  TfrLasGL3dControl* c = v->frControl;
  SightP(c->tbrCut);
  ActionClickP(c->acCutY);
  ASSERT_TRUE(fWaitF([c] { return c->acCutY->isChecked() && c->pnlCutDetail->isVisible(); }));
  PumpP(800);
  ShotP(sScreenF() + "2_cut");
  MainWholeP(xMain, "cut");
  SightP(c->tbrCut);
  ActionClickP(c->acCutOff);
  ASSERT_TRUE(fWaitF([c] { return c->acCutOff->isChecked(); }));

  // the colouring window with a second item whose colour is the previous one's
  TfrLasGL3dProp* p = v->frProp;
  PanelToFrontP(v->dock3dView, v->pnlProp);
  SightP(p->btnColorExtended);
  ClickP(p->btnColorExtended);
  ASSERT_TRUE(fWaitF([p] { return p->xFmColorEx && p->xFmColorEx->isVisible(); }));
  TfrLasColorPropList* xList = p->frLasColorPropList;
  if (xList->Count() < 2) ActionClickP(xList->acAdd);
  ASSERT_TRUE(fWaitF([xList] { return xList->Count() >= 2; }));
  auto* xItem = static_cast<TfrLasColorPropItem*>(xList->Item(1));
  SightP(xItem->rbtColorPrevious);
  ClickP(xItem->rbtColorPrevious, QPoint(8, xItem->rbtColorPrevious->height() / 2));
  ASSERT_TRUE(fWaitF([xItem] { return xItem->lbHintColor->isVisible(); }));
  xList->sbx->ensureWidgetVisible(xItem->lbHintColor);
  PumpP(800);
  ShotP(sScreenF() + "3_colouring");
  QWidget* fm = p->xFmColorEx;
  EXPECT_TRUE(QRect(QPoint(0, 0), ScreenSizeF()).contains(fm->frameGeometry()));
  EXPECT_EQ(asCutCaptionsF(fm) + asCutNumbersF(fm), QStringList());
  for (int i = 0; i < xList->Count(); ++i)
    EXPECT_GE(xList->Item(i)->height(), xList->Item(i)->sizeHint().height()) << "item " << i << " squashed";
  EXPECT_GE(dContrastF(ScreenOfF(xItem->lbHintColor)), 4.5) << xItem->lbHintColor->text().toStdString();
  fm->hide();
  PumpP(300);

  // every page of the settings
  QTabWidget* pc = frSettings->pc;
  SettingsPageP(pc->widget(0));
  for (int i = 0; i < pc->count(); ++i) {
    if (!pc->isTabVisible(i)) continue;
    // every tab one click away: whole in the bar's shown part, under no scroll arrow
    QTabBar* xBar = pc->tabBar();
    const QRect rTab = xBar->tabRect(i);
    bool fReachable = xBar->visibleRegion().boundingRect().contains(rTab);
    for (QWidget* x : xBar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      fReachable = fReachable && !(x->isVisible() && x->geometry().intersects(rTab));
    ASSERT_TRUE(fReachable) << "tab " << pc->tabText(i).toStdString() << " at " << rTab.left() << ".."
                            << rTab.right() << " in a bar showing " << xBar->visibleRegion().boundingRect().left()
                            << ".." << xBar->visibleRegion().boundingRect().right();
    ClickP(xBar, rTab.center());
    ASSERT_TRUE(fWaitF([&] { return pc->currentIndex() == i; }, 10000)) << pc->tabText(i).toStdString();
    PumpP(800);
    ShotP(sScreenF() + QStringLiteral("4_settings_%1").arg(i));
    const QString sPage = QStringLiteral("settings page ") + pc->widget(i)->objectName();
    MainWholeP(xMain, qPrintable(sPage));
    // the page's rows fit its column: nothing is hidden to the right
    auto* sbxPages = frSettings->findChild<QScrollArea*>(QStringLiteral("sbxPages"));
    ASSERT_TRUE(sbxPages);
    EXPECT_FALSE(sbxPages->horizontalScrollBar()->isVisible())
        << sPage.toStdString() << ": " << pc->width() << " px in " << sbxPages->viewport()->width();
  }
}

class ScreenSizes : public ::testing::TestWithParam<QSize> {};

TEST_P(ScreenSizes, MainWindowColouringAndSettingsWhole) {
  TOwnScreens x;
  EXPECT_EQ(x.iStartF(GetParam(), "ScreenSizesLookRestarted.OnTheScreenOfThisStart"), 0);
}

TEST(ScreenSizesLookRestarted, OnTheScreenOfThisStart) {
  JOURNEY_RESTART_ONLY();
  LookEverywhereP(xStartF());
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScreenSizes,
                         ::testing::Values(QSize(1024, 700), QSize(1280, 800), QSize(1600, 1000), QSize(1920, 1080)),
                         [](const auto& x) {
                           return std::to_string(x.param.width()) + "x" + std::to_string(x.param.height());
                         });

// A pick among many points in the expert mode, the simple mode and back, the
// colouring window open, on the smallest screen: the filled pick list holds the
// window no taller than the screen (its console's tabs and the status line stay on it).
TEST(ScreenSizes, PickListFilledOnASmallScreen) {
  TOwnScreens x;
  EXPECT_EQ(x.iStartF({1024, 700}, "ScreenSizesPickRestarted.ListFilledOnThisScreen"), 0);
}

TEST(ScreenSizesPickRestarted, ListFilledOnThisScreen) {
  JOURNEY_RESTART_ONLY();
  TfmMainTavenor& xMain = xStartF();
  ASSERT_TRUE(fWaitF([&] { return xMain.frLasFiles->FileCount() >= 5; }));
  TfrLasGL3dViewPool* v = xMain.frLasGL3dView;
  TLasViewFileLas* l = nullptr;
  ASSERT_TRUE(fWaitF([&] { return v->xListLasViewFile->fLvfSelectedLasF(l) && l->xLcF() && l->xVkdF().fPointsDone; }));
  ASSERT_EQ(frSettings->LasUserMode(), lumExpert);
  TfrLasGL3dControl* c = v->frControl;
  if (!c->cbxPickInfo->isChecked()) ClickP(c->cbxPickInfo, QPoint(8, c->cbxPickInfo->height() / 2));
  ASSERT_TRUE(fWaitF([c] { return c->cbxPickInfo->isChecked(); }));
  const auto& h = l->xVkdF().xHeader;  // the cloud's middle, in the file's coordinates
  l->PointsNearGetP({(h.min_x + h.max_x) / 2, (h.min_y + h.max_y) / 2, (h.min_z + h.max_z) / 2}, {1000, 1000, 1000});
  ASSERT_TRUE(fWaitF([&] { return !l->fNearSearchRunningF() && c->xclPickInfo->isVisible() && c->xclPickInfo->count() > 80; }))
      << c->xclPickInfo->count() << " listed";
  // to the simple mode and back: the list comes back filled
  SimpleModeBySettingsP();
  ASSERT_TRUE(fWaitF([&] { return xMain.acExpertMode->isVisible(); }));
  ActionClickP(xMain.acExpertMode);
  ASSERT_TRUE(fWaitF([] { return frSettings->LasUserMode() == lumExpert; }));
  ASSERT_TRUE(fWaitF([&] { return c->xclPickInfo->isVisible() && c->xclPickInfo->count() > 80; }))
      << c->xclPickInfo->count() << " listed";
  TfrLasGL3dProp* p = v->frProp;
  PanelToFrontP(v->dock3dView, v->pnlProp);
  SightP(p->btnColorExtended);
  ClickP(p->btnColorExtended);
  ASSERT_TRUE(fWaitF([p] { return p->xFmColorEx && p->xFmColorEx->isVisible(); }));
  PumpP(1500);
  ShotP(sScreenF() + "pick_list");
  MainWholeP(xMain, "pick list filled");
}

// The arrangement and window size a run on one screen left behind, opened on
// a screen of another size: the window fits the screen, the panels take the
// room or shrink to their content's least size, never below it.
void SavedThenOtherScreenP(QSize xFirst, QSize xSecond) {
  TOwnScreens x;
  ASSERT_EQ(x.iStartF(xFirst, "ScreenSizesSavedRestarted.FirstStart"), 0);
  EXPECT_EQ(x.iStartF(xSecond, "ScreenSizesSavedRestarted.SecondStart"), 0);
}

TEST(ScreenSizesSavedRestarted, FirstStart) {
  JOURNEY_RESTART_ONLY();
  TfmMainTavenor& xMain = xStartF();
  ASSERT_TRUE(fWaitF([&] { return xMain.frLasFiles->FileCount() >= 5; }));
  PumpP(1500);
  ShotP(sScreenF() + "first");
  CloseP();
}

TEST(ScreenSizesSaved, LargeScreensLayoutOnASmallOne) { SavedThenOtherScreenP({1920, 1080}, {1024, 700}); }

TEST(ScreenSizesSaved, SmallScreensLayoutOnALargeOne) { SavedThenOtherScreenP({1024, 700}, {1600, 1000}); }

// The groups of panels sharing a place as tabs, in the window and in the 3D
// view, as "a+b" (one entry per group of two or more).
QStringList asTabGroupsF(TfmMainTavenor& xMain) {
  QStringList as;
  for (QMainWindow* w : {static_cast<QMainWindow*>(&xMain), xMain.frLasGL3dView->dock3dView})
    for (QDockWidget* x : w->findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly)) {
      if (x->isHidden() || x->isFloating()) continue;
      QStringList asGroup{x->objectName()};
      for (QDockWidget* y : w->tabifiedDockWidgets(x))
        if (!y->isHidden()) asGroup << y->objectName();
      if (asGroup.size() < 2) continue;
      asGroup.sort();
      if (!as.contains(asGroup.join(u'+'))) as << asGroup.join(u'+');
    }
  as.sort();
  return as;
}

// A click on the tab of a panel of xWin, as a user chooses it (also when it is
// in front); returns once it is.
void TabClickP(QMainWindow* xWin, QDockWidget* x) {
  QTabBar* xAt = nullptr;
  int iAt = -1;
  for (QTabBar* xBar : xWin->findChildren<QTabBar*>(Qt::FindDirectChildrenOnly))
    for (int i = 0; i < xBar->count(); ++i)
      if (xBar->isVisible() && xBar->tabText(i) == x->windowTitle()) xAt = xBar, iAt = i;
  ASSERT_TRUE(xAt) << "no tab of " << x->objectName().toStdString();
  ClickP(xAt, xAt->tabRect(iAt).center());
  ASSERT_TRUE(fWaitF([&] { return xWin->rect().intersects(x->geometry()) && !x->visibleRegion().isEmpty(); }, 10000))
      << x->objectName().toStdString() << " stays behind";
}

// The panel a frame shows in.
QDockWidget* xPanelOfF(TfrKqAll* fr) {
  return fr ? fr->xDockPanelF() : nullptr;
}

bool fInFrontF(QMainWindow* xWin, QDockWidget* x) { return !x->isHidden() && xWin->rect().intersects(x->geometry()); }

bool fNearF(QSize a, QSize b) { return std::abs(a.width() - b.width()) <= 4 && std::abs(a.height() - b.height()) <= 4; }

// The program started on the demo, its files listed and the selected file's
// points shown (the 3D view's panels hold what they show with them).
TfmMainTavenor& xStartShownF() {
  TfmMainTavenor& xMain = xStartF();
  EXPECT_TRUE(fWaitF([&] { return xMain.frLasFiles->FileCount() >= 5; }));
  TfrLasGL3dViewPool* v = xMain.frLasGL3dView;
  TLasViewFileLas* l = nullptr;
  EXPECT_TRUE(fWaitF([&] { return v->xListLasViewFile->fLvfSelectedLasF(l) && l->xLcF() && l->xVkdF().fPointsDone; }));
  return xMain;
}

// The window made small and large again, as a user drags its corner: the
// panels made room for the 3D view in the small window, and the large one
// shows them as they were before, the viewer as wide and as high, whatever
// the user chose before (a tab of the group below the 3D view, the other mode
// and back, a panel closed); a tab chosen in the small window stays in front.
// What the small window saved is the arrangement before, not the squeezed one.
TEST(ScreenSizesGrow, RoomMadeForASmallWindowIsUndoneWhenItGrows) {
  TOwnScreens x;
  ASSERT_EQ(x.iStartF({1600, 1000}, "ScreenSizesGrowRestarted.SmallAndLargeAgain"), 0);
  // the same next start once more where the default layouts are missing (they
  // are written anew, and the stored layout read again): the data folder as
  // the small window left it, for each
  const QString sData = xDemoF().sData, sLeft = QDir::cleanPath(sData + QStringLiteral("../tavenor.left"));
  ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), sData, sLeft}), 0);
  for (const char* s : {"layout_default.lay", "layout_default_simple.lay"}) QFile::remove(sData + QLatin1String(s));
  EXPECT_EQ(x.iStartF({1600, 1000}, "ScreenSizesGrowRestarted.NextStartIsLarge"), 0)
      << "without the default layouts";
  QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), sData});
  ASSERT_EQ(QProcess::execute(QStringLiteral("mv"), {sLeft, sData}), 0);
  QFile::remove(xDemoF().sDir + QStringLiteral("/journey_tab_groups"));
  QFile::remove(xDemoF().sDir + QStringLiteral("/journey_viewer"));
}

TEST(ScreenSizesGrowRestarted, SmallAndLargeAgain) {
  JOURNEY_RESTART_ONLY();
  TfmMainTavenor& xMain = xStartShownF();
  ASSERT_FALSE(::testing::Test::HasFailure());
  TfrLasGL3dViewPool* v = xMain.frLasGL3dView;
  PumpP(800);
  // the viewer has its room once the panels have their places (a while, on a busy machine)
  const auto fRoomF = [&] {
    return v->view->width() * 100 >= xMain.width() * 40 && v->view->height() * 100 >= xMain.height() * 40;
  };
  ASSERT_TRUE(fWaitF(fRoomF)) << "the 3D view is " << v->view->width() << " x " << v->view->height() << " of "
                              << xMain.width() << " x " << xMain.height() << " px";
  const QSize xLarge = xMain.size();
  ShotP("1_large");
  QDockWidget* xConsole = xPanelOfF(xMain.frLasConsole);
  QDockWidget* xBrekkans = xPanelOfF(xMain.frBrekkanList);
  QDockWidget* xArguments = xPanelOfF(xMain.frArgumentSelect);
  QDockWidget* xSettings = xPanelOfF(frSettings);
  ASSERT_TRUE(xConsole && xBrekkans && xArguments && xSettings);
  struct TBefore {
    const char* sWhat;
    std::function<void()> xDoP;
  };
  const TBefore axBefore[] = {
      {"nothing", [] {}},
      {"the tab of the tool list chosen", [&] { TabClickP(&xMain, xBrekkans); }},
      {"the tab of the argument selection chosen", [&] { TabClickP(&xMain, xArguments); }},
      {"the tab of the console chosen", [&] { TabClickP(&xMain, xConsole); }},
      {"the simple mode and back on the settings page, the settings closed by their close button",
       [&] {
         SimpleModeBySettingsP();
         UserModeBySettingsP(lumExpert);
         PanelCloseP(xSettings);
       }},
      {"the settings opened and closed by their close button",
       [&] {
         SettingsPageP(frSettings->tshGeneral);
         PanelCloseP(xSettings);
       }},
  };
  QSize xViewerLarge;
  QStringList asLarge;
  for (const TBefore& c : axBefore) {
    SCOPED_TRACE(c.sWhat);
    c.xDoP();
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(fWaitF([&] { return xMain.size() == xLarge && fRoomF(); }));
    ASSERT_TRUE(fSteadyF(v->view));
    xViewerLarge = v->view->size();
    asLarge = asTabGroupsF(xMain);

    xMain.resize(1024, 700);
    ASSERT_TRUE(fWaitF([&] { return xMain.width() == 1024 && asTabGroupsF(xMain) != asLarge; }))
        << asTabGroupsF(xMain).join(u' ').toStdString();
    ASSERT_TRUE(fWaitF(fRoomF));
    ASSERT_TRUE(fSteadyF(v->view));
    // another tab of the group below the 3D view chosen in the small window
    QDockWidget* xChosen = fInFrontF(&xMain, xBrekkans) ? xArguments : xBrekkans;
    TabClickP(&xMain, xChosen);
    ShotP(QStringLiteral("2_small"));

    xMain.resize(xLarge);
    EXPECT_TRUE(fWaitF([&] { return xMain.size() == xLarge && asTabGroupsF(xMain) == asLarge; }))
        << asTabGroupsF(xMain).join(u' ').toStdString() << " instead of " << asLarge.join(u' ').toStdString();
    // what the panels beside, above and below the 3D view gave way comes back: the viewer as large as before
    fWaitF([&] { return fNearF(v->view->size(), xViewerLarge); });
    EXPECT_TRUE(fNearF(v->view->size(), xViewerLarge))
        << "the viewer is " << v->view->width() << " x " << v->view->height() << " instead of "
        << xViewerLarge.width() << " x " << xViewerLarge.height();
    EXPECT_TRUE(fInFrontF(&xMain, xChosen)) << xChosen->objectName().toStdString() << ", chosen in the small window, went behind";
  }
  // the panels take their room again as the window lays them out (a while, on a busy machine)
  fWaitF([&] { return asCutInPanelsF(&xMain).isEmpty() && asCutInPanelsF(v->dock3dView).isEmpty(); });
  PumpP(800);
  ShotP("3_large_again");
  MainWholeP(xMain, "large again");
  // the picture: the cloud in the viewer (ground, trees and roofs), not a squeezed strip
  EXPECT_GE(iColourCountF(ScreenOfF(v->view), 200, {qRgb(0, 0, 0)}), 3) << "the viewer shows no cloud";

  // a tab chosen, small once more and closed there: the next start on the large screen shows it large
  TabClickP(&xMain, xBrekkans);
  ASSERT_TRUE(fSteadyF(v->view));
  {
    QFile f(xDemoF().sDir + QStringLiteral("/journey_tab_groups"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(asTabGroupsF(xMain).join(u' ').toUtf8());
    QFile g(xDemoF().sDir + QStringLiteral("/journey_viewer"));
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write(QByteArray::number(v->view->width()) + ' ' + QByteArray::number(v->view->height()));
  }
  const QStringList asBeforeClose = asTabGroupsF(xMain);
  xMain.resize(1024, 700);
  ASSERT_TRUE(fWaitF([&] { return asTabGroupsF(xMain) != asBeforeClose; }));
  PumpP(500);
  CloseP();
}

// The start after a run in which the user closed panels: that changed the
// project, whose automatic save is offered and taken.
TfmMainTavenor& xNextStartF() {
  OnModalP([](QWidget* xDlg) { ClickP(xDlg->findChild<QWidget*>(QStringLiteral("Yes"))); });
  TfmMainTavenor& xMain = xStartF();
  EXPECT_TRUE(fWaitF([&] { return xMain.frLasFiles->FileCount() >= 5; }));
  return xMain;
}

TEST(ScreenSizesGrowRestarted, NextStartIsLarge) {
  JOURNEY_RESTART_ONLY();
  TfmMainTavenor& xMain = xNextStartF();
  // a tab chosen in the window as it was closed; made large again, nothing stays squeezed
  QDockWidget* xArguments = xPanelOfF(xMain.frArgumentSelect);
  ASSERT_TRUE(xArguments);
  ASSERT_TRUE(fSteadyF(xMain.frLasGL3dView->view));
  TabClickP(&xMain, xArguments);
  xMain.resize(1600, 1000);
  PumpP(1500);
  ShotP("next_start_large");
  QFile f(xDemoF().sDir + QStringLiteral("/journey_tab_groups"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString sLarge = QString::fromUtf8(f.readAll());
  EXPECT_TRUE(fWaitF([&] { return xMain.width() == 1600 && asTabGroupsF(xMain).join(u' ') == sLarge; }))
      << asTabGroupsF(xMain).join(u' ').toStdString() << " instead of " << sLarge.toStdString();
  // the panels settle in their widths
  fWaitF([&] { return asCutInPanelsF(xMain.frLasGL3dView->dock3dView).isEmpty(); });
  ShotP("next_start_settled");
  MainWholeP(xMain, "next start");
  // the viewer as large as in the first start's large window, its height too
  QFile g(xDemoF().sDir + QStringLiteral("/journey_viewer"));
  ASSERT_TRUE(g.open(QIODevice::ReadOnly));
  const QList<QByteArray> axWas = g.readAll().split(' ');
  ASSERT_EQ(axWas.size(), 2);
  const QSize xWas(axWas[0].toInt(), axWas[1].toInt());
  QWidget* xViewer = xMain.frLasGL3dView->view;
  fWaitF([&] { return fNearF(xViewer->size(), xWas); });
  EXPECT_TRUE(fNearF(xViewer->size(), xWas))
      << "the viewer is " << xViewer->width() << " x " << xViewer->height() << " instead of " << xWas.width() << " x "
      << xWas.height();
  EXPECT_TRUE(fInFrontF(&xMain, xArguments)) << "the tab chosen before the window grew went behind";
}

// The window's corner dragged: from the large window to 1024 x 700, then
// through 150 sizes as one drag passes them, and large again: the large
// arrangement comes back (no panel left stacked or narrow) and is what a save
// writes. The same after the user mode was switched at the small size and the
// settings closed by their close button, and after a restart.
TEST(ScreenSizesGrow, ACornerDragThroughManySizesKeepsTheLargeArrangement) {
  TOwnScreens x;
  // 340 window sizes, each taken before the next, and four looks at the whole
  // window: on a busy machine well past 400 s, but each size taken is
  // progress, which begins the deadline again (the test's own limit, in
  // CMakeLists.txt, gives room for it)
  ASSERT_EQ(x.iStartF({1600, 1000}, "ScreenSizesDragRestarted.DragAndBack"), 0);
  EXPECT_EQ(x.iStartF({1600, 1000}, "ScreenSizesDragRestarted.NextStartIsLarge"), 0);
}

// What the large window showed: its groups of tabs and its viewer, kept for the next start.
void LargeKeptP(TfmMainTavenor& xMain, bool fWrite) {
  QFile f(xDemoF().sDir + QStringLiteral("/journey_drag_large"));
  const QString sNow = asTabGroupsF(xMain).join(u' ');
  if (fWrite) {
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(sNow.toUtf8());
    return;
  }
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString sWas = QString::fromUtf8(f.readAll());
  EXPECT_TRUE(fWaitF([&] { return asTabGroupsF(xMain).join(u' ') == sWas; }))
      << asTabGroupsF(xMain).join(u' ').toStdString() << " instead of " << sWas.toStdString();
}

TEST(ScreenSizesDragRestarted, DragAndBack) {
  JOURNEY_RESTART_ONLY();
  TfmMainTavenor& xMain = xStartShownF();
  ASSERT_FALSE(::testing::Test::HasFailure());
  TfrLasGL3dViewPool* v = xMain.frLasGL3dView;
  const auto fRoomF = [&] {
    return v->view->width() * 100 >= xMain.width() * 40 && v->view->height() * 100 >= xMain.height() * 40;
  };
  ASSERT_TRUE(fWaitF(fRoomF));
  ASSERT_TRUE(fSteadyF(v->view));
  const QSize xLarge = xMain.size();
  const QStringList asLarge = asTabGroupsF(xMain);
  const QSize xViewerLarge = v->view->size();
  QDockWidget* xSettings = xPanelOfF(frSettings);
  ASSERT_TRUE(xSettings);
  MainWholeP(xMain, "large");
  struct TBetween {
    const char* sWhat;
    std::function<void()> xDoP;
  };
  const TBetween axBetween[] = {
      {"nothing", [] {}},
      {"in the small window: the simple mode on the settings page, the expert mode by the tool bar, the "
       "settings tab chosen and closed by its close button",
       [&] {
         SettingsPageP(frSettings->tshOperation);
         SimpleModeBySettingsP();
         ASSERT_TRUE(fWaitF([&] { return xMain.acExpertMode->isVisible(); }));
         ActionClickP(xMain.acExpertMode);
         ASSERT_TRUE(fWaitF([] { return frSettings->LasUserMode() == lumExpert; }));
         if (!fInFrontF(&xMain, xSettings)) TabClickP(&xMain, xSettings);
         ASSERT_TRUE(fSteadyF(xSettings));
         PanelCloseP(xSettings);
       }},
  };
  for (const TBetween& c : axBetween) {
    SCOPED_TRACE(c.sWhat);
    WindowSizeP(&xMain, {1024, 700});
    ASSERT_TRUE(fWaitF([&] { return asTabGroupsF(xMain) != asLarge && fRoomF(); }))
        << asTabGroupsF(xMain).join(u' ').toStdString();
    c.xDoP();
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(fSteadyF(v->view));
    // one drag of the corner: 150 sizes, each taken before the next
    for (int i = 0; i < 150; ++i) {
      WindowSizeP(&xMain, {1024 + i, 700 + i % 3});
      ProgressP();
    }
    ShotP(QStringLiteral("1_dragged"));
    WindowSizeP(&xMain, xLarge);
    // the groups of before, less the panels closed since
    QStringList asWas;
    for (const QString& sGroup : asLarge) {
      QStringList as = sGroup.split(u'+');
      as.removeIf([&](const QString& x) { return xMain.findChild<QDockWidget*>(x)->isHidden(); });
      if (as.size() > 1) asWas << as.join(u'+');
    }
    EXPECT_TRUE(fWaitF([&] { return asTabGroupsF(xMain) == asWas; }))
        << asTabGroupsF(xMain).join(u' ').toStdString() << " instead of " << asWas.join(u' ').toStdString();
    fWaitF([&] { return fNearF(v->view->size(), xViewerLarge); });
    EXPECT_TRUE(fNearF(v->view->size(), xViewerLarge))
        << "the viewer is " << v->view->width() << " x " << v->view->height() << " instead of "
        << xViewerLarge.width() << " x " << xViewerLarge.height();
    ShotP(QStringLiteral("2_large_again"));
    MainWholeP(xMain, "large again");
    // a save writes the large window's arrangement
    const QByteArray xSaved = xMain.xDockSite->xLayoutF();
    EXPECT_TRUE(xSaved.contains(QStringLiteral("\nwindow %1 %2\n").arg(xLarge.width()).arg(xLarge.height()).toUtf8()))
        << xSaved.right(200).toStdString();
  }
  LargeKeptP(xMain, true);
  // closed in the small window, after one more drag: what it saved is the large arrangement
  WindowSizeP(&xMain, {1024, 700});
  for (int i = 0; i < 40; ++i) {
    WindowSizeP(&xMain, {1024 + i, 700 + i % 3});
    ProgressP();
  }
  ASSERT_TRUE(fSteadyF(v->view));
  CloseP();
}

TEST(ScreenSizesDragRestarted, NextStartIsLarge) {
  JOURNEY_RESTART_ONLY();
  TfmMainTavenor& xMain = xNextStartF();
  ASSERT_TRUE(fSteadyF(xMain.frLasGL3dView->view));
  WindowSizeP(&xMain, {1600, 1000});
  LargeKeptP(xMain, false);
  ShotP("next_start_large");
  MainWholeP(xMain, "next start");
}

// An arrangement the user makes in a window smaller than the largest it had:
// the 3D view made narrower by the separator at its right edge in a window of
// 1280 x 800 (the largest: 1600 x 1000; its viewer keeps its share), then the
// window grown by 3 px, as a drag of its corner may leave it. The arrangement stays, the exit writes it, and
// the next start, at that size, has it.
TEST(ScreenSizesGrow, AnArrangementMadeSmallerStaysAsTheWindowGrowsAndAtTheNextStart) {
  TOwnScreens x;
  ASSERT_EQ(x.iStartF({1600, 1000}, "ScreenSizesArrangedRestarted.SmallerThenGrown"), 0);
  EXPECT_EQ(x.iStartF({1600, 1000}, "ScreenSizesArrangedRestarted.NextStart"), 0);
  QFile::remove(xDemoF().sDir + QStringLiteral("/journey_arranged"));
}

TEST(ScreenSizesArrangedRestarted, SmallerThenGrown) {
  JOURNEY_RESTART_ONLY();
  TfmMainTavenor& xMain = xStartShownF();
  ASSERT_FALSE(::testing::Test::HasFailure());
  QWidget* xViewer = xMain.frLasGL3dView->view;
  QDockWidget* xViewDock = xPanelOfF(xMain.frLasGL3dView);
  ASSERT_TRUE(xViewDock);
  ASSERT_TRUE(fSteadyF(xViewer));
  WindowSizeP(&xMain, {1280, 800});
  ASSERT_TRUE(fWaitF([&] { return xViewer->width() * 100 >= xMain.width() * 40; }));
  ASSERT_TRUE(fSteadyF(xViewer));
  const int iWas = xViewDock->width();
  const QPoint xSep(xViewDock->geometry().right() + 2, xViewDock->geometry().center().y());
  DragP(&xMain, xSep, xSep - QPoint(90, 0));
  ASSERT_TRUE(fWaitF([&] { return xViewDock->width() < iWas - 40; })) << xViewDock->width() << ", before " << iWas;
  ASSERT_GE(xViewer->width() * 100, xMain.width() * 40) << "the viewer kept less than its share";
  ASSERT_TRUE(fSteadyF(xViewer));
  const int iNarrow = xViewDock->width();
  ShotP("1_arranged");
  WindowSizeP(&xMain, {1283, 803});
  ASSERT_TRUE(fSteadyF(xViewer));
  PumpP(500);
  ShotP("2_grown");
  EXPECT_NEAR(xViewDock->width(), iNarrow, 8) << "grown by 3 px, the 3D view is as the larger window had it";
  QFile f(xDemoF().sDir + QStringLiteral("/journey_arranged"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QByteArray::number(iNarrow));
  f.close();
  CloseP();
}

TEST(ScreenSizesArrangedRestarted, NextStart) {
  JOURNEY_RESTART_ONLY();
  TfmMainTavenor& xMain = xNextStartF();
  QDockWidget* xViewDock = xPanelOfF(xMain.frLasGL3dView);
  ASSERT_TRUE(xViewDock);
  ASSERT_TRUE(fWaitF([&] { return xMain.size() == QSize(1283, 803); }))
      << xMain.width() << " x " << xMain.height();
  ASSERT_TRUE(fSteadyF(xMain.frLasGL3dView->view));
  PumpP(500);
  ShotP("next_start");
  QFile f(xDemoF().sDir + QStringLiteral("/journey_arranged"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const int iNarrow = f.readAll().toInt();
  EXPECT_NEAR(xViewDock->width(), iNarrow, 8) << "the arrangement of the last run";
}

TEST(ScreenSizesSavedRestarted, SecondStart) {
  JOURNEY_RESTART_ONLY();
  LookEverywhereP(xStartF());
}

}  // namespace
