// The texts of the file information view: which preview a file gets and how
// many bytes it reads, the hex dump, the text by byte order mark, and the
// LAS/LAZ header table.
#pragma once

#include <QByteArray>
#include <QString>

#include "vennik_api.h"

enum TFilePreviewType : quint8 { fptHex, fptTxt, fptImg, fptLaz, fptZidivi, fptShp };

// "Hex", "Txt", "Img", "Laz", "proj", "Shp".
QString sFilePreviewCaptionF(TFilePreviewType e);
// The preview of a name by its extension; fptHex for an unknown one, with
// eOrg then fptTxt (the file's own type).
TFilePreviewType eFilePreviewTypeF(const QString& sFn, TFilePreviewType& eOrg);
qint64 iFilePreviewByteLimitF(TFilePreviewType e);
// Bytes per hex line for an editor of iColumns columns of "00 ": 32, 16 or 8.
int iHexBytesPerLineF(int iColumns);
// Offset (4 wide), ": ", the bytes as hex pairs each with a blank, CR.
QString sHexDumpF(const QByteArray& xData, int iBytesPerLine);
// The bytes as text: UTF-8, UTF-16 LE or BE by byte order mark, else UTF-8.
QString sBytesToTextF(const QByteArray& xData);
// The text of a hex or text preview, with the note for an incomplete read.
QString sPreviewTextF(const QByteArray& xData, TFilePreviewType e, bool fIncomplete, int iBytesPerLine);
// The counts by return a user means: the five legacy counts, for point formats
// 6 to 10 the extended ones (at least five, up to the last one not 0).
QString sPointsByReturnShownF(const Tvennik_header& x);
// The 16-row header table, each row ending in CR.
QString sLasHeaderTextF(const Tvennik_header& x, bool fThousands);
