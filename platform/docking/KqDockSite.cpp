#include "KqDockSite.h"

#include <algorithm>

#include <QCryptographicHash>
#include <QMainWindow>
#include <QTabBar>

#include "KqDockState.h"
#include "KqFieldBound.h"
#include "KqOwnFileRead.h"
#include "KqSafeFile.h"

namespace {

const QByteArray sLayoutMagic = QByteArrayLiteral("tavenor layout 1");
constexpr int iStateVersion = 1;

QByteArray xHashF(const QByteArray& x) {
  return QCryptographicHash::hash(x, QCryptographicHash::Sha256).toHex();
}

// The panel a tab of the window's tab bars stands for.
TKqDockPanel* xTabPanelF(const QTabBar* xBar, int i) {
  auto* xWidget = reinterpret_cast<QWidget*>(xBar->tabData(i).value<quintptr>());
  return qobject_cast<TKqDockPanel*>(xWidget);
}

}  // namespace

TKqDockSite::TKqDockSite(QMainWindow* xMainIn) : QWidget(xMainIn), xMain(xMainIn) {
  setObjectName(QStringLiteral("DockSite"));
  hide();
  xMain->setDockNestingEnabled(true);
  xMain->setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks |
                        QMainWindow::AllowTabbedDocks);
}

QList<TKqDockPanel*> TKqDockSite::xPanelsF() const {
  QList<TKqDockPanel*> axPanels;
  for (TKqDockPanel* x : xMain->findChildren<TKqDockPanel*>(Qt::FindDirectChildrenOnly))
    if (x->Site() == this) axPanels.append(x);
  return axPanels;
}

std::shared_ptr<TKqDockZone> TKqDockSite::xRootZoneF() const {
  QList<TKqDockPanel*> axDocked;
  for (TKqDockPanel* x : xPanelsF())
    if (!x->isHidden() && !x->isFloating() && xMain->dockWidgetArea(x) != Qt::NoDockWidgetArea)
      axDocked.append(x);

  // Tab groups in the order of their tab bars, the front tab as selected.
  QList<TKqDockZoneItem> axItems;
  QList<TKqDockPanel*> axGrouped;
  for (const QTabBar* xBar : xMain->findChildren<QTabBar*>(Qt::FindDirectChildrenOnly)) {
    if (xBar->count() < 2) continue;
    TKqDockZoneItem xItem;
    for (int i = 0; i < xBar->count(); ++i) {
      TKqDockPanel* x = xTabPanelF(xBar, i);
      if (x && axDocked.contains(x) && !axGrouped.contains(x)) xItem.axPanels.append(x);
    }
    if (xItem.axPanels.size() < 2) continue;
    xItem.xSelected = xTabPanelF(xBar, xBar->currentIndex());
    if (!xItem.axPanels.contains(xItem.xSelected)) xItem.xSelected = xItem.axPanels.front();
    xItem.xRect = xItem.xSelected->geometry();
    axGrouped += xItem.axPanels;
    axItems.append(xItem);
  }
  // Tab groups of a window that was not laid out yet have no tab bar.
  for (TKqDockPanel* x : axDocked) {
    if (axGrouped.contains(x)) continue;
    TKqDockZoneItem xItem{{x}, x, x->geometry()};
    for (QDockWidget* xTab : xMain->tabifiedDockWidgets(x)) {
      auto* xOther = qobject_cast<TKqDockPanel*>(xTab);
      if (xOther && axDocked.contains(xOther) && !axGrouped.contains(xOther)) xItem.axPanels.append(xOther);
    }
    axGrouped += xItem.axPanels;
    axItems.append(xItem);
  }
  std::shared_ptr<TKqDockZone> xRoot = xDockZoneTreeF(axItems);
  xRoot->SetResizeKind(zrkSpace);
  return xRoot;
}

void TKqDockSite::DockControlP(TKqDockPanel* xPanel, const TKqDockZone* xZone) {
  const TKqDockZone* xFirst = xZone;
  while (xFirst && !xFirst->Panel() && xFirst->ZoneCount() > 0) xFirst = xFirst->FirstChild();
  TKqDockPanel* xBeside = xFirst ? xFirst->Panel() : nullptr;
  if (xPanel->isFloating()) xPanel->setFloating(false);
  if (xBeside && xBeside != xPanel)
    xMain->tabifyDockWidget(xBeside, xPanel);
  else if (xBeside != xPanel)
    xMain->addDockWidget(Qt::LeftDockWidgetArea, xPanel);
  xPanel->show();
}

void TKqDockSite::DockIntoSpaceP(TKqDockPanel* xPanel) {
  DockControlP(xPanel, xRootZoneF().get());
}

void TKqDockSite::PanelFreeP(TKqDockPanel* xPanel) {
  // The window keeps the place of a removed panel under its name.
  xPanel->setObjectName(QString());
  xMain->removeDockWidget(xPanel);
  delete xPanel;
}

QByteArray TKqDockSite::xLayoutStateF() const {
  return xMain->saveState(iStateVersion);
}

// Sites inside the window's panels (a frame with docked panels of its own),
// by the object name of their window.
QList<TKqDockSite*> TKqDockSite::xNestedF() const {
  QList<TKqDockSite*> x;
  for (TKqDockSite* xSite : xMain->findChildren<TKqDockSite*>())
    if (xSite != this && !xSite->xMain->objectName().isEmpty()) x << xSite;
  return x;
}

QByteArray TKqDockSite::xShownLayoutF() const {
  const QByteArray xData = xLayoutStateF().toBase64();
  QByteArray xOut = sLayoutMagic + '\n' + xHashF(xData) + '\n' + xData + '\n';
  // the window's size (a reader of an older file skips the line: it is no site's)
  xOut += "window " + QByteArray::number(xMain->width()) + ' ' + QByteArray::number(xMain->height()) + '\n';
  // One line per nested site: its window's name, check sum and state.
  for (const TKqDockSite* xSite : xNestedF()) {
    const QByteArray xNested = xSite->xLayoutStateF().toBase64();
    xOut += xSite->xMain->objectName().toUtf8() + ' ' + xHashF(xNested) + ' ' + xNested + '\n';
  }
  return xOut;
}

QByteArray TKqDockSite::xLayoutF() const {
  if (xSavedLayoutF)
    if (QByteArray x = xSavedLayoutF(); !x.isEmpty()) return x;
  return xShownLayoutF();
}

void TKqDockSite::LayoutSaveToFileP(const QString& sFn) const {
  const QByteArray xOut = xLayoutF();
  // a damaged file that may not be written over takes no layout: its new file does
  const QString sTo = xInstead.value(sFn, sFn);
  TKqSafeFile xFile(sTo);
  if (!xFile.open(QIODevice::WriteOnly) || xFile.write(xOut) != xOut.size() || !xFile.commit())
    throw EDockLayout(QStringLiteral("cannot write [%1]: %2").arg(sTo, xFile.errorString()));
}

void TKqDockSite::LayoutLoadFromFileP(const QString& sFn) {
  const TKqOwnFileRead x = xOwnFileReadF(sFn);
  if (!x.fReadF())
    throw EDockLayout(QStringLiteral("cannot read [%1]: %2")
                          .arg(sFn, x.fAbsent ? QStringLiteral("no such file") : x.sWhy));
  LayoutApplyP(x.xData, sFn);
}

void TKqDockSite::LayoutApplyP(const QByteArray& xContent, const QString& sFn) {
  const QList<QByteArray> axLines = xContent.split('\n');
  // an arrangement longer than any the window writes is no arrangement of it
  if (axLines.size() >= 3 && axLines[2].size() > fieldbound::ciTextMax)
    throw EDockLayout(fieldbound::sRefusedF(QStringLiteral("layout"), sFn,
                                            fieldbound::sWhyF(QString::fromLatin1(axLines[2]), fieldbound::fkText)));
  const QByteArray xState = axLines.size() >= 3 ? QByteArray::fromBase64(axLines[2]) : QByteArray();
  // a state not in the form the window writes is damaged too: the window would read it past its own memory
  if (axLines.size() < 3 || axLines[0] != sLayoutMagic || xHashF(axLines[2]) != axLines[1] ||
      !dockstate::fSoundF(xState, iStateVersion)) {
    // The next save writes over it only once a copy keeps what was there;
    // without one it stays, and the layout goes to a new file.
    const TKqSafeFile::TDamaged x = TKqSafeFile::xDamagedF(sFn, &xContent);
    if (!x.fMayOverwrite && !x.sInstead.isEmpty()) xInstead.insert(sFn, x.sInstead);
    throw EDockLayout(QStringLiteral("layout file [%1] is damaged (%2)")
                          .arg(sFn, x.fMayOverwrite ? QStringLiteral("kept as [%1]").arg(x.sCopy)
                                                    : QStringLiteral("no copy kept: %1; it stays as it is, the layout "
                                                                     "is saved in [%2]")
                                                          .arg(x.sCopyError, x.sInstead)));
  }
  if (!xMain->restoreState(xState, iStateVersion))
    throw EDockLayout(QStringLiteral("layout file [%1] does not fit this window").arg(sFn));
  // Nested sites that exist now take their lines; a damaged line or one
  // without its site leaves that site as it is.
  const QList<TKqDockSite*> axNested = xNestedF();
  xLayoutWindow = QSize();
  for (qsizetype i = 3; i < axLines.size(); ++i) {
    const QList<QByteArray> axPart = axLines[i].split(' ');
    if (axPart.size() == 3 && axPart[0] == "window" && axPart[1].toInt() > 0 && axPart[2].toInt() > 0)
      xLayoutWindow = QSize(axPart[1].toInt(), axPart[2].toInt());
    if (axPart.size() != 3 || xHashF(axPart[2]) != axPart[1]) continue;
    // a window's name no window has (too long for one): its line is passed over
    if (!fieldbound::fOkF(QString::fromUtf8(axPart[0]), fieldbound::fkName, QStringLiteral("layout window"), sFn))
      continue;
    const QByteArray xNested = QByteArray::fromBase64(axPart[2]);
    if (!dockstate::fSoundF(xNested, iStateVersion)) continue;
    for (TKqDockSite* xSite : axNested)
      if (xSite->xMain->objectName().toUtf8() == axPart[0]) xSite->xMain->restoreState(xNested, iStateVersion);
  }
  xApplied = xContent;
}
