/*
 * Adds a search bar, type-to-search, font zoom and guarded loading of definitions and themes to
 * the base editor. A change in the search box reaches SearchTextChangeP, which hands the text to
 * the base editor's search and notifies the owner at once and again after a pause. fSearchNextF
 * and fSearchPrevF pick a hit relative to the caret, and HitShowP moves the view to it.
 * SearchFrameMakeP builds the bar, either from InitP or on first use, and until then the pointers
 * to its parts are null.
 */
#include "KqVclTextEditor.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTextBlock>
#include <QTimer>

#include "KqComponent.h"
#include "KqConfList.h"
#include "KqConsole.h"
#include "KqEditHistory.h"
#include "KqIOUtils.h"
#include "KqLang.h"
#include "KqRes.h"
#include "KqStrings.h"
#include "KqVclEditSearch.h"
#include "KqVclGui.h"
#include "KqVclMsg.h"

namespace {

// The content of a definition or theme file; raises the reason it cannot be read.
QByteArray xJsonFileReadF(const QString& sFn) {
  return TKqIOUtils::xFileReadF(sFn);
}

}  // namespace

TKqTextEditor::TKqTextEditor(QWidget* xParent) : TTextEditor(xParent) {
  setFrameShape(QFrame::NoFrame);
  xMarkIconF = [](int i) { return xImageF(i); };
  xFontDefault = font();
  Search().fWrapAround = true;
  // Each change of the search text starts this timer anew, so OnSearchDelayed runs once typing has
  // paused for 700 ms.
  tmSearch = xOneShotTimerF(this, QStringLiteral("tmSearch"), 700, [this] {
    if (OnSearchDelayed) OnSearchDelayed(this);
  });
  xPpm = new QMenu(this);
  xPpm->setObjectName(QStringLiteral("xPpm"));
  xMenuItemAddF(
      xPpm, sTranslateF(QStringLiteral("Kopieren")),
      [this] { QApplication::clipboard()->setText(toPlainText()); }, -1);
  xMniResetFontSize = xMenuItemAddF(
      xPpm, sTranslateF(QStringLiteral("Schriftgröße zurücksetzen")), [this] { setFont(xFontDefault); }, -1);
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { xPpm->popup(mapToGlobal(p)); });
}

void TKqTextEditor::InitP(TTextEditSearchMode eTesm, QWidget* xSearchParent) {
  if (eTesm == tesmFrame) SearchFrameMakeP(xSearchParent);
  fSearchOnDemand = eTesm == tesmOnDemand;
  // The read-only state is read once here, so it must be set before InitP for the menu to match
  // it.
  if (!isReadOnly()) {
    xMenuItemAddF(
        xPpm, sTranslateF(QStringLiteral("Alles löschen")),
        [this] {
          // The question sits inside the closure, so a gate that refuses does so before the user
          // is asked. A text of one line is cleared without asking.
          const auto xClear = [this] {
            if (LineCount() >= 2 && !fConfirmClearSkip &&
                iMessageDlgF(sTranslateF(QStringLiteral("Alles löschen?")), mtConfirmation, {mbYes, mbNo}, 0) !=
                    mrYes)
              return;
            clear();
          };
          if (fClearGateF)
            fClearGateF(xClear);
          else
            xClear();
        },
        -1);
  }
}

void TKqTextEditor::SearchFrameMakeP(QWidget* xSearchParent) {
  // Reset first, so the key and show handlers do not build a second bar.
  fSearchOnDemand = false;
  frSearch = xKqCreateF<TfrKqEditSearch>(this);
  ComponentOwnerSetP(frSearch, this);  // the editor frees it wherever it is shown
  // Without a panel the bar has no parent widget yet; SearchShowP recognises this and puts it over
  // the editor.
  frSearch->setParent(xSearchParent);
  if (xSearchParent) frSearch->setFixedHeight(std::max(1, xSearchParent->height() - 4));
  frSearch->xTe = this;
  xCbxSearch = frSearch->xcbxSearch;
  connect(xCbxSearch, &QComboBox::editTextChanged, this, [this] { SearchTextChangeP(); });
  xSearchEdit = xCbxSearch->lineEdit();
  xSearchEdit->installEventFilter(this);
  if (xKqLang) xKqLang->TranslateP(frSearch);
  // This hidden edit holds the search history as plain lines, which lets the settings list store
  // it like any other control.
  xSearchHist = new QPlainTextEdit(this);
  xSearchHist->setObjectName(QStringLiteral("xmmoSearchHist"));
  xSearchHist->hide();
  frSearch->hide();
  fSearchResultEmptyF();
}

void TKqTextEditor::SearchHistStoreP(TKqConfList* xConf, TConfType eCt) {
  // The history exists only together with the bar, so a call before the bar is made does nothing.
  if (!xConf || !xSearchHist) return;
  xConf->AddP(xSearchHist, QString(), QStringLiteral("sect"), eCt);
  if (xCbxSearch) xCbxSearch->addItems(xSearchHist->toPlainText().split(u'\n', Qt::SkipEmptyParts));
}

void TKqTextEditor::LoadFromFileP(const QString& sFn) {
  setPlainText(QString::fromUtf8(TKqIOUtils::xFileReadF(sFn)));
  viewport()->update();
  fSearchResultEmptyF();
}

QString TKqTextEditor::LineCurrent() const {
  return textCursor().block().text();
}

void TKqTextEditor::SetLineCurrent(const QString& s) {
  QTextCursor c = textCursor();
  c.select(QTextCursor::LineUnderCursor);
  c.insertText(s);
}

void TKqTextEditor::SearchBarPlaceP() {
  if (!fInEditorSearch || !frSearch) return;
  // The bar is a sibling of the editor, so the editor's own position is added. An editor 750 wide
  // at x 10 gets a bar 250 wide at x 480; the width stays between 200 and 300.
  const int w = std::clamp(width() / 3, 200, 300);
  frSearch->setGeometry(x() + width() - w - 30, y() + 15, w, frSearch->height());
  frSearch->raise();
}

void TKqTextEditor::resizeEvent(QResizeEvent* e) {
  TTextEditor::resizeEvent(e);
  SearchBarPlaceP();
}

void TKqTextEditor::SearchShowP() {
  if (fSearchOnDemand) SearchFrameMakeP(nullptr);
  if (!frSearch) return;
  if (!frSearch->parentWidget()) {
    frSearch->setParent(parentWidget());
    fInEditorSearch = true;
  }
  SearchBarPlaceP();
  const QString sSel = textCursor().selectedText();
  // A selection of under 30 characters within one paragraph becomes the search text.
  // selectedText() marks paragraph breaks with U+2029 instead of a newline, hence the separate
  // test.
  if (!sSel.isEmpty() && sSel.size() < 30 && !sSel.contains(QChar::ParagraphSeparator) &&
      !sSel.contains(u'\n'))
    xCbxSearch->setEditText(sSel);
  frSearch->show();
  FocusSafeP(xCbxSearch);
}

void TKqTextEditor::SearchHideP(bool fFocus) {
  // A bar living in the caller's panel stays visible; only one laid over the editor is hidden.
  if (frSearch && fInEditorSearch) frSearch->hide();
  if (fFocus) setFocus();
}

bool TKqTextEditor::fSearchThisF(const QString& sSearch) {
  // With the caret at the start, a following fSearchNextF begins at the top of the text.
  moveCursor(QTextCursor::Start);
  iIdxSearch = -1;
  // With a bar, the change signal of the box runs SearchTextChangeP before setEditText returns, so
  // the result below already reflects the new text.
  if (xCbxSearch)
    xCbxSearch->setEditText(sSearch);
  else
    SearchTextSetP(sSearch);
  return !Search().xHits.isEmpty();
}

void TKqTextEditor::SearchTextChangeP() {
  // Work below, such as an OnSearch handler that sets the box text, can raise the change signal
  // again; the nested call is dropped.
  if (fInSearchChange) return;
  fInSearchChange = true;
  try {
    iIdxSearch = -1;
    SearchTextSetP(xCbxSearch->currentText());
    frSearch->EditCommitP();
    if (OnSearch) OnSearch(this);
    tmSearch->start();
    fSearchResultEmptyF();
    xCbxSearch->lineEdit()->end(false);
  } catch (...) {
    // Without this reset a single failure would make the box ignore all later input.
    fInSearchChange = false;
    ApplicationHandleExceptionP(this);
    return;
  }
  fInSearchChange = false;
}

bool TKqTextEditor::fSearchResultEmptyF() {
  const bool fEmpty = Search().xHits.isEmpty();
  if (xCbxSearch) {
    QPalette p = xCbxSearch->lineEdit()->palette();
    // An empty box keeps its normal colour, although the method still returns true for it.
    p.setColor(QPalette::Base, fEmpty && !xCbxSearch->currentText().isEmpty()
                                   ? xQColorF(xClSearchNotFound)
                                   : QApplication::palette().color(QPalette::Base));
    xCbxSearch->lineEdit()->setPalette(p);
  }
  return fEmpty;
}

void TKqTextEditor::HitShowP(int iIdx, bool fPrev) {
  const int iPos = Search().xHits.at(iIdx);
  const int iLen = static_cast<int>(SearchHitLengthF());
  iIdxSearch = iIdx;
  if (isReadOnly()) {
    SelectP(iPos, iLen);
  } else {
    QTextCursor c(document());
    c.setPosition(iPos);
    setTextCursor(c);
  }
  if (fPrev)
    TopLineSetP(CaretLine() + (VisibleLineCount() / 100) * 70);
  else
    TopLineSetP(document()->findBlock(iPos).blockNumber() - VisibleLineCount() / 8);
  const QString sText = Search().sSearchText;
  if (xCbxSearch && sText.size() > 2) {
    // A text change signalled while the history is updated would enter SearchTextChangeP and reset
    // iIdxSearch, losing the current hit.
    const QSignalBlocker xBlock(xCbxSearch);
    TKqEditHistory::HistItemAddCbxP(sText, xCbxSearch, xSearchHist, 15);
  }
}

bool TKqTextEditor::fSearchNextF() {
  int iStart = textCursor().position();
  const QList<int>& xHits = Search().xHits;
  // HitShowP can leave the caret at the start of the hit, so the search goes on behind it: a hit
  // of length 3 at 10 continues from 13. If the caret has moved since, its own position counts.
  if (iIdxSearch >= 0 && iIdxSearch < xHits.size() && xHits.at(iIdxSearch) == textCursor().selectionStart())
    iStart = xHits.at(iIdxSearch) + static_cast<int>(SearchHitLengthF());
  const int i = Search().iNextIndexF(iStart);
  if (i < 0) return false;
  HitShowP(i, false);
  return true;
}

bool TKqTextEditor::fSearchPrevF() {
  const int i = Search().iPrevIndexF(textCursor().selectionStart());
  if (i < 0) return false;
  HitShowP(i, true);
  return true;
}

void TKqTextEditor::CaretPosP(int iX1base, int iY0base, bool fFocus) {
  // The column arrives counted from 1 and the line from 0, so (1, 0) is the start of the text.
  CaretSetP(iY0base, iX1base - 1);
  if (fFocus) setFocus();
}

void TKqTextEditor::HighlighterLoadFromStringP(const QString& sJson) {
  try {
    Highlighter()->DefinitionLoadP(sJson.toUtf8());
  } catch (...) {
    LogExceptionP(QStringLiteral("HLstr[") + sShortenF(sJson, 15) + QStringLiteral("] failed"), ltError);
  }
}

void TKqTextEditor::HighlighterLoadFromFileP(const QString& sFnJson) {
  try {
    Highlighter()->DefinitionLoadP(xJsonFileReadF(sFnJson));
  } catch (...) {
    LogExceptionP(QStringLiteral("HL[") + sFnJson + QStringLiteral("] error"), ltError);
  }
}

void TKqTextEditor::ThemeLoadFromFileP(const QString& sFnJson) {
  try {
    // If loading raises, the colours are not applied and the editor keeps its look.
    Highlighter()->ThemeLoadP(xJsonFileReadF(sFnJson));
    ThemeColorsApplyP();
  } catch (...) {
    LogExceptionP(QStringLiteral("TT[") + sFnJson + QStringLiteral("] error"), ltError);
  }
}

void TKqTextEditor::ComponentValueSetP(const QString& sValue, const QString& sOpt) {
  if (sOpt != QStringLiteral("fontsize") || !TextSizeSaveIndividual) return;
  bool fOk = false;
  const int i = sValue.toInt(&fOk);
  // The sign is dropped, so "-12" sets 12. Text that is no number, or a size outside the limits,
  // is ignored.
  if (fOk && std::abs(i) >= iFontSizeMin && std::abs(i) <= iFontSizeMax) FontSizeSetP(std::abs(i));
}

QString TKqTextEditor::sComponentValueGetF(const QString& sOpt) const {
  return sOpt == QStringLiteral("fontsize") ? QString::number(FontSize()) : QString();
}

// Returns true when the key was used up. Shared by the event filter of the search box and by the
// read-only editor, so F3 and F4 work in both.
bool TKqTextEditor::fSearchKeyF(QKeyEvent* e) {
  const bool fShift = e->modifiers().testFlag(Qt::ShiftModifier);
  switch (e->key()) {
    case Qt::Key_F3:
      if (fShift)
        fSearchPrevF();
      else
        fSearchNextF();
      return true;
    case Qt::Key_F4:
      fSearchPrevF();
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
      SearchHideP(true);
      return true;
    default:
      return false;
  }
}

bool TKqTextEditor::eventFilter(QObject* xObj, QEvent* e) {
  if (xSearchEdit && xObj == xSearchEdit && e->type() == QEvent::KeyPress &&
      fSearchKeyF(static_cast<QKeyEvent*>(e)))
    return true;
  return TTextEditor::eventFilter(xObj, e);
}

void TKqTextEditor::keyPressEvent(QKeyEvent* e) {
  const bool fCtrl = e->modifiers().testFlag(Qt::ControlModifier);
  // Must come before the branches below, which need the bar: SearchShowP for Ctrl+F, and the box
  // that collects keys typed into a read-only editor.
  if (fSearchOnDemand && ((fCtrl && e->key() == Qt::Key_F) || isReadOnly())) SearchFrameMakeP(nullptr);
  if (fCtrl && e->key() == Qt::Key_F) {
    SearchShowP();
    return;
  }
  if (isReadOnly() && xCbxSearch) {
    if (fSearchAutoAdd && (e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete)) {
      QString s = xCbxSearch->currentText();
      // Delete or Ctrl+Backspace empties the search text, plain Backspace removes its last
      // character.
      s = e->key() == Qt::Key_Delete || fCtrl ? QString() : s.left(s.size() - 1);
      xCbxSearch->setEditText(s);
      return;
    }
    if (e->key() == Qt::Key_F3 || e->key() == Qt::Key_F4) {
      fSearchKeyF(e);
      return;
    }
    const QString sText = e->text();
    // Characters from space to "z" extend the search text; others go on to the base editor.
    if (sText.size() == 1 && sText.at(0).unicode() >= 32 && sText.at(0).unicode() <= 122 && !fCtrl) {
      xCbxSearch->setEditText(xCbxSearch->currentText() + sText);
      return;
    }
  }
  if (!isReadOnly() && e->modifiers().testFlag(Qt::AltModifier) &&
      (e->key() == Qt::Key_Right || e->key() == Qt::Key_Left)) {
    // Alt+Right and Alt+Left act as Tab and Shift+Tab. The made-up event goes straight to the base
    // class, so it does not pass through this method again.
    QKeyEvent xTab(QEvent::KeyPress, e->key() == Qt::Key_Right ? Qt::Key_Tab : Qt::Key_Backtab,
                   e->key() == Qt::Key_Right ? Qt::NoModifier : Qt::ShiftModifier,
                   e->key() == Qt::Key_Right ? QStringLiteral("\t") : QString());
    TTextEditor::keyPressEvent(&xTab);
    return;
  }
  TTextEditor::keyPressEvent(e);
}

void TKqTextEditor::wheelEvent(QWheelEvent* e) {
  if (!e->modifiers().testFlag(Qt::ControlModifier)) {
    TTextEditor::wheelEvent(e);
    return;
  }
  const int iSize = FontSize();
  // Integer steps of about a fifth down or a quarter up: 12 shrinks to 9 and then to the default
  // minimum 8, while 8 grows to 10. The iSize + 1 keeps small sizes growing, since 3 * 10 / 8 is 3
  // again.
  if (e->angleDelta().y() < 0 && iSize > iFontSizeMin)
    FontSizeSetP(std::max(iFontSizeMin, iSize * 8 / 10));
  else if (e->angleDelta().y() > 0 && iSize < iFontSizeMax)
    FontSizeSetP(std::min(iFontSizeMax, std::max(iSize + 1, iSize * 10 / 8)));
  // Accepted at the size limits too, so Ctrl+wheel does not turn into scrolling there.
  e->accept();
}
