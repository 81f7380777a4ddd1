// The version document from the server: parsing and evaluation against a
// fixed and a fuzzed running version.
#include <QByteArray>
#include <cstddef>
#include <cstdint>

#include "WebCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* xData, size_t iSize) {
  const QByteArray x(reinterpret_cast<const char*>(xData), static_cast<qsizetype>(iSize));
  QString sRelease, sMin, sErr;
  if (TWebCheck::fDocParseF(x, sRelease, sMin, sErr)) {
    (void)TWebCheck::sVersionTxtOfF(QStringLiteral("1.9.0"), sRelease, sMin);
    (void)TWebCheck::sVersionTxtOfF(sMin, sRelease, sRelease);
  }
  return 0;
}
