// Rows that continue in a further line where their column is narrow: a
// caption, a field and its unit in a flow layout, and a check box whose text
// wraps. At every width nothing overlaps, nothing leaves the column, and
// every caption shows whole.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

#include "KqCheckBoxWrap.h"
#include "KqFlowLayout.h"
#include "KqUiTestSupport.h"

namespace {

struct TRows {
  QWidget xPage;
  QLabel* lbCaption;
  QSpinBox* ud;
  QLabel* lbUnit;
  TKqCheckBoxWrap* cbx;
  TRows() {
    auto* xLay = new QVBoxLayout(&xPage);
    auto* xRow = new TKqFlowLayout;
    lbCaption = new QLabel(QStringLiteral("Number of points for the overview:"), &xPage);
    lbCaption->setWordWrap(true);
    ud = new QSpinBox(&xPage);
    ud->setRange(100, 9000000);
    ud->setValue(5000);
    lbUnit = new QLabel(QStringLiteral("thousand"), &xPage);
    lbUnit->setWordWrap(true);
    xRow->addWidget(lbCaption);
    xRow->addWidget(ud);
    xRow->GlueToNextP();
    xRow->addWidget(lbUnit);
    xLay->addLayout(xRow);
    cbx = new TKqCheckBoxWrap(&xPage);
    cbx->setObjectName(QStringLiteral("cbx"));
    cbx->setText(QStringLiteral("Save text sizes for each panel on its own"));
    xLay->addWidget(cbx);
    xLay->addStretch();
  }
  // lays the page out at width w, as a column holding it would
  void WidthP(int w) {
    xPage.resize(w, std::max(400, xPage.layout()->totalHeightForWidth(w)));
    xPage.layout()->activate();
  }
};

TEST(KqFlowLayout, RowsFitEveryWidthWithNothingCutOrOverlapping) {
  xUiAppF();
  TRows x;
  x.xPage.show();
  const int iOneLine = x.xPage.layout()->sizeHint().width();
  // wide: one line each; narrow: the unit, then the field, then the words wrap
  for (int w : {iOneLine + 20, 300, 200, x.xPage.layout()->minimumSize().width()}) {
    SCOPED_TRACE(w);
    x.WidthP(w);
    const QList<QWidget*> axW{x.lbCaption, x.ud, x.lbUnit, x.cbx};
    for (QWidget* a : axW) {
      EXPECT_TRUE(x.xPage.rect().contains(a->geometry())) << a->metaObject()->className();
      for (QWidget* b : axW) {
        if (a == b) continue;
        EXPECT_FALSE(a->geometry().intersects(b->geometry()));
      }
    }
    EXPECT_EQ(asCutCaptionsF(&x.xPage), QStringList());
    EXPECT_GE(x.ud->width(), x.ud->sizeHint().width());
    if (w > iOneLine) {
      for (QWidget* a : {static_cast<QWidget*>(x.ud), static_cast<QWidget*>(x.lbUnit)})
        EXPECT_NEAR(a->geometry().center().y(), x.lbCaption->geometry().center().y(), 1);
      EXPECT_EQ(x.cbx->height(), x.cbx->sizeHint().height());
    }
  }
  // room for the caption and the field but not the unit: the field goes with its unit
  const int iMargins = x.xPage.width() - x.xPage.layout()->contentsRect().width();
  x.WidthP(x.lbCaption->fontMetrics().horizontalAdvance(x.lbCaption->text()) + 8 + x.ud->sizeHint().width() +
           iMargins + 8);
  EXPECT_GT(x.ud->y(), x.lbCaption->y() + x.lbCaption->height() / 2);
  EXPECT_NEAR(x.ud->geometry().center().y(), x.lbUnit->geometry().center().y(), 1);
  // a caption wraps only where a whole line is narrower than it
  x.WidthP(x.lbCaption->fontMetrics().horizontalAdvance(x.lbCaption->text()) + 40);
  EXPECT_EQ(x.lbCaption->height(), x.lbCaption->heightForWidth(10000));
  EXPECT_GT(x.ud->y(), x.lbCaption->y());
  x.WidthP(x.xPage.layout()->minimumSize().width());
  EXPECT_GT(x.lbCaption->height(), x.lbCaption->heightForWidth(10000));
  EXPECT_GT(x.cbx->height(), x.cbx->sizeHint().height());
  EXPECT_TRUE(
      x.xPage.grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/flow_rows_narrow.png")));
}

TEST(KqCheckBoxWrap, AClickOnItsSecondLineTogglesIt) {
  xUiAppF();
  TRows x;
  x.xPage.show();
  x.WidthP(x.xPage.layout()->minimumSize().width());
  ASSERT_GT(x.cbx->height(), x.cbx->sizeHint().height());
  QTest::mouseClick(x.cbx, Qt::LeftButton, {}, QPoint(x.cbx->width() / 2, x.cbx->height() - 4));
  EXPECT_TRUE(x.cbx->isChecked());
}

}  // namespace
