// Colouring a block of 10 million demo-cloud points (target: 50 million
// points a second for the default colourizer of every mode). The counter
// "points_per_s" is the rate.
#include <benchmark/benchmark.h>

#include <vector>

#include "DemoCloud.h"
#include "LasColorizer.h"
#include "VennikData.h"

namespace {

// Times ColorBlockP over one shared block of demo points: for each default mode, for a chain of
// three items and for precise height. A benchmark makes its own colourizer, installs the map
// callback, then picks the mode and hands over to RunP, which attaches the data and times the
// colouring alone. The cloud and the map are built on first use and kept, so the costly generation
// stays outside the timed loop.
constexpr int64_t iPoints = 10'000'000;

// The demo cloud as the 3D view holds it, with its header.
TVennikData& xDataF() {
  static TVennikData* x = [] {
    auto* d = new TVennikData;
    DemoCloudOptions xOpt;
    xOpt.points = iPoints;
    xOpt.point_format = 3;
    DemoCloud xCloud(xOpt);
    LasFileHeader xHeader;
    xCloud.fill_header(xHeader);
    PointRecord xRec;
    if (!xRec.init(&xHeader, xHeader.point_data_format, xHeader.point_data_record_length, nullptr)) std::abort();
    d->xHeader.x_scale_factor = xHeader.x_scale_factor;
    d->xHeader.y_scale_factor = xHeader.y_scale_factor;
    d->xHeader.z_scale_factor = xHeader.z_scale_factor;
    d->xHeader.x_offset = xHeader.x_offset;
    d->xHeader.y_offset = xHeader.y_offset;
    d->xHeader.z_offset = xHeader.z_offset;
    d->xPoints = TLasPntArray(iPoints);
    // The start values lie far outside the int32 range, so the first point replaces both extremes
    // on every axis.
    double adMin[3] = {1e300, 1e300, 1e300}, adMax[3] = {-1e300, -1e300, -1e300};
    for (int64_t i = 0; i < iPoints; ++i) {
      xCloud.next(xRec);
      TLasPnt& p = d->xPoints[i];
      p.X = xRec.X;
      p.Y = xRec.Y;
      p.Z = xRec.Z;
      // The return number takes the low four bits, the number of returns the high four: return 2
      // of 3 gives 2 | 48 = 0x32.
      p.bReturnData = static_cast<uint8_t>(xRec.return_number | (xRec.number_of_returns << 4));
      p.bIntensity = static_cast<uint8_t>(xRec.intensity >> 8);
      p.bClassification = xRec.classification;
      p.bUserData = xRec.user_data;
      p.bScanAngle = xRec.scan_angle_rank;
      p.iPointSource = xRec.point_source_ID;
      p.xColor32 = xColor32F(255, xRec.rgb[0] >> 8, xRec.rgb[1] >> 8, xRec.rgb[2] >> 8);
      const int32_t ai[3] = {p.X, p.Y, p.Z};
      for (int k = 0; k < 3; ++k) {
        adMin[k] = std::min(adMin[k], double(ai[k]));
        adMax[k] = std::max(adMax[k], double(ai[k]));
      }
    }
    Tvennik_header& h = d->xHeader;
    // Extremes were gathered on the raw integers and are scaled only here: raw 1500 with scale
    // 0.01 and offset 100 becomes 115.
    h.min_x = adMin[0] * h.x_scale_factor + h.x_offset;
    h.max_x = adMax[0] * h.x_scale_factor + h.x_offset;
    h.min_y = adMin[1] * h.y_scale_factor + h.y_offset;
    h.max_y = adMax[1] * h.y_scale_factor + h.y_offset;
    h.min_z = adMin[2] * h.z_scale_factor + h.z_offset;
    h.max_z = adMax[2] * h.z_scale_factor + h.z_offset;
    d->PointStatCalcP();
    return d;
  }();
  return *x;
}

// A map over 0..255 through five colours, as the modes' maps are.
TColorMap32List& xMapF() {
  static TColorMap32List x = [] {
    TColorMap32List m;
    m.sName = QStringLiteral("Rainbow");
    const TColor32 ax[] = {0xFF0000FF, 0xFF00FFFF, 0xFF00FF00, 0xFFFFFF00, 0xFFFF0000};
    // Four equal steps of 63.75 put the five colours at 0, 63.75, 127.5, 191.25 and 255.
    for (int i = 0; i < 5; ++i) m.append({i * 63.75, ax[i], QString()});
    return m;
  }();
  return x;
}

void RunP(benchmark::State& state, TLasColorizer& xLc) {
  TVennikData& d = xDataF();
  xLc.xVkd = &d;
  // Allocated and zeroed before the loop, so neither cost counts as colouring time.
  std::vector<TColor32> axOut(iPoints);
  for (auto _ : state) {
    xLc.ColorBlockP(d.xPoints.data(), iPoints, axOut.data());
    benchmark::DoNotOptimize(axOut.data());
    benchmark::ClobberMemory();
  }
  // The library multiplies the value by the iterations and divides by the time: 20 passes in 4 s
  // give 50 million points a second.
  state.counters["points_per_s"] = benchmark::Counter(double(iPoints), benchmark::Counter::kIsIterationInvariantRate);
}

void ProviderSetP(TLasColorizer& xLc) {
  // The requested name is ignored: every lookup gets the same static map, which outlives the
  // colourizer.
  xLc.OnColorMapByName = [](TLasColorizerItem*, const QString&, TColorMap32List*& x) { x = &xMapF(); };
}

void BM_DefaultMode(benchmark::State& state) {
  TLasColorizer xLc;
  ProviderSetP(xLc);
  xLc.ResetP(static_cast<TLasViewColorMode>(state.range(0)));
  state.SetLabel(asLasViewColorModeNames[state.range(0)]);
  RunP(state, xLc);
}
// DenseRange includes its upper end, hence the - 1.
BENCHMARK(BM_DefaultMode)->DenseRange(0, iLasViewColorModeCount - 1)->Unit(benchmark::kMillisecond)->MinTime(1.5);

// Height, then intensity through a brightness modifier, then a constant merged by Average.
void BM_ThreeItemChain(benchmark::State& state) {
  TLasColorizer xLc;
  ProviderSetP(xLc);
  xLc.ResetP(lcCoordZ);
  // Items 1 and 2 must exist before they are indexed below.
  xLc.CountSetP(3);
  xLc[1].ResetP(lcIntensity);
  xLc[1].xLcmAddF(lcmBright)->fPrepareF(QStringLiteral("0-255=40-220"));
  xLc[2].ResetP(lcConstant);
  xLc[2].eLci = lciConstant;
  xLc[2].eLcc = lccColorAverage;
  xLc[2].xC32Const = 0xFF808080;
  RunP(state, xLc);
}
BENCHMARK(BM_ThreeItemChain)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_PreciseHeight(benchmark::State& state) {
  TLasColorizer xLc;
  ProviderSetP(xLc);
  xLc.ResetP(lcCoordZ);
  // This flag is the only difference from the default lcCoordZ run, so the two rates compare
  // directly.
  xLc[0].fPrecise = true;
  RunP(state, xLc);
}
BENCHMARK(BM_PreciseHeight)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace
