// The settings file's reader: the input is read as the program's settings
// file, and every setting it names is read as each kind of value the
// program reads. A setting of a sound file, written back as it was read,
// reads back the same; a damaged file is reported, never written over
// without a copy.
//
// With SETTINGS_FUZZ_SEEDS=<folder> the program first writes settings files
// there as the program writes them (as corpus/settings_fuzz/ was made).
#include <QFile>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "FuzzQuietLog.h"
#include "FuzzScratch.h"
#include "KqConfIni.h"

namespace {

// The sections the file names, as its headers name them.
QStringList asSectionsF(const QString& sFn) {
  QFile f(sFn);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QStringList as;
  for (const QByteArray& x : f.readAll().split('\n')) {
    const QString s = QString::fromUtf8(x).trimmed();
    if (s.startsWith(u'[') && s.endsWith(u']') && s.size() >= 2) as << s.mid(1, s.size() - 2).trimmed();
  }
  return as;
}

void SeedsWriteP(const std::string& sDir) {
  const QString sFn = QString::fromStdString(sDir + "/tavenor.ini");
  QFile::remove(sFn);
  TKqConfReadWriteIni x(sFn);
  x.WriteOnceP([&] {
    x.ConfSetSP(QStringLiteral("Settings"), QStringLiteral("Lang"), QStringLiteral("en"));
    x.ConfSetSP(QStringLiteral("Settings"), QStringLiteral("ProjLast"),
                QStringLiteral("/home/user/Punkte\\Halle 3.quelt"));
    x.ConfSetIP(QStringLiteral("Settings"), QStringLiteral("AutoSaveMin"), 10);
    x.ConfSetDP(QStringLiteral("Settings"), QStringLiteral("PointSize"), 2.5);
    x.ConfSetDtP(QStringLiteral("WebCheck"), QStringLiteral("Last"), 46372.5);
    x.ConfSetSP(QStringLiteral("frLasNote"), QStringLiteral("Text"), QStringLiteral("eins\tzwei\r\ndrei"));
    x.ConfSetSlP(QStringLiteral("Proj"), QStringLiteral("Hist"),
                 {QStringLiteral("/data/a.quelt"), QStringLiteral("/data/b c.quelt")});
  });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzkit::QuietLogP();
  if (const char* s = std::getenv("SETTINGS_FUZZ_SEEDS")) SeedsWriteP(s);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* xData, size_t iSize) {
  const fuzzkit::Scratch& xDir = fuzzkit::scratch();
  // a fresh folder each time: a damaged file leaves its copy beside it
  std::filesystem::remove_all(xDir.path("s"));
  std::filesystem::create_directory(xDir.path("s"));
  const QString sFn = QString::fromStdString(xDir.put("s/tavenor.ini", xData, iSize));
  const QStringList asSections = asSectionsF(sFn);
  TKqConfReadWriteIni xConf(sFn);
  const bool fSound = xConf.Ini().Damage().isEmpty();
  QList<std::pair<QString, QString>> axRead;
  for (const QString& sSection : asSections) {
    for (const QString& sLine : xConf.Ini().ReadSectionValues(sSection)) {
      const QString sKey = sLine.left(sLine.indexOf(u'='));
      (void)xConf.sConfGetF(sSection, sKey, {});
      (void)xConf.iConfGetF(sSection, sKey, 0);
      (void)xConf.dConfGetF(sSection, sKey, 0);
      (void)xConf.xConfGetDtF(sSection, sKey, 0);
      // (a name the program never gives: "[k=v]" would be a section's line)
      if (!sKey.startsWith(u'[')) axRead.append({sSection, sKey});
    }
    // a list's section is named "<base>_<name>"
    if (const qsizetype i = sSection.lastIndexOf(u'_'); i > 0) {
      QStringList as;
      xConf.ConfGetSlP(sSection.left(i), sSection.mid(i + 1), as);
    }
  }
  if (!fSound) {
    // the damaged file stays as it was, or a copy of it lies beside it
    if (xConf.Ini().DamagedCopy().isEmpty() && iSize > 0) {
      QFile f(sFn);
      if (!f.open(QIODevice::ReadOnly) ||
          f.readAll() != QByteArray(reinterpret_cast<const char*>(xData), qsizetype(iSize)))
        __builtin_trap();
    }
    return 0;
  }
  // one of them (each write goes to the disk whole)
  if (axRead.isEmpty()) return 0;
  const auto& [sSection, sKey] = axRead.at(qsizetype(iSize % size_t(axRead.size())));
  const QString s = xConf.sConfGetF(sSection, sKey, {});
  xConf.ConfSetSP(sSection, sKey, s);
  if (!xConf.UnsavedError().isEmpty()) return 0;
  TKqConfReadWriteIni xBack(sFn);
  if (xBack.sConfGetF(sSection, sKey, QStringLiteral("?")) != s) __builtin_trap();
  return 0;
}
