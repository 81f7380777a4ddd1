// The preview builder: any bytes, any preview type, any editor width.
#include <QByteArray>
#include <cstddef>
#include <cstdint>

#include "FilePreview.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* xData, size_t iSize) {
  if (iSize < 2) return 0;
  const auto e = static_cast<TFilePreviewType>(xData[0] % 6);
  const int iCols = xData[1];
  const QByteArray x(reinterpret_cast<const char*>(xData + 2), static_cast<qsizetype>(iSize - 2));
  (void)sPreviewTextF(x, e, (xData[1] & 1) != 0, iHexBytesPerLineF(iCols));
  return 0;
}
