// Redirects in console lines: each line run by the console and by /bin/sh -c
// in folders that start alike leaves the same files with the same contents;
// a form the console cannot place is refused with a message, and a redirect
// that cannot be written fails the run.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>
#include <QProcess>
#include <cstdio>
#include <QTimer>
#include <algorithm>
#include <optional>

#include "ConsoleRig.h"
#include "FifoRescue.h"
#include "ShTwin.h"

using shtwin::FolderFillP;
using shtwin::xTreeF;

TEST(ConsoleRedirect, EveryLineLeavesTheFilesTheShellLeaves) {
  TConsoleRig x;
  x.fr->cbxVerbose->setChecked(false);  // the line as written, no " -v"
  const QString sA = x.sFolder + "console/", sB = x.sFolder + "shell/";
  // Refused on a direct line, with the reason: nothing runs, nothing is written.
  const char* const sReadOnly = "Nur die Shell kann";
  const char* const sSetWords = "ist mehr als ein Wort";
  const char* const sShellOnly = "kann nur die Shell ausführen";
  const char* const sSetNoEq = "ohne \"=\" wird nichts gesetzt";
  const char* const sSetBlank = "steht kein Leerzeichen";
  const char* const sSetNoName = "ist kein Name";
  const char* const sSetShellText = "liest nur die Shell, nicht set";
  const char* const sSetQuotedEq = "so wird nichts gesetzt";
  const struct {
    const char* sConsole;  // the console's text; its last line runs
    const char* sShell;    // what sh runs; nullptr: the last line without "!C "
    const char* sRefused = nullptr;  // the console refuses the line with this reason
  } axLines[] = {
      // the tool run directly
      {"quistal64 -print a > o.txt", nullptr},
      {"quistal64 -print a >o.txt", nullptr},
      {"quistal64 -print a 1> o.txt", nullptr},
      {"quistal64 -print a > 'o 2.txt'", nullptr},
      {"quistal64 -print a >\"o 3.txt\"", nullptr},
      {"quistal64 -print a >> old.txt", nullptr},
      {"quistal64 -print a 1>>old.txt", nullptr},
      {"quistal64 -print a >| old.txt", nullptr},
      {"quistal64 > old.txt", nullptr},  // prints nothing: the file is emptied all the same
      {"quistal64 -print a -stderr e 2> e.txt", nullptr},
      {"quistal64 -stderr e 2>> old.txt", nullptr},
      {"quistal64 -stderr e > both.txt 2>&1", nullptr},
      {"quistal64 -print a -stderr e 2>&1 > o.txt", nullptr},
      {"quistal64 -print a > one.txt > two.txt", nullptr},
      // a name that begins with ":" lies in the run's folder like any other
      {"quistal64 -print a > :-c.txt -stderr e 2>:e.txt", nullptr},
      {"set OUT=:-ß\nquistal64 -print a 1> %OUT%.txt", "OUT=:-ß; quistal64 -print a 1> \"$OUT\".txt"},
      {"quistal64 -print a 2> e.txt 1>&2", nullptr},
      {"quistal64 -print 'a > q.txt' -print a\\>b.txt", nullptr},
      {"> o.txt quistal64 -print a", nullptr},
      {"quistal64 -print a> o.txt -print b", nullptr},
      // two streams into one file keep the order written
      {"quistal64 -print O1 -stderr E1 -print O2 -stderr E2 -print O3 > o.txt 2>&1", nullptr},
      {"!C quistal64 -print O1 -stderr E1 -print O2 -stderr E2 -print O3 > o.txt 2>&1", nullptr},
      {"quistal64 -print O1 -stderr E1 -print O2 2> o.txt 1>&2", nullptr},
      // tabs part words as blanks do
      {"quistal64\t-print\tT\t>\to.txt", nullptr},
      // a folder that does not exist is not made
      {"quistal64 -print a > sub/o.txt", nullptr},
      {"!C quistal64 -print a > sub/o.txt", nullptr},
      // through the shell
      {"echo a > o.txt", nullptr},
      {"echo a\\>x.txt", nullptr},
      {"echo a >> old.txt", nullptr},
      {"echo a 1>&2 2> e.txt", nullptr},
      {"echo a 2>&1 >o.txt", nullptr},
      {"printf 'a\\n' >| old.txt", nullptr},
      {"!C quistal64 -print a > 'o 4.txt'", nullptr},
      {"echo a > o.txt; echo b > p.txt", nullptr},
      {"echo a | cat > o.txt", nullptr},
      {"echo $(echo a > in.txt) b > o.txt", nullptr},
      {"echo a > $UNSET_X.txt", nullptr},
      {"cat < old.txt > o.txt", nullptr},
      {"echo a 3> three.txt", nullptr},
      {"echo a # > o.txt", nullptr},
      {"echo \"a > q.txt\" 'b >> r.txt'", nullptr},
      // a shell line is the shell's whole: its variables, quotes and backslashes
      {"!C quistal64 -print a > \"$PWD/o.txt\"", nullptr},
      {"!C quistal64 -print \"$HOME\" -stderr e > \"$PWD/o.txt\" 2>\"$PWD/e.txt\"", nullptr},
      {"!C echo a\\\\'> o.txt'", nullptr},
      {"!C printf '%s|' a\\ b \"c\\\\d\" \\$e > o.txt", nullptr},
      // %NAME% as the shell's variables: inside double quotes too, never in
      // single quotes, the value one word whatever it holds
      {"set D=\"a b\"\nquistal64 -print \"%D%\" -print '%D%' -print %D% > o.txt",
       "D='a b'; quistal64 -print \"$D\" -print '%D%' -print \"$D\" > o.txt"},
      {"set D=\"say \\\"hi\\\" > x.txt\"\n!C echo \"%D%\" %D% '%D%' > o.txt",
       "D='say \"hi\" > x.txt'; echo \"$D\" \"$D\" '%D%' > o.txt"},
      // a value holds the variables set before it
      {"set A=x\nset B=%A%2\nquistal64 -print %B% > o.txt", "A=x; B=${A}2; quistal64 -print \"$B\" > o.txt"},
      {"set A=\"a  b\"\nset B=%A%2\nquistal64 -print %B% > o.txt", "A='a  b'; B=${A}2; quistal64 -print \"$B\" > o.txt"},
      {"set N=a b\nquistal64 -print %N% > o.txt", nullptr, sSetWords},
      // a "set" line takes effect as sh's assignment or fails with the
      // reason: never is an older value used instead
      {"set X=old.txt\nset X=\nquistal64 -i a.laz -o %X%", "X=old.txt; X=; quistal64 -i a.laz -o \"$X\""},
      {"set X=old.txt\nset X=\"\"\nquistal64 -i a.laz -o %X%", "X=old.txt; X=\"\"; quistal64 -i a.laz -o \"$X\""},
      {"set X=old.txt\nSET x=''\nquistal64 -i a.laz -o %X%", "X=old.txt; X=''; quistal64 -i a.laz -o \"$X\""},
      {"set X=old.txt\nset X=\"\"\nquistal64 -print a%X%b > o.txt", "X=''; quistal64 -print a\"$X\"b > o.txt"},
      {"set X=old.txt\nset X=\nquistal64 -print \"a%X%b\" -print %X% > o.txt", "X=; quistal64 -print \"a${X}b\" -print \"$X\" > o.txt"},
      {"set X=old.txt\nset X\nquistal64 -i a.laz -o %X%", nullptr, sSetNoEq},
      {"set X=old.txt\nset X = new.txt\nquistal64 -i a.laz -o %X%", nullptr, sSetBlank},
      {"set X=old.txt\nset X =new.txt\nquistal64 -i a.laz -o %X%", nullptr, sSetBlank},
      {"set X=old.txt\nset X= new.txt\nquistal64 -i a.laz -o %X%", nullptr, sSetBlank},
      {"set X=old.txt\nset X=$HOME\nquistal64 -i a.laz -o %X%", nullptr, sSetShellText},
      {"set X=old.txt\nset X=~\nquistal64 -print %X% > o.txt", nullptr, sSetShellText},
      {"set X=old.txt\nset X=a:~/b\nquistal64 -print %X% > o.txt", nullptr, sSetShellText},
      {"set X=a~:'~'\nquistal64 -print %X% > o.txt", "X=a~:'~'; quistal64 -print \"$X\" > o.txt"},
      {"set X=old.txt\nset X=a.txt > b.txt\nquistal64 -i a.laz -o %X%", nullptr, sSetShellText},
      {"set X\nset Y=%X%.txt\nquistal64 -i a.laz -o %Y%", nullptr, sSetNoEq},
      {"set X = new.txt", nullptr, sSetBlank},
      {"set X=old.txt\nset X\nquistal64 -i a.laz -o '%X%'", "quistal64 -i a.laz -o '%X%'"},
      {"set X\nset X=new.txt\nquistal64 -i a.laz -o %X%", "X=new.txt; quistal64 -i a.laz -o \"$X\""},
      {"set X=old.txt\nset =new.txt\nquistal64 -i a.laz -o %X%", "X=old.txt; quistal64 -i a.laz -o \"$X\""},
      // only a plain name before an "=" outside quotes, as written, is set;
      // sh runs any other such word as a command and sets nothing
      {"set X=old.txt\nset \"X\"=new.txt\nquistal64 -i a.laz -o %X%", nullptr, sSetNoName},
      {"set X=old.txt\nset X'='new.txt\nquistal64 -i a.laz -o %X%", nullptr, sSetQuotedEq},
      {"set X=old.txt\nset X\\=new.txt\nquistal64 -i a.laz -o %X%", nullptr, sSetQuotedEq},
      {"set X=old.txt\nset A=X\nset %A%=new.txt\nquistal64 -i a.laz -o %X%", nullptr, sSetNoName},
      {"set 1X=old.txt\nquistal64 -i a.laz -o %1X%", nullptr, sSetNoName},
      {"set X-Y=old.txt\nquistal64 -i a.laz -o %X-Y%", nullptr, sSetNoName},
      {"set X.Y=old.txt\nquistal64 -i a.laz -o %X.Y%", nullptr, sSetNoName},
      {"set \"X\"=old.txt", "\"X\"=old.txt"},
      {"set X\\=old.txt", "X\\=old.txt"},
      {"set X.Y=old.txt", "X.Y=old.txt"},
      // a value is one word that is never read again, also before a redirect
      {"set X=2\nquistal64 -print %X%> o.txt", "X=2; quistal64 -print \"$X\"> o.txt"},
      {"set X=2\nquistal64 -print a %X%>&1 > o.txt", "X=2; quistal64 -print a \"$X\">&1 > o.txt"},
      {"set X=2\nquistal64 -print 1%X%> o.txt", "X=2; quistal64 -print 1\"$X\"> o.txt"},
      {"set X=\">\"\nquistal64 -print %X%o.txt -print %X% > p.txt", "X='>'; quistal64 -print \"$X\"o.txt -print \"$X\" > p.txt"},
      // a redirect to an empty name fails for sh too
      {"set X=\nquistal64 -print a > %X%", "X=; quistal64 -print a > \"$X\""},
      // a value put in is not read again
      {"set A='%B%'\nset B=b\nquistal64 -print \"%A%\" -print %A% > o.txt", "A='%B%'; B=b; quistal64 -print \"$A\" -print \"$A\" > o.txt"},
      // a comment and the shell's operators on a direct line: the tool
      // would get them as words
      {"quistal64 -print a -o keep.las # -o old.txt", nullptr, sReadOnly},
      {"quistal64 -print a # -o commented.las", nullptr, sReadOnly},
      {"quistal64 -print a ; rm -f old.txt", nullptr, sReadOnly},
      {"quistal64 -print a;rm -f old.txt", nullptr, sReadOnly},
      {"quistal64 -print a | rm -f old.txt", nullptr, sReadOnly},
      {"quistal64 -print a && rm -f old.txt", nullptr, sReadOnly},
      {"quistal64 -exit 1 -o or.txt || rm -f old.txt", nullptr, sReadOnly},
      {"quistal64 -o bg.txt &", nullptr, sReadOnly},
      {"quistal64 -o sub.txt -print (a)", nullptr, sReadOnly},
      // inside a word, quoted or escaped they are text
      {"quistal64 -print a#b -print '#' -print \"a;b\" -print a\\;b\\&c\\|d\\#e > o.txt", nullptr},
      {"!C quistal64 -print a > o.txt # -o old.txt", nullptr},
      {"!C quistal64 -print a > o.txt ; rm -f old.txt", nullptr},
      // an empty quoted word is a word
      {"quistal64 -print \"\" -print b > o.txt", nullptr},
      {"quistal64 -print '' -print b -print a\"\"b''c -print \"\"'' > o.txt", nullptr},
      // a backslash: what the shell escapes is read so, else refused
      {"quistal64 -print a\\\\b -print a\\ b -print \\$x\\~\\*\\%y -print 'c\\d' > o.txt", nullptr},
      {"quistal64 -o end\\", nullptr},
      {"quistal64 -print a\\b > o.txt", nullptr, sReadOnly},
      {"quistal64 -o out\\a.las", nullptr, sReadOnly},
      // "~" that begins a word is the shell's home
      {"quistal64 -print ~ > o.txt", nullptr, sReadOnly},
      {"quistal64 -o ~/tav-console-never.txt", nullptr, sReadOnly},
      {"quistal64 -print a~ -print '~' -print \\~ -print \"~\" > o.txt", nullptr},
      // "^" at the end of the last line is text; one that joins lines is not
      {"quistal64 > o.txt -print O^", nullptr},
      {"!C printf '%s\\n' > o.txt x^", nullptr},
      {"quistal64 > o.txt -print a ^\n-print b^", "quistal64 > o.txt -print a -print b^"},
      // an escaped blank or tab at the line's end belongs to the last word
      {"quistal64 -print a > x\\ ", nullptr},
      {"quistal64 -o x\\  > log.txt", nullptr},
      {"quistal64 -o x\\ ", nullptr},
      {"quistal64 -o y\\\t", nullptr},
      {"quistal64 > o.txt -print a -print b\\ ", nullptr},
      {"quistal64 > o.txt -print 'b '", nullptr},
      {"!C printf '[%s]' > o.txt a\\ ", nullptr},
      {"!C printf '[%s]' > x\\  a", nullptr},
      // a descriptor where sh wants a target: a syntax error to sh, refused
      {"quistal64 -print a 2>&1>f.txt", nullptr},
      {"quistal64 -print a >1>f.txt", nullptr},
      {"quistal64 -print a > 2<f.txt", nullptr},
      {"quistal64 -print a >12>f.txt", nullptr},
      {"quistal64 -print a >\"1\">f.txt", nullptr},
      {"quistal64 -print a <<<f.txt", nullptr},
      {"quistal64 -print a >>> f.txt", nullptr},
      {"quistal64 -print a >", nullptr},
      {"!C quistal64 -print a 2>&1>f.txt", nullptr},
      // operators beside redirects, cd with operators: named in the refusal
      {"quistal64 -print a>o.txt;rm -f old.txt", nullptr, sReadOnly},
      {"quistal64 -print a > o.txt && rm -f old.txt", nullptr, sReadOnly},
      {"quistal64 -print a 2>&1|cat > o.txt", nullptr, sReadOnly},
      {"cd sub && quistal64 -print a > o.txt", nullptr, sReadOnly},
      {"cd sub; quistal64 -print a > o.txt", nullptr, sReadOnly},
      {"cd sub || rm -f old.txt", nullptr, sReadOnly},
      {"cd sub > o.txt", nullptr, sShellOnly},
      {"!C cd sub && quistal64 -print a > o.txt", nullptr},
  };
  // A line the console refuses (sh fails on it too) shows a message box.
  QTimer xBoxes;
  QObject::connect(&xBoxes, &QTimer::timeout, [] {
    if (auto* xDlg = qobject_cast<QDialog*>(QApplication::activeModalWidget())) xDlg->reject();
  });
  xBoxes.start(20);
  struct TRow {
    QString sConsole, sShell;
    const char* sRefused;
  };
  QList<TRow> xRows;
  for (const auto& c : axLines) xRows.append({c.sConsole, c.sShell ? QString(c.sShell) : QString(), c.sRefused});
  // Lines longer than the line edit's 32,767 characters run whole: the
  // target's last character lies past that mark. A word longer than the
  // system takes (128 KiB) fails the start as it fails for sh, and no file is
  // written that the line does not name.
  const QString sLong(32740, u'p'), sTooLong(200000, u'p');
  xRows.append({"quistal64 -print " + sLong + " -o old.txtX", {}, nullptr});
  xRows.append({"quistal64 -print " + sLong + " > o.txt", {}, nullptr});
  xRows.append({"!C quistal64 -print " + sLong + " -o old.txtX", {}, nullptr});
  xRows.append({"quistal64 -print " + sTooLong + " -o o.txt", {}, nullptr});
  xRows.append({"quistal64 -print " + sTooLong + " > o.txt", {}, nullptr});
  xRows.append({"!C quistal64 -print " + sTooLong + " -o o.txt", {}, nullptr});
  for (const TRow& c : xRows) {
    SCOPED_TRACE(c.sConsole.left(120).toStdString());
    FolderFillP(sA);
    FolderFillP(sB);
    x.xHost.sDir = sA;
    x.TextSetP(c.sConsole);
    const int iLine = int(c.sConsole.count(u'\n'));
    const qsizetype iRuns = x.ArgsF("quistal64").size();
    const QString sPane = x.sRunLineF(iLine);
    if (c.sRefused) {
      EXPECT_TRUE(sPane.contains(c.sRefused)) << sPane.toStdString();
      EXPECT_TRUE(sPane.contains("!C") || sPane.contains("set")) << sPane.toStdString();
      ASSERT_TRUE(x.xItemF(iLine));
      EXPECT_EQ(x.xItemF(iLine)->eLrirRes, lrirErr);
      EXPECT_EQ(x.ArgsF("quistal64").size(), iRuns);
      EXPECT_EQ(xTreeF(sA), shtwin::xStartTreeF());
      continue;
    }
    QString sShLine = !c.sShell.isNull() ? c.sShell : c.sConsole.section(u'\n', -1);
    if (c.sShell.isNull() && sShLine.startsWith("!C ")) sShLine = sShLine.mid(3);
    const shtwin::TShRun xSh = shtwin::xShRunF(sB, sShLine, x.sFolder + "line.sh");
    ASSERT_TRUE(xSh.fFinished);
    const auto xConsole = xTreeF(sA), xShell = xTreeF(sB);
    EXPECT_EQ(xConsole.keys(), xShell.keys());
    for (auto it = xShell.cbegin(); it != xShell.cend(); ++it)
      EXPECT_EQ(xConsole.value(it.key()).toStdString(), it.value().toStdString()) << it.key().toStdString();
    // Red where sh fails (a shell line also where its error stream has text).
    const TLasRunItem* xItem = x.xItemF(iLine);
    ASSERT_TRUE(xItem);
    const bool fShFailed = xSh.iExit != 0 || (xItem->fIndirectF() && !xSh.xErr.isEmpty());
    EXPECT_EQ(xItem->eLrirRes == lrirErr, fShFailed) << "sh exit " << xSh.iExit;
  }
}

// With "verbose" ticked the switch goes among the tool's words of the line as
// it runs, values put in: never between a redirect and its file, so the
// files are those sh leaves for the line without the switch.
TEST(ConsoleRedirect, TheVerboseSwitchNeverTakesARedirectsPlace) {
  TConsoleRig x;
  x.fr->cbxVerbose->setChecked(true);
  const QString sA = x.sFolder + "console/", sB = x.sFolder + "shell/";
  const struct {
    const char *sConsole, *sShell;
  } axLines[] = {
      {"set X=2\nquistal64 -print %X%> o.txt", "X=2; quistal64 -print \"$X\"> o.txt"},
      {"set X=2\nquistal64 -print %X%>&1 > o.txt", "X=2; quistal64 -print \"$X\">&1 > o.txt"},
      {"quistal64 -print a> o.txt", "quistal64 -print a> o.txt"},
      {"quistal64 -print a 2> e.txt", "quistal64 -print a 2> e.txt"},
  };
  for (const auto& c : axLines) {
    SCOPED_TRACE(c.sConsole);
    FolderFillP(sA);
    FolderFillP(sB);
    x.xHost.sDir = sA;
    x.TextSetP(c.sConsole);
    const int iLine = int(QString(c.sConsole).count(u'\n'));
    x.sRunLineF(iLine);
    ASSERT_TRUE(x.ArgsF("quistal64").size() > 0);
    EXPECT_TRUE(x.ArgsF("quistal64").last().contains("-v"));
    const shtwin::TShRun xSh = shtwin::xShRunF(sB, c.sShell, x.sFolder + "line.sh");
    ASSERT_TRUE(xSh.fFinished);
    EXPECT_EQ(xSh.iExit, 0);
    EXPECT_EQ(xTreeF(sA), xTreeF(sB));
    ASSERT_TRUE(x.xItemF(iLine));
    EXPECT_EQ(x.xItemF(iLine)->eLrirRes, lrirOk);
  }
}

// A direct line is read by the console alone: what it cannot read as sh
// would is refused with the reason, and nothing is written.
TEST(ConsoleRedirect, FormsOnlyTheShellCanReadAreRefusedOnDirectLines) {
  TConsoleRig x;
  x.fr->cbxVerbose->setChecked(false);  // the line as written: no " -v" after a last "2>"
  x.WriteP("in.txt", "x\n");
  const QString sShellOnly = "kann nur die Shell ausführen", sReadOnly = "Nur die Shell kann",
                sOpen = "Anführungszeichen nicht geschlossen";
  const QString sSyntax = "Syntaxfehler der Shell", sSetBlank = "steht kein Leerzeichen";
  // The reason names what the console cannot do: the operator, the redirect,
  // the expansion, as written.
  const struct {
    const char* sLine;
    const QString& sWhy;
    const char* sNamed = nullptr;
  } axCases[] = {
      {"quistal64 -print a 3> three.txt", sShellOnly, "[3> three.txt]"},
      {"quistal64 -print a < in.txt", sShellOnly, "[< in.txt]"},
      {"quistal64 -print a > $HOME.txt", sShellOnly},
      {"quistal64 -print a | cat > o.txt", sReadOnly, "[|]"},
      {"quistal64 -print a >& o.txt", sShellOnly},
      {"quistal64 -print a > \"$HOME/h1.txt\"", sShellOnly},
      {"quistal64 -print a > \"$(echo o).txt\"", sReadOnly, "[$(echo o)]"},
      {"quistal64 -print a > \"`echo o`.txt\"", sReadOnly, "[`echo o`]"},
      {"quistal64 -print a > \"o.txt", sOpen},
      {"quistal64 -print 'a > o.txt", sOpen},
      {"quistal64 -print \"$HOME\" > o.txt", sReadOnly, "[$HOME]"},
      {"quistal64 -print $HOME > o.txt", sReadOnly, "[$HOME]"},
      {"quistal64 -print a$1 > o.txt", sReadOnly, "[$1]"},
      {"quistal64 -print `echo a` > o.txt", sReadOnly, "[`echo a`]"},
      {"quistal64 -print a > o.txt && quistal64 -print b", sReadOnly, "[&&]"},
      {"quistal64 -print a > o.txt || quistal64 -print b", sReadOnly, "[||]"},
      {"quistal64 -print a > o.txt; quistal64 -print b", sReadOnly, "[;]"},
      {"quistal64 -print a > o.txt # note", sReadOnly, "[#]"},
      {"quistal64 -print a > o.txt (b)", sReadOnly, "[(]"},
      {"quistal64 -print a > o.txt { b; }", sReadOnly, "[{]"},
      {"quistal64 -print a 2>&1>o.txt", sSyntax, "[2>&1>]"},
      // where sh wants a target and finds an operator or the line's end
      {"quistal64 -print a <<< word", sSyntax, "[<<<]"},
      {"quistal64 -print a > > o.txt", sSyntax, "[> >]"},
      {"quistal64 -print a 2>", sSyntax, "[2>]"},
      {"cd sub && quistal64 -print a > o.txt", sReadOnly, "[&&]"},
      {"cd sub; quistal64 -print a", sReadOnly, "[;]"},
      {"cd $HOME", sReadOnly, "[$HOME]"},
      {"cd sub > o.txt", sShellOnly, "[> o.txt]"},
      {"set X = new.txt", sSetBlank, "set X:"},
  };
  for (const auto& c : axCases) {
    SCOPED_TRACE(c.sLine);
    QFile::remove(x.sLog);
    // A refused "cd" is the console's own: no start, no message box.
    if (!QString(c.sLine).startsWith("cd ") && !QString(c.sLine).startsWith("set ")) ModalAnswerP([](QDialog* xDlg) { xDlg->reject(); });
    x.TextSetP(c.sLine);
    const QString sPane = x.sRunLineF(0);
    EXPECT_TRUE(sPane.contains(c.sWhy)) << sPane.toStdString();
    if (c.sNamed) {
      EXPECT_TRUE(sPane.contains(c.sNamed)) << sPane.toStdString();
    }
    EXPECT_EQ(x.xItemF(0)->eLrirRes, lrirErr);
    EXPECT_TRUE(x.ArgsF("quistal64").isEmpty());
    // the pane's head names the line refused
    EXPECT_EQ(x.xItemF(0)->xFrOut->edCmd->text(), c.sLine);
  }
  EXPECT_EQ(QDir(x.sFolder).entryList({"three.txt", "o.txt", "*.part*", "$*", "`*"}, QDir::Files | QDir::Dirs),
            QStringList());
  EXPECT_TRUE(x.xOwner.grab().save(QCoreApplication::applicationDirPath() + "/console_redirect_refused.png"));
}

// "/dev/stdout", "/dev/stderr" and "/dev/fd/1" or "2" as targets of a direct
// line are the run's own streams, as for sh: the pane shows what sh prints.
// The program's own streams (here a file, as after "tavenor > log 2>&1")
// are never opened, cut or written by a run.
TEST(ConsoleRedirect, TheRunsOwnStreamsAreThePane) {
  TConsoleRig x;
  x.fr->cbxVerbose->setChecked(false);
  const QString sOwn = x.sFolder + "own.log", sA = x.sFolder + "console/", sB = x.sFolder + "shell/";
  x.WriteP("own.log", "own output\n");
  std::fflush(stdout);
  std::fflush(stderr);
  const int iOwn = ::open(QFile::encodeName(sOwn).constData(), O_WRONLY | O_APPEND);
  ASSERT_GE(iOwn, 0);
  // The test's own streams come back however the loop ends: a failure in it
  // is shown, not written into own.log.
  struct TStreamsBack {
    int iOut = ::dup(1), iErr = ::dup(2);
    ~TStreamsBack() {
      std::fflush(stdout);
      std::fflush(stderr);
      ::dup2(iOut, 1);
      ::dup2(iErr, 2);
      ::close(iOut);
      ::close(iErr);
    }
  };
  std::optional<TStreamsBack> xBack;
  xBack.emplace();
  ::dup2(iOwn, 1);
  ::dup2(iOwn, 2);
  ::close(iOwn);
  const struct {
    const char* sLine;
    const char* sRefused = nullptr;
  } axLines[] = {
      {"quistal64 -print pane-O1 > /dev/stdout"},
      {"quistal64 -stderr pane-E1 2> /dev/stderr"},
      {"quistal64 -print pane-O2 > /dev/stderr"},
      {"quistal64 -stderr pane-E2 2>/dev/stdout"},
      {"quistal64 -print pane-O3 >> /dev/fd/1 -stderr pane-E3 2>/dev/fd/2"},
      {"quistal64 -print pane-O4 > /proc/self/fd/1"},
      {"quistal64 -print pane-O5 > //dev/./stdout"},
      // another descriptor is the shell's to give
      {"quistal64 -print pane-O7 > /dev/fd/5", "kann nur die Shell ausführen"},
      {"quistal64 -print pane-O8 > /dev/stdin", "kann nur die Shell ausführen"},
  };
  auto sLinesF = [](QString s) {
    QStringList x = s.split(u'\n', Qt::SkipEmptyParts);
    x.sort();
    return x.join(u'\n');
  };
  for (const auto& c : axLines) {
    SCOPED_TRACE(c.sLine);
    FolderFillP(sA);
    FolderFillP(sB);
    x.xHost.sDir = sA;
    x.TextSetP(c.sLine);
    if (c.sRefused) ModalAnswerP([](QDialog* xDlg) { xDlg->reject(); });
    const QString sPane = x.sRunLineF(0);
    if (c.sRefused) {
      EXPECT_TRUE(sPane.contains(c.sRefused)) << sPane.toStdString();
      continue;
    }
    QProcess xSh;
    xSh.setWorkingDirectory(sB);
    xSh.setProcessChannelMode(QProcess::MergedChannels);
    xSh.start("/bin/sh", {"-c", c.sLine});
    ASSERT_TRUE(xSh.waitForFinished(300000));
    EXPECT_EQ(sLinesF(sPane).toStdString(), sLinesF(QString::fromUtf8(xSh.readAll())).toStdString());
    EXPECT_EQ(xTreeF(sA), xTreeF(sB));
    EXPECT_EQ(x.xItemF(0)->eLrirRes, lrirOk);
  }
  xBack.reset();
  QFile f(sOwn);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray xOwn = f.readAll();
  EXPECT_TRUE(xOwn.startsWith("own output\n")) << xOwn.toStdString();
  // The program's log may name the lines; no tool wrote its text there.
  for (const QByteArray& xLine : xOwn.split('\n')) EXPECT_FALSE(xLine.startsWith("pane-")) << xOwn.toStdString();
}

TEST(ConsoleRedirect, AFileThatCannotBeWrittenFailsTheRun) {
  TConsoleRig x;
  x.fr->cbxVerbose->setChecked(false);
  x.WriteP("keep.txt", "old\n");
  QFile::setPermissions(x.sFolder + "keep.txt", QFile::ReadOwner);
  const struct {
    const char* sLine;
    const char* sWhy;  // one of these, parted by "|"
    bool fAtStart;     // refused before the run: a message box
  } axCases[] = {
      // the program writing its output says why it cannot
      {"quistal64 -print a > /dev/full", "No space left on device", false},
      {"echo a > /dev/full", "No space left on device|I/O error", false},
      {"quistal64 -print a > keep.txt", "read-only", true},
      {"quistal64 -print a >> keep.txt", "read-only", true},
      {"quistal64 -print a > nofolder/o.txt", "No such file or directory", true},
  };
  for (const auto& c : axCases) {
    SCOPED_TRACE(c.sLine);
    if (c.fAtStart) ModalAnswerP([](QDialog* xDlg) { xDlg->reject(); });
    x.TextSetP(c.sLine);
    const QString sPane = x.sRunLineF(0);
    bool fWhy = false;
    for (const QString& sWhy : QString(c.sWhy).split(u'|')) fWhy = fWhy || sPane.contains(sWhy);
    EXPECT_TRUE(fWhy) << sPane.toStdString();
    EXPECT_EQ(x.xItemF(0)->eLrirRes, lrirErr);
  }
  EXPECT_TRUE(x.xOwner.grab().save(QCoreApplication::applicationDirPath() + "/console_redirect_failed.png"));
  QFile f(x.sFolder + "keep.txt");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "old\n");
}

// "> fifo": without a reader the line is refused at once (the window never
// waits in the open); with one the output goes into the FIFO.
TEST(ConsoleRedirect, AFifoWithoutReaderIsRefusedAtOnce) {
  TConsoleRig x;
  x.fr->cbxVerbose->setChecked(false);
  const std::string sFifo = (x.sFolder + "fifo").toStdString();
  testkit::makeFifo(sFifo);
  x.TextSetP("quistal64 -print a > fifo");
  {
    testkit::FifoRescue xRescue(sFifo, false);
    ModalAnswerP([](QDialog* xDlg) { xDlg->reject(); });
    const QString sPane = x.sRunLineF(0);
    EXPECT_FALSE(xRescue.rescued());
    EXPECT_TRUE(sPane.contains("it is a FIFO that no program reads")) << sPane.toStdString();
    EXPECT_EQ(x.xItemF(0)->eLrirRes, lrirErr);
    EXPECT_TRUE(x.ArgsF("quistal64").isEmpty());
  }
  const int iReader = ::open(sFifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(iReader, 0);
  x.sRunLineF(0);
  EXPECT_EQ(x.xItemF(0)->eLrirRes, lrirOk);
  char ac[16] = {};
  EXPECT_EQ(::read(iReader, ac, sizeof ac), 2);
  EXPECT_STREQ(ac, "a\n");
  ::close(iReader);
}

// A redirect target is the stream the user watches: it holds the first
// output while the run still goes, and it is written in place, so that a
// second name of the file (a hard link) shows the same text.
TEST(ConsoleRedirect, ATargetGrowsWhileTheRunGoes) {
  TConsoleRig x;
  x.fr->cbxVerbose->setChecked(false);
  x.WriteP("log.txt", "old text\n");
  ASSERT_EQ(::link((x.sFolder + "log.txt").toLocal8Bit().constData(), (x.sFolder + "link.txt").toLocal8Bit().constData()),
            0);
  auto sReadF = [&](const char* sName) {
    QFile f(x.sFolder + sName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
  };
  x.TextSetP("quistal64 -print first -sleep 60000 > log.txt");
  x.fr->textConsole->CaretSetP(0, 0);
  x.fr->acExecLine->trigger();
  EXPECT_TRUE(x.fWaitF([&] { return sReadF("log.txt") == "first\n"; })) << sReadF("log.txt").toStdString();
  EXPECT_EQ(x.xItemF(0)->eLrisState, lrisRunning);
  EXPECT_EQ(sReadF("link.txt"), "first\n");
  x.fr->acExecAbort->trigger();
  EXPECT_TRUE(x.fWaitDoneF());
  EXPECT_EQ(sReadF("log.txt"), "first\n");
}

namespace {

// Opens the FIFO's reading end without waiting (and not for the child,
// which would otherwise read its own output); after the deadline (or at
// the end) a thread drains it, so that a writer that blocks is freed.
struct TStalledReader {
  int iFd;
  std::atomic<bool> fDrained{false}, fStop{false};
  std::thread xThread;
  TStalledReader(const std::string& sFifo, int iDeadlineMs) : iFd(::open(sFifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {
    xThread = std::thread([this, iDeadlineMs] {
      const auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(iDeadlineMs);
      while (!fStop && std::chrono::steady_clock::now() < tEnd)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      if (fStop) return;
      fDrained = true;
      char ac[65536];
      while (!fStop) {
        if (::read(iFd, ac, sizeof ac) <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    });
  }
  ~TStalledReader() {
    fStop = true;
    xThread.join();
    if (iFd >= 0) ::close(iFd);
  }
  // Whether the writer has filled at least half of the pipe.
  bool fHalfFullF() const {
    int iHeld = 0;
    const int iSize = ::fcntl(iFd, F_GETPIPE_SZ);
    return ::ioctl(iFd, FIONREAD, &iHeld) == 0 && iSize > 0 && iHeld >= iSize / 2;
  }
};

}  // namespace

// A FIFO target whose reader does not read holds up the run, never the
// window; when the reader goes, the run fails and the program lives on
// (the test runs with the default action for SIGPIPE, which ends a process
// that writes into a pipe without reader).
TEST(ConsoleRedirect, AFifoTargetNeverHoldsOrEndsTheProgram) {
  TConsoleRig x;
  x.fr->cbxVerbose->setChecked(false);
  const std::string sFifo = (x.sFolder + "fifo").toStdString();
  testkit::makeFifo(sFifo);
  const auto xOldPipe = std::signal(SIGPIPE, SIG_DFL);
  {
    // The reader's deadline only frees a window that waits for it: far
    // longer than any answer below may take.
    auto xReader = std::make_unique<TStalledReader>(sFifo, 60000);
    ASSERT_GE(xReader->iFd, 0);
    // Far more than a pipe holds: the writer waits for the reader.
    x.TextSetP("quistal64 -bytes 4000000 > fifo");
    x.fr->textConsole->CaretSetP(0, 0);
    x.fr->acExecLine->trigger();
    ASSERT_TRUE(x.fWaitF([&] { return x.xItemF(0)->eLrisState == lrisRunning && xReader->fHalfFullF(); }))
        << (xReader->fDrained ? "the window waited for the FIFO's reader" : "the run did not fill the FIFO");
    // The window answers each click while the run waits for the reader, and
    // between two clicks it goes on with its own work (its polls of the run
    // come every half second). Each step is timed on its own: a busy machine
    // may slow a step, only a window that waits for the reader holds one
    // until the reader's deadline.
    QCheckBox* xCbx = x.fr->cbxVerbose;
    qint64 iLongestMs = 0;
    for (int i = 0; i < 10; ++i) {
      QElapsedTimer xT;
      xT.start();
      const bool fWas = xCbx->isChecked();
      QTest::mouseClick(xCbx, Qt::LeftButton, {}, QPoint(8, xCbx->height() / 2));
      EXPECT_NE(xCbx->isChecked(), fWas) << "click " << i;
      QEventLoop xLoop;
      QTimer::singleShot(200, &xLoop, &QEventLoop::quit);
      xLoop.exec();
      iLongestMs = std::max(iLongestMs, xT.elapsed());
    }
    EXPECT_FALSE(xReader->fDrained) << "the window waited for the FIFO's reader";
    EXPECT_LT(iLongestMs, 15000) << "a click and its pause took " << iLongestMs << " ms";
    EXPECT_EQ(x.xItemF(0)->eLrisState, lrisRunning);
    // The reader goes without reading.
    xReader.reset();
    EXPECT_TRUE(x.fWaitDoneF());
  }
  std::signal(SIGPIPE, xOldPipe);
  EXPECT_EQ(x.xItemF(0)->eLrisState, lrisDone);
  EXPECT_EQ(x.xItemF(0)->eLrirRes, lrirErr);
}
