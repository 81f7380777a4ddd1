// The console's tool frames on the sample catalogue: the argument browser
// with its detail, the tool list, the tool's argument list and the tool
// documentation with its search over all READMEs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <map>
#include <string>

#include "ArgumentDetailInfo.h"
#include "ArgumentSelect.h"
#include "BrekkanArgumentList.h"
#include "BrekkanInfo.h"
#include "BrekkanList.h"
#include "BrekkanSearchAll.h"
#include "ConsoleTestSupport.h"
#include "FifoRescue.h"
#include "KqConfIni.h"
#include "KqConfList.h"
#include "KqRes.h"
#include "KqVclGridString.h"
#include "KqVclGui.h"
#include "KqVclHist.h"
#include "KqVclTextEditor.h"
#include "LasConsoleHost.h"
#include "TestKit.h"

namespace {

// Writes down just commands and arguments, as "cmd quistal" or "arg nc"; the other calls leave no
// trace, so a test that compares xCalls says nothing about files, full lines or popups.
class TRecordingConsole : public ILasConsole {
 public:
  void AddCommandP(const QString& s) override { xCalls << "cmd " + s; }
  void AddArgumentP(const TArgument& x) override { xCalls << "arg " + x.sName; }
  void AddFileP(const QString&) override {}
  void AddFullLineP(const QString&) override {}
  void AddFullLineRunP(const QString&) override {}
  void LoadFromFileP(const QString&) override {}
  void PopupSettingChangedP() override {}
  void PopupHideP(bool) override {}
  // Nothing clears this list, and the tests compare it whole: an unexpected extra call fails them
  // as a missing one does. Each fixture test starts empty because it has its own host.
  QStringList xCalls;
};

// Takes the place of the main window: requests to open a frame are merely counted, and whatever a
// frame sends to the current console ends in the one recorder below.
class TTestHost : public ILasConsoleHost {
 public:
  // The path ends in a slash, the form that the direct searches further down pass too; the
  // README's file name follows it without another separator.
  QString BrekkanDirF() const override { return sBrekkansDirF() + u'/'; }
  void BrekkanInfoP() override { ++iInfo; }
  void BrekkanArgumentListP() override { ++iArgumentList; }
  ILasConsole* xConsoleCurrentF() override { return &xConsole; }
  // Keeps a plain pointer and owns nothing. The tool list hands itself in from its deferred start,
  // so a test has to wait until the pointer is set before it compares it.
  void UserModeInitThisP(ILasUserMode* x) override { xUserMode = x; }
  TRecordingConsole xConsole;
  ILasUserMode* xUserMode = nullptr;
  int iInfo = 0, iArgumentList = 0;
};

// Rows count from 0 with no heading row among them. Cells takes the column first and the row
// second.
QStringList asColumnF(const TKqVclGridString* x, int iCol) {
  QStringList as;
  for (int i = 0; i < x->RowCount(); ++i) as << x->Cells(iCol, i);
  return as;
}

// The texts come in the order of the rows, so a comparison with a list checks the sorting as well
// as the content.
QStringList asItemsF(const QListWidget* x) {
  QStringList as;
  for (int i = 0; i < x->count(); ++i) as << x->item(i)->text();
  return as;
}

// The four frames on a form, made in the order the main window makes them.
struct TToolFrames : ::testing::Test {
  // Members are destroyed in reverse order: the form goes first, and the host, the resources and
  // the catalogue outlive it.
  TSampleCatalogue xCat;
  testkit::TempDir xConfDir;
  TRecordingSink xSink;
  TfmRes xRes{nullptr};
  TTestHost xHost;
  QWidget xForm;
  // The layout makes these frames children of xForm, yet TearDown deletes them itself. A test that
  // moves one to another parent has to bring it back before that parent dies.
  TfrArgumentSelect* frAs = nullptr;
  TfrBrekkanList* frBl = nullptr;
  TfrBrekkanArgumentList* frBal = nullptr;
  TfrBrekkanInfo* frBi = nullptr;

  // The process-wide pointers are set before the first frame is made, so that whatever a frame
  // reads while it is built or in its deferred start comes from this test's own objects.
  void SetUp() override {
    fmRes = &xRes;
    // Settings go to an ini file in the temporary folder, so no run finds what another one stored.
    TKqConfManager::ConfWriterSetP(
        ctIni, std::make_shared<TKqConfReadWriteIni>(QString::fromStdString((xConfDir / "settings.ini").string())));
    LasConsoleHostSetP(&xHost);
    fHistNoConf = true;
    xForm.resize(1300, 900);
    auto* xLay = new QVBoxLayout(&xForm);
    frAs = TfrKqAll::xCreateOnceF<TfrArgumentSelect>(&xForm, &xForm);
    frBl = TfrKqAll::xCreateOnceF<TfrBrekkanList>(&xForm, &xForm);
    frBal = TfrKqAll::xCreateOnceF<TfrBrekkanArgumentList>(&xForm, &xForm);
    frBi = TfrKqAll::xCreateOnceF<TfrBrekkanInfo>(&xForm, &xForm);
    for (QWidget* x : std::initializer_list<QWidget*>{frAs, frBl, frBal, frBi}) xLay->addWidget(x);
    xForm.show();
    // Just the browser and the tool list are opened here; a test that needs the argument list or
    // the documentation calls ShowP on it first.
    frAs->ShowP();
    frBl->ShowP();
    // the browser loads the catalogue in its deferred initialisation
    ASSERT_TRUE(QTest::qWaitFor([this] { return frAs->xsgdArgument->RowCount() > 0; }, 10000));
  }
  // The frames go in reverse order of their making, while host, settings and resources still
  // stand. Deleting a frame also takes it out of xForm's children, so the form does not delete it
  // a second time. The globals are reset afterwards, as they would otherwise point into a dead
  // fixture.
  void TearDown() override {
    delete frBi;
    delete frBal;
    delete frBl;
    delete frAs;
    LasConsoleHostSetP(nullptr);
    TKqConfManager::ConfWriterSetP(ctIni, nullptr);
    fHistNoConf = false;
    fmRes = nullptr;
  }
  // Looks the group up by its code in column 1 and toggles it: a second call with the same code
  // takes the group away again. FAIL leaves this helper but not the calling test, which then runs
  // on with the groups unchanged.
  void GroupClickP(const QString& sCode) {
    for (int i = 0; i < frAs->xsgdAGroup->RowCount(); ++i)
      if (frAs->xsgdAGroup->Cells(1, i) == sCode) {
        // setCurrentCell takes the row before the column, the other way round from Cells.
        frAs->xsgdAGroup->setCurrentCell(i, 2);
        frAs->xsgdAGroup->OnClickNoWheel(frAs->xsgdAGroup);
        return;
      }
    FAIL() << sCode.toStdString();
  }
  // The name is the one field filled in, so the browser has to find the row by it. As in
  // GroupClickP, a failed ASSERT ends the helper and not the test.
  void ArgumentSelectP(const QString& sName) {
    TArgument x;
    x.sName = sName;
    ASSERT_TRUE(frAs->fLocateF(x)) << sName.toStdString();
  }
};

// Follows one selection through the narrowing: a group moves it to the first row left and
// publishes that, while a filter without any hit hides the grid but leaves the selection and the
// last published argument as they were.
TEST_F(TToolFrames, BrowserListsNarrowsByGroupAndFilterAndKeepsThePublishedArgument) {
  EXPECT_EQ(frAs->xlbArgumentInfo->text(), "20 Argumente aus 20");
  EXPECT_EQ(frAs->xsgdAGroup->RowCount(), 3);
  QList<TArgumentPtr> axPublished;
  // The subscriber writes to axPublished, a local, while the browser lives on until TearDown. So
  // it is kept in xSub and removed at the end of the test.
  auto xSub = TKqNotifier<TArgumentPtr>::xProcF([&](const TArgumentPtr& x) { axPublished << x; });
  frAs->xNoti->AddP(xSub);

  GroupClickP("io");
  EXPECT_EQ(asColumnF(frAs->xsgdArgument, 0), QStringList({"i", "o", "odir"}));
  EXPECT_EQ(frAs->xlbArgumentInfo->text(), "3 Argumente aus 20");
  // Column 0 holds "1" for a chosen group, so counting the "1" entries gives the number of chosen
  // groups.
  EXPECT_EQ(asColumnF(frAs->xsgdAGroup, 0).count("1"), 1);
  ASSERT_FALSE(axPublished.isEmpty());
  EXPECT_EQ(axPublished.last()->sName, "i");
  // The tools that have the selected argument: three for "i", and after the step to "odir" just
  // dunmere.
  EXPECT_EQ(frAs->xSlBrekkanMatch, QStringList({"dunmere", "quistal", "tool"}));

  ArgumentSelectP("odir");
  EXPECT_EQ(frAs->xArgSel->sName, "odir");
  EXPECT_EQ(frAs->xSlBrekkanMatch, QStringList({"dunmere"}));
  // the filter ignores case and reads name and description as one text
  frAs->xmmoArgumentFilter->setPlainText("ODIR OUTPUT");
  EXPECT_EQ(asColumnF(frAs->xsgdArgument, 0), QStringList({"odir"}));
  frAs->xmmoArgumentFilter->setPlainText("zzz");
  EXPECT_TRUE(frAs->xsgdArgument->isHidden());
  EXPECT_EQ(frAs->xlbArgumentInfo->text(), "0 Argumente aus 20");
  EXPECT_EQ(frAs->xArgSel->sName, "odir");
  EXPECT_EQ(axPublished.last()->sName, "odir");
  frAs->acFilterClear->trigger();
  EXPECT_TRUE(frAs->xmmoArgumentFilter->toPlainText().isEmpty());
  EXPECT_FALSE(frAs->xsgdArgument->isHidden());

  // No group chosen means no narrowing and lists all 20, whereas choosing every group lists 19: an
  // argument without a group passes the first and not the second.
  frAs->acAGroupSelectNone->trigger();
  EXPECT_EQ(frAs->xlbArgumentInfo->text(), "20 Argumente aus 20");
  frAs->acAGroupSelectAll->trigger();
  EXPECT_EQ(frAs->xlbArgumentInfo->text(), "19 Argumente aus 20");  // "v" has no group
  GroupClickP("io");  // a second click takes the group away
  // Three groups were chosen by acAGroupSelectAll; the click on "io" leaves 3 - 1 = 2.
  EXPECT_EQ(asColumnF(frAs->xsgdAGroup, 0).count("1"), 2);

  ArgumentSelectP("cores");
  frAs->acArgumentToConsole->trigger();
  EXPECT_EQ(xHost.xConsole.xCalls, QStringList({"arg cores"}));
  frAs->xNoti->RemoveP(xSub);
}

// The text is built from the argument's fields alone. A count of 0 drops the parameter part and
// leaves two blanks after the colon; with a count of 1 and no sample, the bracketed word of the
// description stands in, so "the [file]" gives "([file])".
TEST_F(TToolFrames, DetailTextAndBadges) {
  struct {
    int iCount;
    QString sSample, sDesc, sText;
  } const axCase[] = {
      {2, "1 2", "D", "x: 2 Parameter : (1 2) \"D\""},
      {0, "", "D", "x:  \"D\""},
      {1, "", "the [file]", "x: 1 Parameter : ([file]) \"the [file]\""},
  };
  for (const auto& c : axCase) {
    TArgument x;
    x.sName = "x";
    x.iParamCount = c.iCount;
    x.sParamSample = c.sSample;
    x.sDesc = c.sDesc;
    EXPECT_EQ(TfrArgumentDetailInfo::sDetailTextF(x), c.sText);
  }
  TfrArgumentDetailInfo* fr = frBal->frArgumentDetailInfo;
  struct {
    QString sName;
    // The two badges are independent: "i" comes from a tool directly and through a module, "o"
    // just directly, "v" just through a module.
    bool fTool, fModule;
  } const axBadge[] = {{"i", true, true}, {"o", true, false}, {"v", false, true}};
  for (const auto& c : axBadge) {
    const TListArgument& xAc = xCat.xCache->xAc;
    const auto it = std::find_if(xAc.begin(), xAc.end(), [&](const TArgumentPtr& a) { return a->sName == c.sName; });
    // Has to stop the test here, since the iterator is dereferenced in the next step.
    ASSERT_NE(it, xAc.end());
    fr->UpdateP(it->get());
    // isHidden asks for the badge's own flag, so the result does not depend on whether the frames
    // around it are on screen, as isVisible would.
    EXPECT_EQ(!fr->lbArgumentDetailTool->isHidden(), c.fTool) << c.sName.toStdString();
    EXPECT_EQ(!fr->lbArgumentDetailModule->isHidden(), c.fModule) << c.sName.toStdString();
  }
  // A null argument is allowed: it empties the text and hides both badges, so nothing of the
  // argument shown before stays.
  fr->UpdateP(nullptr);
  EXPECT_TRUE(fr->xmmoArgumentInfo->toPlainText().isEmpty());
  EXPECT_TRUE(fr->lbArgumentDetailTool->isHidden());
  EXPECT_TRUE(fr->lbArgumentDetailModule->isHidden());
}

TEST_F(TToolFrames, ReloadListsNewRowsKeepsGroupsAndTakesTheArgumentAgainById) {
  GroupClickP("io");
  ArgumentSelectP("o");
  // Holding the old object keeps it alive, so the reloaded one cannot land at the same address and
  // the comparison of pointers below means something.
  const TArgumentPtr xOld = frAs->xArgSel;
  // The row goes straight into the database file, past the loaded catalogue; the refresh has to
  // read it from there. With "io" still chosen the list grows from 3 to 4 and the total from 20 to
  // 21.
  testkit::sqlite3(xCat.sFile.toStdString(),
                   "INSERT INTO Argument (ArgumentId, Name, Desc, ParamCount, CreatedAt, CreatedBy) VALUES "
                   "(21, 'ixtra', 'extra input [file]', 1, '2024-01-01 00:00:00.000', 'test');"
                   "INSERT INTO ArgumentAGroup (ArgumentId, AGroup) VALUES (21, 'io');");
  frAs->acRefresh->trigger();
  EXPECT_EQ(asColumnF(frAs->xsgdArgument, 0), QStringList({"i", "ixtra", "o", "odir"}));
  EXPECT_EQ(frAs->xlbArgumentInfo->text(), "4 Argumente aus 21");
  EXPECT_EQ(frAs->xsgdAGroup->Cells(0, frAs->xsgdAGroup->currentRow()), "1");
  ASSERT_TRUE(frAs->xArgSel);
  // The same argument although its row moved: "ixtra" sorts in before "o" and pushes it from the
  // second row to the third.
  EXPECT_EQ(frAs->xArgSel->sName, "o");
  EXPECT_NE(frAs->xArgSel, xOld);  // the catalogue's new object
  EXPECT_EQ(frAs->sArgumentNameCurrentF(), "o");
}

// The word filter, the two source switches and the browser's groups each narrow the same list; the
// status line counts what the switches and groups hide.
TEST_F(TToolFrames, ArgumentListFiltersByWordsSwitchesAndGroups) {
  frBal->ShowP();
  frBl->SetBrekkanSel("dunmere");
  EXPECT_EQ(frBal->sBrekkan, "dunmere");
  frBal->edFilter->setText("keep class");
  EXPECT_EQ(asItemsF(frBal->listArgument), QStringList({"keep_class"}));
  EXPECT_TRUE(frBal->acFilterAnd->isChecked());
  EXPECT_FALSE(frBal->acFilterOr->isChecked());
  EXPECT_TRUE(frBal->acFilterOr->isVisible());
  frBal->acFilterOr->trigger();
  // With "or" one word is enough: keep_class has both, keep_random_fraction has "keep" and
  // drop_class has "class".
  EXPECT_EQ(asItemsF(frBal->listArgument), QStringList({"keep_class", "keep_random_fraction", "drop_class"}));
  frBal->edFilter->setText("keep xyz");  // nothing has both: any word
  EXPECT_EQ(asItemsF(frBal->listArgument), QStringList({"keep_class", "keep_random_fraction"}));
  EXPECT_TRUE(frBal->acFilterOr->isChecked());
  frBal->acFilterAnd->trigger();
  EXPECT_TRUE(asItemsF(frBal->listArgument).isEmpty());
  EXPECT_EQ(frBal->xlbStat->text(), "0 Argumente zu dunmere");
  frBal->edFilter->clear();
  EXPECT_FALSE(frBal->acFilterAnd->isVisible());

  // both switches on: "i" once, although the tool has it directly and through the module
  frBl->SetBrekkanSel("quistal");
  EXPECT_EQ(asItemsF(frBal->listArgument).count("i"), 1);
  EXPECT_EQ(frBal->xlbStat->text(), "8 Argumente zu quistal");
  EXPECT_EQ(frBal->Caption(), "Argumente [quistal]");
  frBal->acShowArgumentTool->trigger();
  // With the direct arguments switched off, "i" stays because the module brings it too. Of the 8
  // arguments 4 remain, and the status line reports the other 4 as hidden.
  EXPECT_EQ(asItemsF(frBal->listArgument), QStringList({"cores", "i", "v", "vv"}));
  EXPECT_EQ(frBal->xlbStat->text(), "4 Argumente zu quistal. 4 Argumente ausgeblendet");
  frBal->acShowArgumentModule->trigger();  // never both off
  EXPECT_TRUE(frBal->acShowArgumentTool->isChecked());
  EXPECT_FALSE(frBal->acShowArgumentModule->isChecked());
  frBal->acShowArgumentModule->trigger();

  // the browser's groups count while it shows; its argument is located
  GroupClickP("io");
  frBal->RebuildP();
  EXPECT_EQ(asItemsF(frBal->listArgument), QStringList({"i"}));
  // Of quistal's 8 arguments "i" is the one in group "io", which leaves 8 - 1 = 7 hidden.
  EXPECT_EQ(frBal->xlbStat->text(), "1 Argumente zu quistal. 7 Argumente ausgeblendet");
  GroupClickP("io");
  ArgumentSelectP("nc");
  frAs->HideP();
  frBal->RebuildP();
  EXPECT_EQ(frBal->listArgument->count(), 8);
  // Published by hand, since the browser is hidden and the list was just rebuilt: the list has to
  // find "nc" among its own rows, and acConsoleAdd then sends that row.
  frAs->xNoti->NotifyP(frAs->xArgSel);
  EXPECT_EQ(frBal->listArgument->currentItem()->text(), "nc");
  EXPECT_EQ(frBal->xArgSel->sName, "nc");
  EXPECT_TRUE(frBal->frArgumentDetailInfo->xmmoArgumentInfo->toPlainText().startsWith("nc:"));
  frBal->acConsoleAdd->trigger();
  EXPECT_EQ(xHost.xConsole.xCalls, QStringList({"arg nc"}));

  // a tool the catalogue lacks: an empty list and a log line, the others still notified
  int iOthers = 0;
  auto xSub = TKqNotifier<QString>::xProcF([&](const QString&) { ++iOthers; });
  frBl->xNotiLt->AddP(xSub);
  xSink.xEntries.clear();
  // The name is sent through the notifier directly, because the tool list has no row that could be
  // selected for it.
  frBl->xNotiLt->NotifyP("nosuch");
  EXPECT_EQ(frBal->listArgument->count(), 0);
  EXPECT_TRUE(xSink.xTexts().contains("tool not found: nosuch"));
  EXPECT_EQ(iOthers, 1);
  frBl->xNotiLt->RemoveP(xSub);
}

// The argument details take 150 pixels of a high list and half of a low one;
// a list that was high can be made low again.
TEST_F(TToolFrames, ArgumentListGetsLowAgainAfterItWasHigh) {
  frBal->ShowP();
  // Adding frBal to this layout makes xHolder its parent. xHolder dies at the end of the test,
  // before TearDown runs, so the frame must be back under xForm by then or it would be deleted
  // twice.
  QWidget xHolder;
  auto* xLay = new QVBoxLayout(&xHolder);
  // Without margins the list gets the holder's full height, which makes the exact heights 500 and
  // 260 below possible.
  xLay->setContentsMargins(0, 0, 0, 0);
  xLay->addWidget(frBal);
  xHolder.resize(400, 500);
  xHolder.show();
  // An ASSERT here would return early and skip the setParent at the end, leaving frBal to die with
  // xHolder.
  EXPECT_TRUE(QTest::qWaitFor([this] { return frBal->height() == 500 && frBal->frArgumentDetailInfo->height() == 150; }))
      << frBal->height() << " " << frBal->frArgumentDetailInfo->height();
  xHolder.resize(400, 260);
  EXPECT_TRUE(QTest::qWaitFor([this] { return frBal->height() == 260; })) << frBal->height();
  // Half of 260 is 130, below the 150 pixels a high list gives the details.
  EXPECT_LE(frBal->frArgumentDetailInfo->height(), 130);
  frBal->setParent(&xForm);  // the fixture deletes it
}

// The filter sorts the rows and does not remove any: all four tools stay listed, with the best
// matches on top.
TEST_F(TToolFrames, ToolListOrderFilterKeysAndHistory) {
  ArgumentSelectP("i");
  frBl->edBrekkanFilter->setText("QUIST");  // capitals match too
  EXPECT_EQ(asColumnF(frBl->xsgdBrekkan, 0), QStringList({"quistal", "quistor", "dunmere", "tool"}));
  QList<int> aiFlags;
  for (int i = 0; i < frBl->xsgdBrekkan->RowCount(); ++i) aiFlags << frBl->iRowFlagsF(i);
  // The flags add up: 2 for a name that matches the filter, 1 for a tool that has the selected
  // argument. quistal has both and gets 3, quistor matches by name alone, dunmere and tool just
  // have "-i". Rows run from the highest flag down and by name within one flag.
  EXPECT_EQ(aiFlags, QList<int>({3, 2, 1, 1}));
  EXPECT_EQ(frBl->BrekkanSel(), "quistal");
  EXPECT_EQ(frBl->xlbHintBrekkan->text(), "Argument [i] vorhanden");
  EXPECT_EQ(frBl->xlbLegendT1->toolTip(), "3 von 4 Brekkans mit Argument [i]");
  EXPECT_FALSE(frBl->btnBrekkanFilterDel->isHidden());

  // a selection that does not match the filter jumps to the first row
  frBl->SetBrekkanSel("quistor");
  frBl->edBrekkanFilter->setText("dun");
  EXPECT_EQ(frBl->BrekkanSel(), "dunmere");

  // typed letters in the grid go to the filter
  frBl->edBrekkanFilter->clear();
  EXPECT_TRUE(frBl->btnBrekkanFilterDel->isHidden());
  ArgumentSelectP("o");
  // Without a filter the argument alone decides: the three tools with "-o" come first by name,
  // quistal without it comes last.
  EXPECT_EQ(asColumnF(frBl->xsgdBrekkan, 0), QStringList({"dunmere", "quistor", "tool", "quistal"}));
  frBl->xsgdBrekkan->setFocus();
  QTest::keyClicks(frBl->xsgdBrekkan, "qux");
  EXPECT_EQ(frBl->edBrekkanFilter->text(), "qux");
  QTest::keyClick(frBl->xsgdBrekkan, Qt::Key_Backspace);
  EXPECT_EQ(frBl->edBrekkanFilter->text(), "qu");
  EXPECT_EQ(frBl->BrekkanSel(), "quistor");  // the first of "qu" with "-o"
  // Down in the filter field moves the grid's row on, here from quistor to quistal, the other
  // match of "qu".
  QTest::keyClick(frBl->edBrekkanFilter, Qt::Key_Down);
  EXPECT_EQ(frBl->BrekkanSel(), "quistal");
  QTest::keyClick(frBl->xsgdBrekkan, Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_TRUE(frBl->edBrekkanFilter->text().isEmpty());

  // Enter opens the documentation, Ctrl+Enter adds to the console and the history
  QTest::keyClick(frBl->edBrekkanFilter, Qt::Key_Return);
  EXPECT_EQ(xHost.iInfo, 1);
  frBl->SetBrekkanSel("quistal");
  QTest::keyClick(frBl->xsgdBrekkan, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(xHost.xConsole.xCalls, QStringList({"cmd quistal"}));
  ASSERT_TRUE(frBl->xFrBrekkansHist);
  // The history keeps the name without its "64", so "dunmere64" is read back as "dunmere". The
  // pinned quistal stands before it although dunmere is not pinned.
  frBl->HistAddP("dunmere64", false);
  frBl->acHistAdd->trigger();  // quistal, pinned
  QStringList asHist;
  for (const QString& s : frBl->xFrBrekkansHist->xLinesF()) asHist << THistLine(s).sValue;
  EXPECT_EQ(asHist.mid(0, 2), QStringList({"quistal", "dunmere"}));
  EXPECT_TRUE(THistLine(frBl->xFrBrekkansHist->xLinesF().first()).fPinned);
  // Alt+Down opens the history; the entry chosen becomes the filter
  QTest::keyClick(frBl->edBrekkanFilter, Qt::Key_Down, Qt::AltModifier);
  ASSERT_TRUE(frBl->xFrBrekkansHist->isVisible());
  // Row 1 is dunmere, behind the pinned quistal, as the check of asHist has just shown.
  frBl->xFrBrekkansHist->lst->setCurrentRow(1);
  frBl->xFrBrekkansHist->lst->setFocus();
  QTest::keyClick(frBl->xFrBrekkansHist->lst, Qt::Key_Return);
  EXPECT_EQ(frBl->edBrekkanFilter->text(), "dunmere");
  EXPECT_EQ(frBl->BrekkanSel(), "dunmere");

  // the argument list shows only in expert mode
  ASSERT_TRUE(QTest::qWaitFor([this] { return xHost.xUserMode != nullptr; }, 10000));
  EXPECT_EQ(xHost.xUserMode, static_cast<ILasUserMode*>(frBl));
  frBl->UserModeChangeP(lumSimple, false);
  EXPECT_TRUE(frBal->isHidden());
  frBl->UserModeChangeP(lumExpert, true);
  EXPECT_FALSE(frBal->isHidden());
  EXPECT_EQ(frBal->sBrekkan, "dunmere");
  // the mode taken again (the frame's deferred start) leaves a closed list closed
  frBal->hide();
  frBl->UserModeChangeP(lumExpert, true);
  EXPECT_TRUE(frBal->isHidden());
}

TEST_F(TToolFrames, DocumentationReadsOnceAndBuildsContents) {
  frBi->ShowP();
  frBl->SetBrekkanSel("tool");
  // The counter tells a fresh read from a repeated selection: choosing "tool" again adds nothing,
  // but going to quistal and back adds 2. Just the tool shown is remembered, and a read that finds
  // no file counts as well.
  const int iReads = frBi->iReadmeReads;
  EXPECT_TRUE(frBi->textReadme->toPlainText().contains("tool_README.md] nicht gefunden."));
  EXPECT_TRUE(frBi->textReadme->toPlainText().contains("Bitte den Pfad zu Brekkans"));
  frBl->SetBrekkanSel("tool");
  EXPECT_EQ(frBi->iReadmeReads, iReads);
  frBl->SetBrekkanSel("quistal");
  frBl->SetBrekkanSel("tool");
  EXPECT_EQ(frBi->iReadmeReads, iReads + 2);

  frBl->SetBrekkanSel("quistal");
  EXPECT_EQ(frBi->Caption(), "quistal");
  ASSERT_EQ(asItemsF(frBi->xlbxContent), QStringList({"# quistal", "## Usage", "### Classification"}));
  QList<int> aiHeight, aiIndent;
  for (int i = 0; i < 3; ++i) {
    // Converted back from screen pixels, so the expected heights hold on displays with another
    // scaling too.
    aiHeight << iPpiUnscaleF(frBi->xlbxContent, frBi->xlbxContent->visualItemRect(frBi->xlbxContent->item(i)).height());
    aiIndent << TfrBrekkanInfo::iContentIndentF(frBi->xlbxContent->item(i)->text());
  }
  EXPECT_EQ(aiHeight, QList<int>({22, 19, 16}));
  // Each further "#" indents by 4: 0, 4, 8.
  EXPECT_EQ(aiIndent, QList<int>({0, 4, 8}));
  // The rows shrink by 3 for each level at first, 22, 19, 16, but not without end: that step would
  // give 10 for five signs, and the result is 14.
  EXPECT_EQ(TfrBrekkanInfo::iContentHeightF("#####x"), 14);
  // a click on a heading puts its line on top
  QListWidgetItem* x = frBi->xlbxContent->item(2);
  // visualItemRect gives viewport coordinates, so the click has to go to the viewport and not to
  // the list.
  QTest::mouseClick(frBi->xlbxContent->viewport(), Qt::LeftButton, {}, frBi->xlbxContent->visualItemRect(x).center());
  EXPECT_EQ(frBi->textReadme->LineCurrent(), "### Classification");
  frBi->ContentShowP(false);
  EXPECT_TRUE(frBi->pnlContent->isHidden());
  EXPECT_FALSE(frBi->mniContentShow->isChecked());
}

TEST_F(TToolFrames, GlobalSearchListsToolsWithCountsAndOpensOne) {
  frBi->ShowP();
  frBl->SetBrekkanSel("quistal");
  // The rest depends on the global search being on from the start; otherwise the wait below would
  // merely run out.
  ASSERT_TRUE(frBi->fSearchGlobal);
  xSink.xEntries.clear();
  frBi->textReadme->CbxSearch()->setEditText("Classification");
  ASSERT_TRUE(QTest::qWaitFor([this] { return frBi->xlbxBrekkan->count() > 0; }, 10000));
  EXPECT_EQ(asItemsF(frBi->xlbxBrekkan), QStringList({"dunmere (2)", "quistal (2)", "quistor (2)"}));
  EXPECT_FALSE(frBi->pnlBrekkan->isHidden());
  // Counts the hits in the open README of quistal, not the three tools in the list.
  EXPECT_EQ(frBi->xlbSearchInfo->text(), "2 gefunden");
  // one search per text: adding it to the history starts no other
  const quint64 iGen = frBi->xSearchAll->iGenerationF();
  QTest::qWait(1000);
  EXPECT_EQ(frBi->xSearchAll->iGenerationF(), iGen);
  EXPECT_EQ(frBi->textReadme->CbxSearch()->findText("Classification"), 0);
  // a tool without README is logged and skipped
  EXPECT_EQ(xSink.xTexts().filter("Readme load").size(), 1);

  QListWidgetItem* x = frBi->xlbxBrekkan->item(2);
  QTest::mouseClick(frBi->xlbxBrekkan->viewport(), Qt::LeftButton, {}, frBi->xlbxBrekkan->visualItemRect(x).center());
  // The row reads "quistor (2)", but the tool list has to receive the bare name.
  EXPECT_EQ(frBl->BrekkanSel(), "quistor");
  EXPECT_TRUE(frBi->textReadme->toPlainText().startsWith("# quistor"));
  // The newly opened README is searched at once for the same text, and its first hit is selected.
  // The selected word is lowered before comparing, as the search ignores letter case.
  EXPECT_EQ(frBi->textReadme->Search().xHits.size(), 2);
  EXPECT_EQ(frBi->textReadme->textCursor().selectedText().toLower(), "classification");

  frBi->textReadme->CbxSearch()->setEditText("");
  // Called directly instead of waiting for the delay; an empty text clears the list and hides its
  // panel.
  frBi->OnSearchDelayed();
  EXPECT_EQ(frBi->xlbxBrekkan->count(), 0);
  EXPECT_TRUE(frBi->pnlBrekkan->isHidden());
  frBi->SearchGlobalSetP(false);
  EXPECT_FALSE(frBi->btnSearchGlobal->isChecked());
}

// Checks what is really painted: each frame is drawn into an image, and the coloured rows and
// lines of text in it are counted.
TEST_F(TToolFrames, Pictures) {
  ArgumentSelectP("keep_class");
  frBl->edBrekkanFilter->setText("quist");
  frBal->ShowP();
  frBi->ShowP();
  frBl->SetBrekkanSel("quistal");
  frBi->textReadme->CbxSearch()->setEditText("Classification");
  ASSERT_TRUE(QTest::qWaitFor([this] { return frBi->xlbxBrekkan->count() > 0; }, 10000));
  // each frame alone, at the size of a docked panel
  const struct {
    QWidget* x;
    QSize xSize;
    const char* sFile;
  } axPic[] = {{frAs, {900, 440}, "argument_select.png"},
               {frBl, {440, 240}, "brekkan_list.png"},
               {frBal, {320, 480}, "brekkan_argument_list.png"},
               {frBi, {900, 440}, "brekkan_info.png"}};
  // As long as the form's layout holds a frame it can overrule setGeometry, so all four are taken
  // out before the first is sized.
  for (const auto& p : axPic) xForm.layout()->removeWidget(p.x);
  std::map<QWidget*, QImage> axShot;
  for (const auto& p : axPic) {
    p.x->setGeometry(QRect(QPoint(0, 0), p.xSize));
    axShot[p.x] = xShotSavedF(p.x, p.sFile);
    ASSERT_FALSE(axShot[p.x].isNull()) << p.sFile << " not written";
  }
  // the argument keep_class lit among the arguments, its two groups lit among the three
  const QImage& xAs = axShot[frAs];
  EXPECT_EQ(
      iColourBandsF(xAs, xRectInF(frAs->xsgdArgument->viewport(), frAs), xQColorF(xClSelectLight).rgb()), 1);
  // A lower bound and not an exact number, because the rows that fit depend on the height of the
  // font.
  EXPECT_GE(iTextLinesF(xAs, xRectInF(frAs->xsgdArgument->viewport(), frAs)), 10);
  EXPECT_EQ(
      iColourBandsF(xAs, xRectInF(frAs->xsgdAGroup->viewport(), frAs), xQColorF(xClHighlightLight).rgb()), 2);
  // the two tools that match "quist" marked, above the two others
  const QImage& xBl = axShot[frBl];
  const QRect rBl = xRectInF(frBl->xsgdBrekkan->viewport(), frBl);
  EXPECT_EQ(iColourBandsF(xBl, rBl, qRgb(182, 102, 102), rBl.width() / 2), 2)
      << "a marked row for each match";
  EXPECT_EQ(iTextLinesF(xBl, rBl), 2) << "dunmere and tool on the black ground";
  // quistal's eight arguments, the first lit; the details of the selected one
  const QImage& xBal = axShot[frBal];
  // quistal has 8 arguments; the lit row has another ground and is not counted as a line of text,
  // which leaves 7.
  EXPECT_EQ(iTextLinesF(xBal, xRectInF(frBal->listArgument->viewport(), frBal)), 7) << "and compressed lit";
  // the readme with the two places the search found marked
  const QImage& xBi = axShot[frBi];
  const QRect rBi = xRectInF(frBi->textReadme->viewport(), frBi);
  EXPECT_GE(iTextLinesF(xBi, rBi), 6);
  // the marks: the one dark colour that fills whole boxes behind the words
  QHash<QRgb, int> xDark;
  for (int y = rBi.top(); y <= rBi.bottom(); ++y)
    for (int i = rBi.left(); i <= rBi.right(); ++i)
      if (qGray(xBi.pixel(i, y)) < 100) ++xDark[xBi.pixel(i, y)];
  // Starts from a value that was not counted, for which xDark.value gives 0, so the first colour
  // met replaces it and the most frequent dark colour wins.
  QRgb xMark = 0;
  for (auto it = xDark.cbegin(); it != xDark.cend(); ++it)
    if (it.value() > xDark.value(xMark)) xMark = it.key();
  EXPECT_EQ(iColourBandsF(xBi, rBi, xMark, 15), 2) << "marked: " << std::hex << xMark;
}

}  // namespace

// The background search: the result of a search overtaken by a newer one is dropped.
TEST(BrekkanSearchAll, ASecondSearchDropsTheFirstsResult) {
  xUiAppF();
  const QStringList asBrekkan = {"dunmere", "orphan", "quistal", "quistor"};
  QStringList asErr;
  // The direct form of the search, run in the calling thread. A tool without a hit is left out of
  // the result, and the missing README of "orphan" becomes a line in asErr while the other tools
  // are still searched.
  EXPECT_EQ(TBrekkanSearchAll::xSearchF(asBrekkan, sBrekkansDirF() + '/', "zones", Qt::CaseInsensitive, nullptr, &asErr),
            TListBrekkanSearch({{"quistor", 1}}));
  EXPECT_EQ(asErr, QStringList({"Datei [" + sBrekkansDirF() + "/orphan_README.md] nicht gefunden."}));
  // With letter case "zones" finds nothing, so the README writes the word differently. The last
  // argument may be null: the reason for "orphan" is then dropped.
  EXPECT_TRUE(TBrekkanSearchAll::xSearchF(asBrekkan, sBrekkansDirF() + '/', "zones", Qt::CaseSensitive, nullptr,
                                          nullptr)
                  .isEmpty());

  TBrekkanSearchAll x;
  QList<TListBrekkanSearch> axDone;
  x.OnDone = [&](const TListBrekkanSearch& xHits, const QStringList&) { axDone << xHits; };
  x.StartP(asBrekkan, sBrekkansDirF() + '/', "Classification");
  // Started without waiting for the first search, whose result must then never reach OnDone.
  x.StartP(asBrekkan, sBrekkansDirF() + '/', "Zones");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !x.fRunningF() && !axDone.isEmpty(); }, 10000));
  // Delivers whatever is still queued, so that a late result of the first search would be counted
  // by the next check.
  QCoreApplication::processEvents();
  ASSERT_EQ(axDone.size(), 1);
  EXPECT_EQ(axDone.first(), TListBrekkanSearch({{"quistor", 1}}));
  x.StartP(asBrekkan, sBrekkansDirF() + '/', "Classification");
  // OnDone writes to axDone, which is destroyed before x. The cancel keeps a result from arriving
  // in between.
  x.CancelP();  // dropped, and the destructor waits for the task
}

// A README that is a FIFO with no writer is refused at once, naming it.
TEST(BrekkanSearchAll, AFifoReadmeIsRefusedAtOnce) {
  testkit::TempDir xDir;
  const std::string sFifo = (xDir / "piped_README.md").string();
  // A plain blocking open of a FIFO for reading waits until a writer comes, and here none does, so
  // the file's kind has to be noticed without such a wait. The refusal arrives as text in the list
  // of reasons, with an empty result.
  EXPECT_THAT(testkit::fifoRefusal(sFifo,
                                   [&] {
                                     QStringList asWhy;
                                     EXPECT_TRUE(TBrekkanSearchAll::xSearchF(
                                                     {"piped"}, QString::fromStdString(xDir.path().string() + '/'),
                                                     "zones", Qt::CaseInsensitive, nullptr, &asWhy)
                                                     .isEmpty());
                                     return asWhy.join('\n').toStdString();
                                   }),
              testing::HasSubstr("'" + sFifo + "' is not a regular file"));
}

// Made before the catalogue is open, the browser waits for it on its timer.
TEST(ArgumentSelect, LoadsOnceTheCatalogueIsOpen) {
  xUiAppF();
  testkit::TempDir xConfDir;
  TKqConfManager::ConfWriterSetP(
      ctIni, std::make_shared<TKqConfReadWriteIni>(QString::fromStdString((xConfDir / "settings.ini").string())));
  {
    QWidget xForm;
    auto* fr = TfrKqAll::xCreateOnceF<TfrArgumentSelect>(&xForm, &xForm);
    // Gives the browser's timer time to fire with no catalogue open: it must neither fail nor fill
    // the grid, but go on waiting.
    QTest::qWait(200);
    EXPECT_EQ(fr->xsgdArgument->RowCount(), 0);
    TSampleCatalogue xCat;
    ASSERT_TRUE(QTest::qWaitFor([fr] { return fr->xsgdArgument->RowCount() == 20; }, 10000));
    EXPECT_EQ(fr->xlbArgumentInfo->text(), "20 Argumente aus 20");
    // xCat was made after xForm and is destroyed before it. Left to the form, the browser would
    // outlive the catalogue it has loaded.
    delete fr;
  }
  // Reset after the inner block, when the form and the browser that could still use the settings
  // are gone.
  TKqConfManager::ConfWriterSetP(ctIni, nullptr);
}
