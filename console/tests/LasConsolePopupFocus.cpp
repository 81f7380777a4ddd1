// The input assistant with the console frame on a real window system: typing
// in the console shows it under the caret, Alt+Down moves the keyboard into
// its list, letters typed there filter it, Enter puts the chosen entry in
// place of exactly the word at the caret, Escape in the list cancels, and a
// click into another field closes it and leaves the keyboard there.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListView>
#include <QTest>

#include "ConsoleRig.h"
#include "KqVclPopup.h"
#include "LasConsolePopup.h"

namespace {

TfrLasConsolePopup* xFrF() {
  for (TfrKqPopup* x : TPopupList::xInstF())
    if (auto* xFr = x ? qobject_cast<TfrLasConsolePopup*>(x->FrEdit()) : nullptr) return xFr;
  return nullptr;
}

struct TAssistRig : TConsoleRig {
  TAssistRig() {
    LasConsolePopupInstallP();
    xOwner.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&xOwner));
    fr->textConsole->setFocus();
    EXPECT_TRUE(fWaitF([this] { return fr->textConsole->hasFocus(); }, 5000));
  }
  ~TAssistRig() { LasConsolePopupFactorySetP(nullptr); }
  // Keys to the widget with the keyboard focus.
  void KeysP(const QString& s) {
    for (QChar c : s) {
      QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
      QCoreApplication::processEvents();
    }
  }
  void KeyP(Qt::Key eKey, Qt::KeyboardModifiers eMod = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), eKey, eMod);
    QCoreApplication::processEvents();
  }
};

TEST(LasConsolePopupFocus, TypeChooseByFilterAndEnterReplacesTheWord) {
  TAssistRig x;
  x.TextSetP(QStringLiteral("q -i a.laz"));
  x.fr->textConsole->CaretSetP(0, 1);
  x.KeysP(QStringLiteral("ui"));
  ASSERT_TRUE(x.fWaitF([&x] { return x.fr->xFrPop && x.fr->xFrPop->fVisibleF(); }, 5000));
  TfrLasConsolePopup* xFr = xFrF();
  ASSERT_TRUE(xFr);
  EXPECT_TRUE(x.fr->textConsole->hasFocus());  // typing stays in the console
  EXPECT_EQ(xFr->xModel.xUsedF(0)->sText, "quistal") << xFr->xModel.xLtCurrent.sContent.toStdString() << " idx "
      << xFr->xModel.xLtCurrent.iIdx << " type " << int(xFr->xModel.xLtCurrent.eLtt) << " n " << xFr->xModel.xCpList.size() << " console token " << x.fr->xEditLt.sContent.toStdString();
  EXPECT_EQ(xFr->xModel.xUsedF(0)->iOrder, 1);

  x.KeyP(Qt::Key_Down, Qt::AltModifier);
  ASSERT_TRUE(x.fWaitF([xFr] { return xFr->clist->hasFocus(); }, 5000));
  EXPECT_TRUE(x.fr->xFrPop->fVisibleF());  // the console keeps it while the list has the keyboard
  x.KeysP(QStringLiteral("to"));
  ASSERT_TRUE(x.fWaitF([xFr] { return xFr->edFilter->text() == "to"; }, 5000));
  EXPECT_EQ(xFr->xModel.xUsedF(0)->sText, "quistor");
  EXPECT_TRUE(xFr->pnlFilter->isVisible());
  const QImage xShot = x.xOwner.grab().toImage();
  EXPECT_TRUE(xShot.save(QCoreApplication::applicationDirPath() + "/console_assistant_filter.png"));

  x.KeyP(Qt::Key_Return);
  ASSERT_TRUE(x.fWaitF([&x] { return x.fr->textConsole->LineText(0) == "quistor -i a.laz"; }, 5000))
      << x.fr->textConsole->LineText(0).toStdString();
  EXPECT_TRUE(x.fr->textConsole->hasFocus());
  EXPECT_EQ(x.fr->textConsole->CaretColumn(), 8);
}

TEST(LasConsolePopupFocus, EscapeInTheListCancels) {
  TAssistRig x;
  x.TextSetP(QStringLiteral("dunmere -"));
  x.fr->textConsole->CaretSetP(0, 9);
  x.KeysP(QStringLiteral("ke"));
  ASSERT_TRUE(x.fWaitF([&x] { return x.fr->xFrPop && x.fr->xFrPop->fVisibleF(); }, 5000));
  TfrLasConsolePopup* xFr = xFrF();
  ASSERT_TRUE(xFr);
  EXPECT_EQ(xFr->xModel.xUsedF(0)->sText, "keep_class");
  x.KeyP(Qt::Key_Down, Qt::AltModifier);
  ASSERT_TRUE(x.fWaitF([xFr] { return xFr->clist->hasFocus(); }, 5000));
  x.KeyP(Qt::Key_Escape);
  ASSERT_TRUE(x.fWaitF([&x] { return !x.fr->xFrPop->fVisibleF(); }, 5000));
  QTest::qWait(150);  // the console's apply timer would have run
  EXPECT_EQ(x.fr->textConsole->LineText(0), "dunmere -ke");
  EXPECT_EQ(x.fr->xFrPop->sResultF(), "");
  // Enter in the console's list after Ctrl+J takes the first entry in place of "-ke".
  x.KeyP(Qt::Key_J, Qt::ControlModifier);
  ASSERT_TRUE(x.fWaitF([&x] { return x.fr->xFrPop->fVisibleF(); }, 5000));
  x.KeyP(Qt::Key_Down, Qt::AltModifier);
  ASSERT_TRUE(x.fWaitF([xFr] { return xFr->clist->hasFocus(); }, 5000));
  x.KeyP(Qt::Key_Return);
  ASSERT_TRUE(x.fWaitF([&x] { return x.fr->textConsole->LineText(0) == "dunmere -keep_class"; }, 5000))
      << x.fr->textConsole->LineText(0).toStdString();
}

TEST(LasConsolePopupFocus, TheAssistantGoesWhenItsConsoleIsHidden) {
  // e.g. another panel raised in the console's tab group by a menu action, the
  // user closing the console, the simple mode: the word stays as typed
  TAssistRig x;
  x.TextSetP(QStringLiteral("q -i a.laz"));
  x.fr->textConsole->CaretSetP(0, 1);
  x.KeysP(QStringLiteral("ui"));
  ASSERT_TRUE(x.fWaitF([&x] { return x.fr->xFrPop && x.fr->xFrPop->fVisibleF(); }, 5000));
  x.fr->hide();
  ASSERT_TRUE(x.fWaitF([&x] { return !x.fr->xFrPop->fVisibleF(); }, 5000));
  // an entry taken is put in by the console's apply timer
  ASSERT_TRUE(x.fWaitF([&x] { return !x.fr->tmEdit->isActive(); }, 5000));
  QCoreApplication::processEvents();
  EXPECT_EQ(x.fr->textConsole->LineText(0), "qui -i a.laz");  // nothing taken
}

TEST(LasConsolePopupFocus, AClickIntoAnotherFieldKeepsTheKeyboardThere) {
  // e.g. the name field of the stored views, clicked while the assistant shows
  TAssistRig x;
  auto* ed = new QLineEdit(&x.xOwner);
  ed->setGeometry(600, 500, 200, 30);
  ed->show();
  ed->raise();
  x.TextSetP(QStringLiteral("q -i a.laz"));
  x.fr->textConsole->CaretSetP(0, 1);
  x.KeysP(QStringLiteral("ui"));
  ASSERT_TRUE(x.fWaitF([&x] { return x.fr->xFrPop && x.fr->xFrPop->fVisibleF(); }, 5000));
  QTest::mouseClick(ed, Qt::LeftButton, Qt::NoModifier, ed->rect().center());
  ASSERT_TRUE(x.fWaitF([&x] { return !x.fr->xFrPop->fVisibleF(); }, 5000));
  QCoreApplication::processEvents();
  EXPECT_EQ(QApplication::focusWidget(), ed);
  x.KeysP(QStringLiteral("w1"));
  EXPECT_EQ(ed->text(), "w1");
  EXPECT_EQ(x.fr->textConsole->LineText(0), "qui -i a.laz");  // nothing taken, nothing typed there
}

}  // namespace

namespace {

// Every key that takes the assistant's entry (Tab, Ctrl+Space, Alt+Enter)
// takes the one that fits the word typed; where nothing fits (no file begins
// so, a folder without point files) the word stays.
TEST(LasConsolePopupFocus, TakingKeysWithNoMatchKeepTheWordTyped) {
  TAssistRig x;
  ASSERT_TRUE(QDir().mkpath(x.sFolder + "sub"));
  ASSERT_TRUE(QDir().mkpath(x.sFolder + "pts"));
  x.WriteP("sub/notes.txt", "text");
  x.WriteP("pts/b.las", "point data");
  const struct {
    const char *sTyped, *sAfterTab;
  } axCases[] = {
      {"quistal64 -i zz", "quistal64 -i zz"},
      {"quistal64 -i \"sp", "quistal64 -i \"sp"},
      {"quistal64 -i \"sub/", "quistal64 -i \"sub/"},
      {"quistal64 -i pts/b", "quistal64 -i pts/b.las"},
      {"quistal64 -i pts/", "quistal64 -i pts/b.las"},
  };
  const struct {
    const char* sKey;
    Qt::Key eKey;
    Qt::KeyboardModifiers eMod;
    bool fStaysShown;  // without a match the list still shows
  } axKeys[] = {{"Tab", Qt::Key_Tab, Qt::NoModifier, true},
                {"Ctrl+Space", Qt::Key_Space, Qt::ControlModifier, false},
                {"Alt+Enter", Qt::Key_Return, Qt::AltModifier, true}};
  for (const auto& k : axKeys) {
    for (const auto& c : axCases) {
      SCOPED_TRACE(std::string(k.sKey) + ": " + c.sTyped);
      x.TextSetP(c.sTyped);
      x.fr->textConsole->CaretSetP(0, int(QString(c.sTyped).size()));
      x.KeyP(Qt::Key_J, Qt::ControlModifier);
      ASSERT_TRUE(x.fWaitF([&x] { return x.fr->xFrPop && x.fr->xFrPop->fVisibleF(); }, 5000));
      TfrLasConsolePopup* xFr = xFrF();
      ASSERT_TRUE(xFr);
      ASSERT_GT(xFr->xModel.iUsedCountF(), 0);  // the list offers entries all the same
      std::string sList;
      for (int i = 0; i < xFr->xModel.iUsedCountF(); ++i)
        sList += xFr->xModel.xUsedF(i)->sText.toStdString() + "(" + std::to_string(xFr->xModel.xUsedF(i)->iOrder) + ") ";
      SCOPED_TRACE(sList);
      x.KeyP(k.eKey, k.eMod);
      if (QString(c.sAfterTab) != c.sTyped) {
        EXPECT_TRUE(x.fWaitF([&] { return x.fr->textConsole->LineText(0) == c.sAfterTab; }, 5000))
            << x.fr->textConsole->LineText(0).toStdString();
        continue;
      }
      // Nothing taken, nothing waiting to go in.
      EXPECT_EQ(x.fr->xFrPop->fVisibleF(), k.fStaysShown);
      ASSERT_TRUE(x.fWaitF([&x] { return !x.fr->tmEdit->isActive(); }, 5000));
      EXPECT_TRUE(x.fr->sEditRes.isEmpty()) << x.fr->sEditRes.toStdString();
      EXPECT_EQ(x.fr->textConsole->LineText(0), c.sTyped);
      if (QString(c.sTyped) == "quistal64 -i zz" && k.eKey == Qt::Key_Tab) {
        EXPECT_TRUE(x.xOwner.grab().save(QCoreApplication::applicationDirPath() + "/console_assistant_tab_no_match.png"));
      }
      if (!x.fr->xFrPop->fVisibleF()) continue;
      x.KeyP(Qt::Key_Escape);
      ASSERT_TRUE(x.fWaitF([&x] { return !x.fr->xFrPop->fVisibleF(); }, 5000));
    }
  }
}

}  // namespace
