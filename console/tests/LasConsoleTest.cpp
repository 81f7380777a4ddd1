// The console frame without runs: the insert operations other frames use,
// saving as a script, the project part, the user mode, tool discovery, the
// help context, the token colours and the markdown highlighter shipped
// beside the program.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QSplitter>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolBar>

#include "KqIOUtils.h"
#include "KqProjTextLimit.h"
#include "KqStrings.h"
#include "KqTestSupport.h"

#include "ConsoleRig.h"

namespace {

QString sTextF(const TConsoleRig& x) { return x.fr->textConsole->toPlainText(); }

TEST(Console, InsertOperations) {
  TConsoleRig x;
  TArgument xOut;
  xOut.sName = "o";
  xOut.sParamSample = "out.laz";
  const struct {
    const char* sText;
    int iCaretLine;
    std::function<void(TfrLasConsole*)> xDo;
    const char* sAfter;
  } axCases[] = {
      // The tools folder holds quistal64: the command takes that name.
      {"quistal -i a.laz", 0, [](TfrLasConsole* f) { f->AddCommandP("dunmere -v"); }, "dunmere64 -v -i a.laz"},
      {"-i a.laz", 0, [](TfrLasConsole* f) { f->AddCommandP("quistor"); }, "quistor -i a.laz"},
      {"", 0, [](TfrLasConsole* f) { f->AddCommandP("quistor"); }, "quistor"},
      {"x\nquistal -i a.laz ^\n  -v", 2, [](TfrLasConsole* f) { f->AddCommandP("quistor"); },
       "x\nquistor -i a.laz ^\n  -v"},
      {"quistal -i a.laz", 0, [](TfrLasConsole* f) { f->AddFileP("b.laz"); }, "quistal -i b.laz a.laz"},
      {"quistal", 0, [](TfrLasConsole* f) { f->AddFileP("my scan.laz"); }, "quistal -i 'my scan.laz'"},
      {"quistal -v", 0, [](TfrLasConsole* f) { f->AddFileP("b.laz"); }, "quistal -i b.laz -v"},
      {"quistal -i", 0, [](TfrLasConsole* f) { f->AddFileP("b.laz"); }, "quistal -i b.laz"},
      {"quistal -i a.laz -o x.laz -v", 0, [&](TfrLasConsole* f) { f->AddArgumentP(xOut); },
       "quistal -i a.laz -o out.laz -v"},
      {"quistal -i a.laz ^\n-v", 1, [&](TfrLasConsole* f) { f->AddArgumentP(xOut); }, "quistal -i a.laz ^\n-v -o out.laz"},
      {"quistal", 0, [](TfrLasConsole* f) { f->AddFullLineP("quistor -i a.laz"); }, "quistal\nquistor -i a.laz\n"},
  };
  ASSERT_TRUE(x.fWaitF([&] { return x.fr->fHistUpdateDoneF(); }));
  for (const auto& c : axCases) {
    x.TextSetP(c.sText);
    x.fr->textConsole->CaretSetP(c.iCaretLine, 0);
    c.xDo(x.fr);
    EXPECT_EQ(sTextF(x), c.sAfter) << c.sText;
  }
  // The added line is a command of its own.
  TLasRunItem* xItem = x.xItemF(1);
  ASSERT_TRUE(xItem);
  EXPECT_EQ(xItem->eLriType, lriBrekkan);
  EXPECT_EQ(x.fr->textConsole->CaretLine(), 2);
}

TEST(Console, LoadingAScriptAsksBeforeReplacingText) {
  TConsoleRig x;
  x.WriteP("run.sh", "quistal -i a.laz\n");
  x.TextSetP("old text");
  for (const char* sAnswer : {"No", "Yes"}) {
    ModalAnswerP([&](QDialog* xDlg) { xDlg->findChild<QPushButton*>(sAnswer)->click(); });
    x.fr->LoadFromFileP(x.sFolder + "run.sh");
  }
  EXPECT_EQ(sTextF(x), "quistal -i a.laz\n");
  EXPECT_EQ(x.xItemF(0)->eLriType, lriBrekkan);
}

TEST(Console, SaveAsScriptNamesTheFileFromItsFirstComment) {
  TConsoleRig x;
  int iAsked = 0;
  x.fr->xSaveNameAskF = [&] {
    ++iAsked;
    return x.sFolder + "asked" + QString::number(iAsked);
  };
  x.TextSetP(":: build.sh\nquistal -i a.laz");
  x.fr->acSaveAsCmd->trigger();
  EXPECT_EQ(iAsked, 0);
  EXPECT_EQ(x.xHost.iRefreshes, 1);
  QFile f(x.sFolder + "build.sh");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), ":: build.sh\nquistal -i a.laz\n");
  for (const char* s : {":: notes\nquistal", "# build.txt\nquistal"}) {
    x.TextSetP(s);
    x.fr->acSaveAsCmd->trigger();
  }
  EXPECT_EQ(iAsked, 2);
  EXPECT_TRUE(QFile::exists(x.sFolder + "asked1.sh"));
  EXPECT_TRUE(QFile::exists(x.sFolder + "asked2.sh"));
  // "#" names a script too; an empty editor saves nothing.
  x.TextSetP("# nightly.cmd\nquistal");
  x.fr->acSaveAsCmd->trigger();
  EXPECT_TRUE(QFile::exists(x.sFolder + "nightly.cmd"));
  x.TextSetP("  ");
  x.fr->acSaveAsCmd->trigger();
  EXPECT_EQ(iAsked, 2);
  EXPECT_EQ(QDir(x.sFolder).entryList({"*.tmp", "*.part*"}, QDir::Files).size(), 0);
}

// Lines of a project beyond the editor's limits (one long line, or too much
// text) are not laid out: the editor says so in a comment, takes no edit, and
// the project is saved with the lines unchanged, to the byte.
TEST(Console, LinesTooLargeToEditAreKeptUnchanged) {
  TConsoleRig x;
  const struct {
    const char* sName;
    std::string sText;
  } ax[] = {
      {"one line beyond the limit", "quistal -i " + std::string(size_t(projtext::ciLineMax), 'b') + " \xc3\xa4"},
      {"too many characters", std::string(size_t(projtext::ciCharsMax), '\n') + "quistal"},
  };
  for (const auto& c : ax) {
    SCOPED_TRACE(c.sName);
    x.fr->fProjLoadF(TKqJson{{"Console", c.sText}});
    const QString sShown = sTextF(x);
    EXPECT_LT(sShown.size(), 1000) << "the editor holds the lines";
    EXPECT_TRUE(sShown.startsWith(u"# ") && sShown.contains(QStringLiteral("unverändert"))) << sShown.toStdString();
    EXPECT_TRUE(x.fr->textConsole->isReadOnly());
    TKqJson j = TKqJson::object();
    x.fr->ProjSaveP(j);
    EXPECT_TRUE(j["Console"].get<std::string>() == c.sText) << "the lines changed on saving";
  }
  // the next project's lines are the editor's again
  x.fr->fProjLoadF(TKqJson{{"Console", "quistal -i a.laz"}});
  EXPECT_FALSE(x.fr->textConsole->isReadOnly());
  TKqJson j = TKqJson::object();
  x.fr->ProjSaveP(j);
  EXPECT_EQ(j["Console"], "quistal -i a.laz");
}

// Every writer of the editor's text, over lines of the project kept
// unchanged and over lines the editor holds: kept lines refuse the change with
// a word on the status line, mark nothing and are what the project saves and
// "Save to file" writes; otherwise each writer changes the text.
TEST(Console, WritersRefuseKeptLinesAndSaySo) {
  TConsoleRig x;
  ASSERT_TRUE(x.fWaitF([&] { return x.fr->fHistUpdateDoneF(); }));
  x.WriteP("run.sh", "quistor -i b.laz\n");
  TArgument xOut;
  xOut.sName = "o";
  xOut.sParamSample = "out.laz";
  const std::string sKept = "quistal -i " + std::string(size_t(projtext::ciLineMax), 'b') + " \xc3\xa4\n# end";
  const struct {
    const char* sName;
    std::function<void(TfrLasConsole*)> xDo;
    const char* sSays = "nichts eingefügt";
  } axWriters[] = {
      // the tool list's add
      {"AddCommand", [](TfrLasConsole* f) { f->AddCommandP("dunmere"); }},
      {"AddArgument", [&](TfrLasConsole* f) { f->AddArgumentP(xOut); }},
      // the file list's "insert into console"
      {"AddFile", [](TfrLasConsole* f) { f->AddFileP("a.laz"); }},
      {"AddFullLine", [](TfrLasConsole* f) { f->AddFullLineP("quistor -i a.laz"); }},
      // the Quistal view's run (a comment: nothing starts)
      {"AddFullLineRun", [](TfrLasConsole* f) { f->AddFullLineRunP("# quistal -i a.laz"); }},
      // "open file in console", answered Yes where it asks
      {"LoadFromFile", [&](TfrLasConsole* f) { f->LoadFromFileP(x.sFolder + "run.sh"); }},
      // the editor's own menu, answered Yes where it asks
      {"ClearAll",
       [](TfrLasConsole* f) {
         for (QAction* a : f->textConsole->xPpm->actions())
           if (a->text() == sTranslateF(QStringLiteral("Alles löschen"))) a->trigger();
       },
       "nichts gelöscht"},
  };
  for (const bool fKept : {true, false}) {
    for (const auto& w : axWriters) {
      SCOPED_TRACE(std::string(w.sName) + (fKept ? " over kept lines" : " over editable lines"));
      const std::string sLoaded = fKept ? sKept : std::string("quistal -i a.laz");
      x.fr->fProjLoadF(TKqJson{{"Console", sLoaded}});
      const QString sShown = sTextF(x);
      const int iMarked = x.xHost.iProjChanged;
      int iAsked = 0;
      QTimer xAnswer;  // answers the overwrite question, gone with the case
      QObject::connect(&xAnswer, &QTimer::timeout, [&] {
        auto* xDlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!xDlg || !xDlg->isVisible()) return;
        ++iAsked;
        xDlg->findChild<QPushButton*>("Yes")->click();
      });
      xAnswer.start(10);
      TRecordingSink xSink(true);
      w.xDo(x.fr);
      TKqJson j = TKqJson::object();
      x.fr->ProjSaveP(j);
      if (fKept) {
        EXPECT_EQ(sTextF(x), sShown);
        EXPECT_EQ(x.xHost.iProjChanged, iMarked) << "marked";
        EXPECT_EQ(iAsked, 0);
        EXPECT_TRUE(j["Console"].get<std::string>() == sKept) << "the kept lines changed on saving";
        ASSERT_EQ(xSink.xStatus.size(), 1) << xSink.xStatus.join(u"|").toStdString();
        EXPECT_TRUE(xSink.xStatus[0].contains(QString::fromUtf8(w.sSays))) << xSink.xStatus[0].toStdString();
      } else {
        EXPECT_NE(sTextF(x), sShown);
        EXPECT_GT(x.xHost.iProjChanged, iMarked) << "not marked";
        EXPECT_EQ(j["Console"].get<std::string>(), sTextF(x).toStdString());
      }
    }
  }
  // "Save to file" writes the kept lines, to the byte
  x.fr->fProjLoadF(TKqJson{{"Console", sKept}});
  x.fr->xSaveNameAskF = [&] { return x.sFolder + "kept.sh"; };
  x.fr->acSaveAsCmd->trigger();
  QFile f(x.sFolder + "kept.sh");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll().toStdString() == sKept + "\n") << "not the kept lines";
}

TEST(Console, ProjectKeepsTextAndClampedHeight) {
  TConsoleRig x;
  x.TextSetP("quistal -i a.laz");
  TKqJson j = TKqJson::object();
  x.fr->ProjSaveP(j);
  EXPECT_EQ(j["Console"], "quistal -i a.laz");
  EXPECT_EQ(j["ConHeight"], x.fr->EditHeight());
  const struct {
    int iStored, iHeight;
  } axCases[] = {{5000, 560 - 30}, {10, 30}, {200, 200}};
  for (const auto& c : axCases) {
    TKqJson jIn = {{"Console", "quistor -i b.laz\n"}, {"ConHeight", c.iStored}};
    EXPECT_TRUE(x.fr->fProjLoadF(jIn));
    EXPECT_EQ(x.fr->EditHeight(), c.iHeight) << c.iStored;
  }
  EXPECT_EQ(x.xItemF(0)->sLineRun, "quistor -i b.laz");
  EXPECT_FALSE(x.fr->fProjLoadF(TKqJson{{"Console", "  \n"}}));
  x.fr->ProjResetP();
  EXPECT_TRUE(sTextF(x).isEmpty());
  EXPECT_TRUE(x.fr->xListLri->isEmpty());
}

// A console squeezed for a while (hidden in the simple mode, a panel made
// small) keeps its editor's height: grown again, the editor has it back.
TEST(Console, ASqueezedConsoleGivesTheEditorItsHeightBack) {
  TConsoleRig x;
  for (int iWanted : {0, 200}) {
    SCOPED_TRACE(iWanted);
    if (iWanted > 0) x.fr->fProjLoadF(TKqJson{{"Console", ""}, {"ConHeight", iWanted}});
    // the frame's panels settle as their layouts are handled, however busy the machine
    ASSERT_TRUE(x.fWaitF([&] { return x.fr->EditHeight() > 60; }, 5000)) << x.fr->EditHeight();
    const int iBefore = x.fr->EditHeight();
    x.fr->setGeometry(0, 0, 900, 70);
    EXPECT_TRUE(x.fWaitF([&] { return x.fr->EditHeight() == 30; }, 5000)) << x.fr->EditHeight();
    x.fr->setGeometry(0, 0, 900, 560);
    EXPECT_TRUE(x.fWaitF([&] { return x.fr->EditHeight() == iBefore; }, 5000))
        << x.fr->EditHeight() << " instead of " << iBefore;
  }
}

TEST(Console, SimpleUsersAlwaysRunVerbose) {
  TConsoleRig x;
  x.fr->cbxVerbose->setChecked(false);
  x.fr->UserModeChangeP(lumSimple, false);
  EXPECT_TRUE(x.fr->cbxVerbose->isChecked());
  EXPECT_FALSE(x.fr->cbxVerbose->isVisible());
  EXPECT_FALSE(x.fr->tbrTopRight->isVisible());
  EXPECT_FALSE(x.fr->sbxRunStack->isVisible());
  x.fr->UserModeChangeP(lumExpert, true);
  EXPECT_TRUE(x.fr->cbxVerbose->isVisible());
  EXPECT_TRUE(x.fr->sbxRunStack->isVisible());
}

TEST(Console, ToolDiscoveryFindsExecutablesByExactName) {
  TConsoleRig x;
  const QString sTools = x.sFolder + "tools/";
  QDir(x.sFolder).mkpath("tools");
  const struct {
    const char* sName;
    bool fExec;
  } axFiles[] = {{"quistal", true}, {"quistal64", true}, {"dunmere64", true}, {"quistor64", false},
                 {"tool.exe", true}, {"quistorx", true}};
  for (const auto& c : axFiles) {
    QFile f(sTools + c.sName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.setPermissions(c.fExec ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner : QFile::ReadOwner | QFile::WriteOwner);
  }
  x.xHost.sBrekkanDir = sTools;
  ASSERT_TRUE(x.fWaitF([&] { return x.fr->fHistUpdateDoneF(); }));
  const struct {
    const char* sTool;
    bool f32, f64;
  } axCases[] = {{"quistal", true, true}, {"dunmere", false, true}, {"quistor", false, false}, {"tool", false, false}};
  for (const auto& c : axCases) {
    const TDataBrekkanPtr& xDb = x.xCat.xCache->xDataBrekkan.xDataF(c.sTool);
    EXPECT_EQ(xDb->fHas32, c.f32) << c.sTool;
    EXPECT_EQ(xDb->fHas64, c.f64) << c.sTool;
  }
}

TEST(Console, HelpContextOfTheCaretToken) {
  TConsoleRig x;
  x.TextSetP("quistal -i a.laz -v\n\n# note");
  const struct {
    int iLine, iCol;
    const char* sContext;
  } axCases[] = {{0, 2, "quistal;"}, {0, 9, "quistal;-i"}, {0, 12, "quistal;-i"}, {0, 18, "quistal;-v"}, {1, 0, ""},
                 {2, 3, "#;"}};
  for (const auto& c : axCases) {
    x.fr->textConsole->CaretSetP(c.iLine, c.iCol);
    EXPECT_EQ(x.fr->sHelpContextGetF(), c.sContext) << c.iLine << ":" << c.iCol;
  }
  // The file after "-i" can be shown in the file list.
  x.fr->textConsole->CaretSetP(0, 12);
  EXPECT_TRUE(x.fr->acFileCurrentVisualize->isEnabled());
  x.fr->acFileCurrentVisualize->trigger();
  EXPECT_EQ(x.xHost.xSelected, QStringList({"a.laz"}));
  EXPECT_EQ(static_cast<ILasConsole*>(x.fr)->xNotiConsoleF(), x.fr->xNotiConsole);
  x.fr->textConsole->CaretSetP(0, 2);
  EXPECT_FALSE(x.fr->acFileCurrentVisualize->isEnabled());
}

TEST(Console, TokenColours) {
  TSampleCatalogue xCat;
  TLriStringLines xLines;
  xLines.xSl = {"dunmere -odir out -drop_class 2 -keep_class 6 7 -x 1", "echo hi", "# note", "cd .."};
  TListLri xList(&xLines, xCat.xCache.get());
  xList.MatchFullP();
  auto xTokenF = [&](int iLine, int iIdx) { return xList.at(iLine)->xListLt.at(iIdx); };
  const QColor xNone;
  const struct {
    int iLine, iIdx;
    const char *sFg, *sBg;
  } axCases[] = {
      {0, 0, "#ffffff", "#252526"},  // tool, new
      {0, 1, "#98fb98", ""},         // -odir has its one value
      {0, 2, "#daa520", ""},
      {0, 3, "#ffc0cb", ""},         // -drop_class wants two values, has one
      {0, 4, "#daa520", ""},         // its value
      {0, 5, "#ffc0cb", ""},         // -keep_class wants one, has two
      {0, 6, "#daa520", ""},
      {0, 7, "#ffc0cb", ""},         // the value too many
      {0, 8, "#ffffff", ""},         // -x is no argument of the tool
      {0, 9, "#ffffff", ""},
      {1, 0, "#87cefa", "#252526"},  // command
      {1, 1, "#87cefa", ""},
      {2, 0, "#f9ae57", ""},         // comment
      {3, 0, "#d3d3d3", "#252526"},  // internal
  };
  for (const auto& c : axCases) {
    const TTokenPaint p = TfrLasConsole::xTokenPaintF(xTokenF(c.iLine, c.iIdx));
    EXPECT_EQ(p.xFg.name(), c.sFg) << c.iLine << ":" << c.iIdx;
    EXPECT_EQ(p.xBg.isValid() ? p.xBg.name() : QString(), c.sBg) << c.iLine << ":" << c.iIdx;
  }
  // The first word's background follows the run state and then the result.
  const struct {
    TLasRunItmState eState;
    TLasRunItmRes eRes;
    const char* sBg;
  } axStates[] = {{lrisRunNow, lrirOk, "#4b0082"}, {lrisRunning, lrirOk, "#800080"}, {lrisDone, lrirOk, "#113a18"},
                  {lrisDone, lrirWarn, "#3a3a11"},  {lrisDone, lrirErr, "#3a1111"}};
  for (const auto& c : axStates) {
    xList.at(0)->eLrisState = c.eState;
    xList.at(0)->eLrirRes = c.eRes;
    EXPECT_EQ(TfrLasConsole::xTokenPaintF(xTokenF(0, 0)).xBg.name(), c.sBg);
  }
  EXPECT_EQ(TfrLasConsole::xTokenPaintF(TLriToken()).xFg, xNone);
}

// The foreground a highlighter gave the character at (line, column).
QColor xColourAtF(TKqTextEditor& x, int iLine, int iCol) {
  const QTextBlock b = x.document()->findBlockByNumber(iLine);
  for (const QTextLayout::FormatRange& r : b.layout()->formats())
    if (iCol >= r.start && iCol < r.start + r.length) return r.format.foreground().color();
  return QColor();
}

// The markdown highlighter of the documentation and the notes loads from
// beside the program and colours without a theme of its own.
TEST(Console, ShippedMarkdownHighlighterColoursItsText) {
  TConsoleRig x;
  const QColor xPlain;
  TKqTextEditor xNotes(nullptr);
  xNotes.HighlighterLoadFromFileP(sProgramDirF() + QStringLiteral("/markdown.jhl"));
  xNotes.setPlainText("# Title\nsome `code` and **bold**\n- item");
  EXPECT_NE(xColourAtF(xNotes, 0, 3), xPlain);
  EXPECT_NE(xColourAtF(xNotes, 1, 6), xPlain);
  EXPECT_EQ(xColourAtF(xNotes, 1, 1), xPlain);
  EXPECT_NE(xColourAtF(xNotes, 2, 0), xPlain);
}

}  // namespace

// "cd" to the folder the file list shows lists it anew (files made outside
// appear); "cd" to another folder sets that folder.
TEST(Console, CdToTheSameFolderRefreshesTheFileList) {
  TConsoleRig x;
  ASSERT_TRUE(QDir().mkpath(x.sFolder + "sub"));
  const int iBefore = x.xHost.iRefreshes;
  x.TextSetP("cd .");
  x.sRunLineF(0);
  EXPECT_EQ(x.xHost.iRefreshes, iBefore + 1);
  EXPECT_EQ(x.xHost.sDir, x.sFolder);
  x.TextSetP("cd sub");
  x.sRunLineF(0);
  EXPECT_EQ(x.xHost.sDir, x.sFolder + "sub/");
  EXPECT_EQ(x.xHost.iRefreshes, iBefore + 1);
  x.TextSetP("cd ../sub");
  x.sRunLineF(0);
  EXPECT_EQ(x.xHost.iRefreshes, iBefore + 2);
}
