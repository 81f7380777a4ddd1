/*
 * Turns file names, raw bytes and LAS headers into the texts of a preview. The extension selects
 * the preview kind, the kind selects the byte limit, and the bytes read then become a hex dump or
 * decoded text. Rows end in a bare CR in the dump, the header table and the note for an incomplete
 * read alike.
 */
#include "FilePreview.h"

#include <QFileInfo>
#include <QStringDecoder>

#include "KqStrings.h"
#include "LasRecords.h"

namespace {

struct TKindRow {
  TFilePreviewType e;
  std::initializer_list<const char*> asExt;
};

// fptHex has no row here because it is the answer for an extension that no row lists. Extensions
// are written in lower case, as the name's suffix is folded before the comparison.
const TKindRow axKinds[] = {
    {fptImg, {"gif", "jpg", "jpeg", "png", "bmp", "ico", "emf", "wmf", "tif", "tiff"}},
    {fptTxt, {"txt", "csv", "md", "xml", "json", "log", "lof", "html", "ini", "cmd", "bat", "c", "cpp", "h", "hpp",
              "make", "cmake", "lay"}},
    {fptZidivi, {"quelt"}},
    {fptShp, {"shp"}},
    {fptLaz, {"las", "laz"}},
};

}  // namespace

// The enum value is the index, so the captions must stay in the order of TFilePreviewType.
QString sFilePreviewCaptionF(TFilePreviewType e) {
  static const char* const as[] = {"Hex", "Txt", "Img", "Laz", "proj", "Shp"};
  return QString::fromLatin1(as[e]);
}

TFilePreviewType eFilePreviewTypeF(const QString& sFn, TFilePreviewType& eOrg) {
  const QString sExt = QFileInfo(sFn).suffix().toLower();
  for (const TKindRow& r : axKinds)
    for (const char* s : r.asExt)
      if (sExt == QLatin1String(s)) return eOrg = r.e;
  eOrg = fptTxt;
  return fptHex;
}

// 100 MiB for images, 50 KiB for hex dumps and 100 KiB for every other kind.
qint64 iFilePreviewByteLimitF(TFilePreviewType e) {
  switch (e) {
    case fptImg:
      return 104857600;
    case fptHex:
      return 51200;
    default:
      return 102400;
  }
}

int iHexBytesPerLineF(int iColumns) {
  return iColumns > 32 ? 32 : iColumns > 16 ? 16 : 8;
}

// iBytesPerLine must be above 0, as it is both divisor and loop step. With 20 bytes at 16 per line
// the rows start with "   0: " and "  16: ", and the second one holds four pairs; offsets are
// decimal.
QString sHexDumpF(const QByteArray& xData, int iBytesPerLine) {
  static const char acHex[] = "0123456789ABCDEF";
  QString s;
  s.reserve(xData.size() * 3 + (xData.size() / iBytesPerLine + 1) * 8);
  for (qsizetype i = 0; i < xData.size(); i += iBytesPerLine) {
    s += QString::number(i).rightJustified(4, u' ');
    s += QStringLiteral(": ");
    for (qsizetype j = i; j < std::min(xData.size(), i + iBytesPerLine); ++j) {
      const auto b = static_cast<unsigned char>(xData[j]);
      s += QLatin1Char(acHex[b >> 4]);
      s += QLatin1Char(acHex[b & 15]);
      s += u' ';
    }
    s += u'\r';
  }
  return s;
}

// The first four bytes are enough to recognise a byte order mark. Any detected encoding other than
// the two UTF-16 forms is decoded as UTF-8, and a mark that survives the decoding is cut off.
QString sBytesToTextF(const QByteArray& xData) {
  QStringConverter::Encoding e = QStringConverter::Utf8;
  if (auto eBom = QStringConverter::encodingForData(xData.left(4))) e = *eBom;
  if (e != QStringConverter::Utf16LE && e != QStringConverter::Utf16BE) e = QStringConverter::Utf8;
  QStringDecoder xDec(e, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
  QString s = xDec.decode(xData);
  if (s.startsWith(QChar(0xFEFF))) s.remove(0, 1);
  return s;
}

QString sPreviewTextF(const QByteArray& xData, TFilePreviewType e, bool fIncomplete, int iBytesPerLine) {
  QString s = e == fptHex ? sHexDumpF(xData, iBytesPerLine) : sBytesToTextF(xData);
  if (fIncomplete) s += QStringLiteral("\r...(") + sTranslateF(QStringLiteral("unvollständig")) + QStringLiteral(")...");
  return s;
}

QString sPointsByReturnShownF(const Tvennik_header& x) {
  // Formats 6 to 10 count returns 1 to 15 in the extended fields only; the
  // legacy fields of such files are 0.
  if ((x.point_data_format & 0x3F) < 6) return sNumberOfPointsByReturnF(x);
  // Index 4 is the fifth count, the least that is shown. If the last count above 0 is at index 6,
  // the loop stops there and seven numbers are listed.
  int iLast = 4;
  for (int i = 14; i > iLast; --i)
    if (x.extended_number_of_points_by_return[i]) {
      iLast = i;
      break;
    }
  QStringList as;
  for (int i = 0; i <= iLast; ++i) as << QString::number(x.extended_number_of_points_by_return[i]);
  return as.join(u' ');
}

QString sLasHeaderTextF(const Tvennik_header& x, bool fThousands) {
  QString s;
  // Label and colon are padded to 16 characters; "hdr size/offset" has 15 and fills the column
  // exactly, so a longer label would shift its value.
  auto Row = [&s](const char* sLabel, const QString& sValue) {
    s += (QString::fromLatin1(sLabel) + u':').leftJustified(16, u' ') + sValue + u'\r';
  };
  Row("ver", sVerF(x) + QStringLiteral(" [pnt=%1|len=%2]").arg(x.point_data_format).arg(x.point_data_record_length));
  Row("point count", sPointCntF(x, fThousands));
  Row("scale x y z", sScaleFactorF(x));
  Row("offset x y z", sOffsetF(x, fThousands));
  Row("min x y z", sMinXyzF(x, fThousands));
  Row("max x y z", sMaxXyzF(x, fThousands));
  Row("range x y z", sRangeXyzF(x, fThousands));
  Row("system id", sSystemIdentifierF(x));
  Row("gen. software", sGeneratingSoftwareF(x));
  Row("file src ID", QString::number(x.file_source_ID));
  Row("global_enc", QString::number(x.global_encoding));
  Row("project GUID", sGuidF(x));
  Row("file day/year", sDateExF(x));
  Row("hdr size/offset", QStringLiteral("%1/%2").arg(x.header_size).arg(x.offset_to_point_data));
  Row("vlr count", QString::number(x.number_of_variable_length_records));
  Row("#pnt by ret", sPointsByReturnShownF(x));
  return s;
}
