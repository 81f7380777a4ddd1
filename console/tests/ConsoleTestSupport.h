// Shared pieces of the console tests: the sample catalogue of the tools
// folder opened through the catalogue module and loaded into the cache.
#pragma once

#include <QDeadlineTimer>
#include <QDir>
#include <QThread>
#include <filesystem>
#include <memory>

#include "../../framework/ui/tests/KqUiTestSupport.h"
#include "DataArgumentCache.h"
#include "DataMain.h"
#include "TestKit.h"

inline QString sBrekkansDirF() { return QStringLiteral(TAV_BREKKANS_DIR); }

// A copy of the built sample catalogue, connected and loaded.
struct TSampleCatalogue {
  testkit::TempDir xDir;
  QString sFile;
  std::unique_ptr<Tdm> xDm;
  std::unique_ptr<TdmArgumentCache> xCache;

  TSampleCatalogue() {
    xUiAppF();
    sFile = QString::fromStdString((xDir / "brekkans.db3").string());
    std::filesystem::copy_file(std::string(TAV_BREKKANS_DIR) + "/brekkans.db3", sFile.toStdString());
    Tdm::xDbFileF = [this] { return sFile; };
    xDm = std::make_unique<Tdm>();
    xDm->InitP();
    xCache = std::make_unique<TdmArgumentCache>(xDm.get());
    xCache->RefreshFullP();
  }
  ~TSampleCatalogue() {
    xCache.reset();
    xDm.reset();
    Tdm::xDbFileF = nullptr;
  }
};
