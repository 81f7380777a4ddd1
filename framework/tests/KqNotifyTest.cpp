/*
 * Checks how notifiers call their subscribers, how the list classes iterate and own items, and how
 * QObjects are named and owned. The notifier tests register callbacks, send a value and compare
 * what the callbacks recorded; errors from callbacks are read from a recording sink or a global
 * exception hook. The list tests pass callbacks whose boolean result decides whether the iteration
 * goes on. The component tests build small object trees, move one object to another Qt parent and
 * show that naming, walking and deletion still follow the recorded owner.
 */
#include <gtest/gtest.h>

#include <QObject>
#include <QPointer>

#include "KqComponent.h"
#include "KqLists.h"
#include "KqNotify.h"
#include "KqTestSupport.h"

namespace {

struct TSubscriber {
  void OnValue(const QString& s) { xGot << s; }
  QStringList xGot;
};

TEST(KqNotify, SubscribersAreCalledOnceInOrderAndRemovable) {
  QObject xOwner;
  auto* xNoti = new TKqNotifier<QString>(&xOwner);
  xNoti->NotifyP("nobody listens");
  QStringList xCalls;
  auto xA = TKqNotifier<QString>::xProcF([&](const QString& s) { xCalls << "a" + s; });
  TSubscriber xSub;
  xNoti->AddP(xA);
  // Adding the same callback again changes nothing. A method subscriber is recognised by its
  // object and method together, so four calls leave two subscribers.
  xNoti->AddP(xA);
  xNoti->AddP(&xSub, &TSubscriber::OnValue);
  xNoti->AddP(&xSub, &TSubscriber::OnValue);
  EXPECT_EQ(xNoti->iCountF(), 2);
  xNoti->NotifyP("1");
  EXPECT_EQ(xCalls, QStringList{"a1"});
  EXPECT_EQ(xSub.xGot, QStringList{"1"});
  xNoti->RemoveP(&xSub, &TSubscriber::OnValue);
  xNoti->RemoveP(xA);
  // Removing a callback that is no longer registered is allowed and does nothing.
  xNoti->RemoveP(xA);
  xNoti->NotifyP("2");
  EXPECT_EQ(xCalls.size(), 1);
  QPointer<QObject> xWatch(xNoti);
  EXPECT_EQ(xNoti->parent(), &xOwner);
}

TEST(KqNotify, AThrowingSubscriberDoesNotStopTheOthers) {
  TRecordingSink xSink;
  QObject xOwner;
  TKqNotifier<int> xNoti(&xOwner);
  xNoti.setObjectName("notiTest");
  QList<int> xGot;
  auto xThrow = TKqNotifier<int>::xProcF([](const int&) { throw EOwnGeneral("kaputt"); });
  auto xAbort = TKqNotifier<int>::xProcF([](const int&) { throw EAbort(); });
  auto xOk = TKqNotifier<int>::xProcF([&](const int& i) { xGot << i; });
  xNoti.AddP(xThrow);
  xNoti.AddP(xAbort);
  xNoti.AddP(xOk);
  // The throwing callbacks come first on purpose: the value reaches xOk only if NotifyP catches
  // each exception separately and goes on.
  EXPECT_NO_THROW(xNoti.NotifyP(5));
  EXPECT_EQ(xGot, QList<int>{5});
  ASSERT_EQ(xSink.xEntries.size(), 1) << "the abort stays silent";
  // The text before the colon is the notifier's object name "notiTest" without its lower-case
  // prefix.
  EXPECT_EQ(xSink.xEntries.first().sText, "Test: kaputt");

  QObject* xSender = nullptr;
  // The hook is global and receives the notifier as the sender. It refers to a local variable, so
  // it must be reset before the test ends.
  xOnApplicationException = [&](QObject* x) { xSender = x; };
  xNoti.NotifyP(6);
  xOnApplicationException = nullptr;
  EXPECT_EQ(xSender, &xNoti);
}

TEST(KqNotify, LockCountIsBookkeepingOnly) {
  // The second argument starts the notifier locked, yet the value sent below is still delivered.
  TKqNotifier<int> xNoti(nullptr, true);
  EXPECT_TRUE(xNoti.fIsLockedF());
  int iCalls = 0;
  auto xP = TKqNotifier<int>::xProcF([&](const int&) { ++iCalls; });
  xNoti.AddP(xP);
  xNoti.NotifyP(1);
  EXPECT_EQ(iCalls, 1);
  xNoti.UnlockP();
  // One unlock more than there were locks. The count stops at zero, otherwise the single LockP
  // below would not lock again.
  xNoti.UnlockP();
  EXPECT_FALSE(xNoti.fIsLockedF());
  xNoti.LockP();
  EXPECT_TRUE(xNoti.fIsLockedF());
}

TEST(KqLists, ReverseIterationBeforeAnItem) {
  const TListIt<QString> xList{"a", "b", "c", "d"};
  QStringList xSeen;
  // Returning false asks for the next item, so this callback sees the whole range.
  auto xCollect = [&](const QString& s) {
    xSeen << s;
    return false;
  };
  // Starts at the item before "c" and runs to the front. The result is false because no callback
  // returned true.
  EXPECT_FALSE(xList.fIterateReverseBeforeThisTillTrueF("c", xCollect));
  EXPECT_EQ(xSeen, (QStringList{"b", "a"}));
  xSeen.clear();
  EXPECT_TRUE(xList.fIterateReverseBeforeThisTillTrueF("c", [&](const QString& s) {
    xSeen << s;
    return true;
  }));
  EXPECT_EQ(xSeen, QStringList{"b"});
  xSeen.clear();
  // Nothing lies before the first item, and an item that is not in the list gives no starting
  // point, so neither call visits anything.
  EXPECT_FALSE(xList.fIterateReverseBeforeThisTillTrueF("a", xCollect));
  EXPECT_FALSE(xList.fIterateReverseBeforeThisTillTrueF("x", xCollect));
  EXPECT_TRUE(xSeen.isEmpty());

  EXPECT_TRUE(xList.fIterateTillTrueF([](const QString& s) { return s == "b"; }));
  EXPECT_FALSE(xList.fIterateReverseTillTrueF([](const QString& s) { return s == "x"; }));
  TListIt<int> xInts;
  EXPECT_TRUE(xInts.fAddUniqueF(1));
  EXPECT_FALSE(xInts.fAddUniqueF(1));
  EXPECT_EQ(xInts.size(), 1);

  TObjectListIt<QString> xOwned;
  auto xItem = std::make_unique<QString>("x");
  QString* xRaw = xItem.get();
  EXPECT_TRUE(xOwned.fAddUniqueF(xItem));
  // A second owner of the same pointer, made only to offer the duplicate. It has to give the
  // pointer up with release() below, or the string would be deleted twice.
  std::unique_ptr<QString> xSame(xRaw);
  EXPECT_FALSE(xOwned.fAddUniqueF(xSame));
  (void)xSame.release();
  EXPECT_EQ(xOwned.Count(), 1);
}

TEST(KqLists, RingKeepsTheNewestValues) {
  TArrayRing<double> xRing(3, 0);
  for (unsigned i = 0; i < 4; ++i) EXPECT_EQ(xRing.Get(i), 0);
  // The ring holds three values, so adding 4 overwrites 1. Index 0 is the newest value and higher
  // indexes go back in time; index 3 wraps round to the newest again.
  for (double d : {1, 2, 3, 4}) xRing.Add(d);
  EXPECT_EQ(xRing.Get(0), 4);
  EXPECT_EQ(xRing.Get(1), 3);
  EXPECT_EQ(xRing.Get(2), 2);
  EXPECT_EQ(xRing.Get(3), 4);
  xRing.Clear();
  EXPECT_EQ(xRing.Get(0), 0);
}

// Q_OBJECT gives the class its own meta-object and thus its own class name; the moc include at the
// end of the file supplies the code for it.
class TfrKqSample : public QObject {
  Q_OBJECT
};

TEST(KqComponent, NamesAndIds) {
  TfrKqSample xFrame;
  xFrame.setObjectName("frSample");
  EXPECT_EQ(sClassNameShortF(&xFrame), "KqSample");
  EXPECT_EQ(sClassInfoF(&xFrame), "KqSample");
  QObject xPlain;
  EXPECT_EQ(sClassNameShortF(&xPlain), "QObject");
  struct Case {
    const char* sName;
    const char* sWant;
  };
  // The expected texts fit one rule: leading lower-case letters are dropped as long as at least
  // four characters remain. "btnOkay" loses three letters, "btnOk" only one, and "ab" none.
  for (const Case& c :
       std::vector<Case>{{"btnOkay", "Okay"}, {"btnOk", "tnOk"}, {"ab", "ab"}, {"Ok", "Ok"}}) {
    QObject x;
    x.setObjectName(c.sName);
    EXPECT_EQ(sCompInfoF(&x), c.sWant) << c.sName;
  }
  auto* xBtn = new QObject(&xFrame);
  xBtn->setObjectName("btnSave");
  EXPECT_EQ(sNameFullF(xBtn), "Sample.Save");
}

TEST(KqComponent, OwnerWalksFollowTheOwnerNotTheVisualParent) {
  auto* xOwner = new QObject;
  xOwner->setObjectName("fmMain");
  auto* xA = new QObject(xOwner);
  xA->setObjectName("frA");
  auto* xB = new QObject(xOwner);
  xB->setObjectName("frB");
  QObject xDockPanel;
  // Records the owner before setParent changes the Qt parent. xA and xC need no such call, since
  // their Qt parent counts as the owner.
  ComponentOwnerSetP(xB, xOwner);
  xB->setParent(&xDockPanel);  // moved under another visual parent
  auto* xC = new QObject(xOwner);
  xC->setObjectName("frB1");
  auto* xInner = new QObject(xB);
  xInner->setObjectName("edInner");

  EXPECT_EQ(xComponentOwnerF(xB), xOwner);
  EXPECT_EQ(xComponentsF(xOwner), (QList<QObject*>{xA, xB, xC}));
  EXPECT_TRUE(xComponentsF(&xDockPanel).isEmpty());
  // "frB" is too short to lose its prefix, while "fmMain" and "edInner" do lose theirs.
  EXPECT_EQ(sNameFullF(xInner), "Main.frB.Inner");
  // A number is appended, counting from 0, until the name is free. Here "frB1" is taken but "frB0"
  // is not.
  EXPECT_EQ(sComponentNameUniqueF("frB", xOwner), "frB0");
  EXPECT_EQ(sComponentNameUniqueF("frA", xOwner), "frA0");
  auto* xA0 = new QObject(xOwner);
  xA0->setObjectName("FRA0");
  // Names are compared without regard to case, so "FRA0" blocks "frA0".
  EXPECT_EQ(sComponentNameUniqueF("frA", xOwner), "frA1");

  QStringList xVisited;
  EXPECT_TRUE(fIterateComponentOkF(xOwner, [&](QObject* x) {
    xVisited << x->objectName();
    return false;
  }));
  // The root comes first, then its components from last to first, each directly followed by its
  // own: "edInner" comes right after "frB". The walk returns true when no callback stopped it.
  EXPECT_EQ(xVisited, (QStringList{"fmMain", "FRA0", "frB1", "frB", "edInner", "frA"}));
  EXPECT_FALSE(fIterateComponentOkF(xOwner, [](QObject* x) { return x->objectName() == "edInner"; }));

  QPointer<QObject> xWatchB(xB), xWatchInner(xInner);
  delete xOwner;
  EXPECT_TRUE(xWatchB.isNull()) << "the owner frees what it owns, wherever it is shown";
  EXPECT_TRUE(xWatchInner.isNull());
  EXPECT_TRUE(xDockPanel.children().isEmpty());
}

}  // namespace

#include "KqNotifyTest.moc"
