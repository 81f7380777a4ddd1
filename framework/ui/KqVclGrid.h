// What the data grid and the string grid share: the grid-wide switches, the
// edit parameters of a column, the hints for truncated cell texts and the
// drawing of Boolean cells.
#pragma once

#include <QFrame>
#include <QHash>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

#include "KqGui.h"
#include "KqNumbers.h"

class QPainter;
class QAbstractItemView;
class TDataSet;
class TField;
class TKqImageList;

enum class TEditMode : quint8 {
  emNone,
  emUser,
  emBoolean,
  emText,
  emInteger,
  emSlider,
  emDate,
  emAutoDetect,
  emListStrings,
  emListStringsExtend,
  emListDbGrid,
  emListDbGridExtend,
  emDateTime
};
enum class TEditAble : quint8 { eaAlways, eaEdit, eaAdmin, eaNever };
enum class TMoveAfterEdit : quint8 { maNo, maRight, maDown, maFirstCol, maLastCol };
enum class TEditColorMode : quint8 { ecmNothing, ecmBrighten, ecmDarken, ecmRed };
enum class TColWidthAuto : quint8 { cwProportional, cwSameWidth, cwNone };

// Grid-wide switches shared by every grid of the program.
extern quint8 eGridEditState;  // 0 off, 1 edit mode on, 2 the "admin" switch
extern bool fGridAdminMode;
extern bool fGridEditModeRequired;
extern TColor xColorEditMode, xColorAdminMode, xColorRowCurrent;
extern TKqImageList* xBoolImageList;
extern int iBoolImageChecked, iBoolImageUnchecked;
extern bool fBoolAsRadio;
// The width of a vertical scroll bar; negative: the style's.
extern int iGridScrollBarWidth;
int iGridScrollBarWidthF();
// Raises the edit-rights level to 2 when the program runs with "admin".
void GridEditStateFromSwitchP();

// Runs an event handler's work: a silent abort ends it, other errors go to
// the program's policy.
void GridExceptionP(QObject* xSender);
template <typename F>
void GridSafeP(QObject* xSender, F xWork) {
  try {
    xWork();
  } catch (...) {
    GridExceptionP(xSender);
  }
}

// True in admin mode, or when edit mode is required and switched on (1).
bool fEditPossibleF();

class TEditParam;
using TOnEditBegin = std::function<void(QObject* Sender, TEditParam* xParam)>;
using TOnEditEnd = std::function<void(QObject* Sender, TEditParam* xParam)>;
using TOnIntEditEnd = std::function<void(TEditParam* Sender)>;

// The edit parameters of one grid column.
class TEditParam {
 public:
  TEditMode EditMode = TEditMode::emAutoDetect;
  TEditAble EditAble = TEditAble::eaAlways;
  TMoveAfterEdit MoveAfterEdit = TMoveAfterEdit::maNo;
  QString KeyField;
  QString ListFields;  // separated by ";"
  QString ListWidths;  // pixels, separated by ";"
  QPointer<TDataSet> Lookupsource;
  int DropDownWidth = 200;
  bool EditInComponent = false, ExpansionAutoSave = false, SaveIndex = false;
  bool ExitAndMoveOnUpDown = true, ExitAndMoveOnLeftRight = true, ExitAndMoveOnReturn = true;
  QStringList SelectList;

  TOnEditBegin OnEditBegin;
  TOnEditEnd OnEditEnd;
  TOnIntEditEnd OnIntEditEnd;
  TColor ColorBackup = clWindow;
  int iSortOrder = 0;
  bool fSortDesc = false;
  QRect Rect;  // the focused cell, in the editing control's coordinates
  QVariant ValueOld, ValueNew;
  QChar Key;
  QPointer<QWidget> xWcParent;
  QString xWcEditClass;  // the popup editor chosen for this edit
  TField* xFld = nullptr;

  // The read-only rule of the column.
  bool readonly() const;
  void Assign(const TEditParam& x);
  QString ValueStr() const;
  void EditPopP();
  void EditEndP();
};

// One registered hint of a grid cell.
struct THintGridValue {
  int iCol = -1, iRow = -1;
  int iWidth = 0, iHeight = 0;
  QString sText;
};

// A hint window that never takes the focus and hides on a click or a key.
class THintWindowEx : public QFrame {
  Q_OBJECT
 public:
  explicit THintWindowEx(QWidget* xParent);
  QString sText;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
};

// The hints of one grid's truncated cell texts.
class THintGrid {
 public:
  explicit THintGrid(QAbstractItemView* xGrid);
  ~THintGrid();
  // The cell under the rectangle's top left corner (viewport coordinates).
  void AddP(const QFontMetrics& xFm, const QRect& xCell, const QString& sText);
  void MouseMoveP(Qt::KeyboardModifiers eShift, Qt::MouseButtons eButtons, int x, int y);
  void HideP();
  QList<THintGridValue> xValuesF() const { return xValues.values(); }
  THintWindowEx* xWindowF() const { return xWin; }

 private:
  QAbstractItemView* xOwner;
  // By cell; only cells drawn lately are kept.
  QHash<quint64, THintGridValue> xValues;
  int iLastCol = -1, iLastRow = -1;
  THintWindowEx* xWin;
};

// Draws Boolean cells: the image list's pictures when one is set, else the
// style's radio or check indicators.
class TBooleanDrawer {
 public:
  static void DrawP(QPainter& xCanvas, const QRect& xRect, int iIndex, const QColor& xBack, QWidget* xWidget);
  static void InitP() {}
  static void DeinitP() {}
};
