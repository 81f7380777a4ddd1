/*
 * Shows the output of one console run in a read-only or typable text pane, with its colours, its
 * saving and its comparison with other panes. Chunks enter through TxtAddP, which judges them for
 * error words at once and either inserts them or queues them in xBehind, from where a
 * zero-interval timer feeds them piece by piece to AppendP. ConsoleDoneP holds the finish back
 * until that queue is empty, so DoneP sees the whole text. ColorsP derives background and
 * highlighter from the shared flags fCompare, fDone and the item's result, so it must run again
 * after one of them changes. Comparison works on a word index that is built on demand and thrown
 * away when output is added.
 */
#include "LasConsoleRes.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <string_view>

#include "KqConsole.h"
#include "KqConsoleWrap.h"
#include "KqDates.h"
#include "KqExceptions.h"
#include "KqFormat.h"
#include "KqIOUtils.h"
#include "KqLang.h"
#include "KqOwnFileRead.h"
#include "KqSafeFile.h"
#include "KqStrings.h"
#include "KqVclGui.h"
#include "KqVclMsg.h"
#include "KqVclTextEditor.h"
#include "KqWindows.h"
#include "LasConsoleHost.h"
#include "LasRunItem.h"
#include "KqCmdLine.h"

namespace {

// Also the budget of characters that TxtAddP may insert directly before the next slice or ClearP
// resets it.
constexpr qsizetype iPieceMax = 32 * 1024;  // characters appended in one edit
// When a seven-letter word is split between two chunks, at most six of its letters lie on either
// side of the cut.
constexpr qsizetype iJudgeTailMax = 6;      // "warning" less one letter

// The words of a line, separated by blanks.
QStringList xWordsF(const QString& s) {
  // Only the blank separates, so a tab stays inside its word; CompareTokensP cuts its words at the
  // same character.
  return s.split(u' ', Qt::SkipEmptyParts);
}

// The pane's highlighter definition and colours beside the program, read once.
const QByteArray& xResFileF(const QString& sName) {
  // The cache lives as long as the program. The returned reference points into it, and a later
  // insert may move the entries, so use it before asking for another name.
  static QHash<QString, QByteArray> xFiles;
  auto it = xFiles.find(sName);
  if (it == xFiles.end()) {
    const QString sFn = sProgramDirF() + u'/' + sName;
    const TKqOwnFileRead x = xOwnFileReadF(sFn);
    // Both failures end as an empty entry in the cache, so a missing or unreadable file is logged
    // once and not tried again.
    if (x.fAbsent)
      LogP(QStringLiteral("highlighter not found: ") + sFn, ltError);
    else if (!x.fReadF())
      LogP(QStringLiteral("highlighter: ") + x.sWhy, ltError);
    it = xFiles.insert(sName, x.fReadF() ? x.xData : QByteArray());
  }
  return *it;
}

// Gives the form searched for in the scheme text, such as "#A6F1A6" for the ok colour; the alpha
// part is left out.
QString sHexF(const QColor& c) {
  return c.name(QColor::HexRgb).toUpper();
}

}  // namespace

// The lines of a pane for comparison: the lines themselves, and for every
// word (lower case) the lines that hold it.
struct TfrLasConsoleRes::TCompIndex {
  // Position in this list is the block number in the text, and xWordLines refers to lines by it.
  QStringList xLines;
  // Holds the lines with their letter case, so an exact match is case-sensitive while the word
  // search is not.
  QSet<QString> xExact;
  // A line stands once under each of its words, even if it repeats the word.
  QHash<QString, QList<int>> xWordLines;
  // Mutable and kept between calls so that the const search need not allocate a score per line
  // each time it is asked.
  mutable std::vector<int> aScore;  // working space of the similarity search
};

TfrLasConsoleRes::TfrLasConsoleRes(QObject* AOwner, TLasRunItem* xLri)
    : TfrKq(AOwner), xLriObj(xLri), tmAppend(new QTimer(this)) {
  resize(400, 200);
  auto* xLay = new QVBoxLayout(this);
  xLay->setContentsMargins(0, 0, 0, 0);
  xLay->setSpacing(0);
  pnlTop = new QWidget(this);
  pnlTop->setObjectName(QStringLiteral("pnlTop"));
  pnlTop->setFixedHeight(22);
  pnlTop->setAutoFillBackground(true);
  pnlTop->setBackgroundRole(QPalette::Window);
  auto* xTop = new QHBoxLayout(pnlTop);
  xTop->setContentsMargins(0, 0, 2, 0);
  xTop->setSpacing(2);
  tbrCRes = new QWidget(pnlTop);
  tbrCRes->setObjectName(QStringLiteral("tbrCRes"));
  auto* xTbr = new QHBoxLayout(tbrCRes);
  xTbr->setContentsMargins(0, 0, 0, 0);
  xTbr->setSpacing(0);
  edCmd = new QLineEdit(pnlTop);
  edCmd->setObjectName(QStringLiteral("edCmd"));
  edCmd->setReadOnly(true);
  edCmd->setFrame(false);
  xlbDuration = new QLabel(pnlTop);
  xlbDuration->setObjectName(QStringLiteral("xlbDuration"));
  // At least the designed widths, wide enough for "59.999 sec." and the line
  // count of a full pane.
  xlbDuration->setFixedWidth(std::max(62, xlbDuration->fontMetrics().horizontalAdvance(QStringLiteral("59.999 sec.")) + 4));
  xlbLines = new QLabel(pnlTop);
  xlbLines->setObjectName(QStringLiteral("xlbLines"));
  xlbLines->setFixedWidth(std::max(60, xlbLines->fontMetrics().horizontalAdvance(QStringLiteral("2000000 Zeilen")) + 4));
  xlbLines->setToolTip(QStringLiteral("Anzahl Ausgabezeilen"));
  for (QLabel* x : {xlbDuration, xlbLines}) x->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  xTop->addWidget(tbrCRes);
  xTop->addWidget(edCmd, 1);
  xTop->addWidget(xlbDuration);
  xTop->addWidget(xlbLines);
  textRes = new TKqTextEditor(this);
  textRes->setObjectName(QStringLiteral("xtextRes"));
  xLay->addWidget(pnlTop);
  xLay->addWidget(textRes, 1);

  acCopyOutToClipboard = xActionCreateF(al, QStringLiteral("acCopyOutToClipboard"),
                                        QStringLiteral("Text in Zwischenablage kopieren"), imgCopy,
                                        [this] { QApplication::clipboard()->setText(textRes->toPlainText()); });
  // Taking the pin off counts as a wish to close, so the close check runs at once; setting it only
  // changes the icon.
  acPin = xActionCreateF(al, QStringLiteral("acPin"), QStringLiteral("Anheften"), imgPin, [this] {
    acPin->setIcon(xImageF(acPin->isChecked() ? imgPinned : imgPin));
    if (!acPin->isChecked()) CloseCheckP();
  });
  acPin->setCheckable(true);
  acSaveToFile = xActionCreateF(al, QStringLiteral("acSaveToFile"), QStringLiteral("Speichern in Datei"), imgSave,
                                [this] { SaveToFileP(); });
  acResCompare = xActionCreateF(al, QStringLiteral("acResCompare"), QStringLiteral("Vergleichen"), imgCompare,
                                [this] { ResCompareP(acResCompare->isChecked()); });
  acResCompare->setToolTip(QStringLiteral("Ergebnisse vergleichen"));
  acResCompare->setCheckable(true);
  acResCompareExtern = xActionCreateF(al, QStringLiteral("acResCompareExtern"), QStringLiteral("Extern Vergleichen"),
                                      -1, [this] { ResCompareExternP(); });
  acResCompareExtern->setToolTip(QStringLiteral("Ergebnisse extern vergleichen"));
  acSelectCommand = xActionCreateF(al, QStringLiteral("acSelectCommand"), QStringLiteral("Befehlszeile markieren"),
                                   -1, [this] {
                                     if (xLriObj && xSelectLriF) xSelectLriF(xLriObj);
                                   });
  acSelectCommand->setToolTip(QStringLiteral("Zugehörige Befehlszeile markieren"));
  // xButtonF finds a button through its default action, and WidthRuleP relies on these actions
  // having one.
  for (QAction* x : {acPin, acCopyOutToClipboard, acSaveToFile, acResCompare}) {
    auto* xBtn = new QToolButton(tbrCRes);
    xBtn->setDefaultAction(x);
    xBtn->setAutoRaise(true);
    // Keeps the keyboard focus in the text, where keys may be going to a running program.
    xBtn->setFocusPolicy(Qt::NoFocus);
    xBtn->setIconSize(QSize(16, 16));
    xBtn->setToolButtonStyle(Qt::ToolButtonIconOnly);
    xTbr->addWidget(xBtn);
  }
  for (QAction* x : {acCopyOutToClipboard, acSaveToFile, acPin, acResCompare, acResCompareExtern, acSelectCommand})
    ppm->addAction(x);

  // The pane's popup menu on the command and on the text.
  edCmd->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(edCmd, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { ppm->popup(edCmd->mapToGlobal(p)); });
  textRes->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(textRes, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { ppm->popup(textRes->viewport()->mapToGlobal(p)); });
  // Key presses pass through eventFilter first, so input for the program is caught before the
  // editor handles it.
  textRes->installEventFilter(this);
  textRes->OnClick = [this] {
    if (xLriObj && xClickF) xClickF(xLriObj);
  };
  // Comparing panes scroll together.
  connect(textRes, &TTextEditor::TopLineChanged, this, [this](int iTop) {
    if (!fCompare || fInScroll) return;
    for (TfrLasConsoleRes* x : xPanesAllF())
      if (x != this && x->fComparingF()) x->DoScrollAllP(this, iTop);
  });

  // Interval 0 means as soon as the event loop is reached again. Single shot leaves it to
  // AppendSliceP to ask for another turn while output still waits.
  tmAppend->setSingleShot(true);
  tmAppend->setInterval(0);
  connect(tmAppend, &QTimer::timeout, this, &TfrLasConsoleRes::AppendSliceP);
}

TfrLasConsoleRes::~TfrLasConsoleRes() {
  // After this no slice can lift a pause, so a task stopped by this pane's backlog is set reading
  // again here.
  if (xTask) xTask->SetReadPaused(false);
  delete xSp.data();
}

// Results other than warning and error get the ok colour. The same colours serve as background, as
// comparison colours and as the search text in the scheme.
QColor TfrLasConsoleRes::xResColorF(TLasRunItmRes e) {
  switch (e) {
    case lrirWarn:
      return QColor(0xF9, 0xF9, 0xC5);
    case lrirErr:
      return QColor(0xFB, 0x99, 0x8E);
    default:
      return QColor(0xA6, 0xF1, 0xA6);
  }
}

void TfrLasConsoleRes::InitP() {
  // a pane made while another language shows speaks it from the start
  if (xKqLang) xKqLang->TranslateOnInitP(this);
  const QColor xGrey(Qt::gray);
  for (QWidget* x : {static_cast<QWidget*>(xlbDuration), static_cast<QWidget*>(xlbLines), static_cast<QWidget*>(edCmd)}) {
    QPalette xPal = x->palette();
    xPal.setColor(QPalette::WindowText, xGrey);
    xPal.setColor(QPalette::Text, xGrey);
    x->setPalette(xPal);
  }
  QPalette xPal = edCmd->palette();
  xPal.setColor(QPalette::Base, palette().color(QPalette::Button));
  edCmd->setPalette(xPal);
  if (xLriObj) {
    // The line as it was run is preferred; the line as written is the fallback when there is none.
    edCmd->setText(xLriObj->sLineRun.isEmpty() ? xLriObj->sLine : xLriObj->sLineRun);
    edCmd->setCursorPosition(0);
    // Selects the input mode of fKeyF: single keys for a command of this type, whole lines for the
    // others.
    fInputSingleChar = xLriObj->eLriType == lriCommand;
  }
  // Filled by result but read by TCompState in CompareTokensP, so the colour a word gets depends
  // on the numeric values of both enums. Changing either one changes the comparison colours.
  for (TLasRunItmRes e : {lrirOk, lrirWarn, lrirErr}) aCompareColorBg[e] = xResColorF(e);
  WidthRuleP();
  // the search bar comes with the first search: thirty panes of a batch are
  // made while the window must answer
  textRes->InitP(tesmOnDemand, nullptr);
  textRes->TextSizeSaveIndividual = xLasConsoleHostF().fTextSizeSaveIndividualF();
  // The text opens for typing when a task is set or output arrives, and DoneP closes it again.
  textRes->setReadOnly(true);
  textRes->setUndoRedoEnabled(false);  // output is never undone: no copy of it kept
  textRes->setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont xFont = textRes->font();
  xFont.setPointSize(8);
  textRes->setFont(xFont);
  ClearP();
}

// Returns the pane to its state before a run, while xTask and xLriObj stay. The timer and the
// queue go first, so that no waiting output of the earlier run can land in the emptied text, and a
// reader paused because of that queue is released.
void TfrLasConsoleRes::ClearP() {
  tmAppend->stop();
  xBehind.clear();
  iBehind = iBehindFrontDone = iAppendedAtOnce = 0;
  if (xTask) xTask->SetReadPaused(false);
  textRes->Highlighter()->SuspendP(true);
  textRes->clear();
  // The document itself drops its oldest lines beyond this count; AppendP works out afterwards how
  // many went.
  textRes->setMaximumBlockCount(iLinesMax);
  textRes->Highlighter()->SuspendP(false);
  sConsoleLineRest.clear();
  sJudgeTail.clear();
  sEndNote.clear();
  sEndStatus.clear();
  iTextPositionCurrentOut = 0;
  iLinesDropped = 0;
  iCharsScanned = iCharsToDocument = 0;
  iLastLineLen = 0;
  fLastLineCut = false;
  fDone = fDoneQueued = fNonBlank = fRunColoured = false;
  // The text was emptied without AppendP, which otherwise discards the index.
  xCompIndex.reset();
  xlbDuration->setText(QStringLiteral("..."));
  xlbDuration->setToolTip(QString());
  SetCompareEnabled(false);
  ResCompareDoP(false);
  // A name that ColorsP never asks for. The "-" it sets right after this therefore differs from
  // the stored name, and the plain definition is really loaded again.
  HighlighterSetP(QStringLiteral("--"), {}, {});
  ColorsP();
  LinesShowP();
}

// The pin is tested twice because the user may set it between the request and the posted call. The
// pane is the context object of that call, so it is dropped if the pane is destroyed first.
void TfrLasConsoleRes::CloseCheckP() {
  if (acPin->isChecked()) return;
  // Posted: the action that asked finishes before the pane goes.
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (acPin->isChecked()) return;
        // With a handler, closing is left to the owner; without one the pane deletes itself once
        // control is back in the event loop.
        if (xCloseF)
          xCloseF(this);
        else
          deleteLater();
      },
      Qt::QueuedConnection);
}

QToolButton* TfrLasConsoleRes::xButtonF(const QAction* x) const {
  for (QToolButton* xBtn : tbrCRes->findChildren<QToolButton*>())
    if (xBtn->defaultAction() == x) return xBtn;
  // Reached for actions that stand only in the popup menu, such as acResCompareExtern; callers
  // that use the result directly must pass an action with a button.
  return nullptr;
}

void TfrLasConsoleRes::SetCompareEnabled(bool f) {
  fCompareEnabled = f;
  acResCompare->setEnabled(f);
  acResCompareExtern->setEnabled(f);
  // The visibility of the compare button depends on this flag as well as on the width.
  WidthRuleP();
}

void TfrLasConsoleRes::resizeEvent(QResizeEvent* e) {
  TfrKq::resizeEvent(e);
  WidthRuleP();
}

void TfrLasConsoleRes::WidthRuleP() {
  // At 500 pixels the buttons are hidden, from 501 on they show. The pin button stays at every
  // width, and the hidden actions remain in the popup menu.
  const bool fWide = width() > 500;
  for (QAction* x : {acCopyOutToClipboard, acSaveToFile}) xButtonF(x)->setVisible(fWide);
  xButtonF(acResCompare)->setVisible(fWide && fCompareEnabled);
  // In a narrow pane the command is likely cut off, so its full text moves into the tooltip.
  edCmd->setToolTip(fWide ? QString() : edCmd->text());
}

// ---- output ----

namespace {

// Single bits, so that the finds of several searches can be joined with "or".
enum : unsigned { jwError = 1, jwFail = 2, jwWarning = 4 };

// Which of the words "error", "fail" and "warning" the text holds, letter
// case ignored: one pass over the text, fast enough for megabytes of output.
unsigned iJudgeWordsF(QStringView s) {
  // Words match inside longer ones too, so "failed" and "Errors" both count.
  static const struct {
    std::u16string_view sWord;
    unsigned iBit;
  } axWords[] = {{u"error", jwError}, {u"fail", jwFail}, {u"warning", jwWarning}};
  unsigned iFound = 0;
  const char16_t* p = s.utf16();
  const qsizetype n = s.size();
  for (qsizetype i = 0; i < n; ++i) {
    // Setting bit 0x20 turns an ASCII capital into its small letter: "E" (0x45) becomes "e"
    // (0x65). The next line then dismisses nearly every character with three comparisons.
    const char16_t c = p[i] | 0x20;
    if (c != u'e' && c != u'f' && c != u'w') continue;
    for (const auto& w : axWords) {
      const auto iLen = static_cast<qsizetype>(w.sWord.size());
      // A word already found is not searched for again, and one that would run past the end of the
      // text is left to the next chunk.
      if (c != w.sWord[0] || (iFound & w.iBit) || i + iLen > n) continue;
      qsizetype k = 1;
      while (k < iLen && p[i + k] < 0x80 && char16_t(p[i + k] | 0x20) == w.sWord[static_cast<size_t>(k)]) ++k;
      if (k == iLen) iFound |= w.iBit;
    }
  }
  return iFound;
}

}  // namespace

// True when the item's result changed, so that the caller recolours. The result only gets worse
// here: ok may become warning or error, warning may become error, and error is final, which is why
// the search stops there.
bool TfrLasConsoleRes::fJudgeF(TConsoleTask* xTaskRun, const QString& sText) {
  if (!xLriObj || !xTaskRun) return false;
  TLasRunItmRes& e = xLriObj->eLrirRes;
  const TLasRunItmRes eOld = e;
  if (e == lrirErr) return false;
  // The end of the text before takes part, so a word split between chunks is seen.
  const unsigned iFound =
      iJudgeWordsF(sJudgeTail + QStringView(sText).left(iJudgeTailMax).toString()) | iJudgeWordsF(sText);
  // The tail is taken from the old tail plus the new text, so a word spread over several tiny
  // chunks is still seen: "er", "r", "or" leave "er", then "err", and the third chunk completes
  // "error".
  sJudgeTail = (sJudgeTail + QStringView(sText).right(iJudgeTailMax).toString()).right(iJudgeTailMax);
  if ((iFound & (jwError | jwFail)) || (xTaskRun->Indirect() && xTaskRun->IndirectError()))
    e = lrirErr;
  else if (e == lrirOk && (iFound & jwWarning))
    e = lrirWarn;
  return e != eOld;
}

void TfrLasConsoleRes::TaskSetP(TConsoleTask* xTaskRun) {
  // The task is kept for pausing its reader, for the running duration and for typed input.
  xTask = xTaskRun;
  // Typing is allowed while the task runs; a finished pane stays read-only even if a task is set
  // late.
  if (xTaskRun && !fDone) textRes->setReadOnly(false);
}

void TfrLasConsoleRes::TxtAddP(TConsoleTask* xTaskRun, const QString& sChunk) {
  if (xTaskRun) TaskSetP(xTaskRun);
  textRes->setReadOnly(false);
  // Every chunk is judged as it comes, whatever the pane shows or drops.
  const bool fChanged = fJudgeF(xTaskRun, sChunk);
  if (fChanged) ColorsP();
  // A little output goes in at once; more waits for the slices, which let
  // the event loop turn between them.
  if (xBehind.isEmpty() && iAppendedAtOnce + sChunk.size() <= iPieceMax) {
    iAppendedAtOnce += sChunk.size();
    AppendP(sChunk);
    AppendShowP();
    return;
  }
  xBehind.append(sChunk);
  iBehind += sChunk.size();
  // A program that writes faster than the text can take it is held back here, which bounds the
  // memory of the queue; AppendSliceP lifts the pause.
  if (xTask && iBehind > iBehindMax) xTask->SetReadPaused(true);
  if (!tmAppend->isActive()) tmAppend->start();
}

// Works off the queue for about iSliceMs, then hands control back to the event loop. It also
// renews the budget of TxtAddP, and it is the place where a queued finish is carried out.
void TfrLasConsoleRes::AppendSliceP() {
  QElapsedTimer xT;
  xT.start();
  iAppendedAtOnce = 0;
  // Pieces while the next one, as long as the longest so far, still fits the slice.
  qint64 iPieceNs = 0;
  while (!xBehind.isEmpty()) {
    const qint64 iStart = xT.nsecsElapsed();
    // iPieceNs is 0 before the first piece, so each call moves at least one piece however slow it
    // is. Afterwards, with 10 ms used and a longest piece of 3 ms, another one starts only if 13
    // ms still fit the slice.
    if (iPieceNs > 0 && iStart + iPieceNs > qint64(iSliceMs) * 1000000) break;
    // Refers into the queue, so it must not be touched after removeFirst.
    const QString& s = xBehind.front();
    const qsizetype n = std::min(iPieceMax, s.size() - iBehindFrontDone);
    // A chunk that fits in one piece is passed as it is, without a copy. A cut between CR and LF
    // does no harm, since AppendP remembers a CR at the end of its text.
    AppendP(iBehindFrontDone == 0 && n == s.size() ? s : s.mid(iBehindFrontDone, n));
    iBehind -= n;
    iBehindFrontDone += n;
    if (iBehindFrontDone == s.size()) {
      xBehind.removeFirst();
      iBehindFrontDone = 0;
    }
    iPieceNs = std::max(iPieceNs, xT.nsecsElapsed() - iStart);
  }
  // Same limit as in TxtAddP: reading goes on as soon as the backlog no longer exceeds it, not
  // first when it is empty.
  if (xTask && iBehind <= iBehindMax) xTask->SetReadPaused(false);
  AppendShowP();
  if (!xBehind.isEmpty())
    tmAppend->start();
  else if (fDoneQueued)
    DoneP();
}

// Appends output to the text: CR returns to the start of the line (the next
// text replaces it), CR LF and LF end the line. A CR at the end waits for the
// next text, which may begin with its LF.
void TfrLasConsoleRes::AppendP(const QString& s) {
  QString sAdd;  // text for the end of the document, lines joined by "\n"
  sAdd.reserve(s.size());
  qsizetype iLineStart = 0;  // in sAdd: where the current line starts
  bool fReplaceLast = false;  // the document's last line is replaced first
  bool fLastOpen = true;      // the current line is the document's last line
  // A CR left over from the text before is decided by the first character of this one.
  bool fCr = !sConsoleLineRest.isEmpty();
  int iNewLines = 0;
  // The current line's length as shown, and whether it was cut: a cut line
  // takes no more text until it ends (or a CR starts it anew).
  qsizetype iLen = iLastLineLen;
  bool fCut = fLastLineCut;
  // While the current line is still the document's last one, sAdd holds nothing but that line's
  // new text, so all of it goes and the line in the document is marked for replacement. Later
  // lines exist only in sAdd and are cut back to their start.
  auto LineClearP = [&] {
    if (fLastOpen) {
      fReplaceLast = true;
      sAdd.clear();
    } else {
      sAdd.truncate(iLineStart);
    }
    iLen = 0;
    fCut = false;
  };
  auto LineEndP = [&] {
    sAdd += u'\n';
    ++iNewLines;
    iLineStart = sAdd.size();
    fLastOpen = false;
    iLen = 0;
    fCut = false;
  };
  qsizetype i = 0;
  const qsizetype n = s.size();
  // The next CR and LF at or after i, each searched for again only once passed:
  // one pass over the text, however its lines are cut.
  qsizetype iCr = -1, iLf = -1;
  auto NextF = [&](char16_t c, qsizetype& iAt) {
    if (iAt < i) {
      iAt = s.indexOf(QChar(c), i);
      if (iAt < 0) iAt = n;
      iCharsScanned += std::min(iAt + 1, n) - i;
    }
    return iAt;
  };
  while (i < n) {
    // Traced for "10%\r20%\n": "10%" is collected, the CR only sets fCr, then "2" is no LF, so
    // LineClearP drops "10%" and "20%" takes its place. Had LF followed the CR, the line would
    // have ended with "10%" intact.
    if (fCr) {
      fCr = false;
      if (s.at(i) == u'\n') {
        LineEndP();
        ++i;
        continue;
      }
      LineClearP();
    }
    const qsizetype iEnd = std::min(NextF(u'\r', iCr), NextF(u'\n', iLf));
    if (iEnd > i) {
      // Stays set once a visible character came, even if that text is overwritten or cut later;
      // DoneP uses it to tell a run without output.
      if (!fNonBlank)
        for (qsizetype k = i; k < iEnd && !fNonBlank; ++k, ++iCharsScanned) fNonBlank = !s.at(k).isSpace();
      if (!fCut) {
        // With a cap of 100, say, and 90 characters shown, 25 new ones give 10 taken and the
        // marker added. A line that just reaches the cap gets no marker until more text comes for
        // it.
        qsizetype iTake = std::min(iEnd - i, std::max<qsizetype>(0, iLineLenMax - iLen));
        if (iTake > 0 && iTake < iEnd - i && s.at(i + iTake - 1).isHighSurrogate()) --iTake;  // never half a character
        sAdd.append(QStringView(s).mid(i, iTake));
        iLen += iTake;
        if (iTake < iEnd - i) {
          sAdd += u' ' + sTranslateF(QStringLiteral("… [Zeile gekürzt nach %1 Zeichen]")).arg(iLineLenMax);
          fCut = true;
        }
      }
    }
    // No line end follows, so the line stays open and the next call continues it.
    if (iEnd == n) break;
    if (s.at(iEnd) == u'\n') {
      LineEndP();
    } else {
      fCr = true;
    }
    i = iEnd + 1;
  }
  sConsoleLineRest = fCr ? QStringLiteral("\r") : QString();
  // Stored before the early return below, because a text of a lone CR inserts nothing and must
  // still be remembered.
  iLastLineLen = iLen;
  fLastLineCut = fCut;
  if (sAdd.isEmpty() && !fReplaceLast) return;
  QTextDocument* xDoc = textRes->document();
  const int iBlocksBefore = xDoc->isEmpty() ? 0 : xDoc->blockCount();
  // The line numbers and words of the index no longer fit the text after this insert.
  xCompIndex.reset();
  // Bulk text goes in unhighlighted; a finished pane is highlighted where it is seen.
  textRes->Highlighter()->SuspendP(true);
  QTextCursor c(xDoc);
  c.movePosition(QTextCursor::End);
  // Selects the whole last line, so that insertText replaces it in the same edit.
  if (fReplaceLast) c.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
  c.insertText(sAdd);
  iCharsToDocument += sAdd.size();
  textRes->Highlighter()->SuspendP(false);
  const int iBlocksAfter = xDoc->blockCount();
  // The lines expected less the lines present were dropped by the document's limit: with 1000
  // lines at a limit of 1000 and 3 new ones, 1000 + 3 - 1000 = 3. An empty document already has
  // one block, hence the 1.
  const int iDropped = std::max(0, std::max(iBlocksBefore, 1) + iNewLines - iBlocksAfter);
  // Logged with the first loss only; ClearP sets the count back for the next run.
  if (iDropped > 0 && iLinesDropped == 0)
    LogP(sFormatSafeF(QStringLiteral("console pane: more than %d lines, the oldest are dropped"), {iLinesMax}),
         ltInfo);
  iLinesDropped += iDropped;
}

void TfrLasConsoleRes::AppendShowP() {
  // Done once per run, because recolouring after every chunk would gain nothing: later changes of
  // the result call ColorsP from TxtAddP.
  if (!fRunColoured && !textRes->document()->isEmpty()) {
    fRunColoured = true;  // the running colour with the first output
    ColorsP();
  }
  LinesShowP();
  if (xTask) {
    xlbDuration->setText(sDurationUnitF(Now() - xTask->xTimeStart));
    xlbDuration->setToolTip(QStringLiteral("running"));
  }
  QTextCursor c(textRes->document());
  c.movePosition(QTextCursor::End);
  textRes->setTextCursor(c);
  // Marks where the output ends; fKeyF takes what stands behind it as typed by the user.
  iTextPositionCurrentOut = c.position();
}

// Only stores the texts. DoneP puts the note below the output and the status into the duration's
// tooltip, so both must be set before it runs; ClearP empties them.
void TfrLasConsoleRes::EndStatusSetP(const QString& sNote, const QString& sStatus) {
  sEndNote = sNote;
  sEndStatus = sStatus;
}

void TfrLasConsoleRes::ConsoleDoneP() {
  if (!xBehind.isEmpty()) {
    fDoneQueued = true;  // finished once the waiting output is in
    return;
  }
  DoneP();
}

void TfrLasConsoleRes::DoneP() {
  fDoneQueued = false;
  textRes->setReadOnly(true);
  // A CR still waiting for its next text is dropped, so the last line stays visible instead of
  // being cleared.
  sConsoleLineRest.clear();
  // Must be set before ColorsP below, which chooses the finished colours and the result
  // highlighter by it.
  fDone = true;
  if (xTask) xTask->SetReadPaused(false);
  if (xLriObj) {
    // Output of nothing but blanks and line ends counts as none and is replaced by the message,
    // which suggests -v unless verbose is already on.
    if (!fNonBlank) {
      const bool fVerbose = (xVerboseF && xVerboseF()) || xLriObj->fVerboseF();
      textRes->setPlainText(sTranslateF(fVerbose ? QStringLiteral("Keine Ausgabe.")
                                                 : QStringLiteral("Keine Ausgabe. Eventuell -v verwenden.")));
    }
    if (!sEndNote.isEmpty()) {
      // on a line of its own after the output
      QTextCursor c(textRes->document());
      c.movePosition(QTextCursor::End);
      c.insertText(c.block().text().isEmpty() ? sEndNote : u'\n' + sEndNote);
      sEndNote.clear();  // once, however often the pane is finished
    }
    xlbDuration->setText(sDurationUnitF(xLriObj->xDtEnd - xLriObj->xDtStart));
    xlbDuration->setToolTip(sTranslateF(QStringLiteral("Dauer")) + QStringLiteral(" [done at ") +
                            QTime::currentTime().toString() + u']' +
                            (sEndStatus.isEmpty() ? QString() : u'\n' + sEndStatus));
  }
  ColorsP();
  // During the run the view followed the end of the output; the finished pane starts at its first
  // line.
  textRes->TopLineSetP(0);
  LinesShowP();
}

int TfrLasConsoleRes::iLineCountF() const {
  // An empty document still has one block, which must not count as a line.
  return textRes->document()->isEmpty() ? 0 : textRes->blockCount();
}

void TfrLasConsoleRes::LinesShowP() {
  xlbLines->setText(sTranslateF(QStringLiteral("%1 Zeilen")).arg(iLineCountF()));
  QString sHint = sTranslateF(QStringLiteral("Anzahl Ausgabezeilen"));
  if (iLinesDropped > 0)
    sHint += QStringLiteral("\n") + sTranslateF(QStringLiteral("Die ältesten %1 Zeilen wurden verworfen"))
                                        .arg(iLinesDropped);
  xlbLines->setToolTip(sHint);
  QPalette xPal = xlbLines->palette();
  // Dark red tells that the count no longer covers the whole output; the tooltip says how many
  // lines are missing.
  xPal.setColor(QPalette::WindowText, iLinesDropped > 0 ? QColor(Qt::darkRed) : QColor(Qt::gray));
  xlbLines->setPalette(xPal);
}

// ---- colours ----

void TfrLasConsoleRes::HighlighterSetP(const QString& sName, const QByteArray& xDefinition,
                                       const QByteArray& xTheme) {
  TTextHighlighter* x = textRes->Highlighter();
  const QString sTheme = QString::fromUtf8(xTheme);
  // The scheme is compared by its text, so the same name with changed colours gets through and
  // reloads the scheme alone. A changed definition under an unchanged name is not noticed.
  if (sName == sHlName && sTheme == sHlTheme) return;
  try {
    // An empty scheme loads nothing, so the highlighter keeps its former colours. It is still
    // stored as the current one, so the next real scheme is loaded.
    if (!xTheme.isEmpty() && sTheme != sHlTheme) x->ThemeLoadP(xTheme);
    // Without a definition a minimal one is made of the name, {"Name": "hc"} for instance.
    if (sName != sHlName)
      x->DefinitionLoadP(xDefinition.isEmpty() ? (QStringLiteral("{\"Name\": \"") + sName + QStringLiteral("\"}")).toUtf8()
                                               : xDefinition);
  } catch (const std::exception& e) {
    LogP(QStringLiteral("console pane highlighter [%1]: %2").arg(sName, QString::fromUtf8(e.what())), ltError);
  }
  // Stored after a failure too, so that a faulty file is logged once and not at every recolouring.
  sHlName = sName;
  sHlTheme = sTheme;
}

void TfrLasConsoleRes::ColorsP() {
  TTextHighlighter* xHl = textRes->Highlighter();
  // Remains the background for an empty pane and for comparison, where the words carry the
  // colours.
  QColor xBg = xResColorF(lrirOk);
  const bool fOutput = !textRes->document()->isEmpty();
  if (fCompare) {
    // The callback is set before the highlighter is switched, and the explicit rehighlight covers
    // the case that name and scheme are unchanged and HighlighterSetP returns at once.
    xHl->OnTokenColors = [this](int iLine, const QString& s, QList<TTokenColor>& xTokens) {
      CompareTokensP(iLine, s, xTokens);
    };
    HighlighterSetP(QStringLiteral("hc"), {}, xResFileF(QStringLiteral("brekkansres.jcs")));
    xHl->RehighlightP();
  } else {
    // Remembered because the comparison colours stay on the text until a rehighlight, and not
    // every branch below loads a new definition.
    const bool fHadTokens = bool(xHl->OnTokenColors);
    xHl->OnTokenColors = nullptr;
    if (!xLriObj || !fOutput) {
      HighlighterSetP(QStringLiteral("-"), {}, {});
    } else if (fDone) {
      xBg = xResColorF(xLriObj->eLrirRes);
      QString sTheme = QString::fromUtf8(xResFileF(QStringLiteral("brekkansres.jcs")));
      if (xLriObj->eLrirRes != lrirOk) {
        // The ok colour of the scheme becomes the result's colour.
        const QString sOk = sHexF(xResColorF(lrirOk)), sNew = sHexF(xBg);
        LogP(sFormatSafeF(QStringLiteral("HL:replace[%s]with[%s]"), {sOk, sNew}), ltDebug);
        sTheme.replace(sOk, sNew, Qt::CaseInsensitive);
        const qsizetype iFrom = sTheme.indexOf(QLatin1String("\"Editor\""));
        const qsizetype iTo = sTheme.indexOf(u'}', iFrom);
        if (iFrom >= 0 && iTo > iFrom) LogP(QStringLiteral("HL:") + sTheme.mid(iFrom, iTo - iFrom), ltDebug);
      }
      HighlighterSetP(QStringLiteral("hr"), xResFileF(QStringLiteral("brekkansres.jhl")), sTheme.toUtf8());
    } else {
      // A running pane shows its result so far in a darker tone: factor 120 divides the brightness
      // by 1.2, which takes the ok colour's strongest channel from 241 to about 200.
      xBg = xResColorF(xLriObj->eLrirRes).darker(120);
    }
    if (fHadTokens) xHl->RehighlightP();
  }
  QPalette xPal = textRes->palette();
  xPal.setColor(QPalette::Base, xBg);
  xPal.setColor(QPalette::Text, Qt::black);
  textRes->setPalette(xPal);
}

// ---- typed input ----

bool TfrLasConsoleRes::eventFilter(QObject* xObj, QEvent* e) {
  // Returning true keeps the key from the editor, so nothing is typed into the text for it.
  if (xObj == textRes && e->type() == QEvent::KeyPress && fKeyF(static_cast<QKeyEvent*>(e))) return true;
  return TfrKq::eventFilter(xObj, e);
}

// True when the key was used up. Keys are taken only while the item runs; Shift+Escape comes
// before the test of the task, so a run can be aborted even when no task is set or it is not in
// the running state.
bool TfrLasConsoleRes::fKeyF(QKeyEvent* e) {
  if (!xLriObj || xLriObj->eLrisState != lrisRunning) return false;
  if (e->key() == Qt::Key_Escape && (e->modifiers() & Qt::ShiftModifier)) {
    if (xAbortF) xAbortF(xLriObj);
    return true;
  }
  if (!xTask || xTask->eConsoleTaskState != ctsRunning) return false;
  const bool fEnter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
  if (fInputSingleChar) {
    // A waiting external command gets every key's text at once.
    const QString s = fEnter ? QStringLiteral("\n") : e->text();
    // Keys without text, such as the arrows, stay with the editor. So do all keys while the task
    // shows CPU load, as it is then not taken to be waiting for input.
    if (s.isEmpty() || xTask->CpuLoad() != 0) return false;
    LogP(sFormatSafeF(QStringLiteral("console char [%d]"), {int(s.at(0).unicode())}), ltDebug);
    xTask->PipeWriteP(s);
    return true;
  }
  if (!fEnter) return false;
  // The text typed on the caret line after the output, then LF.
  const QTextCursor c = textRes->textCursor();
  // Output and typed text can share a line. If the line starts at 114, the output ends at 120 and
  // the caret is at 123, the three characters from 120 on are sent and the prompt before them is
  // not. A caret left of the output's end gives length 0 and so an empty line.
  const int iFrom = std::max(iTextPositionCurrentOut, c.block().position());
  const QString s = c.block().text().mid(iFrom - c.block().position(), std::max(0, c.position() - iFrom));
  LogP(sFormatSafeF(QStringLiteral("console input [%s]"), {s}), ltDebug);
  xTask->PipeSendP(s);
  // The typed line stays, the output goes on below it.
  textRes->Highlighter()->SuspendP(true);
  QTextCursor cEnd(textRes->document());
  cEnd.movePosition(QTextCursor::End);
  cEnd.insertBlock();
  textRes->Highlighter()->SuspendP(false);
  sConsoleLineRest.clear();
  textRes->setTextCursor(cEnd);
  // The typed line now counts as output, so the next Enter does not send it again.
  iTextPositionCurrentOut = cEnd.position();
  return true;
}

// ---- save ----

bool TfrLasConsoleRes::fSaveToFileF(const QString& sFn) const {
  // Writes the text as shown, in UTF-8 with LF after each line; dropped lines and overwritten text
  // are not in it. The result is true only when the commit succeeded, and failures are logged
  // here, so callers need not report them.
  TKqSafeFile f(sFn);
  if (f.open(QIODevice::WriteOnly)) {
    QByteArray x;
    for (QTextBlock b = textRes->document()->begin(); b.isValid(); b = b.next()) {
      x += b.text().toUtf8();
      x += '\n';
      // Written out at each full mebibyte, so a large pane is not held in memory a second time as
      // a whole.
      if (x.size() >= (1 << 20)) {
        f.write(x);
        x.clear();
      }
    }
    f.write(x);
    if (f.commit()) return true;
  }
  LogP(sFormatSafeF(QStringLiteral("save [%s] failed: %s"), {sFn, f.errorString()}), ltError);
  return false;
}

void TfrLasConsoleRes::SaveToFileP() {
  if (textRes->document()->isEmpty()) return;
  const QString sFn = QFileDialog::getSaveFileName(
      this, sTranslateF(QStringLiteral("Speichern in Datei")), xLasConsoleHostF().DirectoryF(),
      QStringLiteral("Textfile (*.txt);;All files (*.*)"), nullptr, QFileDialog::DontConfirmOverwrite);
  // The dialog's own question is switched off above, so this is the one place that asks before an
  // existing file is replaced.
  if (sFn.isEmpty() || !fFileOverwriteConfirmF(sFn)) return;
  if (fSaveToFileF(sFn)) xLasConsoleHostF().FileRefreshP();
}

// ---- comparison ----

QList<TfrLasConsoleRes*> TfrLasConsoleRes::xPanesAllF() {
  QList<TfrLasConsoleRes*> x;
  if (xPanesF) x = xPanesF();
  // This pane is always in the list, even without a provider, so switching and external comparison
  // also reach it.
  if (!x.contains(this)) x.append(this);
  return x;
}

// Built at the first use and then kept until AppendP or ClearP discards it, since comparing asks
// for it once per line of every other pane.
const TfrLasConsoleRes::TCompIndex& TfrLasConsoleRes::xCompIndexF() const {
  if (!xCompIndex) {
    xCompIndex = std::make_unique<TCompIndex>();
    TCompIndex& x = *xCompIndex;
    int i = 0;
    for (QTextBlock b = textRes->document()->begin(); b.isValid(); b = b.next(), ++i) {
      const QString s = b.text();
      x.xLines.append(s);
      x.xExact.insert(s);
      QSet<QString> xSeen;
      for (const QString& w : xWordsF(s.toLower()))
        if (!xSeen.contains(w)) {
          xSeen.insert(w);
          x.xWordLines[w].append(i);
        }
    }
  }
  return *xCompIndex;
}

// True for an identical line, with sMost empty. Otherwise false, with the most similar line in
// sMost, or an empty one when no word is shared.
bool TfrLasConsoleRes::fCompareMostMatchLineFindF(const QString& sLine, QString& sMost) const {
  const TCompIndex& x = xCompIndexF();
  sMost.clear();
  if (x.xExact.contains(sLine)) return true;
  // Letters of the shared words per line of this pane.
  std::vector<int>& aScore = x.aScore;
  aScore.assign(static_cast<size_t>(x.xLines.size()), 0);
  QSet<QString> xSeen;
  // Long shared words weigh more. For "read 100 points" the line "read 200 points" scores 4 + 6 =
  // 10 and "100 files" scores 3, so the first is chosen. A repeated word counts once.
  for (const QString& w : xWordsF(sLine.toLower())) {
    if (xSeen.contains(w)) continue;
    xSeen.insert(w);
    const auto it = x.xWordLines.constFind(w);
    if (it == x.xWordLines.constEnd()) continue;
    for (int iLine : *it) aScore[static_cast<size_t>(iLine)] += static_cast<int>(w.size());
  }
  // Starting at 0 and asking for more leaves lines without a shared word out, and among equal
  // scores the earliest line wins.
  int iBest = -1, iBestScore = 0;
  for (size_t i = 0; i < aScore.size(); ++i)
    if (aScore[i] > iBestScore) {
      iBest = static_cast<int>(i);
      iBestScore = aScore[i];
    }
  if (iBest >= 0) sMost = x.xLines.at(iBest);
  return false;
}

TCompLine TfrLasConsoleRes::xCompareLineF(const QString& sLine) const {
  TCompLine x;
  int iSame = 0, iDiff = 0;
  const QList<TfrLasConsoleRes*> xPanes = xPanesF ? xPanesF() : QList<TfrLasConsoleRes*>();
  for (const TfrLasConsoleRes* xOther : xPanes) {
    // Skips this pane and those without a run item, which have no result to compare.
    if (xOther == this || !xOther->xLriObj) continue;
    QString sMost;
    if (xOther->fCompareMostMatchLineFindF(sLine, sMost)) {
      ++iSame;
    } else {
      x.AddLineP(sMost);
      ++iDiff;
    }
  }
  // Without another pane nothing differs, so the line counts as equal everywhere. With two others,
  // one holding the line and one not, it is csEqualSome.
  x.eCs = iDiff == 0 ? csEqualAll : iSame == 0 ? csDiff : csEqualSome;
  return x;
}

void TfrLasConsoleRes::ResCompareP(bool fOn) {
  // All panes switch together, since each one's colours depend on the others' text.
  for (TfrLasConsoleRes* x : xPanesAllF()) x->ResCompareDoP(fOn);
}

void TfrLasConsoleRes::ResCompareDoP(bool fOn) {
  acResCompare->setChecked(fOn);
  // Switching off what is already off ends here, so ClearP can call this without recolouring.
  if (!fOn && !fCompare) return;
  fCompare = fOn;
  listLineCompState.clear();
  if (fOn) {
    iResCompareSyncScroll = textRes->TopLine();
    try {
      const TCompIndex& xIdx = xCompIndexF();
      listLineCompState.reserve(static_cast<size_t>(xIdx.xLines.size()));
      // One state per line, in block order; CompareTokensP looks them up by line number.
      for (const QString& s : xIdx.xLines) listLineCompState.push_back(xCompareLineF(s));
    } catch (...) {
      // After a failure the list is merely shorter, and the lines without a state stay uncoloured.
      LogExceptionP(QStringLiteral("CompCalc"), ltError);
    }
  }
  ColorsP();
  textRes->viewport()->update();
}

void TfrLasConsoleRes::CompareTokensP(int iLine, const QString& sText, QList<TTokenColor>& xTokens) const {
  // Lines added after the comparison was computed have no state either and are left as they are.
  if (iLine < 0 || static_cast<size_t>(iLine) >= listLineCompState.size()) return;
  const TCompLine& xCl = listLineCompState[static_cast<size_t>(iLine)];
  const QColor xFg = palette().color(QPalette::WindowText);
  qsizetype i = 0;
  const qsizetype n = sText.size();
  while (i < n) {
    while (i < n && sText.at(i) == u' ') ++i;
    qsizetype iEnd = i;
    while (iEnd < n && sText.at(iEnd) != u' ') ++iEnd;
    if (iEnd == i) break;
    TCompState e = csEqualAll;
    if (xCl.eCs != csEqualAll) {
      const QString sToken = sText.mid(i, iEnd - i).trimmed();
      int iFound = 0;
      // A plain, case-sensitive search within the line, so "10" is also found in "100". A word in
      // one of two differing lines becomes csEqualSome, in neither csDiff, in both csEqualAll.
      for (const QString& s : xCl.asOthers) iFound += s.contains(sToken) ? 1 : 0;
      if (!sToken.isEmpty())
        e = iFound == xCl.asOthers.size() ? csEqualAll : iFound == 0 ? csDiff : csEqualSome;
    }
    // Blanks between the words get no colour of their own.
    xTokens.append({static_cast<int>(i), static_cast<int>(iEnd - i), xFg, aCompareColorBg[e]});
    i = iEnd;
  }
}

void TfrLasConsoleRes::DoScrollAllP(QObject* /*xSender*/, int iTopLine) {
  // TopLineSetP makes the editor report its new top line; the flag stops that report from being
  // passed on to the other panes.
  fInScroll = true;
  textRes->TopLineSetP(iTopLine);
  fInScroll = false;
}

void TfrLasConsoleRes::ResCompareExternP() {
  QString sTool = xLasConsoleHostF().sDiffToolExtF().trimmed();
  if (sTool.isEmpty())
    throw EOwnNonFatal(sTranslateF(QStringLiteral("Kein externes Vergleichstool in den Einstellungen konfiguriert")));
  QString sProgram;
  QStringList xArgs;
  // A setting that as a whole names an existing file is the program itself, so its path may
  // contain blanks without quotes. Otherwise the first word is the program and the rest are its
  // arguments.
  if (QFileInfo(sTool).isFile()) {
    sProgram = sTool;
  } else {
    sProgram = sCommandLineWordCutF(sTool);
    xArgs = xCommandLineSplitF(sTool);
  }
  // A tool configured without arguments gets the first two files.
  if (xArgs.isEmpty()) xArgs = {QStringLiteral("%1"), QStringLiteral("%2")};
  // The first pane, then the second one and this one, each in its own file.
  const QList<TfrLasConsoleRes*> xPanes = xPanesAllF();
  int iCount = 0;
  for (qsizetype i = 0; i < xPanes.size(); ++i) {
    // With four panes and this one last, panes 0, 1 and 3 become files 1, 2 and 3. If this pane is
    // one of the first two, there are just two files. The third is passed on only if the setting
    // names "%3".
    if (i > 0 && i != 1 && xPanes.at(i) != this) continue;
    ++iCount;
    const QString sFn = sUserDataDirF() + QStringLiteral("Compare%1.txt").arg(iCount);
    // If one file cannot be written the tool is not started; fSaveToFileF has logged the reason.
    if (!xPanes.at(i)->fSaveToFileF(sFn)) return;
    // "%1", "%2" … as whole words: a file name with blanks stays one argument.
    for (QString& s : xArgs)
      if (s == u'%' + QString::number(iCount)) s = sFn;
  }
  LogP(sFormatSafeF(QStringLiteral("compare extern [%s] %s"), {sProgram, xArgs.join(u' ')}), ltInfo);
  // startDetached reports just success or failure, so its answer is turned into one of two codes
  // for the check used for shell calls.
  TKqWindows::ShellApiCheckP(QProcess::startDetached(sProgram, xArgs) ? 33 : 2, sProgram);
}
