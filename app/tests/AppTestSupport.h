// Shared pieces of the shell's tests: the application object, the recording
// log sink and a settings file of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QImage>
#include <QWidget>
#include <memory>

#include "../../framework/ui/tests/KqUiTestSupport.h"
#include "DemoCloud.h"
#include "KqConfIni.h"
#include "KqConfList.h"
#include "TestKit.h"

// The settings go to an INI file of their own while it lives.
struct TAppTestConf {
  testkit::TempDir xDir;
  std::shared_ptr<TKqConfReadWriteIni> xIni;
  TAppTestConf() {
    xIni = std::make_shared<TKqConfReadWriteIni>(QString::fromStdString((xDir / "settings.ini").string()));
    TKqConfManager::ConfWriterSetP(ctIni, xIni);
  }
  ~TAppTestConf() { TKqConfManager::ConfWriterSetP(ctIni, nullptr); }
};

// Runs the event loop until the condition holds or the deadline passes.
template <class F>
bool fWaitForF(F xCond, int iMs = 20000) {
  QElapsedTimer xT;
  xT.start();
  while (!xCond()) {
    if (xT.elapsed() > iMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// Writes the widget as a PNG beside the test program; a picture not written
// fails the test.
inline QString sScreenshotP(QWidget* x, const QString& sName) {
  const QString sFile = sName + QStringLiteral(".png");
  if (xShotSavedF(x, sFile).isNull())
    ADD_FAILURE() << "the picture " << sFile.toStdString() << " was not written";
  return QCoreApplication::applicationDirPath() + u'/' + sFile;
}

// Four demo clouds: LAS formats 1 and 6, LAZ formats 3 and 8.
inline void WriteDemoFilesP(const std::filesystem::path& xDir) {
  struct {
    const char* sName;
    uint8_t iFormat;
  } const ax[] = {{"demo_f1.las", 1}, {"demo_f3.laz", 3}, {"demo_f6.las", 6}, {"demo_f8.laz", 8}};
  for (const auto& x : ax) {
    DemoCloudOptions o;
    o.points = 3000;
    o.point_format = x.iFormat;
    o.seed = x.iFormat;
    o.compressed = std::string(x.sName).ends_with(".laz");
    write_demo_cloud((xDir / x.sName).string(), o);
  }
}
