/*
 * Draws the program's icons with QPainter instead of loading them, and holds the shared colours
 * and the default editor theme. Creating a TfmRes builds three image lists of 10, 16 and 32
 * pixels, each running every index through xDrawF at its own size, then fills the global colours.
 * The first TfmRes also registers itself in fmRes, which xImageF reads for its 16-pixel icons. It
 * has to be created after the application object, since QPixmap needs one, and before code that
 * uses the colours, most of which are empty or default until then.
 */
#include "KqRes.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "TextEditor.h"

// The same extension with and without its dot; a change to one has to be made in the other.
const QString sProjExt = QStringLiteral(".quelt");
const QString sProjExtNoDot = QStringLiteral("quelt");

// These stay empty or default until a TfmRes is constructed, and keep their values after it is
// destroyed.
TColorArray xClRunRamp, xClRunRampDark;
std::array<TColor, 4> xClLriType{}, xClLriTypeAlt{};
std::array<TColor, 4> xClLrisState{};
std::array<TColor, 3> xClLrirRes{}, xClLrirResLight{};
TColor xClSearchNotFound = xHexRgbF(0xB66666);

// Points to the registered TfmRes without owning it; null before the first one is complete and
// after that one is gone.
TfmRes* fmRes = nullptr;

namespace {

// Number of slots in each list. An image constant of 256 or more would never be drawn, however
// complete its case in xDrawF.
constexpr int iImageCount = 256;

// Here and in the other drawing helpers s is the edge of the square picture and positions are
// fractions of it, so one drawing serves each size. At 16 pixels the strokes run between 4.48 and
// 11.52.
void CrossP(QPainter& p, double s, const QColor& c, double w) {
  p.setPen(QPen(c, w, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(s * 0.28, s * 0.28), QPointF(s * 0.72, s * 0.72));
  p.drawLine(QPointF(s * 0.72, s * 0.28), QPointF(s * 0.28, s * 0.72));
}

// Splits a band across the middle 60% of the height into equal stripes, left to right or top to
// bottom. To make a stripe wider, the caller repeats its colour. Three horizontal stripes at 16
// pixels are 3.2 high each, starting at y 3.2.
void StripesP(QPainter& p, double s, std::initializer_list<QColor> xColors, bool fVertical) {
  // A floating-point count, so that the divisions below keep their fractions.
  const double n = static_cast<double>(xColors.size());
  int i = 0;
  for (const QColor& c : xColors) {
    const QRectF r = fVertical ? QRectF(s * i / n, s * 0.2, s / n, s * 0.6)
                               : QRectF(0, s * 0.2 + s * 0.6 * i / n, s, s * 0.6 / n);
    p.fillRect(r, c);
    ++i;
  }
}

// The user-mode pictures of the 32-pixel list: a person; the expert wears a cap.
void UserPictureP(QPainter& p, double s, bool fExpert) {
  const QColor c = fExpert ? QColor(0x1A, 0x3A, 0x6E) : QColor(0x2E, 0x7D, 0x32);
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawEllipse(QRectF(s * 0.34, s * 0.18, s * 0.32, s * 0.32));
  // Qt counts these angles in sixteenths of a degree, so 180 * 16 is the upper half of the
  // ellipse. The rectangle reaches below the picture, but the chord closes at its middle: 0.56 +
  // 0.8 / 2 = 0.96 of the height.
  p.drawChord(QRectF(s * 0.14, s * 0.56, s * 0.72, s * 0.8), 0, 180 * 16);
  if (fExpert) {
    p.setBrush(QColor(0xF9, 0xAE, 0x57));
    // A flat rhombus, drawn after the head so that it covers the crown.
    p.drawPolygon(QPolygonF({QPointF(s * 0.5, s * 0.02), QPointF(s * 0.9, s * 0.16), QPointF(s * 0.5, s * 0.3),
                             QPointF(s * 0.1, s * 0.16)}));
  }
}

// Our own pictures, drawn for the size of the list.
QPixmap xDrawF(int iIndex, int iSize) {
  // Gives a null pixmap for an index that has no drawing; the image list relies on that to leave
  // the slot empty.
  QPixmap x(iSize, iSize);
  // A new pixmap holds undefined pixels, so it has to be cleared before anything is painted.
  x.fill(Qt::transparent);
  QPainter p(&x);
  p.setRenderHint(QPainter::Antialiasing);
  const double s = iSize;
  // The common stroke width is an eighth of the size but at least 1.5, so that small icons stay
  // legible: 1.5 at 10 pixels (1.25 raised), 2 at 16 and 4 at 32.
  const double w = std::max(1.5, s / 8);
  // Tested ahead of the switch, so a list of 32 pixels or more gives a person for these two
  // indices, while smaller lists look the same numbers up in the switch.
  if (iSize >= 32 && (iIndex == img32UserSimple || iIndex == img32UserExpert)) {
    UserPictureP(p, s, iIndex == img32UserExpert);
    return x;
  }
  switch (iIndex) {
    case imgCancel:
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0xC6, 0x28, 0x28));
      p.drawEllipse(QRectF(s * 0.06, s * 0.06, s * 0.88, s * 0.88));
      CrossP(p, s, Qt::white, w);
      break;
    case imgClose:
    case imgFrClose:
      CrossP(p, s, QColor(0x55, 0x55, 0x55), w);
      break;
    // A tick; the round join keeps its lower corner soft at the thick stroke.
    case imgOk: {
      QPainterPath xPath;
      xPath.moveTo(s * 0.15, s * 0.52);
      xPath.lineTo(s * 0.4, s * 0.78);
      xPath.lineTo(s * 0.86, s * 0.22);
      p.setPen(QPen(QColor(0x2E, 0x7D, 0x32), w * 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.drawPath(xPath);
      break;
    }
    case imgSave:
    case imgProjSave:
    case imgProjSaveAs:
      // A diskette: body, white label above and grey shutter below. Saving under another name
      // differs by an orange square over the lower right corner.
      p.setPen(QPen(QColor(0x1A, 0x3A, 0x6E), 1));
      p.setBrush(QColor(0x35, 0x65, 0xA8));
      p.drawRoundedRect(QRectF(s * 0.1, s * 0.1, s * 0.8, s * 0.8), s * 0.08, s * 0.08);
      p.fillRect(QRectF(s * 0.28, s * 0.14, s * 0.44, s * 0.28), Qt::white);
      p.fillRect(QRectF(s * 0.24, s * 0.58, s * 0.52, s * 0.28), QColor(0xDD, 0xDD, 0xDD));
      if (iIndex == imgProjSaveAs)
        p.fillRect(QRectF(s * 0.55, s * 0.55, s * 0.4, s * 0.4), QColor(0xF9, 0xAE, 0x57));
      break;
    case imgCopy:
      p.setPen(QPen(QColor(0x60, 0x60, 0x60), 1));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(s * 0.08, s * 0.08, s * 0.5, s * 0.62));
      // The second sheet is filled too, so it hides the corner of the first and looks as if it lay
      // on top; swapping the two calls would swap the sheets.
      p.drawRect(QRectF(s * 0.38, s * 0.3, s * 0.5, s * 0.62));
      break;
    case imgCompare:
      p.setPen(QPen(QColor(0x60, 0x60, 0x60), 1));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(s * 0.06, s * 0.1, s * 0.4, s * 0.8));
      p.drawRect(QRectF(s * 0.54, s * 0.1, s * 0.4, s * 0.8));
      // The bars sit at the same height in both pages, red on the left and green on the right, as
      // a differing line.
      p.fillRect(QRectF(s * 0.12, s * 0.45, s * 0.28, s * 0.12), QColor(0xD3, 0x2F, 0x2F));
      p.fillRect(QRectF(s * 0.6, s * 0.45, s * 0.28, s * 0.12), QColor(0x43, 0xA0, 0x47));
      break;
    case imgPin:
    case imgPinned:
      // A pin: upright when pinned, leaning while loose.
      p.translate(s / 2, s / 2);
      // The rotation turns about the origin, which the translate has moved to the centre; positive
      // angles turn clockwise on screen.
      if (iIndex == imgPin) p.rotate(40);
      p.setPen(QPen(QColor(0x50, 0x50, 0x50), std::max(1.0, w / 2)));
      p.drawLine(QPointF(0, 0), QPointF(0, s * 0.45));
      p.setPen(QPen(QColor(0x8E, 0x1B, 0x1B), 1));
      p.setBrush(QColor(0xD3, 0x2F, 0x2F));
      p.drawEllipse(QRectF(-s * 0.22, -s * 0.45, s * 0.44, s * 0.44));
      p.drawRect(QRectF(-s * 0.3, -s * 0.05, s * 0.6, s * 0.1));
      break;
    case imgNew: {
      QPainterPath xPath;
      // The outline cuts off the upper right corner of the page; the two lines after it draw the
      // folded flap.
      xPath.moveTo(s * 0.2, s * 0.08);
      xPath.lineTo(s * 0.6, s * 0.08);
      xPath.lineTo(s * 0.8, s * 0.28);
      xPath.lineTo(s * 0.8, s * 0.92);
      xPath.lineTo(s * 0.2, s * 0.92);
      xPath.closeSubpath();
      p.setPen(QPen(QColor(0x60, 0x60, 0x60), 1));
      p.setBrush(Qt::white);
      p.drawPath(xPath);
      p.drawLine(QPointF(s * 0.6, s * 0.08), QPointF(s * 0.6, s * 0.28));
      p.drawLine(QPointF(s * 0.6, s * 0.28), QPointF(s * 0.8, s * 0.28));
      break;
    }
    case imgOpen:
      p.setPen(QPen(QColor(0x9A, 0x6B, 0x00), 1));
      p.setBrush(QColor(0xF5, 0xC2, 0x42));
      p.drawRect(QRectF(s * 0.08, s * 0.3, s * 0.84, s * 0.56));
      p.drawRect(QRectF(s * 0.08, s * 0.2, s * 0.34, s * 0.1));
      break;
    case imgKill:
      p.setPen(QPen(QColor(0x8E, 0x1B, 0x1B), 1));
      p.setBrush(QColor(0xD3, 0x2F, 0x2F));
      p.drawRoundedRect(QRectF(s * 0.2, s * 0.2, s * 0.6, s * 0.6), s * 0.08, s * 0.08);
      break;
    case imgRun: {
      QPainterPath xPath;
      xPath.moveTo(s * 0.25, s * 0.12);
      xPath.lineTo(s * 0.85, s * 0.5);
      xPath.lineTo(s * 0.25, s * 0.88);
      xPath.closeSubpath();
      p.setPen(QPen(QColor(0x1B, 0x5E, 0x20), 1));
      p.setBrush(QColor(0x43, 0xA0, 0x47));
      p.drawPath(xPath);
      break;
    }
    case imgErase:
    case imgClear:
      p.translate(s / 2, s / 2);
      p.rotate(-45);
      p.setPen(QPen(QColor(0x80, 0x30, 0x40), 1));
      p.setBrush(QColor(0xF4, 0x8F, 0xB1));
      p.drawRect(QRectF(-s * 0.38, -s * 0.18, s * 0.76, s * 0.36));
      // Recolours the left third of the turned rectangle. fillRect draws no outline, so the border
      // disappears under the blue end.
      p.fillRect(QRectF(-s * 0.38, -s * 0.18, s * 0.25, s * 0.36), QColor(0x64, 0x8F, 0xD8));
      break;
    case imgInsert:
    case imgDelete:
      // Both cases share the horizontal stroke; the vertical one turns the minus into a plus.
      p.setPen(QPen(iIndex == imgInsert ? QColor(0x2E, 0x7D, 0x32) : QColor(0xC6, 0x28, 0x28), w * 1.3,
                    Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(s * 0.18, s * 0.5), QPointF(s * 0.82, s * 0.5));
      if (iIndex == imgInsert) p.drawLine(QPointF(s * 0.5, s * 0.18), QPointF(s * 0.5, s * 0.82));
      break;
    case imgUp:
    case imgDown: {
      // The tip lies at y0 and the base at y1, with y growing downwards. For up at 16 pixels the
      // tip is at 4 and the base at 11.2; down mirrors that about the middle.
      const double y0 = iIndex == imgUp ? 0.25 : 0.75, y1 = iIndex == imgUp ? 0.7 : 0.3;
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0x15, 0x65, 0xC0));
      p.drawPolygon(QPolygonF({QPointF(s * 0.5, s * y0), QPointF(s * 0.85, s * y1), QPointF(s * 0.15, s * y1)}));
      break;
    }
    case imgEdit:
      // The pencil is drawn upright with its point at the bottom; the turn by 45 degrees makes it
      // point to the lower left.
      p.translate(s / 2, s / 2);
      p.rotate(45);
      p.setPen(QPen(QColor(0x5D, 0x40, 0x37), 1));
      p.setBrush(QColor(0xFF, 0xB3, 0x00));
      p.drawRect(QRectF(-s * 0.12, -s * 0.42, s * 0.24, s * 0.62));
      p.setBrush(QColor(0x5D, 0x40, 0x37));
      p.drawPolygon(QPolygonF({QPointF(-s * 0.12, s * 0.2), QPointF(s * 0.12, s * 0.2), QPointF(0, s * 0.42)}));
      break;
    case imgDuplicate:
      p.setPen(QPen(QColor(0x60, 0x60, 0x60), 1));
      p.setBrush(QColor(0xE0, 0xE0, 0xE0));
      p.drawRect(QRectF(s * 0.1, s * 0.1, s * 0.52, s * 0.6));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(s * 0.36, s * 0.3, s * 0.52, s * 0.6));
      break;
    case imgRefresh:
      p.setPen(QPen(QColor(0x15, 0x65, 0xC0), w, Qt::SolidLine, Qt::RoundCap));
      // Starts at the top and runs 270 degrees counterclockwise to the right-hand side, leaving
      // the upper right quarter open. The arrowhead below sits at the starting point, centred on y
      // 0.18 like the top of the arc.
      p.drawArc(QRectF(s * 0.18, s * 0.18, s * 0.64, s * 0.64), 90 * 16, 270 * 16);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0x15, 0x65, 0xC0));
      p.drawPolygon(QPolygonF({QPointF(s * 0.5, s * 0.02), QPointF(s * 0.78, s * 0.18), QPointF(s * 0.5, s * 0.34)}));
      break;
    case imgArgumentMark:
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0x43, 0xA0, 0x47));
      p.drawEllipse(QRectF(s * 0.1, s * 0.1, s * 0.8, s * 0.8));
      p.setPen(QPen(Qt::white, w, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(s * 0.3, s * 0.5), QPointF(s * 0.7, s * 0.5));
      break;
    case imgHistPinned:
      p.setPen(QPen(QColor(0x55, 0x55, 0x55), w * 0.8, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(s * 0.5, s * 0.5), QPointF(s * 0.5, s * 0.95));
      p.setPen(QPen(QColor(0x8E, 0x00, 0x00), 1));
      p.setBrush(QColor(0xE5, 0x39, 0x35));
      // Drawn after the needle, so that the head covers its upper end.
      p.drawEllipse(QRectF(s * 0.22, s * 0.05, s * 0.56, s * 0.5));
      break;
    case imgSettings:
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0x60, 0x60, 0x60));
      p.translate(s / 2, s / 2);
      // Eight teeth at 45-degree steps make one full turn. The disc drawn next has a radius of
      // 0.32 and hides the inner ends of the teeth, which reach in to 0.26.
      for (int i = 0; i < 8; ++i) {
        p.drawRect(QRectF(-s * 0.08, -s * 0.46, s * 0.16, s * 0.2));
        p.rotate(45);
      }
      p.drawEllipse(QRectF(-s * 0.32, -s * 0.32, s * 0.64, s * 0.64));
      p.setBrush(Qt::white);
      p.drawEllipse(QRectF(-s * 0.12, -s * 0.12, s * 0.24, s * 0.24));
      break;
    case imgItemHide:
      // an eye, struck out
      p.setPen(QPen(QColor(0x50, 0x50, 0x50), std::max(1.0, s / 12)));
      // No brush is set yet, so this outline stays hollow; the pupil is filled after the brush is
      // chosen.
      p.drawEllipse(QRectF(s * 0.08, s * 0.3, s * 0.84, s * 0.4));
      p.setBrush(QColor(0x50, 0x50, 0x50));
      p.drawEllipse(QRectF(s * 0.38, s * 0.38, s * 0.24, s * 0.24));
      p.setPen(QPen(QColor(0xC6, 0x28, 0x28), std::max(1.5, s / 8), Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(s * 0.15, s * 0.85), QPointF(s * 0.85, s * 0.15));
      break;
    case imgFolder:
      // a folder with an arrow into it
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0xE8, 0xB0, 0x4A));
      p.drawRect(QRectF(s * 0.06, s * 0.22, s * 0.36, s * 0.14));
      p.drawRect(QRectF(s * 0.06, s * 0.3, s * 0.88, s * 0.56));
      p.setPen(QPen(QColor(0x30, 0x30, 0x30), std::max(1.5, s / 10), Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(s * 0.28, s * 0.58), QPointF(s * 0.72, s * 0.58));
      p.drawLine(QPointF(s * 0.56, s * 0.44), QPointF(s * 0.72, s * 0.58));
      p.drawLine(QPointF(s * 0.56, s * 0.72), QPointF(s * 0.72, s * 0.58));
      break;
    case imgSearch:
      p.setPen(QPen(QColor(0x50, 0x50, 0x50), w));
      p.drawEllipse(QRectF(s * 0.12, s * 0.12, s * 0.5, s * 0.5));
      // The handle begins where the lens ends on the diagonal: centre 0.37 plus radius 0.25 times
      // 0.707 is about 0.55.
      p.drawLine(QPointF(s * 0.55, s * 0.55), QPointF(s * 0.88, s * 0.88));
      break;
    case imgLangDe:
      StripesP(p, s, {Qt::black, QColor(0xDD, 0x00, 0x00), QColor(0xFF, 0xCE, 0x00)}, false);
      break;
    case imgLangEn:
      p.fillRect(QRectF(0, s * 0.2, s, s * 0.6), QColor(0x01, 0x21, 0x69));
      // The white cross goes first and twice as wide, so that the red one drawn over it keeps a
      // white edge on both sides.
      p.setPen(QPen(Qt::white, s * 0.16));
      p.drawLine(QPointF(s / 2, s * 0.2), QPointF(s / 2, s * 0.8));
      p.drawLine(QPointF(0, s / 2), QPointF(s, s / 2));
      p.setPen(QPen(QColor(0xC8, 0x10, 0x2E), s * 0.08));
      p.drawLine(QPointF(s / 2, s * 0.2), QPointF(s / 2, s * 0.8));
      p.drawLine(QPointF(0, s / 2), QPointF(s, s / 2));
      break;
    case imgLangEs:
      // Yellow is listed twice to give stripes of 1:2:1; at 16 pixels they are 2.4, 4.8 and 2.4
      // high.
      StripesP(p, s,
               {QColor(0xAA, 0x15, 0x1B), QColor(0xF1, 0xBF, 0x00), QColor(0xF1, 0xBF, 0x00),
                QColor(0xAA, 0x15, 0x1B)},
               false);
      break;
    case imgLangPt:
      // Two parts green to three parts red, side by side, so the colours meet at two fifths of the
      // width.
      StripesP(p, s,
               {QColor(0x00, 0x66, 0x00), QColor(0x00, 0x66, 0x00), QColor(0xFF, 0x00, 0x00),
                QColor(0xFF, 0x00, 0x00), QColor(0xFF, 0x00, 0x00)},
               true);
      break;
    case imgTool:
      // A spanner: a ring with a handle.
      p.translate(s / 2, s / 2);
      p.rotate(45);
      p.setPen(QPen(QColor(0x45, 0x5A, 0x64), w * 1.4, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(0, -s * 0.05), QPointF(0, s * 0.45));
      p.setBrush(Qt::NoBrush);
      // Begins at -60 degrees and covers 300, so the gap of 60 degrees faces straight down, where
      // the handle starts.
      p.drawArc(QRectF(-s * 0.22, -s * 0.45, s * 0.44, s * 0.44), -60 * 16, 300 * 16);
      break;
    case imgSample:
      p.setPen(QPen(QColor(0x9A, 0x6B, 0x00), 1));
      p.setBrush(QColor(0xFF, 0xD5, 0x4F));
      p.drawPolygon(QPolygonF({QPointF(s * 0.5, s * 0.06), QPointF(s * 0.92, s * 0.5), QPointF(s * 0.5, s * 0.94),
                               QPointF(s * 0.08, s * 0.5)}));
      break;
    case imgHistory:
      p.setPen(QPen(QColor(0x15, 0x65, 0xC0), std::max(1.0, w * 0.7)));
      p.setBrush(Qt::white);
      p.drawEllipse(QRectF(s * 0.08, s * 0.08, s * 0.84, s * 0.84));
      p.drawLine(QPointF(s * 0.5, s * 0.5), QPointF(s * 0.5, s * 0.22));
      p.drawLine(QPointF(s * 0.5, s * 0.5), QPointF(s * 0.72, s * 0.6));
      break;
    case imgScript:
      p.setPen(QPen(QColor(0x60, 0x60, 0x60), 1));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(s * 0.18, s * 0.06, s * 0.64, s * 0.88));
      for (double y : {0.28, 0.46, 0.64}) p.drawLine(QPointF(s * 0.3, s * y), QPointF(s * 0.7, s * y));
      break;
    case imgCommand:
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0x26, 0x32, 0x38));
      p.drawRoundedRect(QRectF(s * 0.04, s * 0.12, s * 0.92, s * 0.76), s * 0.08, s * 0.08);
      p.setPen(QPen(QColor(0x69, 0xF0, 0xAE), std::max(1.0, w * 0.7), Qt::SolidLine, Qt::RoundCap));
      // A polyline stays open and is not filled, so the prompt sign remains an angle instead of
      // becoming a triangle.
      p.drawPolyline(QPolygonF({QPointF(s * 0.2, s * 0.32), QPointF(s * 0.4, s * 0.5), QPointF(s * 0.2, s * 0.68)}));
      p.drawLine(QPointF(s * 0.48, s * 0.7), QPointF(s * 0.78, s * 0.7));
      break;
    case imgSelAll:
    case imgSelNone:
      // A column of three boxes, ticked or empty.
      for (int i = 0; i < 3; ++i) {
        // Boxes of 0.26 at steps of 0.31 leave 0.05 between them, and the last one ends at 0.06 +
        // 0.62 + 0.26 = 0.94.
        const QRectF r(s * 0.12, s * (0.06 + 0.31 * i), s * 0.26, s * 0.26);
        p.setPen(QPen(QColor(0x60, 0x60, 0x60), 1));
        p.setBrush(Qt::white);
        p.drawRect(r);
        if (iIndex == imgSelAll) p.fillRect(r.adjusted(s * 0.06, s * 0.06, -s * 0.06, -s * 0.06), QColor(0x2E, 0x7D, 0x32));
        p.drawLine(QPointF(s * 0.48, r.center().y()), QPointF(s * 0.9, r.center().y()));
      }
      break;
    case imgShowExclusive:
      // One open eye over two struck-out lines.
      p.setPen(QPen(QColor(0x15, 0x65, 0xC0), w * 0.8));
      // The outline comes before the brush is set and so stays hollow; the pupil after it is
      // filled.
      p.drawEllipse(QRectF(s * 0.1, s * 0.12, s * 0.8, s * 0.38));
      p.setBrush(QColor(0x15, 0x65, 0xC0));
      p.drawEllipse(QRectF(s * 0.4, s * 0.2, s * 0.2, s * 0.22));
      p.setPen(QPen(QColor(0x90, 0x90, 0x90), 1));
      p.drawLine(QPointF(s * 0.1, s * 0.68), QPointF(s * 0.9, s * 0.68));
      p.drawLine(QPointF(s * 0.1, s * 0.86), QPointF(s * 0.9, s * 0.86));
      break;
    case imgLayerHidden:
    case imgLayerShown:
      // An eye: open and blue when shown, grey and struck through when hidden.
      p.setPen(QPen(iIndex == imgLayerShown ? QColor(0x15, 0x65, 0xC0) : QColor(0x80, 0x80, 0x80), w * 0.8));
      p.drawEllipse(QRectF(s * 0.06, s * 0.26, s * 0.88, s * 0.48));
      if (iIndex == imgLayerShown) {
        p.setBrush(QColor(0x15, 0x65, 0xC0));
        p.drawEllipse(QRectF(s * 0.36, s * 0.34, s * 0.28, s * 0.32));
      } else {
        p.drawLine(QPointF(s * 0.12, s * 0.88), QPointF(s * 0.88, s * 0.12));
      }
      break;
    case imgFocus:
      p.setPen(QPen(QColor(0xC6, 0x28, 0x28), w * 0.8));
      p.drawEllipse(QRectF(s * 0.2, s * 0.2, s * 0.6, s * 0.6));
      // Four strokes run from the edges to just inside the ring, leaving the middle of the
      // cross-hair free.
      p.drawLine(QPointF(s * 0.5, 0), QPointF(s * 0.5, s * 0.3));
      p.drawLine(QPointF(s * 0.5, s * 0.7), QPointF(s * 0.5, s));
      p.drawLine(QPointF(0, s * 0.5), QPointF(s * 0.3, s * 0.5));
      p.drawLine(QPointF(s * 0.7, s * 0.5), QPointF(s, s * 0.5));
      break;
    case imgLocked:
    case imgUnlocked:
      // A padlock, its shackle open when unlocked.
      p.setPen(QPen(QColor(0x60, 0x60, 0x60), w * 0.8));
      // The half circle ends at the middle of its rectangle: 0.08 + 0.25 = 0.33 when locked, 0.25
      // when unlocked. The legs below start at those heights, so a change here has to be carried
      // over to them. The unlocked shackle sits higher and gets no left leg.
      p.drawArc(QRectF(s * 0.28, s * (iIndex == imgLocked ? 0.08 : 0.0), s * 0.44, s * 0.5), 0, 180 * 16);
      if (iIndex == imgLocked) p.drawLine(QPointF(s * 0.28, s * 0.33), QPointF(s * 0.28, s * 0.46));
      p.drawLine(QPointF(s * 0.72, s * (iIndex == imgLocked ? 0.33 : 0.25)), QPointF(s * 0.72, s * 0.46));
      p.setPen(Qt::NoPen);
      p.setBrush(iIndex == imgLocked ? QColor(0xF9, 0xA8, 0x25) : QColor(0xB0, 0xB0, 0xB0));
      // Drawn last, from 0.44 down, so that the body covers the ends of the legs at 0.46.
      p.drawRoundedRect(QRectF(s * 0.16, s * 0.44, s * 0.68, s * 0.5), s * 0.08, s * 0.08);
      break;
    case imgShape: {
      // A green area with a dark outline and its corner points.
      const QPolygonF xPoly({QPointF(s * 0.1, s * 0.7), QPointF(s * 0.35, s * 0.12), QPointF(s * 0.9, s * 0.3),
                             QPointF(s * 0.7, s * 0.9)});
      p.setPen(QPen(QColor(0x1B, 0x5E, 0x20), 1));
      p.setBrush(QColor(0x81, 0xC7, 0x84));
      p.drawPolygon(xPoly);
      p.setBrush(QColor(0x1B, 0x5E, 0x20));
      // This overload takes the centre and two radii, so each dot lies exactly on its corner.
      for (const QPointF& x : xPoly) p.drawEllipse(x, s * 0.07, s * 0.07);
      break;
    }
    default:
      // Painting ends before the function leaves; the blank pixmap is dropped and a null one
      // returned, so that a missing picture differs from an empty one.
      p.end();
      return QPixmap();
  }
  return x;
}

}  // namespace

// Draws the whole list at construction, at its own size rather than by scaling another list's
// pictures. Indices without a drawing keep the null icon that the resize put there, so an index
// means the same slot in each list.
TKqImageList::TKqImageList(QObject* xOwner, const QString& sName, int iSizeIn)
    : QObject(xOwner), iSize(iSizeIn) {
  setObjectName(sName);
  xIcons.resize(iImageCount);
  for (int i = 0; i < iImageCount; ++i)
    if (const QPixmap x = xDrawF(i, iSize); !x.isNull()) xIcons[i] = QIcon(x);
}

// An index outside the list gives a null icon, just like a slot without a picture, so callers need
// no range check of their own.
QIcon TKqImageList::xIconF(int i) const {
  return i >= 0 && i < Count() ? xIcons.at(i) : QIcon();
}

QPixmap TKqImageList::xPixmapF(int i) const {
  const QIcon x = xIconF(i);
  // A null pixmap for an unknown index or an empty slot.
  return x.isNull() ? QPixmap() : x.pixmap(iSize, iSize);
}

TfmRes::TfmRes(QObject* xOwner) : QObject(xOwner) {
  setObjectName(QStringLiteral("fmRes"));
  // The lists are children of this object and are deleted with it.
  iml10 = new TKqImageList(this, QStringLiteral("iml10"), 10);
  iml16 = new TKqImageList(this, QStringLiteral("iml16"), 16);
  iml32 = new TKqImageList(this, QStringLiteral("iml32"), 32);

  // The colours are globals, so constructing another TfmRes assigns them again, with the same
  // values.
  xClRunRamp = xColorRampF(xHexRgbF(0xFF0000), xHexRgbF(0x0000FF), 255);
  xClRunRampDark = xColorRampF(xHexRgbF(0x000000), xHexRgbF(0xEFEFFF), 10);
  xClLriType = {xHexRgbF(0x252526), xHexRgbF(0x4B0082), xHexRgbF(0x800080), xHexRgbF(0x006400)};
  xClLriTypeAlt.fill(xHexRgbF(0xFFFFFF));
  xClLrisState = {xHexRgbF(0xF9AE57), xHexRgbF(0x87CEFA), xHexRgbF(0xFFFFFF), xHexRgbF(0xD3D3D3)};
  xClLrirRes = {xHexRgbF(0x113A18), xHexRgbF(0x3A3A11), xHexRgbF(0x3A1111)};
  xClLrirResLight = {xColorBrightenF(xHexRgbF(0x90EE90), 20), xColorBrightenF(xHexRgbF(0xF7F7B7), 20),
                     xColorBrightenF(xHexRgbF(0xFA8072), 20)};
  xClSearchNotFound = xHexRgbF(0xB66666);
  // Kept as JSON text; it takes effect when TextEditorSetDefaultP hands it to an editor's
  // highlighter.
  xTextEditorColorsDefault = QByteArrayLiteral(R"({
    "Editor": {"Background": "#2D2D2D", "Foreground": "#F0F1F2", "Selection": "#006DB2",
               "SelectionText": "#FFFFFF", "ActiveLine": "#3B3B3B"},
    "Elements": {
      "Comment": {"Foreground": "#9B9B9B", "Background": "#2D2D2D"},
      "String": {"Foreground": "#99C794", "Background": "#2D2D2D"},
      "Number": {"Foreground": "#F9AE57", "Background": "#2D2D2D"},
      "HexNumber": {"Foreground": "#F9AE57", "Background": "#2D2D2D"},
      "Symbol": {"Foreground": "#89DDFF", "Background": "#2D2D2D"},
      "ReservedWord": {"Foreground": "#82AAFF", "Background": "#2D2D2D"},
      "Directive": {"Foreground": "#80CBC4", "Background": "#2D2D2D"},
      "Attribute": {"Foreground": "#FFCB6B", "Background": "#2D2D2D"},
      "Character": {"Foreground": "#F0F1F2", "Background": "#2D2D2D"},
      "Method": {"Foreground": "#C792EA", "Background": "#2D2D2D"},
      "MethodName": {"Foreground": "#5EB499", "Background": "#2D2D2D"},
      "LogicalOperator": {"Foreground": "#EC5E66", "Background": "#2D2D2D"},
      "Value": {"Foreground": "#F97B57", "Background": "#282923"},
      "WebLink": {"Foreground": "#82AAFF", "Background": "#282923"}}})");
  // The first instance wins and a later one does not replace it. Being the last step, it publishes
  // the object with its lists and colours complete.
  if (!fmRes) fmRes = this;
}

TfmRes::~TfmRes() {
  // Clears the pointer only if it names this object, so destroying a second instance leaves the
  // registered one in use. No other instance takes over when the registered one goes.
  if (fmRes == this) fmRes = nullptr;
}

// Gives an editor the default look; a null editor is ignored.
void TfmRes::TextEditorSetDefaultP(TTextEditor* xTe) const {
  if (!xTe) return;
  // The theme is loaded before the editor is told to apply its colours; in the other order it
  // would apply them without this theme.
  xTe->Highlighter()->ThemeLoadP(xTextEditorColorsDefault);
  xTe->ThemeColorsApplyP();
  QFont xFont(QStringLiteral("Consolas"));
  // Where Consolas is not installed, the hint makes Qt look for another fixed-width font, so that
  // columns still line up.
  xFont.setStyleHint(QFont::Monospace);
  xFont.setPointSize(9);
  xTe->setFont(xFont);
  xTe->setFrameShape(QFrame::NoFrame);
  // The Tab key moves on to the next control instead of typing a tab.
  xTe->setTabChangesFocus(true);
}

// Gives a null icon while no TfmRes is registered, so a caller that asks too early gets no picture
// and has to ask again later.
QIcon xImageF(int iIndex) {
  return fmRes ? fmRes->iml16->xIconF(iIndex) : QIcon();
}
