/*
 * Shows a row of buttons of which one is chosen; the value text is the index of that button. A
 * click sets the index and runs the inherited change chain, and a text set from outside becomes an
 * index in DoChangeP. Button geometry is computed by hand in DoSetButtonWidthP, which runs after
 * InitBtnP, on a new button width and on each panel resize. It ends by moving the marker, since
 * the marker takes its place from the chosen button's geometry.
 */
#include "KqVclEditBtnRow.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <algorithm>
#include <cmath>

#include "KqComponent.h"
#include "KqConsole.h"
#include "KqGui.h"
#include "KqRes.h"

namespace {

// The marker behind the chosen button.
class TRoundMarker : public QWidget {
 public:
  using QWidget::QWidget;
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(xQColorF(clHighlight));
    p.setBrush(xQColorF(clHighlight));
    // The half-pixel inset keeps the one-pixel outline inside the widget, where it would otherwise
    // be cut off at the edges.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
  }
};

}  // namespace

TfrKqEditBtnRow::TfrKqEditBtnRow(QObject* AOwner) : TfrKqEdit(AOwner) {
  // the buttons are placed by hand, in a panel that fills the frame
  delete pnlEdit->layout();
  // With its layout gone the label no longer gets a position, so it is put at the corner.
  lbValue->move(0, 0);
  pnlEdit->setMinimumHeight(20);
  // The cast relies on the QVBoxLayout made by the base constructor. The stretch factor gives the
  // panel the spare height that would otherwise go to the stretch below it.
  static_cast<QBoxLayout*>(layout())->setStretchFactor(pnlEdit, 1);
}

void TfrKqEditBtnRow::InitP() {
  // Created before the base InitP, because that sets the caption width and so reaches MarkerPlaceP
  // through the overridden pnlEditResize.
  xShp = new TRoundMarker(pnlEdit);
  xShp->setObjectName(QStringLiteral("xShp"));
  xShp->hide();
  TfrKqEdit::InitP();
  SetCaptionHide(true);
}

// Existing buttons are reused and surplus ones deleted from the end, so each button is connected
// once and its tag stays equal to its position in xButtons.
void TfrKqEditBtnRow::InitBtnP(const QList<TItemBtn>& aItemBtn) {
  while (xButtons.size() > aItemBtn.size()) delete xButtons.takeLast();
  for (int i = 0; i < aItemBtn.size(); ++i) {
    if (i >= xButtons.size()) {
      auto* x = new QPushButton(pnlEdit);
      x->setObjectName(QStringLiteral("btn") + sCompInfoF(this) + QString::number(i));
      TagSetP(x, i);
      x->setIconSize(QSize(16, 16));
      x->resize(std::max(1, pnlEdit->height() - 2), pnlEdit->height() - 4);
      connect(x, &QPushButton::clicked, this, [this, x] {
        // The index is set first, as the chain's handlers read it through GetValueText. Exceptions
        // are caught here so that none passes through Qt's signal dispatch.
        try {
          SetItemIndex(iTagF(x));
          ChangedP();
        } catch (...) {
          ApplicationHandleExceptionP(x);
        }
      });
      x->show();
      xButtons.append(x);
    }
    QPushButton* x = xButtons[i];
    const TItemBtn& b = aItemBtn[i];
    x->setText(b.sBtn);
    x->setIcon(b.iImg >= 0 ? xImageF(b.iImg) : QIcon());
    x->setProperty("ImageIndex", b.iImg);
    x->setToolTip(b.sHint);
  }
  DoSetButtonWidthP();
}

// Keeps index and text in step without raising events. The index is not range-checked: one without
// a button is kept, and the marker is hidden.
void TfrKqEditBtnRow::SetItemIndex(int v) {
  iItemIndex = v;
  sValueTxtInt = QString::number(v);
  MarkerPlaceP();
}

void TfrKqEditBtnRow::SetButtonWidth(int i) {
  iButtonWidth = i;
  DoSetButtonWidthP();
}

void TfrKqEditBtnRow::ForEachBtnDoP(const std::function<void(QPushButton*)>& xProc) {
  // Walks a copy of the list, so a callback may change xButtons without upsetting the loop. The
  // copy holds plain pointers, so a callback must not delete a button still to come.
  for (QPushButton* x : QList<QPushButton*>(xButtons)) xProc(x);
}

QString TfrKqEditBtnRow::GetValueText() const {
  return QString::number(iItemIndex);
}

// The text "2" becomes index 2, while a text that is no number, such as "abc", becomes index 0 and
// is rewritten as "0".
void TfrKqEditBtnRow::DoChangeP() {
  const auto xIndexFromTextP = [this] {
    bool fOk = false;
    const int i = sValueTxtInt.toInt(&fOk);
    SetItemIndex(fOk ? i : 0);
  };
  xIndexFromTextP();  // the change events see the new index
  TfrKqEdit::DoChangeP();
  xIndexFromTextP();  // and may have changed it
}

void TfrKqEditBtnRow::MarkerPlaceP() {
  if (!xShp) return;
  if (iItemIndex < 0 || iItemIndex >= xButtons.size()) {
    xShp->hide();
    return;
  }
  QPushButton* x = xButtons[iItemIndex];
  // One pixel larger than the button on every side, so a rim stays visible around it; lower() then
  // puts the marker behind the buttons.
  xShp->setGeometry(x->geometry().adjusted(-1, -1, 1, 1));
  xShp->show();
  xShp->lower();
  x->update();
}

void TfrKqEditBtnRow::DoSetButtonWidthP() {
  const int iTop = 2, iH = std::max(1, pnlEdit->height() - 4);
  QList<int> aiNatural;
  int iSum = 0;
  const bool fInForm = parentWidget() != nullptr;
  const QFontMetrics xFm(window()->font());
  for (QPushButton* x : xButtons) {
    // Without a parent the text is estimated at 8 pixels a character: "Ok" gives 16, plus 24 with
    // an icon = 40, or plus 8 without = 24. A set button width replaces this sum.
    const int iText = fInForm ? xFm.horizontalAdvance(x->text()) : static_cast<int>(x->text().size()) * 8;
    const int w = iButtonWidth > 0 ? iButtonWidth : iText + (x->property("ImageIndex").toInt() >= 0 ? 24 : 8);
    aiNatural.append(w);
    iSum += w;
  }
  if (fWrap) {
    // never narrower than its widest button
    const int iWidest = aiNatural.isEmpty() ? 0 : *std::max_element(aiNatural.cbegin(), aiNatural.cend());
    setMinimumWidth(iWidest + 4 + (width() - pnlEdit->width()));
    // as high as its lines: no more, in a layout with room to spare
    setSizePolicy(sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    const int iLineH = 24, iStep = iLineH + 2;
    int iX = 0, iY = iTop;
    for (int i = 0; i < xButtons.size(); ++i) {
      // In a panel 100 wide, three buttons of 40 start at 1 and 43; the third would reach 84 + 40
      // = 124 and moves to the next line, from y = 2 to 28. The test iX > 0 keeps a button wider
      // than the panel from leaving an empty line before it.
      if (iX > 0 && iX + aiNatural[i] > pnlEdit->width()) {
        iX = 0;
        iY += iStep;
      }
      xButtons[i]->setGeometry(iX + 1, iY, std::max(1, aiNatural[i]), iLineH);
      iX += aiNatural[i] + 2;
    }
    setFixedHeight(iY + iStep + (height() - pnlEdit->height()));
    MarkerPlaceP();
    return;
  }
  const bool fOwnWidth = Align == alNone || Align == alLeft || Align == alRight;
  // A frame that chooses its own width is fitted to the buttons. Otherwise the buttons are scaled
  // to the panel: widths 40 and 60 in a panel of 200 become 80 and 120. The test iSum > 0 also
  // keeps the division below from dividing by zero.
  if (iButtonWidth <= 0 && iSum > 0 && fOwnWidth) setFixedWidth(iSum + 10);
  int iX = 0;
  for (int i = 0; i < xButtons.size(); ++i) {
    int w = aiNatural[i];
    if (iButtonWidth <= 0 && iSum > 0 && !fOwnWidth)
      w = static_cast<int>(std::floor(aiNatural[i] * double(pnlEdit->width()) / iSum));
    xButtons[i]->setGeometry(iX + 1, iTop, std::max(1, w), iH);
    iX += w + 2;
  }
  MarkerPlaceP();
}

void TfrKqEditBtnRow::pnlEditResize() {
  TfrKqEdit::pnlEditResize();
  // Setting the unchanged width again serves to lay out the buttons for the new panel size.
  SetButtonWidth(iButtonWidth);
}
