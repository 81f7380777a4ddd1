/*
 * Opens popups from a small calling form and drives them by key presses, by direct calls and by a
 * change of value. fPopupF makes or reuses a popup, and the tests fetch it from TPopupList by a
 * key built from the class names and a suffix. The suffixes differ from test to test, so no test
 * meets another's popup. An accepted end reaches both the edit frame and the caller's callback, a
 * cancelled one neither. The helper classes with Q_OBJECT are defined in a source file, so its moc
 * output is included at the end.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "KqUiTestSupport.h"
#include "KqVclEditTxt.h"
#include "KqVclPopup.h"

namespace {

// An edit frame that records the accepted ends of its popup.
class TfrEditProbe : public TfrKqEditTxt {
  Q_OBJECT
 public:
  using TfrKqEditTxt::TfrKqEditTxt;
  void PopupExitP() override { ++iExits; }
  int iExits = 0;
};

// A popup that is its own edit frame.
class TfrSelfPopup : public TfrKqPopup {
  Q_OBJECT
 public:
  // Puts the input line into the popup's own layout. Passed to fPopupF as both popup and edit
  // class, it gets the key "frSelfPopup", without the underscore and second name that a separate
  // edit frame adds.
  explicit TfrSelfPopup(QObject* AOwner) : TfrKqPopup(AOwner) {
    ed = new QLineEdit(this);
    ed->setObjectName("edInput");
    layout()->addWidget(ed);
  }
  QLineEdit* ed;
};

// Shows and activates a form and puts the focus on its edit, then runs the pending events, so that
// a popup has a settled focus to give back. The form owns edCaller and deletes it.
struct TCaller {
  QWidget xForm;
  QLineEdit* edCaller;
  TCaller() {
    xForm.setObjectName("fmCaller");
    edCaller = new QLineEdit(&xForm);
    edCaller->setObjectName("edCaller");
    xForm.resize(300, 200);
    xForm.show();
    xForm.activateWindow();
    edCaller->setFocus();
    QCoreApplication::processEvents();
  }
};

TEST(KqVclPopup, PopupsAreMadeOncePerKey) {
  xUiAppF();
  TCaller c;
  int iEnds = 0;
  auto xOnEnd = [&](TfrKqPopup*) { ++iEnds; };
  // The result is true when the popup was newly made and false when the key was already known.
  // With true as fourth argument it is only prepared, with false it is shown.
  EXPECT_TRUE((TfrKqPopup::fPopupF<TfrKqPopup, TfrEditProbe>(c.edCaller, nullptr, xOnEnd, true, "a")));
  TfrKqPopup* x = TPopupList::xInstF().value("frKqPopup_frEditProbea");
  ASSERT_NE(x, nullptr);
  EXPECT_FALSE(x->isVisible());  // prepared, not shown
  EXPECT_EQ(x->FrEdit()->objectName(), "frEdit");
  EXPECT_FALSE((TfrKqPopup::fPopupF<TfrKqPopup, TfrEditProbe>(c.edCaller, nullptr, xOnEnd, false, "a")));
  EXPECT_TRUE(x->isVisible());
  // The popup opens with its top left corner at the caller's bottom left corner.
  EXPECT_EQ(x->pos(), c.edCaller->mapToGlobal(QPoint(0, c.edCaller->height())));
  EXPECT_TRUE((TfrKqPopup::fPopupF<TfrKqPopup, TfrEditProbe>(c.edCaller, nullptr, xOnEnd, true, "b")));
  EXPECT_TRUE((TfrKqPopup::fPopupF<TfrSelfPopup, TfrSelfPopup>(c.edCaller, nullptr, nullptr, true, "")));
  TfrKqPopup* xSelf = TPopupList::xInstF().value("frSelfPopup");
  ASSERT_NE(xSelf, nullptr);
  EXPECT_EQ(xSelf->FrEdit(), xSelf);
  EXPECT_TRUE(xSelf->fEditSelf);

  // One lock against two releases: the surplus release leaves the count at 0 instead of taking it
  // to -1, which would unbalance the next lock.
  x->DataChangeLockP();
  x->DataChangeReleaseP();
  x->DataChangeReleaseP();
  EXPECT_EQ(x->DataChangeLock(), 0);
  x->HideP(true);
}

TEST(KqVclPopup, EscapeCancelsEnterAccepts) {
  xUiAppF();
  TCaller c;
  int iEnds = 0;
  auto xOnEnd = [&](TfrKqPopup*) { ++iEnds; };
  TfrKqPopup::fPopupF<TfrKqPopup, TfrEditProbe>(c.edCaller, nullptr, xOnEnd, false, "esc");
  TfrKqPopup* x = TPopupList::xInstF().value("frKqPopup_frEditProbeesc");
  auto* xEdit = static_cast<TfrEditProbe*>(x->FrEdit());
  ASSERT_TRUE(x->isVisible());
  QTest::keyClick(xEdit->edValue, Qt::Key_Escape);
  EXPECT_FALSE(x->isVisible());
  EXPECT_EQ(xEdit->iExits, 0);
  EXPECT_EQ(iEnds, 0);
  EXPECT_EQ(QApplication::focusWidget(), c.edCaller);  // the focus returns to the caller

  TfrKqPopup::fPopupF<TfrKqPopup, TfrEditProbe>(c.edCaller, nullptr, xOnEnd, false, "esc");
  ASSERT_TRUE(x->isVisible());
  QTest::keyClick(xEdit->edValue, Qt::Key_Return);
  EXPECT_FALSE(x->isVisible());
  EXPECT_EQ(xEdit->iExits, 1);
  EXPECT_EQ(iEnds, 1);

  // an edit frame that closes its popup on change ends it as accepted
  TfrKqPopup::fPopupF<TfrKqPopup, TfrEditProbe>(c.edCaller, nullptr, xOnEnd, false, "esc");
  // Set only once the popup is open, so that the change of value below is what closes it. iEnds
  // goes from 1 to 2 without a key press.
  xEdit->fPopupCloseOnChange = true;
  xEdit->SetValueText("neu");
  EXPECT_FALSE(x->isVisible());
  EXPECT_EQ(iEnds, 2);
}

TEST(KqVclPopup, AChildPopupKeepsItsOpenerOpenAndClosesIt) {
  xUiAppF();
  TCaller c;
  QStringList xEnds;
  TfrKqPopup::fPopupF<TfrKqPopup, TfrEditProbe>(
      c.edCaller, nullptr, [&](TfrKqPopup*) { xEnds << "opener"; }, false, "outer");
  TfrKqPopup* xOuter = TPopupList::xInstF().value("frKqPopup_frEditProbeouter");
  auto* xOuterEdit = static_cast<TfrEditProbe*>(xOuter->FrEdit());
  xOuter->fKeepOpen = true;
  // The child registers its opener in the first callback. Together with fKeepOpen this makes the
  // opener withstand the close() below while the child is open.
  TfrKqPopup::fPopupF<TfrKqPopup, TfrEditProbe>(
      xOuterEdit->edValue, [&](TfrKqPopup* x) { x->KeepOpenStackAddP(xOuter); },
      [&](TfrKqPopup*) { xEnds << "child"; }, false, "inner");
  TfrKqPopup* xInner = TPopupList::xInstF().value("frKqPopup_frEditProbeinner");
  ASSERT_TRUE(xInner->isVisible());
  xOuter->close();  // a focus loss of the opener
  EXPECT_TRUE(xOuter->isVisible());
  QTest::keyClick(xInner->FrEdit()->findChild<QLineEdit*>("edValue"), Qt::Key_Return);
  EXPECT_FALSE(xInner->isVisible());
  EXPECT_FALSE(xOuter->isVisible());
  // One Return in the child ends both popups, and the child's callback runs before the opener's.
  EXPECT_EQ(xEnds, QStringList({"child", "opener"}));
}

}  // namespace

#include "KqVclPopupTest.moc"
