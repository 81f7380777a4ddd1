// The grid of texts: one column data object per column (edit parameters,
// colours, Boolean columns), popup cell editing, hints for truncated texts,
// clipboard keys, hidden rows and columns (a negative height or width), and
// helpers for rows, columns, ranges, texts and sorting.
#pragma once

#include <QTableWidget>
#include <functional>
#include <memory>

#include "KqVclGrid.h"

// True unless the text is empty, "0" or "FALSE" (any case).
bool fTextIsTrueF(const QString& s);

// The settings of one column, used for both drawing and editing; the grid creates one for each
// column.
class TColData {
 public:
  // The key for ColDataByName, compared with case.
  QString name;
  int DataType = 0;  // 11: Boolean cells
  QString Format;
  TColor Color = clWindow;
  Qt::Alignment Alignment = Qt::AlignRight;
  TColor FontColor = clWindowText;
  // Stops the popup editor for this column, in addition to the read-only state of EditParam.
  bool readonly = false;
  TEditParam EditParam;
  void Assign(const TColData& x);
};

enum class TCellMoveOption : quint8 { cmoMoveColDown, cmoMoveRowRight };
using TStringGridCellProc = std::function<void(int iCol, int iRow)>;
using TStringGridCellFunc = std::function<QString(int iCol, int iRow, const QString& sText)>;

// Indexes are given as column, then row, the reverse of Qt's own order; SetColRow and the cell
// methods swap them.
class TKqVclGridString : public QTableWidget {
  Q_OBJECT
 public:
  explicit TKqVclGridString(QWidget* xParent = nullptr);
  ~TKqVclGridString() override;

  // Both edit handlers are handed to a column's EditParam when its column data is created.
  TOnEditBegin OnEditBegin;
  TOnEditEnd OnEditEnd;
  // Called after the edited text is stored and before the current cell moves on.
  std::function<void(TKqVclGridString*)> AfterEdit;
  // Called before each text cell is drawn, but not for Boolean cells or when OnDrawCell is set.
  std::function<void(TKqVclGridString*, int iCol, int iRow)> OnBeforeDraw;
  // Own drawing: when set, it draws every cell instead of the grid.
  std::function<void(QPainter& xP, const QRect& xRect, int iCol, int iRow, bool fFocused, bool fSelected)>
      OnDrawCell;
  // Called on releasing the mouse close to where it was pressed, before the editor opens.
  std::function<void(TKqVclGridString*)> OnClickNoWheel;
  // Blocks editing for the whole grid; SetCells from code still works.
  bool readonly = false;
  bool fHint = true;
  bool fNoEditOnClick = false;
  // Number of top rows that sorting leaves in place and that are not drawn as Boolean cells.
  int FixedRows = 0;

  int ColCount() const { return columnCount(); }
  int RowCount() const { return rowCount(); }
  void SetColCount(int n);
  void SetRowCount(int n) { setRowCount(n); }
  QString Cells(int iCol, int iRow) const;
  void SetCells(int iCol, int iRow, const QString& s);
  // Negative: hidden.
  int ColWidth(int iCol) const { return isColumnHidden(iCol) ? -1 : columnWidth(iCol); }
  void SetColWidth(int iCol, int iWidth);
  int RowHeight(int iRow) const { return isRowHidden(iRow) ? -1 : rowHeight(iRow); }
  void SetRowHeight(int iRow, int iHeight);
  // Without a current cell Qt reports -1, which Col and Row turn into 0, so callers get no
  // negative index.
  int Col() const { return std::max(0, currentColumn()); }
  int Row() const { return std::max(0, currentRow()); }
  void SetColRow(int iCol, int iRow) { setCurrentCell(iRow, iCol); }

  // The index is checked: at() throws for one outside the range, including a negative one. The
  // grid keeps ownership of the object.
  TColData* ColData(int i) const { return xColData.at(static_cast<size_t>(i)).get(); }
  TColData* ColDataByName(const QString& sName) const;
  QString ColValueByName(const QString& sName) const;
  TColData* ColDataAct() const;
  TEditParam* GetEditParam() const;
  QString CellValue() const { return Cells(Col(), Row()); }
  void SetCellValue(const QString& s) { SetCells(Col(), Row(), s); }
  bool fCellEditAbleF() const;
  void EditNow();
  void SelectNextVisibleP(bool fBack);
  THintGrid* xHintGrid() const { return xHint.get(); }

  void DeleteLineP(int iLine);
  void InsertLineP(int iLine);
  void DeleteColP(int iCol);
  void InsertColP(int iCol);
  // Moves the column's texts down by one from iRow to make room. Returns false if the last row is
  // filled, and throws for cmoMoveRowRight.
  bool fInsertCellOkF(int iCol, int iRow, TCellMoveOption e);
  void ClearP();
  void ResetP();
  int iWidthF(int iColStart) const;
  int iWidthSetF(int iColStart, int iWidthMax);
  void IterateP(const TStringGridCellProc& xProc);
  void IterateSelectedP(const TStringGridCellFunc& xFunc);
  bool fScrollToColRowF(int iCol, int iRow);
  bool fColRowNextVisibleSetF();
  QString sRangeAsStringF(QChar cColSep, QChar cRowSep) const;
  void StringToRangeP(const QString& sIn, QChar cColSep, QChar cRowSep);
  QString sAsStringF(QChar cDelimiter) const;
  void FromStringP(const QString& sData, QChar cDelimiter);
  // Numeric if every key is a number, otherwise by text without regard to case.
  void SortP(int iColSort, bool fDesc);
  void DrawCellP(QPainter& xP, const QRect& xRect, int iCol, int iRow, bool fFocused, bool fSelected);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void leaveEvent(QEvent* e) override;
  bool fKeyPressF(QChar c);

 private:
  // Held by pointer so that addresses given out by ColData stay valid when the vector grows.
  std::vector<std::unique_ptr<TColData>> xColData;
  std::unique_ptr<THintGrid> xHint;
  // Where the button went down, in viewport coordinates; the release is compared with it to tell a
  // click from a drag.
  QPoint xMouseDown;
  void ColDataSyncP();
  void EndEditP(TEditParam* x);
  QRect xSelectionF() const;  // columns x, rows y; empty without a selection
};
