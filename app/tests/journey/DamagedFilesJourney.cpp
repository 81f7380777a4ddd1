// Settings and project files that cannot be written or read: the program
// still opens the project the user named, says once which file is the
// trouble and why, and keeps the damaged file.
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <functional>
#include <optional>
#include <set>
#include <tuple>

#include "JourneySteps.h"
#include "KqNumbers.h"
#include "KqProjStore.h"
#include "KqStrings.h"
#include "KqVclMain.h"
#include "KqVclProjJson.h"
#include "KqVclTextEditor.h"
#include "LasFiles.h"
#include "LasGL3dViewPool.h"
#include "LasNote.h"
#include "LasViewFileLas.h"
#include "MainTavenor.h"
#include "QuistalView.h"
#include "TavenorJourney.h"

namespace {

using namespace journey;

QByteArray xBytesF(const QString& sFn) {
  QFile f(sFn);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The log lines that name the file and hold the text.
int iLogLinesF(const QString& sFn, const QString& sText) {
  int n = 0;
  for (const QString& s : sLogF().split(u'\n'))
    if (s.contains(sFn) && s.contains(sText)) ++n;
  return n;
}

// A settings file the user cannot write: the demo project opens all the same,
// the failure is said once (also after closing, which writes the settings),
// and the file keeps its text and its mode.
TEST(DamagedFilesJourney, ReadOnlySettingsKeepTheProjectAndAreReportedOnce) {
  const QString sIni = xDemoF().sData + QStringLiteral("tavenor.ini");
  const QByteArray xIni = xBytesF(sIni);
  ASSERT_TRUE(QFile::setPermissions(sIni, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
  TfmMainTavenor& xMain = xStartF();
  EXPECT_EQ(xMain.frKqProj->xStore->ProjFile(), xDemoF().sProject);
  ASSERT_TRUE(fWaitF([&] { return xMain.frLasFiles->FileCount() >= 5; })) << xMain.frLasFiles->FileCount();
  EXPECT_TRUE(fWaitF([&] { return iLogLinesF(sIni, QStringLiteral("read-only")) >= 1; })) << sLogF().toStdString();
  // the start wrote the settings several times (project history, frames): one report
  ShotP("settings_read_only");
  EXPECT_EQ(iLogLinesF(sIni, QStringLiteral("read-only")), 1) << sLogF().toStdString();
  CloseP();
  EXPECT_EQ(xBytesF(sIni), xIni);
  struct stat xSt {};
  ASSERT_EQ(::stat(QFile::encodeName(sIni).constData(), &xSt), 0);
  EXPECT_EQ(xSt.st_mode & 07777, 0444u);
}

// Point files that cannot be read, selected in the file list after a good
// one: File information shows the selected file's name and size and why it
// cannot be read, never the file shown before. A header whose scale factor
// is 0 is such a file.
TEST(DamagedFilesJourney, FileInformationNamesAPointFileThatCannotBeRead) {
  const QString sDir = xDemoF().sDir;
  QString sGood;
  for (const QString& s : QDir(sDir).entryList({QStringLiteral("*.las")}, QDir::Files, QDir::Name))
    if (QFileInfo(sDir + u'/' + s).size() > 1000) {
      sGood = s;
      break;
    }
  ASSERT_FALSE(sGood.isEmpty());
  { QFile f(sDir + QStringLiteral("/empty.las")); ASSERT_TRUE(f.open(QIODevice::WriteOnly)); }
  // the good file with the z scale factor (8 bytes at 147 of the header) 0
  QByteArray xNoScale = xBytesF(sDir + u'/' + sGood);
  xNoScale.replace(147, 8, QByteArray(8, '\0'));
  {
    QFile f(sDir + QStringLiteral("/noscale.las"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(xNoScale);
  }
  TfmMainTavenor& xMain = xStartF();
  ASSERT_TRUE(fWaitF([&] { return xMain.frLasFiles->FileCount() >= 7; })) << xMain.frLasFiles->FileCount();
  TfrQuistalView* q = xMain.frQuistalView;
  FileClickP(xMain, sGood);
  ASSERT_TRUE(fWaitF([&] { return q->frEditFilename->text().endsWith(sGood) && !q->textInfo->toPlainText().isEmpty(); }));
  const struct {
    const char* sName;
    qint64 iSize;
    const char* sWhy;
  } ax[] = {{"empty.las", 0, "Invalid file size"}, {"noscale.las", xNoScale.size(), "scale factor 0"}};
  for (const auto& c : ax) {
    SCOPED_TRACE(c.sName);
    const QString sName = QString::fromLatin1(c.sName);
    FileClickP(xMain, sName);
    EXPECT_TRUE(fWaitF([&] {
      return q->frEditFilename->text().endsWith(u'/' + sName) &&
             q->textInfo->toPlainText().contains(sTranslateF(QStringLiteral("Datei kann nicht gelesen werden"))) &&
             q->textInfo->toPlainText().contains(QString::fromLatin1(c.sWhy));
    })) << q->frEditFilename->text().toStdString() << ": " << q->textInfo->toPlainText().toStdString();
    EXPECT_EQ(q->frEditSize->text(), sByteSizeF(c.iSize, false));
    EXPECT_FALSE(q->textInfo->toPlainText().contains(sGood)) << q->textInfo->toPlainText().toStdString();
    PumpP(300);
    ShotP(QStringLiteral("info_") + sName);
  }
}

// The bytes of a cloud the demo writer makes with these arguments (the file
// name last).
QByteArray xDemoCloudF(const QStringList& asArgs) {
  QTemporaryDir xTmp;
  QProcess xP;
  xP.setWorkingDirectory(xTmp.path());
  // beside the test program (no application object yet)
  xP.start(QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath() +
               QStringLiteral("/demo_clouds"),
           asArgs);
  if (!xP.waitForFinished(120000) || xP.exitCode() != 0) return {};
  return xBytesF(xTmp.filePath(asArgs.last()));
}

// The demo writer's small cloud with three extra bytes per point (records of 31 bytes).
QByteArray xCloudF1F() {
  return xDemoCloudF({"-points", "4000", "-format", "1", "-extra_bytes", "3", "-seed", "8", "f1.las"});
}

using TRaw = std::tuple<int32_t, int32_t, int32_t>;

// The raw coordinates of every record, read from the bytes as the header lays them out.
std::set<TRaw> xRawRecordsF(const QByteArray& x) {
  const auto* p = reinterpret_cast<const uchar*>(x.constData());
  const quint32 iOffset = qFromLittleEndian<quint32>(p + 96), iCount = qFromLittleEndian<quint32>(p + 107);
  const quint16 iLen = qFromLittleEndian<quint16>(p + 105);
  std::set<TRaw> xRaw;
  for (quint32 i = 0; i < iCount && iOffset + qint64(i + 1) * iLen <= x.size(); ++i) {
    const uchar* r = p + iOffset + qint64(i) * iLen;
    xRaw.insert(
        {qFromLittleEndian<qint32>(r), qFromLittleEndian<qint32>(r + 4), qFromLittleEndian<qint32>(r + 8)});
  }
  return xRaw;
}

void FileWriteP(const QString& sFn, const QByteArray& x) {
  QFile f(sFn);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  ASSERT_EQ(f.write(x), x.size());
}

// Point files whose headers are damaged, clicked in the file list. One flipped
// bit makes max z 9.5e40: the status line and File information say that the
// bounds are no map coordinates, and the window answers the next click. A
// record length of 0: what the library says of it reaches the log with the
// file's name, and the points are either refused or each one of the file's
// records, never bytes of two records read as one.
TEST(DamagedFilesJourney, PointFilesWithDamagedHeadersAreNamedAndNotMisdrawn) {
  const QByteArray xF1 = xCloudF1F();
  ASSERT_GT(xF1.size(), 4000 * 31);
  ASSERT_EQ(qFromLittleEndian<quint16>(xF1.constData() + 105), 31);
  const std::set<TRaw> xRecords = xRawRecordsF(xF1);
  ASSERT_EQ(xRecords.size(), 4000u);
  const QString sDir = xDemoF().sDir + u'/';
  QByteArray xBounds = xF1, xRecLen = xF1;
  xBounds[218] = char(xBounds[218] ^ 0x08);
  xRecLen[105] = xRecLen[106] = '\0';
  FileWriteP(sDir + QStringLiteral("f1.las"), xF1);
  FileWriteP(sDir + QStringLiteral("bounds.las"), xBounds);
  FileWriteP(sDir + QStringLiteral("reclen.las"), xRecLen);
  TfmMainTavenor& xMain = xStartF();
  ASSERT_TRUE(fWaitF([&] { return xMain.frLasFiles->FileCount() >= 8; })) << xMain.frLasFiles->FileCount();
  TfrQuistalView* q = xMain.frQuistalView;
  const QString sNoMap = QStringLiteral("has bounds that are no map coordinates");

  FileClickP(xMain, QStringLiteral("bounds.las"));
  EXPECT_TRUE(fWaitF([&] {
    return sStatusF().contains(QStringLiteral("bounds.las")) && sStatusF().contains(sNoMap);
  })) << sStatusF().toStdString();
  EXPECT_TRUE(fWaitF([&] {
    return q->frEditFilename->text().endsWith(QStringLiteral("/bounds.las")) &&
           q->textInfo->toPlainText().contains(sNoMap);
  })) << q->textInfo->toPlainText().left(500).toStdString();
  ShotP("bounds_no_map");
  FileClickP(xMain, QStringLiteral("f1.las"));
  EXPECT_TRUE(fWaitF([&] {
    return q->frEditFilename->text().endsWith(QStringLiteral("/f1.las")) &&
           !q->textInfo->toPlainText().isEmpty() && !q->textInfo->toPlainText().contains(sNoMap);
  })) << q->textInfo->toPlainText().left(500).toStdString();

  FileClickP(xMain, QStringLiteral("reclen.las"));
  EXPECT_TRUE(fWaitF([&] {
    for (const QString& s : sLogF().split(u'\n'))
      if (s.contains(QStringLiteral("reclen.las")) && s.contains(QStringLiteral("record length")))
        return true;
    return false;
  })) << sLogF().right(3000).toStdString();
  EXPECT_TRUE(sStatusF().contains(QStringLiteral("reclen.las"))) << sStatusF().toStdString();
  TfrLasGL3dViewPool* v = xMain.frLasGL3dView;
  TLasViewFileLas* l = nullptr;
  auto fLoadedF = [&] {
    return v && v->xListLasViewFile->fLvfSelectedLasF(l) && l->xVkdF().sFn == QStringLiteral("reclen.las") &&
           l->xVkdF().fPointsDone && l->xVkdF().iPointDataCntF() > 0;
  };
  const QString sCannot = sTranslateF(QStringLiteral("Datei kann nicht gelesen werden"));
  ASSERT_TRUE(fWaitF([&] {
    return fLoadedF() || (q->frEditFilename->text().endsWith(QStringLiteral("/reclen.las")) &&
                          q->textInfo->toPlainText().contains(sCannot));
  })) << q->textInfo->toPlainText().left(500).toStdString();
  PumpP(300);
  ShotP("record_length_0");
  if (fLoadedF()) {
    int iForeign = 0;
    for (const TLasPnt& p : l->xVkdF().xPoints) iForeign += xRecords.count({p.X, p.Y, p.Z}) == 0;
    EXPECT_EQ(iForeign, 0) << "points drawn that are no record of the file, of "
                           << l->xVkdF().iPointDataCntF();
  }
}

// The demo writer's format-6 cloud, compressed, with its 64-bit point count
// (bytes 247 to 254) all ones: -1 as a signed count.
QByteArray xCountAllOnesF() {
  QByteArray x = xDemoCloudF({"-points", "4000", "-format", "6", "-seed", "99", "f6.laz"});
  if (x.size() > 255) x.replace(247, 8, QByteArray(8, '\xff'));
  return x;
}

const QString csNoFileHolds = QStringLiteral("is more than any file can hold");

// The refusal of the file reaches the log and the status line with its name,
// the window answers a click on another file, and nothing of it is drawn.
void CountRefusedP(TfmMainTavenor& xMain, const QString& sName) {
  EXPECT_TRUE(fWaitF([&] { return iLogLinesF(sName, csNoFileHolds) > 0; })) << sLogF().right(3000).toStdString();
  EXPECT_TRUE(fWaitF([&] { return sStatusF().contains(sName); })) << sStatusF().toStdString();
  PumpP(300);
  ShotP(QStringLiteral("count_refused"));
  TfrLasGL3dViewPool* v = xMain.frLasGL3dView;
  TLasViewFileLas* l = nullptr;
  EXPECT_FALSE(v && v->xListLasViewFile->fLvfSelectedLasF(l) && l->xVkdF().sFn == sName &&
               l->xVkdF().iPointDataCntF() > 0);
  FileClickP(xMain, QStringLiteral("terrain_f3.laz"));
  EXPECT_TRUE(fWaitF([&] {
    return v && v->xListLasViewFile->fLvfSelectedLasF(l) && l->xVkdF().sFn == QStringLiteral("terrain_f3.laz") &&
           l->xVkdF().fPointsDone && l->xVkdF().iPointDataCntF() > 0;
  }));
}

// A point count no file can hold, in a file clicked in the file list: the
// library refuses it naming the file; tavenor says so and goes on (it died of
// a division by zero before).
TEST(DamagedFilesJourney, APointCountNoFileHoldsIsRefusedWhenClicked) {
  const QByteArray x = xCountAllOnesF();
  ASSERT_GT(x.size(), 1000);
  FileWriteP(xDemoF().sDir + QStringLiteral("/count.laz"), x);
  TfmMainTavenor& xMain = xStartF();
  ASSERT_TRUE(fWaitF([&] { return xMain.frLasFiles->FileCount() >= 8; })) << xMain.frLasFiles->FileCount();
  FileClickP(xMain, QStringLiteral("count.laz"));
  CountRefusedP(xMain, QStringLiteral("count.laz"));
}

// The same file as the project's current file: the project starts, says so,
// and the window answers.
TEST(DamagedFilesJourney, AProjectWhoseCurrentFileHasSuchACountStarts) {
  const QByteArray x = xCountAllOnesF();
  ASSERT_GT(x.size(), 1000);
  const TDemo& d = xDemoF();
  FileWriteP(d.sDir + QStringLiteral("/count.laz"), x);
  QByteArray xProj = xBytesF(d.sProject);
  const QByteArray sWas = "\"FileCurrent\": \"terrain_f1.las\"";
  ASSERT_TRUE(xProj.contains(sWas)) << xProj.left(2000).toStdString();
  xProj.replace(sWas, "\"FileCurrent\": \"count.laz\"");
  FileWriteP(d.sProject, xProj);
  TfmMainTavenor& xMain = xStartF();
  CountRefusedP(xMain, QStringLiteral("count.laz"));
}

// A cut-off project named on the command line: the status line names it and
// says why, a copy is kept, the default project opens, and saving writes the
// default project, not over the damaged file.
TEST(DamagedFilesJourney, ACutProjectIsNamedKeptAndNotSavedOver) {
  const QString sProject = xDemoF().sProject;
  const QByteArray xCut = xBytesF(sProject).left(30);
  {
    QFile f(sProject);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(xCut);
  }
  TfmMainTavenor& xMain = xStartF();
  const QString sDefault = xDemoF().sData + QStringLiteral("default.quelt");
  EXPECT_EQ(xMain.frKqProj->xStore->ProjFile(), sDefault);
  EXPECT_TRUE(fWaitF([] { return sStatusF().contains(xDemoF().sProject + u']'); })) << sStatusF().toStdString();
  EXPECT_TRUE(sStatusF().contains(xDemoF().sProject + QStringLiteral(".damaged"))) << sStatusF().toStdString();
  ShotP("project_cut");
  EXPECT_EQ(xBytesF(sProject + QStringLiteral(".damaged")), xCut);
  // the tool bar's save button
  const QDateTime xSaved = QFileInfo(sDefault).lastModified();
  PumpP(1100);
  ActionClickP(xMain.frKqProj->acProjSave);
  EXPECT_TRUE(fWaitF([&] { return QFileInfo(sDefault).lastModified() != xSaved; }));
  EXPECT_EQ(xBytesF(sProject), xCut);
}

// A damaged project chosen with File > Open while demo is open is refused
// with its name and reason, and demo stays open: a note typed then marks
// demo, Ctrl+S writes it into demo.quelt, the damaged file keeps its bytes.
TEST(DamagedFilesJourney, WorkAfterARefusedOpenGoesIntoTheProjectThatStayed) {
  TfmMainTavenor& xMain = xStartF();
  TKqProjStore* s = xMain.frKqProj->xStore;
  const QString sProject = xDemoF().sProject, sBroken = xDemoF().sDir + QStringLiteral("/broken.quelt");
  ASSERT_TRUE(fWaitF([&] { return s->ProjFile() == sProject && !s->Loading(); }));
  const QByteArray xBroken = xBytesF(sProject).left(40);
  {
    QFile f(sBroken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(xBroken);
  }
  ProjectOpenMenuP(xMain, sBroken);
  ASSERT_TRUE(fWaitF([&] { return sStatusF().contains(sBroken + u']'); })) << sStatusF().toStdString();
  EXPECT_EQ(s->ProjFile(), sProject);
  EXPECT_TRUE(xMain.windowTitle().endsWith(QStringLiteral("[demo]"))) << xMain.windowTitle().toStdString();

  const QString sNote = QStringLiteral("typed after the refused open 84");
  ClickP(xMain.frLasNote->textNote->viewport());
  TypeP(sNote);
  ASSERT_TRUE(fWaitF([&] { return xMain.windowTitle().endsWith(QStringLiteral("[demo] *")); }))
      << xMain.windowTitle().toStdString();
  ShotP("refused_open_marked");
  KeyP(QStringLiteral("Ctrl+S"));
  EXPECT_TRUE(fWaitF([&] { return xBytesF(sProject).contains(sNote.toUtf8()); }))
      << "the note is not in demo.quelt";
  EXPECT_TRUE(fWaitF([&] { return xMain.windowTitle().endsWith(QStringLiteral("[demo]")); }))
      << xMain.windowTitle().toStdString();
  EXPECT_EQ(xBytesF(sBroken), xBroken);
  ShotP("refused_open_saved");
}

// A damaged project whose automatic save is its only readable copy: the
// automatic save written first, the project file broken a second later (the
// newer file). File > Open of it is refused and the automatic save keeps its
// bytes; a double click on it in the file list opens the project in its
// state.
TEST(DamagedFilesJourney, ADamagedProjectKeepsItsAutomaticSave) {
  TfmMainTavenor& xMain = xStartF();
  TKqProjStore* s = xMain.frKqProj->xStore;
  const QString sDir = xDemoF().sDir, sXp = sDir + QStringLiteral("/xp.quelt"),
                sTwin = sDir + QStringLiteral("/xp.auto.quelt");
  ASSERT_TRUE(fWaitF([&] { return s->ProjFile() == xDemoF().sProject && !s->Loading(); }));
  ASSERT_TRUE(fWaitF([&] { return xMain.frLasFiles->FileCount() >= 5; }));
  const QString sNote = QStringLiteral("only in the automatic save 90");
  // as an instance gone left it: the store's mark naming the project, and a note
  const QByteArray xTwin = R"({"AutoSavedBy": {"Host": "gone", "Pid": 0, "Process": "", "Project": "xp.quelt"}, ")" +
                           sIdOfF(xMain.frLasNote).toUtf8() + R"(": {"Notes": ")" + sNote.toUtf8() + "\"}}";
  for (const auto& [sFn, xBytes, iAge] :
       {std::tuple{sTwin, xTwin, 1}, std::tuple{sXp, QByteArray(R"({"broken": )"), 0}}) {
    QFile f(sFn);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(xBytes);
    f.setFileTime(QDateTime::currentDateTime().addSecs(-iAge), QFileDevice::FileModificationTime);
  }
  ProjectOpenMenuP(xMain, sXp);
  ASSERT_TRUE(fWaitF([&] { return sStatusF().contains(sXp + u']'); })) << sStatusF().toStdString();
  EXPECT_EQ(s->ProjFile(), xDemoF().sProject);
  EXPECT_EQ(xBytesF(sTwin), xTwin);
  EXPECT_EQ(iLogLinesF(sTwin, QStringLiteral("Delete file")) + iLogLinesF(sTwin, QStringLiteral("Datei löschen")), 0)
      << sLogF().toStdString();
  ShotP("damaged_open_refused");

  ClickP(xMain.frLasFiles->ListView()->viewport(), QPoint(5, 5));
  KeyP(QStringLiteral("F5"));  // the list listed again, the new files in it
  QModelIndex xRow;
  ASSERT_TRUE(fWaitF([&] { return (xRow = xFileRowF(xMain.frLasFiles, QStringLiteral("xp.auto.quelt"))).isValid(); }));
  DoubleClickP(xMain.frLasFiles->ListView()->viewport(), xMain.frLasFiles->ListView()->visualRect(xRow).center());
  ASSERT_TRUE(fWaitF([&] { return s->ProjFile() == sXp && !s->Loading(); })) << s->ProjFile().toStdString();
  EXPECT_TRUE(fWaitF([&] { return xMain.frLasNote->textNote->toPlainText() == sNote; }))
      << xMain.frLasNote->textNote->toPlainText().toStdString();
  EXPECT_TRUE(fWaitF([&] { return xMain.windowTitle().endsWith(QStringLiteral("[xp] *")); }))
      << xMain.windowTitle().toStdString();
  ShotP("damaged_twin_opened");

  // nothing changed; File > Close project, "No" to "Save?": the automatic
  // save, the only readable copy, stays
  const auto iNo = AnswerQuestionsP(QStringList{QStringLiteral("No")});
  MenuP({xMain.mniFile->title().remove(u'&'), xMain.frKqProj->acProjClose->text().remove(u'&')});
  ASSERT_TRUE(fWaitF([&] { return *iNo == 1; })) << "Save? was not asked";
  ASSERT_TRUE(fWaitF([&] { return s->ProjFile().endsWith(QStringLiteral("/default.quelt")) && !s->Loading(); }))
      << s->ProjFile().toStdString();
  PumpP(300);
  EXPECT_EQ(xBytesF(sTwin), xTwin);
  EXPECT_EQ(iLogLinesF(sTwin, QStringLiteral("Delete file")) + iLogLinesF(sTwin, QStringLiteral("Datei löschen")), 0)
      << sLogF().toStdString();
  ShotP("damaged_twin_closed_no");
}

// A default project that cannot be read: File > Close project sets it aside
// (its copy beside it), makes a fresh one and says so; what is typed marks
// it and Ctrl+S writes it. A project name ending in ".auto" is refused with
// a word, and nothing is written or deleted under it.
TEST(DamagedFilesJourney, ADamagedDefaultProjectIsSetAsideAndAnAutoNameRefused) {
  TfmMainTavenor& xMain = xStartF();
  TKqProjStore* s = xMain.frKqProj->xStore;
  ASSERT_TRUE(fWaitF([&] { return s->ProjFile() == xDemoF().sProject && !s->Loading(); }));
  const QString sDefault = xDemoF().sData + QStringLiteral("default.quelt");
  const QByteArray xBroken = R"({"broken": )";
  FileWriteP(sDefault, xBroken);
  MenuP({xMain.mniFile->title().remove(u'&'), xMain.frKqProj->acProjClose->text().remove(u'&')});
  ASSERT_TRUE(fWaitF([&] { return s->ProjFile() == sDefault && !s->Loading(); })) << s->ProjFile().toStdString();
  EXPECT_TRUE(fWaitF([&] { return sStatusF().contains(sDefault + u']'); })) << sStatusF().toStdString();
  EXPECT_EQ(xBytesF(sDefault + QStringLiteral(".damaged")), xBroken);
  EXPECT_TRUE(xMain.windowTitle().endsWith(QStringLiteral("[default]"))) << xMain.windowTitle().toStdString();
  ShotP("default_damaged_set_aside");

  const QString sNote = QStringLiteral("typed into the fresh default 96");
  ClickP(xMain.frLasNote->textNote->viewport());
  TypeP(sNote);
  ASSERT_TRUE(fWaitF([&] { return xMain.windowTitle().endsWith(QStringLiteral("[default] *")); }))
      << xMain.windowTitle().toStdString();
  KeyP(QStringLiteral("Ctrl+S"));
  EXPECT_TRUE(fWaitF([&] { return xBytesF(sDefault).contains(sNote.toUtf8()); })) << "not saved";

  // File > Save as "keep.auto": refused with a word, the dialog cancelled
  const QString sKeep = xDemoF().sData + QStringLiteral("keep.auto.quelt");
  ClickP(xMain.frLasNote->textNote->viewport());
  TypeP(QStringLiteral(" more"));
  ASSERT_TRUE(fWaitF([&] { return s->ProjChanged(); }));
  const QString sSaid =
      ProjectSaveAsRefusedF(xMain, QStringLiteral("keep.auto"), QStringLiteral("auto_name_refused"));
  ASSERT_FALSE(sSaid.isEmpty());
  EXPECT_TRUE(sSaid.contains(QStringLiteral("keep.auto"))) << sSaid.toStdString();
  EXPECT_FALSE(QFileInfo::exists(sKeep));
  EXPECT_EQ(s->ProjFile(), sDefault);
  EXPECT_TRUE(xMain.windowTitle().endsWith(QStringLiteral("[default] *"))) << xMain.windowTitle().toStdString();
}

// Every write of the program fails while it lives: a file-size limit of one
// byte (the tests run as root, whom no folder's mode keeps out).
class TWritesFail {
 public:
  TWritesFail() {
    ::getrlimit(RLIMIT_FSIZE, &xWas);
    xSigWas = std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending the program
    OnP();
  }
  ~TWritesFail() {
    OffP();
    std::signal(SIGXFSZ, xSigWas);
  }
  TWritesFail(const TWritesFail&) = delete;
  TWritesFail& operator=(const TWritesFail&) = delete;
  void OnP() {
    const rlimit x{1, xWas.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &x);
  }
  void OffP() { ::setrlimit(RLIMIT_FSIZE, &xWas); }

 private:
  rlimit xWas{};
  void (*xSigWas)(int) = SIG_DFL;
};

// A data folder where no project file can be written: Close project still
// leaves the default project, what the user types marks it, Ctrl+S says why
// and offers Save as, and the exit asks instead of ending with the work in
// no file. Once writes work again, the save keeps what was typed.
TEST(DamagedFilesJourney, NoProjectFileCanBeWrittenYetTheWorkStaysMarkedAndTheExitAsks) {
  const QString sDefault = xDemoF().sData + QStringLiteral("default.quelt");
  QFile::remove(sDefault);
  TfmMainTavenor& xMain = xStartF();
  TKqProjStore* s = xMain.frKqProj->xStore;
  ASSERT_TRUE(fWaitF([&] { return s->ProjFile() == xDemoF().sProject && !s->Loading(); }));
  std::optional<TWritesFail> xFail(std::in_place);
  auto ShotUnlimitedP = [&](const char* sName) {
    xFail->OffP();
    ShotP(QString::fromLatin1(sName));
    xFail->OnP();
  };
  MenuP({xMain.mniFile->title().remove(u'&'), xMain.frKqProj->acProjClose->text().remove(u'&')});
  ASSERT_TRUE(fWaitF([&] { return s->ProjFile() == sDefault && !s->Loading(); })) << s->ProjFile().toStdString();
  // said at once: the project has no file, and its changes stay marked until saved elsewhere
  const QString sNoFile = sFormatSafeF(
      sTranslateF(QStringLiteral("Das Standardprojekt [%s] kann nicht geschrieben werden. Änderungen bleiben markiert, "
                                 "bis sie gespeichert sind (Speichern unter…).")),
      {sDefault});
  EXPECT_TRUE(fWaitF([&] { return sStatusF().contains(sNoFile); })) << sStatusF().toStdString();
  EXPECT_FALSE(QFileInfo::exists(sDefault));

  const QString sNote = QStringLiteral("typed where nothing can be written 96");
  ClickP(xMain.frLasNote->textNote->viewport());
  TypeP(sNote);
  ASSERT_TRUE(fWaitF([&] { return xMain.windowTitle().endsWith(QStringLiteral("[default] *")); }))
      << xMain.windowTitle().toStdString();

  // Ctrl+S: why, and Save as offered (its dialog cancelled)
  QString sSaid;
  bool fSaveAsShown = false;
  // the Save as dialog, cancelled; while the question is still the modal one
  // (its Yes not yet handled on a busy machine), waited for
  std::function<void(QWidget*)> xCancelSaveAs = [&](QWidget* xDlg) {
    if (!xDlg->findChild<QLineEdit*>(QStringLiteral("edFilename"))) {
      if (xDlg->findChild<QLabel*>(QStringLiteral("Message"))) OnModalP(xCancelSaveAs);
      return;
    }
    fSaveAsShown = true;
    ClickP(xDlg->findChild<QWidget*>(QStringLiteral("btnModalCancel")));
  };
  OnModalP([&](QWidget* xMsg) {
    if (auto* x = xMsg->findChild<QLabel*>(QStringLiteral("Message"))) sSaid = x->text();
    ShotUnlimitedP("unwritable_save_says_why");
    OnModalP(xCancelSaveAs);
    ClickP(xMsg->findChild<QWidget*>(QStringLiteral("Yes")));
  });
  KeyP(QStringLiteral("Ctrl+S"));
  ASSERT_TRUE(fWaitF([&] { return fSaveAsShown && !QApplication::activeModalWidget(); }))
      << "said: " << sSaid.toStdString();
  EXPECT_TRUE(sSaid.contains(sDefault)) << sSaid.toStdString();
  EXPECT_TRUE(sSaid.contains(sTranslateF(QStringLiteral("Unter einem anderen Namen speichern?")))) << sSaid.toStdString();
  EXPECT_TRUE(xMain.windowTitle().endsWith(QStringLiteral("[default] *"))) << xMain.windowTitle().toStdString();

  // the exit asks, naming the project's write; Back keeps the window
  QString sExitSaid;
  OnModalP([&](QWidget* xDlg) {
    if (auto* x = xDlg->findChild<QLabel*>(QStringLiteral("lbText"))) sExitSaid = x->text();
    EXPECT_TRUE(xDlg->findChild<QWidget*>(QStringLiteral("SaveElsewhere")));
    ShotUnlimitedP("unwritable_exit_asks");
    ClickP(xDlg->findChild<QWidget*>(QStringLiteral("Back")));
  });
  xMain.close();
  ASSERT_TRUE(fWaitF([&] { return !sExitSaid.isEmpty() && !QApplication::activeModalWidget(); }));
  EXPECT_TRUE(xMain.isVisible());
  EXPECT_TRUE(sExitSaid.contains(sTranslateF(QStringLiteral("Projekt")) + QStringLiteral(": ")) &&
              sExitSaid.contains(QStringLiteral("default.auto.quelt")))
      << sExitSaid.toStdString();
  EXPECT_TRUE(xMain.windowTitle().endsWith(QStringLiteral("[default] *"))) << xMain.windowTitle().toStdString();

  // writes work again: the save keeps what was typed
  xFail.reset();
  KeyP(QStringLiteral("Ctrl+S"));
  EXPECT_TRUE(fWaitF([&] { return xBytesF(sDefault).contains(sNote.toUtf8()); })) << "not saved";
  EXPECT_TRUE(fWaitF([&] { return xMain.windowTitle().endsWith(QStringLiteral("[default]")); }))
      << xMain.windowTitle().toStdString();
}

}  // namespace

namespace {

// A project whose folder field holds 50 MB: the start refuses the field,
// saying so and naming the project file, and goes on in the project's folder;
// the window answers (a note typed is saved), and neither the folder history
// nor anything else of the settings takes the field: the settings file stays
// small at the exit. (A start that laid the field out took minutes.)
TEST(DamagedFilesJourney, AProjectFolderFieldTooLongIsRefusedAndNoHistoryTakesIt) {
  const TDemo& d = xDemoF();
  QByteArray xProj = xBytesF(d.sProject);
  const qsizetype iDir = xProj.indexOf("\"Dir\": \"");
  ASSERT_GE(iDir, 0) << xProj.left(2000).toStdString();
  const qsizetype iEnd = xProj.indexOf('"', iDir + 8);
  xProj.replace(iDir, iEnd + 1 - iDir, "\"Dir\": \"/" + QByteArray(50000000, 'd') + '"');
  FileWriteP(d.sProject, xProj);
  TfmMainTavenor& xMain = xStartF();
  ASSERT_TRUE(fWaitF([&] { return xMain.frKqProj->xStore->ProjFile() == d.sProject && !xMain.frKqProj->xStore->Loading(); }));
  // the message names the project file and the bound (its words in the language shown)
  EXPECT_TRUE(fWaitF([&] { return sStatusF().contains(d.sProject + u']') && sStatusF().contains(QStringLiteral("4,095")); }))
      << sStatusF().left(400).toStdString();
  ASSERT_TRUE(fWaitF([&] { return xMain.frLasFiles->FileCount() >= 5; })) << xMain.frLasFiles->FileCount();
  EXPECT_EQ(QDir(xMain.frLasFiles->Directory()), QDir(d.sDir));
  ShotP("folder_field_refused");
  const QString sNote = QStringLiteral("typed after the refused folder 96");
  ClickP(xMain.frLasNote->textNote->viewport());
  TypeP(sNote);
  KeyP(QStringLiteral("Ctrl+S"));
  EXPECT_TRUE(fWaitF([&] { return xBytesF(d.sProject).contains(sNote.toUtf8()); })) << "the note is not in the project";
  CloseP();
  const QString sIni = d.sData + QStringLiteral("tavenor.ini");
  EXPECT_LT(QFileInfo(sIni).size(), 100000);
  EXPECT_FALSE(xBytesF(sIni).contains("dddddddddddddddd"));
}

}  // namespace
