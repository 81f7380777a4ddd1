// A console command line cut into its words as the shell reads them. This is
// the one place that knows the quoting: single quotes keep everything up to
// the next single quote; double quotes keep everything but \", \\, \$ and \`
// (the character after the backslash); outside quotes \', \", "\ " and \<,
// \>, \|, \; and \& stand for the character itself (other backslashes stay,
// so that paths with backslashes keep them). Quoted pieces and plain text next
// to each other make one word. Every place that splits, searches, inserts
// into or substitutes in a command line works on these words, so that quoted
// text is never searched, split or changed.
#pragma once

#include <QBitArray>
#include <QList>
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
  // "$" or "`" inside double quotes: the shell expands them there.
  bool fExpandInDoubleF() const { return fExpandInDouble; }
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
  // Every %NAME% (letter case ignored) replaced by sValue as the shell
  // substitutes a variable: outside quotes and inside double quotes, never
  // inside single quotes. The value is one word's text: it is quoted so
  // that nothing in it splits the word or reads as quotes or redirects.
  static QString sSubstituteF(const QString& sLine, const QString& sName, const QString& sValue);

 private:
  QString sLine;
  QBitArray xQuoted, xSingle, xDouble;
  QBitArray xDropped;  // quotes and escaping backslashes: not in the word's text
  bool fExpandInDouble = false, fOpenQuote = false;
  QList<TCmdWord> xWords;
};

// Cuts the first word off sLine and answers it as the program receives it.
// White space before and after the word is removed as well.
QString sCommandLineWordCutF(QString& sLine);
// The words of the line as the program receives them.
QStringList xCommandLineSplitF(const QString& sLine);
