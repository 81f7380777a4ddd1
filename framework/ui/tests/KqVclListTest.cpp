// The frame list: adding up to the limit, deleting with re-selection, moves
// at the ends, Count and MinItems, an item's colour following the focus.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "KqGui.h"
#include "KqRes.h"
#include "KqUiTestSupport.h"
#include "KqVclList.h"

namespace {

// A list that records its hooks; items show their name.
class TfrProbeList : public TfrKqVclList {
  Q_OBJECT
 public:
  using TfrKqVclList::TfrKqVclList;
  void ItemDeleteBeforeP(TfrKqVclLitem* x, int i) override { asHooks << "del " + x->objectName() + " " + QString::number(i); }
  void ListItemChangedP(TfrKqVclLitem* x) override { ++iChanged, xLast = x; }
  QStringList asHooks;
  int iChanged = 0;
  TfrKqVclLitem* xLast = nullptr;
};

TfrProbeList* xListF(QWidget* xOwner) {
  auto* x = xKqCreateF<TfrProbeList>(xOwner);
  x->xClassItem = [](QObject* AOwner) {
    auto* xItem = xKqCreateF<TfrKqVclLitem>(AOwner);
    auto* xLb = new QLabel(xItem);
    xLb->setObjectName("xlbName");
    xLb->move(6, 5);
    return xItem;
  };
  return x;
}

QString sNamesF(TfrKqVclList* x) {
  QStringList as;
  x->IterateItemsP([&as](TfrKqVclLitem* i) { as << i->objectName(); });
  return as.join(',');
}

TEST(KqVclList, AddsDeletesAndMoves) {
  xUiAppF();
  QWidget xForm;
  TfrProbeList* x = xListF(&xForm);
  EXPECT_FALSE(x->acDelete->isEnabled());
  for (int i = 0; i < 3; ++i) x->acAdd->trigger();
  EXPECT_EQ(sNamesF(x), QStringLiteral("frVi0,frVi1,frVi2"));
  EXPECT_EQ(x->FrLitem(), x->Item(2));
  EXPECT_FALSE(x->acMoveDown->isEnabled());
  x->acMoveDownExecute();  // at the end: nothing
  EXPECT_EQ(sNamesF(x), QStringLiteral("frVi0,frVi1,frVi2"));
  x->acMoveUp->trigger();
  EXPECT_EQ(sNamesF(x), QStringLiteral("frVi0,frVi2,frVi1"));
  EXPECT_EQ(x->FrLitem()->Index(), 1);
  x->SetFrLitem(x->Item(0));
  x->acMoveUpExecute();
  EXPECT_EQ(sNamesF(x), QStringLiteral("frVi0,frVi2,frVi1"));
  // Delete selects the item now at the index, or the last.
  x->SetFrLitem(x->Item(1));
  x->acDelete->trigger();
  EXPECT_EQ(sNamesF(x), QStringLiteral("frVi0,frVi1"));
  EXPECT_EQ(x->FrLitem()->objectName(), QStringLiteral("frVi1"));
  x->acDelete->trigger();
  EXPECT_EQ(x->FrLitem()->objectName(), QStringLiteral("frVi0"));
  x->acDelete->trigger();
  EXPECT_EQ(x->FrLitem(), nullptr);
  EXPECT_EQ(x->asHooks, (QStringList{"del frVi2 1", "del frVi1 1", "del frVi0 0"}));
  EXPECT_FALSE(x->fNextF());
}

TEST(KqVclList, LimitsCountAndMinItems) {
  xUiAppF();
  QWidget xForm;
  TfrProbeList* x = xListF(&xForm);
  x->SetCount(99);
  EXPECT_TRUE(x->acAdd->isEnabled());
  x->SetCount(100);
  EXPECT_FALSE(x->acAdd->isEnabled());
  x->xItemAddF();  // code still adds
  EXPECT_EQ(x->Count(), 101);
  x->SetCount(0);
  EXPECT_EQ(x->Count(), 0);
  EXPECT_EQ(x->FrLitem(), nullptr);
  EXPECT_TRUE(x->asHooks.isEmpty());  // no delete hook
  x->SetMinItems(2);
  EXPECT_EQ(x->Count(), 2);
  EXPECT_EQ(x->FrLitem(), x->Item(1));
  EXPECT_FALSE(x->acDelete->isEnabled());
  x->xItemAddF();
  EXPECT_TRUE(x->acDelete->isEnabled());
  EXPECT_TRUE(x->fItemFirstOkF());
  EXPECT_TRUE(x->fNextF());
  EXPECT_TRUE(x->fPrevF());
  EXPECT_FALSE(x->fPrevF());
}

// An item shows the highlight colour while the focus is in it, whether the
// focus came by a click on the item or into one of its controls, and the
// button colour once the focus went elsewhere; it stays selected meanwhile.
TEST(KqVclList, AnItemsColourFollowsTheFocus) {
  xUiAppF();
  QWidget xForm;
  auto* xLay = new QVBoxLayout(&xForm);
  TfrProbeList* x = xListF(&xForm);
  x->xClassItem = [](QObject* AOwner) {
    auto* xItem = xKqCreateF<TfrKqVclLitem>(AOwner);
    auto* xEd = new QLineEdit(xItem);
    xEd->setObjectName("edValue");
    return xItem;
  };
  auto* edOutside = new QLineEdit(&xForm);
  xLay->addWidget(x);
  xLay->addWidget(edOutside);
  for (int i = 0; i < 2; ++i) x->xItemAddF();
  xForm.show();
  xForm.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&xForm));
  const QColor xHighlight = xQColorF(xClStyleHighlight), xFace = xQColorF(xClStyleBtnFace);
  ASSERT_NE(xHighlight, xFace);
  const auto xColourF = [x](int i) { return x->Item(i)->palette().color(QPalette::Window); };
  const auto xEdF = [x](int i) { return x->Item(i)->findChild<QLineEdit*>("edValue"); };
  // each step: where the focus goes (a control of item 0 or 1, the item 1
  // itself by a click, or outside), then the selected item and the colours
  struct TStep {
    const char* sWhere;
    int iSelected;
    bool fLit0, fLit1;
  };
  const TStep axSteps[] = {{"ed0", 0, true, false},     {"outside", 0, false, false}, {"click1", 1, false, true},
                           {"ed0", 0, true, false},     {"ed1", 1, false, true},      {"outside", 1, false, false}};
  for (const TStep& t : axSteps) {
    const QString sWhere = QString::fromLatin1(t.sWhere);
    if (sWhere == "click1")
      QTest::mouseClick(x->Item(1), Qt::LeftButton, {}, QPoint(x->Item(1)->width() - 3, 3));
    else
      (sWhere == "outside" ? edOutside : xEdF(sWhere.back().digitValue()))->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(x->FrLitem(), x->Item(t.iSelected)) << t.sWhere;
    EXPECT_EQ(xColourF(0), t.fLit0 ? xHighlight : xFace) << t.sWhere;
    EXPECT_EQ(xColourF(1), t.fLit1 ? xHighlight : xFace) << t.sWhere;
  }
}

TEST(KqVclList, DemoScreenshot) {
  xUiAppF();
  TfmRes xRes(nullptr);  // the tool bar shows the pictures
  QWidget xForm;
  xForm.resize(260, 160);
  TfrProbeList* x = xListF(&xForm);
  x->lbTitle->setText("Farbtabellen");
  x->resize(260, 160);
  const char* asNames[] = {"Höhe", "Intensität", "Klasse"};
  for (const char* s : asNames) x->xItemAddF()->findChild<QLabel*>("xlbName")->setText(QString::fromUtf8(s));
  x->SetFrLitem(x->Item(1));
  xForm.show();
  // the chosen item on the highlight, the others on the ground, each with its name
  const QImage xShot = xShotSavedF(&xForm, "framelist_demo.png");
  ASSERT_FALSE(xShot.isNull()) << "framelist_demo.png not written";
  const QRgb xLit = xQColorF(xClStyleHighlight).rgb();
  for (int i = 0; i < 3; ++i) {
    const QRect r = xRectInF(x->Item(i), &xForm);
    const int iLit = iPixelsOfF(xShot, r, xLit, 8);
    if (i == 1) {
      EXPECT_GT(iLit, r.width() * r.height() / 2) << "item 1 not lit";
    } else {
      EXPECT_EQ(iLit, 0) << "item " << i << " lit";
    }
    EXPECT_EQ(iTextLinesF(xShot, r), 1) << "item " << i;
  }
}

}  // namespace

#include "KqVclListTest.moc"
