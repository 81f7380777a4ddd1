/*
 * Builds the frame that lists recorded tool runs, lets the user annotate one and puts a run's
 * command back into the console. InitP binds the grid to the user database's table and subscribes
 * to the current console's notifier; from then on each notification leads to RefreshVisibleP. The
 * data source's change signal drives NoteShowP, which fills the note editor, and the editor's loss
 * of focus drives NotePostP, which writes the text back. Both directions meet in the current row's
 * Note field.
 */
#include "LasExecStat.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QToolBar>
#include <QVBoxLayout>

#include "DataUser.h"
#include "KqConsole.h"
#include "KqRes.h"
#include "KqDb.h"
#include "KqStrings.h"
#include "KqVclGui.h"
#include "KqVclGridDb.h"
#include "LasConsoleHost.h"

std::function<TdmUser*()> TfrLasExecStat::xDmF;

TfrLasExecStat::TfrLasExecStat(QObject* AOwner) : TfrKqAllPnlGrid(AOwner) {
  xlbTitle->setText(QStringLiteral("Ausführungsstatistik"));
  // What ran stays as it was recorded: the grid shows it, typing searches;
  // only the note below is the user's to write.
  dgd->ReadOnly = true;
  mmoNote = new QPlainTextEdit(pnlBtm);
  mmoNote->setObjectName(QStringLiteral("mmoNote"));
  mmoNote->setPlaceholderText(QStringLiteral("Bemerkung"));
  auto* xLay = new QVBoxLayout(pnlBtm);
  xLay->setContentsMargins(0, 0, 0, 0);
  xLay->addWidget(mmoNote);
  fSpBtmShow = true;
  acCopyToConsole = xActionCreateF(al, QStringLiteral("acCopyToConsole"), QStringLiteral("In Konsole übernehmen"),
                                   imgCopy, [this] {
                                     TDataSet* xDs = ds->DataSet();
                                     if (!xDs || !xDs->Active() || xDs->IsEmpty()) return;
                                     // Tool and arguments are joined by one blank: "abc" and "-i
                                     // x" give "abc -i x".
                                     const QString sCmd = xDs->FieldByName(QStringLiteral("Brekkan"))->AsString() +
                                                          u' ' +
                                                          xDs->FieldByName(QStringLiteral("Arguments"))->AsString();
                                     if (ILasConsole* x = xLasConsoleHostF().xConsoleCurrentF())
                                       x->AddCommandP(sCmd);
                                     else
                                       LogP(QStringLiteral("no console for [") + sCmd + u']', ltWarning);
                                   });
  acCopyToConsole->setToolTip(acCopyToConsole->text());
  tbrMain->addAction(acCopyToConsole);
  // With an empty menu value(0) is null, and insertAction then appends.
  ppm->insertAction(ppm->actions().value(0), acCopyToConsole);
  connect(ds, &TDataSource::dataChanged, this, &TfrLasExecStat::NoteShowP);
  mmoNote->installEventFilter(this);
  // Entering the frame shows the runs up to now.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget* xOld, QWidget* xNew) {
    // Only focus coming from outside refreshes; moving between the grid and the note does not.
    if (xNew && isAncestorOf(xNew) && !(xOld && isAncestorOf(xOld))) RefreshVisibleP();
  });
}

TfrLasExecStat::~TfrLasExecStat() {
  // The notifier may outlive this frame, and its callback captures this, so it must be removed
  // here.
  if (xNoti) xNoti->RemoveP(xNotiProc);
  if (xBase == this) xBase = nullptr;
}

void TfrLasExecStat::InitP() {
  TfrKqAllPnlGrid::InitP();
  SetFreeOnClose(false);
  SetCaption(xlbTitle->text());
  for (QAction* x : {acDsInsert, acDsDuplicate, acDsDeleteAllDbg}) {
    x->setVisible(false);
    x->setEnabled(false);
  }
  // xDmF has to be set before InitP runs; without it no data set is bound here.
  xDm = xDmF ? xDmF() : nullptr;
  if (xDm) {
    ds->SetDataSet(xDm->tbExecStat);
    // the titles are set once the table has opened: fitted after the open
    connect(xDm->tbExecStat, &TDataSet::resetEnd, this,
            [this] { QMetaObject::invokeMethod(this, [this] { TitlesFitP(); }, Qt::QueuedConnection); });
  }
  TitlesFitP();
  if (ILasConsole* x = xLasConsoleHostF().xConsoleCurrentF()) ConsoleNotiSetP(x->xNotiConsoleF());
}

void TfrLasExecStat::TitlesFitP() {
  const QFontMetrics xFm = dgd->horizontalHeader()->fontMetrics();
  for (int i = 0; i < dgd->ColumnCount(); ++i) {
    TColumnEx* x = dgd->Column(i);
    // Columns only grow: a title 70 pixels wide needs 86, so a width of 60 becomes 86 while 100
    // stays.
    const int w = xFm.horizontalAdvance(x->sTitleF()) + 16;
    if (x->Width >= w) continue;
    x->Width = w;
    dgd->setColumnWidth(x->Index(), w);
  }
}

void TfrLasExecStat::LangTransFinalFrP() {
  TfrKqAllPnlGrid::LangTransFinalFrP();
  TitlesFitP();
}

TfrLasExecStat* TfrLasExecStat::xInstF() {
  if (!xBase) xBase = xKqCreateF<TfrLasExecStat>(QCoreApplication::instance());
  return xBase;
}

// Passing null just ends the subscription. The callback is created once and reused, so the
// reference given to RemoveP is the one that was added.
void TfrLasExecStat::ConsoleNotiSetP(TKqNotifier<TConsoleTask*>* x) {
  if (xNoti) xNoti->RemoveP(xNotiProc);
  xNoti = x;
  if (!x) return;
  if (!xNotiProc) xNotiProc = TKqNotifier<TConsoleTask*>::xProcF([this](TConsoleTask* const&) { RefreshVisibleP(); });
  x->AddP(xNotiProc);
}

void TfrLasExecStat::RefreshVisibleP() {
  TDataSet* xDs = ds->DataSet();
  // A refresh skipped while hidden is not queued; focus entering the frame later catches up.
  if (!xDs || !isVisible() || !window()->isVisible()) return;
  DataSetRefreshP(xDs);
}

void TfrLasExecStat::NoteShowP() {
  // While the user is typing, a refresh must not replace unsaved text with the stored note.
  if (mmoNote->hasFocus()) return;
  TDataSet* xDs = ds->DataSet();
  const QScopedValueRollback xGuard(fNoteShowing, true);
  mmoNote->setPlainText(xDs && xDs->Active() && !xDs->IsEmpty()
                            ? xDs->FieldByName(QStringLiteral("Note"))->AsString()
                            : QString());
}

void TfrLasExecStat::NotePostP() {
  TDataSet* xDs = ds->DataSet();
  if (!xDs || !xDs->Active() || xDs->IsEmpty()) return;
  TField* xF = xDs->FieldByName(QStringLiteral("Note"));
  // Unchanged text returns before Edit, so merely leaving the editor writes nothing.
  if (xF->AsString() == mmoNote->toPlainText()) return;
  xDs->Edit();
  xF->SetAsString(mmoNote->toPlainText());
  xDs->Post();
}

bool TfrLasExecStat::eventFilter(QObject* xObj, QEvent* e) {
  if (xObj == mmoNote && e->type() == QEvent::FocusOut) {
    try {
      // Posting can throw, and an exception must not escape into Qt's event dispatch. The event
      // still goes on to the base class.
      NotePostP();
    } catch (...) {
      ApplicationHandleExceptionP(this);
    }
  }
  return TfrKqAllPnlGrid::eventFilter(xObj, e);
}
