/*
 * Drives the edit frames, the edit history and the log file the way a program and its user would,
 * and reads back values, shown texts, events and files. A frame is made on a plain widget, gets
 * its range first and then its value, either through a setter or as text put into its edit box and
 * committed. Both ways run the same chain of handlers, which may change the new value before it is
 * kept. The application object must exist before the first widget, so tests with widgets start
 * with xUiAppF. The log tests look at the file while the log is open, at standard error and at the
 * status line.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "KqComponentValue.h"
#include "KqEditHistory.h"
#include "KqLog2File.h"
#include "KqNumbers.h"
#include "KqPaintBox.h"
#include "KqUiTestSupport.h"
#include "KqVclEditBtnRow.h"
#include "KqVclEditNumTbrPntSize.h"
#include "KqVclEditVector.h"
#include "KqVclGui.h"
#include "TestKit.h"

namespace {

// Buttons with a caption only; the index -1 stands for no picture, which the width test of the
// button row relies on.
QList<TItemBtn> xItemsF(const QStringList& xCaptions) {
  QList<TItemBtn> x;
  for (const QString& s : xCaptions) x.append(TItemBtn{s, QString(), -1});
  return x;
}

// A popup stand-in that records how it was ended.
class TPopupHost : public QWidget, public IKqPopupHost {
 public:
  // Keeps the cancel flag of each call, so one list shows both how often the popup was ended and
  // whether it was accepted (false) or cancelled (true).
  void HideP(bool fCancel) override { xEnds << fCancel; }
  QList<bool> xEnds;
};

// Follows one text through the chain: validate, then change, then the value is kept. The counts
// matter as much as the texts, since a chain entered twice would show up as extra events.
TEST(KqVclEdit, ChangeChainRunsOnceAndIsNeverReEntered) {
  xUiAppF();
  TPopupHost xHost;
  auto* fr = xKqCreateF<TfrKqEditTxt>(&xHost);
  EXPECT_EQ(fr->WidthCaptionPerCent(), 33);
  QStringList xEvents;
  fr->OnValidate = [&](QObject*, QString& s) { xEvents << "validate " + s; };
  // The text comes by reference, so a handler replaces the value by assigning to it. Calling the
  // setter instead has no effect here, because the chain is already running.
  fr->OnChangeText = [&](QObject*, QString& s) {
    xEvents << "change " + s;
    fr->SetValueText("ignored");  // inside the chain: ignored
    if (s == "klein") s = "KLEIN";
  };
  fr->SetValueText("eins");
  fr->SetValueText("eins");  // the same text fires nothing
  EXPECT_EQ(xEvents, QStringList({"validate eins", "change eins"}));
  fr->SetValueText("klein");
  EXPECT_EQ(fr->ValueText(), "KLEIN");
  // Two events for "eins" and two for "klein". The handler's change to "KLEIN" starts no further
  // round.
  EXPECT_EQ(xEvents.size(), 4);

  xEvents.clear();
  fr->LockP();
  fr->UnlockP();
  EXPECT_TRUE(xEvents.isEmpty());
  fr->UnlockP();  // unlocked: runs the chain
  // The chain runs here although the text is the same as before: validate and change make two
  // events.
  EXPECT_EQ(xEvents.size(), 2);

  EXPECT_TRUE(fr->fInPopupF());
  // The changes made before this flag was set ended nothing, so the list below holds just the one
  // entry for "zu", not cancelled.
  fr->fPopupCloseOnChange = true;
  fr->SetValueText("zu");
  EXPECT_EQ(xHost.xEnds, QList<bool>{false});
  QWidget xPlain;
  auto* fr2 = xKqCreateF<TfrKqEditTxt>(&xPlain);
  EXPECT_FALSE(fr2->fInPopupF());
  // Asking for the popup is an error where no widget above the frame is a popup host; fInPopupF is
  // the question to ask first.
  EXPECT_THROW(fr2->xPopupF(), EOwnUnexpected);

  // the settings store reads and writes an edit frame's value text
  TComponentValue* xCv = TComponentValue::xInstF();
  xCv->SetP(fr2, "gespeichert", "");
  EXPECT_EQ(fr2->ValueText(), "gespeichert");
  EXPECT_EQ(xCv->sGetF(fr2, ""), "gespeichert");
}

TEST(KqVclEdit, TextEditShortensALongPathAroundTheDelimiter) {
  xUiAppF();
  QWidget xOwner;
  auto* fr = xKqCreateF<TfrKqEditTxt>(&xOwner);
  fr->resize(300, 20);
  fr->show();
  // 160 pixels are too few for the path of 52 characters, which forces the shortening.
  fr->edValue->setFixedWidth(160);
  QCoreApplication::processEvents();
  fr->sSufDelimiter = "\\";
  fr->SetDisplayPreSuf(true);
  const QString sPath = "C:\\Daten\\Projekte\\Halde\\Nord\\Messung\\punkte_2024.laz";
  fr->SetValueText(sPath);
  const QString sShown = fr->edValue->text();
  // The part after the last delimiter stays whole and the start is cut to fit, with " ... "
  // between them. Only the edit box shows the short form; the value stays the full path.
  EXPECT_TRUE(sShown.endsWith(" ... punkte_2024.laz")) << sShown.toStdString();
  EXPECT_TRUE(sShown.startsWith("C:\\Da")) << sShown.toStdString();
  EXPECT_EQ(fr->ValueText(), sPath);
}

TEST(KqEditHistory, KeepsTheNewestSixteenFirst) {
  xUiAppF();
  QStringList x16;
  for (int i = 0; i < 16; ++i) x16 << QString("e%1").arg(i);
  QPlainTextEdit xMmo;
  struct TCase {
    QStringList xBefore;
    QString sAdd;
    int iSize;
    QString sLast;
  };
  // Case 1: e15 is dropped and abc put in front, 16 again. Case 2: 15 entries and abc make 16.
  // Case 3: e15 is dropped, then e5 is found regardless of case and removed, which leaves 14, and
  // E5 in front makes 15.
  const TCase aCases[] = {{x16, "abc", 16, "e14"},
                          {x16.mid(0, 15), "abc", 16, "e14"},
                          {x16, "E5", 15, "e14"}};  // the oldest goes before the search
  for (const TCase& c : aCases) {
    QStringList x = c.xBefore;
    // The last argument is the highest index, not the count: 15 allows 16 entries. The memo is
    // rewritten to match the list.
    TKqEditHistory::HistItemAddP(c.sAdd, x, &xMmo, 15);
    EXPECT_EQ(x.size(), c.iSize);
    EXPECT_EQ(x.first(), c.sAdd);
    EXPECT_EQ(x.last(), c.sLast);
    EXPECT_EQ(xMmo.toPlainText(), x.join('\n'));
  }
  QStringList x = {"a"};
  // A text of blanks only is no entry and leaves the list as it was.
  TKqEditHistory::HistItemAddP("   ", x, &xMmo, 15);
  EXPECT_EQ(x, QStringList{"a"});

  QComboBox xCbx;
  xCbx.setEditable(true);
  xCbx.addItems({"b", "a"});
  // An entry that is already in the box moves to the front and stays the current one, instead of
  // appearing twice.
  TKqEditHistory::HistItemAddCbxP("a", &xCbx, &xMmo, 15);
  EXPECT_EQ(xCbx.itemText(0), "a");
  EXPECT_EQ(xCbx.currentText(), "a");
}

TEST(KqVclEditNum, ScaleStepFollowsTheRange) {
  struct TCase {
    double dRange, dStep;
    int iDecimals;
  };
  // Steps are powers of ten that cut the range into 40 to 1000 parts: 6 / 0.01 is 600, 0.05 /
  // 0.001 is 50. A range of 1000 takes 10, as 1 would already reach the limit. The decimals are
  // two more than the step needs, so 0.01 gives 4 and 10 gives 1, but never less than 0. The last
  // range is too small and falls back to 1.
  const TCase aCases[] = {{6, 0.01, 4},    {200, 1, 2},      {1000, 10, 1},  {720, 1, 2},
                          {1e6, 10000, 0}, {0.05, 0.001, 5}, {0.00001, 1, 0}};
  for (const TCase& c : aCases) {
    const TScaleStep x = xScaleStepF(0, c.dRange, 40, 1000);
    // The tolerance is relative, as the steps reach from 0.001 to 10000.
    EXPECT_NEAR(x.dStep, c.dStep, c.dStep * 1e-6) << c.dRange;
    EXPECT_EQ(x.iDecimals, c.iDecimals) << c.dRange;
  }
  EXPECT_EQ(dStepAmountF(1, Qt::ShiftModifier), 0.1);
  EXPECT_EQ(dStepAmountF(1, Qt::ControlModifier), 10);
  // Both keys together do not cancel out to 1; they make the finest step, a hundredth.
  EXPECT_EQ(dStepAmountF(1, Qt::ShiftModifier | Qt::ControlModifier), 0.01);
}

// A field takes any range and returns: a damaged file's bounds (1e38 and up,
// no end, no number) and a range too small to step. A range with a scale is
// cut into 40 to 1000 steps; the others step by 1.
TEST(KqVclEditNum, AnyRangeReturnsWithAStep) {
  xUiAppF();
  const double dInf = std::numeric_limits<double>::infinity(), dNaN = std::nan("");
  struct TCase {
    // The bounds -1.7e308 and 1.7e308 are finite, but their distance is beyond the largest double
    // and becomes infinite, so this range counts as one without a scale.
    double dMin, dMax;
    bool fScaled;
  } const aCases[] = {{0, 1e38, true},        {-2.5e37, 2.5e37, true}, {0, 9.5e40, true},
                      {-1e300, 1e300, true},  {0, 1.7e308, true},      {-1.7e308, 1.7e308, false},
                      {0, dInf, false},       {-dInf, 0, false},       {-dInf, dInf, false},
                      {dNaN, 1, false},       {0, dNaN, false},        {0, 1e-300, false},
                      {1e-300, 2e-300, false}};
  for (const TCase& c : aCases) {
    SCOPED_TRACE(testing::Message() << c.dMin << " .. " << c.dMax);
    const TScaleStep x = xScaleStepF(c.dMin, c.dMax, 40, 1000);
    if (c.fScaled) {
      const double dSteps = (c.dMax - c.dMin) / x.dStep;
      EXPECT_GE(dSteps, 40);
      EXPECT_LE(dSteps, 1000);
      EXPECT_EQ(x.iDecimals, 0);
    } else {
      EXPECT_EQ(x.dStep, 1);
      EXPECT_EQ(x.iDecimals, 0);
    }
    // the field with the 3D view's border of 2000 %, stepped, typed into and sized
    for (const double dBorder : {0.0, 2000.0}) {
      QWidget xOwner;
      auto* fr = xKqCreateF<TfrKqEditNum>(&xOwner);
      // The border is a percentage of the range added on both sides. At 2000 it is twenty times
      // the range, so 0 to 1.7e308 overflows even though the bounds given are finite.
      fr->MinMaxSetP(c.dMin, c.dMax, dBorder);
      // A step of zero, infinity or no number would spoil every later step, so this is checked
      // before the field is used.
      EXPECT_TRUE(std::isfinite(fr->Step()) && fr->Step() > 0) << fr->Step();
      fr->SetValueNum(5);
      fr->StepUpP(1);
      fr->edValue->setText(QStringLiteral("7"));
      fr->EditCommitP();
      EXPECT_FALSE(fr->edValue->text().isEmpty());
      fr->EditWidthAutoP();
    }
  }
  QWidget xOwner;
  auto* frV = xKqCreateF<TfrKqEditVector>(&xOwner);
  // Each axis gets its own range: x a scaled one, y an upper bound that is no number, z a lower
  // bound without end. A bad axis falls back to step 1 by itself.
  frV->RangeSetP({-2.5e37, 0, -dInf}, {2.5e37, dNaN, 9.5e40}, 2000);
  EXPECT_EQ(frV->frZ->Step(), 1);
}

TEST(KqVclEditNum, RangeSetInsideTheChainKeepsItClosed) {
  xUiAppF();
  QWidget xOwner;
  auto* fr = xKqCreateF<TfrKqEditNum>(&xOwner);
  fr->MinMaxSetP(0, 100, 0);
  int iChanges = 0;
  // The handler narrows the range to 50 while 80 is still being set. The range setter works on the
  // value too, and must neither start a second chain nor mark the running one as finished.
  fr->OnChangeNum = [&](QObject*, double&) {
    ++iChanges;
    fr->MinMaxSetP(0, 50, 0);
    EXPECT_TRUE(fr->InChange());
  };
  fr->SetValueNum(80);
  EXPECT_EQ(iChanges, 1);
  EXPECT_FALSE(fr->InChange());
  EXPECT_EQ(fr->Max(), 50);
}

TEST(KqVclEditNum, RangeStepsLimitsAndCommittedText) {
  xUiAppF();
  QWidget xOwner;
  auto* fr = xKqCreateF<TfrKqEditNum>(&xOwner);
  // Bounds given in the wrong order are swapped. The range of 10 then gets the step 0.1, which
  // makes 100 steps, and 3 decimals.
  fr->MinMaxSetP(10, 0, 0);
  EXPECT_EQ(fr->Min(), 0);
  EXPECT_EQ(fr->Max(), 10);
  EXPECT_NEAR(fr->Step(), 0.1, 1e-6);
  EXPECT_EQ(fr->Decimals(), 3);
  // A border of 10 % of the range 100 adds 10 at each end.
  fr->MinMaxSetP(0, 100, 10);
  EXPECT_EQ(fr->Min(), -10);
  EXPECT_EQ(fr->Max(), 110);
  const TScaleStep x = xScaleStepF(-10, 110, 40, 1000);
  EXPECT_EQ(fr->Step(), x.dStep);
  EXPECT_EQ(fr->Decimals(), x.iDecimals);
  fr->SetStepManual(true);
  fr->SetStep(7);
  // With a manual step the range changes neither step nor decimals. Otherwise 0 to 1 would bring
  // 0.01 and 4 decimals here.
  fr->MinMaxSetP(0, 1, 0);
  EXPECT_EQ(fr->Step(), 7);
  EXPECT_EQ(fr->Decimals(), x.iDecimals);
  fr->SetDecimals(12);
  EXPECT_EQ(fr->Decimals(), 10);

  fr->SetStepManual(false);
  fr->MinMaxSetP(0, 5000, 0);
  // Must follow MinMaxSetP: the range of 5000 gives the step 10 and with it one decimal only.
  fr->SetDecimals(2);
  fr->SetValueNum(1234.5);
  EXPECT_EQ(fr->edValue->text(), "1,234.50");
  fr->SetValueNum(9999);
  EXPECT_EQ(fr->ValueNum(), 5000);  // clamped
  // With two decimals set, "12,5" is read as 12.5; with none, "1,500" further down is read as
  // 1500.
  fr->edValue->setText("12,5");
  fr->EditCommitP();
  EXPECT_EQ(fr->ValueNum(), 12.5);
  fr->edValue->setText("keine Zahl");
  fr->EditCommitP();
  EXPECT_EQ(fr->ValueNum(), 12.5);  // unreadable text keeps the value
  fr->SetDecimals(0);
  fr->edValue->setText("1,500");
  fr->EditCommitP();
  EXPECT_EQ(fr->ValueNum(), 1500);

  // arrow keys and steps
  fr->SetStep(10);
  // From 1500, Shift takes a tenth of the step 10 and gives 1501; Control takes ten times the
  // step, 100, and gives 1401.
  QTest::keyClick(fr->edValue, Qt::Key_Up, Qt::ShiftModifier);
  EXPECT_EQ(fr->ValueNum(), 1501);
  QTest::keyClick(fr->edValue, Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(fr->ValueNum(), 1401);
  fr->SetValueNum(5000);
  fr->StepUpP(1);
  EXPECT_EQ(fr->ValueNum(), 5000);
  // Without wrapping a step beyond the end stays at 5000. With it, a step up from the maximum
  // lands exactly on the minimum, and a step down from there on the maximum.
  fr->SetWrapMinMax(true);
  fr->StepUpP(1);
  EXPECT_EQ(fr->ValueNum(), 0);
  fr->StepDnP(1);
  EXPECT_EQ(fr->ValueNum(), 5000);

  // a value handler sees and may change every new value
  fr->OnChangeNum = [](QObject*, double& d) { d = std::floor(d / 100) * 100; };
  fr->SetValueNum(1234);
  EXPECT_EQ(fr->ValueNum(), 1200);
}

TEST(KqVclEditNum, HeldButtonRepeatsFasterAndFaster) {
  xUiAppF();
  QWidget xOwner;
  auto* fr = xKqCreateF<TfrKqEditNum>(&xOwner);
  xOwner.show();
  fr->show();
  QList<int> xIntervals;
  // This slot runs after the frame's own, which has then already shortened the interval. That is
  // why the list starts with 180 and not with the 200 of the press.
  QObject::connect(fr->tmRepeat, &QTimer::timeout, fr, [&] { xIntervals << fr->tmRepeat->interval(); });
  QTest::mousePress(fr->pbxUp, Qt::LeftButton);
  EXPECT_EQ(fr->tmRepeat->interval(), 200);
  QElapsedTimer t;
  // Ten ticks need about 1.1 seconds (200 + 180 + ... + 60 + 40 + 40 ms); the 30 seconds in the
  // loop only keep a stuck timer from hanging the test.
  t.start();
  while (xIntervals.size() < 10 && t.elapsed() < 30000) QTest::qWait(5);
  QTest::mouseRelease(fr->pbxUp, Qt::LeftButton);
  EXPECT_FALSE(fr->tmRepeat->isActive());
  // Each tick takes 20 ms off until 40 is reached. Only the first ten are compared, as more may
  // arrive before the button is released.
  EXPECT_EQ(xIntervals.mid(0, 10), QList<int>({180, 160, 140, 120, 100, 80, 60, 40, 40, 40}));
  EXPECT_GE(fr->ValueNum(), 10);  // one step per tick, plus the click
}

TEST(KqVclEditNum, TrackBarPointSizeAndVector) {
  xUiAppF();
  QWidget xOwner;
  auto* fr = xKqCreateF<TfrKqEditNumTbr>(&xOwner);
  fr->MinMaxSetP(0, 1, 0);
  fr->SetDecimals(2);
  // The track bar knows whole numbers only, so two decimals need the factor 100: the range 0 to 1
  // becomes 0 to 100, and position 37 means 0.37.
  EXPECT_EQ(fr->TbrFactor(), 100);
  EXPECT_EQ(fr->tbr->maximum(), 100);
  fr->tbr->setValue(37);
  EXPECT_DOUBLE_EQ(fr->ValueNum(), 0.37);
  fr->SetValueNum(0.5);
  EXPECT_EQ(fr->tbr->value(), 50);
  fr->mniCenter->trigger();
  EXPECT_DOUBLE_EQ(fr->ValueNum(), 0.5);
  fr->SetAlignTbr(atBottom);
  EXPECT_EQ(fr->height(), iPpiScaleF(fr, 38));

  auto* frPs = xKqCreateF<TfrKqEditNumTbrPntSize>(&xOwner);
  frPs->MinMaxSetP(1, 11, 0);
  frPs->SetStepManual(true);
  frPs->SetStep(1);
  frPs->SetValueNum(1);
  // The dot grows with the value, from 30 % at the minimum to 100 % at the maximum, so the
  // smallest size can still be seen.
  EXPECT_EQ(frPs->iDotPercentF(), 30);
  frPs->SetValueNum(11);
  EXPECT_EQ(frPs->iDotPercentF(), 100);
  xOwner.show();
  QTest::mouseClick(frPs->pbx, Qt::LeftButton);  // two steps, wrapping at the end
  EXPECT_EQ(frPs->ValueNum(), 1);
  // With Control a click makes a single step, from 1 to 2; a plain click would go on to 3.
  QTest::mouseClick(frPs->pbx, Qt::LeftButton, Qt::ControlModifier);
  EXPECT_EQ(frPs->ValueNum(), 2);

  auto* frV = xKqCreateF<TfrKqEditVector>(&xOwner);
  // The frame stays disabled until InitP has given it a kind and a range.
  EXPECT_FALSE(frV->isEnabled());
  frV->InitP(evtUser, 2, -100, 100, 1);
  EXPECT_TRUE(frV->frX->isEnabled());
  QList<TAffineVector> xSeen;
  frV->OnChangeCoordinates = [&](QObject*, TAffineVector& x) { xSeen << x; };
  // Three numbers typed into the x field are spread over x, y and z, so a whole coordinate can be
  // entered at once.
  frV->frX->edValue->setText("1 2 3");
  QTest::keyClick(frV->frX->edValue, Qt::Key_Return);
  EXPECT_EQ(frV->ValueCoordinates(), (TAffineVector{1, 2, 3}));
  frV->frZ->edValue->setText("4  5");  // two numbers into z: one (unreadable) number text
  QTest::keyClick(frV->frZ->edValue, Qt::Key_Return);
  EXPECT_EQ(frV->ValueCoordinates(), (TAffineVector{1, 2, 3}));
  frV->SetValueCoordinates({7, 8, 9});
  EXPECT_EQ(frV->frY->ValueNum(), 8);
  EXPECT_EQ(xSeen.last(), (TAffineVector{7, 8, 9}));
  // A northing of a projected system keeps its centimetres, typed or set.
  frV->InitP(evtUser, 2, -1e7, 1e7, 1);
  frV->frY->edValue->setText("5420075.19");
  QTest::keyClick(frV->frY->edValue, Qt::Key_Return);
  // Compared exactly: a single-precision number of this size has a spacing of 0.5 and would turn
  // 5420075.19 into 5420075.
  EXPECT_EQ(xSeen.last()[1], 5420075.19);
  frV->SetValueCoordinates({480061.37, -5420075.81, 274.92});
  EXPECT_EQ(frV->ValueCoordinates()[1], -5420075.81);
  // For evtNormal the zeros passed here do not count: the frame takes 5 decimals and the maximum 1
  // by itself.
  frV->InitP(evtNormal, 0, 0, 0, 0);
  EXPECT_EQ(frV->frX->Decimals(), 5);
  EXPECT_EQ(frV->frX->Max(), 1);
}

// A panel that fits its edits to their texts resizes them while a new value is
// being shown: the edit box still shows the new value, not the one before.
TEST(KqVclEdit, NewValueStaysShownWhenTheEditIsResizedWhileShowingIt) {
  xUiAppF();
  QWidget xOwner;
  xOwner.resize(400, 120);
  auto* frTxt = xKqCreateF<TfrKqEditTxt>(&xOwner);
  auto* frNum = xKqCreateF<TfrKqEditNumTbr>(&xOwner);
  frNum->move(0, 40);
  frNum->resize(300, 20);
  frNum->SetCaption("Z scale");
  frNum->MinMaxSetP(0, 6, 0);
  frTxt->SetValueText("alt");
  xOwner.show();
  QApplication::processEvents();
  // Each change of text switches the panel between 150 and 160 pixels, so a real resize happens
  // every time, in the middle of showing the value. A resize that showed the text anew from an old
  // value would bring back "alt".
  for (TfrKqEditTxt* fr : {static_cast<TfrKqEditTxt*>(frTxt), static_cast<TfrKqEditTxt*>(frNum)})
    QObject::connect(fr->edValue, &QLineEdit::textChanged, fr,
                     [fr] { fr->pnlEdit->setFixedWidth(fr->pnlEdit->width() == 150 ? 160 : 150); });
  frTxt->SetValueText("neu");
  EXPECT_EQ(frTxt->edValue->text(), "neu");
  frNum->SetValueNum(1);
  EXPECT_EQ(frNum->ValueNum(), 1);
  EXPECT_EQ(frNum->edValue->text(), sFloatThousandsF(1, frNum->Decimals()));
  frNum->SetValueNum(2.5);
  EXPECT_EQ(frNum->edValue->text(), sFloatThousandsF(2.5, frNum->Decimals()));
}

TEST(KqVclEditBtnRow, ButtonsAreReusedMarkedAndLaidOut) {
  xUiAppF();
  auto* fr = xKqCreateF<TfrKqEditBtnRow>(nullptr);
  // Made without an owner, so the pointer has to delete it.
  std::unique_ptr<TfrKqEditBtnRow> xKeep(fr);
  fr->Align = alLeft;
  fr->InitBtnP(xItemsF({"a", "b", "c", "d", "e"}));
  QPushButton* xThird = fr->findChild<QPushButton*>("btnKqEditBtnRow2");
  ASSERT_NE(xThird, nullptr);
  // Going from five buttons to three keeps the first three objects and gives them new captions.
  // The pointer to the third must stay valid, as the test goes on using it.
  fr->InitBtnP(xItemsF({"eins", "zw", "drei"}));
  EXPECT_EQ(fr->findChildren<QPushButton*>().size(), 3);
  EXPECT_EQ(fr->findChild<QPushButton*>("btnKqEditBtnRow2"), xThird);
  EXPECT_EQ(xThird->text(), "drei");

  int iSeen = -1;
  fr->OnChange = [&](QObject*) { iSeen = fr->ItemIndex(); };
  fr->SetValueText("2");
  EXPECT_EQ(fr->ItemIndex(), 2);
  EXPECT_EQ(iSeen, 2);  // the change event sees the new index
  fr->OnChange = nullptr;
  // The marker frames the chosen button one pixel outside on each side.
  EXPECT_EQ(fr->xShp->geometry(), xThird->geometry().adjusted(-1, -1, 1, 1));
  // A text that is no number marks the first button.
  fr->SetValueText("x");
  EXPECT_EQ(fr->ItemIndex(), 0);
  QTest::mouseClick(xThird, Qt::LeftButton);
  EXPECT_EQ(fr->ValueText(), "2");

  // without a form: 8 pixels per character, + 8 without a picture
  fr->InitBtnP(xItemsF({"ab", "abcd"}));
  const QList<QPushButton*> xBtns = fr->findChildren<QPushButton*>();
  // Two characters make 2 * 8 + 8 = 24 pixels, four make 4 * 8 + 8 = 40; the row itself is 10
  // pixels wider than both together.
  EXPECT_EQ(xBtns[0]->width(), 24);
  EXPECT_EQ(xBtns[1]->width(), 40);
  EXPECT_EQ(fr->width(), 74);

  // aligned to the top, the buttons share the panel in proportion
  QWidget xForm;
  auto* frTop = xKqCreateF<TfrKqEditBtnRow>(&xForm);
  frTop->resize(400, 24);
  frTop->pnlEdit->resize(400, 20);
  frTop->InitBtnP(xItemsF({"ab", "abcd"}));
  const QList<QPushButton*> x2 = frTop->findChildren<QPushButton*>();
  const QFontMetrics xFm(xForm.font());
  const int n0 = xFm.horizontalAdvance("ab") + 8, n1 = xFm.horizontalAdvance("abcd") + 8,
            w = frTop->pnlEdit->width();
  // Each button gets its share by its natural width, which is text plus 8: with 24 and 40, a panel
  // of 400 pixels is split into 150 and 250.
  EXPECT_EQ(x2[0]->width(), n0 * w / (n0 + n1));
  EXPECT_EQ(x2[1]->width(), n1 * w / (n0 + n1));
}

// The lines go after what the file holds: another instance on the data
// folder may have written its first lines before this one's log is made
// (the folder's owner starts the file anew when it takes the folder's lock).
TEST(KqLog2File, OneLinePerEntryFlushedAtOnce) {
  xUiAppF();
  testkit::TempDir xDir;
  const QString sFn = QString::fromStdString((xDir.path() / "t.log").string());
  testkit::writeFile(xDir.path() / "t.log", "Zeile der anderen Instanz\r\n");
  TKqLog2File xLog(nullptr, sFn);
  xLog.DoLogP("Datei geladen", ltWarning, {}, nullptr);
  xLog.DoLogP("zwei\nZeilen", ltDebug, {}, nullptr);
  const QString s = QString::fromStdString(testkit::readFile(xDir.path() / "t.log"));  // before closing
  QStringList xLines = s.split("\r\n");
  // The other instance's line, the startup line, two entries and the empty rest after the last
  // line end. The line feed inside an entry is kept as it is and does not count, since lines end
  // with CR LF.
  ASSERT_EQ(xLines.size(), 5) << s.toStdString();
  EXPECT_EQ(xLines.takeFirst(), "Zeile der anderen Instanz");
  // The time with milliseconds and its blank take 13 characters, hence left(13) and mid(13); after
  // them comes the letter or sign of the entry's kind.
  static const QRegularExpression xTime("^\\d\\d:\\d\\d:\\d\\d \\d\\d\\d $");
  EXPECT_TRUE(xTime.match(xLines[0].left(13)).hasMatch()) << xLines[0].toStdString();
  EXPECT_EQ(xLines[0].mid(13), "  ### startup");
  EXPECT_EQ(xLines[1].mid(13), "W Datei geladen");
  EXPECT_EQ(xLines[2].mid(13), ". zwei\nZeilen");
  EXPECT_EQ(xLines[3], "");
  EXPECT_THROW(xLog.LogShowP(), EOwnNonFatal);
  TKqLog2File xBroken(nullptr, "/nonexistent/dir/t.log");
  // Logging must not throw into its caller, even where the file cannot be opened.
  EXPECT_NO_THROW(xBroken.DoLogP("verloren", ltInfo, {}, nullptr));
}

// A log that cannot be written (a full disk, a folder that is not there)
// says so once, with the system's reason, on standard error and in the
// status line, however many entries it then loses.
TEST(KqLog2File, AFailingLogIsReportedOnce) {
  xUiAppF();
  // the missing folder always; the full disk where the system has one to fill
  std::vector<std::pair<const char*, int>> axCases{{"/nonexistent/dir/t.log", ENOENT}};
  // This device can be opened and fails on writing, whereas the missing folder already fails on
  // opening, so the two cases take different ways to the report.
  if (QFileInfo::exists("/dev/full")) axCases.push_back({"/dev/full", ENOSPC});
  for (const auto& [sFn, iErrno] : axCases) {
    TRecordingSink xSink(true);
    testing::internal::CaptureStderr();
    {
      TKqLog2File xLog(nullptr, sFn);
      // Three entries are lost, but only one message may come. The log is closed at the end of
      // this block, so a message made while closing would be counted as well.
      for (int i = 0; i < 3; ++i) EXPECT_NO_THROW(xLog.DoLogP("verloren", ltWarning, {}, nullptr));
    }
    const QString sErr = QString::fromStdString(testing::internal::GetCapturedStderr()).trimmed();
    EXPECT_EQ(sErr.count('\n'), 0) << sErr.toStdString();
    EXPECT_TRUE(sErr.contains(sFn)) << sErr.toStdString();
    EXPECT_TRUE(sErr.endsWith(QString::fromLocal8Bit(std::strerror(iErrno)))) << sErr.toStdString();
    ASSERT_EQ(xSink.xStatus.size(), 1) << sFn;
    EXPECT_EQ(xSink.xStatus[0], sErr);
  }
  // The disk fills up within a line (a file-size limit in a child): the
  // reason is the system's, not an unknown one.
  testkit::TempDir xDir;
  const QString sFn = QString::fromStdString((xDir.path() / "t.log").string());
  // The size limit holds for a whole process, so it is set in a child and cannot disturb the other
  // tests.
  const int iCode = testkit::runInChild(
      [&] {
        TRecordingSink xSink(true);
        testing::internal::CaptureStderr();
        {
          TKqLog2File xLog(nullptr, sFn);
          // 300 characters cannot fit into the 200 bytes allowed, so the limit is hit in the
          // middle of this entry.
          xLog.DoLogP(QString(300, u'x'), ltWarning, {}, nullptr);
        }
        const QString sErr = QString::fromStdString(testing::internal::GetCapturedStderr()).trimmed();
        // Printed so that the test's output shows the reason found when the exit code is not 0.
        std::fprintf(stdout, "%s\n", sErr.toLocal8Bit().constData());
        return sErr.endsWith(QString::fromLocal8Bit(std::strerror(EFBIG))) ? 0 : 2;
      },
      {.fileSize = 200});
  EXPECT_EQ(iCode, 0) << "the reason of a write cut short";
  // A write that reaches the limit first stores what still fits; only the attempt to write the
  // rest fails with EFBIG. A file of exactly 200 bytes shows that the rest was tried.
  EXPECT_EQ(QFileInfo(sFn).size(), 200) << "the line went on up to the limit";
}

}  // namespace
