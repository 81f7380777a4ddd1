/*
 * Converts values between what callers use and the stored form the dataset keeps. A field holds no
 * value itself: getters read the dataset's current record each time, and the typed setters run
 * through SetAsVariant, which converts with xStoredF and hands the result to the dataset.
 * xVariantOfF and sTextOfF work on a value passed in, so a model can format other rows without
 * moving the current record.
 */
#include "KqField.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

#include "KqDataSet.h"
#include "KqDbError.h"
#include "KqSqlDates.h"

// The kind is found by substring in the order of the tests, so the first hit decides. Only texts
// report a size: VARCHAR(30) gives ftString with 30, while NUMERIC(10,2) gives ftFloat with 0.
TFieldType eFieldTypeOfDeclF(const QString& sDecl, int& iSize) {
  // A second number in the brackets is matched but not captured, so a scale does not spoil the
  // match. A name with a digit, such as INT8, does not match at all; its whole text is then
  // tested, without a size.
  static const QRegularExpression xRe(QStringLiteral(R"(^\s*([A-Za-z_ ]*?)\s*(?:\(\s*(\d+)\s*(?:,\s*\d+\s*)?\))?\s*$)"));
  const QRegularExpressionMatch m = xRe.match(sDecl);
  const QString sType = m.hasMatch() ? m.captured(1).toUpper() : sDecl.toUpper();
  const int iDeclSize = m.hasMatch() && !m.captured(2).isEmpty() ? m.captured(2).toInt() : 0;
  iSize = 0;
  if (sType.isEmpty()) return ftMemo;
  if (sType.contains(QStringLiteral("CHAR")) || sType == QStringLiteral("STRING")) {
    iSize = iDeclSize > 0 ? iDeclSize : 20;
    return ftString;
  }
  if (sType.contains(QStringLiteral("BOOL"))) return ftBoolean;
  if (sType.contains(QStringLiteral("DATE")) || sType.contains(QStringLiteral("TIME"))) return ftDateTime;
  if (sType.contains(QStringLiteral("INT"))) return ftInteger;
  if (sType.contains(QStringLiteral("TEXT")) || sType.contains(QStringLiteral("CLOB")) ||
      sType.contains(QStringLiteral("MEMO")))
    return ftMemo;
  if (sType.contains(QStringLiteral("REAL")) || sType.contains(QStringLiteral("FLOA")) ||
      sType.contains(QStringLiteral("DOUB")) || sType.contains(QStringLiteral("NUMERIC")) ||
      sType.contains(QStringLiteral("DECIMAL")))
    return ftFloat;
  if (sType.contains(QStringLiteral("BLOB"))) return ftBlob;
  return ftMemo;
}

QString sFieldTypeNameF(TFieldType e) {
  // Indexed by the enum value, so the names must stay in the order of TFieldType.
  static const char* as[] = {"Unknown", "String", "Memo", "Integer", "Float", "Boolean", "DateTime", "Blob"};
  return QString::fromLatin1(as[e]);
}

TField::TField(TDataSet* xOwner, int iIndex, const QString& sFieldName, TFieldType eKind, int iLen)
    : xDs(xOwner), iIdx(iIndex), sName(sFieldName), eType(eKind), iSize(iLen) {
  // A text of size 100 gets a width of 40, one of size 20 gets 20, and the other kinds get 15.
  DisplayWidth = eType == ftString ? qMin(iSize, 40) : 15;
}

bool TField::CanModify() const { return !ReadOnly && xDs->CanModify(); }

bool TField::IsNull() const { return xDs->xValueF(iIdx).isNull(); }

void TField::WrongKindP(const QVariant& v) const {
  throw EDatabaseError(
      QStringLiteral("'%1' is not a valid %2 value for field '%3'").arg(v.toString(), sFieldTypeNameF(eType), sLabel.isEmpty() ? sName : sLabel),
      0);
}

// Null becomes an invalid QVariant for every kind. Otherwise booleans become the integers 0 or 1,
// dates become SQL text and floats finite doubles, so the readers below can rely on few forms.
QVariant TField::xStoredF(const QVariant& v) const {
  if (!v.isValid() || v.isNull()) return QVariant();
  const int iType = v.typeId();
  const bool fText = iType == QMetaType::QString;
  switch (eType) {
    case ftString:
    case ftMemo:
      if (iType == QMetaType::QDateTime || iType == QMetaType::QDate || iType == QMetaType::QTime)
        return sSqlDateTimeTextF(v);
      return v.toString();
    case ftInteger: {
      bool fOk = false;
      qint64 i = 0;
      if (fText) {
        i = v.toString().trimmed().toLongLong(&fOk);
      } else if (iType == QMetaType::Double || iType == QMetaType::Float) {
        const double d = v.toDouble();
        // The bound lies just under the largest qint64, because llround has no defined result
        // beyond that range. Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3.
        fOk = std::isfinite(d) && std::abs(d) < 9.2e18;
        i = fOk ? std::llround(d) : 0;
      } else if (iType == QMetaType::Bool) {
        i = v.toBool() ? 1 : 0;
        fOk = true;
      } else {
        i = v.toLongLong(&fOk);
      }
      if (!fOk) WrongKindP(v);
      return QVariant(i);
    }
    case ftFloat: {
      bool fOk = false;
      // A decimal comma is accepted: "3,5" becomes 3.5. Grouped digits are not: "1.234,5" turns
      // into "1.234.5", which fails to parse and raises.
      double d = fText ? QString(v.toString().trimmed()).replace(u',', u'.').toDouble(&fOk) : v.toDouble(&fOk);
      if (!fOk || !std::isfinite(d)) WrongKindP(v);
      return QVariant(d);
    }
    case ftBoolean: {
      if (iType == QMetaType::Bool) return QVariant(qint64(v.toBool() ? 1 : 0));
      if (fText) {
        const QString s = v.toString().trimmed().toLower();
        if (s == QLatin1String("true") || s == QLatin1String("1") || s == QLatin1String("yes")) return QVariant(qint64(1));
        if (s == QLatin1String("false") || s == QLatin1String("0") || s == QLatin1String("no")) return QVariant(qint64(0));
        WrongKindP(v);
      }
      bool fOk = false;
      const qint64 i = v.toLongLong(&fOk);
      if (!fOk) WrongKindP(v);
      return QVariant(qint64(i != 0 ? 1 : 0));
    }
    case ftDateTime: {
      if (iType == QMetaType::QDateTime || iType == QMetaType::QDate || iType == QMetaType::QTime)
        return sSqlDateTimeTextF(v);
      TDateTime dt = 0;
      if (fText) {
        const QString s = v.toString();
        // The SQL form is tried first, because it does not depend on the machine; the system's
        // short format is the fallback for typed text. Either way the value is written anew by
        // sSqlDateTimeF, so stored dates share one form.
        if (!fSqlDateTimeParseF(s, dt)) {
          const QDateTime x = QLocale::system().toDateTime(s, QLocale::ShortFormat);
          if (!x.isValid()) WrongKindP(v);
          dt = xDateTimeFromQtF(x);
        }
      } else {
        bool fOk = false;
        dt = v.toDouble(&fOk);
        if (!fOk) WrongKindP(v);
      }
      return sSqlDateTimeF(dt);
    }
    case ftBlob:
      return v.toByteArray();
    default:
      return v;
  }
}

QVariant TField::xVariantOfF(const QVariant& x) const {
  if (x.isNull()) return QVariant();
  switch (eType) {
    case ftBoolean:
      return QVariant(x.toLongLong() != 0);
    case ftDateTime: {
      TDateTime dt = 0;
      if (x.typeId() == QMetaType::QString) {
        // Text that is no date is returned as it stands, so that such a row can still be read;
        // AsDateTime raises for the same value.
        if (!fSqlDateTimeParseF(x.toString(), dt)) return x;
      } else {
        dt = x.toDouble();
      }
      return QVariant(xDateTimeToQtF(dt));
    }
    default:
      return x;
  }
}

QString TField::sTextOfF(const QVariant& x, bool fDisplay) const {
  QString s = sRawTextF(x, fDisplay);
  // The handler also runs for null, with an empty text, so it can supply a text for missing
  // values. The cast is needed because the event takes a non-const field.
  if (OnGetText) OnGetText(const_cast<TField*>(this), s, fDisplay);
  return s;
}

QString TField::sRawTextF(const QVariant& x, bool fDisplay) const {
  QString s;
  if (!x.isNull()) {
    switch (eType) {
      case ftBoolean:
        s = x.toLongLong() != 0 ? QStringLiteral("True") : QStringLiteral("False");
        break;
      case ftFloat:
        if (fDisplay && !DisplayFormat.isEmpty()) {
          // Only the count of characters after the dot matters: "0.00" shows 3.14159 as 3.14, and
          // a format without a dot shows no decimals.
          const int iDot = DisplayFormat.indexOf(u'.');
          const int iDecimals = iDot < 0 ? 0 : static_cast<int>(DisplayFormat.size() - iDot - 1);
          s = QString::number(x.toDouble(), 'f', iDecimals);
        } else {
          // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 gives "0.3".
          s = QString::number(x.toDouble(), 'g', 15);
        }
        break;
      case ftDateTime:
        if (x.typeId() == QMetaType::QString) {
          s = sSqlDateTimeDisplayF(x.toString());
        } else {
          const TDateTime dt = x.toDouble();
          // A number from 0 up to but not including 1 has no day part, so only the time is shown.
          s = dt >= 0 && dt < 1 ? xDateTimeToQtF(dt).time().toString(QStringLiteral("HH:mm:ss"))
                                : QLocale::system().toString(xDateTimeToQtF(dt), QLocale::ShortFormat);
        }
        break;
      case ftBlob:
        s = fDisplay ? QStringLiteral("(BLOB)") : QString();
        break;
      default:
        s = x.toString();
    }
  }
  return s;
}

QVariant TField::AsVariant() const { return xVariantOfF(xDs->xValueF(iIdx)); }

// Does not go through OnGetText, unlike Text and DisplayText, and ignores DisplayFormat, so code
// reading it is not affected by how the field is shown.
QString TField::AsString() const {
  const QVariant& x = xDs->xValueF(iIdx);
  if (x.isNull()) return {};
  if (eType == ftDateTime || eType == ftBoolean || eType == ftFloat) return sRawTextF(x, false);
  return x.toString();
}

// Null reads as 0, so callers who must tell the two apart need IsNull. Floats are rounded; other
// kinds must hold a whole number as text: " 42 " gives 42, "4.2" raises.
qint64 TField::AsLargeInt() const {
  const QVariant& x = xDs->xValueF(iIdx);
  if (x.isNull()) return 0;
  if (eType == ftInteger || eType == ftBoolean) return x.toLongLong();
  if (eType == ftFloat) return std::llround(x.toDouble());
  bool fOk = false;
  const qint64 i = x.toString().trimmed().toLongLong(&fOk);
  if (!fOk) WrongKindP(x);
  return i;
}

int TField::AsInteger() const { return static_cast<int>(AsLargeInt()); }

double TField::AsFloat() const {
  const QVariant& x = xDs->xValueF(iIdx);
  if (x.isNull()) return 0;
  if (eType == ftDateTime) return AsDateTime();
  bool fOk = false;
  const double d = x.toDouble(&fOk);
  if (!fOk) WrongKindP(x);
  return d;
}

bool TField::AsBoolean() const {
  const QVariant& x = xDs->xValueF(iIdx);
  if (x.isNull()) return false;
  if (eType == ftBoolean || eType == ftInteger) return x.toLongLong() != 0;
  if (eType == ftFloat) return x.toDouble() != 0;
  const QString s = x.toString().trimmed().toLower();
  if (s == QLatin1String("true") || s == QLatin1String("1")) return true;
  if (s == QLatin1String("false") || s == QLatin1String("0") || s.isEmpty()) return false;
  // WrongKindP never returns, so no value is needed here: unknown text raises instead of counting
  // as false.
  WrongKindP(x);
}

TDateTime TField::AsDateTime() const {
  const QVariant& x = xDs->xValueF(iIdx);
  if (x.isNull()) return 0;
  if (x.typeId() != QMetaType::QString) return x.toDouble();
  TDateTime dt = 0;
  if (!fSqlDateTimeParseF(x.toString(), dt)) WrongKindP(x);
  return dt;
}

QString TField::Text() const { return sTextOfF(xDs->xValueF(iIdx), false); }
QString TField::DisplayText() const { return sTextOfF(xDs->xValueF(iIdx), true); }

// The other typed setters and Clear end here, so the ReadOnly test and the conversion hold for
// them too. A value that xStoredF refuses raises before the dataset is touched.
void TField::SetAsVariant(const QVariant& v) {
  if (ReadOnly) throw EDatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(DisplayLabel()), 0);
  xDs->ValueSetP(iIdx, xStoredF(v));
}

void TField::SetAsString(const QString& s) {
  // An empty input means null for kinds other than text, since "" cannot be parsed as a number or
  // boolean. Text fields pass it on as a text.
  if (s.isEmpty() && !fIsTextF())
    Clear();
  else
    SetAsVariant(s);
}
void TField::SetAsInteger(qint64 i) { SetAsVariant(QVariant(i)); }
void TField::SetAsFloat(double d) { SetAsVariant(QVariant(d)); }
void TField::SetAsBoolean(bool f) { SetAsVariant(QVariant(f)); }
void TField::SetAsDateTime(TDateTime dt) { SetAsVariant(QVariant(sSqlDateTimeF(dt))); }

void TField::SetText(const QString& s) {
  // With a handler set, nothing is stored unless the handler does it. It should use SetAsString or
  // another typed setter, because calling SetText again would recurse.
  if (OnSetText)
    OnSetText(this, s);
  else
    SetAsString(s);
}

void TField::Clear() { SetAsVariant(QVariant()); }
