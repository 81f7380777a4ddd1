/*
 * Gives datasets a common set of helpers for opening, searching, refreshing, filtering, copying
 * and emptying. Settings that belong to one dataset, its filter text and key count, live in a
 * registry keyed by the dataset's address, which the refresh and the text filter read. Record copy
 * and refresh both carry field values as a variant list in field order. User refusals and failed
 * checks leave as EAbort, while several other errors are logged and passed over.
 */
#include "KqDb.h"

#include <cmath>
#include <memory>
#include <unordered_map>

#include "KqComponent.h"
#include "KqConsole.h"
#include "KqSqlFold.h"
#include "KqStrings.h"
#include "KqVariants.h"
#include "KqVclMsg.h"

namespace {
// Records are held by unique_ptr, so a pointer handed out stays valid when the map grows and
// rehashes.
std::unordered_map<const TDataSet*, std::unique_ptr<TKqDataSetExt>>& xRegistryF() {
  static std::unordered_map<const TDataSet*, std::unique_ptr<TKqDataSetExt>> x;
  return x;
}
}  // namespace

TKqDataSetExt* xDataSetExtF(TDataSet* xDs) {
  auto& xReg = xRegistryF();
  auto it = xReg.find(xDs);
  if (it != xReg.end()) return it->second.get();
  // The entry goes with its dataset, so a later dataset at the same address
  // starts with a fresh one.
  QObject::connect(xDs, &QObject::destroyed, [xDs] { xRegistryF().erase(xDs); });
  return xReg.emplace(xDs, std::make_unique<TKqDataSetExt>()).first->second.get();
}

// With iMaxFieldCount at zero or below all fields are taken. Every field is followed by the
// separator, so the last one is cut off at the end. An exception on the way turns the whole text
// into "?", which lets error handlers call this.
QString sRecordTextF(TDataSet* xDs, int iMaxFieldCount, const QString& sSep) {
  try {
    QString s;
    for (int i = 0; i < xDs->FieldCount(); ++i) {
      s += sShortenF(xDs->Fields(i)->AsString(), 30) + sSep;
      if (iMaxFieldCount > 0 && i + 1 >= iMaxFieldCount) break;
    }
    return sCutEndF(s, static_cast<int>(sSep.size()));
  } catch (...) {
    return QStringLiteral("?");
  }
}

void DataSetErrorLogP(TDataSet* xDs, const QString& sContext) {
  LogECP(xDs, sContext + u'[' + sRecordTextF(xDs, 0, QStringLiteral(", ")) + u']');
}

// Opens the dataset first. If nothing is found, raising wins over logging: with both flags set the
// message is thrown and not logged here.
bool fDataSetLocateF(TDataSet* xDs, const QString& sKeyFields, const QVariant& xKeyValues, TLocateOptions se,
                     bool fRaise, bool fLog) {
  xDs->Open();
  if (xDs->Locate(sKeyFields, xKeyValues, se)) return true;
  const QString sMsg = sFormatSafeF(QStringLiteral("Locate fail: [%s] not found in [%s.%s]"),
                                    {sVarToStrF(xKeyValues, 0), sCompInfoF(xDs), sKeyFields});
  if (fRaise) throw EOwnGeneral(sMsg);
  if (fLog) LogP(sMsg, ltWarning);
  return false;
}

// Switches the filter off so rows it hides can be found; it stays off afterwards.
bool fTableLocateF(TSqlTable* xTb, const QString& sKeyFields, const QVariant& xKeyValues, TLocateOptions se,
                   bool fRaise, bool fLog) {
  xTb->SetFiltered(false);
  return fDataSetLocateF(xTb, sKeyFields, xKeyValues, se, fRaise, fLog);
}

void DataSetSortP(TDataSet* xDs, TField* xField, bool fAscending) {
  if (xDs && xField) xDs->SortByP(xField->FieldName(), fAscending);
}

void DataSetNoopP(TDataSet*) {}

// The dataset is open afterwards either way; the result tells whether it was open before.
bool fReopenF(TDataSet* xDs) {
  const bool fActive = xDs->Active();
  if (fActive) xDs->Close();
  xDs->Open();
  return fActive;
}

void DataSetRefreshP(TDataSet* xDs) {
  if (!xDs->Active()) {
    xDs->Open();
    return;
  }
  // Settles a pending edit before the key values are read and the dataset is closed.
  xDs->CheckBrowseMode();
  // At least one key field, at most all: a key count of 0 gives 1, and 5 on a dataset of 3 fields
  // gives 3. The loop below checks the field count again for a dataset with no fields.
  const int iCount = std::max(1, std::min(xDataSetExtF(xDs)->iKeyCount, xDs->FieldCount()));
  QStringList asKeys;
  for (int i = 0; i < iCount && i < xDs->FieldCount(); ++i) asKeys << xDs->Fields(i)->FieldName();
  // Must be read before the reopen, which loses the current record.
  const QVariant xValues = xFieldsToVariantsF(xDs, iCount, false);
  fReopenF(xDs);
  // Only the search is guarded: a failure there is logged and the dataset stays open, while a
  // failing reopen reaches the caller.
  try {
    xDs->Locate(asKeys.join(u';'), xValues, {});
  } catch (...) {
    LogECP(xDs, QStringLiteral("Refresh"));
  }
}

// The values are read before Append moves to the new blank record. The copy is not posted here.
void RecordAppendCopyP(TDataSet* xDs) {
  const QVariant xValues = xFieldsToVariantsF(xDs, xDs->FieldCount(), false);
  xDs->Append();
  FieldsFromVariantsP(xDs, xValues);
}

bool fOpenF(TDataSet* xDs) {
  try {
    xDs->Open();
    return true;
  } catch (...) {
    LogECP(xDs, QStringLiteral("Open"));
    return false;
  }
}

// The cause is already logged by fOpenF, so the abort carries no message.
void OpenOrAbortP(TDataSet* xDs) {
  if (!fOpenF(xDs)) throw EAbort();
}

// Accepts a row as soon as one field contains the text in any letter case; an empty text accepts
// all rows.
void TextFilterRecordP(TDataSet* xDs, bool& fAccept) {
  const QString& sFilter = xDataSetExtF(xDs)->sFilterAct;
  fAccept = true;
  if (sFilter.isEmpty()) return;
  // The filter runs for every row: its key is prepared once.
  thread_local TTextMatcher xMatcher(QString(), 0);
  // The matcher is shared by all datasets of the thread, so it is rebuilt whenever the text
  // differs from the last one used.
  if (xMatcher.Key() != sFilter) xMatcher = TTextMatcher(sFilter, tmCaseInsensitive | tmContains);
  for (int i = 0; i < xDs->FieldCount(); ++i) {
    try {
      if (xMatcher.fMatchF(xDs->Fields(i)->AsString())) return;
    } catch (...) {
      // a field that cannot be read does not accept
    }
  }
  fAccept = false;
}

void DataSetTextFilterP(TDataSet* xDs, const QString& sText) {
  xDs->SetFiltered(false);
  xDs->OnFilterRecord = nullptr;
  xDs->OnFilterRecord = TextFilterRecordP;
  // The text is stored while filtering is off, so rows are tested against the new text once it is
  // switched on. An empty text leaves the filter off.
  xDataSetExtF(xDs)->sFilterAct = sText;
  xDs->SetFiltered(!sText.isEmpty());
}

// Values are matched to fields by position, up to the shorter of the two; anything but a variant
// list is ignored. Read-only fields are skipped, and a field that refuses its value is logged
// without stopping the rest.
void FieldsFromVariantsP(TDataSet* xDs, const QVariant& xValues) {
  if (xValues.typeId() != QMetaType::QVariantList) return;
  const QVariantList xList = xValues.toList();
  const int iCount = std::min(static_cast<int>(xList.size()), xDs->FieldCount());
  for (int i = 0; i < iCount; ++i) {
    TField* x = xDs->Fields(i);
    if (!x->CanModify()) continue;
    try {
      x->SetAsVariant(xList[i]);
    } catch (...) {
      DataSetErrorLogP(xDs, QStringLiteral("FieldAssign"));
    }
  }
}

QVariant xFieldsToVariantsF(TDataSet* xDs, int iCount, bool fNullAsEmpty) {
  QVariantList x;
  for (int i = 0; i < std::min(iCount, xDs->FieldCount()); ++i) {
    const TField* f = xDs->Fields(i);
    x.append(fNullAsEmpty && f->IsNull() ? QVariant(QString()) : f->AsVariant());
  }
  return x;
}

// Null counts as false; in a field that is not boolean, any nonzero number counts as true, -1
// included.
bool fFieldAsBoolF(const TField* xField) {
  if (xField->IsNull()) return false;
  if (xField->DataType() == ftBoolean) return xField->AsBoolean();
  return xField->AsLargeInt() != 0;
}

QVariant xFieldDisplayValueF(const TField* xField) {
  if (xField->fIsTextF()) return xField->Text();
  // Rounds to six decimals, so 0.30000000000000004 becomes 0.3. Floats without a display format
  // keep their full value.
  if (xField->DataType() == ftFloat && !xField->DisplayFormat.isEmpty() && !xField->IsNull())
    return std::round(xField->AsFloat() * 1e6) / 1e6;
  return xField->AsVariant();
}

bool fDataSourceHasDataSetF(const TDataSource* xSource) { return xSource && xSource->DataSet(); }

void DataSourceCheckP(const TDataSource* xSource) {
  if (!fDataSourceHasDataSetF(xSource)) throw EAbort();
}

void DeleteConfirmP(int iDetailCount) {
  const QString sMsg =
      sFormatSafeF(sTranslateF(QStringLiteral("Dieser Datensatz enthält %d Detailwerte.")), {iDetailCount}) +
      QStringLiteral("\r\r") + sTranslateF(QStringLiteral("Möchten Sie diesen Datensatz wirklich löschen?"));
  if (iMessageDlgF(sMsg, mtConfirmation, {mbYes, mbNo}, 0) != mrYes) throw EAbort();
}

// Returns false only for an empty table; a refusal by the user leaves as EAbort, before anything
// is changed.
bool fTableDeleteAllF(TSqlTable* xTb) {
  if (!xTb->Active()) xTb->Open();
  if (xTb->IsEmpty()) return false;
  DeleteConfirmP(xTb->RecordCount());
  if (xTb->State() == dsEdit || xTb->State() == dsInsert) xTb->Cancel();
  // One transaction for all; what was deleted before a failure stays deleted.
  TSqlConnection& xConn = *xTb->Connection();
  // A transaction already running belongs to the caller, who then also decides on its commit.
  const bool fOwn = !xConn.InTransaction();
  if (fOwn) xConn.StartTransaction();
  // Each way out of the loop must enable the controls again, or bound controls stay frozen.
  xTb->DisableControls();
  try {
    while (!xTb->IsEmpty()) xTb->Delete();
  } catch (...) {
    xTb->EnableControls();
    if (fOwn) xConn.Commit();
    throw;
  }
  xTb->EnableControls();
  if (fOwn) xConn.Commit();
  return true;
}
