#include "KqIniFile.h"

#include <QFile>
#include <QSaveFile>

#include "KqExceptions.h"

TKqIniFile::TKqIniFile(const QString& sFileName) : sFile(sFileName) {
  xSections.append({QString(), {}});
  QFile xF(sFile);
  if (!xF.open(QIODevice::ReadOnly)) return;
  QString sText = QString::fromUtf8(xF.readAll());
  if (sText.startsWith(QChar(0xFEFF))) sText.remove(0, 1);
  sText.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
  QStringList xLines = sText.split(u'\n');
  if (!xLines.isEmpty() && xLines.back().isEmpty()) xLines.removeLast();
  for (const QString& sLine : xLines) {
    const QString sTrim = sLine.trimmed();
    if (sTrim.startsWith(u'[') && sTrim.endsWith(u']')) {
      xSections.append({sTrim.mid(1, sTrim.size() - 2).trimmed(), {}});
      continue;
    }
    const qsizetype iEq = sLine.indexOf(u'=');
    if (iEq > 0 && !sTrim.startsWith(u';'))
      xSections.last().xLines.append({sLine.left(iEq).trimmed(), sLine.mid(iEq + 1), sLine});
    else
      xSections.last().xLines.append({QString(), QString(), sLine});
  }
}

const TKqIniFile::TSection* TKqIniFile::xFindF(const QString& sSection) const {
  for (qsizetype i = 1; i < xSections.size(); ++i)
    if (xSections.at(i).sName.compare(sSection, Qt::CaseInsensitive) == 0) return &xSections.at(i);
  return nullptr;
}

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
      l.sValue = sValue;
      fSet = true;
      break;
    }
  if (!fSet) {
    // before the blank lines that end the section
    qsizetype i = x.xLines.size();
    while (i > 0 && x.xLines.at(i - 1).sKey.isEmpty() && x.xLines.at(i - 1).sRaw.trimmed().isEmpty()) --i;
    x.xLines.insert(i, {sKey, sValue, QString()});
  }
  SaveP(xNew);
}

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
  x.xLines.clear();
  for (const auto& [sKey, sValue] : xPairs) x.xLines.append({sKey, sValue, QString()});
  SaveP(xNew);
}

// Writes the new state; only when the file holds it does it become current.
void TKqIniFile::SaveP(const QList<TSection>& xNew) {
  QString sText;
  for (qsizetype i = 0; i < xNew.size(); ++i) {
    const TSection& x = xNew.at(i);
    if (i > 0) sText += u'[' + x.sName + QStringLiteral("]\n");
    for (const TLine& l : x.xLines) sText += (l.sKey.isEmpty() ? l.sRaw : l.sKey + u'=' + l.sValue) + u'\n';
  }
  QSaveFile xF(sFile);
  if (!xF.open(QIODevice::WriteOnly) || xF.write(sText.toUtf8()) < 0 || !xF.commit())
    throw Exception(QStringLiteral("Unable to write to %1: %2").arg(sFile, xF.errorString()));
  xSections = xNew;
}
