/*
 * Turns typed settings into text entries of a TKqIniFile and back. Each setter runs its change
 * through WriteP, which catches a thrown Exception, keeps its text in sUnsavedError and limits the
 * error reports; fSaveAgainF and WriteOnceP judge success by that same text. The number and date
 * getters read through sConfGetF, and an entry that does not parse is logged and answered with the
 * caller's default.
 */
#include "KqConfIni.h"

#include <QFileInfo>

#include "KqCStr.h"
#include "KqConsole.h"
#include "KqDataLock.h"
#include "KqIOUtils.h"
#include "KqNumbers.h"
#include "KqStrings.h"

namespace {

// Base "Recent" and name "Files" give the section "Recent_Files". ConfSetSlP and ConfGetSlP must
// both use this rule, or a stored list is not found again.
QString sListSectionF(const QString& sSectionBase, const QString& sName) {
  return sSectionBase + u'_' + sName;
}

// Logged as ltInfo, so LogDispatchP does not also show it on the main form as it does warnings and
// errors.
void InvalidEntryLogP(const QString& sSection, const QString& sName, const QString& sText) {
  LogP(sFormatSafeF(QStringLiteral("Invalid configuration entry [%s,%s]: %s"), {sSection, sName, sText}),
       ltInfo);
}

}  // namespace

TKqConfReadWriteIni::TKqConfReadWriteIni(const QString& sIniName) {
  QString sName = sIniName.isEmpty() ? xKqInstanceF().sProject + QStringLiteral(".ini") : sIniName;
  // Only a name without any folder goes through sDataFileF: "kq.ini" does, "/etc/kq.ini" and
  // "./kq.ini" stay as given.
  if (QFileInfo(sName).fileName() == sName) sName = sDataFileF(sName);
  // Only the default file depends on who owns the data folder; a file the caller names is not
  // opened as guest.
  const bool fGuest = sIniName.isEmpty() && !TKqDataLock::fOwnerF();
  LogP(sFormatSafeF(QStringLiteral("Open configuration [%s]%s"),
                    {sName, fGuest ? QStringLiteral(" (read only: another instance owns the data folder)") : QString()}),
       ltInfo);
  xIni = std::make_unique<TKqIniFile>(sName, fGuest);
  if (!xIni->Damage().isEmpty()) LogP(sDamageTextF(), ltWarning);
}

QString TKqConfReadWriteIni::sDamageTextF() const {
  if (xIni->Damage().isEmpty()) return {};
  QString s = sFormatSafeF(sTranslateF(QStringLiteral("Einstellungsdatei [%s] ist beschädigt: %s.")),
                           {xIni->FileName(), xIni->Damage()});
  if (!xIni->DamagedCopy().isEmpty())
    s += u' ' + sFormatSafeF(sTranslateF(QStringLiteral("Eine Kopie liegt in [%s].")), {xIni->DamagedCopy()});
  if (!xIni->Instead().isEmpty())
    s += u' ' + sFormatSafeF(
                    sTranslateF(QStringLiteral("Sie bleibt, wie sie ist, und die Einstellungen werden in [%s] gespeichert.")),
                    {xIni->Instead()});
  return s;
}

// A failed write is reported the first time only; the next one that
// succeeds allows a new report.
void TKqConfReadWriteIni::WriteP(const std::function<void()>& xWrite) {
  try {
    xWrite();
    fWriteFailReported = false;
    sUnsavedError.clear();
  } catch (const Exception& e) {
    // Kept even when the report below is suppressed, so UnsavedError() tells the latest failure,
    // not the first one.
    sUnsavedError = e.Message();
    if (fWriteFailReported) {
      LogP(QStringLiteral("conf write failed: ") + e.Message(), ltDebug);
      return;
    }
    fWriteFailReported = true;
    LogP(sTranslateF(QStringLiteral("Einstellungen können nicht gespeichert werden")) + QStringLiteral(": ") +
             e.Message(),
         ltError);
  }
}

bool TKqConfReadWriteIni::fSaveAgainF() {
  WriteP([&] { xIni->FlushP(); });
  return sUnsavedError.isEmpty();
}

void TKqConfReadWriteIni::WriteOnceP(const std::function<void()>& xChanges) {
  // The hold spans all setters xChanges calls; fSaveAgainF then makes the one write, after the
  // hold is lifted.
  xIni->HoldP(true);
  try {
    xChanges();
  } catch (...) {
    // A setter's Exception ends in WriteP, so this is something else that xChanges let out. The
    // hold must go before it travels on, or it would outlast this call.
    xIni->HoldP(false);
    throw;
  }
  xIni->HoldP(false);
  // fSaveAgainF has to run first, as it sets sUnsavedError. For a read-only file the failure is
  // left to WriteP's report.
  if (!fSaveAgainF() && !fReadOnlyF()) throw Exception(sUnsavedError);
}

void TKqConfReadWriteIni::WritesEndP() {
  LogP(sFormatSafeF(QStringLiteral("configuration [%s]: no more writes in this run"), {xIni->FileName()}),
       ltInfo);
  xIni->WritesOffP();
}

// Tests the permission bits, not whether this process may write: mode 0444 counts as read-only,
// 0644 of another user does not. A missing file gives false.
bool TKqConfReadWriteIni::fReadOnlyF() const {
  const QFileInfo xInfo(xIni->FileName());
  return xInfo.exists() &&
         !(xInfo.permissions() & (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther));
}

void TKqConfReadWriteIni::ConfSetSP(const QString& sSection, const QString& sName, const QString& sValue) {
  WriteP([&] { xIni->WriteString(sSection, sName, sCStrEscapeF(sValue)); });
}

// List items are stored as they are; a line break inside an item would break
// the file's lines apart, so it is stored as a blank.
void TKqConfReadWriteIni::ConfSetSlP(const QString& sSectionBase, const QString& sName,
                                     const QStringList& xSl) {
  QList<std::pair<QString, QString>> xPairs;
  for (qsizetype i = 0; i < xSl.size(); ++i) {
    QString sItem = xSl.at(i);
    // Each character is replaced by itself, so a "\r\n" inside an item becomes two blanks.
    sItem.replace(u'\r', u' ').replace(u'\n', u' ');
    xPairs.append({QString::number(i), sItem});
  }
  WriteP([&] { xIni->WriteSection(sListSectionF(sSectionBase, sName), xPairs); });
}

void TKqConfReadWriteIni::ConfSetIP(const QString& sSection, const QString& sName, int iValue) {
  WriteP([&] { xIni->WriteString(sSection, sName, QString::number(iValue)); });
}

void TKqConfReadWriteIni::ConfSetDP(const QString& sSection, const QString& sName, double dValue) {
  WriteP([&] { xIni->WriteString(sSection, sName, sFloatF(dValue)); });
}

void TKqConfReadWriteIni::ConfSetDtP(const QString& sSection, const QString& sName, TDateTime xDt) {
  WriteP([&] { xIni->WriteString(sSection, sName, sDateTimeCompactF(xDt, QString())); });
}

QString TKqConfReadWriteIni::sConfGetF(const QString& sSection, const QString& sName,
                                       const QString& sDefault) {
  // The default is escaped because the result is unescaped in either case; without that, a default
  // containing backslashes could come back changed.
  return sCStrUnescapeF(xIni->ReadString(sSection, sName, sCStrEscapeF(sDefault)));
}

void TKqConfReadWriteIni::ConfGetSlP(const QString& sSectionBase, const QString& sName, QStringList& xSl) {
  xSl = xIni->ReadSectionValues(sListSectionF(sSectionBase, sName));
  // The position keys are dropped unread, so the items keep the order in which ReadSectionValues
  // gives them. They are not unescaped, since ConfSetSlP stores them unescaped.
  for (QString& s : xSl) s = sAfterSubStrF(QStringLiteral("="), s, true);
}

int TKqConfReadWriteIni::iConfGetF(const QString& sSection, const QString& sName, int iDefault) {
  const QString s = sConfGetF(sSection, sName, QString::number(iDefault));
  bool fOk = false;
  // Blanks around the number are accepted, but "12px", an empty entry or 3000000000, too large for
  // int, is logged and gives iDefault.
  const int i = s.trimmed().toInt(&fOk);
  if (fOk) return i;
  InvalidEntryLogP(sSection, sName, s);
  return iDefault;
}

double TKqConfReadWriteIni::dConfGetF(const QString& sSection, const QString& sName, double dDefault) {
  // For a missing entry the default makes a round trip through text, so it returns with the
  // precision sFloatF keeps.
  const QString s = sConfGetF(sSection, sName, sFloatF(dDefault));
  double d = 0;
  if (fTryStrToFloatF(s, d)) return d;
  InvalidEntryLogP(sSection, sName, s);
  return dDefault;
}

// The 14-digit text ConfSetDtP writes; a plain number is taken as a date-time value.
TDateTime TKqConfReadWriteIni::xConfGetDtF(const QString& sSection, const QString& sName,
                                           TDateTime xDefault) {
  // Read with an empty default, so a missing or empty entry returns xDefault without a log line.
  const QString s = sConfGetF(sSection, sName, QString()).trimmed();
  if (s.isEmpty()) return xDefault;
  const QDateTime x = QDateTime::fromString(s, QStringLiteral("yyyyMMddHHmmss"));
  // "20240305140709" is taken here as 5 March 2024, 14:07:09; "45000.5" is not 14 characters long
  // and goes on to the number below.
  if (s.size() == 14 && x.isValid()) return xDateTimeFromQtF(x);
  double d = 0;
  if (fTryStrToFloatF(s, d)) return d;
  InvalidEntryLogP(sSection, sName, s);
  return xDefault;
}
