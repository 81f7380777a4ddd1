/*
 * Holds the rules and helpers that grids share: who may edit, how an edit runs from key to field,
 * and how hints and Boolean cells are drawn. An edit starts in TEditParam::EditPopP, which either
 * settles a Boolean at once or opens a popup editor, and EditEndP writes the result to the field.
 * Hints are registered by THintGrid::AddP and looked up by cell in MouseMoveP. The switches are
 * globals, so changing one affects each grid that reads it.
 */
#include "KqVclGrid.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

#include "KqConsole.h"
#include "KqDatasetAll.h"
#include "KqDb.h"
#include "KqRes.h"
#include "KqStrings.h"
#include "KqVariants.h"
#include "KqVclPe.h"

quint8 eGridEditState = 0;
bool fGridAdminMode = false;
bool fGridEditModeRequired = false;
TColor xColorEditMode = xRgbF(255, 255, 0);
TColor xColorAdminMode = xRgbF(255, 0, 0);
TColor xColorRowCurrent = clHighlight;
TKqImageList* xBoolImageList = nullptr;
int iBoolImageChecked = -1, iBoolImageUnchecked = -1;
bool fBoolAsRadio = true;
int iGridScrollBarWidth = -1;

int iGridScrollBarWidthF() {
  if (iGridScrollBarWidth >= 0) return iGridScrollBarWidth;
  return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

void GridEditStateFromSwitchP() {
  if (fParamSwitchF(QStringLiteral("admin"))) eGridEditState = 2;
}

// Must be called from inside a catch block: the bare throw raises the current exception again to
// sort it by type, and without one the program would terminate.
void GridExceptionP(QObject* xSender) {
  try {
    throw;
  } catch (const EAbort&) {
  } catch (...) {
    ApplicationHandleExceptionP(xSender);
  }
}

// Narrower than readonly(): level 2 does not count here without admin mode, whereas readonly()
// objects only to level 0.
bool fEditPossibleF() { return fGridAdminMode || (fGridEditModeRequired && eGridEditState == 1); }

// The tests run from strict to lenient. With edit mode required and the level at 0, an eaEdit
// column is read-only and an eaAlways column is not. An eaAdmin column needs admin mode and must
// then still pass the edit mode test.
bool TEditParam::readonly() const {
  if (EditMode == TEditMode::emNone || EditAble == TEditAble::eaNever) return true;
  if (EditAble == TEditAble::eaAdmin && !fGridAdminMode) return true;
  if (fGridEditModeRequired && eGridEditState == 0 && EditAble != TEditAble::eaAlways) return true;
  return false;
}

// Copies only part of the object. The callbacks, the target field, the parent widget, EditAble and
// MoveAfterEdit stay those of the receiver.
void TEditParam::Assign(const TEditParam& x) {
  Rect = x.Rect;
  ValueNew = x.ValueNew;
  ValueOld = x.ValueOld;
  Key = x.Key;
  DropDownWidth = x.DropDownWidth;
  EditInComponent = x.EditInComponent;
  EditMode = x.EditMode;
  ExitAndMoveOnUpDown = x.ExitAndMoveOnUpDown;
  ExitAndMoveOnLeftRight = x.ExitAndMoveOnLeftRight;
  ExitAndMoveOnReturn = x.ExitAndMoveOnReturn;
  ExpansionAutoSave = x.ExpansionAutoSave;
  KeyField = x.KeyField;
  Lookupsource = x.Lookupsource;
  SaveIndex = x.SaveIndex;
  SelectList = x.SelectList;
}

QString TEditParam::ValueStr() const { return sVarToStrF(ValueNew, 0); }

void TEditParam::EditPopP() {
  xWcEditClass = EditMode == TEditMode::emListDbGrid ? QStringLiteral("TfrKqPeDbList") : QStringLiteral("TfrKqPeTxt");
  // Runs before the mode and the key are looked at, so a handler can still change either of them
  // for this edit.
  if (OnEditBegin) OnEditBegin(xWcParent, this);
  const char16_t c = Key.unicode();
  // A Boolean needs no popup: 0 and 1 set the value, a blank or no key inverts it. Other keys fall
  // through to the text editor below.
  if (EditMode == TEditMode::emBoolean && (c == 0 || c == u' ' || c == u'0' || c == u'1')) {
    if (c == u'0') {
      ValueNew = false;
    } else if (c == u'1') {
      ValueNew = true;
    } else {
      QVariant xOld = ValueOld;
      // An empty text counts as false and so turns into true, the same result as for null.
      if (!xOld.isNull() && xOld.toString().isEmpty()) xOld = false;
      if (xOld.isNull())
        ValueNew = true;
      else
        ValueNew = !xOld.toBool();
    }
    EditEndP();
    return;
  }
  // A typed letter or digit takes the place of the old value, so the editor starts with what the
  // user typed. Letters outside ASCII do not.
  if (Key.isDigit() || (c < 128 && Key.isLetter())) VarCopySafeP(ValueOld, QString(Key));
  if (EditMode == TEditMode::emListDbGrid)
    TfrKqPeBase::EditP<TfrKqPeDbList>(this);
  else
    TfrKqPeBase::EditP<TfrKqPeTxt>(this);
}

// The order matters: OnEditEnd can still change ValueNew, then the field gets it, and OnIntEditEnd
// comes last because the grid may move to another cell or record there.
void TEditParam::EditEndP() {
  if (OnEditEnd) OnEditEnd(xWcParent, this);
  if (xFld) {
    TDataSet* xDs = xFld->DataSet();
    OpenOrAbortP(xDs);
    // Only a browsing dataset is switched to edit; an insert or edit already under way is carried
    // on.
    if (xDs->State() == dsBrowse) xDs->Edit();
    xFld->SetAsVariant(ValueNew);
  }
  if (OnIntEditEnd) OnIntEditEnd(this);
}

THintWindowEx::THintWindowEx(QWidget* xParent)
    : QFrame(xParent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  setFrameShape(QFrame::Box);
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, QApplication::palette().color(QPalette::ToolTipBase));
  setPalette(p);
  setGeometry(-5, -5, 1, 1);
  hide();
}

void THintWindowEx::paintEvent(QPaintEvent* e) {
  QFrame::paintEvent(e);
  QPainter xP(this);
  xP.setPen(QApplication::palette().color(QPalette::ToolTipText));
  xP.drawText(rect().adjusted(4, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft, sText);
}

void THintWindowEx::mousePressEvent(QMouseEvent*) { hide(); }
void THintWindowEx::keyPressEvent(QKeyEvent*) { hide(); }

// The window is a Qt child of the grid, which deletes it; the destructor here leaves it alone.
THintGrid::THintGrid(QAbstractItemView* xGrid) : xOwner(xGrid), xWin(new THintWindowEx(xGrid)) {}

THintGrid::~THintGrid() = default;

void THintGrid::AddP(const QFontMetrics& xFm, const QRect& xCell, const QString& sText) {
  const QModelIndex xIdx = xOwner->indexAt(xCell.topLeft() + QPoint(1, 1));
  const int iCol = xIdx.isValid() ? xIdx.column() : -1, iRow = xIdx.isValid() ? xIdx.row() : -1;
  // Row in the upper and column in the lower 32 bits: row 2, column 3 gives 2 * 2^32 + 3. The
  // casts to quint32 stop a column of -1 from filling the row half with ones.
  const quint64 iKey = (quint64(quint32(iRow)) << 32) | quint32(iCol);
  // Removed first, so that a cell whose text now fits loses its old hint.
  xValues.remove(iKey);
  // The whole table is dropped rather than its oldest entries; cells register again when they are
  // next painted.
  if (xValues.size() > 4000) xValues.clear();
  const int w = xFm.horizontalAdvance(sText);
  // The part under a scroll bar is counted as hidden. A text of 120 pixels in an 80 pixel cell
  // gets a hint 130 wide, one of 300 pixels gets the limit of 200.
  const int iVisible = std::min(xCell.width(), xOwner->viewport()->width() - xCell.left() - iGridScrollBarWidthF());
  if (iVisible < w && !sText.isEmpty())
    xValues.insert(iKey, {iCol, iRow, std::min(w + 10, 200), xFm.height() + 3, sCtrlToBlankF(sText)});
}

void THintGrid::MouseMoveP(Qt::KeyboardModifiers eShift, Qt::MouseButtons eButtons, int x, int y) {
  if (eShift != Qt::NoModifier || eButtons != Qt::NoButton) return;
  const QModelIndex xIdx = xOwner->indexAt(QPoint(x, y));
  const int iCol = xIdx.isValid() ? xIdx.column() : -1, iRow = xIdx.isValid() ? xIdx.row() : -1;
  const auto it = xValues.constFind((quint64(quint32(iRow)) << 32) | quint32(iCol));
  if (it != xValues.constEnd()) {
    // The same cell is not handled twice. A hint hidden by a click or by HideP thus stays away
    // until the pointer has left the cell.
    if (iCol == iLastCol && iRow == iLastRow) return;
    const QRect r = xOwner->visualRect(xIdx);
    xWin->sText = it->sText;
    xWin->setGeometry(QRect(xOwner->viewport()->mapToGlobal(r.topLeft()), QSize(it->iWidth, it->iHeight)));
    xWin->show();
    xWin->update();
    iLastCol = iCol;
    iLastRow = iRow;
    return;
  }
  xWin->hide();
  iLastCol = iLastRow = -1;
}

void THintGrid::HideP() { xWin->hide(); }

void TBooleanDrawer::DrawP(QPainter& xCanvas, const QRect& xRect, int iIndex, const QColor& xBack, QWidget* xWidget) {
  xCanvas.fillRect(xRect, xBack);
  if (xBoolImageList) {
    // The picture is square and no larger than 16 pixels or the cell: a cell of 100 by 12 gives 12
    // by 12.
    const int iSide = std::min({xRect.width(), xRect.height(), 16});
    const QRect r(xRect.center().x() - iSide / 2, xRect.center().y() - iSide / 2, iSide, iSide);
    xCanvas.drawPixmap(r, xBoolImageList->xPixmapF(iIndex == 1 ? iBoolImageChecked : iBoolImageUnchecked));
    return;
  }
  QStyleOptionButton xOpt;
  xOpt.state = QStyle::State_Enabled | (iIndex == 1 ? QStyle::State_On : QStyle::State_Off);
  const QStyle::PrimitiveElement e =
      fBoolAsRadio ? QStyle::PE_IndicatorRadioButton : QStyle::PE_IndicatorCheckBox;
  QStyle* xStyle = xWidget ? xWidget->style() : QApplication::style();
  const int iW = xStyle->pixelMetric(fBoolAsRadio ? QStyle::PM_ExclusiveIndicatorWidth : QStyle::PM_IndicatorWidth);
  const int iH = xStyle->pixelMetric(fBoolAsRadio ? QStyle::PM_ExclusiveIndicatorHeight : QStyle::PM_IndicatorHeight);
  xOpt.rect = QRect(xRect.center().x() - iW / 2, xRect.center().y() - iH / 2, iW, iH);
  xStyle->drawPrimitive(e, &xOpt, &xCanvas, xWidget);
}
