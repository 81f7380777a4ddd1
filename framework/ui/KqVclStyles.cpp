/*
 * Activates a visual style and answers system colours from a cache filled from it. StyleLoadP
 * tries up to two candidates through StyleApplyF, which takes a built-in style of that name or
 * parses a style file, then copies the resulting colours into the style colour variables and
 * derives further shades. xStyleColorF reads those variables once they are filled and hands
 * colours back unchanged before that.
 */
#include "KqVclStyles.h"

#include <QApplication>
#include <QFileInfo>
#include <QStyle>
#include <QStyleFactory>

#include "KqConsole.h"
#include "KqIOUtils.h"
#include "KqStrings.h"
#include "KqVclMsg.h"

namespace {

bool fStyleLoaded = false;

[[noreturn]] void StyleFileErrorP(const QString& sFile, const QString& sWhat) {
  throw EOwnGeneral(QStringLiteral("Stildatei [%s] ist fehlerhaft: %s"), {sFile, sWhat});
}

int iSystemColorIndexF(const QString& sName) {
  for (int i = 0; i < iSystemColorCount; ++i)
    if (sName.compare(QLatin1String(asSystemColorNames[static_cast<size_t>(i)]), Qt::CaseInsensitive) == 0)
      return i;
  return -1;
}

// Reads and activates a style file.
void StyleFileLoadP(const QString& sFile) {
  const QStringList xLines = QString::fromUtf8(TKqIOUtils::xFileReadF(sFile)).split(u'\n');
  QString sSection, sBase, sSheet;
  QList<std::pair<int, QColor>> xColors;
  int iLine = 0;
  for (const QString& sRaw : xLines) {
    ++iLine;
    const QString s = sRaw.trimmed();
    // Tested before blank lines, comments and headers, so everything after [Sheet] reaches the
    // style sheet untrimmed, even a line such as "#name {" that would count as a comment
    // elsewhere.
    if (sSection.compare(QStringLiteral("Sheet"), Qt::CaseInsensitive) == 0) {
      sSheet += sRaw + u'\n';
      continue;
    }
    if (s.isEmpty() || s.startsWith(u'#')) continue;
    if (s.startsWith(u'[') && s.endsWith(u']')) {
      sSection = s.mid(1, s.size() - 2).trimmed();
      continue;
    }
    const qsizetype iEq = s.indexOf(u'=');
    const QString sKey = s.left(iEq).trimmed(), sValue = s.mid(iEq + 1).trimmed();
    // iEq is -1 without an equals sign and 0 with an empty key; both end in the error branch, as
    // do unknown sections.
    if (iEq > 0 && sSection.compare(QStringLiteral("Style"), Qt::CaseInsensitive) == 0 &&
        sKey.compare(QStringLiteral("Base"), Qt::CaseInsensitive) == 0) {
      sBase = sValue;
    } else if (iEq > 0 && sSection.compare(QStringLiteral("Colors"), Qt::CaseInsensitive) == 0) {
      const int i = iSystemColorIndexF(sKey);
      const QColor c = QColor::fromString(sValue);
      // The "#" is demanded because fromString also accepts colour names such as "red".
      if (i < 0 || !c.isValid() || !sValue.startsWith(u'#'))
        StyleFileErrorP(sFile, sFormatSafeF(QStringLiteral("%d: %s"), {iLine, s}));
      xColors.append({i, c});
    } else {
      StyleFileErrorP(sFile, sFormatSafeF(QStringLiteral("%d: %s"), {iLine, s}));
    }
  }
  // Nothing has been applied up to here, so a broken line or an unknown base style raises with the
  // previous style still active.
  QStyle* xStyle = QStyleFactory::create(sBase.isEmpty() ? QStringLiteral("Fusion") : sBase);
  if (!xStyle) StyleFileErrorP(sFile, sBase);
  QApplication::setStyle(xStyle);
  QPalette xPal = xStyle->standardPalette();
  for (const auto& [i, c] : xColors) {
    QPalette::ColorGroup eGroup;
    QPalette::ColorRole eRole;
    fSystemColorRoleF(axSystemColors[static_cast<size_t>(i)], eGroup, eRole);
    // Active colours are copied to the inactive group, so they also hold in windows without focus.
    // Entries apply in file order; the last one wins.
    if (eGroup == QPalette::Active) xPal.setColor(QPalette::Inactive, eRole, c);
    xPal.setColor(eGroup, eRole, c);
  }
  QApplication::setPalette(xPal);
  qApp->setStyleSheet(sSheet.trimmed());
}

}  // namespace

bool StyleApplyF(const QString& sFile) {
  const QString sName = QFileInfo(sFile).completeBaseName();
  // Built-in names win over files: "fusion.vsf" selects the toolkit's Fusion even if such a file
  // exists.
  for (const QString& sKey : QStyleFactory::keys())
    if (!sName.isEmpty() && sKey.compare(sName, Qt::CaseInsensitive) == 0) {
      QApplication::setStyle(sKey);
      QApplication::setPalette(QApplication::style()->standardPalette());
      LogP(sFormatSafeF(QStringLiteral("Assign style [%s]"), {sName}), ltDebug);
      return true;
    }
  if (!QFileInfo::exists(sFile)) return false;  // anything else there is refused by its reading
  LogP(sFormatSafeF(QStringLiteral("Load style [%s]"), {sFile}), ltDebug);
  StyleFileLoadP(sFile);
  return true;
}

void StyleLoadP(const QString& sFile) {
  const QString sFirst = sFile.isEmpty() ? sProgramBaseNameF() + QStringLiteral(".vsf") : sFile;
  const QString sCompany = xKqInstanceF().sCompany + QStringLiteral(".vsf");
  if (!StyleApplyF(sFirst) && !StyleApplyF(sProgramDirF() + sCompany))
    MessageOrLogP(sFormatSafeF(QStringLiteral("None of the styles [%s] or [%s] found"), {sFirst, sCompany}),
                  ltWarning);
  // Runs even when no style was found, so the variables then hold the default style's colours.
  for (int i = 0; i < iSystemColorCount; ++i)
    *axClStyleVars[static_cast<size_t>(i)] = xColorToRgbF(axSystemColors[static_cast<size_t>(i)]);
  fStyleLoaded = true;

  THsl xHsl = xColorToHslF(xClStyleHighlight);
  xHsl.iS /= 4;
  xClHighlightLight = xClSelectLight = xHsl.xHslToColorF();
  xHsl = xColorToHslF(xClStyleWindow);
  // Moves the lightness by 20, down from 100 upwards and up below it: 100 becomes 80, 99 becomes
  // 119.
  xHsl.iL += xHsl.iL >= 100 ? -20 : 20;
  xClWindowAlt = xHsl.xHslToColorF();
}

TColor xStyleColorF(TColor xColor) {
  // Only negative values are looked up as system colours; one missing from the table is converted
  // directly.
  if (xColor >= 0 || !fStyleLoaded) return xColor;
  for (int i = 0; i < iSystemColorCount; ++i)
    if (axSystemColors[static_cast<size_t>(i)] == xColor) return *axClStyleVars[static_cast<size_t>(i)];
  return xColorToRgbF(xColor);
}
