// Dataset helpers of the framework: a record as text for logs, Locate that
// fails with a stated message, a refresh that keeps the record, record copy,
// a free-text filter over all fields, field/Variant-array transfer and the
// delete confirmations; and the extension record kept per dataset.
#pragma once

#include <QString>
#include <QVariant>
#include <functional>

#include "KqDatasetAll.h"

class TKqDataSetExt {
 public:
  QString sFilterAct;  // the free-text filter applied by DataSetTextFilterP
  int iKeyCount = 0;   // leading fields that find a record again on refresh
};

// Called once per record by the grid's iteration; true stops it.
using TIterateDbFunction = std::function<bool()>;
// Records that succeeded and that failed.
using TIterateResultStat = std::function<void(int iOk, int iFailed)>;

// The dataset's extension record, made on first use; it goes with its dataset.
TKqDataSetExt* xDataSetExtF(TDataSet* xDs);

QString sRecordTextF(TDataSet* xDs, int iMaxFieldCount, const QString& sSep);
void DataSetErrorLogP(TDataSet* xDs, const QString& sContext);
bool fDataSetLocateF(TDataSet* xDs, const QString& sKeyFields, const QVariant& xKeyValues, TLocateOptions se,
                     bool fRaise, bool fLog);
bool fTableLocateF(TSqlTable* xTb, const QString& sKeyFields, const QVariant& xKeyValues, TLocateOptions se,
                   bool fRaise, bool fLog);
void DataSetSortP(TDataSet* xDs, TField* xField, bool fAscending);
void DataSetNoopP(TDataSet* xDs);
bool fReopenF(TDataSet* xDs);
void DataSetRefreshP(TDataSet* xDs);
void RecordAppendCopyP(TDataSet* xDs);
bool fOpenF(TDataSet* xDs);
void OpenOrAbortP(TDataSet* xDs);
void TextFilterRecordP(TDataSet* xDs, bool& fAccept);
void DataSetTextFilterP(TDataSet* xDs, const QString& sText);
void FieldsFromVariantsP(TDataSet* xDs, const QVariant& xValues);
QVariant xFieldsToVariantsF(TDataSet* xDs, int iCount, bool fNullAsEmpty);
bool fFieldAsBoolF(const TField* xField);
QVariant xFieldDisplayValueF(const TField* xField);
bool fDataSourceHasDataSetF(const TDataSource* xSource);
void DataSourceCheckP(const TDataSource* xSource);
void DeleteConfirmP(int iDetailCount);
bool fTableDeleteAllF(TSqlTable* xTb);
