// Colours of the framework: TColor in the layout 0x00BBGGRR (negative values
// are system colours, resolved when drawn), conversion to and from HSL,
// blending, ramps and brightening, and the interface colours that are set at
// start and recomputed by the style loader (KqVclStyles.h).
#pragma once

#include <QColor>
#include <QList>
#include <QPalette>
#include <QPoint>
#include <QString>
#include <array>
#include <cstdint>

class QAction;

using TColor = int32_t;
using TColorArray = QList<TColor>;

constexpr TColor xRgbF(int r, int g, int b) {
  return static_cast<TColor>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int iRedF(TColor c) {
  return c & 0xFF;
}
constexpr int iGreenF(TColor c) {
  return (c >> 8) & 0xFF;
}
constexpr int iBlueF(TColor c) {
  return (c >> 16) & 0xFF;
}
// "RRGGBB" as written in tables and style files.
constexpr TColor xHexRgbF(uint32_t iRrggbb) {
  return xRgbF(static_cast<int>(iRrggbb >> 16), static_cast<int>(iRrggbb >> 8), static_cast<int>(iRrggbb));
}

// System colours: the high byte set, the low byte the system colour's number.
constexpr TColor xSystemColorF(int i) {
  return static_cast<TColor>(0xFF000000u | static_cast<uint32_t>(i));
}
constexpr TColor clScrollBar = xSystemColorF(0), clBackground = xSystemColorF(1),
                 clActiveCaption = xSystemColorF(2), clInactiveCaption = xSystemColorF(3),
                 clMenu = xSystemColorF(4), clWindow = xSystemColorF(5), clWindowFrame = xSystemColorF(6),
                 clMenuText = xSystemColorF(7), clWindowText = xSystemColorF(8),
                 clCaptionText = xSystemColorF(9), clActiveBorder = xSystemColorF(10),
                 clInactiveBorder = xSystemColorF(11), clAppWorkSpace = xSystemColorF(12),
                 clHighlight = xSystemColorF(13), clHighlightText = xSystemColorF(14),
                 clBtnFace = xSystemColorF(15), clBtnShadow = xSystemColorF(16),
                 clGrayText = xSystemColorF(17), clBtnText = xSystemColorF(18),
                 clInactiveCaptionText = xSystemColorF(19), clBtnHighlight = xSystemColorF(20),
                 cl3DDkShadow = xSystemColorF(21), cl3DLight = xSystemColorF(22),
                 clInfoText = xSystemColorF(23), clInfoBk = xSystemColorF(24), clHotLight = xSystemColorF(26),
                 clGradientActiveCaption = xSystemColorF(27), clGradientInactiveCaption = xSystemColorF(28),
                 clMenuHighlight = xSystemColorF(29), clMenuBar = xSystemColorF(30);
constexpr TColor clNone = 0x1FFFFFFF;

// The 30 system colours in the order of their numbers, with their names.
constexpr int iSystemColorCount = 30;
extern const std::array<TColor, iSystemColorCount> axSystemColors;
extern const std::array<const char*, iSystemColorCount> asSystemColorNames;

// The plain colour of a system colour (from the application's palette, or the
// standard light colours without an application); other colours unchanged.
TColor xColorToRgbF(TColor c);
// The palette entry a system colour is read from; false for other colours.
bool fSystemColorRoleF(TColor c, QPalette::ColorGroup& eGroup, QPalette::ColorRole& eRole);
QColor xQColorF(TColor c);
TColor xColorFromQColorF(const QColor& c);

struct THsl {
  int iH = 0;  // 0..360
  int iS = 0;  // 0..100
  int iL = 0;  // 0..100
  TColor xHslToColorF() const;
};
THsl xColorToHslF(TColor c);
// Channel (from * (n - i) + to * i) div n.
TColor xColorBlendF(TColor xFrom, TColor xTo, int n, int i);
// iCount colours from xFrom to xTo (a count below 3 gives the two ends).
TColorArray xColorRampF(TColor xFrom, TColor xTo, int iCount);
// Towards white for a positive percentage, darker for a negative one.
TColor xColorBrightenF(TColor c, int iPercent);

// "Normal", "Min", "Max"; any other text gives the normal state.
Qt::WindowState eWindowStateFromTextF(const QString& s);
// Both coordinates differ by at most 2 pixels: a click, not a drag.
bool fPointsNearF(const QPoint& a, const QPoint& b);
// Raises the silent EAbort when the action is not visible.
void ActionVisibleOrAbortP(const QAction* xAction);

// The active style's colours, one per system colour; each starts as the
// system colour itself and is replaced by the style loader.
extern TColor xClStyleScrollBar, xClStyleBackground, xClStyleActiveCaption, xClStyleInactiveCaption,
    xClStyleMenu, xClStyleWindow, xClStyleWindowFrame, xClStyleMenuText, xClStyleWindowText,
    xClStyleCaptionText, xClStyleActiveBorder, xClStyleInactiveBorder, xClStyleAppWorkSpace,
    xClStyleHighlight, xClStyleHighlightText, xClStyleBtnFace, xClStyleBtnShadow, xClStyleGrayText,
    xClStyleBtnText, xClStyleInactiveCaptionText, xClStyleBtnHighlight, xClStyle3DDkShadow, xClStyle3DLight,
    xClStyleInfoText, xClStyleInfoBk, xClStyleHotLight, xClStyleGradientActiveCaption,
    xClStyleGradientInactiveCaption, xClStyleMenuHighlight, xClStyleMenuBar;
// The style colour variables in the order of axSystemColors.
extern const std::array<TColor*, iSystemColorCount> axClStyleVars;

// Interface colours.
extern TColor xClMark, xClWindowAlt, xClSelectLight, xClHighlightLight;
// Text and background of a log line, by log type (TLogType).
extern std::array<TColor, 6> xClLogFont, xClLogBack;
