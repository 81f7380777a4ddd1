#include "KqDockState.h"

#include <QDataStream>
#include <QString>

namespace dockstate {

namespace {

// The markers of the state's parts, as saveState() writes them.
constexpr quint8 cVersionMarker = 0xff, cDockAreas = 0xfd, cFloatingTabs = 0xf9, cToolBars = 0xfe,
                 cToolBarsEx = 0xfc, cSequence = 0xfc, cTabs = 0xfa, cWidget = 0xfb;
// Splits inside splits: far more than a window holds.
constexpr int ciDepthMax = 32;

class TReader {
 public:
  explicit TReader(const QByteArray& x) : xStream(x) {}
  bool fOkF() const { return xStream.status() == QDataStream::Ok; }
  bool fAtEndF() const { return xStream.atEnd(); }
  quint8 cByteF() {
    quint8 c = 0;
    xStream >> c;
    return c;
  }
  qint32 iIntF() {
    qint32 i = 0;
    xStream >> i;
    return i;
  }
  void SkipIntsP(int n) {
    while (n-- > 0) iIntF();
  }
  void SkipTextP() {
    QString s;
    xStream >> s;
  }
  // A split or tab group of dock widgets and what it holds.
  bool fAreaF(int iDepth);
  bool fDockAreasF();
  bool fToolBarsF(bool fEx);

 private:
  QDataStream xStream;
};

bool TReader::fAreaF(int iDepth) {
  if (iDepth > ciDepthMax) return false;
  const quint8 cKind = cByteF();
  if (cKind != cSequence && cKind != cTabs) return false;
  const qint32 iFront = cKind == cTabs ? iIntF() : -1;
  const quint8 cOrientation = cByteF();
  const qint32 iCount = iIntF();
  if (!fOkF() || (cOrientation != Qt::Horizontal && cOrientation != Qt::Vertical) || iCount < 0 ||
      iFront < -1 || iFront >= iCount)
    return false;
  for (qint32 i = 0; i < iCount && fOkF(); ++i) {
    const quint8 cItem = cByteF();
    if (cItem == cWidget) {
      SkipTextP();
      if (cByteF() > 3) return false;  // shown, floating
      SkipIntsP(4);                    // its place or its window's geometry
    } else if (cItem == cSequence && cKind == cSequence) {
      SkipIntsP(4);  // its place and least size
      if (!fAreaF(iDepth + 1)) return false;
    } else {
      return false;  // a tab group holds dock widgets only
    }
  }
  return fOkF();
}

bool TReader::fDockAreasF() {
  const qint32 iCount = iIntF();
  if (!fOkF() || iCount < 0 || iCount > 4) return false;
  bool afSeen[4] = {};
  for (qint32 i = 0; i < iCount; ++i) {
    const qint32 iArea = iIntF();
    if (!fOkF() || iArea < 0 || iArea > 3 || afSeen[iArea]) return false;
    afSeen[iArea] = true;
    SkipIntsP(2);  // its size
    if (!fAreaF(0)) return false;
  }
  SkipIntsP(2);  // the central size
  for (int i = 0; i < 4; ++i) {
    const qint32 iCorner = iIntF();
    if (iCorner != Qt::LeftDockWidgetArea && iCorner != Qt::RightDockWidgetArea &&
        iCorner != Qt::TopDockWidgetArea && iCorner != Qt::BottomDockWidgetArea)
      return false;
  }
  return fOkF();
}

bool TReader::fToolBarsF(bool fEx) {
  const qint32 iLines = iIntF();
  if (!fOkF() || iLines < 0) return false;
  for (qint32 i = 0; i < iLines && fOkF(); ++i) {
    const qint32 iArea = iIntF(), iCount = iIntF();
    if (!fOkF() || iArea < 0 || iArea > 3 || iCount < 0) return false;
    for (qint32 k = 0; k < iCount && fOkF(); ++k) {
      SkipTextP();
      cByteF();                // shown, orientation
      SkipIntsP(fEx ? 4 : 3);  // place, size, packed geometry
    }
  }
  return fOkF();
}

}  // namespace

bool fSoundF(const QByteArray& xState, int iVersion) {
  TReader x(xState);
  if (x.iIntF() != cVersionMarker || x.iIntF() != iVersion || x.cByteF() != cDockAreas || !x.fDockAreasF())
    return false;
  quint8 c = x.cByteF();
  for (; c == cFloatingTabs && x.fOkF(); c = x.cByteF()) {
    x.SkipIntsP(4);  // the group's window
    if (!x.fAreaF(0)) return false;
  }
  if ((c != cToolBars && c != cToolBarsEx) || !x.fToolBarsF(c == cToolBarsEx)) return false;
  return x.fOkF() && x.fAtEndF();
}

}  // namespace dockstate
