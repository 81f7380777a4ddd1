// One language at a time, as a user meets it: a first start under a system
// locale that is not German comes up in English (menus, tool bar, frames and
// status line alike); the user picks German in the language menu, and the next
// start comes up in German although the system's language is still English.
// Each menu is opened and photographed in both languages. In English, a
// journey through the main features (the file list, the 3D view's cut, number
// edits and pick, the console with its assistant and result pane, the colour
// maps and the run statistics) leaves no German text of the language file
// anywhere: not in captions, nor in what the program writes while it runs
// (status line, hints, result headers, assistant rows, list and table cells).
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QMenuBar>
#include <QScrollArea>
#include <QRadioButton>
#include <QToolButton>

#include "KqInstance.h"
#include "../LangTexts.h"
#include "KqLang.h"
#include "KqVclEditNumTbr.h"
#include "KqVclProjJson.h"
#include "KqVclTextEditor.h"
#include "../../../framework/ui/tests/KqUiTestSupport.h"
#include "BrekkanList.h"
#include "DataUser.h"
#include "LasColorArray.h"
#include "LasColorMap.h"
#include "LasColorPropItem.h"
#include "LasColorPropList.h"
#include "LasGL3dProp.h"
#include "KqVclEditTxt.h"
#include "KqVclGridDb.h"
#include "LasConsole.h"
#include "LasConsoleRes.h"
#include "LasFiles.h"
#include "LasGL3dControl.h"
#include "LasGL3dViewPool.h"
#include "LasViewFileLas.h"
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

// The tool list's legend: what it says and its hint.
QStringList asLegendF(TfmMainTavenor& xMain) {
  TfrBrekkanList* x = xMain.frBrekkanList;
  return x ? QStringList{x->xlbLegendT1->text(), x->xlbHintBrekkan->text(), x->xlbHintBrekkan->toolTip()}
           : QStringList();
}

// The labels of the project's open dialog, opened from the menu as a user
// does; the folder it shows comes back in sDir. Closed with Escape.
QStringList asProjectDialogF(TfmMainTavenor& xMain, QString& sDir) {
  QStringList as;
  OnModalP([&](QWidget* xDlg) {
    PumpP(500);
    if (auto* x = qobject_cast<QFileDialog*>(xDlg)) {
      sDir = QDir(x->directory()).absolutePath();
      for (QLabel* l : x->findChildren<QLabel*>())
        if (l->isVisible() && !l->text().isEmpty()) as << QString(l->text()).remove(u'&');
    }
    ShotP(QStringLiteral("project_dialog"));
    KeyP(QStringLiteral("Escape"));
  });
  xMain.frKqProj->acProjOpen->trigger();
  return as;
}

// The toolkit's English labels of its file dialog.
const QStringList asFileDialogEn = {"Look in:", "File name:", "Files of type:"};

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
  // contents the switch does not walk follow as well: the tool list's legend
  const QStringList asLegend = asLegendF(xMain);
  ASSERT_EQ(asLegend.size(), 3);
  EXPECT_EQ(asLegend[0], "Legende");
  EXPECT_TRUE(asLegend[1].startsWith("Argument [") && asLegend[1].endsWith("] vorhanden")) << asLegend[1].toStdString();
  // the toolkit's own dialogs speak German too, and a project opens from the current one's folder
  QString sDir;
  const QStringList asDialog = asProjectDialogF(xMain, sDir);
  EXPECT_FALSE(asDialog.isEmpty());
  for (const QString& s : asFileDialogEn) EXPECT_FALSE(asDialog.contains(s)) << s.toStdString();
  EXPECT_EQ(sDir, QFileInfo(xDemoF().sProject).absolutePath());
  CloseP();
  EXPECT_EQ(iRestartF("LanguageJourneyRestarted.NextStartKeepsTheLanguageChosen"), 0);
}

// The second start: the stored choice wins over the system's language.
TEST(LanguageJourneyRestarted, NextStartKeepsTheLanguageChosen) {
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

// The journey in English. Every status text on the way is kept: a text that
// a later step replaces counts as well.
TEST(LanguageJourney, EnglishThroughTheMainFeaturesLeavesNoGerman) {
  LanguageSetUpP();
  TfmMainTavenor& xMain = xStartF();
  ASSERT_EQ(int(xKqLang->LangIsoApplication()), int(eLi_en));
  QStringList asStatus;
  const auto StatusKeepP = [&] {
    const QString s = xMain.xlbInfo->text();
    if (!s.isEmpty() && (asStatus.isEmpty() || asStatus.last() != s)) asStatus << s;
  };
  // a wait that keeps every status text it sees
  const auto fSeenF = [&](const std::function<bool()>& xCond, int iMs = 60000) {
    return fWaitF([&] {
      StatusKeepP();
      return xCond();
    }, iMs);
  };
  TfrLasGL3dViewPool* v = xMain.frLasGL3dView;
  ASSERT_TRUE(v);
  TLasViewFileLas* l = nullptr;
  ASSERT_TRUE(fSeenF([&] {
    return xMain.frLasFiles && xMain.frLasFiles->FileCount() >= 5 && v->xListLasViewFile->fLvfSelectedLasF(l) &&
           !l->xListPgF().axItems.empty();
  }));
  TfrLasGL3dControl* c = v->frControl;

  // The 3D view: no box, the cut along X, a number edit entered, the cut off.
  ClickP(c->cbxBoundingBox, QPoint(8, c->cbxBoundingBox->height() / 2));
  ASSERT_TRUE(fSeenF([c] { return !c->cbxBoundingBox->isChecked(); }));
  ActionClickP(c->acCutX);
  ASSERT_TRUE(fSeenF([c] { return c->acCutX->isChecked() && c->pnlCutDetail->isVisible(); }));
  PumpP(300);
  StatusKeepP();
  ShotP("en_cut");
  ClickP(c->frCutWidth->edValue);
  EXPECT_TRUE(fSeenF([&] { return asStatus.join(u'|').contains("Step of numeric inputs"); }, 20000));
  ActionClickP(c->acCutOff);
  EXPECT_TRUE(fSeenF([&] { return asStatus.join(u'|').contains("Keypad:"); }, 20000));

  // A pick among many points: the pick list, its hint and the status line.
  if (!c->cbxPickInfo->isChecked()) ClickP(c->cbxPickInfo, QPoint(8, c->cbxPickInfo->height() / 2));
  ASSERT_TRUE(fSeenF([c] { return c->cbxPickInfo->isChecked(); }));
  ASSERT_TRUE(v->xListLasViewFile->fLvfSelectedLasF(l));
  const auto& h = l->xVkdF().xHeader;  // the cloud's middle, in the file's coordinates
  l->PointsNearGetP({(h.min_x + h.max_x) / 2, (h.min_y + h.max_y) / 2, (h.min_z + h.max_z) / 2}, {1000, 1000, 1000});
  EXPECT_TRUE(fSeenF([&] { return !l->fNearSearchRunningF() && l->LpaNear().iCountF() > 100; }));
  EXPECT_TRUE(fSeenF([&] { return c->lbPickInfoHint->text().contains("picked"); }, 20000))
      << c->lbPickInfoHint->text().toStdString();
  EXPECT_TRUE(fSeenF([&] { return asStatus.join(u'|').contains("More than 100 points nearby"); }, 20000));
  ShotP("en_pick");

  // Another file chosen in the list: its box stays hidden as unticked.
  QListView* xList = xMain.frLasFiles->ListView();
  QModelIndex xOther;
  for (int i = 0; i < xList->model()->rowCount() && !xOther.isValid(); ++i)
    if (xList->model()->index(i, 0).data().toString() == "terrain_f3.las") xOther = xList->model()->index(i, 0);
  ASSERT_TRUE(xOther.isValid());
  TLasViewFileLas* lFirst = l;
  ClickP(xList->viewport(), xList->visualRect(xOther).center());
  EXPECT_TRUE(fSeenF([&] { return v->xListLasViewFile->fLvfSelectedLasF(l) && l != lFirst && !l->xListPgF().axItems.empty(); }));
  PumpP(500);
  v->xListLasViewFile->IterateAllP([](TLasViewFile* x) {
    EXPECT_FALSE(x->xBorderF()->fEdgesDrawnF()) << x->sInfoF().toStdString();
  });

  // The console: the assistant for an internal command, then a tool run and its pane.
  TfrLasConsole* fr = xMain.frLasConsole;
  ASSERT_TRUE(fr);
  ClickP(xMain.btnConsole);
  ASSERT_TRUE(fSeenF([&] { return fr->textConsole->isVisible() && !fr->textConsole->visibleRegion().isEmpty(); }));
  ClickP(fr->textConsole->viewport());
  KeyP("Ctrl+A");
  KeyP("Delete");
  TypeP("typ");
  EXPECT_TRUE(fSeenF([&] { return fr->PopupShowing(); }, 20000));
  PumpP(300);
  QStringList asAssistant = langtexts::asCellTextsF();
  EXPECT_TRUE(asAssistant.contains("Writes a text file")) << asAssistant.join(" | ").toStdString();
  ShotP("en_assistant");
  // its footer whole
  for (QWidget* x : QApplication::allWidgets())
    if (x->inherits("TfrLasConsolePopup")) {
      auto* lb = x->findChild<QLabel*>(QStringLiteral("xlbInfo"));
      ASSERT_TRUE(lb);
      asAssistant << lb->text();
      EXPECT_TRUE(lb->text().startsWith("Ctrl-Space")) << lb->text().toStdString();
      EXPECT_EQ(asCutCaptionsF(x).filter(QStringLiteral("xlbInfo")), QStringList());
    }
  KeyP("Escape");
  EXPECT_TRUE(fSeenF([&] { return !fr->PopupShowing(); }, 20000));
  ClickP(fr->textConsole->viewport());
  KeyP("End");
  for (int i = 0; i < 3; ++i) KeyP("BackSpace");
  KeyP("Escape");
  ASSERT_TRUE(fSeenF([&] { return fr->textConsole->toPlainText().isEmpty(); }, 20000))
      << fr->textConsole->toPlainText().toStdString();
  TypeP("quistal -i terrain_f1.las");
  KeyP("Escape");
  KeyP("Ctrl+Return");
  TLasRunItem* xRun = nullptr;
  ASSERT_TRUE(fSeenF([&] {
    return fr->xListLri->fLasRunItemOfLineF(0, xRun) && xRun->eLrisState == lrisDone && xRun->xFrOut &&
           xRun->xFrOut->isVisible();
  }));
  PumpP(300);
  const QString sLines = xRun->xFrOut->xlbLines->text();
  EXPECT_TRUE(QRegularExpression("^\\d+ lines$").match(sLines).hasMatch()) << sLines.toStdString();
  ShotP("en_console");

  // The colour maps and the run statistics.
  xMain.acLasColorMap->trigger();
  xMain.acLasExecStat->trigger();
  PumpP(1000);
  StatusKeepP();
  ShotP("en_maps_statistics");

  // Every colour map in its editor: descriptions and entries in English.
  QStringList asMaps;
  TfrLasColorMap* xFrMaps = TfrLasColorMap::xInstF();
  ASSERT_TRUE(xFrMaps && xFrMaps->xDockPanelF());
  xFrMaps->xDockPanelF()->raise();  // in front of the run statistics
  ASSERT_TRUE(fWaitF([&] { return xFrMaps->isVisible() && !xFrMaps->visibleRegion().isEmpty(); }));
  TKqVclGridDb* g = xFrMaps->dgd;
  ASSERT_TRUE(fWaitF([&] { return g->model() && g->model()->rowCount() > 5; }));
  TfrKqVclColorMapList* xEd = xFrMaps->xFrCm;
  // the first map by a click, every next one by the arrow key
  g->scrollTo(g->model()->index(0, 0));
  PumpP(300);
  ClickP(g->viewport(), g->visualRect(g->model()->index(0, g->columnAt(4))).center());
  for (int r = 0; r < g->model()->rowCount(); ++r) {
    if (r > 0) KeyP(QStringLiteral("Down"));
    ASSERT_TRUE(fWaitF([&] {
      return g->currentIndex().row() == r &&
             xEd->frEditName->ValueText() == xFrMaps->xDm->tbColorMap->FieldByName("ColorMap")->AsString();
    }, 20000)) << "map row " << r << " of " << g->currentIndex().row() << ": " << xEd->frEditName->ValueText().toStdString();
    asMaps << xEd->frEditDescription->ValueText();
    for (int i = 0; i < xEd->Count(); ++i) asMaps << static_cast<TfrKqVclColorMapLitem*>(xEd->Item(i))->edDesc->text();
    if (xEd->frEditName->ValueText() == "Ret") {
      ShotP("en_map_returns");
      EXPECT_EQ(xEd->frEditDescription->ValueText(), "Return number");
    }
  }

  // The colouring window's assignment list for the modes whose maps name their ends.
  TfrLasGL3dProp* p = v->frProp;
  PanelToFrontP(v->dock3dView, v->pnlProp);
  QStringList asRows;
  struct TMode {
    QRadioButton* rbt;
    const char* sFirst;  // the first row
  };
  for (const TMode& m : {TMode{p->rbtColorIntensity, "0|Weak"}, TMode{p->rbtColorReturn, "0|None"},
                         TMode{p->rbtColorScanAngle, "0|Left"}}) {
    SightP(m.rbt);
    ClickP(m.rbt, QPoint(8, m.rbt->height() / 2));
    ASSERT_TRUE(fWaitF([&] { return m.rbt->isChecked(); }));
    // the colouring window, opened for the mode chosen
    SightP(p->btnColorExtended);
    ClickP(p->btnColorExtended);
    ASSERT_TRUE(fWaitF([p] { return p->xFmColorEx && p->xFmColorEx->isVisible(); }));
    TfrKqLasColorArray* a = static_cast<TfrLasColorPropItem*>(p->frLasColorPropList->Item(0))->frLca;
    EXPECT_TRUE(fWaitF([&] { return a->isVisible() && a->sRowTextF(0) == m.sFirst; }, 20000))
        << m.sFirst << ": " << a->sRowTextF(0).toStdString();
    for (int i = 0; i < a->clArray->count(); ++i) asRows << a->sRowTextF(i).section(u'|', 1);
    if (m.rbt == p->rbtColorReturn) {
      EXPECT_EQ(a->sRowTextF(7), "7|7 and more");
      ShotP("en_colouring_rows");
    }
    p->xFmColorEx->hide();
    PumpP(200);
  }

  // The project dialog: the toolkit's English, in the project's folder.
  QString sDir;
  const QStringList asDialog = asProjectDialogF(xMain, sDir);
  for (const QString& s : asFileDialogEn) EXPECT_TRUE(asDialog.contains(s)) << s.toStdString();
  EXPECT_EQ(sDir, QFileInfo(xDemoF().sProject).absolutePath());

  // Everything shown, and everything the status line said on the way.
  QStringList asAll = asStatus;
  asAll << asMaps << asRows << asLegendF(xMain);
  asAll << c->lbPickInfoHint->text() << sLines << asAssistant << langtexts::asCellTextsF();
  for (const QString& s : langtexts::xTextsF()) asAll << s;
  const QStringList asGerman = langtexts::asGermanInF(asAll);
  EXPECT_TRUE(asGerman.isEmpty()) << "German in English (" << asGerman.size() << "):\n"
                                  << asGerman.join(u'\n').toStdString();
  // the status texts the journey passed, in English
  for (const char* s : {"Cut along the X axis", "Step of numeric inputs", "Keypad:", "More than 100 points nearby"})
    EXPECT_TRUE(asStatus.join(u'|').contains(QString::fromUtf8(s))) << s << ": " << asStatus.join(" | ").toStdString();
}

}  // namespace
