// The redirects of a console command line, read as /bin/sh reads them:
// ">", ">|" and ">>" with an optional descriptor 1 or 2 before them ("2>",
// "1>>"), "N>&M" for the descriptors 1 and 2, with or without blanks before
// the file name, the name quoted or not; "\>" and anything inside quotes is
// text. The console opens the files of these forms for a direct tool line;
// "/dev/stdout", "/dev/stderr" and "/dev/fd/1" or "2" name the run's own
// streams, as "1>&1" or "1>&2" do, and other descriptors of the running
// program (other "/dev/fd/N", "/proc/self/...") are the shell's.
// Any other form (input, other descriptors, a name the shell would expand,
// also inside double quotes) and any line of several commands (";", "|",
// "&", brackets, command substitution, a comment) is marked, so that the
// caller refuses it on a direct line.
#pragma once

#include <QList>
#include <QString>

struct TCmdRedirect {
  int iFd = 1;          // the descriptor redirected: 1 or 2
  bool fAppend = false; // ">>"
  int iDupFd = 0;       // "N>&M": M; 0 for a file
  QString sFile;        // the file name as the shell reads it
  qsizetype iPos = 0, iEnd = 0;  // the redirect's text in the line
};

class TCmdRedirects {
 public:
  explicit TCmdRedirects(const QString& sLine);

  // In the order of the line, as the shell applies them.
  QList<TCmdRedirect> xList;
  // The line without the redirects of xList.
  QString sCommand;
  // A redirect form the console does not write itself, as written; empty
  // when there is none.
  QString sUnsupported;
  // A redirect to a file whose name reads as empty ("> ''", "> %X%" with X
  // empty), as written: sh cannot open it either.
  QString sEmptyTarget;
  // A redirect sh refuses as a syntax error before anything runs ("2>&1>"),
  // as written up to the operator that sh reads in place of its target.
  QString sSyntax;
  // sSyntax is a redirect at the line's end, without a target.
  bool fSyntaxAtEnd = false;
  // The line holds more than one simple command (or syntax whose redirects
  // only the shell can place).
  bool fCompound = false;

  // For an absolute path: 1 or 2 when it names that stream of the process
  // that opens it, -1 for another descriptor or file of that process, 0
  // for any other path.
  static int iOwnStreamF(const QString& sPath);

  // True when the line has a redirect of any kind outside quotes.
  bool fAnyF() const {
    return !xList.isEmpty() || !sUnsupported.isEmpty() || !sSyntax.isEmpty() || !sEmptyTarget.isEmpty();
  }
  // True when the console can write every redirect of the line itself.
  bool fConsoleCanF() const { return sUnsupported.isEmpty() && !fCompound; }
};
