// An INI file kept in memory and written through on every change. Section
// and key names compare without regard to case. Every write replaces the
// file through TKqSafeFile, so a crash or a full disk never leaves a
// half-written file. UTF-8 text.
//
// A file that is there but empty, not text, not in INI form or not readable
// is damaged: Damage() says why, and a readable one is copied beside itself
// (DamagedCopy()) before anything is written over it. A file that could not
// be read, or not be copied, is never written over: the settings go to a new
// file beside it (Instead()). Lines that are no
// setting, and settings longer than any the program writes
// (fieldbound::ciSettingMax), stay in the copy only: the file is written
// again without them at once, so the same damage is not found at the next
// start.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TKqIniFile {
 public:
  // Reads the file when it exists. With fWritesOff the file is never written:
  // changes hold in memory for this run only.
  explicit TKqIniFile(const QString& sFileName, bool fWritesOff = false);
  const QString& FileName() const { return sFile; }
  // Why the file is damaged, translated; empty for a sound or missing file.
  QString Damage() const;
  // The copy kept of a damaged file; empty when none was made.
  const QString& DamagedCopy() const { return sDamagedCopy; }
  // Where the settings are written instead of a damaged file that may not be
  // written over (no copy of it could be kept); empty when none.
  const QString& Instead() const { return sInstead; }

  bool fValueExistsF(const QString& sSection, const QString& sKey) const;
  QString ReadString(const QString& sSection, const QString& sKey, const QString& sDefault) const;
  // The section's lines as "key=value", in file order.
  QStringList ReadSectionValues(const QString& sSection) const;
  // These raise Exception when the file cannot be written; the new values
  // hold in memory all the same and reach the file with the next write that
  // succeeds.
  void WriteString(const QString& sSection, const QString& sKey, const QString& sValue);
  void EraseSection(const QString& sSection);
  // Replaces the section's keys by the given pairs, in one write.
  void WriteSection(const QString& sSection, const QList<std::pair<QString, QString>>& xPairs);
  // Writes every value held once more (after a write that failed); raises
  // Exception as the writes above do.
  void FlushP() { SaveP(xSections); }
  // While held, changes stay in memory, to be written by one FlushP.
  void HoldP(bool f) { fHeld = f; }
  // The file is not written again: changes hold in memory for this run only.
  void WritesOffP() { fWritesOff = true; }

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
  void DamagedP(const char* sWhyPattern, const QString& sWhyArg, const QByteArray* xContent);

  QString sFile;
  const char* sDamagePattern = nullptr;  // German source text, "%s" for sDamageArg
  QString sDamageArg, sDamagedCopy, sCopyError, sInstead;
  bool fWriteBlocked = false;  // unreadable, or no copy could be made
  bool fWritesOff = false;
  bool fHeld = false;
  QList<TSection> xSections;  // the first, nameless one holds lines before any header
};
