// Popups on a real window system: typing goes into the popup while the
// calling window stays the active one, and the focus comes back on Escape.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "KqUiTestSupport.h"
#include "KqVclEditTxt.h"
#include "KqVclPopup.h"

namespace {

TEST(KqVclPopupFocus, TypingGoesIntoThePopupAndTheCallerStaysActive) {
  ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs an X server: run it under xvfb-run";
  xUiAppF();
  QWidget xForm;
  auto* edCaller = new QLineEdit(&xForm);
  edCaller->setObjectName("edCaller");
  xForm.resize(300, 200);
  xForm.show();
  xForm.activateWindow();
  // The test is about the form staying active, so it has to be active before the popup opens.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&xForm));
  edCaller->setFocus();

  QString sEnd;
  TfrKqPopup::fPopupF<TfrKqPopup, TfrKqEditTxt>(
      edCaller, nullptr, [&](TfrKqPopup* x) { sEnd = static_cast<TfrKqEditTxt*>(x->FrEdit())->ValueText(); },
      false, "focus");
  TfrKqPopup* xPopup = TPopupList::xInstF().value("frKqPopup_frKqEditTxtfocus");
  ASSERT_NE(xPopup, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(xPopup));
  // An exposed window need not have the focus settled yet, so the event loop gets a moment to
  // deliver the change.
  QTest::qWait(50);
  auto* xEdit = static_cast<TfrKqEditTxt*>(xPopup->FrEdit());
  // The two differ on purpose: the active window is still the form, while the focus widget sits
  // inside the popup.
  EXPECT_EQ(QApplication::activeWindow(), &xForm);
  EXPECT_EQ(QApplication::focusWidget(), xEdit->edValue);
  // The keys go to whichever widget has the focus, not straight to the popup's edit, so "abc"
  // arriving there shows where typing lands.
  QTest::keyClicks(QApplication::focusWidget(), "abc");
  EXPECT_EQ(xEdit->edValue->text(), "abc");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_FALSE(xPopup->isVisible());
  EXPECT_EQ(sEnd, "abc");
  QTest::qWait(50);
  EXPECT_EQ(QApplication::focusWidget(), edCaller);

  // The same classes and suffix give the same key, so this shows the popup made above again and
  // xPopup stays the right pointer. No callback is needed, as Escape ends it.
  TfrKqPopup::fPopupF<TfrKqPopup, TfrKqEditTxt>(edCaller, nullptr, nullptr, false, "focus");
  ASSERT_TRUE(QTest::qWaitForWindowExposed(xPopup));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_FALSE(xPopup->isVisible());
  QTest::qWait(50);
  EXPECT_EQ(QApplication::focusWidget(), edCaller);
}

}  // namespace
