/*
 * Shows log entries as coloured text lines and keeps the view at the newest entry while the user
 * stays near the end. The constructor builds the controls and actions, InitP creates the hidden
 * editor, and InitOkP swaps it in for the plain memo. DoLogP therefore has two targets, and
 * fInitOk decides which one gets the line. For each line that goes into the editor the entry's
 * time also goes into xDtBuffer, from which iDurationBarWidthF works out the bar that the paint
 * callback draws.
 */
#include "KqVclFrLogTxt.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDockWidget>
#include <QFileDialog>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QToolBar>
#include <QVBoxLayout>
#include <cmath>

#include "KqGui.h"
#include "KqIOUtils.h"
#include "KqMainUi.h"
#include "KqNumbers.h"
#include "KqRes.h"
#include "KqSafeFile.h"
#include "KqStrings.h"
#include "KqVclGui.h"
#include "KqVclTextEditor.h"

namespace {

// Two limits instead of one, so that a full log is cut in blocks of about 1,000 lines and not at
// each new entry.
constexpr int iLinesMax = 99999, iLinesKeep = 99000;

}  // namespace

// The editor does not exist yet when this returns: text stays null until InitP, while the actions
// made here already refer to it. They must not be triggered before that.
TfrKqLogTxt::TfrKqLogTxt(QObject* AOwner) : TfrKq(AOwner) {
  auto* xLay = new QVBoxLayout(this);
  xLay->setContentsMargins(0, 0, 0, 0);
  xLay->setSpacing(0);
  pnlCli = new QWidget(this);
  pnlCli->setObjectName(QStringLiteral("pnlCli"));
  auto* xCliLay = new QVBoxLayout(pnlCli);
  xCliLay->setContentsMargins(0, 0, 0, 0);
  xmmoPre = new QPlainTextEdit(pnlCli);
  xmmoPre->setObjectName(QStringLiteral("xmmoPre"));
  xmmoPre->setReadOnly(true);
  xCliLay->addWidget(xmmoPre);
  pnlCtrl = new QWidget(this);
  pnlCtrl->setObjectName(QStringLiteral("pnlCtrl"));
  auto* xCtrlLay = new QHBoxLayout(pnlCtrl);
  xCtrlLay->setContentsMargins(0, 0, 0, 0);
  tbrBtm = new QToolBar(pnlCtrl);
  tbrBtm->setObjectName(QStringLiteral("tbrBtm"));
  tbrBtm->setIconSize(QSize(16, 16));
  xmmoDetail = new QPlainTextEdit(pnlCtrl);
  xmmoDetail->setObjectName(QStringLiteral("xmmoDetail"));
  xmmoDetail->setReadOnly(true);
  xmmoDetail->setFrameShape(QFrame::NoFrame);
  xmmoDetail->setFixedHeight(36);
  QPalette xPal = xmmoDetail->palette();
  xPal.setColor(QPalette::Base, xQColorF(clInfoBk));
  xPal.setColor(QPalette::Text, Qt::gray);
  xmmoDetail->setPalette(xPal);
  xcbxDebug = new QCheckBox(pnlCtrl);
  xcbxDebug->setObjectName(QStringLiteral("xcbxDebug"));
  xcbxDebug->setToolTip(QStringLiteral("Log verbose"));
  xcbxDebug->setChecked(fDebugMode);
  connect(xcbxDebug, &QCheckBox::clicked, this, [this] { fDebugMode = xcbxDebug->isChecked(); });
  xCtrlLay->addWidget(tbrBtm);
  xCtrlLay->addWidget(xmmoDetail, 1);
  xCtrlLay->addWidget(xcbxDebug);
  xLay->addWidget(pnlCli, 1);
  xLay->addWidget(pnlCtrl);

  acLogClear =
      xActionCreateF(al, QStringLiteral("acLogClear"), QStringLiteral("Protokoll leeren"), imgClear, [this] {
        // Both are cleared because the entries are in the memo before InitOkP and in the editor
        // after it.
        xmmoPre->clear();
        text->clear();
      });
  acLogExport =
      xActionCreateF(al, QStringLiteral("acLogExport"), QStringLiteral("Export..."), imgOpen, [this] {
        const QString sFn =
            QFileDialog::getSaveFileName(this, QString(), sDataDirF() + xKqInstanceF().sProject + ".log",
                                         QStringLiteral("Log file (*.log);;All files (*.*)"));
        // A cancelled dialog returns an empty name; the abort leaves the handler before a file is
        // written.
        if (sFn.isEmpty()) throw EAbort();
        TKqSafeFile::WriteAllP(sFn, text->toPlainText().toUtf8());
      });
  acScrollToLast =
      xActionCreateF(al, QStringLiteral("acScrollToLast"), QStringLiteral("Zu letztem Eintrag"), -1, [this] {
        if (acScrollToLast->isChecked()) ScrollToLastP();
      });
  acScrollToLast->setCheckable(true);
  acScrollToLast->setChecked(true);
  acDrawDurationBar =
      xActionCreateF(al, QStringLiteral("acDrawDurationBar"), QStringLiteral("Dauer anzeigen"), -1,
                     [this] { text->viewport()->update(); });
  acDrawDurationBar->setCheckable(true);
  xacLogEntryDel =
      xActionCreateF(al, QStringLiteral("xacLogEntryDel"), QStringLiteral("delete entry"), -1, [this] {
        QTextCursor c = text->textCursor();
        // Qt's block selection takes in the separator before the block, so removing it closes the
        // gap and leaves no empty line behind.
        c.select(QTextCursor::BlockUnderCursor);
        c.removeSelectedText();
      });
  xacLogEntryDel->setVisible(false);
  for (QAction* x : {acLogClear, acLogExport, acScrollToLast, acDrawDurationBar}) tbrBtm->addAction(x);
  for (QAction* x : {acDrawDurationBar, acLogClear, acLogExport, xacLogEntryDel}) ppm->addAction(x);
}

TfrKqLogTxt::~TfrKqLogTxt() {
  // The global sink may have been pointed at another log by now; it is reset only if it would
  // otherwise dangle.
  if (xKqLogSink == this) xKqLogSink = nullptr;
}

// The editor is filled in and wired up but stays hidden, because DoLogP keeps writing to the memo
// until InitOkP.
void TfrKqLogTxt::InitP() {
  TfrKq::InitP();
  text = new TKqTextEditor(pnlCli);
  text->setObjectName(QStringLiteral("xtextLog"));
  text->InitP(tesmFrame, nullptr);
  if (fmRes) fmRes->TextEditorSetDefaultP(text);
  text->setReadOnly(true);
  text->OnClick = [this] {
    if (text->CaretLine() >= 0) xmmoDetail->setPlainText(text->LineText(text->CaretLine()));
  };
  text->Highlighter()->OnLineColors = [](int, const QString& s, QColor& xFg, QColor& xBg) {
    // The type letter sits at index 19: 5 digits, a blank, 12 characters of time and a blank come
    // before it. Shorter lines have no such letter and are coloured as ltInfo.
    const TLogType e = s.size() > 19 ? eLogTypeOfCharF(s.at(19)) : ltInfo;
    xFg = xQColorF(xClLogFont[e]);
    xBg = xQColorF(xClLogBack[e]);
    return true;
  };
  text->OnAfterLinePaint = [this](QPainter& p, int iLine, const QRect& r) {
    // The bar is 3 pixels high, starts 45 pixels from the line's left edge and is drawn after the
    // text, so it lies on top of it.
    if (const int w = iDurationBarWidthF(iLine); w > 0)
      p.fillRect(QRect(r.left() + 45, r.top(), w, 3), Qt::yellow);
  };
  connect(text, &TTextEditor::TopLineChanged, this, [this](int iTop) { FollowModeP(iTop); });
  text->FontSizeSetP(7);
  text->xPpm->addActions(ppm->actions());
  text->hide();
  pnlCli->layout()->addWidget(text);
}

// Moves the early entries over in one go. Their times were never put into xDtBuffer, so only lines
// logged from here on can have a duration bar on both ends of the measured gap.
void TfrKqLogTxt::InitOkP() {
  text->FontSizeSetP(9);
  xmmoPre->hide();
  text->show();
  fInitOk = true;
  if (!xmmoPre->toPlainText().isEmpty()) text->setPlainText(xmmoPre->toPlainText());
  ScrollToLastP();
  xmmoPre->clear();
}

// Line breaks have to go, since the colouring and the duration bar both rely on one line per
// entry. "a\r\nb" becomes "a b", but a lone "\n" leaves no blank: "a\nb" becomes "ab".
QString TfrKqLogTxt::sLogLineF(qint64 iCnt, TDateTime xDt, TLogType eLt, const QString& sIn) {
  QString s = sIn;
  s.replace(u'\r', u' ');
  s.remove(u'\n');
  return sPadLeftF(5, QString::number(iCnt)) + u' ' + sTimeMsF(xDt) + u' ' + acLogTypeChar[eLt] + u' ' + s;
}

void TfrKqLogTxt::DoLogP(const QString& sIn, TLogType eLt, TLogOptionSet seLos, QObject*) {
  if (QCoreApplication::closingDown()) return;
  // Only the text is compared, not the log type, and the list is kept for the life of the view.
  // Texts with changing parts, such as a counter, therefore count as new each time.
  if (seLos.Contains(loOnce)) {
    if (xSlOnce.contains(sIn)) return;
    xSlOnce.append(sIn);
  }
  // The counter goes from 99999 back to 1; a sixth digit would push the type letter away from
  // index 19.
  if (++iCnt > 99999) iCnt = 1;
  const TDateTime xNow = Now();
  const QString sLine = sLogLineF(iCnt, xNow, eLt, sIn);
  if (!fInitOk) {
    xmmoPre->appendPlainText(sLine);
    return;
  }
  // At 100,000 lines the cursor selects the first 1,000 and removes them, which leaves 99,000
  // before the new line is added.
  if (text->LineCount() > iLinesMax) {
    QTextCursor c(text->document());
    c.movePosition(QTextCursor::Start);
    c.movePosition(QTextCursor::Down, QTextCursor::KeepAnchor, text->LineCount() - iLinesKeep);
    c.removeSelectedText();
  }
  text->appendPlainText(sLine);
  xDtBuffer.Add(xNow);
  // Comes after the append, so that the scroll bar's maximum already counts the new line.
  if (acScrollToLast->isChecked()) ScrollToLastP();
}

void TfrKqLogTxt::ScrollToLastP() {
  text->verticalScrollBar()->setValue(text->verticalScrollBar()->maximum());
  text->viewport()->update();
}

// Switches following off when the user scrolls up and on again at the end. With 100 lines and 20
// visible, m is 81: a top line below 76 switches it off, 80 or more switches it on, and 76 to 79
// change nothing, so small movements do not make it flicker.
void TfrKqLogTxt::FollowModeP(int iTop) {
  const int m = text->LineCount() - text->VisibleLineCount() + 1;
  if (iTop < m - 5)
    acScrollToLast->setChecked(false);
  else if (iTop >= m - 1)
    acScrollToLast->setChecked(true);
}

int TfrKqLogTxt::iDurationBarWidthF(int iLine) const {
  if (!acDrawDurationBar->isChecked() || !text) return 0;
  // Lines are counted back from the newest, which is 0, as the ring holds only recent times. The
  // limit of 999 keeps k + 1 within its 1,000 places.
  const int k = text->LineCount() - 1 - iLine;
  if (k < 0 || k >= 999) return 0;
  const TDateTime a = xDtBuffer.Get(static_cast<unsigned>(k)),
                  b = xDtBuffer.Get(static_cast<unsigned>(k + 1));
  if (a == 0 || b == 0) return 0;
  // Times are in days, hence 86400. The bar grows 30 pixels per second: half a second gives 15,
  // and from about 3.3 seconds on it stays at 100. A clock that was set back gives a negative gap
  // and thus 0.
  const double dSec = (a - b) * 86400.0;
  return static_cast<int>(std::min<int64_t>(100, std::max<int64_t>(0, Round(dSec * 30))));
}

void TfrKqLogTxt::LogShowP() {
  // Inside a dock the dock itself must be made visible first; showing only this frame would have
  // no effect in a hidden parent.
  if (auto* x = qobject_cast<QDockWidget*>(parentWidget())) {
    x->setVisible(true);
    if (IKqMainUi* xMain = xKqMainUiF()) xMain->DockPanelShowP(x);
  }
  show();
}
