/*
 * Helpers for cutting, searching and padding text, for string lists, file names, text files, the
 * command line and a reversible scrambling. The cutting functions that take a text by reference
 * consume it, so repeated calls walk through it piece by piece. Positions passed in or returned as
 * int count from 1, with 0 for not found, while the qsizetype ones count from 0 with -1. An empty
 * search text counts as not found, and list lookups ignore case.
 */
#include "KqStrings.h"

#include <pwd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <limits>

#include "KqConsole.h"
#include "KqLang.h"
#include "KqOwnFileRead.h"

QString sAppendIfF(const QString& sSep, const QString& s) {
  // With an empty s the separator is left out too, so optional parts can be joined without stray
  // marks.
  return s.isEmpty() ? QString() : sSep + s;
}

QString sSuffixIfF(const QString& s, const QString& sSep) {
  return s.isEmpty() ? QString() : s + sSep;
}

// The translator's lookup sets its mode and may note a missing text; off the
// GUI thread the lookup that changes nothing serves.
QString sTranslateF(const QString& s) {
  // Before the translator exists, texts come out untranslated.
  if (!xKqLang) return s;
  return fGuiThreadF() ? xKqLang->sTxtDeXxF(s) : xKqLang->sTxtDeXxSafeF(s);
}

QString sEnsureSuffixF(const QString& s, const QString& sSuffix) {
  return s.endsWith(sSuffix) ? s : s + sSuffix;
}

QString sRemoveSuffixF(const QString& s, const QString& sSuffix) {
  // Removes the suffix once: "a.x.x" without ".x" is "a.x".
  return !sSuffix.isEmpty() && s.endsWith(sSuffix) ? s.chopped(sSuffix.size()) : s;
}

QString sRemovePrefixF(const QString& s, const QString& sPrefix) {
  return !sPrefix.isEmpty() && s.startsWith(sPrefix) ? s.mid(sPrefix.size()) : s;
}

QString sFromSubStrF(const QString& s, const QString& sSub) {
  // indexOf() finds an empty text at 0, so an empty marker is turned into "not found" by hand; the
  // functions below do the same.
  const qsizetype i = sSub.isEmpty() ? -1 : s.indexOf(sSub);
  return i < 0 ? s : s.mid(i);
}

QString sBeforeSubStrF(const QString& sSub, const QString& s) {
  const qsizetype i = sSub.isEmpty() ? -1 : s.indexOf(sSub);
  return i < 0 ? s : s.left(i);
}

QString sBeforeSubStrDrop1F(const QString& s, const QString& sSub) {
  const qsizetype i = sSub.isEmpty() ? -1 : s.indexOf(sSub);
  // Drops the character before the marker as well: "key =v" cut at "=" gives "key". A marker at
  // the very start leaves the text whole.
  return i <= 0 ? s : s.left(i - 1);
}

QString sAfterSubStrF(const QString& sSub, const QString& s, bool fAllIfMissing) {
  const qsizetype i = sSub.isEmpty() ? -1 : s.indexOf(sSub);
  // fAllIfMissing decides whether a missing marker gives the whole text or nothing.
  if (i < 0) return fAllIfMissing ? s : QString();
  return s.mid(i + sSub.size());
}

QString sAfterLastF(QChar c, const QString& s, bool fAllIfMissing) {
  const qsizetype i = s.lastIndexOf(c);
  if (i < 0) return fAllIfMissing ? s : QString();
  return s.mid(i + 1);
}

QString sUpToSubStrF(const QString& sSub, const QString& s, int iMore, int iStart) {
  // iStart counts from 1 and iMore adds characters behind the marker. For "ab;cd;ef" with ";",
  // iMore 1 and iStart 4 the search begins at "c", finds the second ";" and returns "ab;cd;e".
  const qsizetype i = sSub.isEmpty() ? -1 : s.indexOf(sSub, std::max(0, iStart - 1));
  if (i < 0) return s;
  return s.left(i + sSub.size() + std::max(0, iMore));
}

// With a start marker that is missing: text empty, result empty (or
// EOwnUnexpected). Else the text keeps what follows the start marker; when the
// close marker is there, the part before it is returned and the text keeps the
// rest from the close marker on; else the whole rest is returned (or
// EOwnUnexpected) and the text is emptied.
QString sCutBetweenF(QString& sText, const QString& sStart, const QString& sClose, bool fRaise) {
  if (!sStart.isEmpty()) {
    const qsizetype i = sText.indexOf(sStart, 0, Qt::CaseInsensitive);
    if (i < 0) {
      sText.clear();
      if (fRaise) throw EOwnUnexpected(QStringLiteral("Start item not found: ") + sStart.toUpper());
      return QString();
    }
    sText = sText.mid(i + sStart.size());
  }
  // Without a close marker the whole rest is taken.
  const qsizetype j = sClose.isEmpty() ? -1 : sText.indexOf(sClose, 0, Qt::CaseInsensitive);
  if (j < 0) {
    if (fRaise) throw EOwnUnexpected(QStringLiteral("Close item not found: ") + sClose.toUpper());
    QString sRest = sText;
    sText.clear();
    return sRest;
  }
  // "x<b>hi</b>y" with "<b>" and "</b>" returns "hi" and leaves "</b>y". The close marker stays,
  // so it can serve as the start marker of the next cut.
  const QString sOut = sText.left(j);
  sText = sText.mid(j);
  return sOut;
}

// The separator is consumed: "a;b;c" returns "a" and leaves "b;c". The last token empties the
// text, so "a" and "a;" both end with nothing left.
QString sTokenCutF(QString& sText, QChar c) {
  const qsizetype i = sText.indexOf(c);
  if (i < 0) {
    QString s = sText;
    sText.clear();
    return s;
  }
  const QString s = sText.left(i);
  sText = sText.mid(i + 1);
  return s;
}

// Made for loops: "a, b" with "," gives "a", then "b", then false. The head is trimmed, the rest
// is not until it becomes a head itself. False means that both are empty, so an empty token at the
// very end stops the loop too.
bool fTokenCutStrF(QString& sText, QString& sHead, const QString& sSep) {
  const qsizetype i = sSep.isEmpty() ? -1 : sText.indexOf(sSep);
  if (i < 0) {
    sHead = sText.trimmed();
    sText.clear();
  } else {
    sHead = sText.left(i).trimmed();
    sText = sText.mid(i + sSep.size());
  }
  return !sText.isEmpty() || !sHead.isEmpty();
}

QString sTokenNthF(const QString& s, QChar c, int iNth) {
  QString sRest = s, sTok;
  // Cuts from a copy, counting from 1. Past the last token the copy is empty, and so is the
  // result.
  for (int i = 1; i <= iNth; ++i) sTok = sTokenCutF(sRest, c);
  return iNth <= 0 ? QString() : sTok;
}

QString sRightF(const QString& s, int n) {
  // right() returns the whole text for a negative count, hence the test.
  return n <= 0 ? QString() : s.right(n);
}

QString sCutEndF(const QString& s, int n) {
  // Limited to 0 because left() also takes a negative length as "everything"; cutting more than
  // there is gives an empty text.
  return n <= 0 ? s : s.left(std::max<qsizetype>(0, s.size() - n));
}

// Shortens s in place and tells whether anything is left.
bool fCutEndF(QString& s, int n) {
  s = sCutEndF(s, n);
  return !s.isEmpty();
}

// With fFit the new text is padded or cut to iLen, so the length stays the same while the range
// lies inside s: "abcdef", position 3, length 2, "X" gives "abX ef". Without fFit it gives
// "abXef".
QString sOverwriteF(const QString& s, int iPos, int iLen, const QString& sNew, bool fFit) {
  iPos = std::max(1, iPos);
  iLen = std::max(0, iLen);
  QString sIns = sNew;
  if (fFit) sIns = sNew.leftJustified(iLen, u' ', true);
  return s.left(iPos - 1) + sIns + s.mid(iPos - 1 + iLen);
}

QString sShortenF(const QString& s, int n) {
  if (s.size() <= n) return s;
  // The three dots count towards n. With n of 3 or less nothing is kept and the result is just the
  // dots.
  QString sKeep = s.left(std::max(0, n - 3));
  // Only ASCII letters and digits count as part of a word; an umlaut is treated like a break.
  auto fAlnum = [](QChar c) { return c.unicode() < 128 && c.isLetterOrNumber(); };
  if (!sKeep.isEmpty() && fAlnum(sKeep.back())) {
    // 1-based: the last kept character is at L; look at L-1 and L-2, not below 2
    const qsizetype iL = sKeep.size();
    // Avoids leaving one or two letters of a cut word. "Hello big world" with n = 11 keeps "Hello
    // bi"; the blank two places before the end is found, and the result is "Hello ...". A longer
    // piece of a word stays.
    for (qsizetype iPos = iL - 1; iPos >= std::max<qsizetype>(2, iL - 2); --iPos) {
      if (!fAlnum(sKeep.at(iPos - 1))) {
        sKeep = sKeep.left(iPos);
        break;
      }
    }
  }
  return sKeep + QStringLiteral("...");
}

int iPosAnyIdxF(const QStringList& asAny, const QString& s, int& iIdx, bool fCaseInsensitive) {
  qsizetype iBest = -1;
  int iBestIdx = -1;
  for (int i = 0; i < asAny.size(); ++i) {
    if (asAny.at(i).isEmpty()) continue;
    const qsizetype p = s.indexOf(asAny.at(i), 0, fCaseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    // The leftmost hit wins, and for equal positions the earlier list entry, as the comparison is
    // strict. Searching "cd" and "b" in "abcd" returns 2 with iIdx 1.
    if (p >= 0 && (iBest < 0 || p < iBest)) {
      iBest = p;
      iBestIdx = i;
    }
  }
  // iIdx keeps the caller's value when nothing is found.
  if (iBest < 0) return 0;
  iIdx = iBestIdx;
  return static_cast<int>(iBest + 1);
}

int iPosAnyF(const QStringList& asAny, const QString& s, bool fCaseInsensitive) {
  int iIdx = -1;
  return iPosAnyIdxF(asAny, s, iIdx, fCaseInsensitive);
}

int iPosAnyOrMaxF(const QStringList& asAny, const QString& s) {
  const int i = iPosAnyF(asAny, s, false);
  // The largest int makes "not found" sort behind every real position when positions are compared.
  return i == 0 ? std::numeric_limits<int>::max() : i;
}

bool fContainsAnyCharF(const QString& sChars, const QString& s) {
  return std::any_of(sChars.begin(), sChars.end(), [&](QChar c) { return s.contains(c); });
}

QString sPadRightF(int iLen, const QString& s) {
  // Pads only; a text longer than iLen is not cut.
  return s.leftJustified(iLen, u' ');
}

QString sPadLeftF(int iLen, const QString& s) {
  return s.rightJustified(iLen, u' ');
}

QString sIntPadLeftF(int iLen, qint64 i) {
  return sPadLeftF(iLen, QString::number(i));
}

QString sInt64ZeroPadF(int iLen, qint64 i) {
  const bool fNeg = i < 0;
  // The sign is removed in unsigned arithmetic, because the smallest qint64 has no positive
  // counterpart in its own type.
  const QString sDigits = QString::number(fNeg ? 0 - static_cast<quint64>(i) : static_cast<quint64>(i));
  // The minus sign takes one place of the width: -42 with iLen 5 gives "-0042".
  const QString s = sDigits.rightJustified(iLen - (fNeg ? 1 : 0), u'0');
  return fNeg ? u'-' + s : s;
}

QString sIntZeroPadF(int iLen, int i) {
  return sInt64ZeroPadF(iLen, i);
}

QString sRepeatCharF(QChar c, int n) {
  // Guards against a negative count.
  return n <= 0 ? QString() : QString(n, c);
}

QString sCtrlToBlankF(const QString& s) {
  QString sOut = s;
  for (QChar& c : sOut)
    if (c.unicode() <= 32) c = u' ';
  return sOut;
}

QString sOneLineF(const QString& s) {
  QString sOut = s;
  // "\r\n" ends up as a single blank, since the "\n" is dropped. A "\n" alone vanishes without
  // one: "a\nb" gives "ab".
  sOut.replace(u'\r', u' ');
  sOut.remove(u'\n');
  return sOut;
}

quint32 iSwap32F(quint32 i) {
  return qbswap(i);
}

QString sWinUserNameF() {
  // Looks up the effective user. The record belongs to the C library and may be overwritten by the
  // next lookup, so its name is copied at once.
  const passwd* p = getpwuid(geteuid());
  if (!p || !p->pw_name || !*p->pw_name) return QStringLiteral("?");
  return QString::fromLocal8Bit(p->pw_name).left(255);
}

QString sFileNotFoundTextF(const QString& sFn) {
  return sFormatSafeF(sTranslateF(QStringLiteral("Datei [%s] nicht gefunden.")), {sFn});
}

void FileExistsCheckP(const QString& sFn, const QString& sContext) {
  // A folder of that name does not count as the file.
  if (QFileInfo(sFn).isFile()) return;
  // the parts are translated already; the whole passes the translator unchanged
  throw EOwnGeneral(sSuffixIfF(sContext, QStringLiteral(": ")) + sFileNotFoundTextF(sFn));
}

namespace {

void FileNotFoundLogP(const QString& sFn, const QString& sContext) {
  // An empty name means that no file was asked for, so nothing is logged.
  if (!sFn.isEmpty()) LogP(sSuffixIfF(sContext, QStringLiteral(": ")) + sFileNotFoundTextF(sFn), ltInfo);
}

}  // namespace

bool fFileExistsLogF(const QString& sFn, const QString& sContext) {
  if (!sFn.isEmpty() && QFileInfo(sFn).isFile()) return true;
  FileNotFoundLogP(sFn, sContext);
  return false;
}

std::optional<QStringConverter::Encoding> xEncodingFromBomF(const QByteArray& x) {
  // Two bytes or fewer give no result, which also keeps b(2) inside the array.
  if (x.size() <= 2) return std::nullopt;
  // char may be signed, and a negative value would never equal 0xEF.
  const auto b = [&](int i) { return static_cast<unsigned char>(x.at(i)); };
  if (b(0) == 0xEF && b(1) == 0xBB && b(2) == 0xBF) return QStringConverter::Utf8;
  if (b(0) == 0xFF && b(1) == 0xFE) return QStringConverter::Utf16LE;
  if (b(0) == 0xFE && b(1) == 0xFF) return QStringConverter::Utf16BE;
  return std::nullopt;
}

// On this platform "/" separates folders; it takes the place that "\" has
// in the rule, and "\" is refused like the other special characters.
QString sFileNameValidF(const QString& sFn, bool fDrop, bool fPath, bool fRaiseOnChange, bool fRaiseOnEmpty) {
  static const QString sAlways = QStringLiteral("\\*?\"<>|");
  QString sOut;
  bool fColonSeen = false;
  for (QChar c : sFn) {
    bool fBad = sAlways.contains(c);
    if (c == u'/' && !fPath) fBad = true;
    if (c == u':') {
      // In a path the first colon may stay, a later one is bad. "a:b*c" gives "a:b.c" with fPath
      // and "a.b.c" without it, when bad characters are replaced rather than dropped.
      fBad = !fPath || fColonSeen;
      fColonSeen = true;
    }
    if (!fBad)
      sOut += c;
    else if (!fDrop)
      sOut += u'.';
  }
  // The limit applies to the whole text, folders included, not to each name in it.
  if (sOut.size() > 255) {
    LogP(sFormatSafeF(QStringLiteral("Filename[%s]: Length overflow [%d]"), {sOut, sOut.size()}), ltInfo);
    sOut.truncate(255);
  }
  if ((fRaiseOnEmpty && sOut.isEmpty()) || (fRaiseOnChange && sOut.size() != sFn.size())) {
    const QString sMsg =
        sFormatSafeF(sTranslateF(QStringLiteral("Ungültiger Dateiname: %s")), {sOut}) +
        QStringLiteral("\n\n") +
        sFormatSafeF(
            sTranslateF(QStringLiteral(
                "Der Dateiname darf nicht \"%s\" enthalten muss zwischen 1 und 255 Zeichen lang sein")),
            {QStringLiteral("/:")});
    throw EOwnNonFatal(sMsg);
  }
  return sOut;
}

QString xStringStreamReplaceF(const QString& sStream, const QString& sOld, const QString& sNew) {
  // replace() would insert sNew between all characters if it were given an empty search text.
  if (sOld.isEmpty()) return sStream;
  QString s = sStream;
  return s.replace(sOld, sNew);
}

qsizetype iIndexOfTextF(const QStringList& xSl, const QString& s) {
  // Of several equal entries the first is found.
  for (qsizetype i = 0; i < xSl.size(); ++i)
    if (xSl.at(i).compare(s, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

qsizetype TKqStrings::IndexOf(const QString& s) const {
  return iIndexOfTextF(xItems, s);
}

// xItems and xValues run in parallel: entry i of one belongs to entry i of the other, so every
// change has to touch both.
void TKqStrings::Add(const QString& s, const QVariant& xValue) {
  xItems.append(s);
  xValues.append(xValue);
}

// i must be a valid index; a result of -1 from IndexOf() has to be sorted out first.
void TKqStrings::Delete(qsizetype i) {
  xItems.removeAt(i);
  xValues.removeAt(i);
}

void TKqStrings::Clear() {
  xItems.clear();
  xValues.clear();
}

bool fAddIfMissingF(QStringList& xSl, const QString& s) {
  if (iIndexOfTextF(xSl, s) >= 0) return false;
  xSl.append(s);
  return true;
}

// True means that a new entry was added, false that an existing one received xObj. The object it
// held before is not deleted here.
bool fAddOrSetObjectF(TKqStrings& xSl, const QString& s, QObject* xObj) {
  const qsizetype i = xSl.IndexOf(s);
  if (i < 0) {
    xSl.Add(s, QVariant::fromValue(xObj));
    return true;
  }
  xSl.SetObject(i, QVariant::fromValue(xObj));
  return false;
}

bool fNameValueSetF(QStringList& xSl, const QString& sName, const QString& sValue, bool fReplace,
                    QChar cSep) {
  for (QString& sLine : xSl) {
    const qsizetype iEq = sLine.indexOf(u'=');
    // Lines without "=" are passed over, and only the first line with the name is changed.
    if (iEq < 0 || sLine.left(iEq).compare(sName, Qt::CaseInsensitive) != 0) continue;
    // Without fReplace the value is appended: "a=1" with value "2" and ";" as cSep becomes
    // "a=1;2".
    if (fReplace)
      sLine = sName + u'=' + sValue;
    else
      sLine += cSep + sValue;
    return false;
  }
  xSl.append(sName + u'=' + sValue);
  return true;
}

QString sItemOrEmptyF(const QStringList& xSl, qsizetype i) {
  // An index out of range gives empty text, so callers can ask for parts that may be missing.
  return i >= 0 && i < xSl.size() ? xSl.at(i) : QString();
}

// Adds up the lengths of the entries that both lists hold: "ab", "cde" against "CDE" gives 3. An
// entry repeated in xSl counts each time.
int iCommonTextLenF(const QStringList& xSl, const QStringList& xOther) {
  int n = 0;
  for (const QString& s : xSl)
    if (!s.isEmpty() && iIndexOfTextF(xOther, s) >= 0) n += static_cast<int>(s.size());
  return n;
}

void SortAscDescP(QStringList& xSl, bool fAsc) {
  QStringList xCopy = xSl;
  std::stable_sort(xCopy.begin(), xCopy.end(),
                   [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  // Reversing the stable order also reverses entries that differ only in case: "a", "A" comes out
  // descending as "A", "a".
  if (!fAsc) std::reverse(xCopy.begin(), xCopy.end());
  xSl = xCopy;
}

bool fDeleteTextF(QStringList& xSl, const QString& s) {
  const qsizetype i = iIndexOfTextF(xSl, s);
  if (i < 0) return false;
  xSl.removeAt(i);
  return true;
}

void DeleteWithObjectP(TKqStrings& xSl, qsizetype i) {
  QObject* xObj = xSl.Objects(i).value<QObject*>();
  // The pointer is taken first, then the entry goes, and only then the object, so the list never
  // holds a pointer to a deleted object. An entry without an object gives null, and deleting that
  // does nothing.
  xSl.Delete(i);
  try {
    delete xObj;
  } catch (...) {
    LogExceptionP(QStringLiteral("SL del O.free"), ltError);
  }
}

bool fLoadFromFileIfExistsF(QStringList& xSl, const QString& sFn, const QString& sContext) {
  const TKqOwnFileRead xF = xOwnFileReadF(sFn);
  // An absent file leaves xSl as it was; one that exists but cannot be read empties it.
  if (xF.fAbsent) {
    FileNotFoundLogP(sFn, sContext);
    return false;
  }
  xSl.clear();
  if (!xF.fReadF()) {
    LogP(sSuffixIfF(sContext, QStringLiteral(": ")) + xF.sWhy, ltWarning);
    return false;
  }
  const QByteArray& xBytes = xF.xData;
  const auto eEnc = xEncodingFromBomF(xBytes);
  // Without a byte order mark the text is read as UTF-8. The flag makes the decoder pass the mark
  // on as a character, which is why it is removed afterwards.
  QStringDecoder xDec(eEnc.value_or(QStringConverter::Utf8), QStringConverter::Flag::ConvertInitialBom);
  QString sText = xDec.decode(xBytes);
  if (sText.startsWith(QChar(0xFEFF))) sText.remove(0, 1);
  // Splitting at "\n" and then dropping one "\r" per line handles both kinds of line ends.
  xSl = sText.split(u'\n');
  for (QString& s : xSl)
    if (s.endsWith(u'\r')) s.chop(1);
  // A line end at the end of the file does not start another line: "a\n" gives one line, "a\n\n"
  // two. An empty file gives an empty list.
  if (!xSl.isEmpty() && xSl.back().isEmpty()) xSl.removeLast();
  return true;
}

QStringList xParamsF() {
  if (QCoreApplication::instance()) return QCoreApplication::arguments().mid(1);
  // Before the application object exists, the arguments come from the kernel's own list, where
  // each one ends with a zero byte.
  QFile xF(QStringLiteral("/proc/self/cmdline"));
  QStringList xArgs;
  if (xF.open(QIODevice::ReadOnly))
    for (const QByteArray& a : xF.readAll().split('\0')) xArgs << QString::fromLocal8Bit(a);
  // The zero byte after the last argument makes the split yield one empty item too many.
  if (!xArgs.isEmpty() && xArgs.back().isEmpty()) xArgs.removeLast();
  // The first entry is the program's own name. If the list could not be opened, the result is
  // empty.
  return xArgs.mid(1);
}

bool fParamSwitchInF(const QStringList& asArgs, const QString& sSwitch) {
  // The whole argument must match, ignoring case: "/x" and "--x" count, "-x" and "--x=1" do not.
  return std::any_of(asArgs.begin(), asArgs.end(), [&](const QString& a) {
    return a.compare(u'/' + sSwitch, Qt::CaseInsensitive) == 0 ||
           a.compare(QStringLiteral("--") + sSwitch, Qt::CaseInsensitive) == 0;
  });
}

bool fParamSwitchF(const QString& sSwitch) {
  return fParamSwitchInF(xParamsF(), sSwitch);
}

// Read anew on each call by both directions, so a text can be unscrambled only while the key is
// the one it was scrambled with.
QString xKqScrambleKey = QStringLiteral("vK3#qT8!mZ1@rW5");

namespace {
// Positions count from 1 and start over after the last key character.
unsigned char cKeyF(qsizetype iOneBased) {
  const QByteArray xKey = xKqScrambleKey.toLatin1();
  if (xKey.isEmpty()) return 0;
  return static_cast<unsigned char>(xKey.at((iOneBased - 1) % xKey.size()));
}
qsizetype iKeyLenF() {
  // Used as a divisor, so it must not be 0.
  return std::max<qsizetype>(1, xKqScrambleKey.size());
}
}  // namespace

// The text's UTF-8 bytes are scrambled one by one, so every text survives
// the round trip.
QString sScrambleF(const QString& s) {
  const QByteArray xBytes = s.toUtf8();
  QString sOut;
  for (qsizetype i = 1; i <= xBytes.size(); ++i) {
    // The key runs one place ahead of the text: with 15 key characters, byte 1 uses the second and
    // byte 15 the first. sUnscrambleF has to follow the same count.
    const unsigned v = static_cast<unsigned char>(xBytes.at(i - 1)) ^ cKeyF((i % iKeyLenF()) + 1);
    // Two digits for each byte, put in front, so the last byte of the text stands first in the
    // result.
    sOut.prepend(QString::number(v, 16).toUpper().rightJustified(2, u'0'));
  }
  return sOut;
}

QString sUnscrambleF(const QString& s) {
  QByteArray xBytes;
  qsizetype j = 0;
  // Walks from the end in pairs, which restores the byte order; j + 1 is the byte's position as
  // sScrambleF counted it. A single digit left at the front is ignored.
  for (qsizetype iEnd = s.size(); iEnd >= 2; iEnd -= 2, ++j) {
    const QString sPair = s.mid(iEnd - 2, 2);
    const bool fHex =
        std::all_of(sPair.begin(), sPair.end(), [](QChar c) { return isxdigit(c.toLatin1()) != 0; });
    // The first pair that is not hexadecimal ends the work, and the bytes decoded so far are
    // returned.
    if (!fHex) break;
    const unsigned v = sPair.toUInt(nullptr, 16);
    // Applying XOR with the same key byte a second time brings back the original byte.
    xBytes.append(static_cast<char>(v ^ cKeyF(((j + 1) % iKeyLenF()) + 1)));
  }
  return QString::fromUtf8(xBytes);
}
