/*
 * Fills a two-column grid from the argument cache and ranks its rows by two marks: the name
 * contains the filter text, and the tool is in the argument browser's match list. A change of the
 * filter and a notice from the argument browser run the same refill, which stores the marks in the
 * first column's items, rewrites the legend, restores the selection and publishes it through
 * xNotiLt. The cell painter works from the stored marks. Keys typed in the grid are passed on to
 * the filter field. InitP makes the notifier, so nothing is published before it has run.
 */
#include "BrekkanList.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "ArgumentSelect.h"
#include "BrekkanArgumentList.h"
#include "DataArgumentCache.h"
#include "KqExceptions.h"
#include "KqFormat.h"
#include "KqLang.h"
#include "KqNumbers.h"
#include "KqPaintBox.h"
#include "KqStrings.h"
#include "KqVclGridString.h"
#include "KqVclGui.h"
#include "KqVclHist.h"
#include "KqVclPopup.h"
#include "LasConsoleHost.h"
#include "ToolGrid.h"

namespace {
const QColor cxMatchBack(182, 102, 102);

// Without the resource form or its image list this gives a null pixmap, which the painter draws as
// nothing.
QPixmap xPixmapF(int i) { return fmRes && fmRes->iml16 ? fmRes->iml16->xPixmapF(i) : QPixmap(); }
}  // namespace

TfrBrekkanList::TfrBrekkanList(QObject* AOwner) : TfrKqAll(AOwner) {
  resize(420, 360);
  auto* xLay = new QVBoxLayout(this);
  xLay->setContentsMargins(0, 0, 0, 0);
  xLay->setSpacing(1);

  acConsoleAdd = xActionCreateF(al, QStringLiteral("acConsoleAdd"), QStringLiteral("In Konsole übernehmen"), imgInsert,
                                [this] { ConsoleAddP(); });
  acHistAdd = xActionCreateF(al, QStringLiteral("acHistAdd"), QStringLiteral("Zu Favorit hinzufügen"), imgHistPinned,
                             [this] { HistAddP(QString(), true); });
  mniViewBrekkanArgumentList = xActionCreateF(al, QStringLiteral("mniViewBrekkanArgumentList"),
                                              QStringLiteral("Argumente anzeigen"), -1,
                                              [] { xLasConsoleHostF().BrekkanArgumentListP(); });
  mniViewBrekkanArgumentList->setToolTip(QStringLiteral("Argumente des aktuellen Brekkans"));
  mniBrekkanInfo = xActionCreateF(al, QStringLiteral("mniBrekkanInfo"), QStringLiteral("Dokumentation"), -1,
                                  [] { xLasConsoleHostF().BrekkanInfoP(); });
  mniBrekkanInfo->setToolTip(QStringLiteral("Dokumentation anzeigen"));

  pnlFilter = new QWidget(this);
  pnlFilter->setObjectName(QStringLiteral("pnlFilter"));
  auto* xFltLay = new QHBoxLayout(pnlFilter);
  xFltLay->setContentsMargins(2, 2, 2, 0);
  xFltLay->setSpacing(2);
  edBrekkanFilter = new QLineEdit(pnlFilter);
  edBrekkanFilter->setObjectName(QStringLiteral("edBrekkanFilter"));
  btnBrekkanFilterDel = new QToolButton(pnlFilter);
  btnBrekkanFilterDel->setObjectName(QStringLiteral("btnBrekkanFilterDel"));
  btnBrekkanFilterDel->setToolTip(QStringLiteral("Filter löschen"));
  btnBrekkanFilterDel->setText(QStringLiteral("×"));
  // Hidden as long as the filter is empty; FilterChangeP switches it with each new filter text.
  btnBrekkanFilterDel->setVisible(false);
  btnBrekkanHist = new QToolButton(pnlFilter);
  btnBrekkanHist->setObjectName(QStringLiteral("btnBrekkanHist"));
  btnBrekkanHist->setToolTip(QStringLiteral("Verlauf und Favoriten"));
  btnBrekkanHist->setText(QStringLiteral("▾"));
  xFltLay->addWidget(edBrekkanFilter, 1);
  xFltLay->addWidget(btnBrekkanFilterDel);
  xFltLay->addWidget(btnBrekkanHist);
  xLay->addWidget(pnlFilter);

  xsgdBrekkan = xToolGridF(this, "xsgdBrekkan", 2);
  xsgdBrekkan->setShowGrid(false);
  QPalette xPal = xsgdBrekkan->palette();
  // The same black that CellDrawP puts behind rows without a filter match, so the area below the
  // last row does not stand out.
  xPal.setColor(QPalette::Base, Qt::black);
  xsgdBrekkan->setPalette(xPal);
  xsgdBrekkan->readonly = true;
  xsgdBrekkan->fNoEditOnClick = true;
  xLay->addWidget(xsgdBrekkan, 1);

  pnlLegend = new QWidget(this);
  pnlLegend->setObjectName(QStringLiteral("pnlLegend"));
  auto* xLegLay = new QHBoxLayout(pnlLegend);
  xLegLay->setContentsMargins(4, 1, 4, 2);
  xlbLegendT1 = new QLabel(QStringLiteral("Legende"), pnlLegend);
  xlbLegendT1->setObjectName(QStringLiteral("xlbLegendT1"));
  pbxBrekkanLegendSel = new TKqPaintBox(pnlLegend, QStringLiteral("pbxBrekkanLegendSel"));
  pbxBrekkanLegendSel->setFixedSize(18, 18);
  // The legend shows the very image that CellDrawP puts in front of a name; a change of one needs
  // the other.
  pbxBrekkanLegendSel->OnPaint = [](QPainter& xP) { xP.drawPixmap(1, 1, xPixmapF(imgArgumentMark)); };
  xlbHintBrekkan = new QLabel(pnlLegend);
  xlbHintBrekkan->setObjectName(QStringLiteral("xlbHintBrekkan"));
  xLegLay->addWidget(xlbLegendT1);
  xLegLay->addWidget(pbxBrekkanLegendSel);
  xLegLay->addWidget(xlbHintBrekkan, 1);
  xLay->addWidget(pnlLegend);

  ppm->addAction(acConsoleAdd);
  ppm->addAction(acHistAdd);
  ppm->addAction(mniViewBrekkanArgumentList);
  ppm->addAction(mniBrekkanInfo);
}

void TfrBrekkanList::InitP() {
  TfrKqAll::InitP();
  SetCaption(QStringLiteral("Brekkans"));
  // Must exist before the PublishP at the end of this method, which does nothing while the pointer
  // is null.
  xNotiLt = new TKqNotifier<QString>(this);
  if (TfrArgumentSelect* x = TfrKqAll::xInstanceMayNilF<TfrArgumentSelect>())
    x->xNoti->AddP(this, &TfrBrekkanList::ArgumentNotiP);
  xsgdBrekkan->OnDrawCell = [this](QPainter& xP, const QRect& r, int iCol, int iRow, bool, bool fSelected) {
    CellDrawP(xP, r, iCol, iRow, fSelected);
  };
  // The signal also comes when only the column changes; comparing the rows keeps the same tool
  // from being published again.
  connect(xsgdBrekkan, &QTableWidget::currentCellChanged, this, [this](int iRow, int, int iRowPrev, int) {
    if (iRow != iRowPrev) PublishP();
  });
  // cellDoubleClicked carries no modifier keys, so they are taken from eSSlast, which the event
  // filter sets before the grid handles the click. Shift or Alt, alone or with Ctrl, does nothing.
  connect(xsgdBrekkan, &QTableWidget::cellDoubleClicked, this, [this] {
    if (eSSlast == Qt::ControlModifier)
      ConsoleAddP();
    else if (eSSlast == Qt::NoModifier)
      mniBrekkanInfo->trigger();
  });
  connect(edBrekkanFilter, &QLineEdit::textChanged, this, [this] { FilterChangeP(); });
  connect(btnBrekkanFilterDel, &QToolButton::clicked, this, [this] {
    edBrekkanFilter->clear();
    edBrekkanFilter->setFocus();
  });
  connect(btnBrekkanHist, &QToolButton::clicked, this, [this] { HistPopupP(); });
  edBrekkanFilter->installEventFilter(this);
  xsgdBrekkan->installEventFilter(this);
  // The grid's mouse events arrive at its viewport, its keys and resizes at the grid itself, so
  // both need the filter.
  xsgdBrekkan->viewport()->installEventFilter(this);
  PublishP();
  ColWidthsP();
}

TfrBrekkanList::~TfrBrekkanList() {
  // The argument browser may be gone already; if it still lives, it must not go on calling a
  // destroyed frame.
  if (TfrArgumentSelect* x = TfrKqAll::xInstanceMayNilF<TfrArgumentSelect>())
    x->xNoti->RemoveP(this, &TfrBrekkanList::ArgumentNotiP);
}

TdmArgumentCache* TfrBrekkanList::xCacheF() const { return TdmArgumentCache::xInstanceMayNilF(); }

void TfrBrekkanList::tmInitTimer() {
  TfrKqAll::tmInitTimer();
  xLasConsoleHostF().UserModeInitThisP(this);
}

QString TfrBrekkanList::BrekkanSel() const {
  const int iRow = xsgdBrekkan->currentRow();
  return iRow >= 0 ? xsgdBrekkan->Cells(0, iRow) : QString();
}

void TfrBrekkanList::SetBrekkanSel(const QString& s) {
  if (s.isEmpty()) return;
  int iRow = 0;
  for (int i = 0; i < xsgdBrekkan->RowCount(); ++i)
    if (xsgdBrekkan->Cells(0, i).compare(s, Qt::CaseInsensitive) == 0) {
      iRow = i;
      break;
    }
  if (xsgdBrekkan->RowCount() > 0) {
    // The blocked signal keeps the row change from publishing by itself. The one call below
    // publishes once, also when the row stays the same.
    const QSignalBlocker xBlock(xsgdBrekkan);
    xsgdBrekkan->setCurrentCell(iRow, 0);
  }
  PublishP();
}

void TfrBrekkanList::PublishP() {
  if (xNotiLt) xNotiLt->NotifyP(BrekkanSel());
}

int TfrBrekkanList::iRowFlagsF(int iRow) const {
  const QTableWidgetItem* x = xsgdBrekkan->item(iRow, 0);
  return x ? x->data(Qt::UserRole).toInt() : 0;
}

bool TfrBrekkanList::fNameMatchF(const QString& sName) const {
  // An empty text is contained in every string, so without the first test an empty filter would
  // mark all rows as matches.
  return !sFlt.isEmpty() && sName.contains(sFlt, Qt::CaseInsensitive);
}

// Refills the grid in four passes over the catalogue. The selected name is read before the rows
// are cleared, as it is looked up again afterwards. Without a cache the grid stays as it is.
void TfrBrekkanList::BrekkanGuiListUpdateP() {
  const TdmArgumentCache* c = xCacheF();
  if (!c) return;
  const QString sSel = BrekkanSel();
  const TfrArgumentSelect* xAs = TfrKqAll::xInstanceMayNilF<TfrArgumentSelect>();
  sArgumentSelected = xAs ? xAs->sArgumentNameCurrentF() : QString();
  const QStringList xMatch = xAs ? xAs->xSlBrekkanMatch : QStringList();
  int iRow = 0, iWithArgument = 0;
  bool fAnyMatch = false;
  {
    // Clearing and filling would otherwise report passing current rows, and listeners would get
    // tools that nobody selected.
    const QSignalBlocker xBlock(xsgdBrekkan);
    xsgdBrekkan->setUpdatesEnabled(false);
    xsgdBrekkan->SetRowCount(int(c->xDataBrekkan.size()));
    xsgdBrekkan->ClearP();
    for (int iPass = 0; iPass < 4; ++iPass)
      for (const auto& b : c->xDataBrekkan) {
        const bool fN = fNameMatchF(b->sBrekkan);
        const bool fA = xMatch.contains(b->sBrekkan, Qt::CaseInsensitive);
        // Pass 0 takes tools with both marks, 1 those with the filter mark alone, 2 those with the
        // argument alone, 3 the rest. A tool with fN true and fA false fails pass 0, because 0 % 2
        // == 0 differs from fA, and is taken in pass 1 with the flags 2. Each tool fits exactly
        // one pass, so iRow stays below the row count, and the catalogue's order holds within a
        // pass.
        if (fN != (iPass < 2) || fA != (iPass % 2 == 0)) continue;
        xsgdBrekkan->SetCells(0, iRow, b->sBrekkan);
        xsgdBrekkan->SetCells(1, iRow, b->sDesc);
        xsgdBrekkan->item(iRow, 0)->setData(Qt::UserRole, (fN ? int(cfFilter) : 0) | (fA ? int(cfArgument) : 0));
        fAnyMatch = fAnyMatch || fN;
        if (fA) ++iWithArgument;
        ++iRow;
      }
    xsgdBrekkan->setUpdatesEnabled(true);
  }
  iLegendWithArgument = iWithArgument;
  fLegendFiltered = xsgdBrekkan->RowCount() != c->xDataBrekkan.size();
  LegendShowP();

  int iRowSel = -1;
  for (int i = 0; i < xsgdBrekkan->RowCount(); ++i)
    if (xsgdBrekkan->Cells(0, i).compare(sSel, Qt::CaseInsensitive) == 0) iRowSel = i;
  // The old tool keeps the selection unless it is gone or the filter matches other tools but not
  // this one. Row 0 is then the best match, as matches are sorted first. A filter that matches
  // nothing leaves the selection alone.
  if (iRowSel < 0 || (fAnyMatch && !fNameMatchF(xsgdBrekkan->Cells(0, iRowSel)))) iRowSel = 0;
  if (xsgdBrekkan->RowCount() > 0) {
    const QSignalBlocker xBlock(xsgdBrekkan);
    xsgdBrekkan->setCurrentCell(iRowSel, 0);
  }
  xsgdBrekkan->viewport()->update();
  // Runs after every refill, so listeners are told even when the tool has not changed.
  PublishP();
}

// Works from the values kept by the last refill, so a language switch can renew the texts without
// filling the grid again.
void TfrBrekkanList::LegendShowP() {
  xlbHintBrekkan->setText(
      sFormatSafeF(sTranslateF(QStringLiteral("Argument [%s] vorhanden")), {sArgumentSelected}));
  const QString sFiltered =
      fLegendFiltered ? QStringLiteral(" (") + sTranslateF(QStringLiteral("gefiltert")) + u')' : QString();
  const QString sHint = sFormatSafeF(sTranslateF(QStringLiteral("%d von %d Brekkans%s mit Argument [%s]")),
                                     {iLegendWithArgument, xsgdBrekkan->RowCount(), sFiltered, sArgumentSelected});
  xlbHintBrekkan->setToolTip(sHint);
  xlbLegendT1->setToolTip(sHint);
  xlbLegendT1->setText(sTranslateF(QStringLiteral("Legende")));
}

// the legend holds contents that the language switch does not walk
void TfrBrekkanList::LangTransFinalFrP() {
  TfrKqAll::LangTransFinalFrP();
  LegendShowP();
}

// The filter mark colours the whole row, the argument mark adds an image in the first column.
// Selection is drawn as two lines only, so the colour of a match stays visible under it.
void TfrBrekkanList::CellDrawP(QPainter& xP, const QRect& xRect, int iCol, int iRow, bool fSelected) {
  const int iFlags = iRowFlagsF(iRow);
  xP.fillRect(xRect, (iFlags & cfFilter) ? cxMatchBack : QColor(Qt::black));
  QRect r = xRect.adjusted(1, 1, -1, -1);
  if (iCol == 0 && (iFlags & cfArgument)) {
    // Centres the 16 pixel image: a cell 20 high leaves 18 after the margin, so the image starts
    // (18 - 16) / 2 = 1 pixel lower. The text then moves right by the image's width.
    xP.drawPixmap(r.left(), r.top() + (r.height() - 16) / 2, xPixmapF(imgArgumentMark));
    r.setLeft(r.left() + 16);
  }
  xP.setPen(QColor(236, 236, 236));
  xP.drawText(r.adjusted(2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, sCtrlToBlankF(xsgdBrekkan->Cells(iCol, iRow)));
  if (fSelected) {
    xP.setPen(xQColorF(xClMark));
    xP.drawLine(xRect.topLeft(), xRect.topRight());
    xP.drawLine(xRect.bottomLeft(), xRect.bottomRight());
  }
}

void TfrBrekkanList::FilterChangeP() {
  const QString s = edBrekkanFilter->text().trimmed().toLower();
  // Trimming and lower case can give the old filter again: typing a blank after "sort" changes the
  // field but not sFlt, and the refill is saved.
  if (s == sFlt) return;
  sFlt = s;
  btnBrekkanFilterDel->setVisible(!sFlt.isEmpty());
  BrekkanGuiListUpdateP();
}

void TfrBrekkanList::ConsoleAddP() {
  const QString s = BrekkanSel();
  if (s.isEmpty()) return;
  // Without a current console the command goes nowhere, but the tool still enters the history,
  // unpinned.
  if (ILasConsole* x = xLasConsoleHostF().xConsoleCurrentF()) x->AddCommandP(s);
  HistAddP(s, false);
}

void TfrBrekkanList::HistAddP(const QString& sBrekkan, bool fPinned) {
  QString s = sBrekkan.isEmpty() ? BrekkanSel() : sBrekkan;
  // "abc64" is kept as "abc", so both names share one entry. The test for empty comes after the
  // cut because a bare "64" leaves nothing.
  if (s.endsWith(QLatin1String("64"))) s.chop(2);
  if (s.isEmpty()) return;
  // Prepares the popup without showing it, since its set-up callback is what fills
  // xFrBrekkansHist; the pointer is still tested before use.
  HistPopupCallP(true);
  if (xFrBrekkansHist) xFrBrekkansHist->AddP(s, nullptr, fPinned);
}

void TfrBrekkanList::HistPopupP() { HistPopupCallP(false); }

void TfrBrekkanList::HistPopupCallP(bool fPrepare) {
  // the history frame keeps its entries under the name addon
  sHistConfAddon = QStringLiteral("brekkans");
  // The first callback sets up the popup and remembers its history frame, the second takes the
  // chosen entry into the filter field. Setting that text runs FilterChangeP like typing does.
  TfrKqPopup::fPopupF<TfrKqPopup, TfrKqHist>(
      edBrekkanFilter,
      [this](TfrKqPopup* x) {
        xFrBrekkansHist = qobject_cast<TfrKqHist*>(x->FrEdit());
        x->setAutoFillBackground(true);
        QPalette xPal = x->palette();
        xPal.setColor(QPalette::Window, xQColorF(xClStyleWindowFrame));
        x->setPalette(xPal);
        x->setMinimumSize(120, 50);
        if (xFrBrekkansHist) xFrBrekkansHist->pnlSettings->setVisible(false);
      },
      [this](TfrKqPopup*) {
        if (!xFrBrekkansHist) return;
        // If reading the selected value ends in EAbort, setText is not reached and the filter
        // keeps its text.
        try {
          edBrekkanFilter->setText(xFrBrekkansHist->sSelectedValueF());
        } catch (const EAbort&) {
        }
      },
      fPrepare, QStringLiteral("brekkans"));
  // The addon holds for this call only; left set, it would still be there for whatever reads it
  // next.
  sHistConfAddon.clear();
}

// Enter means the same in the filter field and in the grid: alone it opens the documentation, with
// Ctrl it adds the tool to the console. Other combinations return false and go on to the caller's
// further tests.
bool TfrBrekkanList::fKeyBothF(int iKey, Qt::KeyboardModifiers eMod) {
  if (iKey != Qt::Key_Return && iKey != Qt::Key_Enter) return false;
  if (eMod == Qt::NoModifier) {
    mniBrekkanInfo->trigger();
    return true;
  }
  if (eMod == Qt::ControlModifier) {
    ConsoleAddP();
    return true;
  }
  return false;
}

bool TfrBrekkanList::eventFilter(QObject* xObj, QEvent* e) {
  if (xObj == xsgdBrekkan->viewport()) {
    // A double click brings its own event, so the keys held at the second click count, not those
    // of the first. The release clears them again.
    if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick)
      eSSlast = static_cast<QMouseEvent*>(e)->modifiers() &
                (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    else if (e->type() == QEvent::MouseButtonRelease)
      eSSlast = Qt::NoModifier;
  }
  if (xObj == xsgdBrekkan && e->type() == QEvent::Resize) ColWidthsP();
  if (xObj == edBrekkanFilter && e->type() == QEvent::MouseButtonDblClick) {
    // Takes the place of the field's own double click, which would select a single word.
    edBrekkanFilter->selectAll();
    return true;
  }
  if (e->type() != QEvent::KeyPress || (xObj != edBrekkanFilter && xObj != xsgdBrekkan))
    return TfrKqAll::eventFilter(xObj, e);
  auto* k = static_cast<QKeyEvent*>(e);
  const int iKey = k->key();
  // Leaves out the keypad modifier, so Enter on the number pad counts as a key without modifiers.
  const Qt::KeyboardModifiers eMod = k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  if (fKeyBothF(iKey, eMod)) return true;
  if (TfrKqHist::fKeyPopupF(iKey, eMod)) {
    HistPopupP();
    return true;
  }
  if (xObj == edBrekkanFilter) {
    if (eMod == Qt::NoModifier && (iKey == Qt::Key_Up || iKey == Qt::Key_Down)) {
      // Moves the grid's row while the focus stays in the field. Without a current row, Down gives
      // -1 + 1 = 0, the first row. At either end the row stays, but the key is still consumed.
      const int iRow = xsgdBrekkan->currentRow() + (iKey == Qt::Key_Up ? -1 : 1);
      if (iRow >= 0 && iRow < xsgdBrekkan->RowCount()) xsgdBrekkan->setCurrentCell(iRow, 0);
      return true;
    }
    return false;
  }
  // From here on the grid has the focus: these keys edit the filter field from outside, and its
  // textChanged signal starts the refill.
  if (iKey == Qt::Key_Delete && eMod == Qt::ControlModifier) {
    edBrekkanFilter->clear();
    return true;
  }
  if (iKey == Qt::Key_Backspace && eMod == Qt::NoModifier) {
    QString s = edBrekkanFilter->text();
    s.chop(1);
    edBrekkanFilter->setText(s);
    return true;
  }
  const QString sText = k->text();
  // Shift is allowed, as capitals need it. Keys without printable text, such as the arrows, fall
  // through to the grid's own handling.
  if (!sText.isEmpty() && sText.at(0).isPrint() && !(eMod & (Qt::ControlModifier | Qt::AltModifier))) {
    edBrekkanFilter->setText(edBrekkanFilter->text() + sText);
    return true;
  }
  return false;
}

void TfrBrekkanList::ColWidthsP() {
  ToolGridColWidthsP(xsgdBrekkan, 30, 80, 160);
}

void TfrBrekkanList::UserModeChangeP(TLasUserMode, bool fExpertNew) {
  // Only a switch of the mode shows or hides the argument list: the mode
  // taken again (this frame's deferred start takes the mode it was made in)
  // leaves it as the stored arrangement has it, closed or open.
  const bool fSwitched = fExpertNew != fExpert;
  // Stored before the call below, which reads it. The field starts as true, so a first call with
  // true is no switch and leaves the argument list alone.
  fExpert = fExpertNew;
  if (fSwitched) ArgumentListVisibleP();
}

void TfrBrekkanList::ArgumentListVisibleP() {
  TfrBrekkanArgumentList* x = TfrKqAll::xInstanceMayNilF<TfrBrekkanArgumentList>();
  if (!x) return;
  // Showing needs both the expert mode and this frame not being hidden; if either fails, an open
  // argument list is closed. isHidden tells of this frame's own state, so a parent that is not
  // visible does not count.
  if (fExpert && !isHidden())
    x->ShowP();
  else if (!x->isHidden())
    x->HideP();
}
