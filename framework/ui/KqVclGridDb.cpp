/*
 * Shows a dataset in a table view and keeps the two at the same record. Columns live in xColumns
 * and are handed to the model by ColumnsToModelP; CurrentFromDataSetP carries the record to the
 * view and currentChanged carries the user's move back, with fSyncing and iDsBusy stopping the one
 * from setting off the other. Keys and double clicks end in fKeyPressF, which toggles a Boolean,
 * opens the incremental search or starts the popup edit. Painting goes through DrawColumnCellP,
 * which also registers the hints. Event work that can fail runs in GridSafeP, so that exceptions
 * do not pass into Qt.
 */
#include "KqVclGridDb.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include "KqConsole.h"
#include "KqStrings.h"
#include "KqVclSearchInc.h"
#include "KqVclStyles.h"

namespace {

// Paints every cell through the grid.
class TGridDelegate : public QStyledItemDelegate {
 public:
  explicit TGridDelegate(TKqVclGridDb* x) : QStyledItemDelegate(x), xGrid(x) {}
  void paint(QPainter* xP, const QStyleOptionViewItem& xOpt, const QModelIndex& xIdx) const override {
    const bool fFocused = xGrid->currentIndex() == xIdx;
    const bool fSelected = xGrid->selectionModel() && xGrid->selectionModel()->isSelected(xIdx);
    xGrid->DrawColumnCellP(*xP, xOpt.rect, xIdx, fFocused, fSelected);
  }

 private:
  TKqVclGridDb* xGrid;
};

}  // namespace

// Looked up by name at each call instead of being stored, so no field pointer can outlive a change
// of dataset. Null means no dataset, no name or no such field.
TField* TColumnEx::Field() const {
  TDataSet* xDs = xGrid ? xGrid->DataSet() : nullptr;
  return xDs && !FieldName.isEmpty() ? xDs->FindField(FieldName) : nullptr;
}

// An explicit edit mode outranks the field type: a Boolean field in a column set to emText is not
// drawn or toggled as a Boolean.
bool TColumnEx::fIsBoolF() const {
  if (EditParam.EditMode == TEditMode::emBoolean) return true;
  if (EditParam.EditMode != TEditMode::emAutoDetect) return false;
  const TField* x = Field();
  return x && x->DataType() == ftBoolean;
}

QString TColumnEx::sIdF() const { return Field() ? FieldName : QString::number(iIndex); }

QString TColumnEx::sTitleF() const {
  const TField* x = Field();
  return x ? x->DisplayLabel() : FieldName;
}

TGridIndicator::TGridIndicator(TKqVclGridDb* xGrid) : QHeaderView(Qt::Vertical, xGrid), xG(xGrid) {
  setSectionResizeMode(QHeaderView::Fixed);
  setFixedWidth(11);
}

// Only the dataset's current row gets a sign, so the header has to be repainted when the record or
// the dataset's state changes.
void TGridIndicator::paintSection(QPainter* xP, const QRect& xRect, int iSection) const {
  xP->fillRect(xRect, palette().color(QPalette::Button));
  xP->setPen(palette().color(QPalette::Mid));
  xP->drawLine(xRect.topRight(), xRect.bottomRight());
  xP->drawLine(xRect.bottomLeft(), xRect.bottomRight());
  TDataSet* xDs = xG->DataSet();
  if (!xDs || !xDs->Active() || iSection != xDs->iRowCurrentF()) return;
  xP->setPen(palette().color(QPalette::ButtonText));
  xP->setBrush(palette().color(QPalette::ButtonText));
  const QPoint c = xRect.center();
  switch (xDs->State()) {
    case dsInsert:  // an asterisk
      xP->drawText(xRect, Qt::AlignCenter, QStringLiteral("*"));
      break;
    case dsEdit:  // an I-beam
      xP->drawLine(c.x(), c.y() - 4, c.x(), c.y() + 4);
      xP->drawLine(c.x() - 2, c.y() - 4, c.x() + 2, c.y() - 4);
      xP->drawLine(c.x() - 2, c.y() + 4, c.x() + 2, c.y() + 4);
      break;
    default: {  // a triangle
      const QPoint a[3] = {{c.x() - 2, c.y() - 4}, {c.x() + 2, c.y()}, {c.x() - 2, c.y() + 4}};
      xP->drawPolygon(a, 3);
    }
  }
}

TKqVclGridDb::TKqVclGridDb(QWidget* xParent) : QTableView(xParent), xHint(std::make_unique<THintGrid>(this)) {
  setItemDelegate(new TGridDelegate(this));
  auto* xInd = new TGridIndicator(this);
  setVerticalHeader(xInd);
  xInd->setDefaultSectionSize(fontMetrics().height() + 5);
  // Qt's own cell editors are switched off; edits start in fKeyPressF.
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Without tracking, moves arrive only while a button is held, and THintGrid ignores exactly
  // those.
  setMouseTracking(true);
  horizontalHeader()->setSectionsMovable(true);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int i) { GridSafeP(this, [&] { TitleClickP(i); }); });
  connect(horizontalHeader(), &QHeaderView::sectionPressed, this, [this](int) { fTitleClickFlag = true; });
  // Qt reports a move after making it, so a refusal has to move the section back. Dragging from 1
  // to 3 and being refused gives moveSection(3, 1). That call emits this signal again, which
  // fInColumnMove catches.
  connect(horizontalHeader(), &QHeaderView::sectionMoved, this, [this](int, int iFrom, int iTo) {
    fTitleClickFlag = false;
    if (!BeforeColumnMove || fInColumnMove) return;
    int iOrigin = iFrom, iDest = iTo;
    bool fCanMove = true;
    BeforeColumnMove(this, iOrigin, iDest, mapFromGlobal(QCursor::pos()), fCanMove);
    const int iWanted = fCanMove ? std::clamp(iDest, 0, ColumnCount() - 1) : iFrom;
    if (iWanted == iTo) return;
    const QScopedValueRollback xGuard(fInColumnMove, true);
    horizontalHeader()->moveSection(iTo, iWanted);
  });
  connect(horizontalScrollBar(), &QAbstractSlider::actionTriggered, this, [this] {
    if (OnHScroll) OnHScroll(this);
  });
  connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, [this] {
    if (OnVScroll) OnVScroll(this);
  });
  // Keeps the width the user dragged, so that ColumnsToModelP can apply it again after a reset.
  connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int i, int, int w) {
    if (i >= 0 && i < ColumnCount()) Column(i)->Width = w;
  });
  connect(horizontalHeader(), &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    // The title menu is made in Loaded, so it has to have run before the menu is opened.
    if (!fLoaded) Loaded();
    xTitleMenu->popup(horizontalHeader()->mapToGlobal(p));
  });
  // The platform's cell click; a click a Boolean toggle took never gets here.
  connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& xIdx) {
    if (!OnCellClick) return;
    TColumnEx* xCol = xIdx.column() < ColumnCount() ? Column(xIdx.column()) : nullptr;
    GridSafeP(this, [&] { OnCellClick(this, xCol); });
  });
  SetOptions(seOptions);
}

// Runs once; the flag is set before the work so that a nested call returns at once. The colours
// are saved before ColumnColorUpdateP, which derives the shown ones from them.
void TKqVclGridDb::Loaded() {
  if (fLoaded) return;
  fLoaded = true;
  for (const auto& x : xColumns) x->EditParam.ColorBackup = x->Color;
  xOwnMenu = xPopupMenu;
  TitleMenuMakeP();
  GridSafeP(this, [this] { ConfigLoadP(); });
  ColumnColorUpdateP();
}

bool TKqVclGridDb::event(QEvent* e) {
  // A grid that no owner loaded is loaded before it shows.
  if (e->type() == QEvent::Polish && !fLoaded) Loaded();
  return QTableView::event(e);
}

void TKqVclGridDb::contextMenuEvent(QContextMenuEvent* e) {
  // Below the title row: the grid's own menu; without one the parents' menu.
  if (!fLoaded) Loaded();
  if (!xOwnMenu) {
    e->ignore();
    return;
  }
  xOwnMenu->popup(e->globalPos());
  e->accept();
}

// The view must let go of the model here: xModel is destroyed as a member before the base class
// destructor runs.
TKqVclGridDb::~TKqVclGridDb() { setModel(nullptr); }

void TKqVclGridDb::SetOptions(TGridOptions se) {
  seOptions = se;
  verticalHeader()->setVisible(se.Contains(dgIndicator));
  horizontalHeader()->setVisible(se.Contains(dgTitles));
  horizontalHeader()->setSectionResizeMode(se.Contains(dgColumnResize) ? QHeaderView::Interactive
                                                                         : QHeaderView::Fixed);
  // Selecting several records works on whole rows even without dgRowSelect. Without dgMultiSelect
  // the view selects nothing, and the marked row comes from the dataset's current record alone.
  setSelectionBehavior(se.Contains(dgRowSelect) || se.Contains(dgMultiSelect) ? SelectRows : SelectItems);
  setSelectionMode(se.Contains(dgMultiSelect) ? ExtendedSelection : NoSelection);
}

void TKqVclGridDb::SetEditColorMode(TEditColorMode e) {
  eEditColorMode = e;
  ColumnColorUpdateP();
}

TDataSet* TKqVclGridDb::DataSet() const { return xSource ? xSource->DataSet() : nullptr; }

// Accepts null, which leaves the grid without a model. Only the connections to the old source are
// cut here; the dataset is dealt with in DataSetChangedP.
void TKqVclGridDb::SetDataSource(TDataSource* x) {
  if (xSource) disconnect(xSource, nullptr, this, nullptr);
  xSource = x;
  if (x) connect(x, &TDataSource::dataSetChanged, this, &TKqVclGridDb::DataSetChangedP);
  DataSetChangedP();
}

void TKqVclGridDb::DataSetChangedP() {
  TDataSet* xDs = DataSet();
  // The view is detached before the model is deleted, so it never holds a pointer to a dead one.
  setModel(nullptr);
  xModel.reset();
  if (!xDs) return;
  // While the dataset changes its rows, moves of the view's current index are
  // the view's bookkeeping, not the user's: connected before the model's.
  auto xBusyP = [this] { ++iDsBusy; };
  // Stops at 0, so an end signal whose begin was not counted cannot make the next real change look
  // idle.
  auto xDoneP = [this] { iDsBusy = std::max(0, iDsBusy - 1); };
  connect(xDs, &TDataSet::resetBegin, this, xBusyP);
  connect(xDs, &TDataSet::rowInsertBegin, this, xBusyP);
  connect(xDs, &TDataSet::rowRemoveBegin, this, xBusyP);
  connect(xDs, &TDataSet::resetEnd, this, xDoneP);
  connect(xDs, &TDataSet::rowInsertEnd, this, xDoneP);
  connect(xDs, &TDataSet::rowRemoveEnd, this, xDoneP);
  xModel = std::make_unique<TDataSetModel>(xDs);
  setModel(xModel.get());
  // Connected after the model was made, since Qt calls slots in the order of connection: the model
  // has to know the new rows before an index is asked for.
  connect(xDs, &TDataSet::rowInsertEnd, this, &TKqVclGridDb::CurrentFromDataSetP);
  connect(xDs, &TDataSet::rowRemoveEnd, this, &TKqVclGridDb::CurrentFromDataSetP);
  connect(xDs, &TDataSet::currentChanged, this, &TKqVclGridDb::CurrentFromDataSetP);
  // A reset may bring other fields, so the columns are handed over before the current cell is
  // looked up in them.
  connect(xDs, &TDataSet::resetEnd, this, [this] {
    ColumnsToModelP();
    CurrentFromDataSetP();
  });
  // Only the sign in the row header depends on the state, so the cells are not repainted.
  connect(xDs, &TDataSet::stateChanged, this, [this] { verticalHeader()->viewport()->update(); });
  connect(xDs, &QObject::destroyed, this, [this] {
    setModel(nullptr);
    xModel.reset();
  });
  ColumnsToModelP();
  CurrentFromDataSetP();
}

// Columns made for every field when none were added, then handed to the model.
void TKqVclGridDb::ColumnsToModelP() {
  TDataSet* xDs = DataSet();
  if (!xModel || !xDs) return;
  // Automatic columns are made only while the list is empty. An inactive dataset without fields
  // leaves it empty, and a later reset tries again.
  if (fColumnsAuto && xColumns.empty() && xDs->FieldCount() > 0) {
    // ColumnAdd calls this method again for each field. The guard holds back the saved
    // configuration until the last column exists.
    const QScopedValueRollback xMaking(fMakingColumns, true);
    for (int i = 0; i < xDs->FieldCount(); ++i)
      if (xDs->Fields(i)->Visible) {
        TColumnEx* x = ColumnAdd(xDs->Fields(i)->FieldName());
        // The width in characters is held between 4 and 40. A DisplayWidth of 60 at 7 pixels per
        // character gives 40 * 7 + 8 = 288 pixels.
        const TField* f = xDs->Fields(i);
        // never narrower than the column's title
        x->Width = std::max(std::clamp(f->DisplayWidth, 4, 40) * fontMetrics().averageCharWidth() + 8,
                            horizontalHeader()->fontMetrics().horizontalAdvance(f->DisplayLabel()) + 16);
      }
    // ColumnAdd has cleared the flag as if the columns had been added by hand; they are still
    // automatic ones.
    fColumnsAuto = true;
  }
  QStringList asFields;
  // A column without a field still needs a place in the model, otherwise the columns after it
  // would no longer match their index in xColumns.
  for (const auto& x : xColumns) asFields << (x->FieldName.isEmpty() ? QStringLiteral("\x01") : x->FieldName);
  if (asFields.isEmpty()) return;
  {
    // Setting a width makes the header report it, and the handler would write it back into the
    // columns while they are being applied.
    const QSignalBlocker xBlock(horizontalHeader());
    if (xModel->columnCount() != asFields.size() || !fSyncing) xModel->ColumnsSetP(asFields);
    for (const auto& x : xColumns) {
      setColumnWidth(x->Index(), x->Width);
      setColumnHidden(x->Index(), !x->Visible);
    }
  }
  // The saved columns of a grid loaded before its columns were made.
  if (fConfigPending && !fMakingColumns) ConfigLoadP();
}

// The grid owns the column. The returned pointer stays good when more columns are added, since
// only the owning pointers move, but not after ColumnsClearP. Adding one also ends the automatic
// making of columns.
TColumnEx* TKqVclGridDb::ColumnAdd(const QString& sFieldName) {
  auto x = std::make_unique<TColumnEx>();
  x->FieldName = sFieldName;
  x->xGrid = this;
  x->iIndex = ColumnCount();
  x->EditParam.ColorBackup = x->Color;
  xColumns.push_back(std::move(x));
  fColumnsAuto = false;
  if (xModel && DataSet()) {
    fSyncing = false;
    ColumnsToModelP();
  }
  return xColumns.back().get();
}

// Pointers to columns handed out earlier become invalid. The model keeps its columns until the
// next ColumnsToModelP, so code that gets a model index has to compare its column with
// ColumnCount() first.
void TKqVclGridDb::ColumnsClearP() {
  xColumns.clear();
  fColumnsAuto = true;
}

// Never returns null: a missing field aborts silently after a warning in the log, and a field
// without a visible column raises an error. Use FindColumn where a missing column is normal.
TColumnEx* TKqVclGridDb::FieldToColumn(const TField* xField) const {
  if (!xField) {
    LogP(QStringLiteral("No Field given"), ltWarning);
    throw EAbort();
  }
  for (const auto& x : xColumns)
    if (x->Visible && x->FieldName.compare(xField->FieldName(), Qt::CaseInsensitive) == 0) return x.get();
  throw Exception(QStringLiteral("[%1: Column of field [%2] not found").arg(objectName(), xField->FieldName()));
}

// The first match in the order of adding wins. Whole names ignore case, partial ones do not:
// "name" finds "NAME" only without fPartial. A hidden column is passed over unless fInvisible is
// set.
TColumnEx* TKqVclGridDb::FindColumn(const QString& sName, bool fInvisible, bool fMatchTitle, bool fPartial) const {
  for (const auto& x : xColumns) {
    if (!x->Visible && !fInvisible) continue;
    const QString s = fMatchTitle ? x->sTitleF() : x->FieldName;
    if (fPartial ? s.contains(sName) : s.compare(sName, Qt::CaseInsensitive) == 0) return x.get();
  }
  return nullptr;
}

bool TKqVclGridDb::fFindColumnF(const QString& sName, TColumnEx*& xCol, bool fInvisible, bool fMatchTitle,
                                bool fPartial) const {
  xCol = FindColumn(sName, fInvisible, fMatchTitle, fPartial);
  return xCol != nullptr;
}

TColumnEx* TKqVclGridDb::ColumnByName(const QString& sName, bool fHidden) const {
  TColumnEx* x = FindColumn(sName, fHidden, false, false);
  if (!x) throw Exception(QStringLiteral("%1: Column of field [%2] not found").arg(objectName(), sName));
  return x;
}

// Counts visible columns in screen order, not in the order of adding. With C, a hidden B and A on
// screen, 0 gives C and 1 gives A, because the count goes down only at visible ones.
TColumnEx* TKqVclGridDb::GetColumnVisible(int i) const {
  for (int v = 0; v < ColumnCount(); ++v) {
    TColumnEx* x = Column(horizontalHeader()->logicalIndex(v));
    if (x->Visible && i-- == 0) return x;
  }
  return nullptr;
}

// Falls back to column 0 when the view has no current cell, so -1 means that there are no columns
// at all.
int TKqVclGridDb::SelectedIndex() const {
  const int i = currentIndex().column();
  return i >= 0 && i < ColumnCount() ? i : (ColumnCount() > 0 ? 0 : -1);
}

void TKqVclGridDb::SetSelectedIndex(int i) {
  if (!xModel || i < 0 || i >= ColumnCount()) return;
  const int iRow = std::max(0, currentIndex().row());
  // The flag makes currentChanged ignore this move; only the column changes, and the dataset has
  // to stay on its record.
  fSyncing = true;
  selectionModel()->setCurrentIndex(xModel->index(iRow, i), QItemSelectionModel::NoUpdate);
  fSyncing = false;
  viewport()->update();
}

TColumnEx* TKqVclGridDb::ColumnAkt() const {
  const int i = SelectedIndex();
  return i < 0 ? nullptr : Column(i);
}

TEditParam* TKqVclGridDb::GetEditParam() const {
  TColumnEx* x = ColumnAkt();
  return x ? &x->EditParam : nullptr;
}

TField* TKqVclGridDb::SelectedField() const {
  TColumnEx* x = ColumnAkt();
  return x ? x->Field() : nullptr;
}

// CanModify is asked only of an open dataset; a closed one does not make the grid read-only by
// itself.
bool TKqVclGridDb::fGridReadOnlyF() const {
  TDataSet* xDs = DataSet();
  return !xDs || (xDs->Active() && !xDs->CanModify()) || ReadOnly;
}

// Null stands for the current column. The grid, the field, the column and the edit rule must all
// allow editing, and a column without a field is read-only.
bool TKqVclGridDb::fColumnReadOnlyF(TColumnEx* xCol) const {
  try {
    if (!xCol) xCol = ColumnAkt();
    if (!xCol) return true;
    TField* xField = xCol->Field();
    if (!xField || fGridReadOnlyF() || !xField->CanModify() || xCol->ReadOnly) return true;
    return xCol->EditParam.readonly();
  } catch (...) {
    // A failing test counts as editable.
    return false;
  }
}

void TKqVclGridDb::ColumnColorUpdateP() {
  for (const auto& x : xColumns) {
    // Starts from the saved colour and not from the shown one, so repeated calls do not brighten
    // or darken a column further and further.
    const TColor c = x->EditParam.ColorBackup;
    if (fColumnReadOnlyF(x.get())) {
      x->Color = c;
      continue;
    }
    switch (eEditColorMode) {
      case TEditColorMode::ecmBrighten:
        x->Color = xColorBrightenF(xColorToRgbF(c), 50);
        break;
      case TEditColorMode::ecmDarken:
        x->Color = xColorBrightenF(xColorToRgbF(c), -50);
        break;
      case TEditColorMode::ecmRed:
        x->Color = 0x00DFDFFF;
        break;
      case TEditColorMode::ecmNothing:
        x->Color = c;
    }
  }
  viewport()->update();
}

// Carries the record from the dataset to the view. With no current row or no column the view is
// left as it is.
void TKqVclGridDb::CurrentFromDataSetP() {
  TDataSet* xDs = DataSet();
  if (!xModel || !xDs || !xDs->Active()) return;
  const int iRow = xDs->iRowCurrentF();
  const int iCol = SelectedIndex();
  if (iRow < 0 || iCol < 0) return;
  // Without the flag currentChanged would take this for a move by the user and activate the row
  // again.
  fSyncing = true;
  const QModelIndex xIdx = xModel->index(iRow, iCol);
  if (currentIndex() != xIdx) selectionModel()->setCurrentIndex(xIdx, QItemSelectionModel::NoUpdate);
  scrollTo(xIdx);
  fSyncing = false;
  viewport()->update();
  verticalHeader()->viewport()->update();
}

// Carries the user's move from the view to the dataset. Moves made by the grid itself or during a
// change of rows end at the guard.
void TKqVclGridDb::currentChanged(const QModelIndex& xCurrent, const QModelIndex& xPrevious) {
  QTableView::currentChanged(xCurrent, xPrevious);
  HideHintP();
  if (fSyncing || iDsBusy > 0 || !xCurrent.isValid()) return;
  TDataSet* xDs = DataSet();
  if (xDs && xDs->Active() && xCurrent.row() != xDs->iRowCurrentF()) {
    bool fCanSelect = true;
    if (OnSelectCell) OnSelectCell(this, xCurrent.column(), xCurrent.row(), fCanSelect);
    if (fCanSelect) GridSafeP(this, [&] { xDs->RowActivateP(xCurrent.row()); });
    // The dataset has the last word. If OnSelectCell refuses a move from row 2 to 5, or activating
    // the row fails, the dataset is still on 2 and the view is taken back there.
    if (xDs->iRowCurrentF() != xCurrent.row()) CurrentFromDataSetP();
  }
  viewport()->update();
}

void TKqVclGridDb::EditNow() { GridSafeP(this, [&] { fKeyPressF(QChar(0)); }); }

// Called at the end of an edit, after the value went into the field. AfterEdit may have taken the
// dataset away, so it is looked up again before the move.
void TKqVclGridDb::OnIntEditEnd(TEditParam* xParam) {
  fEditPopup = false;
  if (AfterEdit) AfterEdit(this);
  if (!DataSet()) return;
  if (xParam->MoveAfterEdit == TMoveAfterEdit::maRight && SelectedIndex() + 1 < ColumnCount()) {
    SetSelectedIndex(SelectedIndex() + 1);
  } else if (xParam->MoveAfterEdit == TMoveAfterEdit::maDown) {
    TDataSet* xDs = DataSet();
    // Compared first, so that an edit in the last record does not move past the end.
    if (xDs->RecNo() < xDs->RecordCount()) xDs->Next();
  }
}

void TKqVclGridDb::InvalidateRowP(int iRow) {
  if (!xModel || iRow < 0) return;
  viewport()->update(QRect(0, rowViewportPosition(iRow), viewport()->width(), rowHeight(iRow)));
}

void TKqVclGridDb::HideHintP() { xHint->HideP(); }

// Goes by screen order and skips hidden columns and those with emNone; -1 means that none was
// left. The focus is taken only if the grid can have it, but the column is selected in either
// case.
int TKqVclGridDb::iFocusFirstColumnF() {
  if (isEnabled() && isVisible()) setFocus();
  for (int v = 0; v < ColumnCount(); ++v) {
    TColumnEx* x = Column(horizontalHeader()->logicalIndex(v));
    if (x->Visible && x->EditParam.EditMode != TEditMode::emNone) {
      SetSelectedIndex(x->Index());
      return x->Index();
    }
  }
  return -1;
}

// Calls may be nested: only the outermost pair switches painting off and on.
void TKqVclGridDb::BeginUpdateP() {
  if (iUpdateDepth++ == 0) setUpdatesEnabled(false);
}

void TKqVclGridDb::EndUpdateP() {
  // A surplus call is ignored, so the depth cannot become negative and upset the next pair.
  if (iUpdateDepth > 0 && --iUpdateDepth == 0) setUpdatesEnabled(true);
}

void TKqVclGridDb::CheckDataSetP() const {
  if (!DataSet()) throw EAbort();
}

void TKqVclGridDb::DrawColumnCellP(QPainter& xP, const QRect& xRect, const QModelIndex& xIdx, bool fFocused,
                                   bool fSelected) {
  TDataSet* xDs = DataSet();
  TColumnEx* xCol = xIdx.column() < ColumnCount() ? Column(xIdx.column()) : nullptr;
  if (!xCol || !xDs) return;
  // Remembers the focused cell's place in the grid's coordinates; xRect counts from the viewport,
  // which is shifted by the headers.
  if (fFocused) xCol->EditParam.Rect = xRect.translated(viewport()->pos());
  const bool fMarked = xIdx.row() == xDs->iRowCurrentF() || fSelected;
  TColor xBack = xStyleColorF(xCol->Color), xFont = xStyleColorF(xCol->FontColor);
  const bool fEditable = !fColumnReadOnlyF(xCol);
  // The tints are laid over each other in this order: edit mode, admin mode, current row. Level 2
  // gives no edit mode tint.
  if (fEditable && eGridEditState == 1) xBack = xColorBlendF(xColorToRgbF(xBack), xColorToRgbF(xColorEditMode), 16, 2);
  if (fGridAdminMode) xBack = xColorBlendF(xColorToRgbF(xBack), xColorToRgbF(xColorAdminMode), 16, 2);
  // The focused cell keeps its own colour while the grid has the keyboard focus and so stands out
  // from the marked row.
  if (fMarked && !(fFocused && hasFocus()))
    xBack = xColorBlendF(xColorToRgbF(xBack), xColorToRgbF(xColorRowCurrent), 10, 2);
  const QColor xQBack = xQColorF(xBack);
  xP.fillRect(xRect, xQBack);
  if (xCol->Color != -1) {
    if (xCol->fIsBoolF()) {
      const QVariant v = xModel->data(xIdx, Qt::EditRole);
      // The value may also come as a number: anything but 0 is checked, null is unchecked.
      const bool f = v.typeId() == QMetaType::Bool ? v.toBool() : (!v.isNull() && v.toLongLong() != 0);
      TBooleanDrawer::DrawP(xP, xRect, f ? 1 : 0, xQBack, this);
    } else if (xCol->Field()) {
      const QString s = xModel->data(xIdx, Qt::DisplayRole).toString();
      // Hints are registered while painting, so only cells that have been drawn can show one.
      xHint->AddP(xP.fontMetrics(), xRect, s);
      const Qt::Alignment eAlign =
          Qt::AlignVCenter | (xCol->Field()->fIsNumericF() ? Qt::AlignRight : Qt::AlignLeft);
      xP.setPen(xQColorF(xFont));
      xP.drawText(xRect.adjusted(3, 0, -3, 0), static_cast<int>(eAlign), sCtrlToBlankF(s));
    }
  }
  if (fFocused && !(seOptions.Contains(dgRowSelect) && UseRowSelectColor)) {
    xP.setPen(xQColorF(xClMark));
    xP.setBrush(Qt::NoBrush);
    // Qt draws an outline one pixel wider and higher than the rectangle; without the -1 it would
    // reach into the next cell.
    xP.drawRect(xRect.adjusted(0, 0, -1, -1));
  }
}

// True means that the key was used, even if nothing changed. Typing 1 on a value that is already
// true returns true but does not put the dataset into edit mode.
bool TKqVclGridDb::fBoolToggleF(QChar c) {
  TColumnEx* xCol = ColumnAkt();
  TField* xField = xCol ? xCol->Field() : nullptr;
  if (!xCol || !xField || !xCol->fIsBoolF()) return false;
  const bool fOld = fFieldAsBoolF(xField);
  bool fNew;
  if (c == u' ')
    fNew = !fOld;
  else if (c == u'0')
    fNew = false;
  else if (c == u'1')
    fNew = true;
  else
    return false;
  if (fNew != fOld) {
    TDataSet* xDs = xField->DataSet();
    if (xDs->State() == dsBrowse) xDs->Edit();
    xField->SetAsBoolean(fNew);
  }
  return true;
}

// The one entry to editing, for typed keys as well as F2, Delete, Enter and double clicks, which
// arrive as the codes 0, 8 and 13. Raises a silent abort without a dataset.
bool TKqVclGridDb::fKeyPressF(QChar c) {
  CheckDataSetP();
  const char16_t u = c.unicode();
  // Control characters such as Tab (9) and Escape (27) are refused, and so are characters above
  // 254.
  const bool fTakes = u == 0 || u == 8 || u == 13 || (u >= 32 && u <= 126) || (u >= 128 && u <= 254);
  TField* xField = SelectedField();
  if (!fTakes || !xField) return false;
  TColumnEx* xCol = ColumnAkt();
  if (fColumnReadOnlyF(xCol)) {
    // In a read-only column a typed character starts the search instead of an edit. Enter does
    // not, so it is left to the parent.
    if (SearchIncView && u != 13) {
      TfmSearchIncView::fExecuteF(this, DataSet(), xField->FieldName(), c, {});
      return true;
    }
    return false;
  }
  // Tried before EditBeforeP, so a toggle never prepares or opens a popup.
  if (fBoolToggleF(c)) return false;
  // Enter opens the editor without becoming its first character.
  if (u == 13) c = QChar(0);
  EditBeforeP();
  TEditParam& x = xCol->EditParam;
  // Worked out anew, because the place stored while painting may be from before a scroll.
  x.Rect = visualRect(currentIndex()).translated(viewport()->pos());
  x.Key = c;
  x.xWcParent = this;
  x.xFld = xField;
  x.ValueOld = xFieldDisplayValueF(xField);
  // The grid's handlers replace those in the column's parameters at each edit, so setting them on
  // the column has no effect here.
  x.OnEditBegin = OnEditBegin;
  x.OnEditEnd = OnEditEnd;
  x.OnIntEditEnd = [this](TEditParam* p) { OnIntEditEnd(p); };
  // Set before the call: a Boolean edit can finish inside EditPopP, and OnIntEditEnd then has to
  // be the last to write the flag.
  fEditPopup = true;
  x.EditPopP();
  return true;
}

void TKqVclGridDb::keyPressEvent(QKeyEvent* e) {
  const int iKey = e->key();
  // Drops the keypad flag, so that keys on the number pad match the shortcuts below too.
  const Qt::KeyboardModifiers eMod = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  bool fDone = false;
  GridSafeP(this, [&] {
    TDataSet* xDs = DataSet();
    // Range selection.
    if (seOptions.Contains(dgMultiSelect) && ShiftRangeSelect && (eMod & Qt::ShiftModifier) && xDs && xDs->Active()) {
      if (iKey == Qt::Key_End || iKey == Qt::Key_Home) {
        // The bookmark is the fixed end of the range and has to be taken before the dataset moves.
        const TBookmark iMark = xDs->Bookmark();
        if (iKey == Qt::Key_End)
          xDs->Last();
        else
          xDs->First();
        // With Ctrl the new range is added to the selection, without it the old one is dropped.
        if (!(eMod & Qt::ControlModifier)) clearSelection();
        SelectRangeP(iMark, 0);
        fDone = true;
      } else if (iKey == Qt::Key_PageDown || iKey == Qt::Key_PageUp) {
        const TBookmark iMark = xDs->Bookmark();
        if (!(eMod & Qt::ControlModifier)) clearSelection();
        SelectRangeP(iMark, iKey == Qt::Key_PageDown ? 10 : -10);
        fDone = true;
      }
    }
    if (!fDone && seOptions.Contains(dgMultiSelect) && SelectAllOption && eMod == Qt::ControlModifier &&
        iKey == Qt::Key_A) {
      SelectAllP();
      fDone = true;
    }
    if (fDone) return;
    // Navigation by the view (Ctrl+Delete is never the platform's).
    static const QList<int> aiNav = {Qt::Key_Up,     Qt::Key_Down,     Qt::Key_Left, Qt::Key_Right, Qt::Key_PageUp,
                                     Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End,  Qt::Key_Tab,   Qt::Key_Backtab};
    if (aiNav.contains(iKey)) {
      // Ctrl+Home and Ctrl+End move the dataset to its first or last record, and the view follows
      // through its signals. The other navigation keys go to the view, and currentChanged passes
      // the new row on.
      if ((iKey == Qt::Key_Home || iKey == Qt::Key_End) && (eMod & Qt::ControlModifier) && xDs && xDs->Active()) {
        if (iKey == Qt::Key_End)
          xDs->Last();
        else
          xDs->First();
      } else {
        QTableView::keyPressEvent(e);
      }
      fDone = true;
      return;
    }
    // From here on a dataset is needed, and the shortcuts use xDs without testing it. Navigation
    // comes earlier and works without one.
    CheckDataSetP();
    struct TShortcut {
      int iKey;
      Qt::KeyboardModifiers eMod;
      std::function<void()> xDo;
    };
    const TShortcut aShort[] = {
        {Qt::Key_Delete, Qt::ShiftModifier, [this] { ClipboardCutP(); }},
        {Qt::Key_Insert, Qt::ShiftModifier, [this] { ClipboardPasteP(); }},
        {Qt::Key_X, Qt::ControlModifier, [this] { ClipboardCutP(); }},
        {Qt::Key_C, Qt::ControlModifier, [this] { ClipboardCopyP(); }},
        {Qt::Key_V, Qt::ControlModifier, [this] { ClipboardPasteP(); }},
        {Qt::Key_Delete, Qt::ControlModifier,
         [this, xDs] {
           if (DeleteInternal && !fGridReadOnlyF()) xDs->Delete();
         }},
        {Qt::Key_Insert, Qt::ControlModifier,
         [this, xDs] {
           if (!fGridReadOnlyF()) xDs->Insert();
         }},
        {Qt::Key_F5, Qt::NoModifier,
         [this, xDs] {
           if (!RefreshIgnoreF5) fReopenF(xDs);
         }},
    };
    for (const TShortcut& s : aShort)
      if (s.iKey == iKey && s.eMod == eMod) {
        s.xDo();
        fDone = true;
        return;
      }
    if (iKey == Qt::Key_F3 && fColumnReadOnlyF() && SearchIncView && SelectedField()) {
      TfmSearchIncView::fExecuteF(this, xDs, SelectedField()->FieldName(), QChar(0), {sioFindNext});
      fDone = true;
      return;
    }
    if (eMod == Qt::NoModifier && iKey == Qt::Key_F2) {
      fKeyPressF(QChar(0));
      fDone = true;
    } else if (eMod == Qt::NoModifier && iKey == Qt::Key_Delete) {
      // Delete is passed on as a backspace (8), which fKeyPressF accepts as a key that starts an
      // edit.
      fKeyPressF(QChar(8));
      fDone = true;
    } else if (iKey == Qt::Key_Return || iKey == Qt::Key_Enter) {
      fDone = fKeyPressF(QChar(13));
    } else if (!e->text().isEmpty() && !(eMod & (Qt::ControlModifier | Qt::AltModifier))) {
      fDone = fKeyPressF(e->text().at(0));
    }
  });
  // If the work was aborted or failed, fDone is still false and the key goes on to the parent
  // widget.
  if (fDone)
    e->accept();
  else
    e->ignore();
}

void TKqVclGridDb::mousePressEvent(QMouseEvent* e) {
  const QModelIndex xIdx = indexAt(e->position().toPoint());
  // Kept for mouseReleaseEvent, which toggles a Boolean only if press and release hit the same
  // cell.
  xPressIdx = xIdx;
  if (!xIdx.isValid()) return;  // no cell: ignored
  GridSafeP(this, [&] {
    if (OnBeforeMouseDown) OnBeforeMouseDown(this);
    CheckDataSetP();
    TDataSet* xDs = DataSet();
    if (seOptions.Contains(dgMultiSelect) && ShiftRangeSelect && (e->modifiers() & Qt::ShiftModifier) &&
        e->button() == Qt::LeftButton && xDs->Active()) {
      // Taken before the current cell moves, since currentChanged then moves the dataset and the
      // start of the range would be lost.
      const TBookmark iMark = xDs->Bookmark();
      selectionModel()->setCurrentIndex(xIdx, QItemSelectionModel::NoUpdate);
      SelectRangeP(iMark, 0);
    } else {
      QTableView::mousePressEvent(e);
    }
  });
  fTitleClickFlag = true;
}

void TKqVclGridDb::mouseMoveEvent(QMouseEvent* e) {
  QTableView::mouseMoveEvent(e);
  if (HintGrid) xHint->MouseMoveP(e->modifiers(), e->buttons(), e->position().toPoint().x(), e->position().toPoint().y());
}

void TKqVclGridDb::mouseReleaseEvent(QMouseEvent* e) {
  // A left click on an editable cell toggles a Boolean as a space does; when
  // the toggle took the click, neither the platform's click nor OnCellClick run.
  const QModelIndex xIdx = indexAt(e->position().toPoint());
  bool fTaken = false;
  // The button has to go down and up in the same cell, so dragging out of it changes nothing.
  if (e->button() == Qt::LeftButton && xIdx.isValid() && xIdx == xPressIdx && xIdx.column() == SelectedIndex())
    GridSafeP(this, [&] {
      TColumnEx* xCol = Column(xIdx.column());
      fTaken = !fColumnReadOnlyF(xCol) && fBoolToggleF(u' ');
    });
  xPressIdx = QModelIndex();
  // With a null pointer the blocker does nothing. When the toggle took the click, the base class
  // still finishes its own mouse handling, only without sending signals.
  const QSignalBlocker xBlock(fTaken ? this : nullptr);
  QTableView::mouseReleaseEvent(e);
}

void TKqVclGridDb::mouseDoubleClickEvent(QMouseEvent* e) {
  QTableView::mouseDoubleClickEvent(e);
  if (indexAt(e->position().toPoint()).isValid()) EditNow();
}

// The base class is not called, so the wheel does not scroll the view by itself: it changes the
// record or goes to the grid's wheel handlers. Accepting the event keeps a surrounding scroll area
// still.
void TKqVclGridDb::wheelEvent(QWheelEvent* e) {
  TDataSet* xDs = DataSet();
  const bool fDown = e->angleDelta().y() < 0;
  GridSafeP(this, [&] {
    if (fDown) {
      if (RecordChangeByWheel && xDs && xDs->State() == dsBrowse)
        xDs->Next();
      else if (OnMouseWheelDown)
        OnMouseWheelDown(this);
    } else {
      if (RecordChangeByWheel && xDs && xDs->Active())
        xDs->Prior();
      else if (OnMouseWheelUp)
        OnMouseWheelUp(this);
    }
  });
  e->accept();
}

void TKqVclGridDb::focusOutEvent(QFocusEvent* e) {
  QTableView::focusOutEvent(e);
  HideHintP();
  // The focused cell is coloured by whether the grid has the focus, so the current row has to be
  // drawn again.
  if (TDataSet* xDs = DataSet()) InvalidateRowP(xDs->iRowCurrentF());
}

void TKqVclGridDb::resizeEvent(QResizeEvent* e) {
  QTableView::resizeEvent(e);
  // Fits the columns again only when the size really differs from the last one, so a repeated
  // event does not redo the widths.
  if (size() != xLastSize) {
    xLastSize = size();
    ColWidthSetP(ColWidthAuto);
  }
}
