#include "LasFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <QAction>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QScopeGuard>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include "../../framework/tests/KqTestSupport.h"
#include "AppTestSupport.h"
#include "KqConfIni.h"
#include "KqConfList.h"
#include "KqDockSite.h"
#include "KqFieldBound.h"
#include "KqVclFr.h"
#include "KqVclHist.h"
#include "KqVclMsg.h"
#include "KqVclPopup.h"

namespace {

namespace fs = std::filesystem;

void FileP(const fs::path& x, qint64 iSize = 0) {
  QFile f(QString::fromStdString(x.string()));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  if (iSize > 0) {
    ASSERT_TRUE(f.resize(iSize));  // sparse
  }
}

QString sQ(const fs::path& x) {
  return QString::fromStdString(x.string());
}

TLasFileFilter xFilterF(const char* sText, bool fLasLaz = false, bool fRaster = false) {
  TLasFileFilter f;
  f.sText = QString::fromLatin1(sText);
  f.fLasLaz = fLasLaz;
  f.fRaster = fRaster;
  return f;
}

QStringList xRowsF(const TLasFileList& x) {
  QStringList xL;
  for (int i = 0; i < x.VisibleCount(); ++i) xL << x.xRowF(i)->xFileData.sFn;
  return xL;
}

class LasFileListTest : public ::testing::Test {
 protected:
  testkit::TempDir xDir;
  TLasFileList xList;
  QString sDir() const { return sQ(xDir.path()) + u'/'; }
  void RefreshP(bool fSub = false) { xList.RefreshF(sDir(), fSub, {}, {}); }
  void ShowP(const TLasFileFilter& f = {}) {
    xList.FilterP(f);
    xList.SortP(sDir());
  }
};

TEST_F(LasFileListTest, ListsPlainFilesAndFoldersByExactName) {
  FileP(xDir / "A.laz");
  FileP(xDir / "a.laz");
  FileP(xDir / ".hidden.las");
  FileP(xDir / "tile.1m.laz");
  fs::create_directory(xDir / "sub");
  fs::create_directory(xDir / "sub" / "deep");
  FileP(xDir / "sub" / "deep" / "d.las");
  fs::create_directory(xDir / "other");
  FileP(xDir / "other" / "o.las");
  fs::create_directory_symlink(xDir / "other", xDir / "sub" / "link");
  ASSERT_EQ(mkfifo((xDir / "pipe.las").c_str(), 0600), 0);
  RefreshP();
  ShowP();
  EXPECT_EQ(xRowsF(xList), QStringList({"other", "sub", "A.laz", "a.laz", "tile.1m.laz"}));
  EXPECT_EQ(xList.DirCnt(), 2);
  EXPECT_NE(xList.xFindF(sDir() + "A.laz"), xList.xFindF(sDir() + "a.laz"));
  EXPECT_TRUE(fVisualizableKindF(xList.xFindF(sDir() + "tile.1m.laz")->xFileData));
  const TFileData& xA = xList.xFindF(sDir() + "A.laz")->xFileData;
  EXPECT_NEAR(xA.xDt, xDateTimeFromQtF(QFileInfo(xA.sFnFull).lastModified()), 0.002 / 86400);

  // Sub-folders: their files listed, folders filtered, a symlinked folder not entered.
  TLasFileFilter f;
  f.fSubdir = true;
  RefreshP(true);
  ShowP(f);
  QStringList xFull;
  for (int i = 0; i < xList.VisibleCount(); ++i) xFull << xList.xRowF(i)->xFileData.sFnFull.mid(sDir().size());
  EXPECT_EQ(xFull, QStringList({"A.laz", "a.laz", "other/o.las", "sub/deep/d.las", "tile.1m.laz"}));
}

// Names in ASCII and beyond sort as a case-free comparison of the names
// orders them ('_' lies between the upper and the lower case letters).
TEST_F(LasFileListTest, NameOrderIsCaseFreeForEveryName) {
  const QStringList xNames = {"Zeta.las", "alpha.las", "a_b.las", "aZb.las", "AB.las", "ab.laz", "a.las",
                              "\u00c4pfel.las", "apfel.las", "\u00d6lberg.las", "[x].las", "ab", "~.las", "B1.las",
                              "Long_name_prefix_B.las", "long_name_prefix_a.las", "LONG_NAME_PREFIX",
                              "long_name_prefi", "long_name_prefix[.las"};
  for (const QString& s : xNames) FileP(xDir / s.toStdString());
  RefreshP();
  ShowP();
  QStringList xExpected = xNames;
  std::sort(xExpected.begin(), xExpected.end(),
            [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  EXPECT_EQ(xRowsF(xList), xExpected);
}

TEST_F(LasFileListTest, OrdersFilterAndHiddenEntries) {
  FileP(xDir / "nine.las", 9);
  FileP(xDir / "ten.LAS", 10);
  FileP(xDir / "big.laz", 9'900'000'000);
  FileP(xDir / "huge.laz", 10'000'000'000);
  FileP(xDir / "notes.txt", 1);
  FileP(xDir / "photo.tif", 2);
  RefreshP();
  struct {
    const char* sName;
    TFileSortOrder e;
    bool fDesc;
    TLasFileFilter f;
    QStringList xRows;
  } const ax[] = {
      {"by name", fsoName, false, {}, {"big.laz", "huge.laz", "nine.las", "notes.txt", "photo.tif", "ten.LAS"}},
      {"by size", fsoSize, false, {}, {"notes.txt", "photo.tif", "nine.las", "ten.LAS", "big.laz", "huge.laz"}},
      {"by size, descending", fsoSize, true, {}, {"huge.laz", "big.laz", "ten.LAS", "nine.las", "photo.tif", "notes.txt"}},
      {"text las, any case", fsoName, false, xFilterF("las"), {"nine.las", "ten.LAS"}},
      {"mask", fsoName, false, xFilterF("*.LA?"), {"big.laz", "huge.laz", "nine.las", "ten.LAS"}},
      {"mask without match", fsoName, false, xFilterF("*.x?"), {}},
      {"rasters", fsoName, false, xFilterF("", false, true), {"photo.tif"}},
      {"point clouds or rasters", fsoName, false, xFilterF("", true, true),
       {"big.laz", "huge.laz", "nine.las", "photo.tif", "ten.LAS"}},
  };
  for (const auto& x : ax) {
    SCOPED_TRACE(x.sName);
    xList.SortOrder = x.e;
    xList.SortDesc = x.fDesc;
    ShowP(x.f);
    EXPECT_EQ(xRowsF(xList), x.xRows);
  }
  // Hidden and filtered at once counts once: the visible rows stay complete.
  xList.SortOrder = fsoName;
  xList.SortDesc = false;
  xList.HideP(xList.xFindF(sDir() + "notes.txt"));
  xList.HideP(xList.xFindF(sDir() + "big.laz"));
  ShowP(xFilterF("a"));
  EXPECT_EQ(xRowsF(xList), QStringList({"huge.laz", "nine.las", "ten.LAS"}));
  EXPECT_EQ(xList.FilteredCnt(), 2);
  EXPECT_EQ(xList.HiddenCnt(), 1);
  EXPECT_EQ(xList.xFindF(sDir() + "notes.txt")->iSi, 3);  // with the filtered group, before the hidden one
  EXPECT_EQ(xList.xFindF(sDir() + "big.laz")->iSi, 5);
}

// ---------------------------------------------------------------- frame

class LasFilesFrameTest : public ::testing::Test {
 protected:
  QApplication& xApp = xUiAppF();
  TAppTestConf xConf;
  testkit::TempDir xDir;
  QWidget xOwner;
  TfrLasFiles* fr = nullptr;
  QList<TFileData> xPub;
  TKqNotifier<TFileData>::TProcRef xSub;

  void SetUp() override {
    xUiAppF();
    fr = xKqCreateF<TfrLasFiles>(&xOwner);
    fr->InitP();
    xSub = TKqNotifier<TFileData>::xProcF([this](const TFileData& x) { xPub.append(x); });
    fr->xNotiFile->AddP(xSub);
  }
  QString sDir() const { return sQ(xDir.path()) + u'/'; }
  QString sSelF() const { return fr->LasFileSel() ? fr->LasFileSel()->xFileData.sFn : QString(); }
  QStringList xPubF() const {
    QStringList x;
    for (const TFileData& d : xPub) x << d.sInfoFullF();
    return x;
  }
};

// A name that is not valid UTF-8 (bytes of another encoding) cannot be
// opened by the name the program would show: it is left out of the list, also
// as a folder, and counted in the list's status line; the others stay.
TEST_F(LasFilesFrameTest, NamesThatAreNotUtf8AreLeftOutAndCounted) {
  FileP(xDir / "café.las");
  testkit::writeFile(xDir / "caf\xE9.las", "x");  // the bytes as named (a QString would not keep them)
  fs::create_directory(xDir / "d\xFCr");
  testkit::writeFile(xDir / "d\xFCr" / "in.las", "x");
  fr->acSubdir->setChecked(true);
  fr->SetDirectory(sDir());
  QStringList asListed;
  fr->IterateFilesP([&](TLasFile* x) { asListed << x->xFileData.sFnFull.mid(sDir().size()); }, true, false);
  EXPECT_EQ(asListed, QStringList{QStringLiteral("café.las")});
  for (const QString& s : asListed) EXPECT_TRUE(QFile::exists(sDir() + s)) << s.toStdString();
  EXPECT_EQ(fr->xlbStatInfo->text(),
            QStringLiteral("1 Dateien. 2 nicht aufgeführt: Name ist kein gültiges UTF-8."));
}

TEST_F(LasFilesFrameTest, RefreshKeepsTheSelectionAndPublishesChanges) {
  for (const char* s : {"a.las", "b.las", "c.las"}) FileP(xDir / s, 100);
  fr->SetDirectory(sDir());
  EXPECT_EQ(sSelF(), "a.las");
  EXPECT_TRUE(fr->fFileSelectByNameF("b.las"));
  xPub.clear();

  // 100 files appear before and after the selection, then vanish again.
  for (int i = 0; i < 50; ++i) {
    FileP(xDir / ("0" + std::to_string(i) + ".las"));
    FileP(xDir / ("z" + std::to_string(i) + ".las"));
  }
  fr->FileRefreshP();
  EXPECT_EQ(sSelF(), "b.las");
  EXPECT_EQ(fr->FileCount(), 103);
  EXPECT_TRUE(xPub.isEmpty());
  for (int i = 0; i < 50; ++i) {
    fs::remove(xDir / ("0" + std::to_string(i) + ".las"));
    fs::remove(xDir / ("z" + std::to_string(i) + ".las"));
  }
  fr->FileRefreshP();
  EXPECT_EQ(sSelF(), "b.las");
  EXPECT_EQ(xPub.size(), 100);
  EXPECT_TRUE(std::all_of(xPub.begin(), xPub.end(), [](const TFileData& x) { return x.fRemoved; }));
  EXPECT_EQ(fr->ListView()->currentIndex().row(), 1);

  // A changed file is published once with fForceReload; the flag is off afterwards.
  xPub.clear();
  FileP(xDir / "c.las", 200);
  fr->FileRefreshP();
  fr->FileRefreshP();
  EXPECT_EQ(xPubF(), QStringList({"c.las[force]"}));
  EXPECT_FALSE(fr->ListFile().xFindF(sDir() + "c.las")->xFileData.fForceReload);

  // Re-selecting publishes nothing; the reload action publishes again.
  xPub.clear();
  fr->SetLasFileSel(fr->LasFileSel());
  fr->acFileReload->trigger();
  EXPECT_EQ(xPubF(), QStringList({"b.las[sel][force]"}));

  // The selected file removed outside: published as removed, then the first entry is selected.
  xPub.clear();
  fs::remove(xDir / "b.las");
  fr->FileRefreshP();
  ASSERT_FALSE(xPub.isEmpty());
  EXPECT_EQ(xPubF().first(), "b.las[sel][del]");
  EXPECT_EQ(fr->FileCount(), 2);
}

// A program started in the project's folder: the frame begins with the
// working folder, which is listed once it is set; set again, it stays as it is.
TEST_F(LasFilesFrameTest, TheWorkingFolderIsListedWhenSetAndOnlyOnce) {
  for (const char* s : {"a.las", "b.las"}) FileP(xDir / s, 100);
  const QString sOld = QDir::currentPath();
  QDir::setCurrent(sDir());
  TfrLasFiles* xFr = xKqCreateF<TfrLasFiles>(&xOwner);
  const auto xBack = qScopeGuard([&] {
    delete xFr;
    QDir::setCurrent(sOld);
  });
  xFr->InitP();
  EXPECT_EQ(xFr->Directory(), sDir());
  EXPECT_EQ(xFr->FileCount(), 0);
  xFr->SetDirectory(sDir());
  EXPECT_EQ(xFr->FileCount(), 2);
  EXPECT_EQ(xFr->xedDir->text(), sDir());
  EXPECT_TRUE(xFr->acFileRefresh->isEnabled());
  ASSERT_TRUE(xFr->LasFileSel());
  EXPECT_EQ(xFr->LasFileSel()->xFileData.sFn, "a.las");
  // the listed folder again: nothing changes, the selection stays
  ASSERT_TRUE(xFr->fFileSelectByNameF(QStringLiteral("b.las")));
  xFr->SetDirectory(sDir());
  ASSERT_TRUE(xFr->LasFileSel());
  EXPECT_EQ(xFr->LasFileSel()->xFileData.sFn, "b.las");
  // and the deferred start keeps it (no data folder over it)
  ASSERT_TRUE(fWaitForF([&] { return !xFr->tmInit->isActive(); }));
  QCoreApplication::processEvents();
  EXPECT_EQ(xFr->Directory(), sDir());
}

// A folder typed into the edit: the list follows once the text rests on an
// existing folder; a key that leaves no existing folder stops the pending
// change (a typed prefix never becomes the listed folder).
TEST_F(LasFilesFrameTest, TypedFolderIsSetOnlyWhereTheTypingRests) {
  fs::create_directories(xDir / "ab" / "cd");
  fs::create_directory(xDir / "x");
  FileP(xDir / "ab" / "cd" / "e.las");
  fr->SetDirectory(sDir() + QStringLiteral("x"));
  const QString sX = sDir() + QStringLiteral("x/");
  ASSERT_EQ(fr->Directory(), sX);
  auto xTypeP = [&](const QString& sStart, const QString& sKeys) {
    fr->xedDir->setFocus();
    fr->xedDir->setText(sStart);
    fr->xedDir->setCursorPosition(static_cast<int>(sStart.size()));
    QTest::keyClicks(fr->xedDir, sKeys);
  };
  struct {
    const char *sStart, *sKeys, *sDirAfter;
  } const ax[] = {
      {"ab", "x", "x/"},       // "ab" exists, "abx" not: nothing is set
      {"ab", "/cd", "ab/cd/"}, // through "ab" on to "ab/cd"
  };
  for (const auto& x : ax) {
    SCOPED_TRACE(x.sKeys);
    fr->SetDirectory(sX);
    xTypeP(sDir() + QString::fromLatin1(x.sStart), QString::fromLatin1(x.sKeys));
    ASSERT_TRUE(fWaitForF([&] { return !fr->tmUpdateAuto->isActive(); }));
    EXPECT_EQ(fr->Directory().toStdString(), (sDir() + QString::fromLatin1(x.sDirAfter)).toStdString());
  }
  EXPECT_EQ(fr->FileCount(), 1);
}

TEST_F(LasFilesFrameTest, SelectionsDuringAPublicationAreQueuedAndRefreshesIgnored) {
  for (const char* s : {"a.las", "b.las", "c.las"}) FileP(xDir / s);
  fr->SetDirectory(sDir());
  xPub.clear();
  bool fOnce = true;
  auto xNested = TKqNotifier<TFileData>::xProcF([&](const TFileData& x) {
    if (x.sFn != "b.las" || !fOnce) return;
    fOnce = false;
    FileP(xDir / "d.las");
    fr->FileRefreshP();  // runs: no refresh is in progress
    fr->fFileSelectByNameF("c.las");
    EXPECT_EQ(sSelF(), "b.las");  // still applying b
  });
  fr->xNotiFile->AddP(xNested);
  fr->fFileSelectByNameF("b.las");
  EXPECT_EQ(sSelF(), "c.las");
  EXPECT_EQ(xPubF(), QStringList({"b.las[sel]", "c.las[sel]"}));
  fr->xNotiFile->RemoveP(xNested);

  // A subscriber that refreshes while the refresh publishes a change is ignored.
  int iCalls = 0;
  auto xRefresher = TKqNotifier<TFileData>::xProcF([&](const TFileData& x) {
    if (!x.fForceReload) return;
    ++iCalls;
    fr->FileRefreshP();
  });
  fr->xNotiFile->AddP(xRefresher);
  FileP(xDir / "a.las", 5);
  fr->FileRefreshP();
  EXPECT_EQ(iCalls, 1);
  fr->xNotiFile->RemoveP(xRefresher);
}

TEST_F(LasFilesFrameTest, NamesOfOtherFrames) {
  FileP(xDir / "A.laz");
  FileP(xDir / "a.laz");
  FileP(xDir / "notes.txt");
  fs::create_directory(xDir / "sub");
  fr->SetDirectory(sDir());
  struct {
    const char* sName;
    bool fVis, fFound;
    const char* sSel;
  } const ax[] = {
      {"A.laz", true, true, "A.laz"},         {"a.laz", true, true, "a.laz"},
      {"A.LAZ", true, true, "A.laz"},         {"notes.txt", false, true, "notes.txt"},
      {"missing.laz", false, false, nullptr}, {"", false, false, nullptr},
  };
  for (const auto& x : ax) {
    SCOPED_TRACE(x.sName);
    EXPECT_EQ(fr->fFileVisualizableF(QString::fromLatin1(x.sName)), x.fVis);
    if (x.sSel) {
      EXPECT_TRUE(fr->fFileSelectByNameF(QString::fromLatin1(x.sName)));
      EXPECT_EQ(sSelF(), QString::fromLatin1(x.sSel));
    }
  }
  EXPECT_TRUE(fr->fFileVisualizableF(sDir() + "a.laz"));
  TRecordingSink xLog;
  EXPECT_FALSE(fr->fFileSelectByNameF("missing.laz"));
  EXPECT_TRUE(xLog.xTexts().contains("> Datei [missing.laz] nicht gefunden."));

  // Iterating shows the two flags meanwhile and restores them, also after a raise.
  QStringList xSeen;
  EXPECT_THROW(fr->IterateFilesP(
                   [&](TLasFile* x) {
                     xSeen << x->xFileData.sFn;
                     EXPECT_TRUE(fr->acSubdir->isChecked());
                     if (xSeen.size() == 4) throw Exception("stop");
                   },
                   true, true),
               Exception);
  EXPECT_EQ(xSeen.size(), 4);
  EXPECT_FALSE(fr->acSubdir->isChecked());
  EXPECT_FALSE(fr->acVisualizeableOnly->isChecked());
}

TEST_F(LasFilesFrameTest, AFailedDeleteWarnsAndKeepsTheList) {
  FileP(xDir / "a.las");
  FileP(xDir / "b.las");
  fr->SetDirectory(sDir());
  fr->fFileSelectByNameF("b.las");
  // The file turns into a folder behind the list's back: removing it fails.
  fs::remove(xDir / "b.las");
  fs::create_directory(xDir / "b.las");
  FileP(xDir / "b.las" / "keep");
  QString sMsg;
  ModalAnswerP([&](QDialog* d) {  // the question
    ModalAnswerP([&](QDialog* d2) {  // the warning
      sMsg = d2->findChild<QLabel*>(QStringLiteral("Message")) ? d2->findChild<QLabel*>(QStringLiteral("Message"))->text()
                                                               : d2->windowTitle();
      d2->accept();
    });
    d->done(mrYes);
  });
  fr->acFileDelete->trigger();
  EXPECT_EQ(fr->FileCount(), 2);
  EXPECT_EQ(sSelF(), "b.las");
  EXPECT_FALSE(sMsg.isNull());

  // A file that can go goes, and the next entry is selected.
  ModalAnswerP([&](QDialog* d) { d->done(mrYes); });
  fr->fFileSelectByNameF("a.las");
  fr->acFileDelete->trigger();
  EXPECT_FALSE(fs::exists(xDir / "a.las"));
  EXPECT_EQ(fr->FileCount(), 1);
}

TEST_F(LasFilesFrameTest, ScreenshotOfTheDemoFolder) {
  fs::create_directory(xDir / "results");
  WriteDemoFilesP(xDir.path());
  FileP(xDir / "notes.txt", 1234);
  fr->resize(420, 380);
  fr->SetDirectory(sDir());
  fr->acSortSize->trigger();
  fr->fFileSelectByNameF("notes.txt");
  fr->show();
  QCoreApplication::processEvents();
  EXPECT_EQ(fr->xlbStatInfo->text(), "5 Dateien. 1 Verzeichnisse.");
  sScreenshotP(fr, QStringLiteral("file_list"));
}

}  // namespace

namespace {

TEST_F(LasFilesFrameTest, FolderHistoryRemembersFoldersAndSwitchesBack) {
  std::filesystem::create_directories(xDir / "a");
  std::filesystem::create_directories(xDir / "b");
  const QString sA = sDir() + QStringLiteral("a/"), sB = sDir() + QStringLiteral("b/");
  fr->SetDirectory(sA);
  fr->SetDirectory(sB);
  ASSERT_NE(fr->xFrDirHist, nullptr);
  auto* xPopup = qobject_cast<TfrKqPopup*>(fr->xFrDirHist->parentWidget());
  ASSERT_NE(xPopup, nullptr);
  EXPECT_FALSE(xPopup->isVisible());  // prepared, not shown
  const QStringList asLines = fr->xFrDirHist->xLinesF();
  ASSERT_GE(asLines.size(), 2);
  EXPECT_TRUE(asLines[0].endsWith(sB)) << asLines[0].toStdString();  // the latest on top
  EXPECT_TRUE(asLines[1].endsWith(sA)) << asLines[1].toStdString();
  EXPECT_FALSE(fr->xFrDirHist->pnlSettings->isVisible());
  EXPECT_TRUE(fr->xFrDirHist->tbr->actions().contains(fr->acDirSwitchToProjDir));

  fr->show();
  QTest::keyClick(fr->xedDir, Qt::Key_Down, Qt::AltModifier);
  EXPECT_TRUE(xPopup->isVisible());
  ASSERT_TRUE(fWaitForF([&] { return fr->xFrDirHist->lst->count() >= 2; }));
  fr->xFrDirHist->lst->setCurrentRow(1);
  fr->xFrDirHist->SelectP();
  EXPECT_EQ(fr->Directory(), sA);
  EXPECT_FALSE(xPopup->isVisible());
  fr->hide();

  fr->OnProjDir = [&] { return sB; };
  fr->acDirSwitchToProjDir->trigger();
  EXPECT_EQ(fr->Directory(), sB);
}

}  // namespace

namespace {

TEST_F(LasFilesFrameTest, ItemButtonsFollowTheModesAndAct) {
  TfmRes xRes(nullptr);
  fmRes = &xRes;
  auto xResEnd = qScopeGuard([] { fmRes = nullptr; });
  FileP(xDir / "a.las", 100);
  FileP(xDir / "b.txt", 10);
  std::filesystem::create_directories(xDir / "sub");
  fr->SetDirectory(sDir());
  fr->resize(360, 240);
  fr->show();
  QCoreApplication::processEvents();
  auto xRowF = [&](const QString& sName) {
    for (int i = 0; i < fr->ListView()->model()->rowCount(); ++i)
      if (fr->ListView()->model()->index(i, 0).data().toString() == sName) return i;
    return -1;
  };
  auto iMaskF = [&](const char* s) {
    return fr->ListView()->model()->index(xRowF(QString::fromLatin1(s)), 0).data(TLasFileModel::ciRoleButtons).toInt();
  };
  const int iAll = TLasFileModel::ibViewFile3d | TLasFileModel::ibItemHide | TLasFileModel::ibDirConsole;
  fr->UserModeChangeP(lumExpert, true);
  EXPECT_EQ(iMaskF("a.las"), iAll & ~TLasFileModel::ibViewFile3d);  // the view shows one file
  fr->SetViewFile3dShow(true);
  EXPECT_EQ(iMaskF("a.las"), iAll);
  EXPECT_EQ(iMaskF("b.txt"), iAll & ~TLasFileModel::ibViewFile3d);
  EXPECT_EQ(iMaskF("sub/"), iAll & ~TLasFileModel::ibViewFile3d);
  fr->UserModeChangeP(lumSimple, false);
  EXPECT_EQ(iMaskF("a.las"), int(TLasFileModel::ibViewFile3d));
  EXPECT_EQ(iMaskF("b.txt"), 0);
  fr->UserModeChangeP(lumExpert, true);
  QCoreApplication::processEvents();
  sScreenshotP(fr, QStringLiteral("file_list_buttons"));

  // a click on a button: from the right folder/console, hide, 3D (18 pixels each and a gap)
  auto ClickP = [&](const char* s, int iFromRight) {
    const QRect r = fr->ListView()->visualRect(fr->ListView()->model()->index(xRowF(QString::fromLatin1(s)), 0));
    QTest::mouseClick(fr->ListView()->viewport(), Qt::LeftButton, {}, QPoint(r.right() - 8 - 19 * iFromRight, r.center().y()));
  };
  xPub.clear();
  ClickP("a.las", 2);
  ASSERT_FALSE(xPub.isEmpty());
  EXPECT_TRUE(xPub.last().fShowNow);
  EXPECT_EQ(xPub.last().sFn, QStringLiteral("a.las"));
  QString sToConsole;
  fr->OnToConsole = [&](const QString& s) { sToConsole = s; };
  ClickP("b.txt", 0);
  EXPECT_EQ(sToConsole, QStringLiteral("b.txt"));
  ClickP("b.txt", 1);
  EXPECT_EQ(xRowF(QStringLiteral("b.txt")), -1);  // hidden
  ClickP("sub/", 0);
  EXPECT_EQ(fr->Directory(), sDir() + QStringLiteral("sub/"));
}

}  // namespace

namespace {

// Where the user reaches the list's actions: the filter button's menu, the
// folder tool bar and the frame's popup menu.
TEST_F(LasFilesFrameTest, ActionsAreInTheToolBarsAndThePopupMenu) {
  const QList<QAction*> axType = fr->btnFilterType->menu()->actions();
  const QList<QAction*> axPpm = fr->ppm->actions();
  struct {
    QAction* a;
    bool fTypeMenu, fDirBar, fPpm;
  } const ax[] = {
      {fr->acFilterLasLaz, true, false, true},      {fr->acFilterRaster, true, false, true},
      {fr->acFilterShp, true, false, true},         {fr->acVisualizeableOnly, true, false, true},
      {fr->acShowDirectories, true, false, true},   {fr->acDirSel, false, true, false},
      {fr->mniDirSel, false, false, true},          {fr->acDirSubEnter, false, false, true},
      {fr->acProjOpen, false, false, true},         {fr->acToConsole, false, false, true},
      {fr->acFileDelete, false, false, true},
  };
  for (const auto& x : ax) {
    SCOPED_TRACE(x.a->objectName().toStdString());
    EXPECT_EQ(axType.contains(x.a), x.fTypeMenu);
    EXPECT_EQ(fr->tbrDir->actions().contains(x.a), x.fDirBar);
    EXPECT_EQ(axPpm.contains(x.a), x.fPpm);
  }
  EXPECT_EQ(fr->btnFilterType->text(), QStringLiteral("Filter:"));

  // The type filters act from the menu; the folder entries of the menu follow the selection.
  FileP(xDir / "a.las");
  FileP(xDir / "b.tif");
  FileP(xDir / "c.txt");
  std::filesystem::create_directories(xDir / "sub");
  FileP(xDir / "sub" / "d.laz");
  fr->SetDirectory(sDir());
  fr->acFilterLasLaz->trigger();
  EXPECT_EQ(fr->xlbStatInfo->text(), QStringLiteral("3 Dateien. 1 Verzeichnisse. 2 gefiltert."));
  fr->acFilterRaster->trigger();
  EXPECT_EQ(fr->ListView()->model()->rowCount(), 3);  // the folder, a.las, b.tif
  fr->acFilterLasLaz->trigger();
  fr->acFilterRaster->trigger();
  EXPECT_EQ(fr->ListView()->model()->rowCount(), 4);
  EXPECT_TRUE(fr->fFileSelectByNameF("sub"));
  EXPECT_TRUE(fr->mniDirSel->isVisible());
  EXPECT_TRUE(fr->fFileSelectByNameF("a.las"));
  EXPECT_FALSE(fr->mniDirSel->isVisible());
  EXPECT_FALSE(fr->acDirSubEnter->isVisible());
  fr->acSubdir->trigger();
  EXPECT_TRUE(fr->acDirSubEnter->isVisible());
  ASSERT_TRUE(fr->fFileSelectByNameF("sub/d.laz"));
  fr->acDirSubEnter->trigger();
  EXPECT_EQ(fr->Directory(), sDir() + QStringLiteral("sub/"));
}

// A double click on the folder edit opens the folder dialog.
TEST_F(LasFilesFrameTest, DoubleClickOnTheFolderEditOpensTheFolderDialog) {
  fr->SetDirectory(sDir());
  fr->show();
  const QString sNew = sDir() + QStringLiteral("picked");
  ASSERT_TRUE(QDir().mkpath(sNew));
  QString sTitle;
  ModalAnswerP([&](QDialog* d) {
    auto* xDlg = qobject_cast<QFileDialog*>(d);
    ASSERT_NE(xDlg, nullptr);
    sTitle = xDlg->windowTitle();
    xDlg->selectFile(sNew);
    QMetaObject::invokeMethod(xDlg, "accept");
  });
  QTest::mouseDClick(fr->xedDir, Qt::LeftButton);
  EXPECT_EQ(sTitle, QStringLiteral("Projektverzeichnis auswählen"));
  EXPECT_TRUE(QFileInfo(sNew).isDir());
  EXPECT_EQ(fr->Directory(), sNew + u'/');
}

// A double click enters a folder, opens a project file and hands any other
// file to the console.
TEST_F(LasFilesFrameTest, DoubleClickEntersFoldersOpensProjectsAndInsertsFiles) {
  FileP(xDir / "a.las");
  FileP(xDir / "p.quelt");
  FileP(xDir / "Q.QUELT");
  std::filesystem::create_directories(xDir / "sub");
  QString sConsole, sProj;
  fr->OnToConsole = [&](const QString& s) { sConsole = s; };
  fr->OnProjOpen = [&](const QString& s) { sProj = s; };
  fr->resize(360, 300);
  fr->show();
  struct {
    const char *sName, *sConsole, *sProj, *sDirAfter;
  } const ax[] = {
      {"a.las", "a.las", "", ""},
      {"p.quelt", "", "p.quelt", ""},
      {"Q.QUELT", "", "Q.QUELT", ""},
      {"sub", "", "", "sub/"},
  };
  for (const auto& x : ax) {
    SCOPED_TRACE(x.sName);
    fr->SetDirectory(sDir());
    sConsole.clear();
    sProj.clear();
    ASSERT_TRUE(fr->fFileSelectByNameF(QString::fromLatin1(x.sName)));
    QCoreApplication::processEvents();
    EXPECT_EQ(fr->acProjOpen->isEnabled(), *x.sProj != 0);
    const QRect r = fr->ListView()->visualRect(fr->ListView()->currentIndex());
    // a double click as the window system sends it: press, release, double click, release
    const QPoint xPt(r.left() + 10, r.center().y());
    QTest::mouseClick(fr->ListView()->viewport(), Qt::LeftButton, {}, xPt);
    QTest::mouseDClick(fr->ListView()->viewport(), Qt::LeftButton, {}, xPt);
    EXPECT_EQ(sConsole, QString::fromLatin1(x.sConsole));
    EXPECT_EQ(sProj, *x.sProj ? sDir() + QString::fromLatin1(x.sProj) : QString());
    EXPECT_EQ(fr->Directory(), sDir() + QString::fromLatin1(x.sDirAfter));
  }
}

// Started without a project, the deferred start lists the data folder; a
// folder set before it is kept. A project written before any folder was
// listed (the first start's own project) keeps no folder.
TEST_F(LasFilesFrameTest, DeferredStartListsTheDataFolderWhenNoFolderWasSet) {
  TKqJson xSaved = TKqJson::object();
  fr->ProjSaveP(xSaved);
  EXPECT_FALSE(xSaved.contains("Dir"));
  QDir().mkpath(sDataDirF());
  QFile f(sDataDirF() + QStringLiteral("tavenor.db3"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  ASSERT_TRUE(fWaitForF([&] { return !fr->xedDir->text().isEmpty(); }));
  EXPECT_EQ(fr->Directory(), sDataDirF());
  EXPECT_TRUE(fr->acFileRefresh->isEnabled());
  EXPECT_TRUE(fr->ListFile().xFindF(sDataDirF() + QStringLiteral("tavenor.db3")));

  auto* fr2 = xKqCreateF<TfrLasFiles>(&xOwner);
  fr2->InitP();
  fr2->SetDirectory(sDir());
  ASSERT_TRUE(fWaitForF([&] { return !fr2->tmInit->isActive(); }));
  QCoreApplication::processEvents();
  EXPECT_EQ(fr2->Directory(), sDir());
}

// While a project loads, setting the folder selects and publishes nothing:
// the project's own file follows.
TEST_F(LasFilesFrameTest, SettingTheFolderDuringAProjectLoadPublishesNothing) {
  FileP(xDir / "a.las");
  FileP(xDir / "b.las");
  testkit::TempDir xEmpty;
  const QString sEmpty = sQ(xEmpty.path()) + u'/';
  for (const bool fLoading : {true, false}) {
    SCOPED_TRACE(fLoading);
    fr->SetDirectory(sEmpty);
    fr->OnProjLoading = [fLoading] { return fLoading; };
    xPub.clear();
    fr->SetDirectory(sDir());
    EXPECT_EQ(fr->ListView()->currentIndex().row(), 0);
    EXPECT_EQ(xPubF(), fLoading ? QStringList() : QStringList({"a.las[sel]"}));
    EXPECT_EQ(sSelF(), fLoading ? QString() : QStringLiteral("a.las"));
  }
  // the project's file is selected afterwards
  fr->SetDirectory(sEmpty);
  fr->OnProjLoading = [] { return true; };
  xPub.clear();
  TKqJson xJson;
  xJson["Dir"] = sDir().toStdString();
  xJson["FileCurrent"] = "b.las";
  fr->fProjLoadF(xJson);
  EXPECT_EQ(xPubF(), QStringList({"b.las[sel]"}));
}

// Adding a listed file again reads its size and time again and unhides it.
TEST_F(LasFilesFrameTest, AddingAListedFileReadsItAgain) {
  FileP(xDir / "a.las", 10);
  FileP(xDir / "b.las", 20);
  fr->SetDirectory(sDir());
  ASSERT_TRUE(fr->fFileSelectByNameF("b.las"));
  fr->acItemHide->trigger();
  FileP(xDir / "b.las", 30);
  fr->FileAddNameP(sDir() + QStringLiteral("b.las"));
  TLasFile* x = fr->ListFile().xFindF(sDir() + QStringLiteral("b.las"));
  ASSERT_NE(x, nullptr);
  EXPECT_FALSE(x->fHidden);
  EXPECT_EQ(x->xFileData.iSize, 30);
  EXPECT_EQ(sSelF(), QStringLiteral("b.las"));
  EXPECT_EQ(fr->FileCount(), 2);
  FileP(xDir / "a.las", 40);
  fr->FileAddNameP(sDir() + QStringLiteral("A.LAS"));  // letter case ignored
  EXPECT_EQ(fr->ListFile().xFindF(sDir() + QStringLiteral("a.las"))->xFileData.iSize, 40);
  EXPECT_EQ(fr->FileCount(), 2);
}

}  // namespace

namespace {

// A folder name of that many bytes below sBase, each name in it as long as the
// system takes one at most (the last one shorter), ending in "/".
QString sLongDirF(const QString& sBase, qsizetype iBytes) {
  QString s = sBase;
  while (s.size() < iBytes) {
    const qsizetype iName = std::min<qsizetype>(fieldbound::ciNameMax, iBytes - s.size() - 1);
    s += QString(std::max<qsizetype>(iName, 1), u'n') + u'/';
  }
  return s;
}

// What a project, the settings or a layout hold is taken up to its bound and
// refused past it, the refusal naming the file it came from: the project's
// folder, an entry of the folder history in the settings (past the longest a
// setting can be, the settings file drops the history's line as it reads it,
// keeping a copy), and the arrangement and a window's name of a layout.
TEST_F(LasFilesFrameTest, FieldsFromAProjectTheSettingsAndALayoutAreBounded) {
  using namespace fieldbound;
  enum TSource { soProject, soHistory, soLayout, soLayoutName };
  const struct {
    TSource eSource;
    qsizetype iLength;
    bool fTaken;
  } axCase[] = {
      {soProject, 40, true},          {soProject, ciPathMax, true},          {soProject, ciPathMax + 1, false},
      {soHistory, 40, true},          {soHistory, ciPathMax, true},          {soHistory, ciPathMax + 1, false},
      {soHistory, ciSettingMax + 1, false},
      {soLayout, 400, true},          {soLayout, ciTextMax, true},           {soLayout, ciTextMax + 1, false},
      {soLayoutName, 10, true},       {soLayoutName, ciNameMax, true},       {soLayoutName, ciNameMax + 1, false},
  };
  const QString sProj = sDir() + QStringLiteral("p.quelt");
  fr->OnProjFile = [&] { return sProj; };
  const QString sIni = sDir() + QStringLiteral("bound.ini");
  // the folder history's settings: its section as the frame names it
  fr->SetDirectory(sDir());
  ASSERT_TRUE(fr->xFrDirHist);
  const QString sSection = fr->xFrDirHist->xConf->Section(), sKey = QStringLiteral("xHist_LasFilesDir");
  for (const auto& c : axCase) {
    SCOPED_TRACE(testing::Message() << "source " << c.eSource << ", " << c.iLength << " long");
    TRecordingSink xLog;
    QString sFile;
    bool fTaken = false;
    switch (c.eSource) {
      case soProject: {
        sFile = sProj;
        const QString sLong = sLongDirF(sDir(), c.iLength);
        ASSERT_EQ(QFile::encodeName(sLong).size(), c.iLength);
        TKqJson xJson;
        xJson["Dir"] = sLong.toStdString();
        fr->fProjLoadF(xJson);
        fTaken = fr->Directory() == sLong;
        // a folder refused is not in the folder history either
        EXPECT_EQ(fr->xFrDirHist->iIndexOfF(sLong) >= 0, fTaken);
        fr->SetDirectory(sDir());
        break;
      }
      case soHistory: {
        sFile = sIni;
        QFile::remove(sIni);
        const QString sLong = sLongDirF(QStringLiteral("/"), c.iLength);
        TKqConfReadWriteIni(sIni).ConfSetSP(sSection, sKey, QStringLiteral("00/short/\n00") + sLong);
        TKqConfManager::ConfWriterSetP(ctIni, std::make_shared<TKqConfReadWriteIni>(sIni));
        QWidget xForm;
        fHistNoConf = false;
        sHistConfAddon = QStringLiteral("LasFilesDir");
        auto* x = xKqCreateF<TfrKqHist>(&xForm);
        sHistConfAddon.clear();
        ASSERT_EQ(x->xConf->Section(), sSection);
        // a line longer than any setting is dropped whole as the file is read (its copy keeps it)
        EXPECT_EQ(x->iIndexOfF(QStringLiteral("/short/")) >= 0, c.iLength <= ciSettingMax);
        fTaken = x->iIndexOfF(sLong) >= 0;
        // what is refused is refused again at insertion, and the file holds none of it
        x->AddP(sLong);
        EXPECT_EQ(x->iIndexOfF(sLong) >= 0, fTaken);
        EXPECT_EQ(QFileInfo(sIni).size() > c.iLength, fTaken);
        TKqConfManager::ConfWriterSetP(ctIni, xConf.xIni);
        break;
      }
      case soLayout:
      case soLayoutName: {
        sFile = sDir() + QStringLiteral("bound.lay");
        QMainWindow xWin;
        auto* xSite = new TKqDockSite(&xWin);
        xSite->DockIntoSpaceP(new TKqDockPanel(xSite, QStringLiteral("pnl")));
        QList<QByteArray> axLines = xSite->xShownLayoutF().split('\n');
        ASSERT_GE(axLines.size(), 4);
        const auto xHashF = [](const QByteArray& x) {
          return QCryptographicHash::hash(x, QCryptographicHash::Sha256).toHex();
        };
        if (c.eSource == soLayout) {
          // the state's text made that long (what the window makes of it is its own affair)
          axLines[2] += QByteArray(c.iLength - axLines[2].size(), 'A');
          axLines[1] = xHashF(axLines[2]);
        } else {
          const QByteArray xState = xSite->xLayoutStateF().toBase64();
          axLines.insert(4, QByteArray(c.iLength, 'w') + ' ' + xHashF(xState) + ' ' + xState);
        }
        QString sError;
        try {
          xSite->LayoutApplyP(axLines.join('\n'), sFile);
        } catch (const EDockLayout& e) {
          sError = QString::fromUtf8(e.what());
        }
        // refused for its length, or not (a state the window cannot use is another matter)
        xLog.xEntries.append({sError, ltError, {}});
        fTaken = !xLog.xTexts().join(u'\n').contains(QStringLiteral("zu lang"));
        break;
      }
    }
    EXPECT_EQ(fTaken, c.fTaken);
    // a refusal names the file the field came from
    if (!c.fTaken) {
      const QString sLog = xLog.xTexts().join(u'\n');
      EXPECT_TRUE(sLog.contains(u'[' + sFile + u']')) << sLog.left(400).toStdString();
    }
  }
}

}  // namespace
