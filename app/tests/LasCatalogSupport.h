// The catalogue with a file list and a pool-bound 3D view on a folder of demo
// clouds, for the offscreen tests and the picture tests under an X server.
#pragma once

#include <QDir>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>

#include "AppTestSupport.h"
#include "LasCatalog.h"
#include "LasFilePool.h"
#include "LasFiles.h"
#include "LasGL3dViewPool.h"

struct TCatalogRig {
  testkit::TempDir xDir, xOut;
  std::unique_ptr<QWidget> xTop, xViewTop;
  TfrLasFiles* frFiles = nullptr;
  TfrLasGL3dViewPool* fr3dView = nullptr;
  TfrLasCatalog* fr = nullptr;

  TCatalogRig() {
    WriteDemoFilesP(xDir.path());
    testkit::writeFile(xDir / "readme.txt", "no cloud\n");
    xTop = std::make_unique<QWidget>();
    xTop->resize(800, 500);
    auto* xLay = new QHBoxLayout(xTop.get());
    frFiles = xKqCreateF<TfrLasFiles>(xTop.get());
    fr = xKqCreateF<TfrLasCatalog>(xTop.get());
    xLay->addWidget(frFiles, 1);
    xLay->addWidget(fr, 1);
    // the view in a window of its own, as large as a docked view
    xViewTop = std::make_unique<QWidget>();
    xViewTop->resize(1000, 700);
    fr3dView = xKqCreateF<TfrLasGL3dViewPool>(xViewTop.get());
    (new QHBoxLayout(xViewTop.get()))->addWidget(fr3dView);
    for (QWidget* x : std::initializer_list<QWidget*>{frFiles, fr3dView, fr}) x->show();
    xTop->show();
    xViewTop->show();
    fUsePreview = false;
    frFiles->SetDirectory(sQF(xDir.path()) + u'/');
    fr->frFiles = frFiles;
    fr->fr3dView = fr3dView;
    fr->edDirOut->setText(sQF(xOut.path()));
  }
  ~TCatalogRig() {
    xTop.reset();
    xViewTop.reset();
    TLasPool::FreeP();
  }
  static QString sQF(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }
  QStringList asOutF() const { return QDir(sQF(xOut.path())).entryList(QDir::Files, QDir::Name); }
  bool fRunF() {
    fr->acStart->trigger();
    return fWaitForF([this] { return !fr->fInProgressF(); }, 120000);
  }
};
