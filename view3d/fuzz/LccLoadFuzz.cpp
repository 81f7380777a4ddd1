// Feeds arbitrary bytes to the colourizer file loader: a load either
// succeeds and gives a colourizer that colours and saves, or fails with the
// program's own error and leaves the colourizer as it was.
#include <cstddef>
#include <cstdint>

#include "LasColorFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TColorMap32List xMap = [] {
    TColorMap32List x;
    x.sName = QStringLiteral("Rainbow");
    x.append({0.0, 0xFF0000FF, QString()});
    x.append({255.0, 0xFFFF0000, QString()});
    return x;
  }();
  TLasColorizer xLc;
  xLc.OnColorMapByName = [](TLasColorizerItem*, const QString&, TColorMap32List*& x) { x = &xMap; };
  xLc.ResetP(lcClass);
  const TKqJson xBefore = xLc.xJsonSaveF();
  try {
    LasColorizerLoadBytesP(xLc, QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)),
                           QStringLiteral("fuzz.lcc"));
  } catch (const Exception&) {
    if (xLc.xJsonSaveF() != xBefore) __builtin_trap();
    return 0;
  }
  TLasPnt p;
  p.bClassification = static_cast<uint8_t>(size);
  p.X = static_cast<int32_t>(size * 977);
  TColor32 c = 0;
  xLc.ColorBlockP(&p, 1, &c);
  if (c != xLc.xColorOfPointF(p)) __builtin_trap();
  (void)xLc.xJsonSaveF().dump(2);
  return 0;
}
