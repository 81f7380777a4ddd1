/*
 * Drives the popup, small and large colour editors through their values and child controls and
 * checks the 32-bit colour they return. Colours are written as alpha, red, green, blue from the
 * top byte down. Each test first calls xUiAppF, then creates its editors; the value tests delete
 * theirs, while the screenshot leaves that to the host widget. No state passes between tests.
 */
#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QSlider>

#include "../../framework/ui/tests/KqUiTestSupport.h"
#include "ColorButton.h"
#include "KqColorField.h"
#include "KqEditColor.h"
#include "KqVclEditNumTbr.h"

namespace {

TEST(ColorPicker, SameValueReportsNoChange) {
  xUiAppF();
  auto* x = xKqCreateF<TfrKqEditColorPopup>(nullptr);
  int iChanges = 0;
  x->OnChangeColor = [&](QObject*, TColor32&) { ++iChanges; };
  x->SetValueColor32(0x80FF0000);
  x->SetValueColor32(0x80FF0000);
  // The second, equal value must stay silent, so two calls give one notification.
  EXPECT_EQ(iChanges, 1);
  EXPECT_EQ(x->ValueText(), "80FF0000");
  EXPECT_EQ(x->xBtn->Color(), QColor(255, 0, 0));  // alpha dropped
  delete x;
}

TEST(ColorPicker, SmallPickerAlpha) {
  xUiAppF();
  auto* x = xKqCreateF<TfrKqEditColorMini>(nullptr);
  x->SetValueColor32(0xFF00FF00);
  // Alpha off: every chosen colour is opaque.
  x->tbrAlpha->setValue(100);
  // The track bar runs against alpha: 255 - 100 = 155, so its right end is fully transparent.
  EXPECT_EQ(bAlphaF(x->ValueColor32()), 155);
  x->SetAlphaEnabled(false);
  EXPECT_EQ(bAlphaF(x->ValueColor32()), 255);
  x->SetAlphaEnabled(true);
  x->tbrAlpha->setValue(255);
  EXPECT_EQ(bAlphaF(x->ValueColor32()), 0);
  EXPECT_EQ(x->tbrAlpha->toolTip(), "Alpha 0.0");
  EXPECT_EQ(x->ValueColor32() & 0xFFFFFF, 0x00FF00u);
  x->tbrAlpha->setValue(0);
  EXPECT_EQ(x->tbrAlpha->toolTip(), "Alpha 1.0");
  // A value set from outside moves the track bar.
  x->SetValueColor32(0x40123456);
  EXPECT_EQ(x->tbrAlpha->value(), 255 - 0x40);
  delete x;
}

TEST(ColorPicker, LargePickerRgbAndHsl) {
  xUiAppF();
  auto* x = xKqCreateF<TfrKqEditColorMaxi>(nullptr);
  x->SetValueColor32(0xFF000000);
  x->xFrR->SetValueNum(255);
  x->xFrG->SetValueNum(0);
  x->xFrB->SetValueNum(0);
  EXPECT_EQ(x->ValueColor32(), 0xFFFF0000u);
  EXPECT_EQ(x->xFrH->ValueInt(), 0);
  EXPECT_EQ(x->xFrS->ValueInt(), 255);
  // Pure red has lightness (255 + 0) / 2 = 127.5, cut to 127.
  EXPECT_EQ(x->xFrL->ValueInt(), 127);
  x->xFrH->SetValueNum(85);  // green at the same saturation and lightness
  EXPECT_EQ(x->ValueColor32(), xColor32OfHslF({85, 255, 127}));
  // Lightness 127 instead of 127.5 costs one step on the way back: 2 * 127 = 254, not 255.
  EXPECT_EQ(x->xFrG->ValueInt(), 254);
  EXPECT_EQ(x->xFrR->ValueInt(), 0);
  delete x;
}

TEST(ColorPicker, Screenshot) {
  xUiAppF();
  QWidget xHost;
  xHost.setWindowTitle(QStringLiteral("Farbauswahl"));
  auto* xLay = new QHBoxLayout(&xHost);
  auto* xPopup = xKqCreateF<TfrKqEditColorPopup>(&xHost);
  xPopup->SetCaption(QStringLiteral("Farbe"));
  xPopup->SetValueColor32(0xFF3080C0);
  xPopup->setFixedSize(120, 24);
  auto* xMini = xKqCreateF<TfrKqEditColorMini>(&xHost);
  xMini->SetAlphaEnabled(true);
  xMini->SetValueColor32(0xC0E04020);
  xMini->setFixedSize(150, 150);
  auto* xMaxi = xKqCreateF<TfrKqEditColorMaxi>(&xHost);
  xMaxi->SetValueColor32(0xFF20A060);
  xMaxi->setFixedSize(360, 190);
  xLay->addWidget(xPopup, 0, Qt::AlignTop);
  xLay->addWidget(xMini, 0, Qt::AlignTop);
  xLay->addWidget(xMaxi, 0, Qt::AlignTop);
  xHost.show();
  // Lets the pending layout and paint events run before the picture is taken.
  QApplication::processEvents();
  EXPECT_TRUE(xHost.grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/colour_pickers.png")));
}

}  // namespace
