/*
 * Implements the grids' in-cell editors as popups: a bare text box, and a text box that filters a
 * lookup grid below it. EditP stores the cell's parameters, PopupPrepareP takes over the cell's
 * rectangle, PopupBeforeShowP loads the old value, and PopupExitP leaves the text in ValueNew for
 * EditEndP to write. The popups are reused, so the lookup dataset and its columns stay from one
 * opening to the next.
 */
#include "KqVclPe.h"

#include <QKeyEvent>
#include <QVBoxLayout>

#include "KqDatasetAll.h"
#include "KqDb.h"
#include "KqVclGridDb.h"

TfrKqPeBase::TfrKqPeBase(QObject* AOwner) : TfrKqPopup(AOwner) {}

void TfrKqPeBase::PopupPrepareP() {
  if (!xEditParam) return;
  const QRect& r = xEditParam->Rect;
  // QRect's right and bottom are the last pixels inside: left 10 and width 100 give 109, so 1 is
  // added to reach the outer edge at 110.
  PopupRect = TRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

void TfrKqPeBase::EditStartTextP(QLineEdit* xEd) {
  xEd->setText(xEditParam ? xEditParam->ValueOld.toString() : QString());
  xEd->setCursorPosition(static_cast<int>(xEd->text().size()));
  xEd->deselect();
}

TfrKqPeTxt::TfrKqPeTxt(QObject* AOwner) : TfrKqPeBase(AOwner) {
  setObjectName(QStringLiteral("frKqPeTxt"));
  ed = new QLineEdit(this);
  ed->setObjectName(QStringLiteral("ed"));
  ed->setFrame(false);
  layout()->addWidget(ed);
  resize(116, 23);
  PopupAlign = paAbsRect;
}

void TfrKqPeTxt::PopupBeforeShowP() {
  EditStartTextP(ed);
  // Has to follow EditStartTextP, which clears the selection.
  if (AutoSelect) ed->selectAll();
  xFocusedControl = ed;
}

void TfrKqPeTxt::PopupExitP() {
  if (xEditParam) xEditParam->ValueNew = ed->text();
}

TfrKqPeDbList::TfrKqPeDbList(QObject* AOwner) : TfrKqPeBase(AOwner) {
  setObjectName(QStringLiteral("frKqPeDbList"));
  ed = new QLineEdit(this);
  ed->setObjectName(QStringLiteral("ed"));
  ds = new TDataSource(this);
  ds->setObjectName(QStringLiteral("ds"));
  dgd = new TKqVclGridDb(this);
  dgd->setObjectName(QStringLiteral("dgd"));
  dgd->ReadOnly = true;
  dgd->SetOptions({dgRowSelect});
  dgd->verticalHeader()->setDefaultSectionSize(19);
  dgd->ColWidthAuto = TColWidthAuto::cwNone;
  layout()->addWidget(ed);
  layout()->addWidget(dgd);
  resize(200, 160);
  PopupAlign = paAbsTopLeftRect;
  iWidthOffs = iGridScrollBarWidthF() + 8;
  ed->installEventFilter(this);
  connect(dgd, &QAbstractItemView::clicked, this, [this] { SelectionTakeP(); });
  // Typing in the edit filters the dataset and so changes its data too; without the focus test
  // that could overwrite the text being typed.
  connect(ds, &TDataSource::dataChanged, this, [this] {
    if (dgd->hasFocus()) SelectionTakeP();
  });
  connect(dgd, &QAbstractItemView::doubleClicked, this, [this] { HideP(false); });
}

void TfrKqPeDbList::PopupPrepareP() {
  TfrKqPeBase::PopupPrepareP();
  SetSizeAble(true);
}

void TfrKqPeDbList::PopupBeforeShowP() {
  dgd->SetDataSource(ds);
  TDataSet* xLookup = xEditParam ? xEditParam->Lookupsource.data() : nullptr;
  if (xLookup && ds->DataSet() != xLookup) {
    ds->SetDataSet(xLookup);
    dgd->SetDataSource(ds);
    dgd->ColumnsClearP();
    // Empty widths keep their place, unlike empty fields: "A;B;C" with "40;;80" gives 40, 64 and
    // 80. Missing or unreadable widths become 64 as well.
    const QStringList asFields = xEditParam->ListFields.split(u';', Qt::SkipEmptyParts);
    const QStringList asWidths = xEditParam->ListWidths.split(u';');
    int iSum = 0;
    for (int i = 0; i < asFields.size(); ++i) {
      TColumnEx* x = dgd->ColumnAdd(asFields[i].trimmed());
      bool fOk = false;
      const int w = i < asWidths.size() ? asWidths[i].trimmed().toInt(&fOk) : 0;
      x->Width = fOk ? w : 64;
      dgd->setColumnWidth(x->Index(), x->Width);
      iSum += x->Width;
    }
    resize(std::max(iSum + iWidthOffs, 44), height());
    TGridOptions se = dgd->Options();
    if (asFields.size() < 3) {
      se.Exclude(dgTitles).Exclude(dgColumnResize);
    } else {
      se.Include(dgTitles).Include(dgColumnResize);
    }
    dgd->SetOptions(se);
  }
  if (xLookup) {
    // Remembered before typing can replace the filter; PopupExitP puts it back.
    sFilterBkup = xLookup->Filtered() ? xDataSetExtF(xLookup)->sFilterAct : QString();
    xLookup->Open();
  }
  EditStartTextP(ed);
  xFocusedControl = ed;
}

// KeyField decides which value is taken, the first column only when no KeyField is given. With no
// open dataset, no record or no such field the text stays.
void TfrKqPeDbList::SelectionTakeP() {
  TDataSet* xDs = ds->DataSet();
  if (!xDs || !xDs->Active() || xDs->IsEmpty()) return;
  TField* f = nullptr;
  if (xEditParam && !xEditParam->KeyField.isEmpty())
    f = xDs->FindField(xEditParam->KeyField);
  else if (dgd->ColumnCount() > 0)
    f = dgd->Column(0)->Field();
  if (f) ed->setText(f->AsString());
}

bool TfrKqPeDbList::eventFilter(QObject* xObj, QEvent* e) {
  if (xObj == ed && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    TDataSet* xDs = ds->DataSet();
    if (xDs && xDs->Active() && (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down)) {
      // Up enters the list from its end, Down from its start. The focus moves to the grid, which
      // makes PopupExitP take the record.
      if (k->key() == Qt::Key_Up)
        xDs->Last();
      else
        xDs->First();
      dgd->setFocus();
      return true;
    }
  }
  // On release the edit already holds the typed character; on press it would still be missing from
  // the filter.
  if (xObj == ed && e->type() == QEvent::KeyRelease) {
    if (TDataSet* xDs = ds->DataSet()) GridSafeP(this, [&] { DataSetTextFilterP(xDs, ed->text()); });
  }
  return TfrKqPeBase::eventFilter(xObj, e);
}

void TfrKqPeDbList::PopupExitP() {
  TDataSet* xDs = ds->DataSet();
  // A single remaining record counts as chosen even while the edit has the focus; otherwise the
  // typed text is kept. The record must be read before the old filter returns, since that can
  // change the current record.
  if (dgd->hasFocus() || (xDs && xDs->Active() && xDs->RecordCount() == 1)) SelectionTakeP();
  if (xEditParam) xEditParam->ValueNew = ed->text();
  if (xDs && !sFilterBkup.isEmpty()) DataSetTextFilterP(xDs, sFilterBkup);
}
