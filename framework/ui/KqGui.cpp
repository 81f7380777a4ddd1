/*
 * Turns a TColor, which may be a symbolic system colour, into plain channel values and calculates
 * with them. A negative value is looked up in one table, giving a palette entry while a GUI
 * application exists and a fixed light colour otherwise; HSL, blending and brightening all pass
 * their input through that step first. Parallel lists tie each system colour to its name and its
 * replaceable style variable, so an index found in one is valid in the others. The derived
 * interface colours are computed once at program start and do not follow later changes by
 * themselves. A few small window, mouse and action helpers stand between.
 */
#include "KqGui.h"

#include <QAction>
#include <QGuiApplication>
#include <QPalette>
#include <algorithm>
#include <cmath>

#include "KqExceptions.h"
#include "KqNumbers.h"

// The position here is not always the colour's number: number 25 is left out, so from clHotLight
// on the index is the number less one (clHotLight is 26 at index 25, clMenuBar 30 at index 29).
// Use the index for the parallel lists and the number for axSysSource.
const std::array<TColor, iSystemColorCount> axSystemColors = {clScrollBar,
                                                              clBackground,
                                                              clActiveCaption,
                                                              clInactiveCaption,
                                                              clMenu,
                                                              clWindow,
                                                              clWindowFrame,
                                                              clMenuText,
                                                              clWindowText,
                                                              clCaptionText,
                                                              clActiveBorder,
                                                              clInactiveBorder,
                                                              clAppWorkSpace,
                                                              clHighlight,
                                                              clHighlightText,
                                                              clBtnFace,
                                                              clBtnShadow,
                                                              clGrayText,
                                                              clBtnText,
                                                              clInactiveCaptionText,
                                                              clBtnHighlight,
                                                              cl3DDkShadow,
                                                              cl3DLight,
                                                              clInfoText,
                                                              clInfoBk,
                                                              clHotLight,
                                                              clGradientActiveCaption,
                                                              clGradientInactiveCaption,
                                                              clMenuHighlight,
                                                              clMenuBar};

// Must keep the order of axSystemColors entry for entry. A forgotten entry still compiles, as
// std::array fills the end with null pointers, and shifts the names after the gap.
const std::array<const char*, iSystemColorCount> asSystemColorNames = {"ScrollBar",
                                                                       "Background",
                                                                       "ActiveCaption",
                                                                       "InactiveCaption",
                                                                       "Menu",
                                                                       "Window",
                                                                       "WindowFrame",
                                                                       "MenuText",
                                                                       "WindowText",
                                                                       "CaptionText",
                                                                       "ActiveBorder",
                                                                       "InactiveBorder",
                                                                       "AppWorkSpace",
                                                                       "Highlight",
                                                                       "HighlightText",
                                                                       "BtnFace",
                                                                       "BtnShadow",
                                                                       "GrayText",
                                                                       "BtnText",
                                                                       "InactiveCaptionText",
                                                                       "BtnHighlight",
                                                                       "3DDkShadow",
                                                                       "3DLight",
                                                                       "InfoText",
                                                                       "InfoBk",
                                                                       "HotLight",
                                                                       "GradientActiveCaption",
                                                                       "GradientInactiveCaption",
                                                                       "MenuHighlight",
                                                                       "MenuBar"};

namespace {

// Several system colours share one palette entry but have different fallbacks: active caption and
// highlight both read the active Highlight role, so they are equal with an application and differ
// (0x99B4D1 and 0x0078D7) without one.
struct TSysColorSource {
  QPalette::ColorGroup eGroup;
  QPalette::ColorRole eRole;
  // Written as RRGGBB, not in TColor's byte order, so it has to pass through xHexRgbF: 0x99B4D1
  // becomes 0x00D1B499.
  uint32_t iFallbackRgb;  // the standard light colour without an application
};

// By system colour number (25 is not used).
const std::array<TSysColorSource, 31> axSysSource = {{
    {QPalette::Active, QPalette::Button, 0xC8C8C8},           // scroll bar
    {QPalette::Active, QPalette::Shadow, 0x000000},           // background
    {QPalette::Active, QPalette::Highlight, 0x99B4D1},        // active caption
    {QPalette::Inactive, QPalette::Mid, 0xBFCDDB},            // inactive caption
    {QPalette::Active, QPalette::Window, 0xF0F0F0},           // menu
    {QPalette::Active, QPalette::Base, 0xFFFFFF},             // window
    {QPalette::Active, QPalette::Dark, 0x646464},             // window frame
    {QPalette::Active, QPalette::WindowText, 0x000000},       // menu text
    {QPalette::Active, QPalette::Text, 0x000000},             // window text
    {QPalette::Active, QPalette::HighlightedText, 0x000000},  // caption text
    {QPalette::Active, QPalette::Midlight, 0xB4B4B4},         // active border
    {QPalette::Inactive, QPalette::Midlight, 0xF4F7FC},       // inactive border
    {QPalette::Active, QPalette::Dark, 0xABABAB},             // application workspace
    {QPalette::Active, QPalette::Highlight, 0x0078D7},        // highlight
    {QPalette::Active, QPalette::HighlightedText, 0xFFFFFF},  // highlight text
    {QPalette::Active, QPalette::Button, 0xF0F0F0},           // button face
    {QPalette::Active, QPalette::Mid, 0xA0A0A0},              // button shadow
    {QPalette::Disabled, QPalette::Text, 0x6D6D6D},           // grey text
    {QPalette::Active, QPalette::ButtonText, 0x000000},       // button text
    {QPalette::Inactive, QPalette::WindowText, 0x000000},     // inactive caption text
    {QPalette::Active, QPalette::Light, 0xFFFFFF},            // button highlight
    {QPalette::Active, QPalette::Shadow, 0x696969},           // 3D dark shadow
    {QPalette::Active, QPalette::Midlight, 0xE3E3E3},         // 3D light
    {QPalette::Active, QPalette::ToolTipText, 0x000000},      // info text
    {QPalette::Active, QPalette::ToolTipBase, 0xFFFFE1},      // info background
    {QPalette::Active, QPalette::Window, 0x000000},           // (not used)
    {QPalette::Active, QPalette::Link, 0x0066CC},             // hot light
    {QPalette::Active, QPalette::Highlight, 0xB9D1EA},        // gradient active caption
    {QPalette::Inactive, QPalette::Mid, 0xD7E4F2},            // gradient inactive caption
    {QPalette::Active, QPalette::Highlight, 0x3399FF},        // menu highlight
    {QPalette::Active, QPalette::Window, 0xF0F0F0},           // menu bar
}};

// The source of a system colour; null for other colours.
const TSysColorSource* xSysSourceF(TColor c) {
  // The low byte alone is no proof of a system colour; the upper three bytes must be exactly
  // FF0000. So -1 (0xFFFFFFFF) gives null, as does number 31, which is past the table's end.
  // Number 25 does find its row, which is kept so that the later rows stay at their numbers.
  const uint32_t i = static_cast<uint32_t>(c) & 0xFFu;
  if ((static_cast<uint32_t>(c) & 0xFFFFFF00u) != 0xFF000000u || i >= axSysSource.size()) return nullptr;
  return &axSysSource[i];
}

// xRgbF keeps only the low eight bits of a channel, so an unclamped 256 would turn into 0 and -1
// into 255. The wide parameter lets a large value be limited before it is narrowed to int.
int iClamp255F(int64_t i) {
  return static_cast<int>(std::clamp<int64_t>(i, 0, 255));
}

}  // namespace

// Reads the table only, so it works without an application. When it returns false, both output
// parameters keep the values the caller gave them.
bool fSystemColorRoleF(TColor c, QPalette::ColorGroup& eGroup, QPalette::ColorRole& eRole) {
  const TSysColorSource* x = xSysSourceF(c);
  if (!x) return false;
  eGroup = x->eGroup;
  eRole = x->eRole;
  return true;
}

TColor xColorToRgbF(TColor c) {
  // Plain colours pass through untouched, including any bits above the three channels; clNone is
  // positive and comes back as clNone.
  if (c >= 0) return c;
  const TSysColorSource* x = xSysSourceF(c);
  // A negative value that is no known system colour becomes black.
  if (!x) return 0;
  // The palette belongs to the GUI application, so it is asked for only when the running instance
  // is one. With no instance, or a mere QCoreApplication, the cast gives null and the fallback is
  // used.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return xHexRgbF(x->iFallbackRgb);
  return xColorFromQColorF(QGuiApplication::palette().color(x->eGroup, x->eRole));
}

// System colours are resolved at the moment of the call, so a QColor that is kept does not follow
// a later palette change.
QColor xQColorF(TColor c) {
  const TColor x = xColorToRgbF(c);
  return QColor(iRedF(x), iGreenF(x), iBlueF(x));
}

// Alpha is dropped, and the result is never negative, so it cannot be taken for a system colour.
TColor xColorFromQColorF(const QColor& c) {
  return xRgbF(c.red(), c.green(), c.blue());
}

// Out-of-range fields are limited first, so a hue of 400 counts as 360, not as 40. Hue 0,
// saturation 100, lightness 50 gives m2 = 1 and m1 = 0, and the channels become 255, 0, 0.
TColor THsl::xHslToColorF() const {
  const double h = std::max(0, std::min(iH, 360)) / 360.0;
  const double s = std::max(0, std::min(iS, 100)) / 100.0;
  const double l = std::max(0, std::min(iL, 100)) / 100.0;
  // Without saturation the hue has no effect, and all three channels take the lightness: 100 gives
  // 255 each.
  if (s == 0) {
    const int v = iClamp255F(Round(l * 255));
    return xRgbF(v, v, v);
  }
  // m2 is the highest channel value and m1 the lowest, with the lightness midway between.
  // Lightness 0.4 and saturation 0.5 give 0.6 and 0.2; lightness 0.8 takes the other branch, which
  // keeps m2 at or below 1, and gives 0.9 and 0.7.
  const double m2 = l <= 0.5 ? l * (1 + s) : l + s - l * s;
  const double m1 = 2 * l - m2;
  // One channel's value by its place on the colour circle: it rises from m1 to m2 over the first
  // sixth, stays there up to one half, falls back by two thirds and then rests at m1. The three
  // channels use the same curve a third of a turn apart.
  auto channelF = [&](double x) {
    // The argument lies between -1/3 and 4/3, so a single step of one turn brings it back into
    // 0..1.
    if (x < 0) x += 1;
    if (x > 1) x -= 1;
    double v;
    if (x < 1.0 / 6)
      v = m1 + (m2 - m1) * 6 * x;
    else if (x < 0.5)
      v = m2;
    else if (x < 2.0 / 3)
      v = m1 + (m2 - m1) * (2.0 / 3 - x) * 6;
    else
      v = m1;
    return iClamp255F(Round(v * 255));
  };
  return xRgbF(channelF(h + 1.0 / 3), channelF(h), channelF(h - 1.0 / 3));
}

// The fields are rounded to whole degrees and percents, so converting back may give a slightly
// different colour. A hue just below a full turn can round to 360, which xHslToColorF draws like
// 0.
THsl xColorToHslF(TColor c) {
  const TColor x = xColorToRgbF(c);
  const double r = iRedF(x) / 255.0, g = iGreenF(x) / 255.0, b = iBlueF(x) / 255.0;
  const double dMax = std::max({r, g, b}), dMin = std::min({r, g, b});
  const double l = (dMax + dMin) / 2;
  double h = 0, s = 0;
  // A grey has no hue, and d would be a zero divisor below; hue and saturation stay 0.
  if (dMax != dMin) {
    const double d = dMax - dMin;
    // The spread is measured against the largest one possible at this lightness. Neither divisor
    // can be 0 here, because the highest and lowest channel differ.
    s = l < 0.5 ? d / (dMax + dMin) : d / (2 - dMax - dMin);
    // The highest channel picks the part of the circle, centred on 0 for red, 2 for green and 4
    // for blue, in sixths of a turn. On a tie red goes before green and green before blue.
    if (r == dMax)
      h = (g - b) / d;
    else if (g == dMax)
      h = (b - r) / d + 2;
    else
      h = (r - g) / d + 4;
    h /= 6;
    // Reds that lean to blue come out negative: red 255, green 0, blue 128 gives about -0.084,
    // which becomes 0.916, a hue of 330.
    if (h < 0) h += 1;
    if (h > 1) h -= 1;
  }
  return THsl{static_cast<int>(Round(h * 360)), static_cast<int>(Round(s * 100)),
              static_cast<int>(Round(l * 100))};
}

// Expects i from 0 to n: 0 gives xFrom and n gives xTo, both resolved to plain colours. The
// integer division cuts off the fraction, so a channel going from 10 to 20 with n = 4 and i = 1 is
// 50 / 4 = 12.
TColor xColorBlendF(TColor xFrom, TColor xTo, int n, int i) {
  if (n <= 0) return xColorToRgbF(xFrom);
  const TColor a = xColorToRgbF(xFrom), b = xColorToRgbF(xTo);
  auto mixF = [&](int ca, int cb) { return std::min(255, (ca * (n - i) + cb * i) / n); };
  return xRgbF(mixF(iRedF(a), iRedF(b)), mixF(iGreenF(a), iGreenF(b)), mixF(iBlueF(a), iBlueF(b)));
}

// The ends are stored as passed, so a system colour stays symbolic there while the colours between
// are plain. Five colours from black to white make four steps, with channels 0, 63, 127, 191 and
// 255.
TColorArray xColorRampF(TColor xFrom, TColor xTo, int iCount) {
  const int n = iCount < 3 ? 2 : iCount;
  TColorArray x(n);
  x[0] = xFrom;
  x[n - 1] = xTo;
  for (int i = 1; i < n - 1; ++i) x[i] = xColorBlendF(xFrom, xTo, n - 1, i);
  return x;
}

// Each channel moves by a share of its distance to 255: 205 at 50 percent gains 25 and becomes
// 230. A negative percentage can leave the range, as 100 at -100 gives -55, which the clamp turns
// into 0.
TColor xColorBrightenF(TColor c, int iPercent) {
  const int p = std::clamp(iPercent, -100, 100);
  const TColor x = xColorToRgbF(c);
  auto chF = [&](int v) { return iClamp255F(v + Round((255 - v) * p / 100.0)); };
  return xRgbF(chF(iRedF(x)), chF(iGreenF(x)), chF(iBlueF(x)));
}

// The comparison is exact, case included, so "max" gives the normal state.
Qt::WindowState eWindowStateFromTextF(const QString& s) {
  if (s == QStringLiteral("Min")) return Qt::WindowMinimized;
  if (s == QStringLiteral("Max")) return Qt::WindowMaximized;
  return Qt::WindowNoState;
}

// Each axis is tested by itself: an offset of (2, 2) is near, (3, 0) is not.
bool fPointsNearF(const QPoint& a, const QPoint& b) {
  return std::abs(a.x() - b.x()) <= 2 && std::abs(a.y() - b.y()) <= 2;
}

// A null action counts as allowed and returns normally.
void ActionVisibleOrAbortP(const QAction* xAction) {
  if (xAction && !xAction->isVisible()) throw EAbort();
}

// Holding the symbolic value rather than a resolved one lets each variable follow the
// application's palette until a plain colour is written to it.
TColor xClStyleScrollBar = clScrollBar, xClStyleBackground = clBackground,
       xClStyleActiveCaption = clActiveCaption, xClStyleInactiveCaption = clInactiveCaption,
       xClStyleMenu = clMenu, xClStyleWindow = clWindow, xClStyleWindowFrame = clWindowFrame,
       xClStyleMenuText = clMenuText, xClStyleWindowText = clWindowText, xClStyleCaptionText = clCaptionText,
       xClStyleActiveBorder = clActiveBorder, xClStyleInactiveBorder = clInactiveBorder,
       xClStyleAppWorkSpace = clAppWorkSpace, xClStyleHighlight = clHighlight,
       xClStyleHighlightText = clHighlightText, xClStyleBtnFace = clBtnFace, xClStyleBtnShadow = clBtnShadow,
       xClStyleGrayText = clGrayText, xClStyleBtnText = clBtnText,
       xClStyleInactiveCaptionText = clInactiveCaptionText, xClStyleBtnHighlight = clBtnHighlight,
       xClStyle3DDkShadow = cl3DDkShadow, xClStyle3DLight = cl3DLight, xClStyleInfoText = clInfoText,
       xClStyleInfoBk = clInfoBk, xClStyleHotLight = clHotLight,
       xClStyleGradientActiveCaption = clGradientActiveCaption,
       xClStyleGradientInactiveCaption = clGradientInactiveCaption, xClStyleMenuHighlight = clMenuHighlight,
       xClStyleMenuBar = clMenuBar;

// Holds addresses, so that a loop over the indices can write the same variables that other code
// reads by name. Index 5, for example, joins clWindow, "Window" and xClStyleWindow.
const std::array<TColor*, iSystemColorCount> axClStyleVars = {&xClStyleScrollBar,
                                                              &xClStyleBackground,
                                                              &xClStyleActiveCaption,
                                                              &xClStyleInactiveCaption,
                                                              &xClStyleMenu,
                                                              &xClStyleWindow,
                                                              &xClStyleWindowFrame,
                                                              &xClStyleMenuText,
                                                              &xClStyleWindowText,
                                                              &xClStyleCaptionText,
                                                              &xClStyleActiveBorder,
                                                              &xClStyleInactiveBorder,
                                                              &xClStyleAppWorkSpace,
                                                              &xClStyleHighlight,
                                                              &xClStyleHighlightText,
                                                              &xClStyleBtnFace,
                                                              &xClStyleBtnShadow,
                                                              &xClStyleGrayText,
                                                              &xClStyleBtnText,
                                                              &xClStyleInactiveCaptionText,
                                                              &xClStyleBtnHighlight,
                                                              &xClStyle3DDkShadow,
                                                              &xClStyle3DLight,
                                                              &xClStyleInfoText,
                                                              &xClStyleInfoBk,
                                                              &xClStyleHotLight,
                                                              &xClStyleGradientActiveCaption,
                                                              &xClStyleGradientInactiveCaption,
                                                              &xClStyleMenuHighlight,
                                                              &xClStyleMenuBar};

// Full red, since red is the lowest byte of a TColor.
TColor xClMark = 255;
// This and the next colour are calculated during static initialisation, normally before an
// application exists, and so from the fallback colours. They are plain values: after a change to
// the style variables they must be calculated again.
TColor xClWindowAlt = xColorBrightenF(xClStyleWindow, -20);
TColor xClSelectLight = xColorBrightenF(xClStyleHighlight, 50);
// A copy, not an alias; setting xClSelectLight later leaves it as it was.
TColor xClHighlightLight = xClSelectLight;
// Paired by index with xClLogBack, so change both together: the last entry is white on the red
// that the entry before it uses as its text colour.
std::array<TColor, 6> xClLogFont = {xHexRgbF(0x808080), xHexRgbF(0xBA55D3), xHexRgbF(0xD3D3D3),
                                    xHexRgbF(0x9370DB), xHexRgbF(0xCD5C5C), xHexRgbF(0xFFFFFF)};
std::array<TColor, 6> xClLogBack = {xHexRgbF(0x202020), xHexRgbF(0x202020), xHexRgbF(0x202020),
                                    xHexRgbF(0x202020), xHexRgbF(0x202020), xHexRgbF(0xCD5C5C)};
