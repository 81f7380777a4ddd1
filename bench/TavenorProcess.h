// What the benches of the tavenor program share: a file's text (its log), a
// process's resident memory, a data folder whose settings answer the
// user-mode question, and the program started on it.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

inline QString sFileTextF(const QString& sFn) {
  QFile f(sFn);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

inline double dRssMbF(qint64 iPid) {
  const QString s = sFileTextF(QStringLiteral("/proc/%1/status").arg(iPid));
  for (const QString& sLine : s.split(u'\n'))
    if (sLine.startsWith(QLatin1String("VmRSS:"))) return sLine.mid(6).trimmed().split(u' ').value(0).toDouble() / 1024;
  return 0;
}

// The program's data folder under sHome, its settings written: the user mode chosen, not asked.
inline QString sDataFolderWrittenF(const QString& sHome) {
  const QString sData = sHome + QStringLiteral("/Documents/Corvanel/tavenor/");
  QDir().mkpath(sData);
  QFile xIni(sData + QStringLiteral("tavenor.ini"));
  if (xIni.open(QIODevice::WriteOnly)) xIni.write("[frSettings]\ncbxAskUserMode=0\nrgpUserMode=1\n");
  return sData;
}

// Starts the tavenor program beside the bench with its data folder under sHome
// and the last argument sArg (a project, or /noproject), its log written
// afresh; the log's path.
inline QString sTavenorStartedF(QProcess& xProc, const QString& sHome, const QString& sArg) {
  const QString sLog = sHome + QStringLiteral("/Documents/Corvanel/tavenor/tavenor.log");
  QFile::remove(sLog);
  QProcessEnvironment xEnv = QProcessEnvironment::systemEnvironment();
  xEnv.insert(QStringLiteral("HOME"), sHome);
  xEnv.remove(QStringLiteral("XDG_CONFIG_HOME"));
  xProc.setProcessEnvironment(xEnv);
  xProc.setStandardErrorFile(QProcess::nullDevice());
  xProc.start(QCoreApplication::applicationDirPath() + QStringLiteral("/tavenor"),
              {QStringLiteral("/user_private"), QStringLiteral("/log2file"), sArg});
  return sLog;
}
