/*
 * Shows a colour table as list rows and lets the user switch entries on and off or recolour them
 * in the caller's table itself. The rows hold no data: the delegate fetches the table through
 * pLcaF at each paint, and so do the handlers before they act. Mouse and key events arrive through
 * an event filter, which turns them into row clicks, colour picks or key switches; the edits end
 * in ChangeP, which marks, reports and repaints. DataSetP must run first, as it creates the rows
 * and takes the copy that the reset writes back.
 */
#include "LasColorArray.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QVBoxLayout>

#include "KqEditColor.h"
#include "KqStrings.h"
#include "KqRes.h"
#include "KqVclMsg.h"
#include "KqVclPopup.h"

namespace {

// Painting and hit-testing share these x positions: the image takes 0 to 15, the colour band
// starts at 16 and the text at 36.
constexpr int iBandLeft = 16, iBandRight = 32;

// Row: on/off image, the colour band, "index|name".
class TLcaDelegate : public QStyledItemDelegate {
 public:
  TLcaDelegate(QObject* xParent, const TfrKqLasColorArray* xFrIn)
      : QStyledItemDelegate(xParent), xFr(xFrIn) {}
  void paint(QPainter* xC, const QStyleOptionViewItem& xOpt, const QModelIndex& xIdx) const override {
    const PLasColorArray p = xFr->pLcaF();
    if (!p) return;
    // There is no range check, so the table needs at least as many entries as the list has rows.
    const TLasColorEntry& e = (*p)[static_cast<size_t>(xIdx.row())];
    const QRect r = xOpt.rect;
    if (xOpt.state & QStyle::State_Selected) xC->fillRect(r, xOpt.palette.highlight());
    xImageF(e.fActive ? 34 : 38).paint(xC, r.left(), r.top() + (r.height() - 16) / 2, 16, 16);
    // xQColorOfF drops the alpha, so an entry with alpha 0 still shows its colour here.
    xC->fillRect(QRect(r.left() + iBandLeft, r.top() + 1, iBandRight - iBandLeft, r.height() - 2), xQColorOfF(e.xC32));
    xC->setPen(xOpt.palette.color((xOpt.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
    xC->drawText(r.adjusted(iBandRight + 4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, xFr->sRowTextF(xIdx.row()));
  }
  // The fixed height of 18 leaves the 16-pixel image one pixel above and below, (18 - 16) / 2 = 1.
  QSize sizeHint(const QStyleOptionViewItem& xOpt, const QModelIndex& xIdx) const override {
    return QSize(QStyledItemDelegate::sizeHint(xOpt, xIdx).width(), 18);
  }

 private:
  const TfrKqLasColorArray* xFr;
};

}  // namespace

QString TfrKqLasColorArray::sRowTextF(int i) const {
  const PLasColorArray p = pLcaF();
  if (!p || i < 0 || static_cast<size_t>(i) >= p->size()) return QString();
  return QStringLiteral("%1|%2").arg(i).arg(sTranslateF((*p)[static_cast<size_t>(i)].sName));
}

TfrKqLasColorArray::TfrKqLasColorArray(QObject* AOwner) : TfrKq(AOwner) {
  resize(220, 200);
  auto* xLay = new QVBoxLayout(this);
  xLay->setContentsMargins(0, 0, 0, 0);
  xLay->setSpacing(0);
  tbr = new QToolBar(this);
  tbr->setObjectName(QStringLiteral("tbr"));
  tbr->setIconSize(QSize(16, 16));
  auto actionF = [&](const char* sName, const char* sCaption, const char* sHint) {
    auto* x = new QAction(QString::fromUtf8(sCaption), al);
    x->setObjectName(QLatin1String(sName));
    if (sHint) x->setToolTip(QString::fromUtf8(sHint));
    tbr->addAction(x);
    ppm->addAction(x);
    return x;
  };
  acCheckAll = actionF("acCheckAll", "Alle auswählen", nullptr);
  acCheckNone = actionF("acCheckNone", "Keine auswählen", nullptr);
  acExclusive = actionF("acExclusive", "Exklusiv", "Nur eine Zeile gleichzeitig aktiv");
  acExclusive->setCheckable(true);
  acReset = actionF("acReset", "Zurücksetzen", nullptr);
  lbModified = new QLabel(QStringLiteral("Geändert"), tbr);
  lbModified->setObjectName(QStringLiteral("lbModified"));
  lbModified->hide();
  tbr->addWidget(lbModified);
  xLay->addWidget(tbr);
  clArray = new QListWidget(this);
  clArray->setObjectName(QStringLiteral("clArray"));
  clArray->setItemDelegate(new TLcaDelegate(clArray, this));
  // Without tracking, moves arrive only while a button is held, and the tool tip would not follow
  // the mouse.
  clArray->setMouseTracking(true);
  // The viewport receives the mouse events and the list itself the keys, so both need the filter.
  clArray->viewport()->installEventFilter(this);
  clArray->installEventFilter(this);
  xLay->addWidget(clArray, 1);
  connect(acCheckAll, &QAction::triggered, this, [this] { acCheckAllExecute(); });
  connect(acCheckNone, &QAction::triggered, this, [this] { acCheckNoneExecute(); });
  connect(acExclusive, &QAction::triggered, this, [this] { acExclusiveExecute(); });
  connect(acReset, &QAction::triggered, this, [this] { acResetExecute(); });
}

void TfrKqLasColorArray::InitP() {
  TfrKq::InitP();
  acCheckAll->setIcon(xImageF(35));
  acCheckNone->setIcon(xImageF(37));
  acReset->setIcon(xImageF(140));
}

void TfrKqLasColorArray::DataSetP(PLasColorArray pLcaIn) {
  pLcaAttached = pLcaIn;
  clArray->clear();
  if (pLcaIn) {
    // The items stay empty because the delegate draws the text; a null table leaves an empty list.
    for (int i = 0; i < 256; ++i) clArray->addItem(QString());
    xBkup = *pLcaIn;
  }
  clArray->viewport()->update();
  SetModified(false);
}

void TfrKqLasColorArray::SetModified(bool f) {
  fModified = f;
  lbModified->setVisible(f);
}

bool TfrKqLasColorArray::Exclusive() const {
  return acExclusive->isChecked();
}

void TfrKqLasColorArray::ChangeP() {
  // Set before the callback, so that OnChanged already sees Modified() as true.
  SetModified(true);
  if (OnChanged) OnChanged(this);
  clArray->viewport()->update();
}

void TfrKqLasColorArray::AllSetP(bool f) {
  if (!pLcaF()) return;
  // All rows active would contradict the exclusive mode. setChecked does not emit triggered, so
  // acExclusiveExecute does not run here.
  acExclusive->setChecked(false);
  for (TLasColorEntry& e : *pLcaF()) e.fActive = f;
  ChangeP();
}

void TfrKqLasColorArray::acExclusiveExecute() {
  const int iRow = clArray->currentRow();
  // A checkable action has already toggled when triggered arrives, so this acts only on switching
  // the mode on; without a current row the table stays as it is.
  if (!acExclusive->isChecked() || !pLcaF() || iRow < 0) return;
  for (TLasColorEntry& e : *pLcaF()) e.fActive = false;
  (*pLcaF())[static_cast<size_t>(iRow)].fActive = true;
  ChangeP();
}

void TfrKqLasColorArray::acResetExecute() {
  if (!fModified || !pLcaF()) return;
  if (iMessageDlgF(sTranslateF(QStringLiteral("Zurücksetzen")), mtConfirmation, {mbYes, mbNo}, 0) != mrYes) return;
  *pLcaF() = xBkup;
  ChangeP();
  // ChangeP has just set the flag again, so it must be cleared last.
  SetModified(false);
}

void TfrKqLasColorArray::RowClickP(int iRow, const QPoint& xPos) {
  if (!pLcaF() || iRow < 0) return;
  TLasColorEntry& e = (*pLcaF())[static_cast<size_t>(iRow)];
  if (Exclusive()) {
    for (TLasColorEntry& x : *pLcaF()) x.fActive = false;
    ChangeP();
    e.fActive = true;
    ChangeP();
  } else if (xPos.x() < iBandLeft) {
    e.fActive = !e.fActive;
    ChangeP();
  }
}

void TfrKqLasColorArray::ColorPickP(int iRow) {
  if (!pLcaF() || iRow < 0) return;
  TfrKqPopup::fPopupF<TfrKqPopup, TfrKqEditColorMini>(
      clArray,
      [this, iRow](TfrKqPopup* x) {
        x->SetSizeAble(true);
        auto* xMini = static_cast<TfrKqEditColorMini*>(x->FrEdit());
        xMini->SetAlphaEnabled(true);
        xMini->SetValueColor32((*pLcaF())[static_cast<size_t>(iRow)].xC32);
      },
      [this, iRow](TfrKqPopup* x) {
        // The table may have gone while the popup was open, so it is fetched anew instead of being
        // captured.
        if (!pLcaF()) return;
        (*pLcaF())[static_cast<size_t>(iRow)].xC32 =
            static_cast<TfrKqEditColorMini*>(x->FrEdit())->ValueColor32();
        ChangeP();
      },
      false, QString());
}

bool TfrKqLasColorArray::eventFilter(QObject* xObj, QEvent* e) {
  if (xObj == clArray->viewport()) {
    if (e->type() == QEvent::MouseButtonPress) {
      xPtMd = static_cast<QMouseEvent*>(e)->position().toPoint();
    } else if (e->type() == QEvent::MouseButtonRelease) {
      const QPoint p = static_cast<QMouseEvent*>(e)->position().toPoint();
      const int iRow = clArray->indexAt(p).row();
      // Press and release at most 4 pixels apart count as a click on the band: (20, 10) to (22,
      // 12) gives 2 + 2 = 4 and opens the picker. In exclusive mode the band acts like the rest of
      // the row.
      if ((p - xPtMd).manhattanLength() <= 4 && p.x() >= iBandLeft && p.x() <= iBandRight && !Exclusive())
        ColorPickP(iRow);
      else
        RowClickP(iRow, p);
    } else if (e->type() == QEvent::MouseMove && pLcaF()) {
      const int iRow = clArray->indexAt(static_cast<QMouseEvent*>(e)->position().toPoint()).row();
      clArray->setToolTip(iRow >= 0 ? sTranslateF((*pLcaF())[static_cast<size_t>(iRow)].sName) : QString());
    }
  } else if (xObj == clArray && e->type() == QEvent::KeyPress && pLcaF()) {
    const int iRow = clArray->currentRow();
    const QString s = static_cast<QKeyEvent*>(e)->text();
    if (iRow >= 0 && (s == u"1" || s == u"0" || s == u" ")) {
      TLasColorEntry& x = (*pLcaF())[static_cast<size_t>(iRow)];
      if (s == u"1") {
        if (Exclusive())
          for (TLasColorEntry& y : *pLcaF()) y.fActive = false;
        x.fActive = true;
      } else {
        x.fActive = s == u"0" ? false : !x.fActive;
      }
      ChangeP();
      // Consumed, so that the list does not also act on the key, for instance by its search for
      // typed text.
      return true;
    }
  }
  return TfrKq::eventFilter(xObj, e);
}
