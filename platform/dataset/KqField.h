// One column of a dataset: its kind, size, label and rules, and typed access
// to the value of the dataset's current record (or of the row a model is
// reading). Values are kept in their stored form; the kind converts.
#pragma once

#include <QString>
#include <QVariant>
#include <functional>

#include "KqDates.h"

class TDataSet;

enum TFieldType : quint8 { ftUnknown, ftString, ftMemo, ftInteger, ftFloat, ftBoolean, ftDateTime, ftBlob };

// The kind and size of a declared SQL column type: VARCHAR(n) is a text of n
// characters (20 without a size), TEXT a memo, INT... an integer, REAL/FLOAT/
// DOUBLE/NUMERIC a float, BOOLEAN, DATE/TIME/DATETIME/TIMESTAMP a date-time,
// BLOB bytes; an empty type is a memo.
TFieldType eFieldTypeOfDeclF(const QString& sDecl, int& iSize);
QString sFieldTypeNameF(TFieldType e);

class TField {
 public:
  // sender, text (out), true for display (false: the text to edit)
  using TGetTextEvent = std::function<void(TField* xSender, QString& sText, bool fDisplayText)>;
  using TSetTextEvent = std::function<void(TField* xSender, const QString& sText)>;

  TField(TDataSet* xOwner, int iIndex, const QString& sName, TFieldType eType, int iSize);

  TDataSet* DataSet() const { return xDs; }
  int Index() const { return iIdx; }
  const QString& FieldName() const { return sName; }
  TFieldType DataType() const { return eType; }
  int Size() const { return iSize; }
  bool Required = false;
  bool ReadOnly = false;
  bool Visible = true;
  int DisplayWidth = 0;  // characters
  QString DisplayFormat;  // floats: a format like "0.00"
  QString DefaultExpression;  // the column's default as the schema declares it
  TGetTextEvent OnGetText;
  TSetTextEvent OnSetText;

  const QString& DisplayLabel() const { return sLabel.isEmpty() ? sName : sLabel; }
  void SetDisplayLabel(const QString& s) { sLabel = s; }
  bool CanModify() const;
  bool IsNull() const;
  bool fIsTextF() const { return eType == ftString || eType == ftMemo; }
  bool fIsNumericF() const { return eType == ftInteger || eType == ftFloat; }

  QVariant AsVariant() const;  // null as an invalid QVariant; dates as QDateTime
  QString AsString() const;
  int AsInteger() const;
  qint64 AsLargeInt() const;
  double AsFloat() const;
  bool AsBoolean() const;
  TDateTime AsDateTime() const;
  // The text a user edits, and the text shown (both through OnGetText).
  QString Text() const;
  QString DisplayText() const;

  // Setters raise EDatabaseError (code 0) for a value of the wrong kind and
  // when the dataset is not in edit or insert state.
  void SetAsVariant(const QVariant& v);
  void SetAsString(const QString& s);
  void SetAsInteger(qint64 i);
  void SetAsFloat(double d);
  void SetAsBoolean(bool f);
  void SetAsDateTime(TDateTime dt);
  void SetText(const QString& s);  // through OnSetText when given
  void Clear();

  // The stored form of a value for this field, or an exception.
  QVariant xStoredF(const QVariant& v) const;
  // The kinds read from a stored value (also used for rows a model reads).
  QVariant xVariantOfF(const QVariant& xStored) const;
  QString sTextOfF(const QVariant& xStored, bool fDisplay) const;

 private:
  friend class TDataSet;
  TDataSet* xDs;
  int iIdx;
  QString sName;
  QString sLabel;
  TFieldType eType;
  int iSize;
  [[noreturn]] void WrongKindP(const QVariant& v) const;
  QString sRawTextF(const QVariant& xStored, bool fDisplay) const;
};
