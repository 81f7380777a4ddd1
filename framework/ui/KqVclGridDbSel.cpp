// The data grid's second half: selection and iteration, clipboard texts,
// text search, column widths, title-click sorting and the title menu.
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QScopedValueRollback>
#include <QStyle>

#include "KqComponent.h"
#include "KqConfList.h"
#include "KqConsole.h"
#include "KqStrings.h"
#include "KqVclForm.h"
#include "KqVclFr.h"
#include "KqVclGridDb.h"
#include "KqVclMsg.h"

namespace {
// Controls of a dataset stay disabled for a scope.
class TControlsOff {
 public:
  // Both ends dereference the pointer unchecked, so test the dataset for null before making a
  // guard. As the destructor also runs on an early return or an exception, each disable is paired
  // with one enable.
  explicit TControlsOff(TDataSet* x) : xDs(x) { xDs->DisableControls(); }
  ~TControlsOff() { xDs->EnableControls(); }
  // A copy would enable the controls a second time for a single disable, so copying is ruled out.
  TControlsOff(const TControlsOff&) = delete;
  TControlsOff& operator=(const TControlsOff&) = delete;

 private:
  TDataSet* xDs;
};
}  // namespace

// Counts distinct selected rows. The selection is a list of ranges that may share rows, so they
// are sorted by top row and swept once, with iEnd as the last row already counted. Ranges 2-5 and
// 4-8 give 4 rows, then 6-8 as 3 more, 7 in all.
int TKqVclGridDb::iSelectedCountF() const {
  if (!selectionModel()) return 0;
  std::vector<std::pair<int, int>> x;
  for (const QItemSelectionRange& r : selectionModel()->selection()) x.emplace_back(r.top(), r.bottom());
  std::sort(x.begin(), x.end());
  int iCount = 0, iEnd = -1;
  for (const auto& [a, b] : x) {
    const int iFrom = std::max(a, iEnd + 1);
    if (b >= iFrom) iCount += b - iFrom + 1;
    // The maximum matters when a short range follows a long one: after 0-9 and 2-3, iEnd must stay
    // 9, or a later 5-6 would be counted again.
    iEnd = std::max(iEnd, b);
  }
  return iCount;
}

// Uses the same sweep as iSelectedCountF, so bookmarks come in row order and a row covered by
// several ranges appears once.
std::vector<TBookmark> TKqVclGridDb::xSelectedBookmarksF() const {
  std::vector<TBookmark> x;
  TDataSet* xDs = DataSet();
  if (!xDs || !selectionModel()) return x;
  std::vector<std::pair<int, int>> xRanges;
  for (const QItemSelectionRange& r : selectionModel()->selection()) xRanges.emplace_back(r.top(), r.bottom());
  std::sort(xRanges.begin(), xRanges.end());
  int iEnd = -1;
  for (const auto& [a, b] : xRanges) {
    for (int r = std::max(a, iEnd + 1); r <= b; ++r) {
      const TBookmark i = xDs->iRowBookmarkF(r);
      // Rows without a bookmark are left out, so the result can be shorter than iSelectedCountF
      // says.
      if (i != iBookmarkNone) x.push_back(i);
    }
    iEnd = std::max(iEnd, b);
  }
  return x;
}

void TKqVclGridDb::SelectAllP() {
  TDataSet* xDs = DataSet();
  if (!xDs || !xModel) return;
  try {
    selectAll();
  } catch (...) {
    LogExceptionP(QStringLiteral("sel all"), ltError);
  }
}

// Selects from the record of iStart to a row given by iDelta or, when that is 0, to the current
// record. An invalid bookmark leaves selection and position untouched.
void TKqVclGridDb::SelectRangeP(TBookmark iStart, int iDelta) {
  TDataSet* xDs = DataSet();
  if (!xDs || !xModel || !xDs->BookmarkValid(iStart)) return;
  int iFrom = -1;
  // Selection works on row numbers, so the bookmark's row is found by a linear scan, which ends at
  // the first match.
  for (int r = 0; r < xDs->iRowCountF() && iFrom < 0; ++r)
    if (xDs->iRowBookmarkF(r) == iStart) iFrom = r;
  int iTo;
  if (iDelta != 0) {
    // Count mode: |delta| records from the start on, the current record ends on the last.
    iTo = std::clamp(iFrom + (iDelta > 0 ? iDelta - 1 : iDelta + 1), 0, xDs->RecordCount() - 1);
    // Rows count from 0 and record numbers from 1. From row 4, a delta of 3 gives row 6 and record
    // number 7; a delta of -3 gives row 2 and record number 3.
    xDs->SetRecNo(iTo + 1);
  } else {
    iTo = xDs->iRowCurrentF();
  }
  const int iLastCol = std::max(0, xModel->columnCount() - 1);
  // The range may run upwards, hence the minimum and maximum. The Select flag adds to what is
  // already selected instead of replacing it.
  selectionModel()->select(QItemSelection(xModel->index(std::min(iFrom, iTo), 0),
                                          xModel->index(std::max(iFrom, iTo), iLastCol)),
                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Runs xFunc with the dataset placed on each selected record in turn; a true result ends the loop.
// Afterwards the dataset returns to the record it started on, also when xFunc throws.
void TKqVclGridDb::IterateSelectedP(const TIterateDbFunction& xFunc, TIterateOptionSet se) {
  TDataSet* xDs = DataSet();
  if (!xDs) return;
  const TBookmark iKeep = xDs->Bookmark();
  // The selection as bookmarks first: a callback that deletes records still visits the right ones.
  const std::vector<TBookmark> xMarks = xSelectedBookmarksF();
  TControlsOff xOff(xDs);
  // Errors on the way back are swallowed so that they cannot replace the exception being passed
  // on. If the callback deleted the starting record, the position is left where it is.
  auto xBackP = [&] {
    try {
      if (xDs->BookmarkValid(iKeep)) xDs->GotoBookmark(iKeep);
    } catch (...) {
    }
  };
  try {
    // With this option, fewer than two marks count as no selection: xFunc runs once on the current
    // record without any move, and its result is ignored.
    if (se.Contains(ioSelectionCurrentRecIfEmpty) && xMarks.size() < 2) {
      xFunc();
    } else {
      for (TBookmark i : xMarks) {
        // An earlier callback may have removed this record, so validity is tested just before the
        // jump and not when the marks are collected.
        if (!xDs->BookmarkValid(i)) continue;
        xDs->GotoBookmark(i);
        if (xFunc()) break;
      }
    }
  } catch (...) {
    xBackP();
    throw;
  }
  xBackP();
}

// Wraps xFunc in a counter and hands the wrapper to IterateSelectedP. The wrapper's result decides
// whether the loop goes on, so failures can be either logged and passed over or made to end the
// run.
void TKqVclGridDb::IterateSelectedErrorLogP(const TIterateDbFunction& xFunc, const TIterateResultStat& xStat,
                                            bool fLog, TIterateOptionSet se) {
  int iOk = 0, iFail = 0;
  TDataSet* xDs = DataSet();
  IterateSelectedP(
      [&]() -> bool {
        try {
          const bool f = xFunc();
          ++iOk;
          return f;
        } catch (const EAbort&) {
          // An abort is not counted as a failure. It leaves through IterateSelectedP, which
          // restores the position, and skips the result report below.
          throw;
        } catch (...) {
          ++iFail;
          if (fLog)
            LogExceptionP(QStringLiteral("IterateSel[") + sRecordTextF(xDs, 0, QStringLiteral(", ")) + u']', ltError);
          // True stops the loop, so without ioErrorLogOnly the first failure ends the run, and
          // with it the remaining records are still visited.
          return !se.Contains(ioErrorLogOnly);
        }
      },
      se);
  // A caller's xStat gets the counts even when nothing failed and takes the place of the message,
  // which otherwise appears for failures alone.
  if (xStat) {
    xStat(iOk, iFail);
  } else if (iFail > 0) {
    iMessageDlgF(sFormatSafeF(sTranslateF(QStringLiteral("%d Datensätze OK")), {iOk}) + u'\r' +
                     sFormatSafeF(sTranslateF(QStringLiteral("%d Datensätze fehlgeschlagen")), {iFail}),
                 mtInformation, {mbOK}, 0);
  }
}

void TKqVclGridDb::IterateColumnsP(const std::function<void(TColumnEx*)>& xProc) {
  for (const auto& x : xColumns) xProc(x.get());
}

QString TKqVclGridDb::sCellTextF(TColumnEx* xCol) const {
  TField* x = xCol->Field();
  QString s = x ? x->AsString() : QString();
  // Inner quotes are doubled before the outer ones are added: a"b becomes "a""b". A column without
  // a field yields a pair of quotes.
  if (fClipQuote) s = u'"' + s.replace(u'"', QStringLiteral("\"\"")) + u'"';
  return s;
}

// Joins the cells of the current record in the order shown on screen, not the order of xColumns.
// Hidden columns are included, while columns without a field are skipped and leave no empty place.
QString TKqVclGridDb::sRowLineF() const {
  QString s;
  for (int v = 0; v < ColumnCount(); ++v) {
    TColumnEx* x = Column(horizontalHeader()->logicalIndex(v));
    if (x->Field()) s += cClipDelimiter + sCellTextF(x);
  }
  // Each cell was added with a delimiter in front, so the first character is dropped; a row
  // without fields stays empty.
  return s.mid(1);
}

void TKqVclGridDb::ClipboardCopyP() {
  CheckDataSetP();
  if (TField* x = SelectedField()) QGuiApplication::clipboard()->setText(x->AsString());
}

void TKqVclGridDb::ClipboardCutP() {
  CheckDataSetP();
  TField* x = SelectedField();
  if (!x) return;
  QGuiApplication::clipboard()->setText(x->Text());
  // In a read-only column, cutting therefore acts as a plain copy.
  if (fColumnReadOnlyF()) return;
  // A record already being edited or inserted keeps its state. The change is not posted here.
  if (x->DataSet()->State() == dsBrowse) x->DataSet()->Edit();
  x->Clear();
}

void TKqVclGridDb::ClipboardPasteP() {
  CheckDataSetP();
  TField* x = SelectedField();
  if (!x || fColumnReadOnlyF()) return;
  const QString s = QGuiApplication::clipboard()->text();
  if (x->DataSet()->State() == dsBrowse) x->DataSet()->Edit();
  x->SetText(s);
}

void TKqVclGridDb::ClipboardCopyRowP() {
  CheckDataSetP();
  QGuiApplication::clipboard()->setText(sRowLineF());
}

// The empty option set means no fallback to the current record: without a selection or a dataset
// the clipboard receives an empty text.
void TKqVclGridDb::ClipboardCopySelectedP() {
  QString s;
  if (DataSet())
    IterateSelectedP(
        [&] {
          s += sRowLineF() + QStringLiteral("\r\n");
          return false;
        },
        {});
  QGuiApplication::clipboard()->setText(s);
}

void TKqVclGridDb::ClipboardCopyAllP() {
  QString s;
  if (TDataSet* xDs = DataSet()) {
    const TBookmark iKeep = xDs->Bookmark();
    {
      // The inner block ends the guard's life, so the controls are enabled again before the
      // clipboard is written.
      TControlsOff xOff(xDs);
      for (xDs->First(); !xDs->Eof(); xDs->Next()) s += sRowLineF() + QStringLiteral("\r\n");
      if (xDs->BookmarkValid(iKeep)) xDs->GotoBookmark(iKeep);
    }
  }
  QGuiApplication::clipboard()->setText(s);
}

// Looks through the fields cell by cell, left to right as shown and then record by record. A hit
// leaves the dataset on the found record and selects its column; a miss returns to the starting
// record.
bool TKqVclGridDb::fSearchF(const QString& sTextIn, bool fFromBegin, bool fCaseSensitive, bool) {
  if (!xSource) throw EOwnUnexpected(QStringLiteral("Search: No Datasource"));
  TDataSet* xDs = DataSet();
  if (!xDs) throw EOwnUnexpected(QStringLiteral("Search: No Dataset"));
  const QString sText = fCaseSensitive ? sTextIn : sTextIn.toLower();
  const TBookmark iKeep = xDs->Bookmark();
  TControlsOff xOff(xDs);
  int iVisual = 0;
  if (fFromBegin)
    xDs->First();
  else
    iVisual = horizontalHeader()->visualIndex(SelectedIndex()) + 1;
  while (!xDs->Eof() && !xDs->IsEmpty()) {
    for (; iVisual < ColumnCount(); ++iVisual) {
      TColumnEx* x = Column(horizontalHeader()->logicalIndex(iVisual));
      TField* f = x->Field();
      if (!f) continue;
      const QString s = fCaseSensitive ? f->AsString() : f->AsString().toLower();
      if (s.contains(sText)) {
        SetSelectedIndex(x->Index());
        return true;
      }
    }
    // The offset applies to the first record alone; later records are searched from their leftmost
    // column.
    iVisual = 0;
    xDs->Next();
  }
  if (xDs->BookmarkValid(iKeep)) xDs->GotoBookmark(iKeep);
  return false;
}

// Fits the visible columns to the grid's width, either all equal or by letting the text columns
// share what the others leave. Other modes are ignored, as is a call made while an adjustment is
// running.
void TKqVclGridDb::ColWidthSetP(TColWidthAuto eMode) {
  if ((eMode != TColWidthAuto::cwProportional && eMode != TColWidthAuto::cwSameWidth) || fInWidthAdjust) return;
  fInWidthAdjust = true;
  // Here a sums the widths of non-text columns and b those of text columns. Starting at 1 keeps b
  // from being a zero divisor when the text columns have no width yet.
  int iCount = 0, a = 1, b = 1;
  for (const auto& x : xColumns) {
    if (!x->Visible) continue;
    ++iCount;
    const TField* f = x->Field();
    const bool fText = f && f->fIsTextF();
    if (x->Width > 0) (fText ? b : a) += x->Width;
  }
  const int f = width() - (seOptions.Contains(dgIndicator) ? 11 : 0) - iGridScrollBarWidthF() - 4;
  for (const auto& x : xColumns) {
    if (!x->Visible || iCount == 0) continue;
    const TField* xf = x->Field();
    if (eMode == TColWidthAuto::cwSameWidth) {
      x->Width = f / iCount - 1;
    } else if (xf && xf->fIsTextF()) {
      // With f = 700, non-text widths of 99 (a = 100) and text widths of 200 and 100 (b = 301),
      // the text columns become 399 and 199.
      x->Width = static_cast<int>(std::lround(static_cast<double>(f - a) * x->Width / b));
      // In a narrow grid f - a can turn negative; this floor keeps the column from vanishing.
      if (x->Width < 16) x->Width = 15;
    } else {
      x->Width = std::max(x->Width, 15);
    }
    setColumnWidth(x->Index(), x->Width);
  }
  fInWidthAdjust = false;
}

// Sizes columns by their content, sampling at most 20 rows from the current one on. With fFit the
// wider columns are then held to the available width. Nothing may return between BeginUpdateP and
// EndUpdateP, or the update would stay open.
void TKqVclGridDb::ColWidthOptimalP(bool fFit) {
  TDataSet* xDs = DataSet();
  if (!fAssignedLogF(xDs, QStringLiteral("Unassigned"), ltWarning)) return;
  BeginUpdateP();
  // The longest text of each column (-1: no field) and the width the view
  // needs to draw its widest text whole: the text and a margin on each side.
  std::vector<int> aiLongest(xColumns.size(), 0), aiWidest(xColumns.size(), 0);
  {
    const int iMargins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
    // Rows are read by position: the current record never moves.
    const int iFirst = std::max(0, xDs->iRowCurrentF());
    for (int r = iFirst; r < iFirst + 20 && r < xDs->RecordCount(); ++r)
      for (size_t c = 0; c < xColumns.size(); ++c) {
        const TField* f = xColumns[c]->Field();
        const QString sText = f ? xDs->sRowTextF(r, f->Index(), false) : QString();
        aiLongest[c] = std::max(aiLongest[c], f ? static_cast<int>(sText.size()) : -1);
        aiWidest[c] = std::max(aiWidest[c], fontMetrics().horizontalAdvance(sText) + iMargins);
      }
  }
  std::vector<int> aiNatural(xColumns.size());
  int S = 0;
  for (size_t c = 0; c < xColumns.size(); ++c) {
    TColumnEx* x = xColumns[c].get();
    // A column with no text in the sampled rows takes half its present width, held between 24 and
    // 500: 300 gives 150, 30 gives 24.
    if (x->fIsBoolF())
      aiNatural[c] = 16;
    else if (aiLongest[c] < 1)
      aiNatural[c] = std::max(std::min(x->Width / 2, 500), 24);
    else
      // As many "X" as the longest text has characters, and never less than
      // the widest text drawn whole (wide letters, the cell's margins).
      aiNatural[c] = std::max({fontMetrics().horizontalAdvance(QString(aiLongest[c], u'X')), aiWidest[c], 24});
    S += aiNatural[c];
  }
  for (size_t c = 0; c < xColumns.size(); ++c) {
    TColumnEx* x = xColumns[c].get();
    if (x->Width >= 0 && (aiNatural[c] == 24 || !fFit)) {
      x->Width = aiNatural[c];
      S -= 24;
    }
  }
  if (fFit) {
    int iAvail = width() - (frameShape() != QFrame::NoFrame ? 4 : 0) - (seOptions.Contains(dgIndicator) ? 11 : 0) -
                 iGridScrollBarWidthF() - 4;
    for (size_t c = 0; c < xColumns.size() && S > 0; ++c) {
      TColumnEx* x = xColumns[c].get();
      if (x->Width < 0 || aiNatural[c] == 24) continue;
      // A column never grows beyond its natural width, so spare room stays unused, and it never
      // falls below 24.
      x->Width = std::max(24, std::min(aiNatural[c], static_cast<int>(std::lround(
                                                         static_cast<double>(aiNatural[c]) / S * iAvail))));
      S -= x->Width;
      iAvail -= x->Width;
    }
  }
  for (const auto& x : xColumns) setColumnWidth(x->Index(), x->Width);
  EndUpdateP();
}

int TKqVclGridDb::iColumnWidthAllF() const {
  int i = (seOptions.Contains(dgIndicator) ? 11 : 0) + iGridScrollBarWidthF() -
          (frameShape() == QFrame::NoFrame ? 4 : 0) + 8;
  for (const auto& x : xColumns)
    if (x->Visible) i += x->Width;
  return i;
}

void TKqVclGridDb::TitleClickP(int iCol) {
  CheckDataSetP();
  if (!fTitleClickFlag) return;
  TDataSet* xDs = DataSet();
  // This stands before the TitleClickSort test, so a title click leaves edit mode even when
  // sorting by click is off.
  xDs->CheckBrowseMode();
  if (!TitleClickSort || iCol < 0 || iCol >= ColumnCount()) return;
  TColumnEx* xCol = Column(iCol);
  // The direction flips only if this column is already the sort column; a column clicked anew
  // keeps the direction it had last. The test must precede the next loop, which sets this column's
  // iSortOrder to 1.
  if (xCol->EditParam.iSortOrder != 0) xCol->EditParam.fSortDesc = !xCol->EditParam.fSortDesc;
  for (const auto& x : xColumns) x->EditParam.iSortOrder = x.get() == xCol ? 1 : 0;
  // The flag is the ascending argument and starts clear: the first click sorts descending.
  const bool fAscending = xCol->EditParam.fSortDesc;
  DataSetSortP(xDs, xCol->Field(), fAscending);
  horizontalHeader()->setSortIndicatorShown(true);
  horizontalHeader()->setSortIndicator(iCol, fAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void TKqVclGridDb::TitleMenuMakeP() {
  xTitleMenu = new QMenu(this);
  xTitleMenu->setObjectName(QStringLiteral("ppm") + objectName());
  // The owner: the frame or form whose design holds the grid (its components
  // are all below it), else the grid's owner.
  QObject* xOwner = xComponentOwnerF(this);
  // Climbs the chain of owners to the nearest frame or form. If there is none, xOwner remains the
  // direct owner.
  for (QObject* x = xOwner; x; x = xComponentOwnerF(x))
    if (qobject_cast<TfrKq*>(x) || qobject_cast<TfmKq*>(x)) {
      xOwner = x;
      break;
    }
  struct TEntry {
    const char* sTag;
    const char* sCaption;
    std::function<bool()> fShow;
    std::function<void()> xDo;
  };
  const TEntry aEntries[] = {
      {"ColWidthPropFit", "&Spalten einpassen", [] { return true; }, [this] { ColWidthOptimalP(true); }},
      {"ColWidthFullWidth", "&Spalten optimale Breite", [] { return true; }, [this] { ColWidthOptimalP(false); }},
      {"ColWidthSet", "&Spalten gleiche Breite", [] { return true; },
       [this] { ColWidthSetP(TColWidthAuto::cwSameWidth); }},
      {"SortOrderRestore", "&Sortierreihenfolge wiederherstellen", [this] { return TitleClickSort; },
       [this] {
         CheckDataSetP();
         DataSet()->SortByP(QString(), true);
         // The columns' fSortDesc is not reset, so the next title click sorts in that column's
         // last direction.
         for (const auto& x : xColumns) x->EditParam.iSortOrder = 0;
         horizontalHeader()->setSortIndicatorShown(false);
       }},
      {"ConfigOnClick", "&Datengitter konfigurieren...", [this] { return ConfigShow; }, [this] { ConfigP(); }},
      {"ConfigSave", "&Spaltenbreiten sichern",
       [this] { return !ConfigShow && seOptions.Contains(dgColumnResize) && fColumnsAuto; },
       [this] { ConfigSaveP(); }},
  };
  for (const TEntry& e : aEntries) {
    const QString sName = QStringLiteral("mni") + objectName() + QString::fromLatin1(e.sTag);
    // An entry the owner already defines thus replaces the built-in one. For a grid named dbgA the
    // name looked up would be mnidbgAColWidthSet.
    if (xOwner && xOwner->findChild<QObject*>(sName)) continue;  // the owner has one of that name
    QAction* x = xTitleMenu->addAction(sTranslateF(QString::fromUtf8(e.sCaption)));
    x->setObjectName(sName);
    // The entry array is local to this method, so the functions are copied into the connections,
    // which outlive it.
    auto xDo = e.xDo;
    connect(x, &QAction::triggered, this, [this, xDo] { GridSafeP(this, xDo); });
    auto fShow = e.fShow;
    // Visibility is worked out at each opening, so later changes to TitleClickSort, ConfigShow or
    // the options take effect.
    connect(xTitleMenu, &QMenu::aboutToShow, x, [x, fShow] { x->setVisible(fShow()); });
  }
}

// Items are written in visual order, so their sequence alone records the column order, as in
// "Name:120;City:80".
void TKqVclGridDb::ConfigSaveP() {
  QStringList as;
  for (int v = 0; v < ColumnCount(); ++v) {
    TColumnEx* x = Column(horizontalHeader()->logicalIndex(v));
    as << x->FieldName + u':' + QString::number(x->Width);
  }
  TKqConfManager::xConfWriterF(ctDbLocal).ConfSetSP(QStringLiteral("Grid"), sNameFullF(this), as.join(u';'));
}

void TKqVclGridDb::ConfigLoadP() {
  // Without columns there is nothing to restore yet; the flag notes that the load is still due.
  fConfigPending = xColumns.empty();
  if (fConfigPending) return;
  const QScopedValueRollback xGuard(fInColumnMove, true);  // no BeforeColumnMove for a restore
  QString s;
  try {
    s = TKqConfManager::xConfWriterF(ctDbLocal).sConfGetF(QStringLiteral("Grid"), sNameFullF(this), QString());
  } catch (const Exception&) {
    return;  // no settings store: nothing was saved
  }
  int iVisual = 0;
  for (const QString& sItem : s.split(u';', Qt::SkipEmptyParts)) {
    const QString sField = sItem.section(u':', 0, 0);
    const int iWidth = sItem.section(u':', 1, 1).toInt();
    TColumnEx* x = FindColumn(sField, true, false, false);
    if (!x) continue;
    // A missing or unreadable number converts to 0; the present width then stays, but the saved
    // position still applies.
    if (iWidth > 0) {
      x->Width = iWidth;
      setColumnWidth(x->Index(), iWidth);
    }
    // iVisual advances for found columns only, so an unknown field leaves no gap. With A, B, C
    // shown and "C:50;A:70" saved, C moves to 0 and A to 1, while the unlisted B ends up on the
    // right.
    horizontalHeader()->moveSection(horizontalHeader()->visualIndex(x->Index()), iVisual++);
  }
}
