// A console command line cut into its words as the shell and the console's
// splitter read them (TShellQuoting): blanks inside quotes or escaped belong
// to the word. Every place that searches, splits, inserts into or substitutes
// in a command line works on these words, so that quoted text is never
// searched, split or changed.
#pragma once

#include <QList>
#include <QString>

#include "dprocess.h"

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
  bool fQuotedF(qsizetype i) const { return xQ.fQuotedF(i); }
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
  // Every sFrom outside quotes replaced by sTo (letter case ignored); text
  // inside quotes stays as it is.
  static QString sSubstituteF(const QString& sLine, const QString& sFrom, const QString& sTo);

 private:
  QString sLine;
  TShellQuoting xQ;
  QList<TCmdWord> xWords;
};
