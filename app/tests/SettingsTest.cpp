/*
 * Tests the settings page TfrSettings from its making to its end, and the folder walk
 * sExeFindInTreesF. The page consults its stored values, its default folder and two search hooks
 * while it is being made, so a test prepares these first and then calls xPageF. HideP writes the
 * controls to the configuration, which outlives the page, so a second page in the same test stands
 * for a restart. Log and status texts gather in xSink, and several tests empty it just before the
 * step they judge. The full search runs beside the main thread, so its results are waited for.
 */
#include "Settings.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QAbstractSlider>
#include <QHash>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <thread>

#include "AppTestSupport.h"
#include "ExeFind.h"
#include "KqIOUtils.h"
#include "KqLangTextfile.h"
#include "KqRadioGroup.h"
#include "KqVclMain.h"

namespace {

QString sQ(const std::filesystem::path& p) {
  return QString::fromStdString(p.string());
}

// A tools folder with the executable and, when asked, its README.
QString sToolsDirMakeF(const std::filesystem::path& xDir, bool fReadme) {
  std::filesystem::create_directories(xDir);
  testkit::writeFile(xDir / "dunmere64", "#!/bin/sh\n");
  // Gives the owner the execute right; a file of this name without it is passed over by the walk
  // tested at the end.
  std::filesystem::permissions(xDir / "dunmere64", std::filesystem::perms::owner_all);
  if (fReadme) testkit::writeFile(xDir / "dunmere_README.md", "# dunmere\n");
  // The path comes back without a trailing slash, so tests that expect the page's own form append
  // one.
  return sQ(xDir);
}

// Googletest builds a new fixture object for each test, so these members start afresh. The static
// members of TfrSettings do not, which is why SetUp and TearDown set them.
class SettingsTest : public ::testing::Test {
 protected:
  // Has to stay the first member: members are built in the order of declaration, and xOwner, a
  // QWidget, needs the application to exist.
  QApplication& xApp = xUiAppF();
  TAppTestConf xConf;
  TRecordingSink xSink{true};
  QWidget xOwner;
  testkit::TempDir xTmp;
  // Raised by the quick search hook, so that a test can prove a usable folder started no search at
  // all.
  int iQuickCalls = 0;

  void SetUp() override {
    // no default folder and nothing found, unless a test says otherwise
    TfrSettings::sBrekkanDirDefault = sQ(xTmp / "no_default");
    // This hook holds a pointer to the fixture, so TearDown must clear it before the fixture goes.
    TfrSettings::xExeFindQuickF = [this] {
      ++iQuickCalls;
      return QString();
    };
    // Called on another thread than the page's. A test that puts its own hook here must keep what
    // the hook captures alive until the search has ended, and share it through atomics.
    TfrSettings::xExeFindFullF = [] { return QString(); };
  }
  // The hooks and the default folder are static and would otherwise carry over into the next test
  // of the process.
  void TearDown() override {
    TfrSettings::xExeFindQuickF = nullptr;
    TfrSettings::xExeFindFullF = nullptr;
    TfrSettings::sBrekkanDirDefault = QStringLiteral("/opt/brekkans/bin");
  }
  // The page is a child of xOwner and also held by the unique_ptr. That deletes it once: a page in
  // a test's local variable goes before the fixture's xOwner, and a QWidget that is destroyed
  // leaves its parent's list of children.
  std::unique_ptr<TfrSettings> xPageF() {
    return std::unique_ptr<TfrSettings>(xKqCreateF<TfrSettings>(&xOwner));
  }
  // Takes effect on the next page made, since a page reads its stored values during its creation.
  void IniSetP(const char* sKey, const QString& sValue) {
    xConf.xIni->ConfSetSP(QStringLiteral("frSettings"), QString::fromLatin1(sKey), sValue);
  }
  QString sIniF(const char* sKey) {
    // The fallback text tells a key that was never stored from one stored empty.
    return xConf.xIni->sConfGetF(QStringLiteral("frSettings"), QString::fromLatin1(sKey), QStringLiteral("<none>"));
  }
  // Matches a whole log text; fLoggedLikeF is the one for a part of it.
  bool fLoggedF(const QString& s) const { return xSink.xTexts().contains(s); }
  bool fLoggedLikeF(const QString& sPart) const {
    for (const QString& s : xSink.xTexts())
      if (s.contains(sPart)) return true;
    return false;
  }
  // The search's own result in the status line: the newest of its texts.
  // Other warnings (a database checked at the page's start) may come later.
  QString sSearchResultF() const {
    for (auto it = xSink.xStatus.crbegin(); it != xSink.xStatus.crend(); ++it)
      if (it->startsWith(QStringLiteral("Brekkans bin dir "))) return *it;
    return QString();
  }
};

TEST_F(SettingsTest, FirstStartFillsBothDatabasePathsSilently) {
  auto fr = xPageF();
  EXPECT_EQ(fr->edDbFile->text(), sDataFileF(QStringLiteral("tavenor.db3")));
  EXPECT_EQ(fr->edDbBrekkans->text(), sDataFileF(QStringLiteral("brekkans.db3")));
  EXPECT_FALSE(fLoggedLikeF(QStringLiteral("db ")));
  EXPECT_EQ(fr->objectName(), QStringLiteral("frSettings"));
  EXPECT_EQ(fr->xConf->Section(), QStringLiteral("frSettings"));
  EXPECT_EQ(fr->Caption(), QStringLiteral("Einstellungen"));
  EXPECT_FALSE(fr->FreeOnClose());
  EXPECT_FALSE(fr->pc->isTabVisible(fr->pc->indexOf(fr->xtshInternal)));
  EXPECT_EQ(fr->pc->currentIndex(), 0);
}

// The path in use and the path stored are kept apart: the getter answers with the default while
// the edit, and with it the configuration, keeps the vanished path.
TEST_F(SettingsTest, VanishedStoredDatabaseWarnsAndStaysStored) {
  const QString sGone = QStringLiteral("/nonexistent/share/tavenor.db3");
  const QString sThere = sQ(xTmp / "brekkans.db3");
  testkit::writeFile(xTmp / "brekkans.db3", "x");
  IniSetP("edDbFile", sGone);
  IniSetP("edDbBrekkans", sThere);
  auto fr = xPageF();
  const QString sDefault = sDataFileF(QStringLiteral("tavenor.db3"));
  // Drops what the making of the page logged, so that the checks below see just what the getters
  // report.
  xSink.xEntries.clear();
  EXPECT_EQ(fr->DbFileTavenor(), sDefault);  // this run works on the default
  EXPECT_TRUE(fLoggedF(QStringLiteral("db file [%1] not found. Autodetect [%2].").arg(sGone, sDefault)));
  EXPECT_EQ(fr->edDbFile->text(), sGone);  // the share may be back next time
  EXPECT_EQ(fr->DbFileBrekkans(), sThere);
  fr->HideP();
  EXPECT_EQ(sIniF("edDbFile"), sGone);
  EXPECT_EQ(sIniF("edDbBrekkans"), sThere);

  // an emptied edit takes the default and says so when read
  xSink.xEntries.clear();
  // Blanks count as empty. Unlike a vanished path, an empty edit has nothing worth keeping, so the
  // getter writes the default into it.
  fr->edDbBrekkans->setText(QStringLiteral("  "));
  EXPECT_EQ(fr->DbFileBrekkans(), sDataFileF(QStringLiteral("brekkans.db3")));
  EXPECT_TRUE(fLoggedF(QStringLiteral("db never set.")));
  EXPECT_EQ(fr->edDbBrekkans->text(), sDataFileF(QStringLiteral("brekkans.db3")));
}

// The user database is made by the program where it is missing: a first start
// says nothing of it; a missing catalogue, or a user database configured
// elsewhere and gone, is reported.
TEST_F(SettingsTest, FirstStartWarnsOnlyOfDatabasesReallyMissing) {
  auto fr = xPageF();
  const QString sUser = sDataFileF(QStringLiteral("tavenor.db3"));
  const QString sCat = sDataFileF(QStringLiteral("brekkans.db3"));
  // Both files are removed from the data folder so that the outcome does not depend on what
  // earlier runs left there.
  QFile::remove(sUser);
  QFile::remove(sCat);
  xSink.xEntries.clear();
  EXPECT_EQ(fr->DbFileTavenor(), sUser);
  EXPECT_FALSE(fLoggedLikeF(QStringLiteral("db file [")));
  EXPECT_EQ(fr->DbFileBrekkans(), sCat);
  EXPECT_TRUE(fLoggedF(QStringLiteral("db file [%1] not found.").arg(sCat)));
  xSink.xEntries.clear();
  fr->edDbFile->setText(QStringLiteral("/nonexistent/share/tavenor.db3"));
  EXPECT_EQ(fr->DbFileTavenor(), sUser);
  // Here the default is missing as well, and the message names the default, not the path that was
  // configured.
  EXPECT_TRUE(fLoggedF(QStringLiteral("db file [%1] not found.").arg(sUser)));
}

TEST_F(SettingsTest, DeferredInitialisationReportsMissingDatabases) {
  IniSetP("edDbFile", QStringLiteral("/nonexistent/t.db3"));
  auto fr = xPageF();
  // The check runs after the page has been made, so its warning has to be waited for.
  ASSERT_TRUE(fWaitForF([&] { return fLoggedLikeF(QStringLiteral("Einstellungen: Warnung: Database [")); }));
}

TEST_F(SettingsTest, ToolsFolderReadsBackWithOneTrailingSlash) {
  auto fr = xPageF();
  // Blanks around the path are cut before the slash is added: "  /opt/b  " gives "/opt/b/". An
  // input of blanks gives an empty text and not "/", which would name the root folder.
  const struct {
    const char* sIn;
    const char* sOut;
  } ax[] = {{"/opt/b", "/opt/b/"}, {"/opt/b/", "/opt/b/"}, {"  /opt/b  ", "/opt/b/"}, {"   ", ""}, {"", ""}};
  for (const auto& x : ax) {
    fr->edBrekkanDir->setText(QString::fromLatin1(x.sIn));
    EXPECT_EQ(fr->BrekkanDir(), QString::fromLatin1(x.sOut)) << x.sIn;
  }
}

TEST_F(SettingsTest, StoredToolsFolderIsCheckedForItsReadme) {
  const QString sGood = sToolsDirMakeF(xTmp / "good", true);
  const QString sBad = sToolsDirMakeF(xTmp / "bad", false);
  IniSetP("edBrekkanDir", sBad);
  { auto fr = xPageF(); }
  // The folder was stored without a slash; the message shows the form that BrekkanDir returns,
  // with one.
  EXPECT_TRUE(fLoggedF(QStringLiteral("Einstellungen: Warnung: Brekkans directory [%1/] invalid").arg(sBad)));
  xSink.xEntries.clear();
  IniSetP("edBrekkanDir", sGood);
  auto fr = xPageF();
  EXPECT_FALSE(fLoggedLikeF(QStringLiteral("invalid")));
  // The count covers both pages of this test: even a stored folder without its README starts no
  // quick search.
  EXPECT_EQ(iQuickCalls, 0);
  EXPECT_FALSE(fr->fDoFullExeSearchF());
}

TEST_F(SettingsTest, DefaultToolsFolderStartsNoSearch) {
  // Replaces the missing folder set by SetUp, and must come before xPageF because the page looks
  // at the default while it is being made.
  TfrSettings::sBrekkanDirDefault = sToolsDirMakeF(xTmp / "opt_bin", true);
  auto fr = xPageF();
  EXPECT_EQ(fr->edBrekkanDir->text(), TfrSettings::sBrekkanDirDefault);
  EXPECT_TRUE(fLoggedF(QStringLiteral("set bin dir to: ") + TfrSettings::sBrekkanDirDefault));
  EXPECT_EQ(iQuickCalls, 0);
  EXPECT_FALSE(fr->fDoFullExeSearchF());
}

TEST_F(SettingsTest, QuickSearchFindsTheToolOnThePath) {
  const QString sDir = sToolsDirMakeF(xTmp / "on_path", true);
  // Takes the place of the hook from SetUp, so it has to do the counting itself.
  TfrSettings::xExeFindQuickF = [&] {
    ++iQuickCalls;
    // Two hits with CR LF line ends. The first line is taken and its file name cut off, so
    // "<sDir>/dunmere64" becomes "<sDir>/" in the edit, while the log names the folder without the
    // slash.
    return sDir + QStringLiteral("/dunmere64\r\n/other/bin/dunmere64\r\n");
  };
  auto fr = xPageF();
  EXPECT_EQ(iQuickCalls, 1);
  EXPECT_EQ(fr->edBrekkanDir->text(), sDir + u'/');
  EXPECT_TRUE(fLoggedF(QStringLiteral("set Brekkans dir to [%1]").arg(sDir)));
  EXPECT_TRUE(xSink.xStatus.contains(QStringLiteral("Autodetect Brekkans bin dir...")));
  // the search ends with its result in the status line
  EXPECT_EQ(sSearchResultF(), QStringLiteral("Brekkans bin dir found"));
  EXPECT_FALSE(fr->fDoFullExeSearchF());
  fr->HideP();  // the result is stored with the other settings
  EXPECT_EQ(sIniF("edBrekkanDir"), sDir + u'/');
}

TEST_F(SettingsTest, FullSearchRunsOnceAfterAnEmptyOrFailingQuickSearch) {
  const QString sDir = sToolsDirMakeF(xTmp / "deep" / "a" / "bin", true);
  // The quick search may come back empty or throw; either way the full search must follow, once.
  for (const bool fThrow : {false, true}) {
    SCOPED_TRACE(fThrow);
    xSink.xEntries.clear();
    xSink.xStatus.clear();
    IniSetP("edBrekkanDir", QString());  // the first round stored its find
    TfrSettings::xExeFindQuickF = [&]() -> QString {
      ++iQuickCalls;
      if (fThrow) throw std::runtime_error("no search");
      return QString();
    };
    // Atomic because the hook counts on the search's thread while the test reads here. It is
    // declared before the page, so it outlives a search that the page still waits for.
    std::atomic<int> iFullCalls = 0;
    TfrSettings::xExeFindFullF = [&] {
      ++iFullCalls;
      return sDir + QStringLiteral("/dunmere64");
    };
    auto fr = xPageF();
    EXPECT_TRUE(fr->fDoFullExeSearchF());
    // The edit and the status line are compared only after the search has ended, as its result is
    // not there when xPageF returns.
    ASSERT_TRUE(fWaitForF([&] { return !fr->fExeSearchRunningF(); }));
    EXPECT_EQ(iFullCalls, 1);
    EXPECT_EQ(fr->edBrekkanDir->text(), sDir + u'/');
    EXPECT_TRUE(xSink.xStatus.contains(QStringLiteral("Full search Brekkans bin dir...")));
    EXPECT_EQ(sSearchResultF(), QStringLiteral("Brekkans bin dir found"));
    EXPECT_TRUE(fLoggedLikeF(fThrow ? QStringLiteral("where") : QStringLiteral("where search empty result")));
  }
}

TEST_F(SettingsTest, FullSearchResultsThatCannotBeTaken) {
  const QString sDir = sToolsDirMakeF(xTmp / "late", true);
  // nothing found; a folder that is gone; a folder typed in meanwhile
  std::atomic<bool> fRelease = false;
  // Each row gives what the search returns, whether the user types a folder before that, and the
  // log text expected. The third row returns a good folder, so the typed one is the sole reason
  // for not taking it.
  const struct {
    QString sFound;
    bool fTypeMeanwhile;
    QString sLog;
  } ax[] = {{QString(), false, QStringLiteral("full search: no dir found")},
            {QStringLiteral("/nonexistent/bin/dunmere64"), false,
             QStringLiteral("full search path [/nonexistent/bin] invalid")},
            {sDir + QStringLiteral("/dunmere64"), true, QStringLiteral("Brekkans dir was set inbetween")}};
  for (const auto& x : ax) {
    SCOPED_TRACE(x.sLog.toStdString());
    fRelease = false;
    // The search is held until fRelease is set. This makes sure that the folder is typed while it
    // still runs, whatever the speed of the machine.
    TfrSettings::xExeFindFullF = [&] {
      while (!fRelease) QThread::msleep(5);
      return x.sFound;
    };
    auto fr = xPageF();
    if (x.fTypeMeanwhile) fr->edBrekkanDir->setText(QStringLiteral("/typed"));
    fRelease = true;
    ASSERT_TRUE(fWaitForF([&] { return !fr->fExeSearchRunningF(); }));
    EXPECT_TRUE(fLoggedF(x.sLog));
    // A typed folder wins over a found one; after the two failures the edit stays empty.
    EXPECT_EQ(fr->edBrekkanDir->text(), x.fTypeMeanwhile ? QStringLiteral("/typed") : QString());
    // the status line ends with the result: found (the folder typed meanwhile), or not
    EXPECT_EQ(sSearchResultF(), x.fTypeMeanwhile ? QStringLiteral("Brekkans bin dir found")
                                                 : QStringLiteral("Brekkans bin dir not found (settings page)"));
  }
}

TEST_F(SettingsTest, PageGoingWhileTheSearchRunsWaitsForIt) {
  std::atomic<bool> fRelease = false;
  TfrSettings::xExeFindFullF = [&] {
    while (!fRelease) QThread::msleep(5);
    return QString();
  };
  auto fr = xPageF();
  ASSERT_TRUE(fr->fExeSearchRunningF());
  // A helper thread has to end the search: the main thread is about to block in fr.reset() until
  // the search is over and could not set fRelease itself.
  std::thread xRelease([&] {
    QThread::msleep(50);
    fRelease = true;
  });
  fr.reset();  // no crash, no late write into a page that is gone
  xRelease.join();
  // Delivers whatever the search may have queued for the main thread, so that a late result would
  // show in the log before the check.
  QCoreApplication::processEvents();
  EXPECT_FALSE(fLoggedLikeF(QStringLiteral("full search: no dir found")));
}

TEST_F(SettingsTest, ControlDefaultsAndRanges) {
  auto fr = xPageF();
  const struct {
    QSpinBox* x;
    int iMin, iMax, iStep, iDefault;
  } ax[] = {{fr->udCpuCoreMax, 1, 128, 1, 4},         {fr->udPreviewPntCnt, 1, 5000, 10, 100},
            {fr->udHistCntMax, 0, 30, 1, 12},         {fr->udRasterMbMax, 1, 9999, 100, 100},
            {fr->udExecStatDays, 0, 9999, 1, 730},    {fr->udShpLimitCnt, 1, 9999, 100, 10},
            {fr->udProjAutoSaveMin, 1, 9999, 100, 10}, {fr->udProjHistTbrCnt, 0, 9, 1, 3},
            {fr->udViewPntCntTotal, 100, 9000000, 100, 5000}};
  for (const auto& c : ax) {
    SCOPED_TRACE(c.x->objectName().toStdString());
    EXPECT_EQ(c.x->minimum(), c.iMin);
    EXPECT_EQ(c.x->maximum(), c.iMax);
    EXPECT_EQ(c.x->singleStep(), c.iStep);
    EXPECT_EQ(c.x->value(), c.iDefault);
  }
  EXPECT_EQ(fr->LasUserMode(), lumExpert);
  // The control counts in thousands: its default of 100 reads as 100000 points.
  EXPECT_EQ(fr->PreviewPntCnt(), 100000);
  fr->udViewPntCntTotal->setValue(9000000);
  // 9000000 thousands make 9000000000, while an unsigned 32-bit number ends at 4294967295, so the
  // getter's result must stay 64 bits wide on its whole way.
  EXPECT_EQ(fr->ViewPntCntTotal(), Q_INT64_C(9000000000));  // beyond 32 bits
  EXPECT_EQ(fr->xConf->Count(), 29);
}

TEST_F(SettingsTest, ImmediateChangesHidingAndLeavingTellTheMainWindow) {
  IniSetP("udPreviewPntCnt", QStringLiteral("300"));  // restored during initialisation: no call
  auto fr = xPageF();
  int iChanged = 0;
  fr->OnSettingsChanged = [&] { ++iChanged; };
  EXPECT_EQ(fr->udPreviewPntCnt->value(), 300);
  fr->udPreviewPntCnt->setValue(400);
  fr->udViewPntCntTotal->setValue(6000);
  fr->cbxViewUsePreview->click();
  // One call for each of the three changes above; these controls report at once.
  EXPECT_EQ(iChanged, 3);
  fr->udHistCntMax->setValue(3);  // taken when the page is left
  EXPECT_EQ(iChanged, 3);
  // Leaving the page reports the held change, the fourth call, and stores it too, as the next
  // check shows.
  fr->FrameExit();
  EXPECT_EQ(iChanged, 4);
  EXPECT_EQ(sIniF("udHistCntMax"), QStringLiteral("3"));
  fr->HideP();
  // Hiding reports again even though nothing has changed since FrameExit.
  EXPECT_EQ(iChanged, 5);
  fr.reset();  // going: no call
  EXPECT_EQ(iChanged, 5);
}

TEST_F(SettingsTest, UserModeFollowsTheRadioGroupAndIsExpertAtShutdown) {
  auto fr = xPageF();
  QList<std::pair<TLasUserMode, bool>> axCalls;
  fr->OnUserModeChange = [&](TLasUserMode e, bool f) { axCalls.append({e, f}); };
  EXPECT_TRUE(fr->UserModeSetP(lumSimple));
  EXPECT_FALSE(fr->UserModeSetP(lumSimple));  // held already: nothing happens
  EXPECT_EQ(axCalls, (QList<std::pair<TLasUserMode, bool>>{{lumSimple, false}}));

  // A listener that notes the expert flag it is told, to be asked for at three moments below.
  struct TFr : ILasUserMode {
    QList<bool> afExpert;
    void UserModeChangeP(TLasUserMode, bool f) override { afExpert.append(f); }
  } xFr;
  fr->UserModeInitThisP(&xFr);
  fr->rgpUserMode->SetItemIndex(-1);  // no choice reads as expert
  fr->UserModeInitThisP(&xFr);
  // The mode's enum value serves as the index in the radio group, so the order of the buttons must
  // follow the enum.
  fr->rgpUserMode->SetItemIndex(lumSimple);
  TfrSettings::ShutdownP();
  fr->UserModeInitThisP(&xFr);
  // The shutdown state is static and would hold for the pages of later tests if it were not taken
  // back.
  TfrSettings::ShutdownP(false);
  // In order: simple chosen gives false, no choice gives true, and shutdown gives true although
  // the group still says simple.
  EXPECT_EQ(xFr.afExpert, (QList<bool>{false, true, true}));
  EXPECT_EQ(fr->LasUserMode(), lumSimple);
}

TEST_F(SettingsTest, FloatingPanelGrowsToShowEveryControlAfterALayoutLoad) {
  auto fr = xPageF();
  QDockWidget xPanel;
  xPanel.setWidget(fr.get());
  xPanel.setFloating(true);
  // Far too low for the page, so that DockLoadAdjustP has something to correct.
  xPanel.resize(500, 120);
  xPanel.show();
  fr->DockLoadAdjustP();
  EXPECT_GE(xPanel.height(), fr->sizeHint().height() + 50);
  const int iGrown = xPanel.height();
  fr->DockLoadAdjustP();  // high enough now: stays
  EXPECT_EQ(xPanel.height(), iGrown);
  xPanel.setWidget(nullptr);
  // The panel is destroyed before fr, being declared after it, and would delete the page as its
  // child; the unique_ptr would then delete it a second time. Both this line and the one above are
  // needed to take the page out.
  fr->setParent(nullptr);
}

TEST_F(SettingsTest, NoDebugExceptionsSwitchesTheFrameworkFlag) {
  auto fr = xPageF();
  fr->xcbxNoDebugExceptions->click();
  EXPECT_TRUE(fNoDebugExceptions);
  // The second click also leaves the global flag off for the tests that follow.
  fr->xcbxNoDebugExceptions->click();
  EXPECT_FALSE(fNoDebugExceptions);
}

// The translator of the program's language file, for the language buttons.
struct TLangSwap {
  // Initialised before the constructor's body replaces the global pointer, so it holds the
  // translator to put back.
  TKqLang* xOld = xKqLang;
  TKqLangTextfile xLang{QCoreApplication::applicationDirPath() + QStringLiteral("/tavenor.lng")};
  TLangSwap() {
    // -1 means no picture; the languages without a line below keep it.
    xLang.aiImgLang.fill(-1);
    xLang.aiImgLang[eLi_de] = imgLangDe;
    xLang.aiImgLang[eLi_en] = imgLangEn;
    xLang.aiImgLang[eLi_es] = imgLangEs;
    xLang.aiImgLang[eLi_pt] = imgLangPt;
    xKqLang = &xLang;
  }
  ~TLangSwap() { xKqLang = xOld; }
};

TEST_F(SettingsTest, LanguageButtonsSwitchTheTranslator) {
  // Declared before the page, so that the page goes first and the translator it works with is
  // still there until then.
  TLangSwap xLang;
  auto fr = xPageF();
  ASSERT_GE(fr->axLang.size(), 3);
  EXPECT_EQ(fr->axLang[0].sBtn, QStringLiteral("Auto"));
  EXPECT_EQ(fr->axLang[0].iImg, -1);
  EXPECT_EQ(fr->aiLangIso.size(), fr->axLang.size() - 1);
  // axLang starts with Auto, which has no entry in aiLangIso, so a button's index is one higher: a
  // language at 2 in aiLangIso is button 3. A missing language gives -1 + 1 = 0, the index of
  // Auto, which the next check refuses.
  const int iEn = static_cast<int>(fr->aiLangIso.indexOf(eLi_en)) + 1;
  ASSERT_GT(iEn, 0);
  EXPECT_EQ(fr->axLang[iEn].iImg, imgLangEn);
  fr->frLang->SetValueText(QString::number(iEn));
  EXPECT_EQ(xLang.xLang.LangIsoApplication(), eLi_en);
  fr->frLang->SetValueText(QStringLiteral("0"));  // Auto: the system's language decides
  EXPECT_EQ(xLang.xLang.LangIsoApplication(), LangFromLcidF(QLocale::system().language()));
  fr->frLang->SetValueText(QString::number(iEn));
  fr->HideP();
  EXPECT_EQ(sIniF("frLang"), QString::number(iEn));
  xLang.xLang.SetLangIsoApplication(eLi_de);
}

// Every control a user can change on the pages, found by walking the pages:
// each set to another value, the page left, a new page made; each holds what
// was set. A control of a kind the walk does not know fails the test, so that
// a new control cannot slip past it.
TEST_F(SettingsTest, EveryEditableControlSurvivesARestart) {
  TLangSwap xLang;
  // left out, each with its reason
  const QHash<QString, QString> axLeftOut = {
      {QStringLiteral("cbxShowLangInToolbar"), QStringLiteral("never shown, nothing reads it")},
      {QStringLiteral("xcbxNoDebugExceptions"), QStringLiteral("a debugging switch for the run it is set in")},
  };
  // the controls below the pages, each once (the fields inside a spin box,
  // the buttons of a radio group or button row belong to their control)
  const auto axControlsF = [](TfrSettings& fr) {
    QList<QWidget*> ax;
    for (QWidget* x : fr.pc->findChildren<QWidget*>()) {
      bool fPart = false;
      // Climbs from the widget's parent up to the pages. The line edit inside a spin box, for one,
      // would otherwise be walked as a control of its own.
      for (QWidget* p = x->parentWidget(); p && p != fr.pc; p = p->parentWidget())
        fPart = fPart || qobject_cast<QAbstractSpinBox*>(p) || qobject_cast<TKqRadioGroup*>(p) ||
                qobject_cast<TfrKqEditBtnRow*>(p);
      if (!fPart) ax << x;
    }
    return ax;
  };
  // the value a control shows, as text; empty for what is no control
  const auto sValueF = [](QWidget* x) -> QString {
    if (auto* y = qobject_cast<QCheckBox*>(x)) return y->isChecked() ? QStringLiteral("on") : QStringLiteral("off");
    if (auto* y = qobject_cast<QSpinBox*>(x)) return QString::number(y->value());
    if (auto* y = qobject_cast<QLineEdit*>(x)) return y->text();
    if (auto* y = qobject_cast<TKqRadioGroup*>(x)) return QString::number(y->ItemIndex());
    if (auto* y = qobject_cast<TfrKqEditBtnRow*>(x)) return QString::number(y->ItemIndex());
    return QString();
  };
  QHash<QString, QString> axSet;
  {
    auto fr = xPageF();
    for (QWidget* x : axControlsF(*fr)) {
      const QString sName = x->objectName();
      if (auto* y = qobject_cast<QCheckBox*>(x)) {
        y->setChecked(!y->isChecked());
      } else if (auto* y = qobject_cast<QSpinBox*>(x)) {
        // Picks a value that differs from the present one: minimum + 7, or minimum + 8 if it
        // stands there already. Both must lie within the range, as a spin box cuts off at its
        // maximum; udProjHistTbrCnt with 0 to 9 just has room for them.
        y->setValue(y->value() == y->minimum() + 7 ? y->minimum() + 8 : y->minimum() + 7);
      } else if (auto* y = qobject_cast<QLineEdit*>(x)) {
        // The control's name makes each text different, so two edits stored under each other's key
        // would be noticed. The paths need not exist, since a stored path stays in its edit.
        y->setText(QStringLiteral("/set/") + sName);
      } else if (auto* y = qobject_cast<TKqRadioGroup*>(x)) {
        // Takes the next item and wraps after the last: with 2 items, 1 becomes 0. No choice, -1,
        // becomes 0 as well.
        y->SetItemIndex((y->ItemIndex() + 1) % y->Count());
      } else if (auto* y = qobject_cast<TfrKqEditBtnRow*>(x)) {
        ASSERT_GE(fr->axLang.size(), 2);
        y->SetValueText(QString::number((y->ItemIndex() + 1) % fr->axLang.size()));
      } else {
        // a kind of control the walk would not set
        EXPECT_TRUE(!(qobject_cast<QAbstractButton*>(x) && static_cast<QAbstractButton*>(x)->isCheckable()) &&
                    !qobject_cast<QComboBox*>(x) && !qobject_cast<QAbstractSlider*>(x) &&
                    !qobject_cast<QAbstractSpinBox*>(x) && !qobject_cast<QTextEdit*>(x) &&
                    !qobject_cast<QPlainTextEdit*>(x))
            << "not walked: " << sName.toStdString() << " (" << x->metaObject()->className() << ")";
        // Labels, frames and plain push buttons hold no value and are passed over.
        continue;
      }
      EXPECT_FALSE(sName.isEmpty()) << x->metaObject()->className();
      // Records the value the control shows after the change, not the one asked for, so the later
      // comparison is between two shown values.
      axSet.insert(sName, sValueF(x));
    }
    fr->HideP();
  }
  // the walk found the controls of every kind
  for (const char* s : {"cbxProjAutoSave", "udViewPntCntTotal", "edDiffToolExt", "rgpUserMode", "frLang"})
    EXPECT_TRUE(axSet.contains(QString::fromLatin1(s))) << s;
  auto fr = xPageF();
  int iKept = 0;
  for (QWidget* x : axControlsF(*fr)) {
    const QString sName = x->objectName();
    if (!axSet.contains(sName) || axLeftOut.contains(sName)) continue;
    EXPECT_EQ(sValueF(x), axSet[sName]) << sName.toStdString();
    ++iKept;
  }
  // Catches what the loop passes over in silence: a control that the new page lacks, or a name in
  // axLeftOut that the walk did not meet.
  EXPECT_EQ(iKept, axSet.size() - axLeftOut.size());
  // what is left out starts afresh
  EXPECT_FALSE(fr->cbxShowLangInToolbar->isChecked());
  EXPECT_FALSE(fr->xcbxNoDebugExceptions->isChecked());
  xLang.xLang.SetLangIsoApplication(eLi_de);
}

TEST_F(SettingsTest, PagesPicture) {
  TLangSwap xLang;
  TfmRes xRes(nullptr);
  // The global points to a local object, so the page lives in an inner block and is gone before
  // the pointer is cleared and xRes ends.
  fmRes = &xRes;
  {
    TfrSettings::sBrekkanDirDefault = sToolsDirMakeF(xTmp / "opt" / "brekkans" / "bin", true);
    auto fr = xPageF();
    // A child of xOwner, which is not shown, would stay invisible; without a parent the page is a
    // window of its own.
    fr->setParent(nullptr);
    fr->resize(640, 470);
    fr->show();
    fr->frLang->SetValueText(QStringLiteral("1"));
    for (int i = 0; i < 3; ++i) {
      fr->pc->setCurrentIndex(i);
      QCoreApplication::processEvents();
      // Reads the picture back from the path returned, so a file that was not written gives a null
      // image.
      const QImage x = QImage(sScreenshotP(fr.get(), QStringLiteral("settings_page%1").arg(i)));
      EXPECT_FALSE(x.isNull());
    }
    xLang.xLang.SetLangIsoApplication(eLi_de);
  }
  fmRes = nullptr;
}

TEST(ExeFind, WalksTreesWithoutLinksOrFoldersTooDeep) {
  testkit::TempDir xTmp;
  const std::filesystem::path p = xTmp.path();
  std::filesystem::create_directories(p / "r1" / "a" / "b" / "c" / "d" / "e");
  sToolsDirMakeF(p / "r1" / "a" / "b" / "c" / "d" / "e", false);  // depth 5: too deep
  std::filesystem::create_directories(p / "r2");
  std::filesystem::create_directory_symlink(p / "r2", p / "r2" / "loop");  // never followed
  // Leads to a folder that will hold the tool, so a search of r2 that followed links would find it
  // and fail the check below.
  std::filesystem::create_directory_symlink(p / "r3" / "x", p / "r2" / "link");
  sToolsDirMakeF(p / "r3" / "x", false);
  // The right name in the root of the tree but without the execute right: the walk must pass it
  // over and go on to r3/x.
  testkit::writeFile(p / "r3" / "dunmere64", "not executable");
  std::filesystem::permissions(p / "r3" / "dunmere64", std::filesystem::perms::owner_read);
  std::atomic<bool> fCancel = false;
  const QString sName = QStringLiteral("dunmere64");
  EXPECT_EQ(sExeFindInTreesF({sQ(p / "r1")}, sName, 4, fCancel), QString());
  // Counted from the root r1, folder a is depth 1 and e is depth 5, so a limit of 5 reaches the
  // tool and 4 does not.
  EXPECT_EQ(sExeFindInTreesF({sQ(p / "r1")}, sName, 5, fCancel), sQ(p / "r1" / "a" / "b" / "c" / "d" / "e" / sName.toStdString()));
  // A root that does not exist is skipped without an error.
  EXPECT_EQ(sExeFindInTreesF({sQ(p / "r2"), sQ(p / "missing")}, sName, 4, fCancel), QString());
  // The second root is searched after the first gave nothing, and its trailing slash does not
  // appear doubled in the result.
  EXPECT_EQ(sExeFindInTreesF({sQ(p / "r2"), sQ(p / "r3") + u'/'}, sName, 4, fCancel),
            sQ(p / "r3" / "x" / sName.toStdString()));
  fCancel = true;
  // The same tree gave a result just before, so the empty answer comes from the cancel flag.
  EXPECT_EQ(sExeFindInTreesF({sQ(p / "r3")}, sName, 4, fCancel), QString());
}

}  // namespace
