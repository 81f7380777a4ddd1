/*
 * Parses an INI file into an ordered list of sections and lines, answers lookups from that list
 * and writes the whole list back. Comments and blank lines are held as raw text beside the
 * settings, which is how they survive a rewrite. Each change is made on a copy of the list and
 * handed to SaveP, which adopts it and then writes. What the constructor finds wrong goes through
 * DamagedP, whose flags later decide whether SaveP writes to the file, to a substitute or not at
 * all.
 */
#include "KqIniFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QStringDecoder>
#include <cerrno>
#include <cstring>

#include "KqExceptions.h"
#include "KqFieldBound.h"
#include "KqSafeFile.h"
#include "KqStrings.h"

namespace {

QString sFmtTrF(const char* sPattern, const QString& sArg) {
  return sFormatSafeF(sTranslateF(QString::fromUtf8(sPattern)), {sArg});
}

}  // namespace

TKqIniFile::TKqIniFile(const QString& sFileName, bool fWritesOffIn) : sFile(sFileName), fWritesOff(fWritesOffIn) {
  // The nameless section is always at index 0. Parsing can therefore use xSections.last() before
  // any header, and the searches by name start at 1.
  xSections.append({QString(), {}});
  // Opened without waiting, so that a FIFO in its place cannot block.
  const int iFd = ::open(QFile::encodeName(sFile).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (iFd < 0) {
    // A missing file is the normal first start and no damage.
    if (errno != ENOENT) DamagedP("die Datei ist nicht lesbar: %s", QString::fromLocal8Bit(strerror(errno)), nullptr);
    return;
  }
  QFile xF;
  struct stat xSt {};
  // The check uses the open descriptor, so it concerns the very file that is read. A folder also
  // opens read-only without error and is caught only here; as fstat succeeded, the error code has
  // to be chosen by hand.
  if (::fstat(iFd, &xSt) != 0 || !S_ISREG(xSt.st_mode)) {
    const int iErr = S_ISDIR(xSt.st_mode) ? EISDIR : EINVAL;
    ::close(iFd);
    DamagedP("die Datei ist nicht lesbar: %s", QString::fromLocal8Bit(strerror(iErr)), nullptr);
    return;
  }
  // From here on the QFile closes the descriptor; if this open fails it is still closed by hand.
  if (!xF.open(iFd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(iFd);
    DamagedP("die Datei ist nicht lesbar: %s", xF.errorString(), nullptr);
    return;
  }
  const QByteArray xData = xF.readAll();
  // readAll returns what it got before an error, so a partial read must be ruled out before the
  // content is used.
  if (xF.error() != QFileDevice::NoError) {
    DamagedP("die Datei ist nicht lesbar: %s", xF.errorString(), nullptr);
    return;
  }
  if (xData.isEmpty()) {
    DamagedP("die Datei ist leer", {}, &xData);
    return;
  }
  QStringDecoder xUtf8(QStringDecoder::Utf8);
  QString sText = xUtf8.decode(xData);
  // Parsing goes on after this, so settings that are still legible are kept. A zero byte is valid
  // UTF-8 and needs its own test.
  if (xUtf8.hasError() || xData.contains('\0')) DamagedP("kein Text in UTF-8", {}, &xData);
  // A byte order mark left in place would hide the "[" of a header on the first line.
  if (sText.startsWith(QChar(0xFEFF))) sText.remove(0, 1);
  // The pair goes first; replacing single carriage returns before it would turn each "\r\n" into
  // two line ends.
  sText.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
  QStringList xLines = sText.split(u'\n');
  bool fDropped = false;
  // The final line end leaves an empty last element, which would add a blank line with every
  // rewrite.
  if (!xLines.isEmpty() && xLines.back().isEmpty()) xLines.removeLast();
  for (qsizetype iLine = 0; iLine < xLines.size(); ++iLine) {
    const QString& sLine = xLines.at(iLine);
    const QString sTrim = sLine.trimmed();
    if (sTrim.startsWith(u'[') && sTrim.endsWith(u']')) {
      xSections.append({sTrim.mid(1, sTrim.size() - 2).trimmed(), {}});
      continue;
    }
    const qsizetype iEq = sLine.indexOf(u'=');
    const bool fComment = sTrim.isEmpty() || sTrim.startsWith(u';') || sTrim.startsWith(u'#');
    // The first "=" splits, so values may contain more of them. The key is trimmed, the value is
    // not: " a = b" gives "a" and " b".
    if (iEq > 0 && !fComment && !sLine.left(iEq).trimmed().isEmpty()) {
      if (sLine.size() - iEq - 1 > fieldbound::ciSettingMax) {
        // longer than any setting the program writes: laid out, it would hold every start
        DamagedP("Zeile %s ist länger als jede Einstellung", QString::number(iLine + 1), &xData);
        fDropped = true;
        continue;
      }
      xSections.last().xLines.append({sLine.left(iEq).trimmed(), sLine.mid(iEq + 1), sLine});
      continue;
    }
    if (!fComment) {
      // The copy keeps the line; written back, it would damage the file again at every start.
      DamagedP("Zeile %s ist keine Einstellung", QString::number(iLine + 1), &xData);
      fDropped = true;
      continue;
    }
    xSections.last().xLines.append({QString(), QString(), sLine});
  }
  // Skipped when the file may not be written over. A failed write must not stop construction, as
  // the settings are already usable in memory.
  if (fDropped && !fWriteBlocked) {
    try {
      SaveP(xSections);
    } catch (const Exception&) {
      // the next write reports it
    }
  }
}

// Notes why the file is damaged (the first reason only; texts are
// translated when they are shown); a readable one is copied first, and one
// that could not be read or copied is never written over: the settings go
// to a new file beside it (TKqSafeFile::xDamagedF).
void TKqIniFile::DamagedP(const char* sWhyPattern, const QString& sWhyArg, const QByteArray* xContent) {
  // This also means that the content is copied once at most, however many bad lines follow.
  if (sDamagePattern) return;
  sDamagePattern = sWhyPattern;
  sDamageArg = sWhyArg;
  // one that cannot be read is no damaged content: it is not written over, and says why at each write
  if (!xContent) {
    fWriteBlocked = true;
    return;
  }
  const TKqSafeFile::TDamaged x = TKqSafeFile::xDamagedF(sFile, xContent);
  sDamagedCopy = x.sCopy;
  sCopyError = x.sCopyError;
  fWriteBlocked = !x.fMayOverwrite;
  sInstead = fWriteBlocked ? x.sInstead : QString();
}

QString TKqIniFile::Damage() const {
  if (!sDamagePattern) return {};
  const QString sPattern = sTranslateF(QString::fromUtf8(sDamagePattern));
  return sPattern.contains(QStringLiteral("%s")) ? sFormatSafeF(sPattern, {sDamageArg}) : sPattern;
}

// The pointer goes into xSections and holds only until that list changes. Of several sections with
// the same name the first is found.
const TKqIniFile::TSection* TKqIniFile::xFindF(const QString& sSection) const {
  for (qsizetype i = 1; i < xSections.size(); ++i)
    if (xSections.at(i).sName.compare(sSection, Qt::CaseInsensitive) == 0) return &xSections.at(i);
  return nullptr;
}

// Works on the list it is given, so callers can prepare a change without touching xSections. The
// reference is valid until that list grows or shrinks.
TKqIniFile::TSection& TKqIniFile::xSectionF(QList<TSection>& xIn, const QString& sSection) {
  for (qsizetype i = 1; i < xIn.size(); ++i)
    if (xIn.at(i).sName.compare(sSection, Qt::CaseInsensitive) == 0) return xIn[i];
  xIn.append({sSection, {}});
  return xIn.last();
}

bool TKqIniFile::fValueExistsF(const QString& sSection, const QString& sKey) const {
  if (const TSection* x = xFindF(sSection))
    for (const TLine& l : x->xLines)
      if (!l.sKey.isEmpty() && l.sKey.compare(sKey, Qt::CaseInsensitive) == 0) return true;
  return false;
}

// A key present with an empty value returns the empty text, not the default. With duplicate keys
// the first wins, the same one that WriteString changes.
QString TKqIniFile::ReadString(const QString& sSection, const QString& sKey, const QString& sDefault) const {
  if (const TSection* x = xFindF(sSection))
    for (const TLine& l : x->xLines)
      if (!l.sKey.isEmpty() && l.sKey.compare(sKey, Qt::CaseInsensitive) == 0) return l.sValue;
  return sDefault;
}

QStringList TKqIniFile::ReadSectionValues(const QString& sSection) const {
  QStringList xOut;
  if (const TSection* x = xFindF(sSection))
    for (const TLine& l : x->xLines)
      if (!l.sKey.isEmpty()) xOut << l.sKey + u'=' + l.sValue;
  return xOut;
}

void TKqIniFile::WriteString(const QString& sSection, const QString& sKey, const QString& sValue) {
  QList<TSection> xNew = xSections;
  TSection& x = xSectionF(xNew, sSection);
  bool fSet = false;
  for (TLine& l : x.xLines)
    if (!l.sKey.isEmpty() && l.sKey.compare(sKey, Qt::CaseInsensitive) == 0) {
      // sRaw keeps the old text, but SaveP ignores it for lines that have a key.
      l.sValue = sValue;
      fSet = true;
      break;
    }
  if (!fSet) {
    // before the blank lines that end the section
    qsizetype i = x.xLines.size();
    while (i > 0 && x.xLines.at(i - 1).sKey.isEmpty() && x.xLines.at(i - 1).sRaw.trimmed().isEmpty()) --i;
    // With the lines "a=1", "b=2" and a blank one, the new key goes in at index 2, and the blank
    // line still parts the section from the next header.
    x.xLines.insert(i, {sKey, sValue, QString()});
  }
  SaveP(xNew);
}

// An unknown section causes no write.
void TKqIniFile::EraseSection(const QString& sSection) {
  for (qsizetype i = 1; i < xSections.size(); ++i)
    if (xSections.at(i).sName.compare(sSection, Qt::CaseInsensitive) == 0) {
      QList<TSection> xNew = xSections;
      xNew.removeAt(i);
      SaveP(xNew);
      return;
    }
}

void TKqIniFile::WriteSection(const QString& sSection, const QList<std::pair<QString, QString>>& xPairs) {
  QList<TSection> xNew = xSections;
  TSection& x = xSectionF(xNew, sSection);
  // Comments and blank lines of the section go as well.
  x.xLines.clear();
  for (const auto& [sKey, sValue] : xPairs) x.xLines.append({sKey, sValue, QString()});
  SaveP(xNew);
}

// The new state holds at once; writing it may fail.
void TKqIniFile::SaveP(const QList<TSection>& xNew) {
  xSections = xNew;
  // Returns before the blocked test, so a held or switched-off file raises nothing here.
  if (fWritesOff || fHeld) return;
  // Blocked without a substitute file. The message names the failed copy if there was one, else
  // the damage itself.
  if (fWriteBlocked && sInstead.isEmpty())
    throw Exception(sFormatSafeF(sTranslateF(QStringLiteral("Datei [%s] kann nicht geschrieben werden: %s")),
                                 {sFile, sDamagedCopy.isEmpty() && !sCopyError.isEmpty()
                                             ? sFmtTrF("keine Kopie der beschädigten Datei: %s", sCopyError)
                                             : Damage()}));
  QString sText;
  for (qsizetype i = 0; i < xNew.size(); ++i) {
    const TSection& x = xNew.at(i);
    // The nameless section at index 0 gets no header, which keeps its lines at the top of the
    // file.
    if (i > 0) sText += u'[' + x.sName + QStringLiteral("]\n");
    for (const TLine& l : x.xLines) sText += (l.sKey.isEmpty() ? l.sRaw : l.sKey + u'=' + l.sValue) + u'\n';
  }
  QString sError;
  if (!TKqSafeFile::fWriteAllF(fWriteBlocked ? sInstead : sFile, sText.toUtf8(), sError)) throw Exception(sError);
}
