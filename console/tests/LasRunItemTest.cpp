// The console's command lines over the sample catalogue: comment lines and
// grouping, tokens, caret tokens, argument queries, the completed run text,
// the file rule and blocking, and the matching of items after an edit.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>

#include "ConsoleTestSupport.h"
#include "KqCmdLine.h"
#include "KqConsoleWrap.h"
#include "KqLangTextfile.h"
#include "ListLri.h"

namespace {

struct TConsoleLines {
  TSampleCatalogue xCat;
  TLriStringLines xLines;
  TListLri xList{&xLines, xCat.xCache.get()};
  explicit TConsoleLines(const QStringList& xSl = {}) { SetP(xSl); }
  void SetP(const QStringList& xSl) {
    xLines.xSl = xSl;
    xList.MatchFullP();
  }
  TLasRunItem& xItemF(int iLine) {
    TLasRunItem* x = nullptr;
    EXPECT_TRUE(xList.fLasRunItemOfLineF(iLine, x)) << iLine;
    if (!x) throw std::runtime_error("no item");
    return *x;
  }
};

// Token classes as letters: C comment intro, B tool, X command, I internal,
// A argument, P parameter, L line break, c comment content.
QString sClassesF(const TLasRunItem& x) {
  static const char ac[] = "CBXIAPLc";
  QString s;
  for (const auto& t : x.xListLt) s += QLatin1Char(ac[t.eLtt]);
  return s;
}

TEST(LriLines, CommentLines) {
  const struct {
    const char* s;
    bool f;
  } axCases[] = {{"# x", true}, {"rem", true}, {"rem text", true}, {":: x", true}, {"//x", true},
                 {"remark x", false}, {"REM x", false}, {"  # x", false}, {"quistal", false}};
  for (const auto& c : axCases) EXPECT_EQ(fIsCommentLineF(c.s), c.f) << c.s;
}

TEST(LriLines, GroupingAndTokens) {
  const struct {
    QStringList xSl;
    int iLine;
    int iFirst, iLast;
    TLriType eType;
    const char* sClasses;
    const char* sLineRun;
  } axCases[] = {
      {{"quistal -i a.laz ^", "-o b.laz"}, 1, 0, 1, lriBrekkan, "BAPLAP", "quistal -i a.laz   -o b.laz"},
      // A "^" that joins nothing is text, as for the shell.
      {{"quistal -i a.laz ^", "# note"}, 0, 0, 0, lriBrekkan, "BAPP", "quistal -i a.laz ^"},
      {{"quistal -i a.laz ^", "# note"}, 1, 1, 1, lriComment, "Cc", "# note"},
      {{"quistal -i ^", "  # x"}, 1, 0, 1, lriBrekkan, "BALPP", "quistal -i     # x"},
      {{"quistal ^", "", "-v"}, 0, 0, 1, lriBrekkan, "BP", "quistal ^"},
      {{"quistal -print O^"}, 0, 0, 0, lriBrekkan, "BAP", "quistal -print O^"},
      {{"quistal -print O ^", "-v ^  "}, 0, 0, 1, lriBrekkan, "BAPLAP", "quistal -print O   -v ^"},
      {{"SET A=1"}, 0, 0, 0, lriInternal, "IA", "SET A=1"},
      {{"Cd .."}, 0, 0, 0, lriInternal, "IA", "Cd .."},
      {{"cd.."}, 0, 0, 0, lriCommand, "X", "cd.."},
      {{"dunmere -keep_class -5 -0.5 - -i"}, 0, 0, 0, lriBrekkan, "BAPPAA", "dunmere -keep_class -5 -0.5 - -i"},
      {{"Quistal64.exe -i \"a b.laz\" -v"}, 0, 0, 0, lriBrekkan, "BAPA", "Quistal64.exe -i \"a b.laz\" -v"},
      // Tabs part words as blanks do.
      {{"ls -l\t*.laz"}, 0, 0, 0, lriCommand, "XAA", "ls -l\t*.laz"},
      {{"quistal64\t-print\tT\t-v"}, 0, 0, 0, lriBrekkan, "BAPA", "quistal64\t-print\tT\t-v"},
  };
  for (const auto& c : axCases) {
    SCOPED_TRACE(c.xSl.join(" | ").toStdString());
    TConsoleLines x(c.xSl);
    TLasRunItem& i = x.xItemF(c.iLine);
    EXPECT_EQ(i.iEditLineStart, c.iFirst);
    EXPECT_EQ(i.iEditLineEnd, c.iLast);
    EXPECT_EQ(i.eLriType, c.eType);
    EXPECT_EQ(sClassesF(i), c.sClasses);
    EXPECT_EQ(i.sLineRun, c.sLineRun);
  }
}

// The tokens are the words of the run line, also where quotes span a "^"
// that joins two lines; each stands where it was written.
TEST(LriLines, TokensJoinLinesAsTheRunLineDoes) {
  const struct {
    QStringList xSl;
    const char* sLast;  // the last token
    int iCx, iCy;       // where it stands
  } axCases[] = {
      {{"quistal -i \"a ^", "b.laz\" -v"}, "-v", 7, 1},
      {{"quistal -i 'x ^", "y' -o b.laz ^", "  -v"}, "-v", 2, 2},
      {{"quistal -i a.laz^", "-v"}, "-v", 0, 1},
  };
  for (const auto& c : axCases) {
    SCOPED_TRACE(c.xSl.join(" | ").toStdString());
    TConsoleLines x(c.xSl);
    TLasRunItem& i = x.xItemF(0);
    QStringList xTokens;
    for (const TLriToken& t : i.xListLt)
      if (t.eLtt != lttLinebreak) xTokens << t.sContentUnquotedF();
    EXPECT_EQ(xTokens, TCmdLine(i.sLineRun).xTextsF());
    EXPECT_TRUE(i.fVerboseF());
    const TLriToken& t = i.xListLt.last();
    EXPECT_EQ(t.sContent, c.sLast);
    EXPECT_EQ(t.iCx, c.iCx);
    EXPECT_EQ(t.iCy, c.iCy);
    EXPECT_EQ(i.xLriTokenF(c.iCx + 1, c.iCy).sContent, c.sLast);
  }
  // A word quoted across the lines is painted on its first line.
  TConsoleLines x({"quistal -i \"a ^", "b.laz\" -v"});
  EXPECT_EQ(x.xItemF(1).xListLt.at(2).iLen, 4);
}

TEST(LriLines, TokenDetails) {
  TConsoleLines x({"# head", "  quistal64 -i  a.laz ^", "-compressed 1 -nosuch 3 -drop_class 2"});
  TLasRunItem& i = x.xItemF(2);
  ASSERT_EQ(sClassesF(i), "BAPLAPAPAP");
  const auto& t = i.xListLt;
  EXPECT_EQ(t[0].sContentRawF(), "quistal");
  EXPECT_EQ(t[0].xDataBrekkan->sBrekkan, "quistal");
  EXPECT_EQ(t[0].iCx, 2);
  EXPECT_EQ(t[0].iCy, 1);
  EXPECT_EQ(t[2].iCx, 16);
  EXPECT_EQ(t[2].iLen, 5);
  EXPECT_EQ(t[2].xApi.ePdt, pdtFile);
  EXPECT_EQ(t[4].iCy, 2);
  EXPECT_EQ(t[4].sContentRawF(), "compressed");
  EXPECT_EQ(t[5].xApi.ePdt, pdtBool);
  EXPECT_EQ(t[4].eParamOfArgStateF(), poasValid);
  EXPECT_FALSE(t[6].xArgument);  // not an argument of quistal
  EXPECT_EQ(t[6].eParamOfArgStateF(), poasUnknown);
  EXPECT_FALSE(t[8].xArgument);  // dunmere's, not quistal's
  TLriToken a;
  ASSERT_TRUE(t[9].fArgOfParamF(a));
  EXPECT_EQ(a.sContent, "-drop_class");
  EXPECT_FALSE(t[1].fArgOfParamF(a));
  // Across items: the comment's last token comes before the tool.
  TLriToken p;
  ASSERT_TRUE(t[0].fPrevF(p, true));
  EXPECT_EQ(p.sContent, "head");
  EXPECT_FALSE(t[0].fPrevF(p, false));
  ASSERT_TRUE(p.fNextF(a, true));
  EXPECT_TRUE(a.fLtEqualToF(t[0]));
  // Hints.
  EXPECT_EQ(t[5].sDescF(), "-compressed :  write compressed output [0/1 compress]\rBeispiel: 1\rquistal64: reports the "
                           "contents of point files.");
  EXPECT_EQ(t[0].sDescF(), "reports the contents of point files");
  EXPECT_EQ(x.xItemF(0).xListLt[0].sDescF(), "Kommentarzeile");
  TConsoleLines y({"echo hi", "ls"});
  EXPECT_TRUE(y.xItemF(0).xListLt[0].sDescF().startsWith("Kommandozeilen Funktion [echo]\r"));
  EXPECT_EQ(y.xItemF(1).xListLt[0].sDescF(), "Externes Kommando");
}

TEST(LriLines, CaretTokens) {
  TConsoleLines x({"dunmere -drop_class 2 ", "quistal -v ", "dunmere -o", "# c"});
  const struct {
    int iX, iY;
    TLriTokenType e;
    const char* sContent;
    int iParIdx;
  } axCases[] = {
      {3, 0, lttBrekkan, "dunmere", 0},      {7, 0, lttBrekkan, "dunmere", 0},  // just after the word
      {22, 0, lttParameter, " ", 1},          // second value of -drop_class
      {11, 1, lttArgument, " ", 0},           // -v takes no value
      {10, 2, lttArgument, "-o", 0},          // caret right after a word
      {3, 3, lttCommentContent, "c", 0},  // just after the word
      {4, 3, lttCommentContent, " ", 0},
  };
  for (const auto& c : axCases) {
    const TLriToken t = x.xItemF(c.iY).xLriTokenF(c.iX, c.iY);
    EXPECT_EQ(t.eLtt, c.e) << c.iX << "," << c.iY;
    EXPECT_EQ(t.sContent, c.sContent) << c.iX << "," << c.iY;
    EXPECT_EQ(t.iParIdx, c.iParIdx) << c.iX << "," << c.iY;
  }
  x.xLines.xSl[2] = "dunmere -o ";
  x.xList.MatchFullP();
  const TLriToken t = x.xItemF(2).xLriTokenF(11, 2);
  EXPECT_EQ(t.eLtt, lttParameter);
  EXPECT_EQ(t.xApi.sSample, "laz");
}

TEST(LriLines, ArgumentQueries) {
  TConsoleLines x({"dunmere -o \"Out.LAZ\" -vv -o x", "ls -o y"});
  TLasRunItem& i = x.xItemF(0);
  QString s;
  EXPECT_TRUE(i.fArgParamGetF("o", s));
  EXPECT_EQ(s, "Out.LAZ");
  EXPECT_TRUE(i.fArgParamIsF("o", "out.laz"));
  EXPECT_FALSE(i.fArgParamGetF("O", s));  // the name compares with letter case
  EXPECT_TRUE(i.fArgHasF("VV"));
  EXPECT_TRUE(i.fVerboseF());
  EXPECT_FALSE(i.fArgHasF("i"));
  EXPECT_FALSE(x.xItemF(1).fArgHasF("o"));  // not a tool
  // Quoted values are one word each and read as the program receives them.
  x.SetP({"quistal -i 'it'\\''s a.laz' -o \"x y.laz\" a\\ b"});
  TLasRunItem& q = x.xItemF(0);
  EXPECT_EQ(sClassesF(q), "BAPAPP");
  EXPECT_TRUE(q.fArgParamGetF("i", s));
  EXPECT_EQ(s, "it's a.laz");
  EXPECT_EQ(q.xListLt.at(2).sContentUnquotedF(), "it's a.laz");
  EXPECT_TRUE(q.fArgParamIsF("o", "X Y.laz"));
  EXPECT_EQ(q.xListLt.at(5).sContentUnquotedF(), "a b");
}

TEST(LriLines, RunPlans) {
  testkit::TempDir xDir;
  const QString sDir = QString::fromStdString(xDir.path().string());
  QDir(sDir).mkpath("sub/deeper");
  const QStringList xLinesAll{"set IN=a.laz",
                              "set OUT=\"a b\"",
                              "SET in=near.laz",
                              "quistal -i %in% -o %Out%",
                              "quistal -i a.laz -v -cores 4",
                              "dunmere -cores4",
                              "!C quistal -i *.laz | wc -l",
                              "mytool *.laz",
                              "mytool 'a|b'",
                              "echo x",
                              "cd sub/deeper",
                              "cd \"..\"",
                              "cd nowhere",
                              "quistor -i \"*.laz\"",
                              "mytool \"a$(touch X)\"",
                              "mytool \"a`touch X`\"",
                              "mytool 'a$(x)' 'b`y`' \"c\\$d\"",
                              "set D=\"it's a \\$x\"",
                              "quistal -i \"%D%/x.laz\" -o '%D%' -print %d%"};
  TConsoleLines x(xLinesAll);
  QStringList xHist;
  TLriRunContext xCtx{sDir, true, [&](const QString& s) { xHist.append(s); }};
  const struct {
    int iLine;
    const char* sLineRun;  // "" for internal items
    bool fIndirect;
    int iIdle;
  } axCases[] = {
      {3, "quistal -i near.laz -o 'a b' -v", false, 100},
      {4, "quistal -i a.laz -v -cores 4", false, 86400},
      {5, "dunmere -cores4 -v", false, 100},
      {6, "quistal -i *.laz | wc -l", true, 100},
      {7, "mytool *.laz", true, 100},
      {8, "mytool 'a|b'", false, 100},
      {9, "echo x", true, 100},
      {13, "quistor -i \"*.laz\" -v", false, 100},
      // The shell expands "$(...)" and back quotes inside double quotes too.
      {14, "mytool \"a$(touch X)\"", true, 100},
      {15, "mytool \"a`touch X`\"", true, 100},
      {16, "mytool 'a$(x)' 'b`y`' \"c\\$d\"", false, 100},
      // A variable as the shell substitutes it: in double quotes too, never
      // in single quotes; its value stays one word, nothing in it read.
      {18, "quistal -i \"it's a \\$x/x.laz\" -o '%D%' -print 'it'\\''s a $x' -v", false, 100},
  };
  for (const auto& c : axCases) {
    const TLriRunPlan p = x.xItemF(c.iLine).xRunPlanF(xCtx);
    EXPECT_EQ(p.sLineRun, c.sLineRun) << c.iLine;
    EXPECT_EQ(p.fIndirect, c.fIndirect) << c.iLine;
    EXPECT_EQ(p.iIdleTimeoutS, c.iIdle) << c.iLine;
    EXPECT_EQ(p.iExpectedS, 100);
    EXPECT_EQ(p.iTotalTimeoutS, 60000);
    EXPECT_FALSE(p.fInternal);
  }
  EXPECT_EQ(xHist.first(), "quistal");
  // The verbose switch is the tool's: it goes after its last word, where no
  // redirect can take it for its file.
  x.SetP({"quistal -i a.laz 2> e.txt", "quistal -i a.laz 2>", "quistal -i a.laz >o.txt -cores 2",
          "quistal -i a.laz 2>e.txt"});
  EXPECT_EQ(x.xItemF(0).xRunPlanF(xCtx).sLineRun, "quistal -i a.laz -v 2> e.txt");
  EXPECT_EQ(x.xItemF(1).xRunPlanF(xCtx).sLineRun, "quistal -i a.laz -v 2>");
  EXPECT_EQ(x.xItemF(2).xRunPlanF(xCtx).sLineRun, "quistal -i a.laz >o.txt -cores 2 -v");
  EXPECT_EQ(x.xItemF(3).xRunPlanF(xCtx).sLineRun, "quistal -i a.laz -v 2>e.txt");
  x.SetP(xLinesAll);
  xCtx.fVerbose = false;
  EXPECT_EQ(x.xItemF(4).xRunPlanF(xCtx).sLineRun, "quistal -i a.laz -v -cores 4");
  TLriRunPlan p = x.xItemF(10).xRunPlanF(xCtx);
  EXPECT_TRUE(p.fInternal);
  EXPECT_EQ(p.sDirectory, sDir + "/sub/deeper");
  xCtx.sFolder = p.sDirectory;
  EXPECT_EQ(x.xItemF(11).xRunPlanF(xCtx).sDirectory, sDir + "/sub");
  p = x.xItemF(12).xRunPlanF(xCtx);
  EXPECT_TRUE(p.sDirectory.isEmpty());
  EXPECT_EQ(p.sError, "Verzeichnis [" + sDir + "/sub/deeper/nowhere] nicht gefunden");
  EXPECT_TRUE(x.xItemF(0).xRunPlanF(xCtx).fInternal);

  // A value takes the values set above it; a value of several words
  // unquoted is not guessed at: the "set" line and a line that uses it fail.
  x.SetP({"set A=x", "set B=%A%2", "set C='%A%'", "set N=a b", "quistal -print %b% -print %c%", "quistal -print %N%"});
  EXPECT_EQ(x.xItemF(4).xRunPlanF(xCtx).sLineRun, "quistal -print x2 -print '%A%'");
  EXPECT_TRUE(x.xItemF(4).xRunPlanF(xCtx).sError.isEmpty());
  EXPECT_EQ(x.xItemF(3).xRunPlanF(xCtx).sError,
            "set N: der Wert [a b] ist mehr als ein Wort: in Anführungszeichen setzen (set N=\"...\").");
  EXPECT_EQ(x.xItemF(5).xRunPlanF(xCtx).sError, x.xItemF(3).xRunPlanF(xCtx).sError);

  // An empty value is a value; a line that is no assignment fails, and so
  // does a line that uses its name, whatever was set before.
  x.SetP({"set X=old.txt", "set X=", "quistal -o %X% -print a%x%b", "set X", "quistal -o %X%", "quistal -o '%X%' -print a",
          "set =b", "set", "set Y = b", "set Z=$HOME", "set W=a:~/b"});
  EXPECT_EQ(x.xItemF(2).xRunPlanF(xCtx).sLineRun, "quistal -o '' -print a''b");
  EXPECT_EQ(x.xItemF(2).xRunPlanF(xCtx).sError, "");
  const QString sNoEq = "set X: ohne \"=\" wird nichts gesetzt (set X=Wert, leer: set X=).";
  EXPECT_EQ(x.xItemF(3).xRunPlanF(xCtx).sError, sNoEq);
  EXPECT_EQ(x.xItemF(4).xRunPlanF(xCtx).sError, sNoEq);
  EXPECT_EQ(x.xItemF(5).xRunPlanF(xCtx).sError, "");
  EXPECT_EQ(x.xItemF(6).xRunPlanF(xCtx).sError, "set =b: vor \"=\" fehlt der Name (set NAME=Wert).");
  EXPECT_EQ(x.xItemF(7).xRunPlanF(xCtx).sError, "set: Name und Wert fehlen (set NAME=Wert).");
  EXPECT_EQ(x.xItemF(8).xRunPlanF(xCtx).sError, "set Y: vor und nach \"=\" steht kein Leerzeichen (set Y=Wert).");
  // "!C " would not help a "set" line: its advice is the value's.
  EXPECT_EQ(x.xItemF(9).xRunPlanF(xCtx).sError,
            "set Z: [$HOME] liest nur die Shell, nicht set: den Wert ausschreiben oder in einfache Anführungszeichen "
            "setzen (set Z='...').");
  EXPECT_EQ(x.xItemF(10).xRunPlanF(xCtx).sError,
            "set W: [~] liest nur die Shell, nicht set: den Wert ausschreiben oder in einfache Anführungszeichen "
            "setzen (set W='...').");
}

// sh assigns only where a plain name (ASCII letters, digits, "_", no digit
// first) stands before an "=" outside quotes, as written: every other "set"
// line is refused with its reason, and a line that uses the name it would
// seem to set fails with it, whatever was set before.
TEST(LriLines, SetNamesAsShReadsThem) {
  const QString sNoName = "ist kein Name: vor \"=\" stehen nur Buchstaben, Ziffern und _ ohne Anführungszeichen, vorn "
                          "keine Ziffer (set NAME=Wert).";
  const QString sQuotedEq = ": das \"=\" steht in Anführungszeichen, nach \"\\\" oder in einem eingesetzten Wert: so "
                            "wird nichts gesetzt (set NAME=Wert).";
  const struct {
    const char *sName, *sSet;  // the name the line seems to set, and the line
    QString sError;            // empty: the name is set to "v.txt"
  } axCases[] = {
      {"X", "set X=v.txt", ""},
      {"_x9", "set _x9=v.txt", ""},
      {"X", "set \"X\"=v.txt", "set: [\"X\"] " + sNoName},
      {"X", "set 'X'=v.txt", "set: ['X'] " + sNoName},
      {"X", "set X\\=v.txt", "set X\\=v.txt" + sQuotedEq},
      {"X", "set X'='v.txt", "set X'='v.txt" + sQuotedEq},
      {"X", "set 'X=v.txt'", "set 'X=v.txt'" + sQuotedEq},
      {"X", "set A=X\nset %A%=v.txt", "set: [%A%] " + sNoName},
      {"X", "set A=X=v.txt\nset %A%", "set %A%" + sQuotedEq},
      {"1X", "set 1X=v.txt", "set: [1X] " + sNoName},
      {"X-Y", "set X-Y=v.txt", "set: [X-Y] " + sNoName},
      {"X.Y", "set X.Y=v.txt", "set: [X.Y] " + sNoName},
      {"Xä", "set Xä=v.txt", "set: [Xä] " + sNoName},
  };
  testkit::TempDir xDir;
  const TLriRunContext xCtx{QString::fromStdString(xDir.path().string()), false, {}};
  for (const auto& c : axCases) {
    SCOPED_TRACE(c.sSet);
    const QString sName = c.sName;
    QStringList xSl = QString(c.sSet).split(u'\n');
    xSl.prepend("set " + sName + "=old.txt");
    const int iSet = int(xSl.size()) - 1;
    xSl << "quistal -o %" + sName + "%";
    TConsoleLines x(xSl);
    EXPECT_EQ(x.xItemF(iSet).xRunPlanF(xCtx).sError, c.sError);
    const TLriRunPlan p = x.xItemF(iSet + 1).xRunPlanF(xCtx);
    EXPECT_EQ(p.sError, c.sError);
    if (c.sError.isEmpty()) {
      EXPECT_EQ(p.sLineRun, "quistal -o v.txt");
    }
  }
}

// A value put in is one word that nothing after it reads as syntax: digits
// before a redirect stay the tool's word, never become its descriptor; the
// verbose switch goes where the tool's words end in the line as it runs.
TEST(LriLines, ValuesStayWordsBeforeRedirects) {
  testkit::TempDir xDir;
  TLriRunContext xCtx{QString::fromStdString(xDir.path().string()), false, {}};
  const QStringList xSets{"set X=2", "set E=", "set G=\">\"", "set H=\"> \""};
  const struct {
    const char *sLine, *sRun, *sRunVerbose;
  } axCases[] = {
      {"quistal -print a %X%> o.txt", "quistal -print a '2'> o.txt", "quistal -print a '2' -v > o.txt"},
      {"quistal -print a %X%>&1", "quistal -print a '2'>&1", "quistal -print a '2' -v >&1"},
      {"quistal -print a 1%X%> o.txt", "quistal -print a 1'2'> o.txt", "quistal -print a 1'2' -v > o.txt"},
      {"quistal -print a %X%1> o.txt", "quistal -print a '2'1> o.txt", "quistal -print a '2'1 -v > o.txt"},
      {"quistal -print a %X%%E%> o.txt", "quistal -print a '2'''> o.txt", "quistal -print a '2''' -v > o.txt"},
      {"quistal -print a %X% > o.txt", "quistal -print a 2 > o.txt", "quistal -print a 2 -v > o.txt"},
      {"quistal -print %G%%H% -print a> o.txt", "quistal -print '>''> ' -print a> o.txt",
       "quistal -print '>''> ' -print a -v > o.txt"},
  };
  for (const auto& c : axCases) {
    SCOPED_TRACE(c.sLine);
    TConsoleLines x(xSets + QStringList{c.sLine});
    xCtx.fVerbose = false;
    const TLriRunPlan p = x.xItemF(4).xRunPlanF(xCtx);
    EXPECT_EQ(p.sError, "");
    EXPECT_EQ(p.sLineRun, c.sRun);
    xCtx.fVerbose = true;
    EXPECT_EQ(x.xItemF(4).xRunPlanF(xCtx).sLineRun, c.sRunVerbose);
  }
}

TEST(LriLines, FileRule) {
  const struct {
    const char *sEarlier, *sLater;
    bool fWaits;
  } axCases[] = {
      {"quistal -i *.", "dunmere -i x.laz", true},
      {"quistal -i a.laz", "dunmere -i x.laz", false},
      {"dunmere -o x.laz", "quistal -i X.LAZ", true},
      {"dunmere -o ./out//x.laz", "quistal -i out/x.laz", true},
      {"dunmere -o x.laz", "quistal -i a.laz x.laz", true},  // every value
      {"dunmere -o x.laz", "quistal -i a.laz -i x.laz", true},  // every -i
      {"dunmere -o x.laz", "quistal -i *.laz", true},  // a wildcard matching the output
      {"dunmere -o x.las", "quistal -i *.laz", false},
      {"dunmere -o x.laz", "quistal -i *.", false},  // exact, no wildcard
      {"dunmere -odir out\\", "quistal -i out\\a.laz", true},
      {"dunmere -odir out", "quistal -i out\\a.laz", true},
      {"dunmere -odir out", "quistal -i out/a.laz", true},
      {"dunmere -odir /data/out/", "quistal -i /data/out/a.laz", true},
      {"dunmere -odir out", "quistal -i outer/a.laz", false},
      {"dunmere -odir out", "quistal -i a.laz", false},
      {"dunmere -o x.laz", "ls x.laz", false},
      {"ls -o x.laz", "quistal -i x.laz", false},
  };
  for (const auto& c : axCases) {
    TConsoleLines x({c.sEarlier, c.sLater});
    EXPECT_EQ(x.xItemF(1).fWaitsForF(x.xItemF(0)), c.fWaits) << c.sEarlier << " -> " << c.sLater;
  }
}

TEST(LriLines, Blocking) {
  TConsoleLines x({"quistal -i a.laz -o b.laz", "dunmere -i b.laz", "quistor -o c.laz", "ls", "cd .."});
  for (int i = 1; i < 5; ++i) EXPECT_FALSE(x.xItemF(i).fBlockedF()) << i;
  x.xItemF(0).SetLrisState(lrisRunning);
  EXPECT_TRUE(x.xItemF(1).fBlockedF());
  EXPECT_FALSE(x.xItemF(2).fBlockedF());
  EXPECT_TRUE(x.xItemF(3).fBlockedF());  // a command waits for every earlier run
  EXPECT_FALSE(x.xItemF(4).fBlockedF());
  x.xItemF(0).SetLrisState(lrisDone);
  x.xItemF(2).SetLrisState(lrisRunNow);
  EXPECT_FALSE(x.xItemF(1).fBlockedF());
  EXPECT_TRUE(x.xItemF(3).fBlockedF());
  TConsoleLines y({"ls", "quistal -i a.laz"});
  y.xItemF(0).SetLrisState(lrisRunning);
  EXPECT_FALSE(y.xItemF(1).fBlockedF());
}

TEST(LriLines, MatchingAfterEdits) {
  TConsoleLines x({"quistal -i a.laz", "dunmere -i b.laz", "", "quistor -o c.laz"});
  TLasRunItem* a = &x.xItemF(0);
  TLasRunItem* b = &x.xItemF(1);
  TLasRunItem* c = &x.xItemF(3);
  a->SetLrisState(lrisDone);
  c->SetLrisState(lrisDone);
  const int iFull = x.xList.iFullPassCount;
  // Typing inside a line: only that item, no full pass.
  x.xLines.xSl[1] = "dunmere -i bb.laz";
  b->SetLrisState(lrisDone);
  x.xList.EditChangedP(1);
  EXPECT_EQ(x.xList.iFullPassCount, iFull);
  EXPECT_EQ(b->sLineRun, "dunmere -i bb.laz");
  EXPECT_EQ(b->eLrisState, lrisNew);  // edited: may run again
  // Inserting a line: a full pass; unchanged items keep object and state.
  x.xLines.xSl.insert(0, "ls");
  x.xList.EditChangedP(0);
  EXPECT_EQ(x.xList.iFullPassCount, iFull + 1);
  ASSERT_EQ(x.xList.size(), 4);
  EXPECT_EQ(&x.xItemF(1), a);
  EXPECT_EQ(a->iEditLineStart, 1);
  EXPECT_EQ(a->xListLt.first().iCy, 1);
  EXPECT_EQ(a->eLrisState, lrisDone);
  EXPECT_EQ(&x.xItemF(4), c);
  EXPECT_EQ(c->eLrisState, lrisDone);
  // "^" typed at a line end joins the next line: a full pass, one item.
  x.xLines.xSl[1] = "quistal -i a.laz ^";
  x.xList.EditChangedP(1);
  EXPECT_EQ(x.xList.iFullPassCount, iFull + 2);
  ASSERT_EQ(x.xList.size(), 3);
  EXPECT_EQ(x.xItemF(2).sLineRun, "quistal -i a.laz   dunmere -i bb.laz");
  EXPECT_EQ(&x.xItemF(1), &x.xItemF(2));
  // ...and removed again: two items once more.
  x.xLines.xSl[1] = "quistal -i a.laz";
  x.xList.EditChangedP(1);
  ASSERT_EQ(x.xList.size(), 4);
  EXPECT_EQ(x.xItemF(2).sLineRun, "dunmere -i bb.laz");
  // A moved line (same count) with the pending flag: a full pass.
  x.xLines.xSl.swapItemsAt(0, 1);
  x.xList.SetFullPending(true);
  x.xList.EditChangedP(0);
  EXPECT_EQ(x.xItemF(0).sLineRun, "quistal -i a.laz");
  EXPECT_EQ(x.xItemF(1).sLineRun, "ls");
  // Sorted by first line; blank lines hold nothing.
  for (qsizetype i = 1; i < x.xList.size(); ++i)
    EXPECT_LT(x.xList.at(i - 1)->iEditLineStart, x.xList.at(i)->iEditLineStart);
  TLasRunItem* xNone = nullptr;
  EXPECT_FALSE(x.xList.fLasRunItemOfLineF(3, xNone));
}

TEST(LriLines, CatalogueRefreshWithItemsAlive) {
  TConsoleLines x({"quistal -i a.laz -compressed 1"});
  TLasRunItem& i = x.xItemF(0);
  i.SetLrisState(lrisDone);
  const TLriToken xHeld = i.xListLt[3];  // a copy, as the assistant keeps one
  const TDataBrekkan* xOld = i.xListLt[0].xDataBrekkan.get();
  x.xCat.xCache->RefreshFullP();
  // The held objects are still alive; the item took the new ones.
  EXPECT_EQ(xHeld.xArgument->sName, "compressed");
  EXPECT_NE(i.xListLt[0].xDataBrekkan.get(), xOld);
  EXPECT_EQ(i.xListLt[3].xArgument.get(), x.xCat.xCache->xAc.at(i.xListLt[3].xArgument->iIdx).get());
  EXPECT_EQ(i.eLrisState, lrisDone);
}

}  // namespace

namespace {

// Every reason a "set" line or a line's redirect is refused with reads in the
// window's language: in the English window, English.
TEST(LriLines, RefusalsReadInTheWindowsLanguage) {
  xUiAppF();  // the language file lies beside the program
  TKqLangTextfile xLang(QCoreApplication::applicationDirPath() + QStringLiteral("/tavenor.lng"));
  TKqLang* const xOld = xKqLang;
  xKqLang = &xLang;
  xLang.SetLangIsoApplication(eLi_en);
  testkit::TempDir xDir;
  const TLriRunContext xCtx{QString::fromStdString(xDir.path().string()), false, {}};
  const struct {
    const char *sLine, *sEnglish;
  } axCases[] = {
      {"set", "set: name and value are missing (set NAME=value)."},
      {"set =b", "set =b: the name before \"=\" is missing (set NAME=value)."},
      {"set Y = b", "set Y: no blank goes before or after \"=\" (set Y=value)."},
      {"set X", "set X: without \"=\" nothing is set (set X=value, empty: set X=)."},
      {"set N=a b", "set N: the value [a b] is more than one word: put it in quotes (set N=\"...\")."},
      {"set 1X=v", "set: [1X] is no name: before \"=\" go only letters, digits and _ without quotes, no digit first "
                   "(set NAME=value)."},
      {"set X'='v", "set X'='v: the \"=\" stands in quotes, after \"\\\" or in a value put in: so nothing is set "
                    "(set NAME=value)."},
      {"set Z=$HOME", "set Z: only the shell reads [$HOME], set does not: write the value out or put it in single "
                      "quotes (set Z='...')."},
  };
  for (const auto& c : axCases) {
    TConsoleLines x({c.sLine});
    EXPECT_EQ(x.xItemF(0).xRunPlanF(xCtx).sError, c.sEnglish) << c.sLine;
  }
  EXPECT_EQ(sDirectLineRefusalF("quistal -print a > ''"),
            "The redirect [> ''] names no file, the name is empty: the shell fails on it too.");
  xKqLang = xOld;
}

}  // namespace
