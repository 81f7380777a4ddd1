// The dataset: the records of a table or query in their shown order, one of
// them current, with its fields, states (inactive, browse, edit, insert),
// navigation, bookmarks, Locate, a record filter, sorting by a field and the
// events around every change. Rows are held as ids only; values are read by
// position. Controls (data sources, table models) follow through the signals,
// which DisableControls holds back until EnableControls: changed data then
// reach them as one reset, a mere move as one current-record signal.
#pragma once

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "KqField.h"
#include "KqLang.h"
#include "KqRowIdList.h"
#include "KqSet.h"

class TSqlConnection;

enum TDataSetState : quint8 { dsInactive, dsBrowse, dsEdit, dsInsert };
enum TLocateOption : quint8 { loCaseInsensitive, loPartialKey };
using TLocateOptions = TSet<TLocateOption>;
using TBookmark = qint64;
constexpr TBookmark iBookmarkNone = std::numeric_limits<qint64>::min();
using TRow = std::vector<QVariant>;

class TDataSet : public QObject, public IKqLangDataset {
  Q_OBJECT
 public:
  using TDataSetNotifyEvent = std::function<void(TDataSet* xSender)>;
  using TFilterRecordEvent = std::function<void(TDataSet* xSender, bool& fAccept)>;

  explicit TDataSet(QObject* xOwner = nullptr);
  ~TDataSet() override;

  TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose, BeforeInsert, AfterInsert, BeforeEdit,
      AfterEdit, BeforePost, AfterPost, BeforeCancel, AfterCancel, BeforeDelete, AfterDelete, BeforeScroll,
      AfterScroll, BeforeRefresh, AfterRefresh, OnNewRecord;
  // Runs once per row while the rows are listed, with that row as the record.
  TFilterRecordEvent OnFilterRecord;

  TSqlConnection* Connection() const { return xConn; }
  void SetConnection(TSqlConnection* x);

  void Open();
  // A pending edit is posted first; when that fails the dataset stays open.
  void Close();
  bool Active() const { return eState != dsInactive; }
  void SetActive(bool f);
  TDataSetState State() const { return eState; }
  bool Modified() const { return fModified; }
  virtual bool CanModify() const { return false; }

  int FieldCount() const { return static_cast<int>(xFields.size()); }
  TField* Fields(int i) const { return xFields.at(static_cast<size_t>(i)).get(); }
  TField* FindField(const QString& sName) const;  // letter case does not count
  TField* FieldByName(const QString& sName) const;  // raises when missing
  // Fields named in a list separated by ";".
  QList<TField*> xFieldListF(const QString& sNames) const;

  void First();
  void Last();
  void Next();
  void Prior();
  int MoveBy(int iDistance);
  bool Eof() const { return fEof; }
  bool Bof() const { return fBof; }
  bool IsEmpty() const { return xList.IsEmpty() && eState != dsInsert; }
  int RecordCount() const { return xList.iCountF(); }
  int RecNo() const;  // 1-based; 0 without records
  void SetRecNo(int i);

  TBookmark Bookmark() const;
  bool BookmarkValid(TBookmark i) const;
  void GotoBookmark(TBookmark i);  // raises when the record is gone
  // Key fields separated by ";", one value or a list of values.
  bool Locate(const QString& sKeyFields, const QVariant& xKeyValues, TLocateOptions seOptions);

  bool Filtered() const { return fFiltered; }
  void SetFiltered(bool f);

  void Edit();
  void Insert();
  void Append();
  void Post();
  void Cancel();
  void Delete();
  // Posts a modified record, cancels an unmodified one.
  void CheckBrowseMode();
  // Lists the rows again; the current record stays when it still exists.
  void Refresh();

  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return iDisableCount > 0; }

  // Sorts by one field (texts ignoring case, umlauts by their base letters);
  // an empty name returns to the dataset's own order.
  void SortByP(const QString& sField, bool fAscending);
  const QString& SortField() const { return sSortField; }
  bool SortAscending() const { return fSortAsc; }

  // What a table model reads: the rows shown (a record being inserted is one
  // of them), by position, without moving the current record.
  int iRowCountF() const { return xList.iCountF() + (eState == dsInsert ? 1 : 0); }
  int iRowCurrentF() const { return eState == dsInsert ? iInsRow : iPos; }
  const TRow& xRowF(int iRow) const;
  QString sRowTextF(int iRow, int iField, bool fDisplay) const;
  TBookmark iRowBookmarkF(int iRow) const;
  // Makes the row current (posting a pending edit first).
  void RowActivateP(int iRow);

  // The current record's values, for the fields.
  const QVariant& xValueF(int iField) const { return (*pxView)[static_cast<size_t>(iField)]; }
  void ValueSetP(int iField, const QVariant& xStored);
  // Tells the controls that fields changed (labels, visibility).
  void FieldsChangedP();
  void ConnectionGoneP() { xConn = nullptr; }

  // IKqLangDataset
  int iLangFieldCountF() const override { return FieldCount(); }
  QString sLangFieldNameF(int i) const override { return Fields(i)->FieldName(); }
  QString sLangDisplayLabelF(int i) const override { return Fields(i)->DisplayLabel(); }
  void LangDisplayLabelSetP(int i, const QString& s) override;

 signals:
  void resetBegin();
  void resetEnd();
  void rowInsertBegin(int iRow);
  void rowInsertEnd();
  void rowRemoveBegin(int iRow);
  void rowRemoveEnd();
  // iField: the field whose value was set, -1 for the whole row.
  void rowChanged(int iRow, int iField = -1);
  void currentChanged(int iRow);
  void stateChanged();

 protected:
  TSqlConnection* xConn = nullptr;
  TRowIdList xList;
  std::vector<std::unique_ptr<TField>> xFields;
  QString sSortField;
  bool fSortAsc = true;

  virtual void DoOpenP() = 0;  // makes the fields
  virtual void DoCloseP() {}
  virtual void DoListP() = 0;  // fills xList in the shown order
  virtual const TRow& xRowAtF(int iPos) const = 0;
  // Writes the record; returns its id (the new one on insert).
  virtual qint64 DoPostF(bool fInsert, qint64 iId, const TRow& xValues, const std::vector<bool>& afChanged);
  virtual void DoDeleteP(qint64 iId);
  virtual void RowForgetP(qint64) {}
  // The id of the first matching row in the shown order, or iBookmarkNone.
  virtual TBookmark iLocateF(const QList<TField*>& xKeys, const QVariantList& axValues, TLocateOptions se);
  // True when a posted insert must list the rows again to find its place.
  virtual bool fRelistOnInsertF() const { return true; }
  // Fills a new record before OnNewRecord (the link of a detail).
  virtual void NewRecordInitP() {}

  TField* FieldAddP(const QString& sName, TFieldType eType, int iSize);
  bool fFilterActiveF() const { return fFiltered && OnFilterRecord; }
  // Runs the record filter with the row as the current record.
  bool fRowAcceptedF(const TRow& xRow);
  // Lists again and puts the current record on the id (or near iPosOld).
  void RelistP(TBookmark iKeep, int iPosOld);
  // The list is about to be listed anew (a master moved): posts, then lists.
  void ListAgainP();
  void EventP(const TDataSetNotifyEvent& x) {
    if (x) x(this);
  }
  [[noreturn]] void RaiseP(const QString& sMsg) const;
  void CheckActiveP() const;

 private:
  TDataSetState eState = dsInactive;
  int iPos = -1;
  int iInsRow = -1;
  bool fBof = true, fEof = true;
  bool fFiltered = false;
  bool fModified = false;
  int iDisableCount = 0;
  bool fResetPending = false;
  bool fMovePending = false;  // the record moved or the state changed while controls were quiet
  TRow xBuf;
  std::vector<bool> afChanged;
  const TRow* pxView = &xBuf;
  TRow xEmptyRow;

  void StateSetP(TDataSetState e);
  void LoadCurrentP();
  void MoveToP(int iNewPos);
  void ControlsResetBeginP();
  // True while controls are disabled; a data change then begins one reset.
  bool fControlsQuietF(bool fData = true);
  friend class TRowView;
  friend class TField;
};
