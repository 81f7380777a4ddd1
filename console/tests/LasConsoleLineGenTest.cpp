// Console lines drawn at random against /bin/sh: words, quotes, escapes,
// "set" lines with empty, quoted and spaced values, values of digits or
// redirect characters, names sh takes for no name (quoted, escaped, starting
// with a digit, holding "-" or ".", put together from another name's value),
// %NAME% uses (also right before a redirect), redirects,
// operators, comments, "!C" lines, joined lines, names with blanks, quotes
// and UTF-8. Each case is run by the console and by sh in twin folders; the
// files, the failure and the refusal must agree: the console either does
// what sh does or refuses the line with its reason and runs nothing. A
// failure prints the case's seed and its lines.
//
// CI walks a fixed set of seeds; TAV_LINEGEN_SEED=<n> TAV_LINEGEN_LINES=<n>
// walks others (each case i takes the seed n + i, so one failing case is
// run again alone with its own seed and TAV_LINEGEN_LINES=1); with
// TAV_LINEGEN_SHOW=1 every case is printed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QRegularExpression>
#include <QTimer>
#include <random>

#include "ConsoleRig.h"
#include "ShTwin.h"

namespace {

// One case: the console's editor lines (the last one runs) and the script sh
// runs for them.
struct TGenCase {
  QString sConsole, sSh;
  // The line uses a name whose last "set" line sh would not read as an
  // assignment: the console must refuse it.
  bool fMustRefuse = false;
};

// The reasons a refusal names; a refused line shows one of them.
const char* const asRefusals[] = {"Nur die Shell kann",          "kann nur die Shell ausführen",
                                  "Anführungszeichen nicht geschlossen", "Syntaxfehler der Shell",
                                  "ist mehr als ein Wort",       "wird nichts gesetzt",
                                  "steht kein Leerzeichen",      "fehlt der Name",
                                  "Name und Wert fehlen",        "ist kein Name",
                                  "so wird nichts gesetzt",      "liest nur die Shell",
                                  "nennt keine Datei"};

class TLineGen {
 public:
  explicit TLineGen(quint64 iSeed) : r(iSeed) {}

  TGenCase xCaseF() {
    TGenCase x;
    QStringList xCon, xSh;
    xVars.clear();
    const int nSets = iF(4);
    for (int i = 0; i < nSets; ++i) SetLineP(xCon, xSh);
    QString sCon, sShLine;
    const int iKind = iF(20);
    if (iKind < 13) DirectLineP(sCon, sShLine);
    else if (iKind < 17) ShellLineP(sCon, sShLine);
    else EchoLineP(sCon, sShLine);
    xCon << sCon;
    xSh << sShLine;
    x.sConsole = xCon.join(u'\n');
    x.sSh = xSh.join(u'\n');
    x.fMustRefuse = fPoisonUsed;
    return x;
  }

 private:
  std::mt19937_64 r;
  // Names set so far: their state for sh.
  enum TVar { vSet, vPoisoned };
  QMap<QString, TVar> xVars;
  bool fPoisonUsed = false;

  int iF(int n) { return int(r() % quint64(n)); }
  bool fF(int iPercent) { return iF(100) < iPercent; }
  template <typename T>
  const T& xPickF(const std::vector<T>& x) { return x[size_t(iF(int(x.size())))]; }

  // sh's variable for a name the console sets: not the name itself, which
  // a "!C" line may read as the shell's own (unset) variable, and one sh can
  // read for a name it does not take ("X-Y": never set there).
  static QString sShVarF(const QString& sName) {
    QString s = sName;
    for (QChar& c : s)
      if (!(c.unicode() < 128 && (c.isLetterOrNumber() || c == u'_'))) c = u'_';
    return QStringLiteral("tav_set_") + s;
  }
  // Mostly names sh takes; now and then one it does not, which only a
  // "set" line that fails can seem to set.
  QString sNameF() {
    static const std::vector<QString> x = {"X", "OUT", "A", "B"};
    static const std::vector<QString> xNoName = {"1X", "X-Y", "X.Y"};
    return fF(12) ? xPickF(xNoName) : xPickF(x);
  }
  QString sShNameF() {
    static const std::vector<QString> x = {"X", "OUT", "A", "B"};
    return xPickF(x);
  }
  static bool fShNameF(const QString& s) {
    static const QRegularExpression xRe(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return xRe.match(s).hasMatch();
  }

  // Plain text outside quotes: nothing in it the shell reads specially. No
  // piece spells a name the cases set, so that "%" pieces never make a use.
  QString sPlainF() {
    static const std::vector<QString> x = {"c", "d", "Z9", "x.txt", "-", "_", "+", ",", ":", "@", "=", "50%", "ä",
                                           "日本", "é", "^", "!", "c^d", "%", "1", "v2.0", "ß"};
    QString s;
    for (int i = 0, n = 1 + iF(3); i < n; ++i) s += xPickF(x);
    return s;
  }
  // Text inside single quotes (anything but a single quote).
  QString sSingleBodyF() {
    static const std::vector<QString> x = {"a", " ", "\"", "\\", "$HOME", "`x`", "#", ";", "|", "&&", ">", "<", "*",
                                           "~", "%X%", "%OUT%", "ü", "\t", "^", "!", "()", "{}"};
    QString s;
    for (int i = 0, n = iF(4); i < n; ++i) s += xPickF(x);
    return s;
  }
  // A %NAME% use: the console's text and sh's for the context (0 outside
  // quotes, 1 inside double quotes, 2 inside single quotes).
  std::pair<QString, QString> xUseF(int iContext, QString sName = {}) {
    if (sName.isEmpty()) sName = sNameF();
    const QString sWritten = fF(20) ? sName.toLower() : sName;
    const QString sCon = u'%' + sWritten + u'%';
    if (iContext == 2 || !xVars.contains(sName)) return {sCon, sCon};
    if (xVars.value(sName) == vPoisoned) fPoisonUsed = true;
    return {sCon, iContext == 0 ? "\"${" + sShVarF(sName) + "}\"" : "${" + sShVarF(sName) + u'}'};
  }
  // Text inside double quotes, with its escapes: console's and sh's.
  std::pair<QString, QString> xDoubleBodyF() {
    static const std::vector<QString> x = {"c",    " ",   "\\\"", "\\\\", "\\$",  "\\`", "#", ";",  "|", "'",
                                           "> f", "*",   "~",    "ö",    "\\a", "%",   "^", "\t", "!", "$HOME"};
    QString sCon, sSh;
    for (int i = 0, n = iF(4); i < n; ++i) {
      if (fF(15)) {
        const auto [c, s] = xUseF(1);
        sCon += c;
        sSh += s;
        continue;
      }
      const QString s = xPickF(x);
      sCon += s;
      sSh += s;
    }
    return {sCon, sSh};
  }
  // One word: pieces that touch.
  std::pair<QString, QString> xWordF(bool fShellOnly = true) {
    static const std::vector<QString> axEscaped = {"\\ ", "\\'", "\\\"", "\\\\", "\\$", "\\`", "\\#", "\\;", "\\|",
                                                   "\\&", "\\<", "\\>", "\\(", "\\)", "\\~", "\\%", "\\!", "\\{",
                                                   "\\}", "\\[", "\\?", "\\*", "\\\t"};
    static const std::vector<QString> axShellOnly = {"$HOME", "$(echo a)", "`echo a`", "${X}", "$1", "\\a", "~"};
    static const std::vector<QString> axPattern = {"zq*", "zq?", "zq[ab]"};
    QString sCon, sSh;
    auto addF = [&](const QString& c, const QString& s) {
      sCon += c;
      sSh += s;
    };
    for (int i = 0, n = 1 + iF(3); i < n; ++i) {
      const int k = iF(100);
      if (k < 30) {
        const QString s = sPlainF();
        addF(s, s);
      } else if (k < 45) {
        const QString s = u'\'' + sSingleBodyF() + u'\'';
        addF(s, s);
      } else if (k < 60) {
        const auto [c, s] = xDoubleBodyF();
        addF(u'"' + c + u'"', u'"' + s + u'"');
      } else if (k < 72) {
        const QString s = xPickF(axEscaped);
        addF(s, s);
      } else if (k < 77) {
        const QString s = fF(50) ? QStringLiteral("''") : QStringLiteral("\"\"");
        addF(s, s);
      } else if (k < 90) {
        const auto [c, s] = xUseF(0);
        addF(c, s);
      } else if (k < 95 || !fShellOnly) {
        const QString s = xPickF(axPattern);
        addF(s, s);
      } else {
        const QString s = xPickF(axShellOnly);
        addF(s, s);
      }
    }
    return {sCon, sSh};
  }
  // A file name for a redirect or "-o".
  std::pair<QString, QString> xTargetF() {
    static const std::vector<QString> x = {"o.txt",       "o.txt",     "'n m.txt'", "\"q\\\"x.txt\"", "it\\'s.txt",
                                           "ü.txt",       "sp\\ ace.txt", "old.txt", "'%X%.txt'",   "\"o\"'2'.txt"};
    if (fF(15)) {
      const auto [c, s] = xUseF(0);
      return fF(70) ? std::pair{c + ".txt", s + ".txt"} : std::pair{c, s};
    }
    const QString s = xPickF(x);
    return {s, s};
  }
  std::pair<QString, QString> xRedirectF() {
    static const std::vector<QString> axOp = {"> ", ">", ">> ", ">| ", "1> ", "2> ", "2>> "};
    static const std::vector<QString> axFixed = {"2>&1", "1>&2", "<<< w", "> > o.txt", "< a.laz", "3> t.txt", ">"};
    if (fF(15)) {
      const QString s = xPickF(axFixed);
      return {s, s};
    }
    const QString sOp = xPickF(axOp);
    const auto [c, s] = xTargetF();
    return {sOp + c, sOp + s};
  }
  // "set" lines: a value as sh's assignment, an empty one, a line sh would
  // not read as an assignment (the name is poisoned), or one that names
  // nothing.
  void SetLineP(QStringList& xCon, QStringList& xSh) {
    const QString sName = sNameF();
    static const std::vector<QString> axSet = {"set", "set", "set", "SET", "Set", "sET"};
    const QString sSet = xPickF(axSet);
    // Values that must stay one word wherever they are put in: digits (a
    // descriptor before ">"), redirect characters, with a blank after them
    // or not.
    static const std::vector<QString> axOddValue = {"2",    "1",     "12",      "'>'",  "\">\"", "\\>",
                                                    "'2>'", "\"> \"", "'>&1'", "\\>\\ ", "'<'",  "\">>\""};
    // A value for a name sh does not take: text that would overwrite a file.
    static const std::vector<QString> axBadValue = {"old.txt", "v.txt", "2", "'>'"};
    const int k = iF(100);
    if (!fShNameF(sName)) {
      // sh runs the word as a command and sets nothing; the console refuses
      // the line, and every later use of the name.
      xCon << sSet + u' ' + sName + u'=' + (fF(80) ? xPickF(axBadValue) : QString());
      xVars[sName] = vPoisoned;
    } else if (k < 20) {
      static const std::vector<QString> axDigits = {"2", "1", "12"};
      const QString s = fF(50) ? xPickF(axDigits) : xPickF(axOddValue);
      xCon << sSet + u' ' + sName + u'=' + s;
      xSh << sShVarF(sName) + u'=' + s;
      xVars[sName] = vSet;
    } else if (k < 28) {
      // The name as sh reads it is no name: quoted, escaped, or with the
      // "=" quoted.
      static const std::vector<QString> axForm = {"\"%1\"=%2", "'%1'=%2", "%1'='%2", "'%1=%2'", "%1\\=%2", "\"%1=%2\"",
                                                  "%1\"=\"%2"};
      xCon << sSet + u' ' + xPickF(axForm).arg(sName, xPickF(axBadValue));
      xVars[sName] = vPoisoned;
    } else if (k < 33) {
      // A name put together from another name's value.
      const QString sFrom = sShNameF();
      xCon << sSet + u' ' + sFrom + u'=' + sName;
      xSh << sShVarF(sFrom) + u'=' + sName;
      xVars[sFrom] = vSet;
      xCon << sSet + " %" + sFrom + "%=" + xPickF(axBadValue);
      xVars[sName] = vPoisoned;
    } else if (k < 65) {
      const bool fBefore = fPoisonUsed;
      fPoisonUsed = false;
      auto [c, s] = xWordF();
      // a "^" at the line's end would join the next line
      if (c.endsWith(u'^')) {
        c += u'a';
        s += u'a';
      }
      const bool fUsesPoison = fPoisonUsed;
      fPoisonUsed = fBefore;
      xCon << sSet + u' ' + sName + u'=' + c;
      xSh << sShVarF(sName) + u'=' + s;
      xVars[sName] = fUsesPoison ? vPoisoned : vSet;
    } else if (k < 80) {
      static const std::vector<QString> x = {"", "\"\"", "''"};
      const QString s = xPickF(x);
      xCon << sSet + u' ' + sName + u'=' + s;
      xSh << sShVarF(sName) + u'=' + s;
      xVars[sName] = vSet;
    } else if (k < 93) {
      static const std::vector<QString> x = {"", " = v.txt", " =v.txt", "= v.txt", "=a b"};
      xCon << sSet + u' ' + sName + xPickF(x);
      xVars[sName] = vPoisoned;
    } else {
      xCon << (fF(50) ? sSet + QStringLiteral(" =v.txt") : sSet);
    }
  }
  // The stand-in tool run directly: values to print, copies to write,
  // redirects, now and then an operator or a comment, lines joined by "^".
  void DirectLineP(QString& sCon, QString& sSh) {
    sCon = sSh = QStringLiteral("quistal64");
    auto addF = [&](const QString& c, const QString& s) {
      // words part at blanks or tabs; now and then a "^" joins two lines
      const QString sSep = fF(10) ? QStringLiteral("\t") : QStringLiteral(" ");
      // (a line that begins as a comment line is never joined to the one above)
      sCon += (fF(8) && !fIsCommentLineF(c) ? QStringLiteral(" ^\n") : sSep) + c;
      sSh += sSep + s;
    };
    for (int i = 0, n = 1 + iF(4); i < n; ++i) {
      const int k = iF(100);
      if (k < 60) {
        const QString sOpt = fF(85) ? QStringLiteral("-print") : QStringLiteral("-stderr");
        addF(sOpt, sOpt);
        const auto [c, s] = xWordF();
        addF(c, s);
      } else if (k < 75) {
        const auto [c, s] = xTargetF();
        addF("-i a.laz -o " + c, "-i a.laz -o " + s);
      } else if (k < 80) {
        const auto [c, s] = xRedirectF();
        addF(c, s);
      } else if (k < 92) {
        // A value put in right before a redirect, with a blank after the
        // operator or not.
        static const std::vector<QString> axOp = {">", "> ", ">>", ">&1", ">&2", "2>", "1>", "<"};
        // (mostly a name set above)
        const QStringList xSet = xVars.keys();
        const auto [cUse, sUse] = xUseF(0, !xSet.isEmpty() && fF(70) ? xSet.at(iF(int(xSet.size()))) : QString());
        const QString sPre = fF(20) ? QStringLiteral("1") : QString();
        const QString sOp = xPickF(axOp);
        const auto [c, s] = sOp.contains(u'&') ? std::pair<QString, QString>{} : xTargetF();
        addF("-print " + sPre + cUse + sOp + c, "-print " + sPre + sUse + sOp + s);
      } else if (k < 96) {
        addF("-exit 3", "-exit 3");
      } else {
        static const std::vector<QString> x = {"; quistal64 -print b > p.txt", "| quistal64 -stdin > p.txt",
                                               "&& quistal64 -print d > p.txt", "|| quistal64 -print e > p.txt",
                                               "# > c.txt", "(x)"};
        const QString s = xPickF(x);
        addF(s, s);
      }
    }
    if (fF(75)) addF("> o.txt", "> o.txt");
  }
  // A line for the shell ("!C"): its text is sh's own, %NAME% put in.
  void ShellLineP(QString& sCon, QString& sSh) {
    DirectLineP(sCon, sSh);
    sCon.replace(QStringLiteral(" ^\n"), QStringLiteral(" "));
    sCon = "!C " + sCon;
  }
  // A shell word runs through the shell as written.
  void EchoLineP(QString& sCon, QString& sSh) {
    sCon = sSh = fF(50) ? QStringLiteral("echo") : QStringLiteral("printf '[%s]\\n'");
    for (int i = 0, n = 1 + iF(3); i < n; ++i) {
      const auto [c, s] = xWordF(false);
      sCon += u' ' + c;
      sSh += u' ' + s;
    }
    sCon += QStringLiteral(" > o.txt");
    sSh += QStringLiteral(" > o.txt");
  }
};

struct TGenStats {
  int iSame = 0, iBothFail = 0, iRefused = 0, iDiff = 0;
};

// Runs the cases of seeds iFirst .. iFirst + n - 1 through the console and
// sh; every difference that is not a refusal with its reason fails.
TGenStats xWalkF(quint64 iFirst, int n) {
  TConsoleRig x;
  x.fr->cbxVerbose->setChecked(false);
  const QString sA = x.sFolder + "console/", sB = x.sFolder + "shell/";
  // A line that cannot start shows a message box.
  QTimer xBoxes;
  QObject::connect(&xBoxes, &QTimer::timeout, [] {
    if (auto* xDlg = qobject_cast<QDialog*>(QApplication::activeModalWidget())) xDlg->reject();
  });
  xBoxes.start(20);
  TGenStats xStats;
  const bool fShow = qEnvironmentVariableIntValue("TAV_LINEGEN_SHOW") == 1;
  for (int i = 0; i < n; ++i) {
    const quint64 iSeed = iFirst + quint64(i);
    const TGenCase c = TLineGen(iSeed).xCaseF();
    const std::string sWhat = "TAV_LINEGEN_SEED=" + std::to_string(iSeed) +
                              " TAV_LINEGEN_LINES=1\nconsole lines:\n" + c.sConsole.toStdString() + "\nsh script:\n" +
                              c.sSh.toStdString();
    if (fShow) std::printf("--- %s\n", sWhat.c_str());
    shtwin::FolderFillP(sA);
    shtwin::FolderFillP(sB);
    x.xHost.sDir = sA;
    x.TextSetP(c.sConsole);
    const int iLine = int(c.sConsole.count(u'\n'));
    const qsizetype iRuns = x.ArgsF("quistal64").size();
    const QString sPane = x.sRunLineF(iLine);
    const TLasRunItem* xItem = x.xItemF(iLine);
    if (!xItem) {
      ADD_FAILURE() << "no command at the last line\n" << sWhat;
      continue;
    }
    const bool fRed = xItem->eLrirRes == lrirErr;
    const auto xConsole = shtwin::xTreeF(sA);
    bool fReason = false;
    for (const char* s : asRefusals) fReason = fReason || sPane.contains(QString::fromUtf8(s));
    if (fRed && fReason && x.ArgsF("quistal64").size() == iRuns && xConsole == shtwin::xStartTreeF()) {
      ++xStats.iRefused;
      continue;
    }
    if (c.fMustRefuse) {
      ++xStats.iDiff;
      ADD_FAILURE() << "the line uses a name whose \"set\" line sh does not read as an assignment, and ran\npane:\n"
                    << sPane.toStdString() << '\n'
                    << sWhat;
      continue;
    }
    const shtwin::TShRun xSh = shtwin::xShRunF(sB, c.sSh, x.sFolder + "line.sh");
    const auto xShell = shtwin::xTreeF(sB);
    const bool fShFailed = !xSh.fFinished || xSh.iExit != 0 || (xItem->fIndirectF() && !xSh.xErr.isEmpty());
    if (xConsole != xShell || fRed != fShFailed) {
      ++xStats.iDiff;
      QString sFiles;
      for (const QString& k : xConsole.keys() + xShell.keys()) {
        if (xConsole.value(k, "<none>") == xShell.value(k, "<none>") || sFiles.contains("\n" + k + ":")) continue;
        sFiles += "\n" + k + ": console [" + QString::fromUtf8(xConsole.value(k, "<none>")) + "] sh [" +
                  QString::fromUtf8(xShell.value(k, "<none>")) + "]";
      }
      ADD_FAILURE() << "console " << (fRed ? "failed" : "ran") << ", sh exit " << xSh.iExit << " ["
                    << xSh.xErr.trimmed().toStdString() << "]" << sFiles.toStdString() << "\npane:\n"
                    << sPane.toStdString() << '\n'
                    << sWhat;
      continue;
    }
    ++(fRed ? xStats.iBothFail : xStats.iSame);
    if ((i + 1) % 500 == 0) std::printf("[line generator] %d of %d cases\n", i + 1, n);
  }
  return xStats;
}

void Report(const TGenStats& x, int n) {
  std::printf("[line generator] %d cases: %d as sh, %d failed on both sides, %d refused with a reason, %d differed\n",
              n, x.iSame, x.iBothFail, x.iRefused, x.iDiff);
}

TEST(ConsoleLineGen, FixedSeedsDoWhatShDoesOrAreRefused) {
  // Seeds whose cases once found a fault come first, then a spread: 7008
  // and 7113 a value of digits read as the descriptor of the redirect right
  // after it (on a "!C" line and on a direct one). (100572 found a target
  // beginning with ":" in an earlier draw of the cases; that case stands in
  // the redirect journey's table.) 621816: a value put in right after a
  // "$NAME" ("$HOME%OUT%") joined the name.
  int n = 0;
  TGenStats xAll;
  for (const auto& [iSeed, iLines] :
       std::vector<std::pair<quint64, int>>{{100572, 1}, {7008, 1}, {7113, 1}, {621816, 1}, {1000, 40}, {77000, 40}}) {
    const TGenStats x = xWalkF(iSeed, iLines);
    xAll.iSame += x.iSame;
    xAll.iBothFail += x.iBothFail;
    xAll.iRefused += x.iRefused;
    xAll.iDiff += x.iDiff;
    n += iLines;
  }
  Report(xAll, n);
  // The generator reaches both sides: lines run and lines refused.
  EXPECT_GT(xAll.iSame, n / 4);
  EXPECT_GT(xAll.iRefused, 0);
}

TEST(ConsoleLineGen, MoreSeedsFromTheEnvironment) {
  const QByteArray xSeed = qgetenv("TAV_LINEGEN_SEED");
  if (xSeed.isEmpty()) GTEST_SKIP() << "TAV_LINEGEN_SEED=<n> TAV_LINEGEN_LINES=<n> walk more lines";
  const int n = std::max(1, qEnvironmentVariableIntValue("TAV_LINEGEN_LINES"));
  const TGenStats x = xWalkF(xSeed.toULongLong(), n);
  Report(x, n);
}

}  // namespace
