#include "VennikData.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "KqConsole.h"
#include "KqFormat.h"

TLasPntArray::TLasPntArray(int64_t iSize) : xBlock(std::make_shared<TBlock>()) {
  const int64_t n = std::max<int64_t>(0, iSize);
  xBlock->iCapacity = n;
  xBlock->iCount = n;
  xBlock->axPoints = std::make_unique<TLasPnt[]>(static_cast<size_t>(n));
}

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

TPointStat TVennikData::xCalcPointStatF(int64_t iStart, int64_t iEnd) const {
  TPointStat x;
  iStart = std::max<int64_t>(iStart, 0);
  iEnd = std::min(iEnd, iPointDataCntF() - 1);
  if (iEnd < iStart) return x;

  // Minima start at their field's largest value; maxima at 0 (the scan-angle
  // maximum too, so it never falls below 0).
  int iIntMin = 0xFFFF, iIntMax = 0, iAngMin = 0x7FFF, iAngMax = 0, iUsrMin = 255, iUsrMax = 0;
  int iSrcMin = 0xFFFF, iSrcMax = 0, iRetMin = 255, iRetMax = 0, iNumMin = 255, iNumMax = 0;
  uint32_t iColor = 0;
  uint8_t iCls = 0, iRet = 0, iInt = 0, iUsr = 0;
  int8_t iAng = 0;
  uint16_t iSrc = 0;
  const TLasPnt* p = xPoints.data();
  for (int64_t i = iStart; i <= iEnd; ++i) {
    const TLasPnt& q = p[i];
    const int iRn = q.bReturnData & 0x0F, iNr = q.bReturnData >> 4;
    iColor |= q.xColor32;
    iCls |= q.bClassification;
    iRet |= static_cast<uint8_t>(iRn);
    iInt |= q.bIntensity;
    iAng |= q.bScanAngle;
    iSrc |= q.iPointSource;
    iUsr |= q.bUserData;
    ++x.aiClassificationCnt[q.bClassification];
    iIntMin = std::min<int>(iIntMin, q.bIntensity);
    iIntMax = std::max<int>(iIntMax, q.bIntensity);
    iAngMin = std::min<int>(iAngMin, q.bScanAngle);
    iAngMax = std::max<int>(iAngMax, q.bScanAngle);
    iUsrMin = std::min<int>(iUsrMin, q.bUserData);
    iUsrMax = std::max<int>(iUsrMax, q.bUserData);
    iSrcMin = std::min<int>(iSrcMin, q.iPointSource);
    iSrcMax = std::max<int>(iSrcMax, q.iPointSource);
    iRetMin = std::min(iRetMin, iRn);
    iRetMax = std::max(iRetMax, iRn);
    iNumMin = std::min(iNumMin, iNr);
    iNumMax = std::max(iNumMax, iNr);
  }
  x.fHasColorInfo = (iColor & 0x00FFFFFF) != 0;
  x.fHasClassInfo = iCls != 0;
  x.fHasReturn = iRet != 0;
  x.fHasIntensity = iInt != 0;
  x.fHasScanAngle = iAng != 0;
  x.fHasPointSource = iSrc != 0;
  x.fHasUserData = iUsr != 0;
  x.iIntensityMin = static_cast<uint16_t>(iIntMin);
  x.iIntensityMax = static_cast<uint16_t>(iIntMax);
  x.bScanAngleMin = static_cast<int16_t>(iAngMin);
  x.bScanAngleMax = static_cast<int16_t>(iAngMax);
  x.bUserDataMin = static_cast<uint8_t>(iUsrMin);
  x.bUserDataMax = static_cast<uint8_t>(iUsrMax);
  x.iPointSourceMin = static_cast<uint16_t>(iSrcMin);
  x.iPointSourceMax = static_cast<uint16_t>(iSrcMax);
  x.bReturnNumberMin = static_cast<uint8_t>(iRetMin);
  x.bReturnNumberMax = static_cast<uint8_t>(iRetMax);
  x.bNumberOfReturnsMin = static_cast<uint8_t>(iNumMin);
  x.bNumberOfReturnsMax = static_cast<uint8_t>(iNumMax);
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

TLasPntArray TVennikData::xPointsNearToF(const TVector3f& xPnt, const TVector3f& xDist) const {
  if (!fScaleValidF(xHeader)) return {};
  const double adScale[3] = {xHeader.x_scale_factor, xHeader.y_scale_factor, xHeader.z_scale_factor};
  const double adOffset[3] = {xHeader.x_offset, xHeader.y_offset, xHeader.z_offset};
  float afHalf[3], afCentre[3];
  for (int i = 0; i < 3; ++i) {
    afHalf[i] = static_cast<float>(xDist[i] / adScale[i]);
    afCentre[i] = static_cast<float>((xPnt[i] - adOffset[i]) / adScale[i]);
  }
  constexpr size_t iLimit = 100;
  std::vector<TLasPnt> axFound;
  try {
    const TLasPnt* p = xPoints.data();
    const int64_t n = xPoints.iCountF();
    for (int64_t i = 0; i < n; ++i) {
      const TLasPnt& q = p[i];
      if (afHalf[0] > std::fabs(static_cast<float>(q.X) - afCentre[0]) &&
          afHalf[1] > std::fabs(static_cast<float>(q.Y) - afCentre[1]) &&
          afHalf[2] > std::fabs(static_cast<float>(q.Z) - afCentre[2])) {
        axFound.push_back(q);
        if (axFound.size() > iLimit) {
          LogP(QStringLiteral("point locate: too much points nearby. aborting."), ltInfo);
          break;
        }
      }
    }
  } catch (...) {
    LogExceptionP(QStringLiteral("png"), ltError);
  }
  TLasPntArray x(static_cast<int64_t>(axFound.size()));
  if (!axFound.empty()) std::memcpy(x.data(), axFound.data(), axFound.size() * sizeof(TLasPnt));
  return x;
}

TVector3f TVennikData::xPntToAbsF(const TLasPnt& xPntInt) const {
  return {static_cast<float>(xHeader.x_offset + xPntInt.X * xHeader.x_scale_factor),
          static_cast<float>(xHeader.y_offset + xPntInt.Y * xHeader.y_scale_factor),
          static_cast<float>(xHeader.z_offset + xPntInt.Z * xHeader.z_scale_factor)};
}

TVector3f TVennikData::xDataRangeF() const {
  return xRangeF(xHeader);
}

TVector3f TVennikData::xDataShiftF() const {
  const Tvennik_header& h = xHeader;
  return {static_cast<float>(h.x_offset - (h.min_x + (h.max_x - h.min_x) / 2)),
          static_cast<float>(h.y_offset - (h.min_y + (h.max_y - h.min_y) / 2)),
          static_cast<float>(h.z_offset - (h.min_z + (h.max_z - h.min_z) / 2))};
}

namespace {

float fRawF(double d, double dOffset, double dScale) {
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
