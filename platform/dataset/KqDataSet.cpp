/*
 * Keeps a cursor over a list of record ids and drives it through the states inactive, browse, edit
 * and insert. The list holds ids only; the row under the cursor is copied into a buffer, which
 * edits change and posting hands to the virtual storage methods. Methods that move the cursor or
 * rebuild the list first finish a pending edit, posting it if something changed and cancelling it
 * otherwise. Signals to the views pass a common gate that holds them back while controls are
 * disabled and makes up for them later. During an insert the views see one row more than the list
 * has, so row numbers are translated.
 */
#include "KqDataSet.h"

#include <algorithm>

#include "KqConsole.h"
#include "KqDbError.h"
#include "KqInstance.h"
#include "KqStrings.h"
#include "KqSqlConnection.h"
#include "KqSqlFold.h"

namespace {
// Shows a row to the fields for the time of a call.
class TViewGuard {
 public:
  // Remembers the earlier view and puts it back in the destructor, so guards can nest and an
  // exception in the call leaves no pointer to a row that may be gone.
  TViewGuard(const TRow*& pxView, const TRow* xRow) : pxRef(pxView), pxOld(pxView) { pxRef = xRow; }
  ~TViewGuard() { pxRef = pxOld; }
  TViewGuard(const TViewGuard&) = delete;
  TViewGuard& operator=(const TViewGuard&) = delete;

 private:
  const TRow*& pxRef;
  const TRow* pxOld;
};
}  // namespace

TDataSet::TDataSet(QObject* xOwner) : QObject(xOwner) {}

// Nothing is closed here: in a base destructor the derived part is already gone, and DoCloseP
// would not reach its override.
TDataSet::~TDataSet() {
  if (xConn) xConn->DataSetRemoveP(this);
}

// Close runs while the old connection is still set, because it may have to post a changed row
// through it.
void TDataSet::SetConnection(TSqlConnection* x) {
  if (x == xConn) return;
  Close();
  if (xConn) xConn->DataSetRemoveP(this);
  xConn = x;
  if (xConn) xConn->DataSetAddP(this);
}

void TDataSet::RaiseP(const QString& sMsg) const {
  const QString sName = objectName();
  throw EDatabaseError(sName.isEmpty() ? sMsg : sName + QStringLiteral(": ") + sMsg, 0);
}

void TDataSet::CheckActiveP() const {
  if (!Active()) RaiseP(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void TDataSet::SetActive(bool f) {
  if (f)
    Open();
  else
    Close();
}

// The index is the count before the push, so it equals the field's place in xFields and its column
// in each row.
TField* TDataSet::FieldAddP(const QString& sName, TFieldType eType, int iSize) {
  const int iIndex = FieldCount();
  xFields.push_back(std::make_unique<TField>(this, iIndex, sName, eType, iSize));
  return xFields.back().get();
}

TField* TDataSet::FindField(const QString& sName) const {
  for (const auto& x : xFields)
    if (x->FieldName().compare(sName, Qt::CaseInsensitive) == 0) return x.get();
  return nullptr;
}

TField* TDataSet::FieldByName(const QString& sName) const {
  TField* x = FindField(sName);
  if (!x) RaiseP(QStringLiteral("Field '%1' not found").arg(sName));
  return x;
}

// Splits at semicolons and skips empty parts, so an empty text gives an empty list. An unknown
// name raises an error through FieldByName.
QList<TField*> TDataSet::xFieldListF(const QString& sNames) const {
  QList<TField*> x;
  for (const QString& s : sNames.split(u';', Qt::SkipEmptyParts)) x.append(FieldByName(s.trimmed()));
  return x;
}

// While controls are disabled only the first call sends resetBegin, and EnableControls sends the
// matching resetEnd. Otherwise the signal goes out at once and the caller must send resetEnd
// itself.
void TDataSet::ControlsResetBeginP() {
  if (iDisableCount > 0) {
    if (!fResetPending) {
      fResetPending = true;
      emit resetBegin();
    }
  } else {
    emit resetBegin();
  }
}

// Returns true if the caller must not send its signals. It also notes what was missed: a change of
// data turns into a full reset, a mere move or state change into the two signals that
// EnableControls sends in any case.
bool TDataSet::fControlsQuietF(bool fData) {
  if (iDisableCount == 0) return false;
  if (fData)
    ControlsResetBeginP();
  else
    fMovePending = true;
  return true;
}

void TDataSet::DisableControls() { ++iDisableCount; }

// Calls nest, and only the one that brings the count back to 0 sends anything. A surplus call is
// ignored, so the count cannot become negative.
void TDataSet::EnableControls() {
  if (iDisableCount == 0) return;
  if (--iDisableCount > 0 || (!fResetPending && !fMovePending)) return;
  if (fResetPending) emit resetEnd();
  fResetPending = fMovePending = false;
  emit stateChanged();
  emit currentChanged(iRowCurrentF());
}

void TDataSet::StateSetP(TDataSetState e) {
  if (e == eState) return;
  eState = e;
  if (!fControlsQuietF(false)) emit stateChanged();
}

// Copies the current row into the edit buffer, or nulls if there is no row. As this also clears
// the change marks, Cancel uses it to drop edits.
void TDataSet::LoadCurrentP() {
  if (iPos >= 0 && iPos < xList.iCountF())
    xBuf = xRowAtF(iPos);
  else
    xBuf.assign(xFields.size(), QVariant());
  afChanged.assign(xFields.size(), false);
  fModified = false;
}

void TDataSet::Open() {
  if (Active()) return;
  EventP(BeforeOpen);
  // Fields made by an earlier open keep their settings when the column is the same.
  std::vector<std::unique_ptr<TField>> xOld = std::move(xFields);
  xFields.clear();
  // The views must let go of their rows before DoOpenP builds new fields and the list is filled.
  ControlsResetBeginP();
  try {
    DoOpenP();
    std::vector<bool> afNew(xFields.size(), true);
    for (size_t i = 0; i < xFields.size(); ++i) {
      auto& x = xFields[i];
      for (auto& xPrev : xOld)
        if (xPrev && xPrev->FieldName() == x->FieldName() && xPrev->DataType() == x->DataType() &&
            xPrev->Size() == x->Size()) {
          // The earlier field object stays in use, with its label and other settings, but takes
          // position, Required and DefaultExpression from the new column. Moving it out of xPrev
          // leaves null there, so a second equal column cannot take the same object.
          xPrev->iIdx = x->Index();
          xPrev->Required = x->Required;
          xPrev->DefaultExpression = x->DefaultExpression;
          x = std::move(xPrev);
          afNew[i] = false;
          break;
        }
    }
    // fields made by this open show their names in the program's language, as
    // the fields a dataset is made with do
    if (xKqLang && !objectName().startsWith(u'x')) {
      // The language mode belongs to the shared language object and is put back after the loop.
      // Only new fields whose label still equals the field name are translated, so a label given
      // in DoOpenP stays.
      const TLangMode eMode = xKqLang->LangMode();
      xKqLang->SetLangMode(lmEn2Xx);
      for (size_t i = 0; i < xFields.size(); ++i)
        if (afNew[i] && xFields[i]->DisplayLabel() == xFields[i]->FieldName())
          xFields[i]->SetDisplayLabel(sRemoveSuffixF(xKqLang->sTxtCompF(xFields[i]->FieldName(), this),
                                                     QStringLiteral("_")));
      xKqLang->SetLangMode(eMode);
    }
    // One null per field. This row stands in for positions outside the list and is the starting
    // content of an insert.
    xEmptyRow.assign(xFields.size(), QVariant());
    xBuf = xEmptyRow;
    DoListP();
  } catch (...) {
    // eState is not yet set here, so the dataset remains inactive. The resetBegin from above still
    // needs its end; with controls disabled EnableControls sends it.
    xList.Clear();
    DoCloseP();
    if (iDisableCount == 0) emit resetEnd();
    throw;
  }
  eState = dsBrowse;
  // An empty list has position -1 and counts as both beginning and end.
  iPos = xList.IsEmpty() ? -1 : 0;
  fBof = true;
  fEof = xList.IsEmpty();
  LoadCurrentP();
  if (!fControlsQuietF()) {
    emit resetEnd();
    emit stateChanged();
    emit currentChanged(iPos);
  }
  EventP(AfterOpen);
  EventP(AfterScroll);
}

// A row that was being edited is posted if changed. If Post raises an error, it leaves this method
// before anything is closed, and the dataset stays open.
void TDataSet::Close() {
  if (!Active()) return;
  if (eState == dsEdit || eState == dsInsert) {
    if (fModified)
      Post();
    else
      Cancel();
  }
  EventP(BeforeClose);
  ControlsResetBeginP();
  DoCloseP();
  xList.Clear();
  iPos = -1;
  iInsRow = -1;
  fBof = fEof = true;
  eState = dsInactive;
  // With the position at -1 this fills the buffer with nulls. The fields themselves remain, so
  // that a later Open can reuse them.
  LoadCurrentP();
  if (!fControlsQuietF()) {
    emit resetEnd();
    emit stateChanged();
  }
  EventP(AfterClose);
}

// The buffer is loaded before the signal, so receivers already read the new row. Moving to the
// same position does nothing.
void TDataSet::MoveToP(int iNewPos) {
  if (iNewPos == iPos) return;
  iPos = iNewPos;
  LoadCurrentP();
  if (!fControlsQuietF(false)) emit currentChanged(iPos);
}

void TDataSet::First() {
  CheckActiveP();
  CheckBrowseMode();
  EventP(BeforeScroll);
  if (!xList.IsEmpty()) MoveToP(0);
  fBof = true;
  fEof = xList.IsEmpty();
  EventP(AfterScroll);
}

void TDataSet::Last() {
  CheckActiveP();
  CheckBrowseMode();
  EventP(BeforeScroll);
  if (!xList.IsEmpty()) MoveToP(xList.iCountF() - 1);
  fEof = true;
  fBof = xList.IsEmpty();
  EventP(AfterScroll);
}

// Returns how far the cursor really moved. With 10 rows and position 8, MoveBy(5) wants 13, stops
// at 9, returns 1 and sets fEof. fEof is set only by a step past the last row, not by reaching it,
// so a loop over Next still handles that row.
int TDataSet::MoveBy(int iDistance) {
  CheckActiveP();
  CheckBrowseMode();
  if (iDistance == 0 || (iDistance > 0 && fEof) || (iDistance < 0 && fBof)) return 0;
  EventP(BeforeScroll);
  // The sum is made in 64 bits, as a large distance could overflow an int before the clamp.
  const qint64 iWant = static_cast<qint64>(iPos) + iDistance;
  const int iLast = xList.iCountF() - 1;
  const int iNew = xList.IsEmpty() ? -1 : static_cast<int>(std::clamp<qint64>(iWant, 0, iLast));
  const int iMoved = iNew - iPos;
  fEof = iDistance > 0 && iWant > iLast;
  fBof = iDistance < 0 && iWant < 0;
  MoveToP(iNew);
  EventP(AfterScroll);
  return iMoved;
}

void TDataSet::Next() { MoveBy(1); }
void TDataSet::Prior() { MoveBy(-1); }

// Counts from 1, with 0 for no record. During an insert it gives the place of the new row.
int TDataSet::RecNo() const {
  if (eState == dsInsert) return iInsRow + 1;
  return iPos + 1;
}

void TDataSet::SetRecNo(int i) {
  CheckActiveP();
  CheckBrowseMode();
  if (xList.IsEmpty()) return;
  EventP(BeforeScroll);
  // Values out of range are pulled in: with 10 rows, 0 leads to the first record and 99 to the
  // last.
  MoveToP(qBound(0, i - 1, xList.iCountF() - 1));
  fBof = fEof = false;
  EventP(AfterScroll);
}

// A bookmark is the record's id and not its position, so it still finds the record after sorting
// or filtering. A row being inserted has none yet.
TBookmark TDataSet::Bookmark() const {
  if (eState == dsInsert || iPos < 0 || iPos >= xList.iCountF()) return iBookmarkNone;
  return xList.At(iPos);
}

bool TDataSet::BookmarkValid(TBookmark i) const { return i != iBookmarkNone && xList.iIndexOfF(i) >= 0; }

void TDataSet::GotoBookmark(TBookmark i) {
  CheckActiveP();
  CheckBrowseMode();
  // The lookup must follow CheckBrowseMode, since posting can rebuild the list and shift
  // positions.
  const int iIdx = i == iBookmarkNone ? -1 : xList.iIndexOfF(i);
  if (iIdx < 0) RaiseP(QStringLiteral("Record not found"));
  EventP(BeforeScroll);
  MoveToP(iIdx);
  fBof = fEof = false;
  EventP(AfterScroll);
}

// Walks the list from the top and returns the id of the first row on which all keys match. Text
// goes through fTextMatchF with the options, other types must be equal, and null matches only
// null.
TBookmark TDataSet::iLocateF(const QList<TField*>& xKeys, const QVariantList& axValues, TLocateOptions se) {
  int iFlags = 0;
  if (se.Contains(loCaseInsensitive)) iFlags |= tmCaseInsensitive;
  if (se.Contains(loPartialKey)) iFlags |= tmPartial;
  QVariantList axStored;
  // The wanted values are brought into the form in which rows are stored, so that they can be
  // compared directly.
  for (int k = 0; k < xKeys.size(); ++k) axStored.append(xKeys[k]->xStoredF(axValues[k]));
  for (int iP = 0; iP < xList.iCountF(); ++iP) {
    const TRow& xRow = xRowAtF(iP);
    bool fMatch = true;
    for (int k = 0; k < xKeys.size() && fMatch; ++k) {
      const QVariant& v = xRow[static_cast<size_t>(xKeys[k]->Index())];
      if (xKeys[k]->fIsTextF() && !v.isNull() && !axStored[k].isNull())
        fMatch = fTextMatchF(v.toString(), axStored[k].toString(), iFlags);
      else
        fMatch = v.isNull() == axStored[k].isNull() && (v.isNull() || v == axStored[k]);
    }
    if (fMatch) return xList.At(iP);
  }
  return iBookmarkNone;
}

// One key field may come with a plain value; several need a list of the same length. If nothing is
// found, the cursor stays where it is, though a pending edit has been finished by then.
bool TDataSet::Locate(const QString& sKeyFields, const QVariant& xKeyValues, TLocateOptions seOptions) {
  CheckActiveP();
  CheckBrowseMode();
  const QList<TField*> xKeys = xFieldListF(sKeyFields);
  if (xKeys.isEmpty()) RaiseP(QStringLiteral("No key fields given"));
  QVariantList axValues;
  if (xKeys.size() == 1 && xKeyValues.typeId() != QMetaType::QVariantList)
    axValues.append(xKeyValues);
  else
    axValues = xKeyValues.toList();
  if (axValues.size() != xKeys.size())
    RaiseP(QStringLiteral("Locate: %1 key fields, %2 values").arg(xKeys.size()).arg(axValues.size()));
  const TBookmark iId = iLocateF(xKeys, axValues, seOptions);
  // An id that is not in the list counts as not found.
  const int iIdx = iId == iBookmarkNone ? -1 : xList.iIndexOfF(iId);
  if (iIdx < 0) return false;
  EventP(BeforeScroll);
  MoveToP(iIdx);
  fBof = fEof = false;
  EventP(AfterScroll);
  return true;
}

// The filter handler reads the candidate row through the fields while the cursor stays put.
// fAccept starts as true, so a handler that leaves it alone lets the row in.
bool TDataSet::fRowAcceptedF(const TRow& xRow) {
  TViewGuard xGuard(pxView, &xRow);
  bool fAccept = true;
  OnFilterRecord(this, fAccept);
  return fAccept;
}

// Rebuilds the list and returns to the record iKeep. If that is gone, the cursor takes the old
// position, limited to the new list: position 7 with 5 rows left becomes 4.
void TDataSet::RelistP(TBookmark iKeep, int iPosOld) {
  ControlsResetBeginP();
  RowForgetP(iBookmarkNone);
  try {
    DoListP();
  } catch (...) {
    // After a failure the dataset stays active but empty; a half-built list would not match what
    // the views are told.
    xList.Clear();
    iPos = -1;
    LoadCurrentP();
    if (!fControlsQuietF()) emit resetEnd();
    throw;
  }
  int iIdx = iKeep == iBookmarkNone ? -1 : xList.iIndexOfF(iKeep);
  if (iIdx < 0 && !xList.IsEmpty()) iIdx = qBound(0, iPosOld, xList.iCountF() - 1);
  iPos = iIdx;
  fBof = iPos <= 0;
  fEof = xList.IsEmpty();
  LoadCurrentP();
  if (!fControlsQuietF()) {
    emit resetEnd();
    emit currentChanged(iPos);
  }
}

void TDataSet::ListAgainP() {
  if (!Active()) return;
  CheckBrowseMode();
  EventP(BeforeScroll);
  // Without a record to keep and with the old position 0, the cursor lands on the first row.
  RelistP(iBookmarkNone, 0);
  fBof = true;
  EventP(AfterScroll);
}

// The current record is kept if it is still listed; otherwise the cursor goes to the first row.
void TDataSet::SetFiltered(bool f) {
  if (f == fFiltered) return;
  if (Active()) CheckBrowseMode();
  fFiltered = f;
  if (Active()) RelistP(Bookmark(), 0);
}

void TDataSet::SortByP(const QString& sField, bool fAscending) {
  // Called only for its error: an unknown name must fail before the sort settings are changed.
  if (!sField.isEmpty()) FieldByName(sField);
  if (Active()) CheckBrowseMode();
  sSortField = sField;
  fSortAsc = fAscending;
  if (Active()) RelistP(Bookmark(), iPos);
}

void TDataSet::Refresh() {
  CheckActiveP();
  CheckBrowseMode();
  EventP(BeforeRefresh);
  RelistP(Bookmark(), iPos);
  EventP(AfterRefresh);
}

// On an empty dataset this starts an insert instead. The buffer needs no loading, since it already
// holds the current row.
void TDataSet::Edit() {
  CheckActiveP();
  if (eState == dsEdit || eState == dsInsert) return;
  if (xList.IsEmpty()) {
    Insert();
    return;
  }
  if (!CanModify()) RaiseP(QStringLiteral("Cannot modify a read-only dataset"));
  EventP(BeforeEdit);
  afChanged.assign(xFields.size(), false);
  fModified = false;
  StateSetP(dsEdit);
  EventP(AfterEdit);
}

void TDataSet::Insert() {
  CheckActiveP();
  CheckBrowseMode();
  if (!CanModify()) RaiseP(QStringLiteral("Cannot modify a read-only dataset"));
  EventP(BeforeInsert);
  // The new row goes in front of the current one, or to 0 if there is none. The list gets no entry
  // before Post; until then iInsRow alone marks the place.
  const int iRow = iPos < 0 ? 0 : iPos;
  if (!fControlsQuietF()) emit rowInsertBegin(iRow);
  iInsRow = iRow;
  eState = dsInsert;
  xBuf = xEmptyRow;
  afChanged.assign(xFields.size(), false);
  if (!fControlsQuietF()) {
    emit rowInsertEnd();
    emit stateChanged();
    emit currentChanged(iInsRow);
  }
  NewRecordInitP();
  EventP(OnNewRecord);
  // Initial values may have set the flag through ValueSetP. Clearing it lets CheckBrowseMode
  // cancel a new row that nobody touched, while afChanged keeps its marks for the post.
  fModified = false;
  EventP(AfterInsert);
}

void TDataSet::Append() {
  CheckActiveP();
  CheckBrowseMode();
  // An append is an insert behind the last record.
  if (!xList.IsEmpty()) MoveToP(xList.iCountF() - 1);
  const int iSaved = iPos;
  // Insert takes its place from iPos, so it is moved behind the end for the call. With 3 rows the
  // new one appears at row 3, and iPos then returns to 2, where Cancel will find the current
  // record.
  iPos = xList.iCountF();
  try {
    Insert();
  } catch (...) {
    iPos = iSaved;
    throw;
  }
  iPos = iSaved;
}

void TDataSet::ValueSetP(int iField, const QVariant& xStored) {
  if (eState != dsEdit && eState != dsInsert) RaiseP(QStringLiteral("Dataset not in edit or insert mode"));
  xBuf[static_cast<size_t>(iField)] = xStored;
  afChanged[static_cast<size_t>(iField)] = true;
  fModified = true;
  if (!fControlsQuietF()) emit rowChanged(iRowCurrentF(), iField);
}

// Datasets that can be changed override this and return the id of the stored record, which Post
// uses to find or list the row.
qint64 TDataSet::DoPostF(bool, qint64, const TRow&, const std::vector<bool>&) {
  RaiseP(QStringLiteral("Cannot modify a read-only dataset"));
}

void TDataSet::DoDeleteP(qint64) { RaiseP(QStringLiteral("Cannot modify a read-only dataset")); }

void TDataSet::Post() {
  CheckActiveP();
  if (eState != dsEdit && eState != dsInsert) return;
  EventP(BeforePost);
  // All checks come before DoPostF, so a refused value leaves the edit open with the buffer
  // intact. For text fields an empty string counts as missing, and a size of 0 sets no length
  // limit.
  for (const auto& x : xFields) {
    const QVariant& v = xBuf[static_cast<size_t>(x->Index())];
    if (x->Required && !x->ReadOnly && (v.isNull() || (x->fIsTextF() && v.toString().isEmpty())))
      RaiseP(QStringLiteral("Field '%1' must have a value").arg(x->DisplayLabel()));
    if (x->DataType() == ftString && x->Size() > 0 && v.toString().size() > x->Size())
      RaiseP(QStringLiteral("Field '%1' holds more than %2 characters").arg(x->DisplayLabel()).arg(x->Size()));
  }
  const bool fInsert = eState == dsInsert;
  const qint64 iId = DoPostF(fInsert, fInsert ? 0 : xList.At(iPos), xBuf, afChanged);
  RowForgetP(iId);
  if (!fInsert) {
    eState = dsBrowse;
    LoadCurrentP();
    if (!fControlsQuietF()) {
      emit rowChanged(iPos);
      emit stateChanged();
    }
  } else if (fRelistOnInsertF()) {
    // The row number is saved because iInsRow is cleared before the list is rebuilt; it serves as
    // fallback if the new record is not listed, for example when the filter refuses it.
    const int iRow = iInsRow;
    eState = dsBrowse;
    iInsRow = -1;
    RelistP(iId, iRow);
    if (!fControlsQuietF()) emit stateChanged();
  } else {
    // The shown row becomes the posted record in place.
    xList.Insert(iInsRow, iId);
    // The views have counted this row since Insert, so they only hear that its content changed,
    // not that a row was added.
    iPos = iInsRow;
    iInsRow = -1;
    eState = dsBrowse;
    fEof = fBof = false;
    LoadCurrentP();
    if (!fControlsQuietF()) {
      emit rowChanged(iPos);
      emit stateChanged();
      emit currentChanged(iPos);
    }
  }
  EventP(AfterPost);
}

void TDataSet::Cancel() {
  if (eState != dsEdit && eState != dsInsert) return;
  EventP(BeforeCancel);
  if (eState == dsInsert) {
    // The state changes between the begin and end signals, because it decides whether the inserted
    // row is counted.
    if (!fControlsQuietF()) emit rowRemoveBegin(iInsRow);
    eState = dsBrowse;
    iInsRow = -1;
    LoadCurrentP();
    if (!fControlsQuietF()) emit rowRemoveEnd();
  } else {
    eState = dsBrowse;
    LoadCurrentP();
    if (!fControlsQuietF()) emit rowChanged(iPos);
  }
  if (!fControlsQuietF()) {
    emit stateChanged();
    emit currentChanged(iPos);
  }
  EventP(AfterCancel);
}

void TDataSet::Delete() {
  CheckActiveP();
  // An inserted row is not stored yet, so deleting it means cancelling.
  if (eState == dsInsert) {
    Cancel();
    return;
  }
  if (xList.IsEmpty()) RaiseP(QStringLiteral("Cannot perform this operation on an empty dataset"));
  if (!CanModify()) RaiseP(QStringLiteral("Cannot modify a read-only dataset"));
  EventP(BeforeDelete);
  // The id is read and the record deleted in storage first. If DoDeleteP raises an error, list,
  // position and state are unchanged.
  const qint64 iId = xList.At(iPos);
  DoDeleteP(iId);
  RowForgetP(iId);
  const bool fWasEdit = eState == dsEdit;
  if (!fControlsQuietF()) emit rowRemoveBegin(iPos);
  xList.RemoveAt(iPos);
  // The next record moves up under the cursor. If the last one was deleted, the cursor steps back,
  // and it ends at -1 when the list is empty.
  if (iPos >= xList.iCountF()) iPos = xList.iCountF() - 1;
  eState = dsBrowse;
  LoadCurrentP();
  fEof = fBof = xList.IsEmpty();
  if (!fControlsQuietF()) {
    emit rowRemoveEnd();
    if (fWasEdit) emit stateChanged();
    emit currentChanged(iPos);
  }
  EventP(AfterDelete);
  EventP(AfterScroll);
}

void TDataSet::CheckBrowseMode() {
  CheckActiveP();
  if (eState != dsEdit && eState != dsInsert) return;
  if (fModified)
    Post();
  else
    Cancel();
}

// Translates a view row into a list position. With an insert at row 2, row 2 is the buffer and row
// 3 is list entry 2. A row being edited also comes from the buffer, so views show unposted values.
const TRow& TDataSet::xRowF(int iRow) const {
  if (eState == dsInsert) {
    if (iRow == iInsRow) return xBuf;
    if (iRow > iInsRow) --iRow;
  } else if (eState == dsEdit && iRow == iPos) {
    return xBuf;
  }
  if (iRow < 0 || iRow >= xList.iCountF()) return xEmptyRow;
  return xRowAtF(iRow);
}

QString TDataSet::sRowTextF(int iRow, int iField, bool fDisplay) const {
  if (iField < 0 || iField >= FieldCount()) return {};
  const TRow& xRow = xRowF(iRow);
  // Formatting goes through the fields, which read the row that pxView points to. The cast allows
  // that pointer to be switched in a const method, and the guard restores it.
  auto* xSelf = const_cast<TDataSet*>(this);
  TViewGuard xGuard(xSelf->pxView, &xRow);
  return fDisplay ? Fields(iField)->DisplayText() : Fields(iField)->Text();
}

TBookmark TDataSet::iRowBookmarkF(int iRow) const {
  if (eState == dsInsert) {
    if (iRow == iInsRow) return iBookmarkNone;
    if (iRow > iInsRow) --iRow;
  }
  if (iRow < 0 || iRow >= xList.iCountF()) return iBookmarkNone;
  return xList.At(iRow);
}

// Goes by bookmark and not by row number, because GotoBookmark first ends a pending insert, which
// can shift the rows.
void TDataSet::RowActivateP(int iRow) {
  if (!Active() || iRow == iRowCurrentF()) return;
  const TBookmark iId = iRowBookmarkF(iRow);
  if (iId == iBookmarkNone) return;
  GotoBookmark(iId);
}

// An empty reset makes the views read the columns again. While controls are disabled it stays
// pending until EnableControls.
void TDataSet::FieldsChangedP() {
  ControlsResetBeginP();
  if (!fControlsQuietF()) emit resetEnd();
}

void TDataSet::LangDisplayLabelSetP(int i, const QString& s) {
  Fields(i)->SetDisplayLabel(s);
  FieldsChangedP();
}
