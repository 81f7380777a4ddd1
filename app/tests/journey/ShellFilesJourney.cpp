// The file list as a user meets it: a start without a project lists the data
// folder; the demo folder pasted into the folder edit is listed, the type
// filters of the "Filter:" button narrow it and widen it again; a tool run
// from the console shows in the run statistics; a double click on a project
// file opens it. Started again in that project's folder, the program lists
// the folder.
#include <QAbstractItemModel>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <memory>

#include "KqDockPanel.h"
#include "KqProjStore.h"
#include "KqVclProjJson.h"
#include "KqVclTextEditor.h"
#include "LasConsole.h"
#include "LasExecStat.h"
#include "LasFiles.h"
#include "LasGL3dViewPool.h"
#include "LasConsoleRes.h"
#include "MainTavenor.h"
#include "TavenorJourney.h"

namespace {

using namespace journey;

// The rows the list view shows, as their texts.
QStringList asRowsF(TfrLasFiles* fr) {
  QStringList as;
  const QAbstractItemModel* xM = fr->ListView()->model();
  for (int i = 0; i < xM->rowCount(); ++i) as << xM->index(i, 0).data().toString();
  return as;
}

// The file rows (folders, shown with a trailing "/", left out).
QStringList asFileRowsF(TfrLasFiles* fr) {
  QStringList as;
  for (const QString& s : asRowsF(fr))
    if (!s.endsWith(u'/')) as << s;
  return as;
}

// The "Filter:" button opens its menu in a loop of its own: the entry is
// clicked from inside it once the menu shows.
void FilterMenuClickP(TfrLasFiles* fr, QAction* xAc) {
  bool fDone = false;
  auto* xT = new QTimer(qApp);
  xT->setInterval(50);
  QObject::connect(xT, &QTimer::timeout, xT, [xT, xAc, &fDone] {
    auto* xMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!xMenu || !xMenu->isVisible() || !xMenu->actions().contains(xAc)) return;
    xT->stop();
    xT->deleteLater();
    PumpP(100);
    ClickP(xMenu, xMenu->actionGeometry(xAc).center());
    fDone = true;
  });
  xT->start();
  ClickP(fr->btnFilterType);
  ASSERT_TRUE(fWaitF([&] { return fDone && !QApplication::activePopupWidget(); }, 20000))
      << "no menu entry " << xAc->text().toStdString();
}

// The row of that text in the list, scrolled into view; invalid when none.
QModelIndex xRowF(TfrLasFiles* fr, const QString& sText) {
  QListView* xList = fr->ListView();
  for (int i = 0; i < xList->model()->rowCount(); ++i) {
    const QModelIndex x = xList->model()->index(i, 0);
    if (x.data().toString() == sText) {
      xList->scrollTo(x);
      return x;
    }
  }
  return {};
}

// The grid's cells of every row, one text per row.
QStringList asGridRowsF(QAbstractItemView* xGrid) {
  QStringList as;
  const QAbstractItemModel* xM = xGrid->model();
  for (int r = 0; xM && r < xM->rowCount(); ++r) {
    QStringList asCells;
    for (int c = 0; c < xM->columnCount(); ++c) asCells << xM->index(r, c).data().toString();
    as << asCells.join(u'|');
  }
  return as;
}

TEST(ShellFiles, DataFolderFiltersRunStatisticsAndAProjectByDoubleClick) {
  const TDemo& d = xDemoF();
  TfmMainTavenor& xMain = xStartF({QStringLiteral("/user_private")});
  TfrLasFiles* fr = xMain.frLasFiles;
  ASSERT_TRUE(fr);
  // no project named, none opened before: the data folder
  ASSERT_TRUE(fWaitF([&] { return fr->Directory() == d.sData && fr->FileCount() > 0; }))
      << fr->Directory().toStdString();
  EXPECT_EQ(fr->xedDir->text().toStdString(), d.sData.toStdString());
  EXPECT_TRUE(fWaitF([&] { return asRowsF(fr).contains(QStringLiteral("tavenor.ini")); }))
      << asRowsF(fr).join(u',').toStdString();
  EXPECT_TRUE(asRowsF(fr).contains(QStringLiteral("brekkans.db3"))) << asRowsF(fr).join(u',').toStdString();
  PumpP(1500);
  ShotP("data_folder");
  EXPECT_TRUE(fStatusCleanF()) << sStatusF().toStdString();

  // the demo folder, pasted into the folder edit
  QApplication::clipboard()->setText(d.sDir);
  ClickP(fr->xedDir);
  KeyP("Ctrl+a");
  KeyP("Ctrl+v");
  ASSERT_TRUE(fWaitF([&] { return fr->Directory() == d.sDir + u'/'; })) << fr->Directory().toStdString();
  const QStringList asAll = asFileRowsF(fr);
  for (const char* s : {"terrain_f1.las", "terrain_f6.laz", "contours.shp", "contours.dbf", "demo.quelt"})
    EXPECT_TRUE(asAll.contains(QString::fromLatin1(s))) << s << " in " << asAll.join(u',').toStdString();
  PumpP(800);
  ShotP("demo_folder");

  // the type filters of the "Filter:" button, each on and off again
  struct {
    QAction* xAc;
    QStringList asFiles;
  } const axFilter[] = {
      {fr->acFilterShp, {QStringLiteral("contours.shp")}},
      {fr->acFilterLasLaz,
       {QStringLiteral("terrain_f1.las"), QStringLiteral("terrain_f3.las"), QStringLiteral("terrain_f3.laz"),
        QStringLiteral("terrain_f6.laz"), QStringLiteral("terrain_f8.laz")}},
  };
  for (const auto& x : axFilter) {
    SCOPED_TRACE(x.xAc->objectName().toStdString());
    FilterMenuClickP(fr, x.xAc);
    EXPECT_TRUE(x.xAc->isChecked());
    EXPECT_TRUE(fWaitF([&] {
      QStringList as = asFileRowsF(fr);
      as.sort();
      return as == x.asFiles;
    })) << asRowsF(fr).join(u',').toStdString();
    // the folders stay
    EXPECT_TRUE(asRowsF(fr).contains(QStringLiteral("brekkans/"))) << asRowsF(fr).join(u',').toStdString();
    PumpP(500);
    ShotP(x.xAc->objectName());
    FilterMenuClickP(fr, x.xAc);
    EXPECT_FALSE(x.xAc->isChecked());
    EXPECT_TRUE(fWaitF([&] { return asFileRowsF(fr) == asAll; })) << asRowsF(fr).join(u',').toStdString();
  }

  // a tool run from the console, in the listed folder
  TfrLasConsole* frCon = xMain.frLasConsole;
  ASSERT_TRUE(frCon);
  ASSERT_TRUE(xMain.btnConsole && xMain.btnConsole->isVisible());
  ClickP(xMain.btnConsole);
  ASSERT_TRUE(fWaitF([&] { return frCon->textConsole->isVisible() && !frCon->textConsole->visibleRegion().isEmpty(); }));
  PumpP(300);
  ClickP(frCon->textConsole->viewport());
  KeyP("Ctrl+A");
  KeyP("Delete");
  TypeP("quis");
  ASSERT_TRUE(fWaitF([&] { return frCon->PopupShowing(); }, 20000));
  KeyP("Return");
  ASSERT_TRUE(fWaitF([&] { return frCon->textConsole->toPlainText().startsWith("quistal"); }, 20000))
      << frCon->textConsole->toPlainText().toStdString();
  TypeP(" -i terrain_f1.las");
  KeyP("Ctrl+Return");
  TLasRunItem* xLri = nullptr;
  ASSERT_TRUE(fWaitF([&] { return frCon->xListLri->fLasRunItemOfLineF(0, xLri) && xLri->eLrisState == lrisDone; }));
  EXPECT_EQ(xLri->eLrirRes, lrirOk);

  // Function > run statistics: the run's row
  MenuP({xMain.mniFunction->title().remove(u'&'), xMain.acLasExecStat->text().remove(u'&')});
  TfrLasExecStat* frStat = nullptr;
  ASSERT_TRUE(fWaitF([&] {
    frStat = TfrKqAll::xInstanceMayNilF<TfrLasExecStat>();
    return frStat && frStat->isVisible() && !frStat->dgd->visibleRegion().isEmpty();
  }));
  ASSERT_TRUE(fWaitF([&] {
    for (const QString& s : asGridRowsF(frStat->dgd))
      if (s.contains(QStringLiteral("quistal")) && s.contains(QStringLiteral("terrain_f1.las"))) return true;
    return false;
  })) << asGridRowsF(frStat->dgd).join(u'\n').toStdString();
  // its columns get the room below the 3D view, not the file list's narrow column
  EXPECT_GE(frStat->width(), 600);
  // the console is behind the statistics now: its input assistant is not on screen
  for (QWidget* x : QApplication::allWidgets())
    if (x->inherits("TfrLasConsolePopup")) {
      EXPECT_FALSE(x->isVisible());
    }
  PumpP(800);
  ShotP("run_statistics");

  // a double click on the demo project opens it (the default project changed: not saved)
  fr->xDockPanelF()->show();
  fr->xDockPanelF()->raise();
  ASSERT_TRUE(fWaitF([&] { return fr->ListView()->isVisible() && !fr->ListView()->visibleRegion().isEmpty(); }));
  PumpP(300);
  const QModelIndex xRow = xRowF(fr, QStringLiteral("demo.quelt"));
  ASSERT_TRUE(xRow.isValid());
  const QRect r = fr->ListView()->visualRect(xRow);
  auto fAsked = std::make_shared<bool>(false);
  OnModalP([fAsked](QWidget* xDlg) {
    *fAsked = true;
    ShotP("save_question");
    ClickP(xDlg->findChild<QWidget*>(QStringLiteral("No")));
  });
  DoubleClickP(fr->ListView()->viewport(), QPoint(r.left() + 20, r.center().y()));
  ASSERT_TRUE(fWaitF([&] { return xMain.frKqProj->xStore->ProjFile() == d.sProject; }))
      << xMain.frKqProj->xStore->ProjFile().toStdString();
  ASSERT_TRUE(fWaitF([&] { return !xMain.frKqProj->xStore->Loading(); }));
  EXPECT_TRUE(*fAsked);
  EXPECT_TRUE(fWaitF([&] { return xMain.windowTitle().contains(QStringLiteral("[demo]")); }))
      << xMain.windowTitle().toStdString();
  EXPECT_EQ(fr->Directory().toStdString(), (d.sDir + u'/').toStdString());
  EXPECT_TRUE(fWaitF([&] { return fr->LasFileSel() && fr->LasFileSel()->xFileData.sFn == "terrain_f1.las"; }));
  PumpP(1500);
  ShotP("demo_project");

  // started again in the project's folder, as from a shell there
  CloseP();
  ASSERT_TRUE(QDir::setCurrent(d.sDir));
  EXPECT_EQ(iRestartF("ShellFilesRestarted.ASecondStartInTheProjectsFolderListsIt"), 0);
}

// The second start: no project named, the last one opens; its folder is the
// working folder and is listed.
TEST(ShellFilesRestarted, ASecondStartInTheProjectsFolderListsIt) {
  JOURNEY_RESTART_ONLY();
  const TDemo& d = xDemoF();
  ASSERT_EQ(QDir::currentPath().toStdString(), d.sDir.toStdString());
  TfmMainTavenor& xMain = xStartF({QStringLiteral("/user_private")});
  TfrLasFiles* fr = xMain.frLasFiles;
  ASSERT_TRUE(fr);
  EXPECT_TRUE(fWaitF([&] { return fr->FileCount() >= 5; })) << fr->FileCount();
  EXPECT_EQ(fr->Directory().toStdString(), (d.sDir + u'/').toStdString());
  EXPECT_EQ(fr->xedDir->text().toStdString(), (d.sDir + u'/').toStdString());
  EXPECT_TRUE(asRowsF(fr).contains(QStringLiteral("terrain_f1.las"))) << asRowsF(fr).join(u',').toStdString();
  EXPECT_TRUE(xMain.windowTitle().contains(QStringLiteral("demo"))) << xMain.windowTitle().toStdString();
  EXPECT_TRUE(fWaitF([&] { return fr->LasFileSel() && fr->LasFileSel()->xFileData.sFn == "terrain_f1.las"; }));
  // the project's file drawn: more than the border and the axes on black
  QWidget* xView = xMain.frLasGL3dView ? xMain.frLasGL3dView->view : nullptr;
  ASSERT_TRUE(xView);
  EXPECT_TRUE(fWaitF([&] { return iColourCountF(ScreenOfF(xView), 20, {qRgb(0, 0, 0)}) >= 10; }))
      << iColourCountF(ScreenOfF(xView), 20, {qRgb(0, 0, 0)});
  PumpP(500);
  ShotP("second_start");
  EXPECT_TRUE(fStatusCleanF()) << sStatusF().toStdString();
}

}  // namespace
