/*
 * Checks colour arithmetic, the placing of windows and controls, and two drawing routines against
 * small cases worked out by hand. Colours are compared channel by channel or as whole values,
 * positions as exact pixels, and drawings by sampling single pixels of an image. The tests do not
 * depend on each other; what they share is the application object, which xUiAppF has to provide
 * before a palette, screen, widget or font is used. Tests of pure arithmetic do without it.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

#include "KqGui.h"
#include "KqUiTestSupport.h"
#include "KqVclGui.h"

namespace {

// Expected channels in the order red, green, blue, so that the cases read the same whatever the
// byte order of TColor.
struct TRgb {
  int r, g, b;
};
// A failure is reported at these lines and not at the caller, so a loop needs a SCOPED_TRACE to
// tell its cases apart.
void ExpectRgb(TColor c, TRgb x) {
  EXPECT_EQ(iRedF(c), x.r);
  EXPECT_EQ(iGreenF(c), x.g);
  EXPECT_EQ(iBlueF(c), x.b);
}

TEST(KqGui, ColourLayoutIsBgrAndSystemColoursResolve) {
  EXPECT_EQ(xRgbF(255, 0, 0), 0x0000FF);
  // The usual hex notation has red in the high byte, TColor has it in the low one: 0x12 moves from
  // the front to the end.
  EXPECT_EQ(xHexRgbF(0x123456), 0x563412);
  // System colours are negative numbers, which sets them apart from plain RGB values; they are
  // resolved through the palette.
  EXPECT_LT(clHighlight, 0);
  xUiAppF();
  EXPECT_EQ(xQColorF(clHighlight), QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight));
  EXPECT_EQ(xColorToRgbF(xRgbF(1, 2, 3)), xRgbF(1, 2, 3));
}

TEST(KqGui, RampBlendAndBrighten) {
  const TColorArray x3 = xColorRampF(0, xRgbF(255, 255, 255), 3);
  ASSERT_EQ(x3.size(), 3);
  ExpectRgb(x3[0], {0, 0, 0});
  // The middle step is 127.5 and is cut to 127, while xColorBrightenF below rounds the same value
  // to 128.
  ExpectRgb(x3[1], {127, 127, 127});
  ExpectRgb(x3[2], {255, 255, 255});
  // Even a count of 1 gives both end colours.
  EXPECT_EQ(xColorRampF(1, 2, 1), (TColorArray{1, 2}));
  ExpectRgb(xColorBrightenF(xRgbF(255, 255, 255), -20), {255, 255, 255});
  ExpectRgb(xColorBrightenF(0, 50), {128, 128, 128});
  // Each channel moves by a percentage of its distance to 255. At -100, 200 loses 55 and becomes
  // 145, while 100 would lose 155 and stops at 0. White has no distance left, so it stays white
  // above.
  ExpectRgb(xColorBrightenF(xRgbF(100, 200, 0), -150), {0, 145, 0});  // clamped to -100
  // One step of four: red goes from 0 a quarter of the way to 200, which is 50.
  ExpectRgb(xColorBlendF(xRgbF(0, 100, 200), xRgbF(200, 100, 0), 4, 1), {50, 100, 150});
}

TEST(KqGui, HslRoundTrips) {
  struct TCase {
    THsl xHsl;
    TRgb xRgb;
  };
  const TCase aCases[] = {{{0, 100, 50}, {255, 0, 0}},   {{120, 100, 50}, {0, 255, 0}},
                          {{240, 100, 50}, {0, 0, 255}}, {{0, 0, 100}, {255, 255, 255}},
                          {{0, 0, 0}, {0, 0, 0}},        {{60, 100, 50}, {255, 255, 0}}};
  for (const TCase& c : aCases) {
    SCOPED_TRACE(c.xHsl.iH);
    ExpectRgb(c.xHsl.xHslToColorF(), c.xRgb);
    const THsl h = xColorToHslF(xRgbF(c.xRgb.r, c.xRgb.g, c.xRgb.b));
    // The colours are compared, not the HSL values, because black and white have no definite hue
    // or saturation.
    EXPECT_EQ(xRgbF(c.xRgb.r, c.xRgb.g, c.xRgb.b), h.xHslToColorF());
  }
  const THsl h = xColorToHslF(xRgbF(255, 0, 0));
  EXPECT_EQ(h.iH, 0);
  EXPECT_EQ(h.iS, 100);
  EXPECT_EQ(h.iL, 50);
  // The hue stops at 0 and does not wrap round to 340, which would add some blue to the red.
  ExpectRgb(THsl{-20, 150, 50}.xHslToColorF(), {255, 0, 0});  // clamped
}

TEST(KqGui, WindowStateTextsPointsAndHiddenActions) {
  xUiAppF();
  EXPECT_EQ(eWindowStateFromTextF("Max"), Qt::WindowMaximized);
  EXPECT_EQ(eWindowStateFromTextF("Min"), Qt::WindowMinimized);
  // The text is case-sensitive, and an unknown one gives the normal state.
  EXPECT_EQ(eWindowStateFromTextF("max"), Qt::WindowNoState);
  EXPECT_TRUE(fPointsNearF({10, 10}, {12, 8}));
  EXPECT_FALSE(fPointsNearF({10, 10}, {13, 10}));
  QAction a(nullptr);
  EXPECT_NO_THROW(ActionVisibleOrAbortP(&a));
  a.setVisible(false);
  EXPECT_THROW(ActionVisibleOrAbortP(&a), EAbort);
}

TEST(KqVclGui, StoredWindowIsPulledBackOntoTheWorkArea) {
  const QRect a(0, 0, 1000, 700);
  // The window may stick out, but 120 pixels of its width stay within reach at the right edge.
  EXPECT_EQ(xRectKeepVisibleF(QRect(1050, 100, 400, 300), a).left(), 1000 - 120);
  EXPECT_EQ(xRectKeepVisibleF(QRect(100, -20, 400, 300), a).top(), 0);
  EXPECT_EQ(xRectKeepVisibleF(QRect(-300, 100, 400, 300), a).left(), -200);
  // At the bottom 100 pixels stay visible: 700 - 100 = 600.
  EXPECT_EQ(xRectKeepVisibleF(QRect(100, 650, 400, 300), a), QRect(100, 600, 400, 300));
  EXPECT_EQ(xRectKeepVisibleF(QRect(100, 100, 400, 300), a), QRect(100, 100, 400, 300));
}

TEST(KqVclGui, BoundsPlacementAndParents) {
  xUiAppF();
  QWidget w;
  w.setGeometry(10, 10, 300, 200);
  EXPECT_EQ(xControlBoundsAutoF(&w, false), QRect(10, 10, 300, 200));
  auto* xPnl = new QWidget(&w);
  xPnl->setGeometry(20, 30, 100, 50);
  auto* xBtn = new QPushButton(xPnl);
  xBtn->setGeometry(5, 90, 10, 10);
  xBtn->hide();
  // The button counts with its position inside the panel, without the panel's offset: x 5 to 15
  // and y 90 to 100, joined with the panel's 20 to 120 and 30 to 80.
  EXPECT_EQ(xControlBoundsAutoF(&w, false), QRect(5, 30, 115, 70));
  // With the flag the hidden button is left out and the panel alone remains.
  EXPECT_EQ(xControlBoundsAutoF(&w, true), QRect(20, 30, 100, 50));

  QWidget* xFound = nullptr;
  // The search starts at the control itself, not at its parent.
  EXPECT_TRUE(fParentOfClassF(xBtn, "QPushButton", xFound));
  EXPECT_EQ(xFound, xBtn);
  EXPECT_FALSE(fParentOfClassF(xBtn, "QDialog", xFound));
  EXPECT_EQ(xFormOfControlF(xBtn), &w);
  EXPECT_EQ(xParentFormF(xBtn), &w);
  EXPECT_FALSE(fVisibleInParentsF(xBtn));

  QStringList xOrder;
  xPnl->setObjectName("pnl");
  xBtn->setObjectName("btn");
  auto* xBtn2 = new QPushButton(xPnl);
  xBtn2->setObjectName("btn2");
  ControlsIterateP(&w, [&](QWidget* x) {
    xOrder << x->objectName();
    return x == xBtn;
  });
  // A parent comes before its children, and btn2 before the earlier created btn. The empty name is
  // the window's.
  EXPECT_EQ(xOrder, QStringList({"", "pnl", "btn2", "btn"}));

  // a box placed right outside and centred below a target
  xPnl->setGeometry(0, 0, 100, 50);
  // Outside the target the gaps are added to its edges: 100 + 3 and 50 + 4.
  EXPECT_EQ(xAlignedPosF(40, 20, xPnl, axRight, ayBottom, false, false, false, 3, 4, false), QPoint(103, 54));
  // Centred: (100 - 40) / 2 = 30; above the target: 0 - 20.
  EXPECT_EQ(xAlignedPosF(40, 20, xPnl, axCenter, ayTop, true, false, false, 0, 0, false), QPoint(30, -20));
  xBtn2->resize(10, 10);
  AlignToControlP(xBtn2, xPnl, axRight, ayBottom, true, true, 0, 0, 0, false, false);
  // Aligned inside, the button ends at the panel's edges: 100 - 10 and 50 - 10.
  EXPECT_EQ(xBtn2->pos(), QPoint(90, 40));
}

TEST(KqVclGui, WindowsAreKeptOnTheirScreen) {
  xUiAppF();
  QScreen* xScreen = QGuiApplication::primaryScreen();
  ASSERT_NE(xScreen, nullptr);
  const QRect a = xScreen->availableGeometry();
  EXPECT_EQ(xRectInMonitorF(QRect(a.right() + 50, -40, 100, 100), xScreen, true),
            QPoint(a.x() + a.width() - 100, a.y()));
  QWidget w;
  w.setGeometry(a.x() + a.width() - 20, a.y() + 10, 100, 80);
  // The result tells whether the window was moved, so a second call on the corrected position
  // returns false.
  EXPECT_TRUE(fControlPlaceF(&w, nullptr, true));
  EXPECT_EQ(w.pos().x(), a.x() + a.width() - 100);
  EXPECT_FALSE(fControlPlaceF(&w, nullptr, true));
}

TEST(KqVclGui, SwatchAndHighlightedTextDrawWhereTheySay) {
  xUiAppF();
  QImage x(40, 20, QImage::Format_RGB32);
  x.fill(Qt::white);
  {
    QPainter p(&x);
    ColorSwatchDrawP(p, QRect(0, 0, 20, 20), xRgbF(255, 0, 0), 50);
  }
  EXPECT_EQ(QColor(x.pixel(10, 10)), QColor(255, 0, 0));
  EXPECT_EQ(QColor(x.pixel(1, 1)), xQColorF(xClStyleBtnFace));
  EXPECT_EQ(QColor(x.pixel(30, 10)), QColor(Qt::white));

  QImage y(200, 30, QImage::Format_RGB32);
  y.fill(Qt::white);
  {
    QPainter p(&y);
    // The highlight runs from index 1 up to but not including 3, so the first and fourth letters
    // keep the normal background. Row 1 is sampled because it lies above the low letters, where
    // the background shows.
    TextOutHighlightP(p, 0, 0, "aaaa", 1, 3, xRgbF(0, 0, 255), xRgbF(0, 255, 0), xRgbF(0, 0, 0));
    const int w1 = p.fontMetrics().horizontalAdvance("a");
    EXPECT_EQ(QColor(y.pixel(0, 1)), QColor(0, 0, 255));
    EXPECT_EQ(QColor(y.pixel(w1 + 1, 1)), QColor(0, 255, 0));
    EXPECT_EQ(QColor(y.pixel(p.fontMetrics().horizontalAdvance("aaa") + 1, 1)), QColor(0, 0, 255));
  }
}

}  // namespace
