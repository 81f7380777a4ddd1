#include "KqFieldBound.h"

#include <QFile>
#include <string_view>

#include "KqConsole.h"
#include "KqFormat.h"
#include "KqNumbers.h"
#include "KqStrings.h"

namespace fieldbound {

namespace {

QString sCountF(qsizetype n) {
  return sFloatThousandsF(double(n), 0);
}

QString sTooLongF(const char* sPattern, qsizetype iHas, qsizetype iMax) {
  return sFormatSafeF(sTranslateF(QString::fromUtf8(sPattern)), {sCountF(iHas), sCountF(iMax)});
}

// Bytes as the system counts them. A value of more characters than a path
// may have bytes is longer in bytes too: counted, not encoded (a field of
// many MB encoded at each check held the window for seconds).
qsizetype iBytesF(QStringView s) {
  if (s.size() <= ciPathMax) return QFile::encodeName(s.toString()).size();
  qsizetype n = 0;
  for (qsizetype i = 0; i < s.size(); ++i) {
    const char16_t c = s[i].unicode();
    if (c < 0x80) {
      n += 1;
    } else if (c < 0x800) {
      n += 2;
    } else if (QChar::isHighSurrogate(c) && i + 1 < s.size() && QChar::isLowSurrogate(s[i + 1].unicode())) {
      n += 4;
      ++i;
    } else {
      n += 3;
    }
  }
  return n;
}

// Why a text of that many characters is refused; empty when it is within its bound.
QString sCharsWhyF(qsizetype iChars) {
  return iChars > ciTextMax ? sTooLongF("Text zu lang: %s Zeichen (höchstens %s)", iChars, ciTextMax) : QString();
}

// Why a value of another kind of that many bytes in all is refused; empty when it is within its bound.
QString sBytesWhyF(qsizetype iBytes, TKind e) {
  if (e == fkName && iBytes > ciNameMax) return sTooLongF("Name zu lang: %s Bytes (höchstens %s)", iBytes, ciNameMax);
  if (iBytes > ciPathMax)
    return e == fkPath ? sTooLongF("Pfad zu lang: %s Bytes (höchstens %s)", iBytes, ciPathMax)
                       : sTooLongF("Eintrag zu lang: %s Bytes (höchstens %s)", iBytes, ciPathMax);
  return {};
}

// The characters (UTF-16 code units) of a UTF-8 text, counted without converting it.
qsizetype iCharsF(std::string_view s) {
  qsizetype n = 0;
  for (const char c : s) {
    const auto b = static_cast<unsigned char>(c);
    if ((b & 0xC0) != 0x80) ++n;  // a character's first byte
    if (b >= 0xF0) ++n;           // beyond the 16-bit plane: two units
  }
  return n;
}

}  // namespace

QString sWhyF(const QString& s, TKind e) {
  if (e == fkText) return sCharsWhyF(s.size());
  if (QString sWhy = sBytesWhyF(iBytesF(s), e); !sWhy.isEmpty()) return sWhy;
  if (e == fkPath)
    for (const QStringView x : QStringView(s).split(u'/'))
      if (const qsizetype i = iBytesF(x); i > ciNameMax)
        return sTooLongF("Name im Pfad zu lang: %s Bytes (höchstens %s)", i, ciNameMax);
  return {};
}

QString sRefusedF(const QString& sField, const QString& sFile, const QString& sWhy) {
  return sFormatSafeF(sTranslateF(QStringLiteral("%s aus [%s] nicht übernommen: %s")), {sField, sFile, sWhy});
}

QString sWhyF(std::string_view sUtf8, TKind e) {
  if (e == fkText) return qsizetype(sUtf8.size()) <= ciTextMax ? QString() : sCharsWhyF(iCharsF(sUtf8));
  // longer than any path: its bytes are those the system would count
  if (qsizetype(sUtf8.size()) > ciPathMax) return sBytesWhyF(qsizetype(sUtf8.size()), e);
  return sWhyF(QString::fromUtf8(sUtf8.data(), qsizetype(sUtf8.size())), e);
}

namespace {

template <typename T>
bool fOkOfF(const T& s, TKind e, const QString& sField, const QString& sFile) {
  const QString sWhy = sWhyF(s, e);
  if (sWhy.isEmpty()) return true;
  LogP(sRefusedF(sField, sFile, sWhy), ltWarning);
  return false;
}

}  // namespace

bool fOkF(const QString& s, TKind e, const QString& sField, const QString& sFile) {
  return fOkOfF(s, e, sField, sFile);
}

bool fOkF(std::string_view sUtf8, TKind e, const QString& sField, const QString& sFile) {
  return fOkOfF(sUtf8, e, sField, sFile);
}

}  // namespace fieldbound
