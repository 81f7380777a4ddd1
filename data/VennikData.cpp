/*
 * Keeps the loaded points as raw integers in a shared block and derives from them, with the
 * header's scale and offset, statistics, real-world positions and the points near a position. An
 * array is created at full size and its count can only go down afterwards. StatInitP marks the
 * statistics stale; PointStatCalcP then computes them once through xCalcPointStatF and returns at
 * once until the next StatInitP. The near search turns its box into raw units first, so that no
 * point needs converting.
 */
#include "VennikData.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

#include "KqConsole.h"
#include "KqFormat.h"

TLasPntArray::TLasPntArray(int64_t iSize) : TLasPntArray(xUnclearedF(iSize)) {
  std::memset(static_cast<void*>(data()), 0, sizeof(TLasPnt) * static_cast<size_t>(iCapacityF()));
}

TLasPntArray TLasPntArray::xUnclearedF(int64_t iSize) {
  // No constructor runs on the storage and TFree releases it without destructors; the assertion
  // stops the build if TLasPnt gains a member that needs either.
  static_assert(std::is_trivially_copyable_v<TLasPnt> && std::is_trivially_destructible_v<TLasPnt>);
  TLasPntArray x;
  x.xBlock = std::make_shared<TBlock>();
  const int64_t n = std::max<int64_t>(0, iSize);
  x.xBlock->iCapacity = n;
  x.xBlock->iCount = n;
  // Points are plain data: the storage holds them as it is written.
  x.xBlock->axPoints.reset(static_cast<TLasPnt*>(::operator new[](sizeof(TLasPnt) * static_cast<size_t>(n))));
  return x;
}

// The count lies in the shared block, so copies of the array see it drop too, while the capacity
// stays. The release store pairs with the acquire load in iCountF: a thread that reads the lowered
// count also sees the points written before it.
void TLasPntArray::CountLowerP(int64_t iCount) {
  if (!xBlock) return;
  if (iCount >= 0 && iCount < xBlock->iCount.load()) xBlock->iCount.store(iCount, std::memory_order_release);
}

void TPointStat::ResetP() {
  std::fill(std::begin(aiClassificationCnt), std::end(aiClassificationCnt), 0);
  iIntensityMin = iIntensityMax = 0;
  bScanAngleMin = bScanAngleMax = 0;
  bUserDataMin = bUserDataMax = 0;
  iPointSourceMin = iPointSourceMax = 0;
  bReturnNumberMin = bReturnNumberMax = 0;
  bNumberOfReturnsMin = bNumberOfReturnsMax = 0;
}

void TVennikData::StatInitP() {
  fPointStatDone = false;
  xPointStat.ResetP();
}

namespace {

// The smallest and the largest index whose entry is set (one is at least).
template <size_t N>
void SeenRangeP(const std::array<uint8_t, N>& ab, int& iMin, int& iMax) {
  // With entries 3 and 7 of 16 set, the forward search gives 3; the backward search stops after 8
  // steps, and 15 - 8 gives 7. With none set, iMin would be N, outside the table.
  iMin = static_cast<int>(std::find(ab.begin(), ab.end(), 1) - ab.begin());
  iMax = static_cast<int>(N - 1 - (std::find(ab.rbegin(), ab.rend(), 1) - ab.rbegin()));
}

}  // namespace

TPointStat TVennikData::xCalcPointStatF(int64_t iStart, int64_t iEnd) const {
  TPointStat x;
  iStart = std::max<int64_t>(iStart, 0);
  // Without points this makes iEnd -1, so the check below returns before a point is read.
  iEnd = std::min(iEnd, iPointDataCntF() - 1);
  if (iEnd < iStart) return x;

  // One pass without dependency chains: the byte-sized attributes mark the
  // values seen (minimum and maximum are read off afterwards), the class
  // counts go to four banks, so that a run of one class does not wait on
  // its own previous count.
  std::array<uint8_t, 256> abIntensity{}, abAngle{}, abUser{};
  // The return number is in the low four bits of bReturnData, the number of returns in the high
  // four: 0x31 marks abReturn[1] and abReturns[3].
  std::array<uint8_t, 16> abReturn{}, abReturns{};
  std::vector<std::array<int64_t, 256>> aaiClass(4);
  uint32_t iOr = 0, iOrColor = 0, iOrAngleSource = 0;
  int iSrcMin = 0xFFFF, iSrcMax = 0;
  const TLasPnt* p = xPoints.data();
  for (int64_t i = iStart; i <= iEnd; ++i) {
    const TLasPnt& q = p[i];
    const uint8_t bAngle = static_cast<uint8_t>(q.bScanAngle);
    abIntensity[q.bIntensity] = 1;
    abAngle[bAngle] = 1;
    abUser[q.bUserData] = 1;
    abReturn[q.bReturnData & 0x0F] = 1;
    abReturns[q.bReturnData >> 4] = 1;
    ++aaiClass[i & 3][q.bClassification];
    // A bit stays set once some point has it, so a byte of iOr that ends at 0 means that attribute
    // was 0 throughout the range.
    iOr |= uint32_t{q.bClassification} | (uint32_t(q.bReturnData & 0x0F) << 8) | (uint32_t{q.bIntensity} << 16) |
           (uint32_t{q.bUserData} << 24);
    iOrAngleSource |= bAngle | (uint32_t{q.iPointSource} << 8);
    iOrColor |= q.xColor32;
    iSrcMin = std::min<int>(iSrcMin, q.iPointSource);
    iSrcMax = std::max<int>(iSrcMax, q.iPointSource);
  }
  for (int k = 0; k < 256; ++k)
    x.aiClassificationCnt[k] = aaiClass[0][k] + aaiClass[1][k] + aaiClass[2][k] + aaiClass[3][k];
  x.fHasColorInfo = (iOrColor & 0x00FFFFFF) != 0;
  x.fHasClassInfo = (iOr & 0xFF) != 0;
  x.fHasReturn = (iOr & 0xFF00) != 0;
  x.fHasIntensity = (iOr & 0xFF0000) != 0;
  x.fHasUserData = (iOr & 0xFF000000) != 0;
  x.fHasScanAngle = (iOrAngleSource & 0xFF) != 0;
  x.fHasPointSource = (iOrAngleSource >> 8) != 0;

  int iMin = 0, iMax = 0;
  SeenRangeP(abIntensity, iMin, iMax);
  x.iIntensityMin = static_cast<uint16_t>(iMin);
  x.iIntensityMax = static_cast<uint16_t>(iMax);
  SeenRangeP(abUser, iMin, iMax);
  x.bUserDataMin = static_cast<uint8_t>(iMin);
  x.bUserDataMax = static_cast<uint8_t>(iMax);
  SeenRangeP(abReturn, iMin, iMax);
  x.bReturnNumberMin = static_cast<uint8_t>(iMin);
  x.bReturnNumberMax = static_cast<uint8_t>(iMax);
  SeenRangeP(abReturns, iMin, iMax);
  x.bNumberOfReturnsMin = static_cast<uint8_t>(iMin);
  x.bNumberOfReturnsMax = static_cast<uint8_t>(iMax);
  // Scan angles in signed order, -128 to 127; the maximum starts at 0, so it never falls below 0.
  std::array<uint8_t, 256> abAngleSigned{};
  // Index k stands for the angle k - 128. Angle -10 was marked at byte 246; k = 118 reads that
  // entry, and 118 - 128 gives -10 again.
  for (int k = 0; k < 256; ++k) abAngleSigned[k] = abAngle[static_cast<uint8_t>(k - 128)];
  SeenRangeP(abAngleSigned, iMin, iMax);
  x.bScanAngleMin = static_cast<int16_t>(iMin - 128);
  x.bScanAngleMax = static_cast<int16_t>(std::max(0, iMax - 128));
  x.iPointSourceMin = static_cast<uint16_t>(iSrcMin);
  x.iPointSourceMax = static_cast<uint16_t>(iSrcMax);
  return x;
}

void TVennikData::PointStatCalcP() {
  if (fPointStatDone) return;
  if (iPointDataCntF() > 0) {
    xPointStat = xCalcPointStatF(0, iPointDataCntF() - 1);
    xPointStat.fColor8Bit = false;
  }
  fPointStatDone = true;
  LogP(sFormatSafeF(QStringLiteral("stat[%s]✔"), {sFn}), ltInfo);
}

TLasPntArray TVennikData::xPointsNearToF(const TVector3d& xPnt, const TVector3d& xDist) const {
  // NearBoxRawP divides by the scales, so this check has to come first.
  if (!fScaleValidF(xHeader)) return {};
  double adHalf[3], adCentre[3];
  NearBoxRawP(xHeader, xPnt, xDist, adHalf, adCentre);
  constexpr size_t iLimit = 100;
  std::vector<TLasPnt> axFound;
  try {
    const TLasPnt* p = xPoints.data();
    const int64_t n = xPoints.iCountF();
    for (int64_t i = 0; i < n; ++i) {
      const TLasPnt& q = p[i];
      if (fInNearBoxF(q, adHalf, adCentre)) {
        axFound.push_back(q);
        // The test follows the push, so the 101st point is kept: a result of 101 tells the caller
        // that the search was cut short.
        if (axFound.size() > iLimit) {
          LogP(QStringLiteral("point locate: too much points nearby. aborting."), ltInfo);
          break;
        }
      }
    }
  } catch (...) {
    // A failure while collecting is logged, and the points found so far are still returned.
    LogExceptionP(QStringLiteral("png"), ltError);
  }
  TLasPntArray x(static_cast<int64_t>(axFound.size()));
  if (!axFound.empty()) std::memcpy(x.data(), axFound.data(), axFound.size() * sizeof(TLasPnt));
  return x;
}

// With scale 0.01, offset 1000, position 1012.5 and distance 0.5, the centre is 1250 and the half
// extent 50; fInNearBoxF compares strictly, so raw 1201 to 1299 match and 1200 does not.
void TVennikData::NearBoxRawP(const Tvennik_header& h, const TVector3d& xPnt, const TVector3d& xDist,
                              double adHalf[3], double adCentre[3]) {
  const double adScale[3] = {h.x_scale_factor, h.y_scale_factor, h.z_scale_factor};
  const double adOffset[3] = {h.x_offset, h.y_offset, h.z_offset};
  for (int i = 0; i < 3; ++i) {
    adHalf[i] = xDist[i] / adScale[i];
    adCentre[i] = (xPnt[i] - adOffset[i]) / adScale[i];
  }
}

TVector3d TVennikData::xPntToAbsF(const TLasPnt& xPntInt) const {
  return {xHeader.x_offset + xPntInt.X * xHeader.x_scale_factor,
          xHeader.y_offset + xPntInt.Y * xHeader.y_scale_factor,
          xHeader.z_offset + xPntInt.Z * xHeader.z_scale_factor};
}

TVector3f TVennikData::xDataRangeF() const {
  return xRangeF(xHeader);
}

// Meant for raw * scale without the offset. With offset 500000, min 500100 and max 500300 the
// shift is -200, so a point 200 above the offset lands on 0.
TVector3f TVennikData::xDataShiftF() const {
  const Tvennik_header& h = xHeader;
  return {static_cast<float>(h.x_offset - (h.min_x + (h.max_x - h.min_x) / 2)),
          static_cast<float>(h.y_offset - (h.min_y + (h.max_y - h.min_y) / 2)),
          static_cast<float>(h.z_offset - (h.min_z + (h.max_z - h.min_z) / 2))};
}

namespace {

float fRawF(double d, double dOffset, double dScale) {
  // The difference is taken in double, so large coordinates cancel before the result is narrowed.
  return dScale == 0 ? 0.0f : static_cast<float>((d - dOffset) / dScale);
}

}  // namespace

TVector3f TVennikData::xDataIntMinF() const {
  const Tvennik_header& h = xHeader;
  return {fRawF(h.min_x, h.x_offset, h.x_scale_factor), fRawF(h.min_y, h.y_offset, h.y_scale_factor),
          fRawF(h.min_z, h.z_offset, h.z_scale_factor)};
}

TVector3f TVennikData::xDataIntMaxF() const {
  const Tvennik_header& h = xHeader;
  return {fRawF(h.max_x, h.x_offset, h.x_scale_factor), fRawF(h.max_y, h.y_offset, h.y_scale_factor),
          fRawF(h.max_z, h.z_offset, h.z_scale_factor)};
}

TVector3f TVennikData::xOffsetF() const {
  return {static_cast<float>(xHeader.x_offset), static_cast<float>(xHeader.y_offset),
          static_cast<float>(xHeader.z_offset)};
}

TVector3f TVennikData::xDataMinF() const {
  return {static_cast<float>(xHeader.min_x), static_cast<float>(xHeader.min_y), static_cast<float>(xHeader.min_z)};
}

TVector3f TVennikData::xDataMaxF() const {
  return {static_cast<float>(xHeader.max_x), static_cast<float>(xHeader.max_y), static_cast<float>(xHeader.max_z)};
}
