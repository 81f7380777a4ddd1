// A project named at the start that cannot be opened (missing, a folder, a
// FIFO) is reported with its name and the reason, and the start goes on
// without waiting.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "FifoRescue.h"
#include "KqMainTestSupport.h"
#include "KqProjStore.h"

// Runs one store through a table of starts over a folder holding a directory, a FIFO and one sound
// project. Each pass sets the last project, starts, then checks the log and which project is open.
// The passes share store and sink, so each clears the log first and closes the project last.
struct ProjStoreStart : ::testing::Test {
  TKqApplication& xApp = xMainAppF();
  TRecordingSink xSink;
  QObject xRoot;
  TKqProjStore xStore;
  const QString sDir = sDataDirF() + "start/";

  ProjStoreStart() {
    // The root has no children, so no component takes part and only the choice of file counts.
    xStore.xRootsF = [this] { return QList<QObject*>{&xRoot}; };
    QDir(sDir).removeRecursively();
    QDir().mkpath(sDir + "folder.quelt");
    testkit::makeFifo((sDir + "fifo.quelt").toStdString());
    testkit::writeFile((sDir + "last.quelt").toStdString(), "{}");
  }
  ~ProjStoreStart() override {
    xStore.CloseP();
    QDir(sDir).removeRecursively();
    // default.quelt lies in the data folder itself, so removing sDir alone would leave it for
    // later tests.
    for (const QString& s : QDir(sDataDirF()).entryList(QDir::Files)) QFile::remove(sDataDirF() + s);
  }
  bool fErrorLoggedF(const QString& sText) const {
    for (const TLogEntry& e : xSink.xEntries)
      if (e.eLt == ltError && e.sText == sText) return true;
    return false;
  }
};

TEST_F(ProjStoreStart, AProjectThatCannotBeOpenedIsNamedWithTheReason) {
  const struct {
    const char* sArg;   // named on the command line; empty: none
    const char* sLast;  // the last project
    const char* sWhy;
    const char* sOpened;
  } axCases[] = {
      {"nosuch.quelt", "last.quelt", "die Datei existiert nicht", "last.quelt"},
      {"folder.quelt", "last.quelt", "es ist ein Ordner", "last.quelt"},
      {"fifo.quelt", "last.quelt", "es ist keine gewöhnliche Datei", "last.quelt"},
      {"", "fifo.quelt", "es ist keine gewöhnliche Datei", nullptr},
      {"", "gone.quelt", "die Datei existiert nicht", nullptr},
  };
  for (const auto& c : axCases) {
    SCOPED_TRACE(std::string(c.sArg) + " / " + c.sLast);
    xSink.xEntries.clear();
    testkit::FifoRescue xRescue((sDir + "fifo.quelt").toStdString(), true);
    // The file the message must name: with an empty sArg and sLast "gone.quelt" it is sDir +
    // "gone.quelt", and StartP gets an empty list.
    const QString sNamed = sDir + (*c.sArg ? c.sArg : c.sLast);
    xStore.SetProjLast(sDir + c.sLast);
    xStore.StartP(*c.sArg ? QStringList{sNamed} : QStringList{});
    EXPECT_FALSE(xRescue.rescued());
    EXPECT_TRUE(fErrorLoggedF("Projekt [" + sNamed + "] kann nicht geöffnet werden: " + c.sWhy))
        << xSink.xTexts().join('\n').toStdString();
    // A bad argument falls back to the last project, a bad last project (sOpened null) to the
    // default one.
    EXPECT_EQ(xStore.ProjFile(), c.sOpened ? sDir + c.sOpened : sDataDirF() + "default.quelt");
    xStore.CloseP();
  }
}
