// The sample tool catalogue for the console benchmarks: a copy of the built
// brekkans.db3 in a temporary folder, opened and loaded into the cache.
#pragma once

#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "DataArgumentCache.h"
#include "DataMain.h"

struct TBenchCatalogue {
  QTemporaryDir xDir;
  std::unique_ptr<Tdm> xDm;
  std::unique_ptr<TdmArgumentCache> xCache;

  TBenchCatalogue() {
    const QString sFile = xDir.filePath("brekkans.db3");
    QFile::copy(QStringLiteral(TAV_BREKKANS_DIR "/brekkans.db3"), sFile);
    Tdm::xDbFileF = [sFile] { return sFile; };
    xDm = std::make_unique<Tdm>();
    xDm->InitP();
    xCache = std::make_unique<TdmArgumentCache>(xDm.get());
    xCache->RefreshFullP();
  }
  ~TBenchCatalogue() {
    xCache.reset();
    xDm.reset();
    Tdm::xDbFileF = nullptr;
  }
};
