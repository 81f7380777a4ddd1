// Twin folders for comparing console lines with /bin/sh: each starts with the
// same files, the console runs its line in one and sh its line in the other,
// and the two trees are compared afterwards.
#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <utility>

namespace shtwin {

// Every file below sDir with its content.
inline QMap<QString, QByteArray> xTreeF(const QString& sDir) {
  QMap<QString, QByteArray> x;
  QDirIterator it(sDir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString s = it.next();
    QFile f(s);
    x[QDir(sDir).relativeFilePath(s)] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
  }
  return x;
}

// The files every twin starts with.
inline QMap<QString, QByteArray> xStartTreeF() { return {{"old.txt", "old\n"}, {"a.laz", "point data"}}; }

inline void FolderFillP(const QString& sDir) {
  QDir(sDir).removeRecursively();
  QDir().mkpath(sDir);
  const auto x = xStartTreeF();
  for (auto it = x.cbegin(); it != x.cend(); ++it) {
    QFile f(sDir + it.key());
    if (f.open(QIODevice::WriteOnly)) f.write(it.value());
  }
}

struct TShRun {
  bool fFinished = false;
  int iExit = 0;
  QByteArray xErr;
};

// sh's run of sScript in sDir; a script longer than the system takes as one
// argument is read from a file (sScratch), as sh reads a line of any length.
inline TShRun xShRunF(const QString& sDir, const QString& sScript, const QString& sScratch) {
  QStringList xShArgs = {"-c", sScript};
  if (sScript.size() > 100000) {
    QFile xFile(sScratch);
    if (xFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) xFile.write(sScript.toUtf8() + '\n');
    xShArgs = {sScratch};
  }
  QProcess xSh;
  xSh.setWorkingDirectory(sDir);
  xSh.start("/bin/sh", xShArgs);
  TShRun x;
  x.fFinished = xSh.waitForFinished(60000);
  x.iExit = xSh.exitStatus() == QProcess::NormalExit ? xSh.exitCode() : -1;
  x.xErr = xSh.readAllStandardError();
  return x;
}

}  // namespace shtwin
