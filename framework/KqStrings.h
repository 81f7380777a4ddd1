// Text routines of the framework. Positions count characters from 1 where a
// routine takes one; searches are case-sensitive unless stated.
#pragma once

#include <QString>
#include <QStringConverter>
#include <QStringList>
#include <QVariant>
#include <array>
#include <optional>

// Flags stored as text ("0", "1") and as numbers, indexed by the flag.
constexpr std::array<const char*, 2> asBoolChar = {"0", "1"};
constexpr std::array<int, 2> aiBool = {0, 1};

// Choices and joins
inline QString sIifF(bool f, const QString& a, const QString& b) {
  return f ? a : b;
}
inline int iIifF(bool f, int a, int b) {
  return f ? a : b;
}
inline double dIifF(bool f, double a, double b) {
  return f ? a : b;
}
inline quint32 iIifColorF(bool f, quint32 a, quint32 b) {
  return f ? a : b;
}
// The default when the value equals 0 (a NaN is not 0).
inline double dNonZeroF(double d, double dDefault) {
  return d == 0 ? dDefault : d;
}
// Separator + text when the text is not empty, else empty.
QString sAppendIfF(const QString& sSep, const QString& s);
// Text + separator when the text is not empty, else empty.
QString sSuffixIfF(const QString& s, const QString& sSep);
// German source text in the current language; unchanged without a translator.
QString sTranslateF(const QString& s);

// Prefixes, suffixes and cutting
QString sEnsureSuffixF(const QString& s, const QString& sSuffix);
QString sRemoveSuffixF(const QString& s, const QString& sSuffix);
QString sRemovePrefixF(const QString& s, const QString& sPrefix);
QString sFromSubStrF(const QString& s, const QString& sSub);
QString sBeforeSubStrF(const QString& sSub, const QString& s);
QString sBeforeSubStrDrop1F(const QString& s, const QString& sSub);
QString sAfterSubStrF(const QString& sSub, const QString& s, bool fAllIfMissing);
QString sAfterLastF(QChar c, const QString& s, bool fAllIfMissing);
QString sUpToSubStrF(const QString& sSub, const QString& s, int iMore, int iStart);
// Cuts the part between the markers (case-insensitive) out of sText; see the .cpp.
QString sCutBetweenF(QString& sText, const QString& sStart, const QString& sClose, bool fRaise);
QString sTokenCutF(QString& sText, QChar c);
bool fTokenCutStrF(QString& sText, QString& sHead, const QString& sSep);
QString sTokenNthF(const QString& s, QChar c, int iNth);
QString sRightF(const QString& s, int n);
QString sCutEndF(const QString& s, int n);
bool fCutEndF(QString& s, int n);
QString sOverwriteF(const QString& s, int iPos, int iLen, const QString& sNew, bool fFit);
// At most n characters, preferably ending on a word boundary, with "...".
QString sShortenF(const QString& s, int n);

// Searching
int iPosAnyIdxF(const QStringList& asAny, const QString& s, int& iIdx, bool fCaseInsensitive);
int iPosAnyF(const QStringList& asAny, const QString& s, bool fCaseInsensitive);
int iPosAnyOrMaxF(const QStringList& asAny, const QString& s);
bool fContainsAnyCharF(const QString& sChars, const QString& s);

// Filling and character rules
QString sPadRightF(int iLen, const QString& s);
QString sPadLeftF(int iLen, const QString& s);
QString sIntPadLeftF(int iLen, qint64 i);
QString sIntZeroPadF(int iLen, int i);
QString sInt64ZeroPadF(int iLen, qint64 i);
QString sRepeatCharF(QChar c, int n);
QString sCtrlToBlankF(const QString& s);
QString sOneLineF(const QString& s);
quint32 iSwap32F(quint32 i);
// The login name of the user, "?" when it cannot be read.
QString sWinUserNameF();
constexpr int iShortCutNoneF() {
  return 0;
}

// Files and encodings
QString sFileNotFoundTextF(const QString& sFn);
void FileExistsCheckP(const QString& sFn, const QString& sContext);
bool fFileExistsLogF(const QString& sFn, const QString& sContext);
std::optional<QStringConverter::Encoding> xEncodingFromBomF(const QByteArray& xBytes);
QString sFileNameValidF(const QString& sFn, bool fDrop, bool fPath, bool fRaiseOnChange, bool fRaiseOnEmpty);
QString xStringStreamReplaceF(const QString& sStream, const QString& sOld, const QString& sNew);

// A string list whose items may carry a value: an owned object or a number.
// IndexOf compares without regard to case, as the program's lists do.
class TKqStrings {
 public:
  qsizetype Count() const { return xItems.size(); }
  qsizetype IndexOf(const QString& s) const;
  void Add(const QString& s, const QVariant& xValue = {});
  const QString& Strings(qsizetype i) const { return xItems.at(i); }
  const QVariant& Objects(qsizetype i) const { return xValues.at(i); }
  void SetObject(qsizetype i, const QVariant& x) { xValues[i] = x; }
  void Delete(qsizetype i);
  void Clear();
  const QStringList& Items() const { return xItems; }

 private:
  QStringList xItems;
  QList<QVariant> xValues;
};

// Index of the item equal to s without regard to case, -1 when missing.
qsizetype iIndexOfTextF(const QStringList& xSl, const QString& s);
bool fAddIfMissingF(QStringList& xSl, const QString& s);
bool fAddOrSetObjectF(TKqStrings& xSl, const QString& s, QObject* xObj);
bool fNameValueSetF(QStringList& xSl, const QString& sName, const QString& sValue, bool fReplace, QChar cSep);
QString sItemOrEmptyF(const QStringList& xSl, qsizetype i);
int iCommonTextLenF(const QStringList& xSl, const QStringList& xOther);
void SortAscDescP(QStringList& xSl, bool fAsc);
bool fDeleteTextF(QStringList& xSl, const QString& s);
// Deletes the item and frees its object.
void DeleteWithObjectP(TKqStrings& xSl, qsizetype i);
// The lines of a text file (UTF-8 or with a byte order mark) into xSl; false,
// logged with the context, when it is missing or refused (a FIFO or a device
// at once).
bool fLoadFromFileIfExistsF(QStringList& xSl, const QString& sFn, const QString& sContext);

// Switches: true when a command-line argument is the switch as a whole,
// "/switch" or "--switch", compared without regard to case.
bool fParamSwitchF(const QString& sSwitch);
bool fParamSwitchInF(const QStringList& asArgs, const QString& sSwitch);
// The program's command-line arguments (without the program itself).
QStringList xParamsF();

// The reversible scrambler for hidden settings values. It hides a text from
// a casual look only; it is no encryption. The 15-character key is a setting.
extern QString xKqScrambleKey;
QString sScrambleF(const QString& s);
QString sUnscrambleF(const QString& s);
