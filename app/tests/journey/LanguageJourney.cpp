// One language at a time, as a user meets it: a first start under a system
// locale that is not German comes up in English (menus, tool bar, frames and
// status line alike); the user picks German in the language menu, and the next
// start comes up in German although the system's language is still English.
// Each menu is opened and photographed in both languages.
#include <QMenuBar>
#include <QToolButton>

#include "KqInstance.h"
#include "../LangTexts.h"
#include "KqLang.h"
#include "LasFiles.h"
#include "MainTavenor.h"
#include "TavenorJourney.h"

namespace {

using namespace journey;

// A system locale that is not German.
void LanguageSetUpP() {
  qputenv("LANG", "C");
  qputenv("LC_ALL", "C");
}

QStringList asMenuTitlesF(TfmMainTavenor& xMain) {
  QStringList as;
  for (QAction* x : xMain.menuBar()->actions()) as << QString(x->text()).remove(u'&');
  return as;
}

// Opens every menu of the menu bar in turn and photographs it.
void MenusShotP(TfmMainTavenor& xMain, const QString& sLang) {
  for (const QString& s : asMenuTitlesF(xMain)) {
    MenuP({s});
    QMenu* xMenu = nullptr;
    for (QAction* x : xMain.menuBar()->actions())
      if (QString(x->text()).remove(u'&') == s) xMenu = x->menu();
    ASSERT_TRUE(xMenu && fWaitF([&] { return xMenu->isVisible(); }, 10000)) << s.toStdString();
    PumpP(300);
    ShotP(sLang + QStringLiteral("_menu_") + s.section(u' ', 0, 0).toLower());
    KeyP(QStringLiteral("Escape"));
    ASSERT_TRUE(fWaitF([&] { return !xMenu->isVisible(); }, 10000));
  }
}

TEST(LanguageJourney, EnglishUnderTheSystemLocaleThenGermanAsChosen) {
  LanguageSetUpP();
  TfmMainTavenor& xMain = xStartF();
  ASSERT_EQ(int(xKqLang->LangIsoApplication()), int(eLi_en));
  ASSERT_TRUE(fWaitF([&] { return xMain.frLasFiles && xMain.frLasFiles->FileCount() >= 5; }));
  PumpP(1500);
  EXPECT_EQ(asMenuTitlesF(xMain), (QStringList{"File", "Function", "View", "Help"}));
  EXPECT_EQ(xMain.btnConsole->text(), "Console");
  EXPECT_EQ(xMain.frLasFiles->Caption(), "Files");
  ShotP("en_start");
  MenusShotP(xMain, QStringLiteral("en"));
  const langtexts::TTexts xEn = langtexts::xTextsF();

  // German from the language menu: the whole window follows at once
  MenuP({"File", "Language", "German"});
  ASSERT_TRUE(fWaitF([] { return xKqLang->LangIsoApplication() == eLi_de; }));
  PumpP(500);
  EXPECT_EQ(asMenuTitlesF(xMain), (QStringList{"Datei", "Funktion", "Ansicht", "Hilfe"}));
  EXPECT_EQ(xMain.btnConsole->text(), "Konsole");
  EXPECT_EQ(xMain.frLasFiles->Caption(), "Dateien");
  ShotP("de_switched");
  // every text of the window and its frames (the 3D view's panels too) changed
  const QStringList xSame = langtexts::xSameF(langtexts::xTextsF(), xEn);
  EXPECT_TRUE(xSame.isEmpty()) << "not translated (" << xSame.size() << "):\n" << xSame.join(u'\n').toStdString();
  CloseP();
  EXPECT_EQ(iRestartF("LanguageJourney.NextStartKeepsTheLanguageChosen"), 0);
}

// The second start: the stored choice wins over the system's language.
TEST(LanguageJourney, NextStartKeepsTheLanguageChosen) {
  JOURNEY_RESTART_ONLY();
  LanguageSetUpP();
  TfmMainTavenor& xMain = xStartF();
  ASSERT_EQ(int(xKqLang->LangIsoApplication()), int(eLi_de));
  ASSERT_TRUE(fWaitF([&] { return xMain.frLasFiles && xMain.frLasFiles->FileCount() >= 5; }));
  PumpP(1500);
  EXPECT_EQ(asMenuTitlesF(xMain), (QStringList{"Datei", "Funktion", "Ansicht", "Hilfe"}));
  EXPECT_EQ(xMain.frLasFiles->Caption(), "Dateien");
  ShotP("de_start");
  MenusShotP(xMain, QStringLiteral("de"));
}

}  // namespace
