// The layout file's reader: a main window with a tool bar, its dock site,
// four panels and a site nested in one of them (as the 3D view has) reads
// the input as a layout file. The first byte chooses how: 0 and others the
// bytes as they are; 1 with the check sums put right, so that the window's
// state and the nested lines are read. A layout that is read writes a file
// that reads back; one refused leaves the arrangement as it was.
//
// With LAYOUT_FUZZ_SEEDS=<folder> the program first writes layouts there as
// the window saves them (as corpus/layout_fuzz/ was made).
#include <QByteArray>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QLineEdit>
#include <QList>
#include <QMainWindow>
#include <QToolBar>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzQuietLog.h"
#include "FuzzScratch.h"
#include "FuzzWidgetsApp.h"
#include "KqDockSite.h"

namespace {

struct TWindow {
  QMainWindow xMain;
  TKqDockSite* xSite = new TKqDockSite(&xMain);
  QMainWindow* xInner = new QMainWindow(nullptr);
  TKqDockSite* xInnerSite = nullptr;
  QList<TKqDockPanel*> axPanels;

  TWindow() {
    xMain.resize(900, 600);
    auto* xBar = new QToolBar(&xMain);
    xBar->setObjectName(QStringLiteral("tbrMain"));
    xBar->addAction(QStringLiteral("Datei"));
    xMain.addToolBar(Qt::TopToolBarArea, xBar);
    for (const char* s : {"A", "B", "C", "D"}) {
      auto* x = new TKqDockPanel(xSite, QStringLiteral("pnl") + QLatin1String(s));
      x->SetCaption(QLatin1String(s));
      x->setWidget(new QLineEdit(QLatin1String(s)));
      axPanels << x;
    }
    xInner->setObjectName(QStringLiteral("dockInner"));
    axPanels[0]->setWidget(xInner);
    xInnerSite = new TKqDockSite(xInner);
    for (const char* s : {"X", "Y"}) {
      auto* x = new TKqDockPanel(xInnerSite, QStringLiteral("pnl") + QLatin1String(s));
      x->SetCaption(QLatin1String(s));
      x->setWidget(new QLineEdit(QLatin1String(s)));
      xInnerSite->DockIntoSpaceP(x);
    }
    ArrangeP();
  }
  // A | (B over C), D a tab behind A; inside A, X beside Y.
  void ArrangeP() {
    xMain.addDockWidget(Qt::LeftDockWidgetArea, axPanels[0]);
    xMain.splitDockWidget(axPanels[0], axPanels[1], Qt::Horizontal);
    xMain.splitDockWidget(axPanels[1], axPanels[2], Qt::Vertical);
    xMain.tabifyDockWidget(axPanels[0], axPanels[3]);
    for (TKqDockPanel* x : axPanels) x->show();
  }
};

TWindow& xWindowF() {
  static TWindow* x = new TWindow;
  return *x;
}

QByteArray xHashF(const QByteArray& x) {
  return QCryptographicHash::hash(x, QCryptographicHash::Sha256).toHex();
}

// The input's lines with the check sums a sound file has: the second line
// of the third, and the middle field of each nested line of its last.
QByteArray xSumsRightF(const QByteArray& xIn) {
  QList<QByteArray> axLines = xIn.split('\n');
  while (axLines.size() < 3) axLines << QByteArray();
  axLines[1] = xHashF(axLines[2]);
  for (qsizetype i = 3; i < axLines.size(); ++i) {
    QList<QByteArray> axPart = axLines[i].split(' ');
    if (axPart.size() != 3 || axPart[0] == "window") continue;
    axPart[1] = xHashF(axPart[2]);
    axLines[i] = axPart.join(' ');
  }
  return axLines.join('\n');
}

// Each layout the window saves, as it is and with the check sums put right
// (the same file: the first byte chooses).
void SeedP(const TWindow& w, const std::string& sName) {
  const QByteArray x = w.xSite->xLayoutF();
  for (const char c : {'\0', '\1'}) {
    std::ofstream f(sName + (c ? "_sums.lay" : ".lay"), std::ios::binary);
    f.put(c);
    f.write(x.constData(), x.size());
  }
}

void SeedsWriteP(const std::string& sDir) {
  TWindow& w = xWindowF();
  // as arranged, with X beside Y inside A; X over Y and B floating
  w.xInner->splitDockWidget(w.xInnerSite->Panel(0), w.xInnerSite->Panel(1), Qt::Horizontal);
  SeedP(w, sDir + "/arranged");
  w.xInner->splitDockWidget(w.xInnerSite->Panel(0), w.xInnerSite->Panel(1), Qt::Vertical);
  w.axPanels[1]->setFloating(true);
  SeedP(w, sDir + "/floating");
  w.axPanels[1]->setFloating(false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* xData, size_t iSize);

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzkit::WidgetsAppP();
  fuzzkit::QuietLogP();
  if (const char* s = std::getenv("LAYOUT_FUZZ_SEEDS")) SeedsWriteP(s);
  // once before the fuzzing: what the first read starts for good (fonts) is no leak of an input
  const QByteArray xFirst = '\0' + xWindowF().xSite->xLayoutF();
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(xFirst.constData()), size_t(xFirst.size()));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* xData, size_t iSize) {
  if (iSize < 1) return 0;
  TWindow& w = xWindowF();
  const fuzzkit::Scratch& xDir = fuzzkit::scratch();
  QByteArray xIn(reinterpret_cast<const char*>(xData + 1), qsizetype(iSize - 1));
  if (xData[0] == 1) xIn = xSumsRightF(xIn);
  // a fresh file each time: a damaged one leaves its copy beside it
  std::filesystem::remove_all(xDir.path("l"));
  std::filesystem::create_directory(xDir.path("l"));
  const QString sFn = QString::fromStdString(xDir.put("l/fuzz.lay", xIn.constData(), size_t(xIn.size())));
  const QByteArray xBefore = w.xSite->xShownLayoutF();
  try {
    w.xSite->LayoutLoadFromFileP(sFn);
  } catch (const EDockLayout&) {
    if (w.xSite->xShownLayoutF() != xBefore) __builtin_trap();
    return 0;
  }
  // what was read is written again, and that reads back
  const QString sBack = QString::fromStdString(xDir.path("l/back.lay"));
  w.xSite->LayoutSaveToFileP(sBack);
  w.xSite->LayoutLoadFromFileP(sBack);
  w.ArrangeP();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return 0;
}
