// An INI file kept in memory and written through on every change. Section
// and key names compare without regard to case. Every write replaces the
// file through a temporary file and a rename, so a crash never leaves a
// half-written file. UTF-8 text.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TKqIniFile {
 public:
  // Reads the file when it exists.
  explicit TKqIniFile(const QString& sFileName);
  const QString& FileName() const { return sFile; }

  bool fValueExistsF(const QString& sSection, const QString& sKey) const;
  QString ReadString(const QString& sSection, const QString& sKey, const QString& sDefault) const;
  // The section's lines as "key=value", in file order.
  QStringList ReadSectionValues(const QString& sSection) const;
  // These raise Exception when the file cannot be written.
  void WriteString(const QString& sSection, const QString& sKey, const QString& sValue);
  void EraseSection(const QString& sSection);
  // Replaces the section's keys by the given pairs, in one write.
  void WriteSection(const QString& sSection, const QList<std::pair<QString, QString>>& xPairs);

 private:
  struct TLine {
    QString sKey;  // empty for comments and blank lines
    QString sValue;
    QString sRaw;
  };
  struct TSection {
    QString sName;
    QList<TLine> xLines;
  };
  const TSection* xFindF(const QString& sSection) const;
  static TSection& xSectionF(QList<TSection>& xIn, const QString& sSection);
  void SaveP(const QList<TSection>& xNew);

  QString sFile;
  QList<TSection> xSections;  // the first, nameless one holds lines before any header
};
