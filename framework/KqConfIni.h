// The settings writer on the INI file named after the project.
//
// A damaged file is reported once when it is opened (which file, why, where
// its copy is). A file that cannot be written does not stop the caller: the
// values hold for this run, and the first write that fails is reported once
// as settings that cannot be saved.
#pragma once

#include <functional>
#include <memory>

#include "KqConf.h"
#include "KqIniFile.h"

class TKqConfReadWriteIni : public IKqConfReadWrite {
 public:
  // An empty name means the project's name + ".ini"; a name without folder
  // is found by the data-file rule (program folder or data folder). The
  // project's file is not written while another instance owns the data
  // folder (TKqDataLock): its settings hold for this run only.
  explicit TKqConfReadWriteIni(const QString& sIniName = QString());

  const QString& FileName() const { return xIni->FileName(); }
  const TKqIniFile& Ini() const { return *xIni; }
  // Why the file does not hold every value set (the last write failed);
  // empty when it does.
  const QString& UnsavedError() const { return sUnsavedError; }
  // Writes every value held once more; false with UnsavedError() set when
  // that fails too.
  bool fSaveAgainF();
  // The file exists with no write bits: the user keeps these settings as they
  // are (reported once when a write is refused), so no failure to ask about.
  bool fReadOnlyF() const;
  // Makes the changes xChanges sets and writes the file once after them, not
  // at each change. Raises Exception (UnsavedError() set) when that write
  // fails, unless the file is read-only (fReadOnlyF).
  void WriteOnceP(const std::function<void()>& xChanges);
  // The file is not written again in this run: the program's end wrote the
  // settings, or the user declined that write. Values set later hold in
  // memory only.
  void WritesEndP();
  // For a damaged file: which, why and where its copy is (translated now);
  // empty for a sound or missing one.
  QString sDamageTextF() const;

  void ConfSetSP(const QString& sSection, const QString& sName, const QString& sValue) override;
  void ConfSetSlP(const QString& sSectionBase, const QString& sName, const QStringList& xSl) override;
  void ConfSetIP(const QString& sSection, const QString& sName, int iValue) override;
  void ConfSetDP(const QString& sSection, const QString& sName, double dValue) override;
  void ConfSetDtP(const QString& sSection, const QString& sName, TDateTime xDt) override;
  QString sConfGetF(const QString& sSection, const QString& sName, const QString& sDefault) override;
  void ConfGetSlP(const QString& sSectionBase, const QString& sName, QStringList& xSl) override;
  int iConfGetF(const QString& sSection, const QString& sName, int iDefault) override;
  double dConfGetF(const QString& sSection, const QString& sName, double dDefault) override;
  TDateTime xConfGetDtF(const QString& sSection, const QString& sName, TDateTime xDefault) override;

 private:
  void WriteP(const std::function<void()>& xWrite);

  std::unique_ptr<TKqIniFile> xIni;
  bool fWriteFailReported = false;
  QString sUnsavedError;
};
