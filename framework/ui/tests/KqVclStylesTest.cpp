/*
 * Loads styles by built-in name and from style files, then checks the colours, the style sheet and
 * the messages that result. StyleApplyF does the work and reports failure by false or an
 * exception; StyleLoadP takes the same names and adds messages, which a recording sink collects.
 * The style, its colours and the sheet belong to the whole application, so what one test sets is
 * still there for the next unless it is put back.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QStyle>

#include "KqIOUtils.h"
#include "KqUiTestSupport.h"
#include "KqVclStyles.h"
#include "TestKit.h"

namespace {

// Switches debug mode on for one scope. The destructor also runs when an ASSERT leaves the test
// early, but it sets false and not the earlier value, so these must not be nested.
struct TDebugOn {
  TDebugOn() { fDebugMode = true; }
  ~TDebugOn() { fDebugMode = false; }
};

QString sQ(const std::filesystem::path& x) {
  return QString::fromStdString(x.string());
}

TEST(KqVclStyles, BuiltInStyleIsAssignedByName) {
  xUiAppF();
  TDebugOn xDebug;
  TRecordingSink xSink;
  // No such file is needed: the name without folder and extension, "fusion", is that of a built-in
  // style.
  StyleLoadP("/nowhere/fusion.vsf");
  EXPECT_EQ(xSink.xTexts(), QStringList{"Assign style [fusion]"});
  EXPECT_EQ(QApplication::style()->name().toLower(), "fusion");
  EXPECT_EQ(xClStyleHighlight, xColorFromQColorF(QApplication::palette().color(QPalette::Highlight)));
  // A plain RGB value passes through unchanged, while a system colour such as clHighlight is
  // replaced by the style's own.
  EXPECT_EQ(xStyleColorF(xRgbF(1, 2, 3)), xRgbF(1, 2, 3));
  EXPECT_EQ(xStyleColorF(clHighlight), xClStyleHighlight);
}

TEST(KqVclStyles, StyleFileSetsColoursAndTheLightInterfaceColours) {
  xUiAppF();
  TDebugOn xDebug;
  testkit::TempDir xDir;
  testkit::writeFile(xDir.path() / "dark.vsf",
                     "# our style\n[Style]\nBase=Fusion\n[Colors]\nWindow=#FFFFFF\nHighlight=#006DB2\n"
                     "BtnFace=#1a1a1a\n[Sheet]\nQToolTip { color: #ffffff; }\n");
  TRecordingSink xSink;
  StyleLoadP(sQ(xDir.path() / "dark.vsf"));
  EXPECT_EQ(xSink.xTexts(), QStringList{"Load style [" + sQ(xDir.path() / "dark.vsf") + "]"});
  EXPECT_EQ(xClStyleWindow, xRgbF(255, 255, 255));
  EXPECT_EQ(xClStyleBtnFace, xRgbF(0x1A, 0x1A, 0x1A));
  EXPECT_EQ(xClStyleHighlight, xRgbF(0x00, 0x6D, 0xB2));
  EXPECT_EQ(xColorToHslF(xClWindowAlt).iL, 80);
  const THsl h = xColorToHslF(xClStyleHighlight);
  // #006DB2 has no red and is darker than half, so it is fully saturated; the light variant keeps
  // a quarter of that, by integer division.
  EXPECT_EQ(xColorToHslF(xClHighlightLight).iS, h.iS / 4);
  EXPECT_EQ(xClSelectLight, xClHighlightLight);
  EXPECT_TRUE(qApp->styleSheet().contains("QToolTip"));

  // a dark window gets a lighter alternate colour
  testkit::writeFile(xDir.path() / "d2.vsf", "[Colors]\nWindow=#1A1A1A\n");
  StyleLoadP(sQ(xDir.path() / "d2.vsf"));
  EXPECT_EQ(xColorToHslF(xClWindowAlt).iL, xColorToHslF(xClStyleWindow).iL + 20);

  testkit::writeFile(xDir.path() / "bad.vsf", "[Colors]\nWindow=white\n");
  EXPECT_THROW(StyleApplyF(sQ(xDir.path() / "bad.vsf")), EOwnGeneral);
  testkit::writeFile(xDir.path() / "bad2.vsf", "[Colors]\nNoSuchColour=#FFFFFF\n");
  EXPECT_THROW(StyleApplyF(sQ(xDir.path() / "bad2.vsf")), EOwnGeneral);
  // Takes the sheet and the file's colours off the application again, as the next test expects the
  // default window colour.
  qApp->setStyleSheet(QString());
  StyleApplyF("Fusion");
}

TEST(KqVclStyles, MissingStylesAreReportedAndTheDefaultStays) {
  xUiAppF();
  TRecordingSink xSink;
  // A missing style is no exception here, just false. Both calls together leave one entry, a
  // warning that also names the fallback style that was tried.
  EXPECT_FALSE(StyleApplyF("/nowhere/none.vsf"));
  StyleLoadP("/nowhere/none.vsf");
  ASSERT_EQ(xSink.xEntries.size(), 1);
  EXPECT_EQ(xSink.xEntries[0].sText, "None of the styles [/nowhere/none.vsf] or [Halvorent.vsf] found");
  EXPECT_EQ(xSink.xEntries[0].eLt, ltWarning);
  EXPECT_EQ(xClStyleWindow, xColorToRgbF(clWindow));
}

}  // namespace
