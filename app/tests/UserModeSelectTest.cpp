/*
 * Drives the dialog that asks for the user mode against a live settings page, by clicking its
 * buttons and sending keys. The fixture builds a new page for each test and records the modes the
 * page reports, so a test can check both what the dialog shows and what reached the page. The page
 * has to exist before the dialog, which takes its starting state from it.
 */
#include "UserModeSelect.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "AppTestSupport.h"
#include "KqExceptions.h"
#include "KqRadioGroup.h"
#include "KqVclMsg.h"
#include "KqVclEditBtnRow.h"
#include "Settings.h"

namespace {

class UserModeSelectTest : public ::testing::Test {
 protected:
  QApplication& xApp = xUiAppF();
  TAppTestConf xConf;
  TRecordingSink xSink;
  QWidget xOwner;
  testkit::TempDir xTmp;
  QList<TLasUserMode> aeApplied;

  // The folder and both finders are replaced before the page is made, so they already hold for
  // whatever it reads while being built.
  void SetUp() override {
    TfrSettings::sBrekkanDirDefault = QString::fromStdString((xTmp / "none").string());
    TfrSettings::xExeFindQuickF = [] { return QString(); };
    TfrSettings::xExeFindFullF = [] { return QString(); };
    PageMakeP();
  }
  // The page goes first, while the owner widget and the list its callback writes to still exist.
  // The static members outlive the test, so they are put back for the next one.
  void TearDown() override {
    delete frSettings;
    TfrSettings::xExeFindQuickF = nullptr;
    TfrSettings::xExeFindFullF = nullptr;
    TfrSettings::sBrekkanDirDefault = QStringLiteral("/opt/brekkans/bin");
  }
  // A start: the settings page as the main window makes it.
  void PageMakeP() {
    frSettings = xKqCreateF<TfrSettings>(&xOwner);
    frSettings->OnUserModeChange = [this](TLasUserMode e, bool) { aeApplied.append(e); };
  }
  // Made without a parent, so the pointer is the sole owner and the dialog ends with the test
  // body, before TearDown deletes the page.
  std::unique_ptr<TfmUserModeSelect> xDlgF() {
    return std::unique_ptr<TfmUserModeSelect>(xKqCreateF<TfmUserModeSelect>(nullptr));
  }
};

TEST_F(UserModeSelectTest, RememberedSimpleChoiceAsksNothingAtTheNextStart) {
  ASSERT_TRUE(frSettings->cbxAskUserMode->isChecked());
  {
    auto fm = xDlgF();
    EXPECT_FALSE(fm->cbxRememberChoice->isChecked());
    fm->cbxRememberChoice->click();
    // The two boxes are opposites: ticking "remember" here clears "ask" on the page at once,
    // before a mode is chosen.
    EXPECT_FALSE(frSettings->cbxAskUserMode->isChecked());
    fm->btnUserModeSimple->click();
    EXPECT_EQ(fm->ModalResult(), mrOk);
  }
  EXPECT_EQ(aeApplied, QList<TLasUserMode>{lumSimple});
  frSettings->HideP();
  delete frSettings;
  // The old page is deleted, so what the new one shows can only come from what was kept outside
  // it.
  PageMakeP();  // the next start
  EXPECT_FALSE(frSettings->cbxAskUserMode->isChecked());
  EXPECT_EQ(frSettings->LasUserMode(), lumSimple);
}

TEST_F(UserModeSelectTest, ChoosingTheHeldModeChangesNothing) {
  auto fm = xDlgF();
  fm->btnUserModeExpert->click();  // expert is the default
  EXPECT_TRUE(aeApplied.isEmpty());
  EXPECT_EQ(frSettings->rgpUserMode->ItemIndex(), int(lumExpert));
  EXPECT_TRUE(frSettings->cbxAskUserMode->isChecked());
}

TEST_F(UserModeSelectTest, ClosesOnlyThroughItsButtonsWhichTakeFocusAndEnter) {
  auto fm = xDlgF();
  bool fAborted = false;
  QStringList asSteps;
  // ShowModalP blocks until the dialog closes, so the steps are queued beforehand and run in its
  // event loop. They end with the Return key that closes it; results are gathered in asSteps and
  // compared afterwards.
  QTimer::singleShot(0, [&] {
    fm->activateWindow();
    if (!QTest::qWaitForWindowExposed(fm.get())) asSteps << "not exposed";
    fm->close();  // a window close is refused
    QTest::keyClick(fm.get(), Qt::Key_Escape);
    asSteps << (fm->isVisible() ? "still shown" : "closed");
    // the held mode's button has the focus; Tab moves to the other one
    asSteps << (fm->btnUserModeExpert->hasFocus() ? "expert focused" : "no focus");
    QTest::keyClick(fm->btnUserModeExpert, Qt::Key_Backtab);
    asSteps << (fm->btnUserModeSimple->hasFocus() ? "simple focused" : "focus stayed");
    QTest::keyClick(fm->btnUserModeSimple, Qt::Key_Return);
  });
  try {
    fm->ShowModalP();
  } catch (const EAbort&) {
    fAborted = true;
  }
  EXPECT_FALSE(fAborted);
  EXPECT_EQ(asSteps, (QStringList{"still shown", "expert focused", "simple focused"}));
  EXPECT_EQ(aeApplied, QList<TLasUserMode>{lumSimple});
  EXPECT_FALSE(fm->isVisible());
}

TEST_F(UserModeSelectTest, LanguageRowFollowsAndDrivesTheSettingsPage) {
  frSettings->axLang.append({QStringLiteral("Englisch"), QString(), imgLangEn});
  frSettings->frLang->InitBtnP(frSettings->axLang);
  frSettings->frLang->SetItemIndex(1);
  auto fm = xDlgF();
  // The index was set before the dialog was made, so the dialog must take it over while being
  // built; the next step checks the opposite direction.
  EXPECT_EQ(fm->frLang->ItemIndex(), 1);
  fm->frLang->SetValueText(QStringLiteral("0"));
  EXPECT_EQ(frSettings->frLang->ItemIndex(), 0);
}

TEST_F(UserModeSelectTest, Picture) {
  TfmRes xRes(nullptr);
  // Set before the language buttons and the dialog are built; the inner block destroys the dialog
  // before the pointer is cleared.
  fmRes = &xRes;
  {
    frSettings->axLang = {{QStringLiteral("Auto"), QStringLiteral("Automatisch"), -1},
                          {QStringLiteral("Deutsch"), QString(), imgLangDe},
                          {QStringLiteral("Englisch"), QString(), imgLangEn},
                          {QStringLiteral("Spanisch"), QString(), imgLangEs},
                          {QStringLiteral("Portugiesisch"), QString(), imgLangPt}};
    frSettings->frLang->InitBtnP(frSettings->axLang);
    // Indexes count from 0, so 1 selects "Deutsch", not "Auto".
    frSettings->frLang->SetItemIndex(1);
    auto fm = xDlgF();
    fm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fm.get()));
    EXPECT_EQ(fm->size(), QSize(483, 316));
    EXPECT_FALSE(QImage(sScreenshotP(fm.get(), QStringLiteral("user_mode_select"))).isNull());
    fm->btnUserModeExpert->click();
  }
  fmRes = nullptr;
}

}  // namespace
