// The data grid: a table view over a dataset whose columns carry edit
// parameters. Cells are edited in popups, Boolean cells toggle in place,
// editable cells and the current row are tinted, truncated texts get hints,
// read-only columns search as the user types; keys for the clipboard, insert,
// delete and refresh; multi-row selection with iteration, clipboard formats,
// text search, column widths, title-click sorting and a title menu.
#pragma once

#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QTableView>
#include <functional>
#include <memory>

#include "KqDatasetAll.h"
#include "KqDb.h"
#include "KqSet.h"
#include "KqVclGrid.h"

class TDataSetModel;

// One column: the field it shows, its title, width, colours and parameters.
class TColumnEx {
 public:
  QString FieldName;
  int Width = 64;
  bool Visible = true;
  bool ReadOnly = false;
  TColor Color = clWindow;
  TColor FontColor = clWindowText;
  TEditParam EditParam;
  TField* Field() const;
  bool fIsBoolF() const;
  QString sIdF() const;
  QString sTitleF() const;
  int Index() const { return iIndex; }

 private:
  friend class TKqVclGridDb;
  class TKqVclGridDb* xGrid = nullptr;
  int iIndex = 0;
};

enum TIterateOption : quint8 { ioErrorLogOnly, ioSelectionCurrentRecIfEmpty };
using TIterateOptionSet = TSet<TIterateOption>;
enum TGridOption : quint8 { dgIndicator, dgTitles, dgMultiSelect, dgRowSelect, dgColumnResize };
using TGridOptions = TSet<TGridOption>;

class TKqVclGridDb : public QTableView {
  Q_OBJECT
 public:
  explicit TKqVclGridDb(QWidget* xParent = nullptr);
  ~TKqVclGridDb() override;

  // Published settings.
  bool TitleClickSort = true;
  bool ShiftRangeSelect = false;
  bool ConfigShow = false;
  bool RefreshIgnoreF5 = false;
  bool SearchIncView = true;
  bool HintGrid = true;
  TColWidthAuto ColWidthAuto = TColWidthAuto::cwProportional;
  bool DeleteInternal = true;
  bool RecordChangeByWheel = true;
  bool RecordChangeByScrollbar = true;
  bool UseRowSelectColor = false;
  bool ReadOnly = false;
  bool SelectAllOption = false;  // Ctrl+A selects all
  QChar cClipDelimiter = u'\t';
  bool fClipQuote = false;
  TOnEditBegin OnEditBegin;
  TOnEditEnd OnEditEnd;
  std::function<void(TKqVclGridDb*)> AfterEdit;
  std::function<void(TKqVclGridDb*, int iCol, int iRow, bool& fCanSelect)> OnSelectCell;
  std::function<void(TKqVclGridDb*)> OnBeforeMouseDown;
  std::function<void(TKqVclGridDb*)> OnMouseWheelDown, OnMouseWheelUp;
  // Asked when a column was dragged: may refuse (the column goes back) or
  // change the destination (visual positions).
  std::function<void(TKqVclGridDb*, int& iOrigin, int& iDestination, QPoint xMousePt, bool& fCanMove)>
      BeforeColumnMove;
  // Run before a scroll bar action changes the position.
  std::function<void(QObject* Sender)> OnHScroll, OnVScroll;
  // A click on a cell that no Boolean toggle took.
  std::function<void(TKqVclGridDb*, TColumnEx*)> OnCellClick;
  // A hook run just before each edit starts.
  virtual void EditBeforeP() {}

  // After the design (the owner's, else before the first show): the columns
  // keep their colours, the popup menu becomes the grid's own menu (the body's
  // right click), the title menu is made and the saved columns are restored.
  void Loaded();
  bool fLoadedF() const { return fLoaded; }
  QMenu* PopupMenu() const { return xPopupMenu; }
  void SetPopupMenu(QMenu* x) { xPopupMenu = x; }
  QMenu* xOwnMenuF() const { return xOwnMenu; }

  TGridOptions Options() const { return seOptions; }
  void SetOptions(TGridOptions se);
  TEditColorMode EditColorMode() const { return eEditColorMode; }
  void SetEditColorMode(TEditColorMode e);

  TDataSource* DataSource() const { return xSource; }
  void SetDataSource(TDataSource* x);
  TDataSet* DataSet() const;
  TDataSetModel* xModelF() const { return xModel.get(); }

  // Columns: made for every field when none were added before the dataset opened.
  TColumnEx* ColumnAdd(const QString& sFieldName);
  void ColumnsClearP();
  int ColumnCount() const { return static_cast<int>(xColumns.size()); }
  TColumnEx* Column(int i) const { return xColumns.at(static_cast<size_t>(i)).get(); }
  TColumnEx* FieldToColumn(const TField* xField) const;
  TColumnEx* FindColumn(const QString& sName, bool fInvisible, bool fMatchTitle, bool fPartial) const;
  bool fFindColumnF(const QString& sName, TColumnEx*& xCol, bool fInvisible, bool fMatchTitle, bool fPartial) const;
  TColumnEx* ColumnByName(const QString& sName, bool fHidden) const;
  TColumnEx* GetColumnVisible(int i) const;
  TColumnEx* ColumnAkt() const;
  TEditParam* GetEditParam() const;
  int SelectedIndex() const;  // the current column, -1 without one
  void SetSelectedIndex(int i);
  TField* SelectedField() const;

  bool fGridReadOnlyF() const;
  bool fColumnReadOnlyF(TColumnEx* xCol = nullptr) const;
  void ColumnColorUpdateP();
  void EditNow();
  void OnIntEditEnd(TEditParam* xParam);
  void InvalidateRowP(int iRow);
  void HideHintP();
  int iFocusFirstColumnF();
  void BeginUpdateP();
  void EndUpdateP();
  bool fEditPopup = false;
  THintGrid* xHintGrid() const { return xHint.get(); }
  QMenu* xTitleMenuF() const { return xTitleMenu; }

  // Selection, iteration, clipboard, search, widths, sorting.
  int iSelectedCountF() const;
  std::vector<TBookmark> xSelectedBookmarksF() const;
  void SelectAllP();
  void SelectRangeP(TBookmark iStart, int iDelta);
  void IterateSelectedP(const TIterateDbFunction& xFunc, TIterateOptionSet se);
  void IterateSelectedErrorLogP(const TIterateDbFunction& xFunc, const TIterateResultStat& xStat, bool fLog,
                                TIterateOptionSet se);
  void IterateColumnsP(const std::function<void(TColumnEx*)>& xProc);
  QString sCellTextF(TColumnEx* xCol) const;
  QString sRowLineF() const;
  void ClipboardCopyP();
  void ClipboardCutP();
  void ClipboardPasteP();
  void ClipboardCopyRowP();
  void ClipboardCopySelectedP();
  void ClipboardCopyAllP();
  bool fSearchF(const QString& sText, bool fFromBegin, bool fCaseSensitive, bool fForward);
  void ColWidthSetP(TColWidthAuto eMode);
  void ColWidthOptimalP(bool fFit);
  int iColumnWidthAllF() const;
  void TitleClickP(int iCol);
  // Title menu hooks: the column order and widths kept in the per-user
  // settings (section "Grid", the grid's full name: "field:width;..."); a load
  // before the columns exist restores them when they are made.
  void ConfigP() {}
  void ConfigLoadP();
  void ConfigSaveP();
  bool fTitleClickFlag = false;

  // Drawing of one cell (the delegate calls it).
  void DrawColumnCellP(QPainter& xP, const QRect& xRect, const QModelIndex& xIdx, bool fFocused, bool fSelected);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  bool event(QEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void currentChanged(const QModelIndex& xCurrent, const QModelIndex& xPrevious) override;
  bool fKeyPressF(QChar c);  // true when consumed
  bool fBoolToggleF(QChar c);

 private:
  QPointer<TDataSource> xSource;
  std::unique_ptr<TDataSetModel> xModel;
  std::vector<std::unique_ptr<TColumnEx>> xColumns;
  std::unique_ptr<THintGrid> xHint;
  QMenu* xTitleMenu = nullptr;
  QPointer<QMenu> xPopupMenu, xOwnMenu;
  bool fLoaded = false;
  bool fConfigPending = false;
  bool fMakingColumns = false;
  QPersistentModelIndex xPressIdx;
  TGridOptions seOptions{dgIndicator, dgTitles, dgColumnResize};
  TEditColorMode eEditColorMode = TEditColorMode::ecmBrighten;
  bool fSyncing = false;
  int iDsBusy = 0;
  bool fInWidthAdjust = false;
  bool fInColumnMove = false;
  QSize xLastSize;
  bool fColumnsAuto = true;
  int iUpdateDepth = 0;
  void DataSetChangedP();
  void ColumnsToModelP();
  void CurrentFromDataSetP();
  void TitleMenuMakeP();
  void CheckDataSetP() const;
  friend class TColumnEx;
};

// The indicator column: marks the current record and its state.
class TGridIndicator : public QHeaderView {
  Q_OBJECT
 public:
  explicit TGridIndicator(TKqVclGridDb* xGrid);

 protected:
  void paintSection(QPainter* xP, const QRect& xRect, int iSection) const override;

 private:
  TKqVclGridDb* xG;
};
