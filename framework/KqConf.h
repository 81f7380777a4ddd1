// The one interface through which the framework stores settings.
#pragma once

#include <QString>
#include <QStringList>

#include "KqDates.h"

// The kinds of settings store ("dtDbGlobal" is spelled so on purpose).
enum TConfType : quint8 { ctIni, ctReg, ctDbLocal, dtDbGlobal };

// Callers hold settings through this interface and never see how they are stored;
// TKqConfReadWriteIni implements it on an INI file. The setters return nothing, so a failed write
// is not visible here.
class IKqConfReadWrite {
 public:
  virtual ~IKqConfReadWrite() = default;
  virtual void ConfSetSP(const QString& sSection, const QString& sName, const QString& sValue) = 0;
  // A list takes a section of its own instead of one entry: TKqConfReadWriteIni forms the section
  // name from sSectionBase and sName.
  virtual void ConfSetSlP(const QString& sSectionBase, const QString& sName, const QStringList& xSl) = 0;
  virtual void ConfSetIP(const QString& sSection, const QString& sName, int iValue) = 0;
  virtual void ConfSetDP(const QString& sSection, const QString& sName, double dValue) = 0;
  virtual void ConfSetDtP(const QString& sSection, const QString& sName, TDateTime xDt) = 0;
  virtual QString sConfGetF(const QString& sSection, const QString& sName, const QString& sDefault) = 0;
  // The getter without a default: TKqConfReadWriteIni replaces what xSl held before the call.
  virtual void ConfGetSlP(const QString& sSectionBase, const QString& sName, QStringList& xSl) = 0;
  virtual int iConfGetF(const QString& sSection, const QString& sName, int iDefault) = 0;
  virtual double dConfGetF(const QString& sSection, const QString& sName, double dDefault) = 0;
  virtual TDateTime xConfGetDtF(const QString& sSection, const QString& sName, TDateTime xDefault) = 0;
};
