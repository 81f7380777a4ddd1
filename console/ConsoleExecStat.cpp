#include "ConsoleExecStat.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QThreadPool>
#include <cmath>
#include <memory>

#include "BaseDataMainZeos.h"
#include "DataUser.h"
#include "KqCmdLine.h"
#include "KqDataLock.h"
#include "KqConsole.h"
#include "KqConsoleWrap.h"
#include "KqSqlDates.h"
#include "KqStrings.h"
#include "LasBase.h"
#include "LasRunItem.h"

namespace {
const QString sSqlInsert = QStringLiteral(
    "INSERT INTO execstat (CreatedAt, CreatedBy, Project, Brekkan, DataFile, DataSizeMb, Arguments) "
    "VALUES (?, ?, ?, ?, ?, ?, ?)");
const QString sSqlUpdate = QStringLiteral("UPDATE execstat SET DurationHhmmss = ?, Note = ? WHERE Id = ?");
// Rows an earlier start left without an end (it was killed or crashed); the
// rows of this start (from the id bound on) are left alone.
const QString sSqlUnended = QStringLiteral(
    "UPDATE execstat SET Note = ? WHERE (DurationHhmmss IS NULL OR DurationHhmmss = '') "
    "AND (Note IS NULL OR Note = '') AND (? <= 0 OR Id < ?)");
// The day count goes in as a bound modifier ("+730 days"), dates in local time.
const QString sSqlHist = QStringLiteral(
    "select brekkan,datafile,arguments from execstat "
    "where date(createdat, ?) >= date('now', 'localtime') order by createdat desc");
const int iHistValueMax = 200;
}  // namespace

TConsoleExecStat::TConsoleExecStat(TdmUser* xDmUser, QObject* xOwner)
    : QObject(xOwner), xDm(xDmUser), xqry(new TSqlQuery(this)) {
  // Without a user database nothing is recorded.
  if (xDmUser) xqry->SetConnection(xDmUser->ZConnection1);
}

TConsoleExecStat::~TConsoleExecStat() = default;

void TConsoleExecStat::ExecStatInsertP(TConsoleTask* xTask, const TLasRunItem* xLri) {
  if (!xTask || !xLri || xLri->eLriType != lriBrekkan || !xDm) return;
  xTask->iTag = 0;
  QString sDataFile;
  xLri->fArgParamGetF(QStringLiteral("i"), sDataFile);
  const QString sFolder = xFolderF ? xFolderF() : QString();
  // The program as written on the command line, also for a line run through the shell.
  // The arguments as written, quotes kept: copied back into the console they
  // give the same words.
  QString sProgram = xTask->xPo->Executable(), sArgs = xTask->Command();
  sCommandLineWordCutF(sArgs);
  if (xTask->Indirect()) {
    const TCmdLine xL(xTask->sCommandIndirect);
    const QList<TCmdWord>& xW = xL.Words();
    sProgram = xW.isEmpty() ? QString() : xW.first().sRaw;
    sArgs = xW.size() < 2 ? QString() : xL.sLineF().mid(xW.at(1).iPos);
  }
  sArgs = sArgs.trimmed();
  xqry->Params = {sSqlDateTimeF(xTask->xTimeStart),
                  sWinUserNameF(),
                  xProjectF ? xProjectF() : QString(),
                  sProgram,
                  sDataFile,
                  iFileSizeMbF(xLri->xArgValuesF(QStringLiteral("i")), sFolder),
                  sArgs};
  // The row's own id: after a failed insert there is none and the end updates nothing.
  if (fWrittenF(sSqlInsert)) xTask->iTag = static_cast<int>(xDm->ZConnection1->LastInsertId());
  if (iFirstOwnId <= 0) iFirstOwnId = xTask->iTag;
  HistAddP(sArgs);
}

void TConsoleExecStat::ExecStatDoneP(TConsoleTask* xTask, const TLasRunItem* xLri) {
  if (!xTask || !xLri || xLri->eLriType != lriBrekkan || !xDm || xTask->iTag <= 0) return;
  xqry->Params = {sSqlDateTimeF(xTask->xTimeDuration), sEndNoteF(xTask, xLri), xTask->iTag};
  fWrittenF(sSqlUpdate);
}

QString TConsoleExecStat::sEndNoteF(const TConsoleTask* xTask, const TLasRunItem* xLri) {
  const QString sEnd = xTask->EndState();
  if (sEnd == QLatin1String("kill") || sEnd == QLatin1String("Timeout") || sEnd == QLatin1String("IdleTimeout"))
    return sFormatSafeF(sTranslateF(QStringLiteral("Prozess beendet [%s]")),
                        {sEnd == QLatin1String("kill") ? sTranslateF(QStringLiteral("Abbruch")) : sEnd});
  if (xTask->ExitCode() != 0) return xTask->sExitTextF();
  if (xLri->eLrirRes == lrirErr) return sTranslateF(QStringLiteral("Fehlerausgabe, Exitcode 0"));
  return QString();
}

// A row that cannot be written (a full disk) is shown in the status line,
// not only in the log; the run goes on.
bool TConsoleExecStat::fWrittenF(const QString& sSql, int iRowsExpected) {
  try {
    return fQryExecSqlF(xqry, sSql, true, iRowsExpected);
  } catch (const std::exception& e) {
    const QString sMsg =
        sFormatSafeF(sTranslateF(QStringLiteral("Laufstatistik kann nicht gespeichert werden: %s")),
                     {QString::fromUtf8(e.what())});
    LogP(sMsg, ltError);  // an error: the status line shows it, last
    return false;
  }
}

qint64 TConsoleExecStat::iFileSizeMbF(const QString& sFiles, const QString& sFolder) {
  return iFileSizeMbF(sFiles.split(u' '), sFolder);
}

qint64 TConsoleExecStat::iFileSizeMbF(const QStringList& asPatterns, const QString& sFolder) {
  // a file that two patterns match counts once
  QSet<QString> xSeen;
  qint64 iBytes = 0;
  for (const QString& sPart : asPatterns) {
    const QString s = sPart.trimmed();
    if (s.isEmpty()) continue;
    const QFileInfo xFi(QDir(sFolder), s);
    const QDir xDir = xFi.absoluteDir();
    for (const QFileInfo& x : xDir.entryInfoList({xFi.fileName()}, QDir::Files | QDir::Hidden | QDir::System))
      if (!xSeen.contains(x.absoluteFilePath())) {
        xSeen.insert(x.absoluteFilePath());
        iBytes += x.size();
      }
  }
  return std::llround(static_cast<double>(iBytes) / 1048576.0);
}

void TConsoleExecStat::ArgValueHistAddP(QStringList& xSl, const QString& sArguments) {
  QString sName;
  int iPos = 0;
  // Each key's line, found by its name in any letter case: a line of many
  // values adds many keys, and none of them searches the whole list.
  QHash<QString, qsizetype> xLineOfKey;
  xLineOfKey.reserve(xSl.size());
  for (qsizetype i = 0; i < xSl.size(); ++i) {
    const QString sKey = xSl.at(i).section(u'=', 0, 0).toCaseFolded();
    if (!xLineOfKey.contains(sKey)) xLineOfKey.insert(sKey, i);
  }
  // The words as the console reads them; a value is kept as written, quotes
  // and all, so that it gives the same word when it is typed again.
  const TCmdLine xL(sArguments);
  for (const TCmdWord& w : xL.Words()) {
    const QString& sWord = w.sRaw;
    if (fIsArgumentF(sWord)) {
      sName = sWord.mid(1);
      iPos = 0;
      continue;
    }
    if (sName.isEmpty()) continue;
    // ";" parts the values of a line of the list.
    if (sWord.contains(u';')) {
      ++iPos;
      continue;
    }
    const QString sKey = sName + QString::number(iPos++);
    const QString sItem = sWord + u';';
    const auto it = xLineOfKey.constFind(sKey.toCaseFolded());
    if (it == xLineOfKey.constEnd()) {
      xLineOfKey.insert(sKey.toCaseFolded(), xSl.size());
      xSl.append(sKey + u'=' + sItem);
      continue;
    }
    const qsizetype i = *it;
    const QString sValue = xSl.at(i).section(u'=', 1);
    if (sValue.size() < iHistValueMax && !sValue.contains(sItem)) xSl[i] += sItem;
  }
}

void TConsoleExecStat::HistAddP(const QString& sArguments) {
  if (fHistLoading) xArgsDuringLoad.append(sArguments);
  else ArgValueHistAddP(xSlHist, sArguments);
}

void TConsoleExecStat::UnendedMarkP() {
  // A guest instance leaves the owner's running rows alone.
  if (!xDm || fUnendedDone || !TKqDataLock::fOwnerF()) return;
  fUnendedDone = true;
  xqry->Params = {sTranslateF(QStringLiteral("Lauf nicht beendet")), iFirstOwnId, iFirstOwnId};
  fWrittenF(sSqlUnended, -1);
}

void TConsoleExecStat::HistLoadP(int iDays) {
  UnendedMarkP();
  if (fHistLoading || fHistDone || !xDm) return;
  fHistLoading = true;
  const QString sFile = xDm->ZConnection1->DatabaseName();
  const QString sDays = QStringLiteral("%1%2 days").arg(iDays >= 0 ? QStringLiteral("+") : QString()).arg(iDays);
  QPointer<TConsoleExecStat> xSelf(this);
  // The worker has its own connection and hands the rows to the GUI thread,
  // which alone changes the list.
  QThreadPool::globalInstance()->start([xSelf, sFile, sDays] {
    QStringList xArgs;
    try {
      TSqlConnection xConn;
      xConn.SetDatabaseName(sFile);
      TSqlQuery xQry;
      xQry.SetConnection(&xConn);
      xQry.SQL = sSqlHist;
      xQry.Params = {sDays};
      xQry.Open();
      for (xQry.First(); !xQry.Eof(); xQry.Next()) xArgs.append(xQry.Fields(2)->AsString());
      xQry.Close();
    } catch (...) {
      LogExceptionP(QStringLiteral("hup1"), ltError);
    }
    QMetaObject::invokeMethod(
        qApp, [xSelf, xArgs] { if (xSelf) xSelf->HistLoadedP(xArgs); }, Qt::QueuedConnection);
  });
}

void TConsoleExecStat::HistLoadedP(const QStringList& xArgs) {
  QStringList xSl;
  for (const QString& s : xArgs) ArgValueHistAddP(xSl, s);
  for (const QString& s : std::as_const(xArgsDuringLoad)) ArgValueHistAddP(xSl, s);
  xArgsDuringLoad.clear();
  xSlHist = xSl;
  fHistLoading = false;
  fHistDone = true;
  emit histLoaded();
}
