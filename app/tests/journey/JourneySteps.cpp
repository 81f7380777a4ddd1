/*
 * Works the main window through clicks and keys, then polls the program's own objects with fWaitF
 * until the outcome is there. Click points are worked out from the live item views, so a row has
 * to be listed, and where needed standing still, before its rectangle is taken. Steps that meet a
 * dialog register their handler with OnModalP first and then click the menu entry that opens it. A
 * failed ASSERT leaves only the function it stands in, so steps built from other steps ask
 * HasFatalFailure before they go on.
 */
#include "JourneySteps.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QRadioButton>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <gtest/gtest.h>

#include "KqProjStore.h"
#include "KqRadioGroup.h"
#include "KqVclGridDb.h"
#include "KqVclProjJson.h"
#include "KqVclTextEditor.h"
#include "LasConsole.h"
#include "LasFiles.h"
#include "LasGL3dProp.h"
#include "LasGL3dViewPool.h"
#include "LasViewFile.h"
#include "LasViewFileLas.h"
#include "MainTavenor.h"
#include "Settings.h"
#include "TavenorJourney.h"

namespace journey {

// The match is exact and the first one wins. The index is a plain QModelIndex, good only until the
// model changes, so look it up again after events have run.
QModelIndex xFileRowF(TfrLasFiles* fr, const QString& sName) {
  const QAbstractItemModel* xM = fr->ListView()->model();
  for (int i = 0; i < xM->rowCount(); ++i)
    if (xM->index(i, 0).data().toString() == sName) return xM->index(i, 0);
  return {};
}

// The row's buttons stand at its right end, 18 px each with 1 px between,
// from the right: console, hide, 3D.
QPoint xButton3dF(TfrLasFiles* fr, const QModelIndex& xRow) {
  const QRect r = fr->ListView()->visualRect(xRow);
  const int iMask = xRow.data(TLasFileModel::ciRoleButtons).toInt();
  int iRight = r.right();
  // A button the row lacks takes no room. With the right edge at 299 and all three present, iRight
  // goes 299, 280, 261 and the click falls at 252; with 3D alone it falls at 290.
  for (const int ib : {TLasFileModel::ibDirConsole, TLasFileModel::ibItemHide, TLasFileModel::ibViewFile3d}) {
    if (!(iMask & ib)) continue;
    if (ib == TLasFileModel::ibViewFile3d) return {iRight - 9, r.center().y()};
    iRight -= 19;
  }
  return {-1, -1};
}

namespace {

// The file list raised and listing the folder; the file's row.
QModelIndex xFileRowShownF(TfmMainTavenor& xMain, const QString& sName) {
  TfrLasFiles* fr = xMain.frLasFiles;
  fr->xDockPanelF()->show();
  fr->xDockPanelF()->raise();
  // EXPECT, as ASSERT cannot stand in a function that returns a value. A file that never shows
  // therefore comes back as an invalid index, which the callers must test.
  EXPECT_TRUE(fWaitF([&] { return fr->ListView()->isVisible() && xFileRowF(fr, sName).isValid(); }))
      << sName.toStdString();
  PumpP(200);
  // Looked up afresh, since the events pumped just before may have changed the model.
  const QModelIndex xRow = xFileRowF(fr, sName);
  if (xRow.isValid()) fr->ListView()->scrollTo(xRow);
  return xRow;
}


}  // namespace

void FileClickP(TfmMainTavenor& xMain, const QString& sName) {
  const QModelIndex xRow = xFileRowShownF(xMain, sName);
  ASSERT_TRUE(xRow.isValid()) << sName.toStdString();
  QListView* xList = xMain.frLasFiles->ListView();
  // 40 px from the left edge keeps the click away from the buttons at the right end.
  ClickP(xList->viewport(), QPoint(xList->visualRect(xRow).left() + 40, xList->visualRect(xRow).center().y()));
  ASSERT_TRUE(fWaitF([&] {
    return xMain.frLasFiles->LasFileSel() && xMain.frLasFiles->LasFileSel()->xFileData.sFn == sName;
  })) << sName.toStdString();
}

void FileShow3dP(TfmMainTavenor& xMain, const QString& sName) {
  const QModelIndex xRow = xFileRowShownF(xMain, sName);
  ASSERT_TRUE(xRow.isValid()) << sName.toStdString();
  // Without this bit xButton3dF gives (-1, -1) and the click would miss the row. The step ends
  // with the click; waiting for the layer is left to the caller.
  ASSERT_TRUE(fWaitF([&] { return xRow.data(TLasFileModel::ciRoleButtons).toInt() & TLasFileModel::ibViewFile3d; }))
      << "no 3D button on " << sName.toStdString();
  ClickP(xMain.frLasFiles->ListView()->viewport(), xButton3dF(xMain.frLasFiles, xRow));
}

// Nothing here scrolls, so the caller must have the cell in view before clicking at this point.
QPoint xCellF(TKqVclGridDb* g, int iRow, const QString& sField) {
  TColumnEx* x = g->FindColumn(sField, false, false, false);
  if (!x) return {-1, -1};
  return g->visualRect(g->model()->index(iRow, x->Index())).center();
}

QStringList asLayersF(const TfrLasGL3dProp* p) {
  QStringList as;
  // Drops the two flag characters ahead of the name. No row is skipped, so a position in this list
  // is also the row number, which LayerClickP relies on.
  for (int i = 0; i < p->xlbxFiles->count(); ++i) as << p->xlbxFiles->item(i)->text().mid(2);
  return as;
}

bool fLayersSettledF(TfrLasGL3dViewPool* v, const QStringList& asNames) {
  TListLasViewFile& xList = *v->xListLasViewFile;
  // Comparing the counts first keeps asNames[i] in range below.
  if (xList.iCountF() != asNames.size()) return false;
  for (int i = 0; i < xList.iCountF(); ++i) {
    if (xList[i]->xFileData.sFn != asNames[i]) return false;
    // Layers of other kinds are judged by name alone. A point layer with no points counts as not
    // yet read, so an empty one never settles.
    auto* l = dynamic_cast<TLasViewFileLas*>(xList[i]);
    if (l && (l->xVkdF().iPointDataCntF() == 0 || !l->xVkdF().fPointsDone))
      return false;
  }
  // While this timer runs, work put off until after loading is still to come.
  return !v->tmViewStoreAssignAfterLoad->isActive();
}

void LayerClickP(TfrLasGL3dProp* p, const QString& sFn) {
  const int i = asLayersF(p).indexOf(sFn);
  ASSERT_GE(i, 0) << sFn.toStdString();
  // The panel moves a little after a save as (the window lays itself out again
  // a moment later): the row is clicked where it stands once it stands still,
  // else the click selects its neighbour.
  ASSERT_TRUE(fSteadyF(p->xlbxFiles->viewport()));
  const QRect r = p->xlbxFiles->visualItemRect(p->xlbxFiles->item(i));
  ClickP(p->xlbxFiles->viewport(), QPoint(r.left() + 60, r.center().y()));  // right of the two flag columns
  ASSERT_TRUE(fWaitF([&] { return p->xlbxFiles->currentRow() == i; }));
}

void UserModeBySettingsP(TLasUserMode e) {
  SettingsPageP(frSettings->tshOperation);
  // The mode's number serves as index into the buttons found, so their order in the group must
  // follow TLasUserMode.
  const QList<QRadioButton*> axMode = frSettings->rgpUserMode->findChildren<QRadioButton*>();
  ASSERT_GT(axMode.size(), int(e));
  QRadioButton* x = axMode[e];
  ASSERT_TRUE(fWaitF([&] { return x->isVisible(); }));
  // Near the left edge the click meets the button's indicator; the middle of a wide button may lie
  // beyond its text, where Qt ignores clicks.
  ClickP(x, QPoint(8, x->height() / 2));
  ASSERT_TRUE(fWaitF([e] { return frSettings->LasUserMode() == e; }));
}

void SimpleModeBySettingsP() { UserModeBySettingsP(lumSimple); }

void PanelCloseP(QDockWidget* x) {
  auto* b = x->findChild<QAbstractButton*>(QStringLiteral("qt_dockwidget_closebutton"));
  ASSERT_TRUE(b && b->isVisible()) << x->objectName().toStdString() << " has no close button in sight";
  ClickP(b);
  // isHidden asks whether the panel itself was hidden; isVisible would also turn false when only a
  // parent is hidden.
  ASSERT_TRUE(fWaitF([x] { return x->isHidden(); }, 10000)) << x->objectName().toStdString() << " stays open";
}

// This toggles, and returns without waiting for the new state, which the caller has to await.
void MultipleClickP(TfrLasGL3dProp* p) {
  ASSERT_TRUE(fWaitF([&] { return p->cbxMultipleFiles->isVisible(); }));
  ClickP(p->cbxMultipleFiles, QPoint(8, p->cbxMultipleFiles->height() / 2));
}

void ConsoleToFrontP(TfmMainTavenor& xMain) {
  TfrLasConsole* fr = xMain.frLasConsole;
  ASSERT_TRUE(fr);
  QToolButton* xBtn = nullptr;
  for (QToolButton* b : xMain.findChildren<QToolButton*>())
    if (b->isVisible() && b->text().remove(u'&') == "Console") xBtn = b;
  ASSERT_TRUE(xBtn);
  ClickP(xBtn);
  // A widget can be visible to Qt and yet be wholly covered or clipped, hence the look at its
  // visible region.
  ASSERT_TRUE(fWaitF([&] { return fr->textConsole->isVisible() && !fr->textConsole->visibleRegion().isEmpty(); }));
}

std::shared_ptr<int> AnswerQuestionsP(const QString& sButton) {
  return AnswerQuestionsP(QStringList{sButton}, true);
}

std::shared_ptr<int> AnswerQuestionsP(const QStringList& asButtons, bool fLastRepeats) {
  auto iCount = std::make_shared<int>(0);
  // Owned by qApp, the timer outlives the calling test and goes on until its buttons are used up,
  // or with fLastRepeats as long as the application. The count is shared, so it stays valid for
  // both sides.
  auto* xT = new QTimer(qApp);
  xT->setInterval(50);
  QObject::connect(xT, &QTimer::timeout, xT, [xT, asButtons, fLastRepeats, iCount] {
    if (!fLastRepeats && *iCount >= asButtons.size()) {
      xT->deleteLater();
      return;
    }
    QWidget* xDlg = QApplication::activeModalWidget();
    if (!xDlg || !xDlg->isVisible() || !xDlg->windowHandle() || !xDlg->windowHandle()->isExposed()) return;
    // With {Yes, No} the first two questions get Yes and No; a third gets No again with
    // fLastRepeats, else the timer has deleted itself. fLastRepeats needs at least one name. A
    // dialog without the button is left alone and looked at again on the next tick.
    QWidget* xBtn = xDlg->findChild<QWidget*>(asButtons[std::min(qsizetype(*iCount), asButtons.size() - 1)]);
    if (!xBtn || !xBtn->isVisible()) return;
    // Stopped during the click, so that a tick coming in meanwhile cannot answer twice.
    xT->stop();
    ++*iCount;
    ClickP(xBtn);
    xT->start();
  });
  xT->start();
  return iCount;
}

void ProjectSaveAsP(TfmMainTavenor& xMain, const QString& sName) {
  OnModalP([sName](QWidget* xDlg) {
    auto* ed = xDlg->findChild<QLineEdit*>(QStringLiteral("edFilename"));
    ASSERT_TRUE(ed);
    ClickP(ed);
    KeyP(QStringLiteral("Ctrl+a"));
    TypeP(sName);
    QWidget* xOk = xDlg->findChild<QWidget*>(QStringLiteral("btnModalOk"));
    ASSERT_TRUE(xOk);
    ClickP(xOk);
  });
  MenuP({xMain.mniFile->title().remove(u'&'), xMain.frKqProj->acProjSaveAs->text().remove(u'&')});
  // The base name runs to the last dot, so sName is given without the extension. An older file of
  // that name is not enough: the store must have switched to it and hold no unsaved change.
  ASSERT_TRUE(fWaitF([&] {
    const QString s = xMain.frKqProj->xStore->ProjFile();
    return QFileInfo(s).completeBaseName() == sName && QFile::exists(s) && !xMain.frKqProj->xStore->ProjChanged();
  })) << xMain.frKqProj->xStore->ProjFile().toStdString();
}

QString ProjectSaveAsRefusedF(TfmMainTavenor& xMain, const QString& sName, const QString& sShot) {
  QString sSaid;
  // The handlers are nested: the outer one types the name and registers the inner one before
  // clicking OK, as that click brings up the refusal. Cancel follows once the text has been read,
  // so an empty message counts as no refusal.
  OnModalP([&](QWidget* xDlg) {
    auto* ed = xDlg->findChild<QLineEdit*>(QStringLiteral("edFilename"));
    ASSERT_TRUE(ed);
    ClickP(ed);
    KeyP(QStringLiteral("Ctrl+a"));
    TypeP(sName);
    OnModalP([&](QWidget* xMsg) {
      if (auto* x = xMsg->findChild<QLabel*>(QStringLiteral("Message"))) sSaid = x->text();
      ShotP(sShot);
      ClickP(xMsg->findChild<QWidget*>(QStringLiteral("OK")));
    });
    ClickP(xDlg->findChild<QWidget*>(QStringLiteral("btnModalOk")));
    ASSERT_TRUE(fWaitF([&] { return !sSaid.isEmpty(); }));
    ClickP(xDlg->findChild<QWidget*>(QStringLiteral("btnModalCancel")));
  });
  MenuP({xMain.mniFile->title().remove(u'&'), xMain.frKqProj->acProjSaveAs->text().remove(u'&')});
  if (!fWaitF([&] { return !sSaid.isEmpty() && !QApplication::activeModalWidget(); })) {
    ADD_FAILURE() << "no refusal, or a dialog left open; said: " << sSaid.toStdString();
    return {};
  }
  return sSaid;
}

void ProjectOpenMenuP(TfmMainTavenor& xMain, const QString& sFn) {
  // sFn must not be empty, and its text is checked before Return because the completion could have
  // altered it.
  OnModalP([sFn](QWidget* xDlg) {
    auto* ed = xDlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(ed) << "no file name edit in " << xDlg->metaObject()->className();
    ClickP(ed);
    KeyP(sFn.left(1));  // the keyboard goes to the dialog
    TypeP(sFn.mid(1));
    ASSERT_TRUE(fWaitF([&] { return ed->text() == sFn; }, 20000)) << ed->text().toStdString();
    // the name completion's list, when open, goes first: Return is for the dialog
    if (QApplication::activePopupWidget()) KeyP(QStringLiteral("Escape"));
    KeyP(QStringLiteral("Return"));
  });
  MenuP({xMain.mniFile->title().remove(u'&'), xMain.frKqProj->acProjOpen->text().remove(u'&')});
}

void ProjectOpenP(TfmMainTavenor& xMain, const QString& sFn) {
  ProjectOpenMenuP(xMain, sFn);
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(fWaitF([&] {
    // The paths are compared as strings, so sFn must be spelled as the store reports it.
    return xMain.frKqProj->xStore->ProjFile() == sFn && !xMain.frKqProj->xStore->Loading();
  })) << xMain.frKqProj->xStore->ProjFile().toStdString();
}

// "Mehrere" must be off on entry, since the click toggles it, and terrain_f1.las must be the only
// layer. The second layer is expected after the first.
void TwoLayersP(TfmMainTavenor& xMain, const QString& sSecond) {
  TfrLasGL3dViewPool* v = xMain.frLasGL3dView;
  ASSERT_TRUE(fWaitF([&] { return fLayersSettledF(v, {QStringLiteral("terrain_f1.las")}); }));
  MultipleClickP(v->frProp);
  ASSERT_TRUE(fWaitF([&] { return v->xListLasViewFile->Multiple(); }));
  FileShow3dP(xMain, sSecond);
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(fWaitF([&] { return fLayersSettledF(v, {QStringLiteral("terrain_f1.las"), sSecond}); }, 120000))
      << asLayersF(v->frProp).join(u',').toStdString();
}

}  // namespace journey
