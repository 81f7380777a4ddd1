/*
 * Shows a table of texts in which every column has its own object with colours, read-only flags
 * and edit settings, kept in step with the table through the model's column signals. The item
 * delegate sends painting to DrawCellP, which reads those objects. Editing keys, clicks and double
 * clicks lead to fKeyPressF, which fills the current column's edit parameters and opens the popup;
 * EndEditP takes the result back, stores it and moves on. Sorting, ranges and delimited texts work
 * through Cells and SetCells, so a missing item reads as empty and a write outside the table is
 * dropped.
 */
#include "KqVclGridString.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>

#include "KqExceptions.h"
#include "KqNumbers.h"
#include "KqStrings.h"
#include "KqVclStyles.h"

namespace {
// Hands every cell to the grid's DrawCellP. The catch matters because Qt does not support
// exceptions passing through its event handling, so one failing cell must not end the whole paint.
class TStringDelegate : public QStyledItemDelegate {
 public:
  explicit TStringDelegate(TKqVclGridString* x) : QStyledItemDelegate(x), xGrid(x) {}
  void paint(QPainter* xP, const QStyleOptionViewItem& xOpt, const QModelIndex& xIdx) const override {
    try {
      xGrid->DrawCellP(*xP, xOpt.rect, xIdx.column(), xIdx.row(), xGrid->currentIndex() == xIdx,
                       xGrid->selectionModel()->isSelected(xIdx));
    } catch (...) {
      // a cell that fails stays undrawn
    }
  }

 private:
  TKqVclGridString* xGrid;
};
}  // namespace

// Any other text counts as true, so "1", "x" and "no" are true while "false" and "0" are not.
// Spaces are not trimmed, so " 0" is true as well.
bool fTextIsTrueF(const QString& s) {
  return !s.isEmpty() && s != QStringLiteral("0") && s.compare(QStringLiteral("FALSE"), Qt::CaseInsensitive) != 0;
}

// A field added to TColData must be added here too, or copies will silently miss it.
void TColData::Assign(const TColData& x) {
  name = x.name;
  DataType = x.DataType;
  Format = x.Format;
  Color = x.Color;
  Alignment = x.Alignment;
  FontColor = x.FontColor;
  readonly = x.readonly;
  EditParam.Assign(x.EditParam);
}

TKqVclGridString::TKqVclGridString(QWidget* xParent)
    : QTableWidget(xParent), xHint(std::make_unique<THintGrid>(this)) {
  // The grid is the delegate's parent and so deletes it; setItemDelegate itself takes no
  // ownership.
  setItemDelegate(new TStringDelegate(this));
  // Qt's own cell editors stay off, since editing goes through the popup that fKeyPressF opens.
  setEditTriggers(NoEditTriggers);
  // Without tracking, move events arrive only while a button is down, and the hints need them at
  // any time.
  setMouseTracking(true);
  // Contiguous selection gives a single rectangle, which is why xSelectionF can take just the
  // first range.
  setSelectionMode(ContiguousSelection);
  connect(model(), &QAbstractItemModel::columnsInserted, this, [this] { ColDataSyncP(); });
  connect(model(), &QAbstractItemModel::columnsRemoved, this, [this] { ColDataSyncP(); });
  connect(model(), &QAbstractItemModel::modelReset, this, [this] { ColDataSyncP(); });
}

// The members are destroyed before the base class, so a column signal during the base teardown
// would run ColDataSyncP on a destroyed vector.
TKqVclGridString::~TKqVclGridString() { disconnect(model(), nullptr, this, nullptr); }

// Brings xColData to exactly columnCount() entries, adding and removing at the end. When the
// counts already agree it does nothing, so repeated calls are harmless.
void TKqVclGridString::ColDataSyncP() {
  while (static_cast<int>(xColData.size()) < columnCount()) {
    auto x = std::make_unique<TColData>();
    x->EditParam.xWcParent = this;
    x->EditParam.OnEditBegin = OnEditBegin;
    x->EditParam.OnEditEnd = OnEditEnd;
    x->EditParam.OnIntEditEnd = [this](TEditParam* p) { EndEditP(p); };
    xColData.push_back(std::move(x));
  }
  while (static_cast<int>(xColData.size()) > columnCount()) xColData.pop_back();
}

void TKqVclGridString::SetColCount(int n) {
  setColumnCount(n);
  ColDataSyncP();
}

// Items exist only for cells that were written, so a missing one reads as an empty text.
QString TKqVclGridString::Cells(int iCol, int iRow) const {
  const QTableWidgetItem* x = item(iRow, iCol);
  return x ? x->text() : QString();
}

void TKqVclGridString::SetCells(int iCol, int iRow, const QString& s) {
  // The bulk methods rely on this check to drop texts that fall outside the table.
  if (iCol < 0 || iRow < 0 || iCol >= columnCount() || iRow >= rowCount()) return;
  if (QTableWidgetItem* x = item(iRow, iCol))
    x->setText(s);
  else
    setItem(iRow, iCol, new QTableWidgetItem(s));
}

// A negative width hides the column and leaves the stored width alone; zero or more shows it again
// at that width.
void TKqVclGridString::SetColWidth(int iCol, int iWidth) {
  setColumnHidden(iCol, iWidth < 0);
  if (iWidth >= 0) setColumnWidth(iCol, iWidth);
}

void TKqVclGridString::SetRowHeight(int iRow, int iHeight) {
  setRowHidden(iRow, iHeight < 0);
  if (iHeight >= 0) setRowHeight(iRow, iHeight);
}

// Compares names with case and returns the first match. It throws instead of returning null, so
// callers can use the result directly.
TColData* TKqVclGridString::ColDataByName(const QString& sName) const {
  for (const auto& x : xColData)
    if (x->name == sName) return x.get();
  throw Exception(QStringLiteral("Column [") + sName + QStringLiteral("] not found"));
}

QString TKqVclGridString::ColValueByName(const QString& sName) const {
  TColData* x = ColDataByName(sName);
  // The object does not know its own index, so the column is found by comparing pointers; the text
  // comes from the current row.
  for (int i = 0; i < ColCount(); ++i)
    if (ColData(i) == x) return Cells(i, Row());
  return {};
}

TColData* TKqVclGridString::ColDataAct() const {
  // Col() gives 0 when no cell is current, so the result is null only when there is no column
  // data.
  const int i = Col();
  return i < static_cast<int>(xColData.size()) ? ColData(i) : nullptr;
}

TEditParam* TKqVclGridString::GetEditParam() const {
  TColData* x = ColDataAct();
  if (!x) throw Exception(QStringLiteral("No EditParam found"));
  return &x->EditParam;
}

bool TKqVclGridString::fCellEditAbleF() const {
  TColData* x = ColDataAct();
  return !readonly && x && !x->EditParam.readonly();
}

void TKqVclGridString::EditNow() { GridSafeP(this, [&] { fKeyPressF(QChar(0)); }); }

// Acts only when the current row is hidden. It sends a made-up arrow key through keyPressEvent, so
// the step follows the same path as a real key.
void TKqVclGridString::SelectNextVisibleP(bool fBack) {
  if (!isRowHidden(Row())) return;
  QKeyEvent e(QEvent::KeyPress, fBack ? Qt::Key_Up : Qt::Key_Down, Qt::NoModifier);
  keyPressEvent(&e);
}

// Opens the popup editor for the current cell, with c as the first key. Returns false, with
// nothing changed, when the character is not accepted or the grid or column is read-only.
bool TKqVclGridString::fKeyPressF(QChar c) {
  const char16_t u = c.unicode();
  // Enter becomes 0, the same value F2 and EditNow pass, so it opens the editor without a typed
  // character.
  if (u == 13) c = QChar(0);
  // Accepts 0, backspace (8), 32 to 126 and 128 to 254. Escape (27) and tab (9) therefore fall
  // through as not taken.
  const bool fTakes = c.unicode() == 0 || u == 8 || (u >= 32 && u <= 126) || (u >= 128 && u <= 254);
  TColData* xCd = ColDataAct();
  if (!fTakes || !xCd || readonly || xCd->EditParam.readonly() || xCd->readonly) return false;
  TEditParam& x = xCd->EditParam;
  x.xWcParent = this;
  // visualRect counts from the viewport; adding the viewport's position turns it into grid
  // coordinates, matching the parent set above.
  x.Rect = visualRect(currentIndex()).translated(viewport()->pos());
  x.Key = c;
  x.ValueOld = CellValue();
  x.xFld = nullptr;
  x.OnIntEditEnd = [this](TEditParam* p) { EndEditP(p); };
  // Everything the popup needs must be filled in before this call.
  x.EditPopP();
  return true;
}

// Stores the edited text first, so AfterEdit already sees the new value. The position is read
// again afterwards, so a move made by AfterEdit is the start for the step right or down. At the
// last column or row the current cell stays.
void TKqVclGridString::EndEditP(TEditParam* x) {
  if (Col() < ColCount() && Row() < RowCount()) SetCellValue(x->ValueStr());
  if (AfterEdit) AfterEdit(this);
  if (x->MoveAfterEdit == TMoveAfterEdit::maRight && Col() + 1 < ColCount())
    SetColRow(Col() + 1, Row());
  else if (x->MoveAfterEdit == TMoveAfterEdit::maDown && Row() + 1 < RowCount())
    SetColRow(Col(), Row() + 1);
}

QRect TKqVclGridString::xSelectionF() const {
  const QList<QTableWidgetSelectionRange> x = selectedRanges();
  if (x.isEmpty()) return {};
  const QTableWidgetSelectionRange& r = x.first();
  return QRect(QPoint(r.leftColumn(), r.topRow()), QPoint(r.rightColumn(), r.bottomRow()));
}

void TKqVclGridString::keyPressEvent(QKeyEvent* e) {
  const int iKey = e->key();
  // Other modifiers, such as the keypad flag, are masked out so that they cannot spoil the exact
  // comparisons below.
  const Qt::KeyboardModifiers eMod = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  bool fDone = true;
  GridSafeP(this, [&] {
    // Tested before any modifier, so Shift with an arrow still reaches the view and extends the
    // selection.
    if (iKey == Qt::Key_Up || iKey == Qt::Key_Down) {
      // The view skips hidden rows; at the ends it stays on the last visible row.
      QTableWidget::keyPressEvent(e);
      fColRowNextVisibleSetF();
    } else if (eMod == Qt::NoModifier && iKey == Qt::Key_F2) {
      fKeyPressF(QChar(0));
    } else if (eMod == Qt::NoModifier && iKey == Qt::Key_Delete) {
      // Delete opens the editor as if backspace (8) had been pressed, so the cell is not cleared
      // directly.
      fKeyPressF(QChar(8));
    } else if ((iKey == Qt::Key_Delete && eMod == Qt::ShiftModifier) || (iKey == Qt::Key_X && eMod == Qt::ControlModifier)) {
      // The text is copied even when the cell cannot be edited; only the clearing depends on that.
      QGuiApplication::clipboard()->setText(CellValue());
      if (fCellEditAbleF()) SetCellValue(QString());
    } else if ((iKey == Qt::Key_Insert && eMod == Qt::ShiftModifier) || (iKey == Qt::Key_V && eMod == Qt::ControlModifier)) {
      if (fCellEditAbleF()) SetCellValue(QGuiApplication::clipboard()->text());
    } else if (iKey == Qt::Key_C && eMod == Qt::ControlModifier) {
      const QRect s = xSelectionF();
      // With no selection or a single cell, the current cell's plain text is copied without
      // separators.
      if (s.isEmpty() || (s.width() == 1 && s.height() == 1)) {
        QGuiApplication::clipboard()->setText(CellValue());
      } else {
        QString sOut;
        for (int r = s.top(); r <= s.bottom(); ++r) {
          // Hidden rows and columns are left out of the copied text.
          if (isRowHidden(r)) continue;
          for (int c = s.left(); c <= s.right(); ++c) {
            if (isColumnHidden(c)) continue;
            sOut += Cells(c, r);
            if (c != s.right()) sOut += u'\t';
          }
          if (r != s.bottom()) sOut += QStringLiteral("\r\n");
        }
        QGuiApplication::clipboard()->setText(sOut);
      }
    } else if (iKey == Qt::Key_Return || iKey == Qt::Key_Enter) {
      fKeyPressF(QChar(13));
    } else if (!e->text().isEmpty() && !(eMod & (Qt::ControlModifier | Qt::AltModifier))) {
      // A character that is not taken sets fDone to false, so accept() below is not called for it.
      fDone = fKeyPressF(e->text().at(0));
    } else {
      QTableWidget::keyPressEvent(e);
    }
  });
  if (fDone) e->accept();
}

void TKqVclGridString::mousePressEvent(QMouseEvent* e) {
  xMouseDown = e->position().toPoint();
  QTableWidget::mousePressEvent(e);
}

void TKqVclGridString::mouseReleaseEvent(QMouseEvent* e) {
  QTableWidget::mouseReleaseEvent(e);
  const QPoint d = e->position().toPoint() - xMouseDown;
  // Up to 3 pixels on each axis still counts as a click: a move of (3, -2) does, while (4, 0) is a
  // drag and leaves the selection without opening the editor.
  if (std::abs(d.x()) <= 3 && std::abs(d.y()) <= 3) {
    if (OnClickNoWheel) OnClickNoWheel(this);
    if (!fNoEditOnClick) EditNow();
  }
}

// Opens the editor even when fNoEditOnClick is set, which stops only the single click.
void TKqVclGridString::mouseDoubleClickEvent(QMouseEvent* e) {
  QTableWidget::mouseDoubleClickEvent(e);
  EditNow();
}

void TKqVclGridString::mouseMoveEvent(QMouseEvent* e) {
  QTableWidget::mouseMoveEvent(e);
  if (fHint) xHint->MouseMoveP(e->modifiers(), e->buttons(), e->position().toPoint().x(), e->position().toPoint().y());
}

void TKqVclGridString::leaveEvent(QEvent* e) {
  QTableWidget::leaveEvent(e);
  xHint->HideP();
}

// The background is built in layers: column colour, then the edit tint, then the admin tint. For
// text cells the focus or selection colour replaces the result entirely; Boolean cells keep it.
void TKqVclGridString::DrawCellP(QPainter& xP, const QRect& xRect, int iCol, int iRow, bool fFocused, bool fSelected) {
  if (OnDrawCell) {
    OnDrawCell(xP, xRect, iCol, iRow, fFocused, fSelected);
    return;
  }
  TColData* xCd = iCol < static_cast<int>(xColData.size()) ? ColData(iCol) : nullptr;
  if (!xCd) return;
  TColor xBack = xStyleColorF(xCd->Color), xFont = xStyleColorF(xCd->FontColor);
  const bool fReadOnly = readonly || xCd->readonly || xCd->EditParam.readonly();
  if (!fReadOnly && eGridEditState == 1) xBack = xColorBlendF(xColorToRgbF(xBack), xColorToRgbF(xColorEditMode), 16, 2);
  if (fGridAdminMode) xBack = xColorBlendF(xColorToRgbF(xBack), xColorToRgbF(xColorAdminMode), 16, 2);
  const QString s = Cells(iCol, iRow);
  // Fixed rows are drawn as text even in Boolean columns, so their captions stay readable.
  const bool fBool = iRow >= FixedRows && (xCd->DataType == 11 || xCd->EditParam.EditMode == TEditMode::emBoolean);
  if (!fBool) {
    if (OnBeforeDraw) OnBeforeDraw(this, iCol, iRow);
    if (fFocused) {
      // Keeps the edit rectangle in grid coordinates, in step with where the focused cell was last
      // painted.
      xCd->EditParam.Rect = xRect.translated(viewport()->pos());
      xBack = xClWindowAlt;
    } else if (fSelected) {
      xBack = xClSelectLight;
    }
    xP.fillRect(xRect, xQColorF(xBack));
    xP.setPen(xQColorF(xFont));
    xP.drawText(xRect.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft, sCtrlToBlankF(s));
    xHint->AddP(xP.fontMetrics(), xRect, s);
  } else {
    TBooleanDrawer::DrawP(xP, xRect, fTextIsTrueF(s) ? 1 : 0, xQColorF(xBack), this);
  }
  // Selected cells get a frame only when whole rows are selected; otherwise just the focused cell
  // has one.
  if (fFocused || (fSelected && selectionBehavior() == SelectRows)) {
    xP.setPen(xQColorF(xClMark));
    xP.setBrush(Qt::NoBrush);
    // drawRect paints one pixel beyond the given width and height, so one is taken off to stay
    // inside the cell.
    xP.drawRect(xRect.adjusted(0, 0, -1, -1));
  }
}

void TKqVclGridString::DeleteLineP(int iLine) {
  if (iLine >= 0 && iLine < rowCount()) removeRow(iLine);
}

// The line number is limited to the valid range: 99 in a grid of 5 rows appends at 5, and -1
// inserts at 0.
void TKqVclGridString::InsertLineP(int iLine) { insertRow(std::clamp(iLine, 0, rowCount())); }

void TKqVclGridString::DeleteColP(int iCol) {
  if (iCol >= 0 && iCol < columnCount()) removeColumn(iCol);
}

void TKqVclGridString::InsertColP(int iCol) { insertColumn(std::clamp(iCol, 0, columnCount())); }

bool TKqVclGridString::fInsertCellOkF(int iCol, int iRow, TCellMoveOption e) {
  if (e == TCellMoveOption::cmoMoveRowRight) throw EOwnNonFatal(QStringLiteral("not implemented"));
  const int iLast = rowCount() - 1;
  // A full column refuses: its last text would be lost.
  if (iLast < 0 || !Cells(iCol, iLast).isEmpty()) return false;
  // Runs from the bottom up so that no text is overwritten before it is moved. With 4 rows and
  // iRow 1, row 3 takes row 2, row 2 takes row 1, and row 1 is then emptied.
  for (int r = iLast; r > iRow; --r) SetCells(iCol, r, Cells(iCol, r - 1));
  SetCells(iCol, iRow, QString());
  return true;
}

// Empties the texts, fixed rows included, but keeps the items and the table's size.
void TKqVclGridString::ClearP() {
  for (int r = 0; r < rowCount(); ++r)
    for (int c = 0; c < columnCount(); ++c)
      if (QTableWidgetItem* x = item(r, c)) x->setText(QString());
}

// Leaves the fixed rows and one more, all blank: with FixedRows 1, two rows remain.
void TKqVclGridString::ResetP() {
  setRowCount(FixedRows + 1);
  ClearP();
}

int TKqVclGridString::iWidthF(int iColStart) const {
  int i = 0;
  // A hidden column has width 0 in Qt and adds nothing.
  for (int c = std::max(0, iColStart); c < columnCount(); ++c) i += columnWidth(c);
  return i;
}

// Shares the width left over equally among the columns from iColStart. At width 600 with 100
// reserved, a scroll bar of 17 and 4 columns, each gets (600 - 100 - 17 - 9) / 4 = 118 and the
// result is 572. An iWidthMax of 0 or less means no limit.
int TKqVclGridString::iWidthSetF(int iColStart, int iWidthMax) {
  const int iCount = columnCount() - iColStart;
  if (iCount <= 0) return 0;
  int iReserved = 0;
  for (int c = 0; c < iColStart; ++c) iReserved += columnWidth(c);
  int iValue = (width() - iReserved - iGridScrollBarWidthF() - 9) / iCount;
  if (iWidthMax > 0 && iWidthMax < iValue) iValue = iWidthMax;
  for (int c = iColStart; c < columnCount(); ++c) setColumnWidth(c, iValue);
  return iReserved + iCount * iValue;
}

void TKqVclGridString::IterateP(const TStringGridCellProc& xProc) {
  for (int r = 0; r < rowCount(); ++r)
    for (int c = 0; c < columnCount(); ++c) xProc(c, r);
}

// Each selected cell is replaced by what the function returns, hidden ones included, so it must
// return the old text to leave a cell alone.
void TKqVclGridString::IterateSelectedP(const TStringGridCellFunc& xFunc) {
  const QRect s = xSelectionF();
  if (s.isEmpty()) return;
  for (int r = s.top(); r <= s.bottom(); ++r)
    for (int c = s.left(); c <= s.right(); ++c) SetCells(c, r, xFunc(c, r, Cells(c, r)));
}

// A negative index stands for the current column or row. Comparing the scroll bars before and
// after tells whether the view really moved.
bool TKqVclGridString::fScrollToColRowF(int iCol, int iRow) {
  if (iCol < 0) iCol = Col();
  if (iRow < 0) iRow = Row();
  const int iH = horizontalScrollBar()->value(), iV = verticalScrollBar()->value();
  scrollTo(model()->index(iRow, iCol));
  return iH != horizontalScrollBar()->value() || iV != verticalScrollBar()->value();
}

// Moves off a hidden column or row, first towards the start and then towards the end. With columns
// 0 and 1 hidden and column 1 current, it goes down to 0 and then up to 2. Returns true only if
// the position changed.
bool TKqVclGridString::fColRowNextVisibleSetF() {
  int c = Col(), r = Row();
  const int c0 = c, r0 = r;
  while (c > 0 && isColumnHidden(c)) --c;
  while (c < columnCount() - 1 && isColumnHidden(c)) ++c;
  while (r > FixedRows && isRowHidden(r)) --r;
  while (r < rowCount() - 1 && isRowHidden(r)) ++r;
  if (c == c0 && r == r0) return false;
  SetColRow(c, r);
  return true;
}

// Every row ends with cRowSep, the last one too: two rows of two cells with ',' and ';' give
// "a,b;c,d;".
QString TKqVclGridString::sRangeAsStringF(QChar cColSep, QChar cRowSep) const {
  const QRect s = xSelectionF();
  QString sOut;
  if (s.isEmpty()) return sOut;
  for (int r = s.top(); r <= s.bottom(); ++r)
    for (int c = s.left(); c <= s.right(); ++c) sOut += Cells(c, r) + (c == s.right() ? cRowSep : cColSep);
  return sOut;
}

void TKqVclGridString::StringToRangeP(const QString& sIn, QChar cColSep, QChar cRowSep) {
  setUpdatesEnabled(false);
  const QStringList asRows = sIn.split(cRowSep);
  for (int i = 0; i < asRows.size(); ++i) {
    const QStringList asValues = asRows[i].split(cColSep);
    // The current cell is the top left corner; parts beyond the table's edge are dropped by
    // SetCells.
    for (int j = 0; j < asValues.size(); ++j) SetCells(Col() + j, Row() + i, asValues[j].trimmed());
  }
  setUpdatesEnabled(true);
}

namespace {
// A delimited item as the platform's delimited text writes it.
QString sDelimitedItemF(const QString& s, QChar cDelimiter) {
  // Quotes are added only when needed: a"b becomes "a""b", while a plain text stays as it is.
  if (!s.contains(cDelimiter) && !s.contains(u'"')) return s;
  return u'"' + QString(s).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// Reverses sDelimitedItemF: "a;b";c with ';' gives a;b and c. An empty text gives one empty item.
QStringList xDelimitedSplitF(const QString& s, QChar cDelimiter) {
  QStringList x;
  QString sItem;
  bool fQuoted = false;
  for (qsizetype i = 0; i < s.size(); ++i) {
    const QChar c = s[i];
    if (fQuoted) {
      // A doubled quote inside quotes stands for one quote, and the extra step skips its second
      // half.
      if (c == u'"' && i + 1 < s.size() && s[i + 1] == u'"') {
        sItem += u'"';
        ++i;
      } else if (c == u'"') {
        fQuoted = false;
      } else {
        sItem += c;
      }
    } else if (c == u'"' && sItem.isEmpty()) {
      fQuoted = true;
    } else if (c == cDelimiter) {
      x << sItem;
      sItem.clear();
    } else {
      sItem += c;
    }
  }
  x << sItem;
  return x;
}
}  // namespace

QString TKqVclGridString::sAsStringF(QChar cDelimiter) const {
  QString sOut;
  for (int r = 0; r < rowCount(); ++r) {
    QStringList as;
    for (int c = 0; c < columnCount(); ++c) as << sDelimitedItemF(Cells(c, r), cDelimiter);
    sOut += as.join(cDelimiter) + QStringLiteral("\r\n");
  }
  return sOut;
}

void TKqVclGridString::FromStringP(const QString& sData, QChar cDelimiter) {
  setUpdatesEnabled(false);
  // Splitting at CR leaves the LF at the start of the next row, where it is removed. The CR LF
  // that ends the last row leaves one empty piece, which is dropped, so two written rows come back
  // as two.
  QStringList asRows = sData.split(u'\r');
  for (QString& s : asRows)
    if (s.startsWith(u'\n')) s.remove(0, 1);
  if (!asRows.isEmpty() && asRows.last().isEmpty()) asRows.removeLast();
  setRowCount(static_cast<int>(asRows.size()));
  for (int i = 0; i < asRows.size(); ++i) {
    const QStringList asValues = xDelimitedSplitF(asRows[i], cDelimiter);
    // The table widens for a longer row but is never narrowed.
    if (asValues.size() > columnCount()) SetColCount(static_cast<int>(asValues.size()));
    for (int j = 0; j < asValues.size(); ++j) SetCells(j, i, asValues[j].trimmed());
  }
  setUpdatesEnabled(true);
}

// Copies the rows below the fixed ones, sorts the copies and writes their texts back. Only texts
// move; the items stay in their places.
void TKqVclGridString::SortP(int iColSort, bool fDesc) {
  struct TLine {
    QString sKey;
    double dKey = 0;
    QStringList asCells;
  };
  std::vector<TLine> xLines;
  bool fNumbers = true;
  for (int r = FixedRows; r < rowCount(); ++r) {
    TLine x;
    x.sKey = Cells(iColSort, r);
    double d = 0;
    // A single key that is not a number switches the whole column to text comparison, since mixing
    // both rules would give no consistent order.
    if (!fTryStrToFloatF(x.sKey, d)) fNumbers = false;
    x.dKey = d;
    for (int c = 0; c < columnCount(); ++c) x.asCells << Cells(c, r);
    xLines.push_back(std::move(x));
  }
  // All numbers compare as numbers; else the texts ignoring case.
  std::stable_sort(xLines.begin(), xLines.end(), [fNumbers](const TLine& a, const TLine& b) {
    if (fNumbers) return a.dKey < b.dKey;
    return QString::localeAwareCompare(a.sKey.toLower(), b.sKey.toLower()) < 0;
  });
  if (fDesc) std::reverse(xLines.begin(), xLines.end());
  for (size_t i = 0; i < xLines.size(); ++i)
    for (int c = 0; c < columnCount(); ++c) SetCells(c, FixedRows + static_cast<int>(i), xLines[i].asCells[c]);
}
