/*
 * Lets the user pick a record of a dataset by typing into a text box above a grid. The start
 * callback must supply xDs, because PopupPrepareP opens it and puts fFilterAcceptF in place of its
 * record filter. Typing updates sFilterStr and switches the filter off and on, and hiding the
 * popup restores the former handler. Accepting and cancelling are left to the base class.
 */
#include "KqVclPopupEditTxtDb.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMenu>

#include "KqComponent.h"
#include "KqStrings.h"
#include "KqVclGui.h"

TfrKqPopupEditTxtDb::TfrKqPopupEditTxtDb(QObject* AOwner) : TfrKqPopup(AOwner) {
  setObjectName(QStringLiteral("frKqPopupEditTxtDb"));
  auto* pnlTop = new QWidget(this);
  pnlTop->setObjectName(QStringLiteral("pnlTop"));
  auto* xTopLay = new QHBoxLayout(pnlTop);
  xTopLay->setContentsMargins(0, 0, 0, 0);
  edValue = new QLineEdit(pnlTop);
  edValue->setObjectName(QStringLiteral("edValue"));
  btnRefresh = new QToolButton(pnlTop);
  btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
  btnRefresh->setProperty("ImageIndex", 86);
  btnRefresh->setText(QStringLiteral("R"));
  xTopLay->addWidget(edValue, 1);
  xTopLay->addWidget(btnRefresh);
  ds = new TDataSource(this);
  ds->setObjectName(QStringLiteral("ds"));
  dgd = new TKqVclGridDb(this);
  dgd->setObjectName(QStringLiteral("dgd"));
  dgd->SetOptions({dgTitles, dgIndicator, dgColumnResize});
  // A chooser: its rows are picked, never edited (typing searches).
  dgd->ReadOnly = true;
  dgd->verticalHeader()->setDefaultSectionSize(19);
  dgd->SetDataSource(ds);
  layout()->addWidget(pnlTop);
  layout()->addWidget(dgd);
  resize(300, 220);
  mniRefresh = ppm->addAction(sTranslateF(QStringLiteral("Aktualisieren")));
  mniRefresh->setObjectName(QStringLiteral("mniRefresh"));
  dgd->SetPopupMenu(ppm);
  auto xRefreshP = [this] { GridSafeP(this, [this] { DataSetRefreshP(xDs); }); };
  connect(mniRefresh, &QAction::triggered, this, xRefreshP);
  connect(btnRefresh, &QToolButton::clicked, this, xRefreshP);
  connect(edValue, &QLineEdit::textChanged, this, [this](const QString& s) {
    sFilterStr = s.toUpper();
    // Before the dataset is open the text is only stored; fFilterAcceptF reads it once records are
    // filtered.
    if (xDs && xDs->Active()) GridSafeP(this, [this] {
        xDs->SetFiltered(false);
        xDs->SetFiltered(true);
      });
  });
  edValue->installEventFilter(this);
  dgd->viewport()->installEventFilter(this);
  SetSizeAble(true);
}

void TfrKqPopupEditTxtDb::PopupPrepareP() {
  TfrKqPopup::PopupPrepareP();
  // The exception leaves ShowAtP before show(), so the popup does not appear without a dataset.
  if (!xDs) throw EOwnUnexpected(sCompInfoF(this) + QStringLiteral(": no dataset"));
  ds->SetDataSet(xDs);
  xDs->Open();
  // Preparing twice without a hide between must not save the popup's own handler as the backup, or
  // the original would be lost.
  if (!fFilterTaken) {
    xFilterBackup = xDs->OnFilterRecord;
    fFilterTaken = true;
  }
  xDs->OnFilterRecord = [this](TDataSet*, bool& fAccept) { fAccept = fFilterAcceptF(); };
  edValue->setFocus();
  // FocusSetP runs after the showing and takes this control instead of searching for one.
  xFocusedControl = edValue;
}

bool TfrKqPopupEditTxtDb::fFilterAcceptF() {
  // Both sides are upper-cased: typing "mey" stores "MEY", which is found within "Meyer". Columns
  // without a field are passed over.
  if (sFilterStr.isEmpty()) return true;
  for (int i = 0; i < dgd->ColumnCount(); ++i)
    if (TField* f = dgd->Column(i)->Field())
      if (f->AsString().toUpper().contains(sFilterStr)) return true;
  return false;
}

void TfrKqPopupEditTxtDb::FilterGiveBackP() {
  // Does nothing when no filter was taken, so repeated hides do no harm. xDs is a plain pointer:
  // the dataset must live until the popup has been hidden.
  if (!fFilterTaken || !xDs) return;
  xDs->OnFilterRecord = xFilterBackup;
  fFilterTaken = false;
}

void TfrKqPopupEditTxtDb::hideEvent(QHideEvent* e) {
  TfrKqPopup::hideEvent(e);
  // Every way out gives the dataset's record filter back; it stays filtered.
  FilterGiveBackP();
}

bool TfrKqPopupEditTxtDb::eventFilter(QObject* xObj, QEvent* e) {
  // A double click on a row picks it, as Return does.
  if (xObj == dgd->viewport() && e->type() == QEvent::MouseButtonDblClick &&
      static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton &&
      dgd->indexAt(static_cast<QMouseEvent*>(e)->position().toPoint()).isValid()) {
    HideP(false);
    return true;
  }
  if (xObj == edValue && e->type() == QEvent::KeyPress && xDs && xDs->Active()) {
    auto* k = static_cast<QKeyEvent*>(e);
    // Plain Up and Down move the record while the keyboard stays in the text box, so typing can go
    // on.
    if (k->modifiers() == Qt::NoModifier && (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down)) {
      GridSafeP(this, [&] {
        if (k->key() == Qt::Key_Up)
          xDs->Prior();
        else
          xDs->Next();
      });
      return true;
    }
  }
  return TfrKqPopup::eventFilter(xObj, e);
}
