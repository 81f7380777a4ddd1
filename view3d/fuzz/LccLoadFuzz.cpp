// Feeds arbitrary bytes to the colourizer file loader: a load either
// succeeds and gives a colourizer that colours and saves, or fails with the
// program's own error and leaves the colourizer as it was. With
// LCC_FUZZ_SEEDS=<folder> the program first writes colourizers there (as
// corpus/lcc_fuzz/ was made).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "LasColorFiles.h"

namespace {

void MapSetP(TLasColorizer& xLc) {
  static TColorMap32List xMap = [] {
    TColorMap32List x;
    x.sName = QStringLiteral("Rainbow");
    x.append({0.0, 0xFF0000FF, QString()});
    x.append({255.0, 0xFFFF0000, QString()});
    return x;
  }();
  xLc.OnColorMapByName = [](TLasColorizerItem*, const QString&, TColorMap32List*& x) { x = &xMap; };
}

void SeedsWriteP(const std::string& sDir) {
  TLasColorizer axLc[3];
  for (auto& xLc : axLc) MapSetP(xLc);
  axLc[0].ResetP(lcClass);
  axLc[1].ResetP(lcCoordZ);
  axLc[1].CountSetP(2);
  axLc[1][1].ResetP(lcIntensity);
  axLc[1][1].xLcmAddF(lcmBright)->sModMap = QStringLiteral("0-255=40-200");
  axLc[2].ResetP(lcRgb);
  axLc[2].fAlpha = true;
  for (int i = 0; i < 3; ++i) std::ofstream(sDir + "/seed" + std::to_string(i) + ".lcc") << axLc[i].xJsonSaveF().dump(2);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* s = std::getenv("LCC_FUZZ_SEEDS")) SeedsWriteP(s);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TLasColorizer xLc;
  MapSetP(xLc);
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
