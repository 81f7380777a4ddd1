/*
 * Puts a database grid with toolbars, a filter line and record commands into the client panel. The
 * grid and the commands work on the dataset of the shared data source ds, which a derived frame or
 * its user must set before ShowP opens it. Changes of the current record reach OnChangedDelayed
 * through a timer, and text typed in the filter line reaches the dataset through FilterChangedP.
 * HideP settles a pending edit before the base hides the frame.
 */
#include "KqVclFrAllPnlGrid.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "KqConsole.h"
#include "KqRes.h"
#include "KqStrings.h"
#include "KqVclGui.h"
#include "KqVclMsg.h"

TfrKqAllPnlGrid::TfrKqAllPnlGrid(QObject* AOwner) : TfrKqAllPnl(AOwner) {
  ds = new TDataSource(this);
  ds->setObjectName(QStringLiteral("ds"));
  auto* xCliLay = new QVBoxLayout(pnlCli);
  xCliLay->setContentsMargins(0, 0, 0, 0);
  xCliLay->setSpacing(0);
  pnlGridTop = new QWidget(pnlCli);
  pnlGridTop->setObjectName(QStringLiteral("pnlGridTop"));
  auto* xTopLay = new QHBoxLayout(pnlGridTop);
  xTopLay->setContentsMargins(0, 0, 0, 0);
  tbrMain = new QToolBar(pnlGridTop);
  tbrMain->setObjectName(QStringLiteral("tbrMain"));
  tbrDs = new QToolBar(pnlGridTop);
  tbrDs->setObjectName(QStringLiteral("tbrDs"));
  for (QToolBar* x : {tbrMain, tbrDs}) {
    x->setIconSize(QSize(16, 16));
    x->setToolButtonStyle(Qt::ToolButtonIconOnly);
  }
  pnlSearch = new QWidget(pnlGridTop);
  pnlSearch->setObjectName(QStringLiteral("pnlSearch"));
  auto* xSearchLay = new QHBoxLayout(pnlSearch);
  xSearchLay->setContentsMargins(0, 0, 0, 0);
  edFilter = new QLineEdit(pnlSearch);
  edFilter->setObjectName(QStringLiteral("edFilter"));
  edFilter->setAutoFillBackground(true);
  btnFilterClear = new QToolButton(pnlSearch);
  btnFilterClear->setObjectName(QStringLiteral("btnFilterClear"));
  btnFilterClear->setToolTip(sTranslateF(QStringLiteral("Filter löschen")));
  btnFilterClear->setText(QStringLiteral("x"));
  btnFilterClear->setProperty("ImageIndex", static_cast<int>(imgErase));
  xSearchLay->addWidget(edFilter);
  xSearchLay->addWidget(btnFilterClear);
  xTopLay->addWidget(tbrMain);
  xTopLay->addWidget(tbrDs);
  xTopLay->addWidget(pnlSearch, 1);
  dgd = new TKqVclGridDb(pnlCli);
  dgd->setObjectName(QStringLiteral("dgd"));
  dgd->SetOptions({dgTitles, dgIndicator, dgColumnResize, dgMultiSelect});
  dgd->SetEditColorMode(TEditColorMode::ecmRed);
  dgd->setFrameShape(QFrame::NoFrame);
  dgd->SetDataSource(ds);
  dgd->SetPopupMenu(ppm);  // the record commands, also on a right click in the body
  xCliLay->addWidget(pnlGridTop);
  xCliLay->addWidget(dgd, 1);
  // Each start begins the 300 ms anew, so moving through ten records at 100 ms steps gives one
  // notice, 300 ms after the last step.
  tmChangeDelayed = new QTimer(this);
  tmChangeDelayed->setObjectName(QStringLiteral("tmChangeDelayed"));
  tmChangeDelayed->setInterval(300);
  tmChangeDelayed->setSingleShot(true);
  tmChangeDelayed->setTimerType(Qt::PreciseTimer);
  connect(tmChangeDelayed, &QTimer::timeout, this, [this] {
    tmChangeDelayed->stop();
    if (OnChangedDelayed) OnChangedDelayed(this);
  });
  // A change of the current record restarts the notice; a field's new value does not.
  connect(ds, &TDataSource::dataChanged, this, [this](TField* xField) {
    if (!xField) tmChangeDelayed->start();
  });
  connect(edFilter, &QLineEdit::textChanged, this, [this] { GridSafeP(this, [this] { FilterChangedP(); }); });
  // Clearing a filled line emits textChanged, so the filter is lifted by the same handler that
  // sets it.
  connect(btnFilterClear, &QToolButton::clicked, this, [this] {
    edFilter->clear();
    edFilter->setFocus();
  });
  // Lets this frame's eventFilter see the arrow keys before the line edit does.
  edFilter->installEventFilter(this);

  // Makes one record command: an action in al that is also put into the popup menu. On triggering,
  // the action is looked up by its name, since it does not exist yet when the handler is built,
  // and passes ActionVisibleOrAbortP before the command runs. Names must therefore be unique
  // within al.
  auto xDsActionF = [this](const char* sName, const char* sCaption, int iImage, const std::function<void()>& xDo) {
    const QString sAction = QString::fromLatin1(sName);
    QAction* x = xActionCreateF(al, sAction, sTranslateF(QString::fromUtf8(sCaption)), iImage, [this, xDo, sAction] {
      ActionVisibleOrAbortP(al->findChild<QAction*>(sAction));
      xDo();
    });
    x->setToolTip(x->text());
    x->setProperty("Category", QStringLiteral("Db"));
    ppm->addAction(x);
    return x;
  };
  acDsEdit = xDsActionF("acDsEdit", "Bearbeiten", 76, [this] {
    // A grid without a required edit mode has nothing to switch, so the command ends silently.
    if (!fGridEditModeRequired) throw EAbort();
    eGridEditState = acDsEdit->isChecked() ? 1 : 0;
    // The toolbar with insert, duplicate and delete follows the edit state.
    tbrDs->setEnabled(fEditPossibleF());
    dgd->ColumnColorUpdateP();
  });
  acDsEdit->setCheckable(true);
  acDsRefresh = xDsActionF("acDsRefresh", "Aktualisieren", 86, [this] { DsRefreshP(); });
  acDsInsert = xDsActionF("acDsInsert", "Einfügen", 2, [this] {
    TDataSet* xDs = xDataSetF();
    FocusSafeP(dgd);
    // On a closed dataset the command just opens it; inserting takes a second call.
    if (!xDs->Active()) {
      xDs->Open();
      return;
    }
    if (fGridEditModeRequired && !acDsEdit->isChecked()) {
      acDsEdit->setChecked(true);
      acDsEdit->trigger();
      acDsEdit->setChecked(true);
    }
    xDs->Insert();
  });
  acDsDelete = xDsActionF("acDsDelete", "Löschen", 139, [this] {
    TDataSet* xDs = xDataSetF();
    FocusSafeP(dgd);
    if (!xDs->Active() || xDs->IsEmpty()) return;
    const int iSelected = dgd->iSelectedCountF();
    // From two selected rows on, the user is asked with their number and DeleteMultiP does the
    // work. With one or none, the current record goes straight to Delete.
    if (dgd->Options().Contains(dgMultiSelect) && iSelected > 1) {
      const QString sMsg =
          sFormatSafeF(sTranslateF(QStringLiteral("Alle [%d] markierten Datensätze löschen?")), {iSelected});
      if (iMessageDlgF(sMsg, mtConfirmation, {mbYes, mbNo}, 0) == mrYes) DeleteMultiP();
    } else {
      xDs->Delete();
    }
  });
  acDsDuplicate = xDsActionF("acDsDuplicate", "Duplizieren", 82, [this] {
    FocusSafeP(dgd);
    RecordAppendCopyP(xDataSetF());
  });
  acDsPost = xDsActionF("acDsPost", "Speichern", -1, [this] {
    if (xDataSetF()->Active()) xDataSetF()->CheckBrowseMode();
  });
  acDsCancel = xDsActionF("acDsCancel", "Abbrechen", -1, [this] {
    if (xDataSetF()->Active()) xDataSetF()->Cancel();
  });
  acDsDeleteAllDbg = xDsActionF("acDsDeleteAllDbg", "Alle Datensätze löschen", -1, [this] {
    TDataSet* xDs = xDataSetF();
    if (iMessageDlgF(sTranslateF(QStringLiteral("Wirklich alle Datensätze löschen?")), mtWarning, {mbYes, mbNo}, 0) !=
        mrYes)
      return;
    // One transaction; what was deleted before a failure stays deleted.
    TSqlConnection* xConn = xDs->Connection();
    // A transaction that is already running belongs to the caller: it is neither started nor
    // committed here.
    const bool fOwn = xConn && !xConn->InTransaction();
    if (fOwn) xConn->StartTransaction();
    // Controls do not follow each single deletion. Both ways out must call EnableControls, or they
    // would stay detached from the dataset.
    xDs->DisableControls();
    try {
      while (xDs->Active() && !xDs->IsEmpty()) xDs->Delete();
    } catch (...) {
      xDs->EnableControls();
      if (fOwn) xConn->Commit();
      throw;
    }
    xDs->EnableControls();
    if (fOwn) xConn->Commit();
  });
  acToggleCrChColumns = xDsActionF("acToggleCrChColumns", "Info spalten ein/ausblenden", -1, [this] {
    // Columns the grid does not have are skipped. For the others both the column's own flag and
    // the view's hidden state are set, so the two agree.
    for (const char* s : {"CreatedAt", "CreatedBy", "ChangedAt", "ChangedBy"})
      if (TColumnEx* x = dgd->FindColumn(QString::fromLatin1(s), true, false, false)) {
        x->Visible = acToggleCrChColumns->isChecked();
        dgd->setColumnHidden(x->Index(), !x->Visible);
      }
  });
  acToggleCrChColumns->setCheckable(true);
  // The edit switch sits on the other toolbar because its handler can disable tbrDs; it has to
  // stay reachable to turn editing on again.
  tbrMain->addAction(acDsEdit);
  tbrDs->addAction(acDsInsert);
  tbrDs->addAction(acDsDuplicate);
  tbrDs->addAction(acDsDelete);
  // Qt needs an action added to a widget for its shortcut to work there. With the context set
  // below, the keys act while the focus is inside this frame, so two open frames do not compete
  // for F5.
  for (QAction* x : {acDsEdit, acDsRefresh, acDsInsert, acDsDelete}) addAction(x);
  acDsRefresh->setShortcut(QKeySequence(Qt::Key_F5));
  acDsInsert->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Insert));
  acDsDelete->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
  for (QAction* x : {acDsRefresh, acDsInsert, acDsDelete}) x->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  // The frame's Ctrl+Delete runs its delete action; the grid's own does not run as well.
  dgd->DeleteInternal = false;
}

void TfrKqAllPnlGrid::InitP() {
  TfrKqAllPnl::InitP();
  // fGridEditModeRequired is read here once, so a derived frame sets it before this InitP runs.
  // Without it the action is hidden and disabled and F9 stays free.
  acDsEdit->setVisible(fGridEditModeRequired);
  acDsEdit->setEnabled(fGridEditModeRequired);
  acDsEdit->setShortcut(fGridEditModeRequired ? QKeySequence(Qt::Key_F9) : QKeySequence());
  acDsEdit->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  if (const QIcon x = xImageF(imgErase); !x.isNull()) btnFilterClear->setIcon(x);
}

// For commands that cannot work without a dataset. ShowP, HideP, the filter and the arrow keys
// read ds directly, because they deal with a missing one themselves.
TDataSet* TfrKqAllPnlGrid::xDataSetF() const {
  TDataSet* x = ds->DataSet();
  AssertAssignedP(x, QStringLiteral("DataSet"));
  return x;
}

void TfrKqAllPnlGrid::ShowP() {
  // The base comes first: the frame is already shown when the dataset opens, and an error in
  // opening does not hide it again.
  TfrKqAllPnl::ShowP();
  if (!ds->DataSet()) throw EOwnUnexpected(sFormatSafeF(QStringLiteral("No dataset in [%s]"), {objectName()}));
  ds->DataSet()->Open();
}

void TfrKqAllPnlGrid::HideP() {
  TDataSet* xDs = ds->DataSet();
  if (xDs && xDs->Active()) {
    try {
      // Settles a pending edit while the frame can still be kept. EAbort passes on without a
      // question; another Exception shows its message and asks whether to close anyway.
      xDs->CheckBrowseMode();
    } catch (const EAbort&) {
      throw;
    } catch (const Exception& e) {
      const QString sMsg = e.Message() + QStringLiteral("\r\r") + sTranslateF(QStringLiteral("Trotzdem schließen?"));
      // Anything but yes raises EAbort, so the base HideP is not reached and DoHideP does not free
      // the frame.
      if (iMessageDlgF(sMsg, mtError, {mbYes, mbNo}, 0) != mrYes) throw EAbort();
      // Drops the edit that could not be settled, so closing can go on.
      xDs->Cancel();
    }
  }
  TfrKqAllPnl::HideP();
}

void TfrKqAllPnlGrid::DsRefreshP() { DataSetRefreshP(xDataSetF()); }

void TfrKqAllPnlGrid::DeleteMultiP() {
  TDataSet* xDs = xDataSetF();
  // One transaction; what was deleted before a failure stays deleted.
  TSqlConnection* xConn = xDs->Connection();
  // The deletions share one commit: with 50 selected rows there is one at the end, not 50. Inside
  // a caller's transaction the commit is left to the caller.
  const bool fOwn = xConn && !xConn->InTransaction();
  if (fOwn) xConn->StartTransaction();
  try {
    dgd->IterateSelectedErrorLogP(
        [xDs] {
          xDs->Delete();
          return false;
        },
        nullptr, true, {});
  } catch (...) {
    if (fOwn) xConn->Commit();
    throw;
  }
  if (fOwn) xConn->Commit();
}

void TfrKqAllPnlGrid::FilterChangedP() {
  if (TDataSet* xDs = ds->DataSet()) DataSetTextFilterP(xDs, edFilter->text());
  QPalette p = edFilter->palette();
  // A filled filter line is coloured, so that missing records can be traced to the filter. The
  // colour follows the text even while no dataset is set.
  p.setColor(QPalette::Base, xQColorF(edFilter->text().isEmpty() ? clWindow : xClStyleHighlight));
  edFilter->setPalette(p);
}

bool TfrKqAllPnlGrid::eventFilter(QObject* xObj, QEvent* e) {
  if (xObj == edFilter && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    TDataSet* xDs = ds->DataSet();
    // Plain Up and Down move the current record while the focus and the typed text stay in the
    // filter line. With a modifier, or with a closed or missing dataset, the key goes on to the
    // line edit.
    if (xDs && xDs->Active() && k->modifiers() == Qt::NoModifier &&
        (k->key() == Qt::Key_Down || k->key() == Qt::Key_Up)) {
      GridSafeP(this, [&] {
        if (k->key() == Qt::Key_Down)
          xDs->Next();
        else
          xDs->Prior();
      });
      // The key is used up here; the line edit must not act on it as well.
      return true;
    }
  }
  return TfrKqAllPnl::eventFilter(xObj, e);
}
