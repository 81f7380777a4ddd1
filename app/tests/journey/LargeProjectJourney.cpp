// A project file larger than any project is, through the window.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <string>

#include "JourneySteps.h"
#include "KqProjStore.h"
#include "KqSo.h"
#include "KqVclProjJson.h"
#include "KqVclTextEditor.h"
#include "LasNote.h"
#include "MainTavenor.h"
#include "TavenorJourney.h"

using namespace journey;

namespace {

QByteArray xLargeBytesF(const QString& sFn) {
  QFile f(sFn);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The demo project with a folder field of 100 MB, above the 64 MiB a
// project may hold (67,108,864 bytes, as the user is told): the start does
// not read it (reading it held the window for most of a minute) and opens
// the default project, naming the file and the bound; the window answers at
// once, and an open from the menu is refused the same way, the project open
// staying. The file stays as it was, no copy made.
TEST(LargeProject, AProjectFileOf100MBIsRefusedAndTheWindowGoesOn) {
  const TDemo& d = xDemoF();
  TKqJson xDoc = TKqJson::parse(xLargeBytesF(d.sProject).toStdString());
  std::string sDir(100000000, 'd');
  sDir.front() = '/';
  xDoc["LasFiles"]["Dir"] = std::move(sDir);
  const std::string sText = xDoc.dump(1);
  const QByteArray xProj(sText.data(), qsizetype(sText.size()));
  ASSERT_GT(xProj.size(), 100000000);
  {
    QFile f(d.sProject);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(xProj), xProj.size());
  }
  const QString sDefault = d.sData + QStringLiteral("default.quelt");
  TfmMainTavenor& xMain = xStartF();
  TKqProjStore* xStore = xMain.frKqProj->xStore;
  ASSERT_TRUE(fWaitF([&] { return xStore->ProjFile() == sDefault && !xStore->Loading(); }))
      << xStore->ProjFile().toStdString();
  // the refusal names the file and the bound (its words in the language shown)
  const auto iSaidF = [&] {
    const QString sLog = sLogF();
    return sLog.count(d.sProject + u']') > 0 && sLog.contains(QStringLiteral("67,108,864"))
               ? int(sLog.count(QStringLiteral("67,108,864")))
               : 0;
  };
  EXPECT_TRUE(fWaitF([&] { return iSaidF() > 0; })) << sLogF().right(2000).toStdString();
  const int iSaid = iSaidF();
  ShotP(QStringLiteral("refused_at_start"));
  // the window answers: a note typed is saved into the default project
  const QString sNote = QStringLiteral("typed beside the large project 41");
  ClickP(xMain.frLasNote->textNote->viewport());
  TypeP(sNote);
  KeyP(QStringLiteral("Ctrl+S"));
  EXPECT_TRUE(fWaitF([&] { return xLargeBytesF(sDefault).contains(sNote.toUtf8()); })) << "the note is not saved";
  // from the menu: refused again, the default project stays open
  ProjectOpenMenuP(xMain, d.sProject);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(fWaitF([&] { return iSaidF() > iSaid; })) << sLogF().right(2000).toStdString();
  EXPECT_EQ(xStore->ProjFile(), sDefault);
  ShotP(QStringLiteral("refused_from_the_menu"));
  CloseP();
  // the file as it was, no copy beside it
  EXPECT_TRUE(xLargeBytesF(d.sProject) == xProj) << "the project file changed";
  EXPECT_FALSE(QFileInfo::exists(d.sProject + QStringLiteral(".damaged")));
}

}  // namespace
