// A console command line cut into its words as the shell reads them. This is
// the one place that knows the quoting: single quotes keep everything up to
// the next single quote; double quotes keep everything but \", \\, \$ and \`
// (the character after the backslash); outside quotes a backslash before a
// character the shell reads specially (quotes, blanks, operators, "\\", "$",
// "#", "~", patterns) stands for that character. A backslash before any other
// character stays in the word: the shell would drop it, so a direct line that
// holds one is refused (eShellOnlyAtF), while the console's own reading of
// paths keeps it. Quoted pieces and plain text next to each other make one
// word; an empty pair of quotes is an empty word. Every place that splits,
// searches, inserts into or substitutes in a command line works on these
// words, so that quoted text is never searched, split or changed.
#pragma once

#include <QBitArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

struct TCmdWord {
  qsizetype iPos = 0, iLen = 0;  // where the word stands in the line
  QString sRaw;                  // as written, quotes kept
  QString sText;                 // as the program receives it
  // The word starts with an output or input redirect outside quotes
  // (">f", "2>", ">>", "<in").
  bool fRedirect = false;
  qsizetype iEndF() const { return iPos + iLen; }
};

class TCmdLine {
 public:
  explicit TCmdLine(const QString& sLine);

  const QString& sLineF() const { return sLine; }
  const QList<TCmdWord>& Words() const { return xWords; }
  // The words as the program receives them.
  QStringList xTextsF() const;
  // The character at i stands inside quotes (the quotes included) or is
  // escaped (with its backslash): no redirect, separator or word break there.
  bool fQuotedF(qsizetype i) const { return i >= 0 && i < xQuoted.size() && xQuoted.testBit(i); }
  // The character at i stands inside single quotes (the quotes included).
  bool fInSingleF(qsizetype i) const { return i >= 0 && i < xSingle.size() && xSingle.testBit(i); }
  // The character at i stands inside double quotes (the quotes included).
  bool fInDoubleF(qsizetype i) const { return i >= 0 && i < xDouble.size() && xDouble.testBit(i); }
  // What only a shell reads at i, outside single quotes and not escaped:
  // - soCommands: text that ends, joins or starts commands: an operator
  //   (";", "|", "&", "(", ")"), a command substitution ("`", "$("), a
  //   comment ("#" that begins a word), "{" or "}" as a word;
  // - soExpansion: text the shell replaces: "$NAME", "${", "$1" (also inside
  //   double quotes), "~" that begins a word, a backslash before a character
  //   that is nothing special to the shell (the shell drops the backslash);
  // - soPattern: "*", "?" and "[" outside quotes, which the shell may
  //   replace by file names (the suite's tools expand them themselves).
  enum TShellOnly { soNone, soCommands, soExpansion, soPattern };
  TShellOnly eShellOnlyAtF(qsizetype i) const;
  // The first word that holds text of soCommands or soExpansion (with
  // fPatterns also soPattern); -1 when there is none.
  int iShellOnlyWordF(bool fPatterns = false) const;
  // The first position that holds text of kind e; -1 when there is none.
  qsizetype iShellOnlyPosF(TShellOnly e) const;
  // The shell's text that begins at i, as the user wrote it, for a message:
  // an operator whole ("&&", ";", "|"), "#", "(", a command substitution up
  // to its closing quote, "$NAME", "~name", a backslash with its character.
  QString sShellOnlyTextF(qsizetype i) const;
  // A quote that the line does not close.
  bool fOpenQuoteF() const { return fOpenQuote; }
  // The first word from iFrom on written exactly as sRaw (so never a quoted
  // one); -1 when there is none.
  int iWordF(const QString& sRaw, int iFrom = 0) const;
  // The word that the program runs: the first one, or the one after "!C".
  int iProgramWordF() const;
  // The line with sInsert put in at iPos, a blank on each side where a word
  // would otherwise touch it.
  QString sInsertF(qsizetype iPos, const QString& sInsert) const;
  // The line with [iPos, iPos + iLen) replaced by sNew.
  QString sReplaceF(qsizetype iPos, qsizetype iLen, const QString& sNew) const;

  // White space between words: blank, tab, carriage return, line feed.
  static bool fBlankF(QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }
  // The shell's operator characters: outside quotes they end a word as a
  // blank does.
  static bool fOperatorF(QChar c) { return QStringView(u"|&;<>()").contains(c); }
  // Every %NAME% (letter case ignored) replaced by sValue as the shell
  // substitutes a variable: outside quotes and inside double quotes, never
  // inside single quotes. The value is one word's text: it is quoted so
  // that nothing in it splits the word or reads as quotes or redirects.
  static QString sSubstituteF(const QString& sLine, const QString& sName, const QString& sValue);
  // The same for several names at once (a name that comes twice: its first
  // entry); xUsed gets the index of each entry put in.
  static QString sSubstituteF(const QString& sLine, const QList<QPair<QString, QString>>& xVars,
                              QList<int>* xUsed = nullptr);

 private:
  QString sLine;
  QBitArray xQuoted, xSingle, xDouble;
  QBitArray xDropped;  // quotes and escaping backslashes: not in the word's text
  QBitArray xEscaped;  // characters after an escaping backslash
  bool fOpenQuote = false;
  // The character at i begins a word to the shell: at the line's start or
  // after a blank or an operator outside quotes.
  bool fWordStartF(qsizetype i) const;
  QList<TCmdWord> xWords;
};

// The line from its first word to the end of its last one: the white space
// around it goes, as the shell reads past it, but a blank that is escaped or
// quoted belongs to the last word ("a\ " ends with "a" and a blank, as for
// sh). Every place that takes a command line's ends off uses this rule.
QString sCommandLineTrimmedF(const QString& sLine);
// Cuts the first word off sLine and answers it as the program receives it.
// White space before and after the word is removed as well.
QString sCommandLineWordCutF(QString& sLine);
// The words of the line as the program receives them; a word written as
// empty quotes is an empty argument.
QStringList xCommandLineSplitF(const QString& sLine);
// A file name of a command line as the shell reads it from the folder sBase:
// absolute when it begins with "/", else below sBase. A leading ":" is a
// name like any other (not one of Qt's resources).
QString sShellPathF(const QString& sBase, const QString& sName);
