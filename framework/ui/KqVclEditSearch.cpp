/*
 * Builds a search field from an editable combo box and three buttons. Text enters through
 * EditCommitP, which hands it to SetValueText; DoChangeP then brings the box and buttons in line
 * with the value and calls OnCbxChange. The next and previous buttons act on the editor in xTe and
 * do nothing while it is null.
 */
#include "KqVclEditSearch.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QToolBar>

#include "KqComponent.h"
#include "KqPaintBox.h"
#include "KqRes.h"
#include "KqVclGui.h"
#include "KqVclTextEditor.h"

TfrKqEditSearch::TfrKqEditSearch(QObject* AOwner) : TfrKqEdit(AOwner) {
  lbValue->setText(QString());
  pbxSearch = new TKqPaintBox(pnlEdit, QStringLiteral("pbxSearch"));
  pbxSearch->setFixedSize(16, 16);
  pbxSearch->setToolTip(QStringLiteral("Suche"));
  pbxSearch->OnPaint = [](QPainter& p) { p.drawPixmap(0, 0, xImageF(imgSearch).pixmap(16, 16)); };
  xcbxSearch = new QComboBox(pnlEdit);
  xcbxSearch->setObjectName(QStringLiteral("xcbxSearch"));
  xcbxSearch->setEditable(true);
  // Return must not add the typed text to the list by itself.
  xcbxSearch->setInsertPolicy(QComboBox::NoInsert);
  xcbxSearch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  pbxSearch->OnClick = [this] { FocusSafeP(xcbxSearch); };
  tbrSearch = new QToolBar(pnlEdit);
  tbrSearch->setObjectName(QStringLiteral("tbrSearch"));
  tbrSearch->setIconSize(QSize(16, 16));
  acSearchClear = xActionCreateF(al, QStringLiteral("btnSearchClear"), QString(), imgClear, [this] {
    // The value is emptied before the focus moves, so a focus change records the empty text as its
    // starting point.
    SetValueText(QString());
    FocusSafeP(xcbxSearch);
    ChangeByEditP();
  });
  acSearchClear->setToolTip(QStringLiteral("Suche löschen"));
  acSearchNext = xActionCreateF(al, QStringLiteral("btnSearchNext"), QStringLiteral(">"), -1, [this] {
    if (xTe) xTe->fSearchNextF();
  });
  acSearchNext->setToolTip(QStringLiteral("Nächstes Ergebnis (F3)"));
  acSearchPrev = xActionCreateF(al, QStringLiteral("btnSearchPrev"), QStringLiteral("<"), -1, [this] {
    if (xTe) xTe->fSearchPrevF();
  });
  acSearchPrev->setToolTip(QStringLiteral("Vorhergehendes Ergebnis (F4)"));
  for (QAction* x : {acSearchClear, acSearchNext, acSearchPrev}) {
    TagSetP(x, -1);  // not logged: used while typing
    tbrSearch->addAction(x);
    // The value starts empty; DoChangeP enables the buttons once there is text.
    x->setEnabled(false);
  }
  pnlEdit->layout()->addWidget(pbxSearch);
  pnlEdit->layout()->addWidget(xcbxSearch);
  pnlEdit->layout()->addWidget(tbrSearch);
  resize(260, 26);
  xcbxSearch->lineEdit()->installEventFilter(this);
}

void TfrKqEditSearch::InitP() {
  TfrKqEdit::InitP();
  SetWidthCaptionFix(true);
  SetCaptionHide(true);
}

void TfrKqEditSearch::DoChangeP() {
  TfrKqEdit::DoChangeP();
  // Text that came from the box itself is equal here and stays untouched; setting it again would
  // move the cursor to the end while the user types.
  if (xcbxSearch->currentText() != sValueTxtInt) xcbxSearch->setEditText(sValueTxtInt);
  for (QAction* x : {acSearchClear, acSearchNext, acSearchPrev}) x->setEnabled(!sValueTxtInt.isEmpty());
  // Called last, so the handler finds the box and buttons already matching the value.
  if (OnCbxChange) OnCbxChange(this);
}

void TfrKqEditSearch::EditCommitP() {
  SetValueText(xcbxSearch->currentText());
}

void TfrKqEditSearch::ChangeByEditP() {
  // The comparison is with the text recorded at FocusIn, so merely passing through the box causes
  // no commit.
  if (xcbxSearch->currentText() != sEditValueTxt) EditCommitP();
}

bool TfrKqEditSearch::eventFilter(QObject* xObj, QEvent* e) {
  // xcbxSearch is null until the constructor has made it, so it is tested before its line edit is
  // asked for.
  if (xcbxSearch && xObj == xcbxSearch->lineEdit() && e->type() == QEvent::FocusIn)
    sEditValueTxt = xcbxSearch->currentText();
  return TfrKqEdit::eventFilter(xObj, e);
}
