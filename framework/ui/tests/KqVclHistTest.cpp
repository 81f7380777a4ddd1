// The value history: line parsing, adding with its room rules, pinning,
// filtering by typed keys, deleting and clearing, the click timer and the
// wheel, lines kept through the settings store, and the popup picture.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include "KqConfIni.h"
#include "KqConfList.h"
#include "KqRes.h"
#include "KqUiTestSupport.h"
#include "KqVclHist.h"
#include "KqVclMsg.h"
#include "KqVclPopup.h"
#include "TestKit.h"

namespace {

// Lines written as "*value" for pinned ones.
QStringList asLinesF(const QStringList& as) {
  QStringList x;
  // A stored line has two leading characters, the second being the pin flag, and then the value:
  // "*x" becomes "01x" and "a" becomes "00a".
  for (const QString& s : as) x.append(s.startsWith(u'*') ? "01" + s.mid(1) : "00" + s);
  return x;
}

// The way back from asLinesF: parses the frame's stored lines, so "01x" is shown as "*x" again.
QStringList asShownF(const TfrKqHist* fr) {
  QStringList x;
  for (const QString& s : fr->xLinesF()) {
    const THistLine l(s);
    x.append(l.fPinned ? u'*' + l.sValue : l.sValue);
  }
  return x;
}

struct THist {
  // Declared first because members are initialised in order: the application must exist before
  // xForm, a widget, is made.
  bool fApp = (xUiAppF(), true);
  testkit::TempDir xDir;
  QWidget xForm;
  TfrKqHist* fr;
  // The frame takes both globals while it is being created, so they are set before xKqCreateF. The
  // flag is set back afterwards, while sHistConfAddon keeps its value until the next THist.
  explicit THist(bool fNoConf = true, const QString& sAddon = {}) {
    fHistNoConf = fNoConf;
    sHistConfAddon = sAddon;
    xForm.resize(240, 260);
    fr = xKqCreateF<TfrKqHist>(&xForm);
    fr->resize(240, 260);
    fHistNoConf = false;
  }
  // Writes the lines straight into the store, past the rules of AddP, and therefore has to refresh
  // the list itself.
  void SetP(const QStringList& as) {
    fr->xHist->setPlainText(asLinesF(as).join('\n'));
    fr->ListRefreshP();
  }
};

TEST(KqVclHist, LinesParseAndWrite) {
  // The first character is the version, or 0 when it is no digit; the second means pinned only
  // when it is "1". Writing does not keep a version of 7: "70value" goes out as "10value".
  struct {
    QString sLine;
    int iVersion;
    bool fPinned;
    QString sValue, sWritten;
  } const axCase[] = {
      {"00abc", 0, false, "abc", "00abc"},
      {"01x y", 0, true, "x y", "01x y"},
      {"70value", 7, false, "value", "10value"},
      {"a1b", 0, true, "b", "01b"},
      {"02c", 0, false, "c", "00c"},
  };
  for (const auto& c : axCase) {
    const THistLine x(c.sLine);
    EXPECT_EQ(x.bVersion, c.iVersion) << c.sLine.toStdString();
    EXPECT_EQ(x.fPinned, c.fPinned) << c.sLine.toStdString();
    EXPECT_EQ(x.sValue, c.sValue);
    EXPECT_EQ(x.sLineF(), c.sWritten);
  }
  // Pinned lines pass any filter. Others must hold the filter text in one piece, in any case:
  // "xaBx" passes "AB" but "xaxb" does not. An empty filter lets all through.
  EXPECT_TRUE(THistLine("01zz").fFilterOkF("AB"));
  EXPECT_TRUE(THistLine("00xaBx").fFilterOkF("AB"));
  EXPECT_FALSE(THistLine("00xaxb").fFilterOkF("AB"));
  EXPECT_TRUE(THistLine("00xaxb").fFilterOkF(""));
}

TEST(KqVclHist, AddingPinningAndDeleting) {
  // Pinned lines stand before the others, and a new value goes to the front of its unpinned group.
  // Room is made down to one below the maximum: with 3, adding n to u1,u2,u3 leaves n,u1. Setting
  // values at once replaces pinned ones too. With a maximum of 4, v1, v2, v3 fill the three
  // places, the repeated v2 moves to the front and v4 pushes out v1, which gives v4,v2,v3.
  struct {
    const char* sWhat;
    QStringList asBefore;
    int iMax;
    std::function<void(TfrKqHist*)> xDo;
    QStringList asAfter;
  } const axCase[] = {
      {"new value after the pinned", {"*x", "old1", "old2"}, 15, [](auto* f) { f->AddP(" abc ", nullptr, false); },
       {"*x", "abc", "old1", "old2"}},
      {"known value to the front", {"*x", "abc", "old1", "old2"}, 15, [](auto* f) { f->AddP("old2", nullptr, false); },
       {"*x", "old2", "abc", "old1"}},
      {"pinned value stays pinned, first", {"*y", "*x", "a"}, 15, [](auto* f) { f->AddP("x", nullptr, false); },
       {"*x", "*y", "a"}},
      {"empty value ignored", {"a"}, 15, [](auto* f) { f->AddP("  ", nullptr, true); }, {"a"}},
      {"added pinned", {"*x", "a"}, 15, [](auto* f) { f->AddP("b", nullptr, true); }, {"*x", "*b", "a"}},
      {"maximum 3 makes room", {"u1", "u2", "u3"}, 3, [](auto* f) { f->AddP("n", nullptr, false); }, {"n", "u1"}},
      {"full of pinned: not added", {"*a", "*b", "*c"}, 3, [](auto* f) { f->AddP("n", nullptr, false); },
       {"*a", "*b", "*c"}},
      {"pin re-sorts", {"*x", "old2", "abc", "old1"}, 15,
       [](auto* f) {
         // Row 3 is "old1". Pinning puts both groups in text order, so "abc" also moves before
         // "old2" although neither was touched.
         f->lst->setCurrentRow(3);
         f->btnPinClick();
       },
       {"*old1", "*x", "abc", "old2"}},
      {"unpin re-sorts", {"*x", "*b", "a"}, 15,
       [](auto* f) {
         // Row 0 is the pinned "x"; once unpinned it sorts behind "a" in the other group.
         f->lst->setCurrentRow(0);
         f->btnPinClick();
       },
       {"*b", "a", "x"}},
      {"delete keeps pinned", {"*a", "a", "b", "a"}, 15, [](auto* f) { f->DeleteP("a", false); }, {"*a", "b"}},
      {"delete with pinned", {"*a", "a", "b"}, 15, [](auto* f) { f->DeleteP("a", true); }, {"b"}},
      // as adding them one by one to an empty history would: the last first, one fewer than the maximum
      {"values set at once", {"*x", "a"}, 4, [](auto* f) { f->ValuesSetP({"v1", "v2", " v3 ", "", "v2", "v4"}); },
       {"v4", "v2", "v3"}},
      {"delete the selected", {"a", "b"}, 15,
       [](auto* f) {
         f->lst->setCurrentRow(1);
         f->acHistRemoveThis->trigger();
       },
       {"a"}},
  };
  for (const auto& c : axCase) {
    THist h;
    // The maximum is in place before the action runs. SetP does not apply it, so a case may start
    // with a full history.
    h.fr->udHistMax->setValue(c.iMax);
    h.SetP(c.asBefore);
    c.xDo(h.fr);
    EXPECT_EQ(asShownF(h.fr), c.asAfter) << c.sWhat;
  }
  // The maximum 15 holds 14 lines while the oldest are unpinned.
  THist h;
  // With 0 to 19 added, 19 is at index 0 and 6 at index 13; 5 and everything older has been
  // dropped.
  for (int i = 0; i < 20; ++i) h.fr->AddP(QString::number(i));
  EXPECT_EQ(h.fr->xLinesF().size(), 14);
  EXPECT_EQ(h.fr->iIndexOfF("19"), 0);
  EXPECT_EQ(h.fr->iIndexOfF("5"), -1);
  EXPECT_EQ(h.fr->iIndexOfF("6"), 13);
  h.fr->lst->setCurrentRow(-1);
  // Without a current row there is no value to return, and the call aborts instead of giving an
  // empty text.
  EXPECT_THROW(h.fr->sSelectedValueF(), EAbort);
}

TEST(KqVclHist, ClearingAsksAndKeepsPinned) {
  THist h;
  h.SetP({"*p", "a", "b"});
  QString sAsked;
  ModalAnswerP([&sAsked](QDialog* d) {
    sAsked = static_cast<TMessageForm2*>(d)->xMessage->text();
    // The answer is No, so nothing may be removed, not even the unpinned lines.
    d->done(mrNo);
  });
  h.fr->acHistClear->trigger();
  EXPECT_EQ(sAsked, QStringLiteral("Historie löschen?"));
  EXPECT_EQ(asShownF(h.fr), QStringList({"*p", "a", "b"}));
  // An answer serves one box, so it is prepared anew before each further trigger.
  ModalAnswerP([](QDialog* d) { d->done(mrYes); });
  h.fr->acHistClear->trigger();
  EXPECT_EQ(asShownF(h.fr), QStringList({"*p"}));
  ModalAnswerP([](QDialog* d) { d->done(mrYes); });
  h.fr->acHistClear->trigger();
  EXPECT_EQ(asShownF(h.fr), QStringList({"*p"}));
}

TEST(KqVclHist, TypedKeysFilter) {
  THist h;
  h.SetP({"*x", "abc", "Xab", "old"});
  h.xForm.show();
  h.fr->ShowP();
  // isVisibleTo asks for the label's state relative to the form. The hint shows until the first
  // key is typed.
  EXPECT_TRUE(h.fr->lbHintFirst->isVisibleTo(&h.xForm));
  // The rows build on each other, each starting from the filter the one before left. Keys without
  // text leave it alone, even with the keypad modifier, while the keypad's 5 counts. Typed letters
  // are kept in upper case, and Backspace takes off the last one.
  struct {
    int iKey;
    Qt::KeyboardModifiers eShift;
    QString sText, sFilter;
  } const axKey[] = {
      {Qt::Key_A, Qt::NoModifier, "a", "A"},
      {Qt::Key_F1, Qt::NoModifier, "", "A"},
      {Qt::Key_Home, Qt::KeypadModifier, "", "A"},
      {Qt::Key_Insert, Qt::KeypadModifier, "", "A"},
      {Qt::Key_Shift, Qt::ShiftModifier, "", "A"},
      {Qt::Key_B, Qt::ShiftModifier, "B", "AB"},
      {Qt::Key_5, Qt::KeypadModifier, "5", "AB5"},
      {Qt::Key_Backspace, Qt::NoModifier, "", "AB"},
  };
  for (const auto& k : axKey) {
    QKeyEvent e(QEvent::KeyPress, k.iKey, k.eShift, k.sText);
    QCoreApplication::sendEvent(h.fr->lst, &e);
    EXPECT_EQ(h.fr->sFilterF(), k.sFilter) << k.iKey;
  }
  EXPECT_FALSE(h.fr->lbHintFirst->isVisibleTo(&h.xForm));
  EXPECT_EQ(h.fr->xlbFilter->palette().color(QPalette::Window), QColor(0xFA, 0x80, 0x72));
  EXPECT_TRUE(h.fr->xlbFilter->autoFillBackground());
  // Pinned lines always, the others when they hold "ab" in any case.
  EXPECT_EQ(h.fr->aiHistPos, QList<int>({0, 1, 2}));
  // With Ctrl, Backspace clears the whole filter at once, as Delete does further down.
  QTest::keyClick(h.fr->lst, Qt::Key_Backspace, Qt::ControlModifier);
  EXPECT_EQ(h.fr->sFilterF(), QString());
  EXPECT_FALSE(h.fr->xlbFilter->autoFillBackground());
  EXPECT_EQ(h.fr->lst->count(), 4);
  QTest::keyClicks(h.fr->lst, "ol");
  // The pinned "x" and "old".
  EXPECT_EQ(h.fr->lst->count(), 2);
  QTest::keyClick(h.fr->lst, Qt::Key_Delete);
  EXPECT_EQ(h.fr->sFilterF(), QString());
  // Return selects the current item and hides the frame.
  QString sPicked;
  h.fr->OnSelectValue = [&sPicked](QObject*, const QString& s) { sPicked = s; };
  // The filter is empty again, so row 2 is "Xab" of the full list.
  h.fr->lst->setCurrentRow(2);
  QTest::keyClick(h.fr->lst, Qt::Key_Return);
  EXPECT_EQ(sPicked, QStringLiteral("Xab"));
  EXPECT_FALSE(h.fr->isVisible());
}

TEST(KqVclHist, PopupKeyClickTimerAndWheel) {
  struct {
    int iKey;
    Qt::KeyboardModifiers eShift;
    bool f;
  } const axCase[] = {{Qt::Key_Down, Qt::AltModifier, true},
                      {Qt::Key_Down, Qt::NoModifier, false},
                      {Qt::Key_Down, Qt::AltModifier | Qt::ShiftModifier, false},
                      {Qt::Key_Up, Qt::AltModifier, false}};
  // Only Alt with Down opens the popup; an additional Shift already rules it out.
  for (const auto& c : axCase) EXPECT_EQ(TfrKqHist::fKeyPopupF(c.iKey, c.eShift), c.f) << c.iKey;

  THist h;
  h.SetP({"*x", "a", "b"});
  h.xForm.show();
  h.fr->ShowP();
  QCoreApplication::processEvents();
  QStringList asPicked;
  h.fr->OnSelectValue = [&asPicked](QObject*, const QString& s) { asPicked.append(s); };
  // A click on the pin button does not select.
  QWidget* w = h.fr->lst->itemWidget(h.fr->lst->item(2));
  auto* btnPin = w->findChild<QToolButton*>("btnPin");
  ASSERT_NE(btnPin, nullptr);
  EXPECT_EQ(btnPin->toolTip(), QStringLiteral("Oben anheften"));
  btnPin->click();
  // Gives a selection started by this click the time to fire; checking at once would pass even if
  // one were pending.
  QTest::qWait(250);
  EXPECT_TRUE(asPicked.isEmpty());
  EXPECT_EQ(asShownF(h.fr), QStringList({"*b", "*x", "a"}));
  // A click on the item selects when the timer fires.
  h.fr->ShowP();
  // After pinning, the order is b, x, a, so item 2 is now "a".
  const QRect r = h.fr->lst->visualItemRect(h.fr->lst->item(2));
  // Clicks left of the middle, to land on the item's text and not on its pin button.
  QTest::mouseClick(h.fr->lst->viewport(), Qt::LeftButton, {}, r.center() - QPoint(r.width() / 4, 0));
  // Nothing is picked right after the click, as the selection waits for the timer.
  EXPECT_TRUE(asPicked.isEmpty());
  EXPECT_TRUE(QTest::qWaitFor([&asPicked] { return !asPicked.isEmpty(); }, 5000));
  EXPECT_EQ(asPicked, QStringList({"a"}));
  // The wheel steps one item and stops at the ends.
  h.fr->ShowP();
  h.fr->lst->setCurrentRow(0);
  // Sends one wheel notch of 120 units to the viewport and returns the new row; a negative value
  // moves down the list.
  auto wheelP = [&h](int d) {
    QWheelEvent e(QPointF(5, 5), h.fr->lst->viewport()->mapToGlobal(QPointF(5, 5)), {}, QPoint(0, d), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(h.fr->lst->viewport(), &e);
    return h.fr->lst->currentRow();
  };
  EXPECT_EQ(wheelP(-120), 1);
  EXPECT_EQ(wheelP(-120), 2);
  EXPECT_EQ(wheelP(-120), 2);
  EXPECT_EQ(wheelP(120), 1);
}

TEST(KqVclHist, LinesSurviveARestart) {
  testkit::TempDir xDir;
  const QString sIni = QString::fromStdString((xDir.path() / "hist.ini").string());
  xUiAppF();
  // The writer is global and must be set before the first frame that uses settings is created. It
  // is removed at the end, since its file lies in the temporary directory of this test.
  TKqConfManager::ConfWriterSetP(ctIni, std::make_shared<TKqConfReadWriteIni>(sIni));
  {
    // Each block ends the life of its frame, so the next one can only know the lines from the
    // settings file.
    THist h(false, "Tools");
    h.fr->udHistMax->setValue(5);
    h.fr->AddP("alpha");
    h.fr->AddP("beta", nullptr, true);
    h.fr->AddP("gamma");
  }
  {
    THist h(false, "Tools");
    EXPECT_EQ(asShownF(h.fr), QStringList({"*beta", "gamma", "alpha"}));
    EXPECT_EQ(h.fr->udHistMax->value(), 5);
    // A different addon name keeps a separate history. Creating this frame changes the global
    // name, yet h still saves under "Tools", as the last block shows.
    THist hOther(false, "Views");
    EXPECT_TRUE(hOther.fr->xLinesF().isEmpty());
    // A stored line without a value is dropped on reading.
    h.fr->xHist->setPlainText("00\n01\n0\n\n00kept");
    h.fr->xConf->SaveP();
  }
  {
    THist h(false, "Tools");
    EXPECT_EQ(asShownF(h.fr), QStringList({"kept"}));
  }
  TKqConfManager::ConfWriterSetP(ctIni, nullptr);
}

TEST(KqVclHist, PopupPicture) {
  xUiAppF();
  TfmRes xRes(nullptr);
  // The global points to a local object, so it is set back to null before the function ends.
  fmRes = &xRes;
  QWidget xForm;
  xForm.resize(300, 290);
  auto* ed = new QLineEdit(&xForm);
  ed->setGeometry(10, 10, 220, 24);
  ed->setText("Klasse");
  xForm.show();
  fHistNoConf = true;
  TfrKqHist* fr = nullptr;
  // The popup creates the history frame itself; the callback is where the test gets hold of it.
  // fHistNoConf has to be set around this call, because the frame is made inside it.
  TfrKqPopup::fPopupF<TfrKqPopup, TfrKqHist>(ed, [&fr](TfrKqPopup* x) { fr = qobject_cast<TfrKqHist*>(x->FrEdit()); },
                                             {}, false, "Demo");
  fHistNoConf = false;
  ASSERT_NE(fr, nullptr);
  for (const char* s : {"Intensität", "Höhe über Grund", "Klasse", "Rückgabe"}) fr->AddP(s);
  fr->AddP("Farbe RGB", nullptr, true);
  auto* xPopup = qobject_cast<TfrKqPopup*>(fr->parentWidget());
  ASSERT_NE(xPopup, nullptr);
  xPopup->resize(220, 200);
  fr->ShowP();
  // Two rows remain: the pinned "Farbe RGB", which the filter does not touch, and "Höhe über
  // Grund", which is then made current as row 1.
  QTest::keyClicks(fr->lst, "gr");
  fr->lst->setCurrentRow(1);
  fr->acSettings->trigger();
  QCoreApplication::processEvents();
  QPixmap xPic = xForm.grab();
  QPainter p(&xPic);
  // The popup is a separate window that the form's grab does not contain, so it is drawn in at its
  // mapped position.
  p.drawPixmap(xForm.mapFromGlobal(xPopup->pos()), xPopup->grab());
  p.end();
  EXPECT_TRUE(xPic.save(QCoreApplication::applicationDirPath() + "/history_demo.png"));
  // Return in the popup picks the value; the popup ends.
  QString sPicked;
  fr->OnSelectValue = [&sPicked](QObject*, const QString& s) { sPicked = s; };
  // Row 0 is the pinned value, first in the list although it was added last and does not match the
  // filter.
  fr->lst->setCurrentRow(0);
  fr->lst->setFocus();
  QCoreApplication::processEvents();
  QTest::keyClick(fr->lst, Qt::Key_Return);
  EXPECT_EQ(sPicked, QStringLiteral("Farbe RGB"));
  EXPECT_FALSE(xPopup->isVisible());
  fmRes = nullptr;
}

}  // namespace
