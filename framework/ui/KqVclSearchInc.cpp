/*
 * Searches a dataset for the text typed so far, one key per call, and shows that text in a small
 * tool window. fExecuteF is the entry: it fetches the shared window, pauses its close timer,
 * handles one character and starts the timer again. The search text lives in that one window, so
 * it carries over from call to call, whichever dataset is passed, until a backspace or the timer
 * clears it.
 */
#include "KqVclSearchInc.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPainter>
#include <QVBoxLayout>

#include "KqComponent.h"
#include "KqDatasetAll.h"
#include "KqStrings.h"

TfmSearchIncView::TfmSearchIncView()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus) {
  setObjectName(QStringLiteral("fmSearchIncView"));
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  setWindowTitle(sTranslateF(QStringLiteral("Suche")));
  resize(173, 36);
  QPalette p = palette();
  p.setColor(QPalette::Window, QColor(0xDF, 0xFF, 0xFF));
  setPalette(p);
  setAutoFillBackground(true);
  auto* xLay = new QVBoxLayout(this);
  xLay->setContentsMargins(6, 2, 6, 2);
  xLay->setSpacing(0);
  lbTitle = new QLabel(sTranslateF(QStringLiteral("inkrementelle suche...")), this);
  lbTitle->setObjectName(QStringLiteral("lbTitle"));
  lbValue = new QLabel(this);
  lbValue->setObjectName(QStringLiteral("lbValue"));
  QPalette pv = lbValue->palette();
  pv.setColor(QPalette::WindowText, Qt::red);
  lbValue->setPalette(pv);
  xLay->addWidget(lbTitle);
  xLay->addWidget(lbValue);
  tmClose = new QTimer(this);
  tmClose->setInterval(2000);
  tmClose->setSingleShot(true);
  connect(tmClose, &QTimer::timeout, this, [this] {
    tmClose->stop();
    sSearch.clear();
    lbValue->clear();
    hide();
  });
}

namespace {
QPointer<TfmSearchIncView> xInst;
}  // namespace

TfmSearchIncView* TfmSearchIncView::xInstF() {
  // The QPointer turns null when the window is destroyed, so a later call makes a new one instead
  // of using a dangling pointer.
  if (!xInst) {
    // a window of its own: the application owns it and ends it with its own windows
    xInst = new TfmSearchIncView();
    ComponentOwnerSetP(xInst, QCoreApplication::instance());
  }
  return xInst;
}

void TfmSearchIncView::paintEvent(QPaintEvent* e) {
  QWidget::paintEvent(e);
  QPainter xP(this);
  xP.setPen(QPen(QColor(0, 128, 128), 2));
  xP.drawRect(rect().adjusted(1, 1, -1, -1));
}

bool TfmSearchIncView::fExecuteF(QWidget* Sender, TDataSet* xDataSet, const QString& sKeyFields, QChar cin,
                                 TSearchIncOptions eSio) {
  TfmSearchIncView* x = xInstF();
  x->tmClose->stop();
  bool fResult = false;
  try {
    const char16_t u = cin.unicode();
    if (eSio.Contains(sioFindNext)) {
      const TBookmark iKeep = xDataSet->Bookmark();
      xDataSet->DisableControls();
      bool fFound = false;
      try {
        TField* f = xDataSet->FieldByName(sKeyFields);
        const QString& s = x->sSearch;
        // The scan begins after the current record and does not wrap at the end. Only the leading
        // characters count, ignoring case: "ab" matches "Abend".
        while (!s.isEmpty() && !fFound) {
          xDataSet->Next();
          if (xDataSet->Eof()) break;
          fFound = f->AsString().left(s.size()).compare(s, Qt::CaseInsensitive) == 0;
        }
        if (!fFound && xDataSet->BookmarkValid(iKeep)) xDataSet->GotoBookmark(iKeep);
      } catch (...) {
        // The outer handler swallows the exception, so without this the dataset's controls would
        // stay disabled.
        xDataSet->EnableControls();
        throw;
      }
      xDataSet->EnableControls();
    } else if ((u >= 32 && u <= 126) || (u >= 128 && u <= 254)) {
      // The longer text is kept only once Locate has found a record; a key that leads nowhere
      // leaves text and window as they were.
      const QString sCandidate = x->sSearch + cin;
      if (xDataSet->Locate(sKeyFields, sCandidate, {loCaseInsensitive, loPartialKey})) {
        fResult = true;
        x->sSearch = sCandidate;
        x->lbValue->setText(sCandidate);
        if (Sender) {
          QWidget* xClient = Sender;
          if (auto* xArea = qobject_cast<QAbstractScrollArea*>(Sender)) xClient = xArea->viewport();
          x->move(xClient->mapToGlobal(QPoint(0, 0)));
        }
        x->show();
        x->raise();
        if (Sender) Sender->setFocus();
      }
    } else if (u == 8) {
      // Backspace drops the whole text, not just its last character, and does not move the
      // dataset.
      x->sSearch.clear();
      x->lbValue->clear();
    }
  } catch (...) {
    // a failing search changes nothing
  }
  x->tmClose->start();
  return fResult;
}
