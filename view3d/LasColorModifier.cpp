/*
 * Sets one part of a colour (hue, saturation, lightness or opacity) from a byte index, which can
 * first pass through a map written as text. fPrepareF parses the text into abModMap and has to run
 * before ModifyP can use the map; ModifyP then needs just one table lookup per colour. A text that
 * fails to parse switches the map off and leaves its message in sErrorLast.
 */
#include <QStringList>

#include "KqConsole.h"
#include "KqNumbers.h"
#include "LasColorizer.h"

namespace {

// The one or two whole numbers of a side of a term.
QStringList xSideF(const QString& s, const char* sWhat) {
  // The minus sign is the range separator, so "-5" splits into "" and "5" and fails in iByteF as
  // no integer.
  const QStringList x = s.split(QLatin1Char('-'));
  if (x.size() < 1 || x.size() > 2) throw Exception(QStringLiteral("%1: value or range expexted").arg(QLatin1String(sWhat)));
  return x;
}

int iByteF(const QString& s, const char* sLabel) {
  bool fOk = false;
  const int i = s.trimmed().toInt(&fOk);
  if (!fOk) throw Exception(QStringLiteral("'%1' is not a valid integer value").arg(s));
  if (i < 0 || i > 255)
    throw Exception(QStringLiteral("%1[%2] is out of valid range [0..255]").arg(QLatin1String(sLabel)).arg(i));
  return i;
}

}  // namespace

// pMapIdx is not copied: the target goes on reading its index from its own source.
void TLasColorModifier::AssignP(const TLasColorModifier& x) {
  eLcm = x.eLcm;
  fModMap = x.fModMap;
  sErrorLast = x.sErrorLast;
  sModMap = x.sModMap;
  abModMap = x.abModMap;
}

bool TLasColorModifier::fPrepareF(const QString& sModMapIn) {
  sErrorLast.clear();
  fModMap = !sModMapIn.isEmpty();
  if (!fModMap) return true;
  LogP(QStringLiteral("mod prepare: ") + sModMapIn, ltDebug);
  const QStringList xTerms = sModMapIn.split(QLatin1Char(';'));
  for (qsizetype iTerm = 0; iTerm < xTerms.size(); ++iTerm) {
    try {
      const QStringList xParts = xTerms[iTerm].split(QLatin1Char('='));
      if (xParts.size() != 2) throw Exception(QStringLiteral("expect term a=b"));
      QStringList xIn = xSideF(xParts[0], "input");
      QStringList xOut = xSideF(xParts[1], "output");
      // A lone number beside a range is doubled: "7=10-20" is read as 7-7=10-20, and "10-20=5" as
      // 10-20=5-5.
      if (xIn.size() == 1 && xOut.size() == 2) xIn << xIn[0];
      if (xOut.size() == 1 && xIn.size() == 2) xOut << xOut[0];
      const int a1 = iByteF(xIn[0], "input 1st value"), b1 = iByteF(xOut[0], "output 1st value");
      if (xIn.size() == 1) {
        abModMap[static_cast<size_t>(a1)] = static_cast<uint8_t>(b1);
        continue;
      }
      const int a2 = iByteF(xIn[1], "input 2nd value"), b2 = iByteF(xOut[1], "output 2nd value");
      TVisualMap xVm;
      xVm.dAMin = a1;
      xVm.dAMax = a2;
      xVm.dPMin = b1;
      xVm.dPMax = b2;
      for (int j = a1; j <= a2; ++j) abModMap[static_cast<size_t>(j)] = static_cast<uint8_t>(xVm.iA2P(j));
    } catch (const Exception& e) {
      sErrorLast = QStringLiteral("term[%1]: %2").arg(iTerm + 1).arg(e.Message());
      fModMap = false;
      return false;
    }
  }
  return true;
}

void TLasColorModifier::ModifyP(TColor32& xC32) const {
  THsl32 x = xHsl32OfF(xC32);
  uint8_t v = pMapIdx ? *pMapIdx : 0;
  if (fModMap) v = abModMap[v];
  switch (eLcm) {
    case lcmBright: x.l = v; break;
    case lcmSaturation: x.s = v; break;
    case lcmColor: x.h = v; break;
    // Opacity is no part of the HSL value, so it goes into the conversion as its second argument
    // and skips the common one below.
    case lcmOpacity: xC32 = xColor32OfHslF(x, v); return;
  }
  xC32 = xColor32OfHslF(x);
}

// Loads the text alone; abModMap follows it only when fPrepareF is run.
void TLasColorModifier::JsonLoadP() {
  eLcm = eLcmFromStrF(TKqSo::sFldF(QStringLiteral("Mod")));
  sModMap = TKqSo::sFldF(QStringLiteral("Map"));
}

void TLasColorModifier::JsonSaveP(TKqJson& xSo) const {
  xSo["Mod"] = asLasColorModNames[eLcm];
  xSo["Map"] = sModMap.toStdString();
}
